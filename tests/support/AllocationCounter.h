#pragma once

#include <atomic>
#include <cstddef>

/** Counts calls to the global allocation functions on the thread that opened
    a scope, so a test can prove that a piece of code allocates nothing. */
class AllocationCounter
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter() noexcept;

    std::size_t getCount() const noexcept;
};
