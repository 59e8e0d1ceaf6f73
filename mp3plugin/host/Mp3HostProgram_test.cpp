// The test host program (mpahost.exe, what tools/run decode runs): it prints the file's
// values and writes a WAV file of 32-bit floats equal to mpg123's native decode.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "core/OVHandle.h"
#include "mp3plugin/Mp3PluginTestSupport.h"

namespace {

using ovmp3test::ExpectedSamples;
using ovmp3test::FixtureNamed;

// Runs the program with arguments, its output into a file; the exit code, -1 when it
// could not be started.
int RunHost(const std::wstring& arguments, const std::wstring& outputPath) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  // Shared for everything: a console helper of the child may hold it a moment longer.
  OVFileHandle output(CreateFileW(outputPath.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!output) return -1;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = output.Get();
  startup.hStdError = output.Get();
  PROCESS_INFORMATION process{};
  std::wstring command = L"\"" + ovtest::ModuleFolder() + L"mpahost.exe\" " + arguments;
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &process)) {
    return -1;
  }
  OVKernelHandle thread(process.hThread);
  OVKernelHandle child(process.hProcess);
  if (WaitForSingleObject(child.Get(), 120000) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(child.Get(), &code);
  return static_cast<int>(code);
}

std::string ReadShared(const std::wstring& path) {
  OVFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  std::string text;
  char buffer[4096];
  DWORD read = 0;
  while (file && ReadFile(file.Get(), buffer, sizeof(buffer), &read, nullptr) && read > 0) text.append(buffer, read);
  return text;
}

TEST(Mp3HostProgram, DecodePrintsTheValuesAndWritesTheSamples) {
  const auto& fixture = FixtureNamed(L"tag_id3v2");
  const std::wstring folder = ovmodtest::MakeScratchFolder();
  const std::wstring wav = folder + L"out.wav";
  const std::wstring log = folder + L"log.txt";
  ASSERT_EQ(RunHost(L"decode \"" + fixture.Path() + L"\" \"" + wav + L"\"", log), 0);
  const std::string text = ReadShared(log);
  for (const char* line : {"MPEG-1 Layer 3", "Name: Second Light", "Gapless: Yes (576 start, 797 end)",
                           "UITS media hash bytes: 1768-38548", "100003 samples"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  const std::vector<uint8_t> bytes = ovtest::ReadFileBytes(wav);
  ASSERT_GT(bytes.size(), 58u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(bytes[20], 3);  // IEEE float samples
  const std::vector<double> expected = ExpectedSamples(fixture);
  ASSERT_EQ(bytes.size() - 58, expected.size() * sizeof(float));
  for (size_t i = 0; i < expected.size(); ++i) {
    float sample;
    memcpy(&sample, bytes.data() + 58 + i * sizeof(float), sizeof(float));
    ASSERT_EQ(sample, static_cast<float>(expected[i])) << "sample " << i;
  }
  EXPECT_EQ(RunHost(L"decode", folder + L"usage.txt"), 2);
}

// The decoder line gives the padding the source trims from the end: the encoder's beyond
// the decoder delay, and none for a file cut short, whose padding went with the frames
// it lost and whose end is handed out as audio.
TEST(Mp3HostProgram, InfoPrintsThePaddingTrimmed) {
  struct Case {
    const wchar_t* fixture;
    bool trimmed;
  };
  const Case cases[] = {
      {L"tag_id3v2", true},
      {L"cut_end_mid_frame", false},
      {L"cut_end_frames", false},
      {L"cut_last_frame_id3v1", false},
  };
  const std::wstring folder = ovmodtest::MakeScratchFolder();
  for (const Case& c : cases) {
    const auto& fixture = FixtureNamed(c.fixture);
    SCOPED_TRACE(ovmodtest::Narrow(fixture.name));
    ASSERT_GT(fixture.padding, 529);
    const std::wstring log = folder + L"log.txt";
    ASSERT_EQ(RunHost(L"info \"" + fixture.Path() + L"\"", log), 0);
    const std::string text = ReadShared(log);
    const std::string line = "delay " + std::to_string(fixture.delay) + ", padding " +
                             std::to_string(c.trimmed ? fixture.padding - 529 : 0) + "\r";
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
}

// A file the plug-in cannot load is refused with the reason: what a user checks first
// differs for each.
TEST(Mp3HostProgram, UnreadableInputSaysWhy) {
  const std::wstring folder = ovmodtest::MakeScratchFolder();
  ovmodtest::WriteTextFile(folder + L"empty.mp3", "");
  ovmodtest::WriteTextFile(folder + L"notes.mp3", std::string(5000, 'x'));
  CreateDirectoryW((folder + L"folder.mp3").c_str(), nullptr);
  struct Case {
    const wchar_t* name;
    const char* reason;
  };
  const Case cases[] = {
      {L"missing.mp3", "no such file"},
      {L"no folder\\missing.mp3", "no such file"},  // the system says "path not found"
      {L"empty.mp3", "an empty file"},
      {L"notes.mp3", "not MPEG audio (no five frames in a row)"},
      {L"folder.mp3", "a folder, not a file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const std::wstring path = folder + c.name;
    const std::wstring log = folder + L"log.txt";
    EXPECT_EQ(RunHost(L"info \"" + path + L"\"", log), 1);
    const std::string text = ReadShared(log);
    EXPECT_NE(text.find("cannot read " + ovmodtest::Narrow(path) + ": " + c.reason), std::string::npos) << text;
  }
}

}  // namespace
