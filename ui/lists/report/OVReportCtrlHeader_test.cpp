// OVReportCtrlHeader: columns inserted, moved and cleared; the header band in the layout;
// cell rectangles that follow the columns and the scroll position; sorting on header
// clicks; auto-size to the content (sampling, percentile, fixed widths, limits) and to the
// client width; and a report control with the download list's five columns on screen,
// kept as a screenshot.

#include "ui/lists/report/OVReportCtrlHeader.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "testing/OVScreenshot.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/skinned/OVDrawWnd.h"
#include "ui/framework/windows/OVWindowTestSupport.h"
#include "ui/lists/model/OVListUpdateBlock.h"
#include "ui/lists/report/OVReportTestSupport.h"
#include "ui/lists/view/OVListViewTestSupport.h"

namespace {

// Narrower than the 500 and 510 px of columns that two layout tests add, so that those lists can
// scroll sideways. Widening the control past these sums would leave the scroll checks nothing to
// move.
constexpr int kHeaderReportWidth = 400;
constexpr int kHeaderReportHeight = 200;

// A report control with columns whose cells measure as a test says.
class ColumnsReport : public OVReportCtrlHeader {
 public:
  // Counts the call before working out the width, so a test can tell which cells were sampled even
  // when they measure 0. The row is identified by its item data, which AddRows sets to the row's
  // number; with no cellWidth set the answer is 0.
  int MeasureCell(int column, OVListItem* item, OVFont* font) override {
    ++measured[column];
    if (font == nullptr) ++withoutFont;
    return cellWidth ? cellWidth(column, static_cast<int>(GetItemData(item))) : 0;
  }
  // The initial fixedColumn of -1 matches no column, so the answer is 0 and the column's content
  // is measured.
  int GetFixedColumnWidth(int column) override { return column == fixedColumn ? fixedWidth : 0; }
  int GetColumnPadding(int) override { return padding; }
  bool KeepsColumnWidthOnFit(int column) override { return column == keptColumn; }
  bool UsesWidthPercentile() override { return percentile; }
  int GetAutoFitMode() override { return autoFitMode; }
  // Column 2 alone answers true, which gives the mode 4 cases one column for each result.
  bool IsColumnAutoSized(int column) override { return column == 2; }
  // Counts the notifications instead of handing them on, so a test can compare the count before
  // and after a header action.
  bool OnColumnsChanged() override {
    ++columnsChanged;
    return true;
  }
  void OnHeaderClicked(int column) override {
    // The flag is up just while the bar reports the click, so it is copied here; by the time the
    // test regains control it is down again.
    clickedInHeader = IsInHeaderClick();
    OVReportCtrlHeader::OnHeaderClicked(column);
  }

  // Adds count rows with data 0..count-1 and texts "r<i>" in every column.
  void AddRows(int count) {
    // Brackets the insertions so that the list can treat them as one update rather than one per
    // row and text.
    OVListUpdateBlock block(this);
    for (int i = 0; i < count; ++i) {
      OVListItem* item = InsertItem(OVString((L"r" + std::to_wstring(i)).c_str()), nullptr, kOVInsertLast, -1, i);
      // Starts at 1 because InsertItem has already given the text to column 0. The columns have to
      // be added before the rows, or this loop finds none to fill.
      for (int column = 1; column < GetColumnCount(); ++column) {
        SetItemText(item, column, OVString((L"r" + std::to_wstring(i)).c_str()));
      }
    }
  }

  // Width in pixels of a cell, from its column and its row's data; empty means every cell measures
  // 0.
  std::function<int(int column, int data)> cellWidth;
  // Calls of MeasureCell by column. Reading a column that was not measured gives 0, since the map
  // creates the missing entry with that value.
  std::map<int, int> measured;
  int withoutFont = 0;
  int fixedColumn = -1;
  int fixedWidth = 0;
  int padding = 0;
  int keptColumn = -1;
  bool percentile = true;
  int autoFitMode = -1;
  int columnsChanged = 0;
  bool clickedInHeader = false;
};

class OVReportCtrlHeaderTest : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    // Installed before the report exists, and the previous list is kept so that TearDown can put
    // it back.
    previousImages_ = ovlists::SetSharedImageListOverride(&images_);
    parent_.Create(nullptr);
    parent_.rect = RECT{0, 0, 600, 400};
    report_ = new ColumnsReport();
    // Asserted rather than expected: the tests use report_ without checking it, so a failed
    // creation has to stop the test here.
    ASSERT_TRUE(report_->Create(OVWndRef(&parent_), RECT{0, 0, kHeaderReportWidth, kHeaderReportHeight}, 7));
    parent_.AddChild(OVWndRef(report_), true);
  }
  void TearDown() override {
    // images_ is a member of this fixture and dies with it, so the shared override must stop
    // pointing at it before then.
    ovlists::SetSharedImageListOverride(previousImages_);
    ovuitest::ModulesTest::TearDown();
  }
  // Columns "A".."E" of the widths given.
  void AddColumns(std::initializer_list<int> widths) {
    int i = 0;
    for (int width : widths) {
      // A one-letter caption with its terminator; the letter advances with each column, so the
      // widths {40, 40, 40} make columns A, B and C. The short captions leave the cell widths to
      // decide the measured result.
      const wchar_t text[2] = {static_cast<wchar_t>(L'A' + i++), 0};
      report_->AddColumn(OVString(text), 0, width);
    }
  }
  std::vector<int> Widths() {
    std::vector<int> widths;
    // In column-number order, not display order, so the result does not change places when a
    // column is moved.
    for (int column = 0; column < report_->GetColumnCount(); ++column) widths.push_back(report_->GetColumnWidth(column));
    return widths;
  }
  // Header text width + 12 of a caption, as the auto-size measures it.
  int HeaderSample(const wchar_t* text) {
    // Measured with the list's item font, which the header uses too. The 12 repeats
    // kHeaderTextMargin as a literal, so changing that constant makes the measuring test fail
    // until this line follows.
    SIZE size{0, 0};
    OVFont* font = report_->GetItemFont();
    ovui::GetTextMeasurer()->MeasureText(&size, text, font, kOVTextSingleLine, 0);
    return size.cx + 12;
  }

  ovliststest::RecordingImageList images_;
  OVImageListService* previousImages_ = nullptr;
  ovuitest::TestWnd parent_;
  ColumnsReport* report_ = nullptr;
};

using OVReportCtrlHeaderColumns = OVReportCtrlHeaderTest;
using OVReportCtrlHeaderLayout = OVReportCtrlHeaderTest;

TEST_F(OVReportCtrlHeaderColumns, Columns_InsertedMovedAndClearedByUpdateHeaderBar) {
  // Without a header bar every column question has its empty answer.
  EXPECT_EQ(report_->GetColumnCount(), 0);
  EXPECT_TRUE(report_->GetColumnText(0).IsEmpty());
  RECT none = report_->GetColumnRect(0, false);
  EXPECT_TRUE(IsRectEmpty(&none));
  EXPECT_EQ(report_->GetColumnPosition(0), -1);
  EXPECT_EQ(report_->GetColumnAtPosition(0), -1);
  // These calls must fail without making a bar as a side effect; there is nothing to clear, remove
  // or size yet.
  EXPECT_FALSE(report_->UpdateHeaderBar());
  EXPECT_FALSE(report_->RemoveColumn(0));
  EXPECT_FALSE(report_->AutoSizeColumns(0, -1, 0, -1));

  const wchar_t* captions[] = {L"Artist", L"Album", L"Track", L"Format", L"Status"};
  EXPECT_EQ(report_->InsertColumn(0, OVString(captions[0]), 0, -1), 0);
  // Position 9 is clamped to the end: with one column present the new one lands at 1, and that is
  // the position returned.
  EXPECT_EQ(report_->InsertColumn(9, OVString(captions[1]), 0, 150), 1);
  // The widths 62, 63 and 64 differ so that a mix-up of columns shows in the comparison below.
  // Column 2 is right-aligned (format 1), the others left-aligned.
  for (int i = 2; i < 5; ++i) EXPECT_EQ(report_->AddColumn(OVString(captions[i]), i == 2 ? 1 : 0, 60 + i), i);
  ASSERT_EQ(report_->GetColumnCount(), 5);
  ASSERT_NE(report_->GetHeaderBar(false), nullptr);
  EXPECT_TRUE(report_->GetHeaderBar(false)->IsKindOf("OVHeaderBar"));
  EXPECT_STREQ(report_->GetClassName(), "OVReportCtrl");
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(report_->GetColumnText(i).GetText(), captions[i]);
    EXPECT_EQ(report_->GetColumnPosition(i), i);
    EXPECT_EQ(report_->GetColumnAtPosition(i), i);
  }
  EXPECT_EQ(Widths(), (std::vector<int>{100, 150, 62, 63, 64}));
  EXPECT_EQ(report_->GetColumnRect(1, false).left, 100);
  EXPECT_EQ(report_->GetColumnsWidth(), 100 + 150 + 62 + 63 + 64);
  // The rows must be at least as wide as the columns together, here 439 px, or the cells at the
  // right would lie outside their row.
  EXPECT_EQ(report_->GetMinItemWidth(), report_->GetColumnsWidth());

  // Reordering changes positions, not column numbers.
  EXPECT_TRUE(report_->MoveColumn(4, 0));
  // It is already at position 0, so nothing moves and the answer is false.
  EXPECT_FALSE(report_->MoveColumn(4, 0));
  EXPECT_EQ(report_->GetColumnPosition(4), 0);
  EXPECT_EQ(report_->GetColumnAtPosition(0), 4);
  EXPECT_EQ(report_->GetColumnPosition(0), 1);
  EXPECT_EQ(report_->GetColumnRect(0, false).left, 64);
  EXPECT_EQ(report_->GetColumnAtPosition(5), -1);

  report_->SetColumnText(3, OVString(L"Type"));
  EXPECT_STREQ(report_->GetColumnText(3).GetText(), L"Type");
  // 5 is below the minimum and is raised to 16, which still counts as a change from 63. Asking for
  // 16 afterwards changes nothing and answers false.
  EXPECT_TRUE(report_->SetColumnWidth(3, 5));
  EXPECT_EQ(report_->GetColumnWidth(3), 16);
  EXPECT_FALSE(report_->SetColumnWidth(3, 16));
  // A negative width is the viewport's.
  EXPECT_TRUE(report_->SetColumnWidth(3, -1));
  const RECT viewport = report_->GetViewportRect(true);
  EXPECT_EQ(report_->GetColumnWidth(3), viewport.right - viewport.left);

  // Removing a column takes one item from the bar; UpdateHeaderBar then removes the remaining four
  // and has nothing left to do on its second call.
  EXPECT_TRUE(report_->RemoveColumn(3));
  EXPECT_EQ(report_->GetColumnCount(), 4);
  EXPECT_TRUE(report_->UpdateHeaderBar());
  EXPECT_EQ(report_->GetColumnCount(), 0);
  EXPECT_FALSE(report_->UpdateHeaderBar());
  // The bar stays for the next columns.
  EXPECT_NE(report_->GetHeaderBar(false), nullptr);
}

TEST_F(OVReportCtrlHeaderLayout, Layout_TheHeaderBandAboveTheRows) {
  AddColumns({120, 300, 80});
  report_->AddRows(30);
  report_->UpdateLayout(true);
  const int band = report_->GetHeaderHeight();
  SIZE line{0, 0};
  // An empty text still has the height of a line, which is the part of the band that depends on
  // the font.
  ovui::GetTextMeasurer()->MeasureText(&line, L"", report_->GetItemFont(), 0, 0);
  EXPECT_EQ(band, line.cy + 6);
  OVHeaderBar* bar = report_->GetHeaderBar(false);
  ASSERT_NE(bar, nullptr);
  RECT place = bar->GetRectInParent();
  EXPECT_EQ(place.top, 0);
  EXPECT_EQ(place.bottom, band);
  EXPECT_TRUE(bar->IsVisible(false));
  RECT viewport = report_->GetViewportRect(true);
  EXPECT_EQ(viewport.top, band);
  // The rows are as wide as the columns: the list scrolls sideways.
  int extentWidth = 0;
  int extentHeight = 0;
  report_->GetExtent(&extentWidth, &extentHeight);
  EXPECT_GE(extentWidth, 500);
  OVSizeQuery query{};
  // Kept for the comparison after the header is hidden: the same query must then give a height
  // smaller by exactly one band.
  const SIZE withHeader = report_->GetPreferredSize(query);

  // Scrolling sideways arranges the rows again: the band stays where it was.
  ASSERT_TRUE(report_->ScrollTo(60, -1, false));
  report_->UpdateLayout(false);
  // The arrangement runs again on the rectangle already left for the rows. If the band were taken
  // off a second time, the top would read twice the band height.
  EXPECT_EQ(report_->GetViewportRect(false).top, band);
  EXPECT_EQ(bar->GetRectInParent().top, 0);
  EXPECT_EQ(bar->GetRectInParent().bottom, band);
  // Only the scrolled form subtracts the scroll position: 120 - 60 = 60 here, against 120 for the
  // unscrolled form.
  EXPECT_EQ(report_->GetColumnRect(1, true).left, 120 - 60);
  EXPECT_EQ(report_->GetColumnRect(1, false).left, 120);

  // Without the header no band is reserved, and the bar hides.
  report_->SetHeaderShown(false);
  report_->UpdateLayout(false);
  EXPECT_EQ(report_->GetViewportRect(false).top, 0);
  EXPECT_FALSE(bar->IsVisible(false));
  EXPECT_EQ(report_->GetPreferredSize(query).cy, withHeader.cy - band);

  // A one-column list without a header keeps its column as wide as the list.
  report_->ScrollTo(0, 0, false);
  // Removed from the end, because removing column 1 first would renumber column 2 and the second
  // call would then miss it.
  report_->RemoveColumn(2);
  report_->RemoveColumn(1);
  report_->UpdateLayout(true);
  viewport = report_->GetViewportRect(false);
  EXPECT_EQ(report_->GetColumnWidth(0), viewport.right - viewport.left);
  // Narrowing the control from 400 to 300 px must take the single column along, not just set its
  // width once.
  report_->SetWindowPos(RECT{0, 0, kHeaderReportWidth - 100, kHeaderReportHeight}, 0, OVWndRef());
  report_->UpdateLayout(false);
  viewport = report_->GetViewportRect(false);
  EXPECT_EQ(report_->GetColumnWidth(0), viewport.right - viewport.left);
}

TEST_F(OVReportCtrlHeaderLayout, CellRects_FollowTheColumnsTheRowAndTheScroll) {
  // The zero width is kept as given, unlike -1, which would take the default. The left edges are
  // therefore 0, 120, 420 and 420, and column 3 starts beyond the 400 px control.
  AddColumns({120, 300, 0, 90});
  report_->AddRows(10);
  report_->UpdateLayout(true);
  OVListItem* item = report_->GetItemAt(2);
  ASSERT_NE(item, nullptr);
  const RECT row = report_->GetItemRect(item, true);
  const RECT viewport = report_->GetViewportRect(false);

  OVTypedArray<RECT> cells;
  report_->GetColumnRects(item, cells);
  ASSERT_EQ(cells.GetCount(), 4);
  EXPECT_EQ(cells[0].left, viewport.left);
  EXPECT_EQ(cells[0].right, viewport.left + 120);
  EXPECT_EQ(cells[0].top, row.top);
  EXPECT_EQ(cells[0].bottom, row.bottom);
  EXPECT_EQ(cells[1].left, viewport.left + 120);
  // No width, and starting right of the viewport: empty.
  EXPECT_TRUE(IsRectEmpty(&cells[2]));
  // Checks the premise of the next line: column 3 is empty because it starts at or past the right
  // edge, not because it lacks a width.
  EXPECT_GE(viewport.left + 420, viewport.right);
  EXPECT_TRUE(IsRectEmpty(&cells[3]));

  RECT cell = report_->GetCellRect(item, 1);
  EXPECT_TRUE(EqualRect(&cell, &cells[1]));
  RECT clipped = row;
  // Only left and right are replaced; top and bottom stay those of the row.
  report_->ClipRectToColumn(clipped, 1);
  EXPECT_EQ(clipped.left, cells[1].left);
  EXPECT_EQ(clipped.right, cells[1].right);
  RECT untouched = row;
  report_->ClipRectToColumn(untouched, -1);
  EXPECT_TRUE(EqualRect(&untouched, &row));

  // The column under a point, and a point beside the columns.
  int column = 7;
  // 130 is 10 px into column 1, which spans 120 to 420, and the y value is the middle of the row.
  EXPECT_EQ(report_->ItemFromPoint(viewport.left + 130, (row.top + row.bottom) / 2, &column, false), item);
  EXPECT_EQ(column, 1);
  // A caller that does not need the column may pass null for it.
  EXPECT_EQ(report_->ItemFromPoint(viewport.left + 5, (row.top + row.bottom) / 2, nullptr, false), item);
  // The edit layer's current cell takes its column from the columns.
  report_->ArmCell(viewport.left + 130, (row.top + row.bottom) / 2);
  EXPECT_EQ(report_->GetCurrentItem(), item);
  EXPECT_EQ(report_->GetCurrentColumn(), 1);
  report_->ArmCell(viewport.left + 5, (row.top + row.bottom) / 2);
  EXPECT_EQ(report_->GetCurrentColumn(), 0);

  // The edit rectangle is the cell in content coordinates.
  OVTypedArray<OVListItem*> items;
  items.Add(item);
  RECT edit = report_->GetEditRect(items, 1);
  // The cells are in window coordinates while the edit rectangle is in content coordinates, so one
  // has to be converted before they can be compared.
  RECT content = report_->WindowToContentRect(cells[1]);
  EXPECT_TRUE(EqualRect(&edit, &content));
  OVTypedArray<OVListItem*> noItems;
  RECT empty = report_->GetEditRect(noItems, 1);
  EXPECT_TRUE(IsRectEmpty(&empty));
  // Column 9 lies outside the four columns, so the answer is false whatever the edit layer would
  // say.
  EXPECT_FALSE(report_->CanEditColumn(items, 9));

  // Scrolled sideways, the cells move with the rows.
  ASSERT_TRUE(report_->ScrollTo(100, -1, false));
  report_->GetColumnRects(item, cells);
  // 120 - 100 = 20. The same scroll brings column 3 from 420 to 320, inside the viewport, so its
  // cell is no longer empty.
  EXPECT_EQ(cells[1].left, viewport.left + 20);
  EXPECT_EQ(report_->GetColumnRect(1, true).left, viewport.left + 20);
  EXPECT_FALSE(IsRectEmpty(&cells[3]));
}

TEST_F(OVReportCtrlHeaderColumns, HeaderClick_SortsAndTogglesTheDirection) {
  AddColumns({100, 100});
  {
    OVListUpdateBlock block(report_);
    // The two columns sort in opposite directions: column 0 ascending gives a, b, c, while column
    // 1 ascending gives c, b, a. The order of the rows thus shows which column was used.
    const wchar_t* names[][2] = {{L"b", L"2"}, {L"c", L"1"}, {L"a", L"3"}};
    for (int i = 0; i < 3; ++i) {
      OVListItem* item = report_->InsertItem(OVString(names[i][0]), nullptr, kOVInsertLast, -1, i);
      report_->SetItemText(item, 1, OVString(names[i][1]));
    }
  }
  report_->UpdateLayout(true);
  auto order = [&] {
    // Brings the list up to date after the sort before the rows are read by index; the result
    // joins their first-column texts.
    report_->UpdateLayout(false);
    std::wstring texts;
    for (int i = 0; i < report_->GetItemCount(); ++i) texts += report_->GetItemTextAt(i, 0).GetText();
    return texts;
  };
  auto state = [&](int column) {
    // Both start at values that a column which is not sorted does not report (-1 and ascending),
    // so \"-1+\" proves that both were written.
    int position = 5;
    bool ascending = false;
    report_->GetColumnSortState(column, &position, &ascending);
    return std::to_string(position) + (ascending ? "+" : "-");
  };
  EXPECT_EQ(state(0), "-1+");
  OVHeaderBar* bar = report_->GetHeaderBar(false);
  ASSERT_NE(bar, nullptr);
  // A click in the header, as the bar reports it.
  auto click = [&](int column) {
    // The scrolled item rectangle is in the bar's own coordinates, so the click goes straight to
    // the bar. Press and release at the same point make a click rather than a drag, and the middle
    // of the item keeps clear of the dividers.
    RECT rect = bar->GetItemRect(column, true);
    bar->OnLButtonDown((rect.left + rect.right) / 2, 4);
    bar->OnLButtonUp((rect.left + rect.right) / 2, 4);
  };
  struct Step {
    int column;
    const wchar_t* order;
    const char* state0;
    const char* state1;
  };
  // The steps depend on each other, as a repeated column toggles and a changed one starts
  // ascending. Column 0 descending and column 1 ascending both read \"cba\", so in the last step
  // only the states show that the sort column changed.
  const Step steps[] = {
      {1, L"cba", "-1+", "0+"},
      {1, L"abc", "-1+", "0-"},
      {0, L"abc", "0+", "-1+"},
      {0, L"cba", "0-", "-1+"},
      {1, L"cba", "-1+", "0+"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "column " << step.column);
    // Cleared for each step, so that an earlier click cannot make this one pass.
    report_->clickedInHeader = false;
    click(step.column);
    EXPECT_TRUE(report_->clickedInHeader);
    EXPECT_FALSE(report_->IsInHeaderClick());
    EXPECT_EQ(order(), step.order);
    EXPECT_EQ(state(0), step.state0);
    EXPECT_EQ(state(1), step.state1);
  }
  // Sorting on click off: the click changes nothing.
  report_->SetSortOnClick(false);
  // Had it sorted, column 0 would now be ascending and the order \"abc\".
  click(0);
  EXPECT_EQ(order(), L"cba");
  EXPECT_EQ(state(1), "0+");
}

TEST_F(OVReportCtrlHeaderColumns, MeasureColumns_SamplesPercentileFixedAndLimits) {
  AddColumns({100, 100, 100});
  report_->SetColumnText(0, OVString(L"T"));
  report_->SetColumnText(1, OVString(L"A much longer caption"));
  report_->padding = 4;
  // Column 0: most cells 120 px, the rows from 95 on 300 px; column 1: 30 px; column 2:
  // far too wide.
  report_->cellWidth = [](int column, int data) {
    if (column == 0) return data >= 95 ? 300 : 120;
    if (column == 1) return 30;
    return 5000;
  };
  report_->AddRows(100);
  OVIntArray widths;
  OVIntArray columns;
  // Passed in and out: -1 would be replaced by the measured room, while 500 is left as it is.
  int available = 500;
  ASSERT_TRUE(report_->MeasureColumns(0, -1, &available, 0, widths, columns));
  ASSERT_EQ(widths.GetCount(), 3);
  EXPECT_EQ(columns[2], 2);
  EXPECT_EQ(available, 500);
  // 100 rows, every 2nd measured: 50 cells a column, with the list's font.
  EXPECT_EQ(report_->measured[0], 50);
  EXPECT_EQ(report_->withoutFont, 0);
  // The 85th percentile (120) rather than the two 300 px cells, plus the padding.
  EXPECT_EQ(widths[0], 124);
  // A caption wider than every cell wins.
  EXPECT_EQ(widths[1], HeaderSample(L"A much longer caption") + 4);
  // The 5000 px cells are cut to the upper limit of 2000, after the padding, so the 4 px do not
  // show.
  EXPECT_EQ(widths[2], 2000);

  struct Case {
    const char* name;
    bool percentile;
    int lastWide;  // rows from here on are 130 px (else 120)
    int fixed;
    int expected;
  };
  const Case cases[] = {
      {"without the percentile the widest", false, 95, 0, 304},
      {"the widest within 16 px of the percentile", true, 40, 0, 134},
      {"a fixed width, nothing measured", true, 95, 77, 77 + 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Of the 50 sampled rows (0, 2 to 98), the first case has two of 300 px, 96 and 98, and the
    // widest gives 300 + 4 = 304. In the second case rows 40 to 98 give 30 samples of 130 px, so
    // 130 is both the widest and the 85th percentile: 130 + 4 = 134.
    report_->percentile = c.percentile;
    report_->fixedColumn = c.fixed > 0 ? 0 : -1;
    report_->fixedWidth = c.fixed;
    const int lastWide = c.lastWide;
    const bool narrow = lastWide < 95;
    // Captures copies, because the function stays in the report after this pass of the loop; the
    // thousand-row check further down still calls it.
    report_->cellWidth = [lastWide, narrow](int, int data) { return data >= lastWide ? (narrow ? 130 : 300) : 120; };
    report_->measured.clear();
    // The arrays still hold the results of the previous call, so the check of element 0 also shows
    // that each call starts them afresh.
    ASSERT_TRUE(report_->MeasureColumns(0, 0, &available, 0, widths, columns));
    EXPECT_EQ(widths[0], c.expected);
    EXPECT_EQ(report_->measured[0], c.fixed > 0 ? 0 : 50);
  }

  // A thousand rows: every 20th is measured.
  report_->fixedColumn = -1;
  report_->RemoveAllItems();
  report_->AddRows(1000);
  report_->measured.clear();
  ASSERT_TRUE(report_->MeasureColumns(1, 1, &available, 0, widths, columns));
  // 1000 / 50 = 20, so rows 0, 20 to 980 are measured: the number of samples stays at 50 as the
  // list grows. Column 0 is outside the range asked for and is not touched.
  EXPECT_EQ(report_->measured[1], 50);
  EXPECT_EQ(report_->measured[0], 0);

  // No rows: the caption alone, never below 16.
  report_->RemoveAllItems();
  report_->padding = 0;
  ASSERT_TRUE(report_->MeasureColumns(0, 0, &available, 0, widths, columns));
  EXPECT_EQ(widths[0], std::max(16, HeaderSample(L"T")));
  // Nothing to fit into.
  int nothing = 0;
  // Modes 1 to 3 need at least 1 px to fit into; mode 0 does not use the available width in this
  // way.
  EXPECT_FALSE(report_->MeasureColumns(0, -1, &nothing, 1, widths, columns));
}

TEST_F(OVReportCtrlHeaderColumns, AutoSizeColumns_ModesAndTheClientWidth) {
  AddColumns({40, 40, 40});
  const int cells[] = {100, 200, 300};
  report_->cellWidth = [&cells](int column, int) { return cells[column]; };
  report_->AddRows(20);

  struct Case {
    const char* name;
    int first, last, mode, width;
    int kept;
    bool result;
    std::vector<int> widths;
  };
  // The content widths add up to 600. Mode 1 into 301 leaves 300, so each is halved; into 721 it
  // leaves 720, and the spare 120 gives 40 to each column, or 60 to each of two when column 1 is
  // kept. Mode 3 divides the full 301 and the last column takes the odd pixel. In mode 4 the width
  // argument is a column number.
  const Case cases[] = {
      {"content", 0, -1, 0, 301, -1, true, {100, 200, 300}},
      {"fitted into 301 (300 after the 1 px)", 0, -1, 1, 301, -1, true, {50, 100, 150}},
      {"fitted with room to share", 0, -1, 1, 721, -1, true, {140, 240, 340}},
      {"fitted, a kept column", 0, -1, 1, 721, 1, true, {160, 200, 360}},
      {"shrunk, room left alone", 0, -1, 2, 721, -1, true, {100, 200, 300}},
      {"shrunk into 301", 0, -1, 2, 301, -1, true, {50, 100, 150}},
      {"fitting needs every column", 1, -1, 1, 301, -1, true, {40, 200, 300}},
      {"equal shares, the last the rest", 0, -1, 3, 301, -1, true, {100, 100, 101}},
      {"query", 0, -1, 4, 2, -1, true, {40, 40, 40}},
      {"query another column", 0, -1, 4, 1, -1, false, {40, 40, 40}},
      {"none", 0, -1, -1, 301, -1, false, {40, 40, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Back to 40 before each case, so that a case which changes nothing reads {40, 40, 40} and not
    // the widths of the case before.
    for (int column = 0; column < 3; ++column) report_->SetColumnWidth(column, 40);
    report_->keptColumn = c.kept;
    EXPECT_EQ(report_->AutoSizeColumns(c.first, c.last, c.mode, c.width), c.result);
    EXPECT_EQ(Widths(), c.widths);
    // The bar is hidden while the widths change and must be showing again afterwards, also when
    // the call fails or only asks.
    EXPECT_TRUE(report_->GetHeaderBar(false)->IsVisible(false));
  }
  report_->keptColumn = -1;

  // A double click on a divider sizes that column to its content.
  OVHeaderBar* bar = report_->GetHeaderBar(false);
  for (int column = 0; column < 3; ++column) report_->SetColumnWidth(column, 40);
  const int changed = report_->columnsChanged;
  // One pixel inside the right edge of column 1 is on its divider. That column alone takes its
  // content width of 200, and the change is reported once.
  bar->OnLButtonDblClk(bar->GetItemRect(1, true).right - 1, 4);
  EXPECT_EQ(Widths(), (std::vector<int>{40, 200, 40}));
  EXPECT_EQ(report_->columnsChanged, changed + 1);

  // With an automatic fit, a new client width fits the columns again.
  report_->autoFitMode = 1;
  report_->SetWindowPos(RECT{0, 0, 300, kHeaderReportHeight}, 0, OVWndRef());
  report_->UpdateLayout(false);
  std::vector<int> fitted = Widths();
  const RECT viewport = report_->GetViewportRect(false);
  // Fitting leaves one pixel free, so the columns add up to the viewport's width less 1.
  EXPECT_EQ(fitted[0] + fitted[1] + fitted[2], viewport.right - viewport.left - 1);
  // The content needs 600 px, more than either control width, so the columns are shrunk both
  // times; the second sum must still grow with the wider viewport.
  report_->SetWindowPos(RECT{0, 0, 500, kHeaderReportHeight}, 0, OVWndRef());
  report_->UpdateLayout(false);
  fitted = Widths();
  EXPECT_EQ(fitted[0] + fitted[1] + fitted[2], report_->GetViewportRect(false).right - report_->GetViewportRect(false).left - 1);
}

TEST_F(OVReportCtrlHeaderLayout, SetItemList_RowsWithImagesChecksAndASelection) {
  OVStringArray texts;
  texts.Add(OVString(L"one"));
  texts.Add(OVString(L"two"));
  texts.Add(OVString(L"three"));
  OVIntArray images;
  // Shorter than the texts on purpose, as is checks: row 1 gets image -1, and row 2 gets check
  // bits 0.
  images.Add(4);
  OVIntArray checks;
  checks.Add(0);
  checks.Add(1);
  EXPECT_TRUE(report_->SetItemList(texts, 2, &images, &checks));
  ASSERT_EQ(report_->GetColumnCount(), 1);
  EXPECT_TRUE(report_->GetColumnText(0).IsEmpty());
  ASSERT_EQ(report_->GetItemCount(), 3);
  EXPECT_EQ(report_->GetItemImage(report_->GetItemAt(0)), 4);
  EXPECT_EQ(report_->GetItemImage(report_->GetItemAt(1)), -1);
  EXPECT_EQ(report_->GetItemAt(1)->GetCheckBits(), 1);
  EXPECT_EQ(report_->GetItemAt(2)->GetCheckBits(), 0);
  EXPECT_TRUE(report_->GetItemAt(2)->HasFlag(kOVItemSelected));
  EXPECT_FALSE(report_->GetItemAt(0)->HasFlag(kOVItemSelected));
  // Again: the rows are replaced, the column stays.
  texts.RemoveAt(0, 1);
  // Null arrays and -1 mean no images, no checks and no selection. The existing column is used
  // again instead of a second one being added.
  EXPECT_TRUE(report_->SetItemList(texts, -1, nullptr, nullptr));
  EXPECT_EQ(report_->GetItemCount(), 2);
  EXPECT_EQ(report_->GetColumnCount(), 1);
  EXPECT_STREQ(report_->GetItemTextAt(0, 0).GetText(), L"two");
}

using ovliststest::ReportHost;

TEST_F(OVReportCtrlHeaderLayout, Window_TheDownloadListsFiveColumns) {
  ReportHost host;
  ASSERT_TRUE(host.CreatePopup(RECT{50, 50, 50 + 460 + 20, 50 + 180 + 20}));
  auto* report = new ColumnsReport();
  ASSERT_TRUE(report->Create(OVWndRef(&host), RECT{10, 10, 10 + 460, 10 + 180}, 1));
  host.AddChild(OVWndRef(report), true);
  report->SetBorder(true);
  // There is no bar yet, so this removes nothing and answers false; the columns are then inserted
  // as into an empty list.
  report->UpdateHeaderBar();
  const wchar_t* captions[] = {L"Artist", L"Album", L"Track", L"Format", L"Status"};
  // They add up to 440 px, which fits inside the 460 px control, so the five columns can show
  // together in the screenshot.
  const int widths[] = {110, 110, 80, 60, 80};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(report->InsertColumn(i, OVString(captions[i]), 0, widths[i]), i);
  const wchar_t* artists[] = {L"Nina Simone", L"Miles Davis", L"Bill Evans", L"John Coltrane", L"Chet Baker"};
  {
    OVListUpdateBlock block(report);
    for (int i = 0; i < 5; ++i) {
      OVListItem* item = report->InsertItem(OVString(artists[i]), nullptr, kOVInsertLast, -1, i);
      report->SetItemText(item, 1, OVString(L"Album"));
    }
  }
  // "Artist" clicked in the header: sorted by it.
  report->UpdateLayout(true);
  ::UpdateWindow(host.GetHwnd());
  ovuitest::PumpMessages();
  OVHeaderBar* bar = report->GetHeaderBar(false);
  ASSERT_NE(bar, nullptr);
  RECT artist = bar->GetItemRect(0, true);
  RECT barPlace = bar->GetRectInParent();
  RECT reportPlace = report->GetRectInParent();
  // The bar and the report are windowless, so the mouse message goes to the host and the point is
  // built up from the report's place in the host, the bar's place in the report and the item's
  // place in the bar. For y this gives 10 + 1 + 5 = 16.
  const int x = reportPlace.left + barPlace.left + (artist.left + artist.right) / 2;
  const int y = reportPlace.top + barPlace.top + 5;
  ::PostMessageW(host.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  ::PostMessageW(host.GetHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  // The two mouse messages were posted, not sent, so they take effect only once the queue is
  // pumped.
  ovuitest::PumpMessages();
  // The first click on a column sorts ascending, so the alphabetically first of the five names
  // moves up from row 2 to row 0.
  EXPECT_EQ(report->GetSortColumn(), 0);
  EXPECT_STREQ(report->GetItemTextAt(0, 0).GetText(), L"Bill Evans");
  EXPECT_TRUE(bar->IsVisible(false));
  EXPECT_EQ(bar->GetRectInParent().top, 1);  // inside the border
  ::UpdateWindow(host.GetHwnd());
  // Lets outstanding painting finish, so that the screenshot shows the sorted rows.
  ovuitest::PumpMessages();
  std::wstring path = ovtest::SaveWindowScreenshot(host.GetHwnd(), L"report_columns.png");
  EXPECT_FALSE(path.empty());
  // The host is a local variable, so its window is destroyed and the remaining messages are
  // handled before it goes out of scope.
  host.Destroy();
  ovuitest::PumpMessages();
}

}  // namespace
