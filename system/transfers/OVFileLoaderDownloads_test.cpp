// Downloads into files against the local test server: every mode, partial files that
// never take the final name, resumption only under a matching validator, conditional
// downloads with 304, temporary files, the loader threads and parallel downloads. Files
// are compared with the served ones by SHA-256.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "core/OVDateTime.h"
#include "system/files/OVFileTimes.h"
#include "system/modules/OVBridges.h"
#include "system/transfers/OVFileLoader.h"
#include "system/transfers/OVFileLoaderThread.h"
#include "system/transfers/OVTransferTestSupport.h"
#include "testing/OVTestStrings.h"

using ovtest::Wide;
using ovtransfertest::Bytes;
using ovtransfertest::FileExistsAt;
using ovtransfertest::FileSha;
using ovtransfertest::Served;
using ovtransfertest::TextOf;
using ovtransfertest::TransferTest;
using ovtransfertest::Url;

namespace {

std::string HexSha(const std::string& bytes) { return ovtest::Sha256Hex(Bytes(bytes.begin(), bytes.end())); }

std::string Prefix(const std::wstring& path, size_t count) {
  const Bytes bytes = ovtest::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.begin() + static_cast<long>(std::min(count, bytes.size())));
}

// Cancels after a number of reads (the loader asks after every read of at most 64 KB).
class CancelAfterReads : public OVLoadProgressListener {
 public:
  explicit CancelAfterReads(int reads) : reads_(reads) {}
  bool IsCancelled() override { return --reads_ < 0; }
  void OnProgress(float) override {}

 private:
  int reads_;
};

class OVFileLoaderDownload : public TransferTest {
 protected:
  // Downloads with a fresh loader; the target path afterwards.
  bool Download(const std::wstring& path, const std::wstring& target, int mode, OVFilename* out = nullptr,
                OVFileLoader* useLoader = nullptr) {
    OVFileLoader own;
    OVFileLoader& loader = useLoader != nullptr ? *useLoader : own;
    OVFilename name(target.c_str());
    const bool ok = loader.DownloadToFile(OVFilename(Url(path)), name, mode);
    if (out != nullptr) *out = name;
    return ok;
  }
};

TEST_F(OVFileLoaderDownload, EveryModeDownloadsTheServedBytes) {
  for (int mode : {0, OVFileLoader::kModeUniqueName, OVFileLoader::kModeResume, OVFileLoader::kModeConditional,
                   OVFileLoader::kModeResumeKeep}) {
    for (const std::string name : {"empty.bin", "medium.bin"}) {
      for (const wchar_t* route : {L"/files/", L"/chunked/", L"/gzip/"}) {
        if (name == "empty.bin" && std::wstring(route) == L"/chunked/") continue;  // unknown size, nothing: failed
        SCOPED_TRACE(testing::Message() << "mode " << mode << " " << name << " " << std::wstring(route).size());
        const std::wstring target = Path(L"t-" + std::to_wstring(mode) + L".bin");
        OVFilename result;
        ASSERT_TRUE(Download(route + std::wstring(name.begin(), name.end()), target, mode, &result));
        EXPECT_EQ(Wide(result.GetPath()), target);
        EXPECT_EQ(FileSha(target), Served(name).sha256);
        EXPECT_FALSE(FileExistsAt(target + L".ovpart"));
        EXPECT_FALSE(FileExistsAt(target + L".ovpart.validator"));
        DeleteFileW(target.c_str());
      }
    }
  }
}

TEST_F(OVFileLoaderDownload, AFailedDownloadLeavesNoFileAtTheFinalNameAndAnEmptyTarget) {
  for (int mode : {0, OVFileLoader::kModeUniqueName, OVFileLoader::kModeResume, OVFileLoader::kModeConditional,
                   OVFileLoader::kModeResumeKeep}) {
    for (const wchar_t* path : {L"/truncated/medium.bin", L"/status/500", L"/gzip-missing"}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " " << std::wstring(path).size());
      const std::wstring target = Path(L"fail.bin");
      OVFilename result;
      EXPECT_FALSE(Download(path, target, mode, &result));
      EXPECT_EQ(Wide(result.GetPath()), L"");
      EXPECT_FALSE(FileExistsAt(target));
      // Even the keeping resume mode drops what arrived here: nothing (no validator)
      // could vouch for it when the download goes on.
      EXPECT_FALSE(FileExistsAt(target + L".ovpart"));
      EXPECT_FALSE(FileExistsAt(target + L".ovpart.validator"));
    }
  }
}

TEST_F(OVFileLoaderDownload, AnExistingTargetIsReplacedOnlyByAWholeDownload) {
  const std::wstring target = Path(L"keep.bin");
  ovmodtest::WriteTextFile(target, "the old file");
  EXPECT_FALSE(Download(L"/truncated/medium.bin", target, 0));
  EXPECT_EQ(Prefix(target, 100), "the old file");
  ASSERT_TRUE(Download(L"/files/medium.bin", target, 0));
  EXPECT_EQ(FileSha(target), Served("medium.bin").sha256);
}

TEST_F(OVFileLoaderDownload, UniqueNamesLeaveTheExistingFileAlone) {
  const std::wstring target = Path(L"song.mp3");
  ovmodtest::WriteTextFile(target, "existing");
  OVFilename first, second;
  ASSERT_TRUE(Download(L"/files/small.bin", target, OVFileLoader::kModeUniqueName, &first));
  ASSERT_TRUE(Download(L"/files/small.bin", target, OVFileLoader::kModeUniqueName, &second));
  EXPECT_EQ(Wide(first.GetPath()), Path(L"song (1).mp3"));
  EXPECT_EQ(Wide(second.GetPath()), Path(L"song (2).mp3"));
  EXPECT_EQ(Prefix(target, 100), "existing");
  EXPECT_EQ(FileSha(Path(L"song (2).mp3")), Served("small.bin").sha256);
}

TEST_F(OVFileLoaderDownload, ResumeContinuesAPartialFileUnderItsValidator) {
  const std::wstring target = Path(L"large.bin");
  {
    // Broken off after a part: the partial file stays, with the validator beside it.
    CancelAfterReads cancel(12);
    OVFileLoader loader;
    loader.SetProgressListener(&cancel);
    EXPECT_FALSE(Download(L"/files/large.bin", target, OVFileLoader::kModeResumeKeep, nullptr, &loader));
  }
  ASSERT_TRUE(FileExistsAt(target + L".ovpart"));
  EXPECT_FALSE(FileExistsAt(target));
  const int64_t partial = static_cast<int64_t>(ovtest::ReadFileBytes(target + L".ovpart").size());
  EXPECT_GT(partial, 0);
  EXPECT_LT(partial, Served("large.bin").size);
  EXPECT_EQ(Prefix(target + L".ovpart.validator", 6), "ETag: ");

  OVFileLoader loader;
  ASSERT_TRUE(Download(L"/files/large.bin", target, OVFileLoader::kModeResumeKeep, nullptr, &loader));
  EXPECT_EQ(Wide(loader.GetStatusCode()), L"206") << "only the rest was asked for";
  EXPECT_EQ(FileSha(target), Served("large.bin").sha256);
  EXPECT_FALSE(FileExistsAt(target + L".ovpart"));
  EXPECT_FALSE(FileExistsAt(target + L".ovpart.validator"));

  // A complete target counts as done in the resume modes: no transfer at all.
  OVFileLoader again;
  ASSERT_TRUE(Download(L"/files/large.bin", target, OVFileLoader::kModeResume, nullptr, &again));
  EXPECT_EQ(Wide(again.GetStatusCode()), L"") << "nothing was downloaded";
}

TEST_F(OVFileLoaderDownload, AChangedSourceStartsOverInsteadOfBeingSpliced) {
  const std::wstring token = L"splice-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                             std::to_wstring(GetTickCount());
  const std::wstring target = Path(L"changing.bin");
  {
    CancelAfterReads cancel(0);
    OVFileLoader loader;
    loader.SetProgressListener(&cancel);
    EXPECT_FALSE(Download(L"/changing/" + token, target, OVFileLoader::kModeResumeKeep, nullptr, &loader));
  }
  ASSERT_TRUE(FileExistsAt(target + L".ovpart"));
  // The server hands out a new version (and entity tag) with every GET: the If-Range of
  // the resumed request no longer matches and the whole new version comes.
  OVFileLoader loader;
  ASSERT_TRUE(Download(L"/changing/" + token, target, OVFileLoader::kModeResumeKeep, nullptr, &loader));
  EXPECT_EQ(Wide(loader.GetStatusCode()), L"200");
  OVByteBuffer version2;
  OVFileLoader reader;
  ASSERT_TRUE(reader.LoadIntoBuffer(OVFilename(Url(L"/changing-version/" + token + L"/2")), &version2));
  EXPECT_EQ(FileSha(target), ovtest::Sha256Hex(ovtransfertest::BytesOf(version2)));
}

TEST_F(OVFileLoaderDownload, PartialFilesWithoutAMatchingValidatorAreNotContinued) {
  const std::string served = [] {
    OVByteBuffer bytes;
    OVFileLoader loader;
    loader.LoadIntoBuffer(OVFilename(Url(L"/files/medium.bin")), &bytes);
    return TextOf(bytes);
  }();
  struct Case {
    const char* name;
    const char* validator;  // null: no validator file
  } cases[] = {{"no validator", nullptr}, {"another entity", "ETag: \"not-this-one\"\n"},
               {"a weak tag", "ETag: W/\"x\"\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring target = Path(L"stale.bin");
    // Bytes that are not the source's: continued, they would corrupt the file.
    ovmodtest::WriteTextFile(target + L".ovpart", std::string(4000, 'X'));
    if (c.validator != nullptr) ovmodtest::WriteTextFile(target + L".ovpart.validator", c.validator);
    ASSERT_TRUE(Download(L"/files/medium.bin", target, OVFileLoader::kModeResumeKeep));
    EXPECT_EQ(FileSha(target), HexSha(served));
    EXPECT_FALSE(FileExistsAt(target + L".ovpart"));
    DeleteFileW(target.c_str());
  }
}

TEST_F(OVFileLoaderDownload, AMatchingPartialFileOfTheWholeSizeIsTakenAsItIs) {
  const std::wstring target = Path(L"whole.bin");
  OVFileLoader probe;
  OVByteBuffer bytes;
  ASSERT_TRUE(probe.LoadIntoBuffer(OVFilename(Url(L"/files/small.bin")), &bytes));
  ovmodtest::WriteTextFile(target + L".ovpart", TextOf(bytes));
  const std::wstring etag = Wide(probe.GetResponseHeader(L"ETag"));
  ASSERT_FALSE(etag.empty());
  ovmodtest::WriteTextFile(target + L".ovpart.validator", "ETag: " + std::string(etag.begin(), etag.end()) + "\n");
  OVFileLoader loader;
  ASSERT_TRUE(Download(L"/files/small.bin", target, OVFileLoader::kModeResume, nullptr, &loader));
  EXPECT_EQ(Wide(loader.GetStatusCode()), L"") << "no transfer";
  EXPECT_EQ(FileSha(target), Served("small.bin").sha256);
}

TEST_F(OVFileLoaderDownload, AServerErrorOnAResumeKeepsThePartialFileAndItsValidator) {
  // An error status says nothing about the source: the bytes that came before and what
  // vouches for them stay, so that the next attempt goes on from there.
  const std::string partial(4000, 'p');
  const std::string validator = "ETag: \"kept-tag\"\n";
  for (const wchar_t* path : {L"/status/500", L"/status/503", L"/status/404"}) {
    SCOPED_TRACE(std::string(path, path + wcslen(path)));
    const std::wstring target = Path(L"resume-error.bin");
    ovmodtest::WriteTextFile(target + L".ovpart", partial);
    ovmodtest::WriteTextFile(target + L".ovpart.validator", validator);
    OVFilename result;
    EXPECT_FALSE(Download(path, target, OVFileLoader::kModeResumeKeep, &result));
    EXPECT_EQ(Wide(result.GetPath()), L"");
    EXPECT_FALSE(FileExistsAt(target));
    EXPECT_EQ(FileSha(target + L".ovpart"), HexSha(partial));
    EXPECT_EQ(Prefix(target + L".ovpart.validator", 1000), validator);
  }
  // A range the server cannot satisfy: the partial file is never continued (kept, every
  // later attempt would meet the same answer), so the next attempt starts over.
  const std::wstring target = Path(L"resume-416.bin");
  ovmodtest::WriteTextFile(target + L".ovpart", partial);
  ovmodtest::WriteTextFile(target + L".ovpart.validator", validator);
  EXPECT_FALSE(Download(L"/status/416", target, OVFileLoader::kModeResumeKeep));
  EXPECT_FALSE(FileExistsAt(target + L".ovpart"));
  EXPECT_FALSE(FileExistsAt(target + L".ovpart.validator"));
}

TEST_F(OVFileLoaderDownload, ACodedBodyThatWasNotDecodedIsNeverTakenForTheFile) {
  // The whole coded body arrives, then its decoding fails. The coded bytes must not
  // stay as a partial file that the next attempt, finding it as large as the source
  // and under the same validator, would take for the finished file.
  for (const wchar_t* route : {L"/gzip/medium.bin?validators=1&corrupt=1", L"/deflate/small.bin?validators=1&corrupt=1"}) {
    SCOPED_TRACE(std::string(route, route + wcslen(route)));
    const std::wstring target = Path(L"coded.bin");
    for (int attempt = 1; attempt <= 2; ++attempt) {
      SCOPED_TRACE(attempt);
      OVFilename result;
      EXPECT_FALSE(Download(route, target, OVFileLoader::kModeResumeKeep, &result));
      EXPECT_EQ(Wide(result.GetPath()), L"");
      EXPECT_FALSE(FileExistsAt(target));
      EXPECT_FALSE(FileExistsAt(target + L".ovpart"));
      EXPECT_FALSE(FileExistsAt(target + L".ovpart.validator"));
    }
  }
}

TEST_F(OVFileLoaderDownload, AStopBeforeTheTransferIsNeverTakenForTheLastTransfersAnswer) {
  // One loader, one outside flag, as a download worker holds them. The answers of its
  // earlier transfers must not decide the outcome of a download that a stop refused.
  OVAbortFlag stop;
  OVFileLoader loader;
  loader.SetAbortFlagPointer(&stop);

  // A conditional download whose last answer was 304 is not current when it is stopped.
  const std::wstring cached = Path(L"stale304.bin");
  ASSERT_TRUE(Download(L"/files/small.bin", cached, OVFileLoader::kModeConditional, nullptr, &loader));
  ASSERT_TRUE(Download(L"/files/small.bin", cached, OVFileLoader::kModeConditional, nullptr, &loader));
  ASSERT_EQ(Wide(loader.GetStatusCode()), L"304");
  stop.Set(true, false);
  OVFilename result;
  EXPECT_FALSE(Download(L"/files/small.bin", cached, OVFileLoader::kModeConditional, &result, &loader));
  EXPECT_EQ(Wide(result.GetPath()), L"");

  // A partial file of another source keeps its own validator, not the last answer's.
  stop.Set(false, false);
  ASSERT_TRUE(Download(L"/files/small.bin", Path(L"other.bin"), 0, nullptr, &loader));
  ASSERT_FALSE(loader.GetResponseHeader(L"ETag").IsEmpty());
  OVFileLoader probe;
  OVByteBuffer served;
  ASSERT_TRUE(probe.LoadIntoBuffer(OVFilename(Url(L"/files/medium.bin")), &served));
  const std::wstring etag = Wide(probe.GetResponseHeader(L"ETag"));
  ASSERT_NE(etag, Wide(loader.GetResponseHeader(L"ETag")));
  const std::wstring target = Path(L"stopped.bin");
  const std::string partial = TextOf(served).substr(0, 4000);
  const std::string validator = "ETag: " + std::string(etag.begin(), etag.end()) + "\n";
  ovmodtest::WriteTextFile(target + L".ovpart", partial);
  ovmodtest::WriteTextFile(target + L".ovpart.validator", validator);
  stop.Set(true, false);
  EXPECT_FALSE(Download(L"/files/medium.bin", target, OVFileLoader::kModeResumeKeep, nullptr, &loader));
  EXPECT_EQ(FileSha(target + L".ovpart"), HexSha(partial));
  EXPECT_EQ(Prefix(target + L".ovpart.validator", 1000), validator);
}

TEST_F(OVFileLoaderDownload, ConditionalDownloadsUseTheCacheAndItsDate) {
  const std::wstring target = Path(L"cached.bin");
  OVFileLoader first;
  ASSERT_TRUE(Download(L"/files/small.bin", target, OVFileLoader::kModeConditional, nullptr, &first));
  EXPECT_EQ(Wide(first.GetStatusCode()), L"200");
  GetLocaleService(true);
  OVDateTime served;
  ASSERT_TRUE(served.FromText(L"Wed, 01 Nov 2023 10:00:00 GMT", 0));
  EXPECT_EQ(GetFileModifiedTime(target.c_str()).GetValue(), served.GetValue())
      << "the download gets the source's Last-Modified";

  OVFileLoader second;
  ASSERT_TRUE(Download(L"/files/small.bin", target, OVFileLoader::kModeConditional, nullptr, &second));
  EXPECT_EQ(Wide(second.GetStatusCode()), L"304");
  EXPECT_EQ(FileSha(target), Served("small.bin").sha256);

  // The request: If-Modified-Since with the cache's time in GMT, and the cache allowed.
  const std::wstring echoTarget = Path(L"echo.txt");
  ovmodtest::WriteTextFile(echoTarget, "cached echo");
  SYSTEMTIME system{};
  system.wYear = 2020;
  system.wMonth = 1;
  system.wDay = 2;
  system.wHour = 3;
  system.wMinute = 4;
  system.wSecond = 5;
  FILETIME fileTime;
  SystemTimeToFileTime(&system, &fileTime);
  {
    HANDLE file = CreateFileW(echoTarget.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetFileTime(file, nullptr, nullptr, &fileTime);
    CloseHandle(file);
  }
  ASSERT_TRUE(Download(L"/echo", echoTarget, OVFileLoader::kModeConditional));
  const std::string echo = Prefix(echoTarget, 100000);
  EXPECT_NE(echo.find("\nIf-Modified-Since: Thu, 2 Jan 2020 03:04:05 GMT\n"), std::string::npos) << echo;
}

TEST_F(OVFileLoaderDownload, TheLoadersOwnNotModifiedTestLeavesTheTargetAlone) {
  // The request carries no If-Modified-Since, so the server answers 200; the loader's own
  // comparison with the date and the target's size stops the transfer.
  const std::wstring target = Path(L"own304.bin");
  const std::string old(1000, 'o');
  ovmodtest::WriteTextFile(target, old);
  GetLocaleService(true);
  OVDateTime lastModified;
  ASSERT_TRUE(lastModified.FromText(L"Wed, 01 Nov 2023 10:00:00 GMT", 0));
  struct Case {
    double date;
    bool ok;
    const wchar_t* status;
  } cases[] = {{lastModified.GetValue(), false, L"304"}, {lastModified.GetValue() + 1.0, false, L"304"},
               {lastModified.GetValue() - 1.0, true, L"200"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    ovmodtest::WriteTextFile(target, old);
    OVReader* writer = CreateGenericReaderDLL(target.c_str());
    ASSERT_NE(writer, nullptr);
    OVFileLoader loader;
    bool create = true;
    EXPECT_EQ(loader.Load(OVFilename(Url(L"/files/small.bin")), nullptr, writer, OVFilename(target.c_str()), &create,
                          c.date),
              c.ok);
    writer->Destroy(1);
    EXPECT_EQ(Wide(loader.GetStatusCode()), c.status);
    EXPECT_EQ(create, c.ok) << "the target is created only for a transfer";
    EXPECT_EQ(FileSha(target), c.ok ? Served("small.bin").sha256 : HexSha(old));
  }
}

TEST_F(OVFileLoaderDownload, AConditionalDownloadKeepsItsCacheWhenTheServerIgnoresTheCondition) {
  // /norange answers every request with 200 and the whole file: the loader's own test of
  // the date and the cached copy's size must still find the copy current.
  const std::wstring target = Path(L"ignored-condition.bin");
  OVFileLoader first;
  ASSERT_TRUE(Download(L"/norange/small.bin", target, OVFileLoader::kModeConditional, nullptr, &first));
  EXPECT_EQ(Wide(first.GetStatusCode()), L"200");
  ASSERT_EQ(FileSha(target), Served("small.bin").sha256);

  // The same size, other bytes: only a transfer would bring the served bytes back.
  const std::string kept(static_cast<size_t>(Served("small.bin").size), 'k');
  ovmodtest::WriteTextFile(target, kept);
  OVFileLoader second;
  OVFilename result;
  ASSERT_TRUE(Download(L"/norange/small.bin", target, OVFileLoader::kModeConditional, &result, &second));
  EXPECT_EQ(Wide(second.GetStatusCode()), L"304");
  EXPECT_EQ(Wide(result.GetPath()), target);
  EXPECT_EQ(FileSha(target), HexSha(kept));
  EXPECT_FALSE(FileExistsAt(target + OVFileLoader::kPartialSuffix));
}

TEST_F(OVFileLoaderDownload, TemporaryDownloadsGetANewName) {
  OVFileLoader loader;
  OVFilename result;
  loader.DownloadToTempFile(result, OVFilename(Url(L"/files/small.bin")), L"dat");
  ASSERT_FALSE(result.GetPath().IsEmpty());
  const std::wstring path = Wide(result.GetPath());
  EXPECT_NE(path.find(L"OV File Loader"), std::wstring::npos);
  EXPECT_EQ(path.substr(path.size() - 4), L".dat");
  EXPECT_EQ(FileSha(path), Served("small.bin").sha256);
  DeleteFileW(path.c_str());
  loader.DownloadToTempFile(result, OVFilename(Url(L"/status/404")), L"dat");
  EXPECT_EQ(Wide(result.GetPath()), L"");
}

TEST_F(OVFileLoaderDownload, EightParallelDownloadsArriveWhole) {
  std::vector<std::thread> threads;
  std::vector<int> results(8, 0);
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] {
      OVFileLoader loader;
      OVFilename target(Path(L"parallel-" + std::to_wstring(i) + L".bin").c_str());
      results[static_cast<size_t>(i)] = loader.DownloadToFile(OVFilename(Url(L"/files/large.bin")), target, 0) ? 1 : 0;
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(results[static_cast<size_t>(i)], 1);
    EXPECT_EQ(FileSha(Path(L"parallel-" + std::to_wstring(i) + L".bin")), Served("large.bin").sha256);
  }
}

// ---- Loader threads ----
using OVFileLoaderThreads = TransferTest;

class Finished : public OVTempDownloadListener {
 public:
  void OnDownloadFinished(OVTempDownloadThread* thread) override { results.push_back(Wide(thread->GetResult().GetPath())); }
  std::vector<std::wstring> results;
};

TEST_F(OVFileLoaderThreads, ATempDownloadThreadTellsItsListenerOnTheUiThread) {
  Finished listener;
  OVTempDownloadThread thread(OVFilename(Url(L"/files/medium.bin")), &listener, true);
  thread.WaitForExit();
  EXPECT_TRUE(listener.results.empty()) << "only on the UI thread";
  thread.FlushEvents();
  ASSERT_EQ(listener.results.size(), 1u);
  EXPECT_EQ(FileSha(listener.results[0]), Served("medium.bin").sha256);
  DeleteFileW(listener.results[0].c_str());
}

TEST_F(OVFileLoaderThreads, AStopBreaksTheTransferOffAtOnceWithoutTerminatingTheThread) {
  Finished listener;
  auto start = std::chrono::steady_clock::now();
  {
    // A slow body: the transfer's own thread sees the abort at its next piece.
    OVTempDownloadThread thread(OVFilename(Url(L"/drip/1000000?chunk=1000&delay=50")), &listener, true);
    Sleep(300);
    EXPECT_TRUE(thread.IsRunning());
    start = std::chrono::steady_clock::now();
    EXPECT_TRUE(thread.Stop(-2));
    EXPECT_EQ(Wide(thread.GetResult().GetPath()), L"");
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_TRUE(listener.results.empty()) << "a stopped thread tells nobody";

  // The base class: a derived worker's load is broken off by Stop as well.
  class Worker : public OVFileLoaderThread {
   public:
    Worker() : OVFileLoaderThread(false, false) { Start(0, false); }
    ~Worker() override { Stop(-2); }

   protected:
    bool Run() override {
      OVByteBuffer bytes;
      loader_.SetTimeout(1000);  // bounds how long WinINet holds the transfer's thread
      return loader_.LoadIntoBuffer(OVFilename(Url(L"/hang")), &bytes);
    }
  };
  Worker worker;
  Sleep(300);
  start = std::chrono::steady_clock::now();
  EXPECT_FALSE(worker.Stop(-2)) << "the load failed";
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  // A stop before the load began is not lost: the next run refuses to load.
  worker.SetStopRequest(true);
  OVByteBuffer bytes;
  EXPECT_FALSE(worker.GetLoader().LoadIntoBuffer(OVFilename(Url(L"/files/small.bin")), &bytes));
}

TEST_F(OVFileLoaderThreads, AThreadStartedAgainLoadsAgain) {
  // Each run loads once; the second start follows a run that ended by itself or one
  // that was stopped.
  class Worker : public OVFileLoaderThread {
   public:
    Worker() : OVFileLoaderThread(false, false) {}
    ~Worker() override { Stop(-2); }

   protected:
    bool Run() override {
      OVByteBuffer bytes;
      return loader_.LoadIntoBuffer(OVFilename(Url(L"/files/small.bin")), &bytes) &&
             bytes.GetLength() == Served("small.bin").size;
    }
  };
  for (const bool stopFirst : {false, true}) {
    SCOPED_TRACE(stopFirst ? "stopped before" : "ended by itself");
    Worker worker;
    ASSERT_TRUE(worker.Start(0, false));
    worker.WaitForExit();
    if (stopFirst) {
      EXPECT_TRUE(worker.Stop(-2));
    }
    ASSERT_TRUE(worker.Start(0, false));
    worker.WaitForExit();
    EXPECT_TRUE(worker.Stop(-2)) << "the second run loaded";
    EXPECT_EQ(worker.GetStartCount(), 2);
  }
}

TEST_F(OVFileLoaderThreads, AStopReachesTheSizeQueryOfAResumedDownload) {
  // The server answers the size query (HEAD) only after 20 s, and then with a size that
  // would make the partial file too large to continue. A stop breaks the query off: the
  // partial file and its validator stay for the next attempt.
  const std::wstring target = Path(L"stop-head.bin");
  const std::string partial(4000, 'p');
  const std::string validator = "ETag: \"kept-tag\"\n";
  ovmodtest::WriteTextFile(target + L".ovpart", partial);
  ovmodtest::WriteTextFile(target + L".ovpart.validator", validator);
  class Worker : public OVFileLoaderThread {
   public:
    explicit Worker(const std::wstring& target) : OVFileLoaderThread(false, false), target_(target) {
      Start(0, false);
    }
    ~Worker() override { Stop(-2); }

   protected:
    bool Run() override {
      loader_.SetTimeout(60000);  // the query is not ended by its time-out
      OVFilename target(target_.c_str());
      return loader_.DownloadToFile(OVFilename(Url(L"/delay?ms=20000")), target, OVFileLoader::kModeResumeKeep);
    }

   private:
    std::wstring target_;
  };
  {
    Worker worker(target);
    Sleep(300);
    EXPECT_FALSE(worker.Stop(-2));
  }
  EXPECT_EQ(FileSha(target + L".ovpart"), HexSha(partial));
  EXPECT_EQ(Prefix(target + L".ovpart.validator", 1000), validator);
}

}  // namespace
