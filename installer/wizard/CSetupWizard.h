#pragma once
// CSetupWizard: the installer's wizard, the whole of its user interface. It holds its
// pages as members (none of them owned by the page list) and adds them in the order of
// an installation: Welcome, Setup Type (Express or Custom), Setup Type (Normal or
// Portable), Destination Folder, Installing, Appearance, File Associations, Create
// Shortcuts, Install Complete. Which of them show is decided page by page as the wizard
// arrives (CSetupPage::IsActive).
//
// Closing the window asks first: before the Installing page "Confirm Cancellation"
// (No keeps the wizard), from the Installing page on "Cancel Unavailable" (the wizard
// stays). The title-bar button, Alt+F4, WM_COMMAND IDCANCEL and Escape all take that
// way; the Cancel button itself cancels without asking (pages disable it where
// cancelling is no longer possible).
//
// Threading: the UI thread; start-up runs it modally with no owner.

#include <windows.h>

#include <memory>

#include "core/OVHandle.h"
#include "installer/wizard/OVWizardWnd.h"

class CSetupOptions;

class CSetupWizard : public OVWizardWnd {
 public:
  // The index of the Installing page: from here on the installation can no longer be
  // cancelled.
  static constexpr int kInstallingPageIndex = 4;

  // options: the record the pages read and change (the process's by default). With
  // withPages false the wizard starts with an empty page list (tests add their own).
  explicit CSetupWizard(CSetupOptions& options, bool withPages = true);
  CSetupWizard();
  // Destroys a window still open while the pages still exist.
  ~CSetupWizard() override;

  const char* GetClassName() const override;
  bool IsKindOf(const char* className) const override;

  CSetupOptions& GetOptions() const { return options_; }

  // ---- Primary interface ----
  // The wizard's setup; then the window icons from the art file "Application.ico"
  // (32 x 32 big, 16 x 16 small) and the window to the foreground.
  void Initialize() override;
  // Closing (WM_SYSCOMMAND SC_CLOSE, WM_COMMAND IDCANCEL with code 0) asks first (see
  // above); the rest goes to the wizard.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Fully sizable (1).
  int GetFrameType() override;
  // The window size of a 500 x 300 page area.
  SIZE GetMinimumSize() override;
  // Escape asks as the title-bar button does (WM_SYSCOMMAND SC_CLOSE), so that it can
  // never end an installation that is under way.
  void OnEscapeKey() override;

  // True when a close request may go on to cancel the wizard: the question of the
  // current page's position, answered by the person.
  bool ConfirmClose();

 private:
  void AddPages();

  // The installer's pages, made by AddPages (a wizard of a test has none).
  struct SetupPages;
  std::unique_ptr<SetupPages> setupPages_;

  CSetupOptions& options_;
  OVIconHandle bigIcon_;
  OVIconHandle smallIcon_;
};
