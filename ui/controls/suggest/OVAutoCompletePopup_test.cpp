// The autocompletion of edit fields: the search job's scores and group titles, the busy
// window while a long result runs; a field with candidates under the virtual display
// showing, limiting and leaving out candidates;
// queries answered without a thread (extending a query without results, returning to an
// earlier one); accepting a folder into a path; searches stopped and restarted while the
// popup reads the published set; a field destroyed during a search; and the popup under
// its field kept as the screenshot autocomplete_popup.png.

#include "ui/controls/suggest/OVAutoCompletePopup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "system/modules/OVBridges.h"
#include "testing/OVScreenshot.h"
#include "testing/OVTestSupport.h"
#include "testing/OVWindowSearch.h"
#include "ui/controls/OVControlsTestSupport.h"
#include "ui/controls/combo/OVComboBox.h"
#include "ui/controls/combo/OVComboDropDown.h"
#include "ui/controls/edit/OVEditCtrl.h"
#include "ui/controls/edit/OVEditTestSupport.h"
#include "ui/controls/suggest/OVAutoCompleteJob.h"
#include "ui/controls/suggest/OVSuggestionTestSupport.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/skin/OVSkin.h"

namespace {

using ovsuggesttest::Rows;

std::vector<std::wstring> NumberedTwoDigits(const wchar_t* stem, int count) {
  std::vector<std::wstring> texts;
  for (int i = 1; i <= count; ++i) {
    wchar_t number[8];
    swprintf(number, 8, L"%02d", i);
    texts.push_back(stem + std::wstring(number));
  }
  return texts;
}

// ---- The job's own rules ----

// A job whose search finds nothing; the tests call its matching directly.
class PlainJob : public OVSuggestionJob {
 public:
  PlainJob() : OVSuggestionJob(nullptr) {}
  ~PlainJob() override { Stop(-1); }
  // Stores the query as a search does and waits for the (empty) search to end.
  void SetQuery(const wchar_t* query) {
    Search(OVString(query));
    Stop(-1);
  }
  using OVSuggestionJob::GetBuildingResults;
  using OVSuggestionJob::SetName;
  OVString GetSearchingSuffix() override { return suffix; }

  OVString suffix;

 protected:
  bool DoSearch() override { return true; }
  bool ExecuteResult(OVSuggestionResult*) override { return true; }
};

class OVSuggestionJobMatch : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    ASSERT_NE(GetTextService(true), nullptr);
  }
};

TEST_F(OVSuggestionJobMatch, ScoreMatch_EarlyShortWordStartMatchesScoreHighest) {
  struct Case {
    const wchar_t* query;
    const wchar_t* candidate;
    float expected;
  } cases[] = {
      {L"ab", L"", 0.0f},
      {L"ab", L"xyz", 0.0f},
      // (query length / L) x (1 - first position / L), doubled per word at a word's start.
      {L"ab", L"abc", 2.0f / 3.0f * 2.0f},
      {L"ab", L"ab", 2.0f},
      {L"ab", L"cab", 2.0f / 3.0f * (1.0f - 1.0f / 3.0f)},
      {L"ab", L"c ab", 0.5f * 0.5f * 2.0f},
      {L"ab", L"cab ab", 2.0f / 6.0f * (1.0f - 1.0f / 6.0f) * 2.0f},  // a later word start doubles
      {L"AB", L"abc", 2.0f / 3.0f * 2.0f},                             // case is ignored
      {L"beyonce", L"Beyonc\x00E9", 2.0f},                             // so are marks
      // Every word must be found; the earliest decides the position.
      {L"ab cd", L"cd ab", 1.0f * 2.0f * 2.0f},
      {L"ab cd", L"ab", 0.0f},
      {L"a b", L"a bc", 0.75f * 2.0f * 2.0f},
      // One character: only the first character counts.
      {L"a", L"Apple", 1.0f},
      {L"a", L"banana", 0.0f},
      {L"B", L"bob", 1.0f},
  };
  PlainJob job;
  int index = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << "case " << index++);
    job.SetQuery(test.query);
    EXPECT_NEAR(job.ScoreMatch(OVString(test.candidate), false), test.expected, 1e-5);
  }
  // At the start only: a later position does not count.
  job.SetQuery(L"ab");
  EXPECT_EQ(job.ScoreMatch(OVString(L"cab"), true), 0.0f);
  EXPECT_GT(job.ScoreMatch(OVString(L"abc"), true), 0.0f);
}

TEST_F(OVSuggestionJobMatch, AddCandidate_KeepsMatchesOnceIgnoringCaseWithTheirIndex) {
  PlainJob job;
  job.SetQuery(L"mu");
  OVInt64Set seen;
  EXPECT_TRUE(job.AddCandidate(OVString(L"Music"), false, seen, 0));
  EXPECT_FALSE(job.AddCandidate(OVString(L"Rock"), false, seen, 1));   // no match
  EXPECT_FALSE(job.AddCandidate(OVString(L"MUSIC"), false, seen, 2));  // a case twin
  EXPECT_TRUE(job.AddCandidate(OVString(L"Drum music"), false, seen, 3));
  OVSuggestionResults* results = job.GetBuildingResults();
  ASSERT_EQ(results->GetCount(), 2);
  EXPECT_EQ(std::wstring(results->GetAt(0)->text.GetText()), L"Music");
  EXPECT_EQ(std::wstring(results->GetAt(1)->data.GetText()), L"3");
  EXPECT_GT(results->GetAt(0)->score, results->GetAt(1)->score);
  // A stop discards what a search had built.
  job.Stop(-1);
  EXPECT_EQ(job.GetBuildingResults()->GetCount(), 0);
}

TEST_F(OVSuggestionJobMatch, GetGroupTitle_NamesSearchingAndEmptyGroups) {
  struct Case {
    bool searching;
    int count;
    const wchar_t* expected;
  } cases[] = {
      {true, 0, L"Folders (searching)"},
      {true, 4, L"Folders (searching)"},
      {false, 0, L"Folders (no results)"},
      {false, 4, L"Folders"},
  };
  PlainJob job;
  job.SetName(OVString(L"Folders"));
  job.suffix = OVString(L" (searching)");
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << test.searching << " " << test.count);
    OVString title;
    bool italic = true;
    job.GetGroupTitle(title, test.searching, test.count, italic);
    EXPECT_EQ(std::wstring(title.GetText()), test.expected);
    EXPECT_FALSE(italic);
  }
}

// A job whose result takes a while: while it runs, it looks for the busy window of this
// process and notes its text.
class SlowResultJob : public PlainJob {
 public:
  std::wstring busyText;
  bool busyOnAnotherThread = false;

 protected:
  bool ExecuteResult(OVSuggestionResult*) override {
    for (int i = 0; i < 250 && busyText.empty(); ++i) {
      Sleep(20);
      HWND window = ovtest::FindShownWindowOfProcess(GetCurrentProcessId(), L"OVToolsBusyWindow");
      if (window == nullptr) continue;
      busyText = ovtest::WindowText(window);
      busyOnAnotherThread = GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId();
    }
    return true;
  }
};

TEST_F(OVSuggestionJobMatch, Execute_ALongResultShowsTheBusyWindowUntilItEnds) {
  OVDialogService* dialogs = GetDialogService(true);
  ASSERT_NE(dialogs, nullptr);
  dialogs->SetAutomation(false);
  SlowResultJob job;
  OVSuggestionResult result(OVString(L"Music"), 1.0f, OVString(L"0"));
  EXPECT_TRUE(job.Execute(&result));
  EXPECT_EQ(job.busyText, L"Loading...");
  EXPECT_TRUE(job.busyOnAnotherThread) << "the busy window runs while the UI thread works";
  EXPECT_EQ(ovtest::FindShownWindowOfProcess(GetCurrentProcessId(), L"OVToolsBusyWindow"), nullptr)
      << "gone with the work";
}

// ---- A field with candidates ----

// A field that offers a fixed list of candidates (read on the search's thread: the tests
// change them only while no search runs), optionally slowly.
class CandidateEdit : public OVEditCtrl {
 public:
  // The search reads candidates: it must end before they go.
  ~CandidateEdit() override { DestroySuggestions(); }
  bool GetAutoCompleteList(OVStringArray& out) override {
    fetches.fetch_add(1);
    if (fetchDelayMs > 0) Sleep(static_cast<DWORD>(fetchDelayMs));
    for (const std::wstring& candidate : candidates) out.Add(OVString(candidate.c_str()));
    return true;
  }
  OVString GetWordSeparators() override { return OVString(separators.c_str()); }

  std::vector<std::wstring> candidates;
  std::wstring separators;
  std::atomic<int> fetches{0};
  int fetchDelayMs = 0;
};

// The form lies right of the area where other test programs compare screen pixels.
constexpr RECT kAutoCompleteFormRect{620, 240, 960, 300};
constexpr RECT kFieldRect{10, 16, 290, 42};

class OVAutoCompleteField : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    ASSERT_NE(GetTextService(true), nullptr);
    ASSERT_NE(ovui::EnsureSkinService(), nullptr);
    ASSERT_TRUE(form.CreateAt(kAutoCompleteFormRect));
    listener.Create(nullptr);
    edit = new CandidateEdit();
    edit->suggestionPopup = true;
    edit->Create(OVWndRef(&form), 100);
    form.AddChild(OVWndRef(edit), true);
    edit->SetWindowPos(kFieldRect, 0, OVWndRef());
    edit->BindCommand(&listener, OVEditCore::kCompletionAccepted, &ovedittest::Listener::OnEvent);
    ovtest::PumpMessages();
  }
  void TearDown() override { form.Destroy(); }

  // Changes the text as typing does (the field queries its popup). The popup's check of
  // the mouse and the focus is switched off: the test programs share one display, and
  // the focus may go to another program's window at any time.
  void Type(const wchar_t* text) {
    edit->OVEditCore::SetText(OVString(text), 1, 0);
    if (Popup() != nullptr && Popup()->GetPopupWindow() != nullptr) {
      Popup()->GetPopupWindow()->KillTimer(OVSuggestionPopupWnd::kCheckTimer);
    }
  }
  OVAutoCompletePopup* Popup() { return static_cast<OVAutoCompletePopup*>(edit->suggestions); }
  OVSuggestionJob* Job() { return Popup() != nullptr ? Popup()->GetJob(0) : nullptr; }
  bool Finished() {
    OVLock lock(&Job()->GetLock());
    return Job()->IsFinished();
  }
  // Waits for the search to publish, then refreshes as the popup window's timer does.
  void Answer() {
    ASSERT_NE(Job(), nullptr);
    ASSERT_TRUE(ovtest::PumpUntil([&] { return Finished(); }, 10000));
    Popup()->Refresh();
  }
  std::vector<std::wstring> Shown() {
    if (!Popup()->IsShown()) return {};
    return Rows(Popup()->GetPopupWindow()->GetList());
  }
  std::wstring Text() { return edit->OVEditCore::GetText(false, 0).GetText(); }

  ovctrltest::FormWnd form;
  ovedittest::Listener listener;
  CandidateEdit* edit = nullptr;
};

TEST_F(OVAutoCompleteField, ResultsArriving_ShowTheTopThreeAndAllUnderSeeAll) {
  edit->candidates = NumberedTwoDigits(L"alpha", 25);
  edit->candidates.push_back(L"beta");
  Type(L"alp");
  // No refresh by hand: the job's report shows the popup.
  ASSERT_TRUE(ovtest::PumpUntil([&] { return Popup()->IsShown(); }, 10000));
  const std::vector<std::wstring> rows = Shown();
  ASSERT_EQ(rows.size(), 3u + 1u + 25u);
  EXPECT_EQ(std::vector<std::wstring>(rows.begin(), rows.begin() + 5),
            (std::vector<std::wstring>{L"alpha01", L"alpha02", L"alpha03", L"See all 25 results", L"  alpha01"}));
  EXPECT_EQ(rows.back(), L"  alpha25");
  // Placed under the field, 150 pixels wider.
  RECT popup{};
  GetWindowRect(Popup()->GetPopupWindow()->GetHwnd(), &popup);
  EXPECT_EQ(popup.top, kAutoCompleteFormRect.top + kFieldRect.bottom);
  EXPECT_EQ(popup.left, kAutoCompleteFormRect.left + kFieldRect.left);
  EXPECT_EQ(popup.right - popup.left, kFieldRect.right - kFieldRect.left + OVSuggestionPopup::kExtraWidth);
}

TEST_F(OVAutoCompleteField, Limits_ShortQueriesShowAtMostTwentyLongOnesStopAtAHundred) {
  struct Case {
    const char* name;
    int count;
    const wchar_t* query;
    std::wstring moreRow;  // empty: no popup
  } cases[] = {
      {"one letter, 25 matches: nothing", 25, L"a", L""},
      {"two letters, 21 matches: nothing", 21, L"al", L""},
      {"one letter, 20 matches", 20, L"a", L"See all 20 results"},
      {"three letters, 150 matches: the first hundred", 150, L"alp", L"See first 100 results"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    edit->candidates = NumberedTwoDigits(L"alpha", test.count);
    Type(L"");  // hides the popup and clears the caches
    Type(test.query);
    Answer();
    const std::vector<std::wstring> rows = Shown();
    if (test.moreRow.empty()) {
      EXPECT_TRUE(rows.empty());
    } else {
      ASSERT_GE(rows.size(), 4u);
      EXPECT_EQ(rows[3], test.moreRow);
    }
  }
}

TEST_F(OVAutoCompleteField, LoneMatchEqualToTheWord_IsNotOffered) {
  struct Case {
    const char* name;
    std::vector<std::wstring> candidates;
    const wchar_t* query;
    std::vector<std::wstring> shown;
  } cases[] = {
      {"the lone match", {L"Music", L"Rock"}, L"music", {}},
      {"a case twin counts once", {L"Music", L"MUSIC", L"Rock"}, L"Music", {}},
      {"beside another match", {L"Music", L"Musicals"}, L"music", {L"Music", L"Musicals"}},
      {"a lone longer match", {L"Musicals", L"Rock"}, L"music", {L"Musicals"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    edit->candidates = test.candidates;
    Type(L"");
    Type(test.query);
    Answer();
    EXPECT_EQ(Shown(), test.shown);
  }
}

TEST_F(OVAutoCompleteField, ExtendingAQueryWithoutResults_AnswersAtOnceWithoutAThread) {
  edit->candidates = {L"alpha", L"beta"};
  Type(L"zq");
  Answer();
  EXPECT_TRUE(Shown().empty());
  const int starts = Job()->GetStartCount();
  const int fetches = edit->fetches.load();
  Type(L"zqx");
  EXPECT_TRUE(Finished());  // no pumping: answered inside the query
  Type(L"zqx y");
  EXPECT_TRUE(Finished());
  EXPECT_EQ(Job()->GetStartCount(), starts);
  EXPECT_EQ(edit->fetches.load(), fetches);
  EXPECT_FALSE(Popup()->IsShown());

  // Once the popup was hidden (the answers forgotten), the same query searches again:
  // the candidates may have changed meanwhile.
  Popup()->Hide();
  edit->candidates.push_back(L"zqxa");
  Type(L"zqx");
  EXPECT_EQ(Job()->GetStartCount(), starts + 1);
  Answer();
  EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"zqxa"}));

  // A query of one character matched differently: extending it searches again.
  Type(L"");
  Type(L"z");
  Answer();
  Type(L"zy");
  EXPECT_EQ(Job()->GetStartCount(), starts + 3);
  Answer();
}

TEST_F(OVAutoCompleteField, ReturningToAnEarlierQuery_AnswersFromTheCache) {
  edit->candidates = {L"alpha", L"alphabet", L"alps", L"beta"};
  Type(L"alp");
  Answer();
  EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"alps", L"alpha", L"alphabet"}));
  Type(L"alph");
  Answer();
  EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"alpha", L"alphabet"}));
  const int starts = Job()->GetStartCount();
  Type(L"alp");
  EXPECT_TRUE(Finished());
  EXPECT_EQ(Job()->GetStartCount(), starts);
  // Shown from the cache inside the query, in the same order.
  EXPECT_EQ(Shown(), (std::vector<std::wstring>{L"alps", L"alpha", L"alphabet"}));
  EXPECT_EQ(Job()->GetCacheCount(), 2);
  // Hiding forgets the answers.
  Popup()->Hide();
  EXPECT_EQ(Job()->GetCacheCount(), 0);
}

TEST_F(OVAutoCompleteField, TheSameWordInAnotherFolder_IsSearchedAgain) {
  // A path field's candidates are the entries of the folder before the word: a text
  // pasted over the whole field keeps the word but changes the folder.
  edit->separators = L"\\";
  struct Case {
    const char* name;
    const wchar_t* first;
    std::vector<std::wstring> firstFolder;
    const wchar_t* second;
    std::vector<std::wstring> secondFolder;
    std::vector<std::wstring> shown;
  } cases[] = {
      {"an answered word", L"C:\\Music\\mus", {L"musicals\\", L"museums\\"}, L"D:\\Old\\mus", {L"mustard\\"},
       {L"mustard\\"}},
      {"a longer word after one without results", L"C:\\Music\\zz", {L"alpha\\"}, L"D:\\Old\\zzy", {L"zzyzx\\"},
       {L"zzyzx\\"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Type(L"");
    edit->candidates = test.firstFolder;
    Type(test.first);
    Answer();
    edit->candidates = test.secondFolder;
    Type(test.second);
    Answer();
    EXPECT_EQ(Shown(), test.shown);
  }
}

TEST_F(OVAutoCompleteField, AcceptingAFolder_ReplacesOnlyTheWordAfterTheLastSeparator) {
  edit->separators = L"\\";
  edit->candidates = {L"abba\\", L"Other\\", L"abc\\"};
  Type(L"C:\\Music\\ab");
  Answer();
  // The shorter match first.
  ASSERT_EQ(Shown(), (std::vector<std::wstring>{L"abc\\", L"abba\\"}));
  EXPECT_TRUE(edit->HandleKey(VK_DOWN, false, false));
  EXPECT_TRUE(edit->HandleKey(VK_DOWN, false, false));
  EXPECT_TRUE(edit->HandleKey(VK_RETURN, false, false));
  EXPECT_EQ(Text(), L"C:\\Music\\abba\\");
  EXPECT_EQ(listener.Count(OVEditCore::kCompletionAccepted), 1);
  EXPECT_FALSE(Popup()->IsShown());
  EXPECT_FALSE(OVSuggestionPopup::IsBusy());
  // The caret and the anchor at the end, the field editing.
  EXPECT_EQ(edit->caret.offset, static_cast<int>(Text().size()));
  EXPECT_FALSE(edit->HasSelection());
  EXPECT_TRUE(edit->editing);
}

TEST_F(OVAutoCompleteField, AnOwnerRemovingTheFieldOnTheAcceptedText_IsLeftAlone) {
  struct Case {
    const char* name;
    int removeAt;
    std::vector<int> heard;  // -1: the field went
  } cases[] = {
      {"on the changed text", OVEditCore::kTextChanged, {OVEditCore::kTextChanged, -1}},
      {"on the accepted completion", OVEditCore::kCompletionAccepted,
       {OVEditCore::kTextChanged, OVEditCore::kCompletionAccepted, -1}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    auto* field = new CandidateEdit();
    field->suggestionPopup = true;
    ASSERT_TRUE(field->Create(OVWndRef(&form), 101));
    form.AddChild(OVWndRef(field), true);
    field->SetWindowPos(RECT{10, 50, 290, 76}, 0, OVWndRef());
    field->candidates = {L"alpha", L"alps"};
    field->OVEditCore::SetText(OVString(L"al"), 1, 0);
    auto* popup = static_cast<OVAutoCompletePopup*>(field->suggestions);
    ASSERT_NE(popup, nullptr);
    if (popup->GetPopupWindow() != nullptr) popup->GetPopupWindow()->KillTimer(OVSuggestionPopupWnd::kCheckTimer);
    ASSERT_TRUE(ovtest::PumpUntil([&] { return popup->IsShown(); }, 10000));
    ASSERT_TRUE(field->HandleKey(VK_DOWN, false, false));

    ovedittest::RemovingListener owner;
    owner.Create(nullptr);
    owner.host = &form;
    owner.control = field;
    owner.removeAt = test.removeAt;
    for (int code : {OVEditCore::kTextChanged, OVEditCore::kCompletionAccepted}) {
      field->BindCommand(&owner, code, &ovedittest::RemovingListener::OnEvent);
    }
    OVWndDestroyWatch watch(field);
    EXPECT_TRUE(field->HandleKey(VK_RETURN, false, false));
    EXPECT_TRUE(watch.IsDestroyed());
    EXPECT_EQ(owner.events, test.heard) << "nothing reaches the owner from a field that went";
    EXPECT_FALSE(OVSuggestionPopup::IsBusy());
    ovtest::PumpMessages();
  }
}

TEST_F(OVAutoCompleteField, SearchesStoppedAndRestarted_NeverPublishAnotherQuerysResults) {
  // Enough candidates that queries often arrive while a search runs.
  for (int i = 0; i < 4000; ++i) {
    wchar_t text[16];
    swprintf(text, 16, L"item%04d", i);
    edit->candidates.push_back(text);
  }
  const wchar_t* queries[] = {L"item1", L"item12", L"item2", L"item29", L"item", L"tem3", L"item0", L"em01"};
  unsigned seed = 12345;
  int checked = 0;
  for (int round = 0; round < 120; ++round) {
    seed = seed * 1103515245u + 12345u;
    const wchar_t* query = queries[(seed >> 16) % 8];
    edit->fetchDelayMs = static_cast<int>((seed >> 8) % 3);
    Type(query);
    Sleep((seed >> 4) % 4);
    // What the popup reads, under the job's lock: a finished set answers this query.
    {
      OVLock lock(&Job()->GetLock());
      OVSuggestionResults* results = Job()->GetPublishedResults();
      ASSERT_NE(results, nullptr);
      if (Job()->IsFinished()) {
        ++checked;
        EXPECT_LE(results->GetCount(), OVAutoCompleteJob::kResultLimit);
        for (int i = 0; i < results->GetCount(); ++i) {
          ASSERT_GE(results->GetAt(i)->text.FindNoCase(query), 0) << round;
        }
      }
    }
    if (round % 5 == 0) Popup()->Refresh();
    ovtest::PumpMessages();
  }
  Answer();
  EXPECT_GT(checked, 0);
  // The last query's answer shows.
  const std::wstring last = Popup()->GetQuery().GetText();
  EXPECT_EQ(std::wstring(Job()->GetQuery().GetText()), last);
  const std::vector<std::wstring> rows = Shown();
  EXPECT_FALSE(rows.empty());
  for (const std::wstring& row : rows) {
    if (row.find(L"results") != std::wstring::npos) continue;
    EXPECT_NE(OVString(row.c_str()).FindNoCase(last.c_str()), -1) << row;
  }
}

TEST_F(OVAutoCompleteField, DestroyingTheFieldDuringASearch_StopsTheSearchFirst) {
  edit->candidates = NumberedTwoDigits(L"alpha", 5);
  edit->fetchDelayMs = 300;
  Type(L"alp");
  ASSERT_NE(Job(), nullptr);
  EXPECT_TRUE(Job()->IsRunning());
  OVWndDestroyWatch watch(edit);
  form.Destroy();
  edit = nullptr;
  EXPECT_TRUE(ovtest::PumpUntil([&] { return watch.IsDestroyed(); }, 5000));
}

TEST_F(OVAutoCompleteField, EditableComboBox_CompletesFromItsItems) {
  auto* combo = new OVComboBox();
  ASSERT_TRUE(combo->Create(OVWndRef(&form), false, 101));
  form.AddChild(OVWndRef(combo), true);
  combo->SetWindowPos(RECT{10, 50, 290, 76}, 0, OVWndRef());
  combo->BindCommand(&listener, OVEditCore::kCompletionAccepted, &ovedittest::Listener::OnEvent);
  combo->AddItem(OVString(L"Rock"), OVString(L"1"));
  combo->AddItem(OVString(L"Rockabilly"), OVString(L"2"));
  combo->AddItem(OVString(L"Jazz"), OVString(L"3"));
  ASSERT_TRUE(combo->suggestionPopup);
  combo->OVEditCore::SetText(OVString(L"roc"), 1, 0);
  auto* popup = static_cast<OVAutoCompletePopup*>(combo->suggestions);
  ASSERT_NE(popup, nullptr);
  if (popup->GetPopupWindow() != nullptr) popup->GetPopupWindow()->KillTimer(OVSuggestionPopupWnd::kCheckTimer);
  ASSERT_TRUE(ovtest::PumpUntil([&] { return popup->IsShown(); }, 10000));
  EXPECT_EQ(Rows(popup->GetPopupWindow()->GetList()), (std::vector<std::wstring>{L"Rock", L"Rockabilly"}));
  EXPECT_TRUE(combo->HandleKey(VK_DOWN, false, false));
  EXPECT_TRUE(combo->HandleKey(VK_DOWN, false, false));
  EXPECT_TRUE(combo->HandleKey(VK_RETURN, false, false));
  EXPECT_EQ(std::wstring(combo->OVEditCore::GetText(false, 0).GetText()), L"Rockabilly");
  EXPECT_EQ(listener.Count(OVEditCore::kCompletionAccepted), 1);
  EXPECT_FALSE(popup->IsShown());
}

// A search that owns the popup while it runs (Escape restarts it rather than closing the
// popup); it answers every query at once with one row.
class OwningJob : public OVSuggestionJob {
 public:
  explicit OwningJob(OVSuggestionPopup* controller) : OVSuggestionJob(controller) {}
  bool IsExclusive() override { return true; }
  bool Search(const OVString& query) override {
    OVLock lock(GetLock());
    auto* results = new OVSuggestionResults();
    results->Add(new OVSuggestionResult(OVString(L"Everything with ") + query, 1.0f, OVString()));
    Publish(results, true);
    return true;
  }

 protected:
  bool DoSearch() override { return true; }
  bool ExecuteResult(OVSuggestionResult*) override { return true; }
};

// The autocompletion with such a search beside its own.
class OwningPopup : public OVAutoCompletePopup {
 public:
  using OVAutoCompletePopup::OVAutoCompletePopup;
  void CreateJobs() override {
    OVAutoCompletePopup::CreateJobs();
    job = new OwningJob(this);
    AddJob(job);
  }
  OwningJob* job = nullptr;
};

class OwningSearchCombo : public OVComboBox {
 public:
  OVEditSuggestions* CreateSuggestions() override { return new OwningPopup(this); }
};

// A combo box list that notes what showed when it was asked to open, and closes at once.
class NotingDropDown : public OVComboDropDown {
 public:
  NotingDropDown(OVComboBox* owner, OVAutoCompletePopup* popup) : OVComboDropDown(owner, false), popup_(popup) {}
  bool Show(int, const RECT&, bool*) override {
    opened = true;
    suggestionsShownAtOpen = popup_->IsShown();
    return true;
  }
  bool opened = false;
  bool suggestionsShownAtOpen = true;

 private:
  OVAutoCompletePopup* popup_;
};

TEST_F(OVAutoCompleteField, EditableComboBox_OpeningItsListEndsTheSuggestionsEvenWhileASearchOwnsThem) {
  auto* combo = new OwningSearchCombo();
  ASSERT_TRUE(combo->Create(OVWndRef(&form), false, 101));
  form.AddChild(OVWndRef(combo), true);
  combo->SetWindowPos(RECT{10, 50, 290, 76}, 0, OVWndRef());
  combo->OVEditCore::SetText(OVString(L"roc"), 1, 0);
  auto* popup = static_cast<OwningPopup*>(combo->suggestions);
  ASSERT_NE(popup, nullptr);
  ASSERT_NE(popup->job, nullptr);
  if (popup->GetPopupWindow() != nullptr) popup->GetPopupWindow()->KillTimer(OVSuggestionPopupWnd::kCheckTimer);
  ASSERT_TRUE(ovtest::PumpUntil([&] { return popup->IsShown(); }, 10000));

  auto* dropDown = new NotingDropDown(combo, popup);
  combo->SetDropDown(dropDown, true);
  EXPECT_TRUE(combo->DropDown(true, -1));
  EXPECT_TRUE(dropDown->opened);
  EXPECT_FALSE(dropDown->suggestionsShownAtOpen);
  EXPECT_FALSE(popup->IsShown());
}

// An editable combo box whose items are fetched slowly, as a folder's entries may be.
class SlowCombo : public OVComboBox {
 public:
  ~SlowCombo() override { DestroySuggestions(); }
  bool GetAutoCompleteList(OVStringArray& out) override {
    Sleep(200);
    return OVComboBox::GetAutoCompleteList(out);
  }
};

// A combo box list that, while it is open, waits until no search runs any more and
// notes whether suggestions showed meanwhile; then it closes.
class WaitingDropDown : public OVComboDropDown {
 public:
  explicit WaitingDropDown(OVComboBox* owner) : OVComboDropDown(owner, false) {}
  bool Show(int, const RECT&, bool*) override {
    auto* popup = static_cast<OVAutoCompletePopup*>(owner_->suggestions);
    if (popup == nullptr) return true;
    ovtest::PumpUntil(
        [&] {
          OVSuggestionJob* job = popup->GetJob(0);
          return job == nullptr || !job->IsRunning();
        },
        10000);
    // The search's report and the popup's refresh 50 ms after it.
    ovtest::PumpUntil([&] { return popup->IsShown(); }, 300);
    suggestionsShownWhileOpen = popup->IsShown();
    return true;
  }
  bool suggestionsShownWhileOpen = true;
};

TEST_F(OVAutoCompleteField, EditableComboBox_ASearchStillRunningWhenItsListOpensShowsNothing) {
  auto* combo = new SlowCombo();
  ASSERT_TRUE(combo->Create(OVWndRef(&form), false, 101));
  form.AddChild(OVWndRef(combo), true);
  combo->SetWindowPos(RECT{10, 50, 290, 76}, 0, OVWndRef());
  auto* dropDown = new WaitingDropDown(combo);
  combo->SetDropDown(dropDown, true);
  combo->AddItem(OVString(L"Rock"), OVString(L"1"));
  combo->AddItem(OVString(L"Rockabilly"), OVString(L"2"));
  combo->OVEditCore::SetText(OVString(L"roc"), 1, 0);
  auto* popup = static_cast<OVAutoCompletePopup*>(combo->suggestions);
  ASSERT_NE(popup, nullptr);
  ASSERT_NE(popup->GetJob(0), nullptr);
  ASSERT_TRUE(popup->GetJob(0)->IsRunning());
  ASSERT_FALSE(popup->IsShown());
  if (popup->GetPopupWindow() != nullptr) popup->GetPopupWindow()->KillTimer(OVSuggestionPopupWnd::kCheckTimer);

  EXPECT_TRUE(combo->DropDown(true, -1));
  EXPECT_FALSE(dropDown->suggestionsShownWhileOpen) << "the suggestions would lie over the open list";
  EXPECT_FALSE(popup->IsShown());
}

TEST_F(OVAutoCompleteField, Screenshot_FoldersUnderAPath) {
  edit->separators = L"\\";
  edit->candidates = {L"Massive Attack\\", L"Miles Davis\\", L"Mogwai\\", L"Mono\\", L"Air\\", L"Mazzy Star\\"};
  Type(L"D:\\Music\\m");
  Answer();
  ASSERT_TRUE(Popup()->IsShown());
  EXPECT_TRUE(edit->HandleKey(VK_DOWN, false, false));
  HWND popup = Popup()->GetPopupWindow()->GetHwnd();
  RedrawWindow(popup, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  RedrawWindow(form.GetHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ovtest::PumpMessages();
  // The form and the popup, each from its own surface, put together where they lie.
  RECT formRect{};
  RECT popupRect{};
  GetWindowRect(form.GetHwnd(), &formRect);
  GetWindowRect(popup, &popupRect);
  RECT all{};
  UnionRect(&all, &formRect, &popupRect);
  const int width = all.right - all.left;
  const int height = all.bottom - all.top;
  std::vector<uint32_t> image(static_cast<size_t>(width) * height, 0xFF808080u);
  for (const auto& [hwnd, rect] : {std::pair{form.GetHwnd(), formRect}, std::pair{popup, popupRect}}) {
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    const std::vector<uint32_t> pixels = ovtest::CaptureWindow(hwnd, RECT{0, 0, w, h});
    ASSERT_EQ(pixels.size(), static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        image[static_cast<size_t>(rect.top - all.top + y) * width + (rect.left - all.left + x)] = pixels[y * w + x];
      }
    }
  }
  EXPECT_TRUE(ovtest::WritePng(ovtest::ArtifactPath(L"autocomplete_popup.png"), image, width, height));
}

}  // namespace
