// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParameterText.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "ParameterIds.h"

namespace ParameterText
{
namespace
{
/** A unit a typed value may carry, in lower case, and what it multiplies the number by. */
struct Unit
{
    // Compared without regard to case, so "KHZ" matches "khz".
    const char* suffix;
    double factor;
};

/** How one kind of parameter is shown and read. */
struct Format
{
    // A plain function pointer, so a formatter can carry no state of its own.
    juce::String (*text) (double);
    const char* symbol;
    std::array<Unit, 3> units; // unused places have a null suffix
    double bareShownFactor;    // what a number without a unit, as shown, is multiplied by
    bool isSwitch = false;
};

// Both units scale to milliseconds, the stored unit: "0.2 s" becomes 200.
const Format predelayFormat{predelayText, "ms", {{{"ms", 1.0}, {"s", 1000.0}}}, 1.0};
const Format modulationFormat{modulationText, "ms", {{{"ms", 1.0}, {"s", 1000.0}}}, 1.0};
const Format sizeFormat{sizeText, "x", {{{"x", 1.0}}}, 1.0};
// The stored value is a fraction, so a bare "55" and "55 %" both become 0.55 in value boxes.
const Format percentFormat{percentText, "%", {{{"%", 0.01}}}, 0.01};
const Format lowCutFormat{lowCutText, "Hz", {{{"hz", 1.0}, {"khz", 1000.0}, {"k", 1000.0}}}, 1.0};
const Format highCutFormat{highCutText, "Hz", {{{"hz", 1.0}, {"khz", 1000.0}, {"k", 1000.0}}}, 1.0};
// The lambda captures nothing, which lets it convert to a function pointer. It cannot see the
// pitch lock and so fixes the free format; the locked text is chosen where the parameter is built.
const Format pitchFormat{[] (double v) { return shimmerPitchText (v, false); }, "st", {{{"st", 1.0}}}, 1.0};
const Format gainFormat{outputGainText, "dB", {{{"db", 1.0}}}, 1.0};
const Format amountFormat{amountText, "%", {{{"%", 0.01}}}, 0.01};
// The empty unit list and the factor are not consulted when reading, because fromText sends
// switches to readSwitch first.
const Format switchFormat{switchText, "switch", {}, 1.0, true};

struct Entry
{
    const char* id;
    // A reference, so parameters of one kind share a single Format, which must exist as long as
    // the table does.
    const Format& format;
};

// Every parameter, in host order.
const std::array<Entry, 28> table{{
    {ParamIds::size, sizeFormat},
    {ParamIds::mix, percentFormat},
    {ParamIds::decay, percentFormat},
    {ParamIds::mod, modulationFormat},
    {ParamIds::diffusion, percentFormat},
    {ParamIds::shimmerMix, percentFormat},
    {ParamIds::shimmerPitch, pitchFormat},
    {ParamIds::shimmerPitchLock, switchFormat},
    {ParamIds::predelay, predelayFormat},
    {ParamIds::feedback, percentFormat},
    {ParamIds::lowCut, lowCutFormat},
    {ParamIds::highCut, highCutFormat},
    {ParamIds::warp, percentFormat},
    {ParamIds::freeze, switchFormat},
    {ParamIds::outGain, gainFormat},
    {ParamIds::reverse, switchFormat},
    {ParamIds::predelayRnd, amountFormat},
    {ParamIds::sizeRnd, amountFormat},
    {ParamIds::decayRnd, amountFormat},
    {ParamIds::feedbackRnd, amountFormat},
    {ParamIds::diffusionRnd, amountFormat},
    {ParamIds::mixRnd, amountFormat},
    {ParamIds::lowCutRnd, amountFormat},
    {ParamIds::highCutRnd, amountFormat},
    {ParamIds::modRnd, amountFormat},
    {ParamIds::warpRnd, amountFormat},
    {ParamIds::shimmerMixRnd, amountFormat},
    {ParamIds::shimmerPitchRnd, amountFormat},
}};

// The result points into static data and needs no freeing. A null result means an unknown ID, and
// each public lookup below tests for it.
const Format* formatOf (const juce::String& id)
{
    for (const auto& entry : table)
        if (id.equalsIgnoreCase (entry.id))
            return &entry.format;

    return nullptr;
}

// A "+" only for values that print as non-zero, so float noise around 0 reads unsigned.
juce::String withPlusSign (double value, const juce::String& text)
{
    return value > 0.005 ? "+" + text : text;
}

bool isDigit (juce::juce_wchar c)
{
    // Accepts ASCII digits alone; digits of other scripts end the number.
    return c >= '0' && c <= '9';
}

/** A number at the start of the text, as "-12", "2.5", ".5" or "1e3", and the text after it. */
struct Reading
{
    double number;
    juce::String rest;
};

// Scans for the longest number at the start and leaves judging the remainder to the caller: "12
// kHz" gives 12 and "kHz", while "kHz" gives nothing.
std::optional<Reading> readNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    const int length = trimmed.length();
    int end = 0;
    // Counts digits on both sides of the point together, so ".5" and "5." pass while "-" and "."
    // fail.
    int digits = 0;

    if (end < length && (trimmed[end] == '+' || trimmed[end] == '-'))
        ++end;

    for (; end < length && isDigit (trimmed[end]); ++end)
        ++digits;

    if (end < length && trimmed[end] == '.')
        for (++end; end < length && isDigit (trimmed[end]); ++end)
            ++digits;

    if (digits == 0)
        return std::nullopt;

    // An exponent only when digits follow it, so "2e" stays text to refuse.
    if (end < length && (trimmed[end] == 'e' || trimmed[end] == 'E'))
    {
        // A trial position: end moves up to it only once a digit has been seen. "1e3 ms" therefore
        // gives 1000 and "ms", but "2e+" gives 2 and "e+", which then fails as a unit.
        int exponentEnd = end + 1;

        if (exponentEnd < length && (trimmed[exponentEnd] == '+' || trimmed[exponentEnd] == '-'))
            ++exponentEnd;

        if (exponentEnd < length && isDigit (trimmed[exponentEnd]))
        {
            while (exponentEnd < length && isDigit (trimmed[exponentEnd]))
                ++exponentEnd;

            end = exponentEnd;
        }
    }

    // The framework's reading does not depend on the locale's decimal point.
    return Reading{trimmed.substring (0, end).getDoubleValue(), trimmed.substring (end).trim()};
}

std::optional<double> readSwitch (const juce::String& text)
{
    const auto word = text.trim();

    if (word.equalsIgnoreCase ("on"))
        return 1.0;

    if (word.equalsIgnoreCase ("off"))
        return 0.0;

    const auto reading = readNumber (word);

    // Compares the number, not its spelling, so "1.0" and "+1" also read as on, while "0.5" and "1
    // %" are refused.
    if (reading && reading->rest.isEmpty() && (reading->number == 0.0 || reading->number == 1.0))
        return reading->number;

    return std::nullopt;
}

std::optional<double> factorOf (const Format& format, const juce::String& unit, BareNumber bareNumber)
{
    // The caller's choice matters only here, where no unit was typed. For a percent parameter,
    // "0.55" becomes 0.0055 as shown and stays 0.55 as stored.
    if (unit.isEmpty())
        return bareNumber == BareNumber::asShown ? format.bareShownFactor : 1.0;

    // A written unit means the same in both modes. The null test must come first, since formats
    // with fewer than three units leave empty places.
    for (const auto& known : format.units)
        if (known.suffix != nullptr && unit.equalsIgnoreCase (known.suffix))
            return known.factor;

    return std::nullopt;
}
} // namespace

juce::String fixedDecimals (double value, int decimals)
{
    char buffer[64];
    // snprintf ends the text within the buffer, so a result longer than 63 characters is cut.
    std::snprintf (buffer, sizeof (buffer), "%.*f", decimals, value);
    return buffer;
}

juce::String roundedInteger (double value)
{
    // The integer cast drops the sign of a negative zero: -0.4 prints as "0", not "-0".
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
    return roundedInteger (fraction * 100.0) + " %";
}

juce::String lowCutText (double hertz)
{
    return roundedInteger (hertz) + " Hz";
}

juce::String highCutText (double hertz)
{
    // One decimal of a kilohertz is coarser than the parameter's 1 Hz step, so reading the text
    // back can change the value: 14040 shows as "14.0 kHz" and reads as 14000.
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
        // The sign is decided after rounding, so 0.4 shows as "0 st" and 0.6 as "+1 st".
        const auto wholeSemitones = (juce::int64)std::round (semitones);
        return (wholeSemitones > 0 ? "+" : "") + juce::String (wholeSemitones) + " st";
    }

    return withPlusSign (semitones, fixedDecimals (semitones, 2)) + " st";
}

juce::String outputGainText (double decibels)
{
    return withPlusSign (decibels, fixedDecimals (decibels, 1)) + " dB";
}

int amountPercent (float amount)
{
    // An amount of 0.125 gives 13 and -0.125 gives -13.
    return (int)std::roundf (amount * 100.0f);
}

juce::String amountText (double amount)
{
    // Goes through amountPercent, float cast included, so this text and any badge using that
    // function round alike.
    const auto percent = amountPercent ((float)amount);
    // Written without a space, yet it reads back the same way as "+35 %", because readNumber trims
    // what follows the number.
    return (percent > 0 ? "+" : "") + juce::String (percent) + "%";
}

juce::String switchText (double value)
{
    return value > 0.5 ? "On" : "Off";
}

bool isKnown (const juce::String& id)
{
    return formatOf (id) != nullptr;
}

bool isSwitch (const juce::String& id)
{
    const auto* format = formatOf (id);
    return format != nullptr && format->isSwitch;
}

juce::String toText (const juce::String& id, double value)
{
    const auto* format = formatOf (id);
    return format != nullptr ? format->text (value) : juce::String();
}

// Looks up the format, splits off the number, then turns the remaining text into a factor; a
// failure at any step gives an empty result. "12k" for HIGHCUT splits into 12 and "k", whose
// factor 1000 makes 12000.
std::optional<double> fromText (const juce::String& id, const juce::String& text, BareNumber bareNumber)
{
    const auto* format = formatOf (id);

    if (format == nullptr)
        return std::nullopt;

    // Must come before readNumber, which would refuse "on" and "off" for having no digits.
    if (format->isSwitch)
        return readSwitch (text);

    const auto reading = readNumber (text);

    if (!reading)
        return std::nullopt;

    const auto factor = factorOf (*format, reading->rest, bareNumber);

    if (!factor)
        return std::nullopt;

    const auto value = reading->number * *factor;

    // Tested after the multiplication, since the factor can overflow a finite number: "1e308 s"
    // for PREDELAY becomes infinite only when scaled by 1000.
    if (!std::isfinite (value))
        return std::nullopt;

    return value;
}

juce::String unitOf (const juce::String& id)
{
    const auto* format = formatOf (id);
    return format != nullptr ? format->symbol : "";
}
} // namespace ParameterText
