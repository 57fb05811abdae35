// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

/** Counts what the audio thread must never do: heap allocations, frees and
    mutex locks. The test program replaces the global operator new and delete
    and interposes the C allocator and pthread_mutex_lock; only calls made on a
    thread inside a ScopedAudioThread are counted.
*/
namespace realtime_watch
{
struct Events
{
    std::int64_t allocations = 0;
    std::int64_t frees = 0;
    std::int64_t locks = 0;
};

/** Marks the calling thread as the audio thread for its lifetime. */
class ScopedAudioThread
{
public:
    ScopedAudioThread() noexcept;
    ~ScopedAudioThread() noexcept;

    ScopedAudioThread (const ScopedAudioThread&) = delete;
    ScopedAudioThread& operator= (const ScopedAudioThread&) = delete;
};

/** Everything counted on audio threads since the program started. */
Events eventsSoFar() noexcept;
} // namespace realtime_watch
