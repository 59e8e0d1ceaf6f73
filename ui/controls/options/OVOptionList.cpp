// The option list's records and rows: adding options, their values, refreshing the rows
// from the records, filtering, arranging and saving.

#include "ui/controls/options/OVOptionList.h"

#include <climits>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "system/modules/OVBridges.h"
#include "ui/controls/options/OVOptionListRules.h"
#include "ui/framework/fonts/OVFontSpec.h"
#include "ui/framework/frames/OVControlFrames.h"
#include "ui/framework/skin/OVSkin.h"
#include "ui/framework/skin/OVSkinImageList.h"
#include "ui/lists/model/OVListUpdateBlock.h"

// Keeps each option as a record in a map keyed by its folded path, and separately maps each row to
// the path it shows, so that several rows, such as a radio parent and its radio rows, can share
// one record. Adding an option splits its path into groups and a label, creates the rows if a
// window exists, then stores the record and refreshes the new rows. Setters mostly change the
// record alone; Refresh later walks the rows and derives their text, ticks and, for options with
// conditions, the hidden and disabled flags. Filtering keeps its own set of hidden rows, which
// that refresh combines with the conditions. The map from rows to paths must outlive the rows,
// because removing a row erases its entries.
struct OVOptionList::Maps {
  struct Entry {
    // The spelling as it was added, kept because the key has lost its case.
    OVString path;
    std::unique_ptr<OVOptionRecord> record;
  };
  // By the path folded to lower case: paths are compared ignoring case.
  std::unordered_map<std::wstring, Entry> records;
  // Keyed by the row pointer, so an entry must go when its row does; OnItemRemoved sees to that.
  std::unordered_map<OVListItem*, OVString> paths;
  // Rows the running filter hides.
  std::unordered_set<OVListItem*> filteredOut;
};

namespace {

// The box of a check-box or radio row and the gap after it.
constexpr int kBoxSize = 16;
// Together with the box this moves the text 20 pixels to the right; layout, hit box and drawing
// all rely on the same sum.
constexpr int kBoxGap = 4;

// With "/" as separator, "Sound/Volume" and "sound/VOLUME" give the same key and so reach the same
// record.
std::wstring Fold(const OVString& path) {
  OVString folded(path);
  folded.MakeLower();
  return std::wstring(folded.GetText(), static_cast<size_t>(folded.GetLength()));
}

}  // namespace

// ---- Row classes ----

int OVOptionGroupRow::GetRowHeight() { return MulDiv(OVTextListItem::GetRowHeight(), 120, 100); }

int OVOptionGroupRow::GetChildrenBottomSpacing() { return 4; }

bool OVOptionGroupRow::AdjustFont(OVListView*, OVFontSpec& spec) {
  spec.weight = 600;
  return true;
}

// MulDiv rounds to the nearest whole number: a base height of 17 gives 18.7 and so 19.
int OVOptionRow::GetRowHeight() { return MulDiv(OVTextListItem::GetRowHeight(), 110, 100); }

// The kind comes from the row's own data, not from the record, so no lookup is needed while
// drawing. A radio parent has no box; only its radio rows do.
bool OVOptionRow::HasBox() const {
  const int kind = ovui::OptionKindOfData(GetData());
  return kind == OVOptionList::kCheck || kind == OVOptionList::kCheckEdit || kind == OVOptionList::kRadio;
}

// Makes room for the box by moving only the text's left edge. GetBoxRect and DrawText subtract the
// same 20 pixels to find the box again, so the three must change together.
bool OVOptionRow::GetImageAndTextRects(OVListView* window, RECT& row, RECT* image, RECT* text, RECT* expandButton) {
  const bool result = OVTextListItem::GetImageAndTextRects(window, row, image, text, expandButton);
  if (HasBox() && text != nullptr) text->left += kBoxSize + kBoxGap;
  return result;
}

// The box is centred on the text's height and lies left of it: text with left 60, top 100 and
// bottom 122 has its middle at 111 and gives a box from 40,103 to 56,119. A row without a box or
// without a layout gives an empty rectangle.
RECT OVOptionRow::GetBoxRect(OVListView* window) {
  OVListRowRects rects;
  if (!HasBox() || !GetLayoutRects(window, &rects)) return RECT{0, 0, 0, 0};
  const int middle = (rects.text.top + rects.text.bottom) / 2;
  const int left = rects.text.left - kBoxSize - kBoxGap;
  return RECT{left, middle - kBoxSize / 2, left + kBoxSize, middle + kBoxSize / 2};
}

// The box is painted left of the text rectangle passed in, then the base class draws the text. The
// tick comes from the row's check bits, so it shows what RefreshRow last set and not a record
// changed since.
bool OVOptionRow::DrawText(OVListView* window, OVCanvas* canvas, const RECT& rect, OVFont* font, COLORREF colour) {
  if (HasBox() && window != nullptr && canvas != nullptr) {
    const int middle = (rect.top + rect.bottom) / 2;
    const int left = rect.left - kBoxSize - kBoxGap;
    const RECT box{left, middle - kBoxSize / 2, left + kBoxSize, middle + kBoxSize / 2};
    const bool checked = GetCheckBits() == kOVChecked;
    const bool radio = ovui::OptionKindOfData(GetData()) == OVOptionList::kRadio;
    OVSkinElement* element = ovui::GetSkinElement(L"Frame", radio ? L"RadioButton" : L"CheckBox", false);
    OVPicture* picture = canvas->GetPicture();
    if (element != nullptr && element->IsValid() && picture != nullptr) {
      // The skin's state images: normal or disabled, each unchecked then checked.
      const int state = HasFlag(kOVItemDimmed) ? 3 : 0;
      // Gives image 0 or 1 for a normal row and 6 or 7 for a dimmed one: dimmed and checked is 2 *
      // 3 + 1 = 7.
      ovui::DrawSkinImage(picture, element, box, 2 * state + (checked ? 1 : 0), 255);
    } else {
      // Used when the skin has no valid element or the canvas no picture; check boxes and radio
      // rows then share this image.
      window->DrawCheckImage(checked ? kOVChecked : kOVUnchecked, canvas, box);
    }
  }
  return OVTextListItem::DrawText(window, canvas, rect, font, colour);
}

// ---- Construction ----

OVOptionList::OVOptionList() : maps_(std::make_unique<Maps>()) {
  SetTreeLook(true);
  SetEditable(true);
  // Rows act on their own clicks: no slow-click editing of a row's text.
  SetSlowClickEditing(false);
}

// Emptying the list in this body matters, because a virtual hook called from the base class's
// destructor would no longer reach this class.
OVOptionList::~OVOptionList() {
  // The rows go while the path map still exists (their removal hook reads it).
  RemoveAllItems();
  maps_->paths.clear();
  maps_->records.clear();
}

// The insert call has no argument for the row class, so AddRows raises creatingGroup_ just around
// the insertion of a group and this reads it.
OVListItem* OVOptionList::CreateItem(OVListItem*) {
  if (creatingGroup_) return new OVOptionGroupRow(this);
  return new OVOptionRow(this);
}

// Forgets the pointer in both containers before the base class goes on, so that neither keeps a
// row that is gone. The option's record is left alone.
bool OVOptionList::OnItemRemoved(OVListItem* item) {
  if (maps_ != nullptr) {
    maps_->paths.erase(item);
    maps_->filteredOut.erase(item);
  }
  return OVReportCtrlLasso::OnItemRemoved(item);
}

// Refreshes the list after a row opens or closes, except while suppressRefresh_ is above zero. It
// is a counter, so that code which opens many rows can hold refreshes back and run one at the end.
bool OVOptionList::OnItemExpandChanged(OVListItem* item, int state) {
  const bool result = OVReportCtrlLasso::OnItemExpandChanged(item, state);
  if (suppressRefresh_ == 0) Refresh();
  return result;
}

// ---- Paths and records ----

OVString OVOptionList::TrimPath(const OVString& path) const {
  // Cuts a single trailing separator: with "/", "Sound/" becomes "Sound" but "Sound//" becomes
  // "Sound/". An empty separator leaves the path as it is.
  OVString trimmed(path);
  if (!pathSeparator_.IsEmpty() && trimmed.EndsWith(pathSeparator_.GetText())) {
    trimmed = trimmed.Left(trimmed.GetLength() - pathSeparator_.GetLength());
  }
  return trimmed;
}

// The label is the last part of the path: with "/", "Sound/Volume" gives "Volume".
OVString OVOptionList::LabelOf(const OVString& path) const {
  OVStringArray parts;
  parts.Split(path, pathSeparator_.GetText());
  return parts.GetCount() > 0 ? parts[parts.GetCount() - 1] : OVString();
}

// The map keeps ownership of the record. The pointer holds until an option is added again under
// the same path or the list is cleared; an unknown path gives null.
OVOptionRecord* OVOptionList::FindRecord(const OVString& path) {
  auto found = maps_->records.find(Fold(TrimPath(path)));
  return found != maps_->records.end() ? found->second.record.get() : nullptr;
}

OVString OVOptionList::GetRowPath(OVListItem* row) {
  auto found = maps_->paths.find(row);
  return found != maps_->paths.end() ? found->second : OVString();
}

// The radio rows carry their parent's path, so each of them leads to the one record that holds the
// chosen index.
OVOptionRecord* OVOptionList::RecordOfRow(OVListItem* row) {
  auto found = maps_->paths.find(row);
  return found != maps_->paths.end() ? FindRecord(found->second) : nullptr;
}

OVListItem* OVOptionList::FindRow(const OVString& path) {
  // In display order, so that the first row of an option (a radio parent before its
  // radio rows) is the one found.
  for (OVListItem* row = GetNextItem(nullptr, true, true, 0); row != nullptr; row = GetNextItem(row, true, true, 0)) {
    // The path is compared as it was given when the row was added; the trimming done for record
    // lookups does not happen here.
    auto found = maps_->paths.find(row);
    if (found != maps_->paths.end() && found->second == path) return row;
  }
  return nullptr;
}

// ---- Adding options ----

bool OVOptionList::AddOption(const OVString& path, OVOptionRecord* record, int image, bool choice) {
  // Takes ownership before the checks, so that a refused option's record is freed and the caller
  // never has to delete it.
  std::unique_ptr<OVOptionRecord> owned(record);
  if (record == nullptr || path.IsEmpty()) return false;
  // Must come before the next line, which replaces the kind that the row's data is worked out
  // from.
  const int data = ovui::OptionDataOfKind(record->kind, choice);
  record->kind = ovui::StoredOptionKind(record->kind);
  OVTypedArray<OVListItem*> made;
  // Without a window only the record is stored. With one, the rows are made first and refreshed
  // further down, since a refresh finds the record through the map and it is not there yet.
  if (IsWindow()) AddRows(path, record, data, image, made);
  Maps::Entry& entry = maps_->records[Fold(TrimPath(path))];
  entry.path = TrimPath(path);
  // An earlier record under the same path is destroyed here, together with its conditions.
  entry.record = std::move(owned);
  if (made.GetCount() > 0) {
    OVListUpdateBlock block(this);
    for (int i = 0; i < made.GetCount(); ++i) RefreshRow(made[i]);
    MarkDirty(kOVChangeInserted | kOVChangeSizes);
  }
  return true;
}

// Walks the path from the top, reusing or creating a group for each part but the last, then
// inserts the option's row. With "/", "Sound/Output/Volume" needs the groups "Sound" and "Output"
// and the row "Volume". Only the option's row and its radio rows go into made, as groups take no
// text from a record.
void OVOptionList::AddRows(const OVString& path, OVOptionRecord* record, int data, int image,
                           OVTypedArray<OVListItem*>& made) {
  OVStringArray parts;
  parts.Split(path, pathSeparator_.GetText());
  if (parts.GetCount() == 0) return;
  OVListUpdateBlock block(this);
  OVListItem* parent = nullptr;
  OVString groupPath;
  for (int i = 0; i + 1 < parts.GetCount(); ++i) {
    // Grows with the depth, "Sound" and then "Sound/Output", so that each group has its full path.
    groupPath = i == 0 ? parts[0] : groupPath + pathSeparator_ + parts[i];
    OVListItem* group = FindItemByText(parts[i], parent, true, false);
    if (group == nullptr) {
      creatingGroup_ = true;
      group = OVListModel::InsertItem(parent, parts[i], image, kGroup, kOVInsertLast);
      creatingGroup_ = false;
      if (group == nullptr) return;
      maps_->paths[group] = groupPath;
      Maps::Entry& entry = maps_->records[Fold(groupPath)];
      // A group gets a blank record so that conditions can be attached to its path and RefreshRow
      // does not pass it over. A record already stored there is kept.
      if (entry.record == nullptr) {
        entry.path = groupPath;
        entry.record = std::make_unique<OVOptionRecord>();
      }
    }
    parent = group;
  }

  const OVString label = parts[parts.GetCount() - 1];
  OVListItem* row = OVListModel::InsertItem(parent, label, image, data, kOVInsertLast);
  if (row == nullptr) return;
  maps_->paths[row] = path;
  made.Add(row);
  if (data == kStatic) row->SetFlags(0, kRowStatic);
  if (data == kRadioParent) {
    OVStringArray entries;
    entries.Split(record->kind, L"|");
    for (int i = 0; i < entries.GetCount(); ++i) {
      // The entry's index is packed above the kind: the third entry has i = 2 and adds 512, and
      // data / 256 later gives the 2 back.
      OVListItem* radio = OVListModel::InsertItem(row, entries[i], image, kRadio + 256 * i, kOVInsertLast);
      if (radio == nullptr) continue;
      // Radio rows share the option's path and have no record of their own.
      maps_->paths[radio] = path;
      made.Add(radio);
    }
    // Open from the start; set directly, so that no refresh runs for each choice list.
    row->SetFlags(0, kOVItemExpanded);
    MarkDirty(kOVChangeExpanded);
  }
  MarkDirty(kOVChangeInserted);
}

bool OVOptionList::AddOption(const OVString& path, const OVString& value, const OVString& kind, int image,
                             bool choice) {
  auto* record = new OVOptionRecord();
  record->value = value;
  record->kind = kind;
  return AddOption(path, record, image, choice);
}

bool OVOptionList::AddIntOption(const OVString& path, int value, const OVString& kind, int image, bool choice) {
  return AddOption(path, OVString(value), kind, image, choice);
}

bool OVOptionList::AddBoolOption(const OVString& path, bool value, int image) {
  return AddOption(path, OVString(value ? L"1" : L"0"), OVString(), image, false);
}

bool OVOptionList::AddStatic(const OVString& path, int image) {
  return AddOption(path, OVString(L"0"), OVString(L"STATIC"), image, false);
}

bool OVOptionList::AddEdit(const OVString& path, const OVString& text, int image) {
  return AddOption(path, text, OVString(L"EDIT"), image, false);
}

bool OVOptionList::AddPasswordEdit(const OVString& path, const OVString& text, int image) {
  auto* record = new OVOptionRecord();
  record->value = text;
  record->kind = L"EDIT";
  // Set before the option is added, because adding refreshes the new row at once and RowText
  // already decides there whether to mask the text.
  record->password = true;
  return AddOption(path, record, image, false);
}

bool OVOptionList::AddIntEdit(const OVString& path, int value, int image, int minimum, int maximum) {
  auto* record = new OVOptionRecord();
  record->value = OVString(value);
  record->kind = L"EDIT";
  record->minimum = minimum;
  record->maximum = maximum;
  return AddOption(path, record, image, false);
}

// Tick and text travel as one value; ParseCheckEditValue takes them apart again wherever they are
// needed.
bool OVOptionList::AddCheckEdit(const OVString& path, bool ticked, const OVString& text, int image) {
  return AddOption(path, ovui::MakeCheckEditValue(ticked, text), OVString(L"CHECK EDIT"), image, false);
}

bool OVOptionList::AddCommand(const OVString& path, int image) {
  return AddOption(path, LabelOf(path), OVString(L"COMMAND"), image, false);
}

bool OVOptionList::AddCommandList(const OVString& path, const OVString& entries, int image) {
  return AddOption(path, LabelOf(path), OVString(L"COMMAND LIST|") + entries, image, false);
}

// Both lists are joined with "|": ticks A and C are stored as "A|C" and shown as "A; C". An entry
// that itself contains "|" would come back as two.
bool OVOptionList::AddMultiSelect(const OVString& path, const OVStringArray& ticked, const OVStringArray& entries,
                                  int image) {
  return AddOption(path, ticked.Join(L"|"), OVString(L"MULTISELECT|") + entries.Join(L"|"), image, false);
}

bool OVOptionList::AddPath(const OVString& path, const OVString& folder, bool showLabel, int image) {
  auto* record = new OVOptionRecord();
  record->value = folder;
  record->kind = L"FILESYSTEM PATH";
  // The display text also records the choice: RowText looks for the label at its start to decide
  // whether to go on showing it.
  record->display = showLabel ? LabelOf(path) + L": " + folder : folder;
  return AddOption(path, record, image, false);
}

// The start value is read from the store, or is 0 without a store or a stored value. Keeping the
// id in the record is what makes SaveValues write the option back.
bool OVOptionList::AddOptionById(const OVString& path, int id, const OVString& kind, int image, bool choice) {
  auto* record = new OVOptionRecord();
  record->value = OVString(valueStore_ != nullptr ? valueStore_->GetInt(id, 0) : 0);
  record->kind = kind;
  record->id = id;
  return AddOption(path, record, image, choice);
}

bool OVOptionList::AddCheckEditById(const OVString& path, int id, bool ticked, int image) {
  const OVString stored = valueStore_ != nullptr ? valueStore_->GetString(id, OVString()) : OVString();
  bool storedTicked = false;
  OVString text;
  // Stored text that is not in the combined form is taken as the plain text, and only then does
  // the caller's tick count.
  if (!ovui::ParseCheckEditValue(stored, &storedTicked, &text)) {
    storedTicked = ticked;
    text = stored;
  }
  auto* record = new OVOptionRecord();
  record->value = ovui::MakeCheckEditValue(storedTicked, text);
  record->kind = L"CHECK EDIT";
  record->id = id;
  return AddOption(path, record, image, false);
}

// ---- Values ----

OVString OVOptionList::GetValueText(const OVString& path, bool entryText) {
  OVOptionRecord* record = FindRecord(path);
  if (record == nullptr) return OVString();
  if (!entryText) return record->value;
  OVStringArray entries;
  entries.Split(record->kind, L"|");
  // For a choice the value is an index into the kind's entries: with "Low|Mid|High", "2" gives
  // "High" and "3" gives an empty string.
  const int index = OVString::ParseInt(record->value.GetText());
  return index >= 0 && index < entries.GetCount() ? entries[index] : OVString();
}

int OVOptionList::GetValueInt(const OVString& path) { return OVString::ParseInt(GetValueText(path, false).GetText()); }

// A value outside the range gives the default, not the nearest limit: 12 with limits 0 and 10 and
// default 5 gives 5.
int OVOptionList::GetValueInt(const OVString& path, int minimum, int maximum, int defaultValue) {
  const int value = GetValueInt(path);
  return value < minimum || value > maximum ? defaultValue : value;
}

bool OVOptionList::SetValueInt(const OVString& path, int value, bool refresh) {
  return SetValueText(path, OVString(value), refresh);
}

// Changes the record only; the rows follow at the next refresh. When several values change, pass
// false for refresh and call Refresh once afterwards, which also brings conditions that depend on
// them up to date.
bool OVOptionList::SetValueText(const OVString& path, const OVString& text, bool refresh) {
  OVOptionRecord* record = FindRecord(path);
  if (record == nullptr) return false;
  record->value = text;
  if (refresh) Refresh();
  return true;
}

// Either output may be null. An unknown path still sets them, to unticked and empty; the result
// says whether the option exists, not whether its value could be parsed.
bool OVOptionList::GetCheckEdit(const OVString& path, bool* ticked, OVString* text) {
  OVOptionRecord* record = FindRecord(path);
  if (record == nullptr) {
    if (ticked != nullptr) *ticked = false;
    if (text != nullptr) text->Empty();
    return false;
  }
  ovui::ParseCheckEditValue(record->value, ticked, text);
  return true;
}

// Only records the limits; the current value is not checked against them here.
bool OVOptionList::SetRange(const OVString& path, int minimum, int maximum) {
  OVOptionRecord* record = FindRecord(path);
  if (record == nullptr) return false;
  record->minimum = minimum;
  record->maximum = maximum;
  return true;
}

bool OVOptionList::SetPassword(const OVString& path, bool password) {
  OVOptionRecord* record = FindRecord(path);
  if (record == nullptr) return false;
  record->password = password;
  return true;
}

// Conditions add up on the record and are judged at the next refresh, since none is run here. From
// the first one on, RefreshRow decides the hidden and disabled flags of the option's rows.
bool OVOptionList::AddCondition(const OVString& path, const OVString& otherPath, int operation,
                                const OVString& text) {
  OVOptionRecord* record = FindRecord(path);
  if (record == nullptr) return false;
  auto* condition = new OVOptionCondition();
  condition->path = otherPath;
  condition->operation = operation;
  condition->text = text;
  record->conditions.Add(condition);
  return true;
}

// Acts on the first row of the path only. On an option with conditions, a hidden or disabled flag
// set here lasts until the next refresh, which works both out anew.
bool OVOptionList::SetRowFlag(const OVString& path, uint32_t flag, bool on) {
  OVListItem* row = FindRow(path);
  if (row == nullptr) return false;
  OVListUpdateBlock block(this);
  // The first argument names the flags to clear, the second those to set.
  row->SetFlags(on ? 0 : flag, on ? flag : 0);
  MarkDirty(kOVChangeSizes);
  return true;
}

bool OVOptionList::EnableOption(const OVString& path, bool enable) { return SetRowFlag(path, kRowDisabled, !enable); }

bool OVOptionList::SetChoices(const OVString& path, const OVString& entries, bool refresh) {
  OVOptionRecord* record = FindRecord(path);
  if (record == nullptr) return false;
  // The value stays as it is and now picks from the new entries: "4" with three entries shows the
  // label with nothing after it.
  record->kind = entries;
  if (OVListItem* row = FindRow(path)) {
    OVListUpdateBlock block(this);
    // Radio rows of the old kind would show entries that are gone.
    RemoveChildren(row);
    // Whatever kind the row had, it is now a choice row, so that RowText looks its entry up by
    // index.
    SetItemData(row, kChoice);
    MarkDirty(kOVChangeSizes);
  }
  if (refresh) Refresh();
  return true;
}

bool OVOptionList::RemoveOption(const OVString& path) {
  OVTypedArray<OVListItem*> rows;
  // The rows are collected first because removing one erases it from this same map, which would
  // upset the loop. Only rows are removed; the record stays and can still be read.
  for (const auto& entry : maps_->paths) {
    if (entry.second == path) rows.Add(entry.first);
  }
  if (rows.GetCount() == 0) return false;
  OVListUpdateBlock block(this);
  for (int i = 0; i < rows.GetCount(); ++i) {
    OVListItem* row = rows[i];
    // A radio parent took its radio rows with it.
    if (ContainsItem(row)) RemoveItem(row);
  }
  return true;
}

// ---- Notifications ----

bool OVOptionList::Notify(int code, const OVString& path) {
  // Passes the code to the parent window's event handler. False means that there was no parent or
  // handler, or that the handler itself returned false.
  OVWnd* parent = GetParent().Get();
  OVWndEvents* events = parent != nullptr ? parent->GetEvents() : nullptr;
  return events != nullptr && events->OnOtherEvent(code, path);
}

// ---- Refreshing ----

void OVOptionList::EvaluateConditions(const OVOptionRecord* record, bool* hidden, bool* disabled) {
  *hidden = false;
  *disabled = false;
  // The conditions are joined by "or": one that hides is enough, whatever the others say, and an
  // option can be both hidden and disabled.
  for (int i = 0; i < record->conditions.GetCount(); ++i) {
    const OVOptionCondition* condition = record->conditions[i];
    // Compares stored text, not numbers, so "1" and "01" differ. An unknown path compares as an
    // empty string.
    const bool equal = GetValueText(condition->path, false) == condition->text;
    switch (condition->operation) {
      case OVOptionRecord::kHideUnless:
        *hidden = *hidden || !equal;
        break;
      case OVOptionRecord::kHideWhen:
        *hidden = *hidden || equal;
        break;
      case OVOptionRecord::kDisableUnless:
        *disabled = *disabled || !equal;
        break;
      case OVOptionRecord::kDisableWhen:
        *disabled = *disabled || equal;
        break;
      default:
        break;
    }
  }
}

OVString OVOptionList::RowText(OVListItem* row, OVOptionRecord* record, const OVString& path) {
  const INT_PTR data = GetItemData(row);
  const OVString label = LabelOf(path);
  OVStringArray entries;
  switch (ovui::OptionKindOfData(data)) {
    case kGroup:
      return GetItemText(row, 0);
    case kRadio:
      entries.Split(record->kind, L"|");
      // If the kind has fewer entries than this row's index, the row keeps the text it has.
      return data / 256 < entries.GetCount() ? entries[static_cast<int>(data / 256)] : GetItemText(row, 0);
    case kChoice: {
      entries.Split(record->kind, L"|");
      const int index = OVString::ParseInt(record->value.GetText());
      const OVString entry = index >= 0 && index < entries.GetCount() ? entries[index] : OVString();
      // The display text kNoLabel is a marker here and is never shown; it asks for the entry
      // without the label.
      return record->display == kNoLabel ? entry : label + L": " + entry;
    }
    case kMultiSelect: {
      entries.Split(record->value, L"|");
      // Nothing ticked: the label, so that the row does not show empty.
      return entries.GetCount() > 0 ? entries.Join(L"; ") : label;
    }
    case kEdit:
      // Always eight dots, so that the length of the password does not show.
      return label + L": " + (record->password ? OVString(L"\x25CF\x25CF\x25CF\x25CF\x25CF\x25CF\x25CF\x25CF") : record->value);
    case kCheckEdit: {
      OVString text;
      ovui::ParseCheckEditValue(record->value, nullptr, &text);
      return label + L": " + text;
    }
    case kFolder:
      // The label stays when the option was added to show it.
      if (record->display.BeginsWith((label + L": ").GetText())) {
        // Written back with the label in front so that the next call recognises it: "Cache: D:\a"
        // with the new value "D:\b" becomes "Cache: D:\b".
        record->display = label + L": " + record->value;
      } else {
        record->display = record->value;
      }
      return record->display;
    default:
      return label;
  }
}

// Brings one row in line with its record: text first, then the tick, then the flags. A row without
// a path or a record is left untouched.
void OVOptionList::RefreshRow(OVListItem* row) {
  auto found = maps_->paths.find(row);
  if (found == maps_->paths.end()) return;
  const OVString path = found->second;
  OVOptionRecord* record = FindRecord(path);
  if (record == nullptr) return;
  const INT_PTR data = GetItemData(row);
  const OVString text = RowText(row, record, path);
  if (GetItemText(row, 0) != text) SetItemText(row, 0, text);
  switch (ovui::OptionKindOfData(data)) {
    case kCheck:
      row->SetCheckBits(OVString::ParseInt(record->value.GetText()) != 0 ? kOVChecked : kOVUnchecked);
      break;
    case kCheckEdit: {
      bool ticked = false;
      ovui::ParseCheckEditValue(record->value, &ticked, nullptr);
      row->SetCheckBits(ticked ? kOVChecked : kOVUnchecked);
      break;
    }
    case kRadio:
      // Value "2" ticks the row whose data holds index 2 and unticks the others, so at most one
      // radio row of an option is ticked.
      row->SetCheckBits(OVString::ParseInt(record->value.GetText()) == data / 256 ? kOVChecked : kOVUnchecked);
      break;
    default:
      break;
  }
  // Only rows with conditions have their flags decided here: the flag setters and the
  // filter keep theirs on the others.
  if (record->conditions.GetCount() > 0) {
    bool hidden = false;
    bool disabled = false;
    EvaluateConditions(record, &hidden, &disabled);
    // The filter's verdict has to be included, or the refresh that ends Filter would show these
    // rows again.
    hidden = hidden || maps_->filteredOut.count(row) > 0;
    row->SetFlags(kRowHidden | kRowDisabled, (hidden ? kRowHidden : 0) | (disabled ? kRowDisabled : 0));
  }
}

bool OVOptionList::Refresh() {
  // A call from within a running refresh returns at once, which prevents endless recursion. The
  // result is true even when nothing was done.
  if (!IsWindow() || recomputing_) return true;
  recomputing_ = true;
  {
    // The inner scope ends this block while recomputing_ is still set, so a refresh set off by its
    // end is ignored as well.
    OVListUpdateBlock block(this);
    for (OVListItem* row = GetNextItem(nullptr, true, true, 0); row != nullptr; row = GetNextItem(row, true, true, 0)) {
      RefreshRow(row);
    }
    MarkDirty(kOVChangeSizes);
  }
  recomputing_ = false;
  return true;
}

// ---- The whole list ----

bool OVOptionList::Filter(const OVString& text) {
  // Without a window there are no rows to search, so only an empty filter counts as matched.
  if (!IsWindow()) return text.IsEmpty();
  bool matched = text.IsEmpty();
  {
    OVListUpdateBlock block(this);
    // Opening the parents of matches below would otherwise run a full refresh for each one.
    ++suppressRefresh_;
    std::vector<OVListItem*> rows;
    for (OVListItem* row = GetNextItem(nullptr, true, true, 0); row != nullptr; row = GetNextItem(row, true, true, 0)) {
      rows.push_back(row);
    }
    maps_->filteredOut.clear();
    if (!text.IsEmpty()) {
      // Every row starts out hidden, and each match then takes itself and the rows it needs out of
      // the set.
      maps_->filteredOut.insert(rows.begin(), rows.end());
      for (OVListItem* row : rows) {
        if (!OVListModel::TextMatchesSearch(GetItemText(row, 0), text)) continue;
        matched = true;
        // A match can only be seen if all its parents are shown and open, so the climb goes up to
        // the root.
        for (OVListItem* up = row; up != nullptr && up != GetRoot(); up = up->GetParent()) {
          maps_->filteredOut.erase(up);
          if (HasChildren(up)) SetItemExpanded(up, 1, false);
        }
        if (ovui::OptionKindOfData(GetItemData(row)) == kGroup) {
          // Finds the first row after the group's whole branch: its next sibling or, for a last
          // child, that of the nearest parent which has one. Null means that the branch runs to
          // the end of the list.
          OVListItem* end = GetNextSibling(row);
          for (OVListItem* up = row; end == nullptr && up != nullptr && up != GetRoot(); up = up->GetParent()) {
            end = GetNextSibling(up);
          }
          // A group that matches shows all it contains: filtering for "Sound" keeps "Volume"
          // inside that group although its own text does not match.
          for (OVListItem* inside = GetNextItem(row, true, true, 0); inside != nullptr && inside != end;
               inside = GetNextItem(inside, true, true, 0)) {
            maps_->filteredOut.erase(inside);
          }
        }
      }
    }
    for (OVListItem* row : rows) {
      row->SetFlags(kRowHidden, maps_->filteredOut.count(row) > 0 ? kRowHidden : 0);
    }
    --suppressRefresh_;
    // Rows with conditions stay hidden while their conditions say so.
    Refresh();
    MarkDirty(kOVChangeSizes);
    ScrollTo(0, 0, false);
  }
  return matched;
}

bool OVOptionList::SaveValues() {
  if (valueStore_ == nullptr) return false;
  // May be null; then any value that is not empty goes on to the integer test.
  OVTextService* texts = GetTextService(false);
  for (const auto& entry : maps_->records) {
    const OVOptionRecord* record = entry.second.record.get();
    // An id of -1 marks an option that is not tied to the store.
    if (record == nullptr || record->id == -1) continue;
    const OVString& value = record->value;
    // Only whole numbers in the integer's range go as integers: "2.5" or a number too
    // long for an integer would lose digits, and so goes as its text.
    const bool number = texts != nullptr ? texts->IsNumber(value.GetText()) : !value.IsEmpty();
    if (number && value.IsInteger()) {
      valueStore_->SetInt(record->id, value.ToInt());
    } else {
      valueStore_->SetString(record->id, value);
    }
  }
  return true;
}

void OVOptionList::Clear(bool save) {
  // Has to come first, as the values are read from the records dropped below. The list is emptied
  // whether or not saving succeeded.
  if (save) SaveValues();
  {
    OVListUpdateBlock block(this);
    RemoveAllItems();
  }
  maps_->paths.clear();
  maps_->filteredOut.clear();
  maps_->records.clear();
}

bool OVOptionList::ArrangeRows(const OVStringArray* expandPaths, const OVStringArray* collapsePaths, bool sort) {
  OVListUpdateBlock block(this);
  if (OVTranslator* translator = GetTranslator(0, false)) {
    OVWnd* host = GetHost(true).Get();
    if (host != nullptr && host->GetHwnd() != nullptr) translator->TranslateWindow(host->GetHwnd());
  }
  if (sort) SortItems(nullptr, true, 0, GetCompareMode(), true);

  ++suppressRefresh_;
  for (OVListItem* row = GetNextItem(nullptr, true, true, 0); row != nullptr; row = GetNextItem(row, true, true, 0)) {
    // A null list opens every row that has children; an empty list opens none.
    bool expand = expandPaths == nullptr;
    if (!expand) {
      const OVString path = GetRowPath(row);
      for (int i = 0; i < expandPaths->GetCount() && !expand && !path.IsEmpty(); ++i) {
        // A row opens when a wanted path begins with its own, so "Sound/Output" opens "Sound" as
        // well as "Output" inside it.
        expand = (*expandPaths)[i].BeginsWith(path.GetText(), true);
      }
    }
    if (expand && HasChildren(row)) SetItemExpanded(row, 1, false);
  }
  // Runs after the opening pass, so a path named in both lists ends up closed.
  if (collapsePaths != nullptr) {
    for (OVListItem* row = GetNextItem(nullptr, true, true, 0); row != nullptr;
         row = GetNextItem(row, true, true, 0)) {
      const OVString path = GetRowPath(row);
      for (int i = 0; i < collapsePaths->GetCount(); ++i) {
        OVString wanted = (*collapsePaths)[i];
        // Strips all trailing separators. The check for an empty separator matters: cutting
        // nothing would never shorten the text, and the loop might not end.
        while (!pathSeparator_.IsEmpty() && wanted.EndsWith(pathSeparator_.GetText())) {
          wanted = wanted.Left(wanted.GetLength() - pathSeparator_.GetLength());
        }
        if (!path.IsEmpty() && wanted.CompareNoCase(path.GetText()) == 0) {
          SetItemExpanded(row, 0, false);
          break;
        }
      }
    }
  }
  --suppressRefresh_;

  OVSkinImageList images(GetSkinService(false));
  if (OVPicture* strip = images.LoadGroup(kImageGroup)) SetImageList(strip, true);
  // Makes up for the refreshes held back while rows were opened and closed.
  Refresh();
  if (OVListItem* first = GetFirstItem()) {
    SelectItem(first, false, 1, false, 0);
    ScrollToItem(first, false, kScrollNearest, 0);
  }
  return true;
}

// Looks only at the top level and removes rows there that have no children, without asking for
// their kind.
bool OVOptionList::RemoveEmptyGroups() {
  if (!IsWindow()) return false;
  OVListUpdateBlock block(this);
  bool removed = true;
  while (removed) {
    removed = false;
    for (int i = 0; i < GetChildCount(GetRoot()); ++i) {
      OVListItem* row = GetChildAt(GetRoot(), i);
      if (row != nullptr && GetChildCount(row) == 0) {
        RemoveItem(row);
        removed = true;
        // The removal has shifted the indexes and the child count, so the search starts again; it
        // stops after a pass that removes nothing.
        break;
      }
    }
  }
  return true;
}
