// OVComboBox: creation, the drop-down, items, the selection, the edit text and the
// selection kept in step, and the item history in a settings node.

#include "ui/controls/combo/OVComboBox.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwctype>
#include <memory>
#include <vector>

#include "system/settings/OVSettings.h"
#include "ui/controls/combo/OVComboDropDown.h"

// The item texts as the autocompletion job reads them on its worker. The UI thread never
// changes a published list: it publishes a new one, and a reader that still holds the
// old one keeps it alive until it is done copying.
struct OVComboBox::CompletionTexts {
  // RefreshCompletionTexts stores here and GetAutoCompleteList loads. Being atomic, a load during
  // a store yields either the old list or the new one, whole. It is null until the first store,
  // which the reader answers with an empty list.
  std::atomic<std::shared_ptr<const std::vector<OVString>>> texts;
};

namespace {

// Every selected text found among the item texts, by index (-1 for a text that is no
// item), in selection order.
std::vector<int> SelectedItemIndexes(OVComboBox* combo) {
  OVStringArray selected;
  OVStringArray texts;
  combo->GetSelectedTexts(selected);
  combo->GetItemTexts(texts);
  std::vector<int> indexes;
  // With items A, B, C and the selection C, X this gives 2, -1. The -1 entries stay in, so callers
  // have to skip them.
  for (int i = 0; i < selected.GetCount(); ++i) indexes.push_back(texts.Find(selected[i].GetText(), true));
  return indexes;
}

// A value name written by SaveItemsToSettings ("0", "1", ...): its position, else -1.
int PositionOfName(const OVString& name) {
  // Nine digits at most keep the sum below inside an int: 999999999 fits, while ten digits could
  // overflow.
  if (name.IsEmpty() || name.GetLength() > 9) return -1;
  int position = 0;
  for (int i = 0; i < name.GetLength(); ++i) {
    if (!std::iswdigit(name[i])) return -1;
    // "12" builds up as 1, then 1 * 10 + 2 = 12.
    position = position * 10 + (name[i] - L'0');
  }
  return position;
}

}  // namespace

OVComboBox::OVComboBox() : completion_(new CompletionTexts) {
  widthChars = 4;
  dropDown_ = new OVComboDropDown(this, false);
  ownsDropDown_ = true;
}

OVComboBox::~OVComboBox() {
  // The autocompletion's search reads the item texts on its own thread: it ends first.
  DestroySuggestions();
  separator_.Empty();
  // The member is cleared before the delete, so a call coming back from the drop-down's destructor
  // finds no drop-down. Such a call may still refresh the completion snapshot, which is why
  // completion_ is deleted last.
  OVComboDropDownBase* dropDown = dropDown_;
  dropDown_ = nullptr;
  if (ownsDropDown_) delete dropDown;
  delete completion_;
}

const char* OVComboBox::GetClassName() const { return "OVComboBox"; }

bool OVComboBox::IsKindOf(const char* className) const {
  return (className != nullptr && std::strcmp(className, "OVComboBox") == 0) || OVEditCtrl::IsKindOf(className);
}

bool OVComboBox::Create(const OVWndRef& parent, bool dropDownList, int id) {
  // The mode and the options derived from it are set before the base creates the control, so they
  // already hold during creation.
  dropDownList_ = dropDownList;
  frameStyle = 2;
  selectAllOnActivate = true;
  readOnly = dropDownList ? 1 : 0;
  suggestionPopup = !dropDownList;
  return OVEditCtrl::Create(parent, id);
}

bool OVComboBox::SetDropDown(OVComboDropDownBase* dropDown, bool owned) {
  // Passing the current drop-down again does not delete it; only the ownership flag changes.
  if (dropDown_ != dropDown && ownsDropDown_) delete dropDown_;
  dropDown_ = dropDown;
  ownsDropDown_ = owned;
  RefreshCompletionTexts();
  return true;
}

void OVComboBox::SetSeparator(const OVString& separator) {
  if (!separator.IsEmpty()) separator_ = separator;
}

// ---- Items ----

void OVComboBox::AddItem(const OVString& text, const OVString& value) {
  if (dropDown_ == nullptr) return;
  dropDown_->AddItem(text, value);
  RefreshCompletionTexts();
}

void OVComboBox::AddItem(const OVString& text, int value) { AddItem(text, OVString(value)); }

bool OVComboBox::SetContent(const OVStringArray* selected, const OVStringArray* texts, const OVStringArray* values) {
  if (dropDown_ == nullptr) return false;
  const bool result = dropDown_->SetContent(selected, texts, values);
  // The snapshot holds item texts alone, so a change of selection or values does not rebuild it.
  if (texts != nullptr) RefreshCompletionTexts();
  return result;
}

void OVComboBox::SetItems(const OVStringArray& texts, const OVStringArray* values) {
  SetContent(nullptr, &texts, values);
}

void OVComboBox::ClearItems() {
  // Empty lists rather than nulls: a null would leave that part as it was.
  const OVStringArray none;
  SetContent(&none, &none, &none);
}

void OVComboBox::GetItemTexts(OVStringArray& out) {
  out.RemoveAll();
  if (dropDown_ != nullptr) dropDown_->GetItemTexts(out);
}

void OVComboBox::GetItemValues(OVStringArray& out) {
  out.RemoveAll();
  if (dropDown_ != nullptr) dropDown_->GetItemValues(out);
}

int OVComboBox::GetItemCount() {
  OVStringArray texts;
  GetItemTexts(texts);
  return texts.GetCount();
}

void OVComboBox::OnItemsChanged() { RefreshCompletionTexts(); }

void OVComboBox::RefreshCompletionTexts() {
  auto texts = std::make_shared<std::vector<OVString>>();
  OVStringArray items;
  GetItemTexts(items);
  texts->reserve(static_cast<size_t>(items.GetCount()));
  for (int i = 0; i < items.GetCount(); ++i) texts->push_back(items[i]);
  // The list is complete before it is published and is const from then on, so readers need no
  // lock.
  completion_->texts.store(std::shared_ptr<const std::vector<OVString>>(std::move(texts)));
}

// Runs on the worker, so it reads the snapshot and leaves the drop-down, which belongs to the UI
// thread, alone.
bool OVComboBox::GetAutoCompleteList(OVStringArray& out) {
  out.RemoveAll();
  const std::shared_ptr<const std::vector<OVString>> texts = completion_->texts.load();
  if (texts != nullptr) {
    for (const OVString& text : *texts) out.Add(text);
  }
  return true;
}

// ---- Selection ----

void OVComboBox::GetSelectedTexts(OVStringArray& out) {
  out.RemoveAll();
  if (dropDown_ != nullptr) dropDown_->GetSelectedTexts(out);
}

OVString OVComboBox::GetSelectionText() {
  OVStringArray selected;
  GetSelectedTexts(selected);
  return selected.Join(separator_.GetText());
}

int OVComboBox::GetSelectedIndex() {
  const std::vector<int> indexes = SelectedItemIndexes(this);
  // Only the first selected text counts. With items A, B and the selection X, B this is -1,
  // although GetSelectedIndexes reports 1.
  return indexes.empty() ? -1 : indexes.front();
}

void OVComboBox::GetSelectedIndexes(OVIntArray& out) {
  out.RemoveAll();
  for (int index : SelectedItemIndexes(this)) {
    if (index >= 0) out.Add(index);
  }
}

OVString OVComboBox::GetSelectedItemText() {
  const int index = GetSelectedIndex();
  if (index < 0) return OVString();
  OVStringArray values;
  GetItemValues(values);
  // Texts and values are parallel lists, so an index found among the texts picks the matching
  // value.
  return values.Get(index);
}

void OVComboBox::GetSelectedItemValues(OVStringArray& out) {
  out.RemoveAll();
  OVStringArray values;
  GetItemValues(values);
  for (int index : SelectedItemIndexes(this)) {
    if (index >= 0) out.Add(values.Get(index));
  }
}

void OVComboBox::SetSelectionFromText(const OVString& text, const OVStringArray* texts,
                                      const OVStringArray* values) {
  OVStringArray parts;
  // With the default separator "A; B" becomes the parts A and B. An empty text leaves parts empty
  // but not null, which clears the selection instead of keeping it.
  if (!text.IsEmpty()) parts.Split(text, separator_.GetText());
  SetContent(&parts, texts, values);
}

bool OVComboBox::SelectIndex(int index) {
  OVStringArray texts;
  GetItemTexts(texts);
  if (index < 0 || index >= texts.GetCount()) {
    SetSelectionFromText(OVString(), nullptr, nullptr);
    return false;
  }
  // The item text as one part: an item whose text holds the separator stays one item.
  OVStringArray selected;
  selected.Add(texts[index]);
  SetContent(&selected, nullptr, nullptr);
  return true;
}

bool OVComboBox::SelectText(const OVString& value) {
  OVStringArray values;
  values.Add(value);
  return SelectTexts(values);
}

bool OVComboBox::SelectTexts(const OVStringArray& wanted) {
  // Without a drop-down nothing can be selected, so only an empty request counts as met.
  if (dropDown_ == nullptr) return wanted.GetCount() == 0;
  OVStringArray texts;
  OVStringArray values;
  GetItemTexts(texts);
  GetItemValues(values);
  OVStringArray selected;
  bool allFound = true;
  for (int i = 0; i < wanted.GetCount(); ++i) {
    // The lookup goes by value, but the selection is kept as texts, so the text at the same index
    // is what gets selected. With items Red/1 and Blue/2, asking for 2 and 9 selects Blue and
    // returns false.
    const int index = values.Find(wanted[i].GetText(), true);
    if (index >= 0 && index < texts.GetCount()) {
      selected.Add(texts[index]);
    } else {
      allFound = false;
    }
  }
  SetContent(&selected, nullptr, nullptr);
  return allFound;
}

void OVComboBox::UpdateTextFromSelection() {
  if (!syncing_) {
    // The new text fires the edit part's events, whose owner may delete the combo box.
    OVWndRef self(this);
    // While this is set, OnTextChanged does not split the new text back into a selection. Without
    // it a single selected item named "A; B" would turn into the two texts A and B.
    syncing_ = true;
    OVEditCore::SetText(GetSelectionText(), 1, 0);
    // syncing_ is a member, so it may be reset only while the combo box still exists.
    if (!self.IsSet()) return;
    syncing_ = false;
  }
  // Also reached while syncing_ is set: the text then stays as typed and only the look is
  // refreshed.
  Invalidate(false, nullptr, false);
}

void OVComboBox::OnTextChanged() {
  if (!syncing_ && dropDown_ != nullptr) {
    OVStringArray parts;
    const OVString text = OVEditCore::GetText(false, 0);
    if (!text.IsEmpty()) parts.Split(text, separator_.GetText());
    // If the drop-down answers by calling UpdateTextFromSelection, the flag keeps it from
    // replacing a half-typed entry with the joined selection.
    syncing_ = true;
    dropDown_->SetContent(&parts, nullptr, nullptr);
    syncing_ = false;
  }
  // The base comes last, so listeners to its event find the selection already in step with the
  // text.
  OVEditCtrl::OnTextChanged();
}

// ---- History ----

void OVComboBox::SaveItemsToSettings(const OVString& nodeName) {
  OVSettings settings(nodeName.GetText(), 0);
  // Old values go first: saving three texts over five would otherwise leave "3" and "4" behind.
  settings.ClearValues();
  OVStringArray texts;
  GetItemTexts(texts);
  const OVString selection = GetSelectionText();
  OVStringArray kept;
  if (!selection.IsEmpty()) kept.Add(selection);
  for (int i = 0; i < texts.GetCount(); ++i) {
    // Texts A, B, C with the selection b are written as b, A, C under "0", "1", "2". Several
    // selected texts are stored joined, as one value.
    if (texts[i].CompareNoCase(selection.GetText()) != 0) kept.Add(texts[i]);
  }
  for (int i = 0; i < kept.GetCount(); ++i) settings.SetString(OVString(i).GetText(), kept[i]);
}

void OVComboBox::LoadItemsFromSettings(const OVString& nodeName, const OVString* selection) {
  OVSettings settings(nodeName.GetText(), 0);
  OVStringArray names;
  settings.GetValueNames(names, true);
  // The registry lists values in no promised order: the positions written by
  // SaveItemsToSettings come first, in their order, other names after them.
  std::vector<int> order(static_cast<size_t>(names.GetCount()));
  for (int i = 0; i < names.GetCount(); ++i) order[static_cast<size_t>(i)] = i;
  std::stable_sort(order.begin(), order.end(), [&names](int a, int b) {
    const int left = PositionOfName(names[a]);
    const int right = PositionOfName(names[b]);
    // A numbered name goes before any other, and two unnumbered names count as equal, so the
    // stable sort keeps their order. Positions compare as numbers: "10", "x", "2" become "2",
    // "10", "x".
    if (left < 0 || right < 0) return left >= 0 && right < 0;
    return left < right;
  });
  OVStringArray items;
  for (int index : order) {
    OVString value;
    settings.GetString(value, names[index].GetText());
    value.Trim();
    if (!value.IsEmpty()) items.Add(value);
  }
  const OVString text = selection != nullptr ? *selection : items.Get(0);
  OVStringArray parts;
  // Splitting lets a joined selection saved as one value come back as several selected texts: "A;
  // B" selects A and B.
  if (!text.IsEmpty()) parts.Split(text, separator_.GetText());
  SetContent(&parts, &items, nullptr);
  removableItems_ = true;
}
