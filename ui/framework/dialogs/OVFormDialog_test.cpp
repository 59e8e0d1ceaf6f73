// Form dialogs with stand-ins for the controls: the form scope's heights and the
// dialog's size for its form, labelled groups and group boxes placing their controls,
// and a screenshot of a form holding every control kind the factory makes under a
// control container.

#include "ui/framework/dialogs/OVFormDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "testing/OVScreenshot.h"
#include "testing/OVTestStrings.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/composite/OVStandInControls.h"
#include "ui/framework/dialogs/OVControlContainer.h"
#include "ui/framework/dialogs/OVDialogTestSupport.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/layout/OVRectMath.h"
#include "ui/framework/layout/OVRectTestSupport.h"
#include "ui/framework/native/OVNativeWnd.h"
#include "ui/framework/skin/OVSkin.h"

namespace {

using ovuitest::OwnerWindow;

using ovuitest::Text;

RECT Box(const OVWndRef& window) { return window.Get()->GetRectInParent(); }

// A form dialog whose form the test builds.
class TestForm : public ovuitest::TestDialogT<OVFormDialog> {
 public:
  std::function<void(TestForm&, OVFormScope&)> build;
  int formWidth = kDefaultFormWidth;

  void BuildForm(OVFormScope& form) override {
    if (build) build(*this, form);
  }
  int GetFormWidth() override { return formWidth; }
};

class OVFormDialogTest : public ovuitest::ModulesTest {
 protected:
  ovuitest::ScopedStandInMakers makers;
  OwnerWindow owner{RECT{50, 50, 900, 700}};
};

using OVFormDialogLayout = OVFormDialogTest;

TEST_F(OVFormDialogLayout, TheFormScopeAddsTheUsedHeightAndTheDialogFitsItsForm) {
  ovuitest::ScopedFakeMeasurer fake;  // 7 px a character, 15 px a line
  const int control = GetWindowFrameSkinMetric();
  OVWndRef label, edit, check;
  TestForm dialog;
  dialog.build = [&](TestForm& self, OVFormScope& form) {
    EXPECT_EQ(Text(form.GetRect(true)), "8,8,408,65544");
    label = self.CreateLabel(OVString(L"Name:"));
    self.PlaceChildTopDefault(label, &form);
    edit = self.CreateEdit(OVString(L"value"));
    self.PlaceChildTop(edit, &form, -1, 0);
    check = self.CreateCheckbox(OVString(L"Remember"), true);
    self.PlaceChildTop(check, &form, -1, 0);
  };
  ASSERT_TRUE(dialog.CreatePopup(owner.Ref(), 0, 0, false, false));
  // Each control one gap unit below the last, from the form's corner.
  EXPECT_EQ(Text(Box(label)), "8,8,43,23");
  EXPECT_EQ(Text(Box(edit)), Text(RECT{8, 31, 408, 31 + control}));
  int checkTop = 31 + control + 8;
  EXPECT_EQ(Text(Box(check)), Text(RECT{8, checkTop, 408, checkTop + GetCheckBoxHeight()}));

  // The measured size is the window for the form, its margins and the buttons.
  int content = checkTop + GetCheckBoxHeight() - 8;
  SIZE frame = dialog.OVPopupWnd::CalcWindowSize(0, 0, false);
  SIZE measured = dialog.GetMeasuredSize();
  EXPECT_EQ(measured.cx, frame.cx + 400 + 16);
  EXPECT_EQ(measured.cy, frame.cy + 16 + content + 8 + 10 + control);
  SIZE preferred = dialog.GetPreferredSize(OVSizeQuery{});
  EXPECT_EQ(preferred.cx, measured.cx);
  EXPECT_EQ(preferred.cy, measured.cy);

  // At that size the separator comes one gap unit below the last control and the
  // buttons one gap unit above the bottom edge.
  ::SetWindowPos(dialog.GetHwnd(), nullptr, 0, 0, measured.cx, measured.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  dialog.Relayout(true);
  RECT client = dialog.GetClientRect();
  EXPECT_EQ(client.right, 416);
  RECT separator = Box(dialog.GetSeparator());
  EXPECT_EQ(separator.top, Box(check).bottom + 8);
  EXPECT_EQ(Box(dialog.GetOKButton()).bottom, client.bottom - 8);
  EXPECT_EQ(Box(dialog.GetOKButton()).top, separator.bottom + 8);
  // The form's controls stay where the form put them.
  EXPECT_EQ(Text(Box(label)), "8,8,43,23");
  dialog.Destroy();
}

TEST_F(OVFormDialogLayout, ScopesOfFixedAndWiderFormsAddToTheMeasuredSize) {
  ovuitest::ScopedFakeMeasurer fake;
  struct Case {
    const char* name;
    int width;
    bool fixed;
    const char* start;
  } cases[] = {
      {"loose", 300, false, "8,8,308,65544"},
      {"fixed", 300, true, "0,0,300,65536"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ovuitest::TestWnd window;
    window.Create(nullptr);
    window.SetMeasuredSize(SIZE{-1, -1});
    {
      OVFormScope form(&window, test.width, test.fixed);
      EXPECT_EQ(Text(form.GetRect(true)), test.start);
      form.CutTop(40 + 8);  // a 40 px control and its gap
    }
    // A negative measured height counts from 0; the trailing gap is given back.
    EXPECT_EQ(window.GetMeasuredSize().cy, 40);
    EXPECT_EQ(window.GetMeasuredSize().cx, test.fixed ? 300 : window.CalcWindowSize(300, 0, true).cx);
    {
      OVFormScope more(&window, 200, test.fixed);
      more.CutTop(10 + 8);
      more.CutBottom(5);  // a part cut from the bottom counts too
    }
    EXPECT_EQ(window.GetMeasuredSize().cy, 40 + 10 + 5);
    window.KillAllTimers();
  }
}

TEST_F(OVFormDialogLayout, GroupsAndGroupBoxesPlaceTheirControls) {
  ovuitest::ScopedFakeMeasurer fake;
  // The dialog loads the skin; the metrics are read before it, so from the same skin.
  ASSERT_NE(ovui::EnsureSkinService(), nullptr);
  const RECT borders = GetGroupBoxBorders();
  const int check = GetCheckBoxHeight();
  OVWndRef caption, first, second, box, inBox, after, ownCaption, indented;
  int boxTop = 0;
  TestForm dialog;
  dialog.build = [&](TestForm& self, OVFormScope& form) {
    {
      OVLayoutGroup group(&self, &form, OVString(L"Options"), OVLayoutGroup::kDefaultIndent);
      caption = group.GetCaption();
      EXPECT_EQ(group.GetIndent(), 16);
      first = self.CreateCheckbox(OVString(L"First"), true);
      self.PlaceChildTop(first, &form, -1, 0);
      second = self.CreateCheckbox(OVString(L"Second"), false);
      self.PlaceChildTop(second, &form, -1, 0);
    }
    boxTop = form.GetRect(true).top;
    box = self.CreateGroupBox(OVString(L"Box"));
    {
      OVGroupBoxScope inside(&self, &form, box);
      inBox = self.CreateCheckbox(OVString(L"Inside"), false);
      self.PlaceChildTop(inBox, &form, -1, 0);
    }
    after = self.CreateEdit(OVString(L"after"));
    self.PlaceChildTop(after, &form, -1, 0);
    ownCaption = self.CreateLabel(OVString(L"Own caption"));
    {
      OVLayoutGroup group(&self, &form, ownCaption, 30);
      indented = self.CreateEdit(OVString(L"indented"));
      self.PlaceChildTop(indented, &form, -1, 0);
    }
  };
  ASSERT_TRUE(dialog.CreatePopup(owner.Ref(), 0, 0, false, false));

  // The caption across the top, bold with its rule; the group's controls 16 px in.
  ASSERT_TRUE(caption.IsSet());
  ovuitest::StandInControl* label = ovuitest::StandIn(caption);
  EXPECT_EQ(ovtest::Wide(label->text), L"Options");
  EXPECT_EQ(label->labelOptions & 0x2, 0x2u);
  OVOwnedRef<OVFont> font;
  label->GetFont(font);
  EXPECT_NE(font.Get(), nullptr);
  EXPECT_EQ(Text(Box(caption)), "8,8,408,23");
  EXPECT_EQ(Text(Box(first)), Text(RECT{24, 31, 408, 31 + check}));
  int secondTop = 31 + check + 8;
  EXPECT_EQ(Text(Box(second)), Text(RECT{24, secondTop, 408, secondTop + check}));
  // The group ends: the indent is back and one more gap unit is cut.
  EXPECT_EQ(boxTop, secondTop + check + 8 + 8);

  // Inside the box: its borders and one gap unit on the left, top and right.
  int inTop = boxTop + borders.top + 8;
  EXPECT_EQ(Text(Box(inBox)), Text(RECT{8 + borders.left + 8, inTop, 408 - borders.right - 8, inTop + check}));
  int boxBottom = inTop + check + 8 + borders.bottom + 8;
  EXPECT_EQ(Text(Box(box)), Text(RECT{8, boxTop, 408, boxBottom}));
  // After the box: two gap units below the current top, never over the box.
  int afterTop = std::max(inTop + check + 8 + 16, boxBottom);
  EXPECT_EQ(Text(Box(after)), Text(RECT{8, afterTop, 408, afterTop + GetWindowFrameSkinMetric()}));
  EXPECT_GE(Box(after).top, Box(box).bottom);

  // An existing caption is placed as it is; the given indent is used.
  int ownTop = afterTop + GetWindowFrameSkinMetric() + 8;
  EXPECT_EQ(Text(Box(ownCaption)), Text(RECT{8, ownTop, 408, ownTop + 15}));
  EXPECT_EQ(Box(indented).left, 38);
  dialog.Destroy();
}

// A form with every control kind the factory makes, in the groups and rows a real
// dialog would use.
void BuildEveryKind(TestForm& self, OVFormScope& form) {
  CreateAndPlaceControlContainer(&self, OVString(L"Sign in to hear your library on every device."),
                                 OVString(L"Key"), &form, false);
  {
    OVLayoutGroup group(&self, &form, OVString(L"Account"), OVLayoutGroup::kDefaultIndent);
    OVWndRef name(self.CreateEdit(OVString(L"Ada Lovelace")));
    self.CreateLabelForControl(name, OVString(L"Name:"), 0);
    self.PlaceChildTop(name, &form, -1, 0);
    OVWndRef password(self.CreateNativeEdit(L"secret", false, false, true, false));
    self.CreateLabelForControl(password, OVString(L"Password:"), 0);
    self.PlaceChildTop(password, &form, -1, 0);
    OVWndRef server(self.CreateDropDownComboBox());
    self.CreateLabelForControl(server, OVString(L"Server:"), 0);
    self.PlaceChildTop(server, &form, -1, 0);
    OVWndRef region(self.CreateNativeComboBox(true));
    if (HWND combo = region.GetHwnd()) {
      ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Europe"));
      ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
    }
    self.CreateLabelForControl(region, OVString(L"Region:"), 0);
    self.PlaceChildTop(region, &form, -1, 0);
    OVWndRef count(self.CreateEdit(OVString(L"3")));
    self.CreateLabelForControl(count, OVString(L"Copies:"), 0);
    self.AddDependent(count, OVWndRef(self.CreateSpinButton(0)), 4);
    self.PlaceChildTop(count, &form, -1, 0);
    OVWndRef folder(self.CreateFilenameField(OVString(L"C:\\Music\\Incoming"), 1, OVString(L"Folder")));
    self.CreateLabelForControl(folder, OVString(L"Folder:"), 0);
    self.PlaceChildTop(folder, &form, -1, 0);
  }
  {
    OVLayoutGroup group(&self, &form, OVString(L"Playback"), OVLayoutGroup::kDefaultIndent);
    self.PlaceChildTopDefault(OVWndRef(self.CreateCheckbox(OVString(L"Start playing at once"), true)), &form);
    self.PlaceChildTopDefault(OVWndRef(self.CreateRadio(nullptr, OVString(L"Shuffle"), true)), &form);
    self.PlaceChildTopDefault(OVWndRef(self.CreateRadio(nullptr, OVString(L"In order"), false)), &form);
    OVWndRef volume(self.CreateSlider(0, 100, 70, false));
    self.CreateLabelForControl(volume, OVString(L"Volume:"), 0);
    self.PlaceChildTop(volume, &form, -1, 0);
    OVWndRef progress(self.CreateProgressBar(40, 0, 100));
    self.CreateLabelForControl(progress, OVString(L"Buffer:"), 0);
    self.PlaceChildTop(progress, &form, -1, 0);
  }
  OVWndRef box(self.CreateGroupBox(OVString(L"About")));
  {
    OVGroupBoxScope inside(&self, &form, box);
    OVRect row = form.TakeTop(32, 8, true);
    self.PlaceChildLeftDefault(OVWndRef(self.CreateImage(nullptr, false, RGB(255, 255, 255))), &row);
    self.PlaceChildTop(OVWndRef(self.CreateCaptionLabel(OVString(L"Orvane Player"), false)), &row, 2, 0);
    self.PlaceChildTop(OVWndRef(self.CreateSmallLabel(OVString(L"A small label at 90 %"))), &row, 0, 0);
    self.PlaceChildTopDefault(OVWndRef(self.CreateTextLabel(OVString(L"A padded text label"))), &form);
    self.PlaceChildTopDefault(OVWndRef(self.CreateFlaggedLabel(OVString(L"A flagged label"))), &form);
    self.PlaceChildTopDefault(OVWndRef(self.CreateStaticText(OVString(L"https://example.org/"),
                                                             OVString(L"https://example.org/"))),
                              &form);
    self.PlaceChildTopDefault(OVWndRef(self.CreateCommandLink(OVString(L"Check for updates"))), &form);
    self.PlaceChildTopDefault(OVWndRef(self.CreateWideCommandLink(OVString(L"Show the licence"))), &form);
  }
  self.PlaceChildTop(OVWndRef(self.CreateTabBar(0, 100, 100)), &form, 0, 0);
  OVRect lists = form.TakeTop(ovui::GetLineHeight() * 4 + 6, 8, true);
  int column = (lists.ScaledWidth(1.0, true) - 16) / 3;
  self.PlaceChild(OVWndRef(self.CreateList()), lists.PlaceLeft(column, -1, 8, false, true, false), false);
  self.PlaceChild(OVWndRef(self.CreateOptionList()), lists.PlaceLeft(column, -1, 8, false, true, false), false);
  self.PlaceChild(OVWndRef(self.CreateListEditor(500)), lists.GetRemainingRect(), false);
  self.PlaceChildTop(OVWndRef(self.CreateEmptyStatic()), &form, -1, 0);
  OVRect buttons = form.TakeTop(GetWindowFrameSkinMetric(), 8, true);
  self.PlaceChildLeftDefault(OVWndRef(self.CreateButton(OVString(L"Import..."))), &buttons);
  self.PlaceChildLeftDefault(OVWndRef(self.CreateImageButton(OVString(L"Frame"), OVString(L"Button"),
                                                             OVString(L"Image button"))),
                             &buttons);
}

TEST_F(OVFormDialogLayout, EveryControlKindInAFormDialog_Screenshot) {
  OwnerWindow shownOwner(RECT{0, 0, 1000, 760}, true);
  TestForm dialog;
  dialog.formWidth = 440;
  dialog.help = true;
  dialog.left = true;
  dialog.SetButtonText(OVDialogWnd::kLeftButton, OVString(L"Defaults"));
  dialog.build = BuildEveryKind;
  std::wstring path;
  SIZE measured{};
  RECT window{};
  std::set<uint32_t> colours;
  dialog.onCreated = [](ovuitest::TestDialogT<OVFormDialog>& self) { self.PostPrivate(); };
  dialog.onPrivate = [&](ovuitest::TestDialogT<OVFormDialog>& self) {
    ovtest::PumpUntil([&] { return ::IsWindowVisible(self.GetHwnd()) != FALSE; }, 5000);
    ::RedrawWindow(self.GetHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ovtest::PumpMessages();
    measured = self.GetMeasuredSize();
    window = self.GetWindowRect();
    path = ovtest::SaveWindowScreenshot(self.GetHwnd(), L"form_dialog_every_control.png");
    RECT client = self.GetClientRect();
    POINT origin{0, 0};
    ::ClientToScreen(self.GetHwnd(), &origin);
    POINT inWindow{origin.x - window.left, origin.y - window.top};
    for (uint32_t pixel : ovtest::CaptureWindow(self.GetHwnd(), RECT{inWindow.x, inWindow.y, inWindow.x + client.right,
                                                                     inWindow.y + client.bottom})) {
      colours.insert(pixel);
    }
    self.EndOK(true);
  };
  EXPECT_EQ(dialog.DoModal(shownOwner.Ref(), 0, 0), 1);
  EXPECT_FALSE(path.empty());
  // Opened at the size its form asked for.
  EXPECT_EQ(window.right - window.left, measured.cx);
  EXPECT_EQ(window.bottom - window.top, measured.cy);
  // Painted: the background, texts, frames and fills, not one flat colour.
  EXPECT_GT(colours.size(), 20u);
}

}  // namespace
