#pragma once
// The in-place editor the lists put over a cell (the editing layer of the report
// control, the option list, the list dialog) as this layer sees it: a window of the
// control layer above (OVUniversalEdit) made and driven through a few operations that
// the control layer connects (SetEditorHostHooks, from ovui::ConnectControls). Until
// they are connected no editor can be made, and a list simply does not edit.
//
// The host tells its owner what the user does through OVEditorHostCallback: the codes
// are OVEditorNotify's. After Commit (and FocusLost) the owner reads the text and the end
// reason (kEndedByEscape, kEndedByEnter, 0 otherwise).
//
// Threading: connected once at start-up, before the first window; used on the UI thread.

#include <windows.h>

#include "core/OVString.h"
#include "ui/framework/windows/OVWndRef.h"

class OVWnd;

// What an editor host reports (first value of a notification; the second is a virtual
// key for Key, else 0).
struct OVEditorNotify {
  enum Code : int {
    Key = 0,            // a navigation key the owner should handle
    Commit = 1,         // Enter or Escape in the editor (see the end reason)
    FocusLost = 2,      // the focus went to a window outside the host
    Changed = 3,        // the editor's text changed
    ChoiceChanged = 4,  // a combo box's drop-down selection changed
  };
};

// How editing ended (the host's end reason).
constexpr int kOVEditorEndedByEscape = 1;
constexpr int kOVEditorEndedByEnter = 2;

// The receiver of a host's notifications, set by its owner.
class OVEditorHostCallback {
 public:
  // The answer goes back to the host (for Key: whether the key was taken).
  virtual bool OnEditHostNotify(OVWnd* host, int code, int value) = 0;

 protected:
  ~OVEditorHostCallback() = default;
};

namespace ovlists {

struct OVEditorHostHooks {
  // A new host window holding a single-line edit field (Enter kept for the field),
  // created in parent but not added to its children, the text its value (selected)
  // and callback its receiver. Null when it cannot be made; the caller owns the host
  // (the parent's child list, owned, once added).
  OVWnd* (*createLineEditor)(const OVWndRef& parent, const OVString& text, OVEditorHostCallback* callback) = nullptr;
  // Moves the host to rect (the parent's client coordinates), shows it without
  // activation and, with focus, gives its field the focus.
  void (*showEditor)(OVWnd* host, const RECT& rect, bool focus) = nullptr;
  // The host's value text.
  OVString (*getEditorText)(OVWnd* host) = nullptr;
  // The host's end reason (kOVEditorEndedBy*, or 0).
  int (*getEditorEndReason)(OVWnd* host) = nullptr;
};

// Connects the operations (a copy is kept); empty hooks disconnect them.
void SetEditorHostHooks(const OVEditorHostHooks& hooks);
const OVEditorHostHooks& GetEditorHostHooks();

// The operations: null / nothing / an empty text / 0 without a host or the operation.
OVWnd* CreateLineEditor(const OVWndRef& parent, const OVString& text, OVEditorHostCallback* callback);
void ShowEditor(OVWnd* host, const RECT& rect, bool focus);
OVString GetEditorText(OVWnd* host);
int GetEditorEndReason(OVWnd* host);

}  // namespace ovlists
