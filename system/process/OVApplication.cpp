#include "system/process/OVApplication.h"

namespace {

OVApplication* g_current = nullptr;

}  // namespace

OVApplication::OVApplication(HINSTANCE instance) : instance_(instance) { g_current = this; }

OVApplication::~OVApplication() {
  if (g_current == this) g_current = nullptr;
}

HINSTANCE OVApplication::GetInstanceHandle() {
  return g_current != nullptr ? g_current->instance_ : nullptr;
}

OVApplication* OVApplication::GetCurrent() { return g_current; }
