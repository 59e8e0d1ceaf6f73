/*
 * Checks, with real message-only windows on the test's own thread, which messages the pump
 * removes, which reach a window procedure and in what order. Each test points g_handled at a local
 * vector, posts messages, pumps, and compares the record with what is still queued. The windows
 * sit in an inner block so that they are destroyed while the vector is still in place.
 */
#include "system/threads/OVMessagePump.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<UINT>* g_handled = nullptr;

LRESULT CALLBACK RecordingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_USER is 0x400, so creation messages such as WM_CREATE and the 0x36A notice are not
  // recorded; for the notice the tests look at the queue instead.
  if (message >= WM_USER && g_handled != nullptr) g_handled->push_back(message);
  return DefWindowProcW(window, message, wParam, lParam);
}

// A message-only window of the given class, created on this thread with a procedure
// that records the user messages it handles.
class RecordingWindow {
 public:
  // Only the pointer to the name is kept for the destructor, so the text must outlive the object,
  // as the literals used here do. Two objects alive together need different names, because each
  // registers its own class.
  explicit RecordingWindow(const wchar_t* className) : className_(className) {
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = RecordingWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassExW(&windowClass);
    window_ = CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  }
  ~RecordingWindow() {
    // The window goes first: a class cannot be unregistered while a window of it exists.
    if (window_ != nullptr) DestroyWindow(window_);
    UnregisterClassW(className_, GetModuleHandleW(nullptr));
  }
  RecordingWindow(const RecordingWindow&) = delete;
  RecordingWindow& operator=(const RecordingWindow&) = delete;
  HWND Get() const { return window_; }

 private:
  const wchar_t* className_;
  HWND window_ = nullptr;
};

bool HasPendingMessage(HWND window) {
  MSG message;
  // PM_NOREMOVE leaves the message queued, so checking does not change what a later pump finds.
  return PeekMessageW(&message, window, 0, 0, PM_NOREMOVE) != FALSE;
}

TEST(OVMessagePump, PumpOleMainThreadMessages_HandlesOnlyComWindowsSkippingIdleNotice) {
  std::vector<UINT> handled;
  g_handled = &handled;
  {
    RecordingWindow comWindow(L"OleMainThreadWndClass");
    RecordingWindow otherWindow(L"OVMessagePumpTestOtherClass");
    ASSERT_NE(comWindow.Get(), nullptr);
    ASSERT_NE(otherWindow.Get(), nullptr);
    ASSERT_TRUE(PostMessageW(comWindow.Get(), WM_USER + 1, 0, 0));
    ASSERT_TRUE(PostMessageW(comWindow.Get(), 0x36A, 0, 0));
    ASSERT_TRUE(PostMessageW(comWindow.Get(), WM_USER + 2, 0, 0));
    ASSERT_TRUE(PostMessageW(otherWindow.Get(), WM_USER + 3, 0, 0));

    PumpOleMainThreadMessages();

    EXPECT_EQ(handled, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    EXPECT_FALSE(HasPendingMessage(comWindow.Get()));  // the idle notice was removed too
    EXPECT_TRUE(HasPendingMessage(otherWindow.Get()));
    MSG message;
    // Removed without being dispatched, so WM_USER + 3 never enters the record.
    while (PeekMessageW(&message, otherWindow.Get(), 0, 0, PM_REMOVE)) {
    }
  }
  g_handled = nullptr;
}

TEST(OVMessagePump, PumpOleMainThreadMessages_NothingPendingDoesNothing) {
  std::vector<UINT> handled;
  g_handled = &handled;
  {
    RecordingWindow comWindow(L"OleMainThreadWndClass");
    PumpOleMainThreadMessages();
    EXPECT_TRUE(handled.empty());
  }
  g_handled = nullptr;
}

TEST(OVMessagePump, PumpPendingMessages_HandlesTheWindowAndRangeAskedFor) {
  std::vector<UINT> handled;
  g_handled = &handled;
  {
    RecordingWindow first(L"OVMessagePumpFirstClass");
    RecordingWindow second(L"OVMessagePumpSecondClass");
    ASSERT_TRUE(PostMessageW(first.Get(), WM_USER + 1, 0, 0));
    ASSERT_TRUE(PostMessageW(first.Get(), WM_USER + 5, 0, 0));
    ASSERT_TRUE(PostMessageW(second.Get(), WM_USER + 2, 0, 0));

    // Only WM_USER + 1 fits both conditions: WM_USER + 5 is beyond the range, and WM_USER + 2 is
    // within it but belongs to the second window.
    EXPECT_EQ(PumpPendingMessages(first.Get(), WM_USER, WM_USER + 3), 0);
    EXPECT_EQ(handled, (std::vector<UINT>{WM_USER + 1}));
    EXPECT_TRUE(HasPendingMessage(first.Get()));
    EXPECT_TRUE(HasPendingMessage(second.Get()));

    ASSERT_TRUE(PostMessageW(first.Get(), 0x36A, 0, 0));
    // A null window and the full range take the rest in posting order, so 5 comes before 2
    // although they belong to different windows.
    EXPECT_EQ(PumpPendingMessages(nullptr, 0, 0xFFFFFFFF), 0);
    EXPECT_EQ(handled, (std::vector<UINT>{WM_USER + 1, WM_USER + 5, WM_USER + 2}));
    EXPECT_FALSE(HasPendingMessage(first.Get()));
    EXPECT_FALSE(HasPendingMessage(second.Get()));
  }
  g_handled = nullptr;
}

TEST(OVMessagePump, RegisteredFilterTakesMessagesBeforeDispatch) {
  std::vector<UINT> handled;
  g_handled = &handled;
  {
    RecordingWindow window(L"OVMessagePumpFilterClass");
    // The lambda captures nothing, which lets it convert to the plain function pointer. The old
    // filter is kept because the setting is process-wide and would otherwise affect later tests.
    const OVMessageFilter previous =
        SetMessageFilter([](const MSG& message) { return message.message == WM_USER + 7; });
    ASSERT_TRUE(PostMessageW(window.Get(), WM_USER + 7, 0, 0));
    ASSERT_TRUE(PostMessageW(window.Get(), WM_USER + 8, 0, 0));
    PumpPendingMessages(nullptr, 0, 0xFFFFFFFF);
    // WM_USER + 7 is missing here yet no longer queued: the filter took it after its removal and
    // before dispatch.
    EXPECT_EQ(handled, (std::vector<UINT>{WM_USER + 8}));
    EXPECT_FALSE(HasPendingMessage(window.Get()));
    SetMessageFilter(previous);
  }
  g_handled = nullptr;
}

}  // namespace
