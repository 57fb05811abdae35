// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <initializer_list>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

/** Pixel and event helpers for the style tests: reading rendered colours and
    synthesising wheel events without a display.
*/
namespace style_probes
{
/** A transparent ARGB canvas to draw into. */
inline juce::Image makeCanvas (int width, int height)
{
    return {juce::Image::ARGB, width, height, true};
}

inline std::string hex (juce::Colour colour)
{
    return colour.toDisplayString (true).toStdString();
}

/** Sum of the absolute RGB channel differences; alpha is ignored so that an
    anti-aliased edge over a transparent canvas still shows its stroke colour.
*/
inline int rgbDistance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) +
           std::abs (a.getBlue() - b.getBlue());
}

/** Which of the candidate colours the pixel is closest to, so that anti-aliasing
    cannot hide a wrong colour but also cannot fail a right one.
*/
inline juce::uint32 nearestOf (juce::Colour pixel, std::initializer_list<juce::uint32> candidates)
{
    auto best = *candidates.begin();

    for (auto candidate : candidates)
        if (rgbDistance (pixel, juce::Colour (candidate)) < rgbDistance (pixel, juce::Colour (best)))
            best = candidate;

    return best;
}

inline juce::Colour pixelAt (const juce::Image& image, float x, float y)
{
    return image.getPixelAt ((int)std::floor (x), (int)std::floor (y));
}

/** The most opaque, then brightest pixel of an area: on dark ground, a fully covered glyph pixel of drawn
 * text. */
inline juce::Colour brightestPixelIn (const juce::Image& image, juce::Rectangle<int> area)
{
    auto best = juce::Colour (0x00000000);

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            const auto key = [] (juce::Colour c)
            { return c.getAlpha() * 1024 + c.getRed() + c.getGreen() + c.getBlue(); };

            if (key (pixel) > key (best))
                best = pixel;
        }

    return best;
}

inline bool sameImages (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

/** A wheel event over a component. Each call gets a later time stamp, because the
    framework's own wheel handling ignores a repeated event of the same time.
*/
inline juce::MouseEvent makeWheelEvent (juce::Component& component)
{
    static juce::int64 millis = 1000;
    const auto time = juce::Time (millis += 1000);
    const juce::Point<float> position (5.0f, 5.0f);

    return {juce::Desktop::getInstance().getMainMouseSource(),
            position,
            juce::ModifierKeys(),
            juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation,
            juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY,
            &component,
            &component,
            time,
            position,
            time,
            0,
            false};
}

inline juce::MouseWheelDetails wheel (float deltaY, float deltaX = 0.0f, bool isSmooth = false)
{
    juce::MouseWheelDetails details;
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = isSmooth;
    details.isInertial = false;
    return details;
}

inline void turnWheel (juce::Slider& slider, float deltaY, float deltaX = 0.0f, bool isSmooth = false)
{
    slider.mouseWheelMove (makeWheelEvent (slider), wheel (deltaY, deltaX, isSmooth));
}
} // namespace style_probes
