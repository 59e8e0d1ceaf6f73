#pragma once
// CEncoderPlugin: one registered encoder plug-in. The registration is the settings node
// "Plugins\Encoders\<name>" (interface version "IVersion" 5) with the library's full path
// ("Path") and the library's encoder number ("Index"); the user's settings for the
// encoder are the value "Settings", or "Settings (<variant>)" for a wrapper with a
// variant ("File Conversion"), which never falls back to the plain value.
//
// The wrapper loads the library, makes the encoder object through CreateEncoder, hands
// it the stored settings (or the override), and reads and writes the encoder's named
// properties (interfaces/OVEncoder.h). Asking a property, configuring or asking whether
// the encoder is available loads it first when no encoder object exists (an implicit
// load, without a listener). The encoder object is always destroyed before its library
// is freed.
//
// Threading: one thread at a time, no lock. Separate wrappers of one encoder may exist at
// once, each with its own library reference and encoder object.

#include "core/OVString.h"
#include "interfaces/OVEncoder.h"
#include "media/plugins/OVPluginLibrary.h"
#include "system/settings/OVSettings.h"

// The interface version an encoder registration must carry.
constexpr int kOVEncoderInterfaceVersion = 5;

class CEncoderPlugin {
 public:
  // Reads "Path" and "Index" of the registration; loads nothing.
  CEncoderPlugin(const OVString& name, const OVString& variant);
  virtual ~CEncoderPlugin();
  CEncoderPlugin(const CEncoderPlugin&) = delete;
  CEncoderPlugin& operator=(const CEncoderPlugin&) = delete;

  // Destroys the encoder object, then frees the library.
  void Unload();
  // Makes the encoder object (replacing one that exists only when force is set) and
  // applies the settings; true when an encoder object exists afterwards. Without force
  // on a loaded wrapper: false, and the existing object is kept.
  bool Load(OVEncoderListener* listener, bool force);

  // A copy of the encoder's property text (implicit load); empty without an encoder.
  OVString GetProperty(const OVString& name);
  // Only when an encoder object exists; never loads.
  void SetProperty(const OVString& name, const OVString& value);
  OVString GetSettings() { return GetProperty(L"Settings"); }
  // Handed to the encoder instead of the stored settings from now on: at once when an
  // encoder object exists, else at the next load.
  void SetSettingsOverride(const OVString& text);

  OVString GetExtension() { return GetProperty(L"Extension"); }
  // Yes/no properties travel as decimal text: a word or a missing text is "no".
  bool IsConfigurable() { return GetProperty(L"Configurable").ToInt() != 0; }
  bool AcceptsAnyFormatInput() { return GetProperty(L"Any Format File Input").ToInt() != 0; }
  // Implicit load; false without an encoder.
  bool IsAvailable();
  // Implicit load; shows the encoder's settings dialog and, when the user changed the
  // settings, stores the encoder's new "Settings" under the wrapper's value name.
  void Configure();

  OVString GetName() const { return name_; }
  // The registration node (the caller owns and deletes it), or null when the encoder is
  // not registered with interface version 5.
  OVSettings* OpenSettingsNode() const;

 private:
  // Steps of every load: unload, load the library, create, apply the settings.
  void CreateEncoder(OVEncoderListener* listener);
  void LoadImplicitly();
  void ApplySettings();
  // "Settings" or "Settings (<variant>)".
  OVString GetSettingsValueName() const;
  OVString GetSettingsNodePath() const;

  OVString name_;
  OVString path_;
  int index_ = 0;
  OVString variant_;
  OVString settingsOverride_;
  OVPluginLibrary library_;
  OVEncoder* encoder_ = nullptr;  // owned; destroyed through Destroy(1)
  OVEncoderListener* listener_ = nullptr;
};
