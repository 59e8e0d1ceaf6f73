// The find toolbar of a report control.

#include "ui/lists/report/OVInPlaceFindToolbar.h"

#include <algorithm>

#include "system/modules/OVBridges.h"
#include "ui/framework/composite/OVCompositeWnd.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/layout/OVRect.h"
#include "ui/framework/skin/OVSkin.h"
#include "ui/lists/report/OVReportCtrlFind.h"

namespace {

// Event codes of the factory's controls.
constexpr int kClicked = 70;
constexpr int kTextChanged = 20;
// The label sits left of the field at its own width (a dependent of kind 3).
constexpr int kLabelLeft = 3;

// The cast checks nothing at run time, so only references to windows that really are OVControlWnd
// may go in. A null pointer stays null, and the callers test for it before binding.
OVControlWnd* AsControl(const OVWndRef& reference) { return static_cast<OVControlWnd*>(reference.Get()); }

}  // namespace

OVInPlaceFindToolbar::OVInPlaceFindToolbar(OVReportCtrlFind* owner) : owner_(owner) {}

OVInPlaceFindToolbar::~OVInPlaceFindToolbar() = default;

void OVInPlaceFindToolbar::Initialize() {
  OVControlWnd::Initialize();
  closeButton_ = CreateButton(GetLocalizedString(L"Close"));
  // The field gets the owner's find text before its change event is bound further down, so filling
  // it here does not reach OnFindTextChanged and start a search.
  findField_ = AddLabeledEdit(CreateEdit(owner_ != nullptr ? owner_->GetFindText() : OVString()),
                              GetLocalizedString(L"Find:"), kLabelLeft);
  nextButton_ = CreateButton(GetLocalizedString(L"Find Next (F3)"));
  previousButton_ = CreateButton(GetLocalizedString(L"Find Previous"));
  allButton_ = CreateButton(GetLocalizedString(L"Find All"));
  statusText_ = CreateLabel(OVString());

  // The table points at the member references, so the buttons must be made before the loop reads
  // them. A further button needs a row here to react to clicks.
  const struct {
    const OVWndRef* button;
    void (OVInPlaceFindToolbar::*handler)();
  } bindings[] = {
      {&closeButton_, &OVInPlaceFindToolbar::OnCloseToolbar},
      {&nextButton_, &OVInPlaceFindToolbar::OnFindNext},
      {&previousButton_, &OVInPlaceFindToolbar::OnFindPrevious},
      {&allButton_, &OVInPlaceFindToolbar::OnFindAll},
  };
  for (const auto& binding : bindings) {
    if (OVControlWnd* button = AsControl(*binding.button)) button->BindCommand(this, kClicked, binding.handler);
  }
  if (OVControlWnd* field = AsControl(findField_)) {
    field->BindCommand(this, kTextChanged, &OVInPlaceFindToolbar::OnFindTextChanged);
  }
}

SIZE OVInPlaceFindToolbar::GetPreferredSize(const OVSizeQuery&) {
  // The inset counts once above and once below: with a text box of 20 and a metric of 22 the
  // height is 22 + 2 * 4 = 30.
  return SIZE{-1, std::max(GetTextBoxHeight(1), GetWindowFrameSkinMetric()) + 2 * kInset};
}

// ---- Commands ----

void OVInPlaceFindToolbar::OnCloseToolbar() {
  // The toolbar does not hide itself; the owner decides what closing means.
  if (owner_ != nullptr) owner_->ShowFindToolbar(false);
}

void OVInPlaceFindToolbar::OnFindNext() {
  // No text is passed along: the owner already holds the field's text, because OnFindTextChanged
  // hands it over at each change.
  if (owner_ != nullptr) owner_->Find(OVReportCtrlFind::kFindNext);
}

void OVInPlaceFindToolbar::OnFindPrevious() {
  if (owner_ != nullptr) owner_->Find(OVReportCtrlFind::kFindPrevious);
}

void OVInPlaceFindToolbar::OnFindAll() {
  if (owner_ != nullptr) owner_->Find(OVReportCtrlFind::kFindAll);
}

void OVInPlaceFindToolbar::OnFindTextChanged() {
  if (owner_ == nullptr) return;
  OVWnd* field = findField_.Get();
  // The text must reach the owner before Find runs, or the search would use the previous text.
  // Without a field the owner's text becomes empty.
  owner_->SetFindText(field != nullptr ? field->GetText() : OVString());
  owner_->Find(OVReportCtrlFind::kFindAsTyped);
}

// ---- Status ----

OVString OVInPlaceFindToolbar::GetStatus() {
  OVWnd* status = statusText_.Get();
  return status != nullptr ? status->GetText() : OVString();
}

void OVInPlaceFindToolbar::SetStatus(const OVString& text) {
  if (OVWnd* status = statusText_.Get()) {
    status->SetText(text.GetText());
    status->Invalidate(false, nullptr, false);
  }
}

// ---- Painting and layout ----

bool OVInPlaceFindToolbar::OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) {
  if (OVSkinElement* element = ovui::GetSkinElement(L"List", L"InPlaceFindToolbar", false)) {
    // The element is drawn over the whole client rectangle, not just over rect, so its place does
    // not depend on which part is repainted. It comes before the base call, which would otherwise
    // be painted over.
    element->Draw(canvas->GetPicture(), GetClientRect(), 0);
  }
  return OVControlWnd::OnDraw(canvas, rect, cursorX, cursorY);
}

void OVInPlaceFindToolbar::OnLayout(OVRect* layout) {
  OVControlWnd::OnLayout(layout);
  layout->DeflateAll(kInset);
  // Each placement takes its share from the left of layout and leaves the rest to the next, so the
  // order of these calls is the order on screen.
  PlaceChildLeft(closeButton_, layout, -1, 2);
  // The label and the field share a box of their own.
  OVRect box = layout->TakeLeft(kFieldBoxWidth, GapSize(1), true);
  PlaceChild(findField_, box.GetRemainingRect(), true);
  PlaceChildLeft(nextButton_, layout, -1, 2);
  PlaceChildLeft(previousButton_, layout, -1, 2);
  PlaceChildLeft(allButton_, layout, -1, 2);
  // The status text takes what is left, centred on the buttons' line.
  const int height = MeasureHeight(statusText_, layout->ScaledWidth(1.0, true));
  PlaceChild(statusText_, layout->PlaceLeft(-1, height, 0, true, true, false), false);
}
