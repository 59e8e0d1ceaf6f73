// The native control wrappers on real system controls under the virtual display: the
// creation table's styles and settings, the combo box's minimum height, the class check,
// and a form of a native combo box and edit fields made by the composite's factory,
// kept as the screenshot artifact native_controls.png.

#include "ui/framework/native/OVNativeWnd.h"

#include <gtest/gtest.h>
#include <commctrl.h>

#include <string>

#include "testing/OVScreenshot.h"
#include "testing/OVTestStrings.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/windows/OVWindowTestSupport.h"

namespace {

using ovuitest::PlainWindow;

// The creation tests compare this handle with the control's WM_GETFONT answer to see that the
// default font was really set.
HFONT DefaultFontHandle() { return ovui::GetTextMeasurer()->GetDefaultFont()->GetHandle(); }

// A visible top-level window the controls are made in.
class NativeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The progress bar and track bar classes belong to the common controls library and must be
    // registered before a window of them can be made. The combo box, edit, list box and button
    // classes are built into the system.
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&init);
  }
  // Must stay declared before parent, which is built from its handle: members are initialised in
  // declaration order.
  PlainWindow top{WS_POPUP | WS_VISIBLE};
  OVWndRef parent{top.Get(), false};
};

// A wrapper of any system class, for the table rows without a class of their own.
class AnyNative : public OVNativeWnd {
 public:
  // Only the pointer is kept, so the name must outlive the wrapper; string literals and the class
  // name macros do.
  explicit AnyNative(const wchar_t* className) : className_(className) {}
  OVString GetNativeClassName() override { return OVString(className_); }

 private:
  const wchar_t* className_;
};

using OVNativeWndCreate = NativeFixture;

TEST_F(OVNativeWndCreate, ComboBoxStylesFontAndKind) {
  struct Case {
    bool dropDownList;
    DWORD kind;
  } cases[] = {{true, CBS_DROPDOWNLIST}, {false, CBS_DROPDOWN}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dropDownList ? "drop-down list" : "drop-down");
    OVNativeComboBox combo;
    ASSERT_TRUE(combo.CreateComboBox(parent, c.dropDownList, 321, RECT{10, 10, 160, 34}));
    DWORD style = combo.GetStyle();
    // The low two bits hold the combo box kind as a number, not as separate flags. CBS_DROPDOWN is
    // 2 and CBS_DROPDOWNLIST is 3, so testing for the bit of 2 alone would accept both; the whole
    // field is compared.
    EXPECT_EQ(style & 0x3, c.kind);
    // The control keeps WS_BORDER and WS_VSCROLL for its list and clears them from its
    // own window's style.
    DWORD expected = WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_NOINTEGRALHEIGHT | CBS_AUTOHSCROLL;
    EXPECT_EQ(style & expected, expected);
    EXPECT_EQ(combo.GetDlgCtrlID(), 321);
    EXPECT_EQ(ovtest::Wide(combo.GetWin32ClassName()), L"ComboBox");
    EXPECT_EQ(reinterpret_cast<HFONT>(combo.SendMessage(WM_GETFONT, 0, 0)), DefaultFontHandle());
    EXPECT_TRUE(combo.IsValidWindow());
    EXPECT_EQ(::GetParent(combo.GetHwnd()), top.Get());
    // Not subclassed: the control keeps its own procedure.
    EXPECT_FALSE(IsFrameworkWindow(combo.GetHwnd()));
    // Two different names are checked: GetWin32ClassName gives the class of the window, while
    // GetClassName gives the framework's type name, which the wrapper does not replace.
    EXPECT_STREQ(combo.GetClassName(), "OVSystemWnd");
    EXPECT_TRUE(combo.IsKindOf("OVMessageWnd"));
    combo.Destroy();
  }
}

TEST_F(OVNativeWndCreate, ComboBoxWindowIsAtLeast480High) {
  // The heights lie far below the minimum, one pixel below it and above it, so both the raising
  // and the unchanged pass are covered.
  struct Case {
    int height;
    int expected;
  } cases[] = {{24, 480}, {479, 480}, {600, 600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    OVNativeComboBox combo;
    ASSERT_TRUE(combo.CreateComboBox(parent, true, 1, RECT{0, 0, 100, 24}));
    // SWP_NOZORDER makes Windows ignore the insert-after window, which is why an empty reference
    // will do.
    ASSERT_TRUE(combo.SetWindowPosRaw(OVWndRef(), 5, 5, 120, c.height, SWP_NOZORDER | SWP_NOACTIVATE));
    // A combo box window shows its closed height and keeps the rest of the height given
    // as the room of its dropped list.
    RECT dropped{};
    combo.SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    RECT closed = combo.GetWindowRect();
    // Neither rectangle alone shows the height that was asked for; their sum does. For a request
    // of 24 it must be 480.
    EXPECT_EQ((closed.bottom - closed.top) + (dropped.bottom - dropped.top), c.expected);
    combo.Destroy();
  }
}

TEST_F(OVNativeWndCreate, TheOtherTableRows) {
  AnyNative list(L"ListBox");
  ASSERT_TRUE(list.CreateListBox(parent, RECT{0, 0, 100, 80}, 7));
  DWORD listStyle = WS_TABSTOP | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY;
  EXPECT_EQ(list.GetStyle() & listStyle, listStyle);
  EXPECT_EQ(reinterpret_cast<HFONT>(list.SendMessage(WM_GETFONT, 0, 0)), DefaultFontHandle());

  AnyNative progress(PROGRESS_CLASSW);
  ASSERT_TRUE(progress.CreateProgressBar(parent, RECT{0, 90, 100, 100}, 8, 250));
  // Starting from -1 tells a real answer of 0 from a variable that was never written.
  int low = -1;
  int high = -1;
  progress.GetProgressRange(&low, &high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 250);
  EXPECT_EQ(progress.SendMessage(PBM_GETPOS, 0, 0), 0);

  AnyNative track(TRACKBAR_CLASSW);
  // The negative minimum checks that the sign survives the trip through the message parameter, and
  // the three distinct numbers would expose a swapped argument.
  ASSERT_TRUE(track.CreateTrackBar(parent, RECT{0, 100, 30, 200}, 9, true, -5, 40, 12));
  EXPECT_TRUE((track.GetStyle() & (TBS_VERT | TBS_NOTICKS | TBS_BOTH)) == (TBS_VERT | TBS_NOTICKS | TBS_BOTH));
  EXPECT_EQ(track.SendMessage(TBM_GETRANGEMIN, 0, 0), -5);
  EXPECT_EQ(track.SendMessage(TBM_GETRANGEMAX, 0, 0), 40);
  EXPECT_EQ(track.SendMessage(TBM_GETPOS, 0, 0), 12);

  // Each state differs from the unchecked one a new button starts with, so the check fails if the
  // state is not applied after the creation.
  struct Case {
    bool threeState;
    int state;
    DWORD kind;
  } cases[] = {{true, BST_INDETERMINATE, BS_AUTO3STATE}, {false, BST_CHECKED, BS_AUTOCHECKBOX}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.threeState ? "three states" : "two states");
    AnyNative check(L"Button");
    ASSERT_TRUE(check.CreateCheckBox(parent, RECT{0, 0, 100, 20}, 10, c.threeState, c.state));
    // The low four bits hold the button type as a number. BS_AUTOCHECKBOX is 3 and BS_AUTO3STATE
    // is 6, which share a bit, so the whole field is compared.
    EXPECT_EQ(check.GetStyle() & 0xF, c.kind);
    EXPECT_TRUE((check.GetStyle() & BS_MULTILINE) != 0);
    EXPECT_EQ(check.SendMessage(BM_GETCHECK, 0, 0), c.state);
    EXPECT_EQ(reinterpret_cast<HFONT>(check.SendMessage(WM_GETFONT, 0, 0)), DefaultFontHandle());
    check.Destroy();
  }

  // No such class is registered, so the window creation fails and CreateWithFont returns before it
  // reaches the font. The wrapper is left without a window and is therefore not valid.
  AnyNative missing(L"OVNoSuchClass");
  EXPECT_FALSE(missing.CreateTabStopControl(parent, RECT{0, 0, 10, 10}, 11));
  EXPECT_FALSE(missing.IsValidWindow());
  list.Destroy();
  progress.Destroy();
  track.Destroy();
}

TEST_F(OVNativeWndCreate, AWindowOfAnotherClassIsNotValid) {
  OVNativeEdit edit;
  ASSERT_TRUE(edit.CreateControl(parent, RECT{0, 0, 100, 20}, 3, WS_CHILD | WS_VISIBLE));
  EXPECT_TRUE(edit.IsValidWindow());
  // Kept so that the wrapper can be joined to its edit control again; otherwise the Destroy below
  // would act on the other window.
  HWND own = edit.GetHwnd();
  PlainWindow other(WS_CHILD, top.Get());
  // The new handle is a live window, so only the class comparison in IsValidWindow can turn the
  // answer to false.
  edit.AttachHwnd(other.Get());
  EXPECT_FALSE(edit.IsValidWindow());
  edit.AttachHwnd(own);
  EXPECT_TRUE(edit.IsValidWindow());
  edit.Destroy();
  // Here the other half of the check decides: there is no window left to ask for its class.
  EXPECT_FALSE(edit.IsValidWindow());
}

TEST(OVImageListHolder, OnlyAnOwnedListIsDestroyed) {
  HIMAGELIST owned = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
  HIMAGELIST borrowed = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
  ASSERT_NE(owned, nullptr);
  {
    // The inner block ends the holder's life before the checks that follow, so its destructor has
    // already run Clear on the borrowed list.
    OVImageListHolder holder;
    holder.Set(owned, true);
    holder.Set(borrowed, false);  // the owned list goes
    EXPECT_EQ(holder.Get(), borrowed);
    EXPECT_FALSE(holder.IsOwned());
  }
  // The borrowed list is left alone.
  EXPECT_EQ(ImageList_GetImageCount(borrowed), 0);
  // Success shows that the handle was still alive, and it frees the list, which remained the
  // test's own.
  EXPECT_TRUE(ImageList_Destroy(borrowed));
}

TEST(OVImageListHolder, HoldingTheSameListAgainOnlyChangesItsOwner) {
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
  ASSERT_NE(list, nullptr);
  // Gives the list one image, so that a live list answers 1 and can be told from a destroyed one,
  // which answers 0.
  ASSERT_TRUE(ImageList_SetImageCount(list, 1));
  OVImageListHolder holder;
  holder.Set(list, true);
  holder.Set(list, false);  // handed back to its caller: it must stay alive
  EXPECT_EQ(holder.Get(), list);
  EXPECT_FALSE(holder.IsOwned());
  // A destroyed list answers no images.
  EXPECT_EQ(ImageList_GetImageCount(list), 1) << "the list was destroyed while still held";
  // Hands the ownership back to the holder, so its destructor frees the list at the end of the
  // test.
  holder.Set(list, true);
  EXPECT_TRUE(holder.IsOwned());
}

using OVCompositeWndNativeFactory = NativeFixture;

TEST_F(OVCompositeWndNativeFactory, MakesOwnedNativeControlsWithAllottedIds) {
  ovuitest::RecordingWnd form;
  ASSERT_TRUE(form.Create(0, ovuitest::TestClassName(L"NativeForm").c_str(), L"native controls",
                          WS_POPUP | WS_BORDER, RECT{40, 40, 360, 240}, OVWndRef(), 0, nullptr, true, true));
  // Shown without the activation, which another test program's window may be using.
  ::ShowWindow(form.GetHwnd(), SW_SHOWNOACTIVATE);
  // The order of these five creations matters: ids are handed out upwards from 20000, so the combo
  // box gets 20000 and the edits 20001 to 20004, as the table below expects.
  OVWndRefT<OVNativeComboBox> combo = form.CreateNativeComboBox(true);
  OVWndRefT<OVNativeEdit> plain = form.CreateNativeEdit(L"Plain text", false, false, false, false);
  OVWndRefT<OVNativeEdit> centred = form.CreateNativeEdit(L"Centred", true, true, false, false);
  OVWndRefT<OVNativeEdit> secret = form.CreateNativeEdit(L"secret", false, false, true, false);
  OVWndRefT<OVNativeEdit> digits = form.CreateNativeEdit(L"12345", false, false, false, true);

  ASSERT_TRUE(combo.IsWindow());
  EXPECT_EQ(combo->GetDlgCtrlID(), 20000);
  EXPECT_EQ(form.GetChildCount(), 5);
  // Owned means that the form deletes the wrapper object too, which the teardown at the end relies
  // on.
  EXPECT_TRUE(form.GetChildRecord(0)->owned);
  EXPECT_EQ(::GetParent(combo.GetHwnd()), form.GetHwnd());
  for (const wchar_t* item : {L"First choice", L"Second choice"}) {
    combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  }
  // Items count from 0, so this selects "Second choice" and the picture shows a filled combo box.
  combo->SendMessage(CB_SETCURSEL, 1, 0);

  struct Case {
    const char* name;
    // Points at the weak reference rather than the control, so the loop can check that the
    // reference is still set to a live window.
    OVWndRefT<OVNativeEdit>* edit;
    int id;
    const wchar_t* text;
    DWORD flags;  // of ES_CENTER, ES_READONLY, ES_PASSWORD, ES_NUMBER
  } cases[] = {
      {"plain", &plain, 20001, L"Plain text", 0},
      {"centred read-only", &centred, 20002, L"Centred", ES_CENTER | ES_READONLY},
      {"password", &secret, 20003, L"secret", ES_PASSWORD},
      {"digits", &digits, 20004, L"12345", ES_NUMBER},
  };
  // The edits are stacked below the combo box, each 26 pixels high in steps of 34, which leaves
  // gaps of 8. Their tops are 44, 78, 112 and 146.
  int top = 44;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVNativeEdit* edit = c.edit->Get();
    ASSERT_TRUE(c.edit->IsWindow());
    EXPECT_EQ(edit->GetDlgCtrlID(), c.id);
    EXPECT_EQ(ovtest::Wide(edit->GetText()), c.text);
    DWORD all = ES_CENTER | ES_READONLY | ES_PASSWORD | ES_NUMBER;
    // All four bits are compared, not only the expected ones, so a flag that slips into the wrong
    // edit fails as well as a missing one.
    EXPECT_EQ(edit->GetStyle() & all, c.flags);
    DWORD base = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_AUTOVSCROLL;
    EXPECT_EQ(edit->GetStyle() & base, base);
    EXPECT_TRUE((edit->GetExStyle() & WS_EX_CLIENTEDGE) != 0);
    EXPECT_EQ(reinterpret_cast<HFONT>(edit->SendMessage(WM_GETFONT, 0, 0)), DefaultFontHandle());
    EXPECT_TRUE(edit->IsValidWindow());
    edit->SetWindowPos(RECT{10, top, 300, top + 26}, SWP_NOACTIVATE, OVWndRef());
    top += 34;
  }
  combo->SetWindowPos(RECT{10, 10, 300, 34}, SWP_NOACTIVATE, OVWndRef());
  ::UpdateWindow(form.GetHwnd());
  // Lets waiting messages be handled before the picture is taken.
  ovuitest::PumpMessages();
  std::wstring path = ovtest::SaveWindowScreenshot(form.GetHwnd(), L"native_controls.png");
  EXPECT_FALSE(path.empty());

  // The form's teardown destroys and deletes its owned controls.
  HWND comboHwnd = combo.GetHwnd();
  // The combo box's raw handle was copied just before because the weak reference is expected to be
  // empty after this call, and Windows must still be asked whether the window itself is gone.
  form.Destroy();
  EXPECT_FALSE(combo.IsSet());
  EXPECT_FALSE(::IsWindow(comboHwnd));
}

}  // namespace
