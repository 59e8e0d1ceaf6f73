#pragma once
// OVEventWnd: the composite window that code outside a window can bind handlers to (a
// dialog binding a member function to a button's click, a window binding one to a
// Win32 message). Every framework window with an HWND and every windowless control
// derives from it. It answers the kind test as OVCompositeWnd does: no class answers
// "OVEventWnd".
//
// Threading: the UI thread.

#include "ui/framework/composite/OVCompositeWnd.h"

class OVEventWnd : public OVCompositeWnd {
 protected:
  OVEventWnd() = default;
};
