// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "presets/ParameterSnapshot.h"

class TalvenoriscoAudioProcessor;

/** The editor's undo and redo, in the processor's undo manager. Every gesture on
    a parameter (a drag, a typed value, a double-click reset, a switch) becomes
    one step; beginStep() and endStep() gather several changes (ZERO ALL RND, the
    padlock, a preset load) into one. A step holds the values and the preset name
    from before and after it.

    Message thread only: gestures announced on any other thread are ignored.
*/
class UndoHistory : private juce::AudioProcessorParameter::Listener
{
public:
    explicit UndoHistory (TalvenoriscoAudioProcessor&);
    ~UndoHistory() override;

    /** Opens a step that gathers every change until the matching endStep(). Steps nest. */
    void beginStep();
    void endStep();

    /** A step open for the life of the object. */
    struct ScopedStep
    {
        explicit ScopedStep (UndoHistory& h)
            : history (h)
        {
            history.beginStep();
        }
        ~ScopedStep() { history.endStep(); }

        UndoHistory& history;
        JUCE_DECLARE_NON_COPYABLE (ScopedStep)
    };

    bool undo();
    bool redo();

    /** Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y redo. True when the key was one of them. */
    bool handleKey (const juce::KeyPress& key);

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool gestureIsStarting) override;

    /** Runs an undo or redo with gestures ignored: they are the step being replayed. */
    template <typename Replay>
    bool replay (Replay&&);

    TalvenoriscoAudioProcessor& processor;
    ParameterSnapshot before;
    int openSteps = 0;
    bool replaying = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoHistory)
};
