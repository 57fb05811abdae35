// SPDX-License-Identifier: GPL-3.0-or-later
#include "RealtimeWatch.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

// glibc's own allocator entry points: the interposed functions below forward
// to them, so nothing is counted twice and no allocator is mixed.
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);

    // Interposed below; glibc's headers declare it only through malloc.h.
    void* memalign (size_t, size_t);
}

// The sized deallocation forms are declared by <new> only when the compiler
// uses them; they are replaced below either way.
#if !defined(__cpp_sized_deallocation)
void operator delete (void*, std::size_t) noexcept;
void operator delete[] (void*, std::size_t) noexcept;
void operator delete (void*, std::size_t, std::align_val_t) noexcept;
void operator delete[] (void*, std::size_t, std::align_val_t) noexcept;
#endif

namespace realtime_watch
{
namespace
{
thread_local bool onAudioThread = false;

std::atomic<std::int64_t> allocationCount{0};
std::atomic<std::int64_t> freeCount{0};
std::atomic<std::int64_t> lockCount{0};

void noteAllocation() noexcept
{
    if (onAudioThread)
        allocationCount.fetch_add (1, std::memory_order_relaxed);
}

void noteFree (void* pointer) noexcept
{
    if (onAudioThread && pointer != nullptr)
        freeCount.fetch_add (1, std::memory_order_relaxed);
}

void noteLock() noexcept
{
    if (onAudioThread)
        lockCount.fetch_add (1, std::memory_order_relaxed);
}

void* allocateOrThrow (std::size_t size)
{
    noteAllocation();

    if (auto* pointer = __libc_malloc (size == 0 ? 1 : size))
        return pointer;

    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();

    if (auto* pointer = __libc_memalign (static_cast<std::size_t> (alignment), size == 0 ? 1 : size))
        return pointer;

    throw std::bad_alloc();
}

void release (void* pointer) noexcept
{
    noteFree (pointer);
    __libc_free (pointer);
}
} // namespace

ScopedAudioThread::ScopedAudioThread() noexcept
{
    onAudioThread = true;
}
ScopedAudioThread::~ScopedAudioThread() noexcept
{
    onAudioThread = false;
}

Events eventsSoFar() noexcept
{
    return {allocationCount.load(), freeCount.load(), lockCount.load()};
}
} // namespace realtime_watch

using realtime_watch::allocateAlignedOrThrow;
using realtime_watch::allocateOrThrow;
using realtime_watch::release;

//==============================================================================
// C++ allocation

void* operator new (std::size_t size)
{
    return allocateOrThrow (size);
}
void* operator new[] (std::size_t size)
{
    return allocateOrThrow (size);
}
void* operator new (std::size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow (size, alignment);
}
void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow (size, alignment);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    realtime_watch::noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new (size, tag);
}

void operator delete (void* pointer) noexcept
{
    release (pointer);
}
void operator delete[] (void* pointer) noexcept
{
    release (pointer);
}
void operator delete (void* pointer, std::size_t) noexcept
{
    release (pointer);
}
void operator delete[] (void* pointer, std::size_t) noexcept
{
    release (pointer);
}
void operator delete (void* pointer, std::align_val_t) noexcept
{
    release (pointer);
}
void operator delete[] (void* pointer, std::align_val_t) noexcept
{
    release (pointer);
}
void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept
{
    release (pointer);
}
void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept
{
    release (pointer);
}
void operator delete (void* pointer, const std::nothrow_t&) noexcept
{
    release (pointer);
}
void operator delete[] (void* pointer, const std::nothrow_t&) noexcept
{
    release (pointer);
}

//==============================================================================
// C allocation and locking, interposed for the whole process

extern "C"
{
    void* malloc (size_t size)
    {
        realtime_watch::noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        realtime_watch::noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size)
    {
        realtime_watch::noteAllocation();
        return __libc_realloc (pointer, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        realtime_watch::noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        return memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        *result = memalign (alignment, size);
        return *result == nullptr ? ENOMEM : 0;
    }

    void free (void* pointer)
    {
        release (pointer);
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        // Looked up on first use without a static guard, which could itself lock.
        using LockFunction = int (*) (pthread_mutex_t*);
        static std::atomic<LockFunction> realLock{nullptr};

        if (realLock.load() == nullptr)
            realLock.store (reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock")));

        realtime_watch::noteLock();
        return realLock.load() (mutex);
    }
}
