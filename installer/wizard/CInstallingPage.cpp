// The Installing page: the window of the step sequence.

#include "installer/wizard/CInstallingPage.h"

#include <cstring>

#include "installer/options/CSetupOptions.h"
#include "installer/wizard/OVWizardWnd.h"
#include "system/modules/OVBridges.h"
#include "system/threads/OVMessagePump.h"
#include "ui/controls/displays/OVImageCtrl.h"
#include "ui/controls/displays/OVProgressBar.h"
#include "ui/controls/statics/OVStatic.h"

// The heading and description given here stand only until a step reports others through
// SetPageHeader. No step owner is made yet, since the choice waits for Initialize.
CInstallingPage::CInstallingPage(OVWizardWnd* wizard, CInstallSteps* steps)
    : CSetupPage(wizard, GetLocalizedString(L"Installing Dependencies"),
                 GetLocalizedString(L"Please wait while Setupwright installs dependencies.")),
      steps_(steps) {}

// Members go in reverse order of declaration, so sequence_ is destroyed before ownedSteps_, whose
// object it refers to. Keep that order in the class.
CInstallingPage::~CInstallingPage() = default;

const char* CInstallingPage::GetClassName() const { return "CInstallingPage"; }

bool CInstallingPage::IsKindOf(const char* className) const {
  return std::strcmp(className, "CInstallingPage") == 0 || CSetupPage::IsKindOf(className);
}

// The controls are made before the sequence because Start at once reports a status and a picture,
// and the Show methods drop what they are given while a control is missing.
void CInstallingPage::Initialize() {
  CSetupPage::Initialize();
  statusLabel_ = CreateLabel(GetLocalizedString(L"Preparing..."));
  progressBar_ = CreateProgressBar(0, 0, 100);
  promoImage_ = CreateImage(nullptr, false, GetSkinColor(1, nullptr));
  if (OVImageCtrl* image = promoImage_.Get()) image->Invalidate(false, nullptr, false);
  // The sequence starts once, when the page is first shown.
  if (sequence_) return;
  if (steps_ == nullptr) {
    ownedSteps_.reset(CreateProductInstallSteps(GetOptions()));
    steps_ = ownedSteps_.get();
  }
  // The cast has to be made here: CInstallingHost is a private base, so make_unique could not
  // convert the page itself.
  sequence_ = std::make_unique<CInstallSequence>(GetOptions(), *steps_, static_cast<CInstallingHost&>(*this));
  // Start is called only after sequence_ is set, so that CanGoNext and CanCancel already find the
  // sequence if a report makes the wizard ask them.
  sequence_->Start();
}

bool CInstallingPage::CanSkip() { return false; }

void CInstallingPage::OnCancel() {
  if (sequence_) sequence_->OnCancel();
}

bool CInstallingPage::CanGoBack() { return false; }
bool CInstallingPage::CanGoNext() { return sequence_ && sequence_->MayGoNext(); }
bool CInstallingPage::CanCancel() { return sequence_ && sequence_->IsCancelAllowed(); }

LRESULT CInstallingPage::OnTimer(UINT_PTR id) {
  // The sequence is asked first; an id it does not know comes back false and goes to the base
  // page.
  if (sequence_ && sequence_->OnTimer(static_cast<int>(id))) return 0;
  return CSetupPage::OnTimer(id);
}

void CInstallingPage::OnLayout(OVRect* layout) {
  CSetupPage::OnLayout(layout);
  PlaceChildBottom(OVWndRef(progressBar_), layout, -1);
  PlaceChildBottom(OVWndRef(statusLabel_), layout, -1);
  PlaceChildFill(OVWndRef(promoImage_), layout);
}

// Only stores the texts. The wizard picks them up when RefreshChrome is called, so a new header
// needs both calls.
void CInstallingPage::SetPageHeader(const OVString& heading, const OVString& description) {
  heading_ = heading;
  description_ = description;
}

void CInstallingPage::RefreshChrome() {
  if (OVWizardWnd* wizard = GetWizard()) wizard->UpdatePageChrome();
}

void CInstallingPage::ShowStatus(const OVString& text) {
  if (OVStatic* label = statusLabel_.Get()) label->SetText(text);
}

void CInstallingPage::ShowProgress(int minimum, int maximum, int position) {
  if (OVProgressBar* bar = progressBar_.Get()) {
    bar->SetRange(minimum, maximum);
    bar->SetPos(position);
  }
}

void CInstallingPage::PumpMessages() { PumpPendingMessages(nullptr, 0, static_cast<UINT>(-1)); }

void CInstallingPage::StartTimer(int id, int milliseconds) {
  // A window timer repeats until it is killed, so a one-shot timer depends on a matching StopTimer
  // call.
  SetTimer(static_cast<UINT_PTR>(id), static_cast<UINT>(milliseconds));
}

void CInstallingPage::StopTimer(int id) { KillTimer(static_cast<UINT_PTR>(id)); }

void CInstallingPage::ShowPicture(const OVString& path) {
  if (OVImageCtrl* image = promoImage_.Get()) {
    image->ClearImage();
    image->LoadImageFile(path);
  }
}

// The sequence must permit Next before it calls this, or CanGoNext still answers false and the
// wizard stays on the page.
void CInstallingPage::MoveOn() {
  if (OVWizardWnd* wizard = GetWizard()) wizard->Next(false);
}

void CInstallingPage::CancelWizard() {
  if (OVWizardWnd* wizard = GetWizard()) wizard->Cancel();
}
