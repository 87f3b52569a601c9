#pragma once

#include <array>

// The code unit each byte of an 8-bit code page stands for.
using ByteTable = std::array<char16_t, 256>;
