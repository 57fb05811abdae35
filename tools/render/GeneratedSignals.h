// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A stereo buffer of the given length holding 1.0 at the first sample of both
    channels and silence elsewhere: the input for capturing an impulse response.
    Allocates.
*/
juce::AudioBuffer<float> makeUnitImpulse (double seconds, double sampleRate);

/** A stereo drum pattern (kick, snare, hi-hat at 110 beats per minute) of the
    given length, synthesised from a fixed noise seed, so every call gives the
    same samples. Peaks at about -6 dBFS. Allocates.
*/
juce::AudioBuffer<float> makeDrumPattern (double seconds, double sampleRate);
