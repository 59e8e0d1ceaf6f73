/*
 * Walks a parsed index from its root through the entries and copies out the first match;
 * entry.found reports the match and the return value only a usable root, so true can come with no
 * entry.
 */
#include "downloader/update/ReleaseIndex.h"

#include "system/info/OVVersionInfo.h"

namespace {

OVString ChildText(OVXMLDoc& doc, const wchar_t* name) {
  OVString text = doc.FindChildText(name);
  // An overlong text is dropped, not cut: 4096 characters pass, 4097 give an empty text, which as
  // a name or platform matches nothing.
  if (text.GetLength() > kReleaseIndexMaxField) text.Empty();
  return text;
}

}  // namespace

bool ReadReleaseIndex(OVXMLDoc& doc, const OVString& productName, bool requireVersionOne, ReleaseEntry& entry) {
  entry = ReleaseEntry();
  doc.ResetPosition();
  if (!doc.FindElement(L"Index")) return false;
  if (requireVersionOne) {
    const OVString version = doc.GetCurrentAttribute(L"version");
    // The server writes the number, so either separator reads alike in every locale.
    if (version.IsEmpty() || OVString::ParseDouble(version.GetText(), nullptr, true) != 1.0) return false;
  }
  if (!doc.EnterElement()) return false;
  // Entries of other products count too, so a match in the 1001st is not found.
  for (int looked = 0; looked < kReleaseIndexMaxEntries && doc.FindElement(L"Entry"); ++looked) {
    const OVString name = ChildText(doc, L"Name");
    const OVString platform = ChildText(doc, L"Platform");
    if (productName.IsEmpty() || name.CompareNoCase(productName) != 0 || platform.CompareNoCase(L"Windows") != 0) {
      continue;
    }
    entry.found = true;
    entry.version = ParseVersion64(ChildText(doc, L"Version"));
    entry.url = ChildText(doc, L"URL");
    entry.upToDateMessage = ChildText(doc, L"UpToDateMessage");
    entry.upToDateMessage.FlattenLines(false, L"\r\n");
    entry.upToDateMessage.Trim();
    entry.upToDateMessageURL = ChildText(doc, L"UpToDateMessageURL");
    break;
  }
  return true;
}
