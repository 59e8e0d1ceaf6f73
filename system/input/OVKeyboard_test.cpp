// Tests of the keyboard functions. Synthesised events would reach whichever window of
// the shared virtual display has the focus (possibly another run's), so the events are
// recorded instead of sent; the key state is this thread's own (SetKeyboardState).

#include "system/input/OVKeyboard.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct KeyEvent {
  BYTE vk;
  BYTE scanCode;
  DWORD flags;
  bool operator==(const KeyEvent&) const = default;
};

std::vector<KeyEvent> g_events;

// Records each event; a Num Lock release flips the toggle of this thread's key state, as
// the system would.
void RecordKeyEvent(BYTE vk, BYTE scanCode, DWORD flags) {
  g_events.push_back({vk, scanCode, flags});
  if (vk == VK_NUMLOCK && (flags & KEYEVENTF_KEYUP) != 0) {
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_NUMLOCK] ^= 1;
    SetKeyboardState(state);
  }
}

class OVKeyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    GetKeyboardState(saved_);
    g_events.clear();
    ovsystem::SetKeyEventSinkForTesting(RecordKeyEvent);
  }
  void TearDown() override {
    ovsystem::SetKeyEventSinkForTesting(nullptr);
    SetKeyboardState(saved_);
  }
  static BYTE Scan(int vk) { return static_cast<BYTE>(MapVirtualKeyW(static_cast<UINT>(vk), MAPVK_VK_TO_VSC)); }
  static KeyEvent Down(int vk) { return {static_cast<BYTE>(vk), Scan(vk), 0}; }
  static KeyEvent Up(int vk) { return {static_cast<BYTE>(vk), Scan(vk), KEYEVENTF_KEYUP}; }

  BYTE saved_[256] = {};
};

TEST_F(OVKeyboard, PressKeys_PressInOrderReleaseInReverse) {
  OVIntArray keys;
  PressKeys(keys);
  EXPECT_TRUE(g_events.empty()) << "an empty array sends nothing";
  keys.Add(VK_CONTROL);
  keys.Add(VK_SHIFT);
  keys.Add('X');
  PressKeys(keys);
  const std::vector<KeyEvent> expected = {Down(VK_CONTROL), Down(VK_SHIFT), Down('X'),
                                          Up('X'),          Up(VK_SHIFT),   Up(VK_CONTROL)};
  EXPECT_EQ(g_events, expected);
  EXPECT_NE(Scan('X'), 0) << "events carry the key's scan code";
}

TEST_F(OVKeyboard, PressKeyAndPaste_Sequences) {
  PressKey(VK_F5);
  EXPECT_EQ(g_events, (std::vector<KeyEvent>{Down(VK_F5), Up(VK_F5)}));
  g_events.clear();
  SendPasteWhileShiftCtrlHeld();
  const std::vector<KeyEvent> expected = {Up(VK_SHIFT), Down(VK_CONTROL), Down('V'),       Up(VK_CONTROL),
                                          Up('V'),      Down(VK_SHIFT),   Down(VK_CONTROL)};
  EXPECT_EQ(g_events, expected);
}

TEST_F(OVKeyboard, TurnOffNumLock_OnlyWhenOnAndOnce) {
  BYTE state[256];
  GetKeyboardState(state);
  state[VK_NUMLOCK] = 1;  // toggled on, not held
  ASSERT_TRUE(SetKeyboardState(state));
  TurnOffNumLock();
  TurnOffNumLock();
  const std::vector<KeyEvent> expected = {{VK_NUMLOCK, 0x45, KEYEVENTF_EXTENDEDKEY},
                                          {VK_NUMLOCK, 0x45, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP}};
  EXPECT_EQ(g_events, expected);
  EXPECT_EQ(GetKeyState(VK_NUMLOCK) & 1, 0);
}

TEST_F(OVKeyboard, IsKeyDown_ReadsTheHighBitOfThisThreadsState) {
  BYTE state[256];
  GetKeyboardState(state);
  state[VK_SHIFT] = 0x80;
  state[VK_CONTROL] = 0x01;  // toggled, not down
  state[VK_LBUTTON] = 0x81;
  ASSERT_TRUE(SetKeyboardState(state));
  EXPECT_TRUE(IsKeyDown(VK_SHIFT));
  EXPECT_FALSE(IsKeyDown(VK_CONTROL));
  EXPECT_TRUE(IsKeyDown(VK_LBUTTON));
  state[VK_SHIFT] = 0;
  ASSERT_TRUE(SetKeyboardState(state));
  EXPECT_FALSE(IsKeyDown(VK_SHIFT));
}

}  // namespace
