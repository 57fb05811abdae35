// SPDX-License-Identifier: GPL-3.0-or-later
#include <set>

#include <gtest/gtest.h>

#include "editor/TalvenoriscoAudioProcessorEditor.h"
#include "helpers/MouseEvents.h"
#include "helpers/ProcessorFixture.h"
#include "style/OrvynKnob.h"

namespace
{
using namespace EditorLayout;
using testing_helpers::getPlain;
using testing_helpers::setPlain;

// Child order is the z-order: the upper row's knobs, then its faders, the same
// for the lower row, then output gain, REVERSE, FREEZE.
constexpr int outGainChild = 2 * numSlots;
// The tests reach children by index, so the order in which the editor adds them matters here. With
// 12 slots the pairs of knobs and faders take indices 0 to 23, output gain is 24, and this button
// is 25.
constexpr int reverseChild = outGainChild + 1;
constexpr int freezeChild = outGainChild + 2;
// The last child. The layout test asserts that the child count is this index plus one, so a
// control added to the editor needs an index here as well.
constexpr int zoomCornerChild = outGainChild + 3;

/** The zoom these tests run the editor at: 100 %, or TALVENORISCO_TEST_EDITOR_ZOOM percent (CTest runs them
 * at 150 % too). */
float testZoom()
{
    // The variable holds a whole number of percent: "150" gives 150 / 100 = 1.5. Text without a
    // leading number reads as 0, so a setting has to start with digits. It is read again on each
    // call, and the fixture and the snapshot helpers all go through this function to agree on one
    // zoom.
    return (float)juce::SystemStats::getEnvironmentVariable ("TALVENORISCO_TEST_EDITOR_ZOOM", "100")
               .getIntValue() /
           100.0f;
}

// A lower row knob comes after the upper row's knobs and faders, so it skips one extra row. With
// six columns, slot 2 stays at 2 and slot 7 becomes 7 + 6 = 13.
int knobChild (int slot)
{
    return slot < columnsPerRow ? slot : slot + columnsPerRow;
}

// A row's faders directly follow that row's knobs, so the offset is one row for either row. With
// six columns, slot 2 gives 8 and slot 7 gives 13 + 6 = 19.
int faderChild (int slot)
{
    return knobChild (slot) + columnsPerRow;
}

// Drives the editor without a real window or a running message loop. The helpers build mouse
// events at editor positions and call the handlers directly, and the tests then read the result
// from the parameters, the child controls or the paint state. GoogleTest makes a new fixture for
// each test, so no hover state or parameter value carries over.
struct EditorTest : ::testing::Test
{
    // The processor has to exist before createEditor() is called, which the order of the members
    // below guarantees. The caller owns the editor it gets back, so it goes straight into the
    // unique_ptr.
    EditorTest()
        : editor (dynamic_cast<TalvenoriscoAudioProcessorEditor*> (processor.createEditor()))
    {
        editor->setZoom (testZoom(), false);
        // Adding the editor by reference leaves its ownership with the unique_ptr. Being a child
        // of the holder gives the zoomed editor a parent to be positioned in, which eventAt()
        // needs for its conversions.
        holder.addAndMakeVisible (*editor);
    }

    // Detaches the editor without deleting it. The members are then destroyed in reverse order:
    // the holder, the editor, and last the processor the editor refers to.
    ~EditorTest() override { holder.removeAllChildren(); }

    // The index must be below the number of children, since the returned pointer is dereferenced
    // unchecked.
    juce::Component& child (int index) { return *editor->getChildComponent (index); }
    // Casting to a reference throws std::bad_cast when the child has another type, so a changed
    // child order stops the test here instead of letting it act on the wrong control.
    juce::Slider& slider (int index) { return dynamic_cast<juce::Slider&> (child (index)); }
    OrvynKnob& knob (int slot) { return dynamic_cast<OrvynKnob&> (child (knobChild (slot))); }
    juce::Slider& fader (int slot) { return slider (faderChild (slot)); }
    juce::Button& button (int index) { return dynamic_cast<juce::Button&> (child (index)); }

    // JUCE shows a slider's value box as a Label child, so the first Label found is taken as the
    // box. A slider without a text box, such as the faders, yields the placeholder, which makes a
    // comparison fail with a readable message.
    static juce::String boxText (juce::Slider& knob)
    {
        for (auto* c : knob.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (c))
                return label->getText();

        return "<no value box>";
    }

    /** Types into a knob's value box as a user would, then returns the box's text. */
    static juce::String type (juce::Slider& knob, const juce::String& text)
    {
        // The synchronous notification makes the slider parse the text, set its value and rewrite
        // the box before setText() returns. That is why the box can be read straight afterwards
        // and shows the formatted value, not the typed text.
        for (auto* c : knob.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (c))
                label->setText (text, juce::sendNotificationSync);

        return boxText (knob);
    }

    /** A mouse event as the framework hands it to the editor's listener: on a
        component (the editor or a child), at an editor position.
    */
    juce::MouseEvent eventAt (juce::Point<int> editorPoint, juce::Component* component = nullptr,
                              juce::ModifierKeys mods = {}, int clicks = 1)
    {
        // The point where the zoomed editor shows it in its window, mapped back
        // by the framework to the component's own coordinates.
        auto& target = component != nullptr ? *component : *editor;
        // Both conversions go through the holder, so the editor's zoom is applied and then undone.
        // A child whose top left corner is at (35, 240) receives the editor point (40, 245) as its
        // own (5, 5), whatever the zoom.
        const auto inWindow = holder.getLocalPoint (editor.get(), editorPoint.toFloat());
        const auto position = target.getLocalPoint (&holder, inWindow);
        return testing_helpers::mouseEventOn (target, position, position, mods, clicks);
    }

    // Calls the editor's handler alone: no enter or exit event comes first, and the component
    // named as the source does not run its own handler. Tests that need an enter event call
    // enter() beforehand.
    void moveTo (juce::Point<int> p, juce::Component* component = nullptr)
    {
        editor->mouseMove (eventAt (p, component));
    }
    // Takes the centre of the component's bounds as an editor position, which is right only for
    // direct children of the editor, because bounds are relative to the parent.
    void enter (juce::Component& component)
    {
        editor->mouseEnter (eventAt (component.getBounds().getCentre(), &component));
    }
    // Sends just the press, without a release, so a test using it expects the editor to act on
    // mouseDown.
    void click (juce::Point<int> p) { editor->mouseDown (eventAt (p)); }
    void rightClick (juce::Point<int> p, juce::Component* component = nullptr)
    {
        editor->mouseDown (
            eventAt (p, component, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    }

    // Only the vertical delta is set; the other wheel details keep their zero values. The event
    // goes to the editor and not to the component under the pointer, whose own wheel handler has
    // to be called separately.
    void wheel (juce::Point<int> p, float deltaY, juce::Component* component = nullptr)
    {
        juce::MouseWheelDetails details{};
        details.deltaY = deltaY;
        editor->mouseWheelMove (eventAt (p, component), details);
    }

    // Goes to the slider's own handler, where JUCE implements the return to the default. The
    // editor's double click handler, which zeroes randomizers, is called directly by the test that
    // needs it.
    void doubleClick (juce::Slider& control)
    {
        control.mouseDoubleClick (eventAt (control.getBounds().getCentre(), &control, {}, 2));
    }

    // JUCE's slider compares the modifiers without the mouse buttons to its reset modifier, which
    // is alt by default, so this press resets the slider instead of starting a drag.
    void altClick (juce::Slider& control)
    {
        control.mouseDown (eventAt (
            control.getBounds().getCentre(), &control,
            juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier)));
    }

    /** Sets a slider to the end of its range farther from its parameter's default. */
    void moveAwayFromDefault (juce::Slider& control, const juce::String& id)
    {
        // The distances are compared in the parameter's own units. The comparison below is strict,
        // so a default exactly in the middle selects the minimum: for a range of -1 to 1 and a
        // default of 0 both distances are 1, and the slider goes to -1.
        const auto distanceFromDefault = [&] (double value) { return std::abs (value - plainDefault (id)); };
        const auto farEnd =
            distanceFromDefault (control.getMaximum()) > distanceFromDefault (control.getMinimum())
                ? control.getMaximum()
                : control.getMinimum();
        // The synchronous notification lets the slider's attachment write the parameter before
        // this returns, so the caller can check the parameter at once.
        control.setValue (farEnd, juce::sendNotificationSync);
    }

    /** A parameter's default in its own units. */
    float plainDefault (const juce::String& id)
    {
        // The id must belong to an existing parameter, as the pointer is used unchecked.
        // getDefaultValue() is normalised to 0 to 1, hence the conversion back to plain units.
        const auto* parameter = processor.apvts.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getDefaultValue());
    }

    // Hover results are read from the state the editor paints from, so the tests need no access to
    // the handlers' internals.
    int hover() const { return editor->getPaintState().hoverTarget; }
    int hoveredSlot() const { return editor->getPaintState().hoveredRandomizer; }

    // The order of these members matters: the editor is created from the processor, so the
    // processor must be constructed first and destroyed last.
    TalvenoriscoAudioProcessor processor;
    std::unique_ptr<TalvenoriscoAudioProcessorEditor> editor;
    juce::Component holder; // the window's content, which shows the editor zoomed
};

// Editor points inside the painted areas.
const juce::Point<int> previousArrow = previousArrowArea.getCentre();
// These points are constants outside the fixture because the parameter lists further down use them
// too, where no editor exists.
const juce::Point<int> nextArrow = nextArrowArea.getCentre();
const juce::Point<int> presetPill = presetNameArea().getCentre();
const juce::Point<int> padlock = padlockArea.getCentre();
const juce::Point<int> zeroAllPill = zeroAllArea.getCentre();

// Between the upper badges and the lower labels: no child and no painted area.
const juce::Point<int> emptySurface{300, 270};

/** A point on the painted badge under a slot's fader. */
juce::Point<int> badgeOf (int slot)
{
    // Five pixels in from the fader's left edge and 14 below its bottom edge. The point is
    // therefore off the fader but still inside the slot's badge area, where the editor itself gets
    // the mouse events.
    return faderBounds (slot).getBottomLeft() + juce::Point<int> (5, 14);
}

//==============================================================================
TEST_F (EditorTest, HasFixedSizeAndChildrenAtTheirPlaces)
{
    ASSERT_NE (editor, nullptr);
    // The bounds are in unzoomed editor units, so the same size is expected at 100 % and at 150 %.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, editorWidth, editorHeight));
    // An assertion rather than an expectation, because the lines below index children up to this
    // count and dereference them.
    ASSERT_EQ (editor->getNumChildComponents(), zoomCornerChild + 1);

    for (int slot = 0; slot < numSlots; ++slot)
    {
        EXPECT_EQ (knob (slot).getBounds(), knobBounds (slot)) << slot;
        EXPECT_EQ (fader (slot).getBounds(), faderBounds (slot)) << slot;
        EXPECT_EQ (knob (slot).getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (fader (slot).getSliderStyle(), juce::Slider::LinearHorizontal);
        EXPECT_EQ (knob (slot).getTextBoxWidth(), 80);
        EXPECT_EQ (knob (slot).getTextBoxHeight(), 18);
        EXPECT_TRUE (knob (slot).isTextBoxEditable());
        EXPECT_EQ (fader (slot).getTextBoxPosition(), juce::Slider::NoTextBox);
    }

    EXPECT_EQ (child (outGainChild).getBounds(), outGainKnobBounds);
    EXPECT_EQ (child (reverseChild).getBounds(), reverseButtonBounds);
    EXPECT_EQ (child (freezeChild).getBounds(), freezeButtonBounds);
    EXPECT_EQ (button (reverseChild).getButtonText(), "REVERSE");
    EXPECT_EQ (button (freezeChild).getButtonText(), "FREEZE");
    // The corner ends at 924 + 16 = 940 and 474 + 16 = 490, so the editor must be at least that
    // large for the containment check in the next test to hold.
    EXPECT_EQ (child (zoomCornerChild).getBounds(), juce::Rectangle<int> (924, 474, 16, 16));

    // The size is fixed whatever the window asks.
    EXPECT_FALSE (editor->isResizable());
}

TEST_F (EditorTest, ControlsNeitherOverlapNorLeaveTheEditor)
{
    const auto editorArea = editor->getLocalBounds();

    for (auto* a : editor->getChildren())
    {
        EXPECT_TRUE (editorArea.contains (a->getBounds())) << a->getBounds().toString();

        // Compares every pair of children in both directions. The a == b case is let through
        // because a component with an area always intersects itself.
        for (auto* b : editor->getChildren())
            EXPECT_TRUE (a == b || !a->getBounds().intersects (b->getBounds()))
                << a->getBounds().toString() << " and " << b->getBounds().toString();

        // The painted controls and panels are clear of every child, but for the
        // padlock over the shift knob's corner.
        for (const auto& area : {presetBarArea, zeroAllArea, infoPanelArea, outputLabelArea()})
            EXPECT_FALSE (area.intersects (a->getBounds())) << area.toString();

        // The pitch knob is the one exception, since the padlock is painted over its corner. The
        // editor then has to tell the two apart by position, which the padlock corner test covers.
        EXPECT_TRUE (a == &knob (shimmerPitchSlot) || !padlockArea.intersects (a->getBounds()));
    }

    // A JUCE rectangle's right edge is exclusive, so this corner is one pixel past the knob. The
    // padlock containing it shows that the padlock reaches beyond the knob's right side.
    EXPECT_TRUE (padlockArea.contains (knob (shimmerPitchSlot).getBounds().getTopRight()));

    for (int index : {outGainChild, reverseChild, freezeChild})
        EXPECT_TRUE (outputPanelArea.contains (child (index).getBounds())) << index;

    // The arrows close the preset bar at both ends.
    EXPECT_EQ (previousArrowArea.getTopLeft(), presetBarArea.getTopLeft());
    EXPECT_EQ (nextArrowArea.getBottomRight(), presetBarArea.getBottomRight());
}

TEST_F (EditorTest, EachSlotsLabelKnobFaderAndBadgeStandInOneColumn)
{
    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto knobArea = knob (slot).getBounds();
        const auto faderArea = fader (slot).getBounds();
        const auto label = columnLabelArea (slot);

        // The label is aligned by its centre because its width may differ from the knob's, whereas
        // knob and fader share a left edge.
        EXPECT_EQ (label.getCentreX(), knobArea.getCentreX()) << slot;
        EXPECT_LE (label.getBottom(), knobArea.getY()) << slot;
        EXPECT_EQ (faderArea.getX(), knobArea.getX()) << slot;
        EXPECT_GE (faderArea.getY(), knobArea.getBottom()) << slot;

        // The badge area takes the fader and the surface under it, clear of the other children.
        EXPECT_TRUE (badgeArea (slot).contains (faderArea)) << slot;

        for (auto* other : editor->getChildren())
        {
            // Only the slot's own fader may lie in its badge area. The label check in the next
            // line has no such exception, so a label must be clear of its own knob and fader as
            // well.
            EXPECT_TRUE (other == &fader (slot) || !badgeArea (slot).intersects (other->getBounds())) << slot;
            EXPECT_FALSE (label.intersects (other->getBounds())) << slot;
        }
    }
}

TEST_F (EditorTest, BadgeAreasHoldBothEndsOfTheirColumnsAndRows)
{
    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto area = badgeArea (slot);
        // The bottom right of a JUCE rectangle is exclusive, so the last point inside is one less
        // in both directions. An area at (10, 20) sized 100 x 30 has its bottom right at (110, 50)
        // and its last point at (109, 49).
        const auto lastPoint = area.getBottomRight() - juce::Point<int> (1, 1);

        EXPECT_EQ (editor->randomizerBadgeAt (area.getTopLeft()), slot);
        EXPECT_EQ (editor->randomizerBadgeAt (lastPoint), slot);
        // One step outside each of the four sides must give -1 and not a neighbouring slot, so the
        // areas of adjacent columns and rows may not touch.
        EXPECT_EQ (editor->randomizerBadgeAt (area.getTopLeft() - juce::Point<int> (1, 0)), -1);
        EXPECT_EQ (editor->randomizerBadgeAt (lastPoint + juce::Point<int> (1, 0)), -1);
        EXPECT_EQ (editor->randomizerBadgeAt (lastPoint + juce::Point<int> (0, 1)), -1);
        EXPECT_EQ (editor->randomizerBadgeAt (area.getTopLeft() - juce::Point<int> (0, 1)), -1);
    }
}

TEST_F (EditorTest, EveryControlFollowsAndWritesItsParameter)
{
    // Plain values in slot order. Each one lies within its parameter's range, so it is expected
    // back unchanged and not limited.
    const std::array<float, numSlots> values{120.0f, 7.5f,    0.33f, 1.1f, 0.7f, 0.2f,
                                             150.0f, 3000.0f, 4.5f,  0.6f, 0.4f, -5.0f};

    for (int slot = 0; slot < numSlots; ++slot)
    {
        setPlain (processor, slotParamIds[(size_t)slot], values[(size_t)slot]);
        // The tolerance is wider than for the faders because the values go up to 3000, where
        // neighbouring floats are already about 0.00024 apart.
        EXPECT_NEAR (knob (slot).getValue(), values[(size_t)slot], 1.0e-3) << slotParamIds[(size_t)slot];

        setPlain (processor, slotAmountIds[(size_t)slot], -0.25f);
        EXPECT_NEAR (fader (slot).getValue(), -0.25, 1.0e-6) << slotAmountIds[(size_t)slot];

        // The opposite direction, from control to parameter. The value differs from the -0.25 set
        // before, so the check below can pass only if the fader really wrote it.
        fader (slot).setValue (0.5, juce::sendNotificationSync);
        EXPECT_NEAR (getPlain (processor, slotAmountIds[(size_t)slot]), 0.5f, 1.0e-6f);
    }

    setPlain (processor, ParamIds::outGain, -6.0f);
    EXPECT_NEAR (slider (outGainChild).getValue(), -6.0, 1.0e-6);
    slider (outGainChild).setValue (4.0, juce::sendNotificationSync);
    EXPECT_NEAR (getPlain (processor, ParamIds::outGain), 4.0f, 1.0e-6f);

    for (auto [index, id] : {std::pair<int, const char*>{reverseChild, ParamIds::reverse},
                             std::pair<int, const char*>{freezeChild, ParamIds::freeze}})
    {
        // The parameter is switched on first so that switching the button off below is a real
        // change for it to write back.
        setPlain (processor, id, 1.0f);
        EXPECT_TRUE (button (index).getToggleState()) << id;
        button (index).setToggleState (false, juce::sendNotificationSync);
        EXPECT_EQ (getPlain (processor, id), 0.0f) << id;
    }
}

TEST_F (EditorTest, DoubleClickOrAltClickReturnsEverySliderToItsParametersDefault)
{
    // Collects every slider with its parameter's id, so that the loop below applies both kinds of
    // reset to each of them.
    std::vector<std::pair<juce::Slider*, const char*>> controls{{&slider (outGainChild), ParamIds::outGain}};

    for (int slot = 0; slot < numSlots; ++slot)
    {
        controls.emplace_back (&knob (slot), slotParamIds[(size_t)slot]);
        controls.emplace_back (&fader (slot), slotAmountIds[(size_t)slot]);
    }

    for (auto [control, id] : controls)
        for (auto reset : {&EditorTest::doubleClick, &EditorTest::altClick})
        {
            moveAwayFromDefault (*control, id);
            // Makes sure the slider really left its default; otherwise a reset that does nothing
            // would pass as well.
            ASSERT_NE (getPlain (processor, id), plainDefault (id)) << id;

            (this->*reset) (*control);
            // Compared as floats with GoogleTest's small tolerance, since the value goes through
            // the normalised form and back.
            EXPECT_FLOAT_EQ (getPlain (processor, id), plainDefault (id)) << id;
        }

    // The defaults are in the parameters' own units.
    auto& highCut = knob (highCutSlot);
    // Moves the knob from 900 Hz to an expected 14000 Hz. A default passed on in normalised form
    // could be at most 1, so the mix-up of units would show clearly here.
    highCut.setValue (900.0, juce::sendNotificationSync);
    altClick (highCut);
    EXPECT_EQ (getPlain (processor, ParamIds::highCut), 14000.0f);
}

// The editor sets no reset values of its own: the framework's slider attachment
// gives an attached slider its parameter's default.
TEST_F (EditorTest, FrameworkSliderAttachmentGivesTheParametersDefaultAsResetValue)
{
    int slidersChecked = 0;

    for (auto* parameter : processor.getParameters())
    {
        // Parameters of other types, such as switches, are passed over because they have no slider
        // with a value to return to.
        const auto* floatParameter = dynamic_cast<juce::AudioParameterFloat*> (parameter);

        if (floatParameter == nullptr)
            continue;

        const auto id = floatParameter->getParameterID();
        juce::Slider bareSlider;
        // Declared after the slider so that it is destroyed first: the attachment refers to the
        // slider and unregisters from it when it goes. The editor's own control stays attached to
        // the same parameter in the meantime.
        juce::AudioProcessorValueTreeState::SliderAttachment attachment (processor.apvts, id, bareSlider);

        EXPECT_TRUE (bareSlider.isDoubleClickReturnEnabled()) << id;

        for (auto reset : {&EditorTest::doubleClick, &EditorTest::altClick})
        {
            moveAwayFromDefault (bareSlider, id);
            (this->*reset) (bareSlider);
            EXPECT_FLOAT_EQ (getPlain (processor, id.toStdString()), plainDefault (id)) << id;
        }

        ++slidersChecked;
    }

    // Guards against a loop that silently skips parameters. For 12 slots this is 2 * 12 + 1 = 25,
    // so a new float parameter needs this count adjusted.
    EXPECT_EQ (slidersChecked, 2 * numSlots + 1); // the slot knobs, their faders and output gain
}
} // namespace

namespace
{
//==============================================================================
// A knob is addressed by its slot; -1 is the output gain knob.
struct BoxCase
{
    int slot;
    const char* parameterId;
    float plainValue;
    const char* expectedText;
};

// GoogleTest prints a parameterised case through this operator; without it a failing case would be
// listed as raw bytes. It has to stay in the struct's namespace to be found.
std::ostream& operator<< (std::ostream& out, const BoxCase& c)
{
    return out << c.parameterId << " = " << c.plainValue;
}

class EditorValueBox : public EditorTest, public ::testing::WithParamInterface<BoxCase>
{
protected:
    // Turns the -1 of the case tables into the output gain slider, which has no slot and so cannot
    // be reached through knob().
    juce::Slider& knobOf (int slot) { return slot < 0 ? slider (outGainChild) : knob (slot); }
};

TEST_P (EditorValueBox, ShowsTheParameterInTheKnobsFormat)
{
    const auto& c = GetParam();
    // JUCE's attachment updates the slider at once when the parameter changes on the message
    // thread, so the box can be checked without a timer tick.
    setPlain (processor, c.parameterId, c.plainValue);
    EXPECT_EQ (boxText (knobOf (c.slot)), juce::String (c.expectedText))
        << c.parameterId << " = " << c.plainValue;
}

// The cases sit at the edges of the formats. Size drops from two decimals to one at 10, halves
// round up (20.5 gives 21 and 21.5 gives 22), and 0.29, which a float holds slightly too small,
// must still show 29 % and not be cut to 28 %. High cut changes from Hz to kHz, and a positive
// gain carries a plus sign.
INSTANTIATE_TEST_SUITE_P (
    AllKnobs, EditorValueBox,
    ::testing::Values (
        BoxCase{0, ParamIds::predelay, 12.5f, "12.5 ms"}, BoxCase{1, ParamIds::size, 9.99f, "9.99x"},
        BoxCase{1, ParamIds::size, 10.0f, "10.0x"}, BoxCase{2, ParamIds::decay, 0.5f, "50 %"},
        BoxCase{3, ParamIds::feedback, 1.2f, "120 %"}, BoxCase{4, ParamIds::diffusion, 0.29f, "29 %"},
        BoxCase{5, ParamIds::mix, 0.5f, "50 %"}, BoxCase{6, ParamIds::lowCut, 20.5f, "21 Hz"},
        BoxCase{6, ParamIds::lowCut, 21.5f, "22 Hz"}, BoxCase{7, ParamIds::highCut, 999.0f, "999 Hz"},
        BoxCase{7, ParamIds::highCut, 14500.0f, "14.5 kHz"}, BoxCase{8, ParamIds::mod, 2.0f, "2.00 ms"},
        BoxCase{9, ParamIds::warp, 0.25f, "25 %"}, BoxCase{10, ParamIds::shimmerMix, 0.0f, "0 %"},
        BoxCase{11, ParamIds::shimmerPitch, -7.0f, "-7.00 st"},
        BoxCase{-1, ParamIds::outGain, -6.0f, "-6.0 dB"}, BoxCase{-1, ParamIds::outGain, 0.1f, "+0.1 dB"}));

// The expected plain value and the box text are separate, since the text alone would not reveal a
// parameter that was set slightly off.
struct TypingCase
{
    int slot;
    const char* parameterId;
    const char* typed;
    float expectedPlain;
    const char* expectedText;
};

std::ostream& operator<< (std::ostream& out, const TypingCase& c)
{
    return out << c.parameterId << " <- " << c.typed;
}

class EditorTyping : public EditorTest, public ::testing::WithParamInterface<TypingCase>
{
};

TEST_P (EditorTyping, TypedTextSetsTheParameterWithinItsRange)
{
    const auto& c = GetParam();
    // As in the box cases, a negative slot selects the output gain slider.
    auto& target = c.slot < 0 ? slider (outGainChild) : static_cast<juce::Slider&> (knob (c.slot));

    // The text is returned after the slider has rewritten its box, so the two checks compare the
    // stored value and its formatted form.
    const auto shown = type (target, c.typed);

    EXPECT_NEAR (getPlain (processor, c.parameterId), c.expectedPlain, 1.0e-4f)
        << c.parameterId << " <- " << c.typed;
    EXPECT_EQ (shown, juce::String (c.expectedText)) << c.parameterId << " <- " << c.typed;
}

// A number for a percent parameter is read as percent, so "0.5" for decay means 0.005 and is
// raised to the lowest value, 0.1. A "k" multiplies by 1000 in either case: "2.5k" gives 2500,
// while "1k" for low cut is limited to 600. "1 s" is read as seconds and ends at the 250 ms limit.
// Text without a number leaves size at 1.0.
INSTANTIATE_TEST_SUITE_P (
    AllKnobs, EditorTyping,
    ::testing::Values (TypingCase{0, ParamIds::predelay, "-5", 0.0f, "0.0 ms"},
                       TypingCase{1, ParamIds::size, "no number", 1.0f, "1.00x"},
                       TypingCase{2, ParamIds::decay, "50", 0.5f, "50 %"},
                       TypingCase{2, ParamIds::decay, "50 %", 0.5f, "50 %"},
                       TypingCase{2, ParamIds::decay, "0.5", 0.1f, "10 %"},
                       TypingCase{3, ParamIds::feedback, "120%", 1.2f, "120 %"},
                       TypingCase{6, ParamIds::lowCut, "1k", 600.0f, "600 Hz"},
                       TypingCase{7, ParamIds::highCut, "2.5k", 2500.0f, "2.5 kHz"},
                       TypingCase{7, ParamIds::highCut, "2.5 kHz", 2500.0f, "2.5 kHz"},
                       TypingCase{7, ParamIds::highCut, "2.5K", 2500.0f, "2.5 kHz"},
                       TypingCase{7, ParamIds::highCut, "900", 900.0f, "900 Hz"},
                       TypingCase{8, ParamIds::mod, "3.25 ms", 3.25f, "3.25 ms"},
                       TypingCase{0, ParamIds::predelay, "1 s", 250.0f, "250.0 ms"},
                       TypingCase{11, ParamIds::shimmerPitch, "-12 st", -12.0f, "-12.00 st"},
                       TypingCase{-1, ParamIds::outGain, "+3", 3.0f, "+3.0 dB"},
                       TypingCase{-1, ParamIds::outGain, "-40 dB", -12.0f, "-12.0 dB"}));

//==============================================================================
TEST_F (EditorTest, PadlockLocksToWholeSemitonesAndUnlocksWithoutMovingThePitch)
{
    setPlain (processor, ParamIds::shimmerPitch, 7.4f);
    ASSERT_FALSE (editor->isPitchLocked());

    // Locking by click moves the parameter itself, from 7.4 to 7.0, and the box then drops its
    // decimals.
    click (padlock);
    EXPECT_TRUE (editor->isPitchLocked());
    EXPECT_EQ (getPlain (processor, ParamIds::shimmerPitchLock), 1.0f);
    EXPECT_EQ (getPlain (processor, ParamIds::shimmerPitch), 7.0f);
    EXPECT_EQ (boxText (knob (shimmerPitchSlot)), "+7 st");

    // Unlocking does not bring back 7.4: the pitch stays at 7.0 and only the box returns to two
    // decimals.
    click (padlock);
    EXPECT_FALSE (editor->isPitchLocked());
    EXPECT_EQ (getPlain (processor, ParamIds::shimmerPitch), 7.0f);
    EXPECT_EQ (boxText (knob (shimmerPitchSlot)), "+7.00 st");
}

TEST_F (EditorTest, PitchBoxFollowsALockSetElsewhereAtTheNextTick)
{
    setPlain (processor, ParamIds::shimmerPitch, 3.4f);
    // The lock is set after the pitch, directly on its parameter and not through the padlock. The
    // box therefore still shows the text made for the unlocked state until the editor looks at the
    // lock again.
    setPlain (processor, ParamIds::shimmerPitchLock, 1.0f);
    EXPECT_EQ (boxText (knob (shimmerPitchSlot)), "+3.40 st");

    // The tick is called by hand, so the test neither waits for a timer nor needs a running
    // message loop.
    editor->timerCallback();
    EXPECT_EQ (boxText (knob (shimmerPitchSlot)), "+3 st");
    EXPECT_TRUE (editor->getPaintState().pitchLocked);

    // Typing while locked keeps the typed value; only the box rounds it.
    EXPECT_EQ (type (knob (shimmerPitchSlot), "2.6"), "+3 st");
    // 2.6 stays in the parameter although the box shows +3. Code that needs whole semitones while
    // locked cannot rely on the stored pitch being whole.
    EXPECT_NEAR (getPlain (processor, ParamIds::shimmerPitch), 2.6f, 1.0e-6f);
}

TEST_F (EditorTest, PresetArrowsAndWheelWrapAroundThePrograms)
{
    const int last = processor.getNumPrograms() - 1;
    // The wrap below starts from program 0, so this has to hold before the first click.
    ASSERT_EQ (processor.getCurrentProgram(), 0);

    // Stepping back from program 0 must land on the last one instead of stopping or going
    // negative.
    click (previousArrow);
    EXPECT_EQ (processor.getCurrentProgram(), last);
    EXPECT_EQ (editor->getPaintState().programName, processor.getProgramName (last));

    click (nextArrow);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    // Notch up goes back, notch down forward, tiny deltas do nothing.
    wheel (presetPill, 0.1f);
    EXPECT_EQ (processor.getCurrentProgram(), last);
    wheel (presetPill, -0.1f);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // A delta of 0.05 is ignored while 0.1 counts as a step, so the threshold lies between them.
    // The two small deltas go to different parts of the preset bar, since the wheel works over the
    // arrows as well as the name.
    wheel (presetPill, -0.05f);
    wheel (previousArrow, 0.04f);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

TEST_F (EditorTest, ZeroAllClearsEveryRandomizerAndTheKnobRingsAtTheNextTick)
{
    for (int slot = 0; slot < numSlots; ++slot)
        setPlain (processor, slotAmountIds[(size_t)slot], slot % 2 == 0 ? 0.4f : -0.7f);

    // This tick copies the amounts to the knobs' rings. Checking an odd slot for -0.7 proves the
    // rings were set, so the zeros expected later come from the click.
    editor->timerCallback();
    EXPECT_FLOAT_EQ (knob (3).rndAmount, -0.7f);

    click (zeroAllPill);

    // The click changes the parameters, and the rings follow only when the timer copies the
    // amounts again.
    editor->timerCallback();

    for (int slot = 0; slot < numSlots; ++slot)
    {
        EXPECT_EQ (getPlain (processor, slotAmountIds[(size_t)slot]), 0.0f) << slotAmountIds[(size_t)slot];
        EXPECT_EQ (knob (slot).rndAmount, 0.0f) << slot;
    }
}

TEST_F (EditorTest, RightClickAndDoubleClickZeroOnlyTheRandomizerUnderThePointer)
{
    const auto setAll = [this]
    {
        for (int slot = 0; slot < numSlots; ++slot)
            fader (slot).setValue (0.5, juce::sendNotificationSync);
    };
    // Lists every slot whose amount is exactly zero. Comparing the whole list with a single slot
    // checks at once that this slot was cleared and that the others kept their 0.5.
    const auto zeroed = [this]
    {
        std::vector<int> slots;
        for (int slot = 0; slot < numSlots; ++slot)
            if (getPlain (processor, slotAmountIds[(size_t)slot]) == 0.0f)
                slots.push_back (slot);
        return slots;
    };

    setAll();
    click (badgeOf (4)); // a left press on the badge changes nothing
    rightClick (emptySurface);
    EXPECT_TRUE (zeroed().empty());

    rightClick (badgeOf (4));
    EXPECT_EQ (zeroed(), std::vector<int>{4});

    setAll();
    // Here the event comes from the fader itself instead of the bare surface, so the editor has to
    // react to presses on its children too.
    rightClick (faderBounds (8).getCentre(), &fader (8));
    EXPECT_EQ (zeroed(), std::vector<int>{8});

    setAll();
    // Sent to the editor and not to a slider, because the badge is only painted and has no
    // component of its own.
    editor->mouseDoubleClick (eventAt (badgeOf (11), nullptr, {}, 2));
    EXPECT_EQ (zeroed(), std::vector<int>{11});

    setAll();
    editor->mouseDoubleClick (eventAt (emptySurface, nullptr, {}, 2));
    EXPECT_TRUE (zeroed().empty());
}

TEST_F (EditorTest, WheelOverABadgeStepsItsAmountWithinRange)
{
    // A large delta still gives a single step of 0.01: only the sign of the delta counts, not its
    // size.
    wheel (badgeOf (6), 0.3f);
    EXPECT_NEAR (fader (6).getValue(), 0.01, 1.0e-6);
    // Unlike over the preset bar there is no threshold. Two tiny negative deltas make two full
    // steps, from 0.01 through 0 to -0.01.
    wheel (badgeOf (6), -0.001f);
    wheel (badgeOf (6), -0.001f);
    EXPECT_NEAR (fader (6).getValue(), -0.01, 1.0e-6);
    wheel (badgeOf (6), 0.0f);
    EXPECT_NEAR (fader (6).getValue(), -0.01, 1.0e-6);

    // Over the fader itself the fader's own step comes first, then the editor's.
    juce::MouseWheelDetails up{};
    up.deltaY = 0.2f;
    const auto onFader = faderBounds (0).getCentre();
    fader (0).mouseWheelMove (eventAt (onFader, &fader (0)), up);
    // A wheel event over a fader reaches both the fader and the editor, so the test delivers it to
    // each in turn. Together they leave 0.02, where an event over the badge alone gives 0.01.
    wheel (onFader, up.deltaY, &fader (0));
    EXPECT_NEAR (fader (0).getValue(), 0.02, 1.0e-6);
    EXPECT_NEAR (getPlain (processor, ParamIds::predelayRnd), 0.02f, 1.0e-6f);

    fader (1).setValue (1.0, juce::sendNotificationSync);
    // A step up from the maximum must leave exactly 1.0, so the editor may not push the amount
    // past its range.
    wheel (badgeOf (1), 1.0f);
    EXPECT_EQ (fader (1).getValue(), 1.0);
}

//==============================================================================
TEST_F (EditorTest, EnteringAChildShowsItsInfo)
{
    for (int slot = 0; slot < numSlots; ++slot)
    {
        enter (knob (slot));
        EXPECT_EQ (hover(), knobHoverCode (slot)) << "knob " << slot;

        enter (fader (slot));
        EXPECT_EQ (hover(), hoverRandomizer) << "fader " << slot;
        // The hover code is the same for all randomizers, and only the slot tells them apart, so
        // both have to be checked.
        EXPECT_EQ (hoveredSlot(), slot);
    }

    enter (child (freezeChild));
    EXPECT_EQ (hover(), hoverFreeze);
    enter (child (outGainChild));
    EXPECT_EQ (hover(), hoverOutGain);
    enter (child (reverseChild));
    EXPECT_EQ (hover(), hoverReverse);

    // The value box counts as part of its knob.
    auto& valueBox = *knob (2).getChildComponent (0);
    // enter() does not fit here: the box is a child of the knob, so its bounds are relative to the
    // knob and not to the editor.
    editor->mouseEnter (eventAt (valueBox.getScreenPosition() - editor->getScreenPosition(), &valueBox));
    EXPECT_EQ (hover(), knobHoverCode (2));

    // The surface keeps the code; leaving clears everything.
    editor->mouseEnter (eventAt (emptySurface));
    EXPECT_EQ (hover(), knobHoverCode (2));
    editor->mouseExit (eventAt (emptySurface));
    EXPECT_EQ (hover(), hoverNothing);
}

// A sequence of pointer moves and the hover state expected after the last one. Several moves are
// needed where the result depends on where the pointer was before.
struct HoverPath
{
    const char* name;
    std::vector<juce::Point<int>> moves;
    int expectedCode;
    int expectedSlot;
};

std::ostream& operator<< (std::ostream& out, const HoverPath& path)
{
    return out << path.name;
}

class EditorHover : public EditorTest, public ::testing::WithParamInterface<HoverPath>
{
};

TEST_P (EditorHover, PointerOverPaintedAreasSetsTheInfoCode)
{
    // Only the state after the final move is checked; the earlier moves set up what the editor
    // remembers.
    for (auto p : GetParam().moves)
        moveTo (p);

    EXPECT_EQ (hover(), GetParam().expectedCode) << GetParam().name;
    EXPECT_EQ (hoveredSlot(), GetParam().expectedSlot) << GetParam().name;
}

// Leaving for the empty surface keeps the info of the preset arrows and the name, but clears that
// of the padlock, the zero all pill and the badges. Moving straight from a badge to the padlock
// changes the code but leaves the slot at 3, so the slot has a meaning only together with the
// randomizer code. The point "just below a badge" is the first row past the area's exclusive
// bottom edge.
INSTANTIATE_TEST_SUITE_P (
    Surface, EditorHover,
    ::testing::Values (HoverPath{"previous arrow", {previousArrow}, hoverPreviousPreset, -1},
                       HoverPath{"next arrow", {nextArrow}, hoverNextPreset, -1},
                       HoverPath{"preset pill", {presetPill}, hoverPresetName, -1},
                       HoverPath{"padlock", {padlock}, hoverPitchLock, -1},
                       HoverPath{"zero all pill", {zeroAllPill}, hoverZeroAll, -1},
                       HoverPath{"upper left badge", {badgeOf (0)}, hoverRandomizer, 0},
                       HoverPath{"lower right badge", {badgeOf (11)}, hoverRandomizer, 11},
                       HoverPath{"badge area's last row and column",
                                 {badgeArea (2).getBottomRight() - juce::Point<int> (1, 1)},
                                 hoverRandomizer,
                                 2},
                       HoverPath{"just below a badge",
                                 {badgeArea (0).getBottomRight() - juce::Point<int> (1, 0)},
                                 hoverNothing,
                                 -1},
                       HoverPath{"arrow then surface keeps the preset info",
                                 {previousArrow, emptySurface},
                                 hoverPreviousPreset,
                                 -1},
                       HoverPath{"pill then surface", {presetPill, emptySurface}, hoverPresetName, -1},
                       HoverPath{"padlock then surface", {padlock, emptySurface}, hoverNothing, -1},
                       HoverPath{"zero all then surface", {zeroAllPill, emptySurface}, hoverNothing, -1},
                       HoverPath{"badge then surface", {badgeOf (3), emptySurface}, hoverNothing, -1},
                       HoverPath{"arrow to arrow", {previousArrow, nextArrow}, hoverNextPreset, -1},
                       HoverPath{"badge to padlock", {badgeOf (3), padlock}, hoverPitchLock, 3}));

TEST_F (EditorTest, ArrowHighlightClearsOnTheSurfaceWhileItsInfoStays)
{
    moveTo (previousArrow);
    auto state = editor->getPaintState();
    EXPECT_TRUE (state.prevHovered);
    EXPECT_FALSE (state.presetHovered);

    moveTo (emptySurface);
    // The state is a copy, so it has to be fetched again after each move.
    state = editor->getPaintState();
    EXPECT_FALSE (state.prevHovered);
    EXPECT_EQ (state.hoverTarget, hoverPreviousPreset);
    EXPECT_EQ (infoTitleFor (state), "FACTORY PRESET");

    // Goes from one painted control straight to another, without the surface between, to show that
    // the first highlight is cleared when the second is set.
    moveTo (padlock);
    moveTo (zeroAllPill);
    state = editor->getPaintState();
    EXPECT_TRUE (state.zeroAllHovered);
    EXPECT_FALSE (state.lockHovered);
}

TEST_F (EditorTest, PadlockCornerOfThePitchKnobTakesOverItsInfoUntilReentry)
{
    auto& pitchKnob = knob (shimmerPitchSlot);
    enter (pitchKnob);
    EXPECT_EQ (hover(), knobHoverCode (shimmerPitchSlot));

    // The event comes from the knob, yet its position is on the padlock, so the editor has to test
    // the position before it goes by the component.
    moveTo (padlock, &pitchKnob);
    EXPECT_EQ (hover(), hoverPitchLock);

    // Moving on inside the knob leaves the padlock's code, not the knob's.
    moveTo (pitchKnob.getBounds().getCentre(), &pitchKnob);
    EXPECT_EQ (hover(), hoverNothing);

    // A child's move over its own fader area never sets a badge code.
    enter (fader (0));
    // The fader's area lies inside its badge area, so this move must not be handled as one on the
    // badge. The code and slot set by entering the fader stay as they are.
    moveTo (faderBounds (0).getCentre(), &fader (0));
    EXPECT_EQ (hover(), hoverRandomizer);
    EXPECT_EQ (hoveredSlot(), 0);
}

//==============================================================================
TEST_F (EditorTest, TimerCopiesLivePositionsAndAmountsBeyondTheirTolerances)
{
    // No live value has been published at this point, so the tick must leave the knobs at -1, a
    // value outside the normalised range of 0 to 1.
    editor->timerCallback();

    for (int slot = 0; slot < numSlots; ++slot)
        EXPECT_EQ (knob (slot).liveValue, -1.0f) << "nothing published yet";

    processor.liveNormalised[2].store (0.3f);
    editor->timerCallback();
    EXPECT_EQ (knob (2).liveValue, 0.3f);

    // Only 0.0007 away from the copied 0.3, which is within the tolerance, so the knob keeps its
    // old value after the next tick.
    processor.liveNormalised[2].store (0.3007f);
    editor->timerCallback();
    EXPECT_EQ (knob (2).liveValue, 0.3f) << "a move of 0.0007 is not worth a repaint";

    // The new amount exceeds its own tolerance. The tick then copies both values together, so the
    // live value of 0.3007 that was held back arrives as well.
    fader (2).setValue (0.01, juce::sendNotificationSync);
    editor->timerCallback();
    EXPECT_EQ (knob (2).liveValue, 0.3007f);
    EXPECT_NEAR (knob (2).rndAmount, 0.01f, 1.0e-6f);

    // Output gain has no randomizer slot, so its knob stays at -1 even after several ticks.
    EXPECT_EQ (dynamic_cast<OrvynKnob&> (child (outGainChild)).liveValue, -1.0f);
}

TEST_F (EditorTest, InfoPanelDescribesTheHoveredRandomizer)
{
    fader (5).setValue (-0.35, juce::sendNotificationSync);
    // This array holds values in the parameter's own units, unlike the normalised one that feeds
    // the knobs. The panel shows the number without a timer tick.
    processor.liveValues[5].store (0.42f);
    moveTo (badgeOf (5));

    const auto state = editor->getPaintState();
    EXPECT_EQ (infoTitleFor (state), "MIX RND");
    EXPECT_TRUE (infoTextFor (state).startsWith ("-35% BIMODAL CHAOS\nLive Value: 0.42"))
        << infoTextFor (state);
}

/** The ends of an info text's first line, "Range: <low> to <high>", in the
    parameter's own units: a "k" after a number means thousands and a "%" hundredths.
*/
juce::Range<double> documentedRange (const juce::String& infoText)
{
    // Splits one end into its number and unit. "14.5 kHz" gives the number 14.5 and the unit
    // "kHz", hence 14.5 * 1000 = 14500, and "120%" gives 120 * 0.01 = 1.2. Units other than these
    // leave the number as it is.
    const auto valueOf = [] (const juce::String& end)
    {
        const auto number = end.trim().initialSectionContainingOnly ("+-.0123456789");
        const auto unit = end.trim().substring (number.length()).trimStart();
        const auto scale = unit.startsWith ("k") ? 1000.0 : (unit.startsWith ("%") ? 0.01 : 1.0);
        return number.getDoubleValue() * scale;
    };

    const auto ends =
        infoText.upToFirstOccurrenceOf ("\n", false, false).fromFirstOccurrenceOf ("Range:", false, false);
    // For "Range: 20 Hz to 14.5 kHz" the part before " to " gives 20 and the part after it 14500.
    // A text without "Range:" leaves nothing to read and returns 0 to 0, which then fails against
    // the control's real range.
    return {valueOf (ends.upToFirstOccurrenceOf (" to ", false, false)),
            valueOf (ends.fromFirstOccurrenceOf (" to ", false, false))};
}

TEST_F (EditorTest, HoveringAControlShowsItsOwnTitleAndTheRangeOfItsParameter)
{
    const auto expectRangeOf = [] (const juce::Slider& control, const juce::String& infoText)
    {
        // The text is written for the reader while the limits come from the slider, so this check
        // notices when a parameter's range changes and its description does not.
        const auto range = documentedRange (infoText);
        EXPECT_NEAR (range.getStart(), control.getMinimum(), 1.0e-5) << infoText;
        EXPECT_NEAR (range.getEnd(), control.getMaximum(), 1.0e-5) << infoText;
    };
    // Spaces are dropped before comparing, so the knob's title and the column's name may be spaced
    // differently.
    const auto withoutSpaces = [] (const juce::String& text) { return text.removeCharacters (" "); };

    // A set keeps equal titles only once, so two controls sharing a title would make the final
    // count too small.
    std::set<juce::String> titles;

    for (int slot = 0; slot < numSlots; ++slot)
    {
        // The randomizer's title is the name over the slot's column, then " RND".
        enter (fader (slot));
        const auto randomizerTitle = infoTitleFor (editor->getPaintState());
        ASSERT_TRUE (randomizerTitle.endsWith (" RND")) << randomizerTitle;
        // Removes the four characters of " RND", which the assertion above has confirmed: "MIX
        // RND" leaves "MIX".
        const auto columnName = randomizerTitle.dropLastCharacters (4);

        enter (knob (slot));
        const auto title = infoTitleFor (editor->getPaintState());
        EXPECT_TRUE (withoutSpaces (title).contains (withoutSpaces (columnName)))
            << title << ", " << columnName;
        expectRangeOf (knob (slot), infoTextFor (editor->getPaintState()));
        titles.insert (title);
    }

    enter (child (outGainChild));
    const auto outGainTitle = infoTitleFor (editor->getPaintState());
    // 64 is the longest name the parameter may return, so a name beyond that would be cut before
    // the comparison.
    EXPECT_EQ (outGainTitle, processor.apvts.getParameter (ParamIds::outGain)->getName (64).toUpperCase());
    expectRangeOf (slider (outGainChild), infoTextFor (editor->getPaintState()));
    titles.insert (outGainTitle);

    for (int index : {reverseChild, freezeChild})
    {
        enter (child (index));
        const auto title = infoTitleFor (editor->getPaintState());
        EXPECT_EQ (title, button (index).getButtonText());
        titles.insert (title);
    }

    // For 12 slots this expects 12 knob titles plus output gain, REVERSE and FREEZE, 15 in all.
    // The faders' titles are not counted.
    EXPECT_EQ (titles.size(), (size_t)numSlots + 3) << "every control has a title of its own";
}

//==============================================================================
struct SnapshotTest : EditorTest
{
    /** The editor painted at its zoom. */
    juce::Image snapshot()
    {
        // The image is scaled by the zoom, so its pixels no longer match editor coordinates one to
        // one. pixelAt() and brightestIn() convert them back.
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, testZoom());
    }

    /** The pixel at the centre of an editor pixel, in a snapshot at the test's zoom. */
    static juce::Colour pixelAt (const juce::Image& image, int x, int y)
    {
        // Adding a half aims at the middle of the editor pixel before scaling. At 150 % an x of 5
        // becomes 5.5 * 1.5 = 8.25 and reads image column 8; at 100 % it reads column 5.
        return image.getPixelAt ((int)(((float)x + 0.5f) * testZoom()),
                                 (int)(((float)y + 0.5f) * testZoom()));
    }

    // The colour of a badge's label: the pixel farthest from the badge's dark fill.
    static juce::Colour brightestIn (const juce::Image& image, juce::Rectangle<int> editorArea)
    {
        juce::Colour best;
        // Starts below any real brightness, so the first pixel is always taken, even a black one.
        // Among equally bright pixels the first one found stays.
        float bestBrightness = -1.0f;
        // The scaled area is rounded outwards so that no edge pixel is lost. At 150 % an area at
        // (69, 240) sized 50 x 17 covers the columns 103 to 178 and the rows 360 to 385.
        const auto area = (editorArea.toFloat() * testZoom()).getSmallestIntegerContainer();

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getPerceivedBrightness() > bestBrightness)
                {
                    best = c;
                    bestBrightness = c.getPerceivedBrightness();
                }

        return best;
    }
};

TEST_F (SnapshotTest, PaintsBackgroundHeaderAndHoveredArrow)
{
    // Hovering just one arrow lets a single image show both the highlighted and the plain arrow
    // colour.
    moveTo (nextArrow);
    const auto image = snapshot();

    // The colours are compared exactly, so the sampled points must lie on flat fills. At a
    // smoothed edge or on text the colour could differ between zooms.
    EXPECT_EQ (pixelAt (image, 5, 480).getARGB(), 0xFF100A12u) << "background";
    EXPECT_EQ (pixelAt (image, 720, 34).getARGB(), 0xFF161117u) << "header";
    EXPECT_EQ (pixelAt (image, 671, 41).getARGB(), 0xFF3A1D2Eu) << "hovered next arrow";
    EXPECT_EQ (pixelAt (image, 465, 41).getARGB(), 0xFF1B1118u) << "previous arrow not hovered";
}

TEST_F (SnapshotTest, BadgeLabelsTakeTheColourOfTheAmountsSign)
{
    fader (0).setValue (0.5, juce::sendNotificationSync);
    fader (7).setValue (-0.5, juce::sendNotificationSync);
    // Taken after both faders are set, so one image holds a positive badge in the upper row and a
    // negative one in the lower row.
    const auto image = snapshot();

    // Badge boxes: 50 x 17 from (colX + 34, faderY + 19.5).
    const auto positive = brightestIn (image, {35 + 34 - 15 + 15, 240, 50, 17});
    // Slot 7 is in the second column of the lower row, 118 pixels right of the first, so its box
    // starts at 35 + 118 + 34 = 187.
    const auto negative = brightestIn (image, {35 + 118 + 34, 450, 50, 17});

    // The margin of 80 tests for a clear tint without fixing the exact shade, which text smoothing
    // changes. The channels are promoted to int before the addition, so the sum cannot wrap at
    // 255.
    EXPECT_GT (positive.getRed(), positive.getBlue() + 80) << positive.toDisplayString (true);
    EXPECT_GT (negative.getBlue(), negative.getGreen() + 80) << negative.toDisplayString (true);
}

TEST_F (SnapshotTest, LockedPadlockIsDrawnViolet)
{
    EXPECT_EQ (pixelAt (snapshot(), 706, 320).getARGB(), 0xFFF1F5F9u) << "unlocked case";

    click (padlock);
    // Takes the pointer off the padlock before painting, so a hover highlight cannot affect the
    // sampled colour. The same pixel is read as in the unlocked case, and only the lock differs.
    moveTo (emptySurface);
    EXPECT_EQ (pixelAt (snapshot(), 706, 320).getARGB(), 0xFFC084FCu) << "locked case";
}
} // namespace
