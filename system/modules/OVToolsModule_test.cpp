// Our tools module's services, reached through the bridges as the product reaches them.

#include <gtest/gtest.h>

#include <process.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/OVBStr.h"
#include "core/OVStringSink.h"
#include "system/modules/OVBridges.h"
#include "interfaces/OVMessageBoxRequest.h"
#include "system/modules/OVModuleTestSupport.h"
#include "testing/OVTestSupport.h"
#include "testing/OVWindowSearch.h"

using ovmodtest::ModuleTest;
using ovmodtest::Narrow;

namespace {

// Reduces a comparison result to -1, 0 or 1, so the tests depend on its sign and not on how far
// from zero the service goes.
int Sign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

using OVToolsText = ModuleTest;

TEST_F(OVToolsText, Compare_IsThreeWayWithOptionalCaseFolding) {
  OVTextService* text = GetTextService(true);
  ASSERT_NE(text, nullptr);
  // A length of -1 compares the whole strings, while 3 stops before the X and Y of "abcX" and
  // "abcY" and finds them equal. Flag bit 1 folds case: without it 'a' (97) sorts after 'A' (65),
  // giving 1. The value 513 has that bit set too, so "a" comes before "B", although 97 is greater
  // than 66. A null string counts as empty.
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int length;
    int flags;
    int expected;
  } cases[] = {
      {L"abc", L"abc", -1, 0, 0},     {L"abc", L"ABC", -1, 0, 1},     {L"abc", L"ABC", -1, 1, 0},
      {L"abc", L"abd", -1, 1, -1},    {L"ab", L"abc", -1, 0, -1},     {L"abcX", L"abcY", 3, 0, 0},
      {nullptr, L"", -1, 0, 0},       {L"a", L"B", -1, 513, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.a ? c.a : L"(null)") + " / " + Narrow(c.b));
    EXPECT_EQ(Sign(text->Compare(c.a, c.b, c.length, c.flags)), c.expected);
  }
  // Beyond ASCII the service folds as the product's own strings do.
  for (const wchar_t* other : {L"\x00E4PFEL", L"\x00C4PFEL", L"\x0434a", L"\x0414A"}) {
    SCOPED_TRACE(Narrow(other));
    // The expected sign is computed with OVString rather than written down, so the test demands
    // agreement between the two and fixes no order of its own.
    EXPECT_EQ(Sign(text->Compare(L"\x00C4pfel", other, -1, 1)),
              Sign(OVString(L"\x00C4pfel").CompareNoCase(other)));
    EXPECT_EQ(Sign(text->Compare(L"\x0434A", other, -1, 1)),
              Sign(OVString(L"\x0434A").CompareNoCase(other)));
  }
}

TEST_F(OVToolsText, CompareNatural_OrdersDigitRunsByValue) {
  OVTextService* text = GetTextService(true);
  ASSERT_NE(text, nullptr);
  // Digit runs compare as numbers: "Track 2" comes before "Track 10" although '2' is greater than
  // '1'. Leading zeros do not count, so "a01" equals "a1", and "10" beats "9a" because 10 against
  // 9 decides before the 'a' is reached. Case is folded here, as "file" and "File" show.
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    int expected;
  } cases[] = {
      {L"Track 2", L"Track 10", -1}, {L"track 10", L"Track 9", 1}, {L"a01", L"a1", 0},
      {L"file", L"File", 0},         {L"x9y", L"x9z", -1},        {L"10", L"9a", 1},
      {L"", L"0", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.a) + " / " + Narrow(c.b));
    EXPECT_EQ(Sign(text->CompareNatural(c.a, c.b, 1, -1)), c.expected);
    // Swapping the arguments must flip the sign; the equal cases stay at 0.
    EXPECT_EQ(Sign(text->CompareNatural(c.b, c.a, 1, -1)), -c.expected);
  }
}

TEST_F(OVToolsText, CompareWithMode_IsAConsistentOrderForSorting) {
  OVTextService* text = GetTextService(true);
  ASSERT_NE(text, nullptr);
  // The words mix what could upset an order: the empty string, pairs that differ only by case,
  // digit runs with and without leading zeros, and an accented letter beside its plain one.
  std::vector<std::wstring> words = {L"b10", L"B2",  L"a",   L"A",    L"b1",  L"",      L"z",
                                     L"b02", L"\x00E9", L"e", L"10", L"9",   L"b2x",   L"Zz"};
  for (int mode : {1, 4}) {
    for (int flags : {0, 1}) {
      // Packs both loop values into one number for the failure message: mode 4 with flags 1 shows
      // as 41.
      SCOPED_TRACE(mode * 10 + flags);
      for (const auto& a : words) {
        for (const auto& b : words) {
          int ab = Sign(text->CompareWithMode(a.c_str(), b.c_str(), mode, flags, -1));
          // Antisymmetry. When a and b are the same word this also forces 0, the only value equal
          // to its own negation.
          EXPECT_EQ(ab, -Sign(text->CompareWithMode(b.c_str(), a.c_str(), mode, flags, -1)));
          for (const auto& c : words) {
            int bc = Sign(text->CompareWithMode(b.c_str(), c.c_str(), mode, flags, -1));
            int ac = Sign(text->CompareWithMode(a.c_str(), c.c_str(), mode, flags, -1));
            // Transitivity: if a is not after b and b is not after c, a must not be after c. Sort
            // algorithms rely on this and may misplace elements when a comparison breaks it. With
            // 14 words the loops try 2744 triples for each mode and flags pair.
            if (ab <= 0 && bc <= 0) {
              EXPECT_LE(ac, 0);
            }
          }
        }
      }
    }
  }
}

TEST_F(OVToolsText, Find_FindsFirstOccurrenceWithOrWithoutCase) {
  OVTextService* text = GetTextService(true);
  ASSERT_NE(text, nullptr);
  // The result is a zero-based position, or -1 when there is no match. "aab" in "aaab" is found at
  // 1 only if the search steps back after the partial match at 0. An empty pattern matches at 0,
  // and a null text matches nothing here. The last case adds a high bit to the flags, and the
  // search still ignores case.
  struct Case {
    const wchar_t* text;
    const wchar_t* pattern;
    int flags;
    int expected;
  } cases[] = {
      {L"Hello World", L"world", 3, 6},  {L"Hello World", L"world", 0, -1},
      {L"Hello World", L"World", 0, 6},  {L"aaab", L"aab", 0, 1},
      {L"abc", L"", 0, 0},               {L"ab", L"abc", 3, -1},
      {nullptr, L"a", 3, -1},            {L"xABy", L"ab", 0x10003, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.pattern));
    EXPECT_EQ(text->Find(c.text, c.pattern, c.flags), c.expected);
  }
  // Beyond ASCII the search folds as the product's own strings do.
  EXPECT_EQ(text->Find(L"x\x0414y\x00C9", L"\x0434", 3), OVString(L"x\x0414y\x00C9").FindNoCase(L"\x0434"));
  // The accented letter is the fourth character, after one that is also outside ASCII, so position
  // and folding are both compared with OVString.
  EXPECT_EQ(text->Find(L"x\x0414y\x00C9", L"\x00E9", 3), OVString(L"x\x0414y\x00C9").FindNoCase(L"\x00E9"));
  // The search options the suggestion jobs pass: marks ignored, only at the start, only
  // at a word's start (later occurrences are tried).
  const int marks = OVTextService::kFindIgnoreMarks | 1;
  // In "abandon band" the pattern occurs at 1, inside a word, and at 8, after the space; the
  // word-start option must pass over the first and return 8. In "x-band" the hyphen ends a word,
  // so position 2 counts as a start. The at-start option rejects "the band", where the match lies
  // at 4.
  Case options[] = {
      {L"Beyonc\x00E9 Live", L"beyonce", marks, 0},
      {L"Beyonc\x00E9", L"beyonce", 1, -1},
      {L"Mot\x00F6rhead", L"MOTOR", marks, 0},
      {L"CAF\x00C9", L"cafe", marks, 0},
      {L"the band", L"band", OVTextService::kFindAtStart | 1, -1},
      {L"band of", L"band", OVTextService::kFindAtStart | 1, 0},
      {L"abandon band", L"band", OVTextService::kFindAtWordStart | 1, 8},
      {L"abandon", L"band", OVTextService::kFindAtWordStart | 1, -1},
      {L"x-band", L"band", OVTextService::kFindAtWordStart | 1, 2},
      {L"band", L"band", OVTextService::kFindAtWordStart | 1, 0},
  };
  for (const Case& c : options) {
    SCOPED_TRACE(Narrow(c.text));
    EXPECT_EQ(text->Find(c.text, c.pattern, c.flags), c.expected);
  }
  EXPECT_TRUE(text->MatchesSearch(L"Abbey Road", L"road"));
  EXPECT_FALSE(text->MatchesSearch(L"Abbey Road", L"rood"));
  // A sign and a decimal point belong to a number, but trailing letters or a sign without digits
  // do not.
  EXPECT_TRUE(text->IsNumber(L"-12.5"));
  EXPECT_FALSE(text->IsNumber(L"12a"));
  EXPECT_FALSE(text->IsNumber(L"-"));
}

using OVToolsSettings = ModuleTest;

TEST_F(OVToolsSettings, ValuesAndProductTextsComeFromTheShippedProductData) {
  OVSettingsService* settings = GetSettingsService(true);
  ASSERT_NE(settings, nullptr);
  struct Case {
    const wchar_t* path;
    const wchar_t* defaultValue;
    const wchar_t* expected;
  } cases[] = {
      {L"/*/SpecialFeatures/MinWMF110Version", L"x", L"11.0.5721.5145"},
      {L"/Settings/SpecialFeatures/MinWMF90Version", L"x", L"9.0.0.2980"},
      {L"/*/specialfeatures/minwmf95version", L"x", L"10.0.0.3802"},
      {L"/*/SpecialFeatures/Missing", L"fallback", L"fallback"},
      {L"/*/General/DefaultFontName", L"Tahoma", L"Tahoma"},  // present but empty
      {L"SpecialFeatures/MinWMF90Version", L"d", L"d"},
      {L"/*/SpecialFeatures", L"d", L"d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.path));
    // Declared inside the loop, so a text left from an earlier case cannot satisfy a later one.
    OVBStr value;
    settings->GetValue(value.Receive(), c.path, c.defaultValue, 0, 0);
    EXPECT_EQ(OVString(value), c.expected);
  }
  // The default passed here and in the next call differs from the expected number, which shows
  // that the value comes from the product data. A 0 in particular must come back as 0 and not as
  // the default 5.
  EXPECT_EQ(settings->GetIntValue(L"/*/General/DefaultFontSize", 12), 9);
  EXPECT_EQ(settings->GetIntValue(L"/*/SpecialFeatures/TembrelStyle", 5), 0);
  EXPECT_EQ(settings->GetIntValue(L"/*/Installer/PromoCount", 1), 1);
  OVBStr name;
  settings->GetProductName(name.Receive());
  EXPECT_EQ(OVString(name), L"Quavera Downloader");
  OVBStr version;
  settings->GetVersionText(version.Receive());
  EXPECT_FALSE(OVString(version).IsEmpty());
  // The shell integration's texts: the ProgID version, the own extension, its MIME types.
  struct Text {
    // The getters share one signature, so a pointer to member lets one loop call them all and
    // release each text the same way.
    bool (OVSettingsService::*getter)(BSTR*);
    const wchar_t* expected;
  } texts[] = {
      {&OVSettingsService::GetProgIDVersion, L"1"},
      {&OVSettingsService::GetProductFileExtension, L".qza"},
      {&OVSettingsService::GetProductMimeTypes, L"application/x-auralith-qza"},
      {&OVSettingsService::GetUrlProtocols, L"quavera"},
      // The shipped product data names no display name of its own.
      {&OVSettingsService::GetDisplayName, L"Quavera Downloader"},
  };
  for (const Text& text : texts) {
    OVBStr value;
    (settings->*text.getter)(value.Receive());
    EXPECT_EQ(OVString(value), text.expected);
  }
}

class LineCollector : public OVLogLineTarget {
 public:
  // Builds the text from the given length and keeps its own copy, so the lines can still be read
  // after the call has returned. The channel number goes in front to let one string comparison
  // check both.
  void ReceiveLine(int channel, const wchar_t* text, int length) override {
    lines.push_back(std::to_wstring(channel) + L" " + std::wstring(text, static_cast<size_t>(length)));
  }
  std::vector<std::wstring> lines;
};

using OVToolsLog = ModuleTest;

TEST_F(OVToolsLog, Lines_ReachListenersFormattedWithTheirTag) {
  OVLogService* log = GetLogService(true);
  ASSERT_NE(log, nullptr);
  LineCollector collector;
  log->AddListener(&collector);
  OVFormatArg elapsed(42);
  OVFormatArg none;
  // The log takes pointers to the arguments, so the OVFormatArg objects must live until the write
  // returns. The array has four places; those the format does not use point to an empty argument.
  const OVFormatArg* args[4] = {&elapsed, &none, &none, &none};
  log->WriteA(1, L"RunProgram", "Finish (%d ms)", args, 4);
  OVFormatArg name(L"a.mp3");
  const OVFormatArg* wideArgs[4] = {&name, &none, &none, &none};
  // With an empty tag the line carries no "tag: " part, unlike the one before it.
  log->WriteW(2, L"", L"Loading %s", wideArgs, 4);
  log->RemoveListener(&collector);
  // Written after the listener has been removed, so the collector must still hold two lines.
  log->WriteA(1, L"RunProgram", "Start", args, 4);
  ASSERT_EQ(collector.lines.size(), 2u);
  EXPECT_EQ(collector.lines[0], L"1 RunProgram: Finish (42 ms)");
  EXPECT_EQ(collector.lines[1], L"2 Loading a.mp3");
}

TEST_F(OVToolsLog, LogFile_IsWrittenInTheDataFolderOnceTheLevelAsks) {
  std::wstring folder = ovmodtest::MakeScratchFolder();
  // The module runs from a scratch copy because the ProductData.ini beside it decides the data
  // folder and the log's name. Both files must be in place before the service is first asked for.
  ovmodtest::CopyModule(L"OVTools.dll", folder, L"OVTools.dll");
  std::wstring dataFolder = folder + L"Data\\Logs\\";
  std::string narrowData(dataFolder.begin(), dataFolder.end());
  ovmodtest::WriteTextFile(folder + L"ProductData.ini",
                           "[Product]\r\nDataFolder=" + narrowData + "\r\nLogFileName=Test.log\r\n");
  SetInstallationModuleFolder(OVString(folder.c_str()));
  OVLogService* log = GetLogService(true);
  ASSERT_NE(log, nullptr);
  OVFormatArg none;
  const OVFormatArg* args[4] = {&none, &none, &none, &none};
  log->WriteA(1, L"Before", "not written", args, 4);
  // Until this call the log writes nothing to disk, so the line "not written" must be missing from
  // the file while the one after it is there.
  log->SetLevel(0x7FFFFFFF, 0, true);
  log->WriteA(1, L"Tag", "written", args, 4);
  OVBStr path;
  ASSERT_TRUE(log->GetDumpFileName(path.Receive()));
  EXPECT_EQ(OVString(path), OVString((dataFolder + L"Test.dmp").c_str()));  // beside the log, never over it
  GetModuleLoader().UnloadAll(false);  // closes the file
  std::wstring content = ovtest::ReadUtf8File(dataFolder + L"Test.log");
  // The file puts the channel in brackets, whereas a listener receives it as a separate number.
  EXPECT_NE(content.find(L"[1] Tag: written\r\n"), std::wstring::npos);
  EXPECT_EQ(content.find(L"not written"), std::wstring::npos);
}

// ---- Thread events ----

class EventRecorder : public OVThreadEventTarget {
 public:
  // Notes the event and the thread it arrived on. Both vectors grow by one per call, so the same
  // index describes the same delivery. There is no lock, since the tests expect deliveries on the
  // UI thread alone.
  bool DispatchEvent(int code, int value) override {
    events.push_back({code, value});
    threads.push_back(GetCurrentThreadId());
    return true;
  }
  std::vector<std::pair<int, int>> events;
  std::vector<DWORD> threads;
};

// Empties this thread's message queue and returns without waiting for more. The test thread plays
// the UI thread, and posted events are delivered only while it handles messages, so a test decides
// when they arrive by calling this.
void PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// The input and the result of one posting thread. It posts the values first to first + count - 1
// and counts in refused the posts that were turned down. The job must outlive the thread, and
// refused is read only after the thread has ended, so it needs no lock.
struct PostJob {
  OVThreadEventDispatcher* dispatcher;
  EventRecorder* target;
  int first;
  int count;
  int refused;
};

unsigned __stdcall PostFromWorker(void* argument) {
  PostJob* job = static_cast<PostJob*>(argument);
  for (int i = 0; i < job->count; ++i) {
    if (!job->dispatcher->PostEvent(job->target, 2, job->first + i)) ++job->refused;
  }
  return 0;
}

// Runs one posting thread to its end, so that every post has been made or refused when this
// returns. The ASSERT macros need a function returning void, and a failure leaves only this
// helper, not the test that called it.
void RunWorker(PostJob* job) {
  HANDLE worker = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, PostFromWorker, job, 0, nullptr));
  ASSERT_NE(worker, nullptr);
  ASSERT_EQ(WaitForSingleObject(worker, ovtest::kHangTimeoutMs), WAIT_OBJECT_0) << "the posting thread hangs";
  CloseHandle(worker);
}

using OVToolsDispatcher = ModuleTest;

TEST_F(OVToolsDispatcher, PostedEvents_ArriveLaterOnTheUiThreadInOrder) {
  OVThreadEventDispatcher* dispatcher = GetThreadEventDispatcher(true);
  ASSERT_NE(dispatcher, nullptr);
  EventRecorder target;
  ASSERT_TRUE(dispatcher->Register(&target));
  // Fifty events with the values 100 to 149; the gap from zero shows that values are carried over
  // and not counted up on arrival.
  PostJob job{dispatcher, &target, 100, 50, 0};
  RunWorker(&job);
  EXPECT_EQ(job.refused, 0);
  EXPECT_TRUE(target.events.empty());  // nothing arrives before the UI thread pumps
  PumpMessages();
  // Stops the test when the count is wrong, because the loop below indexes both vectors up to 49.
  ASSERT_EQ(target.events.size(), 50u);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(target.events[i], std::make_pair(2, 100 + i));
    EXPECT_EQ(target.threads[i], GetCurrentThreadId());
  }
  dispatcher->Unregister(&target);
}

TEST_F(OVToolsDispatcher, AfterUnregistering_PostsAreRefusedAndQueuedEventsDropped) {
  OVThreadEventDispatcher* dispatcher = GetThreadEventDispatcher(true);
  ASSERT_NE(dispatcher, nullptr);
  EventRecorder target;
  EventRecorder other;
  ASSERT_TRUE(dispatcher->Register(&target));
  ASSERT_TRUE(dispatcher->Register(&other));
  // One event for each target is queued before the first target leaves. Only the event of the
  // target that stays may survive the pumping below.
  EXPECT_TRUE(dispatcher->PostEvent(&target, 2, 1));
  EXPECT_TRUE(dispatcher->PostEvent(&other, 1, 7));
  dispatcher->Unregister(&target);
  EXPECT_FALSE(dispatcher->PostEvent(&target, 1, 1));
  PostJob job{dispatcher, &target, 0, 3, 0};
  // The refusal must hold for a foreign thread as well, so all three of its posts are counted as
  // refused.
  RunWorker(&job);
  EXPECT_EQ(job.refused, 3);
  PumpMessages();
  EXPECT_TRUE(target.events.empty());
  ASSERT_EQ(other.events.size(), 1u);
  EXPECT_EQ(other.events[0], std::make_pair(1, 7));
  // A target that never registered is refused just like one that has left.
  EventRecorder never;
  EXPECT_FALSE(dispatcher->PostEvent(&never, 1, 1));
  dispatcher->Unregister(&other);
}

// Hands the answer of FlushEvents back as the thread's exit code, 1 for true and 0 for false.
unsigned __stdcall FlushFromWorker(void* argument) {
  PostJob* job = static_cast<PostJob*>(argument);
  return job->dispatcher->FlushEvents(job->target) ? 1 : 0;
}

TEST_F(OVToolsDispatcher, FlushEvents_DeliversThatThreadsEventsAtOnceOnTheUiThread) {
  OVThreadEventDispatcher* dispatcher = GetThreadEventDispatcher(true);
  ASSERT_NE(dispatcher, nullptr);
  EventRecorder target;
  EventRecorder other;
  ASSERT_TRUE(dispatcher->Register(&target));
  ASSERT_TRUE(dispatcher->Register(&other));
  PostJob job{dispatcher, &target, 0, 3, 0};
  // Leaves three events for target in the queue, and the next line adds one for other, so the
  // flush has something to deliver and something to leave alone.
  RunWorker(&job);
  EXPECT_TRUE(dispatcher->PostEvent(&other, 1, 1));

  HANDLE worker = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, FlushFromWorker, &job, 0, nullptr));
  ASSERT_NE(worker, nullptr);
  ASSERT_EQ(WaitForSingleObject(worker, ovtest::kHangTimeoutMs), WAIT_OBJECT_0) << "the flushing thread hangs";
  // Starts at 1, the failing value, so the check below also fails if the exit code cannot be read.
  DWORD flushedElsewhere = 1;
  GetExitCodeThread(worker, &flushedElsewhere);
  CloseHandle(worker);
  EXPECT_EQ(flushedElsewhere, 0u);
  // A flush asked for by another thread returns false and delivers nothing; the events stay queued
  // for the UI thread.
  EXPECT_TRUE(target.events.empty());

  // On the UI thread the same call delivers all three events before it returns, without any
  // pumping, and leaves the event of the other target in the queue.
  EXPECT_TRUE(dispatcher->FlushEvents(&target));
  ASSERT_EQ(target.events.size(), 3u);
  EXPECT_EQ(target.events[2], std::make_pair(2, 2));
  EXPECT_TRUE(other.events.empty());
  PumpMessages();
  // Pumping afterwards must not deliver the flushed events a second time, so the count stays at 3
  // while the other target gets its one event.
  EXPECT_EQ(target.events.size(), 3u);
  EXPECT_EQ(other.events.size(), 1u);
  dispatcher->Unregister(&target);
  dispatcher->Unregister(&other);
}

// A thread object whose owner is not the UI thread: while the UI thread delivers one of
// its events, the owner unregisters it (and would then delete it).
class UnregisteredDuringDelivery : public OVThreadEventTarget {
 public:
  explicit UnregisteredDuringDelivery(OVThreadEventDispatcher* dispatcher) : dispatcher_(dispatcher) {}
  // Starts the owner thread from inside the delivery and gives it 300 ms to finish. The wait is
  // meant to run out: it succeeds only if Unregister returned while this call was still on the
  // stack, when the owner could already have deleted the object.
  bool DispatchEvent(int, int) override {
    ++deliveries;
    owner = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, Unregister, this, 0, nullptr));
    // The owner's Unregister must not return while this delivery still runs.
    ownerDoneDuringDelivery = WaitForSingleObject(owner, 300) == WAIT_OBJECT_0;
    return true;
  }
  static unsigned __stdcall Unregister(void* argument) {
    auto* self = static_cast<UnregisteredDuringDelivery*>(argument);
    self->dispatcher_->Unregister(self);
    return 0;
  }
  OVThreadEventDispatcher* dispatcher_;
  HANDLE owner = nullptr;
  int deliveries = 0;
  // Starts as true, the failing value, so only a delivery whose wait ran out can clear it.
  bool ownerDoneDuringDelivery = true;
};

TEST_F(OVToolsDispatcher, UnregisterFromOwnerThread_WaitsForTheDeliveryUnderWay) {
  OVThreadEventDispatcher* dispatcher = GetThreadEventDispatcher(true);
  ASSERT_NE(dispatcher, nullptr);
  UnregisteredDuringDelivery target(dispatcher);
  ASSERT_TRUE(dispatcher->Register(&target));
  ASSERT_TRUE(dispatcher->PostEvent(&target, 1, 1));
  PumpMessages();
  ASSERT_EQ(target.deliveries, 1);
  ASSERT_NE(target.owner, nullptr);
  EXPECT_FALSE(target.ownerDoneDuringDelivery);
  // Once the delivery has returned, the owner's Unregister must come to its end. The wait also has
  // to come before target leaves its scope, because the owner thread still uses it.
  ASSERT_EQ(WaitForSingleObject(target.owner, ovtest::kHangTimeoutMs), WAIT_OBJECT_0) << "the owner thread hangs";
  CloseHandle(target.owner);
  EXPECT_FALSE(dispatcher->PostEvent(&target, 1, 2));
}

TEST_F(OVToolsDispatcher, UnregisterFromInsideItsOwnDelivery_ReturnsAtOnce) {
  OVThreadEventDispatcher* dispatcher = GetThreadEventDispatcher(true);
  ASSERT_NE(dispatcher, nullptr);
  struct SelfUnregistering : OVThreadEventTarget {
    OVThreadEventDispatcher* dispatcher = nullptr;
    int deliveries = 0;
    bool DispatchEvent(int, int) override {
      ++deliveries;
      dispatcher->Unregister(this);  // on the UI thread: must not wait for itself
      return true;
    }
  } target;
  // Set before the target is registered, because DispatchEvent calls through this pointer.
  target.dispatcher = dispatcher;
  ASSERT_TRUE(dispatcher->Register(&target));
  ASSERT_TRUE(dispatcher->PostEvent(&target, 1, 1));
  ASSERT_TRUE(dispatcher->PostEvent(&target, 1, 2));
  PumpMessages();
  EXPECT_EQ(target.deliveries, 1);  // the second event was dropped by the unregistration
}

TEST_F(OVToolsDispatcher, ConcurrentPosts_AreEachDeliveredOnceInEachThreadsOrder) {
  OVThreadEventDispatcher* dispatcher = GetThreadEventDispatcher(true);
  ASSERT_NE(dispatcher, nullptr);
  constexpr int kWorkers = 4;
  constexpr int kEventsEach = 200;
  EventRecorder targets[kWorkers];
  PostJob jobs[kWorkers];
  HANDLE workers[kWorkers];
  for (int w = 0; w < kWorkers; ++w) {
    ASSERT_TRUE(dispatcher->Register(&targets[w]));
    // Each worker has its own target and its own range of values: 0 to 199, 1000 to 1199, and so
    // on up to 3199. An event that reached the wrong target would show by its value. All targets
    // are registered and all jobs filled in before the first thread starts.
    jobs[w] = PostJob{dispatcher, &targets[w], w * 1000, kEventsEach, 0};
  }
  for (int w = 0; w < kWorkers; ++w) {
    workers[w] = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, PostFromWorker, &jobs[w], 0, nullptr));
    ASSERT_NE(workers[w], nullptr);
  }
  // TRUE waits for all workers together, so every post is in the queue before the pumping starts.
  ASSERT_EQ(WaitForMultipleObjects(kWorkers, workers, TRUE, ovtest::kHangTimeoutMs), WAIT_OBJECT_0)
      << "a posting thread hangs";
  for (HANDLE worker : workers) CloseHandle(worker);
  PumpMessages();
  for (int w = 0; w < kWorkers; ++w) {
    SCOPED_TRACE(w);
    EXPECT_EQ(jobs[w].refused, 0);
    ASSERT_EQ(targets[w].events.size(), static_cast<size_t>(kEventsEach));
    // Nothing is said about how the events of different workers interleave; only the order within
    // one worker is fixed.
    for (int i = 0; i < kEventsEach; ++i) EXPECT_EQ(targets[w].events[i].second, w * 1000 + i);
    dispatcher->Unregister(&targets[w]);
  }
}

// ---- Dialogs ----

OVString RequestResult(const OVMessageBoxRequest& request) {
  OVString result;
  result.FromBSTR(request.resultText, false);
  return result;
}

class OVToolsDialog : public ModuleTest {
 protected:
  // Turns automation on, so the requests are answered at once and no test waits for a person. A
  // failed ASSERT in SetUp keeps the test body from running, so the tests can use dialogs without
  // checking it.
  void SetUp() override {
    ModuleTest::SetUp();
    dialogs = GetDialogService(true);
    ASSERT_NE(dialogs, nullptr);
    dialogs->SetAutomation(true);
  }
  OVDialogService* dialogs = nullptr;
};

TEST_F(OVToolsDialog, Automation_AnswersFromTheScriptAndRecordsEachMessage) {
  // An answer can be queued as a result code ("7") or as a button text ("No"), and both press the
  // same button. With nothing queued the first result passed to PrepareMessage is the answer: 6
  // gives "Yes".
  struct Case {
    int style;
    int first;
    int second;
    const wchar_t* scripted;  // null: nothing queued
    const wchar_t* expectedText;
    int expectedResult;
  } cases[] = {
      {MB_OK, 1, 1, nullptr, L"OK", 1},
      {MB_YESNO, 6, 7, nullptr, L"Yes", 6},
      {MB_YESNO, 6, 7, L"7", L"No", 7},
      {MB_YESNO, 6, 7, L"No", L"No", 7},
      {MB_OKCANCEL, 1, 2, L"2", L"Cancel", 2},
  };
  // Records pile up over the whole test, one per message, so the record of a case has the index of
  // that case.
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index);
    if (c.scripted != nullptr) dialogs->QueueAutomationAnswer(c.scripted, nullptr);
    OVMessageBoxRequest request;
    request.SetText(L"This will stop any pending downloads.");
    request.SetCaption(L"Quavera");
    dialogs->PrepareMessage(&request, c.style, c.first, c.second);
    EXPECT_TRUE(dialogs->ShowMessage(&request, true));
    EXPECT_EQ(RequestResult(request), c.expectedText);
    EXPECT_EQ(dialogs->ResultFromText(request.resultText), c.expectedResult);

    OVString text;
    OVString caption;
    OVString answer;
    OVStringSink textSink(&text);
    OVStringSink captionSink(&caption);
    OVStringSink answerSink(&answer);
    int style = 0;
    ASSERT_TRUE(dialogs->GetAutomationRecord(index, &textSink, &captionSink, &style, &answerSink));
    EXPECT_EQ(text, L"This will stop any pending downloads.");
    EXPECT_EQ(caption, L"Quavera");
    EXPECT_EQ(style, c.style);
    EXPECT_EQ(answer, c.expectedText);
    ++index;
  }
  EXPECT_EQ(dialogs->GetAutomationRecordCount(), index);
  // The index now equals the number of records, one past the last, and must be refused.
  EXPECT_FALSE(dialogs->GetAutomationRecord(index, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(OVToolsDialog, Automation_AnswersInputAndOwnButtons) {
  OVMessageBoxRequest ask;
  ask.SetText(L"Name:");
  dialogs->PrepareMessage(&ask, MB_OKCANCEL, 1, 2);
  ask.SetInput(L"default", 1);
  // The first argument chooses the button, the second is what the person would have typed.
  dialogs->QueueAutomationAnswer(L"1", L"typed");
  dialogs->ShowMessage(&ask, true);
  EXPECT_EQ(RequestResult(ask), L"OK");
  OVString input;
  input.FromBSTR(ask.inputResult, false);
  EXPECT_EQ(input, L"typed");

  OVMessageBoxRequest keep;
  dialogs->PrepareMessage(&keep, MB_OKCANCEL, 1, 2);
  keep.SetInput(L"default", 1);
  // No answer is queued for this request, so the input keeps the default it was given.
  dialogs->ShowMessage(&keep, true);
  input.FromBSTR(keep.inputResult, false);
  EXPECT_EQ(input, L"default");

  OVMessageBoxRequest buttons;
  buttons.AddButton(L"Restart");
  buttons.AddButton(L"Later");
  // The request has its own buttons and no prepared style, so without a queued answer the button
  // added first is pressed.
  dialogs->ShowMessage(&buttons, true);
  EXPECT_EQ(RequestResult(buttons), L"Restart");
  dialogs->QueueAutomationAnswer(L"Later", nullptr);
  dialogs->ShowMessage(&buttons, true);
  EXPECT_EQ(RequestResult(buttons), L"Later");
  // The text of an added button has no result code of its own and maps to 0.
  EXPECT_EQ(dialogs->ResultFromText(L"Later"), 0);
}

TEST_F(OVToolsDialog, Automation_PickersAnswerTheQueuedPathAndAreRecorded) {
  struct Case {
    bool folder;
    const wchar_t* queuedPath;  // null: an answer without a path (cancelled)
    const wchar_t* expected;
  } cases[] = {
      {true, L"D:\\Music\\", L"D:\\Music\\"},
      {true, nullptr, L""},
      {false, L"C:\\a.mp3", L"C:\\a.mp3"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index);
    dialogs->QueueAutomationAnswer(L"OK", c.queuedPath);
    OVBStr chosen;
    // The picker returns true only when a path was queued; an answer of "OK" without a path still
    // counts as cancelled and leaves the text empty.
    const bool picked = c.folder ? dialogs->BrowseForFolder(chosen.Receive(), nullptr, L"Select folder", L"C:\\", 1)
                                 : dialogs->SelectFile(chosen.Receive(), nullptr, L"C:\\", L"Open", L"*.mp3");
    EXPECT_EQ(picked, c.queuedPath != nullptr);
    EXPECT_EQ(OVString(chosen.Get()), c.expected);
    OVString title;
    OVString initial;
    OVString answer;
    OVStringSink titleSink(&title);
    OVStringSink initialSink(&initial);
    OVStringSink answerSink(&answer);
    // A picker's record uses the same fields as a message: the title stands in the place of the
    // text and the starting path in the place of the caption. The style is not asked for, so its
    // pointer is null.
    ASSERT_TRUE(dialogs->GetAutomationRecord(index, &titleSink, &initialSink, nullptr, &answerSink));
    EXPECT_EQ(title, c.folder ? L"Select folder" : L"Open");
    EXPECT_EQ(initial, L"C:\\");
    EXPECT_EQ(answer, c.expected);
    ++index;
  }
  // Nothing queued: cancelled.
  OVBStr none;
  // A message falls back to its first button when nothing is queued, but a picker has no path to
  // fall back on.
  EXPECT_FALSE(dialogs->BrowseForFolder(none.Receive(), nullptr, L"Select folder", L"", 1));
}

TEST_F(OVToolsDialog, ButtonTexts_MatchTheirResultCodes) {
  // Each code must survive the round trip from code to text and back, so no two of these buttons
  // may share a text.
  for (int id : {1, 2, 3, 4, 5, 6, 7, 10, 11}) {
    SCOPED_TRACE(id);
    OVBStr text;
    EXPECT_TRUE(dialogs->GetText(text.Receive(), id));
    EXPECT_EQ(dialogs->ResultFromText(text.Get()), id);
  }
  OVBStr unknown;
  EXPECT_FALSE(dialogs->GetText(unknown.Receive(), 99));
}

TEST_F(OVToolsDialog, BusyAndProgressWindows_AreShownAgainOnceTheModuleIsLoadedAgain) {
  // Windows keeps the window classes of a module after it is unloaded; the next load of
  // the module in the same process must still make its windows.
  struct Case {
    const wchar_t* windowClass;
    // Shows the window without delay; the returned call ends it.
    std::function<void()> (*show)(OVDialogService* service);
  } cases[] = {
      {L"OVToolsBusyWindow",
       [](OVDialogService* service) -> std::function<void()> {
         // The pointer is captured by value, because the returned call runs after this function
         // has ended. The outer lambda captures nothing, which lets it convert to the plain
         // function pointer in the table.
         OVBusyIndicator* busy = service->ShowBusy(L"Loading...", 0);
         return [busy] { busy->Destroy(1); };
       }},
      {L"OVToolsProgressWindow",
       [](OVDialogService* service) -> std::function<void()> {
         OVProgressWindow* progress = service->ShowProgress(L"Working...", 0, 0, true, 0, 0, nullptr, 0, 0);
         return [progress] { progress->Destroy(1); };
       }},
  };
  // Each load follows the unloading of the one before.
  const struct Load {
    const char* name;
    // What a load that ended without unregistering leaves: the class under the module's
    // instance, its procedure no longer the module's.
    bool classLeftBehind;
  } loads[] = {{"first load", false}, {"loaded again", false}, {"a class left by an earlier load", true}};
  for (const Case& test : cases) {
    SCOPED_TRACE(Narrow(test.windowClass));
    for (const Load& load : loads) {
      SCOPED_TRACE(load.name);
      // Asked for again on each pass, because the unloading at the end of the previous one makes
      // earlier service pointers useless, the fixture's own included.
      OVDialogService* service = GetDialogService(true);
      ASSERT_NE(service, nullptr);
      // Under automation the service shows no window, and the fixture has turned it on.
      service->SetAutomation(false);
      if (load.classLeftBehind) {
        // Registers a class of the same name under the module's instance, with the system's
        // default procedure in place of the module's own. The service must still bring up its
        // window although the name is taken.
        WNDCLASSEXW left{};
        left.cbSize = sizeof(left);
        left.lpfnWndProc = DefWindowProcW;
        left.hInstance = GetModuleHandleW(L"OVTools.dll");
        left.lpszClassName = test.windowClass;
        ASSERT_NE(RegisterClassExW(&left), 0);
      }
      const std::function<void()> end = test.show(service);
      HWND window = ovtest::WaitForShownWindowOfProcess(GetCurrentProcessId(), test.windowClass, 5000);
      EXPECT_NE(window, nullptr);
      // The window has to end before the module is unloaded, since the code that runs it lies in
      // that module.
      end();
      EXPECT_FALSE(IsWindow(window));

      // Taken before the unloading, when the handle can still be looked up by name. Afterwards it
      // serves only as the key under which Windows would still hold the class.
      const HMODULE module = GetModuleHandleW(L"OVTools.dll");
      ASSERT_NE(module, nullptr);
      GetModuleLoader().UnloadAll(false);
      ASSERT_EQ(GetModuleHandleW(L"OVTools.dll"), nullptr) << "the module is unloaded";
      WNDCLASSEXW left{};
      left.cbSize = sizeof(left);
      EXPECT_FALSE(GetClassInfoExW(module, test.windowClass, &left)) << "the class outlived its module";
    }
  }
}

TEST(OVToolsDialogEnvironment, AutomationVariable_SwitchesAutomationOnFromTheStart) {
  wchar_t value[16];
  // Without the variable, the test starts its own program again with the variable set and expects
  // exit code 0. The second process finds it, skips this branch and runs the real checks.
  if (GetEnvironmentVariableW(L"OV_DIALOG_AUTOMATION", value, 16) == 0) {
    EXPECT_EQ(ovtest::RunSelf(L"--gtest_filter=OVToolsDialogEnvironment.*", {L"OV_DIALOG_AUTOMATION=7,Yes"}), 0);
    return;
  }
  // The module must be loaded afresh with the variable already set. This is a plain TEST without
  // the fixture, so it sets the module folder and unloads the module itself.
  GetModuleLoader().UnloadAll(false);
  SetInstallationModuleFolder(OVString(ovtest::ModuleFolder().c_str()));
  OVDialogService* dialogs = GetDialogService(true);
  ASSERT_NE(dialogs, nullptr);
  // The variable holds the script "7,Yes": the first message gets code 7, which is "No", the
  // second gets "Yes", and the third finds the script used up and falls back to its first result,
  // "OK".
  for (const wchar_t* expected : {L"No", L"Yes", L"OK"}) {
    OVMessageBoxRequest request;
    dialogs->PrepareMessage(&request, MB_OK, 1, 1);
    dialogs->ShowMessage(&request, true);
    EXPECT_EQ(RequestResult(request), expected);
  }
  EXPECT_EQ(dialogs->GetAutomationRecordCount(), 3);
  GetModuleLoader().UnloadAll(false);
}

// ---- Shared image list ----

// A 32-bit white canvas of width x height that images are drawn into.
class WhiteCanvas {
 public:
  WhiteCanvas(int width, int height) : width_(width) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height stores the top row first, so the pixel at x, y is bits_[y * width_ + x].
    // Rows of 32-bit pixels need no padding.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    std::fill_n(bits_, width * height, 0xFFFFFFFFu);
  }
  ~WhiteCanvas() {
    // The old bitmap goes back into the DC first, because GDI does not delete a bitmap that is
    // still selected into one.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC GetDC() const { return dc_; }
  uint32_t At(int x, int y) const {
    // GDI may hold back drawing calls in a batch, so they are flushed before the memory is read
    // directly. The mask then drops the top byte, which carries no colour.
    GdiFlush();
    return bits_[y * width_ + x] & 0x00FFFFFFu;
  }
  // The number of pixels that are no longer white.
  int Painted() const {
    GdiFlush();
    int count = 0;
    // Walks width_ x width_ pixels, so the count is meant for square canvases, as those in these
    // tests are.
    for (int i = 0; i < width_ * width_; ++i) count += (bits_[i] & 0x00FFFFFFu) != 0x00FFFFFFu ? 1 : 0;
    return count;
  }

 private:
  int width_;
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
  uint32_t* bits_ = nullptr;
};

using OVToolsImages = ModuleTest;

TEST_F(OVToolsImages, CheckImages_AreNamedAndDrawnDifferently) {
  OVImageListService* images = GetSkinImageList(true);
  ASSERT_NE(images, nullptr);
  EXPECT_NE(images->GetHandle(), nullptr);
  const int unchecked = images->IndexOf(L"Unchecked");
  const int checked = images->IndexOf(L"Checked");
  const int grayed = images->IndexOf(L"GrayedCheck");
  ASSERT_GE(unchecked, 0);
  ASSERT_GE(checked, 0);
  ASSERT_GE(grayed, 0);
  EXPECT_EQ(images->IndexOf(L"Missing"), -1);
  EXPECT_EQ(images->IndexOf(nullptr), -1);

  // The three boxes differ inside, and the cell's corner stays clear.
  std::vector<std::vector<uint32_t>> drawn;
  for (int index : {unchecked, checked, grayed}) {
    WhiteCanvas canvas(16, 16);
    ASSERT_TRUE(images->Draw(canvas.GetDC(), index, 0, 0, 16, 16, 255));
    EXPECT_EQ(canvas.At(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(canvas.At(15, 15), 0x00FFFFFFu);
    EXPECT_NE(canvas.At(1, 1), 0x00FFFFFFu);  // the box's border
    std::vector<uint32_t> inside;
    // Compares the 7 x 7 pixels from 4 to 10 in each direction, well inside the border, so the
    // boxes must differ in their content.
    for (int y = 4; y < 11; ++y) {
      for (int x = 4; x < 11; ++x) inside.push_back(canvas.At(x, y));
    }
    drawn.push_back(inside);
  }
  EXPECT_NE(drawn[0], drawn[1]);
  EXPECT_NE(drawn[1], drawn[2]);
  EXPECT_NE(drawn[0], drawn[2]);
}

TEST_F(OVToolsImages, Draw_CentresInLargeRectsAndHonoursOpacity) {
  OVImageListService* images = GetSkinImageList(true);
  ASSERT_NE(images, nullptr);
  const int checked = images->IndexOf(L"Checked");
  ASSERT_GE(checked, 0);
  WhiteCanvas natural(16, 16);
  ASSERT_TRUE(images->Draw(natural.GetDC(), checked, 0, 0, 16, 16, 255));
  // A 24 x 24 rectangle: the 16 x 16 image sits 4 pixels in.
  WhiteCanvas large(24, 24);
  ASSERT_TRUE(images->Draw(large.GetDC(), checked, 0, 0, 24, 24, 255));
  EXPECT_EQ(large.At(4, 4), natural.At(0, 0));
  EXPECT_EQ(large.At(5, 5), natural.At(1, 1));
  EXPECT_EQ(large.At(12, 12), natural.At(8, 8));
  // An equal number of painted pixels shows that the image was moved, neither enlarged nor cut
  // off.
  EXPECT_EQ(large.Painted(), natural.Painted());
  // Opacity 0 leaves the canvas alone; a bad index or DC draws nothing.
  WhiteCanvas clear(16, 16);
  // Fully transparent drawing still counts as a success, whereas the two calls after it return
  // false.
  EXPECT_TRUE(images->Draw(clear.GetDC(), checked, 0, 0, 16, 16, 0));
  EXPECT_EQ(clear.Painted(), 0);
  EXPECT_FALSE(images->Draw(clear.GetDC(), 999, 0, 0, 16, 16, 255));
  EXPECT_FALSE(images->Draw(nullptr, checked, 0, 0, 16, 16, 255));
  EXPECT_EQ(clear.Painted(), 0);
}

TEST_F(OVToolsImages, AddIcon_KeepsOneImagePerNameWithTheIconsMask) {
  OVImageListService* images = GetSkinImageList(true);
  ASSERT_NE(images, nullptr);
  // A 16 x 16 icon with only a mask: a black 8 x 8 square in its upper left corner,
  // the rest transparent.
  BYTE andMask[32];
  BYTE xorMask[32] = {};
  for (int y = 0; y < 16; ++y) {
    // A mask row is two bytes for 16 pixels, and a 0 bit marks a pixel the icon paints. Rows 0 to
    // 7 have 0x00 in the left byte, so their left eight pixels are painted, black because the
    // colour mask is all zero. The 1 bits elsewhere leave the background as it is.
    andMask[y * 2] = y < 8 ? 0x00 : 0xFF;
    andMask[y * 2 + 1] = 0xFF;
  }
  HICON icon = CreateIcon(nullptr, 16, 16, 1, 1, andMask, xorMask);
  ASSERT_NE(icon, nullptr);
  const std::wstring name = L"Test Icon " + std::to_wstring(GetCurrentProcessId());
  const int index = images->AddIcon(name.c_str(), icon);
  ASSERT_GE(index, 0);
  EXPECT_EQ(images->IndexOf(name.c_str()), index);
  // Adding the same name again returns the existing index instead of a second image.
  EXPECT_EQ(images->AddIcon(name.c_str(), icon), index);
  EXPECT_EQ(images->AddIcon(nullptr, icon), -1);
  EXPECT_EQ(images->AddIcon(L"No Icon", nullptr), -1);
  // The icon is destroyed before the drawing below, so the list must work from its own copy of the
  // image.
  DestroyIcon(icon);

  WhiteCanvas canvas(16, 16);
  ASSERT_TRUE(images->Draw(canvas.GetDC(), index, 0, 0, 16, 16, 255));
  EXPECT_EQ(canvas.At(2, 2), 0x000000u);
  EXPECT_EQ(canvas.At(12, 12), 0xFFFFFFu);
  // Exactly the 8 x 8 square is painted: 64 pixels.
  EXPECT_EQ(canvas.Painted(), 64);
}

}  // namespace
