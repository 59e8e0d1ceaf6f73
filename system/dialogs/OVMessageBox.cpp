#include "system/dialogs/OVMessageBox.h"

#include <atomic>
#include <cwchar>

#include "core/OVBStr.h"
#include "interfaces/OVMessageBoxRequest.h"
#include "system/modules/OVBridges.h"
#include "system/process/OVProcessInfo.h"

namespace {

int WINAPI CallMessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style) {
  return MessageBoxW(owner, text, caption, style);
}

std::atomic<OVSystemMessageBoxFunction> g_systemMessageBox{&CallMessageBoxW};
std::atomic<OVDialogServiceSource> g_dialogServiceSource{&GetDialogService};

// The dialog service, with the tools module loaded first when it is missing.
OVDialogService* Dialogs() { return g_dialogServiceSource.load()(true); }

const wchar_t* OrEmpty(const wchar_t* text) { return text != nullptr ? text : L""; }

bool IsEmptyText(const wchar_t* text) { return text == nullptr || text[0] == L'\0'; }

// The window a box concerns, made the calling thread's active window: the dialog service,
// as the system's box, owns the box by that window and brings it up in front of it.
// Messages other threads sent to this one are handled first: a window of another thread
// that held the activation (the progress box of a check does, from its own thread, until
// it goes right before the box that says how the check ended) hands it on by one, and
// the window that takes it would otherwise come up over a box made before. The owner is
// then the thread's active window when there is one (the window the person works in);
// without one, the process's main window when that one is visible and enabled on this
// thread, as an owner-less box could stand behind it. Null when there is neither.
HWND ActivateBoxOwner() {
  MSG pending;
  PeekMessageW(&pending, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  const HWND active = GetActiveWindow();
  if (active != nullptr) return active;
  const OVProcessInfo* info = GetProcessInfo(false);
  const HWND main = info != nullptr ? info->GetMainWindow() : nullptr;
  if (main == nullptr || !IsWindowVisible(main) || !IsWindowEnabled(main) ||
      GetWindowThreadProcessId(main, nullptr) != GetCurrentThreadId()) {
    return nullptr;
  }
  SetActiveWindow(main);
  return main;
}

// The system's box, for when the dialog service is missing.
int ShowSystemMessageBox(const wchar_t* text, const wchar_t* caption, int style) {
  return g_systemMessageBox.load()(ActivateBoxOwner(), OrEmpty(text), OrEmpty(caption),
                                   static_cast<UINT>(style));
}

// The button text the service gives a result code; empty when it has none.
OVString ButtonText(OVDialogService* dialogs, int id) {
  OVBStr text;
  dialogs->GetText(text.Receive(), id);
  return OVString(text.Get() != nullptr ? text.Get() : L"");
}

// BSTRs compared exactly, by their whole length (a BSTR may hold NUL units).
bool SameText(BSTR bstr, const OVString& text) {
  UINT length = bstr != nullptr ? SysStringLen(bstr) : 0;
  if (length != static_cast<UINT>(text.GetLength())) return false;
  return length == 0 || wmemcmp(bstr, text.GetText(), length) == 0;
}

}  // namespace

OVSystemMessageBoxFunction ovsystem::SetSystemMessageBoxFunction(OVSystemMessageBoxFunction function) {
  return g_systemMessageBox.exchange(function != nullptr ? function : &CallMessageBoxW);
}

OVDialogServiceSource ovsystem::SetDialogServiceSource(OVDialogServiceSource source) {
  return g_dialogServiceSource.exchange(source != nullptr ? source : &GetDialogService);
}

void ShowMessageBox(const wchar_t* text, const wchar_t* caption, const wchar_t* optionText,
                    int optionValue, int flag) {
  OVDialogService* dialogs = Dialogs();
  if (dialogs == nullptr) {
    ShowSystemMessageBox(text, caption, MB_OK);
    return;
  }
  OVMessageBoxRequest request;
  request.SetText(text);
  request.SetCaption(caption);
  request.flag = flag;
  dialogs->PrepareMessage(&request, MB_OK, IDOK, IDOK);
  if (!IsEmptyText(optionText)) request.SetOptionTexts(optionText, nullptr, optionValue, nullptr);
  ActivateBoxOwner();
  dialogs->ShowMessage(&request, true);
}

int ShowMessageBoxEx(const wchar_t* text, const wchar_t* caption, int style, int firstResult,
                     int secondResult, const wchar_t* optionText, int optionTextId,
                     int optionValue, int timeoutTextId, int timeoutSeconds) {
  OVDialogService* dialogs = Dialogs();
  if (dialogs == nullptr) return ShowSystemMessageBox(text, caption, style);
  OVMessageBoxRequest request;
  request.SetText(text);
  request.SetCaption(caption);
  dialogs->PrepareMessage(&request, style, firstResult, secondResult);
  if (!IsEmptyText(optionText)) {
    request.SetOptionTexts(optionText, ButtonText(dialogs, optionTextId), optionValue, nullptr);
  }
  if (timeoutSeconds > 0) request.SetTimeout(timeoutSeconds, ButtonText(dialogs, timeoutTextId));
  ActivateBoxOwner();
  dialogs->ShowMessage(&request, true);
  return dialogs->ResultFromText(request.resultText);
}

int AskForText(OVString& out, const wchar_t* prompt, const wchar_t* caption,
               const wchar_t* defaultText, int style, int okResult, int cancelResult,
               int inputOption) {
  OVDialogService* dialogs = Dialogs();
  // The system's box has no input field: asking with it would offer a choice that
  // cannot give a text, so the question counts as cancelled.
  if (dialogs == nullptr) return IDCANCEL;
  OVMessageBoxRequest request;
  request.SetText(prompt);
  request.SetCaption(caption);
  dialogs->PrepareMessage(&request, style, okResult, cancelResult);
  request.SetInput(defaultText, inputOption);
  ActivateBoxOwner();
  dialogs->ShowMessage(&request, true);
  if (!SameText(request.resultText, ButtonText(dialogs, okResult))) return IDCANCEL;
  out.FromBSTR(request.inputResult, false);
  return IDOK;
}

bool AskTwoButtons(const wchar_t* text, const wchar_t* caption, const wchar_t* first,
                   const wchar_t* second) {
  OVDialogService* dialogs = Dialogs();
  if (dialogs == nullptr) return ShowSystemMessageBox(text, caption, MB_YESNO) == IDYES;
  OVMessageBoxRequest request;
  request.SetText(text);
  request.SetCaption(caption);
  request.AddButton(first);
  request.AddButton(second);
  request.SetFirstExtraButton(first);
  request.SetSecondExtraButton(second);
  ActivateBoxOwner();
  dialogs->ShowMessage(&request, true);
  return SameText(request.resultText, OVString(OrEmpty(first)));
}
