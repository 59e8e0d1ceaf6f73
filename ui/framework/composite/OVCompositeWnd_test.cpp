// The composite window's child list: control ids, adding and finding children, removal
// with dependents, focus and capture, the teardown, moving children and host timers.

#include "ui/framework/composite/OVCompositeWnd.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ui/framework/windows/OVBasicWnd.h"
#include "ui/framework/windows/OVWindowManager.h"
#include "ui/framework/windows/OVWindowTestSupport.h"

namespace {

using ovuitest::HostWnd;
using ovuitest::PlainWindow;
using ovuitest::TestWnd;

// Records the names of deleted windows in order.
class DeletionLog : public OVWndDestroyListener {
 public:
  // The name is copied when watching starts, so the destruction callback needs the pointer merely
  // as a key and does not read a window that is going away.
  void Watch(TestWnd* window) {
    names_[window] = window->name;
    window->AddDestroyListener(this);
  }
  void OnWindowDestroyed(OVWnd* window) override { log.push_back(names_[window]); }
  std::vector<std::wstring> log;

 private:
  std::map<OVWnd*, std::wstring> names_;
};

// The parent is windowless. Children made through Child are owned by it unless the test passes
// false, and then the test itself has to delete them.
class CompositeFixture : public ::testing::Test {
 protected:
  void SetUp() override { parent.Create(nullptr); }
  TestWnd* Child(const wchar_t* name, bool owned = true) {
    TestWnd* child = new TestWnd(name);
    child->CreateChildOf(&parent, owned);
    deletions.Watch(child);
    return child;
  }
  TestWnd parent;
  DeletionLog deletions;
};

using OVCompositeWndChildren = CompositeFixture;

TEST_F(OVCompositeWndChildren, ControlIdsCountFrom20000PerComposite) {
  EXPECT_EQ(parent.AllocateControlId(), 20000);
  EXPECT_EQ(parent.AllocateControlId(), 20001);
  EXPECT_EQ(parent.AllocateControlId(), 20002);
  TestWnd other;
  EXPECT_EQ(other.AllocateControlId(), 20000);
  // A reserved block is never handed out again; a composite may count inside it.
  EXPECT_EQ(parent.ReserveControlIds(100), 20003);
  EXPECT_EQ(parent.AllocateControlId(), 20103);
  // Setting the counter by hand is how another composite uses the reserved ids; the counter
  // belongs to each composite, so the parent is not affected.
  other.SetNextControlId(20003);
  EXPECT_EQ(other.AllocateControlId(), 20003);

  // A composite with an HWND skips the ids of its child windows.
  PlainWindow top;
  // This child window already holds id 20000, the first id the host would otherwise hand out.
  PlainWindow taken(WS_CHILD, top.Get(), nullptr, L"", 20000);
  HostWnd host(top.Get());
  EXPECT_EQ(host.AllocateControlId(), 20001);
  EXPECT_EQ(host.AllocateControlId(), 20002);
}

TEST_F(OVCompositeWndChildren, AddAndFind) {
  // An empty reference and a null pointer are refused without leaving a record behind, as the
  // count of 0 shows.
  EXPECT_FALSE(parent.AddChild(OVWndRef(), true));
  EXPECT_EQ(parent.AddChildPtr(nullptr, true), nullptr);
  EXPECT_EQ(parent.GetChildCount(), 0);
  TestWnd* a = Child(L"a");
  TestWnd* b = Child(L"b", false);
  EXPECT_EQ(parent.GetChildCount(), 2);
  // The tab index is the position at which the child was added, counted from 0.
  EXPECT_EQ(parent.GetChildRecord(1)->tabIndex, 1);
  EXPECT_FALSE(parent.GetChildRecord(1)->owned);
  EXPECT_EQ(parent.IndexOfChild(OVWndRef(b)), 1);
  EXPECT_EQ(parent.IndexOfChild(OVWndRef()), -1);
  EXPECT_EQ(parent.GetChildRef(5).Get(), nullptr);

  // A reference whose window died finds the first record whose window died.
  OVWndRef dead(a);
  delete a;
  EXPECT_EQ(parent.IndexOfChild(dead), 0);
  EXPECT_TRUE(parent.RemoveChild(&dead));
  EXPECT_EQ(parent.GetChildCount(), 1);
  // The parent does not own b, so nobody else deletes it.
  delete b;
}

TEST_F(OVCompositeWndChildren, RemovalTakesCaptionsFirstEvenWhenTheyComeFirst) {
  // The children stand as caption, note, master, other. Removing the master at index 2 takes out
  // two records in front of it, which moves it to index 0; an index remembered from before would
  // then point past the end of the list.
  TestWnd* caption = Child(L"caption");
  TestWnd* captionNote = Child(L"note");
  TestWnd* master = Child(L"master");
  TestWnd* other = Child(L"other");
  parent.AddDependent(OVWndRef(master), OVWndRef(caption), kOVDependentAbove);
  parent.AddDependent(OVWndRef(caption), OVWndRef(captionNote), kOVDependentLeft);

  EXPECT_FALSE(parent.RemoveChildAt(-1));
  EXPECT_FALSE(parent.RemoveChildAt(parent.GetChildCount()));
  OVWndRef masterRef(master);
  EXPECT_TRUE(parent.RemoveChildRef(masterRef));
  // The dependents go depth first: the note hangs on the caption, so it goes before the caption,
  // and the caption before the master.
  EXPECT_EQ(deletions.log, (std::vector<std::wstring>{L"note", L"caption", L"master"}));
  ASSERT_EQ(parent.GetChildCount(), 1);
  EXPECT_EQ(parent.GetChildRef(0).Get(), other);
  // The reference notices the deletion, and a second removal through it finds nothing even though
  // another child is still in the list.
  EXPECT_FALSE(masterRef.IsSet());
  EXPECT_FALSE(parent.GetDependent(masterRef, 0).IsSet());
  EXPECT_FALSE(parent.RemoveChildRef(masterRef));
}

TEST_F(OVCompositeWndChildren, RemovalEndsCaptureFocusAndTimers) {
  TestWnd* captured = Child(L"captured");
  TestWnd* focused = Child(L"focused");
  parent.SetCaptureChild(captured);
  EXPECT_TRUE(parent.captured);
  parent.SetFocusChild(focused);
  EXPECT_EQ(parent.GetFocusChild(false), focused);
  EXPECT_EQ(focused->setFocusEvents, 1);
  // Both children use their own timer id 1. The parent gives them separate host timers, 6000 for
  // the first and 6001 for the second.
  parent.SetChildTimer(captured, 1, 100);
  parent.SetChildTimer(focused, 1, 100);

  EXPECT_TRUE(parent.RemoveChildRef(OVWndRef(captured)));
  EXPECT_EQ(parent.GetCaptureChild(), nullptr);
  // Losing the captured child also releases the parent's own capture, once; otherwise the mouse
  // would stay captured for a window that is gone.
  EXPECT_EQ(parent.releaseCaptureCalls, 1);
  EXPECT_EQ(parent.GetHostTimerCount(), 1);
  // Only the removed child's host timer is killed; the one at 6001 keeps running until its own
  // child goes.
  EXPECT_EQ(parent.killedTimers, (std::vector<UINT_PTR>{6000}));

  EXPECT_TRUE(parent.RemoveChildRef(OVWndRef(focused)));
  EXPECT_EQ(parent.GetFocusChild(true), nullptr);
  EXPECT_EQ(parent.GetHostTimerCount(), 0);
}

TEST_F(OVCompositeWndChildren, TeardownKeepsLinksOnlyWithoutChildren) {
  // Neither window is added as a child, which lets the test look at the links apart from the child
  // list.
  TestWnd loose;
  TestWnd caption;
  parent.AddDependent(OVWndRef(&loose), OVWndRef(&caption), kOVDependentAbove);
  parent.KillAllTimers();
  EXPECT_TRUE(parent.GetDependent(OVWndRef(&loose), 0).IsSet());

  TestWnd* owned = Child(L"owned");
  TestWnd* notOwned = Child(L"kept", false);
  parent.SetChildTimer(owned, 4, 10);
  // The call does more than end timers: it empties the child list, destroys the owned children and
  // drops the dependent links, even links between windows that were never children.
  parent.KillAllTimers();
  EXPECT_EQ(parent.GetChildCount(), 0);
  EXPECT_FALSE(parent.GetDependent(OVWndRef(&loose), 0).IsSet());
  EXPECT_EQ(deletions.log, (std::vector<std::wstring>{L"owned"}));
  // A child that is not owned leaves the list untouched, so the test deletes it at the end.
  EXPECT_EQ(notOwned->destroyCalls, 0);
  EXPECT_EQ(parent.GetHostTimerCount(), 0);
  EXPECT_EQ(parent.killedTimers, (std::vector<UINT_PTR>{6000}));
  delete notOwned;
}

TEST_F(OVCompositeWndChildren, TeardownOfAChildDestroysItsOwnChildren) {
  TestWnd* inner = Child(L"inner");
  TestWnd* grandchild = new TestWnd(L"grandchild");
  // The grandchild belongs to the inner window and not to the parent, so its end has to come from
  // the inner window's own teardown.
  grandchild->CreateChildOf(inner, true);
  deletions.Watch(grandchild);
  EXPECT_TRUE(parent.RemoveChildRef(OVWndRef(inner)));
  // The grandchild goes first, while the window that contains it still exists.
  EXPECT_EQ(deletions.log, (std::vector<std::wstring>{L"grandchild", L"inner"}));
}

TEST_F(OVCompositeWndChildren, MoveChildKeepsTheWindowButDestroysItsOwnedCaption) {
  TestWnd other;
  other.Create(nullptr);
  TestWnd* master = Child(L"master");
  TestWnd* caption = Child(L"caption");
  parent.AddDependent(OVWndRef(master), OVWndRef(caption), kOVDependentLeftInColumn);

  // A window that is not among the children is refused, and nothing moves.
  EXPECT_FALSE(parent.MoveChild(OVWndRef(&other), &other));
  // The link belongs to the old parent and does not move along. The caption is owned there and is
  // destroyed with it, so a caption wanted in the new parent must be made again.
  EXPECT_TRUE(parent.MoveChild(OVWndRef(master), &other));
  EXPECT_EQ(deletions.log, (std::vector<std::wstring>{L"caption"}));
  EXPECT_EQ(parent.GetChildCount(), 0);
  ASSERT_EQ(other.GetChildCount(), 1);
  EXPECT_EQ(other.GetChildRef(0).Get(), master);
  // Ownership moves with the record. The new parent now destroys the master, and the old one has
  // no claim left.
  EXPECT_TRUE(other.GetChildRecord(0)->owned);
  EXPECT_EQ(master->GetParent().Get(), &other);
  EXPECT_EQ(master->destroyCalls, 0);
}

TEST_F(OVCompositeWndChildren, ForeignWindowChildIsDestroyedThroughItsWrapper) {
  // An owned child that is a wrapped foreign window: its window goes, and the wrapper
  // goes with the record's reference that owns it.
  PlainWindow removed;
  ASSERT_TRUE(parent.AddChild(OVWndRef(removed.Get(), false), true));
  EXPECT_TRUE(parent.RemoveChildAt(0));
  EXPECT_FALSE(::IsWindow(removed.Get()));
  PlainWindow tornDown;
  // The same kind of child goes through the second way out, the teardown, which has to destroy the
  // foreign window just as a single removal does.
  ASSERT_TRUE(parent.AddChild(OVWndRef(tornDown.Get(), false), true));
  parent.KillAllTimers();
  EXPECT_FALSE(::IsWindow(tornDown.Get()));
}

TEST_F(OVCompositeWndChildren, HostTimersAllotIdsFrom6000) {
  TestWnd* a = Child(L"a");
  TestWnd* b = Child(L"b");
  parent.SetChildTimer(a, 1, 100);
  parent.SetChildTimer(b, 1, 200);
  // Equal child ids do not collide, because an entry is found by the pair of child and id.
  EXPECT_EQ(parent.timers.at(6000), 100u);
  EXPECT_EQ(parent.timers.at(6001), 200u);
  // The same child and id re-arms its host timer.
  parent.SetChildTimer(a, 1, 50);
  EXPECT_EQ(parent.GetHostTimerCount(), 2);
  EXPECT_EQ(parent.timers.at(6000), 50u);

  // The host id 6001 is translated back, so the child sees its own id 1.
  parent.OnTimer(6001);
  EXPECT_EQ(b->childTimersSeen, (std::vector<UINT_PTR>{1}));
  // The flag is set while a timer is being dispatched and has to be cleared again afterwards.
  EXPECT_EQ(parent.GetWindowFlags() & OVCoreWnd::kFlagDispatchingTimer, 0u);
  // A host id that no entry holds stops.
  parent.timers[6500] = 10;
  parent.OnTimer(6500);
  EXPECT_EQ(parent.timers.count(6500), 0u);

  // Child a never set an id 2, so there is nothing to kill and its timer 1 goes on.
  EXPECT_FALSE(parent.KillChildTimer(a, 2));
  EXPECT_TRUE(parent.KillChildTimer(a, 1));
  EXPECT_EQ(parent.timers.count(6000), 0u);

  // 1000 ids per composite: the 1000th is 6999, the 1001st is not set.
  for (UINT_PTR id = 0; id < 999; ++id) parent.SetChildTimer(a, 100 + id, 10);
  EXPECT_EQ(parent.GetHostTimerCount(), 1000);
  EXPECT_EQ(parent.timers.count(6999), 1u);
  int calls = parent.setTimerCalls;
  parent.SetChildTimer(a, 5000, 10);
  EXPECT_EQ(parent.GetHostTimerCount(), 1000);
  // The unchanged call count shows that the refused timer was not even requested from the window.
  EXPECT_EQ(parent.setTimerCalls, calls);
}

TEST_F(OVCompositeWndChildren, ContainsWindowLooksIntoCompositeChildren) {
  TestWnd* inner = Child(L"inner");
  TestWnd* deep = new TestWnd(L"deep");
  deep->CreateChildOf(inner, true);
  TestWnd stranger;
  // A composite counts as containing itself. Beyond that the search goes down through the
  // children, so a grandchild is found without being in the parent's own list.
  EXPECT_TRUE(parent.ContainsWindow(OVWndRef(&parent)));
  EXPECT_TRUE(parent.ContainsWindow(OVWndRef(inner)));
  EXPECT_TRUE(parent.ContainsWindow(OVWndRef(deep)));
  EXPECT_FALSE(parent.ContainsWindow(OVWndRef(&stranger)));
  EXPECT_FALSE(parent.ContainsWindow(OVWndRef()));
}

}  // namespace
