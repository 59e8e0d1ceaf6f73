#pragma once
// New GUID values. The 16-byte value type itself, OVGuid, and its text forms are
// declared with the other text encodings in core/OVEncoding.h.

#include <windows.h>

#include "core/OVEncoding.h"

// A new GUID from the system's generator (CoCreateGuid); its HRESULT.
HRESULT CreateGuid(GUID* guid);
