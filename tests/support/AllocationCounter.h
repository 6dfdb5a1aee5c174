#pragma once

#include <atomic>
#include <cstddef>

/** Counts calls to the global allocation functions, and to the mutex locks
    underneath std::mutex and JUCE's critical sections, on the thread that opened
    a scope: a test can prove that a piece of code neither allocates nor locks. */
class AllocationCounter
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter() noexcept;

    std::size_t getCount() const noexcept;
    std::size_t getLockCount() const noexcept;

    /** False where the locks cannot be intercepted (sanitizer builds, other C libraries). */
    static bool countsLocks() noexcept;
};
