#pragma once
// The product's built-in shell registration as the install engine runs it: an
// association context for no extension, ended with both of its pending flags set, so
// that its end runs the built-in registry script (the product's ProgIDs, its own types,
// Default Programs) and tells the shell that associations changed.
//
// Threading: the UI thread.

namespace ovsetup {

void RegisterProductShellIntegration();

// Tests only: what RegisterProductShellIntegration runs instead (null restores it), so
// that an engine test does not claim file types for every program of the machine.
using ShellRegistrationFunction = void (*)();
void SetShellRegistrationForTesting(ShellRegistrationFunction function);

}  // namespace ovsetup
