#pragma once
// OVPropertyExchange: the base of the framework's small settings objects (the font
// description) that keep their fields as XMLPH text in a settings value. A derived
// class moves its fields into or out of an OVPropertySet in one Exchange operation;
// the base turns that into loading from and saving to text or XML items.
//
// Threading: an object belongs to one thread at a time.

#include "core/OVPropertySet.h"
#include "core/OVString.h"

class OVXMLDoc;

class OVPropertyExchange {
 public:
  // version: written with the text, and the version a text must carry to load.
  explicit OVPropertyExchange(double version) : version_(version) {}
  virtual ~OVPropertyExchange() = default;

  // With load the object reads its fields from set (a missing item leaves its field
  // as it is); otherwise it writes them into set.
  virtual void Exchange(bool load, OVPropertySet& set) = 0;

  // False for an empty text and for a text that is not XMLPH of this version (the
  // object is then unchanged); otherwise the fields are read and the answer is true.
  bool FromXMLPH(const OVString& text);
  // Fills text with the fields as XMLPH of this version and answers it.
  OVString& ToXMLPH(OVString& text);
  // The Item elements at the document's position, read into the fields.
  void LoadFromItems(OVXMLDoc& doc);
  // The fields written as Item elements at the document's position.
  void SaveToItems(OVXMLDoc& doc);
  void Load(OVPropertySet& set) { Exchange(true, set); }
  void Save(OVPropertySet& set) { Exchange(false, set); }

  double GetVersion() const { return version_; }

 protected:
  OVPropertyExchange(const OVPropertyExchange&) = default;
  OVPropertyExchange& operator=(const OVPropertyExchange&) = default;

 private:
  double version_;
};
