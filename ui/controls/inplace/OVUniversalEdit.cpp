// The in-place editor host: creation, the value, placement, focus and the keys and
// events it turns into notifications for its owner.

#include "ui/controls/inplace/OVUniversalEdit.h"

#include <algorithm>

#include "system/input/OVKeyboard.h"
#include "ui/controls/combo/OVComboBox.h"
#include "ui/controls/combo/OVComboDropDown.h"
#include "ui/controls/edit/OVEditCtrl.h"
#include "ui/controls/listdialog/OVListDialogCtrl.h"
#include "ui/framework/core/OVScopedFlag.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/layout/OVRect.h"
#include "ui/framework/windows/OVWindowUtilities.h"

namespace {

// Hosts one editor (edit field, combo box or list dialog) in a child window and turns its events
// into notifications for an owner. A creation function makes the host window, then the editor,
// binds its commands to handlers here and sets created, which lets layout start; SetValue and
// ShowAt come after that. Events and navigation keys end in Notify, which reaches the callback or
// the parent window. Focus is the delicate part: suppressFocusNotify and HoldsFocus together keep
// moves made by the host, or within it, from looking like the user leaving.
constexpr wchar_t kClassName[] = L"Orvane Universal Edit Class";
constexpr int kEditWidthChars = 12;

}  // namespace

OVUniversalEdit::OVUniversalEdit(int, int, bool readOnlyEditor, bool keepEnter)
    : readOnly(readOnlyEditor), handleEnter(keepEnter) {}

// The callback goes first, so that nothing in the rest of the teardown can call the owner through
// it.
OVUniversalEdit::~OVUniversalEdit() {
  callback = nullptr;
  editWnd.Reset();
  listWnd.Reset();
  comboWnd.Reset();
}

OVEditCtrl* OVUniversalEdit::GetEdit() { return static_cast<OVEditCtrl*>(editWnd.Get()); }

OVComboBox* OVUniversalEdit::GetCombo() { return static_cast<OVComboBox*>(comboWnd.Get()); }

OVListDialogCtrl* OVUniversalEdit::GetListDialog() { return static_cast<OVListDialogCtrl*>(listWnd.Get()); }

OVWnd* OVUniversalEdit::GetEditor() {
  if (OVWnd* edit = editWnd.Get()) return edit;
  if (OVWnd* list = listWnd.Get()) return list;
  return comboWnd.Get();
}

// The text is kept even without a combo box: MakeComboBox hands it to one made later, and
// GetValueText joins with it.
void OVUniversalEdit::SetSeparator(const OVString& text) {
  if (text.IsEmpty()) return;
  separator = text;
  if (OVComboBox* combo = GetCombo()) combo->SetSeparator(text);
}

// ---- Creation ----

bool OVUniversalEdit::CreateHostWindow(const OVWndRef& parent) {
  return CreateControlsWindow(parent, L"", kClassName, WS_CHILD | WS_CLIPCHILDREN, RECT{0, 0, 0, 0});
}

bool OVUniversalEdit::Create(int editorKind, const OVWndRef& parent) {
  switch (editorKind) {
    case kSingleLineEdit:
    case kMultiLineEdit:
      return CreateEdit(parent, editorKind == kMultiLineEdit, nullptr, false);
    case kComboBox:
    case kDropListComboBox:
      return CreateComboBox(parent, editorKind == kDropListComboBox);
    case kList:
      return CreateList(parent);
    case kOptionComboBox:
    case kPlainOptionComboBox:
      return CreateOptionCombo(parent, editorKind == kOptionComboBox);
    default:
      return false;
  }
}

bool OVUniversalEdit::CreateEdit(const OVWndRef& parent, bool multiLine, OVEditCtrl* externalEdit, bool password) {
  if (!CreateHostWindow(parent)) return false;
  kind = multiLine ? kMultiLineEdit : kSingleLineEdit;
  OVEditCtrl* edit = externalEdit;
  // An external field keeps its own settings: multiLine then decides only the kind, and password,
  // readOnly and handleEnter are not applied to it.
  if (edit != nullptr) {
    OVWndRef reference(edit);
    OVWndRef oldParent = edit->GetParent();
    OVCompositeWnd* composite = oldParent.IsSet() ? oldParent.Get()->AsComposite() : nullptr;
    // A composite parent is asked to hand the field over. Without such a parent, or when it
    // refuses, the field is given its new parent and added as a child by hand.
    if (composite == nullptr || !composite->MoveChild(reference, this)) {
      edit->SetParent(OVWndRef(this));
      AddChild(reference, false);
    }
  } else {
    edit = new OVEditCtrl();
    edit->frameStyle = 0;
    edit->multiLine = multiLine;
    edit->wantsEnter = handleEnter;
    edit->wantsEscape = true;
    edit->readOnly = readOnly ? 1 : 0;
    edit->password = password;
    edit->widthChars = kEditWidthChars;
    edit->Create(OVWndRef(this), kEditId);
    AddChild(OVWndRef(edit), true);
  }
  editWnd.Set(edit);
  // Bound for a new and an external field alike, so both report to this host.
  edit->BindCommand(this, OVEditCore::kCommit, &OVUniversalEdit::OnEnter);
  edit->BindCommand(this, OVEditCore::kCancel, &OVUniversalEdit::OnEscape);
  edit->BindCommand(this, OVEditCore::kFocusLeft, &OVUniversalEdit::OnEditFocusLost);
  edit->BindCommand(this, OVEditCore::kTextChanged, &OVUniversalEdit::OnEditChanged);
  // Set last, because OnLayout places nothing until the editor is in place.
  created = true;
  return true;
}

// Does the part shared by the four combo box kinds. Commit, cancel and focus loss are left unbound
// here: CreateComboBox adds them for kinds 2 and 4, while CreateOptionCombo does not, so its owner
// gets no Commit or FocusLost from those commands.
OVComboBox* OVUniversalEdit::MakeComboBox(bool dropList, bool checkList) {
  auto* combo = new OVComboBox();
  combo->wantsEnter = handleEnter;
  combo->wantsEscape = true;
  combo->Create(OVWndRef(this), dropList, kComboId);
  AddChild(OVWndRef(combo), true);
  combo->SetDropDown(new OVComboDropDown(combo, checkList), true);
  combo->SetSeparator(separator);
  comboWnd.Set(combo);
  combo->BindCommand(this, OVEditCore::kTextChanged, &OVUniversalEdit::OnComboChanged);
  // The drop-down's opening reaches the owner as ChoiceChanged.
  combo->BindCommand(this, OVComboBox::kDropDownOpening, &OVUniversalEdit::OnComboChoiceChanged);
  created = true;
  return combo;
}

bool OVUniversalEdit::CreateComboBox(const OVWndRef& parent, bool dropList) {
  if (!CreateHostWindow(parent)) return false;
  kind = dropList ? kDropListComboBox : kComboBox;
  OVComboBox* combo = MakeComboBox(dropList, false);
  combo->BindCommand(this, OVEditCore::kCommit, &OVUniversalEdit::OnEnter);
  combo->BindCommand(this, OVEditCore::kCancel, &OVUniversalEdit::OnEscape);
  combo->BindCommand(this, OVEditCore::kFocusLeft, &OVUniversalEdit::OnChildFocusLost);
  return true;
}

bool OVUniversalEdit::CreateOptionCombo(const OVWndRef& parent, bool option) {
  if (!CreateHostWindow(parent)) return false;
  kind = option ? kOptionComboBox : kPlainOptionComboBox;
  MakeComboBox(false, option);
  return true;
}

bool OVUniversalEdit::CreateList(const OVWndRef& parent) {
  if (!CreateHostWindow(parent)) return false;
  kind = kList;
  auto* list = new OVListDialogCtrl();
  list->Create(OVWndRef(this));
  list->SetDlgCtrlID(kListId);
  AddChild(OVWndRef(list), true);
  // The flag is the inverse of handleEnter: a host that keeps Enter must not let the list pass it
  // on.
  list->SetLetEnterThrough(!handleEnter);
  listWnd.Set(list);
  list->BindCommand(this, OVListDialogCtrl::kCommitEvent, &OVUniversalEdit::OnEnter);
  list->BindCommand(this, OVListDialogCtrl::kCancelEvent, &OVUniversalEdit::OnEscape);
  list->BindCommand(this, OVListDialogCtrl::kFocusLeftEvent, &OVUniversalEdit::OnChildFocusLost);
  created = true;
  return true;
}

// ---- The value ----

bool OVUniversalEdit::SetValue(const OVString& text, const OVStringArray* choices) {
  if (OVEditCtrl* edit = GetEdit()) {
    // The owner's value is no change by the user: no change events.
    edit->OVEditCore::SetText(text, 0, 0);
    // With all text selected, the first typed character replaces the old value. A multi-line field
    // is left without this selection.
    if (kind == kSingleLineEdit) edit->SelectAll();
  } else if (OVListDialogCtrl* list = GetListDialog()) {
    list->SetValue(text, choices);
  } else if (OVComboBox* combo = GetCombo()) {
    combo->SetSelectionFromText(text, choices, nullptr);
    combo->SelectAll();
  }
  return true;
}

bool OVUniversalEdit::GetValues(OVStringArray& values) {
  values.RemoveAll();
  return AppendValues(values);
}

// An edit field or list dialog adds exactly one entry, even when it is empty; a combo box adds one
// for each selected text, which may be none.
bool OVUniversalEdit::AppendValues(OVStringArray& values) {
  if (OVEditCtrl* edit = GetEdit()) {
    values.Add(edit->GetText());
  } else if (OVListDialogCtrl* list = GetListDialog()) {
    values.Add(list->GetValue());
  } else if (OVComboBox* combo = GetCombo()) {
    OVStringArray selected;
    combo->GetSelectedTexts(selected);
    values.Append(selected);
  }
  return true;
}

// Selected texts Red and Blue with the separator "; " give "Red; Blue". A single value comes back
// unchanged, and no values give an empty text.
OVString OVUniversalEdit::GetValueText() {
  OVStringArray values;
  GetValues(values);
  OVString joined;
  for (int i = 0; i < values.GetCount(); ++i) {
    if (i > 0) joined.Append(separator);
    joined.Append(values[i]);
  }
  return joined;
}

// ---- Notifications ----

int OVUniversalEdit::Notify(int code, int value) {
  if (!IsWindow()) return 0;
  // The owner may destroy the host inside this call, so neither Notify nor the handlers that call
  // it may touch a member afterwards.
  if (callback != nullptr) return callback->OnEditHostNotify(this, code, value) ? 1 : 0;
  HWND parent = ::GetParent(GetHwnd());
  if (parent == nullptr) return 0;
  return static_cast<int>(::SendMessageW(parent, kNotifyMessage, static_cast<WPARAM>(code), value));
}

// The end reason is stored before the notification because the owner reads it from inside the
// call. Ctrl+Enter stores it as well, although only a Key is sent.
void OVUniversalEdit::OnEnter() {
  endReason = kOVEditorEndedByEnter;
  if (IsKeyDown(VK_CONTROL)) {
    Notify(OVEditorNotify::Key, VK_RETURN);
  } else {
    Notify(OVEditorNotify::Commit, 0);
  }
}

// The owner receives the same Commit as for Enter and must look at endReason to tell them apart.
// The old text is not restored: GetValueText still returns what the user typed.
void OVUniversalEdit::OnEscape() {
  endReason = kOVEditorEndedByEscape;
  Notify(OVEditorNotify::Commit, 0);
}

void OVUniversalEdit::OnEditChanged() {
  if (kind == kSingleLineEdit || kind == kMultiLineEdit || kind == kList) Notify(OVEditorNotify::Changed, 0);
}

void OVUniversalEdit::OnComboChanged() { Notify(OVEditorNotify::Changed, 0); }

void OVUniversalEdit::OnComboChoiceChanged() { Notify(OVEditorNotify::ChoiceChanged, 0); }

// While OnKillFocus runs, the window named by the message stands in for the current focus window.
// No window at all counts as focus lost, so leaving for nowhere is reported too.
bool OVUniversalEdit::HoldsFocus() {
  OVWndRef focus = losingFocus_ ? focusGoesTo_ : OVWnd::GetFocusWindow();
  if (!focus.IsSet()) return false;
  return focus.Get() == this || ContainsWindow(focus) || IsSameOrDescendant(focus, OVWndRef(this));
}

void OVUniversalEdit::OnEditFocusLost() {
  if (kind != kSingleLineEdit && kind != kMultiLineEdit && kind != kList) return;
  OnChildFocusLost();
}

void OVUniversalEdit::OnChildFocusLost() {
  // Two filters: the flag covers moves the host makes itself, HoldsFocus covers moves that end
  // inside the host.
  if (suppressFocusNotify || HoldsFocus()) return;
  Notify(OVEditorNotify::FocusLost, 0);
}

// ---- Placement, focus, painting ----

SIZE OVUniversalEdit::GetPreferredSize(const OVSizeQuery& query) {
  OVWnd* editor = GetEditor();
  if (editor == nullptr) return SIZE{-1, -1};
  SIZE size = editor->GetPreferredSize(query);
  // If six lines measure 96 pixels and the editor asks for 40, the height becomes 96; a taller
  // wish is kept.
  if (kind == kMultiLineEdit) size.cy = std::max<LONG>(size.cy, GetTextLinesHeight(kMultiLineRows));
  return size;
}

bool OVUniversalEdit::ShowAt(const RECT& rect, bool fitToContent, bool focus) {
  RECT box = rect;
  // The box only grows. A cell from (10, 10) to (90, 30) with a preferred size of 120 by 18
  // becomes (10, 10) to (130, 30). Without an editor the size is -1 by -1 and the cell's rectangle
  // stays as it is.
  if (fitToContent) {
    OVSizeQuery query;
    SIZE size = GetPreferredSize(query);
    box.right = std::max<LONG>(box.right, box.left + size.cx);
    box.bottom = std::max<LONG>(box.bottom, box.top + size.cy);
  }
  SetWindowPos(box, SWP_NOZORDER | SWP_NOACTIVATE, OVWndRef());
  Show(SW_SHOWNOACTIVATE);
  if (focus) {
    SetFocus();
    if (kind == kDropListComboBox) SetTimer(kOpenDropDownTimer, 1);
  }
  return true;
}

LRESULT OVUniversalEdit::OnTimer(UINT_PTR id) {
  if (id != kOpenDropDownTimer) return OVControlsWnd::OnTimer(id);
  // Windows timers repeat, and the open list runs its own message loop. Killing the timer after
  // DropDown would let it fire again while the list is open.
  KillTimer(kOpenDropDownTimer);
  if (OVComboBox* combo = GetCombo()) combo->DropDown(true, -1);
  return 0;
}

void OVUniversalEdit::SetFocus() {
  OVScopedFlag scope(suppressFocusNotify);
  OVControlsWnd::SetFocus();
}

LRESULT OVUniversalEdit::OnSetFocus(const OVWndRef& lostFocus) {
  OVWndDestroyWatch watch(this);
  LRESULT result = OVControlsWnd::OnSetFocus(lostFocus);
  // The base handler can lead to the host's destruction; from then on no member may be used, so
  // the focus is not passed on.
  if (watch.IsDestroyed()) return result;
  if (OVWnd* editor = GetEditor()) {
    OVScopedFlag scope(suppressFocusNotify);
    editor->SetFocus();
  }
  return result;
}

LRESULT OVUniversalEdit::OnKillFocus(const OVWndRef& getsFocus) {
  OVWndDestroyWatch watch(this);
  // Both fields must be set before the base call, since a focus loss reported during it is judged
  // by HoldsFocus.
  losingFocus_ = true;
  focusGoesTo_ = getsFocus;
  LRESULT result = OVControlsWnd::OnKillFocus(getsFocus);
  if (watch.IsDestroyed()) return result;
  // Cleared only while the host still exists, so that later questions go to the real focus window
  // again.
  losingFocus_ = false;
  focusGoesTo_.Reset();
  return result;
}

void OVUniversalEdit::OnLayout(OVRect* layout) {
  OVControlsWnd::OnLayout(layout);
  RECT rect = layout->GetRemainingRect();
  // A repeated layout with the same rectangle is skipped. The rectangle is remembered only once
  // the editor exists, so a layout that came too early cannot make the first real one look like a
  // repeat.
  if (!created || ::IsRectEmpty(&rect) || ::EqualRect(&rect, &lastLayoutRect)) return;
  lastLayoutRect = rect;
  if (OVWnd* editor = GetEditor()) PlaceChildFill(OVWndRef(editor), layout);
}

bool OVUniversalEdit::OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) {
  PaintDefaultBackground(canvas, rect, true);
  PaintChildren(canvas, rect, OVPoint{cursorX, cursorY});
  return true;
}

bool OVUniversalEdit::PreTranslateKey(MSG* message) {
  if (message->message != WM_KEYDOWN) return OVControlsWnd::PreTranslateKey(message);
  int key = static_cast<int>(message->wParam);
  switch (key) {
    case VK_TAB: {
      // The base goes first, so the window asked next is the one that has the focus after any
      // move. If that window wants Tab, the result is false even when the base took the key; if
      // nobody took it, the owner's answer decides.
      bool taken = OVControlsWnd::PreTranslateKey(message);
      OVWndRef focus = OVWnd::GetFocusWindow();
      if (focus.IsSet() && focus.Get()->WantsKey(VK_TAB)) return false;
      if (taken) return true;
      return Notify(OVEditorNotify::Key, VK_TAB) != 0;
    }
    case VK_PRIOR:
    case VK_NEXT:
      // A multi-line field needs paging for its own text. For the other kinds the key counts as
      // handled whatever the owner answers.
      if (kind == kMultiLineEdit) break;
      Notify(OVEditorNotify::Key, key);
      return true;
    case VK_HOME:
    case VK_END:
      // Without Ctrl, these keys go the base's way and are not reported to the owner.
      if (kind == kMultiLineEdit || !IsKeyDown(VK_CONTROL)) break;
      Notify(OVEditorNotify::Key, key);
      return true;
    case VK_UP:
    case VK_DOWN: {
      if (kind == kMultiLineEdit || kind == kList || kind == kDropListComboBox) break;
      // Shift with an arrow returns false at once, skipping the base handling as well as the
      // owner.
      if (IsKeyDown(VK_SHIFT)) return false;
      OVComboBox* combo = GetCombo();
      // An open drop-down or suggestion list needs the arrows itself. With both closed, Down in an
      // editable combo box is sent to the owner as a Key with VK_DOWN.
      if (combo != nullptr &&
          (combo->IsDropDownOpen() || (combo->suggestions != nullptr && combo->suggestions->IsShown()))) {
        return false;
      }
      Notify(OVEditorNotify::Key, key);
      return true;
    }
    default:
      break;
  }
  return OVControlsWnd::PreTranslateKey(message);
}

void OVUniversalEdit::KillAllTimers() {
  OVWndRef parent = GetParent();
  // A parent that is being torn down itself takes no focus.
  if (parent.IsSet() && !parent.Get()->IsDestroyed(true) && HoldsFocus()) {
    // Giving the focus back is the host's own move, so it must not be reported as FocusLost. It
    // comes before the base teardown, while the host can still be found holding the focus.
    OVScopedFlag scope(suppressFocusNotify);
    parent.Get()->SetFocus();
  }
  OVControlsWnd::KillAllTimers();
}

// ---- The list layer's editor operations ----

namespace {

// The cast is unchecked, so the window passed in must be a host, such as one returned by
// MakeLineEditor.
OVUniversalEdit* AsHost(OVWnd* host) { return static_cast<OVUniversalEdit*>(host); }

// Returns a host that has its value but no place yet; ShowLineEditor gives it one. The last
// constructor argument keeps Enter in the editor, so that it arrives as a Commit. If creation
// fails, the host is deleted here and the caller gets null.
OVWnd* MakeLineEditor(const OVWndRef& parent, const OVString& text, OVEditorHostCallback* callback) {
  auto* host = new OVUniversalEdit(-1, -1, false, true);
  if (!host->CreateEdit(parent, false, nullptr, false)) {
    host->DeleteInstance(1);
    return nullptr;
  }
  host->callback = callback;
  host->SetValue(text, nullptr);
  return host;
}

// The editor takes the given rectangle exactly and does not grow to its content.
void ShowLineEditor(OVWnd* host, const RECT& rect, bool focus) { AsHost(host)->ShowAt(rect, false, focus); }

OVString LineEditorText(OVWnd* host) { return AsHost(host)->GetValueText(); }

int LineEditorEndReason(OVWnd* host) { return AsHost(host)->endReason; }

}  // namespace

namespace ovui {

// The list layer receives plain functions that take the host as an OVWnd, so it can use the editor
// without knowing this class.
void ConnectEditorHost() {
  ovlists::OVEditorHostHooks hooks;
  hooks.createLineEditor = MakeLineEditor;
  hooks.showEditor = ShowLineEditor;
  hooks.getEditorText = LineEditorText;
  hooks.getEditorEndReason = LineEditorEndReason;
  ovlists::SetEditorHostHooks(hooks);
}

}  // namespace ovui
