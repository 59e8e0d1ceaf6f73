// The registry script: its line rules as tables (roots, fields, macros and the values
// refused because they would change a line), the interpreter's effects on this
// process's redirected roots, and the product's built-in script.

#include "shell/regscript/OVRegistryScript.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

#include "shell/associations/OVAssociationContext.h"
#include "shell/associations/OVShellTestSupport.h"
#include "testing/OVTestStrings.h"

using ovshelltest::KeyExists;
using ovshelltest::kAutoplay;
using ovshelltest::kLauncher;
using ovshelltest::ReadString;
using ovshelltest::ValuesOf;
using ovshelltest::WriteString;
using ovtest::Wide;

namespace {

using Values = std::vector<std::wstring>;

// Checks the registry script from its pure line rules up to its effects in the registry. The table
// tests pass lines and sample macro values to the root, split and expansion functions and compare
// what comes out. The fixture tests run whole scripts through OVAssociationContext and read the
// values back below the roots the fixture gives them. The tests about removal build a script while
// the product has a launcher, switch to a product without one and then run both scripts, so the
// order of those steps decides what they show.
OVString ArtOf(const OVString& name) { return OVString(L"C:\\Art\\") + name; }

// Every value differs from the others, so a macro tied to the wrong member changes the expected
// text. The folders end in a backslash because script lines write "[INSTALLDIR]Kit.exe" with no
// separator between them. The product name, the ProgID prefix and the launcher's name hold no
// backslash and can stand in a KEY field; the folders and full paths cannot.
ovshell::ScriptMacros SampleMacros() {
  ovshell::ScriptMacros macros;
  macros.installFolder = L"C:\\Program Files\\Quavera\\";
  macros.systemFolder = L"C:\\windows\\system32\\";
  macros.currentFolder = L"C:\\Run\\";
  macros.productName = L"Quavera Player";
  macros.progIdPrefix = L"QuaveraPlayer.3";
  macros.productNameWithVersion = L"Quavera Player 3.1";
  macros.programPath = L"C:\\Program Files\\Quavera\\Player.exe";
  macros.launcherPath = L"C:\\Program Files\\Quavera\\Launch.exe";
  macros.launcherName = L"Launch.exe";
  // ArtOf gives a path for whatever name it gets, even an empty one, so a lookup does not miss
  // with these macros. The cases about a missing file or a quote in its path put their own
  // function here.
  macros.findArtFile = &ArtOf;
  return macros;
}

TEST(OVRegistryScriptLines, RootLines_AreTheThreeNamesExactly) {
  EXPECT_EQ(ovshell::ScriptRootOfLine(L"HKEY_CLASSES_ROOT"), HKEY_CLASSES_ROOT);
  EXPECT_EQ(ovshell::ScriptRootOfLine(L"HKEY_CURRENT_USER"), HKEY_CURRENT_USER);
  EXPECT_EQ(ovshell::ScriptRootOfLine(L"HKEY_LOCAL_MACHINE"), HKEY_LOCAL_MACHINE);
  // The near misses are another case, a trailing space, a root the script does not know, an empty
  // line and the short form. The interpreter skips an empty line before it asks for a root; the
  // other four would be taken for entries and dropped, since they have one field instead of five.
  for (const wchar_t* line : {L"hkey_current_user", L"HKEY_CURRENT_USER ", L"HKEY_USERS", L"", L"HKCU"}) {
    EXPECT_EQ(ovshell::ScriptRootOfLine(line), nullptr) << ovmodtest::Narrow(line);
  }
}

// The fields are compared for refused lines as well, because SplitScriptEntry fills the array
// before it counts: three bars leave four parts in it, five bars leave six. A caller has to go by
// the result and not by whether the array holds something. The line with spaces shows that they
// stay part of a field, so "MODIFY " is another text than "MODIFY".
TEST(OVRegistryScriptLines, SplitScriptEntry_NeedsExactlyFiveFields) {
  struct Case {
    const wchar_t* line;
    std::vector<std::wstring> fields;
    bool entry;
  } cases[] = {
      {L"Key|Default|Data|STRING|MODIFY", {L"Key", L"Default", L"Data", L"STRING", L"MODIFY"}, true},
      {L"Key|Value||STRING|MODIFY", {L"Key", L"Value", L"", L"STRING", L"MODIFY"}, true},
      {L"||||", {L"", L"", L"", L"", L""}, true},
      {L" Key | V |D|STRING|MODIFY ", {L" Key ", L" V ", L"D", L"STRING", L"MODIFY "}, true},
      {L"Key|Value|Data|STRING", {L"Key", L"Value", L"Data", L"STRING"}, false},
      {L"Key|Value|Da|ta|STRING|MODIFY", {L"Key", L"Value", L"Da", L"ta", L"STRING", L"MODIFY"}, false},
      {L"hkey_current_user", {L"hkey_current_user"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.line));
    OVStringArray fields;
    EXPECT_EQ(ovshell::SplitScriptEntry(c.line, fields), c.entry);
    std::vector<std::wstring> got;
    for (int i = 0; i < fields.GetCount(); ++i) got.push_back(Wide(fields[i]));
    EXPECT_EQ(got, c.fields);
  }
}

// The line with two [CUSTOMART] marks shows where a name ends: it runs over the space in "file
// image.ico" and stops at the quote, which stays in the text with the ",1" after it. The second
// mark stays as written, since the flag was set by the first. In the next case the mark stands in
// the Value field with no name after it, so ArtOf gives "C:\Art\", and the mark in Data finds the
// line's one expansion used up.
TEST(OVRegistryScriptLines, PrepareScriptEntry_ExpandsEveryMacroOnceAndCustomArtFirstOnly) {
  const ovshell::ScriptMacros macros = SampleMacros();
  struct Case {
    const wchar_t* line;
    std::vector<std::wstring> fields;  // empty: refused
  } cases[] = {
      {L"[PRODUCTWITHVERSION].File|Default|[PRODUCTNAME] file|STRING|MODIFY",
       {L"QuaveraPlayer.3.File", L"Default", L"Quavera Player file", L"STRING", L"MODIFY"}},
      {L"[AUTOPLAYKEY]Handlers\\H|Provider|[PRODUCTNAMEFULLWITHVERSION]|STRING|MODIFY",
       {std::wstring(kAutoplay) + L"Handlers\\H", L"Provider", L"Quavera Player 3.1", L"STRING", L"MODIFY"}},
      {L"K|V|[INSTALLDIR]Kit.exe [SYSTEMDIR] [CURRENTDIR] [EXEPATH] [LAUNCHERPATH] [LAUNCHERNAME]|STRING|MODIFY",
       {L"K", L"V",
        L"C:\\Program Files\\Quavera\\Kit.exe C:\\windows\\system32\\ C:\\Run\\ C:\\Program Files\\Quavera\\Player.exe "
        L"C:\\Program Files\\Quavera\\Launch.exe Launch.exe",
        L"STRING", L"MODIFY"}},
      {L"K|Default|\"[CUSTOMART]file image.ico\",1 \"[CUSTOMART]b.ico\"|STRING|MODIFY",
       {L"K", L"Default", L"\"C:\\Art\\file image.ico\",1 \"[CUSTOMART]b.ico\"", L"STRING", L"MODIFY"}},
      {L"K|[CUSTOMART]|\"[CUSTOMART]b.ico\"|STRING|MODIFY",
       {L"K", L"C:\\Art\\", L"\"[CUSTOMART]b.ico\"", L"STRING", L"MODIFY"}},  // the line's first one only
      {L"[productname]|[PRODUCT]|[[PRODUCTNAME]]|STRING|MODIFY",
       {L"[productname]", L"[PRODUCT]", L"[Quavera Player]", L"STRING", L"MODIFY"}},
      {L"Applications\\[LAUNCHERNAME]|Default|x|STRING|MODIFY",
       {L"Applications\\Launch.exe", L"Default", L"x", L"STRING", L"MODIFY"}},
      {L"K|V|[PRODUCTNAME]|STRING", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.line));
    OVStringArray fields;
    const bool prepared = ovshell::PrepareScriptEntry(c.line, macros, fields);
    // An empty list can stand for a refusal because an accepted line has five fields, even if each
    // of them is empty.
    EXPECT_EQ(prepared, !c.fields.empty());
    // After a refusal the array can hold a mix of expanded and unexpanded fields, or the wrong
    // number of them, so its contents are not compared.
    if (!prepared) continue;
    std::vector<std::wstring> got;
    for (int i = 0; i < fields.GetCount(); ++i) got.push_back(Wide(fields[i]));
    EXPECT_EQ(got, c.fields);
  }
}

// The same value can be fine in one field and refused in another. The launcher's path is accepted
// as a value name, backslashes and all, while the install folder is refused in KEY, where its
// backslashes would lead to other keys. A quote is refused in Data, where it could close the
// quotes around a path and turn the rest into arguments. The line break is refused wherever it
// stands, since control characters are looked for first.
TEST(OVRegistryScriptLines, PrepareScriptEntry_ValuesNeverBecomeScriptSyntaxOrReachOtherKeys) {
  struct Case {
    const char* what;
    // The lambdas in the table convert to this plain function pointer because they capture
    // nothing. A case that needs a value from outside must take it from the macros it is given, or
    // this type has to change.
    void (*change)(ovshell::ScriptMacros&);
    const wchar_t* line;
    std::vector<std::wstring> fields;  // empty: refused
  } cases[] = {
      {"a bar in a value stays text",
       [](ovshell::ScriptMacros& m) { m.productName = L"A|Default|evil|STRING|MODIFY"; },
       L"K|V|[PRODUCTNAME] file|STRING|MODIFY",
       {L"K", L"V", L"A|Default|evil|STRING|MODIFY file", L"STRING", L"MODIFY"}},
      {"a macro name in a value stays text", [](ovshell::ScriptMacros& m) { m.productName = L"[INSTALLDIR]"; },
       L"K|V|[PRODUCTNAME]|STRING|MODIFY", {L"K", L"V", L"[INSTALLDIR]", L"STRING", L"MODIFY"}},
      {"custom art in a value is not expanded", [](ovshell::ScriptMacros& m) { m.productName = L"[CUSTOMART]x\""; },
       L"K|V|[PRODUCTNAME]|STRING|MODIFY", {}},  // the quote refuses it in Data
      {"a backslash in a key name", [](ovshell::ScriptMacros& m) { m.progIdPrefix = L"..\\..\\Software"; },
       L"[PRODUCTWITHVERSION].File|Default|x|STRING|MODIFY", {}},
      {"an empty key name", [](ovshell::ScriptMacros& m) { m.productName = L""; },
       L"SOFTWARE\\Players\\[PRODUCTNAME]|AppName|x|STRING|MODIFY", {}},
      {"a path in a key", [](ovshell::ScriptMacros&) {}, L"[INSTALLDIR]x|V|d|STRING|MODIFY", {}},
      {"a backslash is fine in a value name", [](ovshell::ScriptMacros&) {}, L"K|[LAUNCHERPATH]|Yes|STRING|MODIFY",
       {L"K", L"C:\\Program Files\\Quavera\\Launch.exe", L"Yes", L"STRING", L"MODIFY"}},
      {"a quote would end a command's path",
       [](ovshell::ScriptMacros& m) { m.launcherPath = L"C:\\x.exe\" /evil \""; },
       L"K|Default|\"[LAUNCHERPATH]\" /Play \"%L\"|STRING|MODIFY", {}},
      {"a quote in an art path", [](ovshell::ScriptMacros& m) { m.findArtFile = [](const OVString&) { return OVString(L"a\"b"); }; },
       L"K|Default|\"[CUSTOMART]x.ico\"|STRING|MODIFY", {}},
      {"a line break", [](ovshell::ScriptMacros& m) { m.productName = L"A\r\nHKEY_LOCAL_MACHINE"; },
       L"K|V|[PRODUCTNAME]|STRING|MODIFY", {}},
      {"a missing art file is empty", [](ovshell::ScriptMacros& m) { m.findArtFile = [](const OVString&) { return OVString(); }; },
       L"K|Default|\"[CUSTOMART]x.ico\"|STRING|MODIFY", {L"K", L"Default", L"\"\"", L"STRING", L"MODIFY"}},
      {"an empty launcher path gives an empty path", [](ovshell::ScriptMacros& m) { m.launcherPath = L""; },
       L"K|Default|\"[LAUNCHERPATH]\" /Play \"%L\"|STRING|MODIFY",
       {L"K", L"Default", L"\"\" /Play \"%L\"", L"STRING", L"MODIFY"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, so that a value changed for one case does not carry over into the
    // next. The change has to come before the line is prepared, since expansion reads the macros
    // through pointers at that moment.
    ovshell::ScriptMacros macros = SampleMacros();
    c.change(macros);
    OVStringArray fields;
    const bool prepared = ovshell::PrepareScriptEntry(c.line, macros, fields);
    EXPECT_EQ(prepared, !c.fields.empty());
    if (!prepared) continue;
    std::vector<std::wstring> got;
    for (int i = 0; i < fields.GetCount(); ++i) got.push_back(Wide(fields[i]));
    EXPECT_EQ(got, c.fields);
  }
}

// The fixture for the tests that write to the registry. The scripts name the usual roots, and the
// results are read back through Classes(), User() and Machine(), so each test depends on the base
// class having redirected the roots before its body starts.
class OVRegistryScriptRun : public ovshelltest::ShellTest {
 protected:
  // The interpreter keeps the current root in a local variable, so each call starts below
  // HKEY_CLASSES_ROOT again, whatever root the last script ended with. The lines go in as they
  // are, with no root line added.
  void Run(const std::vector<const wchar_t*>& lines) {
    OVStringArray script;
    for (const wchar_t* line : lines) script.Add(line);
    OVAssociationContext context(L"");
    context.RunRegistryScript(script);
  }
};

// One key is filled with a value for each starting state, and a single script then applies an
// action to each. A full listing of the key at the end shows what was written, kept and deleted,
// and also that the ignored lines added nothing.
TEST_F(OVRegistryScriptRun, Entries_ActionsTypesRootsAndIgnoredLines) {
  WriteString(Classes(), L"Pre", L"Filled", L"old");
  // CREATE treats an empty string as missing. Its length counted with the terminator is 1, and the
  // interpreter keeps a string only when that length is above 1, so "new" is written here while
  // the text in Filled stays.
  WriteString(Classes(), L"Pre", L"Empty", L"");
  WriteString(Classes(), L"Pre", L"Gone", L"x");
  // The value exists, but reading it as a DWORD fails because it is a string, even though its text
  // is a number. CREATE takes the failed read for a missing value and writes the DWORD 9 over it.
  WriteString(Classes(), L"Pre", L"WasText", L"7");
  {
    // The number 3 differs from the 9 in the script's CREATE line, so the listing shows which of
    // the two survived. For a DWORD it is enough that the value can be read: unlike an empty
    // string, a zero would be kept too.
    OVRegKey key(Classes(), L"Pre", false, KEY_ALL_ACCESS);
    key.SetDWORD(L"Number", 3);
  }
  // The entries before the first root line go below HKEY_CLASSES_ROOT. The lower-case root name
  // does not switch the root, so the "Root" entry after it still lands in the classes. The same
  // key and value are then written below the two other roots with different data, so an entry that
  // went to the wrong root would show up as the wrong word.
  Run({
      L"",
      L"Pre|Filled|new|STRING|CREATE",       // exists: kept
      L"Pre|Empty|new|STRING|CREATE",        // exists but empty: written
      L"Pre|Missing|new|STRING|CREATE",      // missing: written
      L"Pre|Number|9|DWORD|CREATE",          // a DWORD exists: kept
      L"Pre|WasText|9|DWORD|CREATE",         // another type: overwritten
      L"Pre|Gone||STRING|DELETE",
      L"Pre|Flags|65536|DWORD|MODIFY",
      L"Pre|Odd| -12x|QWORD|ANYTHING",       // any other type: a DWORD; any other action: written
      L"Pre|Default|unnamed|STRING|MODIFY",  // the unnamed value
      L"Pre|default|named|STRING|MODIFY",    // a value called "default"
      L"Pre|Four|fields|STRING",             // ignored
      L"Pre|Six|fie|lds|STRING|MODIFY",      // ignored
      L"Deep\\Key\\Path|V|made|STRING|MODIFY",
      L"hkey_current_user",                  // not a root: an entry of one field, ignored
      L"Root|V|classes|STRING|MODIFY",
      L"HKEY_CURRENT_USER",
      L"Root|V|user|STRING|MODIFY",
      L"HKEY_LOCAL_MACHINE",
      L"Root|V|machine|STRING|MODIFY",
  });
  // The expected list shows a DWORD with '#' before its number and the unnamed value with nothing
  // before the '='. "-12x" is read as -12, and the cast to an unsigned 32-bit number gives
  // 4294967296 - 12 = 4294967284. "Default" and "default" end up as two values, because the
  // interpreter compares the word with its case. The names stand in the order of their character
  // codes, which puts the lower-case one last.
  EXPECT_EQ(ValuesOf(Classes(), L"Pre"),
            (Values{L"=unnamed", L"Empty=new", L"Filled=old", L"Flags=#65536", L"Missing=new", L"Number=#3",
                    L"Odd=#4294967284", L"WasText=#9", L"default=named"}));
  EXPECT_EQ(ReadString(Classes(), L"Deep\\Key\\Path", L"V"), L"made");
  EXPECT_EQ(ReadString(Classes(), L"Root", L"V"), L"classes");
  EXPECT_EQ(ReadString(User(), L"Root", L"V"), L"user");
  EXPECT_EQ(ReadString(Machine(), L"Root", L"V"), L"machine");
}

// The product's registry contract, line by line and in order: the ProgIDs and their
// verbs, the launcher's application entry, the product's own extensions and MIME types,
// the AutoPlay handlers with their action ProgIDs and the media keys.
TEST_F(OVRegistryScriptRun, BuiltInScript_IsTheProductsScriptLineByLine) {
  // The macros are still unexpanded here, because the builder leaves them to RunRegistryScript.
  // The Action texts are different: they are translated while the script is built, so the English
  // ones below hold as long as the translator gives the English text back. An entry also depends
  // on the last root line above it, so a line moved past a root line would be written somewhere
  // else even if its text stayed the same.
  const std::vector<std::wstring> expected = {
      L"HKEY_CLASSES_ROOT",
      L"[PRODUCTWITHVERSION].File|Default|[PRODUCTNAME] file|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].File\\shell|Default|Play|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].File\\shell\\open\\command|Default|\"[LAUNCHERPATH]\" /Play \"%L\"|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].File\\shell\\Play|Default|&Play in [PRODUCTNAME]|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].File\\shell\\Play\\command|Default|\"[LAUNCHERPATH]\" /Play \"%L\"|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].File\\DefaultIcon|Default|\"[CUSTOMART]fileimage.ico\"|STRING|MODIFY",
      L"Applications\\[LAUNCHERNAME]|Default|[PRODUCTNAME] file|STRING|MODIFY",
      L"Applications\\[LAUNCHERNAME]\\shell|Default|Play|STRING|MODIFY",
      L"Applications\\[LAUNCHERNAME]\\shell\\open\\command|Default|\"[LAUNCHERPATH]\" /Play \"%L\"|STRING|MODIFY",
      L"Applications\\[LAUNCHERNAME]\\shell\\Play|Default|&Play in [PRODUCTNAME]|STRING|MODIFY",
      L"Applications\\[LAUNCHERNAME]\\shell\\Play\\command|Default|\"[LAUNCHERPATH]\" /Play \"%L\"|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].Pack|Default|[PRODUCTWITHVERSION].Pack|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].Pack|BrowserFlags|8|DWORD|MODIFY",
      L"[PRODUCTWITHVERSION].Pack|EditFlags|65536|DWORD|MODIFY",
      L"[PRODUCTWITHVERSION].Pack|Content Type|application/x-auralith-qzp|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].Pack\\shell\\open\\command|Default|\"[INSTALLDIR]Kitloader.exe\" /Install \"%L\"|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].Pack\\DefaultIcon|Default|\"[INSTALLDIR]Kitloader.exe\",1|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].Playlist|Default|[PRODUCTWITHVERSION].Playlist|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].Playlist|BrowserFlags|8|DWORD|MODIFY",
      L"[PRODUCTWITHVERSION].Playlist|EditFlags|65536|DWORD|MODIFY",
      L"[PRODUCTWITHVERSION].Playlist|Content Type|application/x-auralith-mpl|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].Playlist\\shell\\open\\command|Default|\"[LAUNCHERPATH]\" /Play \"%L\"|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].Playlist\\DefaultIcon|Default|\"[CUSTOMART]fileimage.ico\"|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].Subscribe|Default|[PRODUCTWITHVERSION].Subscribe|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].Subscribe|BrowserFlags|8|DWORD|MODIFY",
      L"[PRODUCTWITHVERSION].Subscribe|EditFlags|65536|DWORD|MODIFY",
      L"[PRODUCTWITHVERSION].Subscribe\\shell\\open\\command|Default|\"[LAUNCHERPATH]\" /Subscribe \"%L\"|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].Subscribe\\DefaultIcon|Default|\"[CUSTOMART]fileimage.ico\"|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].Mime|Default|[PRODUCTWITHVERSION].Mime|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].Mime|BrowserFlags|8|DWORD|MODIFY",
      L"[PRODUCTWITHVERSION].Mime|EditFlags|65536|DWORD|MODIFY",
      L"[PRODUCTWITHVERSION].Mime\\shell\\open\\command|Default|\"[LAUNCHERPATH]\" /Mime \"%L\"|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].Mime\\DefaultIcon|Default|\"[CUSTOMART]fileimage.ico\"|STRING|MODIFY",
      L"MIME\\Database\\Content Type\\application/podcast+xml|Extension|.podcast|STRING|MODIFY",
      L"MIME\\Database\\Content Type\\application/rss+xml|Extension|.rss|STRING|MODIFY",
      L".qzp|Default|[PRODUCTWITHVERSION].Pack|STRING|MODIFY",
      L".mpl|Default|[PRODUCTWITHVERSION].Playlist|STRING|MODIFY",
      L".qzs|Default|[PRODUCTWITHVERSION].Pack|STRING|MODIFY",
      L"Mime\\Database\\Content Type\\application/x-auralith-qzp|Extension|.qzp|STRING|MODIFY",
      L"Mime\\Database\\Content Type\\application/x-auralith-mpl|Extension|.mpl|STRING|MODIFY",
      L"Mime\\Database\\Content Type\\application/x-auralith-qza|Extension|.qza|STRING|MODIFY",
      L"HKEY_CURRENT_USER",
      L"Software\\Netscape\\Netscape Navigator\\User Trusted External Applications|[LAUNCHERPATH]|Yes|STRING|MODIFY",
      L"HKEY_LOCAL_MACHINE",
      L"[AUTOPLAYKEY]CancelAutoplay\\CLSID|084A52CD-F18B-449C-95B1-E50F5D0AB102||STRING|MODIFY",
      L"[AUTOPLAYKEY]EventHandlers\\MTPMediaPlayerArrival|OVMTPHandler||STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVMTPHandler|Action|Synchronize media files to this device|STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVMTPHandler|DefaultIcon|\"[CUSTOMART]fileimage.ico\"|STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVMTPHandler|ProgID|Shell.HWEventHandlerShellExecute|STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVMTPHandler|InvokeVerb|Start|STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVMTPHandler|Provider|[PRODUCTNAME]|STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVMTPHandler|InitCmdLine|\"[EXEPATH]\"|STRING|MODIFY",
      L"[AUTOPLAYKEY]EventHandlers\\HandleCDBurningOnArrival|OVBurnCDOnArrival||STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVBurnCDOnArrival|Action|Burn a CD or DVD|STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVBurnCDOnArrival|DefaultIcon|\"[CUSTOMART]fileimage.ico\"|STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVBurnCDOnArrival|InvokeProgID|[PRODUCTWITHVERSION].BurnCD|STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVBurnCDOnArrival|InvokeVerb|Burn|STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVBurnCDOnArrival|Provider|[PRODUCTNAME]|STRING|MODIFY",
      L"[AUTOPLAYKEY]EventHandlers\\PlayCDAudioOnArrival|OVCDAudioOnArrival||STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVCDAudioOnArrival|Action|Play an audio CD|STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVCDAudioOnArrival|DefaultIcon|\"[CUSTOMART]fileimage.ico\"|STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVCDAudioOnArrival|InvokeProgID|[PRODUCTWITHVERSION].PlayAudioCD|STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVCDAudioOnArrival|InvokeVerb|Play|STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVCDAudioOnArrival|Provider|[PRODUCTNAME]|STRING|MODIFY",
      L"[AUTOPLAYKEY]EventHandlers\\PlayCDAudioOnArrival|OVRipCDOnArrival||STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVRipCDOnArrival|Action|Rip an audio CD|STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVRipCDOnArrival|DefaultIcon|\"[CUSTOMART]fileimage.ico\"|STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVRipCDOnArrival|InvokeProgID|[PRODUCTWITHVERSION].Rip|STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVRipCDOnArrival|InvokeVerb|Start|STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVRipCDOnArrival|Provider|[PRODUCTNAME]|STRING|MODIFY",
      L"[AUTOPLAYKEY]EventHandlers\\PlayDVDMovieOnArrival|OVPlayDVDOnArrival||STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVPlayDVDOnArrival|Action|Play DVD Video|STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVPlayDVDOnArrival|DefaultIcon|\"[CUSTOMART]fileimage.ico\"|STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVPlayDVDOnArrival|InvokeProgID|[PRODUCTWITHVERSION].PlayDVDVideo|STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVPlayDVDOnArrival|InvokeVerb|Play|STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVPlayDVDOnArrival|Provider|[PRODUCTNAME]|STRING|MODIFY",
      L"[AUTOPLAYKEY]EventHandlers\\PlayBluRayOnArrival|OVPlayBlurayOnArrival||STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVPlayBlurayOnArrival|Action|Play Blu-ray|STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVPlayBlurayOnArrival|DefaultIcon|\"[CUSTOMART]fileimage.ico\"|STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVPlayBlurayOnArrival|InvokeProgID|[PRODUCTWITHVERSION].PlayBluray|STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVPlayBlurayOnArrival|InvokeVerb|Play|STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVPlayBlurayOnArrival|Provider|[PRODUCTNAME]|STRING|MODIFY",
      L"[AUTOPLAYKEY]EventHandlers\\PlayMusicFilesOnArrival|OVPlayMediaOnArrival||STRING|MODIFY",
      L"[AUTOPLAYKEY]EventHandlers\\ShowPicturesOnArrival|OVPlayMediaOnArrival||STRING|MODIFY",
      L"[AUTOPLAYKEY]EventHandlers\\PlayVideoFilesOnArrival|OVPlayMediaOnArrival||STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVPlayMediaOnArrival|Action|Play Media|STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVPlayMediaOnArrival|DefaultIcon|\"[CUSTOMART]fileimage.ico\"|STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVPlayMediaOnArrival|InvokeProgID|[PRODUCTWITHVERSION].PlayMedia|STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVPlayMediaOnArrival|InvokeVerb|Play|STRING|MODIFY",
      L"[AUTOPLAYKEY]Handlers\\OVPlayMediaOnArrival|Provider|[PRODUCTNAME]|STRING|MODIFY",
      L"HKEY_CLASSES_ROOT",
      L"[PRODUCTWITHVERSION].BurnCD\\DefaultIcon|Default|\"[EXEPATH]\",1|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].BurnCD\\shell\\Burn\\command|Default|\"[LAUNCHERPATH]\" /Burn \"%L\"|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].Rip\\DefaultIcon|Default|\"[EXEPATH]\",1|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].Rip\\shell\\Start\\command|Default|\"[LAUNCHERPATH]\" /Rip \"%L\"|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].PlayAudioCD\\DefaultIcon|Default|\"[EXEPATH]\",1|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].PlayAudioCD\\shell\\Play\\command|Default|\"[LAUNCHERPATH]\" /AudioCD \"%L\"|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].PlayDVDVideo\\DefaultIcon|Default|\"[EXEPATH]\",1|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].PlayDVDVideo\\shell\\Play\\command|Default|\"[LAUNCHERPATH]\" /DVDVideo \"%L\"|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].PlayBluray\\DefaultIcon|Default|\"[EXEPATH]\",1|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].PlayBluray\\shell\\Play\\command|Default|\"[LAUNCHERPATH]\" /Bluray \"%L\"|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].Start\\DefaultIcon|Default|\"[EXEPATH]\",1|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].Start\\shell\\Start\\command|Default|\"[LAUNCHERPATH]\" /Start|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].PlayMedia\\DefaultIcon|Default|\"[EXEPATH]\",1|STRING|MODIFY",
      L"[PRODUCTWITHVERSION].PlayMedia\\shell\\Start\\command|Default|\"[LAUNCHERPATH]\" /Play \"%L\"|STRING|MODIFY",
      L"HKEY_CURRENT_USER",
      L"SOFTWARE\\Microsoft\\Keyboard\\Native Media Players\\[PRODUCTNAME]|AppName|[PRODUCTNAME]|STRING|MODIFY",
      L"SOFTWARE\\Microsoft\\Keyboard\\Native Media Players\\[PRODUCTNAME]|ExePath|[EXEPATH]|STRING|MODIFY",
  };
  OVAssociationContext context(L"");
  const OVStringArray script = context.BuildBuiltInScript();
  std::vector<std::wstring> got;
  for (int i = 0; i < script.GetCount(); ++i) got.push_back(Wide(script[i]));
  // This has to stop the test on a mismatch, because the loop below indexes both lists by the
  // length of the expected one and would read past the end of a shorter script.
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "line " << i;
}

// Carries the built script through to the registry and reads a selection of entries back with the
// test product's names filled in: "[PRODUCTWITHVERSION].File" becomes "QuaveraTestPlayer.7.File".
// It covers what the comparison of raw lines cannot show, namely that the macros get values which
// are accepted in the fields they stand in. A refused value would drop its line without an error,
// and the entry would be missing here.
TEST_F(OVRegistryScriptRun, BuiltInScript_WritesTheProductsEntriesWithQuotedCommands) {
  OVAssociationContext context(L"");
  const OVStringArray script = context.BuildBuiltInScript();
  // The index counts from the root line at 0; the six lines of the File ProgID take 1 to 6, and
  // the application entry follows at 7. Lines added before it in the builder shift this number.
  EXPECT_EQ(script.Find(L"Applications\\[LAUNCHERNAME]|Default|[PRODUCTNAME] file|STRING|MODIFY"), 7);
  context.RunRegistryScript(script);

  // The quotes around the launcher's path keep a path with spaces together as one program name,
  // and those around %L do the same for the file the shell puts in its place. Several commands in
  // the table share this text.
  const std::wstring play = std::wstring(L"\"") + kLauncher + L"\" /Play \"%L\"";
  const std::wstring art = folder_ + L"Data\\Default Art\\fileimage.ico";
  const std::wstring program = folder_ + L"QuaveraPlayer.exe";
  struct Expected {
    HKEY root;
    std::wstring key;
    // Null stands for the key's unnamed value, which the script writes as "Default".
    const wchar_t* value;
    std::wstring data;
  } expected[] = {
      {Classes(), L"QuaveraTestPlayer.7.File", nullptr, L"Quavera Test Player file"},
      {Classes(), L"QuaveraTestPlayer.7.File\\shell", nullptr, L"Play"},
      {Classes(), L"QuaveraTestPlayer.7.File\\shell\\open\\command", nullptr, play},
      {Classes(), L"QuaveraTestPlayer.7.File\\shell\\Play", nullptr, L"&Play in Quavera Test Player"},
      {Classes(), L"QuaveraTestPlayer.7.File\\DefaultIcon", nullptr, L"\"" + art + L"\""},
      {Classes(), L"Applications\\QLaunch.exe\\shell\\Play\\command", nullptr, play},
      {Classes(), L"QuaveraTestPlayer.7.Pack\\shell\\open\\command", nullptr,
       L"\"" + folder_ + L"Kitloader.exe\" /Install \"%L\""},
      {Classes(), L"QuaveraTestPlayer.7.Pack\\DefaultIcon", nullptr, L"\"" + folder_ + L"Kitloader.exe\",1"},
      {Classes(), L"QuaveraTestPlayer.7.Playlist", L"Content Type", L"application/x-auralith-mpl"},
      {Classes(), L"QuaveraTestPlayer.7.Subscribe\\shell\\open\\command", nullptr,
       std::wstring(L"\"") + kLauncher + L"\" /Subscribe \"%L\""},
      {Classes(), L"QuaveraTestPlayer.7.Mime\\shell\\open\\command", nullptr,
       std::wstring(L"\"") + kLauncher + L"\" /Mime \"%L\""},
      {Classes(), L"MIME\\Database\\Content Type\\application/podcast+xml", L"Extension", L".podcast"},
      {Classes(), L".mpl", nullptr, L"QuaveraTestPlayer.7.Playlist"},
      {Classes(), L".qzs", nullptr, L"QuaveraTestPlayer.7.Pack"},
      {Classes(), L"Mime\\Database\\Content Type\\application/x-auralith-qza", L"Extension", L".qza"},
      {User(), L"Software\\Netscape\\Netscape Navigator\\User Trusted External Applications", kLauncher, L"Yes"},
      {Machine(), std::wstring(kAutoplay) + L"CancelAutoplay\\CLSID", L"084A52CD-F18B-449C-95B1-E50F5D0AB102", L""},
      {Machine(), std::wstring(kAutoplay) + L"Handlers\\OVMTPHandler", L"InitCmdLine", L"\"" + program + L"\""},
      {Machine(), std::wstring(kAutoplay) + L"Handlers\\OVMTPHandler", L"Action",
       L"Synchronize media files to this device"},
      {Machine(), std::wstring(kAutoplay) + L"Handlers\\OVRipCDOnArrival", L"InvokeProgID",
       L"QuaveraTestPlayer.7.Rip"},
      {Machine(), std::wstring(kAutoplay) + L"Handlers\\OVPlayMediaOnArrival", L"Provider", L"Quavera Test Player"},
      {Machine(), std::wstring(kAutoplay) + L"EventHandlers\\PlayBluRayOnArrival", L"OVPlayBlurayOnArrival", L""},
      {Classes(), L"QuaveraTestPlayer.7.BurnCD\\DefaultIcon", nullptr, L"\"" + program + L"\",1"},
      {Classes(), L"QuaveraTestPlayer.7.Start\\shell\\Start\\command", nullptr,
       std::wstring(L"\"") + kLauncher + L"\" /Start"},
      {Classes(), L"QuaveraTestPlayer.7.PlayMedia\\shell\\Start\\command", nullptr, play},
      {User(), L"SOFTWARE\\Microsoft\\Keyboard\\Native Media Players\\Quavera Test Player", L"ExePath", program},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(ovmodtest::Narrow(e.key) + " " + ovmodtest::Narrow(e.value != nullptr ? e.value : L"(default)"));
    EXPECT_EQ(ReadString(e.root, e.key, e.value), e.data);
  }
  // Listing the whole key shows that these three values are there and no others, which reading
  // them one by one would not. The two flags come back as numbers, so their DWORD type was kept.
  EXPECT_EQ(ValuesOf(Classes(), L"QuaveraTestPlayer.7.Mime"),
            (Values{L"=QuaveraTestPlayer.7.Mime", L"BrowserFlags=#8", L"EditFlags=#65536"}));
  // Two handlers share this event. Each adds a value named after itself with empty data, so the
  // second line adds to the first and does not replace it.
  EXPECT_EQ(ValuesOf(Machine(), std::wstring(kAutoplay) + L"EventHandlers\\PlayCDAudioOnArrival"),
            (Values{L"OVCDAudioOnArrival=", L"OVRipCDOnArrival="}));
}

// The action ProgIDs of the AutoPlay handlers, after the prefix.
constexpr const wchar_t* kActionProgIDs[] = {L"BurnCD",     L"Rip",   L"PlayAudioCD", L"PlayDVDVideo",
                                             L"PlayBluray", L"Start", L"PlayMedia"};
// The AutoPlay handlers of the script.
constexpr const wchar_t* kHandlers[] = {L"OVMTPHandler",        L"OVBurnCDOnArrival",  L"OVCDAudioOnArrival",
                                        L"OVRipCDOnArrival",    L"OVPlayDVDOnArrival", L"OVPlayBlurayOnArrival",
                                        L"OVPlayMediaOnArrival"};
// The media-key registration of the test product.
constexpr wchar_t kMediaPlayer[] = L"SOFTWARE\\Microsoft\\Keyboard\\Native Media Players\\Quavera Test Player";

// Without a launcher the program opens no media file, no playlist, no feed and
// nothing AutoPlay or the keyboard's Media key offers: the media types', the
// playlists' and the feeds' ProgIDs with ".mpl" naming the playlists', the launcher's
// application entry, the AutoPlay handlers, their action ProgIDs and the media-key
// registration are left out, and the other commands start the program.
TEST_F(OVRegistryScriptRun, BuiltInScript_WithoutALauncherLeavesOutWhatOnlyTheLauncherOpens) {
  // The product loses its launcher before the context is made, so the context, the script it
  // builds and the run that follows all belong to a product without one.
  Install(false);
  OVAssociationContext context(L"");
  const OVStringArray script = context.BuildBuiltInScript();
  std::vector<std::wstring> launchers;
  for (int i = 0; i < script.GetCount(); ++i) {
    // The extension is searched for as ".mpl|Default" because the MIME type's line, which holds
    // ".mpl" as its data, stays in the script without a launcher. The root line HKEY_LOCAL_MACHINE
    // is on the list as well: the AutoPlay entries are the only ones below it, so it goes with
    // them.
    for (const wchar_t* part :
         {L"Applications\\[LAUNCHERNAME]", L"[PRODUCTWITHVERSION].File", L"[PRODUCTWITHVERSION].Playlist",
          L"[PRODUCTWITHVERSION].Subscribe", L".mpl|Default", L"[AUTOPLAYKEY]", L"HKEY_LOCAL_MACHINE",
          L"Native Media Players"}) {
      // The lines are collected and compared once, so a failure prints them together. A line that
      // holds two of the parts is listed twice, as the ".mpl" line would be, since it also names
      // the Playlist ProgID.
      if (script[i].Find(part) >= 0) launchers.push_back(Wide(script[i]));
    }
  }
  EXPECT_EQ(launchers, std::vector<std::wstring>{});
  context.RunRegistryScript(script);
  EXPECT_FALSE(KeyExists(Classes(), L"Applications"));
  EXPECT_FALSE(KeyExists(Classes(), L".mpl"));
  for (const wchar_t* progId : {L"File", L"Playlist", L"Subscribe"}) {
    EXPECT_FALSE(KeyExists(Classes(), std::wstring(L"QuaveraTestPlayer.7.") + progId)) << ovmodtest::Narrow(progId);
  }
  for (const wchar_t* progId : kActionProgIDs) {
    EXPECT_FALSE(KeyExists(Classes(), std::wstring(L"QuaveraTestPlayer.7.") + progId)) << ovmodtest::Narrow(progId);
  }
  // The check can be as wide as the whole "Software" key, because the script for this product
  // writes nothing below the machine's root. The one for the user's root has to be narrower, since
  // the trusted application entry still goes below "Software" there.
  EXPECT_FALSE(KeyExists(Machine(), L"Software")) << "no AutoPlay entry";
  EXPECT_FALSE(KeyExists(User(), L"SOFTWARE\\Microsoft\\Keyboard")) << "no media-key entry";
  // Every command the script writes starts the program itself, by its full quoted path.
  const std::wstring program = folder_ + L"QuaveraPlayer.exe";
  // The Mime command is written with [LAUNCHERPATH], which stands for the program when the product
  // has no launcher. The Pack command names Kitloader.exe in the install folder and is the same
  // for both kinds of product.
  struct Expected {
    const wchar_t* key;
    std::wstring data;
  } expected[] = {
      {L"QuaveraTestPlayer.7.Mime\\shell\\open\\command", L"\"" + program + L"\" /Mime \"%L\""},
      {L"QuaveraTestPlayer.7.Pack\\shell\\open\\command", L"\"" + folder_ + L"Kitloader.exe\" /Install \"%L\""},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(ovmodtest::Narrow(e.key));
    EXPECT_EQ(ReadString(Classes(), e.key, nullptr), e.data);
  }
  const wchar_t* trusted = L"Software\\Netscape\\Netscape Navigator\\User Trusted External Applications";
  EXPECT_EQ(ReadString(User(), trusted, program.c_str()), L"Yes") << "the value is named after the program";
  // "(none)" is what the test expects for a value that is not there. If [LAUNCHERPATH] expanded to
  // nothing, the value's name would be empty, and the registry takes an empty name for the unnamed
  // value: "Yes" would then turn up here and not under the program's path.
  EXPECT_EQ(ReadString(User(), trusted, nullptr), L"(none)") << "the key's unnamed value is left alone";
}

// What an earlier installation wrote that only a launcher opens (the whole script with
// its commands naming the program, as a version that knew no better wrote it) goes
// when the script of a product without a launcher runs, ".mpl" given back where it
// names the playlists' ProgID of the product; a handler of the same name
// that another product holds stays, with the events naming it, as do another
// program's values in the same events and a media-key registration of the same name
// that starts another program.
TEST_F(OVRegistryScriptRun, BuiltInScript_WithoutALauncherTakesAwayWhatOnlyTheLauncherOpens) {
  // This has to be built before the launcher is taken away. Afterwards the builder leaves out the
  // very lines whose removal is tested, and there would be nothing to put in place.
  const OVStringArray earlier = OVAssociationContext(L"").BuildBuiltInScript();
  Install(false);
  const std::wstring autoplay = kAutoplay;
  {
    OVAssociationContext context(L"");
    // The old lines are run by a context of the product without a launcher, so [LAUNCHERPATH] in
    // them expands to the program. The interpreter applies what it is given and does not ask
    // whether the product opens media files; that choice is made in the builder.
    context.RunRegistryScript(earlier);
    // These four checks confirm the starting state: an AutoPlay handler, an action ProgID, the
    // extension and the media key. Without them the later checks that entries are gone would also
    // pass if the earlier script had written nothing.
    ASSERT_EQ(ReadString(Machine(), autoplay + L"Handlers\\OVMTPHandler", L"InitCmdLine"),
              L"\"" + folder_ + L"QuaveraPlayer.exe\"");
    ASSERT_TRUE(KeyExists(Classes(), L"QuaveraTestPlayer.7.PlayAudioCD"));
    ASSERT_EQ(ReadString(Classes(), L".mpl", nullptr), L"QuaveraTestPlayer.7.Playlist");
    ASSERT_EQ(ReadString(User(), kMediaPlayer, L"ExePath"), folder_ + L"QuaveraPlayer.exe");
  }
  // The handler keeps its name and its other values; only the ProgID it invokes now belongs to
  // another product. Since it is expected to stay, its owner has to be told from that ProgID and
  // not from the handler's name. This must follow the earlier script, which would write the
  // product's own ProgID back.
  WriteString(Machine(), autoplay + L"Handlers\\OVPlayDVDOnArrival", L"InvokeProgID", L"OtherPlayer.2.PlayDVDVideo");
  // An event is a key that several products share, each with a value of its own, so the clean-up
  // has to take single values out of it and may not delete the whole key.
  WriteString(Machine(), autoplay + L"EventHandlers\\PlayCDAudioOnArrival", L"OtherPlayerCD", L"");
  WriteString(Machine(), autoplay + L"Handlers\\OtherPlayerCD", L"InvokeProgID", L"OtherPlayer.2.PlayAudioCD");

  // The script run here no longer holds the launcher's lines, but leaving a line out does not
  // remove what an earlier run wrote. That is done by RemoveLauncherEntries, which
  // RunBuiltInScript calls after the script when the product opens no media files.
  OVAssociationContext(L"").RunBuiltInScript();
  for (const wchar_t* progId : {L"File", L"Playlist", L"Subscribe"}) {
    EXPECT_FALSE(KeyExists(Classes(), std::wstring(L"QuaveraTestPlayer.7.") + progId)) << ovmodtest::Narrow(progId);
  }
  for (const wchar_t* progId : kActionProgIDs) {
    EXPECT_FALSE(KeyExists(Classes(), std::wstring(L"QuaveraTestPlayer.7.") + progId)) << ovmodtest::Narrow(progId);
  }
  for (const wchar_t* handler : kHandlers) {
    // One comparison serves both outcomes: the right side is true for the DVD handler alone, which
    // must still exist, and false for the other six, which must be gone.
    EXPECT_EQ(KeyExists(Machine(), autoplay + L"Handlers\\" + handler), std::wstring(handler) == L"OVPlayDVDOnArrival")
        << ovmodtest::Narrow(handler);
  }
  // The audio CD event held three values before the run. The two named after the product's play
  // and rip handlers go, and the other player's stays. The DVD event keeps its value because the
  // handler it names was kept; without the value, that handler would no longer be offered for the
  // event.
  struct Event {
    const wchar_t* key;
    Values values;
  } const events[] = {
      {L"EventHandlers\\PlayCDAudioOnArrival", {L"OtherPlayerCD="}},
      {L"EventHandlers\\PlayDVDMovieOnArrival", {L"OVPlayDVDOnArrival="}},
      {L"EventHandlers\\MTPMediaPlayerArrival", {}},
      {L"EventHandlers\\HandleCDBurningOnArrival", {}},
      {L"EventHandlers\\PlayBluRayOnArrival", {}},
      {L"EventHandlers\\PlayMusicFilesOnArrival", {}},
      {L"EventHandlers\\ShowPicturesOnArrival", {}},
      {L"EventHandlers\\PlayVideoFilesOnArrival", {}},
  };
  for (const Event& event : events) {
    EXPECT_EQ(ValuesOf(Machine(), autoplay + event.key), event.values) << ovmodtest::Narrow(event.key);
  }
  // The other player's handler has a name the script does not use, so it must be left alone along
  // with the event value that names it.
  EXPECT_TRUE(KeyExists(Machine(), autoplay + L"Handlers\\OtherPlayerCD"));
  // What the program opens stays.
  for (const wchar_t* progId : {L"Pack", L"Mime"}) {
    EXPECT_TRUE(KeyExists(Classes(), std::wstring(L"QuaveraTestPlayer.7.") + progId)) << ovmodtest::Narrow(progId);
  }
  // The script gives ".qza" no ProgID; it only names it as the extension of a MIME type. This
  // value therefore comes from the registration steps that RunBuiltInScript takes after the script
  // and the clean-up, and it shows that they still run for a product without a launcher.
  EXPECT_EQ(ReadString(Classes(), L".qza", nullptr), L"QuaveraTestPlayer.7.Mime");

  // ".mpl" names no playlist ProgID of ours any more; another program's stays.
  EXPECT_EQ(ReadString(Classes(), L".mpl", nullptr), L"(none)");
  // The extension is set by hand and the built-in script run again for each name. The two names
  // differ in their prefix and both end in ".Playlist", so a test of the ending alone would take
  // the other player's away as well.
  struct Playlist {
    std::wstring progId;
    bool stays;
  } const playlists[] = {
      {L"QuaveraTestPlayer.7.Playlist", false},
      {L"OtherPlayer.2.Playlist", true},
  };
  for (const Playlist& playlist : playlists) {
    SCOPED_TRACE(ovmodtest::Narrow(playlist.progId));
    // By now the product's Playlist ProgID has been removed, so the first pass also shows that
    // ".mpl" is given back when the key it names no longer exists. Running the clean-up a second
    // time has to work just like the first.
    WriteString(Classes(), L".mpl", nullptr, playlist.progId);
    OVAssociationContext(L"").RunBuiltInScript();
    EXPECT_EQ(ReadString(Classes(), L".mpl", nullptr), playlist.stays ? playlist.progId : L"(none)");
  }

  // The media-key registration is named after the product only: it goes where it starts
  // this program (a path differing in case names the same file), not another.
  EXPECT_FALSE(KeyExists(User(), kMediaPlayer));
  std::wstring shouted = folder_ + L"QuaveraPlayer.exe";
  for (wchar_t& c : shouted) c = towupper(c);
  // The second path ends in the same file name but lies in another folder, so comparing the file
  // names would not be enough to tell the two programs apart.
  struct MediaKey {
    std::wstring exePath;
    bool stays;
  } const mediaKeys[] = {
      {shouted, false},
      {L"C:\\Program Files\\Other Player\\QuaveraPlayer.exe", true},
  };
  for (const MediaKey& mediaKey : mediaKeys) {
    SCOPED_TRACE(ovmodtest::Narrow(mediaKey.exePath));
    // Both values are written again in each pass, because the run before may have removed the key.
    // AppName is the same in both cases, which leaves the path as the one difference that can
    // decide whether the entry stays.
    WriteString(User(), kMediaPlayer, L"AppName", L"Quavera Test Player");
    WriteString(User(), kMediaPlayer, L"ExePath", mediaKey.exePath);
    OVAssociationContext(L"").RunBuiltInScript();
    EXPECT_EQ(ReadString(User(), kMediaPlayer, L"ExePath"), mediaKey.stays ? mediaKey.exePath : L"(none)");
  }
}

// The class that may cancel AutoPlay is written with the handlers and named alike by
// every product built on this code: it goes with the last of the handlers, and stays
// while another product's handler of one of the same names remains.
TEST_F(OVRegistryScriptRun, BuiltInScript_WithoutALauncherTakesAwayTheCancelAutoplayClassWithTheLastHandler) {
  // As in the test before, the full script is built while the product has its launcher, and it is
  // reused in each case below to put the entries in place again.
  const OVStringArray earlier = OVAssociationContext(L"").BuildBuiltInScript();
  Install(false);
  const std::wstring autoplay = kAutoplay;
  const std::wstring cancel = autoplay + L"CancelAutoplay\\CLSID";
  const wchar_t* clsid = L"084A52CD-F18B-449C-95B1-E50F5D0AB102";
  struct Case {
    const wchar_t* otherProductsHandler;  // null: every handler is the product's
    bool stays;
  } const cases[] = {
      {nullptr, false},
      {L"OVPlayDVDOnArrival", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.otherProductsHandler != nullptr ? ovmodtest::Narrow(c.otherProductsHandler) : "none");
    // Running the whole script again gives each case the same start: its lines use MODIFY, which
    // overwrites, so the handlers invoke the product's own ProgIDs again whatever the case before
    // left behind.
    OVAssociationContext(L"").RunRegistryScript(earlier);
    // The class id is the value's name and its data is empty. An empty result therefore means that
    // the value is there, and "(none)" that it is not; the check at the end of the loop rests on
    // the same difference.
    ASSERT_EQ(ReadString(Machine(), cancel, clsid), L"");
    if (c.otherProductsHandler != nullptr) {
      // Written after the earlier script, which would otherwise set the ProgID back to the
      // product's own. One handler with another owner is enough to keep the class.
      WriteString(Machine(), autoplay + L"Handlers\\" + c.otherProductsHandler, L"InvokeProgID",
                  L"OtherPlayer.2.PlayDVDVideo");
    }
    OVAssociationContext(L"").RunBuiltInScript();
    EXPECT_EQ(ReadString(Machine(), cancel, clsid), c.stays ? L"" : L"(none)");
  }
}

TEST_F(OVRegistryScriptRun, BuiltInScript_ActionTextsAreTranslatedButNeverSplitALine) {
  // The switch must be set before the modules are unloaded. In the other order, a translator
  // started in between would have read the old setting and would give back plain English.
  SetEnvironmentVariableW(L"OV_TRANSLATOR_AUTOMATION", L"1");
  GetModuleLoader().UnloadAll(false);  // the translator reads the switch when it starts
  {
    // Building and running both happen while the switch is on, though it is the building that
    // matters, as the action texts are translated there. The block ends the context before the
    // modules are unloaded again.
    OVAssociationContext context(L"");
    context.RunRegistryScript(context.BuildBuiltInScript());
  }
  // Passing null deletes the variable. The second unload comes after it, so that a later test in
  // this process starts a translator without the switch and gets the English texts that the line
  // by line comparison expects.
  SetEnvironmentVariableW(L"OV_TRANSLATOR_AUTOMATION", nullptr);
  GetModuleLoader().UnloadAll(false);
  // The translated text holds no '|' and no control character, so it goes into the line in place
  // of the English one. During expansion neither of its two opening brackets starts a macro, so
  // each is copied as it is, and the rest follows as plain text.
  EXPECT_EQ(ReadString(Machine(), std::wstring(kAutoplay) + L"Handlers\\OVPlayDVDOnArrival", L"Action"),
            L"[[Play DVD Video]]")
      << "the translator's text, brackets and all, stays one field";
}

}  // namespace
