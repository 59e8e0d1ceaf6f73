// Test program: reports what its process record holds, as "<fact>=<value>" lines in
// UTF-8 to the file named by its first argument. With "module-first" as second
// argument the second module (OVProcessProbeModule.dll beside the program) makes the
// record before the program asks for it.

#include <windows.h>

#include "core/OVBoundary.h"
#include "core/OVHandle.h"
#include "core/OVLibrary.h"
#include "system/modules/OVModuleLoader.h"
#include "system/process/OVProcessInfo.h"

namespace {

using ProbeRecordFunction = int (*)(wchar_t*, int);
using MoveInstallationFunction = int (*)(const wchar_t*);

// The value is written as it stands, so one holding a line break would spread over two lines of
// the report.
void Append(OVString& text, const wchar_t* name, const OVString& value) {
  text.AppendFormat(L"%s=%s\n", name, value);
}

// Each failure has its own exit code: 2 no report path, 3 module not loaded, 4 export not found, 5
// no record, 6 file not created, 7 write failed. The file is opened only at the end, so codes 2 to
// 5 leave an existing report untouched.
int Run(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  bool moduleFirst = argc > 2 && lstrcmpW(argv[2], L"module-first") == 0;

  wchar_t self[1024];
  DWORD length = GetModuleFileNameW(nullptr, self, 1024);
  OVString folder(self, static_cast<int>(length));
  // The + 1 keeps the final backslash, so file names can be appended directly: "C:\T\p.exe" has
  // its last one at index 4, and Left(5) gives "C:\T\".
  folder = folder.Left(folder.ReverseFind(L'\\') + 1);
  OVLibrary module;
  if (!module.Load(folder + L"OVProcessProbeModule.dll")) return 3;
  auto probe = ovsystem::ExportAs<ProbeRecordFunction>(module.GetProcAddress("ProbeRecord"));
  auto move = ovsystem::ExportAs<MoveInstallationFunction>(module.GetProcAddress("MoveInstallation"));
  if (probe == nullptr || move == nullptr) return 4;

  OVString report;
  wchar_t moduleReport[4096] = {};
  // Must come before the program's own GetProcessInfo call below. The text waits in moduleReport,
  // so the exe lines still lead the report in both modes.
  if (moduleFirst) probe(moduleReport, 4096);

  OVProcessInfo* info = GetProcessInfo(true);
  if (info == nullptr || !info->HasRecord()) return 5;
  Append(report, L"exe.created", OVString(info->IsCreator() ? L"1" : L"0"));
  Append(report, L"exe.program", info->GetProgramFolder());
  Append(report, L"exe.data", info->GetDataFolder());
  Append(report, L"exe.modules", info->GetModuleFolder());
  Append(report, L"exe.appdata", info->GetAppDataFolder());
  Append(report, L"exe.executable", info->GetExecutableFolder());
  Append(report, L"exe.portable", OVString(info->IsPortable() ? L"1" : L"0"));
  Append(report, L"exe.loaderFolder", GetInstallationModuleFolder());
  // Drawn in separate statements because C++ does not fix the order in which the arguments of one
  // call are evaluated.
  LONG first = info->NextSequence();
  LONG second = info->NextSequence();
  report.AppendFormat(L"exe.sequence=%d,%d\n", first, second);

  if (!moduleFirst) probe(moduleReport, 4096);
  report.AppendText(moduleReport);

  // Comes after the module's report is appended, so "module.program" shows the folder before the
  // move. The same info pointer is then read again, which shows whether a change made through the
  // module reaches the program.
  move(folder + L"Moved\\");
  Append(report, L"exe.afterMove", info->GetProgramFolder());

  OVOwnedChars utf8;
  report.ToUTF8(utf8);
  OVFileHandle file(CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!file) return 6;
  DWORD written = 0;
  const char* bytes = utf8.Get();
  return WriteFile(file.Get(), bytes, static_cast<DWORD>(strlen(bytes)), &written, nullptr) ? 0 : 7;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  ovcore::InstallOutOfMemoryHandler("OVProcessProbe.exe");
  return ovcore::RunAtBoundary("wmain", [&] { return Run(argc, argv); });
}
