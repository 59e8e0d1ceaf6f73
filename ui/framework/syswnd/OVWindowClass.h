#pragma once
// Registration of the framework's Win32 window classes ("Orvane Popup Class", "Orvane
// Tooltip Class", ...). A class is registered once per module instance, through the
// current application's class registry when there is an application (which
// unregisters it at exit), else directly.
//
// Threading: any thread; Windows serialises the registration itself.

#include <windows.h>

#include "core/OVString.h"

// Registers className with the class style, cursor (the arrow when null), background
// brush, icon and window procedure (DefWindowProcW when null) for the framework's
// instance (ovui::GetFrameworkInstance). A class already registered there counts as
// registered. The class name on success; on failure an empty text, and the failure is
// logged with its error code.
OVString RegisterWindowClass(const wchar_t* className, UINT classStyle, HCURSOR cursor, HBRUSH background,
                             HICON icon, WNDPROC procedure);
