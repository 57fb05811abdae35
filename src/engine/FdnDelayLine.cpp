#include "FdnDelayLine.h"

void FdnDelayLine::prepare (int newLength, int numChannels)
{
    length = std::max (0, newLength);
    writePos = 0;
    longestDelay = (float)(length - 3);
    memory.prepare (length, numChannels);
}
