#pragma once
// The unsynchronisation scheme of ID3v2: a writer puts a zero byte after every FF that
// is followed by a byte of E0 or more or by a zero byte, so that no false MPEG sync
// appears inside a tag; a reader drops the zero byte after every FF. This library only
// reads the scheme; it never writes unsynchronised tags.
//
// Threading: free functions over caller memory.

#include <cstdint>

#include "core/OVByteBuffer.h"

// Copies in[0 .. length) into out (replacing its contents), dropping the 00 that
// follows each FF, and stops at the end of the input or as soon as out holds limit
// bytes (limit < 0: no limit). Returns the input bytes consumed; *removed (may be
// null) receives the number of zero bytes dropped.
int RemoveUnsynchronisation(const uint8_t* in, int length, int limit, OVByteBuffer& out, int* removed);

// The same in place on data.
void RemoveUnsynchronisation(OVByteBuffer& data, int limit, int* removed);
