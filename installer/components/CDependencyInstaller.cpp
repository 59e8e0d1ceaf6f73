// The dependency step: the components in order, downloads of redistributables and their
// signature check, and running a setup.

#include "installer/components/CDependencyInstaller.h"

#include <softpub.h>
#include <wintrust.h>

#include <memory>
#include <vector>

#include "core/OVBStr.h"
#include "core/OVOwnedPtr.h"
#include "installer/components/CDependencyComponents.h"
#include "installer/engine/CInstallProgress.h"
#include "installer/options/CSetupOptions.h"
#include "system/files/OVFile.h"
#include "system/files/OVFileNames.h"
#include "system/files/OVFolders.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleLoader.h"
#include "system/paths/OVPaths.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/programs/OVRunProgram.h"
#include "system/threads/OVMessagePump.h"

namespace {

// One chunk is read per round of the download loop, so this size also sets how often messages are
// dispatched and progress moves: a body of 20000 bytes takes at least five rounds.
constexpr int kDownloadChunk = 4096;

// The reader's response value, "" when it has none.
OVString ReaderInfo(OVReader* reader, const wchar_t* name) {
  OVBStr value;
  reader->GetInfo(value.Receive(), name);
  return OVString(value);
}

}  // namespace

namespace ovsetup {

// Verification takes two WinVerifyTrust calls on the same data: the first judges the file, the
// second releases the state the first one opened.
bool VerifyFileSignature(const OVString& path) {
  WINTRUST_FILE_INFO file = {};
  file.cbStruct = sizeof(file);
  file.pcwszFilePath = path;
  WINTRUST_DATA data = {};
  data.cbStruct = sizeof(data);
  data.dwUIChoice = WTD_UI_NONE;
  // The installer may run without a network: revocation is not asked for.
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &file;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  // The invalid handle in place of a window tells Windows that no user is there to be asked, in
  // line with WTD_UI_NONE. The result is kept because the closing call below returns a value of
  // its own.
  const LONG result = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  // The close is needed after a failed verification too, otherwise the provider's state data stays
  // allocated.
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  return result == ERROR_SUCCESS;
}

}  // namespace ovsetup

// The options are held by reference and must outlive this object and its components.
CDependencyInstaller::CDependencyInstaller(CSetupOptions& options) : options_(options) {}

OVString CDependencyInstaller::GetSystemFolder() const {
  return options_.GetSystemFolder();
}

void CDependencyInstaller::SetStatus(const OVString& text) const {
  if (page_ != nullptr) page_->SetStatus(text);
}
void CDependencyInstaller::SetProgressRange(int minimum, int maximum) const {
  if (page_ != nullptr) page_->SetProgressRange(minimum, maximum);
}
void CDependencyInstaller::SetProgressPos(int position) const {
  if (page_ != nullptr) page_->SetProgressPos(position);
}
void CDependencyInstaller::SetCancelAllowed(bool allowed) const {
  if (page_ != nullptr) page_->SetCancelAllowed(allowed);
}

// The page is borrowed, and stays set after Run returns, so later calls on this object still
// report to it.
bool CDependencyInstaller::Run(CInstallProgress* page) {
  page_ = page;
  try {
    if (page_ != nullptr) {
      page_->SetHeader(GetLocalizedString(L"Installing Dependencies"),
                       GetLocalizedString(L"Please wait while Setupwright installs dependencies."), false);
    }
    if (!options_.noDependencies && !options_.portable) {
      // Each component is created only when its predecessor has been destroyed, so what one holds
      // for its lifetime, such as COM in CWmfComponent, does not reach into the next.
      if (!RunComponent(new CDotNetComponent(*this))) return false;
      if (!RunComponent(new CMsxml4Component(*this))) return false;
      if (!RunComponent(new CDirectXComponent(*this))) return false;
      if (!RunComponent(new CWmfComponent(*this))) return false;
      if (!RunComponent(new CEmptyComponent(*this))) return false;
      if (!RunComponent(new CStartupMediaComponent(*this))) return false;
      if (!RunComponent(new CMediaServerComponent(*this))) return false;
    }
    if (page_ != nullptr) page_->ScheduleNextStep();
    return true;
  } catch (...) {
    // An exception from a component ends as an aborted installation instead of travelling on into
    // the caller.
    if (page_ != nullptr) page_->AbortInstall();
    return false;
  }
}

bool CDependencyInstaller::RunComponent(CDependencyComponent* component) {
  // Ownership is taken before Install runs, so the component is destroyed on every way out,
  // including an exception.
  std::unique_ptr<CDependencyComponent> owned(component);
  const bool ok = owned->Install();
  // The cancel is tested before the result: even a component that succeeded returns false here,
  // and neither OnFailure nor AbortInstall is called.
  if (cancelled_) return false;
  if (!ok && !owned->OnFailure()) {
    if (page_ != nullptr) page_->AbortInstall();
    return false;
  }
  return true;
}

OVString CDependencyInstaller::FindOrDownloadSetup(const OVString& file, const OVString& displayName, int textNumber) {
  OVString path = options_.FindSupportFile(file, true);
  if (!path.IsEmpty()) return path;
  const OVString address = GetProductString(textNumber);
  // A text number without an address, such as -1, ends here before the status or the Cancel button
  // is touched.
  if (address.IsEmpty()) return OVString();
  path = options_.FindSupportFile(file, false);
  if (path.IsEmpty()) return OVString();
  SetCancelAllowed(true);
  SetStatus(OVString(GetLocalizedString(L"Downloading %s from server..."), displayName));
  // The signature is checked only after a complete download. Whichever of the two fails has set
  // the error text, and the emptied path keeps callers from running the refused file.
  if (!Download(address, path) || !VerifyDownloadedSetup(path)) path.Empty();
  SetCancelAllowed(false);
  return path;
}

bool CDependencyInstaller::Download(const OVString& address, const OVString& target) {
  cancelled_ = false;
  SetProgressRange(0, 100);
  SetProgressPos(0);
  const OVString failedFrom = GetLocalizedString(L"Failed to download from");

  OVOwnedPtr<OVReader> reader(CreateInternetReaderDLL(address), false, true);
  if (!reader) {
    errorText_ = OVString(GetLocalizedString(L"Failed to download from \n%s\nInternet reader not found."), address);
    return false;
  }
  if (!reader->Open()) {
    errorText_ = OVString(L"%s \n%s\n%s: %s %s", failedFrom, address, GetLocalizedString(L"Server returned"),
                          ReaderInfo(reader.Get(), L"StatusCode"), ReaderInfo(reader.Get(), L"StatusText"));
    return false;
  }
  EnsureDirectoryExists(GetFolderOfPath(target), false);
  // The body arrives under a name of its own and takes the setup's name only when it is
  // whole: a transfer that ends with the installer would otherwise leave a file that the
  // next installation finds among the support files and runs as one that came with it.
  const OVString partial = target + L".download";
  OVFile file(OVFilename(partial), OVFile::kWrite, 0, OVFile::kCreateAlways);
  if (!file.Open()) {
    reader->Close();
    errorText_ = OVString(L"%s \n%s\n%s\n%s.", failedFrom, address, GetLocalizedString(L"Can not create file"), target);
    return false;
  }
  // The size is both the divisor of the progress and the measure of completeness, so a body of
  // unknown or zero length is refused before the loop.
  const int64_t size = reader->GetSize();
  if (size <= 0) {
    reader->Close();
    // The file is closed first because an open handle can keep Windows from deleting it.
    file.Close();
    DeleteFileForced(partial);
    errorText_ = OVString(GetLocalizedString(L"Failed to download from \n%s\nInternet error."), address);
    return false;
  }
  std::vector<uint8_t> buffer(kDownloadChunk);
  int64_t done = 0;
  bool failed = false;
  while (!cancelled_) {
    // A press of Cancel is dispatched here and sets cancelled_; the round still finishes its read
    // and write before the loop condition sees it.
    PumpPendingMessages(nullptr, 0, 0xFFFFFFFF);
    const int got = reader->Read(buffer.data(), kDownloadChunk);
    // A negative count is a read error, while zero is the end of the body and leaves failed unset.
    if (got < 0) failed = true;
    if (got <= 0) break;
    if (!file.WriteAll(buffer.data(), got)) {
      failed = true;
      break;
    }
    done += got;
    // The product is computed in 64 bits, as 30000000 bytes times 100 would overflow an int. After
    // 4096 of 20000 bytes the position is 20.
    SetProgressPos(static_cast<int>(done * 100 / size));
  }
  // Closing comes before the rename and counts as part of the transfer.
  if (!file.Close()) failed = true;
  reader->Close();
  // A cancel outranks the other outcomes: even a body that became complete in the last round is
  // discarded.
  if (cancelled_) {
    DeleteFileForced(partial);
    errorText_ = GetLocalizedString(L"Downloading of setup file was canceled.");
    return false;
  }
  // A transfer that broke off, or a body shorter than its announced size, is no setup.
  if (failed || done != size || !MoveFileExW(partial, target, MOVEFILE_REPLACE_EXISTING)) {
    // The rename is tried only for an unbroken transfer of exact size, so 19999 of 20000 bytes
    // never receive the target name.
    DeleteFileForced(partial);
    errorText_ = OVString(GetLocalizedString(L"Failed to download from \n%s\nInternet error."), address);
    return false;
  }
  return true;
}

bool CDependencyInstaller::VerifyDownloadedSetup(const OVString& path) {
  if (trustDownloads_ || ovsetup::VerifyFileSignature(path)) return true;
  // A refused file left in place would be found by the next FindSupportFile and returned without a
  // check.
  DeleteFileForced(path);
  errorText_ =
      OVString(GetLocalizedString(L"The downloaded setup file '%s' is not signed by a trusted publisher."), path);
  return false;
}

// True means only that a setup file was available and the run was attempted, so a caller that
// needs the outcome must test for the component itself.
bool CDependencyInstaller::RunSetup(const OVString& file, const OVString& arguments, const OVString& displayName,
                                    int textNumber) {
  const OVString path = FindOrDownloadSetup(file, displayName, textNumber);
  if (path.IsEmpty()) return false;
  SetCancelAllowed(false);
  SetProgressPos(0);
  SetProgressRange(0, 100);
  SetStatus(OVString(GetLocalizedString(L"Installing %s..."), displayName));
  // The setup reports no progress of its own, so the bar rests at 30 until the wait is over.
  SetProgressPos(30);
  RunProgramAndWait(path, arguments, true, true, nullptr, NORMAL_PRIORITY_CLASS, false, 0, nullptr, OVString());
  SetProgressPos(100);
  return true;
}
