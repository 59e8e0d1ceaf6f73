#pragma once
// OVEventWnd: the composite window that code outside a window can bind handlers to (a
// dialog binding a member function to a button's click, a window binding one to a
// Win32 message). Every framework window with an HWND and every windowless control
// derives from it. It answers the kind test as OVCompositeWnd does: no class answers
// "OVEventWnd".
//
// A binding joins an event code (fired by a control with FireEvent) or a Win32 message
// (seen by the window procedure before its own handling, PreHandleMessage) to up to
// three member functions of a target object: a plain one, one that receives the event
// record, and one that receives wParam and lParam and answers the message result. The
// first that is set runs. Bindings run in the order they were made; they cannot be
// removed one by one and live as long as the window. An event code binding whose target
// window is not created (state 2) is skipped; message bindings are not checked.
//
// Threading: the UI thread; nothing is locked.

#include <windows.h>

#include "core/OVArray.h"
#include "ui/framework/composite/OVCompositeWnd.h"

// The event a binding receives: built on the stack by FireEvent and PreHandleMessage.
struct OVWndEvent {
  static constexpr int kCode = 0;     // an event code fired by a control
  static constexpr int kMessage = 1;  // a Win32 message before the window procedure

  OVWnd* sender = nullptr;  // the window running its handlers
  int kind = kCode;
  bool flag = false;   // FireEvent's second argument (false for messages)
  int code = 0;        // 0 for messages
  int value = 0;       // FireEvent's third argument (0 for messages)
  UINT message = 0;    // the message values; all 0 for event codes
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  int handled = 0;     // bindings that ran
  LRESULT result = 0;  // the message result
};

// One binding. The array of OVEventWnd owns its records.
class OVEventBinding {
 public:
  virtual ~OVEventBinding() = default;

  // Runs the first callback that is set, in the order plain, with event, with values;
  // the last one's answer becomes event->result. Nothing without a callback.
  virtual void Run(OVWndEvent* event) = 0;

  int kind = OVWndEvent::kCode;
  UINT message = 0;          // message bindings
  int code = 0;              // event code bindings
  OVWnd* target = nullptr;   // not owned; the window itself for message bindings
};

// A binding to member functions of a window class T.
template <typename T>
class OVMemberBinding final : public OVEventBinding {
 public:
  using Plain = void (T::*)();
  using WithEvent = void (T::*)(OVWndEvent*);
  using WithValues = LRESULT (T::*)(WPARAM, LPARAM);

  OVMemberBinding(T* object, Plain plain, WithEvent withEvent, WithValues withValues)
      : object_(object), plain_(plain), withEvent_(withEvent), withValues_(withValues) {}

  void Run(OVWndEvent* event) override {
    if (plain_ != nullptr) {
      (object_->*plain_)();
    } else if (withEvent_ != nullptr) {
      (object_->*withEvent_)(event);
    } else if (withValues_ != nullptr) {
      event->result = (object_->*withValues_)(event->wParam, event->lParam);
    }
  }

 private:
  T* object_;
  Plain plain_;
  WithEvent withEvent_;
  WithValues withValues_;
};

class OVEventWnd : public OVCompositeWnd {
 public:
  // Deletes every binding.
  ~OVEventWnd() override;

  // ---- Operations appended to the primary interface ----
  // Runs the bindings of code. Nothing when there are none.
  virtual void FireEvent(int code, bool flag, int value);
  // Runs the bindings of message; true when at least one ran, and then *result holds
  // the event's result. False at once (leaving *result) without bindings.
  virtual bool PreHandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // The loop over the bindings: stops when this window is deleted or loses its window
  // during a callback; bindings added by a callback run in the same pass.
  virtual void RunEventHandlers(OVWndEvent* event);

  // ---- Bindings ----
  // Binds event code to member functions of target (a window; checked to be created
  // when the event fires). Any of the three may be null.
  template <typename T>
  void BindCommand(T* target, int code, void (T::*plain)(), void (T::*withEvent)(OVWndEvent*),
                   LRESULT (T::*withValues)(WPARAM, LPARAM)) {
    AddBinding(new OVMemberBinding<T>(target, plain, withEvent, withValues), OVWndEvent::kCode, 0, code,
               target);
  }
  template <typename T>
  void BindCommand(T* target, int code, void (T::*plain)()) {
    BindCommand<T>(target, code, plain, nullptr, nullptr);
  }
  template <typename T>
  void BindCommand(T* target, int code, void (T::*withEvent)(OVWndEvent*)) {
    BindCommand<T>(target, code, nullptr, withEvent, nullptr);
  }
  // Binds message to member functions of this window (of class T). Message 0 binds
  // nothing.
  template <typename T>
  void BindMessage(UINT message, void (T::*plain)(), void (T::*withEvent)(OVWndEvent*),
                   LRESULT (T::*withValues)(WPARAM, LPARAM)) {
    if (message == 0) return;
    T* self = static_cast<T*>(this);
    AddBinding(new OVMemberBinding<T>(self, plain, withEvent, withValues), OVWndEvent::kMessage, message, 0,
               self);
  }
  template <typename T>
  void BindMessage(UINT message, LRESULT (T::*withValues)(WPARAM, LPARAM)) {
    BindMessage<T>(message, nullptr, nullptr, withValues);
  }
  // Appends a binding made elsewhere (the array owns it). Message bindings with
  // message 0 are deleted unbound.
  void AddBinding(OVEventBinding* binding, int kind, UINT message, int code, OVWnd* target);
  // Deletes every binding.
  void RemoveAllHandlers();
  int GetBindingCount() const { return bindings_.GetCount(); }

 protected:
  OVEventWnd() = default;

 private:
  OVObjArray<OVEventBinding> bindings_;
};
