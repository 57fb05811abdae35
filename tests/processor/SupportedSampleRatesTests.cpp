// SPDX-License-Identifier: GPL-3.0-or-later
// A host may hand the processor any sample rate. The engine's memories grow
// with the rate, so whatever the rate, a prepare must stay within a fixed
// memory budget and the audio that follows must be finite. Each rate runs in a
// child process whose address space is capped, so a prepare that grows without
// bound fails there instead of exhausting the machine.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>

#include <sys/resource.h>
#include <unistd.h>

#include "helpers/ProcessorFixture.h"
#include "processor/SupportedSampleRates.h"

namespace
{
using testing_helpers::allFinite;
using testing_helpers::makeNoise;
using testing_helpers::RenderFixture;

constexpr rlim_t memoryBudgetBytes = rlim_t (1536) << 20; // 1.5 GB above what the test holds already
constexpr uint32_t noiseSeed = 424242;

rlim_t addressSpaceInUse()
{
    std::ifstream statm ("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * (rlim_t)sysconf (_SC_PAGESIZE);
}

/** Runs in the child: prepares at the rate within the budget, renders a little
    noise and exits with 0 when the output is finite.
*/
[[noreturn]] void prepareAndRenderWithinBudget (double hostSampleRate)
{
    const rlim_t limit = addressSpaceInUse() + memoryBudgetBytes;
    const rlimit addressSpace{limit, limit};
    setrlimit (RLIMIT_AS, &addressSpace);

    RenderFixture fixture (hostSampleRate, 2, 512);
    const auto output = fixture.render (makeNoise (2, 4096, noiseSeed), 512);
    std::exit (allFinite (output) ? 0 : 1);
}

class HostSampleRateTest : public ::testing::TestWithParam<double>
{
};

TEST_P (HostSampleRateTest, PrepareStaysWithinAMemoryBudgetAndTheOutputFinite)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (prepareAndRenderWithinBudget (GetParam()), ::testing::ExitedWithCode (0), "")
        << "host sample rate " << GetParam() << " Hz, noise seed " << noiseSeed;
}

// The top of the range, an interface's 768 kHz, the rates of two damaged file
// headers, and what no host should send but one might.
INSTANTIATE_TEST_SUITE_P (Rates, HostSampleRateTest,
                          ::testing::Values (SupportedSampleRates::maximumHz, 768000.0, 11385728.0,
                                             385923968.0, 1.0e12, std::numeric_limits<double>::infinity(),
                                             std::numeric_limits<double>::quiet_NaN()));

} // namespace
