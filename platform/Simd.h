#pragma once

// Whether the hand-written SSE2 loops are built. Every file that has one asks
// here, so all of them agree on one target: x86-64 always has SSE2, and a
// 32-bit x86 build has it only when the compiler is told it may use it.
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define TALLYGLASS_SSE2 1
#include <emmintrin.h>
#endif
