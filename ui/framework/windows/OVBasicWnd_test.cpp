// The HWND wrapper on real windows under the virtual display, and a form of native
// controls laid out by a framework window: captions in one alignment column beside their
// fields, a check box, buttons at the bottom right. Its screenshot is kept as the
// artifact native_form.png.

#include "ui/framework/windows/OVBasicWnd.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/OVScreenshot.h"
#include "testing/OVTestStrings.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/windows/OVWindowManager.h"
#include "ui/framework/windows/OVWindowTestSupport.h"

namespace {

using ovuitest::PlainWindow;
using ovuitest::TestWnd;

// Checks the window wrapper by driving it and then comparing its answers with what Windows itself
// reports for the same HWND. The early tests wrap plain windows and cover the visibility flag,
// logical against native parents, styles, frames, texts and Z order. The last test attaches a
// framework window to a top-level HWND, lets its layout override place native children, drains the
// message queue and measures the resulting rectangles.
void Pump() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
}

TEST(OVBasicWnd, VisibilityIsTheWrappersOwnFlag) {
  PlainWindow window;
  OVBasicWnd wrapper(window.Get());
  EXPECT_EQ(wrapper.GetState(), kOVWndTemporaryWrapper);
  EXPECT_FALSE(wrapper.IsVisible(false));
  ::ShowWindow(window.Get(), SW_SHOWNOACTIVATE);
  EXPECT_FALSE(wrapper.IsVisible(false));  // shown by other code: not known
  // Attaching again picks up the window's present visibility, so the flag turns true without a
  // Show through the wrapper.
  wrapper.AttachHwnd(window.Get());
  EXPECT_TRUE(wrapper.IsVisible(false));
  wrapper.Show(SW_HIDE);
  EXPECT_FALSE(wrapper.IsVisible(false));
  EXPECT_FALSE(::IsWindowVisible(window.Get()));
}

// Logical and native parents differ here: the child's HWND sits directly in top, while the
// wrapper's parent chain runs through the windowless control.
TEST(OVBasicWnd, ShownInsideAHiddenWindowlessControlStaysHidden) {
  PlainWindow top;
  PlainWindow child(WS_CHILD, top.Get());
  ::ShowWindow(top.Get(), SW_SHOWNOACTIVATE);
  // A windowless control ("OVControlWnd") between the native child and its host.
  class HiddenControl : public TestWnd {
   public:
    const char* GetClassName() const override { return "OVControlWnd"; }
    bool IsKindOf(const char* name) const override {
      return std::string(name) == "OVControlWnd" || TestWnd::IsKindOf(name);
    }
  } control;
  control.Create(OVWndRef(top.Get(), false).Get());
  control.visible = false;
  OVBasicWnd wrapper(child.Get());
  OVCoreWnd* asCore = &wrapper;
  // The qualified call bypasses overrides and runs the core version, which stores just the
  // reference, so the HWND stays a native child of top.
  asCore->OVCoreWnd::SetParent(OVWndRef(&control));
  wrapper.Show(SW_SHOWNOACTIVATE);
  // With false the wrapper answers from its own flag, which Show has set. With true the parents
  // count as well, and the hidden control makes the answer false.
  EXPECT_TRUE(wrapper.IsVisible(false));
  EXPECT_FALSE(wrapper.IsVisible(true));
  EXPECT_FALSE(::IsWindowVisible(child.Get()));
  control.visible = true;
  // Show has to be called again once the control is visible; this second call is the one that
  // reaches the native window.
  wrapper.Show(SW_SHOWNOACTIVATE);
  EXPECT_TRUE(::IsWindowVisible(child.Get()));
  ::ShowWindow(top.Get(), SW_HIDE);
}

TEST(OVBasicWnd, StylesFramesTextsAndPositions) {
  PlainWindow plain;
  OVBasicWnd wrapper(plain.Get());
  // The result tells whether the style changed: WS_POPUP is already set, so adding it yields
  // false, while the new WS_CLIPCHILDREN below yields true.
  EXPECT_FALSE(wrapper.ModifyStyle(0, WS_POPUP, SWP_FRAMECHANGED));  // nothing changes
  EXPECT_TRUE(wrapper.ModifyStyle(0, WS_CLIPCHILDREN, 0));
  EXPECT_TRUE((wrapper.GetStyle() & WS_CLIPCHILDREN) != 0);
  EXPECT_TRUE(wrapper.IsPopup());
  RECT margins = wrapper.GetFrameMargins();
  EXPECT_EQ(margins.left + margins.top + margins.right + margins.bottom, 0);

  PlainWindow framed(WS_OVERLAPPEDWINDOW);
  OVBasicWnd framedWrapper(framed.Get());
  RECT frame = framedWrapper.GetFrameMargins();
  EXPECT_GT(frame.top, frame.bottom);  // the caption
  EXPECT_GT(frame.left, 0);
  SIZE size = framedWrapper.CalcWindowSize(100, 50, false);
  RECT window = framedWrapper.GetWindowRect();
  RECT client = framedWrapper.GetClientRect();
  // A client rectangle starts at 0, so client.right is its width. The frame that CalcWindowSize
  // adds around 100 x 50 must equal the real window's size minus its client size.
  EXPECT_EQ(size.cx - 100, (window.right - window.left) - client.right);
  EXPECT_EQ(size.cy - 50, (window.bottom - window.top) - client.bottom);

  // A text longer than any fixed buffer comes back whole.
  std::wstring text(700, L'x');
  // The different ending makes a cut visible: all 703 characters must come back, not just a run of
  // equal ones.
  text += L"end";
  wrapper.SetText(text.c_str());
  EXPECT_EQ(ovtest::Wide(wrapper.GetText()), text);
  wrapper.SetText(L"");
  EXPECT_TRUE(wrapper.GetText().IsEmpty());

  // Hidden, moved and shown again in one call.
  ::ShowWindow(plain.Get(), SW_SHOWNOACTIVATE);
  wrapper.AttachHwnd(plain.Get());
  EXPECT_TRUE(wrapper.SetWindowPosRaw(OVWndRef(), 30, 40, 120, 60,
                                      SWP_HIDEWINDOW | SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER));
  RECT moved = wrapper.GetWindowRect();
  EXPECT_EQ(moved.left, 30);
  // Position and size go in, edges come out: left 30 plus width 120 gives 150.
  EXPECT_EQ(moved.right, 150);
  EXPECT_TRUE(::IsWindowVisible(plain.Get()));
  // A top-level window has no parent to be relative to, so this is the screen coordinate 40 passed
  // above.
  EXPECT_EQ(wrapper.GetRectInParent().top, 40);
  ::ShowWindow(plain.Get(), SW_HIDE);
}

TEST(OVBasicWnd, ZOrderFlagsAndTheParentOfAWrapper) {
  PlainWindow top;
  PlainWindow first(WS_CHILD | WS_VISIBLE, top.Get());
  PlainWindow second(WS_CHILD | WS_VISIBLE, top.Get());
  // Created last, second lies below first.
  EXPECT_EQ(::GetWindow(top.Get(), GW_CHILD), first.Get());
  OVBasicWnd wrapper(second.Get());
  // Without kPosTop the call moves and sizes the window but leaves it below its sibling; the same
  // call with the flag lifts it to the top.
  wrapper.SetWindowPos(RECT{0, 0, 10, 10}, SWP_NOACTIVATE, OVWndRef());
  EXPECT_EQ(::GetWindow(top.Get(), GW_CHILD), first.Get());
  wrapper.SetWindowPos(RECT{0, 0, 10, 10}, OVBasicWnd::kPosTop | SWP_NOACTIVATE, OVWndRef());
  EXPECT_EQ(::GetWindow(top.Get(), GW_CHILD), second.Get());
  EXPECT_EQ(wrapper.GetParent().GetHwnd(), top.Get());
  EXPECT_EQ(wrapper.GetTopChild().GetHwnd(), nullptr);
  OVBasicWnd topWrapper(top.Get());
  EXPECT_EQ(topWrapper.GetTopChild().GetHwnd(), second.Get());
  EXPECT_TRUE(topWrapper.IsChild(OVWndRef(first.Get(), false)));
  EXPECT_TRUE(topWrapper.ContainsWindow(OVWndRef(first.Get(), false)));
  // Containment runs one way, from the parent down to the child.
  EXPECT_FALSE(OVBasicWnd(first.Get()).ContainsWindow(OVWndRef(top.Get(), false)));
}

// The form: a framework window with an HWND over a plain top-level window, laying out
// native children.
class FormWnd : public OVBasicWnd {
 public:
  // The base gets null and the handle is attached afterwards, so the form ends up registered and
  // in the created state instead of as a temporary wrapper. The destructor takes the registration
  // back.
  explicit FormWnd(HWND hwnd) : OVBasicWnd(nullptr) {
    AttachHwnd(hwnd);
    RegisterWindowHandle(hwnd, this);
    SetState(kOVWndCreated);
  }
  ~FormWnd() override { UnregisterWindowHandle(hwnd_); }

  // Space is cut from the rectangle step by step, so the order of calls decides the places: first
  // the outer gap, then the button strip at the bottom, then the fields and the check box from the
  // top.
  void OnLayout(OVRect* layout) override {
    OVCompositeWnd::OnLayout(layout);
    layout->DeflateAll(GapSize(1));
    OVRect buttons = layout->TakeBottom(GetWindowFrameSkinMetric(), 0, true);
    // Cancel is placed first and takes the right end of the strip; OK gets the next place to its
    // left.
    PlaceChildRight(cancel, &buttons, -1, 0);
    PlaceChildRight(ok, &buttons, -1, 0);
    // Captions are not placed here: they are tied to their fields as dependents when the test sets
    // up the form.
    for (const OVWndRef& field : fields) PlaceChildTop(field, layout, -1, 0);
    PlaceChildTopDefault(check, layout);
  }

  OVWndRef fields[3];
  OVWndRef check;
  OVWndRef ok;
  OVWndRef cancel;
};

class OVBasicWndForm : public ovuitest::ModulesTest {};

TEST_F(OVBasicWndForm, NativeFormLaidOutInColumns) {
  const int kWidth = 440;
  const int kHeight = 210;
  PlainWindow top(WS_POPUP | WS_BORDER);
  ASSERT_NE(top.Get(), nullptr);
  ::SetWindowPos(top.Get(), nullptr, 40, 40, kWidth, kHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  FormWnd form(top.Get());
  // The controls get the font the text measurer uses, so that measured widths match what they
  // draw.
  HFONT font = ovui::GetTextMeasurer()->GetDefaultFont()->GetHandle();

  // Children start hidden at a placeholder 10 x 10, so the rectangles and the visibility checked
  // below result from the later calls on the form.
  auto make = [&](const wchar_t* className, const wchar_t* text, DWORD style) {
    HWND hwnd = ::CreateWindowExW(0, className, text, WS_CHILD | style, 0, 0, 10, 10, top.Get(), nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return OVWndRef(hwnd, false);
  };
  const wchar_t* captions[3] = {L"Account name:", L"Password:", L"Download folder:"};
  OVWndRef captionRefs[3];
  form.fields[0] = make(L"EDIT", L"listener@example.com", WS_BORDER | ES_AUTOHSCROLL);
  form.fields[1] = make(L"EDIT", L"secret", WS_BORDER | ES_PASSWORD);
  form.fields[2] = make(L"COMBOBOX", L"", CBS_DROPDOWNLIST | WS_VSCROLL);
  ::SendMessageW(form.fields[2].GetHwnd(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"C:\\Music\\Quavera"));
  ::SendMessageW(form.fields[2].GetHwnd(), CB_SETCURSEL, 0, 0);
  for (int i = 0; i < 3; ++i) {
    captionRefs[i] = make(L"STATIC", captions[i], SS_LEFT);
    // The first caption opens an alignment column and the other two join it, which gives all three
    // fields the same left edge.
    form.AddDependent(form.fields[i], captionRefs[i], i == 0 ? kOVDependentLeftNewColumn : kOVDependentLeftInColumn);
  }
  form.check = make(L"BUTTON", L"Open the folder when all tracks have arrived", BS_AUTOCHECKBOX);
  form.ok = make(L"BUTTON", L"OK", BS_DEFPUSHBUTTON);
  form.cancel = make(L"BUTTON", L"Cancel", BS_PUSHBUTTON);
  for (int i = 0; i < 3; ++i) {
    form.AddChild(captionRefs[i], false);
    form.AddChild(form.fields[i], false);
  }

  form.Relayout(true);
  ::ShowWindow(top.Get(), SW_SHOWNOACTIVATE);
  ::UpdateWindow(top.Get());
  // Messages still queued are handled before anything is measured or captured.
  Pump();

  // Every field starts at the column's edge; the captions sit left of them.
  RECT client = form.GetClientRect();
  int widest = 0;
  for (const OVWndRef& caption : captionRefs) widest = std::max(widest, form.MeasureWidth(caption));
  // Outer margin, widest caption, gap: if the widest caption measured 100 pixels, each field would
  // start at 116.
  int columnEdge = 8 + widest + 8;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    RECT field = form.fields[i].Get()->GetRectInParent();
    RECT caption = captionRefs[i].Get()->GetRectInParent();
    EXPECT_EQ(field.left, columnEdge);
    EXPECT_EQ(field.right, client.right - 8);
    EXPECT_EQ(caption.left, 8);
    // Single-line fields have their captions centred beside them (a combo box sets its
    // own height).
    if (i < 2) {
      // The sums are twice the vertical centres, so a difference of 1 is half a pixel, as when an
      // odd and an even height are centred: 10 + 23 against 6 + 28.
      EXPECT_NEAR(caption.top + caption.bottom, field.top + field.bottom, 1);
    }
    EXPECT_TRUE(::IsWindowVisible(form.fields[i].GetHwnd()));
  }
  RECT ok = form.ok.Get()->GetRectInParent();
  RECT cancel = form.cancel.Get()->GetRectInParent();
  EXPECT_EQ(cancel.right, client.right - 8);
  EXPECT_EQ(ok.right, cancel.left - 8);
  EXPECT_EQ(ok.bottom, client.bottom - 8);
  EXPECT_EQ(ok.right - ok.left, GetButtonWidth(OVString(L"OK")));
  // Relayout, showing and pumping together must cost a single layout pass.
  EXPECT_EQ(form.GetLayoutCount(), 1);

  std::wstring saved = ovtest::SaveWindowScreenshot(top.Get(), L"native_form.png");
  EXPECT_FALSE(saved.empty());
  ::ShowWindow(top.Get(), SW_HIDE);
}

}  // namespace
