// The option list's kind texts and check-edit values.

#include "ui/controls/options/OVOptionListRules.h"

#include <cwchar>

namespace {

constexpr const wchar_t* kCommandListKeyword = L"COMMAND LIST";
constexpr const wchar_t* kMultiSelectKeyword = L"MULTISELECT";

// The kind without its keyword and the one separator after it.
OVString CutKeyword(const OVString& kind, const wchar_t* keyword) {
  OVString rest = kind.Mid(static_cast<int>(wcslen(keyword)), kind.GetLength());
  // The separator is optional and just one is cut: "COMMAND LIST|Copy|Paste" leaves "Copy|Paste",
  // and the bare keyword leaves an empty text.
  if (rest.GetAt(0) == L'|') rest = rest.Mid(1, rest.GetLength());
  return rest;
}

}  // namespace

namespace ovui {

int OptionDataOfKind(const OVString& kind, bool choice) {
  if (kind == L"COMMAND") return 5;
  // This matches a prefix, because the entries follow the keyword in the same text. The plain
  // "COMMAND" above is compared whole, so "COMMANDS" matches neither and ends as a choice list.
  if (kind.BeginsWith(kCommandListKeyword)) return 9;
  if (kind == L"FILESYSTEM PATH") return 11;
  if (kind.BeginsWith(kMultiSelectKeyword)) return 10;
  if (kind == L"EDIT") return 7;
  if (kind == L"CHECK EDIT") return 8;
  if (kind == L"STATIC") return 13;
  if (kind.IsEmpty()) return 2;
  return choice ? 6 : 4;
}

OVString StoredOptionKind(const OVString& kind) {
  if (kind == L"COMMAND") return kind;
  if (kind.BeginsWith(kCommandListKeyword)) return CutKeyword(kind, kCommandListKeyword);
  if (kind.BeginsWith(kMultiSelectKeyword)) return CutKeyword(kind, kMultiSelectKeyword);
  return kind;
}

OVString MakeCheckEditValue(bool ticked, const OVString& text) {
  OVString value;
  value.SerializeInt(ticked ? 1 : 0);
  value.SerializeText(text);
  return value;
}

bool ParseCheckEditValue(const OVString& value, bool* ticked, OVString* text) {
  int position = 0;
  OVString flag;
  OVString content;
  // The first read moves position past the flag, so the second starts at the text field. With
  // "(1:1)" the second read fails and the value is refused.
  bool ok = value.LoadField(&position, flag) && value.LoadField(&position, content);
  ok = ok && (flag == L"0" || flag == L"1");
  // Both outputs are written on failure too, so a caller's earlier values don't survive a refused
  // text. Either pointer may be null.
  if (ticked != nullptr) *ticked = ok && flag == L"1";
  if (text != nullptr) *text = ok ? content : OVString();
  return ok;
}

}  // namespace ovui
