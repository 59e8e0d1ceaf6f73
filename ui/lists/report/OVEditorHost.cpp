// The in-place editor operations the control layer connects.

#include "ui/lists/report/OVEditorHost.h"

namespace ovlists {

namespace {

// A local static is built on first use, so the hooks can be set or read from other static
// initialisers too.
OVEditorHostHooks& Hooks() {
  static OVEditorHostHooks hooks;
  return hooks;
}

}  // namespace

void SetEditorHostHooks(const OVEditorHostHooks& hooks) { Hooks() = hooks; }

const OVEditorHostHooks& GetEditorHostHooks() { return Hooks(); }

OVWnd* CreateLineEditor(const OVWndRef& parent, const OVString& text, OVEditorHostCallback* callback) {
  // Each operation is checked by itself, so a partly filled set of hooks works.
  return Hooks().createLineEditor != nullptr ? Hooks().createLineEditor(parent, text, callback) : nullptr;
}

void ShowEditor(OVWnd* host, const RECT& rect, bool focus) {
  if (host != nullptr && Hooks().showEditor != nullptr) Hooks().showEditor(host, rect, focus);
}

OVString GetEditorText(OVWnd* host) {
  if (host == nullptr || Hooks().getEditorText == nullptr) return OVString();
  return Hooks().getEditorText(host);
}

int GetEditorEndReason(OVWnd* host) {
  // A caller cannot tell a missing host or hook from an end without a key: both give 0.
  return host != nullptr && Hooks().getEditorEndReason != nullptr ? Hooks().getEditorEndReason(host) : 0;
}

}  // namespace ovlists
