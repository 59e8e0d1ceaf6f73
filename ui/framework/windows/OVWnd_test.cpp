// The window object model: the kind test across the class tree, destroy listeners,
// host and offsets of windowless trees, and coordinate conversions.

#include "ui/framework/windows/OVWnd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "system/threads/OVEventHandle.h"
#include "ui/framework/windows/OVBasicWnd.h"
#include "ui/framework/windows/OVWindowManager.h"
#include "ui/framework/windows/OVWindowTestSupport.h"
#include "ui/framework/windows/OVWndRef.h"

namespace {

using ovuitest::PlainWindow;
using ovuitest::TestWnd;

// A class of the tree that adds its own name to the kind test, as the classes of the
// later layers do.
template <typename Base>
class NamedWnd : public Base {
 public:
  // Each level keeps the first name and passes the remaining arguments to its base, so nested
  // wrappers take their names from the outermost inwards: NamedWnd<NamedWnd<TestWnd>> built with
  // "OVButtonBase", "OVControlWnd" answers to the first name itself and its base to the second.
  // Only the pointer is kept, so a name must outlive the window; the literals used here do.
  template <typename... Args>
  explicit NamedWnd(const char* name, Args... args) : Base(args...), name_(name) {}
  const char* GetClassName() const override { return name_; }
  // The own name is compared first, then the question goes up one base at a time until a class
  // accepts it or the chain ends. The comparison is exact, case included.
  bool IsKindOf(const char* className) const override {
    return std::strcmp(className, name_) == 0 || Base::IsKindOf(className);
  }

 private:
  const char* name_;
};

// The abstract operations filled with nothing, so that the bare classes can be made.
template <typename Base>
class FilledWnd : public Base {
 public:
  // The kind test reads none of these results, so zero, false and empty rectangles are enough.
  DWORD GetThreadId() override { return 0; }
  DWORD GetProcessId() override { return 0; }
  bool Enable(bool) override { return false; }
  bool IsEnabled(bool) override { return false; }
  bool Show(int) override { return false; }
  bool IsVisible(bool) override { return false; }
  bool SetWindowPos(const RECT&, UINT, const OVWndRef&) override { return false; }
  RECT GetWindowRect() override { return RECT{}; }
  RECT GetClientRect() override { return RECT{}; }
  RECT GetRectInParent() override { return RECT{}; }
  void Invalidate(bool, const RECT*, bool) override {}
  bool ContainsWindow(const OVWndRef&) override { return false; }
  bool HasCapture() override { return false; }
  void SetCapture() override {}
  void ReleaseCapture() override {}
  void SetFocus() override {}
  bool HasFocus(bool) override { return false; }
  bool SetTimer(UINT_PTR, UINT) override { return false; }
  bool KillTimer(UINT_PTR) override { return false; }
  bool CanTakeFocus() override { return false; }
};

TEST(OVWndKind, ClassNamesAndTheirChainsAcrossTheTree) {
  FilledWnd<OVCoreWnd> core;
  FilledWnd<OVLayoutWnd> layout;
  TestWnd composite;
  OVBasicWnd basic(nullptr);
  NamedWnd<TestWnd> control("OVControlWnd");
  NamedWnd<NamedWnd<TestWnd>> buttonBase("OVButtonBase", "OVControlWnd");
  NamedWnd<NamedWnd<NamedWnd<TestWnd>>> button("OVButton", "OVButtonBase", "OVControlWnd");
  // The constructor deduces its argument types, so the cast makes the pack carry an HWND instead
  // of a std::nullptr_t.
  NamedWnd<OVBasicWnd> message("OVMessageWnd", static_cast<HWND>(nullptr));

  struct Case {
    const char* name;
    OVWnd* window;
    const char* className;
    std::vector<const char*> accepts;
    // Near misses belong here as well as unrelated classes: "ovcorewnd" and "OVCore" hold the
    // match to the whole name in its exact case.
    std::vector<const char*> rejects;
  } cases[] = {
      {"core", &core, "OVCoreWnd", {"OVCoreWnd", "OVWnd"}, {"OVLayoutWnd", "ovcorewnd", "OVCore", ""}},
      {"layout", &layout, "OVLayoutWnd", {"OVLayoutWnd", "OVCoreWnd", "OVWnd"}, {"OVCompositeWnd"}},
      // The bound-handler class adds no name: it answers as the composite.
      {"event window", &composite, "OVCompositeWnd", {"OVCompositeWnd", "OVLayoutWnd", "OVCoreWnd", "OVWnd"},
       {"OVEventWnd", "OVControlWnd", "OVBasicWnd"}},
      {"HWND wrapper", &basic, "OVBasicWnd", {"OVBasicWnd", "OVCompositeWnd", "OVLayoutWnd", "OVCoreWnd", "OVWnd"},
       {"OVEventWnd", "OVControlWnd", "OVMessageWnd"}},
      {"windowless control", &control, "OVControlWnd", {"OVControlWnd", "OVCompositeWnd", "OVWnd"},
       {"OVBasicWnd", "OVEventWnd"}},
      {"button base", &buttonBase, "OVButtonBase", {"OVButtonBase", "OVControlWnd", "OVCompositeWnd"}, {"OVButton"}},
      {"button", &button, "OVButton", {"OVButton", "OVButtonBase", "OVControlWnd", "OVCompositeWnd", "OVWnd"},
       {"OVCheckbox", "OVEventWnd"}},
      {"message window", &message, "OVMessageWnd", {"OVMessageWnd", "OVBasicWnd", "OVCompositeWnd"},
       {"OVSystemWnd", "OVControlWnd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(c.window->GetClassName(), c.className);
    for (const char* name : c.accepts) EXPECT_TRUE(c.window->IsKindOf(name)) << name;
    for (const char* name : c.rejects) EXPECT_FALSE(c.window->IsKindOf(name)) << name;
    // The cast and the kind test must agree on every row, including the core and layout windows,
    // where both have to say no.
    EXPECT_EQ(c.window->AsComposite() != nullptr, c.window->IsKindOf("OVCompositeWnd"));
  }
}

TEST(OVWndKind, LifecycleStates) {
  TestWnd window;
  EXPECT_EQ(window.GetState(), kOVWndConstructed);
  EXPECT_FALSE(window.IsCreated());
  window.Create(nullptr);
  EXPECT_TRUE(window.IsCreated());
  // The flag decides whether a window still being destroyed already counts as destroyed: with true
  // it does, with false only the final state counts.
  window.SetStateForTest(kOVWndDestroying);
  EXPECT_FALSE(window.IsDestroyed(false));
  EXPECT_TRUE(window.IsDestroyed(true));
  window.SetStateForTest(kOVWndDestroyed);
  EXPECT_TRUE(window.IsDestroyed(false));
  window.SetStateForTest(kOVWndAttachedForeign);
  EXPECT_TRUE(window.IsAttachedForeign());
  EXPECT_TRUE(window.IsCurrentProcess());
  // Wrapping a null HWND attaches nothing, so the wrapper stays in its initial state.
  OVBasicWnd noWindow(nullptr);
  EXPECT_EQ(noWindow.GetState(), kOVWndConstructed);
}

class RecordingListener : public OVWndDestroyListener {
 public:
  RecordingListener(std::vector<std::string>* log, const char* name) : log_(log), name_(name) {}
  // Logs the name once per call and leaves the window pointer alone, so the log shows both the
  // order and the number of notifications.
  void OnWindowDestroyed(OVWnd*) override { log_->push_back(name_); }

 private:
  std::vector<std::string>* log_;
  const char* name_;
};

TEST(OVWndDestroyListeners, ToldInTheOrderAddedOncePerRegistration) {
  std::vector<std::string> log;
  RecordingListener a(&log, "a");
  RecordingListener b(&log, "b");
  TestWnd* window = new TestWnd();
  window->AddDestroyListener(&a);
  window->AddDestroyListener(&b);
  // Adding a listener again makes a second entry instead of being ignored, so the list is now a,
  // b, a, b.
  window->AddDestroyListener(&a);
  window->AddDestroyListener(&b);
  // Removal takes the first occurrence only.
  window->RemoveDestroyListener(&a);
  // The first removal left b, a, b; this one leaves b, b, so b is told twice and a not at all.
  window->RemoveDestroyListener(&a);
  window->DeleteInstance(1);
  EXPECT_EQ(log, (std::vector<std::string>{"b", "b"}));
}

TEST(OVWndDestroyListeners, DeletionNeverWaitsForTheManagersLock) {
  TestWnd* plain = new TestWnd();
  TestWnd* watched = new TestWnd();
  // The tracking reference is what gives this window a listener to tell on deletion; the plain
  // window gets none.
  OVWndRef tracked(watched);
  // Another thread holds the general lock while a third deletes both windows: a window
  // without listeners never asks for the lock, and one with listeners tells them
  // without it.
  OVEventHandle held(true);
  OVEventHandle release(true);
  OVEventHandle deleted(true);
  std::thread holder([&] {
    OVLock lock(OVWindowManager::GetLock());
    held.Signal();
    ::WaitForSingleObject(release.Get(), INFINITE);
  });
  // The deleter may start only once the lock is known to be taken, otherwise the deletions could
  // finish before there is anything to wait for.
  ASSERT_EQ(::WaitForSingleObject(held.Get(), 10000), WAIT_OBJECT_0);
  std::thread deleter([&] {
    delete plain;
    delete watched;
    deleted.Signal();
  });
  // A deletion that waited for the lock would time out here, since the holder lets go only after
  // the release signal below. The check is an EXPECT so that a failure still reaches that signal
  // and both joins; leaving with a joinable std::thread would end the process.
  EXPECT_EQ(::WaitForSingleObject(deleted.Get(), 5000), WAIT_OBJECT_0);
  release.Signal();
  holder.join();
  deleter.join();
  // Deleting the window clears the reference's target but not its kind, so an emptied tracked
  // reference can still be told from one that never tracked.
  EXPECT_FALSE(tracked.IsSet());
  EXPECT_EQ(tracked.GetKind(), OVWndRef::kTracked);
}

TEST(OVWndGeometry, WindowlessTreeFindsItsHostAndOffsets) {
  PlainWindow top;
  ASSERT_NE(top.Get(), nullptr);
  ::SetWindowPos(top.Get(), nullptr, 100, 50, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
  OVWndRef host(top.Get(), false);
  TestWnd a(L"a");
  TestWnd b(L"b");
  TestWnd c(L"c");
  a.Create(host.Get());
  b.Create(&a);
  c.Create(&b);
  // Each rectangle is in the coordinates of the window's parent, so positions in the host come
  // from adding up the origins along the chain.
  a.rect = RECT{10, 20, 210, 120};
  b.rect = RECT{5, 6, 105, 56};
  c.rect = RECT{1, 2, 31, 22};

  EXPECT_EQ(c.GetHost(false).GetHwnd(), top.Get());
  EXPECT_EQ(c.GetHost(true).GetHwnd(), top.Get());
  // A window with its own HWND is its own host.
  EXPECT_EQ(host.Get()->GetHost(true).GetHwnd(), top.Get());
  // The offset sums the ancestors below the host and leaves out c's own origin: 10 + 5 = 15 and 20
  // + 6 = 26.
  EXPECT_EQ(c.GetOffsetInHost(), OVPoint(15, 26));
  // Here c's rectangle is shifted by that offset: left 15 + 1 = 16, top 26 + 2 = 28, right 15 + 31
  // = 46.
  RECT inHost = c.GetRectInHost();
  EXPECT_EQ(inHost.left, 16);
  EXPECT_EQ(inHost.top, 28);
  EXPECT_EQ(inHost.right, 46);
  // The host's position on the screen comes on top: 100 + 16 = 116 and 50 + 28 = 78.
  EXPECT_EQ(c.GetScreenOrigin(), OVPoint(116, 78));

  OVPoint point(3, 4);
  // Adds the screen origin in place: 3 + 116 = 119 and 4 + 78 = 82. The call back must restore the
  // point exactly.
  c.ClientToScreen(point);
  EXPECT_EQ(point, OVPoint(119, 82));
  c.ScreenToClient(point);
  EXPECT_EQ(point, OVPoint(3, 4));
  // Only c's own origin (1, 2) counts for this step, whatever lies further up.
  c.ClientToParent(point);
  EXPECT_EQ(point, OVPoint(4, 6));
  c.ParentToClient(point);
  EXPECT_EQ(point, OVPoint(3, 4));
  RECT rect{0, 0, 10, 10};
  c.ClientToScreenRect(rect);
  EXPECT_EQ(rect.left, 116);
  EXPECT_EQ(rect.bottom, 88);

  // A tree without any window that has an HWND has no host.
  TestWnd loose;
  TestWnd leaf;
  leaf.Create(&loose);
  EXPECT_FALSE(leaf.GetHost(false).IsSet());
  EXPECT_EQ(leaf.GetOffsetInHost(), OVPoint(0, 0));

  // Showing needs visibility and a client area.
  EXPECT_TRUE(c.IsShowing());
  // Left equals right, so the width is zero although the height is 25; the window is still marked
  // visible, and the empty area alone stops it from showing.
  c.rect = RECT{5, 5, 5, 30};
  EXPECT_FALSE(c.IsShowing());
}

TEST(OVWndGeometry, HitTestsInOwnAndParentCoordinates) {
  TestWnd parent;
  TestWnd child;
  parent.Create(nullptr);
  child.Create(&parent);
  child.rect = RECT{10, 10, 30, 20};
  EXPECT_TRUE(child.HitTestInParent(10, 10, true));
  // The left and top edges belong to the window, the right and bottom ones do not: x = 10 hits, x
  // = 30 misses.
  EXPECT_FALSE(child.HitTestInParent(30, 10, true));
  // Own coordinates start at the child's corner, so (0, 0) here is (10, 10) in the parent.
  EXPECT_TRUE(child.HitTest(0, 0, false));
  child.visible = false;
  // The last argument asks for visibility too; with false a hidden window is still hit by its
  // rectangle.
  EXPECT_FALSE(child.HitTest(0, 0, true));
  EXPECT_TRUE(child.HitTest(0, 0, false));
}

TEST(OVWndGeometry, SystemWindowReferences) {
  EXPECT_EQ(OVWnd::GetDesktop().GetHwnd(), ::GetDesktopWindow());
  // With no capture on this thread both sides are null, so the reference has to carry a null HWND
  // through.
  EXPECT_EQ(OVWnd::GetCaptureWindow().GetHwnd(), ::GetCapture());
  EXPECT_EQ(OVWnd::GetForeground().GetHwnd(), ::GetForegroundWindow());
}

}  // namespace
