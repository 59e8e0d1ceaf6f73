// The zone preset dialog under the virtual display, with stand-ins for its controls (a
// check list stand-in behind the check-list operations), the tools module's dialog
// automation answering its message boxes, and a settings key and data folder of this
// process: the form, the check buttons clicked with posted mouse messages, the OK step
// staying open without a name, without a ticked type and when an existing preset is
// kept, and the preset written on OK; a screenshot of the dialog is kept.

#include "ui/framework/zone/OVSaveZoneSettingsDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/OVStringSink.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleTestSupport.h"
#include "system/settings/OVSettings.h"
#include "testing/OVScreenshot.h"
#include "testing/OVTestStrings.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/composite/OVCheckListHooks.h"
#include "ui/framework/composite/OVStandInControls.h"
#include "ui/framework/dialogs/OVDialogTestSupport.h"
#include "ui/framework/layout/OVLayoutMetrics.h"

namespace {

using ovuitest::OwnerWindow;
using ovuitest::StandInControl;

// The list stand-in: entries with tick boxes, driven through the check-list operations.
class CheckListStandIn : public StandInControl {
 public:
  CheckListStandIn() : StandInControl(kList, OVString()) {}

  SIZE GetPreferredSize(const OVSizeQuery&) override {
    return SIZE{-1, static_cast<int>(std::max<size_t>(entries.size(), 4)) * Row() + 6};
  }
  bool OnDraw(OVCanvas* canvas, const RECT&, int, int) override {
    OVPicture* picture = canvas != nullptr ? canvas->GetPicture() : nullptr;
    if (picture == nullptr) return false;
    RECT box = GetClientRect();
    picture->FillRect(0, 0, box.right, box.bottom, RGB(255, 255, 255), 255, 255);
    picture->Draw3DRect(0, 0, box.right, box.bottom, RGB(122, 122, 122), RGB(122, 122, 122), 255);
    OVOwnedRef<OVFont> font;
    GetFont(font);
    for (size_t i = 0; i < entries.size(); ++i) {
      const int top = 3 + static_cast<int>(i) * Row();
      if (top + Row() > box.bottom) break;
      int textLeft = 7;
      if (checkList) {
        const int markTop = top + (Row() - 13) / 2;
        picture->Draw3DRect(6, markTop, 19, markTop + 13, RGB(122, 122, 122), RGB(122, 122, 122), 255);
        if (ticks[i]) picture->FillRect(9, markTop + 3, 16, markTop + 10, RGB(0, 120, 215), 255, 255);
        textLeft = 26;
      }
      RECT textBox{textLeft, top, box.right - 3, top + Row()};
      picture->DrawText(entries[i].c_str(), &textBox, RGB(30, 30, 30), font.Get(), kOVTextVCenter | kOVTextSingleLine,
                        -1, 255);
    }
    return true;
  }
  static int Row() { return ovui::GetLineHeight() + 4; }

  bool checkList = false;
  std::vector<std::wstring> entries;
  std::vector<bool> ticks;
};

CheckListStandIn* AsCheckList(OVControlWnd* list) { return static_cast<CheckListStandIn*>(list); }

// The stand-in makers with the check list in place of the plain list, and the
// check-list operations on it, while it lives.
class ScopedZoneDialogControls {
 public:
  ScopedZoneDialogControls() {
    ovui::OVControlMakers makers = ovuitest::StandInMakers();
    makers.list = [](const OVWndRef& parent, int id) -> OVControlWnd* {
      auto* list = new CheckListStandIn();
      list->Make(parent, id);
      return list;
    };
    ovui::SetControlMakers(makers);
    ovui::OVCheckListHooks hooks;
    hooks.setCheckList = [](OVControlWnd* list, bool on) { AsCheckList(list)->checkList = on; };
    hooks.setItemList = [](OVControlWnd* list, const OVStringArray& texts) {
      CheckListStandIn* checkList = AsCheckList(list);
      checkList->entries.clear();
      for (int i = 0; i < texts.GetCount(); ++i) checkList->entries.push_back(ovtest::Wide(texts[i]));
      checkList->ticks.assign(checkList->entries.size(), false);
    };
    hooks.setAllCheckStates = [](OVControlWnd* list, bool checked) {
      AsCheckList(list)->ticks.assign(AsCheckList(list)->entries.size(), checked);
      list->Invalidate(false, nullptr, false);
    };
    hooks.getCheckedTexts = [](OVControlWnd* list, OVStringArray& out) {
      CheckListStandIn* checkList = AsCheckList(list);
      for (size_t i = 0; i < checkList->entries.size(); ++i) {
        if (checkList->ticks[i]) out.Add(OVString(checkList->entries[i].c_str()));
      }
    };
    ovui::SetCheckListHooks(hooks);
  }
  ~ScopedZoneDialogControls() {
    ovui::SetCheckListHooks(ovui::OVCheckListHooks());
    ovui::SetControlMakers(ovui::OVControlMakers());
  }
  ScopedZoneDialogControls(const ScopedZoneDialogControls&) = delete;
  ScopedZoneDialogControls& operator=(const ScopedZoneDialogControls&) = delete;
};

// Counts the times the watched window lost the focus or the activation while it lives:
// the test programs of a run share the display, and another program's window may take
// the activation at any time, which takes the focus child away.
class FocusLossWatch {
 public:
  FocusLossWatch() : hook_(::SetWindowsHookExW(WH_CALLWNDPROC, Watch, nullptr, ::GetCurrentThreadId())) {}
  ~FocusLossWatch() {
    if (hook_ != nullptr) ::UnhookWindowsHookEx(hook_);
    watched_ = nullptr;
  }
  FocusLossWatch(const FocusLossWatch&) = delete;
  FocusLossWatch& operator=(const FocusLossWatch&) = delete;
  // Counting starts again, for window.
  static void Start(HWND window) {
    watched_ = window;
    losses_ = 0;
  }
  static int Losses() { return losses_; }

 private:
  static LRESULT CALLBACK Watch(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && watched_ != nullptr && message->hwnd == watched_ &&
        (message->message == WM_KILLFOCUS ||
         (message->message == WM_ACTIVATE && LOWORD(message->wParam) == WA_INACTIVE))) {
      ++losses_;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static inline HWND watched_ = nullptr;
  static inline int losses_ = 0;
  HHOOK hook_;
};

// The dialog with a step the test runs inside the modal run, once the dialog is shown.
class TestZoneDialog : public OVSaveZoneSettingsDialog {
 public:
  explicit TestZoneDialog(int zone) : OVSaveZoneSettingsDialog(zone) {}
  std::function<void(TestZoneDialog&)> step;

  void Initialize() override {
    OVSaveZoneSettingsDialog::Initialize();
    // The form is built and has given its focus: from now on a loss is another window's.
    FocusLossWatch::Start(GetHwnd());
    PostStep();
  }
  LRESULT OnPrivateMessage(WPARAM, LPARAM) override {
    ovtest::PumpUntil([&] { return ::IsWindowVisible(GetHwnd()) != FALSE; }, 5000);
    if (step) step(*this);
    return 0;
  }
  // The step runs again once the messages posted before it have been handled.
  void PostStep() { ::PostMessageW(GetHwnd(), OVMessageWnd::kPrivateMessage, 0, 0); }
  CheckListStandIn* List() { return AsCheckList(static_cast<OVControlWnd*>(GetTypeList().Get())); }
  bool IsOpen() { return ::IsWindow(GetHwnd()) != FALSE && IsWindow(); }
};

// A settings key and a data folder of this process, named to the tools module in its
// product data, with the image module beside it; the dialog service's automation
// answers every box.
class OVSaveZoneSettingsDialogRun : public ::testing::Test {
 protected:
  static std::wstring& Modules() {
    static std::wstring folder;
    return folder;
  }
  static std::wstring& Data() {
    static std::wstring folder;
    return folder;
  }
  static std::wstring ProductKey() {
    return L"Software\\Orvane\\Quavera zone dialog test " + std::to_wstring(::GetCurrentProcessId());
  }
  void SetUp() override {
    if (Modules().empty()) {
      Data() = ovmodtest::MakeScratchFolder();
      Modules() = ovmodtest::MakeModulesFolder(ProductKey(), {{"DataFolder", ovmodtest::Narrow(Data())}});
      ovmodtest::CopyModule(L"OVImage.dll", Modules(), L"OVImage.dll");
    }
    GetModuleLoader().UnloadAll(false);
    SetInstallationModuleFolder(OVString(Modules().c_str()));
    ::RegDeleteTreeW(HKEY_CURRENT_USER, ProductKey().c_str());
    ovfilestest::RemoveTree(Data() + L"Zone Settings\\");
    dialogs = GetDialogService(true);
    ASSERT_NE(dialogs, nullptr);
    dialogs->SetAutomation(true);
    ASSERT_TRUE(OVSettings(L"Zones\\3\\Mixer", 1).SetInt(L"Balance", 5));
    ASSERT_TRUE(OVSettings(L"Zones\\3\\Visuals", 1).SetInt(L"Mode", 2));
    ASSERT_TRUE(OVSettings(L"Zones\\3", 1).SetInt(L"Volume", 40));
  }
  void TearDown() override {
    GetModuleLoader().UnloadAll(false);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, ProductKey().c_str());
  }

  std::vector<std::wstring> BoxTexts() {
    std::vector<std::wstring> texts;
    for (int i = 0; i < dialogs->GetAutomationRecordCount(); ++i) {
      OVString text, caption, answer;
      OVStringSink textSink(&text), captionSink(&caption), answerSink(&answer);
      int style = 0;
      dialogs->GetAutomationRecord(i, &textSink, &captionSink, &style, &answerSink);
      texts.push_back(ovtest::Wide(caption) + L": " + ovtest::Wide(text));
    }
    return texts;
  }
  // The preset file's text (UTF-16 with a byte-order mark); empty when it is missing.
  std::wstring Preset(const wchar_t* name) {
    std::vector<uint8_t> bytes = ovtest::ReadFileBytes(Data() + L"Zone Settings\\" + name);
    if (bytes.size() < 2) return std::wstring();
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
  }

  ScopedZoneDialogControls controls;
  OwnerWindow owner{RECT{0, 0, 1000, 760}, true};
  OVDialogService* dialogs = nullptr;
};

TEST_F(OVSaveZoneSettingsDialogRun, TheFormOffersTheZonesSectionsAllTicked_Screenshot) {
  std::wstring path;
  std::vector<std::wstring> entries;
  std::vector<bool> ticks;
  bool editHasFocus = false;
  bool disturbed = true;
  std::wstring title;
  FocusLossWatch watch;
  // A window of another test program that took the activation meanwhile has taken the
  // focus child with it: such a run is done again (at most eight times).
  for (int attempt = 0; attempt < 8 && disturbed; ++attempt) {
    TestZoneDialog dialog(3);
    dialog.step = [&](TestZoneDialog& self) {
      entries = self.List()->entries;
      ticks = self.List()->ticks;
      editHasFocus = self.GetFocusChild(false) == self.GetNameEdit().Get();
      disturbed = FocusLossWatch::Losses() > 0;
      wchar_t text[128] = L"";
      ::GetWindowTextW(self.GetHwnd(), text, 128);
      title = text;
      self.GetNameEdit().Get()->SetText(L"Evening");
      ::RedrawWindow(self.GetHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
      ovtest::PumpMessages();
      path = ovtest::SaveWindowScreenshot(self.GetHwnd(), L"zone_preset_dialog.png");
      self.EndCancel(true);
    };
    EXPECT_EQ(dialog.DoModal(owner.Ref(), 0, 0), 2);
  }
  EXPECT_FALSE(disturbed) << "another window took the activation in every run";
  EXPECT_FALSE(path.empty());
  EXPECT_EQ(title, L"Save Zone Settings");
  std::vector<std::wstring> sorted(entries.begin() + std::min<size_t>(1, entries.size()), entries.end());
  std::sort(sorted.begin(), sorted.end());
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], L"Root Settings");
  EXPECT_EQ(sorted, (std::vector<std::wstring>{L"Mixer", L"Visuals"}));
  EXPECT_EQ(ticks, (std::vector<bool>{true, true, true}));
  EXPECT_TRUE(editHasFocus);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(OVSaveZoneSettingsDialogRun, TheCheckButtonsTickNoneAndAllWhenClicked) {
  TestZoneDialog dialog(3);
  int stepIndex = 0;
  std::vector<bool> afterNone, afterAll;
  dialog.step = [&](TestZoneDialog& self) {
    switch (stepIndex++) {
      case 0:
        ovuitest::PostClick(&self, self.GetCheckNoneButton());
        self.PostStep();
        break;
      case 1:
        afterNone = self.List()->ticks;
        ovuitest::PostClick(&self, self.GetCheckAllButton());
        self.PostStep();
        break;
      default:
        afterAll = self.List()->ticks;
        self.EndCancel(true);
        break;
    }
  };
  EXPECT_EQ(dialog.DoModal(owner.Ref(), 0, 0), 2);
  EXPECT_EQ(afterNone, (std::vector<bool>{false, false, false}));
  EXPECT_EQ(afterAll, (std::vector<bool>{true, true, true}));
}

TEST_F(OVSaveZoneSettingsDialogRun, OkStaysOpenWithoutANameOrATypeThenSavesTheTickedSections) {
  TestZoneDialog dialog(3);
  bool openWithoutName = false, openWithoutType = false;
  size_t boxesWithoutName = 99;
  dialog.step = [&](TestZoneDialog& self) {
    self.OnOK();  // no name: nothing happens
    openWithoutName = self.IsOpen();
    boxesWithoutName = BoxTexts().size();
    self.GetNameEdit().Get()->SetText(L"Kitchen");
    self.OnCheckNone();
    self.OnOK();  // nothing ticked: told so
    openWithoutType = self.IsOpen();
    self.OnCheckAll();
    std::vector<std::wstring>& entries = self.List()->entries;
    self.List()->ticks[std::find(entries.begin(), entries.end(), L"Visuals") - entries.begin()] = false;
    self.EndOK(true);  // Enter or the OK button
  };
  EXPECT_EQ(dialog.DoModal(owner.Ref(), 0, 0), 1);
  EXPECT_TRUE(openWithoutName);
  EXPECT_EQ(boxesWithoutName, 0u);
  EXPECT_TRUE(openWithoutType);
  EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{L"Information: Please select at least one type."}));
  const std::wstring preset = Preset(L"Kitchen.ini");
  EXPECT_NE(preset.find(L"[Zones\\3]"), std::wstring::npos) << "Root Settings: the zone's node itself";
  EXPECT_NE(preset.find(L"[Zones\\3\\Mixer]"), std::wstring::npos);
  EXPECT_EQ(preset.find(L"Visuals"), std::wstring::npos);
}

TEST_F(OVSaveZoneSettingsDialogRun, AnExistingPresetKeptLeavesTheDialogOpen) {
  ::CreateDirectoryW((Data() + L"Zone Settings").c_str(), nullptr);
  ovmodtest::WriteTextFile(Data() + L"Zone Settings\\Night.ini", "old");
  TestZoneDialog dialog(3);
  bool openAfterNo = false;
  dialog.step = [&](TestZoneDialog& self) {
    self.GetNameEdit().Get()->SetText(L"Night");
    dialogs->QueueAutomationAnswer(L"No", nullptr);
    self.OnOK();
    openAfterNo = self.IsOpen();
    dialogs->QueueAutomationAnswer(L"Yes", nullptr);
    self.EndOK(true);
  };
  EXPECT_EQ(dialog.DoModal(owner.Ref(), 0, 0), 1);
  EXPECT_TRUE(openAfterNo);
  std::vector<std::wstring> boxes = BoxTexts();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], L"Confirm Overwrite: There is already a preset by the name 'Night'.\r\n\r\nWould you like to "
                      L"overwrite it?");
  EXPECT_NE(Preset(L"Night.ini").find(L"[Zones\\3\\Mixer]"), std::wstring::npos) << "replaced after Yes";
}

TEST_F(OVSaveZoneSettingsDialogRun, AHostileNameStaysInsideThePresetsFolder) {
  TestZoneDialog dialog(3);
  dialog.step = [&](TestZoneDialog& self) {
    self.GetNameEdit().Get()->SetText(L"..\\..\\x");
    self.EndOK(true);
  };
  EXPECT_EQ(dialog.DoModal(owner.Ref(), 0, 0), 1);
  EXPECT_FALSE(Preset(L".._.._x.ini").empty());
}

}  // namespace
