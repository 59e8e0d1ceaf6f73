// The composite's factory with the real controls connected, and a drawn window holding
// every control kind of this layer in each of its looks: the screenshot is kept as the
// artifact controls_states.png, and a state change cross-fades through the window.

#include "ui/controls/factory/OVControlsSetup.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "testing/OVScreenshot.h"
#include "testing/OVTestSupport.h"
#include "ui/controls/OVControlsTestSupport.h"
#include "ui/controls/buttons/OVButton.h"
#include "ui/controls/buttons/OVCheckbox.h"
#include "ui/controls/buttons/OVSpinButton.h"
#include "ui/controls/combo/OVComboBox.h"
#include "ui/controls/combo/OVComboDropDown.h"
#include "ui/controls/displays/OVGroupBox.h"
#include "ui/controls/displays/OVImageCtrl.h"
#include "ui/controls/displays/OVProgressBar.h"
#include "ui/controls/edit/OVEditCtrl.h"
#include "ui/controls/radios/OVRadio.h"
#include "ui/controls/sliders/OVSlider.h"
#include "ui/controls/statics/OVStatic.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/composite/OVControlMakers.h"
#include "ui/framework/composite/OVFieldHooks.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/skin/OVSkin.h"
#include "ui/framework/skinned/OVDrawWnd.h"
#include "ui/lists/report/OVEditorHost.h"
#include "ui/framework/windows/OVWindowTestSupport.h"
#include "ui/framework/zone/OVSaveZoneSettingsDialog.h"
#include "ui/framework/dialogs/OVDialogTestSupport.h"
#include "ui/framework/composite/OVCheckListHooks.h"
#include "ui/lists/report/OVReportCtrlRich.h"

namespace {

using ovuitest::Hex;

using ovctrltest::FormWnd;

// Each test starts from a default-constructed maker table with ConnectControls applied on top, and
// leaves default-constructed tables behind. The maker, field, static-text and editor-host tables
// are shared by the whole process, so without the reset one test's connections would reach the
// next.
class OVControlsSetup : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    // The controls made below look up skin sections and pictures, so a missing skin service stops
    // the test here instead of failing later in some unrelated expectation.
    ASSERT_NE(ovui::EnsureSkinService(), nullptr);
    // ConnectControls copies the current maker table and overwrites only its own entries. Clearing
    // the table first keeps an entry set by an earlier test from surviving that copy.
    ovui::SetControlMakers(ovui::OVControlMakers());
    ovui::ConnectControls();
  }
  void TearDown() override {
    // ConnectControls fills more than the maker table: it also sets the static-text and field
    // hooks, and through ConnectEditorHost the lists' editor hooks. The reset therefore has to
    // cover all four.
    ovui::SetControlMakers(ovui::OVControlMakers());
    ovui::SetStaticTextHooks(ovui::OVStaticTextHooks());
    ovui::SetFieldHooks(ovui::OVFieldHooks());
    ovlists::SetEditorHostHooks(ovlists::OVEditorHostHooks());
  }
};

// A stand-alone maker whose address is all that matters: the factory test plants it in the table
// and then checks that ConnectControls has replaced it. It is not called there.
OVControlWnd* FakeOptionList(const OVWndRef&) { return nullptr; }

// The framework's password operation reaches the real field through the connected
// hook - one of this layer's own, never the framework's operation itself (which would
// call itself for ever) - also on a field that is not placed yet.
TEST_F(OVControlsSetup, FieldHooks_PasswordOptionReachesTheRealEditField) {
  // The pointer is read from the table and compared before anything calls it. If it were the
  // framework's own operation, the first call would recurse without end, so the assertion has to
  // come first.
  void (*connected)(OVControlWnd*, bool) = ovui::GetFieldHooks().setEditPassword;
  ASSERT_NE(connected, nullptr);
  ASSERT_NE(connected, &ovui::SetEditPassword);
  EXPECT_NE(ovlists::GetEditorHostHooks().createLineEditor, nullptr) << "the lists' in-place editor";

  ovuitest::TestWnd form;
  form.Create(nullptr);
  OVWndRefT<OVEditCtrl> edit = form.CreateEdit(OVString());
  ASSERT_NE(edit.Get(), nullptr);
  // The call goes through the framework's operation and the hook to SetEditCtrlPassword, which
  // changes the flag and asks for a new layout. The field has had no position yet, so that request
  // must also work on an unplaced control.
  ovui::SetEditPassword(edit.Get(), true);
  EXPECT_TRUE(edit->password);
  edit->SetText(L"secret");
  EXPECT_EQ(OVString(edit->GetText()), OVString(L"secret")) << "the text itself is kept";
  ovui::SetEditPassword(edit.Get(), false);
  EXPECT_FALSE(edit->password);

  OVWndRefT<OVButton> button = form.CreateButton(OVString(L"Start"));
  ovui::SetEditPassword(button.Get(), true);  // another kind: nothing happens
  // The hook tests for null before it asks for the control's kind, so a null control is simply
  // ignored.
  ovui::SetEditPassword(nullptr, true);
}

// The factory's combo boxes are the real ones, and the framework's combo operations
// reach them through this layer's hooks: items with values, the choice by value.
TEST_F(OVControlsSetup, FieldHooks_ComboBoxItemsAndTheChoiceByValue) {
  const ovui::OVFieldHooks& hooks = ovui::GetFieldHooks();
  ASSERT_NE(hooks.addComboItem, nullptr);
  ASSERT_NE(hooks.addComboItem, &ovui::AddComboItem);
  ASSERT_NE(hooks.selectComboText, &ovui::SelectComboText);
  ASSERT_NE(hooks.getComboSelectedItemText, &ovui::GetComboSelectedItemText);

  ovuitest::TestWnd form;
  form.Create(nullptr);
  // The drop-down factory call has to end in two makers: MakeComboBox with a style other than 0,
  // and AttachComboDropDown, which gives the box a list of its own. The checks below cover both
  // results.
  OVWndRefT<OVComboBox> list = form.CreateDropDownComboBox();
  ASSERT_NE(list.Get(), nullptr);
  EXPECT_TRUE(list->IsDropDownList());
  EXPECT_TRUE(list->GetTabStop());
  ASSERT_NE(list->GetDropDown(), nullptr);
  // The cast relies on AttachComboDropDown, which creates an OVComboDropDown and passes false for
  // its check-list argument.
  EXPECT_FALSE(static_cast<OVComboDropDown*>(list->GetDropDown())->IsCheckList()) << "one value is chosen";
  // Text and value are the same digits here, \"1\" to \"7\", so the lookups below hold whichever
  // of the two the combo box compares.
  for (int count = 1; count <= 7; ++count) ovui::AddComboItem(list.Get(), OVString(count), OVString(count));
  EXPECT_EQ(list->GetItemCount(), 7);
  EXPECT_TRUE(ovui::SelectComboText(list.Get(), OVString(L"3")));
  EXPECT_EQ(OVString(list->GetText()), OVString(L"3"));
  EXPECT_EQ(ovui::GetComboSelectedItemText(list.Get()), OVString(L"3"));
  // \"12\" is not among the seven items. The failed choice returns false and also drops the
  // earlier one: the selected text is empty afterwards, not still \"3\".
  EXPECT_FALSE(ovui::SelectComboText(list.Get(), OVString(L"12")));
  EXPECT_EQ(ovui::GetComboSelectedItemText(list.Get()), OVString());

  // Style 0 is the editable kind: MakeComboBox passes style != 0 to Create, which is false here.
  OVWndRefT<OVComboBox> editable = form.CreateComboBox(0);
  ASSERT_NE(editable.Get(), nullptr);
  EXPECT_FALSE(editable->IsDropDownList());
  EXPECT_TRUE(editable->suggestionPopup);

  // Another kind of control takes nothing and gives nothing.
  OVWndRefT<OVButton> button = form.CreateButton(OVString(L"Start"));
  // AsComboBox turns a control of another kind into null, and each combo hook then does nothing or
  // returns false or an empty string.
  ovui::AddComboItem(button.Get(), OVString(L"a"), OVString(L"a"));
  EXPECT_FALSE(ovui::SelectComboText(button.Get(), OVString(L"a")));
  EXPECT_EQ(ovui::GetComboSelectedItemText(button.Get()), OVString());
}

TEST_F(OVControlsSetup, Factory_MakesTheRealControlsAndKeepsOtherLayersMakers) {
  // The table is replaced by one holding only the fake option list, then connected again. This
  // shows that ConnectControls builds on whatever table it finds and still puts its own makers
  // over entries already there.
  ovui::OVControlMakers others;
  others.optionList = FakeOptionList;
  ovui::SetControlMakers(others);
  ovui::ConnectControls();
  EXPECT_NE(ovui::GetControlMakers().optionList, FakeOptionList) << "the option list is this layer's";
  EXPECT_NE(ovui::GetControlMakers().list, nullptr) << "the list layer's maker is connected";

  ovuitest::TestWnd form;
  form.Create(nullptr);
  OVWndRefT<OVButton> button = form.CreateButton(OVString(L"Start"));
  ASSERT_NE(button.Get(), nullptr);
  EXPECT_TRUE(button->IsKindOf("OVButton"));
  EXPECT_EQ(OVString(button->GetText()), OVString(L"Start"));
  EXPECT_EQ(button->GetDlgCtrlID(), OVCompositeWnd::kFirstControlId);
  EXPECT_TRUE(button->GetTabStop());
  EXPECT_TRUE(form.ContainsChild(button));

  // The first name must arrive as the frame section and the second as the skin section. Unlike the
  // text button above, an image button is expected to be no tab stop.
  OVWndRefT<OVButton> image = form.CreateImageButton(OVString(L"Toolbar"), OVString(L"Play"), OVString());
  EXPECT_EQ(OVString(image->GetFrameSection()), OVString(L"Toolbar"));
  EXPECT_EQ(OVString(image->GetSkinSection()), OVString(L"Play"));
  EXPECT_FALSE(image->GetUseDefaultSize());
  EXPECT_FALSE(image->GetTabStop());

  OVWndRefT<OVEditCtrl> edit = form.CreateEdit(OVString(L"user@example.com"));
  ASSERT_NE(edit.Get(), nullptr);
  EXPECT_TRUE(edit->IsKindOf("OVEditCtrl"));
  EXPECT_EQ(OVString(edit->GetText()), OVString(L"user@example.com"));
  // Control ids are handed out in creation order: the text button has the first id, the image
  // button the next, and this field the first plus 2. Creating another control before it would
  // shift the expected number.
  EXPECT_EQ(edit->GetDlgCtrlID(), OVCompositeWnd::kFirstControlId + 2);
  EXPECT_TRUE(edit->GetTabStop());
  EXPECT_TRUE(form.ContainsChild(edit));
  // MakeEdit skips SetText for an empty string, so the field must already read back as empty right
  // after its creation.
  EXPECT_EQ(OVString(form.CreateEdit(OVString())->GetText()), OVString());

  OVWndRefT<OVCheckbox> box = form.CreateCheckbox(OVString(L"Open folder"), true);
  EXPECT_EQ(box->GetCheck(), 1);
  OVWndRefT<OVSpinButton> spin = form.CreateSpinButton(1);
  EXPECT_EQ(spin->GetDirection(), 1);
  EXPECT_EQ(spin->GetAutoRepeatDelay(), 300);

  // One row per label factory call, with the exact link kind, text-format bits and label-style
  // bits expected. The values are compared whole, so an additional bit fails the row as much as a
  // missing one.
  struct LabelCase {
    const char* what;
    OVWndRefT<OVStatic> label;
    int kind;
    DWORD textFormat;
    DWORD style;
  };
  // Kind 0 is plain text, 1 a command link and 2 a web link. The checks after the loop pick rows 0
  // and 4 by index, so new rows belong at the end.
  LabelCase labels[] = {
      {"label", form.CreateLabel(OVString(L"Name")), 0, 0, 0},
      {"flagged", form.CreateFlaggedLabel(OVString(L"Name")), 0, 0x1, 0},
      {"padded", form.CreateTextLabel(OVString(L"Name")), 0, 0, 0x1},
      {"separator", form.CreateEmptyStatic(), 0, 0, 0x2},
      {"link", form.CreateStaticText(OVString(L"Help"), OVString(L"https://quavera.example/")), 2, 0, 0},
      {"command link", form.CreateCommandLink(OVString(L"More")), 1, 0, 0},
      {"wide command link", form.CreateWideCommandLink(OVString(L"More")), 1, 0x4, 0x120},
  };
  for (LabelCase& c : labels) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.label.Get(), nullptr);
    EXPECT_EQ(c.label->GetLinkKind(), c.kind);
    EXPECT_EQ(c.label->GetTextFormat(), c.textFormat);
    EXPECT_EQ(c.label->GetLabelStyle(), c.style);
    // The tab stop follows from the link kind: plain labels are skipped by the Tab key, while both
    // kinds of link can be reached with it.
    EXPECT_EQ(c.label->GetTabStop(), c.kind != 0);
  }
  EXPECT_EQ(OVString(labels[4].label->GetUrl()), OVString(L"https://quavera.example/"));
  // The colours other layers give a label (a dialog's container caption, an error line).
  ASSERT_NE(ovui::GetControlMakers().setStaticColors, nullptr);
  // The order is normal, disabled, hot. Three different colours are used so that two swapped
  // arguments would show up in the checks below.
  ovui::GetControlMakers().setStaticColors(labels[0].label.Get(), RGB(200, 10, 20), RGB(1, 2, 3), RGB(4, 5, 6));
  EXPECT_EQ(labels[0].label->GetNormalColour(), RGB(200, 10, 20));
  EXPECT_EQ(labels[0].label->GetDisabledColour(), RGB(1, 2, 3));
  EXPECT_EQ(labels[0].label->GetHotColour(), RGB(4, 5, 6));

  // The arguments are position, minimum and maximum. MakeProgressBar sets the range before the
  // position, so 30 is applied to a bar that already runs from 0 to 60.
  OVWndRefT<OVProgressBar> bar = form.CreateProgressBar(30, 0, 60);
  EXPECT_EQ(bar->GetPos(), 30);
  EXPECT_EQ(bar->GetMaximum(), 60);
  OVWndRefT<OVImageCtrl> picture = form.CreateSkinImage(OVString(L"Frame"), OVString(L"Window"));
  EXPECT_EQ(picture->GetImageSize().cx, 16) << "the skin element's picture";
  OVWndRefT<OVGroupBox> group = form.CreateGroupBox(OVString(L"Downloads"));
  EXPECT_EQ(OVString(group->GetText()), OVString(L"Downloads"));
  form.KillAllTimers();
}

TEST_F(OVControlsSetup, StaticTextHooks_AnswerTheLayoutsQuestions) {
  ovuitest::TestWnd form;
  form.Create(nullptr);
  OVWndRefT<OVStatic> padded = form.CreateTextLabel(OVString(L"Name"));
  OVWndRefT<OVStatic> plain = form.CreateLabel(OVString(L"Name"));
  // Only the plain label gets a line count of 1, and only the other one has the framed style, so
  // each hook has one label to accept and one to refuse.
  plain->SetLines(1);
  const ovui::OVStaticTextHooks& hooks = ovui::GetStaticTextHooks();
  ASSERT_NE(hooks.hasLabelPadding, nullptr);
  EXPECT_TRUE(hooks.hasLabelPadding(padded.Get()));
  EXPECT_FALSE(hooks.hasLabelPadding(plain.Get()));
  EXPECT_TRUE(hooks.isSingleLine(plain.Get()));
  EXPECT_FALSE(hooks.isSingleLine(padded.Get()));
  OVOwnedRef<OVFont> font;
  hooks.getFont(plain.Get(), font);
  // Neither label was given a font, so the hook must report the one the layout measures with by
  // default. A different answer would make measured and drawn text disagree.
  EXPECT_EQ(font.Get(), ovui::GetLayoutTextMeasurer()->GetDefaultFont());
  EXPECT_EQ(OVString(plain->GetWin32ClassName()), OVString(L"Orvane Static Class"));
  // The layout measures a padded label 6 px higher.
  EXPECT_EQ(form.MeasureHeight(padded, 200), form.MeasureHeight(plain, 200) + 6);
  form.KillAllTimers();
}

// Places control at (x, y) at its preferred size (or the given one).
void Place(const OVWndRef& control, int x, int y, int width = -1, int height = -1) {
  SIZE size = control.Get()->GetPreferredSize(OVSizeQuery{-1, -1, OVSizeQuery::kWantWidth});
  // Only a positive width or height replaces the preferred one, and each does so on its own:
  // Place(vertical, 500, 270, -1, 90) keeps the slider's preferred width and fixes its height at
  // 90.
  if (width > 0) size.cx = width;
  if (height > 0) size.cy = height;
  control.Get()->SetWindowPos(RECT{x, y, x + size.cx, y + size.cy}, 0, OVWndRef());
}

// Puts a button-like control into a visual state: 0 normal, 1 hot, 2 pressed, 3 disabled.
void Force(OVButtonBase* control, int state) {
  // All three properties are written on each call, so a state also clears the others: 3 disables
  // the control with neither hot nor pressed forced, and 0 clears everything.
  control->SetForcedHot(state == 1);
  control->SetForcedPressed(state == 2);
  control->Enable(state != 3);
}

// The controls are laid out in four columns, one per look, with single examples below. The test
// then waits for painting and fades to finish, saves a screenshot, samples pixels at fixed places
// and finally triggers one fade of its own. The sample points are derived from the positions given
// to Place, so moving a control means changing them too.
TEST_F(OVControlsSetup, Window_ShowsEveryKindInEveryLookAndFadesStateChanges) {
  constexpr int kWidth = 560;
  constexpr int kHeight = 400;
  constexpr RECT kRect{40, 300, 40 + kWidth, 300 + kHeight};
  FormWnd form;
  ASSERT_TRUE(form.CreateAt(kRect));
  const wchar_t* const kStates[] = {L"Normal", L"Hot", L"Pressed", L"Disabled"};
  std::vector<OVButtonBase*> normals;
  // The radios are constructed with a pointer to their group, so the groups must outlast the loop.
  // Holding them by unique_ptr also keeps their addresses fixed while the vector grows.
  std::vector<std::unique_ptr<OVRadioGroup>> groups;
  OVWndRefT<OVGroupBox> group = form.CreateGroupBox(OVString(L"Every control, every look"));
  Place(group, 8, 6, kWidth - 16, kHeight - 14);
  for (int state = 0; state < 4; ++state) {
    // The columns start at 24, 154, 284 and 414. With buttons 110 wide, 20 pixels stay free
    // between neighbours.
    int x = 24 + state * 130;
    OVWndRefT<OVButton> button = form.CreateButton(OVString(kStates[state]));
    Place(button, x, 32, 110);
    OVWndRefT<OVCheckbox> unchecked = form.CreateCheckbox(OVString(L"Unchecked"), false);
    Place(unchecked, x, 66);
    OVWndRefT<OVCheckbox> checked = form.CreateCheckbox(OVString(L"Checked"), true);
    Place(checked, x, 88);
    OVWndRefT<OVCheckbox> mixed = form.CreateCheckbox(OVString(L"Mixed && more"), false);
    // The factory's checkbox call takes only a bool, so the third state has to be set on the
    // control afterwards.
    mixed->SetCheck(OVCheckbox::kIndeterminate);
    Place(mixed, x, 110);
    OVWndRefT<OVSpinButton> up = form.CreateSpinButton(OVSpinButton::kUp);
    OVWndRefT<OVSpinButton> down = form.CreateSpinButton(OVSpinButton::kDown);
    Place(up, x, 138, 16, 11);
    // The up button covers rows 138 to 148, so the down button starts at 149 and the two touch
    // without overlapping.
    Place(down, x, 149, 16, 11);
    OVWndRefT<OVStatic> link = form.CreateStaticText(OVString(L"Web link"), OVString(L"https://quavera.example/"));
    Place(link, x + 26, 140);
    OVWndRefT<OVStatic> command = form.CreateCommandLink(OVString(L"Command link"));
    Place(command, x, 166);
    // Each column has its own group. In a shared one, selecting a radio in one column would take
    // the selection from the others.
    groups.push_back(std::make_unique<OVRadioGroup>(&form));
    OVRadioGroup& radios = *groups.back();
    OVWndRef off = radios.AddRadio(OVString(L"Radio"), OVString(L"off"), OVString());
    OVWndRef on = radios.AddRadio(OVString(L"Checked radio"), OVString(L"on"), OVString());
    // The index counts from 0 in the order of adding, so 1 selects the radio captioned \"Checked
    // radio\".
    radios.SetSelection(1);
    Place(off, x, 190);
    Place(on, x, 210);
    OVButtonBase* controls[] = {button.Get(), unchecked.Get(), checked.Get(), mixed.Get(),
                                up.Get(),     down.Get(),      link.Get(),    command.Get(),
                                static_cast<OVButtonBase*>(off.Get()), static_cast<OVButtonBase*>(on.Get())};
    for (OVButtonBase* control : controls) {
      Force(control, state);
      // Only the first column is collected. Its first entry is the normal push button, which the
      // fade check at the end uses.
      if (state == 0) normals.push_back(control);
    }
  }
  OVWndRefT<OVStatic> framed = form.CreateTextLabel(OVString(L"Framed label"));
  Place(framed, 24, 238);
  OVWndRefT<OVStatic> separator = form.CreateStatic(OVString(L"Separator"), false, false, true);
  Place(separator, 154, 241, 250);
  OVWndRefT<OVStatic> dropDown = form.CreateWideCommandLink(OVString(L"Drop-down"));
  Place(dropDown, 420, 241);
  OVWndRefT<OVStatic> caption = form.CreateCaptionLabel(OVString(L"Bold caption"), false);
  Place(caption, 24, 268);
  OVWndRefT<OVStatic> small = form.CreateSmallLabel(OVString(L"Small label at 90 percent"));
  Place(small, 154, 270);
  // These are the empty, partly filled and full looks. The pixel checks below sample the middle
  // bar, which starts at x = 154.
  const int positions[] = {0, 35, 100};
  for (int i = 0; i < 3; ++i) {
    OVWndRefT<OVProgressBar> bar = form.CreateProgressBar(positions[i], 0, 100);
    Place(bar, 24 + i * 130, 298, 110, 14);
  }
  OVWndRefT<OVSlider> slider = form.CreateSlider(0, 100, 35, false);
  Place(slider, 24, 326, 110);
  OVWndRefT<OVSlider> disabledSlider = form.CreateSlider(0, 100, 70, false);
  Place(disabledSlider, 154, 326, 110);
  disabledSlider->Enable(false);
  OVWndRefT<OVSlider> vertical = form.CreateSlider(0, 100, 60, true);
  Place(vertical, 500, 270, -1, 90);
  OVWndRefT<OVImageCtrl> image = form.CreateSkinImage(OVString(L"UpDown"), OVString(L"Up"));
  Place(image, 420, 292, 48, 33);
  OVWndRefT<OVStatic> last = form.CreateLabel(OVString(L"Sliders: 35, disabled 70, vertical 60; image control: a skin picture"));
  Place(last, 24, 360);

  ASSERT_TRUE(ovtest::PumpUntil([&] { return form.draws > 0; }, 5000));
  // The first paint moves every forced control into its look with a fade; the picture is
  // taken once they have ended.
  ASSERT_TRUE(ovtest::PumpUntil([&] { return form.GetFadeOverlays()->GetCount() == 0; }, 5000));
  ::UpdateWindow(form.GetHwnd());
  ovtest::PumpMessages();
  std::wstring path = ovtest::SaveWindowScreenshot(form.GetHwnd(), L"controls_states.png");
  EXPECT_FALSE(path.empty());

  // The window holds what was painted; the four looks of a button differ.
  std::vector<uint32_t> screen = ovtest::CaptureWindow(form.GetHwnd(), RECT{0, 0, kWidth, kHeight});
  ASSERT_EQ(screen.size(), static_cast<size_t>(kWidth * kHeight));
  // The capture is stored row by row, so a point is at y * 560 + x: (27, 34) is element 19067. The
  // mask drops the top byte, which is why the expected texts below begin with 00.
  auto at = [&](int x, int y) { return screen[y * kWidth + x] & 0xFFFFFF; };
  std::vector<uint32_t> faces;
  // The sample lies 3 pixels in from the button's left edge and 2 below its top, near the corner.
  // The following loops compare all six pairs of looks.
  for (int state = 0; state < 4; ++state) faces.push_back(at(24 + state * 130 + 3, 34));
  for (int a = 0; a < 4; ++a) {
    for (int b = a + 1; b < 4; ++b) EXPECT_NE(Hex(faces[a]), Hex(faces[b])) << a << " and " << b;
  }
  // 35 % of 110 px: the first 39 columns are filled, the rest shows the white track.
  EXPECT_NE(Hex(at(24 + 130 + 2, 304)), "00FFFFFF");
  // The bar begins at x = 154, and 35 % of 110 is 38.5. Columns 2 and 37 are clearly filled, 40
  // and 100 clearly empty; the columns at the boundary are left out, so rounding does not decide
  // the result.
  EXPECT_NE(Hex(at(24 + 130 + 37, 304)), "00FFFFFF");
  EXPECT_EQ(Hex(at(24 + 130 + 40, 304)), "00FFFFFF");
  EXPECT_EQ(Hex(at(24 + 130 + 100, 304)), "00FFFFFF");

  // A change of look fades: the window takes a snapshot and repaints under it.
  OVButtonBase* normal = normals[0];
  RECT area = normal->GetRectInParent();
  normal->SetForcedHot(true);
  // The point lies outside the window, so no control is under it and the hot look can come only
  // from the forced flag set above.
  form.UpdateVisualState(-100, -100);
  EXPECT_EQ(normal->GetVisualState(), 1);
  // The earlier wait left no overlay, so exactly one now means that this single change started one
  // fade. Its rectangle must be the button's own, not the whole window's.
  ASSERT_EQ(form.GetFadeOverlays()->GetCount(), 1);
  RECT faded = form.GetFadeOverlays()->GetRect(0);
  EXPECT_TRUE(EqualRect(&faded, &area));
  EXPECT_TRUE(ovtest::PumpUntil([&] { return form.GetFadeOverlays()->GetCount() == 0; }, 5000))
      << "the fade ends by itself";
  // The groups are declared after the form and would be destroyed before it when the test ends.
  // Destroying the window here happens while the groups still exist.
  form.Destroy();
}

// The zone preset dialog with the real controls: its "Include:" list is a rich report
// list with the entries ticked, the buttons untick and tick them, and a screenshot shows
// the dialog as a program shows it.
class ZoneDialogStep : public OVSaveZoneSettingsDialog {
 public:
  ZoneDialogStep() : OVSaveZoneSettingsDialog(3) {}
  // The step is posted, not called, so it runs from the message loop after Initialize has
  // returned, when the dialog's controls have been set up.
  void Initialize() override {
    OVSaveZoneSettingsDialog::Initialize();
    ::PostMessageW(GetHwnd(), OVMessageWnd::kPrivateMessage, 0, 0);
  }
  // Pumps messages until the dialog is visible, for at most 5 seconds, because the step takes a
  // picture of it. The step runs even if that time passes.
  LRESULT OnPrivateMessage(WPARAM, LPARAM) override {
    ovtest::PumpUntil([&] { return ::IsWindowVisible(GetHwnd()) != FALSE; }, 5000);
    if (step) step(*this);
    return 0;
  }
  // Has to be set before DoModal and has to end the dialog itself, since nothing else in the test
  // closes it.
  std::function<void(ZoneDialogStep&)> step;
};

TEST_F(OVControlsSetup, ZoneDialog_ShowsItsCheckListWithTheRealList) {
  ovuitest::OwnerWindow owner{RECT{0, 0, 900, 700}, true};
  ZoneDialogStep dialog;
  std::wstring path;
  int rows = -1;
  bool tickedFirst = false;
  bool rich = false;
  RECT listRect{0, 0, 0, 0};
  OVStringArray ticked;
  OVStringArray afterNone;
  // The step runs inside DoModal and stores its findings in the locals above. They are checked
  // only after the dialog has ended, so a failed expectation cannot leave the modal loop running.
  dialog.step = [&](ZoneDialogStep& self) {
    OVWnd* window = self.GetTypeList().Get();
    rich = window != nullptr && window->IsKindOf("OVReportCtrl");
    // Without a report list the cast below would be invalid. The dialog is closed first, and the
    // test then fails at its assertion on rich instead of waiting in DoModal.
    if (!rich) {
      self.EndCancel(true);
      return;
    }
    auto* list = static_cast<OVReportCtrlRich*>(window);
    rows = list->GetItemCount();
    tickedFirst = list->GetCheckStateAt(0) == 1;
    listRect = list->GetRectInParent();
    // The ticks are read before OnCheckNone clears them, so this list shows the dialog's initial
    // state.
    ticked = self.GetTickedTypes();
    self.OnCheckNone();
    afterNone = self.GetTickedTypes();
    // Ticks the entries again so that the screenshot shows them as the dialog first presents them.
    self.OnCheckAll();
    ::RedrawWindow(self.GetHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ovtest::PumpMessages();
    path = ovtest::SaveWindowScreenshot(self.GetHwnd(), L"zone_preset_dialog_controls.png");
    self.EndCancel(true);
  };
  EXPECT_EQ(dialog.DoModal(owner.Ref(), 0, 0), 2);
  ASSERT_TRUE(rich) << "the factory made a report list";
  EXPECT_GE(rows, 1) << "\"Root Settings\" at least";
  // As many ticked types as rows means that every entry starts ticked, not just the first.
  EXPECT_EQ(ticked.GetCount(), rows);
  EXPECT_TRUE(tickedFirst);
  EXPECT_EQ(afterNone.GetCount(), 0);
  // The bound grows with the number of rows: three rows need a list at least 3 * 16 + 2 = 50
  // pixels high.
  EXPECT_GE(listRect.bottom - listRect.top, rows * 16 + 2) << "every row shows";
  EXPECT_GT(listRect.right - listRect.left, 100);
  EXPECT_FALSE(path.empty());
}

}  // namespace
