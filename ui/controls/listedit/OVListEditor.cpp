// OVListEditor: the buttons, the command rules and their execution, the rebuild of the
// list, the commands menu and the layout.

#include "ui/controls/listedit/OVListEditor.h"

#include <algorithm>
#include <cstring>

#include "system/modules/OVBridges.h"
#include "ui/controls/buttons/OVButton.h"
#include "ui/controls/listedit/OVListEditorList.h"
#include "ui/controls/listedit/OVListEditorSource.h"
#include "ui/controls/menus/OVMenuItem.h"
#include "ui/controls/menus/OVMenuLevel.h"
#include "ui/controls/menus/OVNotificationWnd.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/lists/model/OVListUpdateBlock.h"

namespace {

// The command names, translated before use.
constexpr wchar_t kAdd[] = L"Add...";
constexpr wchar_t kEdit[] = L"Edit...";
constexpr wchar_t kRemove[] = L"Remove";
constexpr wchar_t kPreset[] = L"Preset";
constexpr wchar_t kMoveUp[] = L"Move Up";
constexpr wchar_t kMoveDown[] = L"Move Down";
constexpr wchar_t kNest[] = L"Nest";
constexpr wchar_t kUnnest[] = L"Unnest";
constexpr wchar_t kCommands[] = L"Commands...";
constexpr wchar_t kDragHint[] = L"Drag items to reorder list";

// Buttons stand this far apart in their column; the column this far from the list.
constexpr int kButtonColumnGap = 2;
constexpr int kColumnGap = 8;
// The column takes at most this share of the editor's width, in percent.
constexpr int kColumnMaxPercent = 60;

}  // namespace

// Four blanks for each nesting level, put before the row's text by GetRowText.
OVListEditor::OVListEditor() : indent_(L"    ") {}

OVListEditor::~OVListEditor() { buttons_.RemoveAll(true); }

const char* OVListEditor::GetClassName() const { return "OVListEditor"; }

bool OVListEditor::IsKindOf(const char* className) const {
  return (className != nullptr && std::strcmp(className, "OVListEditor") == 0) || OVControlWnd::IsKindOf(className);
}

// The source and the id are stored before the window is made, because Initialize already fills the
// rows from the source.
bool OVListEditor::Create(const OVWndRef& parent, int id, OVListEditorSource* source) {
  source_ = source;
  SetDlgCtrlID(id);
  return OVControlWnd::Create(parent);
}

// May be called before the window exists: RebuildList returns when there is no list yet, and
// Initialize fills the rows later.
void OVListEditor::SetSource(OVListEditorSource* source) {
  source_ = source;
  RebuildList(true, -1);
}

void OVListEditor::Initialize() {
  OVControlWnd::Initialize();
  auto* list = new OVListEditorList(this);
  list->Create(OVWndRef(this), RECT{0, 0, 0, 0}, AllocateControlId());
  AddChild(OVWndRef(list), true);
  list_ = OVWndRefT<OVListEditorList>(OVWndRef(list));
  list->BindCommand<OVListEditor>(this, OVReportCtrl::kItemActivated, &OVListEditor::OnItemActivated);

  auto* commands = new OVButton();
  commands->Create(OVWndRef(this), Caption(kCommands), AllocateControlId());
  AddChild(OVWndRef(commands), true);
  commandsButton_ = OVWndRefT<OVButton>(OVWndRef(commands));
  commands->BindCommand<OVListEditor>(this, OVButtonBase::kEventClicked, &OVListEditor::OnCommandsClicked);
  // Hidden until OnLayout finds the editor too low for the button column.
  commands->Show(SW_HIDE);
  RebuildList(true, -1);
}

bool OVListEditor::Enable(bool enable) {
  OVControlWnd::Enable(enable);
  if (OVListEditorList* list = list_.Get()) list->Enable(enable);
  if (OVButton* commands = commandsButton_.Get()) commands->Enable(enable);
  UpdateButtonStates();
  // The buttons show only while the editor is enabled.
  Relayout(false);
  return true;
}

bool OVListEditor::OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) {
  return OVControlWnd::OnDraw(canvas, rect, cursorX, cursorY);
}

// ---- Buttons ----

OVString OVListEditor::Caption(const wchar_t* name) { return GetLocalizedString(name); }

// Captions serve as command names, and they are compared in translated form. A caption from
// outside must therefore be translated as well to match a built-in command.
bool OVListEditor::IsCaption(const OVString& caption, const wchar_t* name) const {
  return caption == Caption(name);
}

// Replaces all buttons. Reordering and nesting are read here, so they must be set before this
// call. The two move arguments decide just whether the buttons are seen; the commands stay in the
// menu when they are not.
void OVListEditor::CreateButtons(bool add, bool edit, bool remove, bool preset, bool moveUpButton,
                                 bool moveDownButton) {
  RemoveAllButtons();
  if (add) AddButton(Caption(kAdd), true, true, true);
  if (edit) AddButton(Caption(kEdit), true, true, true);
  if (remove) AddButton(Caption(kRemove), true, true, true);
  if (preset) AddButton(Caption(kPreset), true, true, false);
  // A divider is an entry without a window: it becomes a separator in the menu and takes no place
  // in the column.
  AddButton(OVString(kDivider), false, false, true);
  if (reordering_) {
    AddButton(Caption(kMoveUp), false, moveUpButton, true);
    AddButton(Caption(kMoveDown), false, moveDownButton, true);
  }
  if (nesting_) {
    AddButton(OVString(kDivider), false, false, true);
    AddButton(Caption(kNest), false, true, true);
    AddButton(Caption(kUnnest), false, true, true);
  }
  Relayout(false);
}

void OVListEditor::AddButton(const OVString& caption, bool topGroup, bool shown, bool inMenu) {
  auto* entry = new ButtonEntry();
  entry->caption = caption;
  entry->topGroup = topGroup;
  entry->shown = shown;
  entry->inMenu = inMenu;
  if (caption != OVString(kDivider)) {
    auto* button = new OVButton();
    button->Create(OVWndRef(this), caption, AllocateControlId());
    AddChild(OVWndRef(button), true);
    button->BindCommand<OVListEditor>(this, OVButtonBase::kEventClicked, &OVListEditor::OnButtonClicked);
    if (!shown) button->Show(SW_HIDE);
    // The state follows the present selection; later changes reach the button through
    // UpdateButtonStates.
    button->Enable(IsEnabled(false) && IsButtonEnabled(caption, GetSelectedIndex()));
    entry->button = OVWndRefT<OVButton>(OVWndRef(button));
  }
  buttons_.Add(entry);
}

void OVListEditor::RemoveAllButtons() {
  for (int i = 0; i < buttons_.GetCount(); ++i) {
    OVWndRef button(buttons_[i]->button.Get());
    // The child windows go first, while the entries still hold the references needed to find them.
    if (button.IsSet()) RemoveChild(&button);
  }
  buttons_.RemoveAll(true);
}

// Null for an unknown caption and for a divider, which has no window. A hidden button is returned
// too.
OVButton* OVListEditor::FindButton(const OVString& caption) {
  for (int i = 0; i < buttons_.GetCount(); ++i) {
    if (buttons_[i]->caption == caption) return buttons_[i]->button.Get();
  }
  return nullptr;
}

// Looks at the entries, not the windows, so a command with a hidden button counts as present.
bool OVListEditor::HasCommand(const OVString& caption) {
  for (int i = 0; i < buttons_.GetCount(); ++i) {
    if (buttons_[i]->caption == caption) return true;
  }
  return false;
}

OVButton* OVListEditor::GetCommandsButton() const { return commandsButton_.Get(); }

OVListEditorList* OVListEditor::GetList() const { return list_.Get(); }

int OVListEditor::GetButtonsHeight() {
  int shown = 0;
  for (int i = 0; i < buttons_.GetCount(); ++i) {
    if (buttons_[i]->shown && buttons_[i]->button.IsSet()) ++shown;
  }
  // The gap is counted once per button and taken back once: three buttons of height 24 need 3 * 26
  // - 2 = 76. None shown gives 0, which OnLayout reads as no column.
  return shown > 0 ? shown * (GetWindowFrameSkinMetric() + kButtonColumnGap) - kButtonColumnGap : 0;
}

void OVListEditor::UpdateButtonStates() {
  const bool enabled = IsEnabled(false);
  const int index = GetSelectedIndex();
  for (int i = 0; i < buttons_.GetCount(); ++i) {
    OVButton* button = buttons_[i]->button.Get();
    if (button != nullptr) button->Enable(enabled && IsButtonEnabled(buttons_[i]->caption, index));
  }
}

// ---- Structure ----

int OVListEditor::GetCount() { return source_ != nullptr ? std::max(0, source_->GetCount(this)) : 0; }

// The index goes to the source unchecked; callers keep it inside 0..GetCount() - 1.
int OVListEditor::GetLevel(int index) { return source_ != nullptr ? source_->GetItemLevel(this, index) : 0; }

OVString OVListEditor::GetRowText(int index) {
  OVString text;
  if (source_ == nullptr) return text;
  source_->GetItemText(this, text, index);
  const int level = GetLevel(index);
  // Rows at the top level are shown as the source gives them. With the starting indent, a row at
  // level 2 gets eight blanks.
  if (level <= 0 || indent_.IsEmpty()) return text;
  OVString row;
  for (int i = 0; i < level; ++i) row += indent_;
  row += text;
  return row;
}

// The parent is the nearest row above with a lower level, so a top-level row gives -1. An index of
// -1 also gives -1, which lets callers ask for the parent of a parent without testing in between.
int OVListEditor::GetParentIndex(int index) {
  if (index < 0 || index >= GetCount()) return -1;
  const int level = GetLevel(index);
  for (int i = index - 1; i >= 0; --i) {
    if (GetLevel(i) < level) return i;
  }
  return -1;
}

// Counts the rows below index up to the first that is not deeper. Levels 0, 1, 2, 0 give 2 for row
// 0 and 1 for row 1.
int OVListEditor::GetNestedCount(int index) {
  const int count = GetCount();
  if (index < 0 || index >= count) return 0;
  const int level = GetLevel(index);
  int nested = 0;
  while (index + 1 + nested < count && GetLevel(index + 1 + nested) > level) ++nested;
  return nested;
}

// Finds the next sibling in the given direction, stepping over deeper rows, or -1. With levels 0,
// 1, 0, moving row 0 down skips row 1 and gives 2.
int OVListEditor::GetMoveTarget(int index, int direction) {
  const int count = GetCount();
  if (index < 0 || index >= count || direction == 0) return -1;
  const int level = GetLevel(index);
  const int step = direction < 0 ? -1 : 1;
  for (int at = index;;) {
    const int next = std::clamp(at + step, 0, count - 1);
    // The clamp holds the step at the first or last row, so standing still means the end was
    // reached.
    if (next == at) return -1;
    const int nextLevel = GetLevel(next);
    // A lower level is the end of the parent's group; a move must not leave it.
    if (nextLevel < level) return -1;
    if (nextLevel == level) return next;
    at = next;
  }
}

// Where the row ends up after it and its nested rows have changed places with the target's group.
// Going down, A with one nested row past B with two: target 2, so 2 + 2 - 1 = 3, behind B and its
// two rows.
int OVListEditor::GetMovedPosition(int index, int target) {
  if (target <= index) return target;
  return target + GetNestedCount(target) - GetNestedCount(index);
}

// ---- Commands ----

bool OVListEditor::IsButtonEnabled(const OVString& caption, int index) {
  if (source_ != nullptr) {
    const int answer = source_->IsCommandEnabled(this, index, caption);
    // A negative answer leaves the decision to the rules below; 0 and above are final.
    if (answer >= 0) return answer != 0;
  }
  const int count = GetCount();
  const bool valid = index >= 0 && index < count;
  if (IsCaption(caption, kAdd)) return true;
  if (IsCaption(caption, kEdit) || IsCaption(caption, kRemove)) return valid;
  if (IsCaption(caption, kMoveUp)) return reordering_ && GetMoveTarget(index, -1) >= 0;
  if (IsCaption(caption, kMoveDown)) return reordering_ && GetMoveTarget(index, 1) >= 0;
  if (IsCaption(caption, kNest)) {
    // A row right under a less deep one is the first of its group and has no sibling to go under.
    // The range test also makes sure that there is a source, since without one count is 0.
    if (index <= 0 || index >= count || GetLevel(index - 1) < GetLevel(index)) return false;
    const int sibling = GetMoveTarget(index, -1);
    int newIndex = index;
    // Passes true where ExecuteButton passes false, and uses just the answer; the index written to
    // newIndex is dropped.
    return sibling >= 0 && source_->SetParent(this, true, index, sibling, newIndex);
  }
  if (IsCaption(caption, kUnnest)) {
    if (!valid || GetLevel(index) <= 0) return false;
    int newIndex = index;
    // The new parent is the parent's parent. For a row at level 1 that is -1, the top level.
    return source_->SetParent(this, true, index, GetParentIndex(GetParentIndex(index)), newIndex);
  }
  // Commands without a rule here, such as Preset, are possible unless the source says no.
  return true;
}

void OVListEditor::ExecuteButton(const OVString& caption, const RECT& rect) {
  if (source_ == nullptr) return;
  // Each call to the source below may end with this editor destroyed. No member may be touched
  // after such a call until the watch has been asked.
  OVWndDestroyWatch watch(this);
  const int index = GetSelectedIndex();
  const int count = GetCount();
  const bool valid = index >= 0 && index < count;
  // The source gets every command first; when it has handled one, the rows are rebuilt with the
  // selection left where it was.
  if (source_->HandleCommand(this, index, caption, rect)) {
    if (!watch.IsDestroyed()) RebuildList(true, -2);
    return;
  }
  if (watch.IsDestroyed()) return;
  if (IsCaption(caption, kAdd)) {
    // Behind the selected row, or at the end when nothing is selected.
    const int position = index >= 0 && index < count ? index + 1 : count;
    int newIndex = -1;
    const bool changed = source_->AddItem(this, position, rect, newIndex);
    // A source that leaves newIndex at -1 keeps the present selection.
    if (changed && !watch.IsDestroyed()) RebuildList(true, newIndex >= 0 ? newIndex : -2);
    return;
  }
  if (!valid) return;
  if (IsCaption(caption, kEdit)) {
    source_->EditItem(this, index, rect);
    if (!watch.IsDestroyed()) RebuildList(true, index);
  } else if (IsCaption(caption, kRemove)) {
    source_->RemoveItem(this, index, rect);
    // The count is asked again after the removal. Removing row 2 of 3 selects row 1; removing the
    // last remaining row asks for row 0, which RebuildList ignores because the list is empty.
    if (!watch.IsDestroyed()) RebuildList(true, std::max(0, std::min(index, GetCount() - 1)));
  } else if (IsCaption(caption, kMoveUp) || IsCaption(caption, kMoveDown)) {
    if (!reordering_) return;
    const int target = GetMoveTarget(index, IsCaption(caption, kMoveUp) ? -1 : 1);
    if (target < 0 || target == index) return;
    // Worked out before the move, since it reads the nested counts of the old order.
    const int moved = GetMovedPosition(index, target);
    if (source_->MoveItem(this, index, target) && !watch.IsDestroyed()) RebuildList(true, moved);
  } else if (IsCaption(caption, kNest) || IsCaption(caption, kUnnest)) {
    int parent = -1;
    if (IsCaption(caption, kNest)) {
      parent = GetMoveTarget(index, -1);
      if (parent < 0) return;
    } else {
      if (GetLevel(index) <= 0) return;
      parent = GetParentIndex(GetParentIndex(index));
    }
    int newIndex = index;
    if (source_->SetParent(this, false, index, parent, newIndex) && !watch.IsDestroyed()) {
      // newIndex starts as the old index, so a source that does not change it keeps the same row
      // number selected.
      RebuildList(true, newIndex);
    }
  }
}

void OVListEditor::BuildCommandsMenu(OVMenuLevel* level) {
  if (level == nullptr) return;
  const int index = GetSelectedIndex();
  for (int i = 0; i < buttons_.GetCount(); ++i) {
    const ButtonEntry& entry = *buttons_[i];
    // Whether the button is shown does not matter here, so commands with hidden buttons can still
    // be reached.
    if (!entry.inMenu) continue;
    if (entry.caption == OVString(kDivider)) {
      level->AddSeparator();
      continue;
    }
    const uint32_t flags = IsButtonEnabled(entry.caption, index) ? 0 : OVMenuItem::Disabled;
    // The entry's position in buttons_ travels with the item; ShowCommandsMenu uses it to find the
    // command again.
    level->AppendItem(kCommandMenuId, entry.caption, flags, i, OVString());
  }
  if (reordering_) {
    level->AddSeparator();
    // A line of help: it is disabled and its id is not kCommandMenuId, so it cannot be taken for a
    // command.
    level->AppendItem(-1, Caption(kDragHint), OVMenuItem::Disabled, 0, OVString());
  }
}

void OVListEditor::ShowCommandsMenu(const RECT& rect) {
  if (menuOpen_) return;
  RECT anchor = rect;
  // An all-zero rectangle means that the caller has no place for the menu. It then goes to the
  // selected row, or to the editor's window when that row gives an empty rectangle.
  if (anchor.left == 0 && anchor.top == 0 && anchor.right == 0 && anchor.bottom == 0) {
    OVListEditorList* list = list_.Get();
    if (list != nullptr) anchor = list->GetRowScreenRect(GetSelectedIndex());
    if (::IsRectEmpty(&anchor)) anchor = GetWindowRect();
  }
  OVWndDestroyWatch watch(this);
  auto* menu = new OVNotificationWnd();
  BuildCommandsMenu(menu->Setup(OVWndRef(this), nullptr));
  menuOpen_ = true;
  bool aborted = false;
  const OVMenuResult result = menu->TrackMenu(anchor, &aborted);
  // After an aborted run the menu is not deleted here.
  if (!aborted) delete menu;
  // Must come before menuOpen_ is written, which would otherwise touch a destroyed editor.
  if (watch.IsDestroyed()) return;
  menuOpen_ = false;
  if (result.id != kCommandMenuId || result.pathData.GetCount() == 0) return;
  const int entry = static_cast<int>(result.pathData[result.pathData.GetCount() - 1]);
  // Tested against the present buttons, which may have changed while the menu was open.
  if (entry < 0 || entry >= buttons_.GetCount()) return;
  // A copy, because running the command may replace the entries that hold the caption.
  const OVString caption = buttons_[entry]->caption;
  ExecuteButton(caption, anchor);
}

// ---- Input ----

void OVListEditor::OnButtonClicked(OVWndEvent* event) {
  if (event == nullptr || event->sender == nullptr) return;
  for (int i = 0; i < buttons_.GetCount(); ++i) {
    OVButton* button = buttons_[i]->button.Get();
    if (button == nullptr || static_cast<OVWnd*>(button) != event->sender) continue;
    const OVString caption = buttons_[i]->caption;
    // The loop ends after this call: the buttons, and the editor itself, may be gone when it
    // returns.
    ExecuteButton(caption, button->GetWindowRect());
    return;
  }
}

void OVListEditor::OnCommandsClicked() {
  OVButton* commands = commandsButton_.Get();
  ShowCommandsMenu(commands != nullptr ? commands->GetWindowRect() : RECT{0, 0, 0, 0});
}

void OVListEditor::OnItemActivated() {
  OVListEditorList* list = list_.Get();
  if (list == nullptr) return;
  const int index = list->GetActivatedIndex();
  // Activating a row edits it; activating the list outside the rows adds one.
  const OVString caption = Caption(index >= 0 ? kEdit : kAdd);
  // Only a command the creator asked for, and only when it is possible now.
  if (!HasCommand(caption) || !IsButtonEnabled(caption, GetSelectedIndex())) return;
  POINT cursor{0, 0};
  ::GetCursorPos(&cursor);
  // There is no button to point at, so the source gets a rectangle of one pixel at the cursor.
  ExecuteButton(caption, RECT{cursor.x, cursor.y, cursor.x + 1, cursor.y + 1});
}

// ---- The list ----

int OVListEditor::GetSelectedIndex() {
  OVListEditorList* list = list_.Get();
  return list != nullptr ? list->GetSelectedIndex(true) : -1;
}

// A full rebuild makes the rows anew; otherwise texts and checks are refreshed in place.
// selectIndex is a row to select, -1 for the present row or else the first, -2 for the present row
// or none. OnListSelectionChanged passes -3, which leaves the selection alone.
void OVListEditor::RebuildList(bool full, int selectIndex) {
  OVListEditorList* list = list_.Get();
  // The flag stops nested rebuilds and keeps OnListSelectionChanged quiet while rows are removed,
  // added and selected.
  if (rebuilding_ || list == nullptr) return;
  rebuilding_ = true;
  const int count = GetCount();
  int scrollX = 0;
  int scrollY = 0;
  {
    OVListUpdateBlock block(list);
    // Read before the rows are removed, which would lose it.
    const int current = GetSelectedIndex();
    if (full) {
      if (selectIndex == -1) selectIndex = current >= 0 ? current : 0;
      if (selectIndex == -2) selectIndex = current;
      list->GetScrollPos(&scrollX, &scrollY);
      list->RemoveAllItems();
      list->UpdateHeaderBar();
      list->SetCheckList(checkList_);
      list->MarkDirty(kOVChangeSizes);
      list->InsertColumn(0, Caption(L"Name"), 0, -1);
      for (int i = 0; i < count; ++i) {
        OVListItem* row = list->InsertRow(i, GetRowText(i).GetText(), -1);
        // The source needs no test: without one count is 0 and the loop does not run.
        if (checkList_ && row != nullptr) list->SetItemCheckState(row, source_->GetCheckState(this, i));
      }
    } else {
      const int rows = list->GetItemCount();
      // Rows are neither added nor removed here, so with differing counts just the rows both sides
      // have are refreshed.
      for (int i = 0; i < count && i < rows; ++i) {
        list->SetItemTextAt(i, 0, GetRowText(i));
        if (checkList_) {
          OVListItem* row = list->GetItemAt(i);
          bool cascade = false;
          const int state = source_->GetCheckState(this, i);
          // Written only when it differs, so an unchanged check is not set again.
          if (row != nullptr && list->GetCheckState(row, &cascade) != state) list->SetItemCheckState(row, state);
        }
      }
    }
    if (selectIndex >= 0 && selectIndex < list->GetItemCount()) {
      list->SelectItem(list->GetItemAt(selectIndex), false, 1, false, 0);
    }
  }
  if (full) list->ScrollTo(scrollX, scrollY, false);
  const bool selected = selectIndex >= 0 && selectIndex < list->GetItemCount();
  // After the old scroll position is back, so the view moves on from there if the selected row
  // lies outside it.
  if (selected) list->EnsureIndexVisible(selectIndex);
  // Cleared before the source is told, so that a rebuild it asks for from there is not dropped.
  rebuilding_ = false;
  if (selected && source_ != nullptr) source_->OnSelectionChanged(this, GetSelectedIndex());
  UpdateButtonStates();
}

void OVListEditor::OnListSelectionChanged() {
  // Nothing while the rows are rebuilt, or cleared as the editor goes (its source may be
  // gone by then).
  if (rebuilding_ || GetState() != kOVWndCreated) return;
  // With -3 RebuildList does not report a selection, so the source is told once, by the line
  // below.
  RebuildList(false, -3);
  if (source_ != nullptr) source_->OnSelectionChanged(this, GetSelectedIndex());
}

// Sets the rows of the list directly and does not ask the source for their states.
void OVListEditor::CheckAll(bool checked) {
  OVListEditorList* list = list_.Get();
  if (list == nullptr) return;
  OVListUpdateBlock block(list);
  for (int i = 0; i < list->GetItemCount(); ++i) list->SetItemCheckState(list->GetItemAt(i), checked ? 1 : 0);
}

// ---- Layout ----

void OVListEditor::OnLayout(OVRect*) {
  OVListEditorList* list = list_.Get();
  OVButton* commands = commandsButton_.Get();
  const RECT client = GetClientRect();
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  const bool enabled = IsEnabled(false);
  const int buttonHeight = GetWindowFrameSkinMetric();
  const int total = GetButtonsHeight();
  // All or nothing: when the column needs 76 and the editor is 60 high, every button gives way to
  // the single Commands button.
  const bool commandsOnly = total > 0 && height < total;

  int columnWidth = 0;
  if (enabled && total > 0) {
    if (commandsOnly) {
      if (commands != nullptr) columnWidth = MeasureWidth(OVWndRef(commands));
    } else {
      for (int i = 0; i < buttons_.GetCount(); ++i) {
        OVButton* button = buttons_[i]->button.Get();
        if (button != nullptr && buttons_[i]->shown) columnWidth = std::max(columnWidth, MeasureWidth(OVWndRef(button)));
      }
    }
    // In an editor 200 wide the column gets at most 120, even when a caption needs more.
    columnWidth = std::min(columnWidth, width * kColumnMaxPercent / 100);
  }
  const int columnLeft = client.right - columnWidth;

  // The buttons: hidden unless placed below.
  for (int i = 0; i < buttons_.GetCount(); ++i) {
    OVButton* button = buttons_[i]->button.Get();
    const bool place = enabled && !commandsOnly && buttons_[i]->shown && columnWidth > 0;
    if (button != nullptr && !place) button->Show(SW_HIDE);
  }
  if (commands != nullptr) {
    if (enabled && commandsOnly && columnWidth > 0) {
      PlaceChild(OVWndRef(commands), RECT{columnLeft, client.top, client.right, client.top + buttonHeight}, false);
    } else {
      commands->Show(SW_HIDE);
    }
  }
  if (enabled && !commandsOnly && columnWidth > 0) {
    int top = client.top;
    for (int i = 0; i < buttons_.GetCount(); ++i) {
      OVButton* button = buttons_[i]->button.Get();
      if (button == nullptr || !buttons_[i]->shown || !buttons_[i]->topGroup) continue;
      PlaceChild(OVWndRef(button), RECT{columnLeft, top, client.right, top + buttonHeight}, false);
      top += buttonHeight + kButtonColumnGap;
    }
    int bottom = client.bottom;
    // Placed from the bottom up, so the list is walked backwards to keep the buttons in their
    // order from top to bottom.
    for (int i = buttons_.GetCount() - 1; i >= 0; --i) {
      OVButton* button = buttons_[i]->button.Get();
      if (button == nullptr || !buttons_[i]->shown || buttons_[i]->topGroup) continue;
      PlaceChild(OVWndRef(button), RECT{columnLeft, bottom - buttonHeight, client.right, bottom}, false);
      bottom -= buttonHeight + kButtonColumnGap;
    }
  }
  if (list != nullptr) {
    const int listRight = columnWidth > 0 ? columnLeft - kColumnGap : client.right;
    // In a very narrow editor the gap can push the right edge past the left one: width 10 gives a
    // column of 6 and an edge at -4. The list then gets width 0, not a negative one.
    PlaceChild(OVWndRef(list), RECT{client.left, client.top, std::max<LONG>(client.left, listRight), client.bottom}, false);
  }
}
