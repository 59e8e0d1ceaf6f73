// The Installing page's step sequence and its slideshow.

#include "installer/wizard/CInstallSequence.h"

#include <windows.h>

#include "core/OVBStr.h"
#include "installer/components/CDependencyInstaller.h"
#include "installer/engine/CInstallEngine.h"
#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupProduct.h"
#include "system/files/OVFileNames.h"
#include "system/modules/OVBridges.h"

namespace {

// The steps' timer ids.
enum Step { kDependencies = 0, kFiles = 1, kPlugins = 2, kWaitStart = 3, kWaitTick = 4, kFinished = 5 };

// Connects the sequence to the real installers. The same CDependencyInstaller object serves Run
// and Cancel, so a cancel that arrives while messages are pumped reaches the run in progress.
class ProductInstallSteps final : public CInstallSteps {
 public:
  explicit ProductInstallSteps(CSetupOptions& options)
      : options_(options), dependencies_(options), engine_(options) {}
  void RunDependencies(CInstallProgress* page) override { dependencies_.Run(page); }
  void RunFiles(CInstallProgress* page) override { engine_.Run(page); }
  void RunPlugins(CInstallProgress* page) override { pluginStep_.InstallPluginPackages(options_, page); }
  void CancelDependencies() override { dependencies_.Cancel(); }

 private:
  CSetupOptions& options_;
  CDependencyInstaller dependencies_;
  CInstallEngine engine_;
  CPluginStep pluginStep_;
};

// Empty without a translator; FindPromoPicture then tries only the names without a language.
OVString GetLanguageName() {
  OVTranslator* translator = GetTranslator(0, true);
  if (translator == nullptr) return OVString();
  OVBStr name;
  translator->GetLanguageName(name.Receive());
  return OVString(name);
}

}  // namespace

// The caller owns the result, which keeps a reference to options and must not outlive it.
CInstallSteps* CreateProductInstallSteps(CSetupOptions& options) { return new ProductInstallSteps(options); }

CInstallSequence::CInstallSequence(CSetupOptions& options, CInstallSteps& steps, CInstallingHost& host)
    : options_(options), steps_(steps), host_(host) {
  // The time covers the whole slideshow, not one picture: 9000 ms with 3 pictures gives each 3000
  // ms. The lower bounds also replace missing or negative settings, and a count of at least 1
  // keeps the divisions by promoCount_ valid.
  const int milliseconds = ovsetup::GetServiceInt(L"/*/Installer/PromoMinimumMilliseconds", 0);
  const int count = ovsetup::GetServiceInt(L"/*/Installer/PromoCount", 0);
  promoMilliseconds_ = milliseconds >= 1000 ? milliseconds : 1000;
  promoCount_ = count >= 1 ? count : 1;
}

// The first picture is shown directly, since the timer brings its first change only after a full
// interval.
void CInstallSequence::Start() {
  ShowPromo();
  host_.StartTimer(kPromoTimer, promoMilliseconds_ / promoCount_);
  ScheduleNextStep();
}

// Starts the next step from a timer, so the caller returns to the message loop first. OnTimer
// calls this itself only from the two wait steps; after dependencies, files and plug-ins the
// sequence goes on only when it is called from elsewhere. For a current copy the step jumps from 1
// to 3, and the following call starts 4.
void CInstallSequence::ScheduleNextStep() {
  // An installed copy at least as new as the payload keeps its files and plug-ins.
  if (nextStep_ == kFiles && options_.IsInstalledCopyCurrent()) nextStep_ = kWaitStart;
  host_.StartTimer(nextStep_, 1);
  ++nextStep_;
}

bool CInstallSequence::OnTimer(int id) {
  if (id == kPromoTimer) {
    // The test comes before the increment, so the last picture also gets its full interval. With 3
    // pictures, the tick that finds index 3 ends the show.
    if (promoIndex_ == promoCount_) {
      host_.StopTimer(kPromoTimer);
      promoFinished_ = true;
    } else {
      ++promoIndex_;
      ShowPromo();
    }
    return true;
  }
  if (id < kDependencies || id > kFinished) return false;
  // Each step runs once.
  host_.StopTimer(id);
  switch (id) {
    case kDependencies:
      steps_.RunDependencies(this);
      break;
    case kFiles:
      steps_.RunFiles(this);
      break;
    case kPlugins:
      steps_.RunPlugins(this);
      break;
    case kWaitStart:
      // With 9000 ms, 3 pictures and index 2, 6000 ms remain and the range is 0 to 19 (6000 / 333
      // = 18, plus 1 for the remainder). The current picture counts in full, so this is an upper
      // estimate. MulDiv keeps the product from overflowing an int.
      if (!promoFinished_) {
        // One tick per 333 ms of the slideshow's time still to run.
        const int remaining = MulDiv(promoMilliseconds_, promoCount_ - promoIndex_ + 1, promoCount_);
        SetProgressRange(0, remaining / kWaitTickMs + 1);
        SetProgressPos(0);
        SetStatus(GetLocalizedString(L"Finalizing installation..."));
      }
      ScheduleNextStep();
      break;
    case kWaitTick:
      if (promoFinished_) {
        ScheduleNextStep();
      } else {
        // The tick rearms itself and leaves nextStep_ alone, which already names kFinished.
        // Surplus ticks do no harm, as SetProgressPos stops at the maximum.
        host_.StartTimer(kWaitTick, kWaitTickMs);
        SetProgressPos(position_ + 1);
      }
      break;
    case kFinished:
      // Both flags are set before MoveOn, so the host finds the page finished if it asks while
      // moving on.
      installFinished_ = true;
      SetProgressPos(maximum_);
      mayGoNext_ = true;
      host_.MoveOn();
      break;
  }
  return true;
}

// The first existing file wins: a picture for the language before the general one, and png before
// jpg. For number 2 and a language called German, "Promo2 - German.png" is tried first and
// "Promo2.jpg" last.
OVString CInstallSequence::FindPromoPicture(int number) const {
  const OVString folder = options_.GetInstallerFolder();
  const OVString language = GetLanguageName();
  OVString candidates[4];
  int count = 0;
  if (!language.IsEmpty()) {
    candidates[count++] = OVString(L"%sSetup\\Promo%d - %s.png", folder, OVFormatArg(number), language);
    candidates[count++] = OVString(L"%sSetup\\Promo%d - %s.jpg", folder, OVFormatArg(number), language);
  }
  candidates[count++] = OVString(L"%sSetup\\Promo%d.png", folder, OVFormatArg(number));
  candidates[count++] = OVString(L"%sSetup\\Promo%d.jpg", folder, OVFormatArg(number));
  for (int i = 0; i < count; ++i) {
    if (FileExists(candidates[i], false)) return candidates[i];
  }
  return OVString();
}

void CInstallSequence::ShowPromo() {
  // Without a picture of this number the previous one stays.
  const OVString path = FindPromoPicture(promoIndex_);
  if (!path.IsEmpty()) host_.ShowPicture(path);
}

void CInstallSequence::SetHeader(const OVString& heading, const OVString& description, bool cancelAllowed) {
  host_.SetPageHeader(heading, description);
  cancelAllowed_ = cancelAllowed;
  host_.RefreshChrome();
}

// Called with an unchanged value, it leaves the buttons alone; SetHeader refreshes them every time
// because the header changes too.
void CInstallSequence::SetCancelAllowed(bool allowed) {
  if (allowed == cancelAllowed_) return;
  cancelAllowed_ = allowed;
  host_.RefreshChrome();
}

void CInstallSequence::SetStatus(const OVString& text) {
  host_.ShowStatus(text);
  // A step works on the UI thread, so the text is painted only if messages are pumped here. Timers
  // and clicks can be dispatched as well, which means OnTimer may run again before this call
  // returns.
  host_.PumpMessages();
}

// A maximum below the minimum is raised to it, and the position is pulled into the new range:
// position 50 becomes 10 when the range changes to 0 to 10.
void CInstallSequence::SetProgressRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = maximum < minimum ? minimum : maximum;
  if (position_ < minimum_) position_ = minimum_;
  if (position_ > maximum_) position_ = maximum_;
  host_.ShowProgress(minimum_, maximum_, position_);
}

void CInstallSequence::SetProgressPos(int position) {
  // Clamped, so callers may count past the end without checking.
  position_ = position < minimum_ ? minimum_ : (position > maximum_ ? maximum_ : position);
  host_.ShowProgress(minimum_, maximum_, position_);
  host_.PumpMessages();
}

bool CInstallSequence::AbortInstall() {
  host_.CancelWizard();
  return true;
}
