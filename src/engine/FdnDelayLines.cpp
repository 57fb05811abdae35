// SPDX-License-Identifier: GPL-3.0-or-later
#include "FdnDelayLines.h"

void FdnDelayLines::prepare (int newLength, int numChannels)
{
    memory.prepare (newLength, numChannels);
    longestDelay = (float)(memory.getLength() - 3);
    numReadableChannels = memory.getLength() < 4 ? 0 : memory.getNumRows();
}
