#pragma once
// Calls a COM library's registration export (DllRegisterServer or DllUnregisterServer)
// so that a fault inside the library cannot end this program: the export runs on a
// worker thread of its own, and an exception that no handler of the library takes (an
// access violation, an exception its code never catches) ends that worker only. The C++
// run time's catch (...) does not take Windows' structured exceptions, so a plain call
// on the caller's thread would end the whole process.
//
// The worker runs in the same kind of COM apartment as the calling thread (a single-
// threaded one, the multithreaded one, or none), as the library would on that thread.
// While it runs, the calling thread handles the messages other threads send to its
// windows (a library that broadcasts a settings change waits for them), and no others.
//
// While a call runs, a last-chance exception filter is installed process-wide; it acts
// only for the worker and hands every other thread's crash to the filter that was there
// before, which is put back afterwards (unless another filter was installed meanwhile).
//
// Threading: any thread; calls run one at a time. A call made from inside another
// (from a message handled during the wait) is refused.

#include <windows.h>

namespace ovsystem {

using ServerEntry = HRESULT(STDAPICALLTYPE*)();

enum class RegistrationOutcome {
  kSucceeded,  // the export returned a success code (not negative)
  kFailed,     // it returned an error code or threw a C++ exception, or it could not be called
  kFaulted,    // an exception escaped it and ended its worker
};

// Runs entry as described above and waits for it.
RegistrationOutcome CallRegistrationEntry(ServerEntry entry);

}  // namespace ovsystem
