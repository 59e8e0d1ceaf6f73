// The font description kept in a settings node.

#include "system/settings/OVSettings.h"
#include "ui/framework/fonts/OVFontSpec.h"

bool OVFontSpec::Load(bool fallBackToDefaults, const OVString& nodePath) {
  height = 0;
  weight = 400;
  italic = false;
  strikeOut = false;
  faceName.Empty();
  OVSettings node(nodePath.GetText(), 0);
  OVString text;
  node.GetString(text, ovui::FontValueName().GetText());
  bool read = !text.IsEmpty() && FromXMLPH(text);
  if (!read && fallBackToDefaults) LoadDefaults();
  return read;
}

void OVFontSpec::Save(const OVString& nodePath) {
  OVSettings node(nodePath.GetText(), 0);
  OVString text;
  node.SetString(ovui::FontValueName().GetText(), ToXMLPH(text));
  // Values of the earlier stored forms; nothing reads them any more.
  node.DeleteValue(L"Font");
  node.DeleteValue(L"Font Version");
  node.DeleteValue(L"Font Height");
}
