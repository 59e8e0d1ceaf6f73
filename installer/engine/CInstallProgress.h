#pragma once
// CInstallProgress: what the installation steps (dependency components, the install
// engine, the plug-in packages) report to and ask of the page that runs them, the
// Installing page of the setup wizard. The steps run on the UI thread and know the page
// only through this table, so that they can be run and watched without a window.
//
// Threading: the UI thread.

#include "core/OVString.h"

class CInstallProgress {
 public:
  virtual ~CInstallProgress() = default;

  // The page's heading and description, and whether Cancel may be pressed now.
  virtual void SetHeader(const OVString& heading, const OVString& description, bool cancelAllowed) = 0;
  virtual void SetCancelAllowed(bool allowed) = 0;
  // The status line; the page's pending messages are dispatched afterwards.
  virtual void SetStatus(const OVString& text) = 0;
  virtual void SetProgressRange(int minimum, int maximum) = 0;
  // The bar's position (kept inside its range); the pending messages are dispatched.
  virtual void SetProgressPos(int position) = 0;
  // A step that succeeded asks for the next one.
  virtual void ScheduleNextStep() = 0;
  // A step that failed for good cancels the wizard. Always true.
  virtual bool AbortInstall() = 0;
};
