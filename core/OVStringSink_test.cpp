/*
 * Runs a sink over a real OVString and checks the effect on that string, on other strings copied
 * from it and on the returned buffers. Each test builds its own target and sink, so no state
 * passes between tests. Buffer tests follow the sequence a callee must keep: lock, write, release,
 * and only then read the text. The last test makes the same calls through the raw function table,
 * as separately built code would.
 */
#include "core/OVStringSink.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "testing/OVTestStrings.h"

namespace {

using ovtest::Wide;

}  // namespace

TEST(OVStringSink, SetText_Table) {
  // The explicit count of 3 in the last row, for the call and for the expected std::wstring,
  // carries the text past its inner NUL.
  static const wchar_t withNul[] = L"a\0b";
  struct Case {
    const char* name;
    const wchar_t* start;
    const wchar_t* text;
    int length;
    std::wstring expect;
  };
  const Case cases[] = {
      {"length 0 empties", L"old", L"abc", 0, L""},
      {"empty text to the NUL empties", L"old", L"", -1, L""},
      {"null text empties", L"old", nullptr, -1, L""},
      {"null text with a length empties", L"old", nullptr, 5, L""},
      {"length 3 of a longer text", L"", L"abcdef", 3, L"abc"},
      {"negative length reads to the NUL", L"x", L"whole", -7, L"whole"},
      {"NUL units inside the count are kept", L"", withNul, 3, std::wstring(L"a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVString target(c.start);
    OVStringSink sink(&target);
    sink.SetText(c.text, c.length);
    EXPECT_EQ(Wide(target), c.expect);
    EXPECT_EQ(target.GetLength(), static_cast<int>(c.expect.size()));
    // Empty results are left out because an empty string may use the shared empty buffer, whose
    // count is kOVStringConstant and not 1.
    if (!c.expect.empty()) {
      EXPECT_EQ(target.GetRefCount(), 1);
    }
  }
}

// A count of 1 on both strings at the end shows that they no longer share a buffer.
TEST(OVStringSink, SetText_GivesAPrivateBufferAndLeavesOtherHoldersAlone) {
  OVString original(L"shared");
  OVString target(original);
  OVStringSink sink(&target);
  sink.SetText(L"replaced", -1);
  EXPECT_EQ(target, L"replaced");
  EXPECT_EQ(target.GetRefCount(), 1);
  EXPECT_EQ(original, L"shared");
  EXPECT_EQ(original.GetRefCount(), 1);

  // Starts at "placed" inside "replaced" and takes four units. This works only because SetText
  // copies the source before it replaces the target.
  sink.SetText(sink.GetText() + 2, 4);  // from the target's own text
  EXPECT_EQ(target, L"plac");
}

TEST(OVStringSink, LockBuffer_KeepsShortTextAndReleaseStopsAtFirstNul) {
  OVString target(L"ab");
  OVStringSink sink(&target);
  wchar_t* buffer = sink.LockBuffer(100, true);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer[0], L'a');
  EXPECT_EQ(buffer[1], L'b');
  // 100 characters plus the terminator.
  EXPECT_GE(target.GetCapacity(), 101);
  // The NUL lands at index 4, so releasing with -1 gives length 4 and drops "xyz".
  std::wmemcpy(buffer + 2, L"cd\0xyz", 6);
  sink.ReleaseBuffer(-1);
  EXPECT_EQ(target.GetLength(), 4);
  EXPECT_EQ(target, L"abcd");
  EXPECT_EQ(target.GetRefCount(), 1);
}

TEST(OVStringSink, LockBuffer_WithoutKeepAndExplicitRelease) {
  OVString target(L"discard me");
  OVStringSink sink(&target);
  wchar_t* buffer = sink.LockBuffer(3, false);
  // Copies no terminator, so the length given to ReleaseBuffer is what ends the text.
  std::wmemcpy(buffer, L"new", 3);
  sink.ReleaseBuffer(3);
  EXPECT_EQ(target, L"new");
}

TEST(OVStringSink, LockBuffer_GrowsByRoundCapacity) {
  OVString target;
  target.LockBuffer(4, true, false);  // private buffer of exactly the asked size or more
  target.ReleaseBuffer(0);
  OVStringSink sink(&target);
  const int before = target.GetCapacity();
  // Capacity includes the terminator, so this many characters need one cell more than the buffer
  // has.
  sink.LockBuffer(before, true);  // must grow
  EXPECT_GE(target.GetCapacity(), OVString::RoundCapacity(before) + 1);
  sink.ReleaseBuffer(0);
}

TEST(OVStringSink, GetTextAndClear_NeverNull) {
  OVString target;
  OVStringSink sink(&target);
  ASSERT_NE(sink.GetText(), nullptr);
  EXPECT_EQ(sink.GetText()[0], L'\0');
  // Changed directly, not through the sink, which must still show the new text because it reads
  // its target at each call.
  target = L"text";
  EXPECT_STREQ(sink.GetText(), L"text");
  OVString other(target);
  sink.Clear();
  EXPECT_TRUE(target.IsEmpty());
  ASSERT_NE(sink.GetText(), nullptr);
  EXPECT_EQ(sink.GetText()[0], L'\0');
  EXPECT_EQ(other, L"text");
}

#if defined(_WIN64)
// A plug-in built apart sees only the object's first word, a table of five
// functions in a fixed order, each called with the sink as its first argument (the
// 64-bit calling convention passes `this` like any first argument).
TEST(OVStringSink, SlotTable_FiveOperationsInFixedOrder) {
  using GetTextSlot = const wchar_t* (*)(OVStringSink*);
  using SetTextSlot = void (*)(OVStringSink*, const wchar_t*, int);
  using ClearSlot = void (*)(OVStringSink*);
  using LockSlot = wchar_t* (*)(OVStringSink*, int, bool);
  using ReleaseSlot = void (*)(OVStringSink*, int);

  OVString target(L"start");
  OVStringSink sink(&target);
  // The object's first word points to the function table.
  void** slots = *reinterpret_cast<void***>(&sink);

  EXPECT_STREQ(reinterpret_cast<GetTextSlot>(slots[0])(&sink), L"start");
  reinterpret_cast<SetTextSlot>(slots[1])(&sink, L"from plug-in", 4);
  EXPECT_EQ(target, L"from");
  reinterpret_cast<ClearSlot>(slots[2])(&sink);
  EXPECT_TRUE(target.IsEmpty());
  wchar_t* buffer = reinterpret_cast<LockSlot>(slots[3])(&sink, 8, false);
  // Eight units: the seven letters and the NUL at which the release with -1 stops.
  std::wmemcpy(buffer, L"written", 8);
  reinterpret_cast<ReleaseSlot>(slots[4])(&sink, -1);
  EXPECT_EQ(target, L"written");
  EXPECT_EQ(target.GetRefCount(), 1);
}
#endif
