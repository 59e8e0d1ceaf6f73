#pragma once
// OVUrlParameters: the query of a URL (or a query text of its own) as an ordered list of
// names with one value each. The store client builds its request URLs with
// SetUrlParameter; a form's fields come from here too (OVFileLoader::SetPostFields).
//
// Names keep the order of their first appearance; a name that a parsed query holds twice
// is listed twice, with the later value for both. Values are looked up by name without
// regard to letter case (the property set's rule).
//
// Threading: a plain value, used by one thread at a time.

#include "core/OVPropertySet.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"

class OVUrlParameters {
 public:
  OVUrlParameters() = default;
  // Parse(text, textIsUrl, decode).
  OVUrlParameters(const OVString& text, bool textIsUrl, bool decode);
  OVUrlParameters(const OVUrlParameters& source);
  OVUrlParameters& operator=(const OVUrlParameters& source);

  // Replaces the contents by the query of text: the text after its last '?' (with no
  // '?': the whole text when it is not a URL, nothing when it is). Parts are split at
  // '&'; "name=value" splits at the first '=', a part without '=' is a name with the
  // value "1", an empty part is passed over. With decode, names and values are
  // percent-decoded and '+' reads as a blank.
  void Parse(const OVString& text, bool textIsUrl, bool decode);
  // Appends the name when it is not listed yet, then sets its value.
  void Set(const OVString& name, const OVString& value);
  void SetInt(const OVString& name, int value);
  // The value, or defaultValue when the name is not listed.
  OVString& GetValue(OVString& out, const OVString& name, const wchar_t* defaultValue) const;
  int GetCount() const { return names_.GetCount(); }
  OVString GetNameAt(int index) const { return names_.Get(index); }  // empty outside
  OVString& GetValueAt(OVString& out, int index, const wchar_t* defaultValue) const;
  // Every listing of the name and its value go.
  void Remove(const OVString& name);
  // "name=value" for every name in order, joined by '&'; with encode the values are
  // percent-encoded and the names written as they are.
  OVString& ToQueryString(OVString& out, bool encode) const;
  // "name=value;name=value": each part with a '=' sets name = the text before the first
  // '=' and value = the rest, percent-decoded with '+' read as a blank.
  void ParseSemicolonList(const OVString& text);

 private:
  OVStringArray names_;
  OVPropertySet values_;
};

// The value of the parameter name of url (parsed with decoding; urlMode as Parse's
// textIsUrl), or defaultValue.
OVString& GetUrlParameter(OVString& out, const OVString& url, const OVString& name, const wchar_t* defaultValue,
                          bool urlMode = true);
// Sets the parameter name of url to value: the query is parsed (decoded), the URL cut at
// its last '?', and "?" + the query written again with encoded values. The names already
// there are matched decoded and written as the URL had them; a new name goes last,
// encoded; an existing one keeps its place.
void SetUrlParameter(OVString& url, const OVString& name, const OVString& value);
