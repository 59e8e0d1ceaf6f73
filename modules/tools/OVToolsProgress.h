#pragma once
// The dialog service's progress window: a small window with two lines of text, a
// progress bar and, when cancellable, a Cancel button. It lives on a thread of its own
// with its own message loop, so that it stays responsive whichever thread runs the work
// (the file loader may run on the UI thread); the caller only stores new values and
// polls IsCancelled. It is owned by the window that was active on the calling thread,
// centred over it, and never takes the activation from a window of this program: while
// one is the foreground window it comes up without the activation
// (OVToolsThreadWindow.h). Under the dialog service's automation nothing is shown (see
// OVDialogService::ShowProgress).
//
// Threading: the caller's thread calls SetProgress, IsCancelled and Destroy; the window
// thread owns the window. The thread is ovtools::ThreadWindow's (OVToolsThreadWindow.h),
// whose lock also guards line_, secondLine_ and percent_; cancelled_ is atomic. Cancel
// calls the abort target on the window thread.

#include "interfaces/OVToolsServices.h"

class DialogService;

// Window class of the progress window, and the ids of its controls (for tests).
constexpr wchar_t kProgressWindowClass[] = L"OVToolsProgressWindow";
constexpr int kProgressLineId = 101;
constexpr int kProgressSecondLineId = 102;
constexpr int kProgressBarId = 103;

// A new progress window (the caller destroys it through Destroy(1)).
OVProgressWindow* NewProgressWindow(DialogService* dialogs, const wchar_t* text, int delayMs, bool cancellable,
                                    OVAbortable* abortTarget);
