#include "FdnDelayLine.h"

void FdnDelayLine::prepare (int newLength, int numChannels)
{
    memory.prepare (newLength, numChannels);
    longestDelay = (float)(memory.getLength() - 3);
}
