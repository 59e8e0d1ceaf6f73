// URL query parameters: parsing, editing and writing a query text.

#include "system/transfers/OVUrlParameters.h"

namespace {

// Keeps a query as an ordered list of names beside a property set holding one value per name.
// Parse and Set fill both, and reading by index or writing the query walks the list and looks each
// value up by name, so the two must change together. GetUrlParameter and SetUrlParameter wrap this
// for a single URL, parsing it into objects of their own.
OVString Decoded(OVString text) {
  text.DecodeURL(L'%', true, true);
  return text;
}

}  // namespace

OVUrlParameters::OVUrlParameters(const OVString& text, bool textIsUrl, bool decode) { Parse(text, textIsUrl, decode); }

OVUrlParameters::OVUrlParameters(const OVUrlParameters& source) { *this = source; }

OVUrlParameters& OVUrlParameters::operator=(const OVUrlParameters& source) {
  // Without this check, assigning an object to itself would empty the list before it is copied.
  if (this == &source) return *this;
  names_.RemoveAll();
  for (int i = 0; i < source.names_.GetCount(); ++i) names_.Add(source.names_[i]);
  values_.Assign(source.values_);
  return *this;
}

void OVUrlParameters::Parse(const OVString& text, bool textIsUrl, bool decode) {
  // A second parse replaces what the first gave: names without values would otherwise
  // stay listed.
  names_.RemoveAll();
  values_.Clear();
  OVString query;
  const int mark = text.ReverseFind(L'?');
  if (mark >= 0) {
    query = text.MidToEnd(mark + 1);
  } else if (!textIsUrl) {
    query = text;
  }
  int start = 0;
  const int length = query.GetLength();
  while (start <= length) {
    int end = query.FindChar(L'&', start);
    if (end < 0) end = length;
    if (end > start) {
      const OVString part = query.Mid(start, end - start);
      const int equals = part.FindChar(L'=');
      OVString name = equals >= 0 ? part.Left(equals) : part;
      OVString value = equals >= 0 ? part.MidToEnd(equals + 1) : OVString(L"1");
      // Decoding comes after the splitting, so an encoded separator stays inside its part: a=1%262
      // gives the one value 1&2.
      if (decode) {
        name = Decoded(name);
        value = Decoded(value);
      }
      // A repeated name is listed again while the set keeps one value, so a=1&a=2 is written back
      // as a=2&a=2.
      names_.Add(name);
      values_.SetString(name, value, false);
    }
    start = end + 1;
  }
}

void OVUrlParameters::Set(const OVString& name, const OVString& value) {
  if (!values_.Contains(name)) names_.Add(name);
  values_.SetString(name, value, false);
}

void OVUrlParameters::SetInt(const OVString& name, int value) { Set(name, OVString(value)); }

OVString& OVUrlParameters::GetValue(OVString& out, const OVString& name, const wchar_t* defaultValue) const {
  out = values_.GetString(name, defaultValue);
  return out;
}

OVString& OVUrlParameters::GetValueAt(OVString& out, int index, const wchar_t* defaultValue) const {
  if (index < 0 || index >= names_.GetCount()) {
    out = defaultValue;
    return out;
  }
  return GetValue(out, names_[index], defaultValue);
}

void OVUrlParameters::Remove(const OVString& name) {
  // A name left in the list without its value would still be written by ToQueryString, as name=
  // with nothing after it.
  names_.RemoveString(name, false);
  values_.Remove(name);
}

OVString& OVUrlParameters::ToQueryString(OVString& out, bool encode) const {
  out.Empty();
  OVString value;
  for (int i = 0; i < names_.GetCount(); ++i) {
    GetValue(value, names_[i], L"");
    // Only the local copy is encoded; the stored value stays as it was.
    if (encode) value.EncodeURL(L'%');
    if (i > 0) out.AppendChar(L'&');
    out.Append(names_[i]);
    out.AppendChar(L'=');
    out.Append(value);
  }
  return out;
}

void OVUrlParameters::ParseSemicolonList(const OVString& text) {
  int start = 0;
  const int length = text.GetLength();
  while (start <= length) {
    int end = text.FindChar(L';', start);
    if (end < 0) end = length;
    const OVString part = text.Mid(start, end - start);
    const int equals = part.FindChar(L'=');
    // Going through Set adds to what is already held and lists a name once: a=1;a=2 leaves one a
    // with the value 2. Parts without '=' are skipped, and the name is not decoded.
    if (equals >= 0) Set(part.Left(equals), Decoded(part.MidToEnd(equals + 1)));
    start = end + 1;
  }
}

OVString& GetUrlParameter(OVString& out, const OVString& url, const OVString& name, const wchar_t* defaultValue,
                          bool urlMode) {
  const OVUrlParameters parameters(url, urlMode, true);
  return parameters.GetValue(out, name, defaultValue);
}

void SetUrlParameter(OVString& url, const OVString& name, const OVString& value) {
  // Names are matched decoded but written back as the URL had them: a decoded name
  // holding '&' or '=' would otherwise split or join parameters. The two parses list
  // the same parts in the same order.
  OVUrlParameters parameters(url, true, true);
  const OVUrlParameters written(url, true, false);
  const int mark = url.ReverseFind(L'?');
  // The cut must follow both parses, which read the query from url.
  if (mark >= 0) url = url.Left(mark);
  parameters.Set(name, value);
  OVString query;
  OVString text;
  for (int i = 0; i < parameters.GetCount(); ++i) {
    // A name that was not listed comes last, percent-encoded.
    const OVString writtenName = i < written.GetCount() ? written.GetNameAt(i) : name.ToURLEncoded();
    parameters.GetValueAt(text, i, L"");
    text.EncodeURL(L'%');
    if (i > 0) query.AppendChar(L'&');
    query.Append(writtenName);
    query.AppendChar(L'=');
    query.Append(text);
  }
  url.AppendChar(L'?');
  url.Append(query);
}
