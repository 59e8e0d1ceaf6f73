// Encoding through the test encoder (media/plugins/testdata/encoder), which writes the PCM
// it is fed into its destination file and journals every call: the fed bytes are
// compared with the source decoded natively by sox (gen_audio.py), block sizes and the
// order of calls with the journal, and the listener's calls with what a message pump on
// this (the UI) thread delivers.

#include <windows.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

#include "media/audio/AudioTestSupport.h"
#include "media/encoding/CEncoderFeedThread.h"
#include "media/plugins/CEncoderPlugin.h"
#include "media/plugins/OVPluginTestSupport.h"
#include "system/settings/OVSettings.h"
#include "system/threads/OVMessagePump.h"
#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"

namespace {

using ovaudiotest::Bytes;
using ovaudiotest::ReadBytes;
using ovmediatest::BuiltPlugin;
using ovmediatest::SetScript;
using ovplugintest::kEncoderScript;

constexpr wchar_t kEncoderName[] = L"Raw Encoder";

// The encoder's journal entries, in order, each ending in ";".
std::vector<std::wstring> EncoderCalls() {
  // Splits the journal at each semicolon and keeps the entries of the encoder without their prefix
  // of eight characters: "encoder:Encode;" gives "Encode". Entries of other writers are skipped,
  // and text after the last semicolon is left out because it is not a finished entry.
  const std::wstring journal = ovjournal::Read();
  std::vector<std::wstring> calls;
  size_t start = 0;
  for (size_t end = journal.find(L';'); end != std::wstring::npos; end = journal.find(L';', start)) {
    const std::wstring entry = journal.substr(start, end - start);
    if (entry.rfind(L"encoder:", 0) == 0) calls.push_back(entry.substr(8));
    start = end + 1;
  }
  return calls;
}

std::vector<int> WrittenSizes() {
  std::vector<int> sizes;
  for (const std::wstring& call : EncoderCalls()) {
    // The journal has two kinds of entry with this beginning: "WriteBuffer 4000" when a block
    // arrives and "WriteBuffer returned" when the call ends. The digit at position 12 picks the
    // first kind, so each block counts once, and counts already while it is being written.
    if (call.rfind(L"WriteBuffer ", 0) == 0 && iswdigit(call[12])) {
      sizes.push_back(std::stoi(call.substr(12)));
    }
  }
  return sizes;
}

// Compares whole entries, so a BeginBufferInput entry is found only when every format field and
// the total agree.
bool HasCall(const std::wstring& call) {
  for (const std::wstring& entry : EncoderCalls()) {
    if (entry == call) return true;
  }
  return false;
}

// What the listener was told, and on which thread.
class RecordingListener final : public OVEncoderListener {
 public:
  void Finished(OVEncoder*) override {
    ++finished;
    threads.push_back(GetCurrentThreadId());
  }
  void Error(OVEncoder*, int code, const wchar_t* text) override {
    // Code and text are joined into one string, so code -1 with "Disk full" is compared as "-1
    // Disk full".
    errors.push_back(std::to_wstring(code) + L" " + text);
    threads.push_back(GetCurrentThreadId());
  }
  void Progress(OVEncoder*, int percent) override {
    progress.push_back(percent);
    threads.push_back(GetCurrentThreadId());
  }

  int finished = 0;
  std::vector<std::wstring> errors;
  std::vector<int> progress;
  // One entry for each call of any kind. The lists have no lock, which holds only because the
  // events are delivered on the thread that pumps messages; the first encoding test checks this.
  std::vector<DWORD> threads;
};

// Registers the test encoder under one name and gives each test an output path of its own. Loading
// is left to the tests, since some of them need a wrapper without an encoder.
class CEncoderPluginEncode : public ovmediatest::PluginTest {
 protected:
  void SetUp() override {
    ovmediatest::PluginTest::SetUp();
    OVSettings node((std::wstring(L"Plugins\\Encoders\\") + kEncoderName).c_str(), 1);
    ASSERT_TRUE(node.SetString(L"Path", OVString(BuiltPlugin(L"OVTestEncoder.dll").c_str())));
    ASSERT_TRUE(node.SetInt(L"IVersion", kOVEncoderInterfaceVersion));
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    // The process id keeps test processes running side by side from sharing a file. The name has
    // no extension, so a test can see whether the encoder added one.
    output_ = std::wstring(folder) + L"ov encode " + std::to_wstring(GetCurrentProcessId());
  }
  void TearDown() override {
    // The names a test can leave behind: with the added extension, made unique, and exactly as
    // given. Deleting a file that does not exist simply fails.
    for (const wchar_t* suffix : {L".raw", L" (1).raw", L""}) DeleteFileW((output_ + suffix).c_str());
    ovmediatest::PluginTest::TearDown();
  }

  // Loads the encoder with listener, encodes source into output_ (keepDestination as
  // EncodeFile takes it) and pumps until the end is reported; the plug-in is unloaded on
  // return.
  void EncodeUntilFinished(const std::wstring& source, RecordingListener& listener, bool keepDestination) {
    // The wrapper is local, so its destructor unloads the encoder before the caller reads the
    // output. The listener belongs to the caller because it must still be there while the wrapper
    // goes.
    CEncoderPlugin plugin(kEncoderName, L"");
    ASSERT_TRUE(plugin.Load(&listener, true));
    ASSERT_EQ(plugin.EncodeFile(source.c_str(), output_.c_str(), keepDestination), 0);
    // EncodeFile returns as soon as the feeding thread runs. The listener hears of the end only
    // through messages, so without pumping this would never come true.
    ASSERT_TRUE(ovtest::PumpUntil([&] { return listener.finished > 0; }));
  }

  std::wstring output_;
};

TEST_F(CEncoderPluginEncode, EncodeFile_FeedsTheSamplesInQuarterSecondBlocks) {
  struct Case {
    const wchar_t* source;
    std::vector<int> blocks;  // bytes of each WriteBuffer
    const wchar_t* begin;
  };
  // A block is a quarter of a second but at least 1024 frames. At 44100 Hz that is 11025 frames of
  // 4 bytes, or 44100 bytes, four times. At 8000 Hz it is 2000 frames of 2 bytes, which leaves
  // 1600 of the 9600 bytes for the last block. At 4000 Hz a quarter would be 1000 frames, so the
  // lower bound gives 1024 and then 976.
  const Case cases[] = {
      {L"feed_44100.wav", {44100, 44100, 44100, 44100}, L"BeginBufferInput tag=1 channels=2 rate=44100 align=4 bits=16 total=176400"},
      {L"feed_8000.wav", {4000, 4000, 1600}, L"BeginBufferInput tag=1 channels=1 rate=8000 align=2 bits=16 total=9600"},
      {L"feed_4000.wav", {1024, 976}, L"BeginBufferInput tag=1 channels=1 rate=4000 align=1 bits=8 total=2000"},
  };
  SetScript(kEncoderScript, L"prop:Buffer Input=1|prop:Extension=raw");
  for (const Case& c : cases) {
    SCOPED_TRACE(ovtest::Wide(c.source));
    ovjournal::Start();
    RecordingListener listener;
    // A fatal check inside the helper leaves only the helper. This wrapper ends the test as well,
    // so that the checks below do not run on half a result.
    ASSERT_NO_FATAL_FAILURE(EncodeUntilFinished(ovtest::FixturePath(c.source), listener, false));
    EXPECT_EQ(WrittenSizes(), c.blocks);
    EXPECT_TRUE(HasCall(c.begin));
    EXPECT_TRUE(HasCall(L"EndBufferInput"));
    EXPECT_TRUE(listener.errors.empty());
    EXPECT_EQ(listener.finished, 1);
    ASSERT_FALSE(listener.progress.empty());
    // Progress must end at 100 and rise with every call; a repeated percentage counts as a failure
    // too.
    EXPECT_EQ(listener.progress.back(), 100);
    for (size_t i = 1; i < listener.progress.size(); ++i) EXPECT_GT(listener.progress[i], listener.progress[i - 1]);
    // Every listener call came on this thread, where the messages are pumped.
    for (DWORD thread : listener.threads) EXPECT_EQ(thread, GetCurrentThreadId());
    // The encoder was given the samples sox decodes from the source.
    EXPECT_EQ(ReadBytes(output_ + L".raw"), ReadBytes(ovtest::FixturePath(std::wstring(c.source) + L".expected.raw")));
    // The destination is made unique in this test. If the file stayed, the next case would write
    // to a name with " (1)" and the comparison would read the old samples.
    DeleteFileW((output_ + L".raw").c_str());
  }
}

TEST_F(CEncoderPluginEncode, EncodeFile_AFailedFeedEndsWithTheEncodersError) {
  struct Case {
    const wchar_t* script;
    std::vector<std::wstring> errors;
  };
  // The first two cases fail while blocks are written, the third when the input is ended. The
  // error carries the encoder's "Last Error"; the second case sets none and gets the general text.
  const Case cases[] = {
      {L"refuse_after=1|prop:Last Error=Disk full", {L"-1 Disk full"}},
      {L"refuse_after=0", {L"-1 Encoding error"}},
      {L"end=0|prop:Last Error=Not finished", {L"-1 Not finished"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ovtest::Wide(c.script));
    SetScript(kEncoderScript, std::wstring(L"prop:Buffer Input=1|") + c.script);
    RecordingListener listener;
    ASSERT_NO_FATAL_FAILURE(EncodeUntilFinished(ovtest::FixturePath(L"feed_8000.wav"), listener, true));
    EXPECT_EQ(listener.errors, c.errors);
    // A failed feed reports its error and still finishes, exactly once, so a caller may rely on
    // Finished to end its waiting.
    EXPECT_EQ(listener.finished, 1);
  }
}

TEST_F(CEncoderPluginEncode, EncodeFile_SourceWithoutFramesOnlyFinishes) {
  const std::wstring source = output_ + L" empty.wav";
  // A valid header with a data chunk of no bytes. There is nothing to write and no share of a
  // total to report, yet Finished has to arrive, or the helper would wait in vain.
  ovaudiotest::WriteBytes(source, ovaudiotest::Riff({ovaudiotest::Chunk("fmt ", ovaudiotest::WaveFormat(1, 2, 44100, 16)),
                                                      ovaudiotest::Chunk("data", {})}));
  SetScript(kEncoderScript, L"prop:Buffer Input=1");
  ovjournal::Start();
  RecordingListener listener;
  ASSERT_NO_FATAL_FAILURE(EncodeUntilFinished(source, listener, true));
  EXPECT_TRUE(WrittenSizes().empty());
  EXPECT_TRUE(listener.errors.empty());
  EXPECT_TRUE(listener.progress.empty());
  DeleteFileW(source.c_str());
}

TEST(CEncoderFeedThread, GetBlockFrames_AQuarterSecondWithinTheBlockBound) {
  struct Case {
    int rate;
    int frameBytes;
    int frames;
  };
  // Around the lower bound: 4095 / 4 gives 1023 and is raised to 1024, 4096 / 4 is exactly 1024,
  // and 4100 / 4 gives 1025 and stays. A negative rate ends at the lower bound as well.
  const Case cases[] = {
      {44100, 4, 11025}, {8000, 2, 2000}, {4000, 1, 1024}, {4095, 4, 1024}, {4096, 4, 1024}, {4100, 4, 1025},
      // A header's rate or frame size never makes a block larger than the bound.
      {2000000000, 4, CEncoderFeedThread::kMaxBlockBytes / 4}, {2000000000, 65535, CEncoderFeedThread::kMaxBlockBytes / 65535},
      {44100, 65535, CEncoderFeedThread::kMaxBlockBytes / 65535}, {-8, 4, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.frameBytes) + " bytes");
    EXPECT_EQ(CEncoderFeedThread::GetBlockFrames(c.rate, c.frameBytes), c.frames);
  }
}

TEST_F(CEncoderPluginEncode, EncodeFile_HeaderRateAndFrameSizeNeverSizeTheBuffer) {
  // Three frames of 65535 bytes at 2 GHz: a quarter-second block would be 32 TB.
  ovaudiotest::Bytes format = ovaudiotest::WaveFormat(1, 1, 2000000000, 16);
  // Bytes 12 and 13 of the format hold the frame size, low byte first, so the two together make
  // 65535. The helper that builds the format would have written the size that fits one 16-bit
  // channel.
  format[12] = 0xFF;
  format[13] = 0xFF;
  // Three frames come to 196605 bytes. The data really is that small; only the header claims a
  // rate that would ask for a huge block.
  const ovaudiotest::Bytes samples = ovaudiotest::Fill(3 * 65535, 0x5A);
  const std::wstring source = output_ + L" absurd.wav";
  ovaudiotest::WriteBytes(source, ovaudiotest::Riff({ovaudiotest::Chunk("fmt ", format), ovaudiotest::Chunk("data", samples)}));
  SetScript(kEncoderScript, L"prop:Buffer Input=1|prop:Extension=raw");
  ovjournal::Start();
  RecordingListener listener;
  ASSERT_NO_FATAL_FAILURE(EncodeUntilFinished(source, listener, true));
  // One block with all three frames: the block bound still has room for them, and the size written
  // is that of the data and not of the buffer.
  EXPECT_EQ(WrittenSizes(), std::vector<int>{3 * 65535});
  EXPECT_TRUE(listener.errors.empty());
  EXPECT_EQ(ReadBytes(output_ + L".raw"), samples);
  DeleteFileW(source.c_str());
}

TEST_F(CEncoderPluginEncode, EncodeFile_EncoderThatReadsWavEncodesItself) {
  // The encoder offers both kinds of input, and EncodeFile asks for WAV input first. Encoding then
  // happens within the call, so its result comes back directly as 0 or -1.
  for (const wchar_t* encode : {L"1", L"0"}) {
    SCOPED_TRACE(ovtest::Wide(encode));
    SetScript(kEncoderScript, std::wstring(L"prop:WAV File Input=1|prop:Buffer Input=1|encode=") + encode);
    ovjournal::Start();
    CEncoderPlugin plugin(kEncoderName, L"");
    ASSERT_TRUE(plugin.Load(nullptr, true));
    EXPECT_EQ(plugin.EncodeFile(ovtest::FixturePath(L"feed_8000.wav").c_str(), output_.c_str(), true),
              encode[0] == L'1' ? 0 : -1);
    EXPECT_TRUE(HasCall(L"Encode"));
    // No feeder was made, and no buffer input was begun, even when the encoder's own encoding
    // failed: there is no second attempt by the other way.
    EXPECT_EQ(plugin.GetFeeder(), nullptr);
    EXPECT_FALSE(HasCall(L"BeginBufferInput tag=1 channels=1 rate=8000 align=2 bits=16 total=9600"));
  }
}

TEST_F(CEncoderPluginEncode, EncodeFile_StartsNothingWhenAStepFails) {
  struct Case {
    const char* what;
    const wchar_t* script;
    std::wstring source;
    bool load;
  };
  // The cases follow the order of the steps. The first stops because there is no encoder, the
  // second because neither input kind is offered, and the others when the feeder starts: the
  // source is missing, is not a WAV file, or the encoder refuses the format.
  const Case cases[] = {
      {"no encoder object", L"prop:Buffer Input=1", ovtest::FixturePath(L"feed_8000.wav"), false},
      {"neither input kind", L"", ovtest::FixturePath(L"feed_8000.wav"), true},
      {"missing source", L"prop:Buffer Input=1", output_ + L" missing.wav", true},
      {"not a WAV file", L"prop:Buffer Input=1", ovtest::FixturePath(L"aiff_s16.aiff"), true},
      {"buffer input refused", L"prop:Buffer Input=1|begin=0", ovtest::FixturePath(L"feed_8000.wav"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetScript(kEncoderScript, c.script);
    RecordingListener listener;
    CEncoderPlugin plugin(kEncoderName, L"");
    if (c.load) {
      ASSERT_TRUE(plugin.Load(&listener, true));
    }
    EXPECT_EQ(plugin.EncodeFile(c.source.c_str(), output_.c_str(), true), -1);
    // A feeder that could not start is dropped at once, so a null feeder tells the caller that
    // nothing is running.
    EXPECT_EQ(plugin.GetFeeder(), nullptr);
    // Delivers whatever might have been posted, so the checks below would notice an event from a
    // feed that never began.
    PumpPendingMessages(nullptr, 0, 0);
    EXPECT_EQ(listener.finished, 0);
    EXPECT_TRUE(listener.errors.empty());
  }
}

TEST_F(CEncoderPluginEncode, EncodeFile_RefusedWhenItsEventsCannotArrive) {
  SetScript(kEncoderScript, L"prop:Buffer Input=1");
  RecordingListener listener;
  CEncoderPlugin plugin(kEncoderName, L"");
  ASSERT_TRUE(plugin.Load(&listener, true));
  // The reader module stays; the tools module, whose dispatcher delivers the feeder's
  // events, goes and cannot be loaded again.
  ASSERT_TRUE(GetModuleLoader().LoadReaderModule(OVString()));
  // The order matters: the reader module was loaded while its folder was still known. Only then
  // does the tools module go, and the empty folder set next keeps it from coming back.
  GetModuleLoader().UnloadToolsModule();
  SetInstallationModuleFolder(OVString(ovmodtest::MakeScratchFolder().c_str()));
  ovjournal::Start();
  EXPECT_EQ(plugin.EncodeFile(ovtest::FixturePath(L"feed_8000.wav").c_str(), output_.c_str(), true), -1);
  EXPECT_EQ(plugin.GetFeeder(), nullptr);
  // Looks at the beginning of each entry instead of using HasCall, so an input begun with any
  // format at all is caught.
  for (const std::wstring& call : EncoderCalls()) {
    EXPECT_NE(call.rfind(L"BeginBufferInput", 0), 0u) << "an input was begun that nothing would end";
  }
  PumpPendingMessages(nullptr, 0, 0);
  EXPECT_EQ(listener.finished, 0);
  // The module folder is shared by the whole process, so it is put back for the tests that follow.
  SetInstallationModuleFolder(OVString(ovmediatest::ModulesFolder().c_str()));
}

TEST_F(CEncoderPluginEncode, BufferInput_ForCallersWithPcmOfTheirOwn) {
  // Never loaded, so it has no encoder object: the calls that return a number answer 8, the others
  // false.
  CEncoderPlugin unloaded(kEncoderName, L"");
  EXPECT_EQ(unloaded.BeginBufferInput(output_.c_str(), true, nullptr, 8, false), 8);
  EXPECT_EQ(unloaded.WriteBuffer("abcd", 4), 8);
  EXPECT_FALSE(unloaded.EndBufferInput());
  EXPECT_FALSE(unloaded.PrepareFiles(L"a.wav", output_.c_str(), true, false));

  SetScript(kEncoderScript, L"prop:Buffer Input=1");
  ovjournal::Start();
  CEncoderPlugin plugin(kEncoderName, L"");
  ASSERT_TRUE(plugin.Load(nullptr, true));
  // Without a format the default applies, 16-bit stereo at 44100 Hz. The total of 8 bytes is two
  // frames of 4 bytes each.
  ASSERT_EQ(plugin.BeginBufferInput(output_.c_str(), true, nullptr, 8, false), 0);
  EXPECT_TRUE(HasCall(L"BeginBufferInput tag=1 channels=2 rate=44100 align=4 bits=16 total=8"));
  // No data: refused without asking the encoder.
  EXPECT_EQ(plugin.WriteBuffer(nullptr, 4), 8);
  EXPECT_TRUE(WrittenSizes().empty());
  EXPECT_EQ(plugin.WriteBuffer("abcdefgh", 8), 0);
  EXPECT_TRUE(plugin.EndBufferInput());
  EXPECT_EQ(WrittenSizes(), std::vector<int>{8});
  // The file is complete as soon as the input has ended, while the encoder is still loaded.
  EXPECT_EQ(ReadBytes(output_), ovaudiotest::Ascii("abcdefgh"));
  SetScript(kEncoderScript, L"prop:Buffer Input=1|begin=0");
  // A refusal by the encoder is -1, which callers can tell from the 8 of a missing encoder. The
  // new script applies to the encoder already loaded.
  EXPECT_EQ(plugin.BeginBufferInput(output_.c_str(), true, nullptr, 8, false), -1);
}

TEST_F(CEncoderPluginEncode, PrepareFiles_MakesTheDestinationUniqueWithoutItsExtension) {
  SetScript(kEncoderScript, L"");
  // The file has to exist before the call, since a name that is free would be left without a
  // number.
  ovaudiotest::WriteBytes(output_ + L".raw", {1});
  CEncoderPlugin plugin(kEncoderName, L"");
  ASSERT_TRUE(plugin.Load(nullptr, true));
  // The name ending in ".raw" is taken, so it becomes " (1).raw". The extension is then cut off
  // again because the encoder is told to add it, which leaves " (1)" at the end.
  ASSERT_TRUE(plugin.PrepareFiles(L"C:\\in.wav", (output_ + L".raw").c_str(), false, true));
  EXPECT_EQ(ovtest::Wide(plugin.GetProperty(L"Destination Filename")), output_ + L" (1)");
  EXPECT_EQ(ovtest::Wide(plugin.GetProperty(L"Source Filename")), L"C:\\in.wav");
  EXPECT_EQ(ovtest::Wide(plugin.GetProperty(L"Add Output Extension")), L"1");
  // Kept as given.
  ASSERT_TRUE(plugin.PrepareFiles(L"C:\\in.wav", (output_ + L".raw").c_str(), true, false));
  // The file still exists, but a kept destination is neither numbered nor shortened.
  EXPECT_EQ(ovtest::Wide(plugin.GetProperty(L"Destination Filename")), output_ + L".raw");
  EXPECT_EQ(ovtest::Wide(plugin.GetProperty(L"Add Output Extension")), L"0");
}

TEST_F(CEncoderPluginEncode, Cancel_WaitsForTheBufferUnderWayNeverEndingTheThread) {
  // Each buffer takes longer than the feeder's stop wait: the thread is still not ended
  // from outside, and the encoder finishes the buffer it was given.
  SetScript(kEncoderScript, L"prop:Buffer Input=1|write_delay_ms=700");
  ovjournal::Start();
  RecordingListener listener;
  CEncoderPlugin plugin(kEncoderName, L"");
  ASSERT_TRUE(plugin.Load(&listener, true));
  ASSERT_EQ(plugin.EncodeFile(ovtest::FixturePath(L"feed_8000.wav").c_str(), output_.c_str(), true), 0);
  ASSERT_NE(plugin.GetFeeder(), nullptr);
  plugin.GetFeeder()->SetStopTimeout(50);
  // The size of a block is in the journal before its delay is over, so Cancel comes while the
  // encoder is inside WriteBuffer.
  ASSERT_TRUE(ovtest::PumpUntil([&] { return !WrittenSizes().empty(); }));
  plugin.Cancel();
  EXPECT_EQ(plugin.GetFeeder(), nullptr);
  // The entry is written when the call ends, which shows that Cancel returned only after the
  // encoder was done with the block.
  EXPECT_TRUE(HasCall(L"WriteBuffer returned"));
  // The stopped feed ended like a failed one, on this thread.
  EXPECT_EQ(WrittenSizes().size(), 1u);
  // No messages are pumped after Cancel, so the listener must have been told by the time it
  // returned.
  EXPECT_EQ(listener.finished, 1);
  EXPECT_EQ(listener.errors, std::vector<std::wstring>{L"-1 Encoding error"});
  const std::vector<std::wstring> calls = EncoderCalls();
  ASSERT_GE(calls.size(), 2u);
  // The input is ended first and the error text asked for afterwards, and nothing reaches the
  // encoder later.
  EXPECT_EQ(calls[calls.size() - 2], L"EndBufferInput");
  EXPECT_EQ(calls.back(), L"GetProperty Last Error 1");
}

TEST_F(CEncoderPluginEncode, Unload_EndsTheFeederBeforeTheEncoder) {
  SetScript(kEncoderScript, L"prop:Buffer Input=1|write_delay_ms=300");
  ovjournal::Start();
  // Declared outside the block because the wrapper's destructor still reports to it.
  RecordingListener listener;
  {
    CEncoderPlugin plugin(kEncoderName, L"");
    ASSERT_TRUE(plugin.Load(&listener, true));
    ASSERT_EQ(plugin.EncodeFile(ovtest::FixturePath(L"feed_8000.wav").c_str(), output_.c_str(), true), 0);
    // Makes sure that a block is under way when the wrapper goes out of scope, so the destructor
    // meets a busy feeder.
    ASSERT_TRUE(ovtest::PumpUntil([&] { return !WrittenSizes().empty(); }));
  }
  const std::vector<std::wstring> calls = EncoderCalls();
  ASSERT_GE(calls.size(), 4u);
  // Read from the end: the block returns, the input is ended, the error text is fetched, and only
  // then is the encoder destroyed. Any other order would have the feeding thread use an object
  // that is gone.
  EXPECT_EQ(calls[calls.size() - 1], L"Destroy");
  EXPECT_EQ(calls[calls.size() - 2], L"GetProperty Last Error 1");
  EXPECT_EQ(calls[calls.size() - 3], L"EndBufferInput");
  EXPECT_EQ(calls[calls.size() - 4], L"WriteBuffer returned");
  EXPECT_EQ(listener.finished, 1);
}

}  // namespace
