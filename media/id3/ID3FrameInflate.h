#pragma once
// Inflation of zlib-compressed ID3v2 frame contents through the tools module's
// decompressor. The output is sized from the length the frame announces (its data
// length indicator, or the decompressed size of a version 2.3 frame); a version 2.4
// frame compressed without a data length indicator may inflate to 20 times its stored
// bytes.
//
// Limits: an announced length above kMaxInflatedFrameBytes, or above what zlib can
// produce from the input (1032 bytes per input byte), is refused without allocating.
//
// Threading: any thread; each call uses its own decompressor.

#include <cstdint>

#include "core/OVByteBuffer.h"

constexpr int64_t kMaxInflatedFrameBytes = 64 * 1024 * 1024;

// True when out (replaced) holds the inflated bytes, at most expectedLength of them
// (expectedLength -1: none announced, at most 20 times length).
// False when the length is refused, no decompressor is available (the tools module is
// missing), or the data does not inflate into that length.
bool DecompressFrameData(const uint8_t* in, int length, int64_t expectedLength, OVByteBuffer& out);
