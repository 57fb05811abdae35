#include "FdnDelayLine.h"

void FdnDelayLine::prepare (int newLength, int numChannels)
{
    length = std::max (0, newLength);
    writePos = 0;
    buffer.setSize (numChannels, length, false, false, true);
    buffer.clear();
}
