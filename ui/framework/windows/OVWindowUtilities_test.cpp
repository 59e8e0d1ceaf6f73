// The window utilities on real windows: searching by class, title, process and
// visibility; keys of messages; texts of native controls; posting texts; coordinates.

#include "ui/framework/windows/OVWindowUtilities.h"

#include <gtest/gtest.h>

#include <oleauto.h>

#include <string>

#include "system/info/OVSystemInfo.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"

namespace {

using ovuitest::PlainWindow;

std::wstring Unique(const wchar_t* stem) { return ovuitest::TestClassName(stem); }

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// A window class of this process with a unique name.
class ScopedClass {
 public:
  explicit ScopedClass(const wchar_t* stem) : name_(Unique(stem)) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PlainProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = name_.c_str();
    ::RegisterClassW(&windowClass);
  }
  ~ScopedClass() { ::UnregisterClassW(name_.c_str(), ::GetModuleHandleW(nullptr)); }
  const wchar_t* Get() const { return name_.c_str(); }

 private:
  std::wstring name_;
};

TEST(OVWindowUtilitiesSearch, ByClassTitleVisibilityAndProcess) {
  ScopedClass searched(L"Searched");
  PlainWindow hidden(WS_POPUP, nullptr, searched.Get());
  std::wstring title = Unique(L"Title");
  ::SetWindowTextW(hidden.Get(), title.c_str());
  PlainWindow child(WS_CHILD, hidden.Get(), L"STATIC");
  ::SetWindowTextW(child.Get(), L"inner text");

  std::wstring upper = searched.Get();
  for (wchar_t& c : upper) c = static_cast<wchar_t>(::towupper(c));
  std::wstring part = std::wstring(searched.Get()).substr(3, 12);
  const struct {
    const wchar_t* className;
    const wchar_t* title;
    int mode;
    int flags;
    HWND expected;
  } kCases[] = {
      {searched.Get(), nullptr, 1, 0, hidden.Get()},
      {upper.c_str(), nullptr, 1, 0, hidden.Get()},  // no case
      {part.c_str(), nullptr, 1, 0, nullptr},         // a part only with flag 1
      {part.c_str(), nullptr, 1, kFindSubstring, hidden.Get()},
      {searched.Get(), nullptr, 1, kFindVisible, nullptr},
      {searched.Get(), nullptr, 1, kFindThisThread, hidden.Get()},
      {nullptr, title.c_str(), 1, kFindThisProcess, hidden.Get()},
      {nullptr, L"inner text", 1, 0, nullptr},  // children only in modes 0 and 2
      {nullptr, L"inner text", 2, 0, child.Get()},
      {nullptr, L"inner", 0, kFindSubstring | kFindThisProcess, child.Get()},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(testing::Message() << "mode " << test.mode << " flags " << test.flags);
    EXPECT_EQ(FindWindowByClassName(test.className, test.title, test.mode, OVWndRef(hidden.Get(), true), test.flags,
                                    nullptr),
              test.expected);
  }

  // The executable of this process, named in part and in another case.
  OVString executable = GetWindowProcessFileName(hidden.Get());
  ASSERT_FALSE(executable.IsEmpty());
  OVString named = executable;
  named.MakeUpper();
  EXPECT_EQ(FindWindowByClassName(searched.Get(), nullptr, 1, OVWndRef(), 0, named.GetText()), hidden.Get());
  EXPECT_EQ(FindWindowByClassName(searched.Get(), nullptr, 1, OVWndRef(), 0, L"no-such-program.exe"), nullptr);

  // No class and no title, visible and this process: the first such top-level window.
  PlainWindow shown(WS_POPUP | WS_VISIBLE, nullptr, searched.Get());
  HWND found = FindWindowByClassName(nullptr, nullptr, 1, OVWndRef(), kFindThisProcess | kFindVisible, nullptr);
  ASSERT_NE(found, nullptr);
  DWORD process = 0;
  ::GetWindowThreadProcessId(found, &process);
  EXPECT_EQ(process, ::GetCurrentProcessId());
  EXPECT_TRUE(::IsWindowVisible(found));
}

TEST(OVWindowUtilitiesSearch, ProcessNamesMatchOnTheirFirstCharacters) {
  const struct {
    const wchar_t* executable;
    const wchar_t* name;
    bool match;
  } kCases[] = {
      {L"Downloader.exe", L"downloader.exe", true},
      {L"Downloader.exe", L"Downl", true},
      {L"MyLongProgramName.exe", L"MyLongProgramNa-something-else", true},  // first 15 only
      {L"MyLongProgramName.exe", L"MyLongProgramXa", false},
      {L"MYLONG~1.EXE", L"MyLongProgramName.exe", true},  // short name: first 5
      {L"MYLONX.EXE", L"MyLongProgramName.exe", false},
      {L"", L"any", false},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(testing::Message() << test.executable << " / " << test.name);
    EXPECT_EQ(ProcessNameMatches(OVString(test.executable), test.name), test.match);
  }
}

TEST(OVWindowUtilities, KeyFromMessage) {
  HWND some = ::GetDesktopWindow();
  const struct {
    UINT message;
    HWND hwnd;
    bool keyUp;
    int key;
  } kCases[] = {
      {WM_KEYDOWN, some, false, VK_TAB}, {WM_CHAR, some, false, VK_TAB}, {WM_KEYUP, some, false, -1},
      {WM_KEYUP, some, true, VK_TAB},    {WM_KEYDOWN, nullptr, false, -1}, {WM_MOUSEMOVE, some, true, -1},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.message);
    MSG message{test.hwnd, test.message, VK_TAB, 0};
    int key = 77;
    EXPECT_EQ(KeyFromMessage(&message, &key, test.keyUp), test.key != -1);
    EXPECT_EQ(key, test.key);
  }
  int key = 5;
  EXPECT_FALSE(KeyFromMessage(nullptr, &key, true));
  EXPECT_EQ(key, -1);
}

TEST(OVWindowUtilities, ControlTextsAreReadWhole) {
  PlainWindow dialog(WS_POPUP);
  HWND edit = ::CreateWindowExW(0, L"Edit", L"hello", WS_CHILD, 0, 0, 100, 20, dialog.Get(),
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(11)), nullptr, nullptr);
  HWND combo = ::CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | CBS_DROPDOWN, 0, 0, 100, 100, dialog.Get(), nullptr,
                                 nullptr, nullptr);
  HWND list = ::CreateWindowExW(0, L"ListBox", L"", WS_CHILD, 0, 0, 100, 100, dialog.Get(), nullptr, nullptr,
                                nullptr);
  ASSERT_TRUE(edit != nullptr && combo != nullptr && list != nullptr);
  EXPECT_EQ(GetControlText(edit, -1), L"hello");  // every character, the last one too
  EXPECT_EQ(GetDlgItemText(dialog.Get(), 11), L"hello");
  EXPECT_EQ(GetDlgItemText(dialog.Get(), 12), L"");
  SetControlText(L"world!", edit);
  EXPECT_EQ(GetControlText(edit, -1), L"world!");

  for (const wchar_t* entry : {L"alpha", L"beta", L"betamax"}) {
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
  }
  EXPECT_EQ(GetControlText(combo, 2), L"betamax");
  EXPECT_EQ(GetControlText(list, 1), L"beta");
  EXPECT_EQ(GetControlText(list, -1), L"");  // nothing selected
  ::SendMessageW(list, LB_SETCURSEL, 2, 0);
  EXPECT_EQ(GetControlText(list, -1), L"betamax");

  SelectComboString(L"beta", combo, true);
  EXPECT_EQ(::SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
  SelectComboString(L"betam", combo, false);
  EXPECT_EQ(::SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
  SelectComboString(L"gamma", combo, true);
  EXPECT_EQ(GetControlText(combo, -1), L"gamma");
  EXPECT_EQ(GetHwndClassName(combo).CompareNoCase(L"ComboBox"), 0);
  EXPECT_TRUE(GetHwndClassName(nullptr).IsEmpty());
}

TEST(OVWindowUtilities, PostTextMessageHandsTheStringOverOrFreesIt) {
  PlainWindow window(WS_POPUP);
  ASSERT_TRUE(PostTextMessage(window.Get(), WM_APP + 5, 3, L"posted text"));
  MSG message;
  ASSERT_TRUE(::PeekMessageW(&message, window.Get(), WM_APP + 5, WM_APP + 5, PM_REMOVE));
  BSTR text = reinterpret_cast<BSTR>(message.lParam);
  EXPECT_STREQ(text, L"posted text");
  EXPECT_EQ(::SysStringLen(text), 11u);
  ::SysFreeString(text);
  // A window that is gone takes nothing (and nothing leaks).
  HWND gone = window.Get();
  ::DestroyWindow(gone);
  EXPECT_FALSE(PostTextMessage(gone, WM_APP + 5, 3, L"lost"));
  EXPECT_FALSE(::PeekMessageW(&message, nullptr, WM_APP + 5, WM_APP + 5, PM_REMOVE));
}

TEST(OVWindowUtilities, ForwardMouseMessageConvertsThePointToTheTarget) {
  ovuitest::RecordingWnd source;
  ovuitest::RecordingWnd target;
  ASSERT_TRUE(source.CreatePopup() && target.CreatePopup());
  ::SetWindowPos(target.GetHwnd(), nullptr, 110, 60, 100, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  target.Take();
  const struct {
    UINT message;
    LPARAM lParam;
    const char* expected;
  } kCases[] = {
      {WM_MOUSEMOVE, MAKELPARAM(50, 40), "OnMouseMove(-50,-10)"},
      {WM_RBUTTONUP, MAKELPARAM(200, 150), "OnRButtonUp(100,100)"},
      // Wheel points are screen points already: kept, then made client ones.
      {WM_MOUSEWHEEL, MAKELPARAM(120, 70), "OnMouseWheel(0,10,10)"},
      {WM_KEYDOWN, 0, ""},  // not a mouse message
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.expected);
    ForwardMouseMessage(OVWndRef(&source), OVWndRef(&target), test.message, 0, test.lParam);
    EXPECT_EQ(target.Take(), test.expected);
  }
}

TEST(OVWindowUtilities, ForegroundAndClassesAndCoordinates) {
  PlainWindow hidden(WS_POPUP);
  ForceForegroundWindow(OVWndRef(hidden.Get(), true));
  EXPECT_EQ(::GetWindowLongW(hidden.Get(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  PlainWindow topmost(WS_POPUP | WS_VISIBLE);
  ::SetWindowPos(topmost.Get(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ForceForegroundWindow(OVWndRef(topmost.Get(), true));
  EXPECT_NE(::GetWindowLongW(topmost.Get(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

  PlainWindow child(WS_CHILD, hidden.Get(), L"STATIC");
  EXPECT_TRUE(IsWindowOfClass(OVWndRef(child.Get(), true), L"static", false));
  EXPECT_FALSE(IsWindowOfClass(OVWndRef(child.Get(), true), L"ComboBox", true));
  EXPECT_FALSE(IsWindowOfClass(OVWndRef(child.Get(), true), nullptr, true));
  EXPECT_TRUE(IsSameOrDescendant(OVWndRef(child.Get(), true), OVWndRef(hidden.Get(), true)));
  EXPECT_FALSE(IsSameOrDescendant(OVWndRef(hidden.Get(), true), OVWndRef(child.Get(), true)));

  EXPECT_EQ(ClientToScreenPoint(static_cast<HWND>(nullptr), OVPoint(5, 6)), OVPoint(0, 0));
  EXPECT_EQ(ScreenToClientPoint(OVWndRef(), OVPoint(5, 6)), OVPoint(0, 0));
  ::SetWindowPos(hidden.Get(), nullptr, 100, 50, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(ClientToScreenPoint(hidden.Get(), OVPoint(5, 6)), OVPoint(105, 56));
  EXPECT_EQ(ScreenToClientPoint(OVWndRef(hidden.Get(), true), OVPoint(105, 56)), OVPoint(5, 6));
  EXPECT_TRUE(RectanglesIntersect(RECT{0, 0, 10, 10}, RECT{9, 9, 20, 20}));
  EXPECT_FALSE(RectanglesIntersect(RECT{0, 0, 10, 10}, RECT{10, 0, 20, 10}));
  EXPECT_FALSE(IsLiveWindow(nullptr));
  // A hidden window shows nothing of itself.
  EXPECT_FALSE(HasVisibleArea(OVWndRef(hidden.Get(), true)));
  EXPECT_FALSE(IsWindowUnobscured(hidden.Get(), false));
  EXPECT_FALSE(IsWindowUnobscured(nullptr, true));
}

}  // namespace
