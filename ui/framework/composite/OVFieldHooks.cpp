// The entry-field operations the control layer connects.

#include "ui/framework/composite/OVFieldHooks.h"

namespace ovui {

namespace {

// The table is built on first use with null entries, so it can be read before anything was
// connected, whatever the order in which other static objects are set up.
OVFieldHooks& FieldHooks() {
  static OVFieldHooks hooks;
  return hooks;
}

}  // namespace

// The whole table is replaced. An operation left null in the new table is disconnected even if it
// was connected before.
void SetFieldHooks(const OVFieldHooks& hooks) { FieldHooks() = hooks; }

const OVFieldHooks& GetFieldHooks() { return FieldHooks(); }

void SetEditPassword(OVControlWnd* edit, bool password) {
  if (edit != nullptr && FieldHooks().setEditPassword != nullptr) FieldHooks().setEditPassword(edit, password);
}

void AddComboItem(OVControlWnd* combo, const OVString& text, const OVString& value) {
  if (combo != nullptr && FieldHooks().addComboItem != nullptr) FieldHooks().addComboItem(combo, text, value);
}

// The checks run from left to right, so the hook is called only with a combo box and a connected
// operation.
bool SelectComboText(OVControlWnd* combo, const OVString& value) {
  return combo != nullptr && FieldHooks().selectComboText != nullptr && FieldHooks().selectComboText(combo, value);
}

OVString GetComboSelectedItemText(OVControlWnd* combo) {
  if (combo == nullptr || FieldHooks().getComboSelectedItemText == nullptr) return OVString();
  return FieldHooks().getComboSelectedItemText(combo);
}

OVFilename GetFilenamePath(OVControlWnd* field) {
  if (field == nullptr || FieldHooks().getFilenamePath == nullptr) return OVFilename();
  return FieldHooks().getFilenamePath(field);
}

}  // namespace ovui
