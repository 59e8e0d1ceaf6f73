#pragma once
// CDependencyInstaller: the Installing page's first step, which makes sure the system
// components the product needs are present before its files are copied. Each component
// (installer/components/CDependencyComponents.h) tests for itself and installs itself;
// this object runs them in their fixed order, reports on the page, finds a
// redistributable in the support folders or downloads it from the address a product
// text gives, and runs it.
//
// A redistributable that had to be downloaded is run only when Windows vouches for it:
// its Authenticode signature must verify (WinVerifyTrust, generic verify action, no
// revocation check over the network) to a root the machine trusts. An unsigned or
// tampered download is deleted and the component fails as for a failed download. A
// redistributable found in a support folder came with the installer and is run as it
// is.
//
// Threading: the UI thread. Downloads and setup processes dispatch the page's pending
// messages in every round, so a press of Cancel reaches Cancel() meanwhile.

#include <windows.h>

#include "core/OVString.h"

class CInstallProgress;
class CSetupOptions;
class CDependencyComponent;

class CDependencyInstaller {
 public:
  explicit CDependencyInstaller(CSetupOptions& options);
  CDependencyInstaller(const CDependencyInstaller&) = delete;
  CDependencyInstaller& operator=(const CDependencyInstaller&) = delete;

  // The step: every component in order unless NoDependencies or portable; then the
  // page's next step. False (the next step not scheduled) when a component stopped it.
  bool Run(CInstallProgress* page);
  // Installs one component and destroys it. False when the run was cancelled, and
  // (after the page's AbortInstall) when the component failed without a way on.
  bool RunComponent(CDependencyComponent* component);

  // The setup file from the support folders, else downloaded from product text
  // textNumber into the first support folder (Cancel allowed meanwhile) and verified;
  // "" when neither worked.
  OVString FindOrDownloadSetup(const OVString& file, const OVString& displayName, int textNumber);
  // Downloads address into target with progress 0..100; errorText tells why it failed.
  bool Download(const OVString& address, const OVString& target);
  // FindOrDownloadSetup, then the setup run with arguments and waited for; its exit
  // code is not judged.
  bool RunSetup(const OVString& file, const OVString& arguments, const OVString& displayName, int textNumber);
  // True when a downloaded file's signature verifies; otherwise the file is deleted and
  // errorText tells why.
  bool VerifyDownloadedSetup(const OVString& path);

  // Set by the page's OnCancel; cleared at the start of every download.
  void Cancel() { cancelled_ = true; }
  bool IsCancelled() const { return cancelled_; }
  OVString GetErrorText() const { return errorText_; }
  void SetErrorText(const OVString& text) { errorText_ = text; }
  CInstallProgress* GetPage() const { return page_; }
  CSetupOptions& GetOptions() const { return options_; }

  // The Windows system folder (CSetupOptions::GetSystemFolder).
  OVString GetSystemFolder() const;
  // How long a .NET or Windows Media Format setup may run before it is ended.
  int GetSetupTimeLimitMs() const { return setupTimeLimitMs_; }
  void SetSetupTimeLimitForTesting(int ms) { setupTimeLimitMs_ = ms; }
  // Tests only: skip the signature check of downloads, which no file a test can make
  // passes.
  void SetTrustDownloadsForTesting(bool trust) { trustDownloads_ = trust; }

  // The page's reporting, each doing nothing without a page.
  void SetStatus(const OVString& text) const;
  void SetProgressRange(int minimum, int maximum) const;
  void SetProgressPos(int position) const;
  void SetCancelAllowed(bool allowed) const;

 private:
  CSetupOptions& options_;
  CInstallProgress* page_ = nullptr;
  bool cancelled_ = false;
  OVString errorText_;
  int setupTimeLimitMs_ = 1800000;
  bool trustDownloads_ = false;
};

namespace ovsetup {

// Whether Windows vouches for the file's Authenticode signature (WinVerifyTrust).
bool VerifyFileSignature(const OVString& path);

}  // namespace ovsetup
