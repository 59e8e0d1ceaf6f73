/*
 * Lets the program reach the tools, image and player modules through free functions that tolerate
 * a missing module. Each function gets its interface from a small helper, and the choice of helper
 * fixes the loading policy: ToolsFor loads on request, LoadedTools and LoadedImage go through the
 * loader on each call, PlayerInterface does so only while its field is null, and PresentTools
 * never loads. A null interface or service ends the call early with the fallback value. No state
 * is kept here; the interface pointers live in the object that GetModuleLoader returns.
 */
#include "system/modules/OVBridges.h"

#include "core/OVBStr.h"
#include "core/OVStringSink.h"
#include "system/modules/OVModuleLoader.h"

namespace {

// The tools interface for a getter: with load, a missing module is loaded first.
OVToolsServices* ToolsFor(bool load) {
  OVModuleLoader& loader = GetModuleLoader();
  // The result of the load is not looked at. The field is read again afterwards, so the caller
  // gets whatever the loader holds after the attempt, null included.
  if (load && loader.toolsServices == nullptr) loader.LoadToolsModule(OVString());
  return loader.toolsServices;
}

// The tools interface for an operation that loads the module first; null when the
// load fails.
OVToolsServices* LoadedTools() {
  OVModuleLoader& loader = GetModuleLoader();
  // The loader is asked even when the interface is already there, so it is the loader that decides
  // whether anything has to be done. A failure ends here without reading the field.
  if (!loader.LoadToolsModule(OVString())) return nullptr;
  return loader.toolsServices;
}

// The tools interface only when it is already there.
OVToolsServices* PresentTools() { return GetModuleLoader().toolsServices; }

// Works as LoadedTools does, for the image module. Nothing here remembers a failure, so each later
// call tries the load again.
OVImageServices* LoadedImage() {
  OVModuleLoader& loader = GetModuleLoader();
  if (!loader.LoadImageModule(OVString())) return nullptr;
  return loader.imageServices;
}

// Differs from LoadedTools in that a present interface is returned without asking the loader. When
// the load fails and the field stays null, the null goes to the caller and the next call tries
// again.
OVPlayerServices* PlayerInterface() {
  OVModuleLoader& loader = GetModuleLoader();
  if (loader.playerServices == nullptr) loader.LoadPlayerModule(OVString());
  return loader.playerServices;
}

// A text query of the settings service (asked with flag false) through a local BSTR;
// empty when the tools module or the service is absent.
template <typename Query>
OVString SettingsText(Query query) {
  OVString result;
  OVToolsServices* tools = PresentTools();
  if (tools == nullptr) return result;
  OVSettingsService* settings = tools->GetSettingsService(false);
  if (settings == nullptr) return result;
  OVBStr text;
  query(settings, text.Receive());
  // The query has written its answer into the local BSTR holder, so the text must be taken over
  // into result before the holder goes out of scope.
  result.FromBSTR(text.Get(), false);
  return result;
}

// Translates the caller's string in place. The sink is built on that string and is all the
// translator receives, so it carries both the question and the answer. Without the module or a
// translator the text stays as it was. The tools module is not loaded for this, although a present
// one is asked for its translator with true.
void Translate(OVString& text) {
  OVToolsServices* tools = PresentTools();
  if (tools == nullptr) return;
  OVTranslator* translator = tools->GetTranslator(true);
  if (translator == nullptr) return;
  OVStringSink sink(&text);
  translator->Translate(&sink);
}

}  // namespace

OVTextService* GetTextService(bool load) {
  // The flag works twice: it lets ToolsFor load the module, and it is handed on to the module's
  // own getter. The service getters below do the same, except GetTranslator.
  OVToolsServices* tools = ToolsFor(load);
  return tools != nullptr ? tools->GetTextService(load) : nullptr;
}

OVTranslator* GetTranslator(int flag, bool load) {
  OVToolsServices* tools = ToolsFor(load);
  // Here load governs only the module, while the translator request gets its own flag.
  // GetTranslator(1, false) therefore loads no module but passes true to one that is already
  // present.
  return tools != nullptr ? tools->GetTranslator(flag != 0) : nullptr;
}

OVSkinService* GetSkinService(bool load) {
  OVToolsServices* tools = ToolsFor(load);
  return tools != nullptr ? tools->GetSkinService(load) : nullptr;
}

OVSettingsService* GetSettingsService(bool load) {
  OVToolsServices* tools = ToolsFor(load);
  return tools != nullptr ? tools->GetSettingsService(load) : nullptr;
}

OVLogService* GetLogService(bool load) {
  OVToolsServices* tools = ToolsFor(load);
  return tools != nullptr ? tools->GetLogService(load) : nullptr;
}

OVDialogService* GetDialogService(bool load) {
  OVToolsServices* tools = ToolsFor(load);
  return tools != nullptr ? tools->GetDialogService(load) : nullptr;
}

OVImageListService* GetSkinImageList(bool load) {
  OVToolsServices* tools = ToolsFor(load);
  return tools != nullptr ? tools->GetImageListService(load) : nullptr;
}

OVPluginHost* GetPluginHost(bool load) {
  OVToolsServices* tools = ToolsFor(load);
  return tools != nullptr ? tools->GetPluginHost(load) : nullptr;
}

OVThreadEventDispatcher* GetThreadEventDispatcher(bool load) {
  OVToolsServices* tools = ToolsFor(load);
  return tools != nullptr ? tools->GetThreadEventDispatcher(load) : nullptr;
}

OVLocaleService* GetLocaleService(bool load) {
  OVToolsServices* tools = ToolsFor(load);
  return tools != nullptr ? tools->GetLocaleService(load) : nullptr;
}

OVDriveService* GetDriveService(bool load) {
  OVToolsServices* tools = ToolsFor(load);
  return tools != nullptr ? tools->GetDriveService(load) : nullptr;
}

bool SetToolsStartupMode(int mode) {
  OVToolsServices* tools = LoadedTools();
  // The short circuit keeps the call off a null interface. False can thus mean that the module did
  // not load or that SetStartupMode itself answered false.
  return tools != nullptr && tools->SetStartupMode(mode);
}

OVSettingsNode* OpenPropertyStore(const wchar_t* name, int flags) {
  OVToolsServices* tools = LoadedTools();
  return tools != nullptr ? tools->OpenSettingsNode(name, flags) : nullptr;
}

OVSettingsNode* OpenRegistryPropertyStore(HKEY root, const wchar_t* path) {
  OVToolsServices* tools = LoadedTools();
  return tools != nullptr ? tools->OpenRegistrySettingsNode(root, path) : nullptr;
}

OVDecompressor* CreateDecompressor() {
  OVToolsServices* tools = LoadedTools();
  return tools != nullptr ? tools->CreateDecompressor() : nullptr;
}

OVEditHelper* CreateEditHelper() {
  OVToolsServices* tools = LoadedTools();
  return tools != nullptr ? tools->CreateEditHelper() : nullptr;
}

bool ExportSettingsToFolder(int kind, const wchar_t* folder) {
  OVToolsServices* tools = LoadedTools();
  return tools != nullptr && tools->ExportSettingsToFolder(kind, folder);
}

bool ExportSettingsToFile(int kind, const wchar_t* file, const wchar_t* nodePath,
                          const wchar_t* const* names, int count) {
  OVToolsServices* tools = LoadedTools();
  return tools != nullptr && tools->ExportSettingsToFile(kind, file, nodePath, names, count);
}

OVString GetLocalizedString(const wchar_t* text) {
  // A null text becomes an empty string here, so null and empty input both skip the translator and
  // come back empty.
  OVString result(text);
  if (!result.IsEmpty()) Translate(result);
  return result;
}

void LocalizeStringInPlace(OVString& text) {
  if (!text.IsEmpty()) Translate(text);
}

// Repeats the lookup of Translate because the id goes to a different translator call. A change to
// how the translator is found has to be made in both places.
void LocalizeStringInContext(OVString& text, int contextId) {
  OVToolsServices* tools = PresentTools();
  if (tools == nullptr) return;
  OVTranslator* translator = tools->GetTranslator(true);
  if (translator == nullptr) return;
  OVStringSink sink(&text);
  translator->TranslateWithContext(&sink, contextId);
}

COLORREF GetSkinColor(int index, const wchar_t* section) {
  OVToolsServices* tools = PresentTools();
  if (tools == nullptr) return 0;
  OVSettingsService* settings = tools->GetSettingsService(false);
  // The fallback 0 is also the COLORREF value of black, so a caller cannot tell a missing service
  // from a black entry.
  return settings != nullptr ? settings->GetColor(index, section) : 0;
}

OVString GetProductString(int n) {
  // The lambda supplies only the one service call, with n captured; SettingsText does the lookup,
  // the BSTR handling and the fallback.
  return SettingsText([n](OVSettingsService* settings, BSTR* out) { settings->GetProductString(out, n); });
}

void NotifyToolsInstallPathChanged() {
  OVToolsServices* tools = PresentTools();
  if (tools != nullptr) tools->OnInstallPathChanged();
}

OVPicture* CreateImage() {
  OVImageServices* image = LoadedImage();
  return image != nullptr ? image->CreateImage() : nullptr;
}

OVPicture* LoadImageFile(const wchar_t* path) {
  if (path == nullptr || path[0] == L'\0') return nullptr;
  OVPicture* picture = CreateImage();
  if (picture == nullptr) return nullptr;
  if (!picture->Load(path, 0, 0, 0, -1, 1, 0, 0, 0, 0)) {
    // The picture already exists when Load fails and no caller has seen it yet, so it has to be
    // destroyed here; returning null alone would leak it.
    picture->Destroy(1);
    return nullptr;
  }
  return picture;
}

OVTextMeasurer* GetTextMeasurer() {
  OVImageServices* image = LoadedImage();
  return image != nullptr ? image->GetTextMeasurer() : nullptr;
}

// On success the caller owns the object and ends it with Destroy(1); the same holds for
// CreateFileConverter.
OVFileAnalyzer* CreateFileAnalyzer() {
  OVPlayerServices* player = PlayerInterface();
  return player != nullptr ? player->CreateFileAnalyzer() : nullptr;
}

OVFileConverter* CreateFileConverter() {
  OVPlayerServices* player = PlayerInterface();
  return player != nullptr ? player->CreateConverter() : nullptr;
}

void* GetToolsSlot14Service(bool load) {
  OVToolsServices* tools = ToolsFor(load);
  return tools != nullptr ? tools->Unused14(load) : nullptr;
}

void* GetToolsSlot17Service(bool load) {
  OVToolsServices* tools = ToolsFor(load);
  return tools != nullptr ? tools->Unused17(load) : nullptr;
}

void* CallToolsSlot19() {
  OVToolsServices* tools = LoadedTools();
  return tools != nullptr ? tools->Unused19() : nullptr;
}

void* CallToolsSlot23() {
  OVToolsServices* tools = LoadedTools();
  return tools != nullptr ? tools->Unused23() : nullptr;
}

void* CallToolsSlot25() {
  OVToolsServices* tools = LoadedTools();
  return tools != nullptr ? tools->Unused25() : nullptr;
}

void* CallToolsSlot26() {
  OVToolsServices* tools = LoadedTools();
  return tools != nullptr ? tools->Unused26() : nullptr;
}

void* CallToolsSlot31() {
  OVToolsServices* tools = LoadedTools();
  return tools != nullptr ? tools->Unused31() : nullptr;
}

void* CallToolsSlot32() {
  OVToolsServices* tools = LoadedTools();
  return tools != nullptr ? tools->Unused32() : nullptr;
}

void* CallToolsSlot33() {
  OVToolsServices* tools = LoadedTools();
  return tools != nullptr ? tools->Unused33() : nullptr;
}

OVString GetSettingsSlot5Text(int first, int second) {
  // Both numbers are captured by value and reach the slot after the output pointer, in the
  // caller's order.
  return SettingsText(
      [first, second](OVSettingsService* settings, BSTR* out) { settings->Unused5(out, first, second); });
}

OVString GetSettingsSlot6Text(int first, int second) {
  return SettingsText(
      [first, second](OVSettingsService* settings, BSTR* out) { settings->Unused6(out, first, second); });
}

void* CallImageSlot4() {
  OVImageServices* image = LoadedImage();
  return image != nullptr ? image->Unused4() : nullptr;
}

void* CallImageSlot5() {
  OVImageServices* image = LoadedImage();
  return image != nullptr ? image->Unused5() : nullptr;
}

void* CallImageSlot6() {
  OVImageServices* image = LoadedImage();
  return image != nullptr ? image->Unused6() : nullptr;
}

bool CallImageSlot8(int value) {
  OVImageServices* image = LoadedImage();
  return image != nullptr && image->Unused8(value);
}

int64_t CallImageSlot9(void* out, int value) {
  OVImageServices* image = LoadedImage();
  // The 0 for a missing module comes without touching out, so the caller's buffer then keeps its
  // old content.
  return image != nullptr ? image->Unused9(out, value) : 0;
}

bool CallImageSlot10(int first, int second) {
  OVImageServices* image = LoadedImage();
  return image != nullptr && image->Unused10(first, second);
}

void* CallPlayerSlot3() {
  OVPlayerServices* player = PlayerInterface();
  // Null may come from the slot itself as well as from a missing module. The player forwarders
  // share PlayerInterface, so once the interface is there a series of them makes no further load
  // request.
  return player != nullptr ? player->Unused3() : nullptr;
}

void* CallPlayerSlot4() {
  OVPlayerServices* player = PlayerInterface();
  return player != nullptr ? player->Unused4() : nullptr;
}

void* CallPlayerSlot5() {
  OVPlayerServices* player = PlayerInterface();
  return player != nullptr ? player->Unused5() : nullptr;
}

void* CallPlayerSlot6() {
  OVPlayerServices* player = PlayerInterface();
  return player != nullptr ? player->Unused6() : nullptr;
}

void* CallPlayerSlot7() {
  OVPlayerServices* player = PlayerInterface();
  return player != nullptr ? player->Unused7() : nullptr;
}

void* CallPlayerSlot8() {
  OVPlayerServices* player = PlayerInterface();
  return player != nullptr ? player->Unused8() : nullptr;
}

void* CallPlayerSlot10() {
  OVPlayerServices* player = PlayerInterface();
  return player != nullptr ? player->Unused10() : nullptr;
}

void* CallPlayerSlot12() {
  OVPlayerServices* player = PlayerInterface();
  return player != nullptr ? player->Unused12() : nullptr;
}

void* CallPlayerSlot13() {
  OVPlayerServices* player = PlayerInterface();
  return player != nullptr ? player->Unused13() : nullptr;
}

void* CallPlayerSlot14() {
  OVPlayerServices* player = PlayerInterface();
  return player != nullptr ? player->Unused14() : nullptr;
}
