// The notice member of OVString (declared in core/OVString.h): the text in a message box.

#include "core/OVString.h"
#include "system/dialogs/OVMessageBox.h"
#include "system/modules/OVBridges.h"

bool OVString::ShowAsInformation() const {
  ShowMessageBox(text_, GetLocalizedString(L"Information"));
  return true;
}
