#pragma once
// The line rules of the product's registry script, which OVAssociationContext::
// RunRegistryScript interprets. A script is an array of lines; each is
//   - empty: ignored;
//   - a root line, exactly "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER" or
//     "HKEY_LOCAL_MACHINE" (case counts): the entries after it go below that root
//     (HKEY_CLASSES_ROOT before the first root line);
//   - an entry KEY|Value|Data|TYPE|ACTION: exactly five fields (empty ones count,
//     nothing is trimmed), else ignored. KEY is created below the root when missing;
//     Value "Default" names the unnamed value; TYPE "STRING" writes REG_SZ, anything
//     else a REG_DWORD of Data read as a decimal integer; ACTION "DELETE" deletes the
//     value, "CREATE" writes it only when missing (a STRING also when empty), anything
//     else always writes it.
//
// Macros stand for the product's folders and names: [AUTOPLAYKEY], [INSTALLDIR],
// [SYSTEMDIR], [CURRENTDIR], [PRODUCTNAME], [PRODUCTWITHVERSION],
// [PRODUCTNAMEFULLWITHVERSION], [EXEPATH], [LAUNCHERPATH], [LAUNCHERNAME] (every
// occurrence, case counts), and [CUSTOMART]<file name> (the first occurrence of a line
// only): the art file's full path, the name running up to the next double quote.
//
// What a macro brings never becomes script syntax: a line is split at '|' before its
// macros are expanded, and each field is expanded in one pass, so a value holding '|'
// or a macro's name stays text. A line is refused (not applied) when a value would
// change what the line does: in KEY a value other than [AUTOPLAYKEY]'s that is no safe
// key name (empty, a backslash, a control character: it would reach another key), in
// Data a value holding a double quote (it would end the quoted path of a command line),
// anywhere a value holding a control character.
//
// Threading: none; pure functions over their arguments.

#include <windows.h>

#include "core/OVString.h"
#include "core/OVStringArray.h"

namespace ovshell {

constexpr wchar_t kAutoplayHandlersKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers\\";

// The fields of an entry line, in order.
enum ScriptField : int { kScriptKey = 0, kScriptValue, kScriptData, kScriptType, kScriptAction, kScriptFieldCount };

// What the macros stand for, read once before a script runs.
struct ScriptMacros {
  OVString installFolder;           // [INSTALLDIR], with its trailing backslash
  OVString systemFolder;            // [SYSTEMDIR], with its trailing backslash
  OVString currentFolder;           // [CURRENTDIR]: the running program's folder
  OVString productName;             // [PRODUCTNAME]
  OVString progIdPrefix;            // [PRODUCTWITHVERSION]
  OVString productNameWithVersion;  // [PRODUCTNAMEFULLWITHVERSION]
  OVString programPath;             // [EXEPATH]
  OVString launcherPath;            // [LAUNCHERPATH]
  OVString launcherName;            // [LAUNCHERNAME]
  // The full path of an art file by name, empty when it is missing ([CUSTOMART]).
  OVString (*findArtFile)(const OVString& name) = nullptr;
};

// The root a root line names, or null for any other line.
HKEY ScriptRootOfLine(const OVString& line);
// fields receives the parts of line between '|'; true when there are exactly five.
bool SplitScriptEntry(const OVString& line, OVStringArray& fields);
// Expands the macros of one field (fieldIndex: its ScriptField) in place, in one pass.
// customArtUsed carries across the fields of a line: only the line's first
// [CUSTOMART] is expanded. False when a value is refused (see above); the field is
// then left half expanded and the line must not be applied.
bool ExpandScriptField(OVString& field, int fieldIndex, const ScriptMacros& macros, bool& customArtUsed);
// Splits and expands one entry line; false when it is no five-field entry or a value
// is refused.
bool PrepareScriptEntry(const OVString& line, const ScriptMacros& macros, OVStringArray& fields);

}  // namespace ovshell
