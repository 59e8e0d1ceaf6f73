#pragma once
// The operations of the control layer's entry fields, as windows of the framework and
// of the programs use them on fields the factory made (CreateEdit, CreateComboBox,
// CreateFilenameField): the edit control's password option, the combo box's items and
// its selection by value, and the file-name field's path. The control layer sits above
// the framework, so it connects these when it connects the makers of those kinds
// (SetFieldHooks); an operation left null does nothing and reads nothing. A field's
// text is read and set through the window's own GetText and SetText.
//
// Threading: connected once at start-up, before the first window; used on the thread
// that owns the field.

#include "core/OVString.h"
#include "system/paths/OVFilename.h"

class OVControlWnd;

namespace ovui {

struct OVFieldHooks {
  // The edit control's password option: its text is shown and measured as U+25CF
  // characters and never goes to the clipboard; GetText still gives the text.
  void (*setEditPassword)(OVControlWnd* edit, bool password) = nullptr;
  // OVComboBox::AddItem (text, value).
  void (*addComboItem)(OVControlWnd* combo, const OVString& text, const OVString& value) = nullptr;
  // OVComboBox::SelectText: selects the item whose value is value (nothing when no
  // item has it); true when one had it.
  bool (*selectComboText)(OVControlWnd* combo, const OVString& value) = nullptr;
  // OVComboBox::GetSelectedItemText: the value of the selected item, empty for none.
  OVString (*getComboSelectedItemText)(OVControlWnd* combo) = nullptr;
  // OVFilenameWnd::GetPath: the entered path (a folder field's with exactly one
  // trailing backslash).
  OVFilename (*getFilenamePath)(OVControlWnd* field) = nullptr;
};

// Connects the operations (a copy is kept).
void SetFieldHooks(const OVFieldHooks& hooks);
const OVFieldHooks& GetFieldHooks();

// The operations on a field (nothing for a null field or an operation not connected).
void SetEditPassword(OVControlWnd* edit, bool password);
void AddComboItem(OVControlWnd* combo, const OVString& text, const OVString& value);
// False without a combo box or the operation.
bool SelectComboText(OVControlWnd* combo, const OVString& value);
// Empty without a combo box or the operation.
OVString GetComboSelectedItemText(OVControlWnd* combo);
// An empty path without a field or the operation.
OVFilename GetFilenamePath(OVControlWnd* field);

}  // namespace ovui
