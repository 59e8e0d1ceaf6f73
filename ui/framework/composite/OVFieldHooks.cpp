// The entry-field operations the control layer connects.

#include "ui/framework/composite/OVFieldHooks.h"

namespace ovui {

namespace {

OVFieldHooks& Hooks() {
  static OVFieldHooks hooks;
  return hooks;
}

}  // namespace

void SetFieldHooks(const OVFieldHooks& hooks) { Hooks() = hooks; }

const OVFieldHooks& GetFieldHooks() { return Hooks(); }

void SetEditPassword(OVControlWnd* edit, bool password) {
  if (edit != nullptr && Hooks().setEditPassword != nullptr) Hooks().setEditPassword(edit, password);
}

void AddComboItem(OVControlWnd* combo, const OVString& text, const OVString& value) {
  if (combo != nullptr && Hooks().addComboItem != nullptr) Hooks().addComboItem(combo, text, value);
}

bool SelectComboText(OVControlWnd* combo, const OVString& value) {
  return combo != nullptr && Hooks().selectComboText != nullptr && Hooks().selectComboText(combo, value);
}

OVString GetComboSelectedItemText(OVControlWnd* combo) {
  if (combo == nullptr || Hooks().getComboSelectedItemText == nullptr) return OVString();
  return Hooks().getComboSelectedItemText(combo);
}

OVFilename GetFilenamePath(OVControlWnd* field) {
  if (field == nullptr || Hooks().getFilenamePath == nullptr) return OVFilename();
  return Hooks().getFilenamePath(field);
}

}  // namespace ovui
