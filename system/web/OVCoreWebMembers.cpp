// Members of OVString that reach the clipboard and WinINet's cookies: declared in core,
// defined here because the core never calls into the system layer.

#include "core/OVString.h"
#include "system/web/OVClipboard.h"
#include "system/web/OVWeb.h"

bool OVString::FromClipboard() { return GetClipboardText(*this, nullptr); }

bool OVString::ToClipboard() const { return SetClipboardText(*this, nullptr, false); }

bool OVString::FromInternetCookie(const OVString& url) { return GetInternetCookie(url, *this); }

bool OVString::ToInternetCookie(const OVString& url, const OVString& name) const {
  return SetInternetCookie(url, name, *this, 365);
}
