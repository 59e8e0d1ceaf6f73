/*
 * Starts the installer beside it, waits for it to end, then launches the program its marker file
 * names. Run clears the marker before the installer starts and calls TakeRunMarker only after it
 * ends; ParseRunMarker then judges the text. An empty string means there is nothing to launch.
 */
#include "kit/CSetupStarter.h"

#include <windows.h>

#include "core/OVHandle.h"
#include "core/OVXMLDoc.h"
#include "system/files/OVFileNames.h"
#include "system/paths/OVPaths.h"
#include "system/programs/OVRunProgram.h"

namespace {

constexpr const wchar_t* kMarkerHeader = L"OVFI0001\r\n";
constexpr const wchar_t* kMarkerFile = L"Finish.txt";
constexpr const wchar_t* kSetupProgram = L"Setupwright.exe";

}  // namespace

namespace ovkit {

OVString ParseRunMarker(const OVString& text) {
  if (!text.BeginsWith(kMarkerHeader, false)) return OVString();
  // The header is 10 characters with its line end, so the path starts at index 10.
  const OVString program = text.MidToEnd(static_cast<int>(wcslen(kMarkerHeader)));
  // Nothing is trimmed: even a line end after the path refuses the marker.
  if (!IsFullLocalPath(program) || program.FindOneOf(L"\r\n\"") >= 0) return OVString();
  if (!program.EndsWith(L".exe", true) || !IsExistingFile(program)) return OVString();
  return program;
}

}  // namespace ovkit

OVString CSetupStarter::TakeRunMarker() {
  const OVString marker = folder_ + kMarkerFile;
  if (!IsExistingFile(marker)) return OVString();
  OVString text;
  OVXMLDoc::ReadTextFile(marker, text, nullptr, nullptr);
  // Deleted before parsing, so a refused marker goes too.
  DeleteFileForced(marker);
  return ovkit::ParseRunMarker(text);
}

int CSetupStarter::Run(const OVString& arguments) {
  DeleteFileForced(folder_ + kMarkerFile);
  const OVString setup = folder_ + kSetupProgram;
  if (!IsExistingFile(setup)) return kNotStarted;
  DWORD exitCode = kNotStarted;
  if (!RunProgramAndWait(setup, arguments, true, false, &exitCode, NORMAL_PRIORITY_CLASS, true, 0, nullptr,
                         OVString())) {
    return kNotStarted;
  }
  const OVString program = TakeRunMarker();
  if (!program.IsEmpty()) {
    RunProgram(program, OVString(), true, false, false, nullptr, NORMAL_PRIORITY_CLASS, true, 0, nullptr, OVString());
  }
  // A failed launch of the named program does not change this result.
  return static_cast<int>(exitCode);
}
