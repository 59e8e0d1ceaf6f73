#pragma once
// Test helpers of the transfer tests: addresses on the local test server, the files it
// serves with their SHA-256 digests, a scratch folder per test, and bytes of buffers and
// files as plain vectors.

#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/OVByteBuffer.h"
#include "core/OVString.h"
#include "system/modules/OVModuleTestSupport.h"
#include "system/transfers/OVFileLoader.h"
#include "testing/OVTestServer.h"
#include "testing/OVTestSupport.h"

namespace ovtransfertest {

using Bytes = std::vector<uint8_t>;

inline OVString Url(const std::wstring& path, ovtest::ServerPort port = ovtest::ServerPort::kHttp) {
  return OVString(ovtest::ServerUrl(path, port).c_str());
}

inline Bytes BytesOf(const OVByteBuffer& buffer) {
  return Bytes(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

inline std::string TextOf(const OVByteBuffer& buffer) {
  return std::string(reinterpret_cast<const char*>(buffer.GetData()), static_cast<size_t>(buffer.GetLength()));
}

inline bool FileExistsAt(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The files the server serves, read once from its manifest (through the reader module
// alone, so that a fault of the loader cannot hide in its own oracle).
inline const std::map<std::string, ovtest::ServedFile>& Manifest() {
  static const std::map<std::string, ovtest::ServedFile> manifest = [] {
    std::string text;
    OVReader* reader = CreateGenericReaderDLL(ovtest::ServerUrl(L"/manifest").c_str());
    if (reader != nullptr) {
      if (reader->Open()) {
        char piece[4096];
        int got;
        while ((got = reader->Read(piece, sizeof(piece))) > 0) text.append(piece, static_cast<size_t>(got));
      }
      reader->Destroy(1);
    }
    return ovtest::ParseManifest(text);
  }();
  return manifest;
}

inline ovtest::ServedFile Served(const std::string& name) {
  const auto found = Manifest().find(name);
  if (found == Manifest().end()) {
    ADD_FAILURE() << name << " is not served";
    return ovtest::ServedFile();
  }
  return found->second;
}

inline std::string FileSha(const std::wstring& path) { return ovtest::Sha256Hex(ovtest::ReadFileBytes(path)); }

// Each test gets the built modules and a scratch folder of its own, removed afterwards.
class TransferTest : public ovmodtest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    folder_ = ovmodtest::MakeScratchFolder();
  }
  void TearDown() override {
    RemoveFolder(folder_);
    ModuleTest::TearDown();
  }
  std::wstring Path(const std::wstring& name) const { return folder_ + name; }
  static void RemoveFolder(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
          RemoveFolder(folder + name + L"\\");
        } else {
          SetFileAttributesW((folder + name).c_str(), FILE_ATTRIBUTE_NORMAL);
          DeleteFileW((folder + name).c_str());
        }
      } while (FindNextFileW(search, &entry));
      FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
  }
  // The names in the scratch folder.
  std::vector<std::wstring> Entries() const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder_ + L"*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      const std::wstring name = entry.cFileName;
      if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return names;
  }

  std::wstring folder_;
};

}  // namespace ovtransfertest
