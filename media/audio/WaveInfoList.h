#pragma once
// The RIFF INFO list of a WAV file (a "LIST" chunk of form type "INFO"): sub-chunks of a
// four-character id, a 32-bit little-endian size and that many text bytes, each padded
// to an even length. Ids the product knows are stored under field names ("INAM" under
// "Name", "IART" under "Artist", ...); any other id under its four characters. The date
// (ICRD) is stored as a day-number text when it parses as a date.
//
// Limits: the list is read from the bytes of one chunk; a sub-chunk that does not fit
// ends the list, keeping the entries before it. A text without its terminating zero
// keeps every letter.
//
// Threading: free functions; any thread.

#include <cstdint>

#include "core/OVHashTable.h"
#include "core/OVString.h"

// When the bytes of one LIST chunk are an INFO list (form type "INFO"), replaces info by
// its entries (a later entry of a name replaces an earlier one); other lists change
// nothing.
void ParseWaveInfoList(const uint8_t* bytes, int64_t count, OVStringMap& info);

// The field name of an INFO id, or the id's four characters.
OVString GetWaveInfoFieldName(const char id[4]);
