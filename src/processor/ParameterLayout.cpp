// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParameterLayout.h"

#include "ParameterText.h"

namespace
{
// Shared by every parameter built here. Audio Unit hosts use the hint to order parameters, so
// those already released should keep theirs.
constexpr int versionHint = 1;

juce::ParameterID idOf (const char* id)
{
    return {id, versionHint};
}

/** A float parameter that hosts show and read in the editor's value text.
    Text that cannot be read leaves the value where it is.
*/
class TextParameter : public juce::AudioParameterFloat
{
public:
    // The text function is moved into the lambda that the base class keeps, so it lives as long as
    // the parameter and must not capture anything shorter-lived.
    TextParameter (const char* id, const char* parameterName, juce::NormalisableRange<float> valueRange,
                   float defaultValue, std::function<juce::String (float)> toText)
        : juce::AudioParameterFloat (idOf (id), parameterName, std::move (valueRange), defaultValue,
                                     juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                                         [toText = std::move (toText)] (float plain, int maximumLength)
                                         {
                                             // A maximum length of zero or less means no limit;
                                             // otherwise the text is simply cut, so "14.0 kHz"
                                             // limited to 4 characters becomes "14.0".
                                             const auto text = toText (plain);
                                             return maximumLength > 0 ? text.substring (0, maximumLength)
                                                                      : text;
                                         }))
    {
    }

private:
    float getValueForText (const juce::String& text) const override
    {
        // Bare numbers count in the shown unit: "55" typed for Mix reads as 0.55.
        const auto reading = ParameterText::fromText (paramID, text, ParameterText::BareNumber::asShown);
        // The result must be normalised, while both the reading and get() are plain values. The
        // conversion also limits what fromText leaves unlimited: "150" for Mix reads as 1.5 and
        // ends at 1.0.
        return convertTo0to1 (reading.has_value() ? (float)*reading : get());
    }
};

/** A switch that refuses text it cannot read, as the float parameters do. */
class TextSwitch : public juce::AudioParameterBool
{
public:
    // The false is the default value, so every switch built here starts off.
    TextSwitch (const char* id, const char* parameterName)
        : juce::AudioParameterBool (idOf (id), parameterName, false)
    {
    }

private:
    float getValueForText (const juce::String& text) const override
    {
        const auto reading = ParameterText::fromText (paramID, text, ParameterText::BareNumber::asShown);
        // Unreadable text falls back to the current state before the threshold is applied: "maybe"
        // typed into a switch that is on gives 1.0 again.
        return reading.value_or (get() ? 1.0 : 0.0) > 0.5 ? 1.0f : 0.0f;
    }
};

// The lambda keeps the pointer, not a copy of the characters, so the ID must outlive the
// parameter. The ParamIds constants are string literals and do.
std::function<juce::String (float)> textOf (const char* id)
{
    return [id] (float plain) { return ParameterText::toText (id, plain); };
}

// Built from (minimum, maximum, default): interval 0.01 and skew 1, as the
// framework gives such a parameter.
std::unique_ptr<juce::AudioParameterFloat> simpleFloat (const char* id, const char* name, float minimum,
                                                        float maximum, float defaultValue)
{
    return std::make_unique<TextParameter> (
        id, name, juce::NormalisableRange<float> (minimum, maximum, 0.01f), defaultValue, textOf (id));
}

// An empty toText selects the standard text for the ID; a caller passes its own only when the text
// depends on more than the value.
std::unique_ptr<juce::AudioParameterFloat> rangedFloat (const char* id, const char* name, float start,
                                                        float end, float interval, float skew,
                                                        float defaultValue,
                                                        std::function<juce::String (float)> toText = {})
{
    // The last range argument turns symmetric skew off, so the skew bends the scale from the start
    // of the range. A skew below 1 gives the low end more travel: with 0.45, the middle of Low
    // Cut's 20 to 600 Hz lies near 144 Hz, not 310 Hz.
    return std::make_unique<TextParameter> (
        id, name, juce::NormalisableRange<float> (start, end, interval, skew, false), defaultValue,
        toText ? std::move (toText) : textOf (id));
}

std::unique_ptr<juce::AudioParameterBool> toggle (const char* id, const char* name)
{
    return std::make_unique<TextSwitch> (id, name);
}

// The default of 0 sits at the normalised middle, 0.5, and the 0.01 interval makes one step equal
// one percent in the shown text.
std::unique_ptr<juce::AudioParameterFloat> amount (const char* id, const char* name)
{
    return rangedFloat (id, name, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    namespace P = ParamIds;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // The pitch's text follows the lock, as the editor's box does.
    auto pitchLock = toggle (P::shimmerPitchLock, "Shimmer Pitch Lock");
    // The raw pointer has to be taken before pitchLock is moved into the layout below, when the
    // unique_ptr becomes null. The switch object itself does not move, so the pointer stays good
    // for as long as the layout's parameters live together.
    auto shimmerPitch = rangedFloat (P::shimmerPitch, "Shimmer Shift", -12.0f, 12.0f, 0.01f, 1.0f, 12.0f,
                                     [lock = pitchLock.get()] (float semitones)
                                     { return ParameterText::shimmerPitchText (semitones, lock->get()); });

    // The order of these arguments is the order hosts see, with the pitch ahead of its lock even
    // though the lock is built first. Each ID also needs an entry in ParameterText's table;
    // without one its text would be empty and typed text refused.
    layout.add (simpleFloat (P::size, "Size", 0.1f, 20.0f, 1.0f),
                simpleFloat (P::mix, "Mix", 0.0f, 1.0f, 0.5f),
                simpleFloat (P::decay, "Decay", 0.1f, 0.99f, 0.5f),
                simpleFloat (P::mod, "Modulation", 0.0f, 5.0f, 2.0f),
                simpleFloat (P::diffusion, "Diffusion", 0.0f, 1.0f, 0.5f),
                simpleFloat (P::shimmerMix, "Shimmer Mix", 0.0f, 1.0f, 0.0f), std::move (shimmerPitch),
                std::move (pitchLock), simpleFloat (P::predelay, "Pre-Delay", 0.0f, 250.0f, 0.0f),
                simpleFloat (P::feedback, "Feedback", 0.0f, 1.2f, 0.8f),
                rangedFloat (P::lowCut, "Low Cut", 20.0f, 600.0f, 0.5f, 0.45f, 20.0f),
                rangedFloat (P::highCut, "High Cut", 800.0f, 18000.0f, 1.0f, 0.45f, 14000.0f),
                simpleFloat (P::warp, "Warp", 0.0f, 1.0f, 0.0f), toggle (P::freeze, "Freeze"),
                rangedFloat (P::outGain, "Output Gain", -12.0f, 12.0f, 0.1f, 1.0f, 0.0f),
                toggle (P::reverse, "Reverse"));

    // The twelve amounts follow the sixteen parameters above and run in slot order.
    layout.add (amount (P::predelayRnd, "Pre-Delay Rnd"), amount (P::sizeRnd, "Size Rnd"),
                amount (P::decayRnd, "Decay Rnd"), amount (P::feedbackRnd, "Feedback Rnd"),
                amount (P::diffusionRnd, "Diffusion Rnd"), amount (P::mixRnd, "Mix Rnd"),
                amount (P::lowCutRnd, "Low Cut Rnd"), amount (P::highCutRnd, "High Cut Rnd"),
                amount (P::modRnd, "Mod Rnd"), amount (P::warpRnd, "Warp Rnd"),
                amount (P::shimmerMixRnd, "Shimmer Mix Rnd"),
                amount (P::shimmerPitchRnd, "Shimmer Pitch Rnd"));

    return layout;
}
