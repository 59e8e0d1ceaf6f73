// The settings dialog under the virtual display, with the control layer's buttons,
// labels, check box, combo box and folder field, driven by posted clicks and keys (the
// number of downloads chosen in the combo box's open list); the dialog service's
// automation answers its message boxes and the folder picker: the form showing the
// settings, OK storing and saving every value (the folder with exactly one trailing
// backslash, typed or picked), folders it refuses, a stored number the list cannot
// show, and Cancel. Screenshots of the dialog and of its open list are kept.

#include "downloader/dialogs/CSettingsDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/OVBStr.h"
#include "downloader/DownloaderTestSupport.h"
#include "downloader/settings/CDownloaderSettings.h"
#include "system/files/OVFolders.h"
#include "system/modules/OVBridges.h"
#include "testing/OVTestStrings.h"
#include "ui/controls/buttons/OVButton.h"
#include "ui/controls/buttons/OVCheckbox.h"
#include "ui/controls/combo/OVComboBox.h"
#include "ui/controls/combo/OVComboDropDown.h"
#include "ui/controls/combo/OVComboDropList.h"
#include "ui/controls/filename/OVFilenameWnd.h"
#include "ui/controls/menus/OVMenuTestSupport.h"
#include "ui/controls/statics/OVStatic.h"
#include "ui/framework/dialogs/OVDialogTestSupport.h"

using ovtest::Wide;

namespace {

using SettingsDialog = ovdltest::SteppedDialog<CSettingsDlg>;

constexpr wchar_t kRefusal[] =
    L"Information: The selected download folder could not be created.\r\n\r\nPlease select a different download "
    L"folder.";

class SettingsDialogTest : public ovdltest::DownloaderTest {
 protected:
  void SetUp() override {
    DownloaderTest::SetUp();
    dialogs_ = GetDialogService(true);
    ASSERT_NE(dialogs_, nullptr);
    dialogs_->SetAutomation(true);
    folder_ = ovmodtest::MakeScratchFolder();
    // Stored values to start from: an account, the scratch folder, 5 at once, no
    // folder opening.
    CDownloaderSettings settings;
    CStoreSession session;
    session.SetCredentials(ovdltest::kBasicAccount.userName, ovdltest::kBasicAccount.password);
    settings.SetDownloadFolder(OVFilename(folder_.c_str()));
    settings.SetMaximumDownloads(5);
    settings.SetOpenFolderWhenComplete(false);
    ASSERT_TRUE(settings.SetCredentials(session));
  }
  void TearDown() override {
    ovsystem::SetFolderOpenProbeForTesting(nullptr);
    if (dialogs_ != nullptr) dialogs_->SetAutomation(false);
    DownloaderTest::TearDown();
  }
  // The person types text into the folder field.
  static void TypeFolder(SettingsDialog& dialog, const std::wstring& text) {
    ASSERT_NE(dialog.GetFolderField().Get(), nullptr);
    ovdltest::TypeInto(dialog.GetFolderField()->GetEdit(), text.c_str());
  }
  // The combo box's chosen value ("" for none).
  static std::wstring Selected(SettingsDialog& dialog) {
    return Wide(ovui::GetComboSelectedItemText(ovdltest::ControlOf(dialog.GetDownloadsCombo())));
  }
  // The person picks value in the list.
  static void Choose(SettingsDialog& dialog, const wchar_t* value) {
    ovui::SelectComboText(ovdltest::ControlOf(dialog.GetDownloadsCombo()), value);
  }

  OVDialogService* dialogs_ = nullptr;
  std::wstring folder_;
  ovdltest::ScopedDialogControls controls_;
  // The combo box's list stays open while no window of another program is in front.
  ovctrltest::ScriptedMenuDesktop menuDesktop_;
  ovuitest::OwnerWindow owner_{RECT{0, 0, 900, 700}, true};
};

using CSettingsDlgForm = SettingsDialogTest;

TEST_F(CSettingsDlgForm, ShowsTheStoredValues_Screenshot) {
  CDownloaderSettings settings;
  SettingsDialog dialog(&settings);
  std::wstring title, folder, selected, version, path;
  std::vector<std::wstring> items;
  int folderMode = -1;
  bool ticked = true;
  RECT folderRect{}, comboRect{}, boxRect{}, versionRect{}, okRect{}, cancelRect{};
  dialog.step = [&](SettingsDialog& self) {
    wchar_t text[128] = L"";
    ::GetWindowTextW(self.GetHwnd(), text, 128);
    title = text;
    folder = Wide(ovdltest::WindowOf(self.GetFolderField())->GetText());
    folderMode = self.GetFolderField()->GetMode();
    OVStringArray texts;
    self.GetDownloadsCombo()->GetItemTexts(texts);
    for (int i = 0; i < texts.GetCount(); ++i) items.push_back(Wide(texts[i]));
    EXPECT_EQ(Wide(self.GetDownloadsCombo()->GetText()), L"5") << "the stored number shows";
    selected = Selected(self);
    ticked = self.GetOpenFolderBox()->GetCheck() == OVCheckbox::kChecked;
    version = Wide(self.GetVersionLabel().Get()->GetText());
    folderRect = ovdltest::WindowOf(self.GetFolderField())->GetRectInHost();
    comboRect = ovdltest::WindowOf(self.GetDownloadsCombo())->GetRectInHost();
    boxRect = self.GetOpenFolderBox().Get()->GetRectInHost();
    versionRect = self.GetVersionLabel().Get()->GetRectInHost();
    okRect = self.GetOKButton().Get()->GetRectInHost();
    cancelRect = self.GetCancelButton().Get()->GetRectInHost();
    path = self.Screenshot(L"downloader_settings_dialog.png");
    self.EndCancel(true);
  };
  EXPECT_EQ(dialog.DoModal(owner_.Ref(), 0, 0), 2);
  EXPECT_FALSE(path.empty());
  EXPECT_EQ(title, L"Quavera Settings");
  EXPECT_EQ(folder, folder_);
  EXPECT_EQ(folderMode, CSettingsDlg::kFolderMode);
  EXPECT_EQ(items, (std::vector<std::wstring>{L"1", L"2", L"3", L"4", L"5", L"6", L"7"}));
  EXPECT_EQ(selected, L"5");
  EXPECT_FALSE(ticked);
  OVBStr productVersion;
  ASSERT_NE(GetSettingsService(false), nullptr);
  GetSettingsService(false)->GetVersionText(productVersion.Receive());
  EXPECT_EQ(version, L"Version: " + Wide(OVString(productVersion)));
  // The folder under "Download Folder", then the number and the check box under
  // "Options"; the version left of the buttons, in their band.
  EXPECT_LT(folderRect.bottom, comboRect.top);
  EXPECT_LT(comboRect.bottom, boxRect.top);
  EXPECT_LT(versionRect.right, okRect.left);
  EXPECT_LT(okRect.right, cancelRect.left);
  EXPECT_GT(versionRect.bottom, okRect.top);
  EXPECT_LT(versionRect.top, okRect.bottom);
  EXPECT_TRUE(ovdltest::RecordedBoxes().empty());
}

using CSettingsDlgOK = SettingsDialogTest;

TEST_F(CSettingsDlgOK, StoresTheChoicesAndSavesEveryValue) {
  CDownloaderSettings settings;
  const std::wstring chosen = folder_ + L"New Downloads\\Sub\\\\";
  SettingsDialog dialog(&settings);
  int stepIndex = 0;
  std::wstring listShot;
  std::vector<std::wstring> rows;
  std::wstring shownAfterList;
  dialog.step = [&](SettingsDialog& self) {
    OVComboBox* combo = self.GetDownloadsCombo().Get();
    auto* dropDown = static_cast<OVComboDropDown*>(combo->GetDropDown());
    switch (stepIndex++) {
      case 0:
        TypeFolder(self, chosen);
        // The combo box opens no sooner than 100 ms after it was made.
        ::Sleep(OVComboBox::kReopenGuardMs + 20);
        // A click on the combo box opens its list, which runs until it closes: the next
        // step runs inside it.
        ovuitest::PostClick(&self, self.GetDownloadsCombo());
        self.PostStep();
        return;
      case 1: {
        auto menuWindow = [dropDown]() -> HWND {
          OVNotificationWnd* menu = dropDown->GetOwnMenu();
          return menu != nullptr ? ovctrltest::LevelWindow(menu->GetRootLevel()) : nullptr;
        };
        const bool shown = ovtest::PumpUntil(
            [&] { return dropDown->GetList() != nullptr && menuWindow() != nullptr && ::IsWindowVisible(menuWindow()); },
            5000);
        EXPECT_TRUE(shown) << "the list opened";
        if (!shown) {
          self.EndCancel(true);
          return;
        }
        OVComboDropList* list = dropDown->GetList();
        for (int i = 0; i < list->GetChildCount(list->GetRoot()); ++i) rows.push_back(Wide(list->GetItemTextAt(i, 0)));
        HWND window = menuWindow();
        ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        listShot = ovtest::SaveWindowScreenshot(window, L"downloader_settings_downloads_list.png");
        // From the stored 5 three rows up to 2, and Enter takes it.
        for (UINT key : {VK_UP, VK_UP, VK_UP, VK_RETURN}) {
          ::PostMessageW(window, WM_KEYDOWN, key, 1);
          ::PostMessageW(window, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
        }
        ovtest::PumpUntil([&] { return dropDown->GetOwnMenu() == nullptr || dropDown->GetOwnMenu()->IsEnded(); }, 5000);
        self.PostStep();
        return;
      }
      case 2:
        shownAfterList = Wide(combo->GetText());
        ovuitest::PostClick(&self, self.GetOpenFolderBox());
        self.PostStep();
        return;
      default:
        ovuitest::PostClick(&self, self.GetOKButton());
    }
  };
  EXPECT_EQ(dialog.DoModal(owner_.Ref(), 0, 0), 1);
  EXPECT_TRUE(ovdltest::RecordedBoxes().empty());
  EXPECT_EQ(rows, (std::vector<std::wstring>{L"1", L"2", L"3", L"4", L"5", L"6", L"7"}));
  EXPECT_FALSE(listShot.empty());
  EXPECT_EQ(shownAfterList, L"2");
  // The folder was made, and the field's path (one trailing backslash) stored.
  const std::wstring made = folder_ + L"New Downloads\\Sub\\";
  EXPECT_NE(GetFileAttributesW(made.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(Wide(settings.GetDownloadFolder().GetPath()), made);
  EXPECT_EQ(settings.GetMaximumDownloads(), 2);
  EXPECT_TRUE(settings.GetOpenFolderWhenComplete());
  // Every value was saved: a fresh load reads them, the account (its password
  // enciphered) included.
  CDownloaderSettings reloaded;
  EXPECT_EQ(Wide(reloaded.GetDownloadFolder().GetPath()), made);
  EXPECT_EQ(reloaded.GetMaximumDownloads(), 2);
  EXPECT_TRUE(reloaded.GetOpenFolderWhenComplete());
  EXPECT_EQ(Wide(reloaded.GetUserName()), ovdltest::kBasicAccount.userName);
  EXPECT_EQ(Wide(reloaded.GetPassword()), ovdltest::kBasicAccount.password);
}

TEST_F(CSettingsDlgOK, BrowsePicksTheFolderStoredWithOneTrailingBackslash) {
  CDownloaderSettings settings;
  // The picker answers without a trailing backslash; the field's path has one.
  const std::wstring picked = folder_ + L"Picked";
  dialogs_->QueueAutomationAnswer(L"OK", picked.c_str());
  SettingsDialog dialog(&settings);
  int stepIndex = 0;
  std::wstring shown;
  dialog.step = [&](SettingsDialog& self) {
    if (stepIndex++ == 0) {
      ovuitest::PostClick(&self, self.GetFolderField()->GetBrowseButton());
      self.PostStep();
      return;
    }
    shown = Wide(self.GetFolderField()->GetEdit().Get()->GetText());
    ovuitest::PostClick(&self, self.GetOKButton());
  };
  EXPECT_EQ(dialog.DoModal(owner_.Ref(), 0, 0), 1);
  EXPECT_EQ(shown, picked);
  // The folder picker opened on the stored folder, titled "Select Path".
  ASSERT_EQ(dialogs_->GetAutomationRecordCount(), 1);
  const ovmodtest::AutomationRecord record = ovmodtest::GetAutomationRecord(0);
  EXPECT_EQ(record.style, kOVPickerFolder | 1);
  EXPECT_EQ(record.text, L"Select Path");
  EXPECT_EQ(record.caption, folder_);
  EXPECT_EQ(Wide(settings.GetDownloadFolder().GetPath()), picked + L"\\");
  EXPECT_EQ(Wide(CDownloaderSettings().GetDownloadFolder().GetPath()), picked + L"\\");
  EXPECT_NE(GetFileAttributesW(picked.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(CSettingsDlgOK, RefusedFolderKeepsTheDialogOpenAndSavesNothing) {
  const std::wstring file = folder_ + L"a file";
  ovmodtest::WriteTextFile(file, "x");
  const struct {
    const char* name;
    std::wstring typed;
    bool unwritable;
  } cases[] = {
      {"relative", L"Music\\Quavera", false},
      {"empty", L"", false},
      {"a file in the way", file + L"\\Downloads", false},
      {"cannot be written to", folder_, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Wine lets the tests write anywhere: the write test's first probe is made to fail,
    // and a folder in the way of its test file fails the second.
    ovsystem::FolderOpenProbe probe = nullptr;
    if (c.unwritable) {
      probe = [](const OVString& folder) {
        CreateDirectoryW((std::wstring(folder.GetText()) + L"\\Directory Write Test (" +
                          std::to_wstring(GetCurrentThreadId()) + L").tmp")
                             .c_str(),
                         nullptr);
        return false;
      };
    }
    ovsystem::SetFolderOpenProbeForTesting(probe);
    const size_t boxesBefore = ovdltest::RecordedBoxes().size();
    CDownloaderSettings settings;
    SettingsDialog dialog(&settings);
    int stepIndex = 0;
    bool stayedOpen = false;
    HWND dialogWindow = nullptr;
    dialog.step = [&](SettingsDialog& self) {
      if (stepIndex++ == 0) {
        dialogWindow = self.GetHwnd();
        TypeFolder(self, c.typed);
        Choose(self, L"7");
        self.PostKey(VK_RETURN);
        self.PostStep();
        return;
      }
      stayedOpen = true;
      self.EndCancel(true);
    };
    EXPECT_EQ(dialog.DoModal(owner_.Ref(), 0, 0), 2);
    EXPECT_TRUE(stayedOpen);
    std::vector<std::wstring> boxes = ovdltest::RecordedBoxes();
    boxes.erase(boxes.begin(), boxes.begin() + static_cast<std::ptrdiff_t>(boxesBefore));
    EXPECT_EQ(boxes, (std::vector<std::wstring>{kRefusal}));
    // The box is the dialog's.
    EXPECT_EQ(ovmodtest::GetAutomationRecord(static_cast<int>(boxesBefore)).owner, dialogWindow);
    EXPECT_EQ(settings.GetMaximumDownloads(), 5);
    EXPECT_EQ(CDownloaderSettings().GetMaximumDownloads(), 5);
    EXPECT_EQ(Wide(CDownloaderSettings().GetDownloadFolder().GetPath()), folder_);
  }
}

TEST_F(CSettingsDlgOK, NumberTheListCannotShowStaysAsItWas) {
  // Another tool stored 12: the list selects nothing, and OK keeps 12 rather than
  // reading the empty choice as no downloads at all.
  {
    CDownloaderSettings stored;
    stored.SetMaximumDownloads(12);
    ASSERT_TRUE(stored.Save());
  }
  CDownloaderSettings settings;
  ASSERT_EQ(settings.GetMaximumDownloads(), 12);
  SettingsDialog dialog(&settings);
  std::wstring selected = L"(not read)";
  dialog.step = [&](SettingsDialog& self) {
    selected = Selected(self);
    ovuitest::PostClick(&self, self.GetOKButton());
  };
  EXPECT_EQ(dialog.DoModal(owner_.Ref(), 0, 0), 1);
  EXPECT_EQ(selected, L"");
  EXPECT_EQ(settings.GetMaximumDownloads(), 12);
  EXPECT_EQ(CDownloaderSettings().GetMaximumDownloads(), 12);
}

TEST_F(CSettingsDlgOK, CancelChangesNothing) {
  CDownloaderSettings settings;
  SettingsDialog dialog(&settings);
  dialog.step = [&](SettingsDialog& self) {
    TypeFolder(self, folder_ + L"Elsewhere\\");
    Choose(self, L"1");
    ovuitest::PostClick(&self, self.GetCancelButton());
  };
  EXPECT_EQ(dialog.DoModal(owner_.Ref(), 0, 0), 2);
  EXPECT_EQ(settings.GetMaximumDownloads(), 5);
  EXPECT_EQ(Wide(settings.GetDownloadFolder().GetPath()), folder_);
  EXPECT_EQ(GetFileAttributesW((folder_ + L"Elsewhere").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
