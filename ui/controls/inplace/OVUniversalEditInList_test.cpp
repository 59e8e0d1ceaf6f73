// The universal edit host as the report control's in-place editor, connected as a
// program connects it (ovui::ConnectEditorHost): a cell edited with the real field over
// it, typed into, moved with Tab, stored with Enter and kept with Escape; the list with
// its editor open is kept as the screenshot report_edit.png.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/OVScreenshot.h"
#include "testing/OVTestStrings.h"
#include "ui/controls/OVControlsTestSupport.h"
#include "ui/controls/edit/OVEditCtrl.h"
#include "ui/controls/inplace/OVUniversalEdit.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/dispatch/OVMessageWnd.h"
#include "ui/framework/skin/OVSkin.h"
#include "ui/lists/model/OVListUpdateBlock.h"
#include "ui/lists/report/OVReportCtrlEdit.h"

namespace {

class OVUniversalEditInList : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    ASSERT_NE(ovui::EnsureSkinService(), nullptr);
    ovui::ConnectEditorHost();
    ASSERT_TRUE(form_.CreateAt(RECT{80, 80, 400, 300}));
    report_ = new OVReportCtrlEdit();
    ASSERT_TRUE(report_->Create(OVWndRef(&form_), RECT{10, 10, 310, 210}, 77));
    form_.AddChild(OVWndRef(report_), true);
    report_->SetEditable(true);
    OVListUpdateBlock block(report_);
    for (const wchar_t* text : {L"Alpha", L"Beta", L"Gamma"}) {
      items_.push_back(report_->InsertItem(OVString(text), nullptr, kOVInsertLast, -1, 0));
    }
  }
  void TearDown() override {
    form_.Destroy();
    ovuitest::PumpMessages();
    ovlists::SetEditorHostHooks(ovlists::OVEditorHostHooks());
  }

  OVUniversalEdit* Host() {
    return report_->IsEditing() ? static_cast<OVUniversalEdit*>(report_->GetEditor()) : nullptr;
  }
  // Opens the editor on a row, its field focused (another program may hold the
  // activation for a while: up to eight tries, as the other window tests make).
  bool Edit(int row) {
    for (int attempt = 0; attempt < 8; ++attempt) {
      ::SetForegroundWindow(form_.GetHwnd());
      ovuitest::PumpMessages();
      if (!report_->EditItem(items_[row], 0, false)) return false;
      ovuitest::PumpMessages();
      if (Host() != nullptr && Host()->GetEdit()->editing) return true;
      if (Host() != nullptr) Host()->GetEdit()->Activate(nullptr, 1);
      if (Host() != nullptr && Host()->GetEdit()->editing) return true;
    }
    return false;
  }
  void Type(const wchar_t* text) {
    HWND window = Host()->GetHwnd();
    for (const wchar_t* c = text; *c != 0; ++c) ::SendMessageW(window, WM_CHAR, *c, 1);
  }
  // A key as the message loop delivers it: pre-translation, then the host window.
  void Press(int key) {
    HWND window = Host()->GetHwnd();
    for (UINT message : {static_cast<UINT>(WM_KEYDOWN), static_cast<UINT>(WM_KEYUP)}) {
      MSG msg{};
      msg.hwnd = window;
      msg.message = message;
      msg.wParam = static_cast<WPARAM>(key);
      msg.lParam = message == WM_KEYDOWN ? 1 : static_cast<LPARAM>(0xC0000001);
      if (!PreTranslateMessage(&msg, nullptr, false)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
      ovuitest::PumpMessages();
    }
  }
  std::wstring TextOf(int row) { return ovtest::Wide(report_->GetItemText(items_[row], 0)); }

  ovctrltest::FormWnd form_;
  OVReportCtrlEdit* report_ = nullptr;
  std::vector<OVListItem*> items_;
};

TEST_F(OVUniversalEditInList, Cell_TypedTabbedEnteredAndEscaped_Screenshot) {
  ASSERT_TRUE(Edit(0));
  OVUniversalEdit* host = Host();
  EXPECT_EQ(ovtest::Wide(host->GetValueText()), L"Alpha");
  EXPECT_EQ(::GetParent(host->GetHwnd()), form_.GetHwnd()) << "a child window over the list";
  RECT cell{};
  OVListRowRects rects;
  ASSERT_TRUE(items_[0]->GetLayoutRects(report_, &rects));
  cell = rects.text;
  const RECT placed = host->GetRectInParent();
  EXPECT_EQ(placed.left, cell.left);
  EXPECT_LE(placed.top, cell.top);
  EXPECT_GE(placed.bottom, cell.bottom);
  std::wstring shot = ovtest::SaveWindowScreenshot(form_.GetHwnd(), L"report_edit.png");
  EXPECT_FALSE(shot.empty());

  // Typing replaces the selected text; Tab stores it and opens the next row. Another
  // program on the shared display may take the activation, and the focus leaving the
  // editor ends the edit: each part is tried again from its start, at most three times.
  bool moved = false;
  for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
    if (attempt > 0 && Host() != nullptr) Press(VK_ESCAPE);
    ASSERT_TRUE(Edit(0));
    Type(L"First");
    Press(VK_TAB);
    moved = Host() != nullptr && report_->GetCurrentItem() == items_[1];
  }
  EXPECT_EQ(TextOf(0), L"First");
  ASSERT_TRUE(moved);
  EXPECT_EQ(ovtest::Wide(Host()->GetValueText()), L"Beta");

  // Escape keeps the old text and closes the editor.
  if (!Host()->GetEdit()->editing) Host()->GetEdit()->Activate(nullptr, 1);
  Type(L"Discarded");
  Press(VK_ESCAPE);
  EXPECT_FALSE(report_->IsEditing());
  EXPECT_EQ(TextOf(1), L"Beta");

  // Enter stores.
  bool stored = false;
  for (int attempt = 0; attempt < 3 && !stored; ++attempt) {
    ASSERT_TRUE(Edit(2));
    Type(L"Third");
    if (Host() == nullptr) continue;
    Press(VK_RETURN);
    stored = !report_->IsEditing() && TextOf(2) == L"Third";
  }
  EXPECT_TRUE(stored);
}

}  // namespace
