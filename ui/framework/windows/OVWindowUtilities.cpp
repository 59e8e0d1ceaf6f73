// Free helpers over Win32 windows and window references.

#include "ui/framework/windows/OVWindowUtilities.h"

#include "ui/framework/windows/OVWnd.h"
#include "ui/framework/windows/OVWndRef.h"

namespace {

// Parent chains longer than this can only be cycles made by mistake.
constexpr int kMaxParentDepth = 1024;

}  // namespace

OVString GetHwndClassName(HWND hwnd) {
  if (hwnd == nullptr || !::IsWindow(hwnd)) return OVString();
  wchar_t name[257];
  int length = ::GetClassNameW(hwnd, name, 257);
  return length > 0 ? OVString(name, length) : OVString();
}

bool IsSameOrDescendant(const OVWndRef& window, const OVWndRef& ancestor) {
  if (!ancestor.IsSet()) return false;
  OVWndRef current = window;
  for (int depth = 0; current.IsSet() && depth < kMaxParentDepth; ++depth) {
    if (IsSameWindow(current, ancestor)) return true;
    OVWndRef parent = current.Get()->GetParent();
    current = parent;
  }
  return false;
}
