#include "installer/engine/CShellRegistration.h"

#include "shell/associations/OVAssociationContext.h"

namespace ovsetup {

namespace {

ShellRegistrationFunction g_replacement = nullptr;

}  // namespace

void SetShellRegistrationForTesting(ShellRegistrationFunction function) {
  g_replacement = function;
}

void RegisterProductShellIntegration() {
  if (g_replacement != nullptr) {
    g_replacement();
    return;
  }
  // The context's end does the work: the built-in script and the shell's notice.
  OVAssociationContext context{OVString()};
  context.SetPendingFlags();
}

}  // namespace ovsetup
