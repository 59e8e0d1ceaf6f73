// The list dialog: its value, the rows built from it, layout, painting and focus.

#include "ui/controls/listdialog/OVListDialogCtrl.h"

#include <cstring>

#include "system/modules/OVBridges.h"
#include "ui/controls/combo/OVComboBox.h"
#include "ui/controls/listdialog/OVListDialogList.h"
#include "ui/framework/layout/OVRect.h"
#include "ui/framework/windows/OVWindowManager.h"
#include "ui/framework/windows/OVWindowUtilities.h"
#include "ui/lists/model/OVListUpdateBlock.h"

namespace {

// Keeps a list value and the rows that show it in step: a change goes into value_ first, then
// RebuildList makes the rows anew from it. Entries without text stay in the value but get no row,
// so row numbers and entry indexes can differ and are converted through RowOfEntry and EntryOfRow.
// Initialize creates the field and the list and binds their events to the handlers below, which
// either change the value or pass an event on to the owner. Before that the children are null, and
// the methods here test for it.
constexpr wchar_t kMenuWindowClass[] = L"Orvane Menu Class";
constexpr int kListId = 1;

}  // namespace

OVListDialogCtrl::OVListDialogCtrl() = default;

OVListDialogCtrl::~OVListDialogCtrl() {
  combo_.Reset();
  list_.Reset();
}

const char* OVListDialogCtrl::GetClassName() const { return "OVListDialogCtrl"; }

bool OVListDialogCtrl::IsKindOf(const char* className) const {
  return std::strcmp(className, "OVListDialogCtrl") == 0 || OVControlWnd::IsKindOf(className);
}

OVListDialogList* OVListDialogCtrl::GetList() { return static_cast<OVListDialogList*>(list_.Get()); }

OVComboBox* OVListDialogCtrl::GetCombo() { return static_cast<OVComboBox*>(combo_.Get()); }

// Has no effect before Initialize has made the list: the choice is not kept anywhere in this
// class.
void OVListDialogCtrl::SetLetEnterThrough(bool on) {
  if (OVListDialogList* list = GetList()) list->SetLetEnterThrough(on);
}

void OVListDialogCtrl::Initialize() {
  OVControlWnd::Initialize();
  // The labelled row: an editable combo box from the factory with its caption linked.
  OVWndRefT<OVComboBox> combo = AddLabeledComboBox(GetLocalizedString(L"Add:"), kAddLabelStyle);
  // Without a combo box the control still works as a plain list; layout, measuring and focus each
  // handle the missing field.
  if (OVComboBox* field = static_cast<OVComboBox*>(combo.Get())) {
    combo_.Set(field);
    // Escape cancels the in-place edit this control is part of, not the dialog around it.
    field->wantsEscape = true;
    field->BindCommand(this, OVEditCore::kCommit, &OVListDialogCtrl::OnComboCommit);
    field->BindCommand(this, OVEditCore::kCancel, &OVListDialogCtrl::OnComboCancel);
    field->BindCommand(this, OVEditCore::kFocusLeft, &OVListDialogCtrl::OnFocusLeft);
  }
  auto* list = new OVListDialogList(this);
  list->Create(OVWndRef(this), RECT{0, 0, 0, 0}, kListId);
  AddChild(OVWndRef(list), true);
  list_.Set(list);
  list->BindCommand(this, kFocusLeftEvent, &OVListDialogCtrl::OnFocusLeft);
  // A value set before the list existed gets its rows here, because RebuildList returned early at
  // that time.
  RebuildList(-1, false);
}

// ---- The value ----

void OVListDialogCtrl::SetValue(const OVString& text, const OVStringArray* known) {
  value_.SetText(text);
  // With null, known_ and the field's drop-down items stay as they were.
  if (known != nullptr) {
    known_.Copy(*known);
    known_.Sort(4);
    // Sorted beforehand, so the drop-down offers the known entries in order; the empty text leaves
    // the field itself blank.
    if (OVComboBox* combo = GetCombo()) combo->SetSelectionFromText(OVString(), &known_, nullptr);
    // The limits are tested once, before anything is appended, so 50 entries and 50 known ones
    // with nothing in common give 100.
    if (known_.GetCount() >= 1 && known_.GetCount() <= kMaxKnownShown && value_.GetCount() <= kMaxKnownShown) {
      for (int i = 0; i < known_.GetCount(); ++i) {
        if (value_.Find(known_[i]) < 0) value_.Add(known_[i], OVListValue::kUnchecked);
      }
    }
  }
  RebuildList(-1, false);
}

void OVListDialogCtrl::AddEntries(const OVString& text, bool select) {
  // The result is the entry of the last part, not of the first: "d;b" added to c and e selects b.
  int entry = value_.AddEntries(text);
  RebuildList(select ? entry : -1, true);
}

void OVListDialogCtrl::RememberEntry(const OVString& text) {
  if (text.IsEmpty()) return;
  // Hold a copy: text may be a recent entry, whose place the removal hands to the next.
  const OVString entry(text);
  OVStringArray& recent = OVWindowManager::Instance().recentTexts;
  // Removing before inserting keeps one copy, in the newest spelling. With ten others present a
  // new text makes eleven, and the last one is cut.
  recent.RemoveString(entry.GetText(), false);
  recent.InsertAt(0, entry);
  if (recent.GetCount() > kMaxRecentEntries) recent.RemoveAt(kMaxRecentEntries, recent.GetCount() - kMaxRecentEntries);
}

void OVListDialogCtrl::GetMenuCandidates(OVStringArray& candidates) const {
  candidates.RemoveAll();
  const OVStringArray& recent = OVWindowManager::Instance().recentTexts;
  for (int i = 0; i < recent.GetCount(); ++i) {
    // The recent spelling is handed out, not the known one: recent "jazz" matches known "Jazz" and
    // is added as "jazz".
    if (known_.Contains(recent[i].GetText(), false)) candidates.Add(recent[i]);
  }
}

// Takes an entry index, not a row: with the entries rock, "" and pop, selectEntry 2 selects row 1.
void OVListDialogCtrl::RebuildList(int selectEntry, bool scroll) {
  OVListDialogList* list = GetList();
  if (list == nullptr) return;
  // Lives to the end of the function, so it spans the selection below as well as the inserts.
  OVListUpdateBlock block(list);
  list->RemoveAllItems();
  list->UpdateHeaderBar();
  list->InsertColumn(0, GetLocalizedString(L"Name"), 0, -1);
  for (int i = 0; i < value_.GetCount(); ++i) {
    const OVListEntry& entry = value_.Get(i);
    if (entry.text.IsEmpty()) continue;
    OVListItem* item = list->InsertRow(0x7fffffff, entry.text.GetText(), -1);
    int state = entry.flag == OVListValue::kChecked         ? kOVChecked
                : entry.flag == OVListValue::kPartlyChecked ? kOVCheckMixed
                                                            : kOVUnchecked;
    // The row's own bits: no entry to write back while the rows are made.
    if (item != nullptr) item->SetCheckBits(state);
  }
  list->MarkDirty(kOVChangeCheck);
  int row = value_.RowOfEntry(selectEntry);
  if (row >= 0) {
    OVListItem* item = list->GetItemAt(row);
    list->SelectItem(item, false, 1, false, 0);
    list->SetFocusItem(item, false, false);
    if (scroll) list->EnsureIndexVisible(row);
  }
}

int OVListDialogCtrl::GetSelectedEntry() {
  OVListDialogList* list = GetList();
  if (list == nullptr) return -1;
  OVListItem* item = list->GetSelectedItem(false);
  // A row that merely has the focus counts when none is selected, so commands still have a row to
  // work on.
  if (item == nullptr) item = list->GetFocusItem();
  return item != nullptr ? value_.EntryOfRow(list->GetItemIndex(item)) : -1;
}

bool OVListDialogCtrl::HasPendingText() {
  OVComboBox* combo = GetCombo();
  return !textEditorOpen_ && combo != nullptr && combo->HasFocus(false) && !combo->GetText().IsEmpty();
}

void OVListDialogCtrl::ReplaceFromPlainText(const OVString& text) {
  value_.SetPlainText(text);
  // The order flag decides: "c", "a", "b" stay like that in an ordered value and become a, b, c in
  // one that is not.
  if (!value_.IsOrdered()) value_.Sort();
  RebuildList(-1, false);
}

// ---- Layout, painting, focus ----

SIZE OVListDialogCtrl::GetPreferredSize(const OVSizeQuery& query) {
  SIZE size{0, 0};
  if (combo_.IsSet()) {
    // The width comes first because the height is measured for it. The list adds height only, so
    // without the field the width stays 0.
    size.cx = MeasureWidth(combo_);
    size.cy = MeasureHeight(combo_, size.cx) + kRowGap;
  }
  if (OVListDialogList* list = GetList()) size.cy += list->GetPreferredSize(query).cy;
  size.cy += kListReserve;
  return size;
}

void OVListDialogCtrl::OnLayout(OVRect* layout) {
  OVControlWnd::OnLayout(layout);
  // The field must be placed before the list, which fills what the row and its gap leave of the
  // layout.
  if (combo_.IsSet()) PlaceChildTop(combo_, layout, kRowGap, 0);
  if (list_.IsSet()) PlaceChildFill(list_, layout);
}

bool OVListDialogCtrl::OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) {
  if (!transparent) canvas->FillRect(rect, GetSkinColor(5, nullptr));
  return OVControlWnd::OnDraw(canvas, rect, cursorX, cursorY);
}

LRESULT OVListDialogCtrl::OnSetFocus(const OVWndRef& lostFocus) {
  // The base handler may destroy this control; combo_ and list_ must not be touched after that.
  OVWndDestroyWatch watch(this);
  LRESULT result = OVControlWnd::OnSetFocus(lostFocus);
  if (watch.IsDestroyed()) return result;
  if (OVWnd* field = combo_.IsSet() ? combo_.Get() : list_.Get()) field->SetFocus();
  return result;
}

void OVListDialogCtrl::OnComboCommit() {
  OVComboBox* combo = GetCombo();
  if (combo == nullptr) return;
  OVString text = combo->GetText();
  if (text.IsEmpty()) {
    FireEvent(kCommitEvent, false, 0);
    return;
  }
  AddEntries(text, true);
  combo->SetText(L"");
  combo->SetFocus();
}

void OVListDialogCtrl::OnComboCancel() { FireEvent(kCancelEvent, false, 0); }

bool OVListDialogCtrl::IsOutside(const OVWndRef& focus) {
  // The field's suggestion popup never takes the activation from the field.
  OVComboBox* combo = GetCombo();
  // Tested before the argument is looked at: while the popup has the focus the answer is false
  // even for an empty reference.
  if (combo != nullptr && combo->suggestions != nullptr && combo->suggestions->HasFocus()) return false;
  if (!focus.IsSet()) return true;
  if (focus.Get() == this || ContainsWindow(focus) || IsSameOrDescendant(focus, OVWndRef(this))) return false;
  return !IsWindowOfClass(focus, kMenuWindowClass, true);
}

// Bound to both children, so it also runs when the focus merely goes from the field to the list;
// IsOutside filters that out.
void OVListDialogCtrl::OnFocusLeft() {
  if (textEditorOpen_ || !IsOutside(OVWnd::GetFocusWindow())) return;
  FireEvent(kFocusLeftEvent, false, 0);
}
