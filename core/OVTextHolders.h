#pragma once
// Owners of converted copies of a string's text, for callers that hand plain C
// strings to the system or to other modules and want the block freed with the owner.
//
//   OVWideHolder      a wide copy with its NUL (array new, owned)
//   OVUtf8Holder      a UTF-8 copy with its NUL
//   OVCodePageHolder  a copy in a code page with its NUL
//
// Threading: none; a holder is used by one thread at a time.

#include <windows.h>

#include "core/OVOwnedPtr.h"

class OVString;

class OVWideHolder : public OVOwnedPtr<wchar_t> {
 public:
  OVWideHolder() = default;
  explicit OVWideHolder(const OVString& text);
};

class OVUtf8Holder : public OVOwnedChars {
 public:
  OVUtf8Holder() = default;
  explicit OVUtf8Holder(const OVString& text);
};

class OVCodePageHolder : public OVOwnedChars {
 public:
  OVCodePageHolder() = default;
  OVCodePageHolder(const OVString& text, int codePage);
};
