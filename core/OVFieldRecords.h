#pragma once
// Length-prefixed field records: "(" decimal length ":" value ")" fields written one
// after the other, the flat serial form of string arrays and property sets. The
// writers and readers are members of OVString; this header adds what readers of whole
// records need beside them.

#include "core/OVString.h"

// The characters of the shortest field, the empty value "(0:)".
constexpr int kMinimumFieldLength = 4;

// The most fields that can still follow position in record (0 outside it). A reader
// that takes a count from a record caps it with this before it reserves room or loops,
// so a hostile count cannot make it allocate or read beyond the text.
int MaxFieldsRemaining(const OVString& record, int position);
