// Bound event handlers: event codes fired by a control run the bindings in the order
// they were made, skip targets that are not created, and stop when a callback destroys
// the window.

#include "ui/framework/windows/OVEventWnd.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/framework/windows/OVWindowTestSupport.h"

namespace {

using ovuitest::TestWnd;

// A dialog-like window that binds its members to a button's events.
class Receiver : public TestWnd {
 public:
  void Clicked() { log += "plain "; }
  void ClickedWithEvent(OVWndEvent* event) {
    log += "event(" + std::to_string(event->code) + "," + std::to_string(event->flag) + "," +
           std::to_string(event->value) + "," + std::to_string(event->handled) + ") ";
    if (onEvent) onEvent();
  }
  LRESULT ClickedWithValues(WPARAM, LPARAM) { return log += "values ", 5; }
  std::string log;
  std::function<void()> onEvent;
};

TEST(OVEventWnd, FireEvent_RunsMatchingBindingsInOrderForCreatedTargets) {
  TestWnd button;
  button.Create(nullptr);
  Receiver dialog;  // not created yet
  button.BindCommand<Receiver>(&dialog, 70, &Receiver::Clicked);
  button.BindCommand<Receiver>(&dialog, 70, &Receiver::ClickedWithEvent);
  button.BindCommand<Receiver>(&dialog, 70, nullptr, nullptr, &Receiver::ClickedWithValues);
  button.BindCommand<Receiver>(&dialog, 72, &Receiver::Clicked);
  // Plain wins over the others in one binding.
  button.BindCommand<Receiver>(&dialog, 70, &Receiver::Clicked, &Receiver::ClickedWithEvent, nullptr);

  button.FireEvent(70, true, 9);
  EXPECT_EQ(dialog.log, "");
  dialog.Create(nullptr);
  button.FireEvent(70, true, 9);
  EXPECT_EQ(dialog.log, "plain event(70,1,9,2) values plain ");
  dialog.log.clear();
  button.FireEvent(71, false, 0);
  EXPECT_EQ(dialog.log, "");
  EXPECT_EQ(button.GetBindingCount(), 5);
  button.RemoveAllHandlers();
  button.FireEvent(70, true, 9);
  EXPECT_EQ(dialog.log, "");
}

TEST(OVEventWnd, BindingsAddedByACallbackRunInTheSamePass) {
  TestWnd button;
  button.Create(nullptr);
  Receiver dialog;
  dialog.Create(nullptr);
  bool added = false;
  dialog.onEvent = [&] {
    if (added) return;
    added = true;
    button.BindCommand<Receiver>(&dialog, 70, &Receiver::Clicked);
  };
  button.BindCommand<Receiver>(&dialog, 70, &Receiver::ClickedWithEvent);
  button.FireEvent(70, false, 0);
  EXPECT_EQ(dialog.log, "event(70,0,0,1) plain ");
}

TEST(OVEventWnd, CallbackThatDestroysTheWindowEndsTheLoop) {
  TestWnd button;
  button.Create(nullptr);
  Receiver dialog;
  dialog.Create(nullptr);
  dialog.onEvent = [&] { button.Destroy(); };
  button.BindCommand<Receiver>(&dialog, 70, &Receiver::ClickedWithEvent);
  button.BindCommand<Receiver>(&dialog, 70, &Receiver::Clicked);
  button.FireEvent(70, false, 0);
  EXPECT_EQ(dialog.log, "event(70,0,0,1) ");
}

}  // namespace
