// The options dialog "MP3 Configuration" as a host opens it (input source control code
// 1 of the built plug-in) under the virtual display: its controls show the stored
// settings, Save stores the choice, Cancel stores nothing. A screenshot is kept.

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "mp3plugin/Mp3PluginTestSupport.h"
#include "mp3plugin/options/Mp3PluginResources.h"
#include "system/settings/OVSettings.h"
#include "testing/OVScreenshot.h"

namespace {

using ovmp3test::Plugin;

class Mp3OptionsDialog : public ovmp3test::PluginTest {
 protected:
  // Writes the node directly, with the names spelled out instead of taken from the dialog's
  // header, so a changed constant there makes these tests fail.
  void Store(int id3v1, int id3v2, int ignore) {
    OVSettings node(L"Plugins\\Input\\MP3", 1);
    node.SetInt(L"ID3v1 Save Mode", id3v1);
    node.SetInt(L"ID3v2 Save Mode", id3v2);
    node.SetInt(L"ID3v2 Ignore", ignore);
  }
  void ExpectStored(int id3v1, int id3v2, int ignore) {
    OVSettings node(L"Plugins\\Input\\MP3", 0);
    // The default -9 is a value no test stores, so a missing entry cannot pass for a stored 0 or
    // -1.
    EXPECT_EQ(node.GetInt(L"ID3v1 Save Mode", -9), id3v1);
    EXPECT_EQ(node.GetInt(L"ID3v2 Save Mode", -9), id3v2);
    EXPECT_EQ(node.GetInt(L"ID3v2 Ignore", -9), ignore);
  }
  // Opens the dialog through the plug-in and runs work on it from another thread once
  // it is shown; work ends it. False when the dialog never appeared.
  bool RunDialog(const std::function<void(HWND)>& work) {
    PluginObject<OVInputSource> source(Plugin().CreateInputSource());
    std::atomic<bool> seen{false};
    // Started before Control, which blocks this thread in the modal dialog until work ends it.
    std::thread driver([&] {
      // 200 tries 50 ms apart wait about 10 seconds for the dialog.
      for (int i = 0; i < 200; ++i) {
        // #32770 is the window class Windows gives dialogs; the title picks out this one.
        HWND dialog = FindWindowW(L"#32770", L"MP3 Configuration");
        if (dialog != nullptr && IsWindowVisible(dialog)) {
          Sleep(300);  // painted
          seen = true;
          work(dialog);
          return;
        }
        Sleep(50);
      }
    });
    const int result = source->Control(1, nullptr, 0);
    // The thread uses seen and work by reference, so it must finish before they go out of scope;
    // destroying an unjoined thread would also terminate the program.
    driver.join();
    // 0 is expected after Save and Cancel alike, so it says that the dialog ran, not what was
    // chosen.
    EXPECT_EQ(result, 0);
    return seen;
  }
};

// CB_GETLBTEXT takes no buffer size, so entries must stay below 256 characters. A bad index leaves
// the zeroed buffer, hence an empty string.
std::wstring ItemText(HWND dialog, int id, int index) {
  wchar_t text[256] = {};
  SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return text;
}

// Posted, so the driver thread does not wait for the dialog to close. Selections made earlier with
// SendDlgItemMessageW are already in place when the dialog handles the click.
void Press(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

TEST_F(Mp3OptionsDialog, ShowsTheStoredSettingsAndSavesTheChoice) {
  // The two modes differ, so lists filled from each other's setting would be noticed.
  Store(2, 1, 1);
  ASSERT_TRUE(RunDialog([](HWND dialog) {
    EXPECT_FALSE(ovtest::SaveWindowScreenshot(dialog, L"mp3_options_dialog.png").empty());
    EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_ID3V1_MODE, CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_ID3V2_MODE, CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_ID3V1_MODE, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_ID3V2_MODE, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_IGNORE_ID3V2), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(ItemText(dialog, IDC_ID3V1_MODE, 1), L"Save (if file has existing ID3v1 tag)");
    EXPECT_EQ(ItemText(dialog, IDC_ID3V2_MODE, 1), L"Save (if file has existing ID3v2 tag)");
    EXPECT_EQ(ItemText(dialog, IDC_ID3V2_MODE, 3), L"Don't Save (remove existing)");
    wchar_t text[64] = {};
    GetDlgItemTextW(dialog, IDOK, text, 64);
    EXPECT_STREQ(text, L"Save");
    RECT client{};
    GetClientRect(dialog, &client);
    // The size is given in dialog units; MapDialogRect turns it into pixels for the dialog's font,
    // which keeps the comparison independent of font and scaling.
    RECT units{0, 0, 257, 158};
    MapDialogRect(dialog, &units);
    EXPECT_EQ(client.right, units.right);
    EXPECT_EQ(client.bottom, units.bottom);
    // Each of the three values is changed (2 to 3, 1 to 0, 1 to 0), so a setting that Save failed
    // to write would show.
    SendDlgItemMessageW(dialog, IDC_ID3V1_MODE, CB_SETCURSEL, 3, 0);
    SendDlgItemMessageW(dialog, IDC_ID3V2_MODE, CB_SETCURSEL, 0, 0);
    CheckDlgButton(dialog, IDC_IGNORE_ID3V2, BST_UNCHECKED);
    Press(dialog, IDOK);
  }));
  ExpectStored(3, 0, 0);
}

TEST_F(Mp3OptionsDialog, CancelStoresNothing) {
  Store(1, 2, 0);
  ASSERT_TRUE(RunDialog([](HWND dialog) {
    // Changed before cancelling, so a Cancel that stored anything would leave 0 and 1 instead of 1
    // and 0.
    SendDlgItemMessageW(dialog, IDC_ID3V1_MODE, CB_SETCURSEL, 0, 0);
    CheckDlgButton(dialog, IDC_IGNORE_ID3V2, BST_CHECKED);
    Press(dialog, IDCANCEL);
  }));
  ExpectStored(1, 2, 0);
}

TEST_F(Mp3OptionsDialog, ModeOutsideTheListShowsNoSelectionAndSavesMinusOne) {
  Store(7, 0, 0);
  ASSERT_TRUE(RunDialog([](HWND dialog) {
    EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_ID3V1_MODE, CB_GETCURSEL, 0, 0), CB_ERR);
    Press(dialog, IDOK);
  }));
  // The 7 is not kept: Save writes the list's CB_ERR, which is -1.
  ExpectStored(-1, 0, 0);
}

}  // namespace
