// Line rules of the registry script: root lines, the five fields of an entry, macros.

#include "shell/regscript/OVRegistryScript.h"

#include <windows.h>

#include "shell/associations/OVAssociationContext.h"

namespace ovshell {
namespace {

// Turns one script line into five fields ready to be written, without touching the registry
// itself. Splitting comes first and expansion second, and each value is checked for the field it
// lands in before it is added. Expansion reads from a copy of the field and builds a separate
// result, so text already added is not scanned again. One flag runs through the five fields of a
// line and starts afresh with the next line.
constexpr wchar_t kCustomArt[] = L"[CUSTOMART]";

bool HasControlCharacter(const OVString& text) {
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] < L' ') return true;
  }
  return false;
}

// Whether a macro's value may stand in the field.
bool IsAcceptedValue(const OVString& value, int fieldIndex, bool isAutoplayKey) {
  // Control characters are refused before the field is looked at. [AUTOPLAYKEY] alone skips the
  // key name check, since its value spans several key levels and holds backslashes.
  if (HasControlCharacter(value)) return false;
  if (fieldIndex == kScriptKey && !isAutoplayKey) return IsSafeKeyName(value);
  if (fieldIndex == kScriptData) return value.FindChar(L'"') < 0;
  return true;
}

}  // namespace

HKEY ScriptRootOfLine(const OVString& line) {
  if (line == L"HKEY_CLASSES_ROOT") return HKEY_CLASSES_ROOT;
  if (line == L"HKEY_CURRENT_USER") return HKEY_CURRENT_USER;
  if (line == L"HKEY_LOCAL_MACHINE") return HKEY_LOCAL_MACHINE;
  return nullptr;
}

bool SplitScriptEntry(const OVString& line, OVStringArray& fields) {
  fields.RemoveAll();
  int start = 0;
  for (;;) {
    const int bar = line.FindChar(L'|', start);
    if (bar < 0) break;
    fields.Add(line.Mid(start, bar - start));
    start = bar + 1;
  }
  // The text after the last bar is a field too, even when empty: "||||" has four bars and gives
  // five empty fields.
  fields.Add(line.MidToEnd(start));
  return fields.GetCount() == kScriptFieldCount;
}

bool ExpandScriptField(OVString& field, int fieldIndex, const ScriptMacros& macros, bool& customArtUsed) {
  struct Macro {
    const wchar_t* name;
    const OVString* value;  // null: [AUTOPLAYKEY]
  };
  const OVString autoplayKey(kAutoplayHandlersKey);
  const Macro table[] = {
      {L"[AUTOPLAYKEY]", &autoplayKey},
      {L"[INSTALLDIR]", &macros.installFolder},
      {L"[SYSTEMDIR]", &macros.systemFolder},
      {L"[CURRENTDIR]", &macros.currentFolder},
      {L"[PRODUCTNAMEFULLWITHVERSION]", &macros.productNameWithVersion},
      {L"[PRODUCTNAME]", &macros.productName},
      {L"[PRODUCTWITHVERSION]", &macros.progIdPrefix},
      {L"[EXEPATH]", &macros.programPath},
      {L"[LAUNCHERPATH]", &macros.launcherPath},
      {L"[LAUNCHERNAME]", &macros.launcherName},
  };
  // The field is assigned only after the loop, so a refusal leaves this one as it was, while
  // earlier fields of the line are already expanded.
  const OVString source = field;
  const wchar_t* text = source.GetText();
  const int length = source.GetLength();
  OVString result;
  int at = 0;
  while (at < length) {
    if (text[at] != L'[') {
      const int next = source.FindChar(L'[', at);
      const int end = next < 0 ? length : next;
      result += source.Mid(at, end - at);
      at = end;
      continue;
    }
    bool matched = false;
    // Each name ends in ']', so [PRODUCTNAME] cannot match the start of
    // [PRODUCTNAMEFULLWITHVERSION] and the order of the table does not matter.
    for (const Macro& macro : table) {
      const int nameLength = static_cast<int>(wcslen(macro.name));
      if (wcsncmp(text + at, macro.name, nameLength) != 0) continue;
      if (!IsAcceptedValue(*macro.value, fieldIndex, macro.value == &autoplayKey)) return false;
      result += *macro.value;
      at += nameLength;
      matched = true;
      break;
    }
    // 11 is the length of kCustomArt and must change with it.
    if (!matched && !customArtUsed && wcsncmp(text + at, kCustomArt, 11) == 0) {
      // The file name runs up to the next double quote (to the end of the field when
      // there is none).
      customArtUsed = true;
      const int nameStart = at + 11;
      int nameEnd = source.FindChar(L'"', nameStart);
      if (nameEnd < 0) nameEnd = length;
      const OVString name = source.Mid(nameStart, nameEnd - nameStart);
      const OVString path = macros.findArtFile != nullptr ? macros.findArtFile(name) : OVString();
      if (!IsAcceptedValue(path, fieldIndex, false)) return false;
      result += path;
      at = nameEnd;
      matched = true;
    }
    if (!matched) {
      // A bracket that starts no macro is copied alone, so in "[[PRODUCTNAME]]" the macro is still
      // found at the second one.
      result += OVString(L'[');
      ++at;
    }
  }
  field = result;
  return true;
}

bool PrepareScriptEntry(const OVString& line, const ScriptMacros& macros, OVStringArray& fields) {
  if (!SplitScriptEntry(line, fields)) return false;
  bool customArtUsed = false;
  for (int i = 0; i < kScriptFieldCount; ++i) {
    if (!ExpandScriptField(fields[i], i, macros, customArtUsed)) return false;
  }
  return true;
}

}  // namespace ovshell
