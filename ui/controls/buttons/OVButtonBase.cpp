// The button behaviour shared by the push button, check box, spin button, static text
// and radio button: states, fades, press and release, keys, auto-repeat, the click.

#include "ui/controls/buttons/OVButtonBase.h"

#include <cstring>

#include "system/process/OVProcessInfo.h"
#include "ui/framework/frames/OVControlFrames.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/skin/OVSkin.h"

namespace ovui {

// Turns each pair of ampersands into one and leaves single ones alone: "Save && Exit" becomes
// "Save & Exit", and "A&&&B" becomes "A&&B". Looking one character ahead stays in bounds because
// the text ends in a NUL.
OVString LiteralCaption(const OVString& caption) {
  const wchar_t* text = caption.GetText();
  if (std::wcsstr(text, L"&&") == nullptr) return caption;
  OVString literal;
  for (const wchar_t* c = text; *c != 0; ++c) {
    literal.AppendChar(*c);
    if (c[0] == L'&' && c[1] == L'&') ++c;
  }
  return literal;
}

}  // namespace ovui

namespace {

// Space does not click while the process record holds a value in this range: an outside
// component may store one there to take Space for itself.
bool SpaceIsTaken() {
  // Without a process record the value counts as -1, which is out of range, so Space clicks. 0 and
  // 9999 both take Space; 10000 does not.
  OVProcessInfo* info = GetProcessInfo(false);
  int64_t value = info != nullptr ? info->GetValue64() : -1;
  return value >= 0 && value <= 9999;
}

}  // namespace

OVButtonBase::~OVButtonBase() = default;

const char* OVButtonBase::GetClassName() const { return "OVButtonBase"; }

bool OVButtonBase::IsKindOf(const char* className) const {
  return (className != nullptr && std::strcmp(className, "OVButtonBase") == 0) || OVControlWnd::IsKindOf(className);
}

OVString OVButtonBase::GetText() { return text_; }

void OVButtonBase::SetText(const wchar_t* text) {
  // Null compares as empty text, so clearing an already empty caption causes no repaint.
  if (text_ == (text != nullptr ? text : L"")) return;
  text_ = text;
  Invalidate(false, nullptr, false);
}

bool OVButtonBase::WantsKey(int virtualKey) {
  // These are the two keys OnKeyDown turns into clicks. Space is wanted even while SpaceIsTaken
  // holds; OnKeyDown then does nothing with it.
  return (virtualKey == VK_SPACE || virtualKey == VK_RETURN) && IsInteractive();
}

bool OVButtonBase::CanTakeFocus() { return OVControlWnd::CanTakeFocus() && IsInteractive(); }

OVTipId OVButtonBase::GetTipIdAt(int x, int y) {
  if (!tipOnClick_) return OVControlWnd::GetTipIdAt(x, y);
  // The button's own address serves as the id of its single tip, and 0 means no tip at this point.
  // OnClicked schedules the same id and ShowTip recognises it, so the three must agree.
  return HitTest(x, y, true) ? reinterpret_cast<OVTipId>(this) : 0;
}

bool OVButtonBase::ShowTip(OVTipId id) {
  if (!tipOnClick_) return OVControlWnd::ShowTip(id);
  if (id != reinterpret_cast<OVTipId>(this)) return false;
  // The button draws no tip itself in this mode; whoever handles the event supplies it.
  FireEvent(kEventTipRequest, false, 0);
  return true;
}

bool OVButtonBase::Create(const OVWndRef& parent, const OVString& text, int id) {
  SetTabStop(true);
  text_ = text;
  // An id of -1 means none was given and leaves the present control id alone.
  if (id != -1) SetDlgCtrlID(id);
  SetFontObject(ovui::GetLayoutTextMeasurer()->GetDefaultFont(), false, false);
  return OVControlWnd::Create(parent);
}

bool OVButtonBase::ShowsHandCursor() { return false; }

// A false answer turns off focus, the hot and pressed looks, and clicks by key or mouse. It does
// not stop OnLButtonDown from recording the press, calling OnPressed or taking the capture.
bool OVButtonBase::IsInteractive() { return true; }

void OVButtonBase::OnClicked() {
  // In this mode a click brings up the tip in place of the command and the clicked event.
  if (tipOnClick_) {
    ScheduleTip(reinterpret_cast<OVTipId>(this), 0);
    return;
  }
  NotifyClicked();
}

void OVButtonBase::NotifyClicked() {
  OVWndRef parent = GetParent();
  if (parent.IsSet()) parent.Get()->PostMessage(WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID()), 0);
  // The event comes last so that a handler which destroys the button leaves no member access after
  // it.
  FireEvent(kEventClicked, false, 0);
}

void OVButtonBase::OnPressed() {}

void OVButtonBase::OnReleased() {}

void OVButtonBase::OnAutoRepeat() {}

COLORREF OVButtonBase::GetTextColor(int, const wchar_t* section) {
  // Indexed by the visual state, so the order must match normal, hot, pressed, disabled.
  static const wchar_t* const kStateKeys[] = {L"TextColor", L"OverTextColor", L"PressedTextColor",
                                              L"DisabledTextColor"};
  // -1 stands for a colour the skin does not give. The base colour is in turn the default for the
  // state's own key, so a section with only TextColor uses it in every state.
  int base = ovui::GetSkinValue(section, L"TextColor", -1, 1, 1);
  int colour = base;
  if (visualState_ >= kStateHot && visualState_ <= kStateDisabled) {
    colour = ovui::GetSkinValue(section, kStateKeys[visualState_], base, 1, 0);
  }
  // A skin without caption colours: the system's.
  if (colour == -1) return ::GetSysColor(visualState_ == kStateDisabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
  return static_cast<COLORREF>(colour);
}

void OVButtonBase::DrawButtonText(OVCanvas* canvas, const RECT& rect, const OVString& caption,
                                  const wchar_t* section, bool centred) {
  OVPicture* picture = canvas != nullptr ? canvas->GetPicture() : nullptr;
  if (picture == nullptr || ovui::GetLoadedSkinService() == nullptr) return;
  // The same conversion as in OVButton::GetPreferredSize, so the measured and painted texts agree.
  OVString text = ovui::LiteralCaption(caption);
  if (section == nullptr || section[0] == 0) section = L"Frame::Button";
  COLORREF colour = GetTextColor(visualState_, section);
  OVOwnedRef<OVFont> font;
  GetFont(font);
  // DrawText takes the box by pointer, so it gets a copy, while RestoreAlpha below works on the
  // rect as passed in.
  RECT box = rect;
  // Centred captions keep to one line; left-aligned ones follow their line breaks.
  int flags = centred ? kOVTextCenter | kOVTextVCenter | kOVTextSingleLine : kOVTextVCenter;
  picture->DrawText(text.GetText(), &box, colour, font.Get(), flags, -1, 255);
  picture->RestoreAlpha(255, &rect);
}

void OVButtonBase::DrawElementImage(OVPicture* target, OVSkinElement* element, const RECT& rect, int index,
                                    int opacity) {
  ovui::DrawSkinImage(target, element, rect, index, opacity);
}

// Sets the flag and asks for a repaint only; the look changes when UpdateVisualState next runs. No
// press, release or click is produced.
void OVButtonBase::SetForcedPressed(bool on) {
  if (forcedPressed_ == on) return;
  forcedPressed_ = on;
  Invalidate(false, nullptr, false);
}

void OVButtonBase::SetForcedHot(bool on) {
  if (forcedHot_ == on) return;
  forcedHot_ = on;
  Invalidate(false, nullptr, false);
}

// Only stores the values, so a timer already running keeps its period. A delay of 0 or less means
// a press starts no repeats; an interval of 0 or less gives a single tick after the delay.
void OVButtonBase::SetAutoRepeat(int delayMs, int intervalMs) {
  autoRepeatDelay_ = delayMs;
  autoRepeatInterval_ = intervalMs;
}

// ---- Events ----

LRESULT OVButtonBase::OnTimer(UINT_PTR id) {
  if (id != kTimerAutoRepeat) return OVControlWnd::OnTimer(id);
  // The first wait is the delay and later ones the interval, so the timer is set anew for each
  // tick. With a delay of 400 and an interval of 50, ticks fall at about 400, 450 and 500 ms.
  KillTimer(kTimerAutoRepeat);
  ++autoRepeatCount_;
  // OnAutoRepeat may run code that destroys the button. The watch lives on the stack, so it can be
  // asked afterwards without touching the object.
  OVWndDestroyWatch watch(this);
  OnAutoRepeat();
  if (watch.IsDestroyed()) return 0;
  if (autoRepeatInterval_ > 0) SetTimer(kTimerAutoRepeat, static_cast<UINT>(autoRepeatInterval_));
  return 0;
}

void OVButtonBase::FadeRepaint(int milliseconds) {
  // When no fade can start, a plain repaint still shows the change.
  if (!StartCrossFade(milliseconds, nullptr)) Invalidate(false, nullptr, false);
}

// Picks the first state that applies: disabled, then pressed, then hot. Focus counts as hot, so a
// focused button stays hot with the pointer elsewhere. The pressed test ignores x and y, so a held
// button keeps its pressed look when the pointer is dragged off it.
void OVButtonBase::UpdateVisualState(int x, int y) {
  int state = kStateNormal;
  if (!IsEnabled(true)) {
    state = kStateDisabled;
  } else if (IsInteractive() && (forcedPressed_ || pressed_)) {
    state = kStatePressed;
  } else if (IsInteractive() && (forcedHot_ || HasFocus(false) || HitTest(x, y, true))) {
    state = kStateHot;
  }
  if (state == visualState_) return;
  // The fade snapshots the present look, so the new state is stored after it.
  FadeRepaint(state == kStateNormal ? kFadeOutMs : kFadeInMs);
  visualState_ = state;
}

void OVButtonBase::OnMouseEnter() {
  OVControlWnd::OnMouseEnter();
  if (IsInteractive()) Invalidate(false, nullptr, false);
}

void OVButtonBase::OnMouseLeave() {
  OVControlWnd::OnMouseLeave();
  if (IsInteractive()) Invalidate(false, nullptr, false);
}

LRESULT OVButtonBase::OnLButtonDown(int x, int y) {
  // The base handler and OnPressed can both lead to this button's destruction, so the watch is
  // asked after each before members are used again.
  OVWndDestroyWatch watch(this);
  OVControlWnd::OnLButtonDown(x, y);
  if (watch.IsDestroyed() || !HitTest(x, y, true)) return 0;
  pressed_ = true;
  if (CanTakeFocus()) SetFocus();
  OnPressed();
  if (watch.IsDestroyed()) return 0;
  // With the capture held, the release arrives here even when the pointer has left the button.
  SetCapture();
  // Starts every press from zero; a count left from an earlier one would keep this press from
  // clicking.
  autoRepeatCount_ = 0;
  if (autoRepeatDelay_ > 0) SetTimer(kTimerAutoRepeat, static_cast<UINT>(autoRepeatDelay_));
  Invalidate(false, nullptr, false);
  return 0;
}

LRESULT OVButtonBase::OnLButtonUp(int x, int y) {
  OVWndDestroyWatch watch(this);
  OVControlWnd::OnLButtonUp(x, y);
  // A release whose press did not begin on this button, such as a drag that ends over it, stops
  // here.
  if (watch.IsDestroyed() || !pressed_) return 0;
  ReleaseCapture();
  // A press that produced repeats never ends in a click.
  bool click = IsInteractive() && HitTest(x, y, true) && autoRepeatCount_ == 0;
  KillTimer(kTimerAutoRepeat);
  if (autoRepeatCount_ != 0) {
    autoRepeatCount_ = 0;
    // A closing call after the last tick. It runs with the count already at 0, whereas calls from
    // OnTimer see at least 1.
    OnAutoRepeat();
    if (watch.IsDestroyed()) return 0;
  }
  pressed_ = false;
  OnReleased();
  if (watch.IsDestroyed()) return 0;
  Invalidate(false, nullptr, false);
  // Decided before OnReleased ran and carried out last, because the click may destroy the button.
  if (click) OnClicked();
  return 0;
}

LRESULT OVButtonBase::OnCaptureChanged(const OVWndRef& getsCapture) {
  if (pressed_) {
    // The button never saw its release: a held spin button would go on stepping behind
    // the dialog that took the mouse.
    KillTimer(kTimerAutoRepeat);
    autoRepeatCount_ = 0;
    // Cleared before OnReleased, so a further capture change during that call does not release the
    // button twice. No click follows a press that ends this way.
    pressed_ = false;
    OVWndDestroyWatch watch(this);
    OnReleased();
    if (watch.IsDestroyed()) return 0;
    Invalidate(false, nullptr, false);
  }
  return OVControlWnd::OnCaptureChanged(getsCapture);
}

LRESULT OVButtonBase::OnKeyDown(int key, int repeat, int flags) {
  OVWndDestroyWatch watch(this);
  OVControlWnd::OnKeyDown(key, repeat, flags);
  if (watch.IsDestroyed() || !IsInteractive()) return 0;
  // Keys click at once on key down, without passing through the pressed state or calling OnPressed
  // and OnReleased.
  if (key == VK_RETURN || (key == VK_SPACE && !SpaceIsTaken())) OnClicked();
  return 0;
}

LRESULT OVButtonBase::OnSetFocus(const OVWndRef& lostFocus) {
  LRESULT result = OVControlWnd::OnSetFocus(lostFocus);
  // Focus counts as hot in UpdateVisualState, so gaining it can change the look; OnKillFocus
  // repaints for the same reason.
  if (IsInteractive()) Invalidate(false, nullptr, false);
  return result;
}

LRESULT OVButtonBase::OnKillFocus(const OVWndRef& getsFocus) {
  LRESULT result = OVControlWnd::OnKillFocus(getsFocus);
  if (IsInteractive()) Invalidate(false, nullptr, false);
  return result;
}

int OVButtonBase::GetCursorAt(int x, int y) {
  // HitTest includes the skin's mask in OVButton, so a masked-out corner shows the arrow.
  if (HitTest(x, y, true) && ShowsHandCursor()) return 32649;  // IDC_HAND
  return 32512;                                                // IDC_ARROW
}
