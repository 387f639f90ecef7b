// Marks memory that the engine's own storage holds but no object uses, so that AddressSanitizer
// reports a read or write there as it would on the heap. Nothing in other builds.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define VEXA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXA_ASAN 1
#endif
#endif

#ifdef VEXA_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace vexa {

inline void PoisonUnused([[maybe_unused]] const void* p, [[maybe_unused]] std::size_t bytes) {
#ifdef VEXA_ASAN
    ASAN_POISON_MEMORY_REGION(p, bytes);
#endif
}

inline void UnpoisonUsed([[maybe_unused]] const void* p, [[maybe_unused]] std::size_t bytes) {
#ifdef VEXA_ASAN
    ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#endif
}

}  // namespace vexa
