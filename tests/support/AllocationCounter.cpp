#include "AllocationCounter.h"
#include "Sanitized.h"

#include <cstdlib>
#include <new>

#if KORVANE_SANITIZED
 #define KORVANE_COUNT_MALLOC 0
#elif defined(__GLIBC__) && defined(__x86_64__)
 // JUCE's own containers call malloc directly, so the C allocation functions are
 // counted too, by interposing glibc's entry points.
 #define KORVANE_COUNT_MALLOC 1
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
 #include <pthread.h>
// glibc keeps its own entry points to the mutex functions under versioned names only.
extern "C" int korvaneRealMutexLock (pthread_mutex_t*);
extern "C" int korvaneRealMutexTrylock (pthread_mutex_t*);
__asm__ (".symver korvaneRealMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");
__asm__ (".symver korvaneRealMutexTrylock, __pthread_mutex_trylock@GLIBC_2.2.5");
#else
 #define KORVANE_COUNT_MALLOC 0
#endif

namespace
{
    thread_local bool counting = false;
    thread_local std::size_t allocations = 0;
    thread_local std::size_t locks = 0;

    void* allocate (std::size_t size)
    {
        if (counting)
            ++allocations;
        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        if (counting)
            ++allocations;
        const auto align = static_cast<std::size_t> (alignment);
        const auto rounded = (size + align - 1) / align * align;
        if (void* p = std::aligned_alloc (align, rounded == 0 ? align : rounded))
            return p;
        throw std::bad_alloc();
    }
}

AllocationCounter::AllocationCounter() noexcept
{
    allocations = 0;
    locks = 0;
    counting = true;
}

AllocationCounter::~AllocationCounter() noexcept { counting = false; }

std::size_t AllocationCounter::getCount() const noexcept { return allocations; }
std::size_t AllocationCounter::getLockCount() const noexcept { return locks; }
bool AllocationCounter::countsLocks() noexcept { return KORVANE_COUNT_MALLOC != 0; }

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
// The sized forms too, where the compiler does not call them itself (clang without
// -fsized-deallocation), since a library built otherwise (GCC) still does; <new>
// declares them only where the compiler calls them.
#if ! defined (__cpp_sized_deallocation)
void operator delete (void*, std::size_t) noexcept;
void operator delete[] (void*, std::size_t) noexcept;
void operator delete (void*, std::size_t, std::align_val_t) noexcept;
void operator delete[] (void*, std::size_t, std::align_val_t) noexcept;
#endif
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

#if KORVANE_COUNT_MALLOC
extern "C" void* malloc (std::size_t size)
{
    if (counting)
        ++allocations;
    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size)
{
    if (counting)
        ++allocations;
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* p, std::size_t size)
{
    if (counting)
        ++allocations;
    return __libc_realloc (p, size);
}

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (counting)
        ++locks;
    return korvaneRealMutexLock (mutex);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    if (counting)
        ++locks;
    return korvaneRealMutexTrylock (mutex);
}
#endif
