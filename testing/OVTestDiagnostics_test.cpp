#include "testing/OVTestDiagnostics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

struct CrashCase {
  const char* label;
  DWORD code;
  const void* address;
  ULONG_PTR access;  // the access violation's kind, or ~0 for another exception
  const char* testName;
  std::string expectedWhere;
  const char* expectedRest;
};

std::string Hex(uintptr_t value) {
  char text[32];
  snprintf(text, sizeof(text), "0x%llX", static_cast<unsigned long long>(value));
  return text;
}

// The crash line names the module and offset of the faulting address (this program by
// its file name, a DLL by the name it exports), marks an address in no module, and says
// which test ran.
TEST(OVTestDiagnostics, FormatCrashLine_NamesCodeModuleOffsetAccessAndTest) {
  const auto* program = reinterpret_cast<const uint8_t*>(GetModuleHandleW(nullptr));
  const auto* ntdll = reinterpret_cast<const uint8_t*>(GetModuleHandleW(L"ntdll.dll"));
  ASSERT_NE(ntdll, nullptr);
  static int heapLike = 0;  // data of this program still counts as its image
  void* freed = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  ASSERT_NE(freed, nullptr);
  VirtualFree(freed, 0, MEM_RELEASE);  // the code of an unloaded module looks like this
  const auto dataOffset = reinterpret_cast<uintptr_t>(&heapLike) - reinterpret_cast<uintptr_t>(program);

  const CrashCase cases[] = {
      {"read fault in this program", EXCEPTION_ACCESS_VIOLATION, program + 0x1234, 0, "Suite.Test",
       "testing_test.exe+0x1234", " (reading 0x10) at "},
      {"write fault in a DLL", EXCEPTION_ACCESS_VIOLATION, ntdll + 0x2000, 1, "Suite.Other",
       "ntdll.dll+0x2000", " (writing 0x10) at "},
      {"jump into freed memory", EXCEPTION_ACCESS_VIOLATION, freed, 8, "",
       Hex(reinterpret_cast<uintptr_t>(freed)) + " in no module", " (executing 0x10) at "},
      {"another exception, no test", EXCEPTION_STACK_OVERFLOW, &heapLike, ~ULONG_PTR{0}, nullptr,
       "testing_test.exe+" + Hex(dataOffset), " at "},
  };
  for (const CrashCase& test : cases) {
    SCOPED_TRACE(test.label);
    EXCEPTION_RECORD record{};
    record.ExceptionCode = test.code;
    record.ExceptionAddress = const_cast<void*>(test.address);
    if (test.access != ~ULONG_PTR{0}) {
      record.NumberParameters = 2;
      record.ExceptionInformation[0] = test.access;
      record.ExceptionInformation[1] = 0x10;
    }
    char line[512];
    ovtest::FormatCrashLine("[  CRASH   ]", record, 0x2C, test.testName, line, sizeof(line));
    char code[16];
    snprintf(code, sizeof(code), "0x%08lX", static_cast<unsigned long>(test.code));
    const std::string during = test.testName != nullptr && *test.testName != 0 ? test.testName
                                                                                 : "no test (outside any test)";
    // Wine's DLLs export their names in either case.
    std::string got = line;
    std::string expected = std::string("[  CRASH   ] exception ") + code + test.expectedRest + test.expectedWhere +
                           " in thread 0x2C during " + during;
    for (std::string* text : {&got, &expected}) {
      for (char& c : *text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(got, expected);
  }
}

TEST(OVTestDiagnostics, FormatCrashLine_CutsToTheBufferAndStaysTerminated) {
  EXCEPTION_RECORD record{};
  record.ExceptionCode = EXCEPTION_BREAKPOINT;
  char line[20];
  memset(line, 'x', sizeof(line));
  ovtest::FormatCrashLine("[  CRASH   ]", record, 1, "Suite.Test", line, sizeof(line));
  EXPECT_EQ(std::string(line), std::string("[  CRASH   ] except"));
}

}  // namespace
