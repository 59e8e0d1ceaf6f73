// Listing a tree of 100,000 files (100 folders of 1,000) with OVFileList, beside a raw
// FindFirstFileW / FindNextFileW walk and std::filesystem::recursive_directory_iterator.
// Every side does the same work: the full path of every file into a list, and the sum
// of the sizes. OVFileList asks the tools module's drive service before each folder, as
// in the product, so the module is loaded from <build>\bin.
#include <benchmark/benchmark.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/OVHandle.h"
#include "system/files/OVFileList.h"
#include "system/modules/OVModuleLoader.h"
#include "testing/OVTestSupport.h"

namespace {

// These counts set both the size of the tree and the reported item rate: 100 x 1000 = 100,000
// files per pass. The 100k in the benchmark names has to follow any change here.
constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 1000;

// The folder must end in a backslash, because the pattern and the entry names are appended to it
// as they are. Its content goes first, since RemoveDirectoryW removes only an empty folder.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  OVFindHandle search(FindFirstFileW((folder + L"*").c_str(), &entry));
  if (search) {
    do {
      std::wstring name = entry.cFileName;
      // In a do-while, continue jumps to the condition, so FindNextFileW still moves on to the
      // next entry.
      if (name == L"." || name == L"..") continue;
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(folder + name + L"\\");
      } else {
        DeleteFileW((folder + name).c_str());
      }
    } while (FindNextFileW(search.Get(), &entry));
  }
  RemoveDirectoryW(folder.c_str());
}

// The tree, made once per run and removed at exit.
class Tree {
 public:
  Tree() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    root_ = std::wstring(temp) + L"ovbench-filelist-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(root_.c_str(), nullptr);
    for (int folder = 0; folder < kFolders; ++folder) {
      std::wstring path = root_ + L"album " + std::to_wstring(folder) + L"\\";
      CreateDirectoryW(path.c_str(), nullptr);
      for (int file = 0; file < kFilesPerFolder; ++file) {
        OVFileHandle handle(CreateFileW((path + L"track " + std::to_wstring(file) + L".flac").c_str(), GENERIC_WRITE, 0,
                                        nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD written = 0;
        // Sizes run from 1 byte (file 0) to 10 bytes (file 9) and then repeat, so a folder holds
        // 100 x 55 = 5,500 bytes and the tree 550,000. The literal has just the ten characters
        // that the longest write reads.
        if (handle) WriteFile(handle.Get(), "0123456789", 1 + file % 10, &written, nullptr);
      }
    }
  }
  ~Tree() { RemoveTree(root_); }
  const std::wstring& Root() const { return root_; }

 private:
  std::wstring root_;
};

// Whichever benchmark asks first builds the tree, so a filtered run has one too. Callers ask
// before their timed loop, which keeps the file creation out of the measurement.
const Tree& GetTree() {
  static Tree tree;
  return tree;
}

void BM_ListFolder100k_OVFileList(benchmark::State& state) {
  SetInstallationModuleFolder(OVString(ovtest::ModuleFolder().c_str()));
  GetModuleLoader().LoadToolsModule(OVString());
  const std::wstring& root = GetTree().Root();
  for (auto _ : state) {
    // A list keeps its listing once it has scanned, so each iteration needs a new object to do the
    // work again.
    OVFileList list(OVString(root.c_str()), OVString(), true);
    benchmark::DoNotOptimize(list.GetCount());
    benchmark::DoNotOptimize(list.GetTotalSize());
  }
  state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}

// Results are added to names and total across the recursion, so the caller starts with an empty
// list and zero. A folder that cannot be opened adds nothing and reports nothing.
void RawWalk(const std::wstring& folder, std::vector<std::wstring>& names, uint64_t& total) {
  WIN32_FIND_DATAW entry;
  OVFindHandle search(FindFirstFileW((folder + L"*.*").c_str(), &entry));
  if (!search) return;
  do {
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (wcscmp(entry.cFileName, L".") == 0 || wcscmp(entry.cFileName, L"..") == 0) continue;
      // A folder that is a reparse point is neither entered nor listed, so a link back to an
      // ancestor cannot make the walk endless.
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        RawWalk(folder + entry.cFileName + L"\\", names, total);
      }
    } else {
      names.push_back(folder + entry.cFileName);
      // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
      // High 1 and low 5 give 4,294,967,301.
      total += (static_cast<uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
    }
  } while (FindNextFileW(search.Get(), &entry));
}

void BM_ListFolder100k_RawFindFirstFile(benchmark::State& state) {
  const std::wstring& root = GetTree().Root();
  for (auto _ : state) {
    std::vector<std::wstring> names;
    uint64_t total = 0;
    RawWalk(root, names, total);
    benchmark::DoNotOptimize(names.size());
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}

void BM_ListFolder100k_StdFilesystem(benchmark::State& state) {
  const std::wstring& root = GetTree().Root();
  for (auto _ : state) {
    std::vector<std::wstring> names;
    uint64_t total = 0;
    std::error_code error;
    // The iterator omits the dot entries and by default does not enter directory symlinks. It does
    // yield folders, which the test below drops.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
      if (entry.is_regular_file(error)) {
        names.push_back(entry.path().native());
        total += entry.file_size(error);
      }
    }
    benchmark::DoNotOptimize(names.size());
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}

BENCHMARK(BM_ListFolder100k_OVFileList)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListFolder100k_RawFindFirstFile)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ListFolder100k_StdFilesystem)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
