#include "TapeTransport.h"

void TapeTransport::prepare (double) {}
void TapeTransport::setAmount (float, bool) noexcept {}
void TapeTransport::tick() noexcept {}
