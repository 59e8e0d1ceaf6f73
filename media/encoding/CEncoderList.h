#pragma once
// CEncoderList: every registered encoder plug-in (as CEncoderPlugin wrappers), the one
// chosen, and the conversion settings that go with it: when to convert, whether to
// delete intermediate WAV files, normalization and encoding while playing. The settings
// live in a named settings node (none: defaults, never saved).
//
// Settings values of the node:
//   "Encoder Name" (string), "Delete Wave Files" (yes/no, 1), "Encoder Enable
//   Normalization" (yes/no, 0), "Encoder Normalization Level" (95), "Convert Mode" (the
//   list's default), "Encode On The Fly" (yes/no, 1).
// Convert modes (the stored value): 0 never, 1 always, 2 unsupported formats, 3
// unsupported formats and high bit rates.
//
// Threading: the UI thread (configuring an encoder shows its window).

#include <windows.h>

#include "core/OVArray.h"
#include "core/OVHashTable.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "media/plugins/CEncoderPlugin.h"

// The encoder chosen when none usable is (see EnsureUsableEncoder).
constexpr wchar_t kFallbackEncoderName[] = L"Monkey's Audio (APE)";
// The message and wParam posted to the owner window after its encoder was configured.
constexpr UINT kEncoderConfiguredMessage = 0x83E8;
constexpr WPARAM kEncoderConfiguredCode = 0x851E;

class CEncoderList {
 public:
  enum ConvertMode { kNeverConvert = 0, kAlwaysConvert = 1, kConvertUnsupported = 2, kConvertUnsupportedAndHigh = 3 };

  // Lists the encoders registered below "Plugins\Encoders" (all but "MP3 Encoder VBR"),
  // each a wrapper whose settings variant is settingsNode; keeps only allowedNames (when
  // given and not empty) and, with streamingOnly, those that can encode while the source
  // is produced; then loads the settings. An empty defaultEncoderName stands for
  // kFallbackEncoderName.
  CEncoderList(const OVString& defaultEncoderName, int defaultConvertMode, const OVString& settingsNode,
               const OVStringArray* allowedNames, bool streamingOnly);
  ~CEncoderList();
  CEncoderList(const CEncoderList&) = delete;
  CEncoderList& operator=(const CEncoderList&) = delete;

  void LoadSettings();
  // Nothing without a settings node; "Encoder Name" only when an encoder is chosen.
  void SaveSettings();

  // The first wrapper of exactly that name; the choice stays when there is none.
  void SelectByName(const OVString& name);
  // An index outside the list is ignored.
  void SetSelectedIndex(int index);
  CEncoderPlugin* GetSelected() const;
  int GetSelectedIndex() const { return selected_; }
  // The chosen encoder's name, else the default encoder name.
  OVString GetSelectedName() const;
  // The chosen encoder's settings and output extension; empty when none is chosen.
  OVString GetSelectedSettings();
  OVString GetSelectedExtension();
  // True when none is chosen; else its "Buffer Input".
  bool SelectedUsesBufferInput();
  // False when none is chosen; else its "Uncompressed WAV Output".
  bool SelectedWritesUncompressedWav();
  // The setting, and false for a chosen encoder without buffer input.
  bool CanEncodeOnTheFly();
  // Whether a file of this extension stays unconverted under the convert mode: never
  // without a settings node or in mode 1; in modes 2 and 3 when it is the chosen
  // encoder's output extension, letter for letter ("FLAC" is not "flac"); in any other
  // mode always.
  bool KeepsFormat(const OVString& extension);
  // True when the chosen encoder is available. Otherwise, with fallBack, the fallback
  // encoder is chosen when it is registered and available, and the answer says whether
  // it was.
  bool EnsureUsableEncoder(bool fallBack);
  // Shows the chosen encoder's settings (then tells the owner window), or says that it
  // has none.
  void ConfigureSelected();

  CEncoderPlugin* FindByName(const OVString& name) const;
  CEncoderPlugin* GetAt(int index) const { return encoders_[index]; }  // no range check
  int GetCount() const { return encoders_.GetCount(); }

  // The window told (kEncoderConfiguredMessage) after a configuration; none by default.
  void SetOwner(HWND owner) { owner_ = owner; }

  bool GetDeleteWaveFiles() const { return deleteWaveFiles_; }
  void SetDeleteWaveFiles(bool on) { deleteWaveFiles_ = on; }
  bool GetEnableNormalization() const { return enableNormalization_; }
  void SetEnableNormalization(bool on) { enableNormalization_ = on; }
  bool GetEncodeOnTheFly() const { return encodeOnTheFly_; }
  void SetEncodeOnTheFly(bool on) { encodeOnTheFly_ = on; }
  int GetConvertMode() const { return convertMode_; }
  void SetConvertMode(int mode) { convertMode_ = mode; }
  int GetNormalizationLevel() const { return normalizationLevel_; }
  void SetNormalizationLevel(int level) { normalizationLevel_ = level; }

 private:
  void FilterEncoders(bool streamingOnly);

  OVString settingsNode_;
  bool deleteWaveFiles_ = true;
  bool enableNormalization_ = false;
  bool encodeOnTheFly_ = true;
  int convertMode_ = 0;
  int defaultConvertMode_ = 0;
  OVString defaultEncoderName_;
  int normalizationLevel_ = 95;
  OVObjArray<CEncoderPlugin> encoders_;
  // Allowed encoder names (compared ignoring case, as the registry does) to their position.
  OVHashMap<OVString, int, OVTextKeyNoCaseTraits> allowedNames_;
  int selected_ = -1;
  HWND owner_ = nullptr;
};

// Appends the localised texts of the convert modes 0-2 and, when asked, mode 3.
void FillConvertModeNames(OVStringArray& names, bool withHighBitrates);
