// The checks of the whole-product runs (package/whole_run.py drives them, each run in a
// disposable Wine prefix of its own): what an installation from the package left on the
// machine, the installed downloader started from its shortcut, the uninstall entry's
// command, the wizard clicked through page by page, and the settings over an upgrade.
// They use the machine's real registry roots and folders: nothing is redirected.
//
// OV_PACKAGE names the package folder the run installs from (a copy of
// build/package/x86_64 in the prefix); OV_ARTIFACTS the folder the screenshots go to.

#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/OVHandle.h"
#include "installer/app/CSetupApp.h"
#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupPayload.h"
#include "installer/wizard/CSetupTypePages.h"
#include "installer/wizard/CShortcuts.h"
#include "installer/wizard/OVWizardWnd.h"
#include "kit/CSetupStarter.h"
#include "testing/OVFileTree.h"
#include "testing/OVScreenshot.h"
#include "testing/OVTestSupport.h"
#include "testing/OVWindowSearch.h"
#include "ui/controls/buttons/OVButton.h"
#include "ui/framework/dialogs/OVDialogTestSupport.h"
#include "ui/framework/popups/OVPopupWnd.h"
#include "ui/framework/windows/OVWindowManager.h"

namespace {

// The product as its package's product data names it.
constexpr const wchar_t* kInstallationName = L"Quavera Downloader 1";
constexpr const wchar_t* kProgramFile = L"QuaveraDownloader.exe";
constexpr const wchar_t* kTitle = L"Quavera Downloader";
constexpr const wchar_t* kSettingsKey = L"Software\\Orvane\\Quavera Downloader";
constexpr const wchar_t* kProgIDPrefix = L"QuaveraDownloader.1.";
constexpr const wchar_t* kClient = L"SOFTWARE\\Clients\\Media\\Quavera Downloader 1.0";
constexpr const wchar_t* kChosenTypesValue = L"File Associations - Selected Media Types";
// The choice of file types a silent installation stores where none was stored before.
constexpr const wchar_t* kDefaultChoice = L"mp3;flac;wav;aiff;aif;m4a";

std::wstring Variable(const wchar_t* name) {
  wchar_t value[1024];
  const DWORD length = GetEnvironmentVariableW(name, value, 1024);
  return length > 0 && length < 1024 ? std::wstring(value, length) : std::wstring();
}

std::wstring PackageFolder() {
  std::wstring folder = Variable(L"OV_PACKAGE");
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  return folder;
}

std::wstring ReadString(HKEY root, const std::wstring& key, const wchar_t* name) {
  wchar_t buffer[2048];
  DWORD size = sizeof(buffer);
  if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, buffer,
                   &size) != ERROR_SUCCESS) {
    return L"<missing>";
  }
  return buffer;
}

void WriteString(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY opened = nullptr;
  ASSERT_EQ(RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr), 0);
  RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(opened);
}

DWORD ReadNumber(HKEY root, const std::wstring& key, const wchar_t* name) {
  DWORD value = 0;
  DWORD size = sizeof(value);
  if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) return 99999;
  return value;
}

bool KeyExists(HKEY root, const std::wstring& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  RegCloseKey(opened);
  return true;
}

// The number of values of a key; 0 when it is missing.
DWORD ValueCount(HKEY root, const std::wstring& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return 0;
  DWORD values = 0;
  RegQueryInfoKeyW(opened, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                   nullptr);
  RegCloseKey(opened);
  return values;
}

std::wstring ChosenFileTypes() {
  return ReadString(HKEY_CURRENT_USER, std::wstring(kSettingsKey) + L"\\Properties", kChosenTypesValue);
}

std::vector<uint8_t> FileBytes(const std::wstring& path) {
  std::vector<uint8_t> bytes;
  OVFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return bytes;
  LARGE_INTEGER size{};
  GetFileSizeEx(file.Get(), &size);
  bytes.resize(static_cast<size_t>(size.QuadPart));
  DWORD read = 0;
  if (!bytes.empty()) ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  bytes.resize(read);
  return bytes;
}

std::string Narrow(const std::wstring& text) {
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), narrow.data(), bytes, nullptr, nullptr);
  return narrow;
}

// The installed product's folder, as its installation record names it.
std::wstring InstalledFolder() {
  return ReadString(HKEY_LOCAL_MACHINE, std::wstring(L"Software\\Orvane\\Vireo\\Installations\\") + kInstallationName,
                    L"Path");
}

// The file a shell link leads to; "" when it is none.
std::wstring LinkTarget(const std::wstring& link) {
  IShellLinkW* shellLink = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&shellLink)))) {
    return L"";
  }
  std::wstring target;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    wchar_t path[MAX_PATH] = {};
    if (SUCCEEDED(file->Load(link.c_str(), STGM_READ)) && SUCCEEDED(shellLink->GetPath(path, MAX_PATH, nullptr, 0))) {
      target = path;
    }
    file->Release();
  }
  shellLink->Release();
  return target;
}

// The command line as Windows splits it: the program (quoted or not) and the rest.
std::wstring CommandProgram(const std::wstring& command) {
  if (!command.empty() && command[0] == L'"') return command.substr(1, command.find(L'"', 1) - 1);
  return command.substr(0, command.find(L' '));
}

DWORD RunAndWait(const std::wstring& commandLine, DWORD timeoutMs) {
  std::wstring line = commandLine;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    ADD_FAILURE() << "cannot start " << Narrow(commandLine);
    return 9999;
  }
  OVKernelHandle processHandle(process.hProcess);
  OVKernelHandle threadHandle(process.hThread);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, timeoutMs), WAIT_OBJECT_0) << Narrow(commandLine);
  DWORD exitCode = 9999;
  GetExitCodeProcess(process.hProcess, &exitCode);
  return exitCode;
}

// Starts the program as its shortcut does, keeps its main window's picture and closes
// it as the person does; the program must end by itself.
void StartAndCloseTheProgram(const std::wstring& program, const wchar_t* screenshot) {
  std::wstring line = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process = {};
  const std::wstring folder = program.substr(0, program.find_last_of(L'\\') + 1);
  ASSERT_TRUE(
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup, &process));
  OVKernelHandle processHandle(process.hProcess);
  OVKernelHandle threadHandle(process.hThread);
  HWND window = nullptr;
  ovtest::PumpUntil(
      [&] {
        window = ovtest::FindShownWindowOfProcess(process.dwProcessId, nullptr);
        return window != nullptr || WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0;
      },
      60000);
  ASSERT_NE(window, nullptr) << "the program showed no window";
  ovtest::PumpUntil([] { return false; }, 1500);
  // The screen, not the window's own surface: the program's first dialog shows over it.
  // The run's display is the run's own.
  RECT frame{};
  GetWindowRect(window, &frame);
  const std::vector<uint32_t> pixels = ovtest::CaptureScreen(frame);
  EXPECT_TRUE(
      ovtest::WritePng(ovtest::ArtifactPath(screenshot), pixels, frame.right - frame.left, frame.bottom - frame.top));
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0) << "the program did not end when closed";
}

constexpr const wchar_t* kAutoplayKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\AutoplayHandlers\\";

// The AutoPlay handlers that invoke a ProgID of the product or start the program.
std::vector<std::wstring> HandlersNamingTheProduct(const std::wstring& program) {
  std::vector<std::wstring> found;
  const std::wstring handlers = std::wstring(kAutoplayKey) + L"Handlers";
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, handlers.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return found;
  wchar_t name[256];
  for (DWORD index = 0;; ++index) {
    DWORD length = 256;
    if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    const std::wstring handler = handlers + L"\\" + name;
    if (ReadString(HKEY_LOCAL_MACHINE, handler, L"InvokeProgID").find(kProgIDPrefix) == 0 ||
        _wcsicmp(CommandProgram(ReadString(HKEY_LOCAL_MACHINE, handler, L"InitCmdLine")).c_str(), program.c_str()) ==
            0) {
      found.push_back(name);
    }
  }
  RegCloseKey(key);
  return found;
}

constexpr const wchar_t* kMediaPlayersKey = L"SOFTWARE\\Microsoft\\Keyboard\\Native Media Players";
// The class that may cancel AutoPlay, which every product built on this code writes
// with its handlers.
constexpr const wchar_t* kCancelAutoplayClass = L"084A52CD-F18B-449C-95B1-E50F5D0AB102";
// The program of another installation of the product, elsewhere.
constexpr const wchar_t* kOtherInstallationsProgram = L"D:\\Quavera Downloader\\QuaveraDownloader.exe";

// The keyboard's media-player entries whose program is the given one.
std::vector<std::wstring> MediaPlayersNamingTheProgram(const std::wstring& program) {
  std::vector<std::wstring> found;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kMediaPlayersKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return found;
  wchar_t name[256];
  for (DWORD index = 0;; ++index) {
    DWORD length = 256;
    if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    const std::wstring exePath =
        ReadString(HKEY_CURRENT_USER, std::wstring(kMediaPlayersKey) + L"\\" + name, L"ExePath");
    if (_wcsicmp(exePath.c_str(), program.c_str()) == 0) found.push_back(name);
  }
  RegCloseKey(key);
  return found;
}

// The product data names no launcher (the player is not part of the product), and the
// program alone opens no media file or playlist: no media type or playlist names the
// product, nor does a media, playlist or feed ProgID, an AutoPlay handler or its action
// ProgID, the keyboard's Media key or the Default Programs entry; the product's own
// types and its protocol name the installed program by its full quoted path.
void CheckTheShellIntegration(const std::wstring& program) {
  const std::wstring folder = program.substr(0, program.find_last_of(L'\\') + 1);
  for (const wchar_t* extension :
       {L".mp3", L".wav", L".flac", L".aiff", L".aif", L".m4a", L".ogg", L".m3u", L".mpl"}) {
    SCOPED_TRACE(Narrow(extension));
    EXPECT_NE(ReadString(HKEY_CLASSES_ROOT, extension, nullptr).find(kProgIDPrefix), 0u);
  }
  for (const wchar_t* progId : {L"File", L"Playlist", L"Subscribe", L"BurnCD", L"Rip", L"PlayAudioCD",
                                L"PlayDVDVideo", L"PlayBluray", L"Start", L"PlayMedia"}) {
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, std::wstring(kProgIDPrefix) + progId)) << Narrow(progId);
  }
  EXPECT_EQ(HandlersNamingTheProduct(program), std::vector<std::wstring>{});
  EXPECT_EQ(MediaPlayersNamingTheProgram(program), std::vector<std::wstring>{});
  EXPECT_EQ(ValueCount(HKEY_LOCAL_MACHINE, std::wstring(kClient) + L"\\Capabilities\\FileAssociations"), 0u);
  EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, L".qza", nullptr), std::wstring(kProgIDPrefix) + L"Mime");
  EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, std::wstring(kProgIDPrefix) + L"Mime\\shell\\open\\command", nullptr),
            L"\"" + program + L"\" /Mime \"%L\"");
  EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, L"quavera\\shell\\open\\command", nullptr),
            L"\"" + program + L"\" /Protocol \"%L\"");
  EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, L".qzp", nullptr), std::wstring(kProgIDPrefix) + L"Pack");
  EXPECT_EQ(ReadString(HKEY_CLASSES_ROOT, std::wstring(kProgIDPrefix) + L"Pack\\shell\\open\\command", nullptr),
            L"\"" + folder + L"Kitloader.exe\" /Install \"%L\"");
}

class WholeRun : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override { CoUninitialize(); }
};

using WholeRunInstalled = WholeRun;

// Every payload file byte-equal in the destination; the installation record; the
// uninstall entry with a program and an icon that exist; the shortcuts leading to the
// program; each associated type, the product's file types and its protocol naming the
// installed program by its full quoted path; the input plug-ins registered.
TEST_F(WholeRunInstalled, TheInstallationIsCompleteAndNamesTheInstalledProgram) {
  const std::wstring destination = InstalledFolder();
  ASSERT_NE(destination, L"<missing>") << "no installation record";
  ASSERT_EQ(destination.back(), L'\\');
  const std::wstring program = destination + kProgramFile;

  const std::wstring payload = PackageFolder() + L"Auralith\\";
  const std::vector<std::wstring> files = ovtest::ListTreeFiles(payload);
  ASSERT_GT(files.size(), 10u);
  for (const std::wstring& file : files) {
    SCOPED_TRACE(Narrow(file));
    const std::vector<uint8_t> installed = FileBytes(destination + file);
    EXPECT_FALSE(installed.empty());
    EXPECT_TRUE(installed == FileBytes(payload + file));
  }
  EXPECT_TRUE(FileBytes(destination + L"License.txt") == FileBytes(PackageFolder() + L"License.txt"));

  const std::wstring entry =
      std::wstring(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + kInstallationName;
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, entry, L"DisplayName"), kTitle);
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, entry, L"Publisher"), L"Orvane, Inc.");
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, entry, L"InstallLocation"), destination);
  const std::wstring uninstall = ReadString(HKEY_LOCAL_MACHINE, entry, L"UninstallString");
  EXPECT_EQ(uninstall, L"\"" + destination + ovsetup::kUninstallProgram + L"\"");
  EXPECT_NE(GetFileAttributesW(CommandProgram(uninstall).c_str()), INVALID_FILE_ATTRIBUTES);
  const std::wstring icon = ReadString(HKEY_LOCAL_MACHINE, entry, L"DisplayIcon");
  EXPECT_EQ(_wcsicmp(icon.c_str(), (destination + L"Data\\Default Art\\Application.ico").c_str()), 0) << Narrow(icon);
  HICON loaded = static_cast<HICON>(LoadImageW(nullptr, icon.c_str(), IMAGE_ICON, 32, 32, LR_LOADFROMFILE));
  EXPECT_NE(loaded, nullptr) << "the uninstall entry's icon does not load";
  if (loaded != nullptr) DestroyIcon(loaded);

  const ovsetup::CShortcutFolders places = ovsetup::GetShortcutFolders();
  const std::wstring menu = std::wstring(places.programsMenu.GetText()) + kTitle + L"\\";
  EXPECT_EQ(LinkTarget(menu + kTitle + L".lnk"), program);
  EXPECT_EQ(LinkTarget(menu + L"Uninstall " + kTitle + L".lnk"), destination + ovsetup::kUninstallProgram);
  EXPECT_EQ(LinkTarget(std::wstring(places.desktop.GetText()) + kTitle + L".lnk"), program);

  CheckTheShellIntegration(program);
  // A silent installation stores the default choice where none was stored before, and
  // keeps the one stored before (an uninstallation leaves it).
  EXPECT_EQ(ChosenFileTypes(), kDefaultChoice);

  const std::wstring input = std::wstring(kSettingsKey) + L"\\Plugins\\Input\\";
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, input + L"MP3", L"Path"), destination + L"Plugins\\mpaplug.dll");
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, input + L"wav", L"Path"), destination + L"Plugins\\wavplug.dll");
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, input + L"wav", L"IVersion"), L"4");
  const std::wstring encoders = std::wstring(kSettingsKey) + L"\\Plugins\\Encoders\\";
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, encoders + L"AIFF Encoder", L"Path"),
            destination + L"Plugins\\OVWaveEncoder.dll");
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, encoders + L"AIFF Encoder", L"Index"), L"1");
}

TEST_F(WholeRunInstalled, TheDownloaderStartsFromItsStartMenuShortcut) {
  const ovsetup::CShortcutFolders places = ovsetup::GetShortcutFolders();
  const std::wstring target =
      LinkTarget(std::wstring(places.programsMenu.GetText()) + kTitle + L"\\" + kTitle + L".lnk");
  ASSERT_EQ(target, InstalledFolder() + kProgramFile);
  StartAndCloseTheProgram(target, L"installed-downloader.png");
}

// The uninstall entry's command, run as Control Panel runs it, its question answered
// Yes: it ends with the product removed.
TEST_F(WholeRun, TheUninstallEntrysCommandRemovesTheProduct) {
  const std::wstring destination = InstalledFolder();
  const std::wstring entry =
      std::wstring(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + kInstallationName;
  const std::wstring command = ReadString(HKEY_LOCAL_MACHINE, entry, L"UninstallString");
  ASSERT_NE(command, L"<missing>");
  SetEnvironmentVariableW(L"OV_DIALOG_AUTOMATION", L"6");
  EXPECT_EQ(RunAndWait(command, 120000), 0u);
  SetEnvironmentVariableW(L"OV_DIALOG_AUTOMATION", nullptr);
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, entry));
  // The plug-ins' registrations go with their libraries; the settings stay.
  const std::wstring settings = kSettingsKey;
  for (const wchar_t* node : {L"\\Plugins\\Input\\MP3", L"\\Plugins\\Input\\wav", L"\\Plugins\\Encoders\\AIFF Encoder",
                              L"\\Plugins\\Uninstall"}) {
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, settings + node)) << Narrow(node);
  }
  EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, settings + L"\\Installer"));
  // The choice of file types stays for the next installation.
  EXPECT_EQ(ChosenFileTypes(), kDefaultChoice);
  ovtest::PumpUntil([&] { return GetFileAttributesW(destination.c_str()) == INVALID_FILE_ATTRIBUTES; }, 10000);
  EXPECT_EQ(GetFileAttributesW(destination.c_str()), INVALID_FILE_ATTRIBUTES) << Narrow(destination);
}

// ---- The wizard, clicked through ----

struct WizardVisit {
  std::vector<std::wstring> headings;
  int index = -1;
  DWORD changedAt = 0;
  bool customChosen = false;
  bool failed = false;
  // Set while a page's picture is taken: the wait for its paint dispatches this timer
  // again, and a click from that nested call (on a busy machine the wait overran the
  // buttons' guard) could close the wizard under the picture.
  bool inside = false;
};
WizardVisit* g_visit = nullptr;

// The setup wizard of this thread, once it shows.
OVWizardWnd* FindWizard() {
  HWND found = ovtest::FindShownWindowOfProcess(GetCurrentProcessId(), OVPopupWnd::kWindowClass);
  if (found == nullptr) return nullptr;
  OVWnd* object = FindWindowObject(found, false);
  return object != nullptr && object->IsKindOf("OVWizardWnd") ? static_cast<OVWizardWnd*>(object) : nullptr;
}

std::wstring FileNameOf(const std::wstring& heading) {
  std::wstring name;
  for (wchar_t c : heading) name += iswalnum(c) ? static_cast<wchar_t>(towlower(c)) : L'-';
  return name;
}

// A thread timer: each new page is kept as a picture, then Next is clicked once the
// page allows it (the Installing page moves on by itself).
void CALLBACK VisitTheWizard(HWND, UINT, UINT_PTR, DWORD) {
  WizardVisit* visit = g_visit;
  if (visit == nullptr || visit->inside) return;
  OVWizardWnd* wizard = FindWizard();
  OVWizardPage* page = wizard != nullptr ? wizard->GetPage(-1) : nullptr;
  if (page == nullptr) return;
  if (wizard->GetCurrentIndex() != visit->index) {
    // Once the page has settled: its heading stands in the wizard's header.
    if (wizard->GetHeading() != page->GetHeading()) return;
    visit->index = wizard->GetCurrentIndex();
    visit->headings.push_back(wizard->GetHeading().GetText());
    visit->changedAt = GetTickCount();
    ::RedrawWindow(wizard->GetHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    visit->inside = true;
    ovtest::PumpUntil([] { return false; }, 400);
    visit->inside = false;
    wchar_t name[64];
    swprintf(name, 64, L"wizard-%02d-", static_cast<int>(visit->headings.size()));
    EXPECT_FALSE(
        ovtest::SaveWindowScreenshot(wizard->GetHwnd(), name + FileNameOf(visit->headings.back()) + L".png").empty());
    return;
  }
  if (GetTickCount() - visit->changedAt > 180000) {
    ADD_FAILURE() << "the wizard stayed on " << Narrow(visit->headings.back());
    visit->failed = true;
    g_visit = nullptr;
    wizard->Cancel();
    return;
  }
  // Custom: every page shows.
  if (!visit->customChosen && page != nullptr && page->IsKindOf("CSetupTypePage")) {
    visit->customChosen = true;
    page->PaintWindow(nullptr, page->GetClientRect());
    ovuitest::PostClick(page, static_cast<CSetupTypePage*>(page)->GetChoices().GetRadio(1));
    visit->changedAt = GetTickCount();
    return;
  }
  OVButton* next = wizard->GetNextButton().Get();
  if (next != nullptr && next->IsEnabled(false) &&
      GetTickCount() - visit->changedAt > static_cast<DWORD>(OVWizardWnd::kButtonGuardMs) + 200) {
    ovuitest::PostClick(wizard->GetButtonBar().Get(), wizard->GetNextButton());
  }
}

// Setupwright's start and wizard from the package, as the program runs them, every page
// clicked through with Next (the Welcome page's "Accept", the last page's "Finish") and
// kept as a picture; then the installed program named by the run marker starts. The
// machine holds the choice of file types an earlier installation's uninstallation
// left: the wizard keeps it, and with no launcher passes the File Associations page.
TEST_F(WholeRun, TheWizardIsClickedThroughPageByPage) {
  WriteString(HKEY_CURRENT_USER, std::wstring(kSettingsKey) + L"\\Properties", kChosenTypesValue, L"ogg;mp3");
  CSetupOptions& options = GetSetupOptions();
  options.SetInstallerFolder(PackageFolder().c_str());
  CSetupApp app(options);
  app.GetCommandLine().Parse(L"");
  WizardVisit visit;
  g_visit = &visit;
  const UINT_PTR timer = SetTimer(nullptr, 0, 200, &VisitTheWizard);
  EXPECT_FALSE(app.InitInstance());
  KillTimer(nullptr, timer);
  g_visit = nullptr;
  app.ExitInstance();

  // The Custom run's pages but File Associations: the product opens no media type.
  std::string seen;
  for (const std::wstring& heading : visit.headings) seen += Narrow(heading) + "; ";
  ASSERT_EQ(visit.headings.size(), 8u) << seen;
  EXPECT_EQ(visit.headings.front(), L"Welcome");
  EXPECT_EQ(visit.headings.back(), L"Install Complete");
  for (const std::wstring& heading : visit.headings) EXPECT_NE(heading, L"File Associations");
  EXPECT_FALSE(visit.failed);
  ASSERT_NE(InstalledFolder(), L"<missing>");
  CheckTheShellIntegration(InstalledFolder() + kProgramFile);
  EXPECT_EQ(ChosenFileTypes(), L"ogg;mp3");
  // "Run installed program now" was ticked: the marker names the program.
  const std::wstring program = CSetupStarter(PackageFolder().c_str()).TakeRunMarker().GetText();
  EXPECT_EQ(program, InstalledFolder() + kProgramFile);
  if (!program.empty()) StartAndCloseTheProgram(program, L"wizard-installed-downloader.png");
}

// ---- An upgrade ----

// Before the second installation: the person's settings, and settings in the places an
// earlier version kept them.
TEST_F(WholeRun, UpgradePlantsTheSettingsOfTheFirstInstallation) {
  WriteString(HKEY_CURRENT_USER, std::wstring(kSettingsKey) + L"\\Properties", L"Username", L"listener");
  WriteString(HKEY_CURRENT_USER, std::wstring(kSettingsKey) + L"\\Properties", L"Install - Start Version", L"0.9");
  WriteString(HKEY_CURRENT_USER, std::wstring(kSettingsKey) + L"\\Handheld", L"Format", L"mp3");
  EXPECT_EQ(ReadNumber(HKEY_CURRENT_USER, std::wstring(kSettingsKey) + L"\\Installer", L"Install - Install Count"), 1u);
}

// Before the second installation: what a version that named the program for the
// launcher's work wrote (an audio CD's AutoPlay handler with its action ProgID, the
// portable-device handler, the feeds' ProgID, the playlists' ProgID with ".mpl" naming
// it, the keyboard's media-player entry), and
// another product's handler of one of the same names with the shared cancel-AutoPlay
// class, and its media-player entry.
TEST_F(WholeRun, UpgradePlantsTheShellEntriesOfAnEarlierVersion) {
  const std::wstring program = InstalledFolder() + kProgramFile;
  const std::wstring autoplay = kAutoplayKey;
  const std::wstring prefix = kProgIDPrefix;
  WriteString(HKEY_LOCAL_MACHINE, autoplay + L"Handlers\\OVCDAudioOnArrival", L"InvokeProgID", prefix + L"PlayAudioCD");
  WriteString(HKEY_LOCAL_MACHINE, autoplay + L"Handlers\\OVCDAudioOnArrival", L"InvokeVerb", L"Play");
  WriteString(HKEY_LOCAL_MACHINE, autoplay + L"EventHandlers\\PlayCDAudioOnArrival", L"OVCDAudioOnArrival", L"");
  WriteString(HKEY_CLASSES_ROOT, prefix + L"PlayAudioCD\\shell\\Play\\command", nullptr,
              L"\"" + program + L"\" /AudioCD \"%L\"");
  WriteString(HKEY_LOCAL_MACHINE, autoplay + L"Handlers\\OVMTPHandler", L"InitCmdLine", L"\"" + program + L"\"");
  WriteString(HKEY_LOCAL_MACHINE, autoplay + L"EventHandlers\\MTPMediaPlayerArrival", L"OVMTPHandler", L"");
  WriteString(HKEY_CLASSES_ROOT, prefix + L"Subscribe\\shell\\open\\command", nullptr,
              L"\"" + program + L"\" /Subscribe \"%L\"");
  WriteString(HKEY_CLASSES_ROOT, prefix + L"Playlist\\shell\\open\\command", nullptr,
              L"\"" + program + L"\" /Play \"%L\"");
  WriteString(HKEY_CLASSES_ROOT, L".mpl", nullptr, prefix + L"Playlist");
  WriteString(HKEY_LOCAL_MACHINE, autoplay + L"Handlers\\OVPlayDVDOnArrival", L"InvokeProgID",
              L"QuaveraPlayer.3.PlayDVDVideo");
  WriteString(HKEY_LOCAL_MACHINE, autoplay + L"EventHandlers\\PlayDVDMovieOnArrival", L"OVPlayDVDOnArrival", L"");
  WriteString(HKEY_LOCAL_MACHINE, autoplay + L"CancelAutoplay\\CLSID", kCancelAutoplayClass, L"");
  const std::wstring players = std::wstring(kMediaPlayersKey) + L"\\";
  WriteString(HKEY_CURRENT_USER, players + kTitle, L"AppName", kTitle);
  WriteString(HKEY_CURRENT_USER, players + kTitle, L"ExePath", program);
  WriteString(HKEY_CURRENT_USER, players + L"Other Player", L"AppName", L"Other Player");
  WriteString(HKEY_CURRENT_USER, players + L"Other Player", L"ExePath", L"C:\\Program Files\\Other Player\\Player.exe");
  EXPECT_EQ(HandlersNamingTheProduct(program).size(), 2u);
  EXPECT_EQ(MediaPlayersNamingTheProgram(program), std::vector<std::wstring>{kTitle});
}

// The other product's handler with the events' value naming it, the shared
// cancel-AutoPlay class and the other product's media-player entry.
void CheckAnotherProductsShellEntries() {
  const std::wstring autoplay = kAutoplayKey;
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, autoplay + L"Handlers\\OVPlayDVDOnArrival", L"InvokeProgID"),
            L"QuaveraPlayer.3.PlayDVDVideo");
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, autoplay + L"EventHandlers\\PlayDVDMovieOnArrival", L"OVPlayDVDOnArrival"),
            L"");
  EXPECT_EQ(ReadString(HKEY_LOCAL_MACHINE, autoplay + L"CancelAutoplay\\CLSID", kCancelAutoplayClass), L"");
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, std::wstring(kMediaPlayersKey) + L"\\Other Player", L"ExePath"),
            L"C:\\Program Files\\Other Player\\Player.exe");
}

// After the second installation: the earlier version's handlers are gone with the
// events' values naming them (what the installation names no more, the checks of the
// installation see); the other product's handler, the class it shares and its
// media-player entry stay.
TEST_F(WholeRun, UpgradeTakesAwayTheShellEntriesOfAnEarlierVersion) {
  const std::wstring autoplay = kAutoplayKey;
  EXPECT_EQ(ValueCount(HKEY_LOCAL_MACHINE, autoplay + L"EventHandlers\\PlayCDAudioOnArrival"), 0u);
  EXPECT_EQ(ValueCount(HKEY_LOCAL_MACHINE, autoplay + L"EventHandlers\\MTPMediaPlayerArrival"), 0u);
  CheckAnotherProductsShellEntries();
}

// Before the uninstallation: another installation's media-player entry under the
// product's own name.
TEST_F(WholeRun, UpgradePlantsAnotherInstallationsMediaPlayerEntry) {
  const std::wstring entry = std::wstring(kMediaPlayersKey) + L"\\" + kTitle;
  WriteString(HKEY_CURRENT_USER, entry, L"AppName", kTitle);
  WriteString(HKEY_CURRENT_USER, entry, L"ExePath", kOtherInstallationsProgram);
}

// After the uninstallation: it took away nothing of another product's, nor another
// installation's entry of the product's name.
TEST_F(WholeRun, UninstallKeepsAnotherProductsShellEntries) {
  CheckAnotherProductsShellEntries();
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, std::wstring(kMediaPlayersKey) + L"\\" + kTitle, L"ExePath"),
            kOtherInstallationsProgram);
}

// After the second installation over the first: the settings kept, the old ones moved
// or removed, the installation counted as an update, one uninstall entry.
TEST_F(WholeRun, UpgradeKeepsAndMigratesTheSettings) {
  const std::wstring key = kSettingsKey;
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, key + L"\\Properties", L"Username"), L"listener");
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, key + L"\\Properties", L"Install - Start Version"), L"<missing>");
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, key + L"\\Portable Devices\\Conversion", L"Format"), L"mp3");
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, key + L"\\Handheld"));
  EXPECT_EQ(ReadNumber(HKEY_CURRENT_USER, key + L"\\Installer", L"Install - Install Count"), 2u);
  EXPECT_EQ(ReadNumber(HKEY_CURRENT_USER, key + L"\\Properties", L"Install - First Install"), 0u);

  int entries = 0;
  HKEY uninstall = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0, KEY_READ,
                          &uninstall),
            ERROR_SUCCESS);
  wchar_t name[256];
  for (DWORD index = 0;; ++index) {
    DWORD length = 256;
    if (RegEnumKeyExW(uninstall, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    const std::wstring publisher =
        ReadString(HKEY_LOCAL_MACHINE,
                   std::wstring(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + name, L"Publisher");
    if (publisher == L"Orvane, Inc.") ++entries;
  }
  RegCloseKey(uninstall);
  EXPECT_EQ(entries, 1);
}

}  // namespace
