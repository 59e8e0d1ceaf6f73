#include "installer/handover/CPostString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "installer/options/CSetupTestSupport.h"

namespace {

using namespace ovsetuptest;

// A hidden top-level window of a class of this process: the player's stand-in.
class TestWindow {
 public:
  explicit TestWindow(const std::wstring& className) : className_(className) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className_.c_str();
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, className_.c_str(), L"player", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  }
  ~TestWindow() {
    DestroyWindow(window_);
    UnregisterClassW(className_.c_str(), GetModuleHandleW(nullptr));
  }
  HWND Get() const { return window_; }
  // The next posted message of the window, false when none waits.
  bool TakeMessage(MSG* message) { return PeekMessageW(message, window_, 0, 0, PM_REMOVE) != FALSE; }

 private:
  std::wstring className_;
  HWND window_ = nullptr;
};

uint32_t Field(const uint8_t* ring, int at) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(ring[(at + i) % CPostString::kRingSize]) << (8 * i);
  return value;
}
int32_t& Index(uint8_t* view, int offset) {
  return *reinterpret_cast<int32_t*>(view + offset);
}
constexpr int kRead = 4;
constexpr int kWrite = 8;

// The text of a record starting at at.
std::wstring RecordText(const uint8_t* ring, int at) {
  const uint32_t bytes = Field(ring, at + 16);
  std::wstring text;
  for (uint32_t i = 0; i + 2 < bytes; i += 2) {
    const int position = (at + 20 + static_cast<int>(i)) % CPostString::kRingSize;
    text.push_back(static_cast<wchar_t>(ring[position] | (ring[(position + 1) % CPostString::kRingSize] << 8)));
  }
  return text;
}

class CPostStringChannel : public ::testing::Test {
 protected:
  std::wstring Channel() { return L"OVSetupTest Channel " + ProcessTag(); }
};

TEST_F(CPostStringChannel, WParamTag_LowBytesOfThreadAndProcess) {
  EXPECT_EQ(CPostString::MakeWParamTag(4660, 2571), 3407883u);
  EXPECT_EQ(CPostString::MakeWParamTag(0x12FF, 0x3401), 0xFF0001u);
}

// A short text is one record in the ring, then the message with the record's tags.
TEST_F(CPostStringChannel, Post_WritesTheRecordThenPostsItsTags) {
  TestWindow window(L"OVSetupTestWindow" + ProcessTag());
  CPostString owner(OVString(Channel().c_str()), true);
  uint8_t* view = owner.GetView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(view), 4), "OVPS");
  CPostString sender(OVString(Channel().c_str()), false);
  ASSERT_TRUE(sender.Post(window.Get(), CKTCommandLine::kCommandMessage, OVString(L"/ServiceUpdate")));
  const uint8_t* ring = view + CPostString::kHeaderSize;
  EXPECT_EQ(Index(view, kWrite), 20 + 2 * 14 + 2);
  EXPECT_EQ(Index(view, kRead), 0);
  EXPECT_EQ(ring[0], 0);
  EXPECT_EQ(Field(ring, 4), 34768u);
  EXPECT_EQ(Field(ring, 16), 30u);
  EXPECT_EQ(RecordText(ring, 0), L"/ServiceUpdate");
  MSG message;
  ASSERT_TRUE(window.TakeMessage(&message));
  EXPECT_EQ(message.message, 34768u);
  EXPECT_EQ(static_cast<uint32_t>(message.wParam), Field(ring, 8));
  EXPECT_EQ(static_cast<uint32_t>(message.lParam), Field(ring, 12));
  EXPECT_EQ(Field(ring, 8), CPostString::MakeWParamTag(GetCurrentThreadId(), GetCurrentProcessId()));
}

// 128 characters go into the ring; 129 through a UTF-8 file whose path is sent.
TEST_F(CPostStringChannel, Post_LongTextsGoThroughAFile) {
  TestWindow window(L"OVSetupTestWindow" + ProcessTag());
  CPostString owner(OVString(Channel().c_str()), true);
  uint8_t* view = owner.GetView();
  const uint8_t* ring = view + CPostString::kHeaderSize;
  const std::wstring direct(128, L'a');
  ASSERT_TRUE(owner.Post(window.Get(), 34768, OVString(direct.c_str())));
  EXPECT_EQ(ring[0], 0);
  EXPECT_EQ(RecordText(ring, 0), direct);
  const int second = Index(view, kWrite);
  EXPECT_EQ(second, 128 * 2 + 22);

  const std::wstring longer = std::wstring(128, L'b') + L"\u00e9";
  ASSERT_TRUE(owner.Post(window.Get(), 34768, OVString(longer.c_str())));
  EXPECT_EQ(ring[second], 1);
  const std::wstring path = RecordText(ring, second);
  EXPECT_EQ(path.substr(path.size() - 4), L".pmd");
  EXPECT_NE(path.find(L"PostMessage"), std::wstring::npos);
  EXPECT_EQ(ReadFileText(path), std::string(128, 'b') + "\xC3\xA9");
  DeleteFileW(path.c_str());
}

// A record wraps at the end of the ring; a record that does not fit goes through a
// file, and when even the path does not fit nothing is sent.
TEST_F(CPostStringChannel, Post_WrapsAndRefusesWhenFull) {
  TestWindow window(L"OVSetupTestWindow" + ProcessTag());
  CPostString owner(OVString(Channel().c_str()), true);
  uint8_t* view = owner.GetView();
  const uint8_t* ring = view + CPostString::kHeaderSize;
  Index(view, kRead) = CPostString::kRingSize - 6;
  Index(view, kWrite) = CPostString::kRingSize - 6;
  ASSERT_TRUE(owner.Post(window.Get(), 34768, OVString(L"wrapped")));
  EXPECT_EQ(RecordText(ring, CPostString::kRingSize - 6), L"wrapped");
  EXPECT_EQ(Index(view, kWrite), 20 + 16 - 6);

  // 23 bytes free: a 1-character text needs 24, its file's path more.
  Index(view, kRead) = 24;
  Index(view, kWrite) = 0;
  MSG message;
  while (window.TakeMessage(&message)) {
  }
  EXPECT_FALSE(owner.Post(window.Get(), 34768, OVString(L"x")));
  EXPECT_EQ(Index(view, kWrite), 0);
  EXPECT_FALSE(window.TakeMessage(&message));
}

// The sender writes only into a block the receiver made ready, with indexes inside the
// ring; without a window nothing is sent.
TEST_F(CPostStringChannel, Post_RefusesABlockThatIsNotReady) {
  TestWindow window(L"OVSetupTestWindow" + ProcessTag());
  CPostString receiver(OVString(Channel().c_str()), false);
  uint8_t* view = receiver.GetView();
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(receiver.Post(window.Get(), 34768, OVString(L"early")));
  memcpy(view, "OVPS", 4);
  Index(view, kWrite) = CPostString::kRingSize;
  EXPECT_FALSE(receiver.Post(window.Get(), 34768, OVString(L"outside")));
  Index(view, kWrite) = 0;
  Index(view, kRead) = -5;
  EXPECT_FALSE(receiver.Post(window.Get(), 34768, OVString(L"outside")));
  Index(view, kRead) = 0;
  EXPECT_FALSE(receiver.Post(nullptr, 34768, OVString(L"no window")));
  EXPECT_TRUE(receiver.Post(window.Get(), 34768, OVString(L"ready")));
}

TEST_F(CPostStringChannel, NamedMutexLock_TimesOutWhileAnotherHoldsIt) {
  const OVString name((L"OVSetupTest Lock " + ProcessTag()).c_str());
  CNamedMutexLock first;
  ASSERT_TRUE(first.Lock(name, 1000));
  bool second = true;
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](void* parameter) -> DWORD {
        const OVString lockName((L"OVSetupTest Lock " + ProcessTag()).c_str());
        CNamedMutexLock other;
        *static_cast<bool*>(parameter) = other.Lock(lockName, 100);
        return 0;
      },
      &second, 0, nullptr);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  EXPECT_FALSE(second);
  first.Unlock();
  CNamedMutexLock third;
  EXPECT_TRUE(third.Lock(name, 100));
}

class CKTCommandLineHandOver : public SetupTest {
 protected:
  std::wstring PlayerClass() { return L"OVSetupTestPlayer" + ProcessTag(); }
  std::wstring InstallationName() { return L"Quavera Setup Test Install " + ProcessTag(); }
  void UsePlayer() {
    SetProductData({{"InstallationName", ovmodtest::Narrow(InstallationName())},
                    {"ProgramFileName", "Player.exe"},
                    {"MainWindowClass", ovmodtest::Narrow(PlayerClass())}});
  }
  // The recorded starts once one has been recorded (the program runs on its own).
  std::string WaitForStart() {
    for (int i = 0; i < 500 && RecordedStarts().empty(); ++i) Sleep(10);
    return RecordedStarts();
  }
};

// A running player gets the command line over its channel.
TEST_F(CKTCommandLineHandOver, Execute_PostsToARunningPlayer) {
  UsePlayer();
  TestWindow player(PlayerClass());
  CPostString channel(CKTCommandLine::GetChannelName(OVString(InstallationName().c_str())), true);
  ASSERT_NE(channel.GetView(), nullptr);
  EXPECT_TRUE(CKTCommandLine::Execute(OVString(L"/ServiceUpdate")));
  EXPECT_EQ(RecordText(channel.GetView() + CPostString::kHeaderSize, 0), L"/ServiceUpdate");
  MSG message;
  ASSERT_TRUE(player.TakeMessage(&message));
  EXPECT_EQ(message.message, CKTCommandLine::kCommandMessage);
}

// Without a running player, it is started with the command line ("/Play " becoming
// "/PlayReplace ") and nothing is posted.
TEST_F(CKTCommandLineHandOver, Execute_StartsAPlayerThatIsNotRunning) {
  UsePlayer();
  CreateDirectoryW(destination_.c_str(), nullptr);
  PlaceRecorder(destination_, L"Player.exe");
  // The recorder shows no window. Once it has recorded its start, the player's window
  // appears here, as the started player's would, and ends Execute's wait for it.
  OVKernelHandle executed(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::thread player([&] {
    if (WaitForStart().empty()) return;
    const TestWindow window(PlayerClass());
    WaitForSingleObject(executed.Get(), INFINITE);
  });
  EXPECT_TRUE(CKTCommandLine::Execute(OVString(L"/play C:\\Music\\a.mp3")));
  SetEvent(executed.Get());
  player.join();
  const std::string starts = RecordedStarts();
  EXPECT_NE(starts.find("Player.exe\t"), std::string::npos) << starts;
  EXPECT_NE(starts.find("/PlayReplace C:\\Music\\a.mp3"), std::string::npos) << starts;
}

// The player is started only from a program folder known as a full path: below an
// empty or relative folder its name would be looked for in the current folder and along
// the search path, where another program of that name may lie.
TEST_F(CKTCommandLineHandOver, Execute_StartsThePlayerOnlyFromAFullProgramFolder) {
  UsePlayer();
  const ScratchCurrentFolder current;
  current.PlantDecoys(L"Player.exe");
  for (const wchar_t* folder : {L"", L"bin\\", L".\\"}) {
    SCOPED_TRACE(ovmodtest::Narrow(folder));
    info_->SetInstallPath(OVString(folder), false, false);
    EXPECT_TRUE(CKTCommandLine::Execute(OVString(L"/ServiceUpdate")));
  }
  Sleep(300);
  EXPECT_EQ(RecordedStarts(), "");
}

}  // namespace
