// Mnemonic rules of menu item texts.

#include "ui/controls/menus/OVMenuMnemonics.h"

#include <cwctype>
#include <set>

namespace ovui {

// Reads, assigns and removes the "&" markers in menu texts. FindExplicitMnemonic decides what
// counts as a marker, and AssignMnemonics relies on it both to reserve characters and to skip
// texts that have one. StripMnemonics and MenuDisplayLabel scan the text on their own, one for
// matching and one for drawing.
int FindExplicitMnemonic(const OVString& text) {
  const int length = text.GetLength();
  for (int i = 0; i < length; ++i) {
    if (text.GetAt(i) != L'&') continue;
    if (i + 1 >= length) return -1;
    wchar_t next = text.GetAt(i + 1);
    if (next == L' ') continue;
    // "&&" is a literal ampersand, not a mnemonic of "&".
    if (next == L'&') {
      ++i;
      continue;
    }
    return i + 1;
  }
  return -1;
}

void AssignMnemonics(OVStringArray& texts) {
  std::set<wchar_t> taken;
  // A full pass reserves the explicit mnemonics before any is handed out, so "Open" ahead of
  // "&Options" becomes "O&pen" and not a second "o".
  for (int i = 0; i < texts.GetCount(); ++i) {
    int index = FindExplicitMnemonic(texts[i]);
    if (index >= 0) taken.insert(static_cast<wchar_t>(std::towlower(texts[i].GetAt(index))));
  }
  for (int i = 0; i < texts.GetCount(); ++i) {
    OVString& text = texts[i];
    if (FindExplicitMnemonic(text) >= 0) continue;
    for (int c = 0; c < text.GetLength(); ++c) {
      wchar_t character = text.GetAt(c);
      if (character == L'\t') break;
      if (character == L'&' || !std::iswgraph(character)) continue;
      wchar_t lower = static_cast<wchar_t>(std::towlower(character));
      if (taken.count(lower) != 0) continue;
      taken.insert(lower);
      // The insertion shifts the text by one, so the scan must end here.
      text.Insert(c, L"&");
      break;
    }
  }
}

OVString StripMnemonics(const OVString& text) {
  OVString result;
  const int length = text.GetLength();
  for (int i = 0; i < length; ++i) {
    wchar_t character = text.GetAt(i);
    if (character == L'&') {
      if (i + 1 < length && text.GetAt(i + 1) == L'&') {
        result += L"&&";
        ++i;
      }
      continue;
    }
    result += character;
  }
  return result;
}

OVString MenuDisplayLabel(const OVString& text, bool showUnderline, int* underline) {
  if (underline != nullptr) *underline = -1;
  OVString result;
  const int length = text.GetLength();
  for (int i = 0; i < length; ++i) {
    wchar_t character = text.GetAt(i);
    if (character != L'&' || i + 1 >= length || text.GetAt(i + 1) == L' ') {
      result += character;
      continue;
    }
    ++i;  // the marker goes; "&&" leaves one ampersand
    // Only the first marker is recorded. The index is taken before the character is appended, so
    // in "O&ptions" it is 1, the place where "p" lands.
    if (text.GetAt(i) != L'&' && showUnderline && underline != nullptr && *underline < 0) {
      *underline = result.GetLength();
    }
    result += text.GetAt(i);
  }
  return result;
}

}  // namespace ovui
