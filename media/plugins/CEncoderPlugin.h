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
// The wrapper also encodes by itself (media/encoding/CEncoderPluginEncode.cpp): an encoder
// that reads WAV files is asked to encode the file; one that takes buffers is fed by a
// thread of this host (CEncoderFeedThread), which reports progress and the end to the
// listener given to Load, on the loading thread; and a caller with PCM of its own feeds
// the encoder through the buffer operations. None of these loads the encoder.
//
// Threading: one thread at a time, no lock. Separate wrappers of one encoder may exist at
// once, each with its own library reference and encoder object.

#include <windows.h>
#include <mmreg.h>

#include "core/OVOwnedPtr.h"
#include "core/OVString.h"
#include "interfaces/OVEncoder.h"
#include "media/plugins/OVPluginLibrary.h"
#include "system/settings/OVSettings.h"

// The interface version an encoder registration must carry.
constexpr int kOVEncoderInterfaceVersion = 5;

class CEncoderFeedThread;

class CEncoderPlugin {
 public:
  // Reads "Path" and "Index" of the registration; loads nothing.
  CEncoderPlugin(const OVString& name, const OVString& variant);
  virtual ~CEncoderPlugin();
  CEncoderPlugin(const CEncoderPlugin&) = delete;
  CEncoderPlugin& operator=(const CEncoderPlugin&) = delete;

  // Stops a feeding thread, destroys the encoder object, then frees the library.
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
  // The encoder object (null before a load); it stays the wrapper's.
  OVEncoder* GetEncoder() const { return encoder_; }

  // ---- Encoding by this host (media/encoding/CEncoderPluginEncode.cpp) ----
  // Sets "Add Output Extension", then "Source Filename" and "Destination Filename". Unless
  // keepDestination, the destination is the encoder's form of it made unique ("(n)"),
  // less its extension when addExtension. False without an encoder object.
  bool PrepareFiles(const OVString& source, OVString destination, bool keepDestination, bool addExtension);
  // Encodes source into destination: in one call of the encoder for "WAV File Input",
  // else through a feeding thread for "Buffer Input" (replacing a feeder that exists).
  // 0 when the encoding ran or the thread started, -1 otherwise.
  int EncodeFile(const OVString& source, const OVString& destination, bool keepDestination);
  // PCM of format (null: 16-bit stereo at 44100 Hz), totalBytes in all, will follow:
  // 0 accepted, -1 refused, 8 without an encoder object.
  int BeginBufferInput(const OVString& destination, bool keepDestination, const WAVEFORMATEX* format,
                       int totalBytes, bool addExtension);
  // 0 accepted, -1 refused, 8 without an encoder object or data.
  int WriteBuffer(const void* pcm, int bytes);
  // The encoder's answer; false without an encoder object.
  bool EndBufferInput();
  // Ends a feeding thread (waiting for it), else asks the encoder to cancel.
  void Cancel();
  // The feeding thread of the last EncodeFile, while it exists.
  CEncoderFeedThread* GetFeeder() const { return feeder_.Get(); }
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
  // Destroyed before the encoder object it feeds.
  OVOwnedPtr<CEncoderFeedThread> feeder_;
  OVEncoderListener* listener_ = nullptr;
};
