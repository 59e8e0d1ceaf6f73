// The wizard under the virtual display with the real controls: page changes driven by
// posted clicks and messages, pages passed and refusing, the buttons' captions and
// states, the ends of the run, and the setup wizard's question before it closes.

#include "installer/wizard/OVWizardWnd.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupTestSupport.h"
#include "installer/wizard/CSetupPage.h"
#include "installer/wizard/CSetupWizard.h"
#include "testing/OVScreenshot.h"
#include "testing/OVTestSupport.h"
#include "ui/controls/buttons/OVButton.h"
#include "ui/controls/factory/OVControlsSetup.h"
#include "ui/framework/dialogs/OVControlContainer.h"
#include "ui/framework/dialogs/OVDialogTestSupport.h"

namespace {

using Log = std::vector<std::wstring>;

// A page whose answers a test chooses; every call the wizard makes is logged.
class TestPage : public CSetupPage {
 public:
  TestPage(OVWizardWnd* wizard, const wchar_t* name, Log* log)
      : CSetupPage(wizard, OVString(name), OVString(L"About ") + name), name_(name), log_(log) {}

  bool CanSkip() override { return skip; }
  void Prepare() override { Record(L"prepare"); }
  bool Apply() override {
    Record(L"apply");
    return applies;
  }
  void Initialize() override {
    CSetupPage::Initialize();
    label_ = CreateLabel(OVString(L"The page ") + name_.c_str());
  }
  void OnLayout(OVRect* layout) override {
    CSetupPage::OnLayout(layout);
    if (label_.IsSet()) PlaceChildTopDefault(label_, layout);
  }
  bool OnHidden() override {
    Record(L"hidden");
    return true;
  }
  bool OnLeaveBack() override {
    Record(L"leave back");
    return leavesBack;
  }
  void OnCancel() override { Record(L"cancel"); }
  bool IsRemovedWhenLeft() override { return removedWhenLeft; }

  bool skip = false;
  bool applies = true;
  bool leavesBack = true;
  bool removedWhenLeft = false;

 private:
  void Record(const wchar_t* what) { log_->push_back(std::wstring(what) + L" " + name_); }

  std::wstring name_;
  Log* log_;
  OVWndRef label_;
};

// A setup wizard with test pages; steps run one after the other inside the modal run,
// each once the messages the one before posted have been handled.
class TestWizard : public CSetupWizard {
 public:
  explicit TestWizard(CSetupOptions& options) : CSetupWizard(options, false) {}

  TestPage* Add(const wchar_t* name) {
    pages.push_back(std::make_unique<TestPage>(this, name, &log));
    AddPage(pages.back().get(), false);
    return pages.back().get();
  }
  // Runs the steps without showing the wizard (a shown window with a caption costs two
  // seconds under the virtual display when it goes); the modal result.
  int RunUnshown(const ovuitest::OwnerWindow& owner) {
    if (!CreatePopup(owner.Ref(), 0, 0, false, false)) return -100;
    Relayout(true);
    return RunModalLoop();
  }
  // The first step runs once the modal run has started.
  void Initialize() override {
    CSetupWizard::Initialize();
    PostNextStep();
  }
  void PostNextStep() { ::PostMessageW(GetHwnd(), OVMessageWnd::kPrivateMessage, 0, 0); }
  LRESULT OnPrivateMessage(WPARAM, LPARAM) override {
    if (step_ < steps.size()) {
      const size_t index = step_++;
      steps[index](*this);
      if (GetHwnd() != nullptr) PostNextStep();
    }
    return 0;
  }

  // The heading of the page shown.
  std::wstring Heading() const { return GetHeading().GetText(); }
  std::wstring NextText() { return GetNextButton()->GetText().GetText(); }
  bool BackEnabled() { return GetBackButton()->IsEnabled(false); }
  // Posts a click on a button of the bar.
  void Click(const OVWndRef& button) { ovuitest::PostClick(GetButtonBar().Get(), button); }

  std::vector<std::unique_ptr<TestPage>> pages;
  std::vector<std::function<void(TestWizard&)>> steps;
  Log log;

 private:
  size_t step_ = 0;
};

class WizardTest : public ovsetuptest::SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    ovui::ConnectControls();
  }

  CSetupOptions options;
  ovuitest::OwnerWindow owner{RECT{100, 100, 800, 600}};
};

using OVWizardWndPages = WizardTest;

TEST_F(OVWizardWndPages, NextPassesSkippedPagesAndFinishesPastTheLast) {
  TestWizard wizard(options);
  wizard.Add(L"A");
  TestPage* b = wizard.Add(L"B");
  TestPage* c = wizard.Add(L"C");
  wizard.Add(L"D");
  b->skip = true;  // passes itself: its Apply works
  c->skip = true;
  c->applies = false;  // its Apply fails: it shows, and the express run ends
  options.express = true;
  std::vector<std::wstring> seen;
  wizard.steps = {
      [&](TestWizard& w) {
        seen.push_back(w.Heading() + L" " + w.NextText());
        w.log.push_back(L"--");
        ::PostMessageW(w.GetHwnd(), OVWizardWnd::kNextMessage, 0, 0);
      },
      [&](TestWizard& w) {
        seen.push_back(w.Heading() + L" " + w.NextText());
        EXPECT_FALSE(options.express);
        EXPECT_EQ(w.GetDescription(), OVString(L"About C"));
        w.log.push_back(L"--");
        // Leaving with Next takes its choices over, which fail again: it stays.
        ::PostMessageW(w.GetHwnd(), OVWizardWnd::kNextMessage, 0, 0);
      },
      [&](TestWizard& w) {
        seen.push_back(w.Heading());
        w.pages[2]->applies = true;
        w.Next(true);
      },
      [&](TestWizard& w) {
        seen.push_back(w.Heading() + L" " + w.NextText());
        w.log.push_back(L"--");
        w.Next(false);
      },
  };
  EXPECT_EQ(wizard.RunUnshown(owner), 1);
  EXPECT_EQ(ovsetuptest::JoinLines(seen), L"A Next >, C Next >, C, D Finish");
  EXPECT_EQ(
      ovsetuptest::JoinLines(wizard.log),
      L"prepare A, --, apply A, hidden A, prepare B, apply B, prepare C, apply C, --, apply C, apply C, hidden C, "
      L"prepare D, --, apply D, hidden D");
  EXPECT_EQ(wizard.GetHwnd(), nullptr);
  EXPECT_EQ(wizard.GetPageCount(), 0);  // the list is emptied with the window
}

TEST_F(OVWizardWndPages, ButtonsWaitAfterAPageChangeAndFollowThePage) {
  // The clicks "too soon" must reach the wizard within 300 ms of the page change. On a
  // busy machine the run may stall longer than that between the change and a click; the
  // test's own clock, started before the change, tells such a run, which judges nothing
  // and is done again.
  for (int attempt = 0;; ++attempt) {
    ASSERT_LT(attempt, 8) << "the machine was too busy to click within 300 ms of a page change in every try";
    SCOPED_TRACE(attempt);
    TestWizard wizard(options);
    wizard.Add(L"A");
    wizard.Add(L"B");
    std::vector<std::wstring> seen;
    auto note = [&](TestWizard& w) {
      seen.push_back(w.Heading() + (w.BackEnabled() ? L" back" : L" no back"));
    };
    DWORD beforeChange = 0;
    DWORD afterSoonClicks = 0;
    wizard.steps = {
        [&](TestWizard& w) {
          note(w);
          ::Sleep(OVWizardWnd::kButtonGuardMs + 50);
          // Two clicks on Next, the second within 300 ms of the change: one page only.
          beforeChange = ::GetTickCount();
          w.Click(w.GetNextButton());
          w.Click(w.GetNextButton());
        },
        [&](TestWizard& w) {
          note(w);
          w.Click(w.GetBackButton());  // too soon
        },
        [&](TestWizard& w) {
          afterSoonClicks = ::GetTickCount();
          note(w);
          ::Sleep(OVWizardWnd::kButtonGuardMs + 50);
          w.Click(w.GetBackButton());
        },
        [&](TestWizard& w) {
          note(w);
          ::Sleep(OVWizardWnd::kButtonGuardMs + 50);
          w.Click(w.GetBackButton());  // disabled on the first page
        },
        [&](TestWizard& w) {
          note(w);
          w.Click(w.GetCancelButton());
        },
    };
    const int messagesBefore = MessageCount();
    const int result = wizard.RunUnshown(owner);
    if (afterSoonClicks - beforeChange >= static_cast<DWORD>(OVWizardWnd::kButtonGuardMs)) continue;
    EXPECT_EQ(result, 2);
    EXPECT_EQ(ovsetuptest::JoinLines(seen), L"A no back, B back, B back, A no back, A no back");
    // Cancel tells the page shown; it asks nothing (no message box).
    EXPECT_EQ(wizard.log.back(), L"hidden A");
    EXPECT_EQ(wizard.log[wizard.log.size() - 2], L"cancel A");
    EXPECT_EQ(MessageCount(), messagesBefore);
    break;
  }
}

TEST_F(OVWizardWndPages, ASinglePageHasNoBackButtonAndFinishes) {
  TestWizard wizard(options);
  wizard.Add(L"Only");
  bool backVisible = true;
  std::wstring next;
  RECT nextRect{};
  wizard.steps = {[&](TestWizard& w) {
    backVisible = w.GetButtonBar()->IsButtonVisible(w.GetBackButton()) && w.GetBackButton()->IsVisible(false);
    next = w.NextText();
    nextRect = w.GetNextButton()->GetRectInParent();
    ::Sleep(OVWizardWnd::kButtonGuardMs + 50);
    w.Click(w.GetNextButton());
  }};
  EXPECT_EQ(wizard.RunUnshown(owner), 1);
  EXPECT_FALSE(backVisible);
  EXPECT_EQ(next, L"Finish");
  EXPECT_GT(nextRect.right - nextRect.left, 0);
}

TEST_F(OVWizardWndPages, ARemovedPageIsGoneAndBackSkipsIt) {
  TestWizard wizard(options);
  wizard.Add(L"A");
  wizard.Add(L"B")->removedWhenLeft = true;
  wizard.Add(L"C");
  std::vector<std::wstring> seen;
  wizard.steps = {
      [&](TestWizard& w) { w.Next(false); },
      [&](TestWizard& w) {
        seen.push_back(w.Heading());
        w.Next(false);
      },
      [&](TestWizard& w) {
        seen.push_back(w.Heading() + L" " + std::to_wstring(w.GetPageCount()) + L" pages at " +
                       std::to_wstring(w.GetCurrentIndex()));
        ::PostMessageW(w.GetHwnd(), OVWizardWnd::kBackMessage, 0, 0);
      },
      [&](TestWizard& w) {
        seen.push_back(w.Heading());
        w.Cancel();
      },
  };
  EXPECT_EQ(wizard.RunUnshown(owner), 2);
  EXPECT_EQ(ovsetuptest::JoinLines(seen), L"B, C 2 pages at 1, A");
}

TEST_F(OVWizardWndPages, APageThatRefusesKeepsTheWizardAndBackPastPassedPagesStays) {
  TestWizard wizard(options);
  wizard.Add(L"A")->skip = true;
  wizard.Add(L"B");
  std::vector<std::wstring> seen;
  wizard.steps = {
      [&](TestWizard& w) {
        // A passed itself; B refuses to go back first.
        seen.push_back(w.Heading());
        w.pages[1]->leavesBack = false;
        EXPECT_FALSE(w.GoToPage(0, true));
        seen.push_back(w.Heading());
        // Back from B finds only a passed page: the wizard stays on B, which shows.
        w.pages[1]->leavesBack = true;
        EXPECT_FALSE(w.GoToPage(0, true));
        seen.push_back(w.Heading() + L" at " + std::to_wstring(w.GetCurrentIndex()) +
                       (w.ContainsChild(OVWndRef(w.pages[1].get())) ? L" shown" : L" gone"));
        w.Cancel();
      },
  };
  EXPECT_EQ(wizard.RunUnshown(owner), 2);
  EXPECT_EQ(ovsetuptest::JoinLines(seen), L"B, B, B at 1 shown");
}

TEST_F(OVWizardWndPages, ButtonBarIdsComeFromABlockTheWizardNeverHandsOut) {
  TestWizard wizard(options);
  wizard.Add(L"A");
  wizard.steps = {[&](TestWizard& w) {
    const int back = w.GetBackButton()->GetDlgCtrlID();
    const int cancel = w.GetCancelButton()->GetDlgCtrlID();
    EXPECT_EQ(cancel, back + 2);
    EXPECT_GE(w.AllocateControlId(), back + OVWizardButtonBar::kReservedIds);
    w.Cancel();
  }};
  EXPECT_EQ(wizard.RunUnshown(owner), 2);
}

using CSetupWizardClose = WizardTest;

TEST_F(CSetupWizardClose, ClosingAsksBeforeInstallingAndRefusesFromThenOn) {
  struct Case {
    const char* name;
    int page;                 // the page shown when the close is asked for
    UINT message;             // how it is asked for
    WPARAM wParam;
    const wchar_t* answer;    // of the question; nullptr: none queued
    int expected;             // the run's result (-5: still open, cancelled after)
    const wchar_t* caption;   // of the box shown
  } cases[] = {
      {"title bar, No", 1, WM_SYSCOMMAND, SC_CLOSE, L"7", -5, L"Confirm Cancellation"},
      {"title bar, Yes", 3, WM_SYSCOMMAND, SC_CLOSE, L"6", 2, L"Confirm Cancellation"},
      {"IDCANCEL, Yes", 0, WM_COMMAND, IDCANCEL, L"6", 2, L"Confirm Cancellation"},
      {"Escape, No", 2, WM_KEYDOWN, VK_ESCAPE, L"7", -5, L"Confirm Cancellation"},
      {"Installing, title bar", 4, WM_SYSCOMMAND, SC_CLOSE, nullptr, -5, L"Cancel Unavailable"},
      {"Complete, Escape", 6, WM_KEYDOWN, VK_ESCAPE, nullptr, -5, L"Cancel Unavailable"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const int before = MessageCount();
    TestWizard wizard(options);
    for (const wchar_t* name : {L"0", L"1", L"2", L"3", L"4", L"5", L"6"}) wizard.Add(name);
    if (test.answer != nullptr) QueueAnswer(test.answer);
    bool stillOpen = false;
    wizard.steps = {
        [&](TestWizard& w) { w.GoToPage(test.page, true); },
        [&](TestWizard& w) { ::PostMessageW(w.GetHwnd(), test.message, test.wParam, 0); },
        [](TestWizard&) {},  // Escape asks through a message of its own
        [&](TestWizard& w) {
          stillOpen = true;
          EXPECT_EQ(w.GetCurrentIndex(), test.page);
          w.EndModal(-5, false);
        },
    };
    const int result = wizard.RunUnshown(owner);
    EXPECT_EQ(result, test.expected);
    EXPECT_EQ(stillOpen, test.expected == -5);
    ASSERT_EQ(MessageCount(), before + 1);
    std::wstring caption;
    const std::wstring text = MessageText(before, &caption);
    EXPECT_EQ(caption, test.caption);
    if (test.page >= CSetupWizard::kInstallingPageIndex) {
      EXPECT_NE(text.find(L"installation can no longer be canceled"), std::wstring::npos) << ovmodtest::Narrow(text);
    } else {
      EXPECT_NE(text.find(L"Are you sure you want to cancel"), std::wstring::npos) << ovmodtest::Narrow(text);
    }
  }
}

using CSetupWizardWindow = WizardTest;

TEST_F(CSetupWizardWindow, ShownWithHeaderButtonsAndTitle) {
  TestWizard wizard(options);
  wizard.Add(L"Welcome");
  wizard.Add(L"Destination");
  std::wstring title;
  RECT client{};
  RECT header{};
  RECT bar{};
  RECT page{};
  std::wstring headerText;
  std::wstring shot;
  wizard.steps = {
      [&](TestWizard& w) { w.GoToPage(1, true); },
      [&](TestWizard& w) {
        ovtest::PumpUntil([] { return false; }, 500);
        ::RedrawWindow(w.GetHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ovtest::PumpMessages();
        shot = ovtest::SaveWindowScreenshot(w.GetHwnd(), L"setup_wizard.png");
        wchar_t text[128] = {};
        ::GetWindowTextW(w.GetHwnd(), text, 128);
        title = text;
        client = w.GetClientRect();
        header = w.GetHeader()->GetRectInParent();
        headerText = w.GetHeader()->GetText().GetText();
        bar = w.GetButtonBar()->GetRectInParent();
        page = w.pages[1]->GetRectInParent();
        w.Click(w.GetCancelButton());
      },
  };
  // As start-up runs it: no owner.
  ASSERT_TRUE(wizard.CreatePopup(OVWndRef(), 0, 0, true, true));
  EXPECT_EQ(wizard.RunModalLoop(), 2);
  EXPECT_FALSE(shot.empty());
  EXPECT_NE(title.find(L" - Setupwright"), std::wstring::npos);
  EXPECT_EQ(headerText, L"<b>Destination</b>\r\n\tAbout Destination");
  // The page area is at least 500 x 300, between the header and the buttons.
  EXPECT_GE(page.right - page.left, OVWizardWnd::kPageWidth);
  EXPECT_GE(page.bottom - page.top, OVWizardWnd::kPageHeight);
  EXPECT_EQ(header.bottom - header.top, OVWizardWnd::kHeaderHeight);
  EXPECT_LE(header.bottom, page.top);
  EXPECT_LE(page.bottom, bar.top);
  EXPECT_LE(bar.bottom, client.bottom);
}

}  // namespace
