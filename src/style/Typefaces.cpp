// SPDX-License-Identifier: GPL-3.0-or-later
#include "Typefaces.h"

#include "TalvenoriscoFonts.h"

namespace
{
// Makes a typeface from font file bytes already in memory. The size is a byte count, widened here
// to the size_t that JUCE takes.
juce::Typeface::Ptr load (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t)size);
}
} // namespace

namespace Typefaces
{
juce::Typeface::Ptr sans (bool bold)
{
    // Function-local statics load once, on the first call, and both weights load then whichever is
    // asked for. Later calls hand out another reference to the same face.
    static const auto regular =
        load (TalvenoriscoFonts::OpenSansRegular_ttf, TalvenoriscoFonts::OpenSansRegular_ttfSize);
    static const auto boldFace =
        load (TalvenoriscoFonts::OpenSansBold_ttf, TalvenoriscoFonts::OpenSansBold_ttfSize);
    return bold ? boldFace : regular;
}

juce::Typeface::Ptr mono (bool bold)
{
    static const auto regular =
        load (TalvenoriscoFonts::NotoSansMonoRegular_ttf, TalvenoriscoFonts::NotoSansMonoRegular_ttfSize);
    static const auto boldFace =
        load (TalvenoriscoFonts::NotoSansMonoBold_ttf, TalvenoriscoFonts::NotoSansMonoBold_ttfSize);
    return bold ? boldFace : regular;
}
} // namespace Typefaces
