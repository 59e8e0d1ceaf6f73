#include "system/programs/OVRegistrationCall.h"

#include <objbase.h>
#include <objidl.h>

#include <atomic>

#include "core/OVBoundary.h"
#include "core/OVCriticalSection.h"
#include "core/OVHandle.h"

namespace ovsystem {
namespace {

// What the worker exits with when a fault ended it.
constexpr DWORD kFaultExitCode = 0xC0000005;
constexpr DWORD kNoApartment = 0xFFFFFFFF;

struct RegistrationCall {
  ServerEntry entry = nullptr;
  DWORD apartmentModel = kNoApartment;  // COINIT_... for the worker, or kNoApartment
  HRESULT result = E_FAIL;
  bool returned = false;  // the export returned (or threw a C++ exception)
};

// The worker of the running call (0: none), and the filter that was installed before.
std::atomic<DWORD> g_workerId{0};
std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> g_previousFilter{nullptr};
std::atomic<bool> g_workerEnding{false};

LONG WINAPI RegistrationFaultFilter(EXCEPTION_POINTERS* exception) {
  if (GetCurrentThreadId() != g_workerId.load()) {
    const LPTOP_LEVEL_EXCEPTION_FILTER previous = g_previousFilter.load();
    return previous != nullptr ? previous(exception) : EXCEPTION_CONTINUE_SEARCH;
  }
  // Ending the thread runs every library's thread-detach code, the faulty one's too; a
  // second fault in there ends the thread without it.
  if (g_workerEnding.exchange(true)) TerminateThread(GetCurrentThread(), kFaultExitCode);
  ExitThread(kFaultExitCode);
}

// The COINIT_ model of the calling thread's apartment, or kNoApartment when it has none.
DWORD CallersApartmentModel() {
  IComThreadingInfo* info = nullptr;
  if (FAILED(CoGetObjectContext(IID_IComThreadingInfo, reinterpret_cast<void**>(&info))) || info == nullptr) {
    return kNoApartment;
  }
  APTTYPE type = APTTYPE_MTA;
  const bool known = SUCCEEDED(info->GetCurrentApartmentType(&type));
  info->Release();
  if (!known) return kNoApartment;
  return type == APTTYPE_STA || type == APTTYPE_MAINSTA ? COINIT_APARTMENTTHREADED : COINIT_MULTITHREADED;
}

DWORD WINAPI RegistrationThreadProcedure(void* parameter) {
  return ovcore::RunAtBoundary("CallRegistrationEntry", [parameter]() -> DWORD {
    auto* call = static_cast<RegistrationCall*>(parameter);
    const bool initialised =
        call->apartmentModel != kNoApartment && SUCCEEDED(CoInitializeEx(nullptr, call->apartmentModel));
    try {
      call->result = call->entry();
    } catch (...) {
      call->result = E_UNEXPECTED;
    }
    call->returned = true;
    if (initialised) CoUninitialize();
    return 0;
  });
}

// Waits for thread to end, meanwhile handling the messages sent to this thread's
// windows: only those, so nothing posted is taken out of the caller's queue.
void WaitHandlingSentMessages(HANDLE thread) {
  for (;;) {
    const DWORD result = MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE);
    if (result == WAIT_OBJECT_0) return;
    if (result != WAIT_OBJECT_0 + 1) break;
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  // The call's record lives on this thread's stack: never go on while the worker runs.
  WaitForSingleObject(thread, INFINITE);
}

}  // namespace

RegistrationOutcome CallRegistrationEntry(ServerEntry entry) {
  if (entry == nullptr) return RegistrationOutcome::kFailed;
  static OVCriticalSection oneAtATime;
  OVLock lock(&oneAtATime);
  if (g_workerId.load() != 0) return RegistrationOutcome::kFailed;

  RegistrationCall call;
  call.entry = entry;
  call.apartmentModel = CallersApartmentModel();
  DWORD workerId = 0;
  OVKernelHandle worker(CreateThread(nullptr, 0, RegistrationThreadProcedure, &call, CREATE_SUSPENDED, &workerId));
  if (!worker.IsValid()) return RegistrationOutcome::kFailed;
  g_workerEnding.store(false);
  g_workerId.store(workerId);
  g_previousFilter.store(SetUnhandledExceptionFilter(RegistrationFaultFilter));
  ResumeThread(worker.Get());
  WaitHandlingSentMessages(worker.Get());

  const LPTOP_LEVEL_EXCEPTION_FILTER previous = g_previousFilter.load();
  const LPTOP_LEVEL_EXCEPTION_FILTER current = SetUnhandledExceptionFilter(previous);
  // Someone installed a filter of their own meanwhile: theirs stays.
  if (current != RegistrationFaultFilter) SetUnhandledExceptionFilter(current);
  g_workerId.store(0);
  if (!call.returned) return RegistrationOutcome::kFaulted;
  return SUCCEEDED(call.result) ? RegistrationOutcome::kSucceeded : RegistrationOutcome::kFailed;
}

}  // namespace ovsystem
