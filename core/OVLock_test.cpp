/*
 * Checks the lock guard and the library holder against real Windows objects. The lock tests probe
 * a section from a second thread, since the thread that owns it can enter again and would learn
 * nothing. The library tests compare the holder's answers with those of the Windows loader. Two of
 * them plant a copied DLL in a temporary current folder, which shows both that a bare name does
 * not reach it and that a replaced library is really unloaded.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "core/OVCriticalSection.h"
#include "core/OVLibrary.h"

namespace {

// ---- Locks ----

TEST(OVLock, OwningThreadMayEnterAgain) {
  OVCriticalSection section;
  OVLock outer(&section);
  {
    OVLock inner(&section);
    OVLock innermost(section);
    EXPECT_TRUE(TryEnterCriticalSection(section.Get()));
    // A successful try counts as one more entry, so it needs its own leave; otherwise the section
    // would stay held after the guards are gone.
    LeaveCriticalSection(section.Get());
  }
  // Still held once by the outer lock: another thread cannot take it.
  bool otherThreadEntered = true;
  std::thread other([&] {
    otherThreadEntered = TryEnterCriticalSection(section.Get()) != FALSE;
    if (otherThreadEntered) LeaveCriticalSection(section.Get());
  });
  // Joining first makes the thread's write to the plain bool visible before it is read below.
  other.join();
  EXPECT_FALSE(otherThreadEntered);
}

TEST(OVLock, DestructorReleasesForOtherThreads) {
  OVCriticalSection section;
  { OVLock lock(&section); }
  // Starts as the opposite of the expected result, so a thread body that never stores its answer
  // fails the test.
  bool otherThreadEntered = false;
  std::thread other([&] {
    otherThreadEntered = TryEnterCriticalSection(section.Get()) != FALSE;
    if (otherThreadEntered) LeaveCriticalSection(section.Get());
  });
  other.join();
  EXPECT_TRUE(otherThreadEntered);
}

TEST(OVLock, NullSectionIsNoOpOnAnyThread) {
  std::thread other([] {
    // A plain nullptr would fit either pointer type, so the casts say which one is meant.
    OVLock lock(static_cast<CRITICAL_SECTION*>(nullptr));
    OVLock lock2(static_cast<OVCriticalSection*>(nullptr));
  });
  other.join();
  OVLock lock(static_cast<CRITICAL_SECTION*>(nullptr));
  // There is no value to compare: getting here without a crash or a hang is the result.
  SUCCEED();
}

TEST(OVLock, GuardsSharedCounterAcrossThreads) {
  OVCriticalSection section;
  long long counter = 0;  // guarded by section
  auto work = [&] {
    for (int i = 0; i < 100000; ++i) {
      OVLock lock(&section);
      // A separate read and write on a plain integer, so two unguarded threads could read the same
      // value and lose an update. Three runs of 100000 must give exactly 300000.
      counter = counter + 1;
    }
  };
  std::thread a(work);
  std::thread b(work);
  // The test thread is the third worker, competing with the other two before it joins them.
  work();
  a.join();
  b.join();
  EXPECT_EQ(counter, 300000);
}

// ---- Library holder ----

std::wstring SystemFolder() {
  wchar_t buffer[MAX_PATH];
  UINT length = GetSystemDirectoryW(buffer, MAX_PATH);
  return std::wstring(buffer, length);
}

std::wstring ModulePath(HMODULE module) {
  wchar_t buffer[MAX_PATH * 2];
  DWORD length = GetModuleFileNameW(module, buffer, MAX_PATH * 2);
  return std::wstring(buffer, length);
}

// The size test comes first so that the comparison, which looks at prefix.size() characters of
// both strings, stays inside text. Case is ignored, so "C:\WINDOWS\x" starts with "c:\windows".
bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
  return text.size() >= prefix.size() &&
         CompareStringOrdinal(text.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                              static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

TEST(OVLibrary, NullNameStaysEmptyAndLookupsReturnNull) {
  OVLibrary library;
  EXPECT_FALSE(library.IsLoaded());
  EXPECT_EQ(library.GetProcAddress("GetTickCount"), nullptr);
  EXPECT_EQ(library.GetProcAddressW(L"GetTickCount"), nullptr);
  library.Free();
  library.Free();
  EXPECT_EQ(library.Detach(), nullptr);
}

TEST(OVLibrary, BareSystemNameLoadsFromSystemFolder) {
  struct Case {
    const wchar_t* name;
    const char* exportName;
    const wchar_t* exportNameWide;
  };
  const Case cases[] = {
      {L"kernel32.dll", "GetTickCount", L"GetTickCount"},
      {L"version.dll", "GetFileVersionInfoSizeW", L"GetFileVersionInfoSizeW"},
      {L"Version.dll", "VerQueryValueW", L"VerQueryValueW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.exportName);
    OVLibrary library(c.name);
    ASSERT_TRUE(library.IsLoaded());
    // The added backslash ends the folder name, so a neighbour whose name merely begins the same
    // way does not match.
    EXPECT_TRUE(StartsWithNoCase(ModulePath(library.GetHandle()), SystemFolder() + L"\\"));
    FARPROC narrow = library.GetProcAddress(c.exportName);
    ASSERT_NE(narrow, nullptr);
    EXPECT_EQ(library.GetProcAddressW(c.exportNameWide), narrow);
    EXPECT_EQ(narrow, ::GetProcAddress(library.GetHandle(), c.exportName));
    EXPECT_EQ(library.GetProcAddressW(L"NoSuchExportAnywhere"), nullptr);
  }
}

TEST(OVLibrary, LoadWithEmptyNameFreesHeldLibraryAndFails) {
  OVLibrary library(L"kernel32.dll");
  ASSERT_TRUE(library.IsLoaded());
  EXPECT_FALSE(library.Load(L"", 0));
  EXPECT_FALSE(library.IsLoaded());
  // Loads again so that the null name below also meets a held library, and to show that a failed
  // load leaves the holder usable.
  EXPECT_TRUE(library.Load(L"kernel32.dll", 0));
  EXPECT_FALSE(library.Load(nullptr, 0));
  EXPECT_FALSE(library.IsLoaded());
}

TEST(OVLibrary, FailedLoadLeavesHolderEmpty) {
  OVLibrary library(L"kernel32.dll");
  EXPECT_FALSE(library.Load(L"no_such_library_ov.dll", 0));
  EXPECT_FALSE(library.IsLoaded());
  EXPECT_EQ(library.GetProcAddress("GetTickCount"), nullptr);
}

TEST(OVLibrary, DetachHandsOutHandleWithoutFreeing) {
  OVLibrary library(L"kernel32.dll");
  HMODULE module = library.Detach();
  ASSERT_NE(module, nullptr);
  EXPECT_FALSE(library.IsLoaded());
  EXPECT_NE(::GetProcAddress(module, "GetTickCount"), nullptr);
  // After Detach the holder no longer frees the module, so the reference belongs to the test.
  FreeLibrary(module);
}

TEST(OVLibrary, NameKinds) {
  struct Case {
    const wchar_t* name;
    bool bare;
    bool full;
  };
  // The lower rows are neither bare nor full, and Load refuses them. "C:x.dll" has a colon but no
  // separator after it, so it depends on the current folder of that drive; "\x.dll" has a single
  // leading separator, so it depends on the current drive.
  const Case cases[] = {
      {L"kernel32.dll", true, false},      {L"C:\\Windows\\x.dll", false, true},
      {L"c:/dir/x.dll", false, true},      {L"\\\\server\\share\\x.dll", false, true},
      {L".\\x.dll", false, false},         {L"sub\\x.dll", false, false},
      {L"C:x.dll", false, false},          {L"\\x.dll", false, false},
      {L"", false, false},                 {nullptr, false, false},
  };
  for (const Case& c : cases) {
    // Streaming a null wide string is not allowed, so the null row is traced under a substitute
    // text.
    SCOPED_TRACE(testing::Message() << (c.name ? c.name : L"(null)"));
    EXPECT_EQ(OVLibrary::IsBareName(c.name), c.bare);
    EXPECT_EQ(OVLibrary::IsFullPath(c.name), c.full);
  }
}

// A copy of a real library under a name no other process uses, in a fresh folder
// that becomes the current folder for the test; restores everything afterwards.
class PlantedLibrary {
 public:
  PlantedLibrary() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps parallel test runs apart, and the tick count separates this run from
    // leftovers of an earlier process with the same id.
    std::wstring unique = std::to_wstring(GetCurrentProcessId()) + L"_" +
                          std::to_wstring(GetTickCount64());
    folder_ = std::wstring(temp) + L"ovlibtest_" + unique;
    CreateDirectoryW(folder_.c_str(), nullptr);
    name_ = L"ovplanted_" + unique + L".dll";
    path_ = folder_ + L"\\" + name_;
    // TRUE makes the copy fail if the target exists, so success means that this object created the
    // file.
    copied_ = CopyFileW((SystemFolder() + L"\\version.dll").c_str(), path_.c_str(), TRUE) != FALSE;
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    previousFolder_ = current;
    SetCurrentDirectoryW(folder_.c_str());
  }
  ~PlantedLibrary() {
    // The order matters: Windows does not remove a folder that is a process's current one, and
    // RemoveDirectoryW needs an empty folder. The DLL must also be unloaded by now, because a
    // mapped library file cannot be deleted.
    SetCurrentDirectoryW(previousFolder_.c_str());
    DeleteFileW(path_.c_str());
    RemoveDirectoryW(folder_.c_str());
  }
  bool Copied() const { return copied_; }
  const std::wstring& Name() const { return name_; }
  const std::wstring& Path() const { return path_; }

 private:
  std::wstring folder_, name_, path_, previousFolder_;
  bool copied_ = false;
};

TEST(OVLibrary, BareNameNeverLoadsLibraryPlantedInCurrentFolder) {
  PlantedLibrary planted;
  ASSERT_TRUE(planted.Copied());

  // The plain system search would take the planted file from the current folder.
  HMODULE control = LoadLibraryW(planted.Name().c_str());
  ASSERT_NE(control, nullptr) << "the planted copy must be loadable for this test to mean anything";
  // Gives back the control's reference, so that the planted file is not kept mapped when the
  // destructor deletes it.
  FreeLibrary(control);

  OVLibrary library;
  EXPECT_FALSE(library.Load(planted.Name().c_str(), 0));
  EXPECT_FALSE(library.IsLoaded());
  // This path does name an existing file, so the failure comes from the refusal of relative paths
  // and not from a missing library.
  EXPECT_FALSE(library.Load((L".\\" + planted.Name()).c_str(), 0));
  EXPECT_FALSE(library.IsLoaded());

  // By its full path it is a library like any other.
  EXPECT_TRUE(library.Load(planted.Path().c_str(), 0));
  EXPECT_NE(library.GetProcAddress("GetFileVersionInfoSizeW"), nullptr);
  library.Free();
}

TEST(OVLibrary, LoadingSecondLibraryFreesFirst) {
  PlantedLibrary planted;
  ASSERT_TRUE(planted.Copied());
  // Declared after planted and therefore destroyed before it, so the library is released before
  // its file is deleted, even when an assertion ends the test early.
  OVLibrary library(planted.Path().c_str());
  ASSERT_TRUE(library.IsLoaded());
  // GetModuleHandleW adds no reference, so it can watch the module without keeping it loaded. The
  // path is unique to this object, so the null below means that the holder's reference was the
  // last one.
  EXPECT_NE(GetModuleHandleW(planted.Path().c_str()), nullptr);
  ASSERT_TRUE(library.Load(L"kernel32.dll", 0));
  EXPECT_EQ(GetModuleHandleW(planted.Path().c_str()), nullptr);
}

}  // namespace
