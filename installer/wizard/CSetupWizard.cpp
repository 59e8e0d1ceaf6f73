// CSetupWizard: the page order, the window's icons and frame, and the question before
// the wizard closes.

#include "installer/wizard/CSetupWizard.h"

#include "installer/wizard/CAppearancePage.h"
#include "installer/wizard/CDestinationPage.h"
#include "installer/wizard/CFileAssociationsPage.h"
#include "installer/wizard/CInstallCompletePage.h"
#include "installer/wizard/CInstallingPage.h"
#include "installer/wizard/CSetupTypePages.h"
#include "installer/wizard/CShortcutsPage.h"
#include "installer/wizard/CWelcomePage.h"

#include <cstring>

#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupProduct.h"
#include "system/dialogs/OVMessageBox.h"
#include "system/info/OVDataFiles.h"
#include "system/modules/OVBridges.h"
#include "ui/framework/windows/OVWindowUtilities.h"

// Keeps a reference to options, not a copy, so the record must outlive the wizard. With withPages
// false, setupPages_ stays null and the page list starts empty.
CSetupWizard::CSetupWizard(CSetupOptions& options, bool withPages) : options_(options) {
  if (withPages) AddPages();
}

CSetupWizard::CSetupWizard() : CSetupWizard(GetSetupOptions(), true) {}

CSetupWizard::~CSetupWizard() {
  // The pages are members: the window (and with it every page window) goes while they
  // live.
  if (GetHwnd() != nullptr) Destroy();
}

const char* CSetupWizard::GetClassName() const { return "CSetupWizard"; }

bool CSetupWizard::IsKindOf(const char* className) const {
  return std::strcmp(className, "CSetupWizard") == 0 || OVWizardWnd::IsKindOf(className);
}

// The pages of an installation, in their order.
struct CSetupWizard::SetupPages {
  // Runs from the body of the wizard's constructor, when options_ is already bound, and hands each
  // page the wizard it belongs to.
  explicit SetupPages(CSetupWizard* wizard)
      : welcome(wizard),
        setupType(wizard),
        customSetup(wizard),
        destination(wizard),
        installing(wizard),
        appearance(wizard),
        fileAssociations(wizard),
        shortcuts(wizard),
        installComplete(wizard) {}

  CWelcomePage welcome;
  CSetupTypePage setupType;
  CCustomSetupPage customSetup;
  CDestinationPage destination;
  CInstallingPage installing;
  CAppearancePage appearance;
  CFileAssociationsPage fileAssociations;
  CShortcutsPage shortcuts;
  CInstallCompletePage installComplete;
};

void CSetupWizard::AddPages() {
  // The pages join here in the order of an installation, each added unowned.
  setupPages_ = std::make_unique<SetupPages>(this);
  // A page's position here is its index in the wizard, counted from 0: installing stands fifth and
  // so has index 4, the value of kInstallingPageIndex. A page added or removed before it must
  // change that constant too, or ConfirmClose would switch its answer at the wrong page.
  OVWizardPage* const pages[] = {&setupPages_->welcome,     &setupPages_->setupType,
                                 &setupPages_->customSetup, &setupPages_->destination,
                                 &setupPages_->installing,  &setupPages_->appearance,
                                 &setupPages_->fileAssociations, &setupPages_->shortcuts,
                                 &setupPages_->installComplete};
  for (OVWizardPage* page : pages) AddPage(page, false);
}

void CSetupWizard::Initialize() {
  OVWizardWnd::Initialize();
  // Without a window there is nothing to give icons to or bring forward.
  if (GetHwnd() == nullptr) return;
  const OVString icon = FindDataFile(OVString(L"Application.ico"), ovsystem::kDataFileArt);
  if (!icon.IsEmpty()) {
    // Both icons are kept in members because WM_SETICON does not take ownership: the handles must
    // stay valid while the window uses them. The destructor destroys the window before the members
    // go.
    bigIcon_.Reset(static_cast<HICON>(LoadImageW(nullptr, icon.GetText(), IMAGE_ICON, 32, 32, LR_LOADFROMFILE)));
    smallIcon_.Reset(static_cast<HICON>(LoadImageW(nullptr, icon.GetText(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE)));
    // A size that failed to load is left out, as sending a null icon would remove the one the
    // window has.
    if (bigIcon_) ::SendMessageW(GetHwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.Get()));
    if (smallIcon_) ::SendMessageW(GetHwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.Get()));
  }
  ForceForegroundWindow(OVWndRef(this));
}

int CSetupWizard::GetFrameType() { return 1; }

SIZE CSetupWizard::GetMinimumSize() { return CalcWindowSize(kPageWidth, kPageHeight, true); }

// Posted rather than sent, so the key handler returns first; the request then arrives in
// WindowProc and goes through ConfirmClose.
void CSetupWizard::OnEscapeKey() { ::PostMessageW(GetHwnd(), WM_SYSCOMMAND, SC_CLOSE, 0); }

bool CSetupWizard::ConfirmClose() {
  const OVString title = ovsetup::GetProductTitle();
  // Index 3 (Destination) still gets the question below; index 4 (Installing) and later ones get
  // only the notice, and the answer is false whichever way it is dismissed.
  if (current_ >= kInstallingPageIndex) {
    const OVString text =
        OVString(GetLocalizedString(L"%s installation can no longer be canceled.\r\n\r\n").GetText(), title) +
        GetLocalizedString(L"Once installation has completed, you can uninstall using Control Panel > Add or Remove "
                           L"Programs.");
    ShowMessageBox(text, GetLocalizedString(L"Cancel Unavailable"));
    return false;
  }
  const OVString question(GetLocalizedString(L"Are you sure you want to cancel %s installation?").GetText(), title);
  // Compared with IDNO, so a result other than No lets the close go on.
  return ShowMessageBoxEx(question, GetLocalizedString(L"Confirm Cancellation"), MB_YESNO, IDYES, IDNO) != IDNO;
}

LRESULT CSetupWizard::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Windows uses the low four bits of a WM_SYSCOMMAND wParam itself, so they are masked off:
  // 0xF063 becomes 0xF060, which is SC_CLOSE. Without the mask some close requests would pass
  // unasked.
  const bool closing = (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) ||
                       (message == WM_COMMAND && HIWORD(wParam) == 0 && LOWORD(wParam) == IDCANCEL);
  // ConfirmClose runs only for a close request, so other messages bring up no box. Returning 0
  // ends a refused request here, before the base class could act on it.
  if (closing && !ConfirmClose()) return 0;
  return OVWizardWnd::WindowProc(message, wParam, lParam);
}
