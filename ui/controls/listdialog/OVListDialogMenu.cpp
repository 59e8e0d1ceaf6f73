// The list dialog's item menu: its items and states, and the commands they carry out on
// the selected row's entry.

#include "system/modules/OVBridges.h"
#include "system/web/OVClipboard.h"
#include "ui/controls/listdialog/OVListDialogCtrl.h"
#include "ui/controls/listdialog/OVListDialogList.h"
#include "ui/controls/listdialog/OVListTextDialog.h"
#include "ui/controls/menus/OVMenuItem.h"
#include "ui/controls/menus/OVMenuLevel.h"
#include "ui/controls/menus/OVNotificationWnd.h"

namespace {

// Builds the item menu, tracks it and carries out the chosen command. ShowItemMenu passes the
// result's id, last path data and extra text to RunMenuCommand, so items can share an id: Move Up
// and Move Down differ by -1 and 1, Uncheck All and Check All by 0 and 1, and recent items by
// their text. Copy, paste and the text editor work on the value's plain text as a whole, the other
// commands on entries or rows.
uint32_t DisabledUnless(bool enabled) { return enabled ? 0 : OVMenuItem::Disabled; }

}  // namespace

void OVListDialogCtrl::BuildItemMenu(OVMenuLevel* level) {
  if (level == nullptr) return;
  OVStringArray candidates;
  GetMenuCandidates(candidates);
  for (int i = 0; i < candidates.GetCount() && i < kMaxMenuCandidates; ++i) {
    const OVString& candidate = candidates[i];
    int entry = value_.Find(candidate);
    // An entry that exists but is unchecked does not count as added, so its item stays enabled.
    bool added = entry >= 0 && value_.Get(entry).flag != OVListValue::kUnchecked;
    OVString caption = GetLocalizedString(L"Add: ");
    caption.Append(candidate);
    if (added) caption.Append(GetLocalizedString(L" [already added]"));
    level->AppendItem(kMenuAddRecent, caption, DisabledUnless(!added), 0, candidate);
  }
  if (!candidates.IsEmpty()) level->AddSeparator();
  const bool ordered = value_.IsOrdered();
  AppendLocalizedItem(level, kMenuMove, L"Move Up", DisabledUnless(ordered), -1);
  AppendLocalizedItem(level, kMenuMove, L"Move Down", DisabledUnless(ordered), 1);
  // A line of explanation, not a command: it is disabled, and ShowItemMenu ignores negative ids.
  AppendLocalizedItem(level, -1,
                      ordered ? L"(drag items to reorder list)" : L"(ordering disabled for multiple selections)",
                      OVMenuItem::Disabled, 0);
  level->AddSeparator();
  AppendLocalizedItem(level, kMenuRename, L"Rename", 0, 0);
  level->AddSeparator();
  AppendLocalizedItem(level, kMenuSortAll, L"Sort All", DisabledUnless(ordered), 0);
  AppendLocalizedItem(level, kMenuCheckAll, L"Check All", 0, 1);
  AppendLocalizedItem(level, kMenuCheckAll, L"Uncheck All", 0, 0);
  level->AddSeparator();
  AppendLocalizedItem(level, kMenuCopy, L"Copy All To Clipboard", 0, 0);
  AppendLocalizedItem(level, kMenuPaste, L"Paste All From Clipboard", 0, 0);
  level->AddSeparator();
  AppendLocalizedItem(level, kMenuEditAsText, L"Edit All With Text Editor...", 0, 0);
}

void OVListDialogCtrl::ShowItemMenu(const RECT& anchor) {
  OVListDialogList* list = GetList();
  if (list == nullptr) return;
  RECT at = anchor;
  // A right-click also gives an empty rectangle, but at its own point, say 300, 200, and is used
  // as it is. Only an empty one at 0, 0 means that no point was given.
  if (::IsRectEmpty(&at) && at.left == 0 && at.top == 0) {
    // No point given: the selected row's rectangle on the screen.
    int row = value_.RowOfEntry(GetSelectedEntry());
    RECT rowRect{0, 0, 0, 0};
    if (row >= 0 && list->GetItemRectAt(row, rowRect, false)) {
      list->ClientToScreenRect(rowRect);
      at = rowRect;
    }
  }
  // Messages are handled while the menu is open and may destroy this control, so the watch is
  // tested before the command runs.
  OVWndDestroyWatch watch(this);
  auto* menu = new OVNotificationWnd();
  BuildItemMenu(menu->Setup(OVWndRef(list), nullptr));
  bool aborted = false;
  OVMenuResult result = menu->TrackMenu(at, &aborted);
  if (!aborted) delete menu;
  if (watch.IsDestroyed() || result.id < 0) return;
  // The last element belongs to the chosen item itself, after those of the levels above it;
  // without a path the data is 0.
  intptr_t data = result.pathData.GetCount() > 0 ? result.pathData[result.pathData.GetCount() - 1] : 0;
  RunMenuCommand(result.id, data, result.extraText);
}

bool OVListDialogCtrl::RunMenuCommand(int id, intptr_t data, const OVString& text) {
  OVListDialogList* list = GetList();
  if (list == nullptr) return false;
  const int entry = GetSelectedEntry();
  switch (id) {
    case kMenuMove: {
      if (!value_.IsOrdered() || entry < 0) return false;
      // The row moves among the rows: entries without a row are stepped over.
      int row = value_.RowOfEntry(entry);
      // With entries A, empty, B and B selected, Move Up goes from row 1 to row 0, so entry 2
      // moves to 0 and not to the empty entry 1. Past either end there is no entry, and the
      // command returns false.
      int target = value_.EntryOfRow(row + static_cast<int>(data));
      if (target < 0) return false;
      int moved = value_.Move(entry, target);
      RebuildList(moved, true);
      return true;
    }
    case kMenuRename: {
      int row = value_.RowOfEntry(entry);
      OVListItem* item = row >= 0 ? list->GetItemAt(row) : nullptr;
      return item != nullptr && list->EditItem(item, 0, false);
    }
    case kMenuCheckAll:
      list->SetAllCheckStates(data != 0 ? kOVChecked : kOVUnchecked);
      return true;
    case kMenuEditAsText:
      return EditAsText();
    case kMenuSortAll:
      // The menu item is disabled in this case, but the command can also be run without the menu.
      if (!value_.IsOrdered()) return false;
      value_.Sort();
      // Sorting changes the positions, so the old index may name another entry; -1 selects none.
      RebuildList(-1, false);
      return true;
    case kMenuAddRecent:
      if (text.IsEmpty()) return false;
      AddEntries(text, true);
      return true;
    case kMenuCopy:
      return CopyToClipboard();
    case kMenuPaste:
      return PasteFromClipboard();
    default:
      return false;
  }
}

bool OVListDialogCtrl::EditAsText() {
  OVWndDestroyWatch watch(this);
  // While the dialog runs the focus is away: that is no leaving of the control.
  textEditorOpen_ = true;
  auto* dialog = new OVListTextDialog();
  int result = dialog->RunModal(OVWndRef(this), value_.GetPlainText(false), GetLocalizedString(L"Text"));
  // The text is fetched before DeleteInstance, after which the dialog must not be used.
  OVString text = dialog->GetText();
  dialog->DeleteInstance(1);
  // The modal loop may have destroyed this control; resetting textEditorOpen_ would then write to
  // freed memory.
  if (watch.IsDestroyed()) return false;
  textEditorOpen_ = false;
  if (result != 1) return false;
  ReplaceFromPlainText(text);
  return true;
}

bool OVListDialogCtrl::CopyToClipboard() {
  OVWndRef host = GetHost(true);
  return SetClipboardText(value_.GetPlainText(false), host.IsSet() ? host.GetHwnd() : nullptr, false);
}

bool OVListDialogCtrl::PasteFromClipboard() {
  OVWndRef host = GetHost(true);
  OVString text;
  // Empty text is refused, so a paste cannot clear the list, while the text editor's result is
  // passed on even when empty.
  if (!GetClipboardText(text, host.IsSet() ? host.GetHwnd() : nullptr) || text.IsEmpty()) return false;
  ReplaceFromPlainText(text);
  return true;
}
