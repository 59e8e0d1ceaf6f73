// The dialog service of the tools module: message boxes for a person through
// MessageBoxW, the file and folder pickers (OVToolsPickers.cpp), and an automation mode
// for tests that answers from a script and records every message and picker instead of
// showing it.

#include "modules/tools/OVToolsModule.h"

#include <cwchar>

#include "core/OVStringSink.h"
#include "interfaces/OVMessageBoxRequest.h"
#include "modules/tools/OVToolsBusy.h"
#include "modules/tools/OVToolsProgress.h"

namespace {

// One table serves both directions: ButtonText goes from id to text, ResultFromText from text to
// id.
struct ButtonName {
  int id;
  const wchar_t* text;
};

// The standard buttons, by the system's result numbering.
constexpr ButtonName kButtons[] = {
    {IDOK, L"OK"},         {IDCANCEL, L"Cancel"},       {IDABORT, L"Abort"},
    {IDRETRY, L"Retry"},   {IDIGNORE, L"Ignore"},       {IDYES, L"Yes"},
    {IDNO, L"No"},         {IDTRYAGAIN, L"Try Again"},  {IDCONTINUE, L"Continue"},
};

// The record is written here field by field: its member functions belong to the
// product's side.
void StoreField(BSTR* field, const std::wstring& value) {
  // The field must hold null or a valid BSTR, because the old value is freed before the new one is
  // stored.
  SysFreeString(*field);
  *field = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
}

std::wstring FieldText(BSTR field) {
  // The length comes from the BSTR itself, so text with embedded null characters is kept whole.
  return field != nullptr ? std::wstring(field, SysStringLen(field)) : std::wstring();
}

bool IsDecimal(const std::wstring& text) {
  // Empty text is no number; otherwise an empty scripted answer would be converted as 0.
  if (text.empty()) return false;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
  }
  return true;
}

void SetSink(OVStringSink* sink, const std::wstring& text) {
  if (sink != nullptr) sink->SetText(text.c_str(), static_cast<int>(text.size()));
}

// The owner of a box shown on the calling thread: its active window; without one (a
// window of another thread held the activation, and the one that gets it back may not
// have it yet), its topmost visible and enabled top-level window that is no tool window.
// An owner-less box could come up behind the window it concerns. Null for a thread
// without such a window.
HWND BoxOwner() {
  const HWND active = GetActiveWindow();
  if (active != nullptr) return active;
  const DWORD thread = GetCurrentThreadId();
  // The walk starts at the top of the Z order and goes down, so the first window that passes is
  // the topmost one.
  for (HWND window = GetTopWindow(nullptr); window != nullptr; window = GetWindow(window, GW_HWNDNEXT)) {
    if (GetWindowThreadProcessId(window, nullptr) != thread || !IsWindowVisible(window) || !IsWindowEnabled(window)) {
      continue;
    }
    if ((GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) == 0) return window;
  }
  return nullptr;
}

}  // namespace

// The texts are the table's own, whatever the system's language; an id outside the table gives an
// empty string.
std::wstring DialogService::ButtonText(int id) {
  for (const ButtonName& button : kButtons) {
    if (button.id == id) return button.text;
  }
  return std::wstring();
}

bool DialogService::GetText(BSTR* out, int id) {
  std::wstring text = ButtonText(id);
  StoreText(out, text);
  return !text.empty();
}

int DialogService::ResultFromText(const wchar_t* text) {
  if (text == nullptr) return 0;
  for (const ButtonName& button : kButtons) {
    // The match is exact and case-sensitive: "Cancel" gives IDCANCEL, "cancel" gives 0.
    if (wcscmp(button.text, text) == 0) return button.id;
  }
  return 0;
}

void DialogService::PrepareMessage(OVMessageBoxRequest* request, int style, int firstResult,
                                   int secondResult) {
  OVLock lock(lock_);
  // The request's address is the key. Preparing the same request again replaces the entry, which
  // stays until ShowMessage takes it.
  prepared_[request] = Prepared{style, firstResult, secondResult};
}

bool DialogService::ShowMessage(OVMessageBoxRequest* request, bool) {
  if (request == nullptr) return false;
  Prepared prepared{MB_OK, IDOK, IDOK};
  bool wasPrepared = false;
  bool automatic = false;
  {
    // The lock covers only this lookup. A message box can stay open for long, and holding the lock
    // would block other threads that query or script the service; AnswerAutomatically also takes
    // it again itself.
    OVLock lock(lock_);
    auto found = prepared_.find(request);
    if (found != prepared_.end()) {
      prepared = found->second;
      wasPrepared = true;
      // An entry serves one showing. If it stayed, a later request at the same address would
      // inherit its style.
      prepared_.erase(found);
    }
    automatic = automation_;
  }
  std::wstring input = FieldText(request->inputDefault);
  bool hasInput = false;
  std::wstring answer = automatic ? AnswerAutomatically(request, prepared, wasPrepared, &input, &hasInput)
                                  : AskPerson(request, prepared, wasPrepared);
  // The answer goes back as button text, not as an id; ResultFromText converts the standard texts.
  // The input result starts from inputDefault and changes only when a queued answer carries input.
  StoreField(&request->resultText, answer);
  if (request->inputWanted != 0) StoreField(&request->inputResult, input);
  return true;
}

std::wstring DialogService::AnswerAutomatically(OVMessageBoxRequest* request,
                                                const Prepared& prepared, bool wasPrepared,
                                                std::wstring* input, bool* hasInput) {
  OVLock lock(lock_);
  std::wstring answer;
  // The order of precedence is a queued answer, the prepared first result, the request's first
  // button, then OK. A queued answer is used up even when the request was prepared.
  if (!answers_.empty()) {
    Answer next = answers_.front();
    answers_.pop_front();
    // A script may name a button by number or by text: "2" becomes "Cancel", while "Save" is taken
    // as it stands. A number outside the table becomes empty text.
    answer = IsDecimal(next.result) ? ButtonText(_wtoi(next.result.c_str())) : next.result;
    if (next.hasInput) {
      *input = next.input;
      *hasInput = true;
    }
  } else if (wasPrepared) {
    answer = ButtonText(prepared.firstResult);
  } else if (request->buttonCount > 0) {
    answer = FieldText(request->buttons[0]);
  } else {
    answer = ButtonText(IDOK);
  }
  // Style -1 marks a request that was not prepared. BoxOwner is recorded so that a test can check
  // the window a real box would have belonged to.
  records_.push_back(Record{FieldText(request->text), FieldText(request->caption),
                            wasPrepared ? prepared.style : -1, answer, BoxOwner()});
  return answer;
}

std::wstring DialogService::AskPerson(OVMessageBoxRequest* request, const Prepared& prepared,
                                      bool wasPrepared) {
  std::wstring text = FieldText(request->text);
  std::wstring caption = FieldText(request->caption);
  if (!wasPrepared && request->buttonCount > 0) {
    // Buttons of their own: the first answers Yes, the second No, a third Cancel.
    int count = request->buttonCount;
    UINT style = count == 1 ? MB_OK : (count == 2 ? MB_YESNO : MB_YESNOCANCEL);
    int result = MessageBoxW(BoxOwner(), text.c_str(), caption.c_str(), style | MB_SETFOREGROUND);
    // The system's buttons only stand in for the request's own. With the buttons "Save" and
    // "Discard" the box offers Yes and No, and No gives index 1, "Discard". A single button uses
    // MB_OK, whose IDOK gives index 0.
    int index = (result == IDNO) ? 1 : (result == IDCANCEL ? 2 : 0);
    // The index is checked against the count before the array is read.
    return index < count ? FieldText(request->buttons[index]) : std::wstring();
  }
  int result = MessageBoxW(BoxOwner(), text.c_str(), caption.c_str(),
                           static_cast<UINT>(prepared.style) | MB_SETFOREGROUND);
  // MessageBoxW returns 0 when it fails, which ButtonText turns into an empty answer.
  return ButtonText(result);
}

OVBusyIndicator* DialogService::ShowBusy(const wchar_t* text, int delayMs) {
  return NewBusyWindow(this, text, delayMs);
}

OVProgressWindow* DialogService::ShowProgress(const wchar_t* text, int delayMs, int, bool cancellable, int, int,
                                              OVAbortable* abortTarget, int, int) {
  return NewProgressWindow(this, text, delayMs, cancellable, abortTarget);
}

// Windows refuses to unregister a class while a window of it exists, so the busy and progress
// windows must be gone before this runs.
void DialogService::UnregisterWindowClasses() {
  UnregisterClassW(kBusyWindowClass, ModuleInstance());
  UnregisterClassW(kProgressWindowClass, ModuleInstance());
}

bool DialogService::IsAutomated() {
  OVLock lock(lock_);
  return automation_;
}

bool DialogService::TakeCancelAnswer() {
  OVLock lock(lock_);
  if (answers_.empty()) return false;
  const std::wstring& next = answers_.front().result;
  // Looks only at the front answer and removes it only if it is "Cancel" or its number. Anything
  // else stays queued for the next message or picker.
  if (next != ButtonText(IDCANCEL) && next != std::to_wstring(IDCANCEL)) return false;
  answers_.pop_front();
  return true;
}

void DialogService::RecordProgress(const std::wstring& line, const std::wstring& caption, int percent,
                                   bool cancelled) {
  OVLock lock(lock_);
  // Progress shares the message records: the percentage takes the place of the style, and the
  // answer is "Cancel" or empty.
  records_.push_back(Record{line, caption, percent, cancelled ? ButtonText(IDCANCEL) : std::wstring(), nullptr});
}

// The return value tells whether automation handled the picker, not whether a path was chosen.
// False sends the caller to the real picker; true with an empty path counts as a cancelled one.
bool DialogService::AnswerPicker(int kind, HWND owner, const wchar_t* title, const wchar_t* initialPath,
                                 std::wstring* path) {
  OVLock lock(lock_);
  if (!automation_) return false;
  path->clear();
  if (!answers_.empty()) {
    Answer next = answers_.front();
    answers_.pop_front();
    // Only the input part of an answer is a path. An answer queued without input is still used up
    // and leaves the path empty.
    if (next.hasInput) *path = next.input;
  }
  // The record's fields are reused: title as text, initial path as caption, kind as style and the
  // chosen path as answer.
  records_.push_back(
      Record{title != nullptr ? title : L"", initialPath != nullptr ? initialPath : L"", kind, *path, owner});
  return true;
}

bool DialogService::BrowseForFolder(BSTR* out, HWND owner, const wchar_t* title, const wchar_t* initialFolder,
                                    int flags) {
  std::wstring path;
  if (!AnswerPicker(kOVPickerFolder | flags, owner, title, initialFolder, &path)) {
    path = PickFolder(owner, title, initialFolder, flags);
  }
  StoreText(out, path);
  return !path.empty();
}

bool DialogService::SelectFile(BSTR* out, HWND owner, const wchar_t* initialPath, const wchar_t* title,
                               const wchar_t* filter) {
  std::wstring path;
  if (!AnswerPicker(kOVPickerFile, owner, title, initialPath, &path)) {
    std::wstring initial = initialPath != nullptr ? initialPath : L"";
    const size_t slash = initial.find_last_of(L"\\/");
    // The slash stays with the folder: "C:\a.txt" splits into "C:\" and "a.txt", whereas "C:"
    // alone would mean the drive's current folder. Without a slash the whole text is the name.
    std::wstring folder = slash == std::wstring::npos ? std::wstring() : initial.substr(0, slash + 1);
    std::wstring name = slash == std::wstring::npos ? initial : initial.substr(slash + 1);
    path = PickFile(owner, title, folder, name, filter);
  }
  StoreText(out, path);
  return !path.empty();
}

bool DialogService::SelectFileInFolder(BSTR* out, HWND owner, const wchar_t* initialFolder, const wchar_t* title,
                                       int flags, const wchar_t* filter) {
  std::wstring path;
  // AnswerPicker takes the title before the initial path, the reverse of this method's own order;
  // both are plain strings, so the compiler would not notice a swap.
  if (!AnswerPicker(kOVPickerFileInFolder | flags, owner, title, initialFolder, &path)) {
    path = PickFile(owner, title, initialFolder != nullptr ? initialFolder : L"", std::wstring(), filter);
  }
  StoreText(out, path);
  return !path.empty();
}

// Switching either way discards queued answers and records, so automation must be turned on before
// answers are queued.
void DialogService::SetAutomation(bool on) {
  OVLock lock(lock_);
  automation_ = on;
  answers_.clear();
  records_.clear();
}

void DialogService::QueueAutomationAnswer(const wchar_t* resultText, const wchar_t* inputText) {
  OVLock lock(lock_);
  // A null input means that the answer has none, while an empty one counts as input and replaces a
  // message's default.
  answers_.push_back(Answer{resultText != nullptr ? resultText : L"",
                            inputText != nullptr ? inputText : L"", inputText != nullptr});
}

int DialogService::GetAutomationRecordCount() {
  OVLock lock(lock_);
  return static_cast<int>(records_.size());
}

bool DialogService::GetAutomationRecord(int index, OVStringSink* text, OVStringSink* caption,
                                        int* style, OVStringSink* answer) {
  // The record is copied under the lock and handed out after it is released, so the sinks' code
  // never runs while the lock is held.
  Record record;
  {
    OVLock lock(lock_);
    if (index < 0 || index >= static_cast<int>(records_.size())) return false;
    record = records_[static_cast<size_t>(index)];
  }
  SetSink(text, record.text);
  SetSink(caption, record.caption);
  if (style != nullptr) *style = record.style;
  SetSink(answer, record.answer);
  return true;
}

HWND DialogService::GetAutomationRecordOwner(int index) {
  OVLock lock(lock_);
  if (index < 0 || index >= static_cast<int>(records_.size())) return nullptr;
  return records_[static_cast<size_t>(index)].owner;
}

void DialogService::ReadAutomationFromEnvironment() {
  // The first call returns the size with the terminator, or 0 when the variable is absent, which
  // leaves automation as it was.
  DWORD size = GetEnvironmentVariableW(L"OV_DIALOG_AUTOMATION", nullptr, 0);
  if (size == 0) return;
  std::wstring script(size, L'\0');
  DWORD length = GetEnvironmentVariableW(L"OV_DIALOG_AUTOMATION", script.data(), size);
  // The second call returns the length without the terminator. A value that grew in between
  // returns a size that does not fit, and the script is then treated as empty.
  script.resize(length < size ? length : 0);
  // Must come before the loop, since SetAutomation clears the queue.
  SetAutomation(true);
  size_t start = 0;
  while (start < script.size()) {
    size_t comma = script.find(L',', start);
    if (comma == std::wstring::npos) comma = script.size();
    std::wstring answer = script.substr(start, comma - start);
    // "Yes,,2" queues "Yes" and "2"; empty parts are skipped and spaces are kept. These answers
    // carry no input, so a picker that takes one reports no path.
    if (!answer.empty()) QueueAutomationAnswer(answer.c_str(), nullptr);
    start = comma + 1;
  }
}
