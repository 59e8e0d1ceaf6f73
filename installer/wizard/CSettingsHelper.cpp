/*
 * Reads and writes application properties by number, using one table that gives each number its
 * stored name, an optional key for a configurable default and a built-in value. A read works out
 * the default first, with the service's value ahead of the built-in one, and passes it to the
 * settings node, where a stored value wins. A number outside the table has an empty name, which
 * makes reads return the bare default and writes return false. Shell integration also touches the
 * system: its built-in default is read from the registry, and setting it as an integer can run
 * Kitloader.
 */
#include "installer/wizard/CSettingsHelper.h"

#include <windows.h>

#include "installer/options/CSetupProduct.h"
#include "installer/options/CSetupRegistry.h"
#include "system/diagnostics/OVTraceScope.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/programs/OVRunProgram.h"
#include "system/registry/OVRegKey.h"
#include "system/settings/OVSettings.h"

namespace {

// Built-in defaults that are not constants.
enum class Special { kNone, kMusicFolder, kShellExtension, kStartVolume };

// One row of the table. A row does not say whether its property is a number or a text; the caller
// decides by choosing GetInt or GetString, and each uses its own built-in column. Property 21,
// "Tagging - Use Sidecar", therefore defaults to 0 as a number and to "Video" as a text.
struct Property {
  const wchar_t* name;
  const wchar_t* defaultKey;  // null: no configurable default
  int builtInInt;
  const wchar_t* builtInText;
  // Replaces one built-in column only: kShellExtension the number, kMusicFolder and kStartVolume
  // the text. The other column still applies as written.
  Special special;
};

constexpr Special kNo = Special::kNone;

// Indexed by property number.
const Property kProperties[] = {
    {L"General - Music Location", L"MEDIALOCATION", 0, L"", Special::kMusicFolder},
    {L"General - Make Default Music Player", L"MAKEDEFAULTPLAYER", 1, L"", kNo},
    {L"General - Minimize To System Tray", L"MINIMIZETOSYSTRAY", 0, L"", kNo},
    {L"Lumette - Always On Top", L"LUMETTE_ALWAYSONTOP", 0, L"", kNo},
    {L"General - Inactive Mini View Transparent", L"LUMETTE_INACTIVETRANSPARENT", 1, L"", kNo},
    {L"General - Enable Shell Integration", L"ENABLESHELLINTEGRATION", 0, L"", Special::kShellExtension},
    {L"General - Online Metadata Automatic Disc Lookup and Submit", nullptr, 1, L"", kNo},
    {L"General - Online Metadata Automatic Cover Art Submit", nullptr, 1, L"", kNo},
    {L"General - Online Metadata Automatic Ratings Submit", nullptr, 0, L"", kNo},
    {L"Startup - Mode", L"START_MODE", 0, L"", kNo},
    {L"Startup - Page", L"START_LOCATION", 0, L"", kNo},
    {L"Startup - Show Splash Screen", L"START_SHOWSPLASHSCREEN", 1, L"", kNo},
    {L"Startup - Show Tree", nullptr, 1, L"", kNo},
    {L"Startup - Show Action Window", nullptr, 1, L"", kNo},
    {L"Startup - Start Playback", L"START_PLAYBACKCURRENT", 0, L"", kNo},
    {L"Startup - Optimize Volume", L"START_OPTIMIZEVOLUME", 1, L"", kNo},
    {L"Startup - Set Volume", L"START_SETVOLUME", 0, L"", Special::kStartVolume},
    {L"Library Server Conversion - Encoder", L"LIBCONVERSION_ENCODER", 3, L"", kNo},
    {L"Library Server Conversion - Quality", L"LIBCONVERSION_ENCODERQUALITY", 0, L"", kNo},
    {L"General - Automatically Import Files", L"AUTOIMPORT_FILES", 0, L"", kNo},
    {L"Tagging - Update Tags", L"UPDATETAGS", 1, L"", kNo},
    {L"Tagging - Use Sidecar", nullptr, 0, L"Video", kNo},
    {L"General - Windows Startup Run Mode", L"WINDOWS_STARTUP_RUN_MODE", 0, L"", kNo},
    {L"General - Jump On Play Mode Audio", nullptr, 0, L"", kNo},
    {L"General - Jump On Play Mode Video", L"JUMP_ON_PLAY_MODE_VIDEO", 3, L"", kNo},
    {L"General - Force Windowed Playback From External", nullptr, 1, L"", kNo},
    {L"General - List Double Click Mode", L"DOUBLECLICKMOD", 1, L"", kNo},
    {L"General - Play Button Mode", L"PLAYBUTTONMODE", 0, L"", kNo},
    {L"General - Previous Button Mode", L"PREVIOUSBUTTONMODE", 1, L"", kNo},
    {L"General - Show Stop Button", L"SHOWSTOPBUTTON", 1, L"", kNo},
    {L"General - Start Playback On Add", L"STARTPLAYBACKONADD", 1, L"", kNo},
    {L"General - Clear Recently Imported On Exit", L"CLEARRECENTLYIMPORTEDONEXIT", 0, L"", kNo},
    {L"General - Clear Playing Now On Exit", L"CLEARPLAYINGNOWONEXIT", 0, L"", kNo},
    {L"General - Bookmark Mode", nullptr, 0, L"", kNo},
    {L"General - Hot Key Mode", L"HOTKEY_MODE", 0, L"", kNo},
    {L"View - Show List Grid Lines", L"LIST_SHOWGRIDLINES", 1, L"", kNo},
    {L"View - List Tool Tips", L"LIST_SHOWTOOLTIPS", 1, L"", kNo},
    {L"View - List Check For Missing Files", L"LIST_CHECKFORMISSING", 1, L"", kNo},
    {L"View - List Autosize Columns", L"LIST_AUTOSIZECOLUMNS", 0, L"", kNo},
    {L"View - Left Mouse Lasso", L"LIST_LEFTMOUSELASSO", 0, L"", kNo},
    {L"View - Auto Expand Tree", L"AUTOEXPANDTREE", 1, L"", kNo},
    {L"View - Auto Size Tree", L"AUTOSIZETREE", 0, L"", kNo},
    {L"Sorting - Ignore Articles", L"SORTING_IGNOREARTICLES", 0, L"", kNo},
    {L"Sorting - Empty Values Last", L"SORTING_EMPTYVALUESLAST", 1, L"", kNo},
    {L"Sorting - Auto Save List Sorting", L"SORTING_AUTOSAVELISTSORT", 1, L"", kNo},
    {L"View - Auto Size Truncate Long Values", L"AUTOSIZETRUNCATELONG", 1, L"", kNo},
    {L"View - Right Click MRU Count", L"MENUMRUCOUNT_RIGHTCLICK", 1, L"", kNo},
    {L"CD - Use Digital Playback", L"CD_USEDIGITALPLAYBACK", 1, L"", kNo},
    {L"Ripping - Auto Rip Mode", L"RIP_AUTORIPMODE", 1, L"", kNo},
    {L"Ripping - Analyze Audio During Ripping", L"RIP_ANALYZEAUDIO", 1, L"", kNo},
    {L"Ripping - Get Cover Art After Ripping", L"RIP_RETRIEVECOVERART", 1, L"", kNo},
    {L"Ripping - Show Recently Ripped Playlist After Ripping", L"RIP_SHOWRECENTLYRIPPEDPLAYLIST", 1, L"", kNo},
    {L"Ripping - Eject After Ripping", L"RIP_EJECT", 1, L"", kNo},
    {L"Ripping - Play Sound After Ripping", L"RIP_PLAYSOUNDWHENCOMPLETE", 0, L"", kNo},
    {L"Ripping - Complete Sound File", L"RIP_SOUNDFILE", 0, L"chord.wav", kNo},
    {L"Burning - Complete Sound File", L"BURN_SOUNDFILE", 0, L"chord.wav", kNo},
    {L"Burning - Play Sound After Burn", L"BURN_PLAYSOUND_AFTER_BURN", 0, L"", kNo},
    {L"Burning - ISO Version", L"BURN_ISO_VERSION", 1, L"", kNo},
    {L"Burning - Use Playback Settings", L"BURN_USE_PLAYBACK_SETTINGS", 0, L"", kNo},
    {L"Burning - Writer Name", L"BURN_WRITER_NAME", 0, L"", kNo},
    {L"Burning - Eject After Burn", L"BURN_EJECT", 1, L"", kNo},
    {L"Burning - Test Mode", L"BURN_TEST_MODE", 0, L"", kNo},
    {L"Burning - Write CD Text", L"BURN_WRITE_CD_TEXT", 1, L"", kNo},
    {L"Burning - Close Disc", L"BURN_CLOSE_DISK", 0, L"", kNo},
    {L"Burning - Data File System", L"BURN_DATA_FILE_SYSTEM", 0, L"", kNo},
    {L"File Associations - Play Audio CDs", L"ASSOC_AUDIO_CD", 1, L"", kNo},
    {L"Library Server Conversion - Convert audio files", L"LIBCONVERSION_ENABLE", 0, L"", kNo},
    // Whether the notices of the disc-lookup service are shown.
    {L"Ripping - Show Disc Lookup Multiple Matches", nullptr, 1, L"", kNo},
    {L"Ripping - Show Disc Lookup Submit Notice", nullptr, 1, L"", kNo},
    {L"Ripping - Show Disc Lookup Failure Notice", nullptr, 1, L"", kNo},
    {L"Ripping - Overwrite Existing", nullptr, 0, L"", kNo},
    {L"Ripping - Cue File Support", nullptr, 0, L"", kNo},
    {L"Ripping - Cue File Template", nullptr, 0, L"", kNo},
    {L"Ripping - Auto Create Secure Mode Log File", nullptr, 0, L"", kNo},
    {L"Ripping - Max Ripping Processes", nullptr, 1, L"", kNo},
    {L"Ripping - Max Encoding Processes", nullptr, 3, L"", kNo},
    {L"Ripping - Max Combined Processes", nullptr, 4, L"", kNo},
    {L"Ripping - Encode and Rip Concurrently", nullptr, 1, L"", kNo},
};
constexpr int kPropertyCount = static_cast<int>(sizeof(kProperties) / sizeof(kProperties[0]));
// The row's position is the property's number, so a row put in or taken out in the middle
// renumbers all that follow. The check catches a changed count but not a changed order; new rows
// belong at the end, with the count raised here.
static_assert(kPropertyCount == 78, "properties are numbered 0 to 77");

// Numbers 0 to 77 give a row of the static table, which stays valid for the whole run; -1 or 78
// gives null, and each caller has to test for it.
const Property* FindProperty(int number) {
  return number >= 0 && number < kPropertyCount ? &kProperties[number] : nullptr;
}

// What Kitloader is given to (un)register the shell extension.
constexpr const wchar_t* kShellExtensionName = L"Shell Extensions";

}  // namespace

namespace ovsetup {

// Judges by whether the product's context menu handler key can be opened. The access asked for
// includes setting values and creating subkeys, so a key the process may only read counts as not
// registered.
bool IsShellExtensionRegistered() {
  const OVString productName = GetProductName();
  // Without a name the path would end at the parent key of all handlers, and its presence would
  // say nothing about this product.
  if (productName.IsEmpty()) return false;
  OVRegKey handler;
  return handler.Open(ClassesRoot(), OVString(L"*\\shellex\\ContextMenuHandlers\\") + productName,
                      KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE) == ERROR_SUCCESS;
}

}  // namespace ovsetup

// A node passed in is borrowed and must outlive the helper. With null the helper opens the
// "Properties" node and owns it; node_ points to the node in use either way.
CSettingsHelper::CSettingsHelper(OVSettings* node) : node_(node) {
  if (node_ == nullptr) {
    ownedNode_ = std::make_unique<OVSettings>(L"Properties", 0);
    node_ = ownedNode_.get();
  }
}

CSettingsHelper::~CSettingsHelper() = default;

// The default serves twice: as the answer for an unknown number, where it is empty, and as the
// node's fallback when nothing is stored. Property 54, "Ripping - Complete Sound File", gives the
// stored text, else the service's RIP_SOUNDFILE, else "chord.wav".
OVString CSettingsHelper::GetString(int number, int index, const OVString& keyText) {
  const OVString defaultValue = GetDefaultString(number);
  const OVString name = GetPropertyName(number);
  if (name.IsEmpty()) return defaultValue;
  OVString value;
  node_->GetString(value, name, defaultValue, index, keyText);
  return value;
}

int CSettingsHelper::GetInt(int number, int index) {
  // Worked out on every call, even when a value is stored, so reading the shell integration
  // property also looks into the registry.
  const int defaultValue = GetDefaultInt(number);
  const OVString name = GetPropertyName(number);
  if (name.IsEmpty()) return defaultValue;
  return node_->GetInt(name, defaultValue, index);
}

// The result tells only whether the value was stored. A failed Kitloader run is logged, and the
// value is stored all the same.
bool CSettingsHelper::Set(int number, int value, int index) {
  const OVString name = GetPropertyName(number);
  if (name.IsEmpty()) return false;
  OVTraceScope scope(1, L"CSettingsHelper::Set");
  if (number == kShellIntegration) {
    scope.Log("SETTINGS_ENABLESHELLINTEGRATION (%i)", value);
    // The registry, not the stored value, tells the present state, as the two can differ.
    const int current = ovsetup::IsShellExtensionRegistered() ? 1 : 0;
    scope.Log("bShellIntegration == %i", current);
    // Both sides are brought to 0 or 1 before comparing. With the extension registered, a value of
    // 2 becomes 1 and Kitloader is not run; a value of 0 differs from 1 and unregisters it. The
    // value stored below stays as given.
    if ((value != 0 ? 1 : 0) != current) {
      const bool registered = RegisterDllWithKitloader(OVString(kShellExtensionName), value != 0);
      scope.Log("RunKitloader == %i", registered ? 1 : 0);
    }
  }
  return node_->SetInt(name, value, index);
}

// Stores the text and nothing more: unlike Set, it does not register or unregister the shell
// extension.
bool CSettingsHelper::SetString(int number, const OVString& value, int index, const OVString& keyText) {
  const OVString name = GetPropertyName(number);
  if (name.IsEmpty()) return false;
  return node_->SetString(name, value, index, keyText);
}

// For shell integration the built-in default follows the actual registration, so a setting never
// stored reads as 1 where the extension is already registered. A configured ENABLESHELLINTEGRATION
// still goes ahead of it. An unknown number ends as 0.
int CSettingsHelper::GetDefaultInt(int number) {
  const Property* property = FindProperty(number);
  int builtIn = 0;
  if (property != nullptr) {
    builtIn = property->special == Special::kShellExtension ? (ovsetup::IsShellExtensionRegistered() ? 1 : 0)
                                                            : property->builtInInt;
  }
  return GetDefaultSettingInt(number, builtIn);
}

OVString CSettingsHelper::GetDefaultString(int number) {
  const Property* property = FindProperty(number);
  OVString builtIn;
  if (property != nullptr) {
    switch (property->special) {
      case Special::kMusicFolder:
        builtIn = GetMyMusicFolder();
        break;
      case Special::kStartVolume:
        // Two fields: the volume mode and the level, "(1:0)(2:80)".
        builtIn.SerializeInt(0);
        // The fields are numbered in the order they are added, so the level must come second.
        builtIn.SerializeInt(80);
        break;
      // Shell integration lands here too, since its special default exists only as a number.
      default:
        builtIn = property->builtInText;
        break;
    }
  }
  return GetDefaultSettingString(number, builtIn);
}

// No row has an empty name, so the callers can take an empty result as the sign of an unknown
// number.
OVString CSettingsHelper::GetPropertyName(int number) {
  const Property* property = FindProperty(number);
  return property != nullptr ? OVString(property->name) : OVString();
}

// Empty both for an unknown number and for a row without a configurable default; the callers treat
// the two alike.
OVString CSettingsHelper::GetDefaultSettingKey(int number) {
  const Property* property = FindProperty(number);
  return property != nullptr && property->defaultKey != nullptr ? OVString(property->defaultKey) : OVString();
}

OVString CSettingsHelper::GetDefaultSettingString(int number, const OVString& defaultValue) {
  const OVString key = GetDefaultSettingKey(number);
  if (key.IsEmpty()) return defaultValue;
  return ovsetup::GetServiceValue(OVString(L"/*/DefaultSettings/") + key, defaultValue);
}

int CSettingsHelper::GetDefaultSettingInt(int number, int defaultValue) {
  const OVString key = GetDefaultSettingKey(number);
  if (key.IsEmpty()) return defaultValue;
  return ovsetup::GetServiceInt(OVString(L"/*/DefaultSettings/") + key, defaultValue);
}

// Builds a helper for this one read, so a null node means that "Properties" is opened again on
// each call. For several reads in a row, pass a node or keep a CSettingsHelper.
int GetSettingInt(int number, OVSettings* node) {
  CSettingsHelper helper(node);
  return helper.GetInt(number, 0);
}
