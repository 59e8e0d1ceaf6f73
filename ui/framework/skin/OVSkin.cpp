// The skin service as the framework uses it.

#include "ui/framework/skin/OVSkin.h"

#include "system/modules/OVBridges.h"

namespace ovui {

OVSkinService* EnsureSkinService() {
  OVSkinService* service = GetSkinService(false);
  if (service != nullptr) return service;
  service = GetSkinService(true);
  if (service == nullptr) return nullptr;
  service->Load();
  service->SetMode(0);
  return service;
}

OVSkinElement* GetSkinElement(const wchar_t* section, const wchar_t* name, bool create) {
  OVSkinService* service = GetSkinService(false);
  if (service == nullptr) return nullptr;
  OVSkinElement* element = service->GetElement(section, name, create);
  return element != nullptr && element->IsValid() ? element : nullptr;
}

}  // namespace ovui
