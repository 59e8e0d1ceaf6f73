// The skin service as the framework uses it.

#include "ui/framework/skin/OVSkin.h"

#include "system/modules/OVBridges.h"

namespace ovui {

namespace {

// Routes skin lookups to the override when one is set, else to the tools module's service. Only
// EnsureSkinService may load that module; the other lookups fall back to null or the default
// value.
OVSkinService* g_override = nullptr;

}  // namespace

OVSkinService* GetLoadedSkinService() { return g_override != nullptr ? g_override : GetSkinService(false); }

int GetSkinValue(const wchar_t* section, const wchar_t* name, int defaultValue, int kind, int flags) {
  OVSkinService* service = GetLoadedSkinService();
  return service != nullptr ? service->GetValue(section, name, defaultValue, kind, flags) : defaultValue;
}

OVSkinService* SetSkinServiceOverride(OVSkinService* service) {
  OVSkinService* previous = g_override;
  g_override = service;
  return previous;
}

OVSkinService* EnsureSkinService() {
  OVSkinService* service = GetLoadedSkinService();
  if (service != nullptr) return service;
  service = GetSkinService(true);
  if (service == nullptr) return nullptr;
  // Reached only when no service was available before, so an override or an already loaded service
  // is returned without Load or SetMode being called on it.
  service->Load();
  service->SetMode(0);
  return service;
}

OVSkinElement* GetSkinElement(const wchar_t* section, const wchar_t* name, bool create) {
  OVSkinService* service = GetLoadedSkinService();
  if (service == nullptr) return nullptr;
  OVSkinElement* element = service->GetElement(section, name, create);
  // Callers need only a null check, because an invalid element is turned into null here.
  return element != nullptr && element->IsValid() ? element : nullptr;
}

}  // namespace ovui
