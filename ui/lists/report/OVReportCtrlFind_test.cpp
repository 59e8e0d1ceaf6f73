// The report control's find layer and its toolbar under the virtual display, with the
// framework's stand-in controls in the toolbar: find as you type, next and previous
// round the ends with their notices, find all, the search terms, the toolbar's band,
// its buttons and the keyboard focus, and a screenshot of a list with the toolbar open.

#include "ui/lists/report/OVReportCtrlFind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/OVScreenshot.h"
#include "testing/OVTestStrings.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/composite/OVStandInControls.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/skinned/OVDrawWnd.h"
#include "ui/framework/windows/OVWindowTestSupport.h"
#include "ui/lists/model/OVListUpdateBlock.h"
#include "ui/lists/report/OVReportTestSupport.h"
#include "ui/lists/view/OVListViewTestSupport.h"

namespace {

constexpr int kFindReportWidth = 720;
constexpr int kFindReportHeight = 220;

// A find layer that counts its search loops.
class FindReport : public OVReportCtrlFind {
 public:
  bool OnSearchDone() override {
    ++searches;
    return OVReportCtrlFind::OnSearchDone();
  }
  int searches = 0;
};

class OVReportCtrlFindTest : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    previousImages_ = ovlists::SetSharedImageListOverride(&images_);
    ASSERT_TRUE(host_.CreatePopup(RECT{30, 30, 30 + kFindReportWidth, 30 + kFindReportHeight}));
    report_ = new FindReport();
    ASSERT_TRUE(report_->Create(OVWndRef(&host_), RECT{0, 0, kFindReportWidth, kFindReportHeight}, 79));
    host_.AddChild(OVWndRef(report_), true);
    {
      OVListUpdateBlock block(report_);
      for (const wchar_t* text : {L"Apple pie", L"Banana", L"Cherry pie", L"Date", L"Elderberry", L"Fig pie",
                                  L"Grape", L"Honeydew"}) {
        items_.push_back(report_->InsertItem(OVString(text), nullptr, kOVInsertLast, -1, 0));
      }
    }
    report_->UpdateLayout(false);
  }
  void TearDown() override {
    host_.Destroy();
    ovuitest::PumpMessages();
    ovlists::SetSharedImageListOverride(previousImages_);
  }

  OVListItem* Item(const wchar_t* text) { return report_->FindItemByText(OVString(text), nullptr, false, true); }
  OVString Selected() { return report_->GetSelectedItemText(0); }
  OVString Status() {
    OVInPlaceFindToolbar* toolbar = report_->GetFindToolbar();
    return toolbar != nullptr ? toolbar->GetStatus() : OVString(L"(no toolbar)");
  }
  // Typing into the toolbar's field: its text changes and it tells so (event 20).
  void Type(const wchar_t* text) {
    OVInPlaceFindToolbar* toolbar = report_->GetFindToolbar();
    ASSERT_NE(toolbar, nullptr);
    ovuitest::StandInControl* field = ovuitest::StandIn(toolbar->GetFindField());
    ASSERT_NE(field, nullptr);
    field->SetText(text);
    field->FireEvent(20, false, 0);
  }
  // A click (posted press and release) in the middle of a window inside the host.
  void ClickOn(const OVWndRef& window) {
    ASSERT_TRUE(window.IsSet());
    RECT screen = window.Get()->GetWindowRect();
    POINT point{(screen.left + screen.right) / 2, (screen.top + screen.bottom) / 2};
    ::ScreenToClient(host_.GetHwnd(), &point);
    ::PostMessageW(host_.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    ::PostMessageW(host_.GetHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    ovuitest::PumpMessages();
  }

  ovuitest::ScopedStandInMakers makers_;
  ovliststest::RecordingImageList images_;
  OVImageListService* previousImages_ = nullptr;
  ovliststest::WhiteReportHost host_;
  FindReport* report_ = nullptr;
  std::vector<OVListItem*> items_;
};

using OVReportCtrlFindSearch = OVReportCtrlFindTest;
using OVReportCtrlFindToolbar = OVReportCtrlFindTest;

TEST_F(OVReportCtrlFindSearch, TypingSearchesFromTheSelectedItemItself) {
  ASSERT_TRUE(report_->ShowFindToolbar(true));
  report_->SelectItem(Item(L"Cherry pie"), false, 1, false, 0);
  struct Step {
    const wchar_t* typed;
    const wchar_t* selected;
    const wchar_t* status;
  } steps[] = {
      // The current item stays while it matches...
      {L"Ch", L"Cherry pie", L""},
      {L"pie", L"Cherry pie", L""},
      // ...and the search goes on below it when it no longer does, round the end once.
      {L"Fig", L"Fig pie", L""},
      {L"Banana", L"Banana", L"Reached end of list, continued from top"},
      {L"Kiwi", L"", L"No matches found"},
      // Nothing selected any more: from the top.
      {L"Date", L"Date", L""},
      // An empty field clears the selection and the status.
      {L"", L"", L""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "typed \"" << step.typed << "\"");
    Type(step.typed);
    EXPECT_EQ(report_->GetFindText(), OVString(step.typed));
    EXPECT_EQ(Selected(), OVString(step.selected));
    EXPECT_EQ(Status(), OVString(step.status));
  }
}

TEST_F(OVReportCtrlFindSearch, NextAndPreviousWrapAroundTheEndsWithANotice) {
  ASSERT_TRUE(report_->ShowFindToolbar(true));
  report_->SetFindText(OVString(L"pie"));
  struct Step {
    int mode;
    const wchar_t* selected;
    const wchar_t* status;
  } steps[] = {
      // Nothing selected: next starts at the first item, previous at the last.
      {OVReportCtrlFind::kFindNext, L"Apple pie", L""},
      {OVReportCtrlFind::kFindNext, L"Cherry pie", L""},
      {OVReportCtrlFind::kFindNext, L"Fig pie", L""},
      {OVReportCtrlFind::kFindNext, L"Apple pie", L"Reached end of list, continued from top"},
      {OVReportCtrlFind::kFindPrevious, L"Fig pie", L"Reached top of list, continued from bottom"},
      {OVReportCtrlFind::kFindPrevious, L"Cherry pie", L""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << "mode " << step.mode << " to " << step.selected);
    EXPECT_FALSE(report_->Find(step.mode));
    EXPECT_EQ(Selected(), OVString(step.selected));
    EXPECT_EQ(report_->GetSelectedCount(false), 1);
    EXPECT_EQ(Status(), OVString(step.status));
  }

  // Previous with nothing selected starts at the last item.
  report_->ClearSelection();
  report_->Find(OVReportCtrlFind::kFindPrevious);
  EXPECT_EQ(Selected(), OVString(L"Fig pie"));
  EXPECT_EQ(Status(), OVString(L""));

  // The last item as the only match: next from it goes round to itself, and says so.
  report_->SetFindText(OVString(L"Honeydew"));
  report_->SelectItem(Item(L"Honeydew"), false, 1, false, 0);
  report_->Find(OVReportCtrlFind::kFindNext);
  EXPECT_EQ(Selected(), OVString(L"Honeydew"));
  EXPECT_EQ(Status(), OVString(L"Reached end of list, continued from top"));
}

TEST_F(OVReportCtrlFindSearch, FindAllSelectsEveryMatchAndCountsThem) {
  ASSERT_TRUE(report_->ShowFindToolbar(true));
  struct Case {
    const wchar_t* text;
    int count;
    const wchar_t* status;
  } cases[] = {
      {L"pie", 3, L"Found 3 matches"},
      {L"Grape", 1, L""},
      {L"Kiwi", 0, L"No matches found"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << test.text);
    // From anywhere: the whole list, whatever was selected.
    report_->SelectItem(Item(L"Elderberry"), false, 1, false, 0);
    report_->SetFindText(OVString(test.text));
    const int searches = report_->searches;
    EXPECT_FALSE(report_->Find(OVReportCtrlFind::kFindAll));
    EXPECT_EQ(report_->searches, searches + 1);
    EXPECT_EQ(report_->GetSelectedCount(false), test.count);
    EXPECT_EQ(Status(), OVString(test.status));
  }
  report_->SetFindText(OVString(L"pie"));
  report_->Find(OVReportCtrlFind::kFindAll);
  for (const wchar_t* text : {L"Apple pie", L"Cherry pie", L"Fig pie"}) {
    EXPECT_TRUE(Item(text)->HasFlag(kOVItemSelected)) << testing::Message() << text;
  }
}

TEST_F(OVReportCtrlFindSearch, HitsInCollapsedBranchesAreFoundAndShown) {
  OVListItem* pies = report_->InsertItem(OVString(L"More"), nullptr, kOVInsertLast, -1, 0);
  OVListItem* pumpkin = report_->InsertItem(OVString(L"Pumpkin pie"), pies, kOVInsertLast, -1, 0);
  report_->UpdateLayout(false);
  ASSERT_FALSE(pies->HasFlag(kOVItemExpanded));
  ASSERT_TRUE(report_->ShowFindToolbar(true));
  report_->SetFindText(OVString(L"Pumpkin"));
  report_->Find(OVReportCtrlFind::kFindNext);
  EXPECT_TRUE(pumpkin->HasFlag(kOVItemSelected));
  // Its branch opened to show it.
  EXPECT_TRUE(pies->HasFlag(kOVItemExpanded));
  report_->UpdateLayout(false);
  EXPECT_TRUE(pumpkin->HasVisibleRect());
}

TEST_F(OVReportCtrlFindSearch, TheTermsAreTheBlankSeparatedWordsOfTheWholeText) {
  struct Case {
    const wchar_t* text;
    std::vector<std::wstring> terms;
  } cases[] = {
      {L"pie", {L"pie"}},
      {L"Apple pie", {L"Apple", L"pie"}},
      {L"Apple  pie", {L"Apple", L"", L"pie"}},
      {L" pie", {L"", L"pie"}},
      {L"pie ", {L"pie"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << test.text);
    report_->SetFindText(OVString(test.text));
    report_->Find(OVReportCtrlFind::kFindAll);
    const OVStringArray& terms = report_->GetSearchTerms();
    ASSERT_EQ(terms.GetCount(), static_cast<int>(test.terms.size()));
    for (int i = 0; i < terms.GetCount(); ++i) EXPECT_EQ(terms[i], OVString(test.terms[i].c_str()));
  }
  // The match is for the whole text: two words that stand apart in an item do not make
  // it a hit.
  report_->SetFindText(OVString(L"Apple pie"));
  report_->Find(OVReportCtrlFind::kFindAll);
  EXPECT_EQ(Selected(), OVString(L"Apple pie"));
  EXPECT_EQ(report_->GetSelectedCount(false), 1);
  report_->SetFindText(OVString(L"Cherry Apple"));
  report_->Find(OVReportCtrlFind::kFindAll);
  EXPECT_EQ(report_->GetSelectedCount(false), 0);
  EXPECT_EQ(report_->GetSearchTerms().GetCount(), 2);

  // An empty text: no terms, nothing selected.
  report_->SetFindText(OVString());
  EXPECT_FALSE(report_->Find(OVReportCtrlFind::kFindAll));
  EXPECT_EQ(report_->GetSearchTerms().GetCount(), 0);
  EXPECT_EQ(report_->GetSelectedCount(false), 0);
}

TEST_F(OVReportCtrlFindToolbar, TheToolbarTakesABandBelowTheRowsWhileOpen) {
  const RECT client = report_->GetClientRect();
  const RECT closedViewport = report_->GetViewportRect(true);
  EXPECT_EQ(report_->GetFindToolbar(), nullptr);

  ASSERT_TRUE(report_->ShowFindToolbar(true));
  OVInPlaceFindToolbar* toolbar = report_->GetFindToolbar();
  ASSERT_NE(toolbar, nullptr);
  EXPECT_TRUE(report_->ContainsChild(OVWndRef(toolbar)));
  const RECT band = toolbar->GetRectInParent();
  const RECT openViewport = report_->GetViewportRect(true);
  const int height = toolbar->GetPreferredSize(OVSizeQuery()).cy;
  EXPECT_EQ(height, std::max(GetTextBoxHeight(1), GetWindowFrameSkinMetric()) + 8);
  EXPECT_EQ(band.bottom, client.bottom);
  EXPECT_EQ(band.bottom - band.top, height);
  EXPECT_EQ(band.left, closedViewport.left);
  EXPECT_EQ(band.right, closedViewport.right);
  // The rows end where the band begins.
  EXPECT_EQ(openViewport.bottom, band.top);
  EXPECT_EQ(openViewport.top, closedViewport.top);

  // Its controls lie inside the band, left to right, the field with its label.
  std::vector<OVWndRef> order = {toolbar->GetCloseButton(), toolbar->GetFindField(), toolbar->GetFindNextButton(),
                                 toolbar->GetFindPreviousButton(), toolbar->GetFindAllButton(),
                                 toolbar->GetStatusText()};
  int left = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(order[i].IsSet());
    const RECT rect = order[i].Get()->GetRectInParent();
    EXPECT_GE(rect.left, left);
    EXPECT_GE(rect.top, OVInPlaceFindToolbar::kInset);
    EXPECT_LE(rect.bottom, band.bottom - band.top - OVInPlaceFindToolbar::kInset);
    EXPECT_LT(rect.left, rect.right);
    left = rect.right;
  }
  EXPECT_EQ(ovuitest::StandIn(toolbar->GetCloseButton())->text, OVString(L"Close"));
  EXPECT_EQ(ovuitest::StandIn(toolbar->GetFindNextButton())->text, OVString(L"Find Next (F3)"));
  OVWndRef label = toolbar->GetDependent(toolbar->GetFindField(), 0);
  ASSERT_TRUE(label.IsSet());
  EXPECT_EQ(ovuitest::StandIn(label)->text, OVString(L"Find:"));
  EXPECT_LT(label.Get()->GetRectInParent().right, toolbar->GetFindField().Get()->GetRectInParent().left);
  // The field took the keyboard focus.
  EXPECT_EQ(OVWnd::GetFocusWindow().Get(), toolbar->GetFindField().Get());

  // Closed: the whole height is the rows' again, and the toolbar is no child.
  ASSERT_TRUE(report_->ShowFindToolbar(false));
  EXPECT_FALSE(report_->IsFindToolbarOpen());
  EXPECT_FALSE(report_->ContainsChild(OVWndRef(toolbar)));
  EXPECT_EQ(report_->GetViewportRect(true).bottom, closedViewport.bottom);
  // The focus the field had went to the list.
  EXPECT_EQ(OVWnd::GetFocusWindow().Get(), static_cast<OVWnd*>(report_));

  // Opened again: the same toolbar, with the text typed before.
  report_->SetFindText(OVString(L"pie"));
  ASSERT_TRUE(report_->ShowFindToolbar(true));
  EXPECT_EQ(report_->GetFindToolbar(), toolbar);
  EXPECT_EQ(report_->GetViewportRect(true).bottom, openViewport.bottom);
  // Asked to show while it is open, it finds the next match.
  report_->ClearSelection();
  report_->ShowFindToolbar(true);
  EXPECT_EQ(Selected(), OVString(L"Apple pie"));
  report_->ShowFindToolbar(true);
  EXPECT_EQ(Selected(), OVString(L"Cherry pie"));
}

TEST_F(OVReportCtrlFindToolbar, TheToolbarsButtonsSearchAndClose) {
  ASSERT_TRUE(report_->ShowFindToolbar(true));
  OVInPlaceFindToolbar* toolbar = report_->GetFindToolbar();
  ASSERT_NE(toolbar, nullptr);
  // Painted, so that the controls are where a click finds them.
  ::UpdateWindow(host_.GetHwnd());
  Type(L"pie");
  EXPECT_EQ(Selected(), OVString(L"Apple pie"));

  ClickOn(toolbar->GetFindNextButton());
  EXPECT_EQ(Selected(), OVString(L"Cherry pie"));
  ClickOn(toolbar->GetFindPreviousButton());
  EXPECT_EQ(Selected(), OVString(L"Apple pie"));
  ClickOn(toolbar->GetFindAllButton());
  EXPECT_EQ(report_->GetSelectedCount(false), 3);
  EXPECT_EQ(Status(), OVString(L"Found 3 matches"));

  // Keys typed while the field has the focus are the field's, not the list's
  // type-ahead.
  toolbar->GetFindField().Get()->SetFocus();
  ASSERT_EQ(OVWnd::GetFocusWindow().Get(), toolbar->GetFindField().Get());
  ::PostMessageW(host_.GetHwnd(), WM_CHAR, L'g', 0);
  ovuitest::PumpMessages();
  EXPECT_EQ(report_->GetSelectedCount(false), 3);

  // Close: the release that closed the toolbar clicks no row that now lies under it,
  // even where a click on empty space would clear the selection.
  report_->SetDeselectByClick(true);
  ClickOn(toolbar->GetCloseButton());
  EXPECT_FALSE(report_->IsFindToolbarOpen());
  EXPECT_FALSE(report_->ContainsChild(OVWndRef(toolbar)));
  EXPECT_EQ(report_->GetSelectedCount(false), 3);
}

TEST_F(OVReportCtrlFindToolbar, Screenshot_AListWithTheFindToolbarOpen) {
  ASSERT_TRUE(report_->ShowFindToolbar(true));
  Type(L"pie");
  report_->Find(OVReportCtrlFind::kFindAll);
  ::UpdateWindow(host_.GetHwnd());
  ovuitest::PumpMessages();
  EXPECT_EQ(Status(), OVString(L"Found 3 matches"));
  std::wstring path = ovtest::SaveWindowScreenshot(host_.GetHwnd(), L"report_find_toolbar.png");
  EXPECT_FALSE(path.empty());
}

}  // namespace
