// The radio button and the group that keeps a set of them exclusive.

#include "ui/controls/radios/OVRadio.h"

#include <algorithm>
#include <cstring>

#include "system/modules/OVBridges.h"
#include "ui/controls/statics/OVStatic.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/layout/OVRect.h"
#include "ui/framework/skin/OVSkin.h"

namespace {

// A description sits this far right of its radio.
constexpr int kDescriptionIndent = 20;

// Null when the skin has no such element. GetPreferredSize then leaves the circle out and OnDraw
// paints nothing.
OVSkinElement* RadioElement() { return ovui::GetSkinElement(L"Frame", L"RadioButton", false); }

}  // namespace

// ---- OVRadio ----

OVRadio::OVRadio(OVRadioGroup* group) : group_(group) {}

OVRadio::~OVRadio() = default;

const char* OVRadio::GetClassName() const { return "OVRadio"; }

bool OVRadio::IsKindOf(const char* className) const {
  return (className != nullptr && std::strcmp(className, "OVRadio") == 0) || OVButtonBase::IsKindOf(className);
}

OVString OVRadio::GetWin32ClassName() { return OVString(L"Orvane Radio Class"); }

// The height is the caption's alone, and the separator adds nothing to the width, so its line
// shows only where the layout gives the radio more room than this.
SIZE OVRadio::GetPreferredSize(const OVSizeQuery&) {
  OVOwnedRef<OVFont> font;
  GetFont(font);
  SIZE size = ovui::MeasureLayoutText(ovui::LiteralCaption(GetText()), font.Get(), 0, kOVNoWidthLimit);
  size.cx += 4;
  SIZE circle{0, 0};
  if (OVSkinElement* element = RadioElement()) {
    if (element->GetSize(&circle)) size.cx += circle.cx;
  }
  return size;
}

// Claims the two arrows that OnKeyDown handles beyond the base's keys.
bool OVRadio::WantsKey(int virtualKey) {
  return OVButtonBase::WantsKey(virtualKey) || virtualKey == VK_UP || virtualKey == VK_DOWN;
}

void OVRadio::OnClicked() { SetCheck(1); }

void OVRadio::SetSeparator(bool separator) {
  separator_ = separator;
  if (IsWindow()) Invalidate(false, nullptr, false);
}

// Clicks, arrow keys and the group's selection methods all end up here. The new state is stored
// and the other radios are cleared before NotifyClicked, so a handler that asks the group for its
// selection already gets this radio.
void OVRadio::SetCheck(int checked) {
  if (checked == checked_) return;
  checked_ = checked;
  if (checked != 0) {
    if (group_ != nullptr) {
      for (int i = 0; i < group_->GetCount(); ++i) {
        OVWnd* other = group_->GetRadio(i).Get();
        // The nested call passes 0 and so skips the group loop and the notification; the recursion
        // is one level deep.
        if (other != nullptr && other != this && other->IsKindOf("OVRadio")) static_cast<OVRadio*>(other)->SetCheck(0);
      }
    }
    // The click handler may destroy this radio, for example by closing its window. After that no
    // member may be touched, not even for the repaint.
    OVWndDestroyWatch watch(this);
    NotifyClicked();
    if (watch.IsDestroyed()) return;
  }
  Invalidate(false, nullptr, false);
}

bool OVRadio::OnDraw(OVCanvas* canvas, const RECT& rect, int, int) {
  OVPicture* picture = canvas != nullptr ? canvas->GetPicture() : nullptr;
  OVSkinElement* element = RadioElement();
  if (picture == nullptr || element == nullptr) return true;
  SIZE natural{0, 0};
  element->GetSize(&natural);
  int size = natural.cx;
  // Centres the circle vertically: a 13 px circle in an 18 px high rect starts (18 - 13) / 2 = 2
  // px down.
  int top = rect.top + (rect.bottom - rect.top - size) / 2;
  int state = GetVisualState();
  // The images lie in pairs per state, unchecked then checked: state value 2 gives image 4, or 5
  // when checked. A state outside the hot to disabled range is drawn as normal.
  int index = 2 * (state >= kStateHot && state <= kStateDisabled ? state : kStateNormal) + (checked_ != 0 ? 1 : 0);
  DrawElementImage(picture, element, RECT{rect.left, top, rect.left + size, top + size}, index, 255);
  RECT caption{rect.left + size + 4, rect.top, rect.right, rect.bottom};
  DrawButtonText(canvas, caption, GetText(), L"Frame::RadioButton", false);
  if (separator_) {
    OVString text = GetText();
    int left = caption.left;
    // The line starts 8 px after the measured caption, or right where the caption would start when
    // there is none.
    if (!text.IsEmpty()) {
      OVOwnedRef<OVFont> font;
      GetFont(font);
      left += ovui::MeasureLayoutText(ovui::LiteralCaption(text), font.Get(), 0, kOVNoWidthLimit).cx + 8;
    }
    int bandTop = rect.top + (rect.bottom - rect.top - 2) / 2;
    // A caption that reaches the right edge leaves no room, and the line is dropped.
    if (left < rect.right) {
      picture->Draw3DRect(left, bandTop, rect.right, bandTop + 2, GetSkinColor(3, nullptr), GetSkinColor(2, nullptr),
                          255);
    }
  }
  return true;
}

// The step starts from the group's checked radio, not from the one that received the key.
LRESULT OVRadio::OnKeyDown(int key, int repeat, int flags) {
  OVWndDestroyWatch watch(this);
  OVButtonBase::OnKeyDown(key, repeat, flags);
  // The base call can run a click handler that destroys this radio, so the watch is tested before
  // group_ is read.
  if (watch.IsDestroyed() || (key != VK_UP && key != VK_DOWN) || group_ == nullptr) return 0;
  int current = group_->GetSelection();
  // At least 1, since count is the divisor below and the step of the loop that lifts a negative
  // target.
  int count = std::max(group_->GetCount(), 1);
  int target = key == VK_UP ? current - 1 : current + 1;
  while (target < 0) target += count;
  // With three radios, Up from the first gives -1, then 2; Down from the last gives 3, then 0.
  // With none checked current is -1, so Up gives -2, then 1.
  target %= count;
  if (target == current) return 0;
  group_->SetSelection(target);
  // SetSelection notifies through the newly checked radio, and that handler may also destroy this
  // one; group_ is out of reach then.
  if (watch.IsDestroyed()) return 0;
  if (OVWnd* radio = group_->GetRadio(target).Get()) radio->SetFocus();
  return 0;
}

// ---- OVRadioGroup ----

OVRadioGroup::OVRadioGroup(OVCompositeWnd* owner) : owner_(owner) {}

OVRadioGroup::~OVRadioGroup() = default;

// The kind test guards the cast; null stands for a bad index, a radio that is gone or a window of
// another kind.
OVRadio* OVRadioGroup::RadioAt(int index) const {
  OVWnd* window = GetRadio(index).Get();
  return window != nullptr && window->IsKindOf("OVRadio") ? static_cast<OVRadio*>(window) : nullptr;
}

OVWndRef OVRadioGroup::AddRadio(const OVString& text, const OVString& value, const OVString& description) {
  if (owner_ == nullptr) return OVWndRef();
  OVWndRefT<OVRadio> radio = owner_->CreateRadio(this, text, false);
  if (radio.Get() == nullptr) return OVWndRef();
  radio->SetSeparator(separatorStyle_);
  // Tested before the Add below, so only the first radio gets the style.
  if (radios_.GetCount() == 0) radio->ModifyStyle(0, WS_GROUP, 0);
  radios_.Add(radio.Get());
  values_.Add(value);
  OVWnd* label = nullptr;
  if (!description.IsEmpty()) label = owner_->CreateSmallLabel(description).Get();
  // Added even when null: radios_, values_ and descriptions_ share one index and must grow
  // together.
  descriptions_.Add(label);
  return radio;
}

OVWndRef OVRadioGroup::GetRadio(int index) const {
  if (index < 0 || index >= radios_.GetCount()) return OVWndRef();
  return *radios_[index];
}

OVWndRef OVRadioGroup::GetDescription(int index) const {
  if (index < 0 || index >= descriptions_.GetCount()) return OVWndRef();
  return *descriptions_[index];
}

int OVRadioGroup::IndexOfValue(const OVString& value) const {
  for (int i = 0; i < values_.GetCount(); ++i) {
    if (values_[i].CompareNoCase(value.GetText()) == 0) return i;
  }
  return -1;
}

OVWndRef OVRadioGroup::FindRadioByValue(const OVString& value) const { return GetRadio(IndexOfValue(value)); }

int OVRadioGroup::GetSelection() const {
  for (int i = 0; i < radios_.GetCount(); ++i) {
    OVRadio* radio = RadioAt(i);
    if (radio != nullptr && radio->GetCheck() != 0) return i;
  }
  return -1;
}

// With nothing checked the index is -1, and the lookup gives an empty string.
OVString OVRadioGroup::GetSelectedValue() const { return values_.Get(GetSelection()); }

bool OVRadioGroup::SetSelection(int index) {
  if (index < 0 || index >= radios_.GetCount()) {
    for (int i = 0; i < radios_.GetCount(); ++i) {
      // SetCheck(0) does not notify, so clearing the group is silent.
      if (OVRadio* radio = RadioAt(i)) radio->SetCheck(0);
    }
    return false;
  }
  if (OVRadio* radio = RadioAt(index)) radio->SetCheck(1);
  return true;
}

// An unknown value becomes index -1 and clears the check, whereas SetSelectionByText leaves the
// check alone when nothing matches.
bool OVRadioGroup::SetSelectionByValue(const OVString& value) { return SetSelection(IndexOfValue(value)); }

bool OVRadioGroup::SetSelectionByText(const OVString& text) {
  for (int i = 0; i < radios_.GetCount(); ++i) {
    OVRadio* radio = RadioAt(i);
    if (radio != nullptr && radio->GetText() == text) {
      radio->SetCheck(1);
      return true;
    }
  }
  return false;
}

bool OVRadioGroup::SelectFirst() { return SetSelection(0); }

// An empty group passes -1 and gets false.
bool OVRadioGroup::SelectLast() { return SetSelection(radios_.GetCount() - 1); }

void OVRadioGroup::EnableAll(bool enabled) {
  for (int i = 0; i < radios_.GetCount(); ++i) {
    if (OVRadio* radio = RadioAt(i)) radio->Enable(enabled);
  }
}

// SetCheck does not call this; it has to be called after the selection changes. With nothing
// checked, every label is turned off.
void OVRadioGroup::UpdateDescriptions() {
  if (owner_ == nullptr) return;
  int selected = GetSelection();
  for (int i = 0; i < descriptions_.GetCount(); ++i) {
    OVWndRef label = GetDescription(i);
    if (label.IsSet()) owner_->EnableWithDependents(label, i == selected);
  }
}

int OVRadioGroup::GetMaxWidth() const {
  int widest = 0;
  for (int i = 0; i < radios_.GetCount() && owner_ != nullptr; ++i) {
    OVWndRef radio = GetRadio(i);
    if (radio.IsSet()) widest = std::max(widest, owner_->MeasureWidth(radio));
  }
  return widest;
}

void OVRadioGroup::LayoutOne(int index, OVRect* layout) {
  if (owner_ == nullptr || layout == nullptr || index < 0 || index >= radios_.GetCount()) return;
  owner_->PlaceChildTopDefault(GetRadio(index), layout);
  OVWndRef label = GetDescription(index);
  if (!label.IsSet()) return;
  layout->CutLeft(kDescriptionIndent);
  owner_->PlaceChildTopDefault(label, layout);
  // Undoes the indent, so the next radio lines up with this one: a left edge of 10 goes to 30 for
  // the label and back to 10.
  layout->CutLeft(-kDescriptionIndent);
}

void OVRadioGroup::Layout(OVRect* layout) {
  for (int i = 0; i < radios_.GetCount(); ++i) LayoutOne(i, layout);
}

void OVRadioGroup::LayoutLast(OVRect* layout) { LayoutOne(radios_.GetCount() - 1, layout); }
