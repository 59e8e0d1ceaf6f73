#pragma once
// CSettingsHelper: the product's user settings ("Properties") by number. Each number
// has the value name it is stored under, the key of a configurable default in the
// settings service's "/*/DefaultSettings/" section (some have none) and a built-in
// default. A read gives the stored value, else the configured default, else the
// built-in one, so that configured defaults apply to every property the user has not
// changed without being copied anywhere. Writing number 5 (shell integration) also
// registers or unregisters the shell extension through Kitloader so that the stored
// value and the system agree.
//
// Numbers 0 to 77 are known; any other number has no name, no key and the defaults 0
// and "", and reads never touch the node for it.
//
// Threading: the thread that made the object; the node is not shared.

#include <memory>

#include "core/OVString.h"

class OVSettings;

class CSettingsHelper {
 public:
  // The property number of the shell integration.
  static constexpr int kShellIntegration = 5;

  // Uses node (not owned); without one opens "Properties" itself and owns it.
  explicit CSettingsHelper(OVSettings* node = nullptr);
  virtual ~CSettingsHelper();
  CSettingsHelper(const CSettingsHelper&) = delete;
  CSettingsHelper& operator=(const CSettingsHelper&) = delete;

  // The stored text, else the default of GetDefaultString. index and keyText go to
  // OVSettings::GetString.
  virtual OVString GetString(int number, int index = 0, const OVString& keyText = OVString());
  virtual int GetInt(int number, int index = 0);
  // Stores value; for number 5 first brings the shell extension's registration in line
  // (Kitloader is started only when the value differs from the system's state). The
  // value is stored whether or not the registration worked. False for numbers without
  // a name, else the result of the write.
  virtual bool Set(int number, int value, int index = 0);
  virtual bool SetString(int number, const OVString& value, int index = 0, const OVString& keyText = OVString());

  // The configured default (when the number has a key and one is configured), else the
  // built-in one.
  virtual int GetDefaultInt(int number);
  virtual OVString GetDefaultString(int number);
  // "" for numbers outside the table.
  virtual OVString GetPropertyName(int number);
  // "" when the number has no configurable default.
  virtual OVString GetDefaultSettingKey(int number);
  virtual OVString GetDefaultSettingString(int number, const OVString& defaultValue);
  virtual int GetDefaultSettingInt(int number, int defaultValue);

 private:
  std::unique_ptr<OVSettings> ownedNode_;
  OVSettings* node_ = nullptr;
};

// The stored value of a property number through a helper on node (null: "Properties").
int GetSettingInt(int number, OVSettings* node = nullptr);

namespace ovsetup {

// True when the product's shell extension is registered: its context-menu handler key
// below the classes root (installer/options/CSetupRegistry.h) "*\shellex\ContextMenuHandlers\" (named after the
// product) opens for reading, making sub-keys and setting values.
bool IsShellExtensionRegistered();

}  // namespace ovsetup
