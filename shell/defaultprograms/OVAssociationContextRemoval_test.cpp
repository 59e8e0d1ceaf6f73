// Default Programs registration and the removal of the whole shell integration, on
// this process's redirected registry roots.

#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

#include "shell/associations/OVAssociationContext.h"
#include "shell/associations/OVShellTestSupport.h"
#include "system/info/OVSystemInfo.h"
#include "testing/OVTestStrings.h"

using ovshelltest::KeyExists;
using ovshelltest::kAutoplay;
using ovshelltest::kLauncher;
using ovshelltest::ReadString;
using ovshelltest::ValuesOf;
using ovshelltest::WriteString;

namespace {

using Values = std::vector<std::wstring>;

// The last part is the "NameWithVersion" text MakeInstallation writes, as RegisterDefaultPrograms
// appends that name to the clients key; changing it there breaks these paths.
constexpr wchar_t kClient[] = L"Software\\Clients\\Media\\Quavera Test Player 7.5";
constexpr wchar_t kRegistered[] = L"Software\\RegisteredApplications";
constexpr wchar_t kTrusted[] = L"Software\\Netscape\\Netscape Navigator\\User Trusted External Applications";
// Ends in the plain product name, without the version that kClient carries, because
// RemoveOwnMediaPlayerEntry builds its path from GetProductName.
constexpr wchar_t kMediaPlayers[] = L"SOFTWARE\\Microsoft\\Keyboard\\Native Media Players\\Quavera Test Player";

// ShellTest has already redirected the registry roots and installed the product with a launcher
// before each body runs, so writes to HKEY_LOCAL_MACHINE made by the context land in the scratch
// key that Machine() reads.
class OVAssociationContextRemoval : public ovshelltest::ShellTest {
 protected:
  void TearDown() override {
    // Takes back the Windows version the pre-Vista test sets. It stands here and not at the end of
    // that test so that it also runs after a failed assertion and no later test sees the old
    // version.
    ovsystem::SetWindowsVersionForTesting(-1);
    ShellTest::TearDown();
  }
  // The argument is empty for the client key itself, or starts with a backslash for a key below
  // it.
  std::wstring Client(const wchar_t* below) { return std::wstring(kClient) + below; }
};

TEST_F(OVAssociationContextRemoval, RegisterDefaultPrograms_WritesTheClientAndItsCapabilities) {
  // Creates the client tree before the registration does. If RegisterDefaultPrograms only added
  // values without first deleting the FileAssociations key, this one would survive and show up in
  // the exact comparison below.
  WriteString(Machine(), Client(L"\\Capabilities\\FileAssociations"), L".dropped", L"QuaveraTestPlayer.7.File");
  OVAssociationContext context(L"");
  context.RegisterDefaultPrograms(true);
  // ValuesOf joins name and text with "=", so the unnamed value has nothing before the sign.
  // Comparing the whole list also fails on any additional value.
  EXPECT_EQ(ValuesOf(Machine(), kClient), (Values{L"=Quavera Test Player 7.5"}));
  EXPECT_EQ(ReadString(Machine(), Client(L"\\shell\\open\\command"), nullptr),
            L"\"" + folder_ + L"QuaveraPlayer.exe\"")
      << "quoted, so that a blank in the folder cannot split it";
  // MakeInstallation puts Application.ico into the custom art folder only, so that is the path
  // FindArtFile has to return.
  EXPECT_EQ(ReadString(Machine(), Client(L"\\DefaultIcon"), nullptr), folder_ + L"Data\\Custom Art\\Application.ico");
  EXPECT_EQ(ValuesOf(Machine(), Client(L"\\Capabilities")),
            (Values{L"ApplicationDescription=Quavera Test Player 7.5", L"ApplicationName=Quavera Test Player 7.5"}));
  // The known extensions of the sample description file, each with its ProgID; the
  // list is rebuilt, so the stale entry is gone.
  EXPECT_EQ(ValuesOf(Machine(), Client(L"\\Capabilities\\FileAssociations")),
            (Values{L".MP3=QuaveraTestPlayer.7.File", L".a=QuaveraTestPlayer.7.File", L".ape=QuaveraTestPlayer.7.File",
                    L".b=QuaveraTestPlayer.7.File", L".bmp=QuaveraTestPlayer.7.File", L".c=QuaveraTestPlayer.7.File",
                    L".m3u=QuaveraTestPlayer.7.File", L".mpeg=QuaveraTestPlayer.7.File",
                    L".mpg=QuaveraTestPlayer.7.File", L".rss=QuaveraTestPlayer.7.Subscribe",
                    L".wav=QuaveraTestPlayer.7.File", L".xml=QuaveraTestPlayer.7.Subscribe"}));
  // RegisterDefaultPrograms creates these two keys without writing values into them, so only their
  // existence can be checked.
  EXPECT_TRUE(KeyExists(Machine(), Client(L"\\Capabilities\\URLAssociations")));
  EXPECT_TRUE(KeyExists(Machine(), Client(L"\\Capabilities\\MimeAssociations")));
  // The capabilities path is stored relative to HKEY_LOCAL_MACHINE, without the name of the root.
  EXPECT_EQ(ValuesOf(Machine(), kRegistered),
            (Values{std::wstring(L"Quavera Test Player 7.5=") + kClient + L"\\Capabilities"}));

  // Deletes the client key with everything below it and only the product's own value among the
  // registered applications; the shared parent key has to survive.
  context.RegisterDefaultPrograms(false);
  EXPECT_FALSE(KeyExists(Machine(), kClient));
  EXPECT_TRUE(KeyExists(Machine(), L"Software\\Clients\\Media"));
  EXPECT_EQ(ValuesOf(Machine(), kRegistered), Values{});
}

// Without a launcher the entry names no file type: none would open with a ProgID of
// the product.
TEST_F(OVAssociationContextRemoval, RegisterDefaultPrograms_WithoutALauncherListsNoFileType) {
  // Replaces the installation SetUp made and empties the scratch roots, so it has to come before
  // the context is created and before anything is written.
  Install(false);
  OVAssociationContext context(L"");
  context.RegisterDefaultPrograms(true);
  // The key is created before the loop over the extensions, so it exists even though
  // CanClaimExtension turns each of them down. The check is needed because ValuesOf returns an
  // empty list for a missing key too.
  EXPECT_TRUE(KeyExists(Machine(), Client(L"\\Capabilities\\FileAssociations")));
  EXPECT_EQ(ValuesOf(Machine(), Client(L"\\Capabilities\\FileAssociations")), Values{});
  // The open command is built from the program's path and not from the launcher's, so it is the
  // same in both installations.
  EXPECT_EQ(ReadString(Machine(), Client(L"\\shell\\open\\command"), nullptr),
            L"\"" + folder_ + L"QuaveraPlayer.exe\"");
}

// Pins the order inside RegisterDefaultPrograms: the removal branch comes before the version
// check, so an entry can be taken away on a Windows version where none would be written.
TEST_F(OVAssociationContextRemoval, RegisterDefaultPrograms_BeforeVistaOnlyRemoves) {
  WriteString(Machine(), Client(L""), nullptr, L"old entry");
  WriteString(Machine(), kRegistered, L"Quavera Test Player 7.5", L"old");
  ovsystem::SetWindowsVersionForTesting(kWindowsXP);
  OVAssociationContext context(L"");
  context.RegisterDefaultPrograms(true);
  // The planted text is unchanged, so the call returned before it set the client's unnamed value.
  EXPECT_EQ(ValuesOf(Machine(), kClient), (Values{L"=old entry"}));
  context.RegisterDefaultPrograms(false);
  EXPECT_FALSE(KeyExists(Machine(), kClient));
  EXPECT_EQ(ValuesOf(Machine(), kRegistered), Values{});
}

TEST_F(OVAssociationContextRemoval, DeleteRegistryKeyAndValue_LeaveTheParentAndRefuseAnEmptyName) {
  WriteString(Classes(), L"Parent\\Child\\Deep", L"v", L"x");
  WriteString(Classes(), L"Parent", L"keep", L"x");
  WriteString(Classes(), L"Top", L"v", L"x");
  // Splits into the parent "Parent" and the last part "Child", which goes with its subkey "Deep".
  // With both views asked for, a 32-bit process on 64-bit Windows makes two passes.
  EXPECT_TRUE(OVAssociationContext::DeleteRegistryKey(HKEY_CLASSES_ROOT, L"Parent\\Child", true));
  EXPECT_FALSE(KeyExists(Classes(), L"Parent\\Child"));
  EXPECT_EQ(ValuesOf(Classes(), L"Parent"), (Values{L"keep=x"}));
  // Without a backslash the parent path is empty, so the delete starts from the root key itself.
  EXPECT_TRUE(OVAssociationContext::DeleteRegistryKey(HKEY_CLASSES_ROOT, L"Top", false)) << "below the root itself";
  EXPECT_FALSE(KeyExists(Classes(), L"Top"));
  // The cut falls on the trailing backslash at index 6, which leaves "Parent" and an empty last
  // part; the function returns there, before it opens a key.
  EXPECT_TRUE(OVAssociationContext::DeleteRegistryKey(HKEY_CLASSES_ROOT, L"Parent\\", false));
  EXPECT_TRUE(OVAssociationContext::DeleteRegistryKey(HKEY_CLASSES_ROOT, L"", false));
  EXPECT_TRUE(KeyExists(Classes(), L"Parent")) << "an empty last part names no key";
  // The result is true here as well: it does not tell whether a key was there to delete.
  EXPECT_TRUE(OVAssociationContext::DeleteRegistryKey(HKEY_CLASSES_ROOT, L"Missing\\Key", true));

  EXPECT_TRUE(OVAssociationContext::DeleteRegistryValue(HKEY_CLASSES_ROOT, L"Parent", L"keep", true));
  EXPECT_EQ(ValuesOf(Classes(), L"Parent"), Values{});
  EXPECT_TRUE(OVAssociationContext::DeleteRegistryValue(HKEY_CLASSES_ROOT, L"Missing", L"v", false));
}

TEST_F(OVAssociationContextRemoval, RemoveShellIntegration_TakesAwayWhatTheIntegrationWrote) {
  // The foreign entries have to exist before the product claims the types, so that the second
  // removal below has earlier owners to give them back to.
  WriteString(Classes(), L".mp3", nullptr, L"Foreign.mp3");
  WriteString(Classes(), L"AudioCD\\shell\\play\\command", nullptr, L"foreign cd");
  WriteString(User(), kTrusted, L"C:\\Other\\app.exe", L"Yes");
  {
    // The inner block matters: the registration is only complete once this context is destroyed,
    // and the checks after the block read its results.
    OVAssociationContext context(L"");
    context.RegisterExtension(L"mp3", true, L"");
    const bool set = true;
    context.RegisterDiscPlayer(L"cdaudiodisc", &set, nullptr);
    context.RegisterDiscPlayer(L"bluraydisc", &set, nullptr);
  }  // its end ran the script, the own types and Default Programs
  // These two assertions guard the checks for absence further down, which would also pass if
  // nothing had ever been written.
  ASSERT_EQ(ReadString(Classes(), L"QuaveraTestPlayer.7.PlayMedia\\DefaultIcon", nullptr),
            L"\"" + folder_ + L"QuaveraPlayer.exe\",1");
  ASSERT_TRUE(KeyExists(Machine(), kClient));

  // A new context does the removal, so it cannot lean on what the first one held in memory.
  OVAssociationContext context(L"");
  context.RemoveShellIntegration(false, false);
  // The five file type and seven action suffixes the removal goes through, here without their
  // leading dot.
  for (const wchar_t* progId : {L"File", L"Pack", L"Playlist", L"Subscribe", L"Mime", L"BurnCD", L"Rip", L"PlayAudioCD",
                                L"PlayDVDVideo", L"PlayBluray", L"Start", L"PlayMedia"}) {
    EXPECT_FALSE(KeyExists(Classes(), std::wstring(L"QuaveraTestPlayer.7.") + progId)) << ovmodtest::Narrow(progId);
  }
  EXPECT_EQ(ValuesOf(Classes(), L".qza"), Values{}) << "the own types are given back";
  EXPECT_FALSE(KeyExists(Classes(), L"quaveratest"));
  EXPECT_FALSE(KeyExists(Machine(), kClient));
  EXPECT_EQ(ValuesOf(Machine(), kRegistered), Values{});
  // The removal deletes just the value named after the product's own command target from this
  // shared list.
  EXPECT_EQ(ValuesOf(User(), kTrusted), (Values{L"C:\\Other\\app.exe=Yes"})) << "another program's trust stays";
  EXPECT_FALSE(KeyExists(User(), kMediaPlayers));
  for (const wchar_t* handler : {L"OVBurnCDOnArrival", L"OVCDAudioOnArrival", L"OVRipCDOnArrival",
                                 L"OVPlayDVDOnArrival", L"OVPlayBlurayOnArrival", L"OVPlayMediaOnArrival",
                                 L"OVMTPHandler"}) {
    EXPECT_FALSE(KeyExists(Machine(), std::wstring(kAutoplay) + L"Handlers\\" + handler)) << ovmodtest::Narrow(handler);
  }
  // PlayCDAudioOnArrival carries one value for the audio CD handler and one for the rip handler,
  // so it is empty only when both are gone. The cancelling class goes because no handler key is
  // left.
  for (const wchar_t* event : {L"CancelAutoplay\\CLSID", L"EventHandlers\\PlayCDAudioOnArrival",
                               L"EventHandlers\\PlayMusicFilesOnArrival", L"EventHandlers\\MTPMediaPlayerArrival",
                               L"EventHandlers\\HandleCDBurningOnArrival", L"EventHandlers\\PlayDVDMovieOnArrival"}) {
    EXPECT_EQ(ValuesOf(Machine(), std::wstring(kAutoplay) + event), Values{}) << ovmodtest::Narrow(event);
  }
  // Left as they are without the flags: the types held, the product's MIME keys and
  // extension keys, the launcher's application entry, the feed MIME extensions.
  EXPECT_EQ(ReadString(Classes(), L".mp3", nullptr), L"QuaveraTestPlayer.7.File");
  // The extension still names a ProgID that was just deleted; it is cleared only by the second
  // call, which gives back all types.
  EXPECT_EQ(ReadString(Classes(), L".mpl", nullptr), L"QuaveraTestPlayer.7.Playlist");
  EXPECT_EQ(ReadString(Classes(), L"AudioCD\\shell\\play\\command", nullptr),
            std::wstring(L"\"") + kLauncher + L"\" /AudioCD \"%L\"");
  EXPECT_TRUE(KeyExists(Classes(), L"Mime\\Database\\Content Type\\application/x-auralith-qzp"));
  EXPECT_TRUE(KeyExists(Classes(), L"Applications\\QLaunch.exe"));
  // Registry key names ignore case, so "MIME" here and "Mime" above lead to the same branch.
  EXPECT_EQ(ReadString(Classes(), L"MIME\\Database\\Content Type\\application/rss+xml", L"Extension"), L".rss");

  // Runs over a registry the first call has mostly emptied, so it also shows that keys and values
  // already gone do no harm.
  context.RemoveShellIntegration(true, true);
  // The whole key is compared: the earlier owner is back and no value of the product remains
  // beside it.
  EXPECT_EQ(ValuesOf(Classes(), L".mp3"), (Values{L"=Foreign.mp3"}));
  EXPECT_EQ(ValuesOf(Classes(), L".mpl"), Values{});
  EXPECT_EQ(ReadString(Classes(), L"AudioCD\\shell\\play\\command", nullptr), L"foreign cd");
  EXPECT_EQ(ReadString(Classes(), L"Bluray\\shell\\play\\command", nullptr),
            std::wstring(L"\"") + kLauncher + L"\" /Bluray \"%L\"")
      << "the Bluray verb is never touched by the removal";
  for (const wchar_t* mime : {L"qzp", L"mpl", L"qza"}) {
    EXPECT_FALSE(KeyExists(Classes(), std::wstring(L"Mime\\Database\\Content Type\\application/x-auralith-") + mime));
  }
  EXPECT_TRUE(KeyExists(Classes(), L"Applications\\QLaunch.exe"));
}

// The uninstallation of a product without a launcher still takes away everything an
// earlier installation with one wrote (or one that wrote the launcher's entries naming
// the program): its ProgIDs, AutoPlay handlers and their events.
TEST_F(OVAssociationContextRemoval, RemoveShellIntegration_WithoutALauncherTakesAwayWhatOnlyTheLauncherOpens) {
  // The script has to be taken while the installation with the launcher is still in place.
  // Install(false) then clears the registry, so the entries come from running this saved script.
  const OVStringArray earlier = OVAssociationContext(L"").BuildBuiltInScript();
  Install(false);
  OVAssociationContext context(L"");
  context.RunRegistryScript(earlier);
  ASSERT_TRUE(KeyExists(Machine(), std::wstring(kAutoplay) + L"Handlers\\OVCDAudioOnArrival"));
  ASSERT_TRUE(KeyExists(Classes(), L"QuaveraTestPlayer.7.Subscribe"));

  context.RemoveShellIntegration(false, false);
  for (const wchar_t* progId : {L"File", L"Subscribe", L"BurnCD", L"Rip", L"PlayAudioCD", L"PlayDVDVideo",
                                L"PlayBluray", L"Start", L"PlayMedia"}) {
    EXPECT_FALSE(KeyExists(Classes(), std::wstring(L"QuaveraTestPlayer.7.") + progId)) << ovmodtest::Narrow(progId);
  }
  for (const wchar_t* handler :
       {L"OVBurnCDOnArrival", L"OVCDAudioOnArrival", L"OVRipCDOnArrival", L"OVPlayDVDOnArrival",
        L"OVPlayBlurayOnArrival", L"OVPlayMediaOnArrival", L"OVMTPHandler"}) {
    EXPECT_FALSE(KeyExists(Machine(), std::wstring(kAutoplay) + L"Handlers\\" + handler)) << ovmodtest::Narrow(handler);
  }
  for (const wchar_t* event : {L"CancelAutoplay\\CLSID", L"EventHandlers\\PlayCDAudioOnArrival",
                               L"EventHandlers\\MTPMediaPlayerArrival", L"EventHandlers\\PlayDVDMovieOnArrival"}) {
    EXPECT_EQ(ValuesOf(Machine(), std::wstring(kAutoplay) + event), Values{}) << ovmodtest::Narrow(event);
  }
}

// The AutoPlay handlers, the class that may cancel AutoPlay and the media-key entry are
// named alike by every product built on this code: the removal takes away a handler only
// where it invokes a ProgID of the product or starts the program, the class with the
// last of the handlers, and the entry named after the product only where it starts the
// program (a path differing in case names the same file). Launcher or not.
TEST_F(OVAssociationContextRemoval, RemoveShellIntegration_KeepsAnotherProductsHandlersAndMediaKeyEntry) {
  const std::wstring autoplay = kAutoplay;
  const std::wstring cancel = autoplay + L"CancelAutoplay\\CLSID";
  // The class is the name of a value below the CLSID key, not a subkey, so its presence is checked
  // by reading that value.
  const wchar_t* clsid = L"084A52CD-F18B-449C-95B1-E50F5D0AB102";
  // One planted AutoPlay handler: its key gets the value that decides ownership, its event gets a
  // value named after the handler, and the last field is the expected verdict.
  struct Handler {
    const wchar_t* name;
    const wchar_t* event;
    const wchar_t* valueName;  // what names the owner
    std::wstring owner;
    bool ours;
  };
  struct MediaKey {
    std::wstring exePath;
    bool stays;
  };
  for (const bool withLauncher : {true, false}) {
    SCOPED_TRACE(withLauncher ? "with a launcher" : "without a launcher");
    Install(withLauncher);
    // Computed inside the loop because Install has just set folder_, and ownership is decided by
    // the full path.
    const std::wstring program = folder_ + L"QuaveraPlayer.exe";
    std::wstring shouted = program;
    for (wchar_t& c : shouted) c = towupper(c);
    // Two handlers are ours by ProgID and one by its quoted command line. The last row has the
    // same file name in another folder, so the whole path has to match. It also shares its event
    // with the first row, so one value there must go while the other stays.
    const Handler handlers[] = {
        {L"OVCDAudioOnArrival", L"EventHandlers\\PlayCDAudioOnArrival", L"InvokeProgID",
         L"QuaveraTestPlayer.7.PlayAudioCD", true},
        {L"OVPlayMediaOnArrival", L"EventHandlers\\PlayMusicFilesOnArrival", L"InvokeProgID",
         L"QuaveraTestPlayer.7.PlayMedia", true},
        {L"OVMTPHandler", L"EventHandlers\\MTPMediaPlayerArrival", L"InitCmdLine", L"\"" + program + L"\"", true},
        {L"OVPlayDVDOnArrival", L"EventHandlers\\PlayDVDMovieOnArrival", L"InvokeProgID",
         L"OtherPlayer.2.PlayDVDVideo", false},
        {L"OVRipCDOnArrival", L"EventHandlers\\PlayCDAudioOnArrival", L"InitCmdLine",
         L"\"C:\\Program Files\\Other Player\\QuaveraPlayer.exe\"", false},
    };
    const MediaKey mediaKeys[] = {
        {L"C:\\Program Files\\Other Player\\QuaveraPlayer.exe", true},
        {shouted, false},
    };
    // Both cases use the same key, as it is named after the product; the second overwrites the
    // path the first left behind.
    for (const MediaKey& mediaKey : mediaKeys) {
      SCOPED_TRACE(ovmodtest::Narrow(mediaKey.exePath));
      // Planted again for each case, because the previous removal took our handlers away.
      for (const Handler& handler : handlers) {
        WriteString(Machine(), autoplay + L"Handlers\\" + handler.name, handler.valueName, handler.owner);
        WriteString(Machine(), autoplay + handler.event, handler.name, L"");
      }
      WriteString(Machine(), cancel, clsid, L"");
      WriteString(User(), kMediaPlayers, L"AppName", L"Quavera Test Player");
      WriteString(User(), kMediaPlayers, L"ExePath", mediaKey.exePath);

      OVAssociationContext(L"").RemoveShellIntegration(true, true);
      for (const Handler& handler : handlers) {
        SCOPED_TRACE(ovmodtest::Narrow(handler.name));
        EXPECT_EQ(KeyExists(Machine(), autoplay + L"Handlers\\" + handler.name), !handler.ours);
        // The planted text is empty, so an empty result means the value is still there and
        // "(none)" means it was deleted.
        EXPECT_EQ(ReadString(Machine(), autoplay + handler.event, handler.name), handler.ours ? L"(none)" : L"");
      }
      EXPECT_EQ(ReadString(Machine(), cancel, clsid), L"") << "another product's handlers remain";
      EXPECT_EQ(ReadString(User(), kMediaPlayers, L"ExePath"), mediaKey.stays ? mediaKey.exePath : L"(none)");
    }
    // Once the other product's handlers are gone too, the class goes with ours.
    for (const Handler& handler : handlers) {
      // Only the handler keys are deleted and their event values stay, because the decision about
      // the cancelling class looks at the handler keys alone.
      if (!handler.ours) RegDeleteTreeW(Machine(), (autoplay + L"Handlers\\" + handler.name).c_str());
    }
    // One handler of ours is put back, so that this removal has to delete it first and look for
    // remaining handlers afterwards; in the other order it would keep the class alive.
    WriteString(Machine(), autoplay + L"Handlers\\OVCDAudioOnArrival", L"InvokeProgID",
                L"QuaveraTestPlayer.7.PlayAudioCD");
    OVAssociationContext(L"").RemoveShellIntegration(true, true);
    EXPECT_FALSE(KeyExists(Machine(), autoplay + L"Handlers\\OVCDAudioOnArrival"));
    EXPECT_EQ(ReadString(Machine(), cancel, clsid), L"(none)");
  }
}

// Without a launcher the command target is the program itself, so the trust entry to delete is the
// value named by the program's full path.
TEST_F(OVAssociationContextRemoval, RemoveShellIntegration_WithoutALauncherForgetsTheProgramsTrust) {
  Install(false);
  const std::wstring program = folder_ + L"QuaveraPlayer.exe";
  WriteString(User(), kTrusted, program.c_str(), L"Yes");
  WriteString(User(), kTrusted, L"C:\\Other\\app.exe", L"Yes");
  OVAssociationContext context(L"");
  context.RemoveShellIntegration(false, false);
  EXPECT_EQ(ValuesOf(User(), kTrusted), (Values{L"C:\\Other\\app.exe=Yes"}));
}

}  // namespace
