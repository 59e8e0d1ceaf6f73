/*
 * Builds the list of encoder wrappers from the plug-in registry, narrows it, and keeps one of them
 * chosen together with the conversion settings. The constructor runs the whole path once: register
 * names, wrap, filter, then load settings, which picks the encoder by name. The choice is an index
 * into the list, and the questions about the chosen encoder go through GetSelected, which turns an
 * index out of range into null. Changes made by the setters or by the fallback stay in memory
 * until SaveSettings writes them to the node.
 */
#include "media/encoding/CEncoderList.h"

#include <memory>

#include "system/filetypes/OVPluginRegistry.h"
#include "system/dialogs/OVMessageBox.h"
#include "system/modules/OVBridges.h"
#include "system/settings/OVSettings.h"

namespace {

// An encoder the list never shows (the variable bit rate face of the MP3 encoder).
constexpr wchar_t kHiddenEncoderName[] = L"MP3 Encoder VBR";

// The position of a text is the stored convert mode it describes, so the order must follow the
// ConvertMode values.
const wchar_t* const kConvertModeTexts[] = {
    L"Never convert",
    L"Always convert",
    L"Convert unsupported formats",
    L"Convert unsupported formats and high bitrates",
};

}  // namespace

CEncoderList::CEncoderList(const OVString& defaultEncoderName, int defaultConvertMode, const OVString& settingsNode,
                           const OVStringArray* allowedNames, bool streamingOnly)
    : settingsNode_(settingsNode),
      convertMode_(defaultConvertMode),
      defaultConvertMode_(defaultConvertMode),
      defaultEncoderName_(defaultEncoderName.IsEmpty() ? OVString(kFallbackEncoderName) : defaultEncoderName) {
  if (allowedNames != nullptr) {
    for (int i = 0; i < allowedNames->GetCount(); ++i) allowedNames_.SetValue((*allowedNames)[i], i);
  }
  OVStringArray names;
  ListRegisteredPlugins(L"Encoders", names, true);
  for (int i = 0; i < names.GetCount(); ++i) {
    // An exact comparison: a registration spelled in other letters, such as "mp3 encoder vbr", is
    // still listed.
    if (names[i] == kHiddenEncoderName) continue;
    // The node is opened only to see whether the registration can be used, and closes at the end
    // of each round. A name whose node does not open gets no wrapper.
    std::unique_ptr<OVSettings> node(OpenPluginSettings(L"Encoders", names[i], kOVEncoderInterfaceVersion,
                                                        kOVEncoderInterfaceVersion));
    if (node != nullptr) encoders_.Add(new CEncoderPlugin(names[i], settingsNode_));
  }
  // Filtering comes before loading because the choice is an index. With two encoders and the
  // second chosen, removing the first afterwards would leave index 1 pointing past the end.
  FilterEncoders(streamingOnly);
  LoadSettings();
}

CEncoderList::~CEncoderList() { encoders_.RemoveAll(true); }

void CEncoderList::FilterEncoders(bool streamingOnly) {
  if (allowedNames_.GetCount() == 0 && !streamingOnly) return;
  // Going backwards keeps the indexes still to be visited valid, since a removal shifts only the
  // entries behind it.
  for (int i = encoders_.GetCount() - 1; i >= 0; --i) {
    CEncoderPlugin* encoder = encoders_[i];
    int position = 0;
    // An empty list of names allows every encoder, so a caller can filter by streaming alone.
    const bool allowed = allowedNames_.GetCount() == 0 || allowedNames_.Lookup(encoder->GetName(), position);
    if (!allowed || (streamingOnly && encoder->GetProperty(L"Streaming").ToInt() == 0)) encoders_.RemoveAt(i);
  }
}

void CEncoderList::LoadSettings() {
  if (settingsNode_.IsEmpty()) {
    deleteWaveFiles_ = true;
    enableNormalization_ = false;
    // When the default encoder is not in the list, the earlier choice stays, which is none (-1) on
    // the first load.
    SelectByName(defaultEncoderName_);
    normalizationLevel_ = 95;
    convertMode_ = defaultConvertMode_;
    encodeOnTheFly_ = true;
    return;
  }
  OVSettings settings(settingsNode_, 0);
  OVString name;
  // The default name stands in only for a missing value. A stored name that matches no encoder is
  // not replaced by the default, so nothing becomes chosen on the first load.
  settings.GetString(name, L"Encoder Name", defaultEncoderName_);
  SelectByName(name);
  deleteWaveFiles_ = settings.GetInt(L"Delete Wave Files", 1) != 0;
  enableNormalization_ = settings.GetInt(L"Encoder Enable Normalization", 0) != 0;
  normalizationLevel_ = settings.GetInt(L"Encoder Normalization Level", 95);
  // The number is taken as stored, without a range check; KeepsFormat treats a value outside 0 to
  // 3 like mode 0.
  convertMode_ = settings.GetInt(L"Convert Mode", defaultConvertMode_);
  encodeOnTheFly_ = settings.GetInt(L"Encode On The Fly", 1) != 0;
}

void CEncoderList::SaveSettings() {
  if (settingsNode_.IsEmpty()) return;
  OVSettings settings(settingsNode_, 0);
  // With no encoder chosen the stored name is left alone, so an encoder that is registered again
  // later is found by the next load.
  if (CEncoderPlugin* selected = GetSelected()) settings.SetString(L"Encoder Name", selected->GetName());
  settings.SetInt(L"Delete Wave Files", deleteWaveFiles_ ? 1 : 0);
  settings.SetInt(L"Encoder Normalization Level", normalizationLevel_);
  settings.SetInt(L"Encoder Enable Normalization", enableNormalization_ ? 1 : 0);
  settings.SetInt(L"Convert Mode", convertMode_);
  settings.SetInt(L"Encode On The Fly", encodeOnTheFly_ ? 1 : 0);
}

void CEncoderList::SelectByName(const OVString& name) {
  for (int i = 0; i < encoders_.GetCount(); ++i) {
    if (encoders_[i]->GetName() == name) {
      selected_ = i;
      return;
    }
  }
}

void CEncoderList::SetSelectedIndex(int index) {
  if (index >= 0 && index < encoders_.GetCount()) selected_ = index;
}

CEncoderPlugin* CEncoderList::GetSelected() const {
  return selected_ >= 0 && selected_ < encoders_.GetCount() ? encoders_[selected_] : nullptr;
}

OVString CEncoderList::GetSelectedName() const {
  CEncoderPlugin* selected = GetSelected();
  // This name may belong to an encoder that is not in the list, so it does not prove that one is
  // chosen.
  return selected != nullptr ? selected->GetName() : defaultEncoderName_;
}

OVString CEncoderList::GetSelectedSettings() {
  CEncoderPlugin* selected = GetSelected();
  return selected != nullptr ? selected->GetSettings() : OVString();
}

OVString CEncoderList::GetSelectedExtension() {
  CEncoderPlugin* selected = GetSelected();
  return selected != nullptr ? selected->GetExtension() : OVString();
}

bool CEncoderList::SelectedUsesBufferInput() {
  CEncoderPlugin* selected = GetSelected();
  return selected == nullptr || selected->GetProperty(L"Buffer Input").ToInt() != 0;
}

bool CEncoderList::SelectedWritesUncompressedWav() {
  CEncoderPlugin* selected = GetSelected();
  return selected != nullptr && selected->GetProperty(L"Uncompressed WAV Output").ToInt() != 0;
}

bool CEncoderList::CanEncodeOnTheFly() {
  CEncoderPlugin* selected = GetSelected();
  // The stored setting is left as it is, so it takes effect again once an encoder with buffer
  // input is chosen.
  if (selected != nullptr && selected->GetProperty(L"Buffer Input").ToInt() == 0) return false;
  return encodeOnTheFly_;
}

bool CEncoderList::KeepsFormat(const OVString& extension) {
  if (settingsNode_.IsEmpty() || convertMode_ == kAlwaysConvert) return false;
  // Both modes answer alike here, since the extension is all that is passed in and says nothing
  // about a bit rate.
  if (convertMode_ == kConvertUnsupported || convertMode_ == kConvertUnsupportedAndHigh) {
    if (GetSelected() == nullptr) return false;
    // Exactly the encoder's own extension: a name in other letters is converted, so
    // that the file ends up with the extension the encoder writes.
    const OVString output = GetSelectedExtension();
    // The check for an empty extension keeps a file without one from matching an encoder that
    // names none.
    return !output.IsEmpty() && extension == output;
  }
  return true;
}

bool CEncoderList::EnsureUsableEncoder(bool fallBack) {
  CEncoderPlugin* selected = GetSelected();
  if (selected != nullptr && selected->IsAvailable()) return true;
  if (!fallBack) return false;
  // The fallback counts only when it can run.
  for (int i = 0; i < encoders_.GetCount(); ++i) {
    if (encoders_[i]->GetName() == kFallbackEncoderName && encoders_[i]->IsAvailable()) {
      selected_ = i;
      return true;
    }
  }
  // The choice is unchanged here, so the caller still sees the encoder that could not run.
  return false;
}

void CEncoderList::ConfigureSelected() {
  CEncoderPlugin* selected = GetSelected();
  if (selected == nullptr) return;
  if (selected->IsConfigurable()) {
    selected->Configure();
    // Posting returns at once and the owner handles the message in its own loop. IsWindow skips an
    // owner whose window is already gone.
    if (owner_ != nullptr && IsWindow(owner_)) PostMessageW(owner_, kEncoderConfiguredMessage, kEncoderConfiguredCode, 0);
    return;
  }
  ShowMessageBox(GetLocalizedString(L"The current encoder is not configurable."), GetLocalizedString(L"Information"));
}

CEncoderPlugin* CEncoderList::FindByName(const OVString& name) const {
  for (int i = 0; i < encoders_.GetCount(); ++i) {
    if (encoders_[i]->GetName() == name) return encoders_[i];
  }
  return nullptr;
}

void FillConvertModeNames(OVStringArray& names, bool withHighBitrates) {
  // Leaving out the last text keeps the others at positions equal to their modes, provided that
  // names was empty before.
  const int count = withHighBitrates ? 4 : 3;
  for (int i = 0; i < count; ++i) names.Add(GetLocalizedString(kConvertModeTexts[i]));
}
