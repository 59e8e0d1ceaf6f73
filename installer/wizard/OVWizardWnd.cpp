// OVWizardWnd: the page list, page changes, the chrome (header, buttons, separator) and
// the ends of the run; OVWizardButtonBar: the row of buttons.

#include "installer/wizard/OVWizardWnd.h"

#include <cstring>

#include "installer/wizard/OVWizardPage.h"
#include "system/modules/OVBridges.h"
#include "ui/controls/buttons/OVButton.h"
#include "ui/framework/dialogs/OVControlContainer.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/windowless/OVControlWnd.h"

namespace {

// The window behind a reference of the factory (typed references name classes the
// wizard only declares).
OVWnd* Window(const OVWndRef& reference) { return reference.Get(); }

}  // namespace

// ---- OVWizardButtonBar ----

OVWizardButtonBar::OVWizardButtonBar() = default;

OVWizardButtonBar::~OVWizardButtonBar() = default;

const char* OVWizardButtonBar::GetClassName() const { return "OVWizardButtonBar"; }

bool OVWizardButtonBar::IsKindOf(const char* className) const {
  return std::strcmp(className, "OVWizardButtonBar") == 0 || OVControlsWnd::IsKindOf(className);
}

bool OVWizardButtonBar::Create(OVCompositeWnd* owner) {
  if (owner == nullptr) return false;
  owner_ = OVWndRef(owner);
  // The ids come from the owner's range because OnCommand passes them on to the owner, where they
  // must not collide with its own controls.
  SetNextControlId(owner->ReserveControlIds(kReservedIds));
  return CreateControlsWindow(owner_, L"", kWindowClass, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 0, 0});
}

OVWndRefT<OVButton> OVWizardButtonBar::AddButton(const OVString& caption) {
  OVWndRefT<OVButton> button = CreateButton(caption);
  // The list keeps its own copy of the reference; a button that could not be created is returned
  // unset and not listed.
  if (button.IsSet()) rightButtons_.Add(new OVWndRef(button));
  return button;
}

OVWndRefT<OVButton> OVWizardButtonBar::AddLeftButton(const OVString& caption) {
  OVWndRefT<OVButton> button = CreateButton(caption);
  if (button.IsSet()) leftButtons_.Add(new OVWndRef(button));
  return button;
}

// Shows or hides the button and records it in hiddenButtons_, which OnLayout reads to leave no
// room for it. The bar is not laid out here; the caller does that, as UpdatePageChrome does.
void OVWizardButtonBar::SetButtonVisible(const OVWndRef& button, bool visible) {
  OVWnd* window = button.Get();
  if (window == nullptr) return;
  int index = -1;
  for (int i = 0; i < hiddenButtons_.GetCount(); ++i) {
    if (hiddenButtons_[i] == window) index = i;
  }
  if (visible && index >= 0) hiddenButtons_.RemoveAt(index);
  // Added only when not yet listed, so that a single removal is enough to show the button again.
  if (!visible && index < 0) hiddenButtons_.Add(window);
  window->Show(visible ? SW_SHOW : SW_HIDE);
}

bool OVWizardButtonBar::IsButtonVisible(const OVWndRef& button) const {
  for (int i = 0; i < hiddenButtons_.GetCount(); ++i) {
    if (hiddenButtons_[i] == button.Get()) return false;
  }
  return true;
}

void OVWizardButtonBar::OnLayout(OVRect* layout) {
  OVControlsWnd::OnLayout(layout);
  for (int i = 0; i < leftButtons_.GetCount(); ++i) {
    const OVWndRef& button = *leftButtons_[i];
    if (button.IsSet() && IsButtonVisible(button)) PlaceChildLeft(button, layout, -1, 0);
  }
  // Backwards, as each button is placed at the right end of the space still free: of Back, Next
  // and Cancel, Cancel goes first to the far right, and the row reads in the order the buttons
  // were added.
  for (int i = rightButtons_.GetCount() - 1; i >= 0; --i) {
    const OVWndRef& button = *rightButtons_[i];
    if (button.IsSet() && IsButtonVisible(button)) PlaceChildRight(button, layout, -1, 0);
  }
}

void OVWizardButtonBar::OnCommand(int id) {
  if (OVWnd* owner = owner_.Get()) owner->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

// ---- OVWizardWnd ----

OVWizardPageEntry::~OVWizardPageEntry() {
  if (owned) delete page;
}

OVWizardWnd::OVWizardWnd() = default;

OVWizardWnd::~OVWizardWnd() {
  // Unowned pages may be gone already (members of a derived wizard): only the entries'
  // own pages are touched.
  pages_.RemoveAll(true);
}

const char* OVWizardWnd::GetClassName() const { return "OVWizardWnd"; }

bool OVWizardWnd::IsKindOf(const char* className) const {
  return std::strcmp(className, "OVWizardWnd") == 0 || OVPopupWnd::IsKindOf(className);
}

void OVWizardWnd::AddPage(OVWizardPage* page, bool owned, int position) {
  auto* entry = new OVWizardPageEntry();
  entry->page = page;
  entry->owned = owned;
  // A position that is negative or at or beyond the end appends.
  if (position < 0 || position >= pages_.GetCount()) {
    pages_.Add(entry);
  } else {
    pages_.InsertAt(position, entry);
  }
}

OVWizardPage* OVWizardWnd::GetPage(int index) const {
  // -1 stands for the current page. When there is none, current_ is -1 too and the range test
  // below gives null.
  if (index == -1) index = current_;
  if (index < 0 || index >= pages_.GetCount() || pages_[index] == nullptr) return nullptr;
  return pages_[index]->page;
}

int OVWizardWnd::IndexOfPage(const OVWizardPage* page) const {
  if (page == nullptr) return -1;
  for (int i = 0; i < pages_.GetCount(); ++i) {
    if (pages_[i] != nullptr && pages_[i]->page == page) return i;
  }
  return -1;
}

void OVWizardWnd::RemovePageAt(int index) { pages_.RemoveAt(index); }

bool OVWizardWnd::CreatePageWindow(OVWizardPage* page) {
  // Created with an empty rectangle; OnLayout gives the page its place. WS_EX_CONTROLPARENT lets
  // the Tab key move into the page's controls.
  return page->Create(WS_EX_CONTROLPARENT, OVWizardPage::kWindowClass, L"",
                      WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 0, 0}, OVWndRef(this), 0, nullptr, true,
                      true);
}

// Builds header, button bar and separator before going to the first page, because GoToPage ends in
// UpdatePageChrome, which writes to them.
void OVWizardWnd::Initialize() {
  OVPopupWnd::Initialize();
  header_ = CreateControlContainer(this, OVString(), OVString());
  auto* bar = new OVWizardButtonBar();
  // When the bar cannot be created, buttonBar_ and the three buttons stay unset, and the code that
  // uses them tests for that.
  if (bar->Create(this)) {
    AddChild(OVWndRef(bar), true);
    buttonBar_ = OVWndRefT<OVWizardButtonBar>(bar);
  } else {
    bar->Destroy();
    delete bar;
  }
  if (OVWizardButtonBar* buttons = buttonBar_.Get()) {
    backButton_ = buttons->AddButton(OVString());
    nextButton_ = buttons->AddButton(OVString());
    cancelButton_ = buttons->AddButton(GetLocalizedString(L"Cancel"));
  }
  struct Binding {
    const OVWndRef* button;
    void (OVWizardWnd::*handler)();
  } bindings[] = {
      {&backButton_, &OVWizardWnd::OnBack},
      {&nextButton_, &OVWizardWnd::OnNext},
      {&cancelButton_, &OVWizardWnd::OnCancelClicked},
  };
  for (const Binding& binding : bindings) {
    if (auto* control = static_cast<OVControlWnd*>(Window(*binding.button))) {
      control->BindCommand<OVWizardWnd>(this, kClickEvent, binding.handler);
    }
  }
  separator_ = CreateEmptyStatic();
  // Set before GoToPage, so that the first page can move the focus elsewhere while it initializes.
  if (OVWnd* next = Window(nextButton_)) next->SetFocus();
  const SIZE page = GetPageSize();
  initialSize_ = CalcWindowSize(page.cx, page.cy, true);
  GoToPage(0, false);
}

// Also takes the pages down. Each page window leaves the child list and is destroyed before the
// entries go, since an entry deletes the page it owns. current_ becomes -1, so GetPage(-1) gives
// null from then on.
void OVWizardWnd::KillAllTimers() {
  for (int i = 0; i < pages_.GetCount(); ++i) {
    OVWizardPage* page = GetPage(i);
    if (page == nullptr) continue;
    RemoveChildRef(OVWndRef(page));
    if (page->GetHwnd() != nullptr) page->Destroy();
  }
  pages_.RemoveAll(true);
  current_ = -1;
  OVPopupWnd::KillAllTimers();
}

SIZE OVWizardWnd::CalcWindowSize(int clientWidth, int clientHeight, bool pad) {
  SIZE size = OVPopupWnd::CalcWindowSize(clientWidth, clientHeight, pad);
  // Adds to the page's height what OnLayout spends on header, separator, button band and gaps; a
  // change in one needs the matching change in the other.
  size.cy += 3 * GapSize(1) + GetWindowFrameSkinMetric() + kHeaderHeight + kSeparatorHeight;
  return size;
}

SIZE OVWizardWnd::GetPageSize() { return SIZE{kPageWidth, kPageHeight}; }

SIZE OVWizardWnd::GetPreferredSize(const OVSizeQuery&) { return initialSize_; }

OVString OVWizardWnd::GetCaption() { return title_; }

OVString OVWizardWnd::GetSettingsName() { return OVString(); }

LRESULT OVWizardWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kBackMessage:
      Step(-1);
      return 1;
    case kNextMessage:
      Step(1);
      return 1;
    default:
      return OVPopupWnd::WindowProc(message, wParam, lParam);
  }
}

// Moves one page if the current page's CanGoBack or CanGoNext allows it; without a current page
// nothing is asked.
void OVWizardWnd::Step(int direction) {
  if (OVWizardPage* page = GetPage(-1)) {
    if (!(direction < 0 ? page->CanGoBack() : page->CanGoNext())) return;
  }
  GoToPage(current_ + direction, true);
}

// With postLater the change waits for the message loop, and true says only that it was requested.
// Otherwise the result tells whether a page was shown or the run ended.
bool OVWizardWnd::Next(bool postLater) {
  if (postLater) {
    ::PostMessageW(GetHwnd(), kNextMessage, 0, 0);
    return true;
  }
  if (OVWizardPage* page = GetPage(-1)) {
    if (!page->CanGoNext()) return false;
  }
  return GoToPage(current_ + 1, true);
}

void OVWizardWnd::OnBack() {
  // pageTimer_ restarts with each page GoToPage reaches, so the second click of a double click
  // cannot also pass the new page. Next and the posted messages are not held back by this.
  if (pageTimer_.GetElapsedMs(false) < kButtonGuardMs) return;
  Step(-1);
}

void OVWizardWnd::OnNext() {
  if (pageTimer_.GetElapsedMs(false) < kButtonGuardMs) return;
  Step(1);
}

void OVWizardWnd::OnCancelClicked() { Cancel(); }

// A top-level wizard ends its modal loop with the result. As a child window it has none, so the
// result goes to its parent's parent as a command id, IDOK or IDCANCEL.
void OVWizardWnd::EndWizard(int result) {
  if ((GetStyle() & WS_CHILD) == 0) {
    EndModal(result, false);
    return;
  }
  OVWndRef parent = GetParent();
  if (OVWnd* parentWindow = parent.Get()) {
    OVWndRef grandParent = parentWindow->GetParent();
    if (OVWnd* target = grandParent.Get()) target->SendMessage(WM_COMMAND, MAKEWPARAM(result, 0), 0);
  }
}

void OVWizardWnd::Finish() { EndWizard(IDOK); }

void OVWizardWnd::Cancel() {
  // OnCancel and OnHidden are page code that may destroy the wizard, so no member is touched after
  // either without asking the watch.
  OVWndDestroyWatch watch(this);
  if (OVWizardPage* page = GetPage(-1)) {
    page->OnCancel();
    if (watch.IsDestroyed()) return;
    // The page is looked up again, as OnCancel may have changed which one is current.
    if (OVWizardPage* still = GetPage(-1)) still->OnHidden();
    if (watch.IsDestroyed()) return;
  }
  EndWizard(IDCANCEL);
}

LRESULT OVWizardWnd::OnClose() {
  Cancel();
  return 0;
}

void OVWizardWnd::OnCommand(int id) {
  if (id == IDCANCEL) Cancel();
}

// Leaves the current page, then walks from target in the direction of travel until a page is
// active. Past the end the run finishes; when no page takes over, the earlier one is put back.
// Page callbacks may destroy the wizard, hence the repeated tests of the watch. True means a page
// was shown or the run ended.
bool OVWizardWnd::GoToPage(int target, bool relayout) {
  if (target < 0 || target == current_) return false;
  OVWndDestroyWatch watch(this);
  const int entry = current_;
  if (OVWizardPage* page = GetPage(current_)) {
    const bool forward = target > current_;
    const bool leave = forward ? page->OnLeaveNext() : page->OnLeaveBack();
    // Refusal comes before anything has changed, so the page simply stays.
    if (watch.IsDestroyed() || !leave) return false;
    RemoveChildRef(OVWndRef(page));
    page->OnHidden();
    if (watch.IsDestroyed()) return false;
    if (page->IsRemovedWhenLeft()) {
      const int old = current_;
      // An owned page may go with its entry, so page is not used after this.
      RemovePageAt(old);
      if (forward) {
        // The following pages have moved down by one. Going from 2 to 3, the old page 3 is now at
        // 2, so target is 2 and current_ is 1, which keeps the direction forward.
        target = old;
        current_ = old - 1;
      } else {
        // Going back from 2 gives target 1 while current_ is still 2, so the direction stays
        // backward.
        target = old - 1;
      }
    }
  }
  const int direction = target > current_ ? 1 : -1;
  bool shown = false;
  for (;;) {
    current_ = target;
    if (target >= pages_.GetCount()) {
      Finish();
      // A modal result of -1 means that Finish did not end a modal loop, as for a child wizard
      // that still exists; the earlier page is then shown again.
      if (watch.IsDestroyed() || GetModalResult() != -1) return true;
      break;
    }
    if (target < 0) break;  // every page before was passed: nothing to go back to
    OVWizardPage* page = GetPage(current_);
    if (page != nullptr) {
      // A page window is made on first arrival and kept afterwards. It exists before IsActive is
      // asked, so the answer may depend on the page's controls.
      if (page->GetHwnd() == nullptr) CreatePageWindow(page);
      if (watch.IsDestroyed()) return false;
      const bool active = page->IsActive();
      if (watch.IsDestroyed()) return false;
      pageTimer_.Restart();
      if (active) {
        AddChild(OVWndRef(page), false);
        shown = true;
        break;
      }
    } else {
      pageTimer_.Restart();
    }
    target += direction;
  }
  if (!shown) {
    // The wizard stays on the page it had, which shows again.
    current_ = entry;
    if (OVWizardPage* page = GetPage(current_)) {
      // The page is still a child if it was never left, and must not be added twice.
      if (!ContainsChild(OVWndRef(page))) AddChild(OVWndRef(page), false);
    }
  }
  if (IsWindow()) {
    UpdatePageChrome();
    if (relayout) Relayout(false);
  }
  return shown;
}

// Copies the current page's answers into buttons, caption and header. Nothing here follows the
// page by itself: a page whose texts or permissions change has to call this again.
void OVWizardWnd::UpdatePageChrome() {
  OVWizardPage* page = GetPage(-1);
  if (page == nullptr) return;
  if (OVWnd* back = Window(backButton_)) {
    back->SetText(page->GetBackText().GetText());
    back->Enable(page->CanGoBack());
    // With a single page there is nowhere to go back to, so Back is hidden and not merely
    // disabled.
    if (OVWizardButtonBar* bar = buttonBar_.Get()) bar->SetButtonVisible(backButton_, pages_.GetCount() > 1);
  }
  if (OVWnd* next = Window(nextButton_)) {
    next->SetText(page->GetNextText().GetText());
    next->Enable(page->CanGoNext());
  }
  if (OVWnd* cancel = Window(cancelButton_)) cancel->Enable(page->CanCancel());
  title_ = page->GetTitle();
  RefreshCaption();
  heading_ = page->GetHeading();
  description_ = page->GetDescription();
  // Heading "A" with description "B" gives "<b>A</b>", a line break, a tab and "B"; without a
  // description the text ends after the heading.
  OVString text = OVString(L"<b>") + heading_ + L"</b>";
  if (!description_.IsEmpty()) text += OVString(L"\r\n\t") + description_;
  if (OVWnd* header = Window(header_)) header->SetText(text.GetText());
  // The bar is laid out again because Back may just have been shown or hidden.
  if (OVWizardButtonBar* bar = buttonBar_.Get()) bar->Relayout(false);
  Invalidate(false, nullptr, true);
}

bool OVWizardWnd::FocusCancelButton() {
  OVWnd* cancel = Window(cancelButton_);
  if (cancel == nullptr) return false;
  cancel->SetFocus();
  return true;
}

// Cuts header, button band and separator off the layout in turn; the page gets what remains, so
// the order of these steps decides the places.
void OVWizardWnd::OnLayout(OVRect* layout) {
  OVPopupWnd::OnLayout(layout);
  layout->DeflateAll(GapSize(1));
  if (OVControlContainer* header = header_.Get()) header->PlaceInDialog(layout, kHeaderHeight, false);
  if (showButtonBar_) {
    // The band is taken from the bottom first, so the separator placed next lands above it.
    OVRect band = layout->TakeBottom(GetWindowFrameSkinMetric(), GapSize(1), true);
    if (buttonBar_.IsSet()) PlaceChild(buttonBar_, band.GetRect(true), false);
    const RECT line = layout->PlaceBottom(kSeparatorHeight, -1, GapSize(1), false, true, true);
    if (separator_.IsSet()) PlaceChild(separator_, line, false);
  }
  // When placement is not being applied, the pass ends before page windows are moved, shown or
  // hidden.
  if (!GetApplyPlacement()) return;
  const RECT area = layout->GetRemainingRect();
  for (int i = 0; i < pages_.GetCount(); ++i) {
    OVWizardPage* page = GetPage(i);
    if (page == nullptr || page->GetHwnd() == nullptr) continue;
    if (i == current_) {
      page->SetWindowPos(area, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW, OVWndRef());
    } else {
      // Pages visited earlier keep their windows, so each one that is not current has to be hidden
      // here.
      page->Show(SW_HIDE);
    }
  }
}
