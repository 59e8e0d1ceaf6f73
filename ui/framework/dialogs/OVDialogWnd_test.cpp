// Dialogs under the virtual display, with stand-ins for the buttons: the results of the
// modal run driven by posted keys, clicks and messages, done mode, button captions, the
// button layout by width and by the screen's text size, and the band control.

#include "ui/framework/dialogs/OVDialogWnd.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "testing/OVTestStrings.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/composite/OVStandInControls.h"
#include "ui/framework/dialogs/OVDialogTestSupport.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/layout/OVRectMath.h"
#include "ui/framework/layout/OVRectTestSupport.h"

namespace {

using ovuitest::OwnerWindow;
using ovuitest::StandIn;
using ovuitest::TestDialog;

// The window of a factory result (the typed references name classes of a higher layer).
OVWnd* Win(const OVWndRef& reference) { return reference.Get(); }

using ovuitest::Text;

class OVDialogWndTest : public ovuitest::ModulesTest {
 protected:
  ovuitest::ScopedStandInMakers makers;
  OwnerWindow owner{RECT{100, 100, 800, 600}};
};

using OVDialogWndModal = OVDialogWndTest;
using OVDialogWndButtons = OVDialogWndTest;

// How a case ends its dialog. Only kPost uses the message and its wParam; the click values ignore
// both.
enum Drive { kPost, kClickOK, kClickCancel };

// Posts what a case drives the dialog with: a message, or a click on OK or Cancel.
void DriveDialog(TestDialog& dialog, Drive drive, UINT message, WPARAM wParam) {
  // A click is aimed at the centre of the button's current box, so the dialog has to be laid out
  // before this runs. The button must exist too: done mode has no Cancel button, so the done cases
  // click only OK.
  switch (drive) {
    case kPost:
      ::PostMessageW(dialog.GetHwnd(), message, wParam, 0);
      break;
    case kClickOK:
      ovuitest::PostClick(&dialog, dialog.GetOKButton());
      break;
    case kClickCancel:
      ovuitest::PostClick(&dialog, dialog.GetCancelButton());
      break;
  }
}

// The modal run of a dialog that is created, laid out and never shown: under the
// virtual display a shown window with a caption costs two seconds when it goes.
int RunUnshown(TestDialog& dialog, const OwnerWindow& owner) {
  // The value -100 lies outside the results the cases expect, so a failed creation cannot pass for
  // a finished run.
  if (!dialog.CreatePopup(owner.Ref(), 360, 200, false, false)) return -100;
  // Nothing else lays this dialog out, as it is never shown, and the clicks need the buttons'
  // boxes.
  dialog.Relayout(true);
  // Posted before the loop starts, the message waits in the queue, so onPrivate runs inside the
  // modal run.
  dialog.PostPrivate();
  return dialog.RunModalLoop();
}

// Checks each way to end a dialog against its result. In done mode the close button changes from 2
// to 1, while Escape still gives 2, because OnEscapeKey calls OnCancel without looking at the
// mode. The plain end message carries its result in wParam, hence the 5.
TEST_F(OVDialogWndModal, ResultsFollowKeysClicksAndMessages) {
  struct Case {
    const char* name;
    bool done;
    Drive drive;
    UINT message;
    WPARAM wParam;
    int expected;
  } cases[] = {
      {"Enter", false, kPost, WM_KEYDOWN, VK_RETURN, 1},
      {"Escape", false, kPost, WM_KEYDOWN, VK_ESCAPE, 2},
      {"close button", false, kPost, WM_SYSCOMMAND, SC_CLOSE, 2},
      {"OK clicked", false, kClickOK, 0, 0, 1},
      {"Cancel clicked", false, kClickCancel, 0, 0, 2},
      {"OK message", false, kPost, OVDialogWnd::kEndOKMessage, 0, 1},
      {"Cancel message", false, kPost, OVDialogWnd::kEndCancelMessage, 0, 2},
      {"end message", false, kPost, OVPopupWnd::kEndModalMessage, 5, 5},
      {"done: Enter", true, kPost, WM_KEYDOWN, VK_RETURN, 1},
      {"done: close button", true, kPost, WM_SYSCOMMAND, SC_CLOSE, 1},
      {"done: Escape", true, kPost, WM_KEYDOWN, VK_ESCAPE, 2},
      {"done: Done clicked", true, kClickOK, 0, 0, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TestDialog dialog;
    dialog.SetDoneMode(test.done);
    // The case's input is posted from inside the run, so the modal loop itself has to deliver it.
    dialog.onPrivate = [&](TestDialog& self) { DriveDialog(self, test.drive, test.message, test.wParam); };
    EXPECT_EQ(RunUnshown(dialog, owner), test.expected);
    // A finished run must have destroyed the window and given the owner back its input.
    EXPECT_EQ(dialog.GetHwnd(), nullptr);
    EXPECT_TRUE(::IsWindowEnabled(owner.Get()));
  }
}

TEST_F(OVDialogWndModal, DoModalShowsTheDialogAndEndsWithItsButtons) {
  struct Case {
    const char* name;
    Drive drive;
    UINT message;
    WPARAM wParam;
    int expected;
  } cases[] = {
      {"Enter", kPost, WM_KEYDOWN, VK_RETURN, 1},
      {"Cancel clicked", kClickCancel, 0, 0, 2},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TestDialog dialog;
    // Both flags start at the value the test rejects, so it also fails if the hook never runs.
    bool shown = false;
    bool ownerEnabled = true;
    // DoModal creates and runs the dialog in one call, which leaves the test no moment in between.
    // The message is therefore posted during creation and handled once the loop runs.
    dialog.onCreated = [](TestDialog& self) { self.PostPrivate(); };
    dialog.onPrivate = [&](TestDialog& self) {
      // The state is recorded here because it can only be seen during the run: by the time DoModal
      // returns, the window is gone and the owner is enabled again.
      shown = ::IsWindowVisible(self.GetHwnd()) != FALSE;
      ownerEnabled = ::IsWindowEnabled(owner.Get()) != FALSE;
      DriveDialog(self, test.drive, test.message, test.wParam);
    };
    EXPECT_EQ(dialog.DoModal(owner.Ref(), 360, 200), test.expected);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_EQ(dialog.GetHwnd(), nullptr);
    EXPECT_TRUE(::IsWindowEnabled(owner.Get()));
  }
}

TEST_F(OVDialogWndModal, TheOtherButtonsRunTheirHandlersAndKeepTheDialogOpen) {
  TestDialog dialog;
  dialog.apply = true;
  dialog.help = true;
  dialog.left = true;
  // Counts the private messages: the first posts the clicks, the second ends the run.
  int step = 0;
  dialog.onPrivate = [&](TestDialog& self) {
    // The clicks first; the run ends once they were handled.
    if (step++ == 0) {
      ovuitest::PostClick(&self, self.GetApplyButton());
      ovuitest::PostClick(&self, self.GetHelpButton());
      ovuitest::PostClick(&self, self.GetLeftButton());
      // Posted messages are handled in the order they were posted, so this one comes after the
      // three clicks.
      self.PostPrivate();
    } else {
      // The result 9 is neither OK's 1 nor Cancel's 2, so it shows that this call, and not one of
      // the buttons, ended the run.
      self.EndModal(9, false);
    }
  };
  EXPECT_EQ(RunUnshown(dialog, owner), 9);
  EXPECT_EQ(dialog.applied, 1);
  EXPECT_EQ(dialog.helped, 1);
  EXPECT_EQ(dialog.leftClicks, 1);
}

// With post, EndCancel only queues a message, which is what makes the call possible from the
// worker. OnCancel then runs in WindowProc on the thread that owns the dialog. Nothing else ends
// this run, so it cannot finish before the worker has posted.
TEST_F(OVDialogWndModal, CancelPostedFromAWorkerEndsTheRunOnTheUiThread) {
  TestDialog dialog;
  std::thread worker;
  dialog.onPrivate = [&](TestDialog& self) {
    worker = std::thread([&self] { self.EndCancel(true); });
  };
  EXPECT_EQ(RunUnshown(dialog, owner), 2);
  // A std::thread that is still joinable when destroyed terminates the program. The join also
  // keeps the dialog, which the worker holds by reference, alive until the worker is done.
  worker.join();
}

// A dialog that ends itself while it is being created (one that finds nothing to ask)
// fails its creation and is torn down: its buttons go, and it can be made again as new.
TEST_F(OVDialogWndModal, ADialogEndedInsideItsOwnCreationIsTornDownAndMadeAgainAsNew) {
  // A normally created dialog supplies the child count to compare with, so the test does not
  // depend on a fixed number of standard children.
  TestDialog fresh;
  ASSERT_TRUE(fresh.CreatePopup(owner.Ref(), 360, 200, false, false));
  const int standard = fresh.GetChildCount();
  fresh.Destroy();

  TestDialog dialog;
  // The hook runs at the end of Initialize, when the buttons already exist, so the teardown has a
  // full set to remove.
  dialog.onCreated = [](TestDialog& self) { self.EndModal(1, false); };
  EXPECT_FALSE(dialog.CreatePopup(owner.Ref(), 360, 200, false, false));
  EXPECT_EQ(dialog.GetHwnd(), nullptr);
  EXPECT_NE(dialog.GetState(), kOVWndCreated);
  EXPECT_EQ(dialog.GetChildCount(), 0);
  // The references have to be emptied along with the child list, or the next creation would start
  // with stale buttons.
  EXPECT_FALSE(dialog.GetOKButton().IsSet());
  EXPECT_TRUE(::IsWindowEnabled(owner.Get()));

  // Without the hook the second creation runs through, and the same child count as the fresh
  // dialog shows that nothing was left over or made twice.
  dialog.onCreated = nullptr;
  ASSERT_TRUE(dialog.CreatePopup(owner.Ref(), 360, 200, false, false));
  EXPECT_EQ(dialog.GetChildCount(), standard);
  EXPECT_EQ(dialog.GetState(), kOVWndCreated);
  dialog.Destroy();
}

// Help is asked for while Apply and the left button are not, so each case sees both an optional
// button that is made and two that are left out.
TEST_F(OVDialogWndButtons, ButtonsGetTheirIdsCaptionsAndTheFocus) {
  struct Case {
    const char* name;
    bool done;
    const wchar_t* ok;
    const wchar_t* cancel;  // null: no Cancel button
  } cases[] = {
      {"standard", false, L"OK", L"Cancel"},
      {"done mode", true, L"Done", nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TestDialog dialog;
    dialog.SetDoneMode(test.done);
    dialog.help = true;
    ASSERT_TRUE(dialog.CreatePopup(owner.Ref(), 400, 200, false, false));
    dialog.Relayout(true);
    ASSERT_TRUE(dialog.GetOKButton().IsSet());
    EXPECT_EQ(ovtest::Wide(Win(dialog.GetOKButton())->GetText()), test.ok);
    EXPECT_EQ(Win(dialog.GetOKButton())->GetDlgCtrlID(), IDOK);
    EXPECT_TRUE(Win(dialog.GetOKButton())->HasFocus(false));
    // Done mode must leave the Cancel reference empty; hiding the button would not be enough.
    EXPECT_EQ(dialog.GetCancelButton().IsSet(), test.cancel != nullptr);
    if (test.cancel != nullptr) {
      EXPECT_EQ(ovtest::Wide(Win(dialog.GetCancelButton())->GetText()), test.cancel);
      EXPECT_EQ(Win(dialog.GetCancelButton())->GetDlgCtrlID(), IDCANCEL);
    }
    EXPECT_EQ(ovtest::Wide(Win(dialog.GetHelpButton())->GetText()), L"Help");
    EXPECT_FALSE(dialog.GetApplyButton().IsSet());
    EXPECT_FALSE(dialog.GetLeftButton().IsSet());
    EXPECT_TRUE(dialog.GetSeparator().IsSet());
    dialog.Destroy();
  }
}

// Covers both paths of SetButtonText. Before creation there is no button to refresh and the text
// stays in the map until Initialize reads it; afterwards the existing button changes at once.
TEST_F(OVDialogWndButtons, ButtonTextsSetBeforeTheWindowWaitForTheButtons) {
  TestDialog dialog;
  dialog.SetButtonText(OVDialogWnd::kCancelButton, OVString(L"Discard"));
  ASSERT_TRUE(dialog.CreatePopup(owner.Ref(), 400, 200, false, false));
  dialog.Relayout(true);
  EXPECT_EQ(ovtest::Wide(Win(dialog.GetCancelButton())->GetText()), L"Discard");
  // A stored text for one id leaves the other buttons on their standard captions.
  EXPECT_EQ(ovtest::Wide(Win(dialog.GetOKButton())->GetText()), L"OK");
  dialog.SetButtonText(OVDialogWnd::kOKButton, OVString(L"Save"));
  EXPECT_EQ(ovtest::Wide(Win(dialog.GetOKButton())->GetText()), L"Save");
  // The map's own set leaves an existing text alone unless told to replace it.
  OVDialogButtonMap map;
  // The first set stores "a" because the id is new, the second is refused and "a" stays, and the
  // third replaces it with "c".
  EXPECT_TRUE(map.Set(1, OVString(L"a"), false));
  EXPECT_FALSE(map.Set(1, OVString(L"b"), false));
  EXPECT_TRUE(map.Set(1, OVString(L"c"), true));
  OVString text;
  EXPECT_TRUE(map.Lookup(1, text));
  EXPECT_EQ(ovtest::Wide(text), L"c");
  dialog.Destroy();
}

// Where the layout puts the buttons in a client area: one gap unit inside the edges, a
// band of the tallest button at the bottom, boxes of the widest button one gap unit
// apart from the right, the 2 px separator one gap unit above the band.
struct ButtonBoxes {
  RECT ok, cancel, apply, help, left, separator;
};

// Computes the boxes with plain arithmetic instead of the layout classes, so the tests compare two
// independent results. Boxes of buttons that are not asked for stay zero.
ButtonBoxes ExpectedBoxes(const RECT& client, SIZE button, int leftWidth, bool cancel, bool apply, bool help,
                          bool left) {
  ButtonBoxes boxes{};
  int bottom = client.bottom - 8;
  int top = bottom - button.cy;
  int right = client.right - 8;
  // Each call takes one box at the right end and moves the edge left by the button and a gap, so
  // the calls below must follow the order from right to left. With a 520 px client area and 75 px
  // buttons, Help gets 437 to 512, Apply 354 to 429, Cancel 271 to 346 and OK 188 to 263.
  auto next = [&](RECT& box) {
    box = RECT{right - button.cx, top, right, bottom};
    right -= button.cx + 8;
  };
  if (help) next(boxes.help);
  if (apply) next(boxes.apply);
  if (cancel) next(boxes.cancel);
  // The left button has its own width and does not move the shared right edge.
  if (left) boxes.left = RECT{client.left + 8, top, client.left + 8 + leftWidth, bottom};
  next(boxes.ok);
  boxes.separator = RECT{client.left + 8, top - 8 - 2, client.right - 8, top - 8};
  return boxes;
}

// In the Help case the long caption sets the common width: 15 characters at 7 px plus 20 px of
// padding make 125 px, and OK and Cancel become as wide. The short captions stay at the 75 px
// minimum.
TEST_F(OVDialogWndButtons, ButtonLayoutFollowsTheWidestCaption) {
  ovuitest::ScopedFakeMeasurer fake;  // 7 px a character, 15 px a line
  struct Case {
    const char* name;
    bool done, apply, help, left;
    const wchar_t* helpText;
    int clientWidth;
  } cases[] = {
      {"OK and Cancel", false, false, false, false, nullptr, 400},
      {"with Help: all as wide as the widest", false, false, true, false, L"Show the manual", 400},
      {"every button", false, true, true, true, nullptr, 520},
      {"done mode: Done alone", true, false, false, false, nullptr, 300},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TestDialog dialog;
    dialog.SetDoneMode(test.done);
    dialog.apply = test.apply;
    dialog.help = test.help;
    dialog.left = test.left;
    if (test.helpText != nullptr) dialog.SetButtonText(OVDialogWnd::kHelpButton, OVString(test.helpText));
    // The text is stored in all the cases but shows only where the left button is made. Its 9
    // characters give 63 + 20 = 83 px, which differs from the common 75.
    dialog.SetButtonText(OVDialogWnd::kLeftButton, OVString(L"Reset all"));
    ASSERT_TRUE(dialog.CreatePopup(owner.Ref(), 100, 100, false, false));
    // The popup's version is called by name because it leaves out the button band. Its size for an
    // empty client area is the frame alone, which is added to the client size wanted.
    SIZE frame = dialog.OVPopupWnd::CalcWindowSize(0, 0, false);
    ::SetWindowPos(dialog.GetHwnd(), nullptr, 0, 0, test.clientWidth + frame.cx, 160 + frame.cy,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  dialog.Relayout(true);
    RECT client = dialog.GetClientRect();
    // The boxes are computed from the client area, so a wrong width stops the test here instead of
    // failing each comparison.
    ASSERT_EQ(client.right, test.clientWidth);

    // The widest and tallest of OK, Cancel and Help, as the layout metrics measure them.
    SIZE button{GetButtonWidth(OVString(test.done ? L"Done" : L"OK")), GetWindowFrameSkinMetric()};
    // The expected width follows OnLayout: Cancel counts only where it exists, Help only when
    // asked for, and Apply not at all.
    if (!test.done) button.cx = std::max(button.cx, static_cast<LONG>(GetButtonWidth(OVString(L"Cancel"))));
    if (test.help) {
      OVString help(test.helpText != nullptr ? test.helpText : L"Help");
      button.cx = std::max(button.cx, static_cast<LONG>(GetButtonWidth(help)));
    }
    ButtonBoxes expected = ExpectedBoxes(client, button, GetButtonWidth(OVString(L"Reset all")), !test.done,
                                         test.apply, test.help, test.left);
    EXPECT_EQ(Text(Win(dialog.GetOKButton())->GetRectInParent()), Text(expected.ok));
    if (!test.done) {
      EXPECT_EQ(Text(Win(dialog.GetCancelButton())->GetRectInParent()), Text(expected.cancel));
    }
    if (test.apply) {
      EXPECT_EQ(Text(Win(dialog.GetApplyButton())->GetRectInParent()), Text(expected.apply));
    }
    if (test.help) {
      EXPECT_EQ(Text(Win(dialog.GetHelpButton())->GetRectInParent()), Text(expected.help));
    }
    if (test.left) {
      EXPECT_EQ(Text(Win(dialog.GetLeftButton())->GetRectInParent()), Text(expected.left));
    }
    EXPECT_EQ(Text(Win(dialog.GetSeparator())->GetRectInParent()), Text(expected.separator));
    dialog.Destroy();
  }
}

// A measurer for a screen of dpi: the fake's 7 x 15 px characters at 96 DPI, scaled.
class DpiMeasurer : public ovuitest::FakeMeasurer {
 public:
  explicit DpiMeasurer(int dpi) : dpi_(dpi) {}
  // The base measures the text unwrapped at 96 DPI and the result is scaled afterwards. The width
  // limit only caps the scaled width; it adds no lines. MulDiv rounds to the nearest whole number,
  // so a 15 px line at 144 DPI, 22.5 px, becomes 23.
  SIZE MeasureText(SIZE* out, const wchar_t* text, OVFont* font, int flags, int maxWidth) override {
    SIZE size = FakeMeasurer::MeasureText(nullptr, text, font, flags, kOVNoWidthLimit);
    size.cx = std::min(::MulDiv(size.cx, dpi_, 96), maxWidth);
    size.cy = ::MulDiv(size.cy, dpi_, 96);
    if (out != nullptr) *out = size;
    return size;
  }

 private:
  int dpi_;
};

TEST_F(OVDialogWndButtons, ButtonLayoutGrowsWithTheScreensTextSize) {
  struct Case {
    int dpi;
    int lineHeight;
  } cases[] = {{96, 15}, {144, 23}, {192, 30}};
  int previousWidth = 0;
  int previousHeight = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.dpi);
    DpiMeasurer measurer(test.dpi);
    // The layout functions use this measurer through a pointer to a local object, so it is taken
    // out again at the end of the pass, before the object goes.
    ovui::SetLayoutTextMeasurer(&measurer);
    // Confirms that the new measurer is in use before sizes are derived from it.
    ASSERT_EQ(ovui::GetLineHeight(), test.lineHeight);
    TestDialog dialog;
    dialog.help = true;
    ASSERT_TRUE(dialog.CreatePopup(owner.Ref(), 100, 100, false, false));
    SIZE frame = dialog.OVPopupWnd::CalcWindowSize(0, 0, false);
    ::SetWindowPos(dialog.GetHwnd(), nullptr, 0, 0, 600 + frame.cx, 200 + frame.cy,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  dialog.Relayout(true);
    RECT client = dialog.GetClientRect();
    // At least 23 px and a line + 8; at least 75 px and the caption + 20.
    int height = std::max(GetWindowFrameSkinMetric(), test.lineHeight + 8);
    // "Cancel" is the widest of the three captions. Its 42 px scale to 42, 63 and 84; with the
    // padding and the minimum the widths are 75, 83 and 104.
    int width = std::max(75, ::MulDiv(6 * 7, test.dpi, 96) + 20);  // "Cancel"
    // Since the expected height is the larger of the metric and the line plus 8, this fails when
    // the metric is too small for the text. The lines of 15, 23 and 30 px need at least 23, 31 and
    // 38.
    EXPECT_EQ(GetWindowFrameSkinMetric(), height);
    ButtonBoxes expected = ExpectedBoxes(client, SIZE{width, height}, 0, true, false, true, false);
    EXPECT_EQ(Text(Win(dialog.GetOKButton())->GetRectInParent()), Text(expected.ok));
    EXPECT_EQ(Text(Win(dialog.GetCancelButton())->GetRectInParent()), Text(expected.cancel));
    EXPECT_EQ(Text(Win(dialog.GetHelpButton())->GetRectInParent()), Text(expected.help));
    EXPECT_EQ(Text(Win(dialog.GetSeparator())->GetRectInParent()), Text(expected.separator));
    // The width may stand still while the 75 px minimum holds; the height has no such allowance
    // and must grow at each step.
    EXPECT_GE(width, previousWidth);
    EXPECT_GT(height, previousHeight);
    // The dialog's own size for an empty client area makes room for the taller band.
    EXPECT_EQ(dialog.CalcWindowSize(0, 0, false).cy - dialog.OVPopupWnd::CalcWindowSize(0, 0, false).cy,
              8 + 10 + height);
    previousWidth = width;
    previousHeight = height;
    dialog.Destroy();
    ovui::SetLayoutTextMeasurer(nullptr);
  }
}

TEST_F(OVDialogWndButtons, ABandControlTakesTheButtonsPlaceAndGivesItBack) {
  ovuitest::ScopedFakeMeasurer fake;
  // The control needs an earlier parent of its own, so that the test can see it handed back.
  ovuitest::TestWnd home;
  home.Create(nullptr);
  ovuitest::TestControl band;
  band.Create(&home);
  TestDialog dialog;
  ASSERT_TRUE(dialog.CreatePopup(owner.Ref(), 400, 200, false, false));
  dialog.Relayout(true);
  // Kept for two checks: the band takes its height from it, and OK must return to exactly this
  // box.
  RECT okBefore = Win(dialog.GetOKButton())->GetRectInParent();

  dialog.SetBandControl(OVWndRef(&band), true);
  EXPECT_TRUE(IsSameWindow(band.GetParent(), OVWndRef(&dialog)));
  // The control has no window of its own, so it is painted and gets input only as an entry in the
  // dialog's child list.
  EXPECT_TRUE(dialog.ContainsChild(OVWndRef(&band)));
  EXPECT_FALSE(Win(dialog.GetOKButton())->IsVisible(false));
  EXPECT_FALSE(Win(dialog.GetCancelButton())->IsVisible(false));
  RECT client = dialog.GetClientRect();
  int buttonHeight = okBefore.bottom - okBefore.top;
  // The control fills the whole button band, one gap unit inside the edges and as high as the
  // buttons it replaces.
  EXPECT_EQ(Text(band.GetRectInParent()),
            Text(RECT{8, client.bottom - 8 - buttonHeight, client.right - 8, client.bottom - 8}));
  // The same control again changes nothing.
  int layouts = dialog.GetLayoutCount();
  // Relayout is asked for on purpose: the layout count must still stand still, because the call
  // returns before reaching it.
  dialog.SetBandControl(OVWndRef(&band), true);
  EXPECT_EQ(dialog.GetLayoutCount(), layouts);

  // An empty reference ends the replacement: the control goes back to its earlier parent, leaves
  // the child list, and the relayout has to restore both the visibility and the places of the
  // buttons.
  dialog.SetBandControl(OVWndRef(), true);
  EXPECT_TRUE(IsSameWindow(band.GetParent(), OVWndRef(&home)));
  EXPECT_FALSE(dialog.ContainsChild(OVWndRef(&band)));
  EXPECT_TRUE(Win(dialog.GetOKButton())->IsVisible(false));
  EXPECT_EQ(Text(Win(dialog.GetOKButton())->GetRectInParent()), Text(okBefore));
  // By now the control belongs to its first parent again, so it is destroyed separately from the
  // dialog.
  dialog.Destroy();
  band.Destroy();
  home.KillAllTimers();
}

}  // namespace
