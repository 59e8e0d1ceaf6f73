// OVListView and the row painter of OVListItem: the cells of a row, rows painted on a
// canvas (selection across the viewport, text, check images, expand buttons, the grid's
// alternate rows, the disabled look), nothing painted inside an update bracket, the
// smooth-scroll glue, and a real window under the virtual display kept as a screenshot.

#include "ui/lists/report/OVReportTestSupport.h"
#include "ui/lists/view/OVListView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "system/modules/OVBridges.h"
#include "testing/OVScreenshot.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/frames/OVControlFrames.h"
#include "ui/framework/skin/OVSkinTestSupport.h"
#include "ui/framework/skinned/OVDrawWnd.h"
#include "ui/framework/windows/OVWindowTestSupport.h"
#include "ui/lists/model/OVListUpdateBlock.h"
#include "ui/lists/view/OVColor.h"
#include "ui/lists/view/OVListViewTestSupport.h"

namespace {

using ovliststest::kUnpainted;
using ovliststest::RecordingImageList;
using ovliststest::TestView;

constexpr int kListViewWidth = 240;
constexpr int kListViewHeight = 160;

class OVListViewPaint : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    previousImages_ = ovlists::SetSharedImageListOverride(&images_);
    parent_.Create(nullptr);
    parent_.rect = RECT{0, 0, kListViewWidth, kListViewHeight};
    view_ = new TestView();
    view_->Create(OVWndRef(&parent_));
    parent_.AddChild(OVWndRef(view_), true);
    view_->SetWindowPos(RECT{0, 0, kListViewWidth, kListViewHeight}, 0, OVWndRef());
    canvas_.Prepare(kListViewWidth, kListViewHeight, nullptr, 0, false, nullptr);
  }
  void TearDown() override {
    ovlists::SetSharedImageListOverride(previousImages_);
    ovuitest::ModulesTest::TearDown();
  }

  OVListItem* Add(OVListItem* parent, const wchar_t* text) {
    return view_->InsertItem(parent, OVString(text), -1, 0, kOVInsertLast);
  }
  // Paints the view on a canvas filled with kUnpainted first; OnDraw's answer.
  bool Paint() {
    canvas_.FillRect(RECT{0, 0, kListViewWidth, kListViewHeight}, kUnpainted);
    return view_->OnDraw(&canvas_, RECT{0, 0, kListViewWidth, kListViewHeight}, -1, -1);
  }
  uint32_t Pixel(int x, int y) { return canvas_.GetPicture()->GetPixel(x, y) & 0x00FFFFFF; }
  uint32_t Colour(COLORREF colour) { return ovuitest::Opaque(colour) & 0x00FFFFFF; }
  OVListRowRects Cells(OVListItem* item) {
    OVListRowRects rects;
    item->GetLayoutRects(view_, &rects);
    return rects;
  }
  // Whether some pixel of rect differs from colour (something was drawn there).
  bool DrawnIn(const RECT& rect, COLORREF colour) {
    for (int y = rect.top; y < rect.bottom; ++y) {
      for (int x = rect.left; x < rect.right; ++x) {
        if (Pixel(x, y) != Colour(colour)) return true;
      }
    }
    return false;
  }

  RecordingImageList images_;
  OVImageListService* previousImages_ = nullptr;
  ovuitest::TestWnd parent_;
  TestView* view_ = nullptr;
  OVOffscreenImage canvas_;
};

TEST_F(OVListViewPaint, Cells_TableOfRowOptions) {
  OVListItem* parent = Add(nullptr, L"Parent");
  OVListItem* child = Add(parent, L"Child");
  OVListItem* leaf = Add(nullptr, L"Leaf");
  view_->SetItemExpanded(parent, 1, false);
  view_->SetItemImage(leaf, 3);

  // A leaf without options: the text starts 4 pixels in; no other cell.
  OVListRowRects cells = Cells(Add(nullptr, L"Plain"));
  EXPECT_EQ(cells.text.left, cells.row.left + 4);
  EXPECT_TRUE(IsRectEmpty(&cells.expandButton));
  EXPECT_TRUE(IsRectEmpty(&cells.checkBox));
  EXPECT_TRUE(IsRectEmpty(&cells.image));

  // An item with children: the button at the left, 16 x 16, centred; the text after it.
  cells = Cells(parent);
  EXPECT_EQ(cells.expandButton.left, cells.row.left + 4);
  EXPECT_EQ(cells.expandButton.right - cells.expandButton.left, 16);
  EXPECT_EQ(cells.expandButton.bottom - cells.expandButton.top, 16);
  EXPECT_NEAR((cells.expandButton.top + cells.expandButton.bottom) / 2.0, (cells.row.top + cells.row.bottom) / 2.0, 1);
  EXPECT_EQ(cells.text.left, cells.expandButton.right + 4);

  // A child row is indented by 14; its paint area still starts at the viewport's edge.
  OVListRowRects childCells = Cells(child);
  EXPECT_EQ(childCells.row.left, cells.row.left + 14);
  EXPECT_EQ(childCells.paintArea.left, view_->GetViewportRect(false).left);

  // An image: a 16 x 16 cell before the text.
  cells = Cells(leaf);
  EXPECT_EQ(cells.image.left, cells.row.left + 4);
  EXPECT_EQ(cells.image.right - cells.image.left, 16);
  EXPECT_EQ(cells.text.left, cells.image.right + 4);

  // A check list: the check box first.
  view_->SetCheckList(true);
  cells = Cells(parent);
  EXPECT_EQ(cells.checkBox.left, cells.expandButton.right + 4);
  EXPECT_EQ(cells.text.left, cells.checkBox.right + 4);
  view_->SetCheckList(false);

  // Leaves keep the button's space, and the image cell when asked.
  view_->keepButtonSpace = true;
  view_->reserveImageCell = true;
  cells = Cells(Add(nullptr, L"Kept"));
  EXPECT_EQ(cells.image.left, cells.row.left + 4 + 16 + 4);
  EXPECT_EQ(cells.text.left, cells.image.right + 4);

  // Expand buttons at the right end.
  view_->SetRightExpandButtons(true, true);
  cells = Cells(parent);
  EXPECT_EQ(cells.expandButton.right, cells.row.right - 4 - 1);
  EXPECT_EQ(cells.text.right, cells.expandButton.left);

  // Without top-level buttons a top-level parent shows none.
  view_->SetRightExpandButtons(false, false);
  view_->topLevelButtons = false;
  cells = Cells(parent);
  EXPECT_TRUE(IsRectEmpty(&cells.expandButton));
}

TEST_F(OVListViewPaint, Rows_SelectionAcrossTheViewportAndTextInItsColour) {
  OVListItem* first = Add(nullptr, L"Alpha");
  OVListItem* second = Add(nullptr, L"Beta");
  view_->SelectItem(second, false, 1, false, 0);
  ASSERT_TRUE(Paint());

  const OVListLook& look = view_->GetLook();
  OVListRowRects firstCells = Cells(first);
  OVListRowRects secondCells = Cells(second);
  const int middle = (secondCells.row.top + secondCells.row.bottom) / 2;
  // The view has no focus: the inactive selection, from the viewport's left edge to the
  // row's end.
  const COLORREF inactive = ovui::InactiveSelectionColour(look.backgroundColour, look.selectedBackground);
  EXPECT_EQ(ovuitest::Hex(Pixel(0, middle)), ovuitest::Hex(Colour(inactive)));
  EXPECT_EQ(ovuitest::Hex(Pixel(secondCells.row.right - 1, middle)), ovuitest::Hex(Colour(inactive)));
  // The unselected row and the space below the rows show the background.
  EXPECT_EQ(Pixel(firstCells.row.right - 2, firstCells.row.top + 1), Colour(look.backgroundColour));
  EXPECT_EQ(Pixel(5, kListViewHeight - 5), Colour(look.backgroundColour));
  // Text was drawn in each text cell, and nothing on the canvas was left unpainted.
  EXPECT_TRUE(DrawnIn(firstCells.text, look.backgroundColour));
  EXPECT_TRUE(DrawnIn(secondCells.text, inactive));
  for (int x = 0; x < kListViewWidth; x += 7) ASSERT_NE(Pixel(x, kListViewHeight - 1), Colour(kUnpainted));
}

TEST_F(OVListViewPaint, ExcludedRows_ArePaintedLikeAnyOtherAndHiddenOnesNot) {
  // Headings (excluded rows) between rows, also where the paint does not start with
  // them; a hidden row takes no room.
  OVListItem* first = Add(nullptr, L"First");
  OVListItem* heading = Add(nullptr, L"Heading");
  OVListItem* hidden = Add(nullptr, L"Hidden");
  OVListItem* last = Add(nullptr, L"Last");
  heading->SetFlags(0, kOVItemExcluded);
  hidden->SetFlags(0, kOVItemHidden);
  view_->SetLayoutDirty(true, true);
  ASSERT_TRUE(Paint());
  const COLORREF background = view_->GetLook().backgroundColour;
  EXPECT_TRUE(DrawnIn(Cells(first).text, background));
  EXPECT_TRUE(DrawnIn(Cells(heading).text, background));
  EXPECT_TRUE(DrawnIn(Cells(last).text, background));
  EXPECT_EQ(Cells(last).row.top, Cells(heading).row.bottom);
}

TEST_F(OVListViewPaint, CheckImages_NamedByState) {
  view_->SetCheckList(true);
  const int states[] = {kOVUnchecked, kOVChecked, kOVCheckMixed, kOVNotCheckable};
  std::vector<OVListItem*> items;
  for (int state : states) {
    OVListItem* item = Add(nullptr, L"Row");
    item->SetCheckBits(state);
    items.push_back(item);
  }
  ASSERT_TRUE(Paint());
  ASSERT_EQ(images_.draws.size(), 4u);
  const wchar_t* expected[] = {L"Unchecked", L"Checked", L"GrayedCheck", L"Unchecked"};
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(images_.NameOf(images_.draws[i].index), expected[i]);
    OVListRowRects cells = Cells(items[i]);
    EXPECT_TRUE(EqualRect(&images_.draws[i].rect, &cells.checkBox));
    // The image list's picture landed in the check box cell.
    EXPECT_EQ(Pixel(cells.checkBox.left + 8, cells.checkBox.top + 8),
              RecordingImageList::ColourOf(images_.draws[i].index));
  }
  // Without the image list nothing is drawn, and painting still succeeds.
  ovlists::SetSharedImageListOverride(nullptr);
  EXPECT_TRUE(Paint());
}

TEST_F(OVListViewPaint, ExpandButton_PlusWhenCollapsedMinusWhenExpanded) {
  OVListItem* parent = Add(nullptr, L"Parent");
  Add(parent, L"Child");
  const COLORREF outline = GetSkinColor(26, nullptr);
  for (int expanded : {0, 1}) {
    SCOPED_TRACE(expanded);
    view_->SetItemExpanded(parent, expanded, false);
    ASSERT_TRUE(Paint());
    RECT button = Cells(parent).expandButton;
    const int left = button.left + 3;  // the 9 x 9 box centred in 16 x 16
    const int top = button.top + 3;
    EXPECT_EQ(Pixel(left, top), Colour(outline));            // the box
    EXPECT_EQ(Pixel(left + 3, top + 4), Colour(outline));    // the horizontal bar
    EXPECT_EQ(Pixel(left + 4, top + 2), expanded ? Colour(view_->GetLook().backgroundColour) : Colour(outline));
  }
}

TEST_F(OVListViewPaint, GridLookAndDisabledView) {
  view_->GetLook().gridLook = true;
  OVListItem* first = Add(nullptr, L"Row 0");
  OVListItem* second = Add(nullptr, L"Row 1");
  ASSERT_TRUE(Paint());
  const OVListLook& look = view_->GetLook();
  EXPECT_EQ(Pixel(1, Cells(first).row.top + 1), Colour(look.backgroundColour));
  EXPECT_EQ(Pixel(1, Cells(second).row.top + 1), Colour(look.alternateBackground));

  // Disabled: the disabled background; text dims toward the background, nearer to it.
  view_->GetLook().gridLook = false;
  parent_.enabled = false;
  ASSERT_TRUE(Paint());
  EXPECT_EQ(Pixel(5, kListViewHeight - 5), Colour(look.disabledBackground));
  const COLORREF dimmed = first->GetTextColor(view_, false, false, true);
  for (int shift : {0, 8, 16}) {
    const int text = (look.textColour >> shift) & 0xFF;
    const int target = (look.backgroundColour >> shift) & 0xFF;
    const int channel = (dimmed >> shift) & 0xFF;
    EXPECT_LE(std::abs(target - channel), std::abs(channel - text) + 1);
  }
  // The dimmed flag dims without the argument.
  second->SetFlags(0, kOVItemDimmed);
  EXPECT_EQ(second->GetTextColor(view_, false, false, false), dimmed);
}

TEST_F(OVListViewPaint, TreeLook_DefaultSectionColoursWithoutTheSkinsTreeBackground) {
  Add(nullptr, L"Row");
  view_->SetTreeLook(true);
  view_->RefreshSkinMetrics();
  EXPECT_EQ(view_->GetLook().backgroundColour, GetSkinColor(22, nullptr));
  EXPECT_EQ(view_->GetLook().textColour, GetSkinColor(19, nullptr));
  EXPECT_EQ(view_->GetLook().horizontalScrollMode, 3);
  ASSERT_TRUE(Paint());
  EXPECT_EQ(Pixel(5, kListViewHeight - 5), Colour(GetSkinColor(22, nullptr)));
}

TEST_F(OVListViewPaint, BandItems_DrawTheSkinsBandBackgroundByState) {
  ovuitest::ScopedScriptedSkin scripted;
  scripted.skin.AddElement(L"Tree", L"RootItemBackgound", SIZE{16, 16}, 3);
  auto* band = new OVBandListItem(view_);
  ASSERT_EQ(view_->InsertItemSorted(band, nullptr, kOVInsertLast, true), band);
  band->SetText(OVString(L"Band"), 0);
  OVListItem* plain = Add(nullptr, L"Plain");
  EXPECT_EQ(band->GetCellMargin(), 8);
  struct Case {
    const char* name;
    bool selected;
    int image;
  };
  for (const Case& test : {Case{"normal", false, 0}, Case{"selected", true, 2}}) {
    SCOPED_TRACE(test.name);
    view_->SelectItem(test.selected ? band : plain, false, 1, false, 0);
    scripted.skin.draws.clear();
    ASSERT_TRUE(Paint());
    std::vector<ovuitest::ScriptedSkin::Draw> draws = scripted.skin.DrawsOf(L"Tree", L"RootItemBackgound");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].index, test.image);
    RECT area = Cells(band).paintArea;
    EXPECT_TRUE(EqualRect(&draws[0].rect, &area));
  }
}

TEST_F(OVListViewPaint, InsideAnUpdateBracket_NothingIsPainted) {
  Add(nullptr, L"Row");
  view_->BeginUpdate();
  EXPECT_FALSE(Paint());
  EXPECT_EQ(Pixel(5, 5), Colour(kUnpainted));
  // Unless painting during updates is on.
  view_->SetPaintDuringUpdate(true);
  EXPECT_TRUE(Paint());
  EXPECT_NE(Pixel(5, 5), Colour(kUnpainted));
  view_->SetPaintDuringUpdate(false);
  view_->EndUpdate(false);
}

TEST_F(OVListViewPaint, Changes_ApplyOnceAsALayoutAndARepaint) {
  const int before = parent_.invalidateCalls;
  {
    OVListUpdateBlock block(view_);
    for (int i = 0; i < 20; ++i) Add(nullptr, L"Row");
  }
  EXPECT_EQ(parent_.invalidateCalls - before, 1);
  int count = 0, first = 0, last = 0;
  view_->GetVisibleRange(&count, &first, &last);
  EXPECT_GT(count, 0);
  EXPECT_EQ(view_->GetRowHeight(), view_->GetItemHeight() + 3);
  EXPECT_EQ(view_->GetItemHeight(), view_->GetItemFont()->GetHeight());
}

// Puts the text measurer's interface font back at the end of a test that changed it.
class ScopedDefaultFont {
 public:
  ScopedDefaultFont() = default;
  ~ScopedDefaultFont() { ovui::GetTextMeasurer()->SetDefaultFont(nullptr); }
  ScopedDefaultFont(const ScopedDefaultFont&) = delete;
  ScopedDefaultFont& operator=(const ScopedDefaultFont&) = delete;
};

LONG DefaultFontHeight() {
  LOGFONTW description{};
  ovui::GetTextMeasurer()->GetDefaultFont()->GetSpec(&description);
  return description.lfHeight;
}

TEST_F(OVListViewPaint, SetFont_MakeDefaultHandsTheListsFontToTheTextMeasurer) {
  ScopedDefaultFont restore;
  ::OVTextMeasurer* measurer = ovui::GetTextMeasurer();
  const LONG interfaceHeight = DefaultFontHeight();
  LOGFONTW description{};
  description.lfHeight = -36;
  wcscpy(description.lfFaceName, L"Tahoma");
  struct FontDeleter {
    void operator()(OVFont* font) const { font->Destroy(1); }
  };
  std::unique_ptr<OVFont, FontDeleter> big(measurer->CreateFontFromLogFont(&description));
  ASSERT_TRUE(big);

  ASSERT_TRUE(view_->SetFont(big.get(), false));
  EXPECT_EQ(view_->GetFontSpec().height, -36);
  EXPECT_EQ(DefaultFontHeight(), interfaceHeight) << "the default stays without makeDefault";

  ASSERT_TRUE(view_->SetFont(big.get(), true));
  EXPECT_EQ(DefaultFontHeight(), -36);
  EXPECT_EQ(view_->GetItemHeight(), view_->GetItemFont()->GetHeight());
  EXPECT_EQ(measurer->MeasureText(nullptr, L"Wy", nullptr, 0, kOVNoWidthLimit).cy, view_->GetItemHeight())
      << "texts measured without a font measure in the list's";

  // Without a font the list takes the default, and with makeDefault the default goes
  // back to the interface font.
  ASSERT_TRUE(view_->SetFont(nullptr, true));
  EXPECT_EQ(view_->GetFontSpec().height, -36);
  EXPECT_EQ(DefaultFontHeight(), interfaceHeight);
}

TEST_F(OVListViewPaint, SmoothScroll_InvalidationsWidenToTheViewportAndStepsDropThem) {
  for (int i = 0; i < 60; ++i) Add(nullptr, L"Row");
  ASSERT_GT(view_->GetVerticalScrollRange(), 0);
  RECT small{10, 10, 20, 20};
  view_->AdjustInvalidRect(small);
  EXPECT_EQ(small.right, 20);  // no tween: left alone

  view_->ScrollTo(-1, 100, true);
  ASSERT_TRUE(view_->IsSmoothScrolling());
  EXPECT_NE(view_->GetSmoothScrollWorker(), nullptr);
  RECT widened{10, 10, 20, 20};
  view_->AdjustInvalidRect(widened);
  RECT viewport = view_->GetViewportRect(false);
  EXPECT_TRUE(EqualRect(&widened, &viewport));

  // Each frame's visual-state update steps the tween; its end drops the worker.
  for (int frame = 0; frame < 400 && view_->IsSmoothScrolling(); ++frame) {
    Sleep(5);
    view_->UpdateVisualState(-1, -1);
  }
  EXPECT_FALSE(view_->IsSmoothScrolling());
  EXPECT_EQ(view_->GetSmoothScrollWorker(), nullptr);
  EXPECT_EQ(view_->GetVerticalScrollPos(), 100);
  EXPECT_EQ(view_->GetLastScrollPosition().y, 100);
  // The next tween makes a new one.
  view_->ScrollTo(-1, 0, true);
  EXPECT_NE(view_->GetSmoothScrollWorker(), nullptr);
}

// Widgets that record what the list asks of them; the provider counts the live ones.
struct WidgetLog {
  int live = 0;
  int made = 0;
  int updates = 0;
  int paints = 0;
  int animations = 0;
};

class RecordingWidget final : public OVItemWidget {
 public:
  explicit RecordingWidget(WidgetLog* log) : log_(log) { ++log_->live; }
  ~RecordingWidget() override { --log_->live; }
  void Place(const RECT& rect, int itemValue) override {
    rect_ = rect;
    value = itemValue;
  }
  void SetActive(bool) override {}
  void Paint(OVCanvas* canvas, bool, bool, bool) override {
    ++log_->paints;
    canvas->FillRect(rect_, RGB(0, 128, 0));
  }
  RECT GetRect() override { return rect_; }
  void Animate(int, int, int, bool) override { ++log_->animations; }
  int GetCursor(int, int) override { return 0; }

  int value = -2;

 private:
  WidgetLog* log_;
  RECT rect_{0, 0, 0, 0};
};

class RecordingProvider final : public OVItemWidgetProvider {
 public:
  explicit RecordingProvider(WidgetLog* log) : log_(log) {}
  void BeginUpdate() override { ++log_->updates; }
  OVItemWidget* CreateWidget() override {
    ++log_->made;
    return new RecordingWidget(log_);
  }

 private:
  WidgetLog* log_;
};

TEST_F(OVListViewPaint, ItemWidgets_FollowTheRowsShownAndAreRecycled) {
  WidgetLog log;
  std::vector<OVListItem*> rows;
  for (int i = 0; i < 100; ++i) rows.push_back(Add(nullptr, L"Row"));
  EXPECT_TRUE(view_->SetItemWidgetProvider(new RecordingProvider(&log), true));
  view_->EnableItemWidgets(true);
  view_->UpdateItemWidgets();

  int count = 0, firstRow = 0, lastRow = 0;
  view_->GetVisibleRange(&count, &firstRow, &lastRow);
  EXPECT_EQ(view_->GetMappedWidgetCount(), count);
  auto* widget = static_cast<RecordingWidget*>(view_->GetItemWidget(rows[2]));
  ASSERT_NE(widget, nullptr);
  RECT rowRect = view_->GetItemRect(rows[2], true);
  RECT placed = widget->GetRect();
  EXPECT_TRUE(EqualRect(&placed, &rowRect));
  EXPECT_EQ(widget->value, 2);
  EXPECT_EQ(view_->GetItemWidget(rows[90]), nullptr);

  // A row with a widget paints the widget in its place.
  ASSERT_TRUE(Paint());
  EXPECT_EQ(log.paints, count);
  EXPECT_EQ(Pixel(placed.left + 2, placed.top + 2), 0x008000u);

  // Scrolling far: the widgets move to the rows now shown; no more are kept than
  // (rows + 2) x 1.2, and spares are parked.
  const int madeBefore = log.made;
  view_->ScrollTo(-1, 1000, false);
  view_->UpdateVisualState(-1, -1);
  EXPECT_EQ(view_->GetItemWidget(rows[2]), nullptr);
  OVListItem* shown = view_->GetFirstVisibleItem();
  ASSERT_NE(view_->GetItemWidget(shown), nullptr);
  // Recycled: at most the one row more that a scrolled viewport shows needs a new one.
  EXPECT_LE(log.made, madeBefore + 1);
  int columns = 0, gridRows = 0, first = 0, last = 0;
  view_->GetGridDimensions(&columns, &gridRows, &first, &last);
  EXPECT_LE(log.live, std::max((gridRows + 2) * columns * 120 / 100, view_->GetMappedWidgetCount()));

  // A removed row's widget is not kept for the dead row.
  OVListItem* doomed = shown;
  OVItemWidget* its = view_->GetItemWidget(doomed);
  view_->RemoveItem(doomed);
  for (int i = 0; i < 100; ++i) {
    if (rows[i] == doomed) rows[i] = nullptr;
  }
  EXPECT_EQ(view_->GetItemWidget(doomed), nullptr);
  view_->UpdateItemWidgets();
  EXPECT_EQ(log.live, view_->GetMappedWidgetCount() + view_->GetSpareWidgetCount());
  (void)its;

  // The timer animates the mapped widgets.
  view_->OnTimer(OVListView::kWidgetTimer);
  EXPECT_EQ(log.animations, view_->GetMappedWidgetCount());

  // Off: every widget goes; removing all rows with widgets on drops them first.
  view_->EnableItemWidgets(false);
  EXPECT_EQ(log.live, 0);
  view_->EnableItemWidgets(true);
  view_->UpdateItemWidgets();
  EXPECT_GT(log.live, 0);
  view_->RemoveAllItems();
  EXPECT_EQ(log.live, 0);
}

// ---- Under the virtual display ----

TEST_F(OVListViewPaint, Window_RowsPaintOnScreenAndTheTweenRunsItsWorker) {
  images_.drawGlyphs = true;
  ovliststest::WhiteReportHost host;
  ASSERT_TRUE(host.CreatePopup(RECT{40, 40, 40 + kListViewWidth, 40 + kListViewHeight}));
  auto* view = new TestView();
  view->Create(OVWndRef(&host));
  host.AddChild(OVWndRef(view), true);
  view->SetWindowPos(RECT{10, 10, kListViewWidth - 10, kListViewHeight - 10}, 0, OVWndRef());
  view->SetCheckList(true);
  OVListItem* selected = nullptr;
  {
    OVListUpdateBlock block(view);
    for (int i = 0; i < 30; ++i) {
      OVListItem* item = view->InsertItem(nullptr, OVString((L"Track " + std::to_wstring(i + 1)).c_str()), -1, 0,
                                          kOVInsertLast);
      item->SetCheckBits(i % 3 == 0 ? kOVChecked : kOVUnchecked);
      if (i == 2) selected = item;
    }
  }
  view->SelectItem(selected, false, 1, false, 0);
  ::UpdateWindow(host.GetHwnd());
  ovuitest::PumpMessages();

  // The tween scrolls through frames the worker paces until it ends.
  view->ScrollTo(-1, 60, true);
  EXPECT_TRUE(ovuitest::PumpUntil([&] { return !view->IsSmoothScrolling(); }, 10000));
  EXPECT_EQ(view->GetVerticalScrollPos(), 60);
  EXPECT_EQ(view->GetSmoothScrollWorker(), nullptr);
  view->ScrollTo(-1, 0, false);
  ::UpdateWindow(host.GetHwnd());
  ovuitest::PumpMessages();
  std::wstring path = ovtest::SaveWindowScreenshot(host.GetHwnd(), L"list_view.png");
  EXPECT_FALSE(path.empty());
  host.Destroy();
  ovuitest::PumpMessages();
}

}  // namespace
