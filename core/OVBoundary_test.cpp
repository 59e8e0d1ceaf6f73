/*
 * Checks that a guarded body's result passes through, and that an escaping exception or a failed
 * allocation ends the process with the matching exit code. The second test plays both roles:
 * without OV_BOUNDARY_CHILD it is the parent and starts one run per case, filtered to this same
 * test; with the variable set it is the child and fails in the way the value names.
 */
#include "core/OVBoundary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "testing/OVTestSupport.h"

namespace {

TEST(OVBoundary, BodyWithoutException_ReturnsItsResult) {
  EXPECT_EQ(ovcore::RunAtBoundary("test", [] { return 42; }), 42);
  int calls = 0;
  ovcore::RunAtBoundary("test", [&] { ++calls; });
  EXPECT_EQ(calls, 1);
}

// Each case runs in a child process, which the guard must end with the case's code.
TEST(OVBoundary, ExceptionReachingTheGuard_EndsTheProcessWithItsCode) {
  const char* child = std::getenv("OV_BOUNDARY_CHILD");
  if (child != nullptr) {
    const std::string kind = child;
    if (kind == "allocation") {
      // No guard around this one: the handler alone must end the process.
      ovcore::InstallOutOfMemoryHandler("child");
      // Half the address space cannot be allocated, so the handler must run; volatile keeps the
      // compiler from dropping the unused allocation.
      void* volatile block = ::operator new(SIZE_MAX / 2);
      ADD_FAILURE() << "allocated " << block;
      return;
    }
    ovcore::RunAtBoundary("child", [&]() -> int {
      if (kind == "memory") throw std::bad_alloc();
      if (kind == "logic") throw std::logic_error("fault");
      // A thrown int reaches only the catch-all branch.
      throw 5;
    });
    ADD_FAILURE() << "the guard returned";
    return;
  }
  struct Case {
    const wchar_t* kind;
    unsigned code;
  };
  const Case cases[] = {
      {L"memory", ovcore::kExitOutOfMemory},
      {L"logic", ovcore::kExitUnexpectedException},
      {L"other", ovcore::kExitUnexpectedException},
      {L"allocation", ovcore::kExitOutOfMemory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.kind)));
    EXPECT_EQ(ovtest::RunSelf(L"--gtest_filter=OVBoundary.ExceptionReachingTheGuard_EndsTheProcessWithItsCode",
                              {std::wstring(L"OV_BOUNDARY_CHILD=") + c.kind}),
              static_cast<int>(c.code));
  }
}

}  // namespace
