// OVReportCtrl: creation (also in place of a placeholder), the refresh bracket that keeps
// the view and applies once, commands, the owner's events for selection, activation and
// check changes, the scroll bars and the autoscroll target, the item operations, and a
// check list with checked and selected rows on screen, kept as a screenshot.

#include "ui/lists/report/OVReportCtrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/OVScreenshot.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/skinned/OVDrawWnd.h"
#include "ui/framework/windows/OVWindowTestSupport.h"
#include "ui/lists/model/OVListUpdateBlock.h"
#include "ui/lists/report/OVReportTestSupport.h"
#include "ui/lists/view/OVListViewTestSupport.h"

namespace {

constexpr int kReportWidth = 260;
constexpr int kReportHeight = 180;

// A report control that fills itself from a table: parents "P0".. with children
// "C0".. each, and records what its refresh does.
class TestReport : public OVReportCtrl {
 public:
  bool FillItems() override {
    ++fills;
    appliesDuringFill = -1;
    depthDuringFill = GetUpdateDepth();
    refreshingDuringFill = IsRefreshing();
    const int before = applies;
    appliesBeforeFill = appliedChanges.size();
    for (int p = 0; p < parents; ++p) {
      OVListItem* parent = InsertItem(OVString((L"P" + std::to_wstring(p)).c_str()), nullptr, kOVInsertLast, -1, p);
      for (int c = 0; c < children; ++c) {
        InsertItem(OVString((L"C" + std::to_wstring(c)).c_str()), parent, kOVInsertLast, -1, 0);
      }
    }
    appliesDuringFill = applies - before;
    return true;
  }
  void OnRefreshed() override { ++refreshed; }
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override {
    const bool painted = OVReportCtrl::OnDraw(canvas, rect, cursorX, cursorY);
    paints += painted ? 1 : 0;
    return painted;
  }
  bool ApplyUpdate() override {
    ++applies;
    appliedChanges.push_back(GetPendingChanges());
    return OVReportCtrl::ApplyUpdate();
  }

  int parents = 0;
  int children = 0;
  int fills = 0;
  int refreshed = 0;
  int paints = 0;
  int applies = 0;
  int appliesDuringFill = -1;
  size_t appliesBeforeFill = 0;
  int depthDuringFill = 0;
  bool refreshingDuringFill = false;
  std::vector<uint32_t> appliedChanges;
};

// The owner: records the report control's events.
class ReportEventOwner : public ovuitest::TestWnd {
 public:
  void OnEvent(OVWndEvent* event) {
    events.push_back(event->code);
    if (event->code == OVReportCtrl::kCheckStatesChanged && watched != nullptr && report != nullptr) {
      bool cascade = false;
      stateSeenAtEvent = report->GetCheckState(watched, &cascade);
    }
  }
  int Count(int code) const {
    int count = 0;
    for (int seen : events) count += seen == code ? 1 : 0;
    return count;
  }

  std::vector<int> events;
  OVReportCtrl* report = nullptr;
  OVListItem* watched = nullptr;
  int stateSeenAtEvent = -1;
};

class OVReportCtrlTest : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    previousImages_ = ovlists::SetSharedImageListOverride(&images_);
    parent_.Create(nullptr);
    parent_.rect = RECT{0, 0, 400, 300};
    owner_.Create(nullptr);
    report_ = new TestReport();
    ASSERT_TRUE(report_->Create(OVWndRef(&parent_), RECT{0, 0, kReportWidth, kReportHeight}, 77));
    parent_.AddChild(OVWndRef(report_), true);
    owner_.report = report_;
    for (int code : {OVReportCtrl::kSelectionChanged, OVReportCtrl::kItemActivated,
                     OVReportCtrl::kCheckStatesChanged, OVReportCtrl::kEditDone}) {
      report_->BindCommand(&owner_, code, &ReportEventOwner::OnEvent);
    }
  }
  void TearDown() override {
    ovlists::SetSharedImageListOverride(previousImages_);
    ovuitest::ModulesTest::TearDown();
  }
  void Fill(int parents, int children) {
    report_->parents = parents;
    report_->children = children;
    report_->Refresh();
  }
  OVListItem* Find(const wchar_t* path) { return report_->FindItemByPathText(OVString(path), L"\\", false, true); }

  ovliststest::RecordingImageList images_;
  OVImageListService* previousImages_ = nullptr;
  ovuitest::TestWnd parent_;
  ReportEventOwner owner_;
  TestReport* report_ = nullptr;
};

using OVReportCtrlWindow = OVReportCtrlTest;
using OVReportCtrlCommands = OVReportCtrlTest;
using OVReportCtrlOwnerEvents = OVReportCtrlTest;
using OVReportCtrlScrollBars = OVReportCtrlTest;

TEST_F(OVReportCtrlWindow, Create_TabStopIdRectangleAndTheBarsAsChildren) {
  EXPECT_TRUE(report_->GetTabStop());
  EXPECT_EQ(report_->GetDlgCtrlID(), 77);
  RECT rect = report_->GetRectInParent();
  EXPECT_EQ(rect.right, kReportWidth);
  EXPECT_STREQ(report_->GetClassName(), "OVReportCtrl");
  EXPECT_TRUE(report_->IsKindOf("OVListView"));
  ASSERT_NE(report_->GetScrollBars().GetVerticalBar(), nullptr);
  ASSERT_NE(report_->GetScrollBars().GetHorizontalBar(), nullptr);

  // An empty rectangle leaves the control where it is, until laid out.
  auto* other = new OVReportCtrl();
  ASSERT_TRUE(other->Create(OVWndRef(&parent_), RECT{0, 0, 0, 0}, 78));
  parent_.AddChild(OVWndRef(other), true);
  RECT unplaced = other->GetRectInParent();
  EXPECT_TRUE(IsRectEmpty(&unplaced));

  // Keys: Enter and 32..40 go to the list; Tab and Escape to the dialog.
  struct Key {
    int key;
    bool wanted;
  };
  for (Key key : {Key{VK_RETURN, true}, Key{VK_SPACE, true}, Key{VK_PRIOR, true}, Key{VK_DOWN, true},
                  Key{VK_TAB, false}, Key{VK_ESCAPE, false}, Key{VK_DELETE, false}}) {
    SCOPED_TRACE(key.key);
    EXPECT_EQ(report_->WantsKey(key.key), key.wanted);
  }
}

TEST_F(OVReportCtrlWindow, Refresh_FillsInsideOneBracketAndKeepsTheView) {
  Fill(30, 3);
  EXPECT_EQ(report_->fills, 1);
  EXPECT_TRUE(report_->refreshingDuringFill);
  EXPECT_GT(report_->depthDuringFill, 0);
  EXPECT_EQ(report_->appliesDuringFill, 0);
  EXPECT_FALSE(report_->IsRefreshing());
  EXPECT_EQ(report_->GetUpdateDepth(), 0);

  ASSERT_TRUE(report_->SetItemExpanded(Find(L"P3"), 1, false));
  ASSERT_TRUE(report_->SetItemExpanded(Find(L"P20"), 1, false));
  report_->ScrollTo(-1, 200, false);
  ASSERT_EQ(report_->GetTargetScrollY(), 200);

  report_->Refresh();
  // Every item went and came back inside one bracket, which applied once, at its end,
  // with the insertions.
  EXPECT_EQ(report_->appliesDuringFill, 0);
  ASSERT_EQ(report_->appliedChanges.size(), report_->appliesBeforeFill + 1);
  EXPECT_NE(report_->appliedChanges.back() & kOVChangeInserted, 0u);
  EXPECT_EQ(report_->refreshed, 2);
  EXPECT_TRUE(Find(L"P3")->HasFlag(kOVItemExpanded));
  EXPECT_TRUE(Find(L"P20")->HasFlag(kOVItemExpanded));
  EXPECT_FALSE(Find(L"P4")->HasFlag(kOVItemExpanded));
  EXPECT_EQ(report_->GetTargetScrollY(), 200);
  EXPECT_EQ(report_->GetVerticalScrollPos(), 200);
}

TEST_F(OVReportCtrlCommands, Commands_TableOfIds) {
  Fill(4, 0);
  struct Case {
    const char* name;
    int id;
    bool handled;
    int selectedAfter;
  };
  const Case cases[] = {
      {"clear with nothing selected", OVReportCtrl::kCommandClearSelection, true, 0},
      {"select all", OVReportCtrl::kCommandSelectAll, true, 4},
      {"query select all", -OVReportCtrl::kCommandSelectAll, true, 4},
      {"invert", OVReportCtrl::kCommandInvertSelection, true, 0},
      {"invert again", OVReportCtrl::kCommandInvertSelection, true, 4},
      {"clear", OVReportCtrl::kCommandClearSelection, true, 0},
      {"query clear", -OVReportCtrl::kCommandClearSelection, true, 0},
      {"query invert", -OVReportCtrl::kCommandInvertSelection, true, 0},
      {"skin metrics", OVReportCtrl::kCommandSkinMetricsChanged, true, 0},
      {"skin", OVReportCtrl::kCommandSkinChanged, true, 0},
      {"unknown", 12345, false, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(report_->HandleCommand(test.id, 0), test.handled);
    EXPECT_EQ(report_->GetSelectedCount(false), test.selectedAfter);
    // Clearing an empty selection changes nothing and tells the owner nothing.
    if (&test == &cases[0]) {
      EXPECT_TRUE(owner_.events.empty());
    }
  }
  // The private message carries commands too.
  EXPECT_EQ(report_->OnPrivateMessage(OVReportCtrl::kCommandSelectAll, 0), 1);
  EXPECT_EQ(report_->GetSelectedCount(false), 4);
  EXPECT_EQ(report_->OnPrivateMessage(999, 0), 0);
}

TEST_F(OVReportCtrlOwnerEvents, OwnerEvents_SelectionActivationChecksAndEditDone) {
  Fill(3, 2);
  report_->SelectItem(Find(L"P1"), false, 1, false, 0);
  EXPECT_EQ(owner_.Count(OVReportCtrl::kSelectionChanged), 1);
  // Selecting it again changes nothing and tells nothing.
  report_->SelectItem(Find(L"P1"), false, 1, false, 0);
  EXPECT_EQ(owner_.Count(OVReportCtrl::kSelectionChanged), 1);

  report_->OnItemActivated(Find(L"P1"), 0, 0, true);
  EXPECT_EQ(owner_.Count(OVReportCtrl::kItemActivated), 1);
  report_->NotifyEditDone();
  EXPECT_EQ(owner_.Count(OVReportCtrl::kEditDone), 1);

  // Check states: only in a check list, once per change, with the parents' states
  // already recomputed when the owner hears of it.
  report_->SetItemCheckState(Find(L"P0"), kOVChecked);
  EXPECT_EQ(owner_.Count(OVReportCtrl::kCheckStatesChanged), 0);
  report_->SetCheckList(true);
  report_->SetChecksCascade(true);
  owner_.watched = Find(L"P2");
  report_->SetItemCheckState(Find(L"P2"), kOVChecked);
  EXPECT_EQ(owner_.Count(OVReportCtrl::kCheckStatesChanged), 1);
  EXPECT_EQ(owner_.stateSeenAtEvent, kOVChecked);
  report_->SetItemCheckState(Find(L"P2\\C1"), kOVUnchecked);
  EXPECT_EQ(owner_.Count(OVReportCtrl::kCheckStatesChanged), 2);
  EXPECT_EQ(owner_.stateSeenAtEvent, kOVCheckMixed);
  {
    OVListUpdateBlock block(report_);
    report_->SetItemCheckState(Find(L"P2\\C0"), kOVUnchecked);
    report_->SetItemCheckState(Find(L"P1\\C0"), kOVChecked);
  }
  EXPECT_EQ(owner_.Count(OVReportCtrl::kCheckStatesChanged), 3);
  EXPECT_EQ(owner_.stateSeenAtEvent, kOVUnchecked);
}

TEST_F(OVReportCtrlScrollBars, ScrollBars_FollowTheListAndScrollIt) {
  Fill(60, 0);
  report_->UpdateLayout(false);
  OVScrollBar* vertical = report_->GetScrollBars().GetVerticalBar();
  OVScrollBar* horizontal = report_->GetScrollBars().GetHorizontalBar();
  ASSERT_TRUE(vertical->IsVisible(false));
  EXPECT_FALSE(horizontal->IsVisible(false));
  const int range = report_->GetVerticalScrollRange();
  ASSERT_GT(range, 0);
  const SCROLLINFO& record = vertical->GetScrollInfo();
  EXPECT_EQ(record.nMax - static_cast<int>(record.nPage) + 1, range);
  // The bar sits along the right edge; the viewport ends where it starts.
  RECT bar = vertical->GetRectInParent();
  EXPECT_EQ(bar.right, kReportWidth);
  EXPECT_EQ(report_->GetViewportRect(false).right, bar.left);
  EXPECT_EQ(report_->GetAvailableWidth(true), report_->GetAvailableWidth(false));

  // The bar's position events scroll the list (animated: the target moves at once).
  vertical->SetPosition(100, true);
  EXPECT_EQ(report_->GetTargetScrollY(), 100);
  // The autoscroll target moves the bars, which scroll the list.
  report_->ScrollBy(0, 40);
  EXPECT_EQ(vertical->GetPosition(), 140);
  EXPECT_EQ(report_->GetTargetScrollY(), 140);
  report_->ScrollBy(0, 100000);
  EXPECT_EQ(report_->GetTargetScrollY(), range);

  // One wheel notch back: three lines of a sixteenth of the viewport.
  UINT lines = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  if (lines == 3) {
    report_->ScrollTo(-1, 200, false);
    report_->UpdateScrollBars();
    RECT viewport = report_->GetViewportRect(false);
    const int line = std::max(1, static_cast<int>(viewport.bottom - viewport.top) / 16);
    EXPECT_TRUE(report_->ScrollByWheel(120));
    EXPECT_EQ(report_->GetTargetScrollY(), 200 - 3 * line);
  }

  // Never a horizontal bar in mode 3: the list does not scroll across at all.
  report_->GetLook().horizontalScrollMode = OVScrollBar::kNeverShown;
  EXPECT_FALSE(report_->CanScrollHorizontally());
  EXPECT_TRUE(report_->CanScrollVertically());
}

TEST_F(OVReportCtrlScrollBars, ScrollBars_InPageModeTheWheelAndArrowsMoveAWholePage) {
  Fill(6, 0);
  report_->SetPageMode(true);
  report_->SetLayoutDirty(true, true);
  const RECT viewport = report_->GetViewportRect(false);
  const int page = viewport.bottom - viewport.top;
  ASSERT_GT(page, 0);
  report_->ScrollTo(-1, 0, false);
  report_->UpdateScrollBars();
  OVScrollBar* vertical = report_->GetScrollBars().GetVerticalBar();
  ASSERT_TRUE(vertical->IsNeeded(nullptr, false));
  // A line step would be snapped back to the page it started on: the list would not move.
  struct Step {
    int delta;
    int expected;
  };
  const Step steps[] = {{-120, page}, {-120, 2 * page}, {120, page}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.delta);
    EXPECT_TRUE(report_->ScrollByWheel(step.delta));
    EXPECT_EQ(report_->GetTargetScrollY(), step.expected);
  }
}

TEST_F(OVReportCtrlCommands, ItemOperations_ReloadSelectedOrFocusedAndMenus) {
  Fill(3, 2);
  OVListItem* parent = Find(L"P1");
  report_->SetItemExpanded(parent, 1, false);
  report_->SelectItem(Find(L"P1\\C1"), false, 1, false, 0);
  // The selection lies below: not without select.
  EXPECT_FALSE(report_->ReloadItemChildren(parent, false));
  EXPECT_EQ(report_->GetChildCount(parent), 2);
  // With select the parent is selected alone, its children go and it stays expandable.
  EXPECT_TRUE(report_->ReloadItemChildren(parent, true));
  EXPECT_EQ(report_->GetChildCount(parent), 0);
  EXPECT_TRUE(parent->HasFlag(kOVItemExpandable));
  EXPECT_TRUE(report_->IsOnlySelected(parent));
  EXPECT_TRUE(report_->HasChildren(parent));

  OVListItem* other = Find(L"P2");
  report_->SetFocusItem(other, false, false);
  EXPECT_EQ(report_->GetSelectedOrFocused(false, false), parent);
  EXPECT_EQ(report_->GetSelectedOrFocused(true, false), other);
  OVTypedArray<OVListItem*> items;
  EXPECT_TRUE(report_->GetSelectedItemsForMenu(items, false));
  ASSERT_EQ(items.GetCount(), 1);
  EXPECT_EQ(items[0], parent);
  EXPECT_TRUE(report_->GetSelectedItemsForMenu(items, true));
  ASSERT_EQ(items.GetCount(), 1);
  EXPECT_EQ(items[0], other);

  // The preferred size is the extent, 2 pixels taller with a border.
  SIZE plain = report_->GetPreferredSize(OVSizeQuery());
  report_->ModifyStyleBits(1, 0, 1u << 9);
  EXPECT_TRUE(report_->GetBorder());
  SIZE framed = report_->GetPreferredSize(OVSizeQuery());
  EXPECT_EQ(framed.cy, plain.cy + 2);
  report_->ModifyStyleBits(1, 1u << 9, 0);
  EXPECT_FALSE(report_->GetBorder());
}

// ---- Under the virtual display ----

using ovliststest::ReportHost;

TEST_F(OVReportCtrlWindow, CreateInParent_TakesThePlaceholdersPlaceAndId) {
  ReportHost host;
  ASSERT_TRUE(host.CreatePopup(RECT{50, 50, 350, 250}));
  HWND placeholder = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 20, 200, 130, host.GetHwnd(),
                                     reinterpret_cast<HMENU>(5), nullptr, nullptr);
  ASSERT_NE(placeholder, nullptr);

  TestReport report;
  report.parents = 3;
  EXPECT_FALSE(report.CreateInParent(OVReportCtrlPlacement{OVWndRef(), 5, true}));
  EXPECT_FALSE(report.CreateInParent(OVReportCtrlPlacement{OVWndRef(&host), 6, true}));
  EXPECT_EQ(report.fills, 0);
  EXPECT_FALSE(report.IsWindow());
  EXPECT_TRUE(IsWindowVisible(placeholder));

  ASSERT_TRUE(report.CreateInParent(OVReportCtrlPlacement{OVWndRef(&host), 5, true}));
  EXPECT_EQ(report.GetDlgCtrlID(), 5);
  EXPECT_EQ(GetDlgCtrlID(placeholder), 0);
  EXPECT_FALSE(IsWindowVisible(placeholder));
  RECT rect = report.GetRectInParent();
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.top, 20);
  EXPECT_EQ(rect.right, 210);
  EXPECT_EQ(rect.bottom, 150);
  EXPECT_TRUE(report.IsVisible(false));
  EXPECT_TRUE(report.GetBorder());
  EXPECT_EQ(report.fills, 1);
  EXPECT_EQ(report.GetItemCount(), 3);
  EXPECT_TRUE(host.ContainsChild(OVWndRef(&report)));
  host.RemoveChildRef(OVWndRef(&report));
  host.Destroy();
  ovuitest::PumpMessages();
}

TEST_F(OVReportCtrlWindow, Window_CheckedAndSelectedRowsWithTheScrollBar) {
  images_.drawGlyphs = true;
  ReportHost host;
  ASSERT_TRUE(host.CreatePopup(RECT{50, 50, 50 + kReportWidth + 20, 50 + kReportHeight + 20}));
  auto* report = new TestReport();
  ASSERT_TRUE(report->Create(OVWndRef(&host), RECT{10, 10, 10 + kReportWidth, 10 + kReportHeight}, 1));
  host.AddChild(OVWndRef(report), true);
  report->SetBorder(true);
  report->SetCheckList(true);
  report->parents = 12;
  report->children = 2;
  report->Refresh();
  report->SetItemExpanded(report->FindItemByPathText(OVString(L"P1"), L"\\", false, true), 1, false);
  // (Expanding keeps the row at the viewport's centre in place; back to the top.)
  report->ScrollTo(0, 0, false);
  ::UpdateWindow(host.GetHwnd());
  ovuitest::PumpMessages();
  // A refresh refills the list inside one bracket: the screen shows it once, afterwards.
  const int paintsBefore = report->paints;
  report->Refresh();
  EXPECT_EQ(report->paints, paintsBefore);
  ovuitest::PumpMessages();

  EXPECT_EQ(report->paints, paintsBefore + 1);
  EXPECT_EQ(report->GetVerticalScrollPos(), 0);
  EXPECT_TRUE(report->FindItemByPathText(OVString(L"P1"), L"\\", false, true)->HasFlag(kOVItemExpanded));
  {
    OVListUpdateBlock block(report);
    for (OVListItem* item = report->GetFirstItem(); item != nullptr; item = report->GetNextItem(item, true, true, 0)) {
      if (report->GetItemData(item) % 3 == 0 && report->IsRootLevel(item)) report->SetItemCheckState(item, kOVChecked);
    }
    report->SetItemCheckState(report->FindItemByPathText(OVString(L"P1\\C0"), L"\\", false, true), kOVChecked);
  }
  report->SelectItem(report->FindItemByPathText(OVString(L"P2"), L"\\", false, true), false, 1, false, 0);
  report->SelectItem(report->FindItemByPathText(OVString(L"P4"), L"\\", false, true), true, 1, false, 0);
  ::UpdateWindow(host.GetHwnd());
  ovuitest::PumpMessages();

  EXPECT_TRUE(report->GetScrollBars().GetVerticalBar()->IsVisible(false));
  // Checked and unchecked boxes were drawn, one per row shown.
  int checked = 0;
  int unchecked = 0;
  for (const auto& draw : images_.draws) {
    checked += images_.NameOf(draw.index) == L"Checked" ? 1 : 0;
    unchecked += images_.NameOf(draw.index) == L"Unchecked" ? 1 : 0;
  }
  EXPECT_GT(checked, 0);
  EXPECT_GT(unchecked, 0);
  std::wstring path = ovtest::SaveWindowScreenshot(host.GetHwnd(), L"report_control.png");
  EXPECT_FALSE(path.empty());
  host.Destroy();
  ovuitest::PumpMessages();
}

}  // namespace
