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
