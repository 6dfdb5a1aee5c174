#pragma once

// Whether this build runs under AddressSanitizer or ThreadSanitizer, whose own
// allocator stands in for the C library's: GCC says so with __SANITIZE_*__, clang
// only through __has_feature.
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define KORVANE_SANITIZED 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer)
  #define KORVANE_SANITIZED 1
 #endif
#endif

#ifndef KORVANE_SANITIZED
 #define KORVANE_SANITIZED 0
#endif
