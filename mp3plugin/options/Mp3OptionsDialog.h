#pragma once
// The options dialog "MP3 Configuration" (resource dialog 102 of mpaplug.dll) and the
// tag settings it edits, node "Plugins\Input\MP3": per tag kind the save mode the
// file-information object applies ("ID3v1 Save Mode", "ID3v2 Save Mode": 0 save,
// creating the tag when needed; 1 save only into a tag the file had; 2 leave the file's
// tag alone; 3 remove the file's tag) and "ID3v2 Ignore" (ID3v2 tags are not read).
//
// Threading: the dialog runs modally on the calling (UI) thread; the settings are read
// and written through the tools module's settings nodes.

#include <windows.h>

#include "mp3plugin/options/Mp3PluginResources.h"

constexpr wchar_t kMp3SettingsNode[] = L"Plugins\\Input\\MP3";
constexpr wchar_t kID3v1SaveModeValue[] = L"ID3v1 Save Mode";
constexpr wchar_t kID3v2SaveModeValue[] = L"ID3v2 Save Mode";
constexpr wchar_t kID3v2IgnoreValue[] = L"ID3v2 Ignore";

struct Mp3TagSettings {
  int id3v1SaveMode = 0;
  int id3v2SaveMode = 0;
  bool ignoreID3v2 = false;

  // The stored values, 0 for each that is missing; read anew at every call.
  static Mp3TagSettings Read();
};

// The dialog procedure of dialog 102: fills the lists and the check box from the
// settings (a stored mode outside 0-3 leaves its list without a selection), writes them
// on Save (a list without a selection stores -1), ends on Save or Cancel.
INT_PTR CALLBACK Mp3OptionsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Runs dialog 102 of the plug-in's module modally over parent: IDOK (saved), IDCANCEL,
// or -1 when the dialog cannot be made (no module instance, no resource).
INT_PTR ShowMp3OptionsDialog(HWND parent);
