/*
 * Recognises a plug-in file by trying it as each supported type in turn, then writes settings
 * nodes under Plugins so that it is listed with its path, description and interface version. The
 * Register methods share two pieces of state: the plug-in name, and a list of records, one added
 * for each node opened. RegisterPluginLibrary runs the attempts in order and then calls Finish,
 * which turns the records into an uninstall entry stored under the name and posts a change message
 * to a player window if one is found.
 */
#include "installer/packages/CPluginRegistrar.h"

#include <windows.h>

#include <cstring>

#include "core/OVStringSink.h"
#include "installer/packages/CVstHost.h"
#include "interfaces/OVInputPlugin.h"
#include "interfaces/OVVstEffect.h"
#include "media/plugins/OVPluginLibrary.h"
#include "system/dialogs/OVMessageBox.h"
#include "system/info/OVSystemInfo.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleLoader.h"
#include "system/settings/OVSettings.h"

namespace {

// Info codes of an input source.
constexpr int kInfoDescription = 2;
constexpr int kInfoExtensions = 4;

// GetInfo writes into text through the sink, and a result other than 0 counts as failure. The
// fallback then replaces whatever the sink may have received.
OVString InfoText(OVInputSource* source, int code, const wchar_t* fallback) {
  OVString text;
  OVStringSink sink(&text);
  if (source->GetInfo(code, &sink) != 0) return OVString(fallback);
  return text;
}

// An ANSI text of a plug-in, read no further than limit characters.
OVString PluginText(const char* text, size_t limit = 1024) {
  OVString result;
  if (text == nullptr) return result;
  // The length is counted by hand because the text might have no terminator within the limit; a
  // longer text is cut at limit characters. A null pointer gives an empty string.
  size_t length = 0;
  while (length < limit && text[length] != '\0') ++length;
  result.FromAnsi(text, static_cast<int>(length));
  return result;
}

// The quiet flag suppresses only the message box; callers return the same result either way.
void Inform(bool quiet, const OVString& text) {
  if (!quiet) ShowMessageBox(text, GetLocalizedString(L"Information"));
}

// A name a plug-in gives itself becomes one settings node: no separators.
bool IsNodeName(const OVString& name) {
  // A backslash or slash would split the name into deeper nodes, so "mp3" passes while "a/b" is
  // refused, as is an empty name.
  return !name.IsEmpty() && name.Find(L"\\") < 0 && name.Find(L"/") < 0;
}

}  // namespace

// With no array passed in, records go to the registrar's own list. A passed array is used by
// pointer, not copied, so it must outlive this object, and entries it already holds also reach the
// uninstall node in Finish.
CPluginRegistrar::CPluginRegistrar(const OVString& name, OVStringArray* records)
    : name_(name), records_(records != nullptr ? records : &ownRecords_) {}

void CPluginRegistrar::AddNodeRecord(OVSettings& node) {
  records_->Add(L"K" + node.GetPath());
}

// Shared by the native and Winamp input paths. One call can cover several extensions: "mp3;mp2"
// gives two nodes with the same descriptions and path. An extension that can't be a node name is
// skipped without failing the call, so the result is true in every case.
bool CPluginRegistrar::RegisterInputPluginExtension(const OVString& extensions, const OVString& pluginDescription,
                                                    const OVString& fileDescription, const OVString& path,
                                                    int version) {
  OVStringArray list;
  list.Split(extensions, L";", false, true);
  for (int i = 0; i < list.GetCount(); ++i) {
    const OVString extension = list.Get(i);
    if (!IsNodeName(extension)) continue;
    OVSettings node(OVString(L"Plugins\\Input\\") + extension, 1);
    AddNodeRecord(node);
    node.SetString(L"Path", path);
    node.SetString(L"Plugin Description", pluginDescription);
    node.SetString(L"File Description", fileDescription);
    node.SetString(L"Name", name_);
    node.SetInt(L"IVersion", version);
  }
  return true;
}

bool CPluginRegistrar::RegisterInputPlugin(const OVString& path, bool quiet) {
  OVPluginLibrary library;
  if (!library.LoadPath(path) || library.GetInputPluginKind() != kOVNativeInputPlugin) return false;
  OVInputSource* source = library.CreateInputSource();
  if (source == nullptr) return false;
  // The source exists from here on, so every path below runs through to the Destroy call instead
  // of returning early.
  const OVString description = InfoText(source, kInfoDescription, L"Unknown Input Plugin");
  // A name supplied by the caller wins; the plug-in's own description only fills an empty one.
  if (name_.IsEmpty()) name_ = description;
  const int version = OVString::ParseInt(InfoText(source, kOVInputInfoInterfaceVersion, L""));
  int registered = 0;
  if (version == kOVInputPluginInterfaceVersion) {
    OVStringArray parts;
    parts.Split(InfoText(source, kInfoExtensions, L""), L";", false, true);
    // Parts alternate between an extension and its description. Three parts "mp3", "MPEG audio",
    // "ogg" register mp3 with its description and ogg with an empty one, since the last index has
    // no partner.
    for (int i = 0; i < parts.GetCount(); i += 2) {
      const OVString fileDescription = i + 1 < parts.GetCount() ? parts.Get(i + 1) : OVString();
      if (parts.Get(i).IsEmpty()) continue;
      RegisterInputPluginExtension(parts.Get(i), description, fileDescription, path, kOVInputPluginInterfaceVersion);
      ++registered;
    }
  } else {
    Inform(quiet, OVString(GetLocalizedString(L"The input plugin '%s' is not the correct version.\r\n\r\nPlugin "
                                              L"version: %d\r\nRequired version: %d"),
                           name_, version, kOVInputPluginInterfaceVersion));
  }
  source->Destroy(1);
  return registered > 0;
}

// Unlike the other types, a VST effect replaces any name given earlier with its own, so Finish
// files the uninstall entry under the effect name. The name is read before Close, while the effect
// is still loaded.
bool CPluginRegistrar::RegisterVstEffect(const OVString& path) {
  CVstHost host;
  if (!host.Load(path, true)) return false;
  const OVString effectName = host.GetName();
  host.Close();
  if (!IsNodeName(effectName)) return false;
  name_ = effectName;
  OVSettings node(OVString(L"Plugins\\DSP\\") + effectName, 1);
  AddNodeRecord(node);
  node.SetString(L"Path", path);
  node.SetString(L"Description", OVString(L"%s (VST Plugin)", effectName));
  node.SetInt(L"IVersion", 1);
  return true;
}

bool CPluginRegistrar::RegisterWinampInput(const OVString& path) {
  OVPluginLibrary library;
  if (!library.LoadPath(path) || library.GetInputPluginKind() != kOVWinampInputPlugin) return false;
  OVWinampInputModule* module = library.GetWinampModule();
  if (module == nullptr) return false;
  const OVString description = PluginText(module->description);
  if (name_.IsEmpty()) name_ = description;
  // Pairs of texts (extensions, then their description), ended by an empty text.
  const char* list = module->fileExtensions;
  int read = 0;
  while (list != nullptr && list[0] != '\0' && read < ovsetup::kMaxWinampListLength) {
    const size_t extensionsLength = strnlen(list, ovsetup::kMaxWinampListLength - read);
    const char* next = list + extensionsLength + 1;
    const size_t descriptionLength = strnlen(next, ovsetup::kMaxWinampListLength);
    RegisterInputPluginExtension(PluginText(list), description, PluginText(next), path, kOVInputPluginInterfaceVersion);
    // Advances by both texts and their two terminators. For "mp3;mp2" followed by "MPEG" that is 7
    // + 4 + 2 = 13, the offset where the next pair starts.
    read += static_cast<int>(extensionsLength + descriptionLength + 2);
    // An empty description ends the walk after its extensions were registered, as the bytes beyond
    // it may already lie outside the list.
    if (next[0] == '\0') break;
    list = next + descriptionLength + 1;
  }
  return true;
}

bool CPluginRegistrar::RegisterWinampDsp(const OVString& path) {
  OVLibrary library;
  if (!library.Load(path)) return false;
  // The export is looked up by name, and its absence is what tells this method that the library is
  // not a Winamp DSP plug-in.
  const auto getHeader = ovsystem::ExportAs<OVWinampDspGetHeaderExport>(library.GetProcAddress("winampDSPGetHeader2"));
  OVWinampDspHeader* header = getHeader != nullptr ? getHeader() : nullptr;
  if (header == nullptr) return false;
  const OVString description = PluginText(header->description);
  if (name_.IsEmpty()) name_ = description;
  if (!IsNodeName(name_)) return false;
  OVSettings node(OVString(L"Plugins\\DSP\\") + name_, 1);
  AddNodeRecord(node);
  node.SetString(L"Path", path);
  node.SetString(L"Description", description);
  node.SetInt(L"IVersion", 1);
  return true;
}

bool CPluginRegistrar::RegisterPluginLibrary(const OVString& path, bool quiet) {
  // Evaluation stops at the first type that accepts the file, so later types are not tried and at
  // most one of them succeeds.
  bool registered = RegisterInputPlugin(path, quiet) || RegisterVstEffect(path) || RegisterWinampInput(path) ||
                    RegisterWinampDsp(path);
  if (!registered) {
    OVLibrary library;
    // The attempts above return false both for a file that can't be loaded and for one of another
    // type, so it is loaded once more to choose the right message.
    if (!library.Load(path)) {
      Inform(quiet, OVString(GetLocalizedString(L"Cannot load plug-in.\r\n\r\n%s"), path));
      return false;
    }
    if (library.GetProcAddress("winampVisGetHeader") == nullptr) {
      Inform(quiet, GetLocalizedString(L"Unsupported plugin type.  The plugin can not be installed."));
      return false;
    }
    Inform(quiet, GetLocalizedString(L"Winamp 2.x visualization plug-ins are not supported."));
  }
  Finish();
  return true;
}

void CPluginRegistrar::Finish() {
  const int count = records_->GetCount();
  if (count > 0 && IsNodeName(name_)) {
    OVSettings node(OVString(L"Plugins\\Uninstall\\") + name_, 1);
    // Records are stored newest first under numbered keys: with A, B, C added in that order, "0"
    // holds C, "1" holds B and "2" holds A.
    for (int i = 0; i < count; ++i) node.SetString(OVString(L"%d", OVFormatArg(i)), records_->Get(count - 1 - i));
  }
  if (HWND player = FindQZFrameWindow(false, true)) {
    // Posting does not wait for the player to handle the message. It is sent after the nodes are
    // written, and even when there were no records.
    PostMessageW(player, ovsetup::kPluginsChangedMessage, ovsetup::kPluginsChangedCode, 0);
  }
}
