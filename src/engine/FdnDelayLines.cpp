#include "FdnDelayLines.h"

void FdnDelayLines::prepare (int newLength, int numChannels)
{
    memory.prepare (newLength, numChannels);
    longestDelay = (float)(memory.getLength() - 3);
}
