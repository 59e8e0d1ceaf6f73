// The entry point of every test program: GoogleTest's own, after the diagnostics that
// keep a crash from ending a test program without a word.

#include <gtest/gtest.h>

#include "testing/OVTestDiagnostics.h"

int main(int argc, char** argv) {
  ovtest::InstallTestDiagnostics();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
