// The edit control's context menu: its items with their states, and the commands they
// carry out.

#include "core/OVBStr.h"
#include "core/OVStringTokens.h"
#include "system/modules/OVBridges.h"
#include "system/web/OVClipboard.h"
#include "ui/controls/edit/OVEditCore.h"
#include "ui/controls/edit/OVEditCtrl.h"
#include "ui/controls/edit/OVEditMarkup.h"
#include "ui/controls/menus/OVMenuItem.h"
#include "ui/controls/menus/OVMenuLevel.h"
#include "ui/controls/menus/OVNotificationWnd.h"
#include "ui/framework/layout/OVPoint.h"

namespace {

// Turns the state of the text, the caret and the clipboard into menu items, and turns the chosen
// item back into an edit. ShowContextMenu finds the cell under the pointer, has BuildContextMenu
// fill the menu, tracks it and passes the result to HandleMenuCommand. Items carry what their
// command needs as a number or a text, so the handler doesn't have to remember the click. Spelling
// items depend on CheckCellSpelling having already flagged the clicked cell as misspelled.
uint32_t Flag(bool on, uint32_t flag) { return on ? flag : 0; }

}  // namespace

// Callers test start, not the returned text: it is -1 whenever no word was found, and otherwise
// the word's first offset in the token.
OVString OVEditCore::SpellingWordAt(int token, int offset, int* start) {
  *start = -1;
  OVEditCtrlToken* piece = GetToken(token);
  if (piece == nullptr || offset < 0) return OVString();
  int kind = 0;
  OVString word = piece->GetText().GetWordAt(offset, &kind, start, true);
  // GetWordAt gets start to fill in even when the piece it finds is no word, so start is put back
  // to -1 here.
  if (kind != kTokenWord || word.GetLength() == 0) {
    *start = -1;
    return OVString();
  }
  return word;
}

void OVEditCore::CheckCellSpelling(int index) {
  // A password's text is not passed to the spell checker from here.
  if (spellChecker == nullptr || password || index < 0 || index >= layout.GetCellCount()) return;
  const OVEditCell cell = layout.GetCell(index);
  // Each cell is examined once. The checked flag is added even where there is no word, so such
  // cells return here the next time.
  if ((cell.flags & kOVEditCellSpellChecked) != 0) return;
  DWORD flags = kOVEditCellSpellChecked;
  int start = -1;
  OVString word = SpellingWordAt(cell.token, cell.offset, &start);
  if (start >= 0) {
    OVEditCtrlToken* token = tokens[cell.token];
    bool misspelled = false;
    // The verdict is kept in the token under the word's start, so the cells of one word share it.
    // For a five-letter word the first cell asks the checker and the other four find the stored
    // answer.
    if (!token->spelling.Lookup(start, misspelled)) {
      misspelled = !spellChecker->Check(word.GetText(), nullptr, 0, 0);
      token->spelling.SetValue(start, misspelled);
    }
    if (misspelled) flags |= kOVEditCellMisspelled;
  }
  layout.AddCellFlags(index, flags);
}

bool OVEditCore::BuildContextMenu(OVMenuLevel* level, const OVEditPosition& clicked) {
  if (level == nullptr) return false;
  OVEditCell clickedCell{};
  const OVEditCell* cell = nullptr;
  if (clicked.IsValid() && clicked.cell >= 0 && clicked.cell < layout.GetCellCount()) {
    clickedCell = layout.GetCell(clicked.cell);
    cell = &clickedCell;
  }
  if (spellChecker != nullptr && cell != nullptr && (cell->flags & kOVEditCellMisspelled) != 0) {
    int start = -1;
    // The cell's offset is used, not the clicked position's. A click on the right half of a letter
    // can move the position one further: for a word at offsets 4 to 8, a click there on its last
    // letter may give position 9, while the cell still says 8.
    OVString word = SpellingWordAt(cell->token, cell->offset, &start);
    if (start >= 0) {
      const uint32_t disabled = Flag(readOnly != 0 || password, OVMenuItem::Disabled);
      OVBStr record;
      OVStringArray suggestions;
      spellChecker->Check(word.GetText(), record.Receive(), 0, 1);
      if (record.Get() != nullptr) suggestions.Deserialize(OVString(record.Get()));
      for (int i = 0; i < suggestions.GetCount(); ++i) {
        // What the command needs to replace exactly this word: token, start, end, text.
        OVString replacement;
        // HandleMenuCommand reads these fields back in the same order, so both must change
        // together. The end is exclusive: "teh" at offset 4 of token 0 gives 0, 4, 7 and then the
        // suggestion.
        replacement.SerializeInt(cell->token);
        replacement.SerializeInt(start);
        replacement.SerializeInt(start + word.GetLength());
        replacement.SerializeText(suggestions[i]);
        level->AppendItem(kCmdSpellingSuggestion, suggestions[i], disabled, 0, replacement);
      }
      if (suggestions.GetCount() > 0) level->AddSeparator();
      OVString add;
      add.Format(GetLocalizedString(L"Add '%s' To Dictionary").GetText(), word);
      // The bare word travels as the item's extra text, because the label is localized and can't
      // be taken apart again.
      level->AppendItem(kCmdAddToDictionary, add, disabled, 0, word);
      level->AddSeparator();
    }
  }
  if (formatMenu) {
    if (designView && readOnly == 0) {
      OVString markup;
      int offset = 0;
      if (caret.IsValid()) {
        markup = tokens[caret.token]->GetText();
        offset = caret.offset;
        // The check marks describe the start of a selection within one token: with the caret at 9
        // and the anchor at 4, the tags open at 4 count. If the anchor is in another token, the
        // caret's offset is used.
        if (anchor.IsValid() && anchor.token == caret.token && anchor.offset < offset) offset = anchor.offset;
      }
      AppendLocalizedItem(level, kCmdBold, L"Bold",
                          Flag(ovui::IsEditTagOpenAt(markup, offset, L"b"), OVMenuItem::Checked));
      AppendLocalizedItem(level, kCmdItalic, L"Italic",
                          Flag(ovui::IsEditTagOpenAt(markup, offset, L"i"), OVMenuItem::Checked));
      AppendLocalizedItem(level, kCmdUnderline, L"Underline",
                          Flag(ovui::IsEditTagOpenAt(markup, offset, L"u"), OVMenuItem::Checked));
      level->AddSeparator();
      AppendLocalizedItem(level, kCmdSmall, L"Small", 0);
      AppendLocalizedItem(level, kCmdMedium, L"Medium", 0);
      AppendLocalizedItem(level, kCmdLarge, L"Large", 0);
      OVMenuLevel* colours = level->AddSubmenu(GetLocalizedString(L"Color"), -1, false, 0, OVString());
      if (colours != nullptr) {
        // Colours are in Windows COLORREF order, with red in the lowest byte, so 0x0000FF is red
        // and 0xFF0000 is blue.
        AppendLocalizedItem(colours, kCmdColour, L"Black", 0, 0x000000);
        AppendLocalizedItem(colours, kCmdColour, L"Red", 0, 0x0000FF);
        AppendLocalizedItem(colours, kCmdColour, L"Green", 0, 0x00FF00);
        AppendLocalizedItem(colours, kCmdColour, L"Blue", 0, 0xFF0000);
      }
      level->AddSeparator();
    }
    // Both view items share one command and differ in their data, 1 or 0, so choosing the current
    // view again doesn't toggle it.
    AppendLocalizedItem(level, kCmdView, L"Design View", Flag(designView, OVMenuItem::Checked), 1);
    AppendLocalizedItem(level, kCmdView, L"HTML View", Flag(!designView, OVMenuItem::Checked), 0);
    level->AddSeparator();
  }
  bool selected = HasSelection();
  OVString clipboard;
  GetClipboardText(clipboard, nullptr);
  // Cut and Copy are disabled for a password because they would put its text on the clipboard.
  // Delete and Paste don't depend on it.
  AppendLocalizedItem(level, kCmdCut, L"Cut\tCtrl+X",
                      Flag(!selected || readOnly != 0 || password, OVMenuItem::Disabled));
  AppendLocalizedItem(level, kCmdCopy, L"Copy\tCtrl+C", Flag(!selected || password, OVMenuItem::Disabled));
  AppendLocalizedItem(level, kCmdPaste, L"Paste\tCtrl+V",
                      Flag(clipboard.GetLength() == 0 || readOnly != 0, OVMenuItem::Disabled));
  AppendLocalizedItem(level, kCmdDelete, L"Delete\tDel", Flag(!selected || readOnly != 0, OVMenuItem::Disabled));
  level->AddSeparator();
  AppendLocalizedItem(level, kCmdUndo, L"Undo\tCtrl+Z", Flag(!CanUndo() || readOnly != 0, OVMenuItem::Disabled));
  AppendLocalizedItem(level, kCmdRedo, L"Redo\tCtrl+Y", Flag(!CanRedo() || readOnly != 0, OVMenuItem::Disabled));
  level->AddSeparator();
  AppendLocalizedItem(level, kCmdSelectAll, L"Select All", 0);
  return true;
}

bool OVEditCore::HandleMenuCommand(const OVMenuResult& result) {
  // The last entry is taken as the chosen item's own data, also for an item inside the Color
  // submenu. An empty path counts as 0.
  intptr_t data = result.pathData.GetCount() > 0 ? result.pathData[result.pathData.GetCount() - 1] : 0;
  switch (result.id) {
    case kCmdCut:
      Cut();
      break;
    case kCmdCopy:
      Copy();
      break;
    case kCmdPaste:
      Paste();
      break;
    case kCmdDelete:
      Delete();
      break;
    case kCmdUndo:
      Undo();
      break;
    case kCmdRedo:
      Redo();
      break;
    case kCmdSelectAll:
      SelectAll();
      break;
    case kCmdSpellingSuggestion: {
      // The replacement record: token, the word's start and end, the suggestion.
      int position = 0;
      int token = result.extraText.LoadInt(&position, -1);
      int start = result.extraText.LoadInt(&position, -1);
      int end = result.extraText.LoadInt(&position, -1);
      OVString suggestion;
      // The offsets date from when the menu was built, so they are checked against the token as it
      // is now. A missing start or end loads as -1 and fails here too, leaving the text and
      // selection unchanged.
      if (!result.extraText.LoadField(&position, suggestion) || GetToken(token) == nullptr || start < 0 ||
          end < start || end > tokens[token]->GetLength()) {
        return false;
      }
      // The word is selected first so that the insertion replaces it. This gives up the selection
      // the user had.
      caret = MakePosition(token, start);
      anchor = MakePosition(token, end);
      InsertText(suggestion, true, false, 0);
      break;
    }
    case kCmdAddToDictionary:
      if (spellChecker != nullptr && result.extraText.GetLength() > 0) {
        spellChecker->Check(result.extraText.GetText(), nullptr, 1, 1);
      }
      // A new layout checks every word again.
      layout.Invalidate();
      RequestLayout();
      break;
    case kCmdBold:
    case kCmdItalic:
    case kCmdUnderline: {
      const wchar_t* names[] = {L"b", L"i", L"u"};
      // The id picks the tag by its distance from kCmdBold, so the three ids must stay consecutive
      // and in the array's order: underline is 2 further and gives "u". The sizes below rely on
      // the same rule.
      ApplyTag(OVEditTag(OVString(names[result.id - kCmdBold])));
      break;
    }
    case kCmdSmall:
    case kCmdMedium:
    case kCmdLarge: {
      const wchar_t* sizes[] = {L"75%", L"100%", L"150%"};
      OVEditTag tag(OVString(L"font"));
      tag.SetAttribute(OVString(L"size"), OVString(sizes[result.id - kCmdSmall]));
      ApplyTag(tag);
      break;
    }
    case kCmdColour: {
      OVEditTag tag(OVString(L"font"));
      tag.SetAttribute(OVString(L"color"), ovui::FormatMarkupColour(static_cast<unsigned long>(data)));
      ApplyTag(tag);
      break;
    }
    case kCmdView:
      designView = data != 0;
      NotifyChanged(true, 1);
      break;
    default:
      return false;
  }
  // A command that was carried out leaves the control in editing, even one such as Copy that
  // changes no text. Unknown ids and rejected spelling records return before this.
  if (!editing) Activate(nullptr, 0);
  return true;
}

void OVEditCore::ShowContextMenu(int x, int y) {
  OVEditCtrl* window = GetWindow();
  if (window == nullptr || !IsEnabled()) return;
  // The window can be destroyed while the menu is up, so the watch has to exist before tracking
  // begins.
  OVWndDestroyWatch watch(window);
  auto* menu = new OVNotificationWnd();
  OVMenuLevel* root = menu->Setup(OVWndRef(window), nullptr);
  OVPoint pointer = OVPoint::CursorPos();
  window->ScreenToClient(pointer);
  OVEditPosition clicked;
  // x and y only place the menu; the word is looked up under the mouse pointer. With clamping off,
  // a click beside the text leaves the position without a token, and no spelling items appear.
  PositionFromPoint(pointer.x, pointer.y, true, false, true, clicked);
  BuildContextMenu(root, clicked);
  bool wasEditing = editing;
  menuOpen = true;
  bool aborted = false;
  OVMenuResult result = menu->TrackMenu(RECT{x, y, x, y}, &aborted);
  // The menu is deleted here only if tracking was not aborted; otherwise this function must not
  // touch it again.
  if (!aborted) delete menu;
  // Nothing of this object may be used once the window is gone, so this check comes before
  // menuOpen is cleared.
  if (watch.IsDestroyed()) return;
  menuOpen = false;
  OVWndRef host = window->GetHost(true);
  // If focus went elsewhere during the menu, editing ends before the command runs. A command that
  // succeeds then starts it again through Activate.
  if (wasEditing && editing && host.IsSet() && ::GetFocus() != host.GetHwnd()) EndEditing(true);
  HandleMenuCommand(result);
}
