// Trace scopes and log lines, read back from our tools module's log service.

#include "system/diagnostics/OVTraceScope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleTestSupport.h"

using ovmodtest::ModuleTest;
using ovmodtest::Narrow;

namespace {

// A clock the tests set by hand, so that elapsed times are exact.
DWORD g_fakeTick = 0;
DWORD FakeTick() { return g_fakeTick; }

// Receives every line the log service delivers, registered with the service directly
// so that the scope's lines are seen apart from OVLogListener's own filtering.
class LineRecorder : public OVLogLineTarget {
 public:
  struct Line {
    int channel;
    std::wstring text;
  };
  void ReceiveLine(int channelBits, const wchar_t* text, int length) override {
    lines.push_back(Line{channelBits, std::wstring(text, static_cast<size_t>(length))});
  }
  std::vector<std::wstring> Texts() const {
    std::vector<std::wstring> texts;
    for (const Line& line : lines) texts.push_back(line.text);
    return texts;
  }
  std::vector<Line> lines;
};

// The tools module loaded from the build's module folder, a recorder listening to its
// log service and the fake clock in place.
class OVTraceScopeWithTools : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    log = GetLogService(true);
    ASSERT_NE(log, nullptr);
    log->AddListener(&recorder);
    previousTickSource = OVTraceScope::SetTickSource(&FakeTick);
    g_fakeTick = 1000;
  }
  void TearDown() override {
    OVTraceScope::SetTickSource(previousTickSource);
    if (OVLogService* current = GetLogService(false)) current->RemoveListener(&recorder);
    ModuleTest::TearDown();
  }

  OVLogService* log = nullptr;
  LineRecorder recorder;
  OVTraceScope::TickSource previousTickSource = nullptr;
};

TEST_F(OVTraceScopeWithTools, Scope_WritesStartAndFinishWithTheFunctionsTag) {
  struct Case {
    const char* name;
    DWORD startTick;
    DWORD endTick;
    bool setResult;
    int result;
    const wchar_t* expectedFinish;
  } cases[] = {
      {"no result", 1000, 1250, false, 0, L"RunProgram: Finish (250 ms)"},
      {"result 0 is a result", 1000, 1250, true, 0, L"RunProgram: Finish (result: 0) (250 ms)"},
      {"negative result", 5, 5, true, -3, L"RunProgram: Finish (result: -3) (0 ms)"},
      {"result 1", 0, 40, true, 1, L"RunProgram: Finish (result: 1) (40 ms)"},
      {"tick counter wraps", 0xFFFFFFF0u, 0x10u, false, 0, L"RunProgram: Finish (32 ms)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.lines.clear();
    g_fakeTick = c.startTick;
    {
      OVTraceScope scope(1, L"RunProgram", true);
      if (c.setResult) scope.SetResult(c.result);
      g_fakeTick = c.endTick;
    }
    ASSERT_EQ(recorder.lines.size(), 2u);
    EXPECT_EQ(recorder.lines[0].text, L"RunProgram: Start");
    EXPECT_EQ(recorder.lines[1].text, c.expectedFinish);
    EXPECT_EQ(recorder.lines[0].channel, 1);
    EXPECT_EQ(recorder.lines[1].channel, 1);
  }
}

TEST_F(OVTraceScopeWithTools, ScopeAnsi_TagsLinesWithItsEightBitName) {
  {
    OVTraceScopeAnsi scope(1, "OVDownloadItem::Download", true);
    g_fakeTick += 7;
  }
  EXPECT_EQ(recorder.Texts(), (std::vector<std::wstring>{L"OVDownloadItem::Download: Start",
                                                         L"OVDownloadItem::Download: Finish (7 ms)"}));
}

TEST_F(OVTraceScopeWithTools, Scope_HandsItsChannelToEveryLine) {
  {
    OVTraceScope scope(4, L"SetDisplayMode", true);
    scope.LogW(L"mode %d", 2);
  }
  ASSERT_EQ(recorder.lines.size(), 3u);
  for (const LineRecorder::Line& line : recorder.lines) EXPECT_EQ(line.channel, 4);
}

TEST_F(OVTraceScopeWithTools, DisabledScope_WritesNothingButStillMeasures) {
  {
    OVTraceScope scope(1, L"RunProgram", false);
    g_fakeTick = 1030;
    EXPECT_EQ(scope.GetElapsedMs(false), 30);
    EXPECT_EQ(scope.GetElapsedMs(true), 30);
    g_fakeTick = 1050;
    EXPECT_EQ(scope.GetElapsedMs(false), 20);
  }
  EXPECT_TRUE(recorder.lines.empty());
}

TEST_F(OVTraceScopeWithTools, GetElapsedMs_RestartMovesTheMarkButNotTheFinishTime) {
  {
    OVTraceScope scope(1, L"Convert", true);
    g_fakeTick = 1100;
    EXPECT_EQ(scope.GetElapsedMs(true), 100);
    g_fakeTick = 1160;
    EXPECT_EQ(scope.GetElapsedMs(true), 60);
    g_fakeTick = 1200;
  }
  ASSERT_EQ(recorder.lines.size(), 2u);
  EXPECT_EQ(recorder.lines[1].text, L"Convert: Finish (200 ms)");
}

TEST_F(OVTraceScopeWithTools, LogForms_FormatTheirArgumentsUnderTheScopesTag) {
  OVString name(L"track.mp3");
  {
    OVTraceScope scope(1, L"Download", true);
    recorder.lines.clear();
    scope.Log("%s: %d of %d", L"file", 3, 10);
    scope.LogW(L"name %s, size %u", name, 4096u);
    scope.LogMany("%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d%d", 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2,
                  3, 4, 5, 6, 7, 8, 9, 0);
    scope.LogManyW(L"%s|%s|%s|%s|%s|%d", L"a", L"b", L"c", L"d", L"e", 20);
    scope.LogIfW(true, L"shown %d", 1);
    scope.LogIfW(false, L"hidden %d", 2);
    scope.Log("no arguments");
  }
  std::vector<std::wstring> expected = {
      L"Download: file: 3 of 10",
      L"Download: name track.mp3, size 4096",
      L"Download: 12345678901234567890",
      L"Download: a|b|c|d|e|20",
      L"Download: shown 1",
      L"Download: no arguments",
      L"Download: Finish (0 ms)",
  };
  EXPECT_EQ(recorder.Texts(), expected);
}

TEST_F(OVTraceScopeWithTools, LogForms_WriteAlsoWhenStartAndFinishAreOff) {
  {
    OVTraceScope scope(1, L"Quiet", false);
    scope.LogW(L"value %d", 5);
  }
  EXPECT_EQ(recorder.Texts(), std::vector<std::wstring>{L"Quiet: value 5"});
}

TEST_F(OVTraceScopeWithTools, TraceLog_WritesOneLineWithoutAScope) {
  OVString tag(L"OVApplication::InitInstance");
  TraceLog(1, tag, L"%s started with %d arguments", L"Downloader", 2);
  TraceLogIf(false, 1, tag, L"never");
  TraceLogIf(true, 2, tag, L"last %d", 20);
  ASSERT_EQ(recorder.lines.size(), 2u);
  EXPECT_EQ(recorder.lines[0].text, L"OVApplication::InitInstance: Downloader started with 2 arguments");
  EXPECT_EQ(recorder.lines[0].channel, 1);
  EXPECT_EQ(recorder.lines[1].text, L"OVApplication::InitInstance: last 20");
  EXPECT_EQ(recorder.lines[1].channel, 2);
}

// Sign-in data and access tokens in an address never reach the log.
TEST(OVTraceScopeUrls, UrlForLog_KeepsTheAddressWithoutSignInDataOrQuery) {
  struct Case {
    const wchar_t* text;
    const wchar_t* expected;
  } const cases[] = {
      {L"https://store.example/files/12-1.flac", L"https://store.example/files/12-1.flac"},
      {L"https://store.example/get.php?track=12&token=s3cret", L"https://store.example/get.php?..."},
      {L"https://user:pa55@store.example/files/a.flac", L"https://store.example/files/a.flac"},
      {L"http://user:pa55@store.example", L"http://store.example"},
      {L"http://store.example/page#access_token=s3cret", L"http://store.example/page?..."},
      {L"http://store.example?x=1", L"http://store.example?..."},
      {L"http://store.example/mail@host/a", L"http://store.example/mail@host/a"},
      {L"C:\\Program Files\\Quavera\\Kitloader.exe", L"C:\\Program Files\\Quavera\\Kitloader.exe"},
      {L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.text));
    EXPECT_EQ(std::wstring(ovsystem::UrlForLog(OVString(c.text)).GetText()), c.expected);
  }
}

TEST_F(OVTraceScopeWithTools, LogListener_CollectsOnlyTheChannelsOfItsMask) {
  struct Case {
    int mask;
    std::vector<std::wstring> expected;
  } cases[] = {
      {1, {L"T: one", L"T: three"}},
      {2, {L"T: two", L"T: three"}},
      {4, {}},
      {3, {L"T: one", L"T: two", L"T: three"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    OVLogListener listener(c.mask);
    TraceLog(1, OVString(L"T"), L"one");
    TraceLog(2, OVString(L"T"), L"two");
    TraceLog(3, OVString(L"T"), L"three");
    std::vector<std::wstring> lines;
    const OVStringArray& collected = listener.GetLines();
    for (int i = 0; i < collected.GetCount(); ++i) lines.push_back(collected[i].GetText());
    EXPECT_EQ(lines, c.expected);
  }
}

TEST_F(OVTraceScopeWithTools, LogListener_StopsCollectingWhenDestroyed) {
  auto* listener = new OVLogListener(1);
  TraceLog(1, OVString(L"T"), L"before");
  EXPECT_EQ(listener->GetLines().GetCount(), 1);
  delete listener;
  // The service must no longer reach the destroyed listener.
  TraceLog(1, OVString(L"T"), L"after");
  EXPECT_EQ(recorder.lines.back().text, L"T: after");
}

using OVTraceScopeWithoutTools = ModuleTest;

TEST_F(OVTraceScopeWithoutTools, NothingIsWrittenAndTheModuleIsNotLoaded) {
  ASSERT_EQ(GetModuleLoader().toolsServices, nullptr);
  {
    OVLogListener listener(0xFFFF);
    OVTraceScope scope(1, L"RunProgram", true);
    scope.SetResult(3);
    scope.Log("%d", 1);
    scope.LogW(L"%d", 2);
    scope.LogMany("%d", 3);
    scope.LogManyW(L"%d", 4);
    scope.LogIfW(true, L"%d", 5);
    OVTraceScopeAnsi ansi(1, "Convert", true);
    TraceLog(1, OVString(L"T"), L"line");
    TraceLogIf(true, 1, OVString(L"T"), L"line");
    EXPECT_GE(scope.GetElapsedMs(false), 0);
    EXPECT_EQ(listener.GetLines().GetCount(), 0);
  }
  EXPECT_EQ(GetModuleLoader().toolsServices, nullptr);
  EXPECT_EQ(GetLogService(false), nullptr);
}

TEST_F(OVTraceScopeWithoutTools, ListenerOutlivingTheModuleIsDestroyedQuietly) {
  ASSERT_NE(GetLogService(true), nullptr);
  {
    OVLogListener listener(1);
    TraceLog(1, OVString(L"T"), L"kept");
    GetModuleLoader().UnloadAll(false);
    TraceLog(1, OVString(L"T"), L"dropped");
    ASSERT_EQ(listener.GetLines().GetCount(), 1);
    EXPECT_EQ(listener.GetLines()[0], L"T: kept");
  }
  EXPECT_EQ(GetModuleLoader().toolsServices, nullptr);
}

}  // namespace
