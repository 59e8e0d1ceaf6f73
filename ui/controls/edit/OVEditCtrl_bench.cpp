// The multi-line edit field on a text of 1 MiB (16,384 lines of 64 characters) in a
// 600 x 400 window on the screen, beside the system's multi-line edit control (word
// wrap, no length limit). Every step ends with the window painted (UpdateWindow):
//   Load        the text set
//   Type1000    1,000 characters typed one by one in the middle of the text (WM_CHAR
//               for the system's control, the field's character handler for ours), each
//               followed by its paint; the counter p99_ms_per_char is the 99th
//               percentile of the time per character
//   SelectAll   everything selected (Ctrl+A's operation: EM_SETSEL for the system's)
//   Delete      the whole selection deleted with the Delete key
//   DeleteMiddle  the middle half of the lines selected and deleted with the Delete key:
//               the text after them moves once
//   Undo        the deletion undone (Ctrl+Z's operation: EM_UNDO for the system's)

#include <windows.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/OVString.h"
#include "system/modules/OVModuleLoader.h"
#include "testing/OVTestSupport.h"
#include "ui/controls/edit/OVEditCtrl.h"
#include "ui/lists/report/OVReportTestSupport.h"

namespace {

constexpr RECT kWindow{20, 20, 620, 420};
constexpr int kLines = 16384;
constexpr int kTyped = 1000;

void UseBuiltModules() {
  static const bool done = [] {
    SetInstallationModuleFolder(OVString(ovtest::ModuleFolder().c_str()));
    return true;
  }();
  (void)done;
}

// 16,384 lines of 62 characters and CR LF: 1 MiB of characters.
const std::wstring& BigText() {
  static const std::wstring text = [] {
    std::wstring made;
    made.reserve(kLines * 64);
    for (int line = 0; line < kLines; ++line) {
      std::wstring number = std::to_wstring(100000 + line);
      std::wstring row = L"Line " + number + L": the quick brown fox jumps over the lazy dog";
      row.resize(62, L'.');
      made += row;
      made += L"\r\n";
    }
    return made;
  }();
  return text;
}

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  ::QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

void Pump() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

// ---- Ours ----

class OursField {
 public:
  OursField() {
    UseBuiltModules();
    host_.CreatePopup(kWindow);
    edit_ = new OVEditCtrl();
    edit_->multiLine = true;
    edit_->Create(OVWndRef(&host_), 100);
    host_.AddChild(OVWndRef(edit_), true);
    edit_->SetWindowPos(RECT{0, 0, kWindow.right - kWindow.left, kWindow.bottom - kWindow.top}, 0, OVWndRef());
    Paint();
  }
  ~OursField() {
    host_.Destroy();
    Pump();
  }
  void Load(const std::wstring& text) {
    edit_->SetText(text.c_str());
    Paint();
  }
  // The caret in the middle of the text, editing.
  void StartTypingInTheMiddle() {
    edit_->Activate(nullptr, 0);
    int total = 0;
    for (int token = 0; token < edit_->GetTokenCount(); ++token) total += edit_->GetToken(token)->GetLength();
    int offset = total / 2;
    int token = 0;
    while (token + 1 < edit_->GetTokenCount() && offset > edit_->GetToken(token)->GetLength()) {
      offset -= edit_->GetToken(token)->GetLength();
      ++token;
    }
    edit_->caret = edit_->anchor = edit_->MakePosition(token, offset);
    Paint();
  }
  void Type(wchar_t character) {
    edit_->OnChar(character, 1, 0);
    Paint();
  }
  void SelectAll() {
    edit_->Activate(nullptr, 0);
    edit_->SelectAll();
    Paint();
  }
  // The lines from one quarter of the text to three quarters selected (the field keeps
  // each line break as one LF).
  void SelectMiddleHalf() {
    edit_->Activate(nullptr, 0);
    const int perLine = edit_->GetToken(0)->GetLength() / kLines;
    edit_->anchor = edit_->MakePosition(0, perLine * (kLines / 4));
    edit_->caret = edit_->MakePosition(0, perLine * (kLines / 4 * 3));
    Paint();
  }
  void Delete() {
    edit_->HandleKey(VK_DELETE, false, false);
    Paint();
  }
  void Undo() {
    edit_->Undo();
    Paint();
  }
  size_t Length() { return edit_->GetText().GetLength(); }
  void Paint() { ::UpdateWindow(host_.GetHwnd()); }

 private:
  ovliststest::ReportHost host_{RGB(255, 255, 255)};
  OVEditCtrl* edit_ = nullptr;
};

// ---- The system's edit control ----

class NativeField {
 public:
  NativeField() {
    UseBuiltModules();
    parent_ = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, L"Static", L"", WS_POPUP | WS_VISIBLE, kWindow.left,
                                kWindow.top, kWindow.right - kWindow.left, kWindow.bottom - kWindow.top, nullptr,
                                nullptr, ::GetModuleHandleW(nullptr), nullptr);
    edit_ = ::CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN, 0, 0,
                              kWindow.right - kWindow.left, kWindow.bottom - kWindow.top, parent_,
                              reinterpret_cast<HMENU>(100), ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(edit_, EM_SETLIMITTEXT, 0, 0);
    Paint();
  }
  ~NativeField() {
    ::DestroyWindow(parent_);
    Pump();
  }
  void Load(const std::wstring& text) {
    ::SendMessageW(edit_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    Paint();
  }
  void StartTypingInTheMiddle() {
    const LRESULT middle = ::SendMessageW(edit_, WM_GETTEXTLENGTH, 0, 0) / 2;
    ::SendMessageW(edit_, EM_SETSEL, middle, middle);
    ::SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
    Paint();
  }
  void Type(wchar_t character) {
    ::SendMessageW(edit_, WM_CHAR, character, 1);
    Paint();
  }
  void SelectAll() {
    ::SendMessageW(edit_, EM_SETSEL, 0, -1);
    Paint();
  }
  void SelectMiddleHalf() {
    const LRESULT perLine = ::SendMessageW(edit_, WM_GETTEXTLENGTH, 0, 0) / kLines;
    ::SendMessageW(edit_, EM_SETSEL, perLine * (kLines / 4), perLine * (kLines / 4 * 3));
    Paint();
  }
  void Delete() {
    ::SendMessageW(edit_, WM_KEYDOWN, VK_DELETE, 1);
    Paint();
  }
  void Undo() {
    ::SendMessageW(edit_, EM_UNDO, 0, 0);
    Paint();
  }
  size_t Length() { return static_cast<size_t>(::SendMessageW(edit_, WM_GETTEXTLENGTH, 0, 0)); }
  void Paint() { ::UpdateWindow(edit_); }

 private:
  HWND parent_ = nullptr;
  HWND edit_ = nullptr;
};

// ---- The steps, the same for both ----

template <typename Field>
void Load(benchmark::State& state) {
  Field field;
  for (auto _ : state) {
    field.Load(BigText());
    state.PauseTiming();
    field.Load(L"");
    state.ResumeTiming();
  }
}

template <typename Field>
void Type1000(benchmark::State& state) {
  Field field;
  std::vector<double> times;
  for (auto _ : state) {
    state.PauseTiming();
    field.Load(BigText());
    field.StartTypingInTheMiddle();
    times.clear();
    state.ResumeTiming();
    for (int i = 0; i < kTyped; ++i) {
      LARGE_INTEGER before;
      LARGE_INTEGER after;
      ::QueryPerformanceCounter(&before);
      field.Type(static_cast<wchar_t>(L'a' + i % 26));
      ::QueryPerformanceCounter(&after);
      times.push_back(Milliseconds(before, after));
    }
  }
  if (field.Length() != BigText().size() + kTyped) state.SkipWithError("not every character arrived");
  std::sort(times.begin(), times.end());
  state.counters["p99_ms_per_char"] = times[times.size() * 99 / 100];
}

template <typename Field>
void SelectAll(benchmark::State& state) {
  Field field;
  field.Load(BigText());
  for (auto _ : state) {
    field.SelectAll();
    state.PauseTiming();
    field.StartTypingInTheMiddle();
    state.ResumeTiming();
  }
}

// The text loaded and selected by select, then the Delete key timed; remaining is the
// length the text must be left with.
template <typename Field>
void DeleteSelected(benchmark::State& state, void (Field::*select)(), size_t remaining) {
  Field field;
  for (auto _ : state) {
    state.PauseTiming();
    field.Load(BigText());
    (field.*select)();
    state.ResumeTiming();
    field.Delete();
  }
  if (field.Length() != remaining) state.SkipWithError("not the selection went");
}

template <typename Field>
void Delete(benchmark::State& state) {
  DeleteSelected(state, &Field::SelectAll, 0);
}

template <typename Field>
void DeleteMiddle(benchmark::State& state) {
  DeleteSelected(state, &Field::SelectMiddleHalf, BigText().size() / 2);
}

template <typename Field>
void Undo(benchmark::State& state) {
  Field field;
  for (auto _ : state) {
    state.PauseTiming();
    field.Load(BigText());
    field.SelectAll();
    field.Delete();
    state.ResumeTiming();
    field.Undo();
  }
  if (field.Length() != BigText().size()) state.SkipWithError("the text did not come back");
}

#define OV_EDIT_BENCHMARKS(Step, Count)                                                        \
  void BM_Edit##Step##_OVEditCtrl(benchmark::State& state) { Step<OursField>(state); }             \
  void BM_Edit##Step##_Edit(benchmark::State& state) { Step<NativeField>(state); }                 \
  BENCHMARK(BM_Edit##Step##_OVEditCtrl)->Unit(benchmark::kMillisecond)->Iterations(Count);   \
  BENCHMARK(BM_Edit##Step##_Edit)->Unit(benchmark::kMillisecond)->Iterations(Count)

OV_EDIT_BENCHMARKS(Load, 3);
OV_EDIT_BENCHMARKS(Type1000, 1);
OV_EDIT_BENCHMARKS(SelectAll, 10);
OV_EDIT_BENCHMARKS(Delete, 3);
OV_EDIT_BENCHMARKS(DeleteMiddle, 3);
OV_EDIT_BENCHMARKS(Undo, 3);
#undef OV_EDIT_BENCHMARKS

}  // namespace
