// One registered encoder plug-in: registration, loading, settings and properties.

#include "media/plugins/CEncoderPlugin.h"

#include <memory>

#include "media/encoding/CEncoderFeedThread.h"
#include "system/filetypes/OVPluginRegistry.h"
#include "system/modules/OVModuleLoader.h"

// Ties one registration node to at most one live encoder object. The constructor copies path and
// index out of the node; without a node they keep their defaults, and later loads end without an
// encoder. Load and the implicit loads behind GetProperty, IsAvailable and Configure meet in
// CreateEncoder, which builds the object and hands it the settings. The methods share encoder_,
// where null means not loaded.
CEncoderPlugin::CEncoderPlugin(const OVString& name, const OVString& variant)
    : name_(name), variant_(variant) {
  std::unique_ptr<OVSettings> node(OpenSettingsNode());
  if (node == nullptr) return;
  node->GetString(path_, L"Path");
  index_ = node->GetInt(L"Index", 0);
}

CEncoderPlugin::~CEncoderPlugin() { Unload(); }

OVSettings* CEncoderPlugin::OpenSettingsNode() const {
  return OpenPluginSettings(L"Encoders", name_, kOVEncoderInterfaceVersion,
                            kOVEncoderInterfaceVersion);
}

void CEncoderPlugin::Unload() {
  // A feeding thread may be inside the encoder: it ends first.
  feeder_.Reset();
  // The member is cleared before Destroy runs, so it never points at an object that is going away.
  // Free comes last because the object's code lives in the library.
  OVEncoder* encoder = encoder_;
  encoder_ = nullptr;
  if (encoder != nullptr) encoder->Destroy(1);
  library_.Free();
}

bool CEncoderPlugin::Load(OVEncoderListener* listener, bool force) {
  if (!force && encoder_ != nullptr) return false;
  CreateEncoder(listener);
  return encoder_ != nullptr;
}

void CEncoderPlugin::CreateEncoder(OVEncoderListener* listener) {
  // Runs before the new library is tried, so a forced load that fails leaves no encoder, not the
  // old one.
  Unload();
  listener_ = listener;
  if (!library_.LoadPath(path_)) return;
  auto create = ovsystem::ExportAs<OVCreateEncoderExport>(library_.GetProcAddressW(L"CreateEncoder"));
  if (create != nullptr) encoder_ = create(index_, listener);
  if (encoder_ != nullptr) ApplySettings();
}

void CEncoderPlugin::LoadImplicitly() {
  // After a failed load encoder_ is still null, so the next question tries the whole load again.
  if (encoder_ == nullptr) CreateEncoder(nullptr);
}

OVString CEncoderPlugin::GetSettingsValueName() const {
  if (variant_.IsEmpty()) return OVString(L"Settings");
  return OVString(L"Settings (") + variant_ + L")";
}

OVString CEncoderPlugin::GetSettingsNodePath() const {
  return OVString(L"Plugins\\Encoders\\") + name_;
}

void CEncoderPlugin::ApplySettings() {
  // An empty override counts as none: the stored value is read instead.
  OVString text = settingsOverride_;
  if (text.IsEmpty()) OVSettings(GetSettingsNodePath(), 0).GetString(text, GetSettingsValueName());
  // Also an empty text: the encoder then starts from its own defaults.
  encoder_->SetProperty(L"Settings", text);
}

OVString CEncoderPlugin::GetProperty(const OVString& name) {
  LoadImplicitly();
  if (encoder_ == nullptr) return OVString();
  return OVString(encoder_->GetProperty(name, 1));
}

void CEncoderPlugin::SetProperty(const OVString& name, const OVString& value) {
  if (encoder_ != nullptr) encoder_->SetProperty(name, value);
}

void CEncoderPlugin::SetSettingsOverride(const OVString& text) {
  settingsOverride_ = text;
  if (encoder_ != nullptr) encoder_->SetProperty(L"Settings", text);
}

bool CEncoderPlugin::IsAvailable() {
  LoadImplicitly();
  return encoder_ != nullptr && encoder_->IsAvailable();
}

void CEncoderPlugin::Configure() {
  LoadImplicitly();
  if (encoder_ == nullptr || !encoder_->ShowConfiguration()) return;
  const OVString text(encoder_->GetProperty(L"Settings", 1));
  OVSettings(GetSettingsNodePath(), 0).SetString(GetSettingsValueName(), text);
}
