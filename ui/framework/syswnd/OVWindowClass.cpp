// Window class registration.

#include "ui/framework/syswnd/OVWindowClass.h"

#include "system/diagnostics/OVTraceScope.h"
#include "system/process/OVApplication.h"
#include "ui/framework/dispatch/OVMessageWnd.h"

OVString RegisterWindowClass(const wchar_t* className, UINT classStyle, HCURSOR cursor, HBRUSH background,
                             HICON icon, WNDPROC procedure) {
  if (className == nullptr || className[0] == 0) return OVString();
  WNDCLASSW windowClass{};
  windowClass.style = classStyle;
  windowClass.lpfnWndProc = procedure != nullptr ? procedure : ::DefWindowProcW;
  windowClass.hInstance = ovui::GetFrameworkInstance();
  windowClass.hIcon = icon;
  windowClass.hCursor = cursor != nullptr ? cursor : LoadArrowCursor();
  windowClass.hbrBackground = background;
  windowClass.lpszClassName = className;

  bool registered = false;
  if (OVApplication* application = OVApplication::GetCurrent()) {
    registered = application->RegisterWindowClass(windowClass);
  } else {
    WNDCLASSW existing;
    registered = ::GetClassInfoW(windowClass.hInstance, className, &existing) != FALSE ||
                 ::RegisterClassW(&windowClass) != 0;
  }
  if (registered) return OVString(className);
  // A name that is not registered must not come back: creating windows of another
  // class (a caller would otherwise make plain "STATIC" windows) hides the failure.
  DWORD error = ::GetLastError();
  TraceLog(1, OVString(L"RegisterWindowClass"), L"Registering the window class \"%s\" failed (error %u)",
           className, static_cast<unsigned>(error));
  return OVString();
}
