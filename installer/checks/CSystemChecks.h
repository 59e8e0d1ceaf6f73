#pragma once
// The checks the installer makes before its wizard opens: the user may write to the
// machine part of the registry, no copy of the product runs (it is asked to close), the
// maker's service is asked to stop, the browser control is there and recent enough, the
// processor has MMX and Windows is 2000 or later. The first failed check tells the user
// why (a message box of the dialog service) and ends the checks with false; start-up then
// ends the installer.
//
// What the checks ask of the machine goes through CSystemFacts, whose default answers
// are the machine's own; tests derive from it to answer each question as they need, so
// that every branch runs on any machine. The message boxes go through the dialog
// service, whose automation answers them in tests.
//
// Threading: the UI thread, before the wizard exists.

#include <cstdint>

#include "core/OVString.h"

class CSetupOptions;

// The machine as the checks see it. Every answer is virtual so that tests can stand in.
class CSystemFacts {
 public:
  virtual ~CSystemFacts() = default;

  // The write test below the machine root's "Software\Orvane" (TestAdministratorRights).
  virtual bool HasAdministratorRights();
  // A copy of the product runs: its main window exists (the settings service finds it).
  virtual bool IsProductRunning();
  // Asks the running copy to close and gives it a few seconds to do so.
  virtual void CloseRunningProduct();
  // Starts the maker's service program of programFolder with "/Stop", without waiting;
  // nothing when programFolder is not a full path.
  virtual void StopService(const OVString& programFolder);
  // The folder of the installed product; "" when no installation was detected.
  virtual OVString GetProgramFolder();
  // The browser control exists and its version reaches the product's minimum.
  virtual bool IsBrowserSufficient();
  // Asks the user what to do about the browser in the browser warning window
  // (CBrowserVersionDialog, run without an owner): 1 "Download", 2 "Quit Setup".
  virtual int AskAboutBrowser();
  // Hands the browser vendor's download page to the system's handler of web addresses.
  virtual void OpenBrowserDownloadPage();
  // The processor feature word (kProcessorMMX, core/OVProcessorFeatures.h).
  virtual uint32_t GetProcessorFeatures();
  // The GetWindowsVersion code (6 Windows 2000, 7 XP, ...).
  virtual int GetWindowsVersion();
};

// Runs the checks in their order; true when every one passed. options: the Silent
// switch answers the running-copy question with Yes without asking.
bool CheckSystem(const CSetupOptions& options, CSystemFacts& facts);

// The write test: a value "Rights Check (<ticks>)" written, read back, compared and
// deleted below the machine root's "Software\Orvane\Rights Check", which is then
// deleted. True only when all of it worked; a success leaves no "Rights Check" key.
bool TestAdministratorRights();

// The browser control's presence and version, and whether they are enough for the
// product (the logic of the browser warning dialog).
class CBrowserVersion {
 public:
  // Detects: the web-browser control is created in-process (and released at once), and
  // the version is the machine root's "Software\Microsoft\Internet Explorer" value
  // "Version" ("1.0.0.0" when missing).
  CBrowserVersion();
  // A browser as a test describes it.
  CBrowserVersion(bool controlPresent, uint64_t version) : controlPresent_(controlPresent), version_(version) {}

  // False without the control; else whether the version is at least the product data's
  // "/*/SpecialFeatures/MinIEVersion" ("5.0.0.0" when empty).
  bool IsVersionSufficient() const;
  bool IsControlPresent() const { return controlPresent_; }
  uint64_t GetVersion() const { return version_; }

 private:
  bool controlPresent_ = false;
  uint64_t version_ = 0;
};

namespace ovsetup {

// The texts of the browser warning dialog, shown by AskAboutBrowser.
constexpr const wchar_t* kBrowserWarningCaption = L"Internet Explorer Warning";
constexpr const wchar_t* kBrowserWarningText =
    L"Setupwright did not detect a new enough version of Microsoft Internet Explorer.  Setup cannot continue.";
constexpr const wchar_t* kBrowserDownloadText =
    L"Click on 'Download' to download and install the latest version of Internet Explorer.  Please re-run setup "
    L"after installing Internet Explorer.";
// Button identifiers of the browser warning.
constexpr int kBrowserDownload = 1;
constexpr int kBrowserQuitSetup = 2;
// Where "Download" leads.
constexpr const wchar_t* kBrowserDownloadPage = L"https://www.microsoft.com/download/internet-explorer";

}  // namespace ovsetup
