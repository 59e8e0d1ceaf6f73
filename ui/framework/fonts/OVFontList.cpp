// Releasing font entries.

#include "ui/framework/fonts/OVFontList.h"

// Builds entries that point to arrays and releases entries, nested ones included, by their flags.
OVFontEntry OVFontEntry::Array(OVFontArray* entries, bool owned) {
  return OVFontEntry{entries, kOVArrayFormFlag | (owned ? kOVOwnedFlag : 0u)};
}

void OVFontEntry::Release() {
  void* held = pointer;
  uint32_t heldFlags = flags;
  // Cleared before anything is freed, so a second Release finds null and does nothing.
  pointer = nullptr;
  flags = 0;
  if (held == nullptr || (heldFlags & kOVOwnedFlag) == 0) return;
  if ((heldFlags & kOVArrayFormFlag) != 0) {
    auto* entries = static_cast<OVFontArray*>(held);
    for (int i = 0; i < entries->GetCount(); ++i) (*entries)[i].Release();
    delete entries;
  } else {
    static_cast<OVFont*>(held)->Destroy(1);
  }
}
