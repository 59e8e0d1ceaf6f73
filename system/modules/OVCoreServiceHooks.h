#pragma once
// Connects the core library's service hooks to the tools module.
//
// Core sits below the system layer and cannot call it, yet some of its operations belong
// to the tools module's services: the default cipher key (a value of the settings
// service), the string array's sort by the text service's comparison modes,
// case-insensitive search of a text inside a text (the text service), and the names,
// date order, date parsing and translated words of the date texts (the locale service and
// the translator), and the core's log lines (the log service). Core therefore exposes
// hooks with built-in fallbacks. The module
// loader connects them here once the process's tools module has been initialised and
// disconnects them before it is uninitialised, so that no core call ever reaches a
// module that is gone; between the two, each hook still falls back by itself when the
// service it needs is missing.
//
// Threading: called by the module loader under its lock. The hooks themselves are
// atomic pointers in core, read from any thread.

namespace ovsystem {

// Installs every core hook over the tools module's services.
void ConnectCoreServiceHooks();
// Restores every core hook to its built-in fallback.
void DisconnectCoreServiceHooks();

}  // namespace ovsystem
