#pragma once
// OVPropertySet: the general table of named values. Every value is held as text under
// a name; names compare ignoring letter case and keep the case of their first store.
// Typed access (integers, doubles, pointer-sized values) converts to and from that
// text. Path-or-URL values, request bodies, tag classes and settings objects embed a
// set by value and copy it with Assign.
//
// Two text forms: a record of length-prefixed fields (a count field, then a name and
// a value field per property) and the versioned property XML shared with the XMLPH
// form. Everything that walks the set (Assign, IsEqual, the writers, ToDisplayText)
// follows the map's iteration order, so two sets with the same contents filled in
// different orders may write different texts.
//
// An empty set is a single null pointer: the map is created by the first store and
// deleted as soon as the set is empty again.
//
// Threading: none. A set belongs to its owner; an owner that shares it between threads
// guards it itself.

#include <windows.h>

#include <memory>

#include "core/OVHashTable.h"
#include "core/OVString.h"

class OVXMLDoc;

class OVPropertySet {
 public:
  OVPropertySet();
  // Not virtual: owners embed the set by value and nothing deletes it through a base.
  ~OVPropertySet();
  // The map is owned: copying goes through Assign.
  OVPropertySet(const OVPropertySet&) = delete;
  OVPropertySet& operator=(const OVPropertySet&) = delete;

  // ---- Reading ----
  // Names and default texts are wide C strings; a null default reads as empty.
  virtual bool Contains(const wchar_t* name) const;
  // The stored text when the name is present (also when it is empty), else the default.
  virtual OVString GetString(const wchar_t* name, const wchar_t* defaultValue) const;
  // A present value is converted whatever it holds (an empty or non-numeric text gives
  // 0, not the default); an absent name gives the default.
  virtual int GetInt(const wchar_t* name, int defaultValue) const;
  virtual double GetDouble(const wchar_t* name, double defaultValue) const;
  virtual INT_PTR GetPointer(const wchar_t* name, INT_PTR defaultValue) const;

  // ---- Writing ----
  // With removeWhenEmpty an empty value removes the name; otherwise the value is
  // stored unchanged (an empty value keeps the name present).
  virtual void SetString(const wchar_t* name, const OVString& value, bool removeWhenEmpty);
  virtual void SetInt(const wchar_t* name, int value);              // decimal text
  virtual void SetPointer(const wchar_t* name, INT_PTR value);      // the "%p" text
  virtual void SetDouble(const wchar_t* name, double value);        // user's separator
  virtual void Clear();
  virtual void Remove(const wchar_t* name);
  // Replaces the contents by the other set's; always true.
  virtual bool Assign(const OVPropertySet& other);
  // Same count, and every own value equals the other's value for that name exactly
  // (a name the other set lacks counts as an empty value there).
  virtual bool IsEqual(const OVPropertySet& other) const;

  // ---- Serialised text ----
  // Appends (never clears): the count field, then with includeValues a name and a
  // value field per property. Without values, or for an empty set, only the count.
  virtual void Serialize(OVString& out, bool includeValues) const;
  // Clears, then reads a set written by Serialize at position, which advances past
  // every field read so that further records may follow. Reading stops at the first
  // field that cannot be read; the count is never trusted beyond the text that remains.
  virtual void DeserializeAt(const OVString& text, int& position);
  virtual void Deserialize(const OVString& text);

  // ---- Versioned property XML ----
  // "<root version=\"V\">\r\n" + one Item per property + "</root>"; an empty text for
  // an empty set when emptyWhenNoValues.
  virtual OVString ToXML(const OVString& rootName, bool emptyWhenNoValues, double version) const;
  // Clears, then reads the Items under rootName when its version attribute equals
  // version. An empty text is an empty set (true); a missing root or another version
  // gives false.
  virtual bool FromXML(const OVString& text, const OVString& rootName, double version);
  // One Item element per property at the document's current position.
  virtual void WriteItems(OVXMLDoc& doc) const;
  // Clears, then stores every Item element found from the document's current position.
  virtual void ReadItems(OVXMLDoc& doc);

  // For each property "prefix" + name + ": " + value + "suffix"; empty for an empty set.
  virtual OVString ToDisplayText(const OVString& prefix, const OVString& suffix) const;

  // ---- Load or store by direction (load = true reads the set) ----
  // Loading uses the current value as default, so a missing name leaves it unchanged.
  void ExchangeInt(bool load, const wchar_t* name, int& value);
  void ExchangeDouble(bool load, const wchar_t* name, double& value);
  void ExchangeString(bool load, const wchar_t* name, OVString& value);
  void ExchangeBool(bool load, const wchar_t* name, bool& value);  // stored as 0 or 1

  // ---- Walking ----
  int GetCount() const;
  OVHashPosition GetFirstPosition() const;
  // Copies the name and value at position and advances it; false past the last
  // property or when the set is empty.
  bool GetNextProperty(OVHashPosition& position, OVString& name, OVString& value) const;

 private:
  // Null exactly while the set is empty.
  std::unique_ptr<OVStringMap> map_;
};

// Fills target from a web request: the URL's query pairs (after the first '?', split
// at '&', name and value divided by the first '='), URL-decoded when decode is set,
// then the fields of a multipart form body, whose first line is the boundary. A later
// pair of the same name replaces an earlier one.
void ParseRequestParameters(OVPropertySet& target, OVString url, OVString body, bool decode);
