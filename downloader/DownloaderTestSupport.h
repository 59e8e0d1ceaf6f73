#pragma once
// Test helpers of the downloader tests. Each test program run gets its own copy of the
// tools and reader modules in a scratch folder with product data that names a settings
// key of this process ("Software\Orvane\Quavera downloader test <pid>") and carries the
// tests' own store values and keys (the ones the local test server knows, from the
// fixtures made out of testing/server/ov_test_store.py), so that nothing meets another
// run's settings in the shared prefix. Each test starts with an empty settings key and
// journal and ends with the modules unloaded and the key deleted.
//
// The store's web service is the local test server: StoreBaseUrl gives the address of a
// scenario of ov_test_store.py with a session of the test's own.

#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/OVString.h"
#include "downloader/items/testdata/OurAudioPlugins.h"
#include "downloader/store/CStoreSession.h"
#include "media/plugins/testdata/OVTestPluginScript.h"
#include "modules/OVModuleJournal.h"
#include "system/modules/OVModuleLoader.h"
#include "system/modules/OVModuleTestSupport.h"
#include "system/process/OVProcessInfo.h"
#include "system/modules/OVBridges.h"
#include "system/settings/OVSettings.h"
#include "testing/OVScreenshot.h"
#include "testing/OVTestServer.h"
#include "testing/OVTestSupport.h"
#include "ui/controls/edit/OVEditCtrl.h"
#include "ui/controls/factory/OVControlsSetup.h"
#include "ui/framework/composite/OVFieldHooks.h"
#include "ui/framework/composite/OVControlMakers.h"
#include "ui/framework/dispatch/OVMessageWnd.h"
#include "ui/framework/windowless/OVControlWnd.h"
#include "ui/framework/windows/OVWindowManager.h"

namespace ovdltest {

inline std::wstring ProcessTag() { return std::to_wstring(GetCurrentProcessId()); }

// The settings key of this process's product data, below HKEY_CURRENT_USER.
inline std::wstring ProductKey() { return L"Software\\Orvane\\Quavera downloader test " + ProcessTag(); }

// The tests' key texts of the settings store's secrets.
constexpr char kTestAccountPasswordKey[] = "account key of the tests";
constexpr char kTestChannelPasswordKey[] = "channel key of the tests";

inline std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

// A fixture's text (UTF-8), as the server has it.
inline std::wstring FixtureText(const std::wstring& name) { return ovtest::ReadUtf8File(ovtest::FixturePath(name)); }

// The track records the store client must read from an order's reply, as the server's
// catalogue gives them (fixture store_order_tracks_N.txt): one map of field to text per
// track, in order.
inline std::vector<std::map<std::wstring, std::wstring>> ExpectedTracks(int orderId) {
  std::vector<std::map<std::wstring, std::wstring>> records(1);
  const std::wstring text = FixtureText(L"store_order_tracks_" + std::to_wstring(orderId) + L".txt");
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty()) {
      records.emplace_back();
      continue;
    }
    const size_t equals = line.find(L'=');
    records.back()[line.substr(0, equals)] = line.substr(equals + 1);
  }
  while (!records.empty() && records.back().empty()) records.pop_back();
  return records;
}

// The scratch module folder of this process, made on first use, removed at the end.
class ModulesFolderEnvironment : public ::testing::Environment {
 public:
  static std::wstring& Folder() {
    static std::wstring folder;
    return folder;
  }
  void TearDown() override {
    GetModuleLoader().UnloadAll(false);
    const std::wstring folder = Folder();
    if (folder.empty()) return;
    for (const wchar_t* name : {L"OVTools.dll", L"OVReader.dll", L"OVPlayer.dll", L"ProductData.ini"}) {
      DeleteFileW((folder + name).c_str());
    }
    RemoveDirectoryW(folder.c_str());
  }
};
inline ::testing::Environment* const kModulesFolderEnvironment =
    ::testing::AddGlobalTestEnvironment(new ModulesFolderEnvironment());

inline std::wstring ModulesFolder() {
  std::wstring& folder = ModulesFolderEnvironment::Folder();
  if (!folder.empty()) return folder;
  folder = ovmodtest::MakeScratchFolder();
  ovmodtest::CopyModule(L"OVTools.dll", folder, L"OVTools.dll");
  ovmodtest::CopyModule(L"OVReader.dll", folder, L"OVReader.dll");
  ovmodtest::CopyModule(L"OVImage.dll", folder, L"OVImage.dll");
  ovmodtest::CopyModule(L"OVTestPlayer.dll", folder, L"OVPlayer.dll");
  return folder;
}

// Writes the product data of the scratch folder: the built one with this process's
// settings key, the tests' store values and keys, then extra (more ini lines; a section
// named again adds to it). The tools module reads it when it is loaded next.
inline void WriteProductData(const std::string& extra = std::string()) {
  std::string data;
  {
    OVFileHandle file(CreateFileW((ovtest::ModuleFolder() + L"ProductData.ini").c_str(), GENERIC_READ,
                                  FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    char buffer[4096];
    DWORD read = 0;
    while (file && ReadFile(file.Get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) data.append(buffer, read);
  }
  const std::string key = "RegistryKey=";
  const size_t at = data.find("\n" + key);
  EXPECT_NE(at, std::string::npos) << "ProductData.ini names no settings key";
  if (at != std::string::npos) {
    const size_t end = data.find('\n', at + 1);
    data.replace(at + 1, end - at - 1, key + ovmodtest::Narrow(ProductKey()));
  }
  data += "\n[Store]\nOverrideToken=" + Utf8(FixtureText(L"store_token.txt")) + "\nOrderCompleteSalt=" +
          Utf8(FixtureText(L"store_salt.txt")) + "\n[Security]\nAccountPasswordKey=" + kTestAccountPasswordKey +
          "\nReleaseChannelPasswordKey=" + kTestChannelPasswordKey + "\n" + extra;
  ovmodtest::WriteTextFile(ModulesFolder() + L"ProductData.ini", data);
}

// Product data lines that name the publisher a release installer must be signed by.
inline std::string ReleasePublisherProductData(const std::string& publisher) {
  return "[Security]\nReleasePublisher=" + publisher + "\n";
}

// The subject name of the certificate the build signed OVTestInstallerTrusted.exe with
// (update/testdata/sign_installer.py).
constexpr char kTestPublisher[] = "Quavera Test Publisher";

// While it lives, the tests' certificate authority (<build>/bin/OVTestCA.der, made at
// build time) is a trusted root of the current user, so that installers it signed pass
// Windows' checks; it is removed again at the end. The prefix is shared: the authority is
// this build's own, so no other run's trust changes. Added() tells whether it worked.
class TrustedTestRoot {
 public:
  TrustedTestRoot() : der_(ovtest::ReadFileBytes(ovtest::ModuleFolder() + L"OVTestCA.der")) {
    // The store writes its changes when it is closed; only then do chains see them.
    HCERTSTORE store = OpenRoot();
    if (store == nullptr || der_.empty()) return;
    added_ = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der_.data(), static_cast<DWORD>(der_.size()),
                                              CERT_STORE_ADD_REPLACE_EXISTING, nullptr) != FALSE;
    CertCloseStore(store, 0);
  }
  ~TrustedTestRoot() {
    if (!added_) return;
    HCERTSTORE store = OpenRoot();
    PCCERT_CONTEXT stored = Find(store);
    if (stored != nullptr) CertDeleteCertificateFromStore(stored);  // frees the context
    if (store != nullptr) CertCloseStore(store, 0);
  }
  TrustedTestRoot(const TrustedTestRoot&) = delete;
  TrustedTestRoot& operator=(const TrustedTestRoot&) = delete;
  bool Added() const { return added_; }
  // Whether the authority is in the current user's root store now.
  static bool IsTrusted() {
    TrustedTestRoot probe(nullptr);
    HCERTSTORE store = OpenRoot();
    PCCERT_CONTEXT found = probe.Find(store);
    if (found != nullptr) CertFreeCertificateContext(found);
    if (store != nullptr) CertCloseStore(store, 0);
    return found != nullptr;
  }

 private:
  explicit TrustedTestRoot(std::nullptr_t) : der_(ovtest::ReadFileBytes(ovtest::ModuleFolder() + L"OVTestCA.der")) {}
  static HCERTSTORE OpenRoot() {
    return CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
  }
  // The authority's context in store, or null.
  PCCERT_CONTEXT Find(HCERTSTORE store) const {
    if (store == nullptr || der_.empty()) return nullptr;
    PCCERT_CONTEXT wanted = CertCreateCertificateContext(X509_ASN_ENCODING, der_.data(), static_cast<DWORD>(der_.size()));
    if (wanted == nullptr) return nullptr;
    PCCERT_CONTEXT found = CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, wanted, nullptr);
    CertFreeCertificateContext(wanted);
    return found;
  }

  std::vector<uint8_t> der_;
  bool added_ = false;
};

// For a test that needs the tests' authority trusted by the chains Windows builds (an
// installer it signed must verify): true in a process of its own, where the test runs.
// Wine's chain engine reads the root store once, when the process builds its first chain
// (any HTTPS request does), and has no resync, so a root added after that is never seen;
// in the test program itself the test runs in a child process and this returns false.
inline bool InProcessTrustingTheTestRoot() { return ovtest::InOwnProcess("OV_TRUSTED_ROOT_CHILD"); }

// The base address of a store scenario with a session of its own (so that the orders
// this test completes are its own), on the trusted HTTPS port unless asked otherwise.
inline std::wstring StoreBaseUrl(const std::wstring& scenario, ovtest::ServerPort port = ovtest::ServerPort::kHttps) {
  static int counter = 0;
  const std::wstring session = L"t" + ProcessTag() + L"-" + std::to_wstring(++counter);
  return ovtest::ServerUrl(L"/store/" + scenario + L"/" + session + L"//scripts/", port);
}

// The environment variable that holds the script of the tests' player module
// (items/testdata/player).
constexpr wchar_t kPlayerScript[] = L"OV_TEST_PLAYER";

// The media tests' encoder plug-in (which writes every call to the module journal)
// registered under name, with its "Settings" and "Settings (File Conversion)" values
// where they are not null. False when a value could not be written.
inline bool RegisterTestEncoder(const wchar_t* name, const wchar_t* settings = nullptr,
                                const wchar_t* conversionSettings = nullptr) {
  return RegisterEncoder(name, ovtest::ModuleFolder() + L"OVTestEncoder.dll", 0, settings, conversionSettings);
}

// The media tests' encoder plug-in registered under name, its "Extension" extension (its
// script, read when an encoder is made).
inline void RegisterScriptedEncoder(const wchar_t* name, const wchar_t* extension) {
  RegisterTestEncoder(name);
  SetEnvironmentVariableW(ovplugintest::kEncoderScript, (std::wstring(L"prop:Extension=") + extension).c_str());
}

// The server's account of a scenario (ov_test_store.py ACCOUNTS).
struct Account {
  const wchar_t* userName;
  const wchar_t* password;
};
constexpr Account kBasicAccount{L"listener", L"Open Sesame 7"};
constexpr Account kUnicodeAccount{L"Zo\u00eb \u00dcn\u00efcode", L"p\u00e4ssw\u00f6rd"};

// Answers sign-in prompts from a queue (an empty queue cancels) and records each call.
class ScriptedPrompt : public CStoreCredentialsPrompt {
 public:
  struct Answer {
    bool confirm;
    std::wstring userName;
    std::wstring password;
  };
  struct Call {
    std::wstring title;
    std::wstring prompt;
    std::wstring errorText;
    std::wstring userName;  // as handed in
    std::wstring password;  // as handed in
    DWORD threadId;
  };

  void Push(const Answer& answer) { answers_.push_back(answer); }
  void PushAccount(const Account& account) { Push({true, account.userName, account.password}); }
  const std::vector<Call>& Calls() const { return calls_; }
  // Run during the next call, before it answers.
  void SetDuringCall(std::function<void()> action) { duringCall_ = std::move(action); }

  bool AskForCredentials(const OVString& title, const OVString& prompt, const OVString& errorText, OVString& userName,
                         OVString& password) override {
    calls_.push_back({title.GetText(), prompt.GetText(), errorText.GetText(), userName.GetText(), password.GetText(),
                      GetCurrentThreadId()});
    if (duringCall_) {
      auto action = std::move(duringCall_);
      duringCall_ = nullptr;
      action();
    }
    if (answers_.empty()) return false;
    const Answer answer = answers_.front();
    answers_.erase(answers_.begin());
    if (!answer.confirm) return false;
    userName = answer.userName.c_str();
    password = answer.password.c_str();
    return true;
  }

 private:
  std::vector<Answer> answers_;
  std::vector<Call> calls_;
  std::function<void()> duringCall_;
};

// The control factory's kinds while it lives: the control layer's controls with their
// entry-field operations, as the program connects them; the empty tables afterwards.
class ScopedDialogControls {
 public:
  ScopedDialogControls() {
    ovui::SetControlMakers(ovui::OVControlMakers());
    ovui::SetFieldHooks(ovui::OVFieldHooks());
    ovui::ConnectControls();
  }
  ~ScopedDialogControls() {
    ovui::SetControlMakers(ovui::OVControlMakers());
    ovui::SetFieldHooks(ovui::OVFieldHooks());
  }
  ScopedDialogControls(const ScopedDialogControls&) = delete;
  ScopedDialogControls& operator=(const ScopedDialogControls&) = delete;
};

// A dialog that runs step inside its modal run once it is shown, and again after each
// PostStep (when the messages posted before it have been handled). A dialog still open
// after 20 seconds fails the test and is cancelled.
// The test programs of a run share the display, and another program's window may take
// the activation, and the focus with it, from the dialog at any time: Disturbed tells a
// step that looks at the focus whether that happened since the dialog was shown, or
// whether the dialog was not in front when a step began; the run is then no result to
// judge, and the test runs it again.
template <typename Dialog>
class SteppedDialog : public Dialog {
 public:
  static constexpr UINT_PTR kWatchdogTimer = 0x7E57;

  template <typename... Args>
  explicit SteppedDialog(Args&&... args) : Dialog(std::forward<Args>(args)...) {}
  ~SteppedDialog() {
    if (watched_ == this) watched_ = nullptr;
    if (hook_ != nullptr) ::UnhookWindowsHookEx(hook_);
  }

  std::function<void(SteppedDialog&)> step;

  bool Disturbed() const { return disturbed_; }

  void Initialize() override {
    Dialog::Initialize();
    watched_ = this;
    hook_ = ::SetWindowsHookExW(WH_CALLWNDPROC, WatchActivation, nullptr, ::GetCurrentThreadId());
    ::SetTimer(this->GetHwnd(), kWatchdogTimer, 20000, nullptr);
    PostStep();
  }
  LRESULT OnTimer(UINT_PTR id) override {
    if (id != kWatchdogTimer) return Dialog::OnTimer(id);
    ::KillTimer(this->GetHwnd(), kWatchdogTimer);
    ADD_FAILURE() << "the dialog was still open after 20 seconds";
    this->EndCancel(false);
    return 0;
  }
  LRESULT OnPrivateMessage(WPARAM, LPARAM) override {
    ovtest::PumpUntil([&] { return ::IsWindowVisible(this->GetHwnd()) != FALSE; }, 5000);
    // Painted before the step: controls hit-test where they were drawn, and a posted
    // click would otherwise come before the paint.
    ::UpdateWindow(this->GetHwnd());
    if (::GetForegroundWindow() != this->GetHwnd()) disturbed_ = true;
    if (step) step(*this);
    return 0;
  }
  void PostStep() { ::PostMessageW(this->GetHwnd(), OVMessageWnd::kPrivateMessage, 0, 0); }
  // A key pressed and released, posted to the dialog.
  void PostKey(int key) {
    ::PostMessageW(this->GetHwnd(), WM_KEYDOWN, key, 1);
    ::PostMessageW(this->GetHwnd(), WM_KEYUP, key, 0xC0000001);
  }
  // The screenshot of the dialog as it is now; its path, empty when it failed.
  std::wstring Screenshot(const wchar_t* name) {
    ::RedrawWindow(this->GetHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ovtest::PumpMessages();
    return ovtest::SaveWindowScreenshot(this->GetHwnd(), name);
  }

 private:
  // Notes a loss of the activation or the focus by the watched dialog while it is shown.
  static LRESULT CALLBACK WatchActivation(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && watched_ != nullptr && message->hwnd == watched_->GetHwnd() &&
        ::IsWindowVisible(message->hwnd) &&
        (message->message == WM_KILLFOCUS ||
         (message->message == WM_ACTIVATE && LOWORD(message->wParam) == WA_INACTIVE))) {
      watched_->disturbed_ = true;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static inline SteppedDialog* watched_ = nullptr;
  HHOOK hook_ = nullptr;
  bool disturbed_ = false;
};

// The window and the windowless control behind a reference (typed references of
// classes not built yet cannot give theirs); the control is the framework's own cast.
inline OVWnd* WindowOf(const OVWndRef& reference) { return reference.Get(); }
using ovui::ControlOf;

// Types text into a field the factory made.
inline void TypeInto(const OVWndRef& field, const wchar_t* text) {
  if (OVWnd* window = field.Get()) window->SetText(text);
}

// Whether a field the factory made shows its text as circles.
inline bool IsMasked(const OVWndRef& field) {
  auto* control = static_cast<OVControlWnd*>(field.Get());
  return control != nullptr && control->IsKindOf("OVEditCtrl") && static_cast<OVEditCtrl*>(control)->password;
}

// Acts on the dialogs of one kind (by the window kind test) that this thread shows: a
// thread timer, which the dialogs' own modal runs dispatch too, looks for a visible one
// every 30 ms and runs action on it - on the first one only, unless repeat. One watcher
// at a time. ForMessageBoxes watches for the system's message boxes (window class
// "#32770") instead, which the dialog service shows for real while its automation is off.
class ThreadDialogWatcher {
 public:
  ThreadDialogWatcher(const char* kind, std::function<void(OVWnd*)> action, bool repeat = false)
      : ThreadDialogWatcher(
            [kind](HWND hwnd) {
              OVWnd* window = FindWindowObject(hwnd, false);
              return window != nullptr && window->IsKindOf(kind);
            },
            [action](HWND hwnd) { action(FindWindowObject(hwnd, false)); }, repeat) {}
  static std::unique_ptr<ThreadDialogWatcher> ForMessageBoxes(std::function<void(HWND)> action, bool repeat = false) {
    return std::unique_ptr<ThreadDialogWatcher>(new ThreadDialogWatcher(
        [](HWND hwnd) {
          wchar_t className[16] = {};
          ::GetClassNameW(hwnd, className, 16);
          return std::wcscmp(className, L"#32770") == 0;
        },
        std::move(action), repeat));
  }
  ~ThreadDialogWatcher() {
    if (timer_ != 0) ::KillTimer(nullptr, timer_);
    Current() = nullptr;
  }
  ThreadDialogWatcher(const ThreadDialogWatcher&) = delete;
  ThreadDialogWatcher& operator=(const ThreadDialogWatcher&) = delete;
  // How many dialogs it acted on.
  int Count() const { return count_; }

 private:
  ThreadDialogWatcher(std::function<bool(HWND)> matches, std::function<void(HWND)> action, bool repeat)
      : matches_(std::move(matches)), action_(std::move(action)), repeat_(repeat) {
    Current() = this;
    timer_ = ::SetTimer(nullptr, 0, 30, &ThreadDialogWatcher::OnTimer);
  }
  static ThreadDialogWatcher*& Current() {
    static ThreadDialogWatcher* current = nullptr;
    return current;
  }
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    ThreadDialogWatcher* self = Current();
    if (self == nullptr || (!self->repeat_ && self->count_ > 0)) return;
    HWND found = nullptr;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hwnd, LPARAM param) -> BOOL {
          ThreadDialogWatcher* watcher = Current();
          if (!::IsWindowVisible(hwnd) || hwnd == watcher->last_ || !watcher->matches_(hwnd)) return TRUE;
          *reinterpret_cast<HWND*>(param) = hwnd;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    if (found == nullptr) return;
    self->last_ = found;
    ++self->count_;
    self->action_(found);
  }

  std::function<bool(HWND)> matches_;
  std::function<void(HWND)> action_;
  bool repeat_;
  UINT_PTR timer_ = 0;
  HWND last_ = nullptr;
  int count_ = 0;
};

// The text and caption of each message box the dialog service's automation recorded,
// as "caption: text".
inline std::vector<std::wstring> RecordedBoxes() {
  std::vector<std::wstring> boxes;
  OVDialogService* dialogs = GetDialogService(false);
  for (int i = 0; dialogs != nullptr && i < dialogs->GetAutomationRecordCount(); ++i) {
    const ovmodtest::AutomationRecord record = ovmodtest::GetAutomationRecord(i);
    boxes.push_back(record.caption + L": " + record.text);
  }
  return boxes;
}

// Each test starts with the process's modules and product data, an empty settings key
// and journal; the installation folder is a scratch folder of its own.
class DownloaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetModuleLoader().UnloadAll(false);
    SetInstallationModuleFolder(OVString(ModulesFolder().c_str()));
    WriteProductData(ExtraProductData());
    RegDeleteTreeW(HKEY_CURRENT_USER, ProductKey().c_str());
    installFolder_ = ovmodtest::MakeScratchFolder();
    GetProcessInfo(true)->SetInstallPath(OVString(installFolder_.c_str()), false, false);
    ovjournal::Start();
  }
  void TearDown() override {
    GetModuleLoader().UnloadAll(false);
    ovjournal::Stop();
    RegDeleteTreeW(HKEY_CURRENT_USER, ProductKey().c_str());
  }
  // More product data for the tests of a fixture.
  virtual std::string ExtraProductData() { return std::string(); }

  std::wstring installFolder_;
};

}  // namespace ovdltest
