#pragma once
// Small sets of named values as XMLPH text: a root element XMLPH with a version
// attribute and one Item element per value, the name in the attribute Name and the
// value as the element's text. OVPropertyHash is a self-contained name-to-text map
// that writes and reads that text; the download list keeps some of its cells in it.
// The versioned helpers below write and find the same kind of document under any
// root name and version, for objects that save their settings as XML.
//
// Everything goes through OVXMLDoc, so escaping, line ends and reading rules are the
// document's.
//
// Threading: a plain object; one instance is used by one thread at a time.

#include <cstdint>

#include "core/OVHashTable.h"
#include "core/OVString.h"

class OVXMLDoc;

class OVPropertyHash {
 public:
  OVPropertyHash();
  // Empty, then FromXML of the text (its result is dropped).
  explicit OVPropertyHash(const wchar_t* xml);
  OVPropertyHash(const OVPropertyHash&) = delete;
  OVPropertyHash& operator=(const OVPropertyHash&) = delete;
  virtual ~OVPropertyHash();

  // "<XMLPH version=\"1.0\">", one Item line per entry in the map's iteration order
  // (each ending in CR LF), "</XMLPH>".
  virtual OVString ToXML() const;
  // Replaces the entries by the Items of an XMLPH text of version "1.0" exactly;
  // true only when at least one Item was read. Anything else leaves the map empty.
  virtual bool FromXML(const wchar_t* text);

  // Names are compared ignoring case; values are stored unchanged.
  OVString GetString(const wchar_t* name, const OVString& defaultValue = OVString()) const;
  // The stored text read as a number when present and not empty; else the default.
  int GetInt(const wchar_t* name, int defaultValue = 0) const;
  int64_t GetInt64(const wchar_t* name, int64_t defaultValue = 0) const;
  void SetString(const wchar_t* name, const OVString& value);
  void SetInt(const wchar_t* name, int value);
  void SetInt64(const wchar_t* name, int64_t value);
  bool Contains(const wchar_t* name) const;
  int GetCount() const;
  bool RemoveAll();

  // Entries in iteration order (read-only walk).
  const OVStringMap& GetMap() const { return map_; }

 private:
  OVStringMap map_;
};

// Root name of XMLPH texts, and the one version its readers accept.
constexpr wchar_t kXMLPHRootName[] = L"XMLPH";
constexpr wchar_t kXMLPHVersionText[] = L"1.0";

namespace ovcore {

// Adds one Item: AddElement("Item", value, 0), then its attribute Name at the
// document's current position.
void AddXMLItem(OVXMLDoc& doc, const wchar_t* name, const wchar_t* value);

// The versioned form: "<root version=\"V\">\r\n" + items + "</root>". The version is
// written with one decimal and always a '.', whatever the user's separator, because
// readers compare it as "1.0".
OVString FormatVersionedXML(const OVString& rootName, double version, const OVString& items);

// Finds rootName at the document level and checks its version attribute, read with
// either decimal separator (a missing attribute reads as 0); on a match enters the
// root and returns true.
bool EnterVersionedRoot(OVXMLDoc& doc, const OVString& rootName, double version);

}  // namespace ovcore
