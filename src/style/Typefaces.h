// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <juce_graphics/juce_graphics.h>

/** The two faces the editor draws with, built into the plugin so that every
    machine shows the same widths and weights: Open Sans (a humanist sans) and
    Noto Sans Mono, each in a regular and a bold weight. Loaded on first use and
    kept for the life of the process; message thread.
*/
namespace Typefaces
{
/** Open Sans, regular or bold. */
juce::Typeface::Ptr sans (bool bold);

/** Noto Sans Mono, regular or bold. */
juce::Typeface::Ptr mono (bool bold);
} // namespace Typefaces
