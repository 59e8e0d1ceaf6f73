// New GUIDs and OVGuid's text forms: the braced registry text and the raw bytes in hexadecimal.

#include "core/OVGuid.h"

#include <objbase.h>

#include "core/OVString.h"

HRESULT CreateGuid(GUID* guid) {
  if (guid == nullptr) return E_POINTER;
  return CoCreateGuid(guid);
}

void OVGuid::Assign(const OVGuid& other) { value = other.value; }

void OVGuid::FromText(const wchar_t* text) { OVString(text).ToGUID(&value); }

OVString OVGuid::ToText() const {
  OVString text;
  text.FromGUID(&value);
  return text;
}

OVString OVGuid::ToHex() const {
  OVString text;
  text.FromBytesHex(reinterpret_cast<const uint8_t*>(&value), static_cast<int>(sizeof(value)));
  return text;
}
