#pragma once
// Start-up and exit of the process-wide objects of the core and system layers. The
// outside modules must be unloaded after every object that may still call into them,
// and before the program's global application object goes; this unit fixes that order.
//
// Start-up, in this order: the string manager, the standard library's error
// categories, the module loader (its destructor, which unloads the modules, registered
// with the exit handlers), the exit handler of the process-information record, the exit
// handler of the file-type table, the singleton lock (initialised, its exit handler
// registered). Exit runs the handlers in reverse: the lock is deleted, the
// file-type table emptied (when it was made), the process-information record destroyed
// (when it was made) while the modules are still loaded, then the modules unloaded. The
// string manager is never destroyed, so strings stay usable to the end.
//
// Holders made on first use later (the help library, the plug-in probe's library)
// register their clean-up when they are made, so it runs before all of these.
//
// A program calls StartCoreGlobals from a global initialiser placed right after its
// global application object in the same source file (the order of initialisers across
// files is not defined): the application object is then made first and destroyed last.
// Both carry the priority kCoreGlobalsInitPriority, so that they come before every
// other initialiser of the program and its libraries (the window framework's objects
// among them, which would start the globals otherwise); a program without an
// application object starts them the same way:
//
//   [[gnu::init_priority(ovsystem::kCoreGlobalsInitPriority)]] CMyApp g_application;
//   [[gnu::init_priority(ovsystem::kCoreGlobalsInitPriority)]] ovsystem::CoreGlobalsStart g_coreGlobals;
//
// Threading: start-up and exit run on the thread that runs the C run time's
// initialisers and exit handlers; nothing else may run then.

#include "core/OVCriticalSection.h"

namespace ovsystem {

// The initialiser priority of a program's application object and CoreGlobalsStart
// (GCC's init_priority: lower runs earlier; up to 100 is the compiler's own).
constexpr int kCoreGlobalsInitPriority = 200;

// Runs the start-up once; later calls do nothing.
void StartCoreGlobals();

// A global of this type in a program's entry file starts the core globals (above).
struct CoreGlobalsStart {
  CoreGlobalsStart() { StartCoreGlobals(); }
};
bool AreCoreGlobalsStarted();

// Tests follow the exit through this observer: it is told each step's name ("shell
// namespace lock", "file-type table", "process information") just before the step runs.
using ExitObserver = void (*)(const wchar_t* step);
void SetCoreGlobalsExitObserverForTesting(ExitObserver observer);

}  // namespace ovsystem

// The process-wide critical section under which the window framework creates the
// singletons it makes on first use (the window manager, the shell desktop):
// initialised by the start-up (which this runs when needed), deleted at exit, after
// which nothing may take it. The process-information record and the file-type table
// keep creation locks of their own, which are never deleted, so that the exit can
// still destroy them after this one is gone.
OVCriticalSection& OVSingletonLock();
