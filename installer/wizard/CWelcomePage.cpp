// The Welcome page: the licence agreement and the start of the run.

#include "installer/wizard/CWelcomePage.h"

#include <cstring>

#include "core/OVXMLDoc.h"
#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupProduct.h"
#include "installer/wizard/CAutoInstall.h"
#include "installer/wizard/OVWizardWnd.h"
#include "system/modules/OVBridges.h"
#include "ui/controls/edit/OVEditCtrl.h"

namespace {

constexpr int kStartDelayMs = 10;
constexpr int kSecondMs = 1000;

// The licence as the edit control shows it: every line break "\r\n".
OVString ReadLicenseText(const OVString& path) {
  OVString text;
  // A licence that cannot be read leaves the field empty; the page still shows.
  if (!OVXMLDoc::ReadTextFile(path, text, nullptr, nullptr)) return OVString();
  // Two steps, so that mixed line breaks come out alike: "a\r\nb\nc" becomes "a\nb\nc", then
  // "a\r\nb\r\nc". The second step alone would turn "\r\n" into "\r\r\n".
  text.Replace(L"\r\n", L"\n");
  text.Replace(L"\n", L"\r\n");
  return text;
}

}  // namespace

CWelcomePage::CWelcomePage(OVWizardWnd* wizard)
    : CSetupPage(
          wizard, GetLocalizedString(L"Welcome"),
          OVString(GetLocalizedString(L"Welcome to the %s Setupwright.").GetText(), ovsetup::GetProductTitle())) {}

const char* CWelcomePage::GetClassName() const { return "CWelcomePage"; }

bool CWelcomePage::IsKindOf(const char* className) const {
  return std::strcmp(className, "CWelcomePage") == 0 || CSetupPage::IsKindOf(className);
}

void CWelcomePage::Initialize() {
  CSetupPage::Initialize();
  // The licence is read, never edited: a read-only multi-line field (with its scroll
  // bar) whose Enter key stays in it, its caption above it.
  OVWndRefT<OVEditCtrl> edit =
      AddLabeledEdit(CreateEdit(OVString()), GetLocalizedString(L"Please read the following license agreement carefully."),
                     kOVDependentAbove);
  if (OVEditCtrl* view = edit.Get()) {
    view->multiLine = true;
    view->wantsEnter = true;
    view->readOnly = 1;
    view->SetText(ReadLicenseText(GetOptions().GetInstallerFolder() + L"License.txt").GetText());
  }
  licenseView_ = edit;
  // The wizard gives Next the focus before it goes to its first page, so this later call wins.
  if (OVWizardWnd* wizard = GetWizard()) wizard->FocusCancelButton();
  // A timer and not a direct start: Initialize runs while the wizard's GoToPage is still creating
  // this page, and moving on from here would nest one page change in another.
  SetTimer(kStartTimer, kStartDelayMs);
}

OVString CWelcomePage::GetNextText() { return GetLocalizedString(L"Accept"); }

bool CWelcomePage::CanSkip() { return false; }

bool CWelcomePage::OnLeaveNext() {
  // The countdown stops before Apply is asked, so it stays stopped even when Apply keeps the page.
  KillTimer(kCountdownEndTimer);
  KillTimer(kCountdownTickTimer);
  return Apply();
}

void CWelcomePage::OnLayout(OVRect* layout) {
  CSetupPage::OnLayout(layout);
  PlaceChildFill(licenseView_, layout);
}

LRESULT CWelcomePage::OnTimer(UINT_PTR id) {
  OVWizardWnd* wizard = GetWizard();
  CSetupOptions& options = GetOptions();
  switch (id) {
    case kStartTimer:
      // A window timer repeats until it is killed; this one must run once.
      KillTimer(kStartTimer);
      switch (ovsetup::StartWelcome(options)) {
        case ovsetup::CWelcomeStart::kMoveOn:
          if (wizard != nullptr) wizard->Next(false);
          break;
        case ovsetup::CWelcomeStart::kCountDown:
          // Two timers run side by side: this one ends the countdown after kAutoInstallSeconds *
          // 1000 ms, the other only refreshes the title each second.
          SetTimer(kCountdownEndTimer, ovsetup::kAutoInstallSeconds * kSecondMs);
          SetTimer(kCountdownTickTimer, kSecondMs);
          break;
        case ovsetup::CWelcomeStart::kWait:
          break;
      }
      return 0;
    case kCountdownEndTimer:
      KillTimer(kCountdownEndTimer);
      KillTimer(kCountdownTickTimer);
      // Called before Next, so that the pages the wizard then asks see the options as this call
      // leaves them.
      ovsetup::BeginAutoInstall(options);
      if (wizard != nullptr) wizard->Next(false);
      return 0;
    case kCountdownTickTimer:
      title_ = ovsetup::FormatAutoInstallTitle(ovsetup::TakeAutoInstallSecond());
      // The wizard reads a page's texts only in UpdatePageChrome, so the new title needs this call
      // to show.
      if (wizard != nullptr) wizard->UpdatePageChrome();
      return 0;
    default:
      return CSetupPage::OnTimer(id);
  }
}
