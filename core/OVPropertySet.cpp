// OVPropertySet: named values as text with typed access, the length-prefixed record
// form, the versioned property XML and the request parameter reader.

#include "core/OVPropertySet.h"

#include <algorithm>
#include <cstdint>
#include <cwchar>

#include "core/OVFieldRecords.h"
#include "core/OVNumbers.h"
#include "core/OVPropertyHash.h"
#include "core/OVXMLDoc.h"

OVPropertySet::OVPropertySet() = default;

OVPropertySet::~OVPropertySet() = default;

// ---- Reading ----

bool OVPropertySet::Contains(const wchar_t* name) const {
  return map_ != nullptr && map_->Contains(name);
}

OVString OVPropertySet::GetString(const wchar_t* name, const wchar_t* defaultValue) const {
  OVString value;
  if (map_ != nullptr && map_->Lookup(name, value)) return value;
  return OVString(defaultValue);
}

// The typed getters read an absent name as the default itself rather than as its text
// read back: the same value, without the round trip through the formatter.
int OVPropertySet::GetInt(const wchar_t* name, int defaultValue) const {
  OVString value;
  if (map_ == nullptr || !map_->Lookup(name, value)) return defaultValue;
  return OVString::ParseInt(value.GetText());
}

double OVPropertySet::GetDouble(const wchar_t* name, double defaultValue) const {
  OVString value;
  if (map_ == nullptr || !map_->Lookup(name, value)) return defaultValue;
  return OVString::ParseDouble(value.GetText(), nullptr, true);
}

INT_PTR OVPropertySet::GetPointer(const wchar_t* name, INT_PTR defaultValue) const {
  OVString value;
  if (map_ == nullptr || !map_->Lookup(name, value)) return defaultValue;
  return static_cast<INT_PTR>(value.HexToInt64());
}

// ---- Writing ----

void OVPropertySet::SetString(const wchar_t* name, const OVString& value, bool removeWhenEmpty) {
  if (removeWhenEmpty && value.IsEmpty()) {
    Remove(name);
    return;
  }
  if (map_ == nullptr) map_ = std::make_unique<OVStringMap>();
  // FindOrAdd keeps the node of a name stored earlier in other letter case, so the
  // name keeps the case of its first store.
  map_->FindOrAdd(name, nullptr, true)->value = value;
}

void OVPropertySet::SetInt(const wchar_t* name, int value) {
  SetString(name, OVString(value), false);
}

void OVPropertySet::SetPointer(const wchar_t* name, INT_PTR value) {
  OVString text;
  const uint64_t bits = static_cast<uint64_t>(static_cast<uintptr_t>(value));
  if (sizeof(INT_PTR) > 4 && (bits >> 32) == 0xFFFFFFFFu) {
    // "%p" writes a 64-bit value whose upper half is all ones as its lower half alone,
    // which reads back as a different value (INVALID_HANDLE_VALUE would come back as
    // 0xFFFFFFFF); all sixteen digits keep it.
    text.Format(L"%016X", OVFormatArg::UInt64(bits));
  } else {
    text.FromPointer(reinterpret_cast<const void*>(value));
  }
  SetString(name, text, false);
}

void OVPropertySet::SetDouble(const wchar_t* name, double value) {
  SetString(name, OVString(value), false);
}

void OVPropertySet::Clear() { map_.reset(); }

void OVPropertySet::Remove(const wchar_t* name) {
  if (map_ == nullptr) return;
  map_->Remove(name);
  if (map_->IsEmpty()) map_.reset();
}

bool OVPropertySet::Assign(const OVPropertySet& other) {
  if (&other == this) return true;
  Clear();
  if (other.map_ == nullptr || other.map_->IsEmpty()) return true;
  map_ = std::make_unique<OVStringMap>();
  OVHashPosition position = other.map_->GetFirst();
  while (const OVStringMap::Node* node = other.map_->GetNext(position)) {
    map_->FindOrAdd(node->key.GetText(), nullptr, true)->value = node->value;
  }
  return true;
}

bool OVPropertySet::IsEqual(const OVPropertySet& other) const {
  if (&other == this) return true;
  if (GetCount() != other.GetCount()) return false;
  if (map_ == nullptr) return true;
  OVHashPosition position = map_->GetFirst();
  // Values are compared unit by unit, NUL units included, as Serialize writes them.
  while (const OVStringMap::Node* node = map_->GetNext(position)) {
    const OVString value = other.GetString(node->key.GetText(), L"");
    if (value.GetLength() != node->value.GetLength() ||
        std::wmemcmp(value.GetText(), node->value.GetText(), static_cast<size_t>(value.GetLength())) != 0) {
      return false;
    }
  }
  return true;
}

// ---- Serialised text ----

void OVPropertySet::Serialize(OVString& out, bool includeValues) const {
  if (!includeValues || map_ == nullptr) {
    out.SerializeInt(0);
    return;
  }
  out.SerializeInt(map_->GetCount());
  OVHashPosition position = map_->GetFirst();
  while (const OVStringMap::Node* node = map_->GetNext(position)) {
    out.SerializeText(node->key);
    out.SerializeText(node->value);
  }
}

void OVPropertySet::DeserializeAt(const OVString& text, int& position) {
  Clear();
  int count = text.LoadInt(&position, 0);
  // Records arrive from files and other processes: a count larger than the pairs the
  // rest of the text can hold is cut to them, and a pair that cannot be read ends the
  // reading instead of storing empty names.
  count = std::min(count, MaxFieldsRemaining(text, position) / 2);
  OVString name;
  OVString value;
  for (int i = 0; i < count; ++i) {
    const int pairStart = position;
    if (!text.LoadField(&position, name, L"") || !text.LoadField(&position, value, L"")) {
      // Leave the position at the pair that could not be read, not inside it.
      position = pairStart;
      break;
    }
    SetString(name.GetText(), value, false);
  }
}

void OVPropertySet::Deserialize(const OVString& text) {
  int position = 0;
  DeserializeAt(text, position);
}

// ---- Versioned property XML ----

OVString OVPropertySet::ToXML(const OVString& rootName, bool emptyWhenNoValues,
                              double version) const {
  if (emptyWhenNoValues && GetCount() == 0) return OVString();
  OVXMLDoc doc;
  WriteItems(doc);
  return ovcore::FormatVersionedXML(rootName, version, doc.GetText());
}

bool OVPropertySet::FromXML(const OVString& text, const OVString& rootName, double version) {
  Clear();
  if (text.IsEmpty()) return true;
  OVXMLDoc doc(text.GetText());  // parse problems do not stop the reading
  if (!ovcore::EnterVersionedRoot(doc, rootName, version)) return false;
  ReadItems(doc);
  doc.LeaveElement();
  return true;
}

void OVPropertySet::WriteItems(OVXMLDoc& doc) const {
  if (map_ == nullptr) return;
  OVHashPosition position = map_->GetFirst();
  while (const OVStringMap::Node* node = map_->GetNext(position)) {
    ovcore::AddXMLItem(doc, node->key.GetText(), node->value.GetText());
  }
}

void OVPropertySet::ReadItems(OVXMLDoc& doc) {
  Clear();
  while (doc.FindElement(L"Item")) {
    SetString(doc.GetCurrentAttribute(L"Name").GetText(), doc.GetCurrentElementText(), false);
  }
}

OVString OVPropertySet::ToDisplayText(const OVString& prefix, const OVString& suffix) const {
  OVString text;
  if (map_ == nullptr) return text;
  OVHashPosition position = map_->GetFirst();
  while (const OVStringMap::Node* node = map_->GetNext(position)) {
    text.AppendFormat(L"%s%s: %s%s", prefix, node->key, node->value, suffix);
  }
  return text;
}

// ---- Load or store by direction ----

void OVPropertySet::ExchangeInt(bool load, const wchar_t* name, int& value) {
  if (load) {
    value = GetInt(name, value);
  } else {
    SetInt(name, value);
  }
}

void OVPropertySet::ExchangeDouble(bool load, const wchar_t* name, double& value) {
  if (load) {
    value = GetDouble(name, value);
  } else {
    SetDouble(name, value);
  }
}

void OVPropertySet::ExchangeString(bool load, const wchar_t* name, OVString& value) {
  if (load) {
    value = GetString(name, value.GetText());
  } else {
    SetString(name, value, false);
  }
}

void OVPropertySet::ExchangeBool(bool load, const wchar_t* name, bool& value) {
  if (load) {
    value = GetInt(name, value ? 1 : 0) != 0;
  } else {
    SetInt(name, value ? 1 : 0);
  }
}

// ---- Walking ----

int OVPropertySet::GetCount() const { return map_ == nullptr ? 0 : map_->GetCount(); }

OVHashPosition OVPropertySet::GetFirstPosition() const {
  if (map_ == nullptr) return OVHashPosition{-1, nullptr};
  return map_->GetFirst();
}

bool OVPropertySet::GetNextProperty(OVHashPosition& position, OVString& name,
                                    OVString& value) const {
  return map_ != nullptr && map_->GetNextPair(position, name, value);
}

// ---- Request parameters ----

namespace {

// Stores one "name=value" piece of a query; a piece without '=' is a name with an
// empty value.
void StoreQueryPair(OVPropertySet& target, const OVString& piece, bool decode) {
  const int equals = piece.FindChar(L'=');
  OVString name = equals < 0 ? piece : piece.Left(equals);
  OVString value = equals < 0 ? OVString() : piece.MidToEnd(equals + 1);
  if (decode) {
    // '+' stays a plus sign, and an encoded '%' never starts a new escape.
    name.DecodeURL(L'%', true, false);
    value.DecodeURL(L'%', true, false);
  }
  target.SetString(name.GetText(), value, false);
}

void ReadQuery(OVPropertySet& target, const OVString& url, bool decode) {
  const int question = url.FindChar(L'?');
  if (question < 0) return;
  const OVString query = url.MidToEnd(question + 1);
  int start = 0;
  const int length = query.GetLength();
  while (start <= length) {
    int end = query.Find(L"&", start);
    if (end < 0) end = length;
    // An empty piece ("a=1&", "a&&b", a bare '?') names nothing and is skipped rather
    // than stored as a property with an empty name.
    if (end > start) StoreQueryPair(target, query.Mid(start, end - start), decode);
    start = end + 1;
  }
}

// One piece of a multipart body between two boundaries.
void StoreFormPiece(OVPropertySet& target, const OVString& piece) {
  const wchar_t kDisposition[] = L"Content-Disposition:";
  const int disposition = piece.Find(kDisposition);
  if (disposition < 0) return;
  const int kindStart = disposition + static_cast<int>(wcslen(kDisposition));
  const int semicolon = piece.FindChar(L';', kindStart);
  if (semicolon < 0) return;
  OVString kind = piece.Mid(kindStart, semicolon - kindStart);
  kind.Trim();
  if (kind.CompareNoCase(L"form-data") != 0) return;
  const wchar_t kNameStart[] = L"name=\"";
  const int nameMarker = piece.Find(kNameStart);
  if (nameMarker < 0) return;
  const int nameStart = nameMarker + static_cast<int>(wcslen(kNameStart));
  const int nameEnd = piece.FindChar(L'"', nameStart);
  if (nameEnd < 0) return;
  const OVString name = piece.Mid(nameStart, nameEnd - nameStart);
  OVString value = piece.MidToEnd(nameEnd + 1);
  value.TrimChars(L"\r\n");
  target.SetString(name.GetText(), value, false);
}

void ReadMultipartBody(OVPropertySet& target, const OVString& body) {
  const int lineEnd = body.FindOneOf(L"\r\n");
  const OVString boundary = lineEnd < 0 ? body : body.Left(lineEnd);
  // A body that starts with a line break has no boundary to split at.
  if (boundary.IsEmpty()) return;
  const int boundaryLength = boundary.GetLength();
  int start = 0;
  const int length = body.GetLength();
  while (start <= length) {
    int end = body.Find(boundary.GetText(), start);
    if (end < 0) end = length;
    if (end > start) StoreFormPiece(target, body.Mid(start, end - start));
    start = end + boundaryLength;
  }
}

}  // namespace

void ParseRequestParameters(OVPropertySet& target, OVString url, OVString body, bool decode) {
  target.Clear();
  ReadQuery(target, url, decode);
  if (!body.IsEmpty()) ReadMultipartBody(target, body);
}
