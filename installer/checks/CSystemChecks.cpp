/*
 * Decides whether setup may continue on this machine, and supplies the real answers that decision
 * rests on. CheckSystem puts its questions to a CSystemFacts object and ends at the first failure,
 * once a box or dialog has told the person. The CSystemFacts methods here ask the registry, the
 * running product and Windows; they are virtual, so a test can answer instead. The order counts:
 * the rights test comes first, so the running product is closed and its service stopped only when
 * setup is allowed to change the machine. The browser question rests on CBrowserVersion, which
 * reads its facts once, when constructed.
 */
#include "installer/checks/CSystemChecks.h"

#include <exdisp.h>
#include <windows.h>

#include <initializer_list>

#include "core/OVProcessorFeatures.h"
#include "installer/checks/CBrowserVersionDialog.h"
#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupProduct.h"
#include "installer/options/CSetupRegistry.h"
#include "system/dialogs/OVMessageBox.h"
#include "system/info/OVSystemInfo.h"
#include "system/info/OVVersionInfo.h"
#include "system/modules/OVBridges.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/programs/OVRunProgram.h"
#include "system/registry/OVRegKey.h"
#include "system/web/OVWeb.h"

namespace {

// How long a running copy is given to close after it was asked to.

// The web-browser control, {8856F961-340A-11D0-A96B-00C04FD705A2}.
constexpr CLSID kWebBrowserClsid = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};

OVString Translate(const wchar_t* text) {
  return GetLocalizedString(text);
}

// The parts translated one by one and joined, the places filled with value.
OVString JoinedMessage(std::initializer_list<const wchar_t*> parts, const OVString& value) {
  // Each part is looked up on its own, so its text must match its translation key exactly. The
  // value is passed three times because the longest messages have three places; a joined pattern
  // must not hold more than that.
  OVString pattern;
  for (const wchar_t* part : parts) pattern += Translate(part);
  return OVString(pattern, value, value, value);
}

// Returns true once no copy is running, and asks again after each attempt instead of trusting that
// the close worked. The sequence is: ask for consent, close, let the person close it by hand, then
// give up with an error.
bool CheckRunningCopy(const CSetupOptions& options, CSystemFacts& facts) {
  if (!facts.IsProductRunning()) return true;
  const OVString title = ovsetup::GetProductTitle();
  // Silent mode skips only the consent; the copy is then closed without asking.
  if (!options.silent) {
    const OVString question = JoinedMessage({L"The %s Setupwright has detected a running copy of %s.\r\n\r\n",
                                             L"Do you want Setupwright to close %s and continue setup?"},
                                            title);
    const OVString caption = title + Translate(L" Open");
    if (ShowMessageBoxEx(question, caption, MB_YESNO, IDYES, IDNO) != IDYES) return false;
  }
  facts.CloseRunningProduct();
  if (!facts.IsProductRunning()) return true;
  const OVString program = ovsetup::GetProgramName();
  ShowMessageBox(JoinedMessage({L"Setupwright could not close the running copy of %s.\r\n",
                                L"Please manually close %s and then press 'OK'.\r\n\r\n",
                                L"If you can not close %s restart your computer and run Setupwright again."},
                               program),
                 Translate(L"Please Close ") + program);
  // The person may have closed the copy while the box was open, so a last look decides.
  if (!facts.IsProductRunning()) return true;
  ShowMessageBox(JoinedMessage({L"%s is still running.  Setupwright can not continue.\r\n\r\n",
                                L"Please restart your computer and run Setupwright again."},
                               program),
                 Translate(L"Setupwright Error"));
  return false;
}

}  // namespace

// ---- The machine's answers ----

bool CSystemFacts::HasAdministratorRights() {
  return TestAdministratorRights();
}

bool CSystemFacts::IsProductRunning() { return ovsetup::FindProductWindow() != nullptr; }

void CSystemFacts::CloseRunningProduct() { ovsetup::CloseRunningProduct(); }

void CSystemFacts::StopService(const OVString& programFolder) {
  const OVString service = GetProgramInFolder(programFolder, OVString(L"OVService.exe"));
  // Without a service program in the folder there is nothing to stop.
  if (service.IsEmpty()) return;
  RunProgram(service, OVString(L"/Stop"), false, false, false, nullptr, NORMAL_PRIORITY_CLASS, false, 0, nullptr,
             OVString());
}

OVString CSystemFacts::GetProgramFolder() {
  // The leading :: picks the global function; without it the method would call itself without end.
  // The same holds for the processor and Windows version methods below.
  return ::GetProgramFolder();
}

bool CSystemFacts::IsBrowserSufficient() {
  return CBrowserVersion().IsVersionSufficient();
}

int CSystemFacts::AskAboutBrowser() {
  CBrowserVersionDialog dialog;
  return dialog.Run();
}

void CSystemFacts::OpenBrowserDownloadPage() {
  OpenUrl(OVString(ovsetup::kBrowserDownloadPage));
}

uint32_t CSystemFacts::GetProcessorFeatures() {
  return ::GetProcessorFeatures();
}

int CSystemFacts::GetWindowsVersion() {
  return ::GetWindowsVersion(nullptr);
}

// ---- The checks ----

bool CheckSystem(const CSetupOptions& options, CSystemFacts& facts) {
  if (!facts.HasAdministratorRights()) {
    ShowMessageBox(Translate(L"Sorry, but you do not have sufficient rights to install the program.\r\n") +
                       Translate(L"Please make sure you have administrative rights before you begin the installation."),
                   Translate(L"Information"));
    return false;
  }
  if (!CheckRunningCopy(options, facts)) return false;

  // Only an installation found at start-up has a service to stop; its answer is not
  // awaited.
  const OVString programFolder = facts.GetProgramFolder();
  if (!programFolder.IsEmpty()) facts.StopService(programFolder);

  if (!facts.IsBrowserSufficient()) {
    // Choosing the download ends setup as well: the new browser has to be installed before setup
    // is started again.
    if (facts.AskAboutBrowser() == ovsetup::kBrowserDownload) facts.OpenBrowserDownloadPage();
    return false;
  }

  const OVString title = ovsetup::GetProductTitle();
  // Tests one bit of the feature mask, so other features reported beside MMX do not matter.
  if ((facts.GetProcessorFeatures() & kProcessorMMX) == 0) {
    ShowMessageBox(JoinedMessage({L"The %s Setupwright failed to detect an MMX-capable CPU.\r\n\r\n",
                                  L"%s requires MMX capabilities to run.  Setup will now abort."},
                                 title),
                   Translate(L"MMX Not Available"));
    return false;
  }
  if (facts.GetWindowsVersion() < kWindows2000) {
    ShowMessageBox(JoinedMessage({L"The %s Setupwright can not run on this version of Microsoft Windows.\r\n\r\n",
                                  L"%s requires Windows 2000 or later.  Setup will now abort."},
                                 title),
                   Translate(L"Operating System Not Supported"));
    return false;
  }
  return true;
}

// Proves the rights by doing what setup needs: it creates a key under the machine root, writes a
// value, reads it back, compares it and deletes it again. One failed step makes the answer false.
// The maker's key itself stays; only the check's subkey is removed.
bool TestAdministratorRights() {
  static const wchar_t kOkText[] = L"Rights OK";
  OVRegKey maker;
  if (maker.Create(ovsetup::MachineRoot(), L"Software\\Orvane", nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                   nullptr, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  bool written = false;
  {
    OVRegKey check;
    if (check.Create(maker.GetHandle(), L"Rights Check", nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                     nullptr, nullptr) == ERROR_SUCCESS) {
      const OVString name(L"Rights Check (%d)", OVFormatArg(static_cast<int>(GetTickCount())));
      // The size is in bytes and includes the terminating null: ten wide characters of two bytes,
      // so 20.
      const bool set = check.SetValue(name, REG_SZ, kOkText, sizeof(kOkText)) == ERROR_SUCCESS;
      wchar_t buffer[256] = {};
      int length = 256;
      const bool read = set && check.QueryString(name, buffer, &length) == ERROR_SUCCESS;
      const bool same = read && wcscmp(buffer, kOkText) == 0;
      // Depends on the write alone, so a value that could not be read back is still deleted.
      const bool deleted = set && check.DeleteValue(name) == ERROR_SUCCESS;
      written = set && read && same && deleted;
    }
  }
  // Runs after the block above has ended the life of the subkey's object, and also when the write
  // failed, so that a subkey created by a failed test is removed too.
  const bool removed = maker.DeleteSubKey(L"Rights Check") == ERROR_SUCCESS;
  return written && removed;
}

CBrowserVersion::CBrowserVersion() {
  // A broken control registration may fault inside the call; that counts as no control.
  IUnknown* control = nullptr;
  try {
    // COM must already be initialised on this thread; otherwise the call fails and the control
    // counts as absent.
    if (SUCCEEDED(CoCreateInstance(kWebBrowserClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(&control))) &&
        control != nullptr) {
      control->Release();
      controlPresent_ = true;
    }
  } catch (...) {
    controlPresent_ = false;
  }
  OVString text(L"1.0.0.0");
  OVRegKey key(ovsetup::MachineRoot(), L"Software\\Microsoft\\Internet Explorer", false, KEY_READ);
  wchar_t buffer[256] = {};
  int length = 256;
  if (key.IsOpen() && key.QueryString(L"Version", buffer, &length) == ERROR_SUCCESS && buffer[0] != L'\0') {
    text = buffer;
  }
  version_ = ParseVersion64(text);
}

bool CBrowserVersion::IsVersionSufficient() const {
  // A missing control fails whatever version the registry names.
  if (!controlPresent_) return false;
  OVString minimum = ovsetup::GetServiceValue(L"/*/SpecialFeatures/MinIEVersion", L"");
  if (minimum.IsEmpty()) minimum = L"5.0.0.0";
  return version_ >= ParseVersion64(minimum);
}
