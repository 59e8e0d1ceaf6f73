// The windowless control base: its kind and the questions of the composite's routing.

#include "ui/framework/windowless/OVControlWnd.h"

#include <cstring>

const char* OVControlWnd::GetClassName() const { return "OVControlWnd"; }

bool OVControlWnd::IsKindOf(const char* className) const {
  return (className != nullptr && std::strcmp(className, "OVControlWnd") == 0) ||
         OVEventWnd::IsKindOf(className);
}

bool OVControlWnd::AcceptsDoubleClick() { return true; }
