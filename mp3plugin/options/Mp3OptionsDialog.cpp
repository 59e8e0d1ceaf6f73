#include "mp3plugin/options/Mp3OptionsDialog.h"

#include <atomic>

#include "core/OVBoundary.h"
#include "core/OVString.h"
#include "system/modules/OVBridges.h"
#include "system/process/OVApplication.h"
#include "system/settings/OVSettings.h"

namespace {

constexpr int kModeCount = 4;
// Whether the last look found the settings node missing. A file-information object reads
// the settings when it is made, one object per file a host lists, and reading a missing
// node opens it again for every value: three questions to the settings store where one,
// whether the node exists, would do. That question costs one more where the node is
// there (the plug-in's registration makes it), so it is asked only until the node is
// first found; a node deleted after that is read value by value again. Only the cost
// depends on this; either way the values are read from the node as it is now.
std::atomic<bool> nodeLastMissing{true};

constexpr const wchar_t* kID3v1Modes[kModeCount] = {
    L"Save (create if necessary)", L"Save (if file has existing ID3v1 tag)", L"Don't Save (ignore existing)",
    L"Don't Save (remove existing)"};
constexpr const wchar_t* kID3v2Modes[kModeCount] = {
    L"Save (create if necessary)", L"Save (if file has existing ID3v2 tag)", L"Don't Save (ignore existing)",
    L"Don't Save (remove existing)"};

void FillModeList(HWND dialog, int id, const wchar_t* const* entries, int selected) {
  HWND list = GetDlgItem(dialog, id);
  SendMessageW(list, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < kModeCount; ++i) {
    const OVString text = GetLocalizedString(entries[i]);
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetText()));
  }
  // A stored mode outside the entries leaves the list without a selection.
  SendMessageW(list, CB_SETCURSEL, selected >= 0 && selected < kModeCount ? selected : -1, 0);
}

// The list's selection: -1 (CB_ERR) when nothing is selected, which the file-information
// object, like any mode outside 0-3, takes as "write nothing, remove nothing".
int SelectedMode(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0)); }

INT_PTR HandleMessage(HWND dialog, UINT message, WPARAM wParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const Mp3TagSettings settings = Mp3TagSettings::Read();
      FillModeList(dialog, IDC_ID3V1_MODE, kID3v1Modes, settings.id3v1SaveMode);
      FillModeList(dialog, IDC_ID3V2_MODE, kID3v2Modes, settings.id3v2SaveMode);
      CheckDlgButton(dialog, IDC_IGNORE_ID3V2, settings.ignoreID3v2 ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        const int id3v1 = SelectedMode(dialog, IDC_ID3V1_MODE);
        const int id3v2 = SelectedMode(dialog, IDC_ID3V2_MODE);
        const bool ignore = IsDlgButtonChecked(dialog, IDC_IGNORE_ID3V2) == BST_CHECKED;
        OVSettings node(kMp3SettingsNode, 1);
        node.SetInt(kID3v1SaveModeValue, id3v1);
        node.SetInt(kID3v2SaveModeValue, id3v2);
        node.SetInt(kID3v2IgnoreValue, ignore ? 1 : 0);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

Mp3TagSettings Mp3TagSettings::Read() {
  OVSettings node(kMp3SettingsNode, 0);
  Mp3TagSettings settings;
  if (nodeLastMissing.load(std::memory_order_relaxed)) {
    if (!node.Exists()) return settings;
    nodeLastMissing.store(false, std::memory_order_relaxed);
  }
  settings.id3v1SaveMode = node.GetInt(kID3v1SaveModeValue, 0);
  settings.id3v2SaveMode = node.GetInt(kID3v2SaveModeValue, 0);
  settings.ignoreID3v2 = node.GetInt(kID3v2IgnoreValue, 0) != 0;
  return settings;
}

INT_PTR CALLBACK Mp3OptionsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  return ovcore::RunAtBoundary("Mp3OptionsDialogProc", [&] { return HandleMessage(window, message, wParam); });
}

INT_PTR ShowMp3OptionsDialog(HWND parent) {
  HINSTANCE instance = OVApplication::GetInstanceHandle();
  if (instance == nullptr) return -1;
  return DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_MP3_OPTIONS), parent, Mp3OptionsDialogProc, 0);
}
