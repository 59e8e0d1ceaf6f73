// mpahost: loads mpaplug.dll by full path and drives it as a player would.
//
//   mpahost decode IN.mp3 OUT.wav   the file's properties, tags and decoder values, then
//                                   the decoded audio as a 32-bit float WAV file, with
//                                   progress on the error output
//   mpahost info IN.mp3             the properties, tags and decoder values only
//   mpahost options                 the plug-in's options dialog
// "--plugin PATH" before the command loads another build of the plug-in. The outside
// modules (tools, reader) are loaded from the program's own folder.

#include <windows.h>

#include <cstdio>
#include <string>

#include "core/OVBoundary.h"
#include "core/OVString.h"
#include "mp3plugin/host/Mp3PluginHost.h"
#include "system/modules/OVModuleLoader.h"
#include "system/paths/OVSpecialFolders.h"

namespace {

void Print(FILE* stream, const OVString& text) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.GetText(), text.GetLength(), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.GetText(), text.GetLength(), utf8.data(), bytes, nullptr, nullptr);
  fwrite(utf8.data(), 1, utf8.size(), stream);
  fflush(stream);
}

int Usage() {
  Print(stderr, L"usage: mpahost [--plugin PATH] decode IN.mp3 OUT.wav | info IN.mp3 | options\n");
  return 2;
}

int Run(int argc, wchar_t** argv) {
  int at = 1;
  OVString plugin = GetExeFolder() + L"mpaplug.dll";
  if (at + 1 < argc && wcscmp(argv[at], L"--plugin") == 0) {
    plugin = argv[at + 1];
    at += 2;
  }
  if (at >= argc) return Usage();
  const std::wstring command = argv[at];
  SetInstallationModuleFolder(GetExeFolder());
  Mp3PluginSession session;
  if (!session.Load(plugin)) {
    Print(stderr, OVString(L"cannot load the plug-in ") + plugin + L"\n");
    return 1;
  }
  if (command == L"options") {
    PluginObject<OVInputSource> source(session.CreateInputSource());
    return source && source->Control(1, nullptr, 0) == 0 ? 0 : 1;
  }
  if ((command != L"decode" || at + 2 >= argc) && (command != L"info" || at + 1 >= argc)) return Usage();
  const OVString input = argv[at + 1];
  PluginObject<OVFileInfo> info(session.CreateFileInfo());
  if (!info || !info->Load(input)) {
    Print(stderr, OVString(L"cannot read ") + input + L": " + DescribeUnreadableFile(input) + L"\n");
    return 1;
  }
  PluginObject<OVInputSource> source(session.CreateInputSource());
  if (!source || source->Open(input) != 0) {
    Print(stderr, OVString(L"cannot decode ") + input + L": " + GetSourceInfo(source.Get(), 11, L"no audio") + L"\n");
    return 1;
  }
  Print(stdout, DescribeMp3File(info.Get(), source.Get()));
  if (command == L"info") return 0;

  const int rate = GetSourceInfo(source.Get(), 8).ToInt();
  const int channels = GetSourceInfo(source.Get(), 9).ToInt();
  const int64_t total = GetSourceInfo(source.Get(), 12).ToInt64();
  source->Set(3, L"0");
  const std::vector<double> samples = ReadAllSamples(source.Get(), 65536, [&](int64_t frames) {
    OVString line;
    line.Format(L"\r  decoded %d of %d samples (%d%%)", OVFormatArg::Int64(frames), OVFormatArg::Int64(total),
                static_cast<int>(total > 0 ? frames * 100 / total : 0));
    Print(stderr, line);
  });
  Print(stderr, L"\n");
  const OVString output = argv[at + 2];
  if (!WriteFloatWav(output, samples, rate, channels)) {
    Print(stderr, OVString(L"cannot write ") + output + L"\n");
    return 1;
  }
  OVString done;
  done.Format(L"wrote %s: %d samples, %d Hz, %d channels, 32-bit float\n", output,
              OVFormatArg::Int64(static_cast<int64_t>(samples.size()) / std::max(channels, 1)), rate, channels);
  Print(stdout, done);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  ovcore::InstallOutOfMemoryHandler("mpahost.exe");
  return ovcore::RunAtBoundary("wmain", [&] { return Run(argc, argv); });
}
