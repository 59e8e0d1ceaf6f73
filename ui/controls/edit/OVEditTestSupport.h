#pragma once
// Helpers of the edit field's tests: a windowless host with a measurer of fixed metrics
// (7 px characters, 15 px lines) into which fields are added, their events heard by a
// listener.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "ui/controls/OVControlsTestSupport.h"
#include "ui/controls/edit/OVEditCtrl.h"

namespace ovedittest {

// Records the codes of the events it hears, in order.
class Listener : public ovuitest::TestWnd {
 public:
  void OnEvent(OVWndEvent* event) { events.push_back(event->code); }
  int Count(int code) const {
    int count = 0;
    for (int event : events) count += event == code;
    return count;
  }
  std::vector<int> events;
};

// Hears a control's events and takes it out of its host at the first event of one code,
// as an owner may; -1 marks where the control went.
class RemovingListener : public Listener {
 public:
  void OnEvent(OVWndEvent* event) {
    Listener::OnEvent(event);
    if (event->code != removeAt || control == nullptr) return;
    OVWnd* gone = control;
    control = nullptr;
    host->RemoveChildRef(OVWndRef(gone));
    events.push_back(-1);
  }
  OVCompositeWnd* host = nullptr;
  OVWnd* control = nullptr;
  int removeAt = 0;
};

class EditFixture : public ::testing::Test {
 protected:
  // The event codes the listener hears from each field added.
  explicit EditFixture(std::initializer_list<int> heard = {20, 21, 22, 23, 1000, 1001, 1002}) : heard_(heard) {}

  void SetUp() override {
    host.Create(nullptr);
    host.rect = RECT{0, 0, 600, 400};
    listener.Create(nullptr);
  }
  void TearDown() override { host.KillAllTimers(); }

  // A field at rect, its options set by configure before creation.
  template <typename T = OVEditCtrl>
  T* Add(const RECT& rect, void (*configure)(T*) = nullptr) {
    auto* edit = new T();
    if (configure != nullptr) configure(edit);
    edit->Create(OVWndRef(&host), 100);
    host.AddChild(OVWndRef(edit), true);
    edit->SetWindowPos(rect, 0, OVWndRef());
    for (int code : heard_) edit->BindCommand(&listener, code, &Listener::OnEvent);
    return edit;
  }
  // A field holding text, laid out, editing with the caret at the end; no event heard yet.
  OVEditCtrl* Editing(const wchar_t* text, bool multiLine, const RECT& rect = RECT{0, 0, 300, 25}) {
    OVEditCtrl* edit = multiLine ? Add(rect, +[](OVEditCtrl* e) { e->multiLine = true; }) : Add(rect);
    edit->OVEditCore::SetText(OVString(text), 0, 0);
    host.Relayout(true);
    edit->Activate(nullptr, 0);
    edit->caret = edit->anchor = edit->EndPosition();
    listener.events.clear();
    return edit;
  }
  // The line a position lies on.
  static int LineOf(OVEditCtrl* edit, const OVEditPosition& position) {
    int x = 0;
    int line = -1;
    edit->CaretX(position, &x, &line);
    return line;
  }
  // The characters of the laid-out cells (end cells as '|', line breaks as '/').
  static std::wstring Cells(OVEditCtrl* edit) {
    std::wstring out;
    for (int i = 0; i < edit->layout.GetCellCount(); ++i) {
      wchar_t c = edit->layout.GetCell(i).ch;
      out += c == 0 ? L'|' : c == L'\n' ? L'/' : c;
    }
    return out;
  }

  ovuitest::ScopedFakeMeasurer measurer;
  ovctrltest::HostWnd host;
  Listener listener;

 private:
  std::vector<int> heard_;
};

}  // namespace ovedittest
