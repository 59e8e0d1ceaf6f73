// The edit control's context menu: its items with their states, and the commands they
// carry out.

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

uint32_t Flag(bool on, uint32_t flag) { return on ? flag : 0; }

void AddItem(OVMenuLevel* level, int id, const wchar_t* text, uint32_t flags, intptr_t data = 0) {
  level->AppendItem(id, GetLocalizedString(text), flags, data, OVString());
}

}  // namespace

bool OVEditCore::BuildContextMenu(OVMenuLevel* level, const OVEditPosition&) {
  if (level == nullptr) return false;
  // Spelling suggestions need a checker that answers words; the tools module's edit
  // helper offers none, so no spelling items are made.
  if (formatMenu) {
    if (designView && readOnly == 0) {
      OVString markup;
      int offset = 0;
      if (caret.IsValid()) {
        markup = tokens[caret.token]->GetText();
        offset = caret.offset;
        if (anchor.IsValid() && anchor.token == caret.token && anchor.offset < offset) offset = anchor.offset;
      }
      AddItem(level, kCmdBold, L"Bold", Flag(ovui::IsEditTagOpenAt(markup, offset, L"b"), OVMenuItem::Checked));
      AddItem(level, kCmdItalic, L"Italic", Flag(ovui::IsEditTagOpenAt(markup, offset, L"i"), OVMenuItem::Checked));
      AddItem(level, kCmdUnderline, L"Underline",
              Flag(ovui::IsEditTagOpenAt(markup, offset, L"u"), OVMenuItem::Checked));
      level->AddSeparator();
      AddItem(level, kCmdSmall, L"Small", 0);
      AddItem(level, kCmdMedium, L"Medium", 0);
      AddItem(level, kCmdLarge, L"Large", 0);
      OVMenuLevel* colours = level->AddSubmenu(GetLocalizedString(L"Color"), -1, false, 0, OVString());
      if (colours != nullptr) {
        AddItem(colours, kCmdColour, L"Black", 0, 0x000000);
        AddItem(colours, kCmdColour, L"Red", 0, 0x0000FF);
        AddItem(colours, kCmdColour, L"Green", 0, 0x00FF00);
        AddItem(colours, kCmdColour, L"Blue", 0, 0xFF0000);
      }
      level->AddSeparator();
    }
    AddItem(level, kCmdView, L"Design View", Flag(designView, OVMenuItem::Checked), 1);
    AddItem(level, kCmdView, L"HTML View", Flag(!designView, OVMenuItem::Checked), 0);
    level->AddSeparator();
  }
  bool selected = HasSelection();
  OVString clipboard;
  GetClipboardText(clipboard, nullptr);
  AddItem(level, kCmdCut, L"Cut\tCtrl+X", Flag(!selected || readOnly != 0 || password, OVMenuItem::Disabled));
  AddItem(level, kCmdCopy, L"Copy\tCtrl+C", Flag(!selected || password, OVMenuItem::Disabled));
  AddItem(level, kCmdPaste, L"Paste\tCtrl+V",
          Flag(clipboard.GetLength() == 0 || readOnly != 0, OVMenuItem::Disabled));
  AddItem(level, kCmdDelete, L"Delete\tDel", Flag(!selected || readOnly != 0, OVMenuItem::Disabled));
  level->AddSeparator();
  AddItem(level, kCmdUndo, L"Undo\tCtrl+Z", Flag(!CanUndo() || readOnly != 0, OVMenuItem::Disabled));
  AddItem(level, kCmdRedo, L"Redo\tCtrl+Y", Flag(!CanRedo() || readOnly != 0, OVMenuItem::Disabled));
  level->AddSeparator();
  AddItem(level, kCmdSelectAll, L"Select All", 0);
  return true;
}

bool OVEditCore::HandleMenuCommand(const OVMenuResult& result) {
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
      if (!result.extraText.LoadField(&position, suggestion) || GetToken(token) == nullptr || start < 0 ||
          end < start || end > tokens[token]->GetLength()) {
        return false;
      }
      caret = MakePosition(token, start);
      anchor = MakePosition(token, end);
      InsertText(suggestion, true, false, 0);
      break;
    }
    case kCmdAddToDictionary:
      RequestLayout();
      break;
    case kCmdBold:
    case kCmdItalic:
    case kCmdUnderline: {
      const wchar_t* names[] = {L"b", L"i", L"u"};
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
  if (!editing) Activate(nullptr, 0);
  return true;
}

void OVEditCore::ShowContextMenu(int x, int y) {
  OVEditCtrl* window = GetWindow();
  if (window == nullptr || !IsEnabled()) return;
  OVWndDestroyWatch watch(window);
  auto* menu = new OVNotificationWnd();
  OVMenuLevel* root = menu->Setup(OVWndRef(window), nullptr);
  OVPoint pointer = OVPoint::CursorPos();
  window->ScreenToClient(pointer);
  OVEditPosition clicked;
  PositionFromPoint(pointer.x, pointer.y, true, false, true, clicked);
  BuildContextMenu(root, clicked);
  bool wasEditing = editing;
  menuOpen = true;
  bool aborted = false;
  OVMenuResult result = menu->TrackMenu(RECT{x, y, x, y}, &aborted);
  if (!aborted) delete menu;
  if (watch.IsDestroyed()) return;
  menuOpen = false;
  OVWndRef host = window->GetHost(true);
  if (wasEditing && editing && host.IsSet() && ::GetFocus() != host.GetHwnd()) EndEditing(true);
  HandleMenuCommand(result);
}
