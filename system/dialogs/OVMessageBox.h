#pragma once
// Message boxes. Every notice and question goes to the tools module's dialog service
// in an OVMessageBoxRequest; results use the system's numbering of message-box answers
// (1 OK, 2 Cancel, 6 Yes, 7 No, ...). Callers pass texts they have already translated;
// a null text is the empty text.
//
// The dialog service is asked with loading, so a box shown before the modules were
// loaded still reaches it. When the tools module cannot be loaded, the boxes fall back
// to the system's MessageBoxW with the same style and result numbering, so that the
// person still sees the message and nothing dereferences a missing service. What
// MessageBoxW cannot show is dropped there: option texts and time-outs are left out,
// AskForText (which needs an input field) answers 2 without showing anything, and
// AskTwoButtons asks Yes or No, Yes standing for the first button.
//
// Owner: a box is modal to the calling thread's active window, which the service (and
// the system's box) owns it by. Before the box, the messages other threads sent to this
// one are handled (the activation a window of another thread hands on as it goes comes as
// one); when the thread then has no active window, the process's main window
// (OVProcessInfo) is made the active window when it is visible and enabled on this
// thread, so that the box it concerns never comes up owner-less behind it.
//
// Threading: callable on any thread.

#include <windows.h>

#include "core/OVString.h"
#include "interfaces/OVToolsServices.h"

// A notice with an OK button. optionText, when not empty, is shown with optionValue
// as the option of the box (a check box the service draws); flag goes to the request.
void ShowMessageBox(const wchar_t* text, const wchar_t* caption, const wchar_t* optionText = nullptr,
                    int optionValue = 0, int flag = 0);

// A box of the given MB_ style whose first and second results are firstResult and
// secondResult; returns the result code of the answer. optionTextId and timeoutTextId
// are result codes whose button texts label the option and the time-out; the
// time-out applies only when timeoutSeconds > 0.
int ShowMessageBoxEx(const wchar_t* text, const wchar_t* caption, int style, int firstResult,
                     int secondResult, const wchar_t* optionText = nullptr, int optionTextId = 0,
                     int optionValue = 0, int timeoutTextId = 0, int timeoutSeconds = 0);

// Asks for a text. Returns 1 and sets out to the entered text when the okResult button
// was chosen; otherwise returns 2 and leaves out unchanged.
int AskForText(OVString& out, const wchar_t* prompt, const wchar_t* caption,
               const wchar_t* defaultText, int style, int okResult, int cancelResult,
               int inputOption);

// A box with two buttons labelled first and second; true when first was chosen.
bool AskTwoButtons(const wchar_t* text, const wchar_t* caption, const wchar_t* first,
                   const wchar_t* second);

// The MessageBoxW the fallback calls. Tests replace it so that no real box ever
// appears; returns the previous function, null restores MessageBoxW.
using OVSystemMessageBoxFunction = int(WINAPI*)(HWND owner, LPCWSTR text, LPCWSTR caption,
                                                UINT style);
namespace ovsystem {
OVSystemMessageBoxFunction SetSystemMessageBoxFunction(OVSystemMessageBoxFunction function);
}  // namespace ovsystem

// Where the boxes find the dialog service (GetDialogService unless replaced); tests
// hand in a service of their own to see the requests. Returns the previous source,
// null restores GetDialogService.
using OVDialogServiceSource = OVDialogService* (*)(bool load);
namespace ovsystem {
OVDialogServiceSource SetDialogServiceSource(OVDialogServiceSource source);
}  // namespace ovsystem
