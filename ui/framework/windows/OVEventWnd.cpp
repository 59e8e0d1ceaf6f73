// Bound event handlers: the binding table, firing event codes and the message step.

#include "ui/framework/windows/OVEventWnd.h"

OVEventWnd::~OVEventWnd() { bindings_.RemoveAll(true); }

void OVEventWnd::AddBinding(OVEventBinding* binding, int kind, UINT message, int code, OVWnd* target) {
  if (binding == nullptr) return;
  if (kind == OVWndEvent::kMessage && message == 0) {
    delete binding;
    return;
  }
  binding->kind = kind;
  // The field that does not apply to the kind holds 0, so it never matches an event of
  // the other kind by accident.
  binding->message = kind == OVWndEvent::kMessage ? message : 0;
  binding->code = kind == OVWndEvent::kCode ? code : 0;
  binding->target = target;
  bindings_.Add(binding);
}

void OVEventWnd::RemoveAllHandlers() { bindings_.RemoveAll(true); }

void OVEventWnd::FireEvent(int code, bool flag, int value) {
  if (bindings_.IsEmpty()) return;
  OVWndEvent event;
  event.sender = this;
  event.kind = OVWndEvent::kCode;
  event.flag = flag;
  event.code = code;
  event.value = value;
  RunEventHandlers(&event);
}

bool OVEventWnd::PreHandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (bindings_.IsEmpty()) return false;
  OVWndEvent event;
  event.sender = this;
  event.kind = OVWndEvent::kMessage;
  event.message = message;
  event.wParam = wParam;
  event.lParam = lParam;
  RunEventHandlers(&event);
  if (result != nullptr) *result = event.result;
  return event.handled > 0;
}

void OVEventWnd::RunEventHandlers(OVWndEvent* event) {
  OVWndDestroyWatch watch(this);
  // Keeps the host's object known for the loop: a callback that deletes it empties the
  // reference instead of leaving it dangling.
  OVWndRef host = GetHost(false);
  for (int i = 0; !watch.IsDestroyed() && IsWindow() && i < bindings_.GetCount(); ++i) {
    OVEventBinding* binding = bindings_[i];
    // A binding answers only events of its own kind: a code binding for code 0 never
    // runs for a message, whose event carries code 0.
    if (binding->kind != event->kind) continue;
    bool matches = binding->kind == OVWndEvent::kCode ? binding->code == event->code
                                                       : binding->message == event->message;
    if (!matches) continue;
    if (event->kind == OVWndEvent::kCode && binding->target != nullptr && !binding->target->IsCreated()) {
      continue;
    }
    ++event->handled;
    binding->Run(event);
  }
}
