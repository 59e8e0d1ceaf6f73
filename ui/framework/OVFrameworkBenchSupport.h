#pragma once
// What the framework's benchmark programs share.

#include "core/OVString.h"
#include "system/modules/OVModuleLoader.h"
#include "testing/OVTestSupport.h"

namespace ovuitest {

// The built modules become the module folder, once per process.
inline void UseBuiltModules() {
  static const bool done = [] {
    SetInstallationModuleFolder(OVString(ovtest::ModuleFolder().c_str()));
    return true;
  }();
  (void)done;
}

}  // namespace ovuitest
