// The report control's input under the virtual display, driven by posted mouse and key
// messages to its host window: clicks with and without Ctrl and Shift, the expand button
// and check boxes, double clicks, the keyboard table, type-ahead, the item menu, the
// wheel, middle-button autoscroll and the focus leaving. Held keys are set in the
// thread's keyboard state, which is what the control reads.

#include "ui/lists/report/OVReportCtrl.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "testing/OVHeldKeys.h"
#include "testing/OVTestStrings.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/skinned/OVDrawWnd.h"
#include "ui/framework/windows/OVWindowTestSupport.h"
#include "ui/lists/autoscroll/OVAutoScrollWnd.h"
#include "ui/lists/model/OVListUpdateBlock.h"
#include "ui/lists/report/OVReportTestSupport.h"
#include "ui/lists/view/OVListViewTestSupport.h"

namespace {

constexpr int kInputReportWidth = 300;
constexpr int kInputReportHeight = 200;

// An item whose memory goes back to a small stack of places when it is released, and
// the next item made takes the place the last one left, as a pool or the heap may do.
class RecycledItem : public OVTextListItem {
 public:
  explicit RecycledItem(OVListModel* owner) : OVTextListItem(owner) {}
  static void* operator new(size_t size) {
    if (size > kPlaceSize || Free().empty()) throw std::bad_alloc();
    void* place = Free().back();
    Free().pop_back();
    return place;
  }
  static void operator delete(void* place) { Free().push_back(place); }

 private:
  static constexpr size_t kPlaceSize = 256;
  static std::vector<void*>& Free() {
    alignas(16) static unsigned char places[16][kPlaceSize];
    static std::vector<void*> free = [] {
      std::vector<void*> all;
      for (auto& place : places) all.push_back(place);
      return all;
    }();
    return free;
  }
};

// A report control that records the item menus it is asked to show.
class MenuReport : public OVReportCtrl {
 public:
  OVListItem* CreateItem(OVListItem* parent) override {
    return recycleItems ? new RecycledItem(this) : OVReportCtrl::CreateItem(parent);
  }
  bool OnItemActivated(OVListItem* item, int x, int y, bool byKeyboard) override {
    activated.push_back(item);
    return OVReportCtrl::OnItemActivated(item, x, y, byKeyboard);
  }
  // Each expansion change as "+text" or "-text".
  bool OnItemExpandChanged(OVListItem* item, int state) override {
    OVString text;
    item->GetText(text, 0);
    expansions.push_back((state != 0 ? L"+" : L"-") + ovtest::Wide(text));
    return OVReportCtrl::OnItemExpandChanged(item, state);
  }
  std::vector<std::wstring> expansions;
  bool recycleItems = false;
  std::vector<OVListItem*> activated;
  struct Menu {
    std::vector<OVListItem*> items;
    POINT point;
  };
  bool ShowContextMenu(OVListItem* const* items, int count, int screenX, int screenY) override {
    menus.push_back({std::vector<OVListItem*>(items, items + count), POINT{screenX, screenY}});
    return true;
  }
  std::vector<Menu> menus;
};

// The owner: the report control's events in order.
class InputEventOwner : public ovuitest::TestWnd {
 public:
  void OnEvent(OVWndEvent* event) { events.push_back(event->code); }
  int Count(int code) const {
    int count = 0;
    for (int seen : events) count += seen == code ? 1 : 0;
    return count;
  }
  std::vector<int> events;
};

// The modifier keys a step of a table holds.
std::vector<int> Modifiers(bool control, bool shift) {
  std::vector<int> keys;
  if (control) keys.push_back(VK_CONTROL);
  if (shift) keys.push_back(VK_SHIFT);
  return keys;
}

class OVReportCtrlInputTest : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    previousImages_ = ovlists::SetSharedImageListOverride(&images_);
    ASSERT_TRUE(host_.CreatePopup(RECT{40, 40, 40 + kInputReportWidth, 40 + kInputReportHeight}));
    owner_.Create(nullptr);
    report_ = new MenuReport();
    ASSERT_TRUE(report_->Create(OVWndRef(&host_), RECT{0, 0, kInputReportWidth, kInputReportHeight}, 77));
    host_.AddChild(OVWndRef(report_), true);
    for (int code : {OVReportCtrl::kSelectionChanged, OVReportCtrl::kItemActivated, OVReportCtrl::kCheckStatesChanged,
                     OVReportCtrl::kEditDone}) {
      report_->BindCommand(&owner_, code, &InputEventOwner::OnEvent);
    }
  }
  void TearDown() override {
    if (OVAutoScrollWnd* open = OVAutoScrollWnd::GetOpen()) open->Destroy();
    host_.Destroy();
    ovuitest::PumpMessages();
    ovlists::SetSharedImageListOverride(previousImages_);
  }

  OVListItem* Add(const wchar_t* text, OVListItem* parent = nullptr) {
    OVListItem* item = report_->InsertItem(OVString(text), parent, kOVInsertLast, -1, 0);
    return item;
  }
  // Items "Item 1" .. "Item n" at the top level, laid out.
  std::vector<OVListItem*> Fill(int count) {
    std::vector<OVListItem*> items;
    {
      OVListUpdateBlock block(report_);
      for (int i = 0; i < count; ++i) items.push_back(Add((L"Item " + std::to_wstring(i + 1)).c_str()));
    }
    report_->UpdateLayout(false);
    return items;
  }
  OVListRowRects Cells(OVListItem* item) {
    OVListRowRects rects;
    item->GetLayoutRects(report_, &rects);
    return rects;
  }
  static POINT Middle(const RECT& rect) { return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }
  // A posted message at a point of the report control (its host's client coordinates).
  void Post(UINT message, POINT point, WPARAM wParam = 0) {
    ::PostMessageW(host_.GetHwnd(), message, wParam, MAKELPARAM(point.x, point.y));
    ovuitest::PumpMessages();
  }
  // Press and release of the left button (a click), the next one more than the guard
  // time after the last.
  void Click(POINT point) {
    ::Sleep(12);
    Post(WM_LBUTTONDOWN, point, MK_LBUTTON);
    Post(WM_LBUTTONUP, point);
  }
  void Key(UINT key) {
    ::PostMessageW(host_.GetHwnd(), WM_KEYDOWN, key, 1);
    ::PostMessageW(host_.GetHwnd(), WM_KEYUP, key, 0xC0000001);
    ovuitest::PumpMessages();
  }
  // The control's key handling as the host routes a focused child's keys.
  bool HandleKey(int key) { return report_->HandleKey(key, false); }
  std::vector<std::wstring> SelectedTexts() {
    std::vector<std::wstring> texts;
    OVTypedArray<OVListItem*> items;
    report_->GetSelectedItems(items);
    for (int i = 0; i < items.GetCount(); ++i) {
      OVString text;
      items[i]->GetText(text, 0);
      texts.push_back(ovtest::Wide(text));
    }
    return texts;
  }

  ovliststest::RecordingImageList images_;
  OVImageListService* previousImages_ = nullptr;
  ovliststest::WhiteReportHost host_;
  InputEventOwner owner_;
  MenuReport* report_ = nullptr;
};

using OVReportCtrlMouse = OVReportCtrlInputTest;
using OVReportCtrlKeys = OVReportCtrlInputTest;
using OVReportCtrlFocus = OVReportCtrlInputTest;

TEST_F(OVReportCtrlMouse, ClicksSelectWithCtrlAndShift) {
  std::vector<OVListItem*> items = Fill(5);
  Click(Middle(Cells(items[1]).text));
  EXPECT_EQ(SelectedTexts(), (std::vector<std::wstring>{L"Item 2"}));
  // (The press may give the control the focus, which selects the first item first.)
  ASSERT_FALSE(owner_.events.empty());
  EXPECT_EQ(owner_.events.back(), OVReportCtrl::kSelectionChanged);
  {
    ovtest::HeldKeys shift({VK_SHIFT});
    Click(Middle(Cells(items[3]).text));
  }
  EXPECT_EQ(SelectedTexts(), (std::vector<std::wstring>{L"Item 2", L"Item 3", L"Item 4"}));
  {
    ovtest::HeldKeys control({VK_CONTROL});
    Click(Middle(Cells(items[2]).text));
  }
  EXPECT_EQ(SelectedTexts(), (std::vector<std::wstring>{L"Item 2", L"Item 4"}));
  Click(Middle(Cells(items[4]).text));
  EXPECT_EQ(SelectedTexts(), (std::vector<std::wstring>{L"Item 5"}));
}

TEST_F(OVReportCtrlMouse, CtrlClickOnTheOnlySelectedItemDeselectsOnlyWhenAsked) {
  std::vector<OVListItem*> items = Fill(3);
  for (bool deselect : {false, true}) {
    SCOPED_TRACE(deselect ? "deselect by click" : "keep");
    report_->SetDeselectByClick(deselect);
    Click(Middle(Cells(items[0]).text));
    ASSERT_EQ(SelectedTexts(), (std::vector<std::wstring>{L"Item 1"}));
    {
      ovtest::HeldKeys control({VK_CONTROL});
      Click(Middle(Cells(items[0]).text));
    }
    EXPECT_EQ(SelectedTexts().empty(), deselect);
    // A click below the last row clears the selection only with the option.
    Click(Middle(Cells(items[1]).text));
    Click(POINT{20, kInputReportHeight - 10});
    EXPECT_EQ(SelectedTexts().empty(), deselect);
  }
}

TEST_F(OVReportCtrlMouse, ClickOnASelectedParentTogglesItsExpansion) {
  OVListItem* parent = Add(L"Parent");
  Add(L"Child", parent);
  report_->UpdateLayout(false);
  Click(Middle(Cells(parent).text));
  // (Selecting may expand it, by the model's option.)
  const bool expanded = parent->HasFlag(kOVItemExpanded);
  Click(Middle(Cells(parent).text));
  EXPECT_EQ(parent->HasFlag(kOVItemExpanded), !expanded);
  EXPECT_EQ(SelectedTexts(), (std::vector<std::wstring>{L"Parent"}));
  // The expand button toggles it on the press.
  ::Sleep(12);
  Post(WM_LBUTTONDOWN, Middle(Cells(parent).expandButton), MK_LBUTTON);
  Post(WM_LBUTTONUP, Middle(Cells(parent).expandButton));
  EXPECT_EQ(parent->HasFlag(kOVItemExpanded), expanded);
}

TEST_F(OVReportCtrlMouse, BranchesASelectionOpenedStayOpenWhileItMovesAmongSiblingsOrIsCtrlClickedAway) {
  // Music (Rock (Song A, Song B)), Other; all collapsed, selecting opens branches and
  // leaving them closes them.
  report_->SetTreeLook(true);
  report_->SetDeselectByClick(true);
  ASSERT_TRUE(report_->ExpandsOnSelect());
  ASSERT_TRUE(report_->CollapsesOnDeselect());
  OVListItem* music = Add(L"Music");
  OVListItem* rock = Add(L"Rock", music);
  OVListItem* songA = Add(L"Song A", rock);
  OVListItem* songB = Add(L"Song B", rock);
  OVListItem* other = Add(L"Other");
  report_->UpdateLayout(false);
  Click(Middle(Cells(music).text));
  Click(Middle(Cells(rock).text));
  Click(Middle(Cells(songA).text));
  ASSERT_EQ(SelectedTexts(), (std::vector<std::wstring>{L"Song A"}));
  ASSERT_EQ(report_->expansions, (std::vector<std::wstring>{L"+Music", L"+Rock"}));

  struct Step {
    const char* name;
    OVListItem* item;
    bool control;
    std::vector<std::wstring> selected;
    std::vector<std::wstring> expansions;
  };
  const Step steps[] = {
      {"to a sibling", songB, false, {L"Song B"}, {}},
      {"back again", songA, false, {L"Song A"}, {}},
      {"Ctrl+click deselects", songA, true, {}, {}},
      {"Ctrl+click selects again", songB, true, {L"Song B"}, {}},
      // Leaving the branch closes what the selection opened, innermost first.
      {"elsewhere", other, false, {L"Other"}, {L"-Rock", L"-Music"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    report_->expansions.clear();
    {
      ovtest::HeldKeys held(Modifiers(step.control, false));
      Click(Middle(Cells(step.item).text));
    }
    EXPECT_EQ(SelectedTexts(), step.selected);
    EXPECT_EQ(report_->expansions, step.expansions);
  }
}

TEST_F(OVReportCtrlMouse, CheckBoxPressTogglesTheCheck) {
  report_->SetCheckList(true);
  std::vector<OVListItem*> items = Fill(2);
  ::Sleep(12);
  Post(WM_LBUTTONDOWN, Middle(Cells(items[1]).checkBox), MK_LBUTTON);
  Post(WM_LBUTTONUP, Middle(Cells(items[1]).checkBox));
  EXPECT_EQ(items[1]->GetCheckBits(), kOVChecked);
  EXPECT_GE(owner_.Count(OVReportCtrl::kCheckStatesChanged), 1);
}

TEST_F(OVReportCtrlMouse, DoubleClickActivatesEvenOnEmptySpace) {
  std::vector<OVListItem*> items = Fill(2);
  Click(Middle(Cells(items[0]).text));
  Post(WM_LBUTTONDBLCLK, Middle(Cells(items[0]).text), MK_LBUTTON);
  Post(WM_LBUTTONUP, Middle(Cells(items[0]).text));
  EXPECT_EQ(owner_.Count(OVReportCtrl::kItemActivated), 1);
  ::Sleep(12);
  Post(WM_LBUTTONDOWN, POINT{20, kInputReportHeight - 10}, MK_LBUTTON);
  Post(WM_LBUTTONUP, POINT{20, kInputReportHeight - 10});
  Post(WM_LBUTTONDBLCLK, POINT{20, kInputReportHeight - 10}, MK_LBUTTON);
  EXPECT_EQ(owner_.Count(OVReportCtrl::kItemActivated), 2);
}

TEST_F(OVReportCtrlKeys, KeyboardTable) {
  std::vector<OVListItem*> items = Fill(30);
  report_->SelectItem(items[0], false, 1, true, 0);
  struct Step {
    const char* name;
    int key;
    bool control;
    bool shift;
    bool result;
    std::vector<std::wstring> selected;
  };
  int count = 0;
  int first = 0;
  int last = 0;
  report_->GetVisibleRange(&count, &first, &last);
  const int page = last - first < 1 ? 1 : last - first;
  // Ctrl+Down left the keyboard cursor on "Item 3".
  const std::wstring afterPage = L"Item " + std::to_wstring(3 + page);
  const Step steps[] = {
      {"Down", VK_DOWN, false, false, true, {L"Item 2"}},
      {"Shift+Down", VK_DOWN, false, true, true, {L"Item 2", L"Item 3"}},
      {"Up", VK_UP, false, false, true, {L"Item 2"}},
      {"Ctrl+Down moves the cursor only", VK_DOWN, true, false, true, {L"Item 2"}},
      {"Page Down", VK_NEXT, false, false, true, {afterPage}},
      {"End", VK_END, false, false, true, {L"Item 30"}},
      {"Down on the last item", VK_DOWN, false, false, true, {L"Item 30"}},
      {"Home", VK_HOME, false, false, true, {L"Item 1"}},
      {"Tab is not the control's", VK_TAB, false, false, false, {L"Item 1"}},
      {"Enter", VK_RETURN, false, false, true, {L"Item 1"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ovtest::HeldKeys held(Modifiers(step.control, step.shift));
    EXPECT_EQ(HandleKey(step.key), step.result);
    EXPECT_EQ(SelectedTexts(), step.selected);
  }
  EXPECT_EQ(owner_.Count(OVReportCtrl::kItemActivated), 1);
  EXPECT_EQ(report_->GetVerticalScrollPos() == 0 || report_->IsSmoothScrolling(), true);
}

TEST_F(OVReportCtrlKeys, DownWithNothingSelectedPassesOverAHeadingAtTheTop) {
  std::vector<OVListItem*> items = Fill(4);
  items[0]->SetFlags(0, kOVItemExcluded);
  report_->SetLayoutDirty(true, true);
  EXPECT_TRUE(HandleKey(VK_DOWN));
  EXPECT_EQ(SelectedTexts(), (std::vector<std::wstring>{L"Item 2"}));
  EXPECT_TRUE(HandleKey(VK_DOWN));
  EXPECT_EQ(SelectedTexts(), (std::vector<std::wstring>{L"Item 3"}));
}

TEST_F(OVReportCtrlKeys, SpaceInACheckListTogglesTheCheckAndGoesOn) {
  report_->SetCheckList(true);
  std::vector<OVListItem*> items = Fill(3);
  report_->SelectItem(items[1], false, 1, true, 0);
  EXPECT_FALSE(HandleKey(VK_SPACE));
  EXPECT_EQ(items[1]->GetCheckBits(), kOVChecked);
}

TEST_F(OVReportCtrlKeys, TypeAheadJoinsQuickCharacters) {
  OVListItem* a = Add(L"Apple");
  Add(L"Banana");
  OVListItem* aa = Add(L"aardvark");
  report_->UpdateLayout(false);
  report_->SelectItem(a, false, 1, true, 0);
  // "a" twice within 1250 ms searches for "aa", not for the next "a".
  EXPECT_TRUE(report_->HandleKey(L'a', true));
  EXPECT_TRUE(report_->HandleKey(L'a', true));
  EXPECT_EQ(report_->GetSelectedItem(false), aa);
  // Space joins a running search.
  EXPECT_TRUE(HandleKey(VK_SPACE));
  EXPECT_EQ(report_->GetSelectedItem(false), aa);
  // With Ctrl held type-ahead stays out.
  ovtest::HeldKeys control({VK_CONTROL});
  EXPECT_FALSE(report_->HandleKey(L'b', true));
}

TEST_F(OVReportCtrlMouse, ItemMenuShowsForTheSelectionAtThePoint) {
  std::vector<OVListItem*> items = Fill(4);
  Click(Middle(Cells(items[1]).text));
  {
    ovtest::HeldKeys control({VK_CONTROL});
    Click(Middle(Cells(items[2]).text));
  }
  POINT point = Middle(Cells(items[2]).text);
  ::Sleep(12);
  Post(WM_RBUTTONDOWN, point, MK_RBUTTON);
  Post(WM_RBUTTONUP, point);
  POINT screen = point;
  ::ClientToScreen(host_.GetHwnd(), &screen);
  ::PostMessageW(host_.GetHwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(host_.GetHwnd()),
                 MAKELPARAM(screen.x, screen.y));
  ASSERT_TRUE(ovuitest::PumpUntil([&] { return !report_->menus.empty(); }, 3000));
  const MenuReport::Menu& menu = report_->menus[0];
  EXPECT_EQ(menu.items, (std::vector<OVListItem*>{items[1], items[2]}));
  EXPECT_EQ(menu.point.x, screen.x);
  EXPECT_EQ(menu.point.y, screen.y);
  // Outside any item there is no menu.
  ::PostMessageW(host_.GetHwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(host_.GetHwnd()),
                 MAKELPARAM(screen.x, 40 + kInputReportHeight - 5));
  ovuitest::PumpUntil([] { return false; }, 50);
  EXPECT_EQ(report_->menus.size(), 1u);
}

TEST_F(OVReportCtrlMouse, WheelScrollsAcrossWhenOnlyTheHorizontalBarIsNeeded) {
  report_->SetMiddleButtonMode(1);
  std::vector<OVListItem*> items = Fill(2);
  OVString wide;
  for (int i = 0; i < 200; ++i) wide += L'W';
  items[0]->SetText(wide, 0);
  report_->MarkDirty(4);
  report_->UpdateLayout(true);
  ::Sleep(0);
  POINT point{50, 20};
  ::ClientToScreen(host_.GetHwnd(), &point);
  ::PostMessageW(host_.GetHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)),
                 MAKELPARAM(point.x, point.y));
  ovuitest::PumpUntil([&] { return report_->GetHorizontalScrollPos() > 0 && !report_->IsSmoothScrolling(); }, 3000);
  EXPECT_GT(report_->GetHorizontalScrollPos(), 0);
  EXPECT_EQ(report_->GetVerticalScrollPos(), 0);
}

TEST_F(OVReportCtrlMouse, MiddlePressStartsAutoscrollOverAScrollingList) {
  Fill(60);
  POINT point{60, 60};
  Post(WM_MBUTTONDOWN, point, MK_MBUTTON);
  OVAutoScrollWnd* open = OVAutoScrollWnd::GetOpen();
  ASSERT_NE(open, nullptr);
  POINT screen = point;
  ::ClientToScreen(host_.GetHwnd(), &screen);
  RECT popup{};
  ::GetWindowRect(open->GetHwnd(), &popup);
  EXPECT_EQ(popup.left, screen.x - 17);
  EXPECT_EQ(popup.top, screen.y - 17);
  // Vertical only: the list has no horizontal bar, so mode 1 has no left cursor.
  EXPECT_NE(open->GetCursorHandle(OVAutoScrollCursor::kDown), nullptr);
  EXPECT_EQ(open->GetCursorHandle(OVAutoScrollCursor::kLeft), nullptr);
  open->Destroy();
  ovuitest::PumpMessages();

  // The target moves the bar, and the bar the list. Checked with the popup gone: while
  // it is open, its timer scrolls the list as well whenever the pointer rests away from
  // its centre, which another program on the display may bring about at any time.
  report_->ScrollTo(-1, 0, false);
  ASSERT_EQ(report_->GetScrollBars().GetVerticalBar()->GetPosition(), 0);
  report_->ScrollBy(0, 40);
  EXPECT_EQ(report_->GetScrollBars().GetVerticalBar()->GetPosition(), 40);
  EXPECT_EQ(report_->GetTargetScrollY(), 40);

  // With middle-button mode 1 a middle click selects the item instead.
  report_->SetMiddleButtonMode(1);
  report_->ScrollTo(-1, 0, false);
  OVListItem* item = report_->ItemFromPoint(point.x, point.y, 0, false);
  ASSERT_NE(item, nullptr);
  Post(WM_MBUTTONDOWN, point, MK_MBUTTON);
  Post(WM_MBUTTONUP, point);
  EXPECT_EQ(OVAutoScrollWnd::GetOpen(), nullptr);
  EXPECT_EQ(report_->GetSelectedItem(false), item);
}

TEST_F(OVReportCtrlMouse, ReleaseOverAScrollBarEndsTheRowsPressAndItsCapture) {
  std::vector<OVListItem*> items = Fill(30);
  OVScrollBar* bar = report_->GetScrollBars().GetVerticalBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->IsVisible(false));
  const POINT overBar = Middle(bar->GetRectInHost());
  struct Case {
    const char* name;
    UINT down;
    UINT up;
    WPARAM held;
  };
  const Case cases[] = {
      {"left button", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
      {"right button (a lasso may end there)", WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ::Sleep(12);
    Post(test.down, Middle(Cells(items[1]).text), test.held);
    ASSERT_EQ(::GetCapture(), host_.GetHwnd());
    Post(test.up, overBar);
    // A capture left behind would send every later click of the window to the list.
    EXPECT_EQ(::GetCapture(), nullptr);
  }
  // Nor is a press left over: taking the focus selects the first row again.
  report_->ClearSelection();
  report_->OnSetFocus(OVWndRef());
  EXPECT_EQ(SelectedTexts(), (std::vector<std::wstring>{L"Item 1"}));
}

TEST_F(OVReportCtrlMouse, AnItemRemovedBetweenPressAndReleaseIsNotClickedNorActivated) {
  // The new row takes the removed row's memory: only the removal tells them apart.
  report_->recycleItems = true;
  std::vector<OVListItem*> items = Fill(4);
  const POINT point = Middle(Cells(items[1]).text);
  struct Case {
    const char* name;
    UINT release;
  };
  const Case cases[] = {
      {"release", WM_LBUTTONUP},
      {"double click", WM_LBUTTONDBLCLK},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    report_->ClearSelection();
    report_->activated.clear();
    owner_.events.clear();
    ::Sleep(12);
    Post(WM_LBUTTONDOWN, point, MK_LBUTTON);
    OVListItem* pressed = items[1];
    ASSERT_TRUE(report_->RemoveItem(pressed));
    OVListItem* added = report_->InsertItem(OVString(L"Added"), nullptr, OVListModel::After(items[0]), -1, 0);
    ASSERT_EQ(added, pressed);
    report_->UpdateLayout(false);
    ASSERT_EQ(report_->ItemFromPoint(point.x, point.y, 0, false), added);
    Post(test.release, point, test.release == WM_LBUTTONDBLCLK ? MK_LBUTTON : 0);
    if (test.release == WM_LBUTTONDBLCLK) {
      Post(WM_LBUTTONUP, point);
      // The double click still fires its event, with no item.
      EXPECT_EQ(report_->activated, (std::vector<OVListItem*>{nullptr}));
      EXPECT_EQ(owner_.Count(OVReportCtrl::kItemActivated), 1);
    } else {
      // (Taking the focus may select the first row; the new row is not clicked.)
      EXPECT_FALSE(added->HasFlag(kOVItemSelected));
    }
    items[1] = added;
  }
}

TEST_F(OVReportCtrlMouse, AnAutoscrollThePopupEndsLeavesNoPressBehind) {
  Fill(60);
  // The popup needs the mouse capture, which the shared display's other programs may
  // hold for a moment: the press is tried again.
  OVAutoScrollWnd* open = nullptr;
  for (int round = 0; round < 5 && open == nullptr; ++round) {
    Post(WM_MBUTTONDOWN, POINT{60, 60}, MK_MBUTTON);
    open = OVAutoScrollWnd::GetOpen();
    if (open == nullptr) Post(WM_MBUTTONUP, POINT{60, 60});
  }
  ASSERT_NE(open, nullptr);
  // The popup holds the mouse: the middle release, or any press, ends it there.
  open->Destroy();
  ovuitest::PumpMessages();
  // Taking the focus with nothing selected selects the first row shown, as it does when
  // no button is down.
  report_->ClearSelection();
  report_->OnSetFocus(OVWndRef());
  EXPECT_EQ(SelectedTexts().size(), 1u);
}

TEST_F(OVReportCtrlFocus, FocusLeavingTheControlEndsEditing) {
  Fill(2);
  report_->OnKillFocus(OVWndRef());
  EXPECT_EQ(owner_.Count(OVReportCtrl::kEditDone), 1);
  // The focus moving to one of the control's own children is not leaving it.
  report_->OnKillFocus(OVWndRef(report_));
  EXPECT_EQ(owner_.Count(OVReportCtrl::kEditDone), 1);
}

}  // namespace
