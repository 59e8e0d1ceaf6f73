// The remove-tags window under the virtual display: as a host opens it (file-information
// control code 2 of the built plug-in), driven from another thread with posted key
// messages, OK answering the chosen mode and Cancel -1 with nothing removed; and the
// window of the plug-in's library in this thread (its form and buttons), whose
// screenshot is kept.

#include "mp3plugin/options/RemoveTagsWindow.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "mp3plugin/Mp3PluginTestSupport.h"
#include "testing/OVScreenshot.h"
#include "ui/controls/factory/OVControlsSetup.h"
#include "ui/framework/windows/OVWindowTestSupport.h"

namespace {

using ovmp3test::CopyFixture;
using ovmp3test::Plugin;

constexpr wchar_t kPopupClass[] = L"Orvane Popup Class";

// The window's drop-down list (the system's combo box inside it).
HWND ModeList(HWND window) { return FindWindowExW(window, nullptr, L"ComboBox", nullptr); }

class RemoveTagsThroughThePlugin : public ovmp3test::PluginTest {
 protected:
  // Control code 2 on a loaded copy of fixture, with work run from another thread once
  // the window is shown; work ends it. The control's answer; *seen tells whether the
  // window appeared.
  int RunControl(const std::wstring& path, const std::function<void(HWND)>& work, bool* seen) {
    PluginObject<OVFileInfo> info(Plugin().CreateFileInfo());
    EXPECT_TRUE(info->Load(path.c_str()));
    std::atomic<bool> found{false};
    std::thread driver([&] {
      // Up to a minute: a loaded machine may be slow to show it.
      for (int i = 0; i < 1200; ++i) {
        HWND window = FindWindowW(kPopupClass, L"Remove Tags");
        if (window != nullptr && IsWindowVisible(window)) {
          Sleep(200);  // painted
          found = true;
          work(window);
          return;
        }
        Sleep(50);
      }
    });
    const int result = info->ShowRemoveTagsWindow(2, 0, 0);
    driver.join();
    *seen = found;
    return result;
  }
};

TEST_F(RemoveTagsThroughThePlugin, OkAnswersTheChosenModeAndCancelMinusOne) {
  const std::wstring path = CopyFixture(L"tag_all");
  const std::vector<uint8_t> before = ovtest::ReadFileBytes(path);
  struct Case {
    const char* what;
    int select;  // the entry chosen before the key
    UINT message;  // posted to the window: the dialog's end with OK or with Cancel
    int expected;
  } cases[] = {
      {"OK at the first entry", -1, OVDialogWnd::kEndOKMessage, 0},
      {"ID3v1 only", 1, OVDialogWnd::kEndOKMessage, 1},
      {"ID3v2 only", 2, OVDialogWnd::kEndOKMessage, 2},
      {"Cancel", 2, OVDialogWnd::kEndCancelMessage, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int entries = 0;
    int selected = -9;
    bool seen = false;
    const int result = RunControl(
        path,
        [&](HWND window) {
          HWND list = ModeList(window);
          entries = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
          if (c.select >= 0) SendMessageW(list, CB_SETCURSEL, c.select, 0);
          selected = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
          PostMessageW(window, c.message, 0, 0);
        },
        &seen);
    ASSERT_TRUE(seen);
    EXPECT_EQ(entries, 3);
    EXPECT_EQ(selected, c.select >= 0 ? c.select : 0) << "the first entry is chosen at the start";
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(FindWindowW(kPopupClass, L"Remove Tags"), nullptr) << "the window is gone";
  }
  // The window only asks: the file is untouched.
  EXPECT_EQ(ovtest::ReadFileBytes(path), before);
}

TEST_F(RemoveTagsThroughThePlugin, ClosingTheWindowAnswersMinusOne) {
  bool seen = false;
  const int result = RunControl(
      CopyFixture(L"tag_all"), [](HWND window) { PostMessageW(window, WM_CLOSE, 0, 0); }, &seen);
  ASSERT_TRUE(seen);
  EXPECT_EQ(result, -1);
}

// The window of the library in this thread, with the controls layer's label and buttons
// as the plug-in shows them, over a visible owner.
class RemoveTagsWindowForm : public ovmp3test::PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    ovui::ConnectControls();
    ::SetWindowPos(ownerWindow.Get(), nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ovuitest::PlainWindow ownerWindow{WS_POPUP | WS_VISIBLE};
  OVWndRef Owner() { return OVWndRef(ownerWindow.Get(), false); }
};

class TestRemoveTagsWindow : public RemoveTagsWindow {
 public:
  std::function<void(TestRemoveTagsWindow&)> step;
  void Initialize() override {
    RemoveTagsWindow::Initialize();
    ::PostMessageW(GetHwnd(), OVMessageWnd::kPrivateMessage, 0, 0);
  }
  LRESULT OnPrivateMessage(WPARAM, LPARAM) override {
    ovtest::PumpUntil([&] { return ::IsWindowVisible(GetHwnd()) != FALSE; }, 5000);
    if (step) step(*this);
    return 0;
  }
};

TEST_F(RemoveTagsWindowForm, ALabelledDropDownListAndTheStandardButtons_Screenshot) {
  TestRemoveTagsWindow window;
  std::wstring path;
  RECT list{}, ok{}, cancel{};
  int formWidth = 0;
  window.step = [&](TestRemoveTagsWindow& self) {
    list = self.GetModeList().Get()->GetRectInParent();
    ok = static_cast<const OVWndRef&>(self.GetOKButton()).Get()->GetRectInParent();
    cancel = static_cast<const OVWndRef&>(self.GetCancelButton()).Get()->GetRectInParent();
    formWidth = self.GetClientRect().right;
    self.GetModeList().Get()->SendMessage(CB_SETCURSEL, 2, 0);
    ::RedrawWindow(self.GetHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ovtest::PumpMessages();
    path = ovtest::SaveWindowScreenshot(self.GetHwnd(), L"remove_tags_window.png");
    self.EndOK(true);
  };
  EXPECT_EQ(window.DoModal(Owner(), 0, 0), 1);
  EXPECT_EQ(window.GetChosenMode(), 2);
  EXPECT_FALSE(path.empty());
  // A form 300 pixels wide (one gap unit each side), the list right of its label, and
  // OK left of Cancel below it.
  EXPECT_EQ(formWidth, RemoveTagsWindow::kFormWidth + 16);
  EXPECT_GT(list.left, 8);
  EXPECT_LE(list.right, 8 + RemoveTagsWindow::kFormWidth);
  EXPECT_GT(ok.top, list.top);
  EXPECT_LT(ok.right, cancel.left);
}

TEST_F(RemoveTagsWindowForm, CancelLeavesNoMode) {
  TestRemoveTagsWindow window;
  window.step = [](TestRemoveTagsWindow& self) { self.EndCancel(true); };
  EXPECT_EQ(window.DoModal(Owner(), 0, 0), 2);
  EXPECT_EQ(window.GetChosenMode(), -1);
}

}  // namespace
