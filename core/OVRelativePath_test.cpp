/*
 * Runs IsSafeRelativePath over a table of accepted and refused paths, each with its folderEnd flag
 * and expected answer, then checks a null path apart from the table.
 */
#include "core/OVRelativePath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(OVRelativePath, NamesThatStayBelowTheirFolder) {
  struct Case {
    const wchar_t* path;
    // With true, "Sub/" loses its one trailing separator and passes as "Sub"; "Sub//" still leaves
    // "Sub/", whose last component is empty, so it is refused.
    bool folderEnd;
    bool safe;
  };
  // COM10 and console pass because a device name must match the whole stem before the first dot:
  // five and seven characters here, not four or three.
  const Case cases[] = {
      {L"plugin.dll", false, true},
      {L"Sub\\plugin.dll", false, true},
      {L"Sub/Deeper/read me.txt", false, true},
      {L"a..b.txt", false, true},
      {L".hidden", false, true},
      {L"COM10.txt", false, true},
      {L"console.txt", false, true},
      {L"Sub/", true, true},
      {L"Sub/", false, false},  // a folder where a file is expected
      {L"", false, false},
      {L"..", false, false},
      {L".", false, false},
      {L"..\\evil.dll", false, false},
      {L"Sub/../../evil.dll", false, false},
      {L"Sub\\..", false, false},
      {L"\\Windows\\evil.dll", false, false},
      {L"/etc/passwd", false, false},
      {L"\\\\server\\share\\evil.dll", false, false},
      {L"C:\\Windows\\evil.dll", false, false},
      {L"C:evil.dll", false, false},
      {L"file.txt:stream", false, false},
      {L"file.txt::$DATA", false, false},
      {L"Sub\\\\file.txt", false, false},  // an empty component
      {L"evil.", false, false},
      {L"...", false, false},
      {L"evil ", false, false},
      {L"CON", false, false},
      {L"Sub/nul.txt", false, false},
      {L"aux", false, false},
      {L"LPT1.log", false, false},
      {L"com9", false, false},
      {L"CONOUT$", false, false},
      {L"a\x0001.txt", false, false},
      {L"a?.txt", false, false},
      {L"*.*", false, false},
      {L"a|b", false, false},
      {L"Sub//", true, false},
  };
  for (const Case& c : cases) {
    std::string narrow;
    // Units from 0x80 up become '?', so the trace stays ASCII.
    for (const wchar_t* p = c.path; *p != 0; ++p) narrow += static_cast<char>(*p < 0x80 ? *p : '?');
    // Names the failing row, since EXPECT_EQ lets the loop go on.
    SCOPED_TRACE(narrow);
    EXPECT_EQ(IsSafeRelativePath(c.path, c.folderEnd), c.safe);
  }
  // Kept out of the table because the loop dereferences path for its trace.
  EXPECT_FALSE(IsSafeRelativePath(nullptr, false));
}

}  // namespace
