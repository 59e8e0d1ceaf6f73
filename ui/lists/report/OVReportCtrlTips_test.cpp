// The report control's tooltip layer: which texts count as cut off, the keys and texts
// of both tip sources, where a tip keeps clear of, and a shown tip hiding when editing
// starts, under the virtual display.

#include "ui/lists/report/OVReportCtrlTips.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "testing/OVScreenshot.h"
#include "testing/OVTestStrings.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/skinned/OVDrawWnd.h"
#include "ui/framework/windows/OVWindowTestSupport.h"
#include "ui/lists/model/OVListUpdateBlock.h"
#include "ui/lists/report/OVReportTestSupport.h"
#include "ui/lists/view/OVListViewTestSupport.h"

namespace {

constexpr int kTipsReportWidth = 240;
constexpr int kTipsReportHeight = 160;

// An item whose text box has no width (a collapsed column, say).
class NarrowItem : public OVTextListItem {
 public:
  using OVTextListItem::OVTextListItem;
  bool GetLayoutRects(OVListView* window, OVListRowRects* rects) override {
    if (!OVTextListItem::GetLayoutRects(window, rects)) return false;
    rects->text.right = rects->text.left;
    return true;
  }
};

// A list whose item tips and editing state the test sets; it makes narrow items when
// asked.
class TipsReport : public OVReportCtrlTips {
 public:
  OVListItem* CreateItem(OVListItem* parent) override {
    if (narrowItems) return new NarrowItem(this);
    return OVReportCtrlTips::CreateItem(parent);
  }
  bool GetItemTooltipText(const OVTipKey&, OVString& text) override {
    text = itemTip;
    return !itemTip.IsEmpty();
  }
  bool OnItemTooltip(const OVTipKey&) override { return wantsItemTips; }
  bool IsEditing() override { return editing; }

  OVString itemTip;
  bool wantsItemTips = false;
  bool editing = false;
  bool narrowItems = false;
};

// The tooltips' desktop with the cursor where the test puts it, over the list; in use
// while it lives.
class ScriptedTooltipDesktop : public ovui::OVTooltipDesktop {
 public:
  ScriptedTooltipDesktop() { ovui::SetTooltipDesktop(this); }
  ~ScriptedTooltipDesktop() { ovui::SetTooltipDesktop(nullptr); }
  ScriptedTooltipDesktop(const ScriptedTooltipDesktop&) = delete;
  ScriptedTooltipDesktop& operator=(const ScriptedTooltipDesktop&) = delete;
  OVPoint GetCursorPos() override { return cursor; }
  bool IsMouseOverOwner(const OVWndRef& owner, const OVPoint&, bool) override { return owner.IsWindow(); }
  OVPoint cursor{0, 0};
};

class OVReportCtrlTipsTest : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    previousImages_ = ovlists::SetSharedImageListOverride(&images_);
    ASSERT_TRUE(host_.CreatePopup(RECT{60, 60, 60 + kTipsReportWidth, 60 + kTipsReportHeight}));
    report_ = new TipsReport();
    ASSERT_TRUE(report_->Create(OVWndRef(&host_), RECT{0, 0, kTipsReportWidth, kTipsReportHeight}, 78));
    host_.AddChild(OVWndRef(report_), true);
    OVString wide;
    for (int i = 0; i < 80; ++i) wide += L'W';
    {
      OVListUpdateBlock block(report_);
      short_ = report_->InsertItem(OVString(L"Short"), nullptr, kOVInsertLast, -1, 0);
      long_ = report_->InsertItem(wide, nullptr, kOVInsertLast, -1, 0);
    }
    report_->UpdateLayout(false);
  }
  void TearDown() override {
    host_.Destroy();
    ovuitest::PumpMessages();
    ovlists::SetSharedImageListOverride(previousImages_);
  }
  // The middle of an item's text box on the screen.
  OVPoint ScreenMiddle(OVListItem* item) {
    OVListRowRects rects;
    item->GetLayoutRects(report_, &rects);
    OVPoint point((rects.text.left + rects.text.right) / 2, (rects.text.top + rects.text.bottom) / 2);
    report_->ClientToScreen(point);
    return point;
  }

  ovliststest::RecordingImageList images_;
  OVImageListService* previousImages_ = nullptr;
  ovliststest::WhiteReportHost host_;
  TipsReport* report_ = nullptr;
  OVListItem* short_ = nullptr;
  OVListItem* long_ = nullptr;
};

using OVReportCtrlTipsShow = OVReportCtrlTipsTest;
using OVReportCtrlTipsHide = OVReportCtrlTipsTest;

TEST_F(OVReportCtrlTipsShow, OnlyCutOffTextsShowTheirWholeText) {
  OVTruncatedTextTip* tip = report_->GetTruncatedTextTip();
  ASSERT_NE(tip, nullptr);
  EXPECT_FALSE(report_->IsItemTextTruncated(short_, -1, nullptr));
  RECT box{};
  ASSERT_TRUE(report_->IsItemTextTruncated(long_, -1, &box));
  // The text box on the screen, inside the control.
  RECT control = report_->GetWindowRect();
  RECT inside{};
  EXPECT_TRUE(::IntersectRect(&inside, &box, &control));
  EXPECT_TRUE(::EqualRect(&inside, &box));

  OVOwnedRef<OVPicture> image;
  bool fetchLater = true;
  OVString text;
  OVTipKey key = tip->GetTipKey(nullptr, ScreenMiddle(long_));
  EXPECT_EQ(tip->ItemOf(key), long_);
  // A list without columns has its one cell in column 0.
  EXPECT_EQ(OVItemTipSource::ColumnOf(key), 0);
  ASSERT_TRUE(tip->GetTip(key, text, image, &fetchLater));
  EXPECT_FALSE(fetchLater);
  EXPECT_EQ(ovtest::Wide(text), std::wstring(80, L'W'));
  EXPECT_EQ(tip->GetDelay(key), 20);
  // The tip's text lands on the cell's text: the padding lies around the text box.
  RECT window{0, 0, 500, 30};
  tip->AdjustRect(key, window);
  EXPECT_EQ(window.left, box.left - 6);
  EXPECT_EQ(window.top, box.top - 6);
  EXPECT_EQ(window.right - window.left, 500);

  key = tip->GetTipKey(nullptr, ScreenMiddle(short_));
  EXPECT_EQ(tip->ItemOf(key), short_);
  EXPECT_FALSE(tip->GetTip(key, text, image, &fetchLater));
  // Below the rows there is no item and no tip.
  OVPoint below(20, kTipsReportHeight - 5);
  report_->ClientToScreen(below);
  key = tip->GetTipKey(nullptr, below);
  EXPECT_EQ(tip->ItemOf(key), nullptr);
  EXPECT_FALSE(tip->GetTip(key, text, image, &fetchLater));
  // A key whose item left the list names no item.
  key = tip->GetTipKey(nullptr, ScreenMiddle(long_));
  report_->RemoveItem(long_);
  EXPECT_EQ(tip->ItemOf(key), nullptr);
}

TEST_F(OVReportCtrlTipsShow, ATextBoxWithoutWidthIsNotCutOff) {
  report_->narrowItems = true;
  OVListItem* narrow = report_->InsertItem(OVString(L"A text that would not fit"), nullptr, kOVInsertLast, -1, 0);
  report_->UpdateLayout(false);
  OVListRowRects rects;
  ASSERT_TRUE(narrow->GetLayoutRects(report_, &rects));
  ASSERT_EQ(rects.text.right - rects.text.left, 0);
  EXPECT_FALSE(report_->IsItemTextTruncated(narrow, -1, nullptr));
}

TEST_F(OVReportCtrlTipsShow, TipsKeepClearOfTheRowOrOfTheCursor) {
  OVTruncatedTextTip* tip = report_->GetTruncatedTextTip();
  const OVPoint cursor = ScreenMiddle(short_);
  const OVTipKey key = tip->GetTipKey(nullptr, cursor);
  const RECT row = report_->GetItemRect(short_, true);
  const RECT viewport = report_->GetViewportRect(false);
  RECT hot{};
  tip->GetHotRect(&hot, key, cursor);
  if (row.right - row.left < viewport.right - viewport.left) {
    RECT screenRow = report_->GetItemScreenRect(short_);
    EXPECT_TRUE(::EqualRect(&hot, &screenRow));
  }
  // A row as wide as the viewport: a small box around the cursor.
  report_->SetFullWidthRows(true);
  report_->MarkDirty(4);
  report_->UpdateLayout(true);
  tip->GetHotRect(&hot, key, cursor);
  const RECT box{cursor.x - 5, cursor.y - 10, cursor.x + 5, cursor.y + 20};
  EXPECT_TRUE(::EqualRect(&hot, &box));
}

TEST_F(OVReportCtrlTipsShow, ItemTipsComeFromTheListWhenItWantsThem) {
  OVItemTextTip* tip = report_->GetItemTextTip();
  ASSERT_NE(tip, nullptr);
  OVOwnedRef<OVPicture> image;
  OVString text;
  const OVTipKey key = tip->GetTipKey(nullptr, ScreenMiddle(short_));
  report_->itemTip = OVString(L"Downloading 40%");
  EXPECT_FALSE(tip->GetTip(key, text, image, nullptr));
  report_->wantsItemTips = true;
  ASSERT_TRUE(tip->GetTip(key, text, image, nullptr));
  EXPECT_EQ(ovtest::Wide(text), L"Downloading 40%");
  EXPECT_EQ(tip->GetDelay(key), -1);
  // Switched off, the source goes; on again, it comes back.
  EXPECT_TRUE(report_->EnableTextTips(false));
  EXPECT_EQ(report_->GetItemTextTip(), nullptr);
  EXPECT_TRUE(report_->HideItemTip());
  EXPECT_TRUE(report_->EnableTextTips(true));
  EXPECT_NE(report_->GetItemTextTip(), nullptr);
}

TEST_F(OVReportCtrlTipsHide, AShownTipHidesWhenEditingStarts) {
  ScriptedTooltipDesktop desktop;
  OVTooltipWnd& tooltip = report_->GetTruncatedTextTip()->GetTooltip();
  desktop.cursor = ScreenMiddle(long_);
  OVPoint client = desktop.cursor;
  report_->ScreenToClient(client);
  report_->TrackMouse(client.x, client.y);
  ASSERT_TRUE(ovuitest::PumpUntil([&] { return tooltip.IsWindow() && tooltip.IsVisible(false); }, 3000));
  // The whole text lies over the cut-off one.
  ::UpdateWindow(tooltip.GetHwnd());
  ovuitest::PumpUntil([] { return false; }, 200);
  EXPECT_FALSE(ovtest::SaveWindowScreenshot(tooltip.GetHwnd(), L"report_cut_off_text_tip.png").empty());
  // Over the text that fits, no tip of its own.
  EXPECT_FALSE(report_->GetItemTextTip()->GetTooltip().IsVisible(false));

  report_->editing = true;
  desktop.cursor.x += 1;
  report_->TrackMouse(client.x + 1, client.y);
  EXPECT_FALSE(tooltip.IsVisible(false));
}

TEST_F(OVReportCtrlTipsHide, AShownCutOffTextTipHidesWhenTheRowsMoveUnderIt) {
  ScriptedTooltipDesktop desktop;
  OVTooltipWnd& tooltip = report_->GetTruncatedTextTip()->GetTooltip();
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"scrolled across by the wheel", [&] { report_->ScrollTo(40, -1, false); }},
      {"a row inserted above it", [&] { report_->InsertItem(OVString(L"New"), nullptr, kOVInsertFirst, -1, 0); }},
      {"its row removed", [&] { report_->RemoveItem(long_); }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    report_->ScrollTo(0, 0, false);
    report_->UpdateLayout(false);
    desktop.cursor = ScreenMiddle(long_);
    OVPoint client = desktop.cursor;
    report_->ScreenToClient(client);
    report_->TrackMouse(client.x, client.y);
    ASSERT_TRUE(ovuitest::PumpUntil([&] { return tooltip.IsWindow() && tooltip.IsVisible(false); }, 3000));
    // The cursor stays where it is: the tip would name a text no longer under it.
    test.change();
    report_->UpdateLayout(false);
    EXPECT_FALSE(tooltip.IsVisible(false));
  }
}

}  // namespace
