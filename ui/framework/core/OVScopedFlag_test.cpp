// The scoped flag: set inside its scope, its earlier value back after it.

#include "ui/framework/core/OVScopedFlag.h"

#include <gtest/gtest.h>

namespace {

TEST(OVScopedFlag, RestoresTheEarlierValueNotTheOpposite) {
  struct Case {
    const char* name;
    bool before;
    bool value;
  };
  const Case cases[] = {
      {"set a clear flag", false, true},
      {"set a set flag", true, true},
      {"clear a set flag", true, false},
      {"clear a clear flag", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool flag = c.before;
    {
      OVScopedFlag scope(flag, c.value);
      EXPECT_EQ(flag, c.value);
    }
    EXPECT_EQ(flag, c.before);
  }
}

TEST(OVScopedFlag, NestedScopesUnwindInOrder) {
  bool flag = false;
  {
    OVScopedFlag outer(flag);
    {
      OVScopedFlag inner(flag, false);
      EXPECT_FALSE(flag);
    }
    // The inner scope gives back the outer one's value.
    EXPECT_TRUE(flag);
  }
  EXPECT_FALSE(flag);
}

}  // namespace
