// SPDX-License-Identifier: GPL-3.0-or-later
#include "UndoHistory.h"

#include "processor/TalvenoriscoAudioProcessor.h"

namespace
{
/** One undo step: the processor's values and preset name before and after it. */
class SnapshotStep : public juce::UndoableAction
{
public:
    // Turns parameter gestures and explicit steps into undo actions that hold whole snapshots. The
    // outermost beginStep() takes the first snapshot; the matching endStep() takes the second and
    // hands both to the undo manager. Undo and redo apply one of them while gestures are ignored.
    SnapshotStep (TalvenoriscoAudioProcessor& p, ParameterSnapshot beforeStep, ParameterSnapshot afterStep)
        : processor (p)
        , before (std::move (beforeStep))
        , after (std::move (afterStep))
    {
    }

    // Runs once when the step is recorded and again at every redo.
    bool perform() override
    {
        after.applyTo (processor);
        return true;
    }

    bool undo() override
    {
        before.applyTo (processor);
        return true;
    }

    // The undo manager adds up these sizes to decide when to drop old steps.
    int getSizeInUnits() override { return (int)before.values.size(); }

private:
    TalvenoriscoAudioProcessor& processor;
    ParameterSnapshot before, after;
};

bool isMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}
} // namespace

UndoHistory::UndoHistory (TalvenoriscoAudioProcessor& p)
    : processor (p)
{
    for (auto* parameter : processor.getParameters())
        parameter->addListener (this);
}

UndoHistory::~UndoHistory()
{
    // The processor outlives the editor and must not keep a pointer to this listener.
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

void UndoHistory::beginStep()
{
    if (openSteps++ == 0)
        before = ParameterSnapshot::of (processor);
}

void UndoHistory::endStep()
{
    // An end without an open step is ignored, as when replay() closed a drag before its release.
    if (openSteps == 0 || --openSteps > 0)
        return;

    auto after = ParameterSnapshot::of (processor);

    if (after == before)
        return;

    // The change has been made already: performing the step sets nothing new.
    replay (
        [&]
        {
            // Without a new transaction this step would merge with the previous one.
            processor.undoManager.beginNewTransaction();
            return processor.undoManager.perform (
                new SnapshotStep (processor, std::move (before), std::move (after)));
        });
}

bool UndoHistory::undo()
{
    return replay ([this] { return processor.undoManager.undo(); });
}

bool UndoHistory::redo()
{
    return replay ([this] { return processor.undoManager.redo(); });
}

template <typename Replay>
bool UndoHistory::replay (Replay&& replayStep)
{
    // A step left open (a drag still held) is closed first, so it can be undone.
    if (openSteps > 0)
    {
        // Forces the count to one, so endStep() closes the step however deeply it was nested.
        openSteps = 1;
        endStep();
    }

    const juce::ScopedValueSetter<bool> ignoringGestures (replaying, true);
    return replayStep();
}

bool UndoHistory::handleKey (const juce::KeyPress& key)
{
    const auto command = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;

    if (key == juce::KeyPress ('z', command, 0))
    {
        undo();
        // True even with nothing left to undo, so the key goes no further.
        return true;
    }

    if (key == juce::KeyPress ('z', command | shift, 0) || key == juce::KeyPress ('y', command, 0))
    {
        redo();
        return true;
    }

    return false;
}

void UndoHistory::parameterGestureChanged (int, bool gestureIsStarting)
{
    if (replaying || !isMessageThread())
        return;

    if (gestureIsStarting)
        beginStep();
    else
        endStep();
}
