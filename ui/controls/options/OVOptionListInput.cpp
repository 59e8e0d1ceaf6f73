// The option list's input: clicks and keys by row kind, the popup menus of the choice,
// command-list and multiple-choice rows, the folder picker, and in-place editing of
// the edit and check-edit rows.

#include <climits>

#include "core/OVBStr.h"
#include "system/dialogs/OVMessageBox.h"
#include "system/files/OVFileNames.h"
#include "system/modules/OVBridges.h"
#include "ui/controls/inplace/OVUniversalEdit.h"
#include "ui/controls/menus/OVMenuLevel.h"
#include "ui/controls/menus/OVNotificationWnd.h"
#include "ui/controls/options/OVOptionList.h"
#include "ui/controls/options/OVOptionListRules.h"
#include "ui/lists/model/OVListUpdateBlock.h"

namespace {

// The number test of the text service; without it, an optional sign and digits.
bool IsNumberText(const OVString& text) {
  if (OVTextService* texts = GetTextService(false)) return texts->IsNumber(text.GetText());
  // Without the service, "-12" starts its digit scan at index 1, and a lone "-" fails the length
  // test below, as does an empty text.
  int start = text.GetAt(0) == L'-' || text.GetAt(0) == L'+' ? 1 : 0;
  if (start >= text.GetLength()) return false;
  for (int i = start; i < text.GetLength(); ++i) {
    if (text[i] < L'0' || text[i] > L'9') return false;
  }
  return true;
}

// A menu item shows its text literally: "&" marks a mnemonic there.
OVString MenuText(const OVString& entry) {
  // Translated first and escaped after, so that the lookup sees the entry as it was written; "Cut
  // & Paste" then goes to the menu as "Cut && Paste".
  OVString text = GetLocalizedString(entry.GetText());
  text.Replace(L"&", L"&&");
  return text;
}

// The folder with exactly one trailing backslash.
void EndWithOneBackslash(OVString& folder) {
  folder.TrimRightChar(L'\\');
  folder += L'\\';
}

}  // namespace

// ---- Clicks and keys ----

bool OVOptionList::OnItemClicked(OVListItem* item, int x, int y) {
  if (item == nullptr) return false;
  if (IsEditing()) {
    SetFocus();
    return true;
  }
  OVOptionRecord* record = RecordOfRow(item);
  if (record == nullptr || item->HasFlag(kRowDisabled)) {
    return OVReportCtrlLasso::OnItemClicked(item, x, y);
  }
  const INT_PTR data = GetItemData(item);
  // A radio row packs its entry index above the kind: data 515 is 3 + 256 x 2, so kind 3 and entry
  // 2.
  const int kind = ovui::OptionKindOfData(data);
  if (kind == kGroup || kind == kRadioParent) return OVReportCtrlLasso::OnItemClicked(item, x, y);
  if (kind == kStatic) return true;

  // A copy, so the path stays usable after a handler of the parent has dropped the record or the
  // row.
  const OVString path = GetRowPath(item);
  OVWndDestroyWatch watch(this);
  if (item->HasVisibleRect()) SelectItem(item, false, 1, true, 0);
  switch (kind) {
    case kCheck:
      record->value = OVString::ParseInt(record->value.GetText()) != 0 ? L"0" : L"1";
      // Refresh comes before the notification, so the parent finds the rows, and the options whose
      // conditions depend on this value, already up to date. Nothing of the list is touched after
      // Notify, which may destroy it.
      Refresh();
      Notify(kNotifyValueChanged, path);
      break;
    case kRadio:
      // A click on the radio row already chosen changes nothing and sends no notification.
      if (OVString::ParseInt(record->value.GetText()) != data / 256) {
        record->value = OVString(static_cast<int>(data / 256));
        Refresh();
        Notify(kNotifyValueChanged, path);
      }
      break;
    case kChoice:
    case kCommandList:
    case kMultiSelect:
      ShowEntryMenu(item, record, path, kind);
      break;
    case kCommand:
      // Set before Notify, because the parent reads it through GetCommandRect while it handles the
      // code.
      commandRect_ = GetItemScreenRect(item);
      Notify(kNotifyCommand, path);
      break;
    case kEdit:
      EditItem(item, 0, false);
      break;
    case kCheckEdit: {
      bool ticked = false;
      OVString text;
      ovui::ParseCheckEditValue(record->value, &ticked, &text);
      const RECT box = static_cast<OVOptionRow*>(item)->GetBoxRect(this);
      const POINT point{x, y};
      // Only a click inside the box flips it. Space and Enter arrive as (-1, -1) and so normally
      // open the editor instead, as does a row not laid out, whose box is empty.
      if (::PtInRect(&box, point)) {
        record->value = ovui::MakeCheckEditValue(!ticked, text);
        Refresh();
        Notify(kNotifyValueChanged, path);
      } else {
        EditItem(item, 0, false);
      }
      break;
    }
    case kFolder:
      ChooseFolder(record, path);
      break;
    default:
      return watch.IsDestroyed() ? true : OVReportCtrlLasso::OnItemClicked(item, x, y);
  }
  return true;
}

bool OVOptionList::HandleKey(int key, bool isCharacter) {
  // Space and Enter have the same codes as keys and as characters, so without the isCharacter test
  // a press reported both ways would act twice and flip a check box back.
  if (!isCharacter && (key == VK_SPACE || key == VK_RETURN) && !IsEditing()) {
    if (OVListItem* first = GetSelectedItem(false)) {
      OnItemClicked(first, -1, -1);
      return true;
    }
  }
  return OVReportCtrlLasso::HandleKey(key, isCharacter);
}

// ---- Popup menus ----

void OVOptionList::ShowEntryMenu(OVListItem* row, OVOptionRecord* record, const OVString& path, int kind) {
  // The click that closed the last menu must not open it again.
  const DWORD now = ::GetTickCount();
  // The guard covers the whole list, so closing one row's menu also holds back another's. The
  // unsigned difference survives the wrap of the tick count: closed at 0xFFFFFF9C and clicked at
  // 100 gives 200, still blocked. menuClosedOnce_ keeps the initial 0 from counting as a closing
  // time.
  if (menuClosedOnce_ && now - lastMenuClose_ <= kMenuReopenGuardMs) return;

  OVStringArray entries;
  entries.Split(record->kind, L"|");
  OVStringArray selection;
  // A multiple-choice value holds the ticked entries themselves, not their indexes. This working
  // copy changes while the menu runs and is joined back afterwards.
  if (kind == kMultiSelect) selection.Split(record->value, L"|");
  const int current = OVString::ParseInt(record->value.GetText());

  auto* menu = new OVNotificationWnd();
  OVMenuLevel* root = menu->Setup(OVWndRef(this), this);
  menu->SetFont(nullptr, false);
  for (int i = 0; i < entries.GetCount(); ++i) {
    uint32_t flags = 0;
    if (kind == kMultiSelect) {
      // The menu stays open over several clicks; each one reaches OnItemToggled.
      flags |= OVMenuItem::StaysOpen;
      if (selection.Find(entries[i].GetText()) >= 0) flags |= OVMenuItem::Checked;
    } else if (kind == kChoice && i == current) {
      flags |= OVMenuItem::Checked;
    }
    // The id carries the index for the result (1002 is entry 2), the data carries it for
    // OnItemToggled. The shown text can't identify an entry, being translated and escaped.
    root->AppendItem(kFirstMenuId + i, MenuText(entries[i]), flags, i, OVString());
  }

  const RECT anchor = GetItemScreenRect(row);
  const bool paintedDuringUpdate = PaintsDuringUpdate();
  SetPaintDuringUpdate(true);
  // These point at locals of this call, so they must be cleared once TrackMenu returns.
  menuSelection_ = &selection;
  menuEntries_ = &entries;
  openMenu_ = menu;
  bool aborted = false;
  OVWndDestroyWatch watch(this);
  const OVMenuResult result = menu->TrackMenu(anchor, &aborted);
  // Done before the destroy test, so the menu is freed even when the list is gone; an aborted menu
  // is not deleted here.
  if (!aborted) delete menu;
  if (watch.IsDestroyed()) return;
  openMenu_ = nullptr;
  menuSelection_ = nullptr;
  menuEntries_ = nullptr;
  SetPaintDuringUpdate(paintedDuringUpdate);
  lastMenuClose_ = ::GetTickCount();
  menuClosedOnce_ = true;
  // The record may have gone while the menu ran (the parent cleared the list).
  if (FindRecord(path) != record) return;

  // An id below 1000 turns negative here and fails the range tests below, so nothing is chosen.
  const int chosen = result.id - kFirstMenuId;
  switch (kind) {
    case kMultiSelect:
      // Stored and notified once per menu, however many entries were toggled, even none.
      record->value = selection.Join(L"|");
      Refresh();
      Notify(kNotifyValueChanged, path);
      break;
    case kChoice:
      if (chosen >= 0 && chosen < entries.GetCount()) {
        record->value = OVString(chosen);
        Refresh();
        Notify(kNotifyValueChanged, path);
      }
      break;
    case kCommandList:
      // The entry goes out untranslated, and the record's value stays as it is.
      if (chosen >= 0 && chosen < entries.GetCount()) Notify(kNotifyCommandListEntry, path + L"\\" + entries[chosen]);
      break;
    default:
      break;
  }
}

// Nothing to add: ShowEntryMenu appends all entries before the menu runs.
void OVOptionList::OnPopulate(OVMenuResult&) {}

void OVOptionList::OnItemToggled(OVMenuItem* item) {
  if (item == nullptr || menuSelection_ == nullptr || menuEntries_ == nullptr) return;
  const int index = static_cast<int>(item->data);
  if (index < 0 || index >= menuEntries_->GetCount()) return;
  const OVString& entry = (*menuEntries_)[index];
  // Flipped first, so the test below sees the new state and the selection follows it.
  item->flags ^= OVMenuItem::Checked;
  if (item->HasFlag(OVMenuItem::Checked)) {
    if (menuSelection_->Find(entry.GetText()) < 0) menuSelection_->Add(entry);
  } else {
    menuSelection_->RemoveString(entry.GetText(), true);
  }
}

// ---- The folder picker ----

void OVOptionList::ChooseFolder(OVOptionRecord* record, const OVString& path) {
  OVDialogService* dialogs = GetDialogService(true);
  if (dialogs == nullptr) return;
  OVWnd* host = GetHost(true).Get();
  OVBStr answer;
  const OVString title = GetLocalizedString(L"Select folder");
  OVWndDestroyWatch watch(this);
  dialogs->BrowseForFolder(answer.Receive(), host != nullptr ? host->GetHwnd() : nullptr, title.GetText(),
                           record->value.GetText(), 1);
  // The picker runs modally, so the list or the record may be gone by now; the destroy test must
  // come first, as FindRecord needs a living list.
  if (watch.IsDestroyed() || FindRecord(path) != record) return;
  OVString folder(answer);
  if (folder.IsEmpty()) return;
  EndWithOneBackslash(folder);
  CleanFilename(folder, true, L'_', false);
  // Repeated after the cleaning, so the stored folder ends in one backslash whatever the cleaning
  // did to its end.
  EndWithOneBackslash(folder);
  // A path such as "C:\Music\" is taken without a look at the disk; others, such as network
  // shares, must exist, or the old value stays.
  const bool drivePath = folder.GetAt(1) == L':';
  if (!drivePath && !FolderExists(folder)) {
    const OVString text = GetLocalizedString(L"Invalid directory.");
    const OVString caption = GetLocalizedString(L"Information");
    ShowMessageBox(text.GetText(), caption.GetText());
    return;
  }
  record->value = folder;
  Refresh();
  Notify(kNotifyValueChanged, path);
}

// ---- In-place editing ----

bool OVOptionList::CanEditColumn(const OVTypedArray<OVListItem*>& items, int column) {
  if (items.GetCount() == 0 || !OVReportCtrlLasso::CanEditColumn(items, column)) return false;
  OVListItem* row = items[0];
  const int kind = ovui::OptionKindOfData(GetItemData(row));
  return (kind == kEdit || kind == kCheckEdit) && RecordOfRow(row) != nullptr && !row->HasFlag(kRowDisabled);
}

OVString OVOptionList::GetEditText(const OVTypedArray<OVListItem*>&, int) { return editText_; }

OVWnd* OVOptionList::StartEdit(const OVTypedArray<OVListItem*>& items, int column) {
  if (items.GetCount() == 0) return nullptr;
  const OVString path = GetRowPath(items[0]);
  OVOptionRecord* record = FindRecord(path);
  if (record == nullptr) return nullptr;
  // The text of the row being edited: the keys that move the editor open it on other
  // rows than the one clicked.
  editText_ = record->value;
  // For "(1:1)(5:hello)" the editor gets just "hello".
  if (ovui::OptionKindOfData(GetItemData(items[0])) == kCheckEdit)
    ovui::ParseCheckEditValue(record->value, nullptr, &editText_);
  // Cleared so that only an editor handed in during this notification is used.
  externalEditor_ = nullptr;
  OVWndDestroyWatch watch(this);
  Notify(kNotifyCreatingEditor, path);
  if (watch.IsDestroyed()) return nullptr;
  OVUniversalEdit* editor = externalEditor_;
  externalEditor_ = nullptr;
  if (editor == nullptr) {
    editor = new OVUniversalEdit(-1, -1, false, true);
    if (!editor->CreateEdit(OVWndRef(this), false, nullptr, record->password)) {
      editor->DeleteInstance(1);
      return nullptr;
    }
    // Only the list's own editor is filled here; one from the parent keeps the text it came with.
    editor->SetValue(GetEditText(items, column), nullptr);
  }
  editor->callback = this;
  return editor;
}

bool OVOptionList::CommitEdit(const OVTypedArray<OVListItem*>& items, int, const OVString& text) {
  if (items.GetCount() == 0) return false;
  OVListItem* row = items[0];
  const int kind = ovui::OptionKindOfData(GetItemData(row));
  const OVString path = GetRowPath(row);
  OVOptionRecord* record = FindRecord(path);
  if (record == nullptr || (kind != kEdit && kind != kCheckEdit)) return false;

  OVString oldText = record->value;
  if (kind == kCheckEdit) ovui::ParseCheckEditValue(record->value, nullptr, &oldText);
  OVString newText = text;
  if (record->IsNumeric()) {
    // A number is clamped to the range; anything else keeps the old number.
    if (IsNumberText(text)) {
      // Parsed as 64 bits and clamped before the cast, so 5000000000 can't overflow. With a range
      // of 1 to 10, "25" becomes "10" and "-3" becomes "1".
      const long long value = OVString::ParseInt64(text.GetText());
      const long long clamped = value < record->minimum ? record->minimum
                                                         : (value > record->maximum ? record->maximum : value);
      newText = OVString(static_cast<int>(clamped));
    } else {
      newText = OVString(OVString::ParseInt(oldText.GetText()));
    }
  }
  // Committing the text of a check-edit option also ticks it.
  record->value = kind == kCheckEdit ? ovui::MakeCheckEditValue(true, newText) : newText;
  OVWndDestroyWatch watch(this);
  Refresh();
  Notify(kNotifyEditCommitted, path);
  // False tells the caller that the list was destroyed on the way.
  return !watch.IsDestroyed();
}
