/*
 * Exercises the module loader in two layers: path and name functions checked on tables of cases
 * without loading a module, and a fixture that drives the process's one loader against the built
 * modules. The modules write their own loading, initialising, exports and unloading into a shared
 * journal, and most fixture tests compare that text with the expected order of events. Because
 * loader, module folder and journal are shared by the whole process, the fixture empties and
 * resets them around each test. Later tests cover the lock with worker threads and the forwarders
 * that look an export up by name.
 */
#include "system/modules/OVModuleLoader.h"

#include <gtest/gtest.h>

#include <process.h>

#include <functional>
#include <string>
#include <vector>

#include "system/modules/OVModuleTestSupport.h"
#include "testing/OVTestSupport.h"

using ovmodtest::CountEntries;
using ovmodtest::ModuleTest;
using ovmodtest::Narrow;

namespace {

// The kinds run from 0 to 5, so -1 and 6 are the nearest values outside at either end and must
// give an empty name.
TEST(OVModuleLoaderNames, GetSiblingModuleFileName_NamesEveryKindAndNothingElse) {
  struct Case {
    int kind;
    const wchar_t* name;
  } cases[] = {
      {0, L"OVTools.dll"},  {1, L"OVImage.dll"},     {2, L"OVReader.dll"}, {3, L"OVDisc.dll"},
      {4, L"OVPlayer.dll"}, {5, L"OVWMFactory.dll"}, {-1, L""},            {6, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(GetSiblingModuleFileName(c.kind), c.name);
  }
}

// The match is on the whole file name: "OVImages.dll" fails because an "s" stands between
// "OVImage" and ".dll", and "Player.dll" fails because it lacks the leading "OV".
TEST(OVModuleLoaderNames, IsSiblingModuleFile_MatchesAnyKindIgnoringCase) {
  struct Case {
    const wchar_t* path;
    bool expected;
  } cases[] = {
      {L"C:\\Program Files\\Orvane\\ovimage.DLL", true},
      {L"C:\\x\\OVTOOLS.dll", true},
      {L"OVWMFactory.dll", true},
      {L"C:\\x\\OVImages.dll", false},
      {L"C:\\x\\Player.dll", false},
      {L"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.path));
    EXPECT_EQ(IsSiblingModuleFile(OVString(c.path)), c.expected);
  }
}

// A backslash alone does not make a path complete: "sub\OVImage.dll" has one but starts with
// neither a drive nor two backslashes, so it still gets the folder in front. With an empty folder
// the bare name comes back unchanged.
TEST(OVModuleLoaderNames, ResolveModulePath_KeepsDriveAndNetworkPathsAndPrefixesTheRest) {
  struct Case {
    const wchar_t* path;
    const wchar_t* folder;
    const wchar_t* expected;
  } cases[] = {
      {L"OVImage.dll", L"D:\\Install\\", L"D:\\Install\\OVImage.dll"},
      {L"C:\\Modules\\OVImage.dll", L"D:\\Install\\", L"C:\\Modules\\OVImage.dll"},
      {L"\\\\server\\share\\OVImage.dll", L"D:\\Install\\", L"\\\\server\\share\\OVImage.dll"},
      {L"sub\\OVImage.dll", L"D:\\Install\\", L"D:\\Install\\sub\\OVImage.dll"},
      {L"OVImage.dll", L"", L"OVImage.dll"},
      // A drive path without a backslash is not taken as it stands.
      {L"C:/Modules/OVImage.dll", L"D:\\Install\\", L"D:\\Install\\C:/Modules/OVImage.dll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.path));
    EXPECT_EQ(OVModuleLoader::ResolveModulePath(OVString(c.path), OVString(c.folder)), c.expected);
  }
}

// One missing backslash is added and three are cut down to one. An empty folder must not gain a
// backslash, since "\OVImage.dll" would point at the root of the current drive.
TEST(OVModuleLoaderNames, MakeModulePath_EndsTheFolderWithExactlyOneBackslash) {
  struct Case {
    const wchar_t* folder;
    const wchar_t* expected;
  } cases[] = {
      {L"C:\\Modules", L"C:\\Modules\\OVImage.dll"},
      {L"C:\\Modules\\", L"C:\\Modules\\OVImage.dll"},
      {L"C:\\Modules\\\\\\", L"C:\\Modules\\OVImage.dll"},
      {L"", L"OVImage.dll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.folder));
    EXPECT_EQ(OVModuleLoader::MakeModulePath(OVString(c.folder), kOVImageModule), c.expected);
  }
}

using OVModuleLoaderWithModules = ModuleTest;

TEST_F(OVModuleLoaderWithModules, LoadModule_NullHolderLoadsNothing) {
  // The path names a built module, so the false answer comes from the null holder and not from a
  // missing file. The empty journal shows that the module was not even mapped.
  EXPECT_FALSE(GetModuleLoader().LoadModule(OVString((ovtest::ModuleFolder() + L"OVReader.dll").c_str()), nullptr));
  EXPECT_EQ(ovjournal::Read(), L"");
}

TEST_F(OVModuleLoaderWithModules, LoadModule_HeldModuleAnswersTrueWithoutBindingAgain) {
  OVModuleLoader& loader = GetModuleLoader();
  ASSERT_TRUE(loader.LoadToolsModule(OVString()));
  // The path leads nowhere, yet the answer is true: a filled holder is answered before the path
  // matters, so true does not mean that this path was loaded.
  EXPECT_TRUE(loader.LoadModule(OVString(L"C:\\nowhere\\Other.dll"), &loader.toolsModule));
  EXPECT_EQ(CountEntries(ovjournal::Read(), L"tools:Initialize"), 1);
}

TEST_F(OVModuleLoaderWithModules, LoadCoreModules_LoadsImageReaderToolsInOrder) {
  EXPECT_TRUE(GetModuleLoader().LoadCoreModules(OVString()));
  // Each module is initialised before the next one is loaded, so the entries come in pairs and are
  // not three loads followed by three initialisations.
  EXPECT_EQ(ovjournal::Read(),
            L"image:loaded;image:Initialize;reader:loaded;reader:OVReaderInitialize 0;"
            L"tools:loaded;tools:Initialize;");
}

// The folder holds the reader and tools modules but no image module. Image comes first in the
// sequence, so its failure must keep the other two out although their files are there.
TEST_F(OVModuleLoaderWithModules, LoadCoreModules_StopsAtAMissingImageModule) {
  std::wstring folder = ovmodtest::MakeScratchFolder();
  ovmodtest::CopyModule(L"OVReader.dll", folder, L"OVReader.dll");
  ovmodtest::CopyModule(L"OVTools.dll", folder, L"OVTools.dll");
  OVModuleLoader& loader = GetModuleLoader();
  EXPECT_FALSE(loader.LoadCoreModules(OVString(folder.c_str())));
  EXPECT_FALSE(loader.readerModule.IsLoaded());
  EXPECT_FALSE(loader.toolsModule.IsLoaded());
  EXPECT_EQ(ovjournal::Read(), L"");
}

TEST_F(OVModuleLoaderWithModules, LoadKind_FolderWithTrailingBackslashesLoadsFromThatFolder) {
  // The module folder already ends with one backslash, as the names appended to it elsewhere show;
  // the literal adds two more, so the loader is given three.
  std::wstring folder = ovtest::ModuleFolder() + L"\\\\";
  EXPECT_TRUE(GetModuleLoader().LoadReaderModule(OVString(folder.c_str())));
  EXPECT_EQ(CountEntries(ovjournal::Read(), L"reader:loaded"), 1);
}

TEST_F(OVModuleLoaderWithModules, LoadModule_RelativePathIsTakenFromTheModuleFolder) {
  // <build>\bin\OVReader.dll named as bin\OVReader.dll below <build>.
  std::wstring bin = ovtest::ModuleFolder();
  // The last four characters are "bin\", so cutting them leaves the build folder with its own
  // trailing backslash.
  std::wstring build = bin.substr(0, bin.size() - 4);
  SetInstallationModuleFolder(OVString(build.c_str()));
  OVModuleLoader& loader = GetModuleLoader();
  EXPECT_TRUE(loader.LoadModule(OVString(L"bin\\OVReader.dll"), &loader.readerModule));
}

TEST_F(OVModuleLoaderWithModules, LoadModule_WithoutModuleFolderABareNameIsNotSearchedFor) {
  // This changes the record for the whole process; the fixture's SetUp puts the built folder back
  // before the next test.
  SetInstallationModuleFolder(OVString());
  OVModuleLoader& loader = GetModuleLoader();
  EXPECT_FALSE(loader.LoadReaderModule(OVString()));
  EXPECT_FALSE(loader.readerModule.IsLoaded());
}

// A failed load must leave the holder empty. If it stayed marked as loaded, the second call would
// return true at once and playerServices would still be null.
TEST_F(OVModuleLoaderWithModules, Load_MissingModuleFailsAndIsTriedAgainNextTime) {
  std::wstring empty = ovmodtest::MakeScratchFolder();
  OVModuleLoader& loader = GetModuleLoader();
  EXPECT_FALSE(loader.LoadPlayerModule(OVString(empty.c_str())));
  ovmodtest::CopyModule(L"OVPlayer.dll", empty, L"OVPlayer.dll");
  EXPECT_TRUE(loader.LoadPlayerModule(OVString(empty.c_str())));
  EXPECT_NE(loader.playerServices, nullptr);
}

TEST_F(OVModuleLoaderWithModules, Load_EntryPointMissingFreesTheModule) {
  // The reader module exports none of the three entry points.
  std::wstring folder = ovmodtest::MakeScratchFolder();
  // Each copy can be mapped by Windows but lacks the entry point the loader looks up for that
  // file's holder, so the failure happens in binding, after the load.
  for (const wchar_t* name : {L"OVTools.dll", L"OVImage.dll", L"OVPlayer.dll"}) {
    ovmodtest::CopyModule(L"OVReader.dll", folder, name);
  }
  OVModuleLoader& loader = GetModuleLoader();
  OVString from(folder.c_str());
  EXPECT_FALSE(loader.LoadToolsModule(from));
  EXPECT_FALSE(loader.LoadImageModule(from));
  EXPECT_FALSE(loader.LoadPlayerModule(from));
  EXPECT_FALSE(loader.toolsModule.IsLoaded());
  EXPECT_FALSE(loader.imageModule.IsLoaded());
  EXPECT_FALSE(loader.playerModule.IsLoaded());
  EXPECT_EQ(loader.toolsServices, nullptr);
  std::wstring journal = ovjournal::Read();
  // Three loads matched by three unloads show that each failed binding released its module.
  EXPECT_EQ(CountEntries(journal, L"reader:loaded"), 3);
  EXPECT_EQ(CountEntries(journal, L"reader:unloaded"), 3);
  // The loader binds by holder and not by what the file contains, so a reader module sitting in
  // the tools, image or player holder never gets the reader's initialisation call.
  EXPECT_EQ(CountEntries(journal, L"reader:OVReaderInitialize 0"), 0);
}

// Here the entry point exists and is called, but answers null. The journal tells this apart from a
// missing export: the entry point's name stands between "loaded" and "unloaded".
TEST_F(OVModuleLoaderWithModules, Load_EntryPointAnsweringNullFreesTheModule) {
  std::wstring folder = ovmodtest::MakeScratchFolder();
  for (const wchar_t* name : {L"OVTools.dll", L"OVImage.dll", L"OVPlayer.dll"}) {
    ovmodtest::CopyModule(L"OVNullEntry.dll", folder, name);
  }
  OVModuleLoader& loader = GetModuleLoader();
  OVString from(folder.c_str());
  EXPECT_FALSE(loader.LoadToolsModule(from));
  EXPECT_FALSE(loader.LoadImageModule(from));
  EXPECT_FALSE(loader.LoadPlayerModule(from));
  EXPECT_EQ(ovjournal::Read(),
            L"null:loaded;null:GetOVToolsDLL;null:unloaded;"
            L"null:loaded;null:GetOVImageAppDLL;null:unloaded;"
            L"null:loaded;null:GetOVPlayerDLL;null:unloaded;");
  EXPECT_EQ(loader.imageServices, nullptr);
  EXPECT_EQ(loader.playerServices, nullptr);
}

// These three kinds have no interface for the loader to keep, so a successful load alone counts.
// The reader and disc modules record an initialisation call, while the factory records only its
// loading and still answers true.
TEST_F(OVModuleLoaderWithModules, Load_ReaderDiscAndFactoryCountAsLoadedWithOrWithoutInitExports) {
  OVModuleLoader& loader = GetModuleLoader();
  EXPECT_TRUE(loader.LoadReaderModule(OVString()));
  EXPECT_TRUE(loader.LoadDiscModule(OVString()));
  EXPECT_TRUE(loader.LoadWMFactoryModule(OVString()));
  EXPECT_EQ(ovjournal::Read(),
            L"reader:loaded;reader:OVReaderInitialize 0;disc:loaded;disc:OVDiscInitialize 0;"
            L"wmfactory:loaded;");
}

TEST_F(OVModuleLoaderWithModules, UnloadAll_NotifiesToolsFirstThenUnloadsInTheFixedOrder) {
  // The modules are loaded in an order that is neither the exit order nor its reverse, so the
  // sequence below can only come from the loader's fixed order.
  OVModuleLoader& loader = GetModuleLoader();
  ASSERT_TRUE(loader.LoadToolsModule(OVString()));
  ASSERT_TRUE(loader.LoadReaderModule(OVString()));
  ASSERT_TRUE(loader.LoadImageModule(OVString()));
  ASSERT_TRUE(loader.LoadWMFactoryModule(OVString()));
  ASSERT_TRUE(loader.LoadPlayerModule(OVString()));
  ASSERT_TRUE(loader.LoadDiscModule(OVString()));
  // Starting the journal afresh drops the six modules' load entries, so the comparison sees the
  // exit sequence alone.
  ovjournal::Start();
  loader.UnloadAll(true);
  EXPECT_EQ(ovjournal::Read(),
            L"tools:ApplicationExiting;"
            L"disc:OVDiscUninitialize 0;disc:unloaded;"
            L"player:Uninitialize;player:unloaded;"
            L"wmfactory:unloaded;"
            L"image:Uninitialize;image:unloaded;"
            L"reader:OVReaderUninitialize 0;reader:unloaded;"
            L"tools:Uninitialize;tools:unloaded;");
  // The interfaces point into modules that are now gone, so they must be null again; the bridges
  // read these fields without the lock.
  EXPECT_EQ(loader.toolsServices, nullptr);
  EXPECT_EQ(loader.imageServices, nullptr);
  EXPECT_EQ(loader.playerServices, nullptr);
}

// Asking for the notice must not load the tools module just to deliver it, nor call through its
// null interface.
TEST_F(OVModuleLoaderWithModules, UnloadAll_WithoutToolsModuleSendsNoExitingNotice) {
  OVModuleLoader& loader = GetModuleLoader();
  ASSERT_TRUE(loader.LoadImageModule(OVString()));
  ASSERT_TRUE(loader.LoadDiscModule(OVString()));
  ovjournal::Start();
  loader.UnloadAll(true);
  EXPECT_EQ(ovjournal::Read(),
            L"disc:OVDiscUninitialize 0;disc:unloaded;image:Uninitialize;image:unloaded;");
}

TEST_F(OVModuleLoaderWithModules, Unload_ModuleNotLoadedDoesNothing) {
  OVModuleLoader& loader = GetModuleLoader();
  loader.UnloadToolsModule();
  loader.UnloadImageModule();
  loader.UnloadReaderModule();
  loader.UnloadDiscModule();
  loader.UnloadPlayerModule();
  loader.UnloadWMFactoryModule();
  EXPECT_EQ(ovjournal::Read(), L"");
}

// Without the load flag a getter is a plain query: null, and an untouched journal. With it the
// first call loads the module, and the second call for tools returns the interface without another
// Initialize.
TEST_F(OVModuleLoaderWithModules, GetServices_LoadOnlyWhenAsked) {
  OVModuleLoader& loader = GetModuleLoader();
  EXPECT_EQ(loader.GetToolsServices(false), nullptr);
  EXPECT_EQ(loader.GetImageModuleServices(false), nullptr);
  EXPECT_EQ(loader.GetPlayerModuleServices(false), nullptr);
  EXPECT_EQ(ovjournal::Read(), L"");
  EXPECT_NE(loader.GetToolsServices(true), nullptr);
  EXPECT_NE(loader.GetImageModuleServices(true), nullptr);
  EXPECT_NE(loader.GetPlayerModuleServices(true), nullptr);
  EXPECT_NE(loader.GetToolsServices(true), nullptr);
  EXPECT_EQ(CountEntries(ovjournal::Read(), L"tools:Initialize"), 1);
}

// Thread entry for the lock test. The result of the load travels back as the thread's exit code, 1
// for success, where the test reads it after the thread has ended.
unsigned __stdcall LoadReaderOnWorker(void*) {
  return GetModuleLoader().LoadReaderModule(OVString()) ? 1 : 0;
}

TEST_F(OVModuleLoaderWithModules, Lock_IsReentrantAndKeepsOtherThreadsOut) {
  // Taken twice so that the lock's depth is tested too: the first release only lowers it from 2 to
  // 1 and the worker must go on waiting, and only the second release lets it in.
  LockModuleLoader();
  LockModuleLoader();
  // The holder of the lock may load on its own thread.
  EXPECT_TRUE(GetModuleLoader().LoadDiscModule(OVString()));
  HANDLE worker = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, LoadReaderOnWorker, nullptr, 0, nullptr));
  ASSERT_NE(worker, nullptr);
  // However long we wait, the worker cannot finish its load while the lock is held.
  EXPECT_EQ(WaitForSingleObject(worker, 50), static_cast<DWORD>(WAIT_TIMEOUT));
  UnlockModuleLoader();
  EXPECT_EQ(WaitForSingleObject(worker, 50), static_cast<DWORD>(WAIT_TIMEOUT));
  UnlockModuleLoader();
  ASSERT_EQ(WaitForSingleObject(worker, ovtest::kHangTimeoutMs), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD result = 0;
  GetExitCodeThread(worker, &result);
  CloseHandle(worker);
  EXPECT_EQ(result, 1u);
}

unsigned __stdcall LoadToolsOnWorker(void*) {
  return GetModuleLoader().LoadToolsModule(OVString()) ? 1 : 0;
}

// Eight threads ask for the same module at once. The first to get the lock loads it, and the
// others then find the holder filled, so all eight report success while Initialize runs once.
TEST_F(OVModuleLoaderWithModules, Load_ConcurrentLoadsInitializeTheModuleOnce) {
  std::vector<HANDLE> workers;
  for (int i = 0; i < 8; ++i) {
    workers.push_back(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, LoadToolsOnWorker, nullptr, 0, nullptr)));
  }
  for (HANDLE worker : workers) {
    ASSERT_EQ(WaitForSingleObject(worker, ovtest::kHangTimeoutMs), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD result = 0;
    GetExitCodeThread(worker, &result);
    EXPECT_EQ(result, 1u);
    CloseHandle(worker);
  }
  EXPECT_EQ(CountEntries(ovjournal::Read(), L"tools:Initialize"), 1);
}

TEST_F(OVModuleLoaderWithModules, Forwarding_PassesArgumentsAndResults) {
  OVReader* local = CreateLocalReaderDLL(L"C:\\music\\a.mp3");
  ASSERT_NE(local, nullptr);
  OVReader* internet = CreateInternetReaderDLL(OVString(L"https://example.com/a"));
  ASSERT_NE(internet, nullptr);
  OVReader* generic = CreateGenericReaderDLL(L"D:\\b.flac");
  ASSERT_NE(generic, nullptr);
  // The buffered reader takes its source over and destroys it with itself.
  OVBufferedReader* buffered = CreateBufferedReaderDLL(CreateLocalReaderDLL(L"C:\\music\\b.mp3"));
  ASSERT_NE(buffered, nullptr);
  EXPECT_EQ(CreateOVWMFactory(), nullptr);
  // The cast gives the list a single element type; a mix of OVReader and OVBufferedReader pointers
  // would not compile here.
  for (OVReader* reader : {local, internet, generic, static_cast<OVReader*>(buffered)}) reader->Destroy(1);
  std::wstring journal = ovjournal::Read();
  EXPECT_EQ(CountEntries(journal, L"reader:CreateLocalReaderDLL C:\\music\\a.mp3"), 1);
  EXPECT_EQ(CountEntries(journal, L"reader:CreateInternetReaderDLL https://example.com/a"), 1);
  EXPECT_EQ(CountEntries(journal, L"reader:CreateGenericReaderDLL D:\\b.flac"), 1);
  EXPECT_EQ(CountEntries(journal, L"reader:CreateBufferedReaderDLL source"), 1);
  // Four readers are destroyed by the loop, and the fifth is the source of the buffered reader,
  // which goes with its owner. Destroying that source here as well would free it twice.
  EXPECT_EQ(CountEntries(journal, L"reader:reader destroyed"), 5);
  // The factory's null result alone could also mean a failed lookup, so the entry proves that the
  // export was reached. It goes on after the name with further text, which is why it is searched
  // for as a prefix and not counted as a whole entry.
  EXPECT_NE(journal.find(L"wmfactory:CreateOVWMFactory {"), std::wstring::npos);
}

// The forwarders of the exports the product does not call: our modules export none of
// them, so each loads its module, finds no export and gives null; without the module
// it gives null as well.
TEST_F(OVModuleLoaderWithModules, Forwarding_MissingExportOrModuleGivesNull) {
  // A typed null pointer, because the forwarders deduce their parameter types from the arguments:
  // a bare nullptr would be deduced as std::nullptr_t instead of a pointer type.
  const void* none = nullptr;
  // The calls return either OVReader pointers or void pointers; both convert to const void*, so
  // one table can hold them all.
  struct Case {
    const char* name;
    int kind;
    std::function<const void*()> call;
  };
  // Forwarders with a fixed count must be given exactly that many values to compile: three for the
  // memory reader, four for the splitter reader, eight for the KVT data file reader. The others
  // take any number, including none.
  const Case cases[] = {
      {"CreateBufferedInternetReaderDLL", kOVReaderModule,
       [] { return CreateBufferedInternetReaderDLL(OVString(L"https://example.com/a"), 1); }},
      {"CreateRTMPReaderDLL", kOVReaderModule, [] { return CreateRTMPReaderDLL(OVString(L"rtmp://x")); }},
      {"CreateMemoryReaderDLL", kOVReaderModule, [none] { return CreateMemoryReaderDLL(none, 0, 0); }},
      {"CreateSplitterLocalBufferReaderDLL", kOVReaderModule,
       [none] { return CreateSplitterLocalBufferReaderDLL(none, 0, 0); }},
      {"CreateTruncatingReaderDLL", kOVReaderModule, [none] { return CreateTruncatingReaderDLL(none, 0, 0); }},
      {"CreateSplitterReaderDLL", kOVReaderModule, [none] { return CreateSplitterReaderDLL(none, 0, 0, 0); }},
      {"CreateKVTDataFileReaderDLL", kOVReaderModule,
       [none] { return CreateKVTDataFileReaderDLL(L"C:\\a.kvt", none, 0, 0, 0, 0, 0, 0); }},
      {"CreateCirclingReaderDLL", kOVReaderModule, [none] { return CreateCirclingReaderDLL(none); }},
      {"CreateDVDReaderDLL", kOVReaderModule, [] { return CreateDVDReaderDLL(L"D:\\"); }},
      {"CreateMergingReaderDLL", kOVReaderModule, [none] { return CreateMergingReaderDLL(none, none); }},
      {"CreateSharedBufferingReaderDLL", kOVReaderModule, [none] { return CreateSharedBufferingReaderDLL(none); }},
      {"CreateSocketReaderDLL", kOVReaderModule, [] { return CreateSocketReaderDLL(L"127.0.0.1", 80); }},
      {"CreateStringReaderDLL", kOVReaderModule, [] { return CreateStringReaderDLL(L"text"); }},
      {"CreateTVFormatFileReaderDLL", kOVReaderModule, [] { return CreateTVFormatFileReaderDLL(L"C:\\a.tv"); }},
      {"CreateTranscodingReaderDLL", kOVReaderModule, [none] { return CreateTranscodingReaderDLL(none, 0); }},
      {"CreateWakeOnLanDLL", kOVReaderModule, [] { return CreateWakeOnLanDLL(); }},
      {"CreateCDManagerDLL", kOVDiscModule, [] { return CreateCDManagerDLL(); }},
      {"CreateCDRipperDLL", kOVDiscModule, [] { return CreateCDRipperDLL(); }},
      {"CreateDiscWriterDLL", kOVDiscModule, [] { return CreateDiscWriterDLL(); }},
      {"GetDiscManagerDLL", kOVDiscModule, [] { return GetDiscManagerDLL(); }},
  };
  OVModuleLoader& loader = GetModuleLoader();
  // The tools module is no module a forwarder looks in.
  EXPECT_EQ((ovsystem::CallModuleExport<void*>(kOVToolsModule, "GetOVToolsDLL", 18098)), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from nothing loaded makes each forwarder load its module itself; otherwise the
    // first reader case would do the work for the ones after it.
    loader.UnloadAll(false);
    EXPECT_EQ(c.call(), nullptr);
    // A missing export does not undo the load: the module stays in its holder, which also shows
    // that the null came from the lookup and not from a failed load.
    EXPECT_TRUE((c.kind == kOVReaderModule ? loader.readerModule : loader.discModule).IsLoaded());
  }
  // The new module folder is empty, so from here on loading itself fails. The unload in the loop
  // is still needed, since a module kept from the first pass would be used wherever it had come
  // from.
  SetInstallationModuleFolder(OVString(ovmodtest::MakeScratchFolder().c_str()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    loader.UnloadAll(false);
    EXPECT_EQ(c.call(), nullptr);
  }
  // The reader module does have this export, as the forwarding test shows, so null here can only
  // come from the missing module.
  EXPECT_EQ(CreateLocalReaderDLL(L"C:\\a.mp3"), nullptr);
}

}  // namespace
