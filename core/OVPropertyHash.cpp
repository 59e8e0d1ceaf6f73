// OVPropertyHash and the versioned XML helpers: the XMLPH text form of named values.

#include "core/OVPropertyHash.h"

#include "core/OVNumbers.h"
#include "core/OVXMLDoc.h"

OVPropertyHash::OVPropertyHash() = default;

// FromXML is virtual, but during construction the call reaches this class's version, even when a
// derived class overrides it.
OVPropertyHash::OVPropertyHash(const wchar_t* xml) { FromXML(xml); }

OVPropertyHash::~OVPropertyHash() { map_.RemoveAll(); }

OVString OVPropertyHash::GetString(const wchar_t* name, const OVString& defaultValue) const {
  OVString value;
  // Only a missing name gives the default; a value stored as empty text comes back empty, unlike
  // in the number getters.
  if (!map_.Lookup(name, value)) return defaultValue;
  return value;
}

int OVPropertyHash::GetInt(const wchar_t* name, int defaultValue) const {
  OVString value;
  // Empty text counts as missing here: with "" stored, GetInt(name, 9) returns 9, not 0.
  if (!map_.Lookup(name, value) || value.IsEmpty()) return defaultValue;
  return value.ToInt();
}

int64_t OVPropertyHash::GetInt64(const wchar_t* name, int64_t defaultValue) const {
  OVString value;
  if (!map_.Lookup(name, value) || value.IsEmpty()) return defaultValue;
  return value.ToInt64();
}

void OVPropertyHash::SetString(const wchar_t* name, const OVString& value) {
  map_.SetValue(name, value, true);
}

void OVPropertyHash::SetInt(const wchar_t* name, int value) { SetString(name, OVString(value)); }

void OVPropertyHash::SetInt64(const wchar_t* name, int64_t value) {
  SetString(name, OVString(value));
}

bool OVPropertyHash::Contains(const wchar_t* name) const { return map_.Contains(name); }

int OVPropertyHash::GetCount() const { return map_.GetCount(); }

bool OVPropertyHash::RemoveAll() {
  map_.RemoveAll();
  return true;
}

OVString OVPropertyHash::ToXML() const {
  OVXMLDoc doc;
  OVHashPosition position = map_.GetFirst();
  while (const OVStringMap::Node* node = map_.GetNext(position)) {
    ovcore::AddXMLItem(doc, node->key.GetText(), node->value.GetText());
  }
  // The root is fixed text and needs no escaping; names and values have already been escaped by
  // the document.
  OVString xml(L"<XMLPH version=\"1.0\">");
  xml.Append(doc.GetText());
  xml.AppendText(L"</XMLPH>");
  return xml;
}

bool OVPropertyHash::FromXML(const wchar_t* text) {
  // Clearing comes first, so each refusal below leaves the map empty.
  RemoveAll();
  OVXMLDoc doc(text);  // parse problems do not stop the reading
  if (!doc.FindElement(kXMLPHRootName)) return false;
  // Compared as text, so "1.00" is refused although it is the same number.
  if (doc.GetCurrentAttribute(L"version") != kXMLPHVersionText) return false;
  if (!doc.EnterElement()) return false;
  int found = 0;
  while (doc.FindElement(L"Item")) {
    SetString(doc.GetCurrentAttribute(L"Name").GetText(), doc.GetCurrentElementText());
    // Counts Items read, not entries: "a" followed by "A" counts two but leaves one entry with the
    // later value.
    ++found;
  }
  doc.LeaveElement();
  return found > 0;
}

void ovcore::AddXMLItem(OVXMLDoc& doc, const wchar_t* name, const wchar_t* value) {
  doc.AddElement(L"Item", value, 0);
  // Must follow AddElement, which leaves the new Item as the current element.
  doc.SetCurrentAttribute(L"Name", name);
}

OVString ovcore::FormatVersionedXML(const OVString& rootName, double version, const OVString& items) {
  OVString versionText;
  // One decimal is kept, so 2.25 is written as "2.3"; a version meant to be matched by
  // EnterVersionedRoot should have no more than one.
  versionText.FormatDouble(version, 1, true, 0, kDoublePointSeparator);
  OVString xml(L"<");
  xml.Append(rootName);
  xml.AppendText(L" version=\"");
  xml.Append(versionText);
  xml.AppendText(L"\">\r\n");
  // Items are inserted as they are and must already be escaped XML.
  xml.Append(items);
  xml.AppendText(L"</");
  xml.Append(rootName);
  xml.AppendChar(L'>');
  return xml;
}

bool ovcore::EnterVersionedRoot(OVXMLDoc& doc, const OVString& rootName, double version) {
  // Starts the search from the beginning, wherever earlier reading left the document.
  doc.ResetPosition();
  if (!doc.FindElement(rootName.GetText())) return false;
  const OVString versionText = doc.GetCurrentAttribute(L"version");
  // Compared as numbers, so "1", "1.0" and "1,0" all match 1.0.
  if (OVString::ParseDouble(versionText.GetText(), nullptr, true) != version) return false;
  return doc.EnterElement();
}
