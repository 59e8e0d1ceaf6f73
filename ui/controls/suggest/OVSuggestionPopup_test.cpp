// The suggestion popup: the top three of a result set and its order by text, the rows a
// fill makes (groups, the more-results row), the popup placed under its field and kept
// in the work area, keys posted to a stand-in field moving the selection and running
// rows, a chosen row reported to its job, the popup closing on Escape, Up from the first
// row and focus loss, a result arriving later, each new popup window handed to the skin
// service, and a popup with two groups kept as a screenshot.

#include "ui/controls/suggest/OVSuggestionPopup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "testing/OVHeldKeys.h"
#include "testing/OVScreenshot.h"
#include "testing/OVTestSupport.h"
#include "ui/controls/suggest/OVSuggestionTestSupport.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/layout/OVRectTestSupport.h"
#include "ui/framework/monitors/OVMonitor.h"
#include "ui/framework/monitors/OVMonitorTestSupport.h"
#include "ui/framework/skin/OVSkinTestSupport.h"

namespace {

// ---- The top three ----

TEST(OVSuggestionResults, GetTopThree_HighestScoresEarlierFirstPinnedLead) {
  struct Case {
    const char* name;
    std::vector<float> scores;
    int pinnedFirst, pinnedSecond;
    int expected[3];
  } cases[] = {
      {"empty", {}, -1, -1, {-1, -1, -1}},
      {"descending picks", {0.2f, 0.9f, 0.5f, 0.7f}, -1, -1, {1, 3, 2}},
      {"equal scores keep set order", {0.5f, 0.5f, 0.5f, 0.5f}, -1, -1, {0, 1, 2}},
      {"zero and negative never enter", {0.0f, -1.0f, 0.3f}, -1, -1, {2, -1, -1}},
      {"first pinned leads", {0.9f, 0.8f, 0.7f, 0.1f}, 3, -1, {3, 0, 1}},
      {"second pinned takes place two", {0.9f, 0.8f, 0.7f, 0.1f}, -1, 3, {0, 3, 1}},
      {"both pinned", {0.9f, 0.8f, 0.7f, 0.1f}, 3, 2, {3, 2, 0}},
      {"pinned outside the set kept for the caller", {0.9f}, 5, -1, {5, 0, -1}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    auto* results = new OVSuggestionResults();
    for (float score : test.scores) results->Add(new OVSuggestionResult(OVString(L"x"), score, OVString()));
    results->SetPinned(test.pinnedFirst, test.pinnedSecond);
    int top[3];
    results->GetTopThree(top);
    EXPECT_EQ(top[0], test.expected[0]);
    EXPECT_EQ(top[1], test.expected[1]);
    EXPECT_EQ(top[2], test.expected[2]);
    results->Release();
  }
}

TEST(OVSuggestionResults, SortByText_IgnoresCaseAndKeepsEqualTextsInTheirOrder) {
  // Sixty results, more than a shell sort finishes alone: twenty texts three times each,
  // scattered, every other one in lower case. The data holds each result's first place.
  auto* results = new OVSuggestionResults();
  std::vector<std::pair<std::wstring, int>> expected;
  for (int i = 0; i < 60; ++i) {
    const int key = (i * 37) % 20;
    std::wstring text = std::wstring(i % 2 == 0 ? L"Item " : L"item ") + std::to_wstring(key / 10) +
                        std::to_wstring(key % 10);
    results->Add(new OVSuggestionResult(OVString(text.c_str()), 1.0f, OVString(std::to_wstring(i).c_str())));
    expected.emplace_back(L"item " + std::to_wstring(key / 10) + std::to_wstring(key % 10), i);
  }
  std::stable_sort(expected.begin(), expected.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  results->SortByText();
  ASSERT_EQ(results->GetCount(), 60);
  for (int i = 0; i < 60; ++i) {
    EXPECT_EQ(std::wstring(results->GetAt(i)->data.GetText()), std::to_wstring(expected[i].second)) << i;
  }
  results->Release();
}

// ---- A job that answers from a table ----

class TableJob : public OVSuggestionJob {
 public:
  TableJob(OVSuggestionPopup* controller, const wchar_t* name, std::vector<std::wstring> texts)
      : OVSuggestionJob(controller), name_(name), texts_(std::move(texts)) {}

  // Publishes the table's texts that begin with the query (ignoring case), scored by
  // their order; a later job publishes nothing until Deliver.
  bool Search(const OVString& query) override {
    searches.push_back(query.GetText());
    OVLock lock(GetLock());
    if (later) {
      Publish(new OVSuggestionResults(), false);
      return true;
    }
    Publish(Answer(query), true);
    return true;
  }
  void Deliver() {
    {
      OVLock lock(GetLock());
      Publish(Answer(OVString(searches.back().c_str())), true);
    }
    if (GetController()->GetPopupWindow() != nullptr) GetController()->GetPopupWindow()->OnResultsReady();
  }
  bool Execute(OVSuggestionResult* result) override {
    executed.push_back(result->text.GetText());
    GetController()->Hide();
    return true;
  }
  bool ClearCache() override {
    ++cacheClears;
    return true;
  }
  void GetGroupTitle(OVString& title, bool, int, bool& italic) override {
    title = OVString(name_.c_str());
    italic = false;
  }
  bool Stop(int timeoutMs) override {
    ++stops;
    return OVSuggestionJob::Stop(timeoutMs);
  }
  // Searches answer in Search itself; no thread runs.
  bool DoSearch() override { return true; }
  bool ExecuteResult(OVSuggestionResult*) override { return true; }

  bool later = false;
  bool truncated = false;
  std::vector<std::wstring> searches;
  std::vector<std::wstring> executed;
  int cacheClears = 0;
  int stops = 0;

 private:
  OVSuggestionResults* Answer(const OVString& query) {
    auto* results = new OVSuggestionResults();
    float score = 1.0f;
    for (const std::wstring& text : texts_) {
      if (_wcsnicmp(text.c_str(), query.GetText(), query.GetLength()) != 0) continue;
      results->Add(new OVSuggestionResult(OVString(text.c_str()), score, OVString()));
      score -= 0.01f;
    }
    results->SetTruncated(truncated);
    return results;
  }

  std::wstring name_;
  std::vector<std::wstring> texts_;
};

// A controller whose jobs are made from tables.
class TablePopup : public OVSuggestionPopup {
 public:
  struct Group {
    const wchar_t* name;
    std::vector<std::wstring> texts;
  };
  explicit TablePopup(std::vector<Group> groups) : groups_(std::move(groups)) {}
  void CreateJobs() override {
    OVSuggestionPopup::CreateJobs();
    for (const Group& group : groups_) AddJob(new TableJob(this, group.name, group.texts));
  }
  TableJob* Job(int index) { return static_cast<TableJob*>(GetJob(index)); }

 private:
  std::vector<Group> groups_;
};

// The stand-in edit field: a window that offers every key posted to it to the popup
// first, as the edit control does, and records the keys that reach it.
class StandInField {
 public:
  StandInField(int x, int y, int width, int height) {
    static const wchar_t* kClass = RegisterClassOnce();
    hwnd = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, kClass, L"", WS_POPUP, x, y, width, height, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Shown without activation: the field never takes the foreground from other test
    // programs (and an activated window takes Wine seconds to destroy).
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  }
  ~StandInField() { DestroyWindow(hwnd); }
  OVWndRef Ref() const { return OVWndRef(hwnd, false); }
  // Posts a key press and handles the queue.
  void Press(int key) {
    PostMessageW(hwnd, WM_KEYDOWN, static_cast<WPARAM>(key), 0);
    ovtest::PumpMessages();
  }

  HWND hwnd = nullptr;
  OVSuggestionPopup* popup = nullptr;
  std::vector<int> keysReached;

 private:
  static const wchar_t* RegisterClassOnce() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &StandInField::Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = L"OVSuggestionTestField";
    RegisterClassW(&windowClass);
    return windowClass.lpszClassName;
  }
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* field = reinterpret_cast<StandInField*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_KEYDOWN && field != nullptr) {
      const int key = static_cast<int>(wParam);
      if (field->popup == nullptr || !field->popup->HandleKey(key)) field->keysReached.push_back(key);
      return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
};

using ovsuggesttest::Rows;

std::wstring Selected(OVSuggestionPopup& popup) {
  OVSuggestionList* list = popup.GetPopupWindow() != nullptr ? popup.GetPopupWindow()->GetList() : nullptr;
  if (list == nullptr) return L"(no popup)";
  OVListItem* item = list->GetSelectedItem(false);
  return item != nullptr ? list->GetItemText(item, 0).GetText() : L"(none)";
}

std::vector<std::wstring> Numbered(const wchar_t* stem, int count) {
  std::vector<std::wstring> texts;
  for (int i = 1; i <= count; ++i) texts.push_back(stem + std::to_wstring(i));
  return texts;
}

// The fields lie right of the area where other test programs compare screen pixels.
constexpr int kFieldX = 640;
constexpr int kFieldY = 300;
constexpr int kFieldWidth = 200;
constexpr int kFieldHeight = 22;

class OVSuggestionPopupOnScreen : public ovuitest::ModulesTest {
 protected:
  // A query whose popup does not watch the mouse and the focus (the test programs share
  // one display, so the focus may go to another program's window at any time).
  void QueryQuietly(TablePopup& popup, StandInField& field, const wchar_t* text) {
    field.popup = &popup;
    popup.Query(OVString(text), field.Ref());
    if (popup.GetPopupWindow() != nullptr) popup.GetPopupWindow()->KillTimer(OVSuggestionPopupWnd::kCheckTimer);
  }
};

TEST_F(OVSuggestionPopupOnScreen, Fill_GroupsTopThreeAndMoreResultsRows) {
  struct Case {
    const char* name;
    int count;
    bool truncated;
    std::vector<std::wstring> rows;
  } cases[] = {
      {"three results: no more-results row", 3, false, {L"# Files", L"  a1", L"  a2", L"  a3"}},
      {"four results: see all",
       4,
       false,
       {L"# Files", L"  a1", L"  a2", L"  a3", L"  See all 4 results", L"    a1", L"    a2", L"    a3", L"    a4"}},
      {"a truncated set: see first", 5, true,
       {L"# Files", L"  a1", L"  a2", L"  a3", L"  See first 5 results", L"    a1", L"    a2", L"    a3", L"    a4",
        L"    a5"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    StandInField field(kFieldX, kFieldY, kFieldWidth, kFieldHeight);
    TablePopup popup({{L"Files", Numbered(L"a", test.count)}});
    popup.Query(OVString(L"x"), field.Ref());  // makes the jobs; nothing matches
    popup.Job(0)->truncated = test.truncated;
    QueryQuietly(popup, field, L"a");
    ASSERT_NE(popup.GetPopupWindow(), nullptr);
    EXPECT_EQ(Rows(popup.GetPopupWindow()->GetList()), test.rows);
    EXPECT_TRUE(popup.IsVisible());
  }
}

TEST_F(OVSuggestionPopupOnScreen, Query_PlacesThePopupUnderItsFieldAndStopsJobsFirst) {
  StandInField field(kFieldX, kFieldY, kFieldWidth, kFieldHeight);
  TablePopup popup({{L"Files", {L"alpha", L"apple"}}, {L"Folders", {L"archive"}}});
  QueryQuietly(popup, field, L"a");
  ASSERT_TRUE(popup.IsVisible());
  RECT rect{};
  GetWindowRect(popup.GetPopupWindow()->GetHwnd(), &rect);
  EXPECT_EQ(rect.top, kFieldY + kFieldHeight);
  EXPECT_EQ(rect.left, kFieldX);
  EXPECT_EQ(rect.right - rect.left, kFieldWidth + OVSuggestionPopup::kExtraWidth);
  EXPECT_LE(rect.bottom - rect.top, OVSuggestionPopup::kMaxHeight);
  EXPECT_GE(rect.bottom - rect.top, OVSuggestionPopup::kMinHeight);
  // Never activated: the field keeps the keyboard.
  EXPECT_NE(GetWindowLongPtrW(popup.GetPopupWindow()->GetHwnd(), GWL_EXSTYLE) & WS_EX_NOACTIVATE, 0);
  EXPECT_EQ(Rows(popup.GetPopupWindow()->GetList()),
            (std::vector<std::wstring>{L"# Files", L"  alpha", L"  apple", L"# Folders", L"  archive"}));
  // The watch rectangle is the field and the popup, grown by 100 pixels.
  const RECT watch = popup.GetWatchRect();
  EXPECT_EQ(watch.left, kFieldX - 100);
  EXPECT_EQ(watch.top, kFieldY - 100);
  EXPECT_EQ(watch.bottom, rect.bottom + 100);

  // Typing on: every job is stopped before the next search, only the last query shows.
  const int stopsBefore = popup.Job(0)->stops;
  QueryQuietly(popup, field, L"ap");
  EXPECT_GT(popup.Job(0)->stops, stopsBefore);
  EXPECT_EQ(popup.Job(0)->searches.back(), L"ap");
  EXPECT_EQ(Rows(popup.GetPopupWindow()->GetList()), (std::vector<std::wstring>{L"# Files", L"  apple"}));

  // A query nobody may answer hides the popup; the caches are cleared.
  QueryQuietly(popup, field, L"");
  EXPECT_FALSE(popup.IsVisible());
  EXPECT_EQ(popup.GetPopupWindow(), nullptr);
  EXPECT_GT(popup.Job(0)->cacheClears, 0);
  EXPECT_EQ(popup.GetWatchRect().right, 0);
}

TEST_F(OVSuggestionPopupOnScreen, Query_NearTheBottomIsKeptInTheWorkAreaAndNeverTallerThan320) {
  OVMonitor monitor;
  const RECT work = monitor.GetRect(true);
  StandInField field(kFieldX, work.bottom - 30, kFieldWidth, kFieldHeight);
  TablePopup popup({{L"Many", Numbered(L"m", 60)}});
  QueryQuietly(popup, field, L"m");
  ASSERT_TRUE(popup.IsVisible());
  RECT rect{};
  GetWindowRect(popup.GetPopupWindow()->GetHwnd(), &rect);
  EXPECT_GE(rect.top, work.top);
  EXPECT_LE(rect.bottom, work.bottom);
  EXPECT_LE(rect.bottom - rect.top, OVSuggestionPopup::kMaxHeight);
  // Opened above the field, where there is room.
  EXPECT_LE(rect.bottom, work.bottom - 30);
}

TEST_F(OVSuggestionPopupOnScreen, Query_FittedIntoTheWorkAreaNotOverTheTaskbar) {
  // A monitor of the display's size less a 40-pixel taskbar. Five groups make the
  // tallest popup (320 pixels), which would fit beside the field on the monitor but
  // would cover the taskbar, so it opens on the field's other side.
  struct Case {
    const char* name;
    RECT work;
    int fieldX, fieldY;
    RECT expected;
  } cases[] = {
      {"taskbar at the bottom: opened above the field", {0, 0, 1280, 984}, kFieldX, 660,
       {kFieldX, 660 - OVSuggestionPopup::kMaxHeight, kFieldX + kFieldWidth + OVSuggestionPopup::kExtraWidth, 660}},
      {"taskbar at the right: ending at the field's right edge", {0, 0, 1240, 1024}, 910, kFieldY,
       {760, kFieldY + kFieldHeight, 1110, kFieldY + kFieldHeight + OVSuggestionPopup::kMaxHeight}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ovuitest::ScriptedMonitors monitors({{{0, 0, 1280, 1024}, c.work, true, L"\\\\.\\DISPLAY1"}});
    StandInField field(c.fieldX, c.fieldY, kFieldWidth, kFieldHeight);
    TablePopup popup({{L"A", Numbered(L"m", 4)},
                      {L"B", Numbered(L"m", 4)},
                      {L"C", Numbered(L"m", 4)},
                      {L"D", Numbered(L"m", 4)},
                      {L"E", Numbered(L"m", 4)}});
    QueryQuietly(popup, field, L"m");
    ASSERT_TRUE(popup.IsVisible());
    RECT rect{};
    GetWindowRect(popup.GetPopupWindow()->GetHwnd(), &rect);
    ASSERT_EQ(rect.bottom - rect.top, OVSuggestionPopup::kMaxHeight);
    EXPECT_EQ(ovuitest::Text(rect), ovuitest::Text(c.expected));
  }
}

TEST_F(OVSuggestionPopupOnScreen, Keys_MoveTheSelectionOverTitlesAndEnterRunsTheRow) {
  StandInField field(kFieldX, kFieldY, kFieldWidth, kFieldHeight);
  TablePopup popup({{L"Files", {L"alpha", L"apple"}}, {L"Folders", {L"archive"}}});
  QueryQuietly(popup, field, L"a");
  ASSERT_TRUE(popup.IsVisible());
  EXPECT_EQ(Selected(popup), L"(none)");
  EXPECT_FALSE(popup.WantsKey(VK_TAB));  // nothing selected yet
  EXPECT_TRUE(popup.WantsKey(VK_RETURN));
  EXPECT_TRUE(popup.WantsKey(VK_DOWN));

  struct Step {
    int key;
    const wchar_t* selected;
  } steps[] = {
      {VK_DOWN, L"alpha"},    // the title row is passed over
      {VK_DOWN, L"apple"},
      {VK_DOWN, L"archive"},  // over the second group's title
      {VK_UP, L"apple"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.selected);
    field.Press(step.key);
    EXPECT_EQ(Selected(popup), step.selected);
  }
  EXPECT_TRUE(field.keysReached.empty());  // every arrow was consumed
  EXPECT_TRUE(popup.WantsKey(VK_TAB));

  // Shift+Down is the field's.
  {
    ovtest::HeldKeys shift({VK_SHIFT});
    field.Press(VK_DOWN);
  }
  EXPECT_EQ(field.keysReached, (std::vector<int>{VK_DOWN}));
  EXPECT_EQ(Selected(popup), L"apple");

  field.Press(VK_RETURN);
  EXPECT_EQ(popup.Job(0)->executed, (std::vector<std::wstring>{L"apple"}));
  EXPECT_TRUE(popup.Job(1)->executed.empty());
  EXPECT_FALSE(popup.IsVisible());
  // Further keys reach the field.
  field.Press(VK_DOWN);
  EXPECT_EQ(field.keysReached, (std::vector<int>{VK_DOWN, VK_DOWN}));
}

TEST_F(OVSuggestionPopupOnScreen, Keys_UpOnTheFirstRowAndEscapeClose) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    bool shift;
    std::vector<int> reachingField;
  } cases[] = {
      {"up on the first row", {VK_DOWN, VK_UP}, false, {}},
      {"escape is consumed", {VK_ESCAPE}, false, {}},
      {"shift+escape closes and reaches the field", {VK_ESCAPE}, true, {VK_ESCAPE}},
      {"down past the last row", {VK_DOWN, VK_DOWN, VK_DOWN}, false, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    StandInField field(kFieldX, kFieldY, kFieldWidth, kFieldHeight);
    TablePopup popup({{L"Files", {L"alpha", L"apple"}}});
    QueryQuietly(popup, field, L"a");
    ASSERT_TRUE(popup.IsVisible());
    for (size_t i = 0; i < test.keys.size(); ++i) {
      EXPECT_TRUE(popup.IsVisible());
      if (test.shift) {
        ovtest::HeldKeys shift({VK_SHIFT});
        field.Press(test.keys[i]);
      } else {
        field.Press(test.keys[i]);
      }
    }
    EXPECT_FALSE(popup.IsVisible());
    EXPECT_EQ(field.keysReached, test.reachingField);
    EXPECT_TRUE(popup.Job(0)->executed.empty());
  }
}

TEST_F(OVSuggestionPopupOnScreen, Keys_DownOnACollapsedMoreResultsRowExpandsItAndTabRunsTheSelection) {
  StandInField field(kFieldX, kFieldY, kFieldWidth, kFieldHeight);
  TablePopup popup({{L"Files", Numbered(L"f", 5)}});
  QueryQuietly(popup, field, L"f");
  OVSuggestionList* list = popup.GetPopupWindow()->GetList();
  for (int i = 0; i < 4; ++i) field.Press(VK_DOWN);
  EXPECT_EQ(Selected(popup), L"See all 5 results");
  OVListItem* more = list->GetSelectedItem(false);
  EXPECT_FALSE(more->HasFlag(kOVItemExpanded));  // moving onto it did not open it
  field.Press(VK_DOWN);
  EXPECT_TRUE(more->HasFlag(kOVItemExpanded));
  EXPECT_TRUE(popup.IsVisible());
  field.Press(VK_DOWN);
  field.Press(VK_DOWN);
  EXPECT_EQ(Selected(popup), L"f2");
  field.Press(VK_TAB);
  EXPECT_EQ(popup.Job(0)->executed, (std::vector<std::wstring>{L"f2"}));
  EXPECT_FALSE(popup.IsVisible());
  EXPECT_TRUE(field.keysReached.empty());
}

TEST_F(OVSuggestionPopupOnScreen, Click_RunsTheRowAndTheWindowOutlivesTheClick) {
  StandInField field(kFieldX, kFieldY, kFieldWidth, kFieldHeight);
  TablePopup popup({{L"Files", {L"alpha", L"apple"}}});
  QueryQuietly(popup, field, L"a");
  OVSuggestionPopupWnd* window = popup.GetPopupWindow();
  OVSuggestionList* list = window->GetList();
  OVWndDestroyWatch watch(window);
  OVListItem* title = list->GetFirstItem();
  ASSERT_TRUE(OVSuggestionList::IsTitleRow(title));
  EXPECT_FALSE(list->ExecuteItem(title));  // a title runs nothing

  OVListItem* apple = list->GetLastRow();
  EXPECT_TRUE(list->OnItemClicked(apple, 5, 5));
  EXPECT_EQ(popup.Job(0)->executed, (std::vector<std::wstring>{L"apple"}));
  // The popup is hidden at once, but its window (and the list still handling the
  // click) goes only once the message loop runs again.
  EXPECT_FALSE(popup.IsVisible());
  EXPECT_EQ(popup.GetPopupWindow(), nullptr);
  EXPECT_FALSE(watch.IsDestroyed());
  EXPECT_FALSE(IsWindowVisible(window->GetHwnd()));
  EXPECT_TRUE(ovtest::PumpUntil([&] { return watch.IsDestroyed(); }, 5000));

  // A click posted to the popup: the report control's press and release run the row
  // and go on with the list after the popup was hidden under them.
  QueryQuietly(popup, field, L"a");
  window = popup.GetPopupWindow();
  ASSERT_NE(window, nullptr);
  list = window->GetList();
  OVWndDestroyWatch secondWatch(window);
  const RECT row = list->GetItemRect(list->GetFirstRow(), true);
  const LPARAM point = MAKELPARAM((row.left + row.right) / 2, (row.top + row.bottom) / 2);
  ::Sleep(12);
  ::PostMessageW(window->GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, point);
  ::PostMessageW(window->GetHwnd(), WM_LBUTTONUP, 0, point);
  EXPECT_TRUE(ovtest::PumpUntil([&] { return secondWatch.IsDestroyed(); }, 5000));
  EXPECT_EQ(popup.Job(0)->executed, (std::vector<std::wstring>{L"apple", L"alpha"}));
  EXPECT_FALSE(popup.IsVisible());
}

TEST_F(OVSuggestionPopupOnScreen, Focus_LossClosesThePopupWithin250Ms) {
  StandInField field(kFieldX, kFieldY, kFieldWidth, kFieldHeight);
  StandInField other(kFieldX, kFieldY + 400, kFieldWidth, kFieldHeight);
  TablePopup popup({{L"Files", {L"alpha", L"apple"}}});
  field.popup = &popup;
  popup.Query(OVString(L"a"), field.Ref());  // the 250 ms check stays on
  ASSERT_TRUE(popup.IsVisible());
  // The focus set here, right before the check: on a window that is neither the field
  // nor the popup.
  SetFocus(other.hwnd);
  EXPECT_TRUE(ovtest::PumpUntil([&] { return !popup.IsVisible(); }, 5000));
  EXPECT_EQ(popup.GetPopupWindow(), nullptr);
}

TEST_F(OVSuggestionPopupOnScreen, Mouse_FarFromTheFieldAndThePopupClosesIt) {
  StandInField field(kFieldX, kFieldY, kFieldWidth, kFieldHeight);
  TablePopup popup({{L"Files", {L"alpha", L"apple"}}});
  SetCursorPos(kFieldX + 10, kFieldY + 10);
  QueryQuietly(popup, field, L"a");
  ASSERT_TRUE(popup.IsVisible());
  SetCursorPos(kFieldX + 1000, kFieldY + 600);
  EXPECT_TRUE(popup.CheckMouseAndFocus());
  EXPECT_FALSE(popup.IsVisible());
}

TEST_F(OVSuggestionPopupOnScreen, Results_ArrivingLaterShowThePopupOnce) {
  StandInField field(kFieldX, kFieldY, kFieldWidth, kFieldHeight);
  TablePopup popup({{L"Files", {L"alpha", L"apple"}}});
  popup.Query(OVString(L"zz"), field.Ref());  // makes the jobs
  popup.Job(0)->later = true;
  QueryQuietly(popup, field, L"a");
  // Still searching: the window exists but stays hidden.
  ASSERT_NE(popup.GetPopupWindow(), nullptr);
  EXPECT_FALSE(popup.IsVisible());
  popup.Job(0)->Deliver();
  EXPECT_FALSE(popup.IsVisible());  // the refresh waits 50 ms for further reports
  EXPECT_TRUE(ovtest::PumpUntil([&] { return popup.IsVisible(); }, 5000));
  EXPECT_EQ(Rows(popup.GetPopupWindow()->GetList()), (std::vector<std::wstring>{L"# Files", L"  alpha", L"  apple"}));
}

TEST_F(OVSuggestionPopupOnScreen, Busy_QueriesOnlyHideThePopup) {
  StandInField field(kFieldX, kFieldY, kFieldWidth, kFieldHeight);
  TablePopup popup({{L"Files", {L"alpha", L"apple"}}});
  QueryQuietly(popup, field, L"a");
  ASSERT_TRUE(popup.IsVisible());
  OVSuggestionPopup::SetBusy(true);
  QueryQuietly(popup, field, L"al");
  OVSuggestionPopup::SetBusy(false);
  EXPECT_FALSE(popup.IsVisible());
  EXPECT_EQ(popup.Job(0)->searches, (std::vector<std::wstring>{L"a"}));
}

TEST_F(OVSuggestionPopupOnScreen, Query_HandsEachNewPopupWindowToTheSkinOnce) {
  ovuitest::ScopedScriptedSkin skin;
  StandInField field(kFieldX, kFieldY, kFieldWidth, kFieldHeight);
  TablePopup popup({{L"Files", {L"alpha", L"apple"}}});
  QueryQuietly(popup, field, L"a");
  ASSERT_NE(popup.GetPopupWindow(), nullptr);
  EXPECT_EQ(skin.skin.attached, (std::vector<HWND>{popup.GetPopupWindow()->GetHwnd()}));
  QueryQuietly(popup, field, L"al");
  EXPECT_EQ(skin.skin.attached.size(), 1u) << "the window the popup keeps is not handed over again";
  // Hidden, the window goes; the next query makes a new one.
  QueryQuietly(popup, field, L"");
  ASSERT_EQ(popup.GetPopupWindow(), nullptr);
  QueryQuietly(popup, field, L"a");
  ASSERT_NE(popup.GetPopupWindow(), nullptr);
  ASSERT_EQ(skin.skin.attached.size(), 2u);
  EXPECT_EQ(skin.skin.attached[1], popup.GetPopupWindow()->GetHwnd());
}

TEST_F(OVSuggestionPopupOnScreen, Screenshot_TwoGroups) {
  StandInField field(kFieldX, kFieldY, kFieldWidth, kFieldHeight);
  TablePopup popup({{L"Recent folders", {L"Music", L"Music Videos", L"Mixes"}},
                    {L"Downloads", {L"Mike's tapes", L"Minimal techno", L"Mozart", L"Mingus"}}});
  QueryQuietly(popup, field, L"m");
  ASSERT_TRUE(popup.IsVisible());
  field.Press(VK_DOWN);
  field.Press(VK_DOWN);
  HWND hwnd = popup.GetPopupWindow()->GetHwnd();
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ovtest::PumpMessages();
  std::wstring path = ovtest::SaveWindowScreenshot(hwnd, L"suggestion_popup.png");
  EXPECT_FALSE(path.empty());
}

}  // namespace
