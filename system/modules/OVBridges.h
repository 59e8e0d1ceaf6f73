#pragma once
// Bridges to the outside modules' services. No code calls a module's interface by
// itself: it goes through one of these functions, which takes the interface the
// module loader keeps, loads the module first where the bridge is meant to, calls one
// operation, and falls back (null, 0, false, an empty or the untranslated text) when
// the module is absent, so that the program keeps running.
//
// Threading: called from the UI thread and from workers alike. The interface fields
// are read without the loader's lock (modules are unloaded only at exit); loading
// goes through the lock.

#include <windows.h>

#include <cstdint>

#include "core/OVString.h"
#include "interfaces/OVDecompressor.h"
#include "interfaces/OVImageServices.h"
#include "interfaces/OVPlayerServices.h"
#include "interfaces/OVToolsServices.h"

// ---- Tools-module service getters: with load, a missing module is loaded first ----
OVTextService* GetTextService(bool load);
OVTranslator* GetTranslator(int flag, bool load);
OVSkinService* GetSkinService(bool load);
OVSettingsService* GetSettingsService(bool load);
OVLogService* GetLogService(bool load);
OVDialogService* GetDialogService(bool load);
OVImageListService* GetSkinImageList(bool load);
OVPluginHost* GetPluginHost(bool load);
OVThreadEventDispatcher* GetThreadEventDispatcher(bool load);
OVLocaleService* GetLocaleService(bool load);
OVDriveService* GetDriveService(bool load);

// ---- Tools-module operations that load the module first ----
bool SetToolsStartupMode(int mode);
OVSettingsNode* OpenPropertyStore(const wchar_t* name, int flags);
OVSettingsNode* OpenRegistryPropertyStore(HKEY root, const wchar_t* path);
OVDecompressor* CreateDecompressor();
OVEditHelper* CreateEditHelper();
bool ExportSettingsToFolder(int kind, const wchar_t* folder);
bool ExportSettingsToFile(int kind, const wchar_t* file, const wchar_t* nodePath,
                          const wchar_t* const* names, int count);

// ---- Tools-module bridges that never load the module ----
// A copy of text, translated when it is not empty and a translator exists.
OVString GetLocalizedString(const wchar_t* text);
// The same on the caller's string; nothing happens for an empty text.
void LocalizeStringInPlace(OVString& text);
// Translation with a context id (a control's id); asked also for an empty text.
void LocalizeStringInContext(OVString& text, int contextId);
// A skin colour of the settings service; 0 without it.
COLORREF GetSkinColor(int index, const wchar_t* section);
// Product text number n; empty without the settings service.
OVString GetProductString(int n);
// Tells the tools module that the installation path changed.
void NotifyToolsInstallPathChanged();

// ---- Image-module bridges: the module is loaded first ----
OVPicture* CreateImage();
// A picture loaded from path; null for a null or empty path (the module is then not
// loaded) and when the file cannot be loaded (the picture is destroyed again).
OVPicture* LoadImageFile(const wchar_t* path);
OVTextMeasurer* GetTextMeasurer();

// ---- Player-module bridges: the module is loaded when its interface is missing ----
OVFileAnalyzer* CreateFileAnalyzer();
OVFileConverter* CreateFileConverter();

// ---- Forwarders to the slots the product does not call ----
// Each has the form of the bridges above for its module and hands the caller's values
// to the slot of that number (the UnusedN slots of interfaces/OVToolsServices.h,
// OVImageServices.h and OVPlayerServices.h) unchanged, giving back its answer unchanged;
// without the module or service it gives null, false, 0 or an empty text. What a slot
// does is the module's own; ours answer nothing.

// Tools-module getters, as GetTextService (with load, a missing module is loaded first;
// the slot is asked with the same flag).
void* GetToolsSlot14Service(bool load);
void* GetToolsSlot17Service(bool load);
// Tools-module operations, as CreateDecompressor (the module is loaded first).
void* CallToolsSlot19();
void* CallToolsSlot23();
void* CallToolsSlot25();
void* CallToolsSlot26();
void* CallToolsSlot31();
void* CallToolsSlot32();
void* CallToolsSlot33();
// The settings service's two further text queries, as GetProductString (the module is
// never loaded; empty without the settings service).
OVString GetSettingsSlot5Text(int first, int second);
OVString GetSettingsSlot6Text(int first, int second);
// Image-module operations, as CreateImage (the module is loaded first).
void* CallImageSlot4();
void* CallImageSlot5();
void* CallImageSlot6();
bool CallImageSlot8(int value);
int64_t CallImageSlot9(void* out, int value);
bool CallImageSlot10(int first, int second);
// Player-module operations, as CreateFileAnalyzer (the module is loaded when its
// interface is missing).
void* CallPlayerSlot3();
void* CallPlayerSlot4();
void* CallPlayerSlot5();
void* CallPlayerSlot6();
void* CallPlayerSlot7();
void* CallPlayerSlot8();
void* CallPlayerSlot10();
void* CallPlayerSlot12();
void* CallPlayerSlot13();
void* CallPlayerSlot14();
