/*
 * Runs one folder link through its whole life in a scratch folder under the temporary path: made,
 * read and written through, refused a second time, then removed. The two helpers go through the
 * ordinary file calls, so a path through the link and a path into the target can be compared by
 * content alone.
 */
#include "testing/OVFolderLink.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/OVHandle.h"

namespace {

bool WriteText(const std::wstring& path, const std::string& text) {
  OVFileHandle file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  // A short write counts as a failure too, so true means the whole text went in.
  return file && WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}

std::string ReadText(const std::wstring& path) {
  OVFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  char buffer[256];
  DWORD read = 0;
  // A failed open or read gives a text no file here holds, so the comparison fails and shows it.
  // One read of at most 256 bytes is enough for these short files.
  if (!file || !ReadFile(file.Get(), buffer, sizeof(buffer), &read, nullptr)) return "<unreadable>";
  return std::string(buffer, read);
}

// The link is made where the test asks, reads as a reparse point, leads to the target's
// files (what is written through it lands in the target), and goes again as a link,
// leaving the target whole.
TEST(OVFolderLink, MakeFolderLink_LeadsToTheTargetAndGoesAsALink) {
  wchar_t temporary[MAX_PATH];
  GetTempPathW(MAX_PATH, temporary);
  const std::wstring scratch =
      std::wstring(temporary) + L"ov-folder-link-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
  CreateDirectoryW(scratch.c_str(), nullptr);
  const std::wstring target = scratch + L"target";
  const std::wstring link = scratch + L"link";
  ASSERT_TRUE(CreateDirectoryW(target.c_str(), nullptr));
  ASSERT_TRUE(WriteText(target + L"\\kept.txt", "target file"));

  ASSERT_TRUE(ovtest::MakeFolderLink(link, target));
  EXPECT_NE(GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  EXPECT_EQ(ReadText(link + L"\\kept.txt"), "target file");
  EXPECT_TRUE(WriteText(link + L"\\through.txt", "written through the link"));
  EXPECT_EQ(ReadText(target + L"\\through.txt"), "written through the link");
  // Refused because something stands at link already; the link itself stays, which the removal
  // below relies on.
  EXPECT_FALSE(ovtest::MakeFolderLink(link, target)) << "a link where one stands already";

  EXPECT_TRUE(ovtest::RemoveFolderLink(link));
  EXPECT_EQ(GetFileAttributesW(link.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(ReadText(target + L"\\kept.txt"), "target file");
  EXPECT_FALSE(ovtest::RemoveFolderLink(target)) << "a folder that is no link";
  EXPECT_EQ(ReadText(target + L"\\kept.txt"), "target file");

  // RemoveDirectoryW takes only empty folders, so the files go first, then target, then scratch.
  DeleteFileW((target + L"\\kept.txt").c_str());
  DeleteFileW((target + L"\\through.txt").c_str());
  RemoveDirectoryW(target.c_str());
  RemoveDirectoryW(scratch.c_str());
}

}  // namespace
