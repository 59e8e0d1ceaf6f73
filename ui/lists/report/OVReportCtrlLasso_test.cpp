// The lasso layer under the virtual display, driven by posted mouse messages to the
// control's host window: right- and left-button lassos over rows (alone and added to
// the selection with Shift), item drags handed to the derived list, the release that
// ends a lasso neither clicking nor opening a menu, timer 3000 following the cursor and
// scrolling at the viewport's edge, the rectangle painted with the skin near the area
// being repainted, drag images, and text matching. Held keys and buttons are set in the
// thread's keyboard state, which is what the control reads.

#include "ui/lists/report/OVReportCtrlLasso.h"
#include "ui/lists/report/OVReportCtrlHeader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "modules/OVModuleJournal.h"
#include "testing/OVHeldKeys.h"
#include "testing/OVScreenshot.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/skin/OVSkinTestSupport.h"
#include "ui/framework/skinned/OVDrawWnd.h"
#include "ui/lists/model/OVListUpdateBlock.h"
#include "ui/lists/report/OVReportTestSupport.h"
#include "ui/lists/view/OVListViewTestSupport.h"

namespace {

// Away from the windows of other test programs on the shared display.
constexpr int kLeft = 880;
constexpr int kTop = 600;
constexpr int kLassoReportWidth = 260;
constexpr int kLassoReportHeight = 160;
// Where the real cursor rests: in a corner of the host, below the rows, so that the list
// sees the mouse inside (and never leaving) while the test posts its moves.
constexpr POINT kParked{kLassoReportWidth - 30, kLassoReportHeight - 6};

// A list that records the drags, item menus and lasso ends it sees: the lasso layer
// itself, or a report control with columns above it. Moves of the real cursor to where
// it rests (the display's, when the host appears under it) are not the test's.
template <class Base>
class RecordingList : public Base {
 public:
  LRESULT OnMouseMove(int x, int y) override {
    if (x == kParked.x && y == kParked.y) return 0;
    return Base::OnMouseMove(x, y);
  }
  // A tick of the lasso's timer reads the real cursor, which other programs on the
  // shared display move. On a loaded machine a tick can come while a posted move is
  // still being handled, before the test stops the timer; so only the ticks the test
  // gives (TickLasso) reach the lasso.
  LRESULT OnTimer(UINT_PTR id) override { return id == OVReportCtrlLasso::kLassoTimer ? 0 : Base::OnTimer(id); }
  void TickLasso() { Base::OnTimer(OVReportCtrlLasso::kLassoTimer); }
  struct Drag {
    std::vector<OVListItem*> items;
    POINT point;
  };
  bool StartItemDrag(const OVTypedArray<OVListItem*>& items, int x, int y) override {
    drags.push_back({std::vector<OVListItem*>(items.GetData(), items.GetData() + items.GetCount()), POINT{x, y}});
    return true;
  }
  bool ShowContextMenu(OVListItem* const*, int, int, int) override {
    ++menus;
    return true;
  }
  bool OnLassoEnded() override {
    ++lassoEnds;
    return Base::OnLassoEnded();
  }
  std::vector<Drag> drags;
  int menus = 0;
  int lassoEnds = 0;
};
using RecordingLassoList = RecordingList<OVReportCtrlLasso>;
using RecordingColumnsList = RecordingList<OVReportCtrlHeader>;

class OVReportCtrlLassoDrag : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    ParkCursor();
    previousImages_ = ovlists::SetSharedImageListOverride(&images_);
    ASSERT_TRUE(host_.CreatePopup(RECT{kLeft, kTop, kLeft + kLassoReportWidth, kTop + kLassoReportHeight}));
    list_ = new RecordingLassoList();
    ASSERT_TRUE(list_->Create(OVWndRef(&host_), RECT{0, 0, kLassoReportWidth, kLassoReportHeight}, 78));
    host_.AddChild(OVWndRef(list_), true);
    list_->SetLassoOn(true);
  }
  void TearDown() override {
    host_.Destroy();
    ovuitest::PumpMessages();
    ovlists::SetSharedImageListOverride(previousImages_);
  }

  static void ParkCursor() { ::SetCursorPos(kLeft + kParked.x, kTop + kParked.y); }
  // Rows "Row 1" .. "Row n", laid out.
  std::vector<OVListItem*> Fill(int count) {
    std::vector<OVListItem*> items;
    {
      OVListUpdateBlock block(list_);
      for (int i = 0; i < count; ++i) {
        items.push_back(list_->InsertItem(OVString((L"Row " + std::to_wstring(i + 1)).c_str()), nullptr,
                                          kOVInsertLast, -1, 0));
      }
    }
    list_->UpdateLayout(false);
    return items;
  }
  // A point in the middle of an item's text, at a given x.
  POINT At(OVListItem* item, int x = 60) {
    const RECT rect = list_->GetItemRect(item, true);
    return POINT{x, (rect.top + rect.bottom) / 2};
  }
  void Post(UINT message, POINT point, WPARAM wParam = 0) {
    ::PostMessageW(host_.GetHwnd(), message, wParam, MAKELPARAM(point.x, point.y));
    ovuitest::PumpMessages();
  }
  // The button goes down at from and the mouse moves to each point with it held. The
  // lasso's timer is stopped once it starts, so that only the posted points count; at
  // the end the lasso takes the last point as a tick of its timer would.
  void Drag(UINT down, WPARAM button, int heldButton, POINT from, const std::vector<POINT>& path,
            std::vector<int> keys = {}) {
    keys.push_back(heldButton);
    ovtest::HeldKeys held(keys);
    ::Sleep(12);
    Post(down, from, button);
    // Moves of the real cursor elsewhere on the shared display do not reach the list.
    ::ReleaseCapture();
    for (const POINT& point : path) Move(point, button);
    if (list_->IsLassoActive() && !path.empty()) list_->UpdateLasso(path.back().x, path.back().y);
  }
  void Move(POINT point, WPARAM button) {
    Post(WM_MOUSEMOVE, point, button);
    if (list_->IsLassoActive()) list_->KillTimer(OVReportCtrlLasso::kLassoTimer);
  }
  std::vector<std::wstring> SelectedTexts() {
    std::vector<std::wstring> texts;
    for (OVListItem* item = list_->GetFirstItem(); item != nullptr; item = list_->GetNextItem(item, false, true, 0)) {
      if (item->HasFlag(kOVItemSelected)) texts.push_back(list_->GetItemText(item, 0).GetText());
    }
    return texts;
  }

  ovliststest::RecordingImageList images_;
  OVImageListService* previousImages_ = nullptr;
  ovliststest::WhiteReportHost host_;
  RecordingLassoList* list_ = nullptr;
};

TEST_F(OVReportCtrlLassoDrag, RightButtonDragSelectsTheRowsUnderTheRectangle) {
  struct Case {
    const char* name;
    bool shift;
    std::vector<std::wstring> expected;
  } cases[] = {
      {"alone", false, {L"Row 2", L"Row 3", L"Row 4"}},
      {"added with Shift", true, {L"Row 2", L"Row 3", L"Row 4", L"Row 6"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<OVListItem*> items = Fill(6);
    list_->SelectItem(items[5], false, 1, false, 0);
    std::vector<int> keys;
    if (test.shift) keys.push_back(VK_SHIFT);
    Drag(WM_RBUTTONDOWN, MK_RBUTTON, VK_RBUTTON, At(items[1]), {At(items[3], 120)}, keys);
    EXPECT_TRUE(list_->IsLassoActive());
    EXPECT_EQ(list_->IsLassoAdditive(), test.shift);
    EXPECT_EQ(SelectedTexts(), test.expected);
    // Moving back up gives the rows below back.
    {
      ovtest::HeldKeys held({VK_RBUTTON});
      Post(WM_MOUSEMOVE, At(items[2], 100), MK_RBUTTON);
    }
    std::vector<std::wstring> shrunk(test.expected);
    shrunk.erase(std::find(shrunk.begin(), shrunk.end(), L"Row 4"));
    EXPECT_EQ(SelectedTexts(), shrunk);

    // The release ends the lasso: no click, no item menu.
    Post(WM_RBUTTONUP, At(items[2], 100));
    EXPECT_FALSE(list_->IsLassoActive());
    EXPECT_EQ(list_->lassoEnds, 1);
    POINT screen = At(items[2], 100);
    ::ClientToScreen(host_.GetHwnd(), &screen);
    ::PostMessageW(host_.GetHwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(host_.GetHwnd()),
                   MAKELPARAM(screen.x, screen.y));
    ovuitest::PumpUntil([] { return false; }, 30);
    EXPECT_EQ(list_->menus, 0);
    EXPECT_EQ(SelectedTexts(), shrunk);
    list_->RemoveAllItems();
    list_->lassoEnds = 0;
  }
}

TEST_F(OVReportCtrlLassoDrag, LeftButtonLassoesFromAnUnselectedItemAndDragsTheSelection) {
  struct Case {
    const char* name;
    bool lassoOn;
    bool withLeftButton;
    bool pressOnSelected;
    bool lasso;
    bool drag;
  } cases[] = {
      {"left lasso off: a drag", true, false, false, false, true},
      {"left lasso on, unselected item: a lasso", true, true, false, true, false},
      {"left lasso on, selected item: a drag", true, true, true, false, true},
      {"lasso off: a drag", false, true, false, false, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::vector<OVListItem*> items = Fill(6);
    list_->SetLassoOn(test.lassoOn);
    list_->SetLassoWithLeftButton(test.withLeftButton);
    list_->SelectItems(std::vector<OVListItem*>{items[0], items[4]}.data(), 2, false, 1, false, 0);
    OVListItem* pressed = test.pressOnSelected ? items[4] : items[1];
    list_->drags.clear();
    // Moving inside the pressed row starts nothing.
    Drag(WM_LBUTTONDOWN, MK_LBUTTON, VK_LBUTTON, At(pressed), {At(pressed, 80)});
    EXPECT_FALSE(list_->IsLassoActive());
    EXPECT_TRUE(list_->drags.empty());
    {
      ovtest::HeldKeys held({VK_LBUTTON});
      Move(At(items[5], 80), MK_LBUTTON);
      if (list_->IsLassoActive()) Move(At(items[5], 81), MK_LBUTTON);
    }
    EXPECT_EQ(list_->IsLassoActive(), test.lasso);
    ASSERT_EQ(list_->drags.size(), test.drag ? 1u : 0u);
    if (test.drag) {
      // The selection when the pressed item is among it; else the pressed item alone (a
      // press without Ctrl or Shift made it the focus item, which the drag falls back to).
      const std::vector<OVListItem*> expected =
          test.pressOnSelected ? std::vector<OVListItem*>{items[0], items[4]} : std::vector<OVListItem*>{pressed};
      EXPECT_EQ(list_->drags[0].items, expected);
      EXPECT_EQ(list_->drags[0].point.y, At(items[5], 80).y);
      // The drag was handed over once: the button no longer counts as down.
      ovtest::HeldKeys held({VK_LBUTTON});
      Post(WM_MOUSEMOVE, At(items[3], 80), MK_LBUTTON);
      EXPECT_EQ(list_->drags.size(), 1u);
    } else {
      EXPECT_EQ(SelectedTexts(), (std::vector<std::wstring>{L"Row 2", L"Row 3", L"Row 4", L"Row 5", L"Row 6"}));
    }
    Post(WM_LBUTTONUP, At(items[5], 80));
    EXPECT_FALSE(list_->IsLassoActive());
    list_->RemoveAllItems();
  }
}

TEST_F(OVReportCtrlLassoDrag, WithColumnsAMoveIntoAnotherCellOfThePressedRowDrags) {
  // A report control with two columns takes the fixture's place.
  list_->Show(SW_HIDE);
  auto* columns = new RecordingColumnsList();
  ASSERT_TRUE(columns->Create(OVWndRef(&host_), RECT{0, 0, kLassoReportWidth, kLassoReportHeight}, 79));
  host_.AddChild(OVWndRef(columns), true);
  columns->AddColumn(OVString(L"Name"), 0, 100);
  columns->AddColumn(OVString(L"Size"), 0, 100);
  OVListItem* row = columns->InsertItem(OVString(L"Row 1"), nullptr, kOVInsertLast, -1, 0);
  columns->InsertItem(OVString(L"Row 2"), nullptr, kOVInsertLast, -1, 0);
  columns->UpdateLayout(false);
  const RECT rect = columns->GetItemRect(row, true);
  const int y = (rect.top + rect.bottom) / 2;

  ovtest::HeldKeys held({VK_LBUTTON});
  ::Sleep(12);
  Post(WM_LBUTTONDOWN, POINT{30, y}, MK_LBUTTON);
  ::ReleaseCapture();
  // Within the pressed cell nothing starts; the next column of the same row is a
  // cell of its own, and leaving the pressed cell drags the row.
  Post(WM_MOUSEMOVE, POINT{60, y}, MK_LBUTTON);
  EXPECT_TRUE(columns->drags.empty());
  Post(WM_MOUSEMOVE, POINT{150, y}, MK_LBUTTON);
  ASSERT_EQ(columns->drags.size(), 1u);
  EXPECT_EQ(columns->drags[0].items, std::vector<OVListItem*>{row});
  Post(WM_LBUTTONUP, POINT{150, y});
}

TEST_F(OVReportCtrlLassoDrag, LeftReleaseAfterALassoDoesNotClick) {
  std::vector<OVListItem*> items = Fill(6);
  list_->SetLassoWithLeftButton(true);
  Drag(WM_LBUTTONDOWN, MK_LBUTTON, VK_LBUTTON, At(items[3]), {At(items[1], 90)});
  ASSERT_TRUE(list_->IsLassoActive());
  // Released over a row the lasso covers: a click there would select it alone.
  Post(WM_LBUTTONUP, At(items[1], 90));
  EXPECT_EQ(SelectedTexts(), (std::vector<std::wstring>{L"Row 2", L"Row 3", L"Row 4"}));
  // The next press clicks again.
  ::Sleep(12);
  Post(WM_LBUTTONDOWN, At(items[5]), MK_LBUTTON);
  Post(WM_LBUTTONUP, At(items[5]));
  EXPECT_EQ(SelectedTexts(), (std::vector<std::wstring>{L"Row 6"}));
}

TEST_F(OVReportCtrlLassoDrag, TimerFollowsTheCursorAndScrollsAtTheViewportEdge) {
  std::vector<OVListItem*> items = Fill(40);
  Drag(WM_RBUTTONDOWN, MK_RBUTTON, VK_RBUTTON, At(items[0]), {At(items[1])});
  ASSERT_TRUE(list_->IsLassoActive());
  EXPECT_EQ(SelectedTexts(), (std::vector<std::wstring>{L"Row 1", L"Row 2"}));

  // Timer 3000 reads the cursor.
  POINT cursor = At(items[2]);
  ::ClientToScreen(host_.GetHwnd(), &cursor);
  ::SetCursorPos(cursor.x, cursor.y);
  list_->TickLasso();
  EXPECT_EQ(SelectedTexts(), (std::vector<std::wstring>{L"Row 1", L"Row 2", L"Row 3"}));
  ParkCursor();

  // Below the viewport the list scrolls (animated) and the rectangle grows with it.
  const int rowHeight = list_->GetItemRect(items[1], false).top - list_->GetItemRect(items[0], false).top;
  ASSERT_GT(rowHeight, 0);
  EXPECT_EQ(list_->GetTargetScrollY(), 0);
  const POINT below{60, kLassoReportHeight + 10};
  list_->UpdateLasso(below.x, below.y);
  EXPECT_GT(list_->GetTargetScrollY(), 0);
  ASSERT_TRUE(ovuitest::PumpUntil([&] { return !list_->IsSmoothScrolling(); }, 3000));
  for (int step = 0; step < 3; ++step) list_->UpdateLasso(below.x, below.y);
  ASSERT_TRUE(ovuitest::PumpUntil([&] { return !list_->IsSmoothScrolling(); }, 3000));
  const int scrolled = list_->GetVerticalScrollPos();
  EXPECT_GT(scrolled, 0);
  list_->UpdateLasso(below.x, below.y);
  const RECT lasso = list_->GetLassoRect();
  EXPECT_EQ(lasso.bottom, below.y + scrolled - list_->GetViewportRect(false).top);
  // Every row down to the one under the moving corner is selected.
  const std::vector<std::wstring> selected = SelectedTexts();
  ASSERT_FALSE(selected.empty());
  EXPECT_EQ(selected.front(), L"Row 1");
  EXPECT_GT(selected.size(), 8u);
  EXPECT_TRUE(list_->CancelLasso());
  EXPECT_FALSE(list_->CancelLasso());
  EXPECT_FALSE(list_->IsLassoActive());
}

TEST_F(OVReportCtrlLassoDrag, RectangleIsPaintedWithTheSkinNearTheRepaintedArea) {
  ovuitest::ScriptedSkin skin;
  skin.AddElement(L"List", L"Lasso", SIZE{16, 16}, 1);
  OVSkinService* previousSkin = list_->GetLook().skin;
  list_->GetLook().skin = &skin;
  Fill(8);
  OVCanvas canvas(RECT{0, 0, kLassoReportWidth, kLassoReportHeight});
  ASSERT_NE(canvas.GetPicture(), nullptr);

  // No lasso, nothing painted.
  EXPECT_TRUE(list_->DrawLasso(&canvas, RECT{0, 0, kLassoReportWidth, kLassoReportHeight}));
  EXPECT_TRUE(skin.DrawsOf(L"List", L"Lasso").empty());

  const RECT viewport = list_->GetViewportRect(false);
  const POINT press{viewport.left + 20, viewport.top + 10};
  struct Case {
    const char* name;
    POINT corner;
    RECT clip;
    RECT expected;
  } cases[] = {
      {"inside the clip", POINT{120, 70}, RECT{0, 0, kLassoReportWidth, kLassoReportHeight}, RECT{20, 10, 120, 70}},
      {"cut 16 pixels beyond a small clip", POINT{200, 120}, RECT{50, 40, 60, 50}, RECT{34, 24, 76, 66}},
      {"drawn up and to the left: normalised", POINT{5, 2}, RECT{0, 0, kLassoReportWidth, kLassoReportHeight},
       RECT{5, 2, 20, 10}},
  };
  Drag(WM_RBUTTONDOWN, MK_RBUTTON, VK_RBUTTON, press, {POINT{press.x + 60, press.y + 40}});
  ASSERT_TRUE(list_->IsLassoActive());
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    list_->UpdateLasso(viewport.left + test.corner.x, viewport.top + test.corner.y);
    skin.draws.clear();
    RECT clip = test.clip;
    ::OffsetRect(&clip, viewport.left, viewport.top);
    EXPECT_TRUE(list_->DrawLasso(&canvas, clip));
    const std::vector<ovuitest::ScriptedSkin::Draw> draws = skin.DrawsOf(L"List", L"Lasso");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].rect.left, viewport.left + test.expected.left);
    EXPECT_EQ(draws[0].rect.top, viewport.top + test.expected.top);
    EXPECT_EQ(draws[0].rect.right, viewport.left + test.expected.right);
    EXPECT_EQ(draws[0].rect.bottom, viewport.top + test.expected.bottom);
    EXPECT_EQ(draws[0].index, 0);
    EXPECT_EQ(draws[0].surface, canvas.GetPicture());
  }
  // A whole paint draws it over the rows as well.
  skin.draws.clear();
  ::RedrawWindow(host_.GetHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ovuitest::PumpMessages();
  EXPECT_FALSE(skin.DrawsOf(L"List", L"Lasso").empty());
  EXPECT_TRUE(list_->CancelLasso());
  list_->GetLook().skin = previousSkin;
}

TEST_F(OVReportCtrlLassoDrag, DragImagePaintsTheDragItemsAndTheHotSpotIsTheMessagePoint) {
  std::vector<OVListItem*> items = Fill(6);
  list_->SelectItems(std::vector<OVListItem*>{items[1], items[2]}.data(), 2, false, 1, false, 0);
  Drag(WM_LBUTTONDOWN, MK_LBUTTON, VK_LBUTTON, At(items[1]), {At(items[4])});
  ASSERT_EQ(list_->drags.size(), 1u);
  EXPECT_EQ(list_->GetDragItems().GetCount(), 2);
  Post(WM_LBUTTONUP, At(items[4]));

  // An item removed since is left out.
  list_->RemoveItem(items[2]);
  OVPicture* picture = nullptr;
  POINT hotSpot{-1, -1};
  ASSERT_TRUE(list_->CreateDragImage(&picture, &hotSpot));
  ASSERT_NE(picture, nullptr);
  ovuitest::PicturePtr held(picture);
  EXPECT_EQ(list_->GetDragItems().GetCount(), 1);
  EXPECT_EQ(picture->GetWidth(), kLassoReportWidth);
  EXPECT_EQ(picture->GetHeight(), kLassoReportHeight);
  // The dragged row is painted; the rows around it are not.
  auto alphaInRow = [&](OVListItem* item) {
    const RECT rect = list_->GetItemRect(item, true);
    int painted = 0;
    for (int x = rect.left; x < rect.right; x += 4) {
      if ((picture->GetPixel(x, (rect.top + rect.bottom) / 2) >> 24) != 0) ++painted;
    }
    return painted;
  };
  EXPECT_GT(alphaInRow(items[1]), 0);
  EXPECT_EQ(alphaInRow(items[0]), 0);
  EXPECT_EQ(alphaInRow(items[3]), 0);
  // The hot spot: the last message's cursor position in client coordinates.
  const DWORD position = ::GetMessagePos();
  POINT expected{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
  ::ScreenToClient(host_.GetHwnd(), &expected);
  EXPECT_EQ(hotSpot.x, expected.x);
  EXPECT_EQ(hotSpot.y, expected.y);

  // A picture handed in is replaced.
  OVPicture* again = ovui::CreateImage();
  ASSERT_TRUE(list_->CreateDragImage(&again, nullptr));
  ovuitest::PicturePtr heldAgain(again);
  EXPECT_EQ(again->GetWidth(), kLassoReportWidth);
}

TEST_F(OVReportCtrlLassoDrag, DragImageAsksTheImageModuleForAnExactCopyOfThePaintedRows) {
  // The copy is made at the same size over a blank picture, where a blend would give the
  // same pixels: only the image module's record shows which drawing was asked for.
  std::vector<OVListItem*> items = Fill(3);
  list_->SelectItems(std::vector<OVListItem*>{items[1]}.data(), 1, false, 1, false, 0);
  Drag(WM_LBUTTONDOWN, MK_LBUTTON, VK_LBUTTON, At(items[1]), {At(items[2])});
  Post(WM_LBUTTONUP, At(items[2]));
  ovjournal::Start();
  OVPicture* picture = nullptr;
  const bool made = list_->CreateDragImage(&picture, nullptr);
  const std::wstring journal = ovjournal::Read();
  ovjournal::Stop();
  ASSERT_TRUE(made);
  ovuitest::PicturePtr held(picture);
  EXPECT_NE(journal.find(L"image:SetOption 16;"), std::wstring::npos) << std::string(journal.begin(), journal.end());
}

TEST_F(OVReportCtrlLassoDrag, TypeAheadMatchesTheCurrentColumn) {
  std::vector<OVListItem*> items = Fill(3);
  list_->SetItemText(items[1], 1, OVString(L"Beta"));
  list_->SetItemText(items[2], 0, OVString(L"Gamma"));
  struct Case {
    OVListItem* item;
    const wchar_t* search;
    bool matches;
  } cases[] = {
      {items[2], L"amm", true}, {items[2], L"GAM", true}, {items[1], L"Beta", false}, {nullptr, L"Row", false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << list_->GetItemIndex(test.item) << " " << test.search);
    EXPECT_EQ(list_->ItemMatchesText(OVString(test.search), test.item), test.matches);
  }
  EXPECT_EQ(list_->FindNextMatch(OVString(L"gam"), items[0]), items[2]);
}

TEST_F(OVReportCtrlLassoDrag, Screenshot_LassoOverRowsWithTheDefaultSkin) {
  std::vector<OVListItem*> items = Fill(8);
  Drag(WM_RBUTTONDOWN, MK_RBUTTON, VK_RBUTTON, At(items[1], 30), {At(items[4], 180)});
  ASSERT_TRUE(list_->IsLassoActive());
  ::RedrawWindow(host_.GetHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ovuitest::PumpMessages();
  EXPECT_FALSE(ovtest::SaveWindowScreenshot(host_.GetHwnd(), L"report_lasso.png").empty());
  list_->CancelLasso();
}

}  // namespace
