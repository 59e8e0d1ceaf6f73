// Loading and saving the property-exchange objects.

#include "ui/framework/core/OVPropertyExchange.h"

namespace {

// Every load or save runs the derived Exchange once on a property set local to the call: loading
// parses first, saving writes afterwards.
const wchar_t kRootName[] = L"XMLPH";

}  // namespace

bool OVPropertyExchange::FromXMLPH(const OVString& text) {
  if (text.IsEmpty()) return false;
  OVPropertySet set;
  // Comes before Exchange, so a refused text returns before a field is touched.
  if (!set.FromXML(text, OVString(kRootName), version_)) return false;
  Exchange(true, set);
  return true;
}

OVString& OVPropertyExchange::ToXMLPH(OVString& text) {
  OVPropertySet set;
  Exchange(false, set);
  text = set.ToXML(OVString(kRootName), false, version_);
  return text;
}

void OVPropertyExchange::LoadFromItems(OVXMLDoc& doc) {
  OVPropertySet set;
  set.ReadItems(doc);
  Exchange(true, set);
}

void OVPropertyExchange::SaveToItems(OVXMLDoc& doc) {
  OVPropertySet set;
  Exchange(false, set);
  set.WriteItems(doc);
}
