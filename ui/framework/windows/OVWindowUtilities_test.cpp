// The window utilities on real windows: searching by class, title, process and
// visibility; keys of messages; texts of native controls; posting texts; coordinates;
// what lies under a point and where the mouse, the focus and the foreground are;
// pumping paint messages and switching redrawing.

#include "ui/framework/windows/OVWindowUtilities.h"

#include <gtest/gtest.h>

#include <oleauto.h>

#include <map>
#include <string>

#include "system/info/OVSystemInfo.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/windows/OVWindowTestSupport.h"

namespace {

using ovuitest::PlainWindow;

// Names made here keep the windows of one test from being found by a search meant for another.
std::wstring Unique(const wchar_t* stem) { return ovuitest::TestClassName(stem); }

// Leaves every message to the default handling, for tests that need a window but no behaviour of
// their own.
LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// A window class of this process with a unique name.
class ScopedClass {
 public:
  explicit ScopedClass(const wchar_t* stem, WNDPROC procedure = PlainProc) : name_(Unique(stem)) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    // Points into name_, which is initialized before this body runs.
    windowClass.lpszClassName = name_.c_str();
    ::RegisterClassW(&windowClass);
  }
  // UnregisterClassW fails while a window of the class exists. Declare a ScopedClass before the
  // windows that use it; locals are destroyed in reverse order, so the windows go first.
  ~ScopedClass() { ::UnregisterClassW(name_.c_str(), ::GetModuleHandleW(nullptr)); }
  const wchar_t* Get() const { return name_.c_str(); }

 private:
  std::wstring name_;
};

TEST(OVWindowUtilitiesSearch, ByClassTitleVisibilityAndProcess) {
  ScopedClass searched(L"Searched");
  // Created without WS_VISIBLE, which is why the kFindVisible case below expects no window.
  PlainWindow hidden(WS_POPUP, nullptr, searched.Get());
  std::wstring title = Unique(L"Title");
  ::SetWindowTextW(hidden.Get(), title.c_str());
  // Its text is found only by a search among the children of hidden, which separates mode 1 from
  // modes 0 and 2.
  PlainWindow child(WS_CHILD, hidden.Get(), L"STATIC");
  ::SetWindowTextW(child.Get(), L"inner text");

  std::wstring upper = searched.Get();
  for (wchar_t& c : upper) c = static_cast<wchar_t>(::towupper(c));
  // Taken from the middle of the name, so neither an exact comparison nor one of the beginnings
  // could match it.
  std::wstring part = std::wstring(searched.Get()).substr(3, 12);
  // Each row is one search. The parent is the same hidden window throughout; mode 1 does not use
  // it.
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
  // An empty name would make the process searches below meaningless, so the test stops here.
  ASSERT_FALSE(executable.IsEmpty());
  OVString named = executable;
  named.MakeUpper();
  EXPECT_EQ(FindWindowByClassName(searched.Get(), nullptr, 1, OVWndRef(), 0, named.GetText()), hidden.Get());
  // A window of this class exists, as the line before shows, so the null comes from the process
  // name alone. Its first 15 characters, no-such-program, take part in the comparison.
  EXPECT_EQ(FindWindowByClassName(searched.Get(), nullptr, 1, OVWndRef(), 0, L"no-such-program.exe"), nullptr);

  // No class and no title, visible and this process: the first such top-level window.
  PlainWindow shown(WS_POPUP | WS_VISIBLE, nullptr, searched.Get());
  // Another window of this process may come first in the enumeration, so the checks below look at
  // the properties of the result and not at its identity.
  HWND found = FindWindowByClassName(nullptr, nullptr, 1, OVWndRef(), kFindThisProcess | kFindVisible, nullptr);
  ASSERT_NE(found, nullptr);
  DWORD process = 0;
  ::GetWindowThreadProcessId(found, &process);
  EXPECT_EQ(process, ::GetCurrentProcessId());
  EXPECT_TRUE(::IsWindowVisible(found));
}

TEST(OVWindowUtilitiesSearch, ProcessNamesMatchOnTheirFirstCharacters) {
  // The name must be contained in the executable after being cut. MyLongProgramNa has 15
  // characters, so whatever follows it is ignored, while MyLongProgramXa differs at the 14th.
  // MYLONG~1.EXE holds a tilde, so just MyLon is looked for; MYLONX.EXE holds none and is compared
  // with 15 characters. An empty executable name matches nothing.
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
  // Any handle that is not null will do: KeyFromMessage only checks that there is one and sends
  // nothing to it.
  HWND some = ::GetDesktopWindow();
  const struct {
    UINT message;
    HWND hwnd;
    bool keyUp;
    // The value expected in *key; -1 also means that the function must return false.
    int key;
  } kCases[] = {
      {WM_KEYDOWN, some, false, VK_TAB}, {WM_CHAR, some, false, VK_TAB}, {WM_KEYUP, some, false, -1},
      {WM_KEYUP, some, true, VK_TAB},    {WM_KEYDOWN, nullptr, false, -1}, {WM_MOUSEMOVE, some, true, -1},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.message);
    MSG message{test.hwnd, test.message, VK_TAB, 0, 0, {}};
    // Neither -1 nor VK_TAB, so a function that left *key untouched would be noticed.
    int key = 77;
    EXPECT_EQ(KeyFromMessage(&message, &key, test.keyUp), test.key != -1);
    EXPECT_EQ(key, test.key);
  }
  // Even without a message the old value must be replaced, so a caller never reads a stale key.
  int key = 5;
  EXPECT_FALSE(KeyFromMessage(nullptr, &key, true));
  EXPECT_EQ(key, -1);
}

TEST(OVWindowUtilities, ControlTextsAreReadWhole) {
  PlainWindow dialog(WS_POPUP);
  // For a child window the menu parameter carries the control id, here 11, which GetDlgItemText
  // looks up below.
  HWND edit = ::CreateWindowExW(0, L"Edit", L"hello", WS_CHILD, 0, 0, 100, 20, dialog.Get(),
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(11)), nullptr, nullptr);
  // CBS_DROPDOWN gives the combo box an edit field, so it can later hold a text that is not in its
  // list.
  HWND combo = ::CreateWindowExW(0, L"ComboBox", L"", WS_CHILD | CBS_DROPDOWN, 0, 0, 100, 100, dialog.Get(), nullptr,
                                 nullptr, nullptr);
  HWND list = ::CreateWindowExW(0, L"ListBox", L"", WS_CHILD, 0, 0, 100, 100, dialog.Get(), nullptr, nullptr,
                                nullptr);
  ASSERT_TRUE(edit != nullptr && combo != nullptr && list != nullptr);
  EXPECT_EQ(GetControlText(edit, -1), L"hello");  // every character, the last one too
  EXPECT_EQ(GetDlgItemText(dialog.Get(), 11), L"hello");
  // No control has the id 12.
  EXPECT_EQ(GetDlgItemText(dialog.Get(), 12), L"");
  // The new text is longer than the old one, so a length kept from the first read would cut it.
  SetControlText(L"world!", edit);
  EXPECT_EQ(GetControlText(edit, -1), L"world!");

  // Neither control has a sort style, so the entries keep this order and get the indexes 0, 1 and
  // 2.
  for (const wchar_t* entry : {L"alpha", L"beta", L"betamax"}) {
    ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
  }
  EXPECT_EQ(GetControlText(combo, 2), L"betamax");
  EXPECT_EQ(GetControlText(list, 1), L"beta");
  EXPECT_EQ(GetControlText(list, -1), L"");  // nothing selected
  ::SendMessageW(list, LB_SETCURSEL, 2, 0);
  EXPECT_EQ(GetControlText(list, -1), L"betamax");

  // Both beta and betamax start with this text; the exact search must settle on index 1.
  SelectComboString(L"beta", combo, true);
  EXPECT_EQ(::SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
  // Only betamax starts with betam, so the prefix search moves the selection from 1 to 2.
  SelectComboString(L"betam", combo, false);
  EXPECT_EQ(::SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
  SelectComboString(L"gamma", combo, true);
  // Index -1 reads the edit field: the missing entry became its text.
  EXPECT_EQ(GetControlText(combo, -1), L"gamma");
  EXPECT_EQ(GetHwndClassName(combo).CompareNoCase(L"ComboBox"), 0);
  EXPECT_TRUE(GetHwndClassName(nullptr).IsEmpty());
}

TEST(OVWindowUtilities, PostTextMessageHandsTheStringOverOrFreesIt) {
  PlainWindow window(WS_POPUP);
  // The test plays the receiver: it takes the message out of the queue and frees the string
  // itself.
  ASSERT_TRUE(PostTextMessage(window.Get(), WM_APP + 5, 3, L"posted text"));
  MSG message;
  ASSERT_TRUE(::PeekMessageW(&message, window.Get(), WM_APP + 5, WM_APP + 5, PM_REMOVE));
  BSTR text = reinterpret_cast<BSTR>(message.lParam);
  EXPECT_STREQ(text, L"posted text");
  // The BSTR carries its length, the 11 characters of the posted text without the terminator.
  EXPECT_EQ(::SysStringLen(text), 11u);
  ::SysFreeString(text);
  // A window that is gone takes nothing (and nothing leaks).
  HWND gone = window.Get();
  ::DestroyWindow(gone);
  EXPECT_FALSE(PostTextMessage(gone, WM_APP + 5, 3, L"lost"));
  // The null window widens the check to every window of this thread.
  EXPECT_FALSE(::PeekMessageW(&message, nullptr, WM_APP + 5, WM_APP + 5, PM_REMOVE));
}

TEST(OVWindowUtilities, ForwardMouseMessageConvertsThePointToTheTarget) {
  ovuitest::RecordingWnd source;
  ovuitest::RecordingWnd target;
  ASSERT_TRUE(source.CreatePopup() && target.CreatePopup());
  ::SetWindowPos(target.GetHwnd(), nullptr, 110, 60, 100, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  // Drops what creating and moving the window recorded, so the first case starts with an empty
  // record.
  target.Take();
  // The expected points put the client origin of source at (10, 10), with that of target at (110,
  // 60). So (50, 40) is the screen point (60, 50) and becomes (-50, -10) in the target; the
  // negative result shows that the sign survives the packing into lParam. The wheel point (120,
  // 70) is used as it stands and gives (10, 10).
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
    // Taking the record also empties it for the next case. For WM_KEYDOWN it must be empty, as the
    // message lies outside the mouse range.
    EXPECT_EQ(target.Take(), test.expected);
  }
}

TEST(OVWindowUtilities, ForegroundAndClassesAndCoordinates) {
  PlainWindow hidden(WS_POPUP);
  // The window is hidden, so the call must return before it touches the topmost state.
  ForceForegroundWindow(OVWndRef(hidden.Get(), true));
  EXPECT_EQ(::GetWindowLongW(hidden.Get(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  PlainWindow topmost(WS_POPUP | WS_VISIBLE);
  ::SetWindowPos(topmost.Get(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The window is topmost beforehand, so the step back to normal must be left out.
  ForceForegroundWindow(OVWndRef(topmost.Get(), true));
  EXPECT_NE(::GetWindowLongW(topmost.Get(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

  PlainWindow child(WS_CHILD, hidden.Get(), L"STATIC");
  // The class name was registered in another case, so this also shows that case is ignored.
  EXPECT_TRUE(IsWindowOfClass(OVWndRef(child.Get(), true), L"static", false));
  // Goes up through the parents and still finds nothing, so the walk has to end by itself.
  EXPECT_FALSE(IsWindowOfClass(OVWndRef(child.Get(), true), L"ComboBox", true));
  EXPECT_FALSE(IsWindowOfClass(OVWndRef(child.Get(), true), nullptr, true));
  EXPECT_TRUE(IsSameOrDescendant(OVWndRef(child.Get(), true), OVWndRef(hidden.Get(), true)));
  // The relation has one direction: the parent is no descendant of its child.
  EXPECT_FALSE(IsSameOrDescendant(OVWndRef(hidden.Get(), true), OVWndRef(child.Get(), true)));

  // The cast selects the overload for window handles.
  EXPECT_EQ(ClientToScreenPoint(static_cast<HWND>(nullptr), OVPoint(5, 6)), OVPoint(0, 0));
  EXPECT_EQ(ScreenToClientPoint(OVWndRef(), OVPoint(5, 6)), OVPoint(0, 0));
  ::SetWindowPos(hidden.Get(), nullptr, 100, 50, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE);
  // A plain popup has no frame, so its client area starts at the window's corner: 100 + 5 and 50 +
  // 6.
  EXPECT_EQ(ClientToScreenPoint(hidden.Get(), OVPoint(5, 6)), OVPoint(105, 56));
  EXPECT_EQ(ScreenToClientPoint(OVWndRef(hidden.Get(), true), OVPoint(105, 56)), OVPoint(5, 6));
  // These share the single pixel at (9, 9). In the next pair the right edge 10 is exclusive, so
  // rectangles that only touch do not intersect.
  EXPECT_TRUE(RectanglesIntersect(RECT{0, 0, 10, 10}, RECT{9, 9, 20, 20}));
  EXPECT_FALSE(RectanglesIntersect(RECT{0, 0, 10, 10}, RECT{10, 0, 20, 10}));
  EXPECT_FALSE(IsLiveWindow(nullptr));
  // A hidden window shows nothing of itself.
  EXPECT_FALSE(HasVisibleArea(OVWndRef(hidden.Get(), true)));
  EXPECT_FALSE(IsWindowUnobscured(hidden.Get(), false));
  EXPECT_FALSE(IsWindowUnobscured(nullptr, true));
}

// A framework window shown topmost, without the activation, away from where other tests
// put theirs, holding a windowless control at (20, 10)-(80, 40) of its client area.
class ShownHost {
 public:
  // Screen position of the window's left edge; Screen() adds it to client coordinates, which works
  // because the popup has no frame.
  static constexpr int kLeft = 900;
  static constexpr int kTop = 700;

  ShownHost() {
    created_ = window.Create(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, ovuitest::TestClassName(L"Shown").c_str(), L"shown",
                             WS_POPUP, RECT{kLeft, kTop, kLeft + 200, kTop + 100}, OVWndRef(), 0, nullptr, true, true);
    // Leaves control null, so a test must assert IsCreated() before it uses the members.
    if (!created_) return;
    control = new ovuitest::TestControl(L"control");
    control->rect = RECT{20, 10, 80, 40};
    control->CreateChildOf(&window, true);
    ::ShowWindow(window.GetHwnd(), SW_SHOWNOACTIVATE);
    // Handles the messages caused by showing the window before a test looks at it.
    ovuitest::PumpMessages();
  }
  ~ShownHost() { window.Destroy(); }
  // The control was attached to the address of the member window, so the object must stay where it
  // was built.
  ShownHost(const ShownHost&) = delete;
  ShownHost& operator=(const ShownHost&) = delete;

  bool IsCreated() const { return created_; }
  // Screen(50, 25) is (950, 725), a point inside the control; Screen(150, 80) is inside the window
  // but outside the control.
  static OVPoint Screen(int x, int y) { return OVPoint(kLeft + x, kTop + y); }

  ovuitest::RecordingWnd window;
  ovuitest::TestControl* control = nullptr;

 private:
  bool created_ = false;
};

TEST(OVWindowUtilitiesMouse, WindowObjectFromPointPrefersTheWindowlessChild) {
  ShownHost host;
  ASSERT_TRUE(host.IsCreated());
  EXPECT_EQ(WindowObjectFromPoint(ShownHost::Screen(50, 25)).Get(), host.control);
  EXPECT_EQ(WindowObjectFromPoint(ShownHost::Screen(150, 80)).Get(), &host.window);
  // Five pixels left of the window. Something unrelated may lie there, so the test only states
  // what the result must not be.
  OVWndRef outside = WindowObjectFromPoint(ShownHost::Screen(-5, 50));
  EXPECT_NE(outside.Get(), &host.window);
  EXPECT_NE(outside.Get(), host.control);
}

TEST(OVWindowUtilitiesMouse, MouseOverMeansInsideTheHostOfTheWindow) {
  ShownHost host;
  ASSERT_TRUE(host.IsCreated());
  const OVWndRef control(host.control);
  const OVWndRef window(&host.window);
  // Every row ignores the focus and the foreground, so only the position decides.
  const struct {
    const char* name;
    const OVWndRef* window;
    OVPoint point;
    bool over;
  } kCases[] = {
      {"control over itself", &control, ShownHost::Screen(50, 25), true},
      // The control's host is the window: its whole area counts.
      {"control over the window", &control, ShownHost::Screen(150, 80), true},
      {"window over its control", &window, ShownHost::Screen(50, 25), true},
      {"control beside the window", &control, ShownHost::Screen(-5, 50), false},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(IsMouseOverWindow(*test.window, test.point, true, true), test.over);
  }
  EXPECT_FALSE(IsMouseOverWindow(OVWndRef(), ShownHost::Screen(50, 25), true, true));

  // (-1, -1) stands for the cursor. The test programs of a run share the cursor, so it
  // goes back at once.
  POINT before{0, 0};
  ::GetCursorPos(&before);
  const struct {
    OVPoint cursor;
    bool over;
  } kCursors[] = {{ShownHost::Screen(30, 20), true}, {ShownHost::Screen(-5, 20), false}};
  // The results are stored and checked only after the cursor is back, which keeps the time it is
  // away short.
  OVPoint seen[2];
  bool over[2] = {false, false};
  for (int i = 0; i < 2; ++i) {
    ::SetCursorPos(kCursors[i].cursor.x, kCursors[i].cursor.y);
    seen[i] = GetCursorScreenPos();
    // Passes the marker instead of a point, so the answer must follow the cursor set just before.
    over[i] = IsMouseOverWindow(control, OVPoint(-1, -1), true, true);
  }
  ::SetCursorPos(before.x, before.y);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i], kCursors[i].cursor);
    EXPECT_EQ(over[i], kCursors[i].over);
  }
}

TEST(OVWindowUtilitiesMouse, ForegroundAndFocusDecideUnlessIgnored) {
  ShownHost host;
  ASSERT_TRUE(host.IsCreated());
  // Lies at (100, 60) to (180, 80), clear of the control, so the tested point never falls on the
  // edit field itself.
  HWND edit = ::CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE, 100, 60, 80, 20, host.window.GetHwnd(), nullptr,
                                nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  const OVWndRef control(host.control);
  const OVPoint over = ShownHost::Screen(50, 25);
  // The desktop belongs to another process (Windows' shell, Wine's explorer).
  const OVWndRef desktop(::GetDesktopWindow(), true);

  // The activation goes back where it was at the end: another program's test may be
  // waiting on it.
  HWND before = ::GetForegroundWindow();
  // A destructor does the restoring so that it also happens when a failed ASSERT leaves the test
  // early. It is declared after host and therefore runs before the window is destroyed.
  struct GiveBack {
    HWND window;
    ~GiveBack() {
      if (window != nullptr) ::SetForegroundWindow(window);
    }
  } giveBack{before};
  ForceForegroundWindow(OVWndRef(&host.window));
  ::SetFocus(host.window.GetHwnd());
  // Everything below depends on holding the foreground, so the test stops here if it was not
  // granted.
  ASSERT_EQ(::GetForegroundWindow(), host.window.GetHwnd());
  EXPECT_TRUE(IsForegroundInSameProcess(control));
  EXPECT_FALSE(IsForegroundInSameProcess(desktop));
  EXPECT_FALSE(IsForegroundInSameProcess(OVWndRef()));
  EXPECT_TRUE(IsMouseOverWindow(control, over, false, false));

  // The focus in an edit field: the mouse is not taken as over the window.
  ::SetFocus(edit);
  ASSERT_EQ(::GetFocus(), edit);
  // Only the focus has changed since the last check, so it alone turns the answer; the next line
  // ignores the focus and gets true again.
  EXPECT_FALSE(IsMouseOverWindow(control, over, false, false));
  EXPECT_TRUE(IsMouseOverWindow(control, over, true, false));
}

TEST(OVWindowUtilities, FindTopWindowByClassOrTitle) {
  ScopedClass searched(L"Top");
  std::wstring title = Unique(L"TopTitle");
  PlainWindow window(WS_POPUP, nullptr, searched.Get(), title.c_str());
  EXPECT_EQ(FindTopWindow(searched.Get(), nullptr), window.Get());
  EXPECT_EQ(FindTopWindow(nullptr, title.c_str()), window.Get());
  EXPECT_EQ(FindTopWindow(searched.Get(), title.c_str()), window.Get());
  // The class matches and the title does not: FindWindowW requires both.
  EXPECT_EQ(FindTopWindow(searched.Get(), L"another title"), nullptr);
}

// WM_PAINT handled (validating) and counted per window.
std::map<HWND, int> g_paints;

// BeginPaint validates the update region. Without it the system would go on producing WM_PAINT for
// the window, and pumping until none is left would not end.
LRESULT CALLBACK PaintCountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    ++g_paints[hwnd];
    PAINTSTRUCT paint;
    ::BeginPaint(hwnd, &paint);
    ::EndPaint(hwnd, &paint);
    return 0;
  }
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// With no rectangle to fill, GetUpdateRect only tells whether an update region exists; FALSE keeps
// it from erasing the background.
bool HasUpdateRegion(HWND hwnd) { return ::GetUpdateRect(hwnd, nullptr, FALSE) != FALSE; }

TEST(OVWindowUtilitiesMessages, PumpPaintMessagesPaintsOnlyThatWindow) {
  ScopedClass counting(L"Counting", PaintCountingProc);
  PlainWindow below(WS_POPUP | WS_VISIBLE, nullptr, counting.Get());
  PlainWindow above(WS_POPUP | WS_VISIBLE, nullptr, counting.Get());
  // Showing the windows may already have painted them; the counts start from here.
  g_paints.clear();
  ::InvalidateRect(below.Get(), nullptr, TRUE);
  ::InvalidateRect(above.Get(), nullptr, TRUE);
  ::PostMessageW(above.Get(), WM_APP + 7, 0, 0);
  // The window above first: Wine hands out a window's paint message only while no
  // window of the thread above it waits for one.
  PumpPaintMessages(above.Get());
  EXPECT_EQ(g_paints[above.Get()], 1);
  EXPECT_FALSE(HasUpdateRegion(above.Get()));
  // The window below was invalidated too, so its zero count and remaining update region show that
  // the pump kept to one window.
  EXPECT_EQ(g_paints[below.Get()], 0);
  EXPECT_TRUE(HasUpdateRegion(below.Get()));
  // Other messages of the window stay queued.
  MSG message;
  EXPECT_TRUE(::PeekMessageW(&message, above.Get(), WM_APP + 7, WM_APP + 7, PM_REMOVE));
  PumpPaintMessages(below.Get());
  EXPECT_EQ(g_paints[below.Get()], 1);
  EXPECT_FALSE(HasUpdateRegion(below.Get()));
}

TEST(OVWindowUtilitiesMessages, SetRedrawSwitchesTheParentAndRepaintsTheWindow) {
  ScopedClass counting(L"Counting", PaintCountingProc);
  PlainWindow parent(WS_POPUP | WS_VISIBLE, nullptr, counting.Get());
  PlainWindow child(WS_CHILD | WS_VISIBLE, parent.Get(), counting.Get());
  // Finishes the first painting, so the counts below come from SetRedraw alone.
  ovuitest::PumpMessages();
  const OVWndRef window(child.Get(), true);

  // Off: what the parent had to paint is painted first, then it stops drawing.
  g_paints.clear();
  ::InvalidateRect(parent.Get(), nullptr, FALSE);
  SetRedraw(window, false);
  EXPECT_EQ(g_paints[parent.Get()], 1);
  // The default handling of WM_SETREDRAW clears WS_VISIBLE for FALSE and sets it for TRUE, so the
  // style bit shows the parent's drawing state.
  EXPECT_EQ(::GetWindowLongW(parent.Get(), GWL_STYLE) & WS_VISIBLE, 0);

  // On: the parent draws again and the window is repainted at once.
  g_paints.clear();
  SetRedraw(window, true);
  EXPECT_NE(::GetWindowLongW(parent.Get(), GWL_STYLE) & WS_VISIBLE, 0);
  // No messages are pumped in between: the paint must have happened inside the call.
  EXPECT_EQ(g_paints[child.Get()], 1);
  EXPECT_FALSE(HasUpdateRegion(child.Get()));

  // A window without a parent changes nothing.
  SetRedraw(OVWndRef(parent.Get(), true), false);
  // Had the call fallen back to the window itself, its WS_VISIBLE would now be gone.
  EXPECT_NE(::GetWindowLongW(parent.Get(), GWL_STYLE) & WS_VISIBLE, 0);
}

}  // namespace
