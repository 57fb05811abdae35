#pragma once

#include <juce_core/juce_core.h>

/** The texts in the knobs' value boxes and the reading of typed values.

    Each knob shows its value in its parameter's own units with the unit
    appended, and reads typed text by keeping only the characters a number in
    that unit can hold. All functions are pure, allocate only the returned
    string and are meant for the message thread.
*/
namespace ValueText
{
/** printf-style fixed notation: exactly `decimals` digits after the point, -0.0 keeps its sign. */
juce::String fixedDecimals (double value, int decimals);

/** Rounds half away from zero and prints the integer, "-" for negatives only. */
juce::String roundedInteger (double value);

juce::String predelayText (double milliseconds);                    // "12.5 ms"
juce::String sizeText (double multiplier);                          // "1.00x", "12.0x"
juce::String percentText (double fraction);                         // "50 %"
juce::String lowCutText (double hertz);                             // "20 Hz"
juce::String highCutText (double hertz);                            // "800 Hz", "14.0 kHz"
juce::String modulationText (double milliseconds);                  // "2.00 ms"
juce::String shimmerPitchText (double semitones, bool pitchLocked); // "+12 st" locked, "+12.00 st" free
juce::String outputGainText (double decibels);                      // "+3.0 dB"

/** Reads an unsigned number: every character but digits and "." is dropped first. */
double parseUnsigned (const juce::String& typed);

/** Reads a signed number: every character but digits, ".", "-" and "+" is dropped first. */
double parseSigned (const juce::String& typed);

/** Reads a percentage as a fraction: "50 %" gives 0.5. */
double parsePercent (const juce::String& typed);

/** Reads hertz; a "k" anywhere in the text means kilohertz. */
double parseHighCut (const juce::String& typed);
} // namespace ValueText
