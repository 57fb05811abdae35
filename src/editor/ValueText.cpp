#include "ValueText.h"

#include <cmath>
#include <cstdio>

namespace ValueText
{
namespace
{
const char* const unsignedCharacters = "0123456789.";
const char* const signedCharacters = "0123456789.-+";

juce::String wholePercent (double fraction)
{
    return roundedInteger (fraction * 100.0);
}

// A "+" only for values that print as non-zero, so float noise around 0 reads unsigned.
juce::String withPlusSign (double value, const juce::String& text)
{
    return value > 0.005 ? "+" + text : text;
}
} // namespace

juce::String fixedDecimals (double value, int decimals)
{
    char buffer[64];
    std::snprintf (buffer, sizeof (buffer), "%.*f", decimals, value);
    return buffer;
}

juce::String roundedInteger (double value)
{
    return juce::String ((juce::int64)std::round (value));
}

juce::String predelayText (double milliseconds)
{
    return fixedDecimals (milliseconds, 1) + " ms";
}

juce::String sizeText (double multiplier)
{
    return fixedDecimals (multiplier, multiplier < 10.0 ? 2 : 1) + "x";
}

juce::String percentText (double fraction)
{
    return wholePercent (fraction) + " %";
}

juce::String lowCutText (double hertz)
{
    return roundedInteger (hertz) + " Hz";
}

juce::String highCutText (double hertz)
{
    if (hertz >= 1000.0)
        return fixedDecimals (hertz / 1000.0, 1) + " kHz";

    return roundedInteger (hertz) + " Hz";
}

juce::String modulationText (double milliseconds)
{
    return fixedDecimals (milliseconds, 2) + " ms";
}

juce::String shimmerPitchText (double semitones, bool pitchLocked)
{
    if (pitchLocked)
    {
        const auto wholeSemitones = (juce::int64)std::round (semitones);
        return (wholeSemitones > 0 ? "+" : "") + juce::String (wholeSemitones) + " st";
    }

    return withPlusSign (semitones, fixedDecimals (semitones, 2)) + " st";
}

juce::String outputGainText (double decibels)
{
    return withPlusSign (decibels, fixedDecimals (decibels, 1)) + " dB";
}

double parseUnsigned (const juce::String& typed)
{
    return typed.retainCharacters (unsignedCharacters).getDoubleValue();
}

double parseSigned (const juce::String& typed)
{
    return typed.retainCharacters (signedCharacters).getDoubleValue();
}

double parsePercent (const juce::String& typed)
{
    return parseUnsigned (typed) / 100.0;
}

double parseHighCut (const juce::String& typed)
{
    const auto hertz = parseUnsigned (typed);
    return typed.containsAnyOf ("kK") ? hertz * 1000.0 : hertz;
}
} // namespace ValueText
