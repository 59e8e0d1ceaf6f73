// The association context on this process's redirected registry roots: its names, the
// values it keeps backups of, and the round trips of claiming and giving back
// extensions, MIME types, URL protocols and disc play verbs.

#include "shell/associations/OVAssociationContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/associations/OVShellTestSupport.h"
#include "testing/OVTestStrings.h"

using ovshelltest::KeyExists;
using ovshelltest::kLauncher;
using ovshelltest::ReadString;
using ovshelltest::ValuesOf;
using ovshelltest::WriteString;
using ovtest::Wide;

namespace {

using Values = std::vector<std::wstring>;

// Expected names below spell this prefix out in full instead of building on the constant, so a
// change to the test product's name or ProgID version has to be carried into those literals as
// well.
constexpr wchar_t kPrefix[] = L"QuaveraTestPlayer.7";
// Ends in a backslash, so an extension with its point can be appended directly: ".mp3" gives
// "...\\FileExts\\.mp3". The tests look it up under the user root, where Explorer keeps the user's
// own choice for a type.
constexpr wchar_t kFileExts[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";

// The slash inside a type such as "audio/mpeg" does not split the path. Registry paths are
// separated by backslashes alone, so the whole type is the name of one key.
std::wstring Mime(const std::wstring& type) { return L"Mime\\Database\\Content Type\\" + type; }

// Classes(), User() and Machine() hand out the scratch keys that stand behind the three predefined
// roots. The context writes through the predefined roots and the tests read through these handles.
class OVAssociationContextTypes : public ovshelltest::ShellTest {};

// The other tests rest on this one. A write through a predefined root has to be readable through
// the matching scratch key; without that, claims would land in the real registry of whoever runs
// the tests.
TEST_F(OVAssociationContextTypes, RedirectedRoots_LeadIntoThisProcessesScratchKeys) {
  {
    OVRegKey key(HKEY_CLASSES_ROOT, L".probe", true, KEY_ALL_ACCESS);
    ASSERT_TRUE(key.IsOpen());
    // A null value name means the key's default value, here and in the helper calls further down.
    key.SetString(nullptr, L"classes");
    OVRegKey user(HKEY_CURRENT_USER, L"Software\\Probe", true, KEY_ALL_ACCESS);
    user.SetString(nullptr, L"user");
    OVRegKey machine(HKEY_LOCAL_MACHINE, L"Software\\Probe", true, KEY_ALL_ACCESS);
    machine.SetString(nullptr, L"machine");
  }
  EXPECT_EQ(ReadString(Classes(), L".probe", nullptr), L"classes");
  EXPECT_EQ(ReadString(User(), L"Software\\Probe", nullptr), L"user");
  EXPECT_EQ(ReadString(Machine(), L"Software\\Probe", nullptr), L"machine");
}

TEST_F(OVAssociationContextTypes, Names_FromTheProductData) {
  OVAssociationContext context(L"caller");
  EXPECT_EQ(Wide(context.GetProgIDPrefix()), kPrefix) << "blanks removed, '.', the ProgID version";
  EXPECT_EQ(Wide(context.GetLauncherPath()), kLauncher);
  EXPECT_EQ(Wide(context.GetLauncherName()), L"QLaunch.exe");
  EXPECT_EQ(Wide(context.GetProgramPath()), folder_ + L"QuaveraPlayer.exe");
  EXPECT_EQ(Wide(context.GetProductExtension()), L".qza") << "a point is put in front";
  EXPECT_EQ(Wide(context.GetCommandTarget()), kLauncher);
  EXPECT_EQ(Wide(context.GetCallerText()), L"caller");
  EXPECT_FALSE(context.IsScriptPending());
  EXPECT_FALSE(context.IsNotifyPending());

  // The suffix follows the extension without regard to case, and anything not listed falls back to
  // ".File". This lookup adds no point: "mpl" gets ".File" where ".mpl" gets ".Playlist", so
  // callers must pass the point themselves.
  struct ProgIdCase {
    const wchar_t* extension;
    const wchar_t* suffix;
  } progIds[] = {
      {L".mpl", L".Playlist"},  {L".MPL", L".Playlist"},  {L".wsz", L".Pack"},      {L".rss", L".Subscribe"},
      {L".PODCAST", L".Subscribe"}, {L".xml", L".Subscribe"}, {L".qza", L".Mime"}, {L".QZA", L".Mime"},
      {L".mp3", L".File"},      {L"mpl", L".File"},       {L"", L".File"},
  };
  for (const ProgIdCase& c : progIds) {
    SCOPED_TRACE(ovmodtest::Narrow(c.extension));
    EXPECT_EQ(Wide(context.GetProgIDForExtension(c.extension)), std::wstring(kPrefix) + c.suffix);
  }

  // An own ProgID is the prefix in any case, a point, and one more part without points. The bare
  // prefix, another version number ("6" for "7") and a further ".x" at the end all fail, so types
  // of a neighbouring version are not taken for ours.
  struct OwnCase {
    const wchar_t* progId;
    bool own;
  } owns[] = {
      {L"QuaveraTestPlayer.7.File", true},  {L"quaveratestplayer.7.Anything", true}, {L"QuaveraTestPlayer.7", false},
      {L"QuaveraTestPlayer.6.File", false}, {L"Other.File", false},                  {L"", false},
      {L"QuaveraTestPlayer.7.File.x", false},
  };
  for (const OwnCase& c : owns) {
    SCOPED_TRACE(ovmodtest::Narrow(c.progId));
    EXPECT_EQ(context.IsOwnProgID(c.progId), c.own);
  }

  // The backup's name is the prefix, a point, the value's name without its blanks, and ".BAK". The
  // default value has no name of its own, so null and empty both become "Default".
  EXPECT_EQ(Wide(context.GetBackupValueName(L"Content Type")), L"QuaveraTestPlayer.7.ContentType.BAK");
  EXPECT_EQ(Wide(context.GetBackupValueName(nullptr)), L"QuaveraTestPlayer.7.Default.BAK");
  EXPECT_EQ(Wide(context.GetBackupValueName(L"")), L"QuaveraTestPlayer.7.Default.BAK");
}

TEST_F(OVAssociationContextTypes, Names_WithoutALauncherTheProgramIsTheCommandTarget) {
  // Sets the product up without its launcher before the context is built, so the context finds no
  // launcher path and falls back to the program for its commands.
  Install(false);
  OVAssociationContext context(L"");
  EXPECT_EQ(Wide(context.GetLauncherPath()), L"");
  EXPECT_EQ(Wide(context.GetCommandTarget()), folder_ + L"QuaveraPlayer.exe");
}

TEST_F(OVAssociationContextTypes, ValuesWithBackup_KeepTheForeignTextOnceAndRestoreIt) {
  OVAssociationContext context(L"");
  OVRegKey key(HKEY_CLASSES_ROOT, L"Values", true, KEY_ALL_ACCESS);
  key.SetString(L"Name", L"foreign");
  // A number, not a text, to show that the backup applies to text values: the claim below
  // overwrites it and keeps nothing of it.
  key.SetDWORD(L"Number", 5);

  // The last argument asks for a backup. The old text "foreign" moves to
  // "QuaveraTestPlayer.7.Name.BAK" before "ours" is written.
  context.SetValueWithBackup(key, L"Name", L"ours", true);
  context.SetValueWithBackup(key, L"Name", L"ours again", true);  // the first backup stays
  context.SetValueWithBackup(key, L"Number", L"text", true);       // no REG_SZ: no backup
  context.SetValueWithBackup(key, L"Fresh", L"new", true);         // nothing to keep
  context.SetValueWithBackup(key, L"Plain", L"x", false);
  // Lists are compared as "name=text" in the order of the names, so expected values must be
  // written in that order. A default value shows up with an empty name, as in "=text".
  EXPECT_EQ(ValuesOf(Classes(), L"Values"), (Values{L"Fresh=new", L"Name=ours again", L"Number=text", L"Plain=x",
                                                    L"QuaveraTestPlayer.7.Name.BAK=foreign"}));

  context.SetValueWithBackup(key, L"Same", L"v", false);
  context.SetValueWithBackup(key, L"Same", L"v", true);  // equal: nothing is written, no backup
  context.SetValueWithBackup(key, L"Plain", nullptr, true);  // deleted, its text kept
  // "(none)" is what the helper returns for a missing value, which keeps it apart from a value
  // that exists with an empty text.
  EXPECT_EQ(ReadString(Classes(), L"Values", L"QuaveraTestPlayer.7.Same.BAK"), L"(none)");
  EXPECT_EQ(ReadString(Classes(), L"Values", L"Plain"), L"(none)");
  EXPECT_EQ(ReadString(Classes(), L"Values", L"QuaveraTestPlayer.7.Plain.BAK"), L"x");

  // A backup decides first: its text goes back and the backup value is removed. The last argument
  // matters just when there is no backup, and says whether the current value is then deleted or
  // kept.
  context.RestoreValue(key, L"Name", true);
  context.RestoreValue(key, L"Plain", true);
  context.RestoreValue(key, L"Fresh", false);  // no backup, kept
  context.RestoreValue(key, L"Number", true);  // no backup, deleted
  // Both used backups are gone from the list. "Plain" exists again although it had been deleted,
  // because its backup alone was enough to recreate it.
  EXPECT_EQ(ValuesOf(Classes(), L"Values"), (Values{L"Fresh=new", L"Name=foreign", L"Plain=x", L"Same=v"}));

  // Backup values are recognised by the prefix in any case and the ending ".BAK". The second name
  // lacks the point after the prefix, which is the form the disc verbs use, and must go too;
  // "Other.BAK" belongs to someone else and stays.
  key.SetString(L"quaveratestplayer.7.Stray.BAK", L"a");
  key.SetString(L"QuaveraTestPlayer.7FileAssoc.BAK", L"b");
  key.SetString(L"Other.BAK", L"c");
  context.RemoveBackupValues(key);
  EXPECT_EQ(ValuesOf(Classes(), L"Values"), (Values{L"Fresh=new", L"Name=foreign", L"Other.BAK=c", L"Plain=x", L"Same=v"}));

  // A key object that was never opened. The three calls have to return quietly, since nothing here
  // checks a result beyond the test getting through them.
  OVRegKey closed;
  context.SetValueWithBackup(closed, L"Name", L"x", true);  // nothing without a key
  context.RestoreValue(closed, L"Name", true);
  context.RemoveBackupValues(closed);
}

TEST_F(OVAssociationContextTypes, RegisterExtension_ClaimsAForeignTypeAndGivesItBack) {
  WriteString(Classes(), L".mp3", nullptr, L"Foreign.mp3");
  WriteString(Classes(), L".mp3", L"PerceivedType", L"audio");
  WriteString(Classes(), L".mp3", L"Content Type", L"audio/mpeg");
  WriteString(User(), std::wstring(kFileExts) + L".mp3", L"Progid", L"Foreign.mp3");
  // The old extension differs from ".mp3" on purpose. An equal value would not be rewritten, and
  // so no backup would appear to check.
  WriteString(Classes(), Mime(L"audio/mpeg"), L"Extension", L".mpga");
  WriteString(Classes(), Mime(L"audio/mpeg"), L"CLSID", L"{cd3afa76-b84f-48f0-9393-7edc34128127}");
  {
    OVAssociationContext context(L"");
    // The name comes without a point and in capitals; the context puts the point in front and the
    // MIME entries still receive ".mp3". The empty last argument leaves the choice of the ProgID
    // to the extension, here ".File".
    EXPECT_TRUE(context.RegisterExtension(L"MP3", true, L""));
    EXPECT_TRUE(context.IsScriptPending());
    EXPECT_TRUE(context.IsNotifyPending());
  }
  // The context's end ran the built-in script too; the type's own keys are these.
  EXPECT_EQ(ValuesOf(Classes(), L".mp3"),
            (Values{L"=QuaveraTestPlayer.7.File", L"Content Type=", L"PerceivedType=",
                    L"QuaveraTestPlayer.7.ContentType.BAK=audio/mpeg", L"QuaveraTestPlayer.7.Default.BAK=Foreign.mp3",
                    L"QuaveraTestPlayer.7.PerceivedType.BAK=audio"}));
  // The Explorer choice has its own backup in the user's key, separate from the one in the class
  // key, because the two can hold different programs.
  EXPECT_EQ(ValuesOf(User(), std::wstring(kFileExts) + L".mp3"),
            (Values{L"Progid=QuaveraTestPlayer.7.File", L"QuaveraTestPlayer.7.Progid.BAK=Foreign.mp3"}));
  // The CLSID is taken out altogether and survives only as a backup, while Extension is replaced
  // by ours.
  EXPECT_EQ(ValuesOf(Classes(), Mime(L"audio/mpeg")),
            (Values{L"Extension=.mp3", L"QuaveraTestPlayer.7.CLSID.BAK={cd3afa76-b84f-48f0-9393-7edc34128127}",
                    L"QuaveraTestPlayer.7.Extension.BAK=.mpga"}));
  // This entry did not exist before the claim, so there was nothing to back up. That decides what
  // happens to it when the type is given back.
  EXPECT_EQ(ValuesOf(Classes(), Mime(L"audio/x-mpeg")), (Values{L"Extension=.mp3"}));

  // A new context without any memory of the claim. Giving back has to work from what the registry
  // holds, as it would in a later run of the program.
  OVAssociationContext context(L"");
  EXPECT_TRUE(context.IsFileTypeAssociated(L"mp3"));
  EXPECT_TRUE(context.RegisterExtension(L".mp3", false, L""));
  EXPECT_FALSE(context.IsScriptPending()) << "giving back runs no script";
  EXPECT_TRUE(context.IsNotifyPending());
  // All three old texts are back and their backups are used up, so the key looks as it did before
  // the claim.
  EXPECT_EQ(ValuesOf(Classes(), L".mp3"),
            (Values{L"=Foreign.mp3", L"Content Type=audio/mpeg", L"PerceivedType=audio"}));
  EXPECT_EQ(ValuesOf(User(), std::wstring(kFileExts) + L".mp3"), (Values{L"Progid=Foreign.mp3"}));
  EXPECT_EQ(ValuesOf(Classes(), Mime(L"audio/mpeg")),
            (Values{L"CLSID={cd3afa76-b84f-48f0-9393-7edc34128127}", L"Extension=.mpga"}));
  EXPECT_EQ(ValuesOf(Classes(), Mime(L"audio/x-mpeg")), (Values{L"Extension=.mp3"}))
      << "a MIME value without a backup is not deleted";
  // Both places that count, the class and the Explorer choice, name the foreign program again.
  EXPECT_FALSE(context.IsFileTypeAssociated(L".mp3"));
}

TEST_F(OVAssociationContextTypes, RegisterExtension_OwnTypeNeedsNoBackupAndAClaimAgainKeepsTheFirst) {
  OVAssociationContext context(L"");
  WriteString(Classes(), L".ape", nullptr, L"Foreign.ape");
  EXPECT_TRUE(context.RegisterExtension(L"ape", true, L""));
  // A ProgID given by the caller replaces the one chosen from the extension. If this second claim
  // made a backup, it would store our own ProgID over "Foreign.ape" and the foreign type could not
  // be restored.
  EXPECT_TRUE(context.RegisterExtension(L"ape", true, L"QuaveraTestPlayer.7.Custom"));
  EXPECT_EQ(ValuesOf(Classes(), L".ape"),
            (Values{L"=QuaveraTestPlayer.7.Custom", L"Content Type=", L"PerceivedType=",
                    L"QuaveraTestPlayer.7.Default.BAK=Foreign.ape"}))
      << "the second claim found its own ProgID and kept the first backup";
  EXPECT_FALSE(KeyExists(User(), std::wstring(kFileExts) + L".ape")) << "the Explorer choice is never created";
  // The ProgID is left empty although ".Custom" is registered. Giving back accepts any own ProgID
  // in the class, so the caller need not remember which one was claimed.
  context.RegisterExtension(L"ape", false, L"");
  EXPECT_EQ(ValuesOf(Classes(), L".ape"), (Values{L"=Foreign.ape"}));

  // The class already names us but has no backup, as after a claim on a type that belonged to
  // nobody.
  WriteString(Classes(), L".wav", nullptr, L"QuaveraTestPlayer.7.File");
  WriteString(Classes(), L".wav", L"PerceivedType", L"audio");
  EXPECT_TRUE(context.RegisterExtension(L".wav", true, L""));
  EXPECT_EQ(ValuesOf(Classes(), L".wav"), (Values{L"=QuaveraTestPlayer.7.File", L"Content Type=", L"PerceivedType="}))
      << "an own type keeps no backups";
  context.RegisterExtension(L".wav", false, L"");
  EXPECT_EQ(ValuesOf(Classes(), L".wav"), Values{}) << "without backups, giving back deletes the three values";
  // The values go, but the emptied key itself stays, unlike a URL protocol's key, which is
  // removed.
  EXPECT_TRUE(KeyExists(Classes(), L".wav"));

  context.RegisterExtension(L".never", false, L"");
  EXPECT_FALSE(KeyExists(Classes(), L".never")) << "giving back creates nothing";
}

TEST_F(OVAssociationContextTypes, RegisterExtension_GivingBackLeavesAnExplorerChoiceTakenSince) {
  // The three cases cover the states a choice can be in before a claim: foreign, missing, and
  // already ours. The foreign one alone leaves a backup behind.
  struct Case {
    const char* what;
    const wchar_t* before;  // the choice before the claim; null: the key holds none
    Values claimed;         // the choice's values after the claim
  };
  const Case cases[] = {
      {"with a backup", L"Foreign.ogg", {L"Progid=QuaveraTestPlayer.7.File", L"QuaveraTestPlayer.7.Progid.BAK=Foreign.ogg"}},
      {"without a backup", nullptr, {L"Progid=QuaveraTestPlayer.7.File"}},
      {"over its own choice", L"QuaveraTestPlayer.7.File", {L"Progid=QuaveraTestPlayer.7.File"}},
  };
  const std::wstring choice = std::wstring(kFileExts) + L".ogg";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one key, so each clears what the last one left. In the first round the key
    // does not exist yet, and the error that returns is of no interest.
    RegDeleteTreeW(User(), choice.c_str());
    if (c.before != nullptr) {
      WriteString(User(), choice, L"Progid", c.before);
    } else {
      // The key has to exist for this case, because a claim does not create an Explorer choice. An
      // unrelated value keeps the key there without a Progid in it.
      WriteString(User(), choice, L"Other", L"kept");
    }
    OVAssociationContext context(L"");
    ASSERT_TRUE(context.RegisterExtension(L"ogg", true, L""));
    Values claimed = c.claimed;
    // "Other" sorts before "Progid" and the backup's name, so it belongs at the front of the
    // expected list.
    if (c.before == nullptr) claimed.insert(claimed.begin(), L"Other=kept");
    EXPECT_EQ(ValuesOf(User(), choice), claimed);
    // Another program takes the type in Explorer; giving it back keeps that choice.
    WriteString(User(), choice, L"Progid", L"Newer.ogg");
    ASSERT_TRUE(context.RegisterExtension(L"ogg", false, L""));
    // The choice no longer names us, so "Foreign.ogg" is not put back over "Newer.ogg". The backup
    // is still removed, otherwise a later claim would find an outdated one.
    Values expected = {L"Progid=Newer.ogg"};
    if (c.before == nullptr) expected.insert(expected.begin(), L"Other=kept");
    EXPECT_EQ(ValuesOf(User(), choice), expected);
  }
}

TEST_F(OVAssociationContextTypes, RegisterExtension_RefusesEmptyDatAndNamesThatReachOtherKeys) {
  OVAssociationContext context(L"");
  // Empty names, a lone point, backslashes and control characters are refused. A backslash would
  // turn the extension into a path: "x\\shell\\open\\command" would reach a command key instead of
  // a file type. For ".dat" the result depends on the direction, false when claiming and true when
  // giving back.
  struct Case {
    const wchar_t* extension;
    bool set;
    bool result;
  } cases[] = {
      {L"", true, false},
      {L".", true, false},
      {L"dat", true, false},
      {L".DAT", false, true},
      {L"x\\shell\\open\\command", true, false},
      {L".x\\..\\y", true, false},
      {L"tab\tname", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.extension));
    EXPECT_EQ(context.RegisterExtension(c.extension, c.set, L""), c.result);
  }
  EXPECT_FALSE(KeyExists(Classes(), L".dat")) << "claiming .dat claims only its MIME types";
  EXPECT_FALSE(KeyExists(Classes(), L".x"));
  EXPECT_FALSE(KeyExists(Classes(), L"x"));
  // An empty path is the classes root itself. An extension that came out empty would have written
  // its ProgID there as the default value.
  EXPECT_EQ(ValuesOf(Classes(), L""), Values{}) << "nothing reached the root";
}

TEST_F(OVAssociationContextTypes, RegisterType_RoutesFeedsDiscsMimeTypesAndExtensions) {
  OVAssociationContext context(L"");
  // A feed type is claimed twice, as the extension ".RSS" and as the URL protocol "RSS". The
  // protocol's description keeps the caller's spelling.
  EXPECT_TRUE(context.RegisterType(L"RSS", true, L""));
  EXPECT_EQ(ReadString(Classes(), L".RSS", nullptr), L"QuaveraTestPlayer.7.Subscribe");
  EXPECT_EQ(ReadString(Classes(), L"RSS", nullptr), L"URL: RSS Protocol");
  EXPECT_EQ(ReadString(Classes(), L"RSS\\shell\\open\\command", nullptr),
            std::wstring(L"\"") + kLauncher + L"\" /Subscribe \"%L\"");

  EXPECT_TRUE(context.RegisterType(L"bluraydisc", true, L""));
  EXPECT_EQ(ReadString(Classes(), L".bluraydisc", nullptr), L"QuaveraTestPlayer.7.File") << "an extension";
  EXPECT_FALSE(KeyExists(Classes(), L"Bluray"));

  // A disc type leads to the play verb of a class with another name: "cdaudiodisc" is written
  // under "AudioCD".
  EXPECT_TRUE(context.RegisterType(L"cdaudiodisc", true, L""));
  EXPECT_EQ(ReadString(Classes(), L"AudioCD\\shell\\play\\command", nullptr),
            std::wstring(L"\"") + kLauncher + L"\" /AudioCD \"%L\"");

  // The slash marks it as a MIME type. No extension is passed, so the product's own is entered.
  EXPECT_TRUE(context.RegisterType(L"audio/x-test", true, L""));
  EXPECT_EQ(ReadString(Classes(), Mime(L"audio/x-test"), L"Extension"), L".qza") << "the product extension";

  // The result tells that the name was passed on, not that something was claimed, so callers
  // cannot read success from it. The missing key below is the real check.
  EXPECT_TRUE(context.RegisterType(L"evil\\path", true, L"")) << "routed, and refused where it went";
  EXPECT_FALSE(KeyExists(Classes(), L".evil"));
}

TEST_F(OVAssociationContextTypes, RegisterMimeType_WritesTheExtensionInLowerCase) {
  OVAssociationContext context(L"");
  // A MIME type needs text with a slash in it, and a backslash is refused because it would open a
  // key below the MIME database entry.
  EXPECT_FALSE(context.RegisterMimeType(L"", true, L""));
  EXPECT_FALSE(context.RegisterMimeType(L"noslash", true, L""));
  EXPECT_FALSE(context.RegisterMimeType(L"audio/x\\y", true, L""));
  EXPECT_TRUE(context.RegisterMimeType(L"audio/x-One", true, L".ONE"));
  EXPECT_EQ(ValuesOf(Classes(), Mime(L"audio/x-One")), (Values{L"Extension=.one"}));
  EXPECT_FALSE(context.IsNotifyPending()) << "MIME types alone touch no flag";
  // Giving back succeeds but changes nothing: there is no backup for this entry, and without one a
  // MIME value is kept.
  EXPECT_TRUE(context.RegisterMimeType(L"audio/x-One", false, L".ONE"));
  EXPECT_EQ(ValuesOf(Classes(), Mime(L"audio/x-One")), (Values{L"Extension=.one"}));
}

TEST_F(OVAssociationContextTypes, RegisterUrlProtocol_ClaimsGivesBackAndLeavesAChangedOneAlone) {
  OVAssociationContext context(L"");
  const std::wstring command = std::wstring(L"\"") + kLauncher + L"\" /Protocol \"%L\"";
  EXPECT_TRUE(context.RegisterUrlProtocol(L"quaveratest://Run", true, L"/Protocol"));
  // The empty "URL Protocol" value is needed: the shell takes a class key for a protocol by the
  // presence of that value, whatever its text.
  EXPECT_EQ(ValuesOf(Classes(), L"quaveratest"), (Values{L"=URL: quaveratest Protocol", L"URL Protocol="}));
  EXPECT_EQ(ValuesOf(Classes(), L"quaveratest\\shell\\open\\command"), (Values{L"=" + command}));
  EXPECT_TRUE(context.RegisterUrlProtocol(L"QUAVERATEST", true, L"/Protocol"));  // already ours: no backups
  // The description still has the small letters of the first claim, so the second call did not
  // write it again with "QUAVERATEST".
  EXPECT_EQ(ValuesOf(Classes(), L"quaveratest"), (Values{L"=URL: quaveratest Protocol", L"URL Protocol="}));
  EXPECT_TRUE(context.RegisterUrlProtocol(L"quaveratest", false, L"/Protocol"));
  EXPECT_FALSE(KeyExists(Classes(), L"quaveratest")) << "nothing left: the key goes";

  // A protocol of another program: kept in backups, put back.
  WriteString(Classes(), L"feed", nullptr, L"URL:Feed Protocol");
  WriteString(Classes(), L"feed", L"URL Protocol", L"");
  WriteString(Classes(), L"feed\\shell\\open\\command", nullptr, L"\"C:\\Other\\reader.exe\" \"%1\"");
  EXPECT_TRUE(context.RegisterUrlProtocol(L"feed", true, L"/Subscribe"));
  // The foreign description is kept in the protocol's key; the foreign command has to come back
  // too, which is checked after giving back.
  EXPECT_EQ(ReadString(Classes(), L"feed", L"QuaveraTestPlayer.7.Default.BAK"), L"URL:Feed Protocol");
  EXPECT_TRUE(context.RegisterUrlProtocol(L"feed", false, L"/Subscribe"));
  EXPECT_EQ(ValuesOf(Classes(), L"feed"), (Values{L"=URL:Feed Protocol", L"URL Protocol="}));
  EXPECT_EQ(ValuesOf(Classes(), L"feed\\shell\\open\\command"), (Values{L"=\"C:\\Other\\reader.exe\" \"%1\""}));

  // Changed by another program since it was claimed: left as it is.
  EXPECT_TRUE(context.RegisterUrlProtocol(L"podcast", true, L"/Subscribe"));
  WriteString(Classes(), L"podcast\\shell\\open\\command", nullptr, L"\"C:\\Other\\pod.exe\" \"%1\"");
  EXPECT_TRUE(context.RegisterUrlProtocol(L"podcast", false, L"/Subscribe"));
  // The command decides whose protocol it is. Since it no longer is ours, the description we wrote
  // stays as well, and the call still reports success.
  EXPECT_EQ(ReadString(Classes(), L"podcast\\shell\\open\\command", nullptr), L"\"C:\\Other\\pod.exe\" \"%1\"");
  EXPECT_EQ(ReadString(Classes(), L"podcast", nullptr), L"URL: podcast Protocol");

  // "://x" is empty once it is cut, and the two names with backslashes would reach other keys.
  for (const wchar_t* refused : {L"", L"://x", L"a\\b", L"evil\\shell\\open"}) {
    SCOPED_TRACE(ovmodtest::Narrow(refused));
    EXPECT_FALSE(context.RegisterUrlProtocol(refused, true, L"/Protocol"));
  }
  EXPECT_EQ(ValuesOf(Classes(), L""), Values{}) << "nothing reached the root";
  EXPECT_FALSE(KeyExists(Classes(), L"a"));
  EXPECT_FALSE(context.IsScriptPending()) << "protocols touch no flag";
}

TEST_F(OVAssociationContextTypes, RegisterDiscPlayer_KeepsOneBackupAndGivesBackOnlyItsOwnVerb) {
  OVAssociationContext context(L"");
  const std::wstring verb = L"DVD\\shell\\play\\command";
  const std::wstring ours = std::wstring(L"\"") + kLauncher + L"\" /DVDVideo \"%L\"";
  // Starts as true so that the false expected below must have been written by the call.
  bool result = true;
  // The second argument chooses the action: null asks, true claims, false gives back. The result
  // tells whether the verb was ours when the call began.
  EXPECT_TRUE(context.RegisterDiscPlayer(L"DVDVideoDisc", nullptr, &result));
  EXPECT_FALSE(result);
  EXPECT_FALSE(KeyExists(Classes(), L"DVD")) << "testing creates nothing";

  WriteString(Classes(), verb, nullptr, L"\"C:\\Other\\dvd.exe\" %1");
  // The call takes the action through a pointer, so the two values need variables whose addresses
  // can be passed.
  const bool set = true;
  const bool clear = false;
  EXPECT_TRUE(context.RegisterDiscPlayer(L"dvdvideodisc", &set, &result));
  EXPECT_FALSE(result) << "the verb was not ours before";
  // The disc backup's name has no point after the prefix, "QuaveraTestPlayer.7FileAssoc.BAK",
  // unlike the names GetBackupValueName builds.
  EXPECT_EQ(ValuesOf(Classes(), verb), (Values{L"=" + ours, L"QuaveraTestPlayer.7FileAssoc.BAK=\"C:\\Other\\dvd.exe\" %1"}));
  EXPECT_TRUE(context.IsScriptPending());
  EXPECT_TRUE(context.IsFileTypeAssociated(L"dvdvideodisc"));
  EXPECT_TRUE(context.RegisterDiscPlayer(L"dvdvideodisc", &set, &result));
  EXPECT_TRUE(result);
  // The second claim met our own command and must not store it, or the foreign player's command
  // would be lost.
  EXPECT_EQ(ReadString(Classes(), verb, L"QuaveraTestPlayer.7FileAssoc.BAK"), L"\"C:\\Other\\dvd.exe\" %1");

  EXPECT_TRUE(context.RegisterDiscPlayer(L"dvdvideodisc", &clear, nullptr));
  // The command is copied back from the backup, which is left in place, other than with extensions
  // and protocols, where restoring uses it up.
  EXPECT_EQ(ValuesOf(Classes(), verb),
            (Values{L"=\"C:\\Other\\dvd.exe\" %1", L"QuaveraTestPlayer.7FileAssoc.BAK=\"C:\\Other\\dvd.exe\" %1"}))
      << "the backup stays";

  // Taken by another program since: giving back leaves its command.
  EXPECT_TRUE(context.RegisterDiscPlayer(L"cdaudiodisc", &set, nullptr));
  WriteString(Classes(), L"AudioCD\\shell\\play\\command", nullptr, L"\"C:\\Other\\cd.exe\" %1");
  EXPECT_TRUE(context.RegisterDiscPlayer(L"cdaudiodisc", &clear, nullptr));
  // The verb is compared with our command before anything is put back. It differs here, so the
  // call succeeds without a write.
  EXPECT_EQ(ReadString(Classes(), L"AudioCD\\shell\\play\\command", nullptr), L"\"C:\\Other\\cd.exe\" %1");

  EXPECT_TRUE(context.RegisterDiscPlayer(L"bluraydisc", &set, nullptr));
  EXPECT_EQ(ReadString(Classes(), L"Bluray\\shell\\play\\command", nullptr),
            std::wstring(L"\"") + kLauncher + L"\" /Bluray \"%L\"");
  EXPECT_FALSE(context.RegisterDiscPlayer(L"hddvd", &set, &result));
  // The last call that filled the result left it true, so an unknown disc type does set it to
  // false and does not just return.
  EXPECT_FALSE(result);
}

// The type and text of a value as "type:text" ("(none)" when missing).
std::wstring TypedText(HKEY root, const std::wstring& path, const wchar_t* valueName) {
  // Opens for reading and without creating, so a check cannot bring the key it asks about into
  // being.
  OVRegKey key(root, path.c_str(), false, KEY_READ);
  DWORD type = 0;
  // Asks for the type alone, with no buffer. A value that is missing ends here, before its text is
  // read.
  if (key.QueryValue(valueName, &type, nullptr, nullptr) != ERROR_SUCCESS) return L"(none)";
  const OVString text = key.GetString(valueName, L"");
  return std::wstring(type == REG_EXPAND_SZ ? L"expand:" : type == REG_SZ ? L"sz:" : L"other:") +
         std::wstring(text.GetText(), static_cast<size_t>(text.GetLength()));
}

void WriteExpandString(HKEY root, const std::wstring& path, const wchar_t* valueName, const std::wstring& text) {
  OVRegKey key(root, path.c_str(), true, KEY_ALL_ACCESS);
  // The size is in bytes and counts the closing zero: the 23 characters of
  // "%SystemRoot%\\icon.dll,1" make 24 * 2 = 48. A failed assertion leaves this helper only; the
  // calling test goes on.
  ASSERT_EQ(key.SetValue(valueName, REG_EXPAND_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
}

TEST_F(OVAssociationContextTypes, ForeignExpandableCommands_AreKeptAndComeBackWithTheirType) {
  // Other programs often write their commands as REG_EXPAND_SZ ("%ProgramFiles%\...").
  // Claiming must keep such a command, and giving back must restore it as it was, with
  // its type (a REG_SZ copy would no longer expand) and without taking the other
  // program's keys beside it.
  OVAssociationContext context(L"");
  const std::wstring feedCommand = L"\"%ProgramFiles%\\Other\\reader.exe\" /url \"%1\"";
  WriteString(Classes(), L"feed", nullptr, L"URL:Feed Protocol");
  WriteString(Classes(), L"feed", L"URL Protocol", L"");
  WriteExpandString(Classes(), L"feed\\shell\\open\\command", nullptr, feedCommand);
  // A second key beside "command", which a claim does not write. Giving back must restore the
  // command's value without deleting the "open" branch, or this would go with it.
  WriteString(Classes(), L"feed\\shell\\open\\ddeexec", nullptr, L"[open(\"%1\")]");
  EXPECT_TRUE(context.RegisterType(L"feed", true, L""));
  EXPECT_EQ(ReadString(Classes(), L"feed\\shell\\open\\command", nullptr),
            std::wstring(L"\"") + kLauncher + L"\" /Subscribe \"%L\"");
  EXPECT_TRUE(context.RegisterType(L"feed", false, L""));
  // ReadString would show the same text for a plain copy, so the type is compared too. The
  // variable must also still be unexpanded in the text.
  EXPECT_EQ(TypedText(Classes(), L"feed\\shell\\open\\command", nullptr), L"expand:" + feedCommand);
  EXPECT_EQ(ReadString(Classes(), L"feed\\shell\\open\\ddeexec", nullptr), L"[open(\"%1\")]");
  EXPECT_EQ(ValuesOf(Classes(), L"feed"), (Values{L"=URL:Feed Protocol", L"URL Protocol="}));

  const std::wstring verb = L"DVD\\shell\\play\\command";
  const std::wstring dvdCommand = L"\"%ProgramFiles%\\Windows Media Player\\wmplayer.exe\" /device:DVD \"%L\"";
  WriteExpandString(Classes(), verb, nullptr, dvdCommand);
  const bool set = true;
  const bool clear = false;
  EXPECT_TRUE(context.RegisterDiscPlayer(L"dvdvideodisc", &set, nullptr));
  EXPECT_TRUE(context.RegisterDiscPlayer(L"dvdvideodisc", &clear, nullptr));
  EXPECT_EQ(TypedText(Classes(), verb, nullptr), L"expand:" + dvdCommand);

  // A value kept through SetValueWithBackup comes back with its type too.
  OVRegKey key(HKEY_CLASSES_ROOT, L"Values", true, KEY_ALL_ACCESS);
  // Written through a second handle to the key opened above; both lead to the same scratch key, so
  // the context sees the new value through its own.
  WriteExpandString(Classes(), L"Values", L"Icon", L"%SystemRoot%\\icon.dll,1");
  context.SetValueWithBackup(key, L"Icon", L"ours", true);
  // Our text replaces the expandable one as a plain REG_SZ, so the old type has to be remembered
  // with the backup to be restored.
  EXPECT_EQ(TypedText(Classes(), L"Values", L"Icon"), L"sz:ours");
  context.RestoreValue(key, L"Icon", true);
  EXPECT_EQ(TypedText(Classes(), L"Values", L"Icon"), L"expand:%SystemRoot%\\icon.dll,1");
}

TEST_F(OVAssociationContextTypes, RegisterDiscPlayer_WithoutALauncherDoesNothing) {
  Install(false);
  OVAssociationContext context(L"");
  const bool set = true;
  bool result = true;
  EXPECT_FALSE(context.RegisterDiscPlayer(L"cdaudiodisc", &set, &result));
  // The result was true before the call, so the refusal has cleared it.
  EXPECT_FALSE(result);
  EXPECT_FALSE(context.IsFileTypeAssociated(L"cdaudiodisc"));
  EXPECT_FALSE(KeyExists(Classes(), L"AudioCD"));
  EXPECT_FALSE(context.IsNotifyPending());
}

// A product without a launcher opens no media file: it claims no media type, playlist
// or feed (nothing is written, not even their MIME types or a feed's protocol), while
// its own extension, packages, MIME types and protocols name the program; a type an
// earlier installation with a launcher claimed is still given back.
TEST_F(OVAssociationContextTypes, WithoutALauncher_ClaimsOnlyTheTypesTheProgramOpens) {
  Install(false);
  WriteString(Classes(), L".ape", nullptr, L"QuaveraTestPlayer.7.File");
  OVAssociationContext context(L"");
  EXPECT_FALSE(context.OpensMediaFiles());
  struct Case {
    const wchar_t* extension;
    const wchar_t* progId;  // null: not claimed
  } const cases[] = {
      {L".mp3", nullptr},  {L"MP3", nullptr},       {L".m3u", nullptr},
      {L".mpl", nullptr},  {L".rss", nullptr},      {L".qza", L"QuaveraTestPlayer.7.Mime"},
      {L".wsz", L"QuaveraTestPlayer.7.Pack"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.extension));
    // The question and the claim have to agree for each case, so that a caller can offer exactly
    // the types that can be claimed.
    EXPECT_EQ(context.CanClaimExtension(c.extension), c.progId != nullptr);
    EXPECT_EQ(context.RegisterExtension(c.extension, true, L""), c.progId != nullptr);
    std::wstring key = c.extension;
    // Builds the key's name as the context does, by adding a missing point: "MP3" is looked up as
    // ".MP3", which the registry treats as equal to ".mp3".
    if (key[0] != L'.') key = L"." + key;
    EXPECT_EQ(ReadString(Classes(), key, nullptr), c.progId != nullptr ? c.progId : L"(none)");
  }
  // A feed routed as a type claims neither its extension nor its protocol.
  EXPECT_TRUE(context.RegisterType(L"rss", true, L""));
  EXPECT_FALSE(KeyExists(Classes(), L".rss"));
  EXPECT_FALSE(KeyExists(Classes(), L"rss"));
  // The MIME types that would go with .mp3, .m3u and .rss. A refused extension must stop before
  // its MIME entries are written.
  for (const wchar_t* mimeType : {L"audio/mpeg", L"audio/x-mpegurl", L"application/rss+xml"}) {
    EXPECT_FALSE(KeyExists(Classes(), Mime(mimeType))) << ovmodtest::Narrow(mimeType);
  }

  context.RegisterOwnTypes(true);
  const std::wstring program = folder_ + L"QuaveraPlayer.exe";
  EXPECT_EQ(ReadString(Classes(), Mime(L"application/x-quavera-test"), L"Extension"), L".qza");
  EXPECT_EQ(ReadString(Classes(), L"quaveratest\\shell\\open\\command", nullptr),
            L"\"" + program + L"\" /Protocol \"%L\"");

  // Being associated depends on what the registry says, not on whether the type could be claimed
  // now. That is what lets an old claim be found and given back.
  EXPECT_TRUE(context.IsFileTypeAssociated(L"ape"));
  EXPECT_TRUE(context.RegisterExtension(L".ape", false, L""));
  EXPECT_FALSE(context.IsFileTypeAssociated(L"ape"));
  // The class had no backup, so giving it back leaves the key without values.
  EXPECT_EQ(ValuesOf(Classes(), L".ape"), Values{});
}

TEST_F(OVAssociationContextTypes, RegisterOwnTypes_TheProductExtensionMimeTypesAndProtocols) {
  OVAssociationContext context(L"");
  context.RegisterOwnTypes(true);
  EXPECT_EQ(ReadString(Classes(), L".qza", nullptr), L"QuaveraTestPlayer.7.Mime");
  EXPECT_EQ(ReadString(Classes(), Mime(L"application/x-auralith-qza"), L"Extension"), L".qza");
  EXPECT_EQ(ReadString(Classes(), Mime(L"application/x-quavera-test"), L"Extension"), L".qza");
  EXPECT_EQ(ReadString(Classes(), L"quaveratest\\shell\\open\\command", nullptr),
            std::wstring(L"\"") + kLauncher + L"\" /Protocol \"%L\"");
  EXPECT_EQ(ReadString(Classes(), L"qvtest", nullptr), L"URL: qvtest Protocol") << "cut before \"://\"";

  // Nothing was there before, so the extension's values are deleted and the protocol keys are
  // removed whole.
  context.RegisterOwnTypes(false);
  EXPECT_EQ(ValuesOf(Classes(), L".qza"), Values{});
  EXPECT_FALSE(KeyExists(Classes(), L"quaveratest"));
  EXPECT_FALSE(KeyExists(Classes(), L"qvtest"));
}

TEST_F(OVAssociationContextTypes, UnregisterAllTypes_GivesBackWhatIsOursOnly) {
  WriteString(Classes(), L".mp3", nullptr, L"Foreign.mp3");
  // Not claimed by anyone below. It shows that the sweep passes over a foreign type it meets.
  WriteString(Classes(), L".ogg", nullptr, L"Foreign.ogg");
  WriteString(Classes(), L"DVD\\shell\\play\\command", nullptr, L"foreign dvd");
  {
    // The claims are made in a context of their own. Its end runs the script and registers the own
    // types, so the next one also finds .qza to give back.
    OVAssociationContext context(L"");
    context.RegisterExtension(L".mp3", true, L"");
    context.RegisterExtension(L".m3u", true, L"");
    context.RegisterMimeType(L"audio/x-own", true, L".own");
    const bool set = true;
    context.RegisterDiscPlayer(L"dvdvideodisc", &set, nullptr);
    context.RegisterDiscPlayer(L"cdaudiodisc", &set, nullptr);
  }
  OVAssociationContext context(L"");
  // Takes no list of types; it has to find ours by what the classes and verbs hold.
  context.UnregisterAllTypes();
  EXPECT_EQ(ValuesOf(Classes(), L".mp3"), (Values{L"=Foreign.mp3"}));
  EXPECT_EQ(ValuesOf(Classes(), L".m3u"), Values{});
  EXPECT_EQ(ValuesOf(Classes(), L".ogg"), (Values{L"=Foreign.ogg"}));
  EXPECT_EQ(ReadString(Classes(), L"DVD\\shell\\play\\command", nullptr), L"foreign dvd");
  // The value exists with an empty text, where a missing one would read "(none)". The DVD verb
  // above had a backup and got its old command back.
  EXPECT_EQ(ReadString(Classes(), L"AudioCD\\shell\\play\\command", nullptr), L"") << "no backup: an empty command";
  for (const wchar_t* type : {L"mp3", L"m3u", L"qza", L"cdaudiodisc", L"dvdvideodisc"}) {
    EXPECT_FALSE(context.IsFileTypeAssociated(type)) << ovmodtest::Narrow(type);
  }
}

TEST_F(OVAssociationContextTypes, IsFileTypeAssociated_ByTheClassOrTheExplorerChoice) {
  WriteString(Classes(), L".aaa", nullptr, L"QuaveraTestPlayer.7.File");
  WriteString(Classes(), L".bbb", nullptr, L"Foreign.bbb");
  // The class of .bbb is foreign, but Explorer's choice names us, and either one is enough. For
  // .ccc neither does.
  WriteString(User(), std::wstring(kFileExts) + L".bbb", L"Progid", L"QuaveraTestPlayer.7.File");
  WriteString(Classes(), L".ccc", nullptr, L"Foreign.ccc");
  OVAssociationContext context(L"");
  struct Case {
    const wchar_t* type;
    bool associated;
  } cases[] = {
      {L"aaa", true}, {L".AAA", true}, {L"bbb", true}, {L"ccc", false}, {L"ddd", false}, {L"", false}, {L"a\\b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.type));
    EXPECT_EQ(context.IsFileTypeAssociated(c.type), c.associated);
  }
  EXPECT_FALSE(KeyExists(Classes(), L".ddd")) << "asking creates nothing";
}

TEST_F(OVAssociationContextTypes, End_WithPendingFlagsRunsTheScriptAndNotifiesTheShell) {
  {
    OVAssociationContext context(L"");
    // Sets the flags without claiming a type, so what appears after the block comes from the
    // context's end alone.
    context.SetPendingFlags();
    EXPECT_FALSE(KeyExists(Classes(), L"QuaveraTestPlayer.7.File"));
  }
  EXPECT_EQ(ReadString(Classes(), L"QuaveraTestPlayer.7.File", nullptr), L"Quavera Test Player file");
  EXPECT_EQ(ReadString(Classes(), L".qza", nullptr), L"QuaveraTestPlayer.7.Mime") << "the own types follow the script";
  {
    OVAssociationContext context(L"");  // no flags: its end writes nothing
    // A marker text: if the script ran again, it would write "Quavera Test Player file" over it.
    WriteString(Classes(), L"QuaveraTestPlayer.7.File", nullptr, L"changed");
  }
  EXPECT_EQ(ReadString(Classes(), L"QuaveraTestPlayer.7.File", nullptr), L"changed");
}

}  // namespace
