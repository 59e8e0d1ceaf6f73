#include "installer/engine/CShellRegistration.h"

namespace ovsetup {

namespace {

ShellRegistrationFunction g_replacement = nullptr;

}  // namespace

void SetShellRegistrationForTesting(ShellRegistrationFunction function) { g_replacement = function; }

void RegisterProductShellIntegration() {
  if (g_replacement != nullptr) {
    g_replacement();
    return;
  }
}

}  // namespace ovsetup
