// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <juce_core/juce_core.h>

/** The one language of parameter values: the text the editor's value boxes
    show, which the boxes, the hosts' generic controls and the renderer's
    --set all read back.

    Each parameter has one entry in a table: how its value is shown and which
    units a typed value may carry ("250 ms", "1 s", "12 kHz", "12k", "55 %",
    "-3 dB", "+7 st", "2.5x"). A number may be written without a unit; what it
    then means is chosen by the caller (see BareNumber). Text that is not a
    number followed by one of the parameter's units is refused, never read as
    zero. IDs are matched in any case.

    All functions are pure, allocate only what they return and may be called
    from any thread but the audio thread.
*/
namespace ParameterText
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
juce::String amountText (double amount);                            // "+35%", as the randomizer badges

/** A randomizer amount (-1 .. 1) as the whole percentage its badge and texts show,
    halfway cases away from zero. */
int amountPercent (float amount);
juce::String switchText (double value); // "On" above 0.5, else "Off"

/** What a number written without a unit means. The two differ only for the
    parameters shown in percent, whose stored value is a fraction.
*/
enum class BareNumber
{
    asShown, // in the unit the text shows: "55" is 55 % (value boxes, hosts' text entry)
    asStored // in the parameter's own units: "0.55" is 55 % (the renderer, so scripts keep working)
};

/** True when the table knows the ID, in any case. */
bool isKnown (const juce::String& id);

/** True when the parameter is a switch (off or on). */
bool isSwitch (const juce::String& id);

/** The value as its value box shows it (SHIMMER_PITCH in its free format);
    empty for an unknown ID.
*/
juce::String toText (const juce::String& id, double value);

/** Reads a value for the parameter, in its own units, not limited to its
    range. Switches read "on", "off", "1" and "0". Returns nothing when the
    text cannot be read: no number, a unit the parameter does not show, text
    left over, or an unknown ID.
*/
std::optional<double> fromText (const juce::String& id, const juce::String& text, BareNumber bareNumber);

/** The unit of the parameter's text, as a short symbol: "ms", "x", "%",
    "Hz", "st", "dB", or "switch".
*/
juce::String unitOf (const juce::String& id);
} // namespace ParameterText
