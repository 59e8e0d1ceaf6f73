// OVHeaderBar: items laid out in display order, moves and widths, hit tests of every kind,
// painting (skin element states, caption alignment, sort marks), and the mouse under the
// virtual display with posted messages (click, right-click, divider drag and double-click,
// column drag), kept as a screenshot, over a stand-in owner that records what it is told.

#include "ui/lists/header/OVHeaderBar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "testing/OVScreenshot.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/drawing/OVOffscreenImage.h"
#include "ui/framework/skin/OVSkinTestSupport.h"
#include "ui/framework/skinned/OVDrawWnd.h"
#include "ui/framework/windows/OVWindowTestSupport.h"
#include "ui/lists/report/OVReportTestSupport.h"

namespace {

constexpr int kBarHeight = 22;
constexpr int kOwnerWidth = 460;
// Where the owner sits in the host.
constexpr int kOwnerLeft = 10;
constexpr int kOwnerTop = 10;

// The list a header bar heads, as the bar sees it: records every call as a line of text.
class HeaderOwner : public OVControlWnd, public OVHeaderBarOwner {
 public:
  void GetColumnSortState(int column, int* position, bool* ascending) override {
    *position = column == sortColumn ? 0 : -1;
    *ascending = column == sortColumn ? sortAscending : true;
  }
  const wchar_t* GetHeaderSkinSection() override { return L"List"; }
  const wchar_t* GetHeaderSkinElement() override { return L"HeaderBar"; }
  OVFont* GetHeaderFont() override { return nullptr; }
  int GetHeaderScrollOffset() override { return scrollOffset; }
  void OnHeaderClicked(int column) override {
    calls.push_back("click " + std::to_string(column) + (inHeaderClick ? " flagged" : ""));
  }
  void OnHeaderRightClicked(int column) override {
    calls.push_back("right " + std::to_string(column) + (inHeaderClick ? " flagged" : ""));
  }
  void SetInHeaderClick(bool on) override { inHeaderClick = on; }
  bool CanAutoSizeColumn(int column) override { return column != fixedColumn; }
  bool AutoSizeColumns(int first, int last, int mode, int width) override {
    calls.push_back("autosize " + std::to_string(first) + " " + std::to_string(last) + " " + std::to_string(mode) +
                    " " + std::to_string(width));
    return true;
  }
  bool OnColumnsChanged() override {
    calls.push_back("changed");
    return true;
  }
  int GetHorizontalScrollMode() override { return horizontalMode; }
  void SetHorizontalScrollMode(int mode) override { horizontalMode = mode; }
  OVWnd* GetHeaderOwnerWindow() override { return this; }
  bool IsFittingColumns() override { return fitting; }
  void OnHeaderLayoutChanged() override { ++layoutChanges; }

  // Counted apart from the calls: the host hands the focus on as it comes and goes.
  void SetFocus() override {
    ++focusCalls;
    OVControlWnd::SetFocus();
  }
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override {
    canvas->FillRect(rect, RGB(255, 255, 255));
    return OVControlWnd::OnDraw(canvas, rect, cursorX, cursorY);
  }

  int sortColumn = -1;
  bool sortAscending = true;
  int scrollOffset = 0;
  int fixedColumn = -1;
  int horizontalMode = 1;
  bool fitting = false;
  bool inHeaderClick = false;
  int layoutChanges = 0;
  int focusCalls = 0;
  std::vector<std::string> calls;
};

OVHeaderItem* NewItem(const wchar_t* text, int width, int format = 0) {
  auto* item = new OVHeaderItem();
  item->text = OVString(text);
  item->width = width;
  item->format = format;
  return item;
}

// The captions by display position.
std::wstring Captions(OVHeaderBar& bar) {
  OVTypedArray<OVHeaderItem*> items;
  bar.GetItemsInOrder(items, true);
  std::wstring captions;
  for (int i = 0; i < items.GetCount(); ++i) {
    if (i > 0) captions += L",";
    captions += items[i]->text.GetText();
  }
  return captions;
}

using HeaderHost = ovliststest::ReportHost;

// A host window holding the owner, the owner holding the bar along its top.
class OVHeaderBarTest : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    realMouse_ = ::SetWindowsHookExW(WH_MOUSE, SwallowRealMouse, nullptr, ::GetCurrentThreadId());
    noActivation_ = ::SetWindowsHookExW(WH_CBT, RefuseActivation, nullptr, ::GetCurrentThreadId());
    ASSERT_TRUE(host_.CreatePopup(RECT{40, 40, 40 + kOwnerWidth + 20, 40 + 120}));
    owner_ = new HeaderOwner();
    owner_->Create(OVWndRef(&host_));
    host_.AddChild(OVWndRef(owner_), true);
    owner_->SetWindowPos(RECT{kOwnerLeft, kOwnerTop, kOwnerLeft + kOwnerWidth, kOwnerTop + 90}, 0, OVWndRef());
    bar_ = new OVHeaderBar(owner_);
    owner_->AddChild(OVWndRef(bar_), true);
    bar_->SetWindowPos(RECT{0, 0, kOwnerWidth, kBarHeight}, 0, OVWndRef());
  }
  void TearDown() override {
    host_.Destroy();
    ovuitest::PumpMessages();
    if (realMouse_ != nullptr) ::UnhookWindowsHookEx(realMouse_);
    if (noActivation_ != nullptr) ::UnhookWindowsHookEx(noActivation_);
    ovuitest::ModulesTest::TearDown();
  }
  // A click hands the focus to the owner, and the Win32 focus would activate the host,
  // taking the activation from another test program's window and leaving this test open
  // to whatever follows when one takes it back. The host stays inactive, as it is shown;
  // the test counts the owner's focus calls, not the Win32 focus.
  static LRESULT CALLBACK RefuseActivation(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) return 1;
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  // The mouse of the display is shared by the test programs of a run: another program
  // moving the cursor, or a window appearing or going under it, sends this thread mouse
  // messages of its own, and while the bar holds the capture after a press they all reach
  // it (a move far away turns a click into a column drag). The bar hears only the posted
  // messages of the test: the hook, called for the real mouse input alone, drops the rest.
  static LRESULT CALLBACK SwallowRealMouse(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION || code == HC_NOREMOVE) return 1;
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  // Columns "A" (index 0, 80 px), "B" (1, 100 px), "C" (2, 60 px), "D" (3, 120 px).
  void AddFour() {
    bar_->InsertItem(NewItem(L"A", 80), 0);
    bar_->InsertItem(NewItem(L"B", 100), 1);
    bar_->InsertItem(NewItem(L"C", 60), 2);
    bar_->InsertItem(NewItem(L"D", 120), 3);
    owner_->calls.clear();
  }
  // Posts a mouse message at a point of the bar.
  void Post(UINT message, int x, int y, WPARAM keys) {
    ::PostMessageW(host_.GetHwnd(), message, keys, MAKELPARAM(kOwnerLeft + x, kOwnerTop + y));
  }
  void Press(int x, int y) { Post(WM_LBUTTONDOWN, x, y, MK_LBUTTON); }
  void Move(int x, int y) { Post(WM_MOUSEMOVE, x, y, MK_LBUTTON); }
  void Release(int x, int y) {
    Post(WM_LBUTTONUP, x, y, 0);
    ovuitest::PumpMessages();
  }
  // The bar painted into a canvas of its size.
  void Paint(OVCanvas& canvas) {
    ASSERT_NE(canvas.GetPicture(), nullptr);
    RECT client = bar_->GetClientRect();
    bar_->OnDraw(&canvas, client, -1, -1);
  }

  HHOOK realMouse_ = nullptr;
  HHOOK noActivation_ = nullptr;
  HeaderHost host_;
  HeaderOwner* owner_ = nullptr;
  OVHeaderBar* bar_ = nullptr;
};

using OVHeaderBarItems = OVHeaderBarTest;
using OVHeaderBarMouse = OVHeaderBarTest;
using OVHeaderBarPaint = OVHeaderBarTest;

TEST_F(OVHeaderBarItems, Items_InsertedLaidOutInDisplayOrderAndTheOwnerTold) {
  EXPECT_EQ(bar_->InsertItem(NewItem(L"B", 100), 5), 0);  // clamped to the count
  EXPECT_EQ(bar_->InsertItem(NewItem(L"A", 80), -3), 0);
  EXPECT_EQ(bar_->InsertItem(NewItem(L"C", 60), 2), 2);
  EXPECT_EQ(bar_->InsertItem(nullptr, 0), -1);
  EXPECT_EQ(owner_->layoutChanges, 3);
  // A new item goes last in display order, whatever its place in the array.
  EXPECT_EQ(Captions(*bar_), L"B,A,C");
  struct Expected {
    int index;
    const wchar_t* text;
    int order;
    int left;
    int right;
  };
  const Expected expected[] = {{0, L"A", 1, 100, 180}, {1, L"B", 0, 0, 100}, {2, L"C", 2, 180, 240}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.index);
    const OVHeaderItem* item = bar_->GetItem(e.index);
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->text.GetText(), e.text);
    EXPECT_EQ(item->index, e.index);
    EXPECT_EQ(item->order, e.order);
    EXPECT_EQ(bar_->OrderOf(e.index), e.order);
    EXPECT_EQ(bar_->IndexOfOrder(e.order), e.index);
    RECT rect = bar_->GetItemRect(e.index, false);
    EXPECT_EQ(rect.left, e.left);
    EXPECT_EQ(rect.right, e.right);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.bottom, kBarHeight);
  }
  // Scrolled rectangles move left by the owner's scroll position.
  owner_->scrollOffset = 30;
  EXPECT_EQ(bar_->GetItemRect(0, true).left, 70);
  EXPECT_EQ(bar_->GetItemRect(0, false).left, 100);
  // Bad indexes.
  EXPECT_EQ(bar_->OrderOf(3), -1);
  EXPECT_EQ(bar_->IndexOfOrder(7), -1);
  RECT none = bar_->GetItemRect(-1, true);
  EXPECT_TRUE(IsRectEmpty(&none));
  EXPECT_EQ(bar_->GetItem(3), nullptr);

  // A caption changes without telling the owner; a bad index does nothing.
  const int told = owner_->layoutChanges;
  EXPECT_TRUE(bar_->SetItemText(2, OVString(L"Third")));
  EXPECT_FALSE(bar_->SetItemText(9, OVString(L"x")));
  EXPECT_STREQ(bar_->GetItem(2)->text.GetText(), L"Third");
  EXPECT_EQ(owner_->layoutChanges, told);
  // While the owner fits its columns it is not told of their new widths.
  owner_->fitting = true;
  EXPECT_TRUE(bar_->SetItemWidth(0, 90));
  EXPECT_EQ(owner_->layoutChanges, told);
  owner_->fitting = false;

  EXPECT_TRUE(bar_->RemoveItem(1));
  EXPECT_FALSE(bar_->RemoveItem(5));
  EXPECT_EQ(Captions(*bar_), L"A,Third");
  EXPECT_EQ(bar_->GetItem(1)->index, 1);
  EXPECT_TRUE(bar_->RemoveAllItems());
  EXPECT_FALSE(bar_->RemoveAllItems());
  EXPECT_EQ(bar_->GetItemCount(), 0);
  EXPECT_EQ(owner_->layoutChanges, told + 2);
}

TEST_F(OVHeaderBarItems, SetItemWidthAndMoveItem_ClampedAndUnchangedDoNothing) {
  AddFour();
  struct WidthCase {
    int index;
    int width;
    bool changed;
    int stored;
  };
  const WidthCase widths[] = {
      {0, 5, true, 16}, {0, 16, false, 16}, {0, 5000, true, 2000}, {1, 100, false, 100}, {4, 50, false, -1},
      {-1, 50, false, -1},
  };
  for (const WidthCase& c : widths) {
    SCOPED_TRACE(testing::Message() << c.index << " " << c.width);
    EXPECT_EQ(bar_->SetItemWidth(c.index, c.width), c.changed);
    if (c.stored >= 0) EXPECT_EQ(bar_->GetItem(c.index)->width, c.stored);
  }
  bar_->SetItemWidth(0, 80);

  struct MoveCase {
    int index;
    int order;
    bool moved;
    const wchar_t* captions;
  };
  const MoveCase moves[] = {
      {3, 0, true, L"D,A,B,C"},   {3, 0, false, L"D,A,B,C"},  {0, 99, true, L"D,B,C,A"},
      {1, -4, true, L"B,D,C,A"},  {2, 1, true, L"B,C,D,A"},   {7, 0, false, L"B,C,D,A"},
  };
  for (const MoveCase& c : moves) {
    SCOPED_TRACE(testing::Message() << c.index << " to " << c.order);
    EXPECT_EQ(bar_->MoveItem(c.index, c.order), c.moved);
    EXPECT_EQ(Captions(*bar_), c.captions);
  }
  // The rectangles follow the display order; the array order stays.
  EXPECT_EQ(bar_->GetItemRect(1, false).left, 0);      // B
  EXPECT_EQ(bar_->GetItemRect(2, false).left, 100);    // C
  EXPECT_EQ(bar_->GetItemRect(3, false).left, 160);    // D
  EXPECT_EQ(bar_->GetItemRect(0, false).left, 280);    // A
  OVTypedArray<OVHeaderItem*> unsorted;
  bar_->GetItemsInOrder(unsorted, false);
  ASSERT_EQ(unsorted.GetCount(), 4);
  EXPECT_STREQ(unsorted[0]->text.GetText(), L"A");
}

TEST_F(OVHeaderBarMouse, HitTest_EveryKindWithTheScrollPosition) {
  AddFour();  // A 0..80, B 80..180, C 180..240, D 240..360
  owner_->fixedColumn = 2;
  struct Case {
    const char* name;
    int x, y, kind, dragged, scroll;
    int expected;
  };
  const Case cases[] = {
      {"item inside", 90, 5, 0, -1, 0, 1},
      {"item below the bar", 90, kBarHeight + 3, 0, -1, 0, -1},
      {"span below the bar", 90, kBarHeight + 3, 1, -1, 0, 1},
      {"item right of all", 400, 5, 0, -1, 0, -1},
      {"item scrolled", 90, 5, 0, -1, 20, 1},
      {"item scrolled into the next", 65, 5, 0, -1, 20, 1},
      {"divider 6 px left of the edge", 74, 5, 2, -1, 0, 0},
      {"divider 7 px left of the edge", 73, 5, 2, -1, 0, -1},
      {"divider 5 px right of the edge", 85, 5, 2, -1, 0, 0},
      {"divider 6 px right of the edge", 86, 5, 2, -1, 0, -1},
      {"divider scrolled", 60, 5, 2, -1, 20, 0},
      {"divider of a column that keeps its width", 240, 5, 2, -1, 0, -1},
      {"divider of the last column", 362, 5, 2, -1, 0, 3},
      {"drop: left half of the first", 10, 5, 3, 2, 0, 0},
      {"drop: right half of the first, dragged after it", 50, 5, 3, 2, 0, 1},
      {"drop: left half of a later column", 250, 5, 3, 0, 0, 2},
      {"drop: right half of a later column", 230, 5, 3, 0, 0, 2},
      {"drop: right half of the last", 350, 5, 3, 0, 0, 3},
      {"drop: right of all columns", 420, 5, 3, 0, 0, 3},
      {"drop: left of all columns", -5, 5, 3, 2, 0, 0},
      {"drop: on its own left half stays", 185, 5, 3, 2, 0, 2},
      {"drop: on its own right half stays", 235, 5, 3, 2, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner_->scrollOffset = c.scroll;
    if (c.dragged >= 0) {
      // A column drag of that column, begun by the mouse.
      RECT rect = bar_->GetItemRect(c.dragged, true);
      bar_->OnLButtonDown((rect.left + rect.right) / 2, 5);
      bar_->TrackMouse((rect.left + rect.right) / 2 + 30, 5);
      ASSERT_TRUE(bar_->IsColumnDragging());
    }
    EXPECT_EQ(bar_->HitTest(c.x, c.y, c.kind), c.expected);
    if (c.dragged >= 0) {
      // Released where it started: back in its place, nothing changed.
      RECT rect = bar_->GetItemRect(c.dragged, true);
      bar_->OnLButtonUp((rect.left + rect.right) / 2, 5);
      EXPECT_FALSE(bar_->IsColumnDragging());
      EXPECT_EQ(Captions(*bar_), L"A,B,C,D");
    }
  }
}

TEST_F(OVHeaderBarMouse, PostedMouse_ClickDragsAndDoubleClick) {
  AddFour();  // A 0..80, B 80..180, C 180..240, D 240..360
  ovuitest::PumpMessages();

  // A click: the owner takes the focus and hears of it, flagged as a header click.
  int focused = owner_->focusCalls;
  Press(120, 8);
  Release(120, 8);
  EXPECT_EQ(owner_->calls, (std::vector<std::string>{"click 1 flagged"}));
  EXPECT_GT(owner_->focusCalls, focused);
  EXPECT_FALSE(owner_->inHeaderClick);

  // 16 px away is still a click; farther is a column drag, and no click.
  struct DragCase {
    const char* name;
    int pressX, releaseX, releaseY;
    std::vector<std::string> calls;
    const wchar_t* captions;
  };
  const DragCase drags[] = {
      {"16 px is a click", 120, 136, 8, {"click 1 flagged"}, L"A,B,C,D"},
      {"down and across 16 px is a click", 120, 130, 20, {"click 1 flagged"}, L"A,B,C,D"},
      {"dropped on the next column's right half", 120, 230, 8, {"changed"}, L"A,C,B,D"},
      {"dragged onto the first column's left half", 210, 10, 8, {"changed"}, L"B,A,C,D"},
      {"dragged right of all columns", 30, 440, 8, {"changed"}, L"A,C,D,B"},
  };
  for (const DragCase& c : drags) {
    SCOPED_TRACE(c.name);
    owner_->calls.clear();
    Press(c.pressX, 8);
    Move(c.releaseX, c.releaseY);
    ovuitest::PumpMessages();
    Release(c.releaseX, c.releaseY);
    EXPECT_EQ(owner_->calls, c.calls);
    EXPECT_EQ(Captions(*bar_), c.captions);
    EXPECT_FALSE(bar_->IsColumnDragging());
    EXPECT_EQ(bar_->GetPressedItem(), -1);
  }
  // A press on one column released on another (without moving in between) is no click.
  owner_->calls.clear();
  Press(20, 8);
  Release(25 + 80, 8);
  EXPECT_TRUE(owner_->calls.empty());
  // Back to A, B, C, D.
  for (int index = 0; index < 4; ++index) bar_->MoveItem(index, index);
  ASSERT_EQ(Captions(*bar_), L"A,B,C,D");

  // Divider drags: the width follows the pointer, within 16..2000, and a list that never
  // scrolls sideways gets its bar back.
  owner_->horizontalMode = 3;
  struct DividerCase {
    const char* name;
    int index, moveX;
    int width;
  };
  const DividerCase dividers[] = {
      {"wider", 0, 120, 122},
      {"narrower than 16", 1, 10, 16},
      {"wider than 2000", 2, 2500, 2000},
  };
  for (const DividerCase& c : dividers) {
    SCOPED_TRACE(c.name);
    owner_->calls.clear();
    // Grabbed 2 px left of the edge: the edge keeps that distance from the pointer.
    const int edge = bar_->GetItemRect(c.index, true).right;
    Press(edge - 2, 8);
    ovuitest::PumpMessages();
    EXPECT_EQ(owner_->horizontalMode, 1);
    Move(c.moveX, 8);
    ovuitest::PumpMessages();
    EXPECT_TRUE(bar_->IsDividerDragging());
    Release(c.moveX, 8);
    EXPECT_EQ(bar_->GetItem(c.index)->width, c.width);
    EXPECT_EQ(owner_->calls, (std::vector<std::string>{"changed"}));
    EXPECT_FALSE(bar_->IsDividerDragging());
  }
  // A divider pressed and released without moving changes nothing, and is no click.
  owner_->calls.clear();
  const int edge = bar_->GetItemRect(0, true).right;
  Press(edge - 1, 8);
  Release(edge - 1, 8);
  EXPECT_TRUE(owner_->calls.empty());
  EXPECT_EQ(bar_->GetCursorAt(edge + 3, 8), OVHeaderBar::kSizingCursor);
  EXPECT_NE(bar_->GetCursorAt(edge - 30, 8), OVHeaderBar::kSizingCursor);

  // Double-clicking a divider auto-sizes that column; a column the owner keeps does not.
  owner_->fixedColumn = 1;
  struct DoubleCase {
    const char* name;
    int index;
    std::vector<std::string> calls;
  };
  const DoubleCase doubles[] = {
      {"a column that sizes", 0, {"autosize 0 0 0 -1", "changed"}},
      {"a column the owner keeps", 1, {"click 1 flagged"}},
  };
  for (const DoubleCase& c : doubles) {
    SCOPED_TRACE(c.name);
    owner_->calls.clear();
    focused = owner_->focusCalls;
    const int right = bar_->GetItemRect(c.index, true).right;
    Press(right - 1, 8);
    Post(WM_LBUTTONUP, right - 1, 8, 0);
    Post(WM_LBUTTONDBLCLK, right - 1, 8, MK_LBUTTON);
    Release(right - 1, 8);
    EXPECT_EQ(owner_->calls, c.calls);
    EXPECT_GT(owner_->focusCalls, focused);
  }

  // A right-click, on a column and beside the columns.
  bar_->SetItemWidth(2, 60);
  owner_->calls.clear();
  focused = owner_->focusCalls;
  Post(WM_RBUTTONDOWN, 30, 8, MK_RBUTTON);
  Post(WM_RBUTTONUP, 30, 8, 0);
  Post(WM_RBUTTONUP, 450, 8, 0);
  ovuitest::PumpMessages();
  EXPECT_EQ(owner_->calls, (std::vector<std::string>{"right 0 flagged", "right -1 flagged"}));
  EXPECT_GE(owner_->focusCalls, focused + 2);
}

// The first and last column of a band of rows holding a pixel other than the background
// (ink: captions, numbers, drawn arrows), or -1, -1.
struct Span {
  int first;
  int last;
};
Span InkColumns(OVPicture* picture, int left, int right, int top, int bottom, COLORREF background) {
  const uint32_t plain = ovuitest::Opaque(background);
  int first = -1;
  int last = -1;
  for (int x = left; x < right; ++x) {
    for (int y = top; y < bottom; ++y) {
      if (picture->GetPixel(x, y) != plain) {
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
  }
  return {first, last};
}

TEST_F(OVHeaderBarPaint, Paint_ElementStatesCaptionsAndSortMarks) {
  ovuitest::ScopedScriptedSkin scripted;
  ovuitest::ScriptedSkin& skin = scripted.skin;
  skin.AddElement(L"List", L"HeaderBar", SIZE{16, 20}, 4);
  bar_->InsertItem(NewItem(L"Left", 120, 0), 0);
  bar_->InsertItem(NewItem(L"Right", 120, 1), 1);
  bar_->InsertItem(NewItem(L"Mid", 120, 2), 2);
  bar_->InsertItem(NewItem(L"x", 18, 0), 3);

  // Pressed state for the pressed item, 0 for the others, the rest of the bar in state 0.
  bar_->OnLButtonDown(130, 5);
  OVCanvas canvas(kOwnerWidth, kBarHeight);
  Paint(canvas);
  bar_->OnLButtonUp(500, 5);
  std::vector<ovuitest::ScriptedSkin::Draw> draws = skin.DrawsOf(L"List", L"HeaderBar");
  ASSERT_EQ(draws.size(), 5u);
  EXPECT_EQ(draws[0].index, 0);
  EXPECT_EQ(draws[1].index, 2);
  EXPECT_EQ(draws[1].rect.left, 120);
  EXPECT_EQ(draws[4].rect.left, 378);
  EXPECT_EQ(draws[4].rect.right, kOwnerWidth);
  EXPECT_EQ(draws[4].index, 0);

  // Captions: left, right and centred inside the 5 px insets.
  OVPicture* picture = canvas.GetPicture();
  const COLORREF normal = ovuitest::ScriptedSkin::ImageColour(0);
  auto left = InkColumns(picture, 0, 120, 0, kBarHeight, normal);
  auto right = InkColumns(picture, 120, 240, 0, kBarHeight, ovuitest::ScriptedSkin::ImageColour(2));
  auto middle = InkColumns(picture, 240, 360, 0, kBarHeight, normal);
  ASSERT_GE(left.first, 0);
  ASSERT_GE(right.first, 0);
  ASSERT_GE(middle.first, 0);
  EXPECT_LE(left.first, 5 + 2);
  EXPECT_GE(left.first, 5);
  EXPECT_GE(right.last, 240 - 5 - 3);
  EXPECT_LT(right.last, 240 - 5);
  EXPECT_NEAR((middle.first + middle.last) / 2.0, 300, 3) << middle.first << ".." << middle.last;

  // Sort marks: the number beside a skinned arrow with the default four levels, the arrow
  // alone with one level, lines without the arrow element, nothing on an 18 px column.
  struct Case {
    const char* name;
    int column;
    bool ascending;
    int levels;  // 0: the skin says nothing
    bool arrowElement;
    bool numbered;
    bool marked;
  };
  const Case cases[] = {
      {"default levels, ascending", 0, true, 0, true, true, true},
      {"default levels, descending", 0, false, 0, true, true, true},
      {"one level", 0, true, 1, true, false, true},
      {"drawn arrow", 0, true, 1, false, false, true},
      {"narrow column", 3, true, 0, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ovuitest::ScopedScriptedSkin inner;
    inner.skin.AddElement(L"List", L"HeaderBar", SIZE{16, 20}, 4);
    if (c.arrowElement) inner.skin.AddElement(L"List", L"HeaderBarArrow", SIZE{9, 6}, 2);
    if (c.levels > 0) inner.skin.SetValue(L"List::HeaderBar", L"SortArrows", c.levels);
    owner_->sortColumn = c.column;
    owner_->sortAscending = c.ascending;
    OVCanvas marked(kOwnerWidth, kBarHeight);
    Paint(marked);
    const RECT column = bar_->GetItemRect(c.column, true);
    std::vector<ovuitest::ScriptedSkin::Draw> arrows = inner.skin.DrawsOf(L"List", L"HeaderBarArrow");
    if (!c.marked) {
      EXPECT_TRUE(arrows.empty());
      continue;
    }
    if (c.arrowElement) {
      ASSERT_EQ(arrows.size(), 1u);
      const RECT arrow = arrows[0].rect;
      EXPECT_EQ(arrows[0].index, c.ascending ? 0 : 1);
      EXPECT_EQ(arrow.right - arrow.left, 9);
      EXPECT_EQ(arrow.top, (kBarHeight - 6) / 2);
      // Numbered: the number sits between the arrow and the 3 px inset.
      if (c.numbered) {
        EXPECT_LT(arrow.right, column.right - 3);
        auto number = InkColumns(marked.GetPicture(), arrow.right, column.right - 3, 0, kBarHeight, normal);
        EXPECT_GE(number.first, arrow.right);
      } else {
        EXPECT_EQ(arrow.right, column.right - 3);
      }
      // The caption ends left of the mark.
      auto caption = InkColumns(marked.GetPicture(), column.left, arrow.left, 0, kBarHeight, normal);
      EXPECT_GE(caption.first, 0);
    } else {
      // Lines 8 px wide, 3 px in from the right edge.
      auto lines = InkColumns(marked.GetPicture(), column.right - 3 - 8, column.right, 0, kBarHeight, normal);
      EXPECT_EQ(lines.first, column.right - 3 - 8);
      EXPECT_EQ(lines.last, column.right - 3 - 1);
    }
  }
}

TEST_F(OVHeaderBarPaint, Window_FiveColumnsSortedWithAColumnDragged) {
  const wchar_t* captions[] = {L"Artist", L"Album", L"Track", L"Format", L"Status"};
  const int widths[] = {110, 110, 60, 70, 90};
  for (int i = 0; i < 5; ++i) bar_->InsertItem(NewItem(captions[i], widths[i], i == 2 ? 1 : 0), i);
  owner_->sortColumn = 1;
  ::UpdateWindow(host_.GetHwnd());
  ovuitest::PumpMessages();
  std::wstring sorted = ovtest::SaveWindowScreenshot(host_.GetHwnd(), L"header_bar.png");
  EXPECT_FALSE(sorted.empty());

  // "Status" grabbed and carried over "Track": its picture follows the pointer.
  Press(400, 10);
  Move(240, 12);
  ovuitest::PumpMessages();
  ASSERT_TRUE(bar_->IsColumnDragging());
  ::UpdateWindow(host_.GetHwnd());
  ovuitest::PumpMessages();
  std::wstring dragging = ovtest::SaveWindowScreenshot(host_.GetHwnd(), L"header_bar_drag.png");
  EXPECT_FALSE(dragging.empty());
  Release(240, 12);
  EXPECT_EQ(Captions(*bar_), L"Artist,Album,Status,Track,Format");
}

}  // namespace
