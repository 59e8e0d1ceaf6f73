#pragma once
// The tools module's interface and its services, as both sides compile them: the
// product calls through these tables and modules/tools implements them. The slot
// order is the contract: never reorder, insert or remove a slot; a slot the product
// does not call stays in place under an "Unused" name. New operations go at the end
// of a table.
//
// Ownership across the boundary: a service object that a getter returns belongs to
// the module and lives until the module is unloaded; an object that a create
// operation returns belongs to the caller, who destroys it through its first slot,
// Destroy(flags) (1 = delete one object). A text handed back as a BSTR is freed by the
// caller; a text handed in for rewriting travels as an OVStringSink over the caller's
// string.
//
// The tables have no virtual destructor (it would add slots); their destructors are
// protected so that nobody deletes a service through a table pointer.

#include <windows.h>
#include <commctrl.h>
#include <oleauto.h>

#include <cstdint>

#include "core/OVFormat.h"
#include "core/OVOwnedPtr.h"

class OVStringSink;
class OVPicture;
class OVMessageBoxRequest;
class OVReader;

// The value GetOVToolsDLL must be called with; a tools module built against another
// table layout answers null.
constexpr int kOVToolsInterfaceVersion = 18098;

// ---- Text comparison and search ----
class OVTextService {
 public:
  // Flags bits 1 and 2 (together: 3) ask for a comparison or search that ignores case.
  static constexpr int kIgnoreCase = 3;
  // Find only: a letter with marks (accents) matches its base letter, so "e" finds "\u00E9".
  static constexpr int kFindIgnoreMarks = 8;
  // Find only: only a match at the start of the text counts.
  static constexpr int kFindAtStart = 0x40000;
  // Find only: only a match at the start of a word counts (the text's start, or after a
  // character that is neither a letter nor a digit); later matches are tried in turn.
  static constexpr int kFindAtWordStart = 0x80000;

  // The comparison flags of the user's settings.
  virtual int GetCompareFlags(int kind) = 0;
  // Three-way comparison of the first `length` units (-1: the whole texts).
  virtual int Compare(const wchar_t* a, const wchar_t* b, int length, int flags) = 0;
  // Digit runs compare by their value; case is ignored when flags ask for it.
  virtual int CompareNatural(const wchar_t* a, const wchar_t* b, int flags, int length) = 0;
  // Comparison under a mode: 4 is natural, every other mode the plain comparison.
  virtual int CompareWithMode(const wchar_t* a, const wchar_t* b, int mode, int flags,
                              int length) = 0;
  // Index of the first occurrence of pattern in text, or -1; "" is found at 0.
  virtual int Find(const wchar_t* text, const wchar_t* pattern, int flags) = 0;
  // The match of type-ahead and list filters: text contains the search text, ignoring case.
  virtual bool MatchesSearch(const wchar_t* text, const wchar_t* search) = 0;
  // True for an optional sign, digits and at most one decimal point.
  virtual bool IsNumber(const wchar_t* text) = 0;

 protected:
  ~OVTextService() = default;
};

// ---- Translation of user-visible texts ----
class OVTranslator {
 public:
  // Replaces the sink's text by its translation.
  virtual void Translate(OVStringSink* text) = 0;
  virtual void TranslateWithContext(OVStringSink* text, int contextId) = 0;
  // The name of the current language as a new BSTR in *out.
  virtual bool GetLanguageName(BSTR* out) = 0;
  // Translates the texts of a window and its children.
  virtual void TranslateWindow(HWND window) = 0;
  // Lets the person choose the language (a modal choice; nothing with one language).
  virtual void ShowLanguageSelection() = 0;

 protected:
  ~OVTranslator() = default;
};

// ---- Skin ----
// A skin element: a picture addressed by section and name that paints itself into a
// rectangle (stretching its middle and keeping its borders), owned by the service.
class OVSkinElement {
 public:
  // The picture becomes the element at its natural size.
  virtual bool PaintIntoPicture(OVPicture* picture, int reserved1, int reserved2,
                                int reserved3) = 0;
  // Paints state image `flags` (0 for elements of one image) over rect of the surface,
  // in the surface's logical coordinates; false when nothing was painted.
  virtual bool Draw(OVPicture* surface, RECT rect, int flags) = 0;
  // The natural size of one state image.
  virtual bool GetSize(SIZE* out) = 0;
  // An element that is not valid counts as absent.
  virtual bool IsValid() = 0;
  // True when the element leaves parts of its rectangle uncovered or translucent: the
  // caller paints its plain background first.
  virtual bool HasTransparency() = 0;
  virtual int GetImageCount() = 0;
  // Where the element sits inside rect, as the skin aligns it (a skin element may keep
  // to a corner or an edge of the room it is given).
  virtual RECT GetPlacement(RECT rect) = 0;
  // The element's state images side by side at their natural size, in one picture the
  // element keeps (its frame size is one image); null when it cannot be made. The
  // picture is shared: a caller that changes its opacity for a draw sets it back.
  virtual OVPicture* GetPicture() = 0;

 protected:
  ~OVSkinElement() = default;
};

// size centred in rect (halves truncated): the placement of an element without an
// alignment of its own.
inline RECT OVCenteredPlacement(const RECT& rect, SIZE size) {
  const LONG left = rect.left + (rect.right - rect.left - size.cx) / 2;
  const LONG top = rect.top + (rect.bottom - rect.top - size.cy) / 2;
  return RECT{left, top, left + size.cx, top + size.cy};
}

class OVSkinService {
 public:
  // Loads the skin; true when it is ready (again true on later calls).
  virtual bool Load() = 0;
  // The element, or null when the skin has none. create: make the element's picture
  // now rather than on first paint.
  virtual OVSkinElement* GetElement(const wchar_t* section, const wchar_t* name, bool create) = 0;
  virtual bool HasElement(const wchar_t* section, const wchar_t* name) = 0;
  // An integer value of the skin, or defaultValue when it has none.
  virtual int GetValue(const wchar_t* section, const wchar_t* name, int defaultValue, int kind,
                       int flags) = 0;
  // Modes: 0 the skin paints the product's windows; any other mode leaves foreign
  // dialogs to the system's look. Answers the service.
  virtual OVSkinService* SetMode(int mode) = 0;
  virtual uint8_t GetMode() = 0;
  // A new icon of the skin, size pixels square (0: the title bar's size), that the caller
  // destroys; null when the skin has none. Asking for the "Titlebar Icon" also gives the
  // skin's title-bar icon to the windows the calling thread makes from then on.
  virtual HICON LoadIcon(const wchar_t* name, int size) = 0;
  // The skin to use from now on (a skin folder's path), loaded at once; false, the skin
  // staying as it was, when it cannot be read.
  virtual bool SetSkinFile(const wchar_t* path) = 0;
  // Whether the skin paints the product's windows now: the product asked for its own
  // skinning (mode 0) and no foreign dialog holds the service in another mode.
  virtual bool IsSkinActive() = 0;
  // Hands the service a new popup window of the product (each suggestion popup's); the
  // window stays the caller's. True when the service took it.
  virtual bool AttachWindow(HWND window) = 0;
  // A rectangle value of the skin (left, top, right, bottom), or defaultRect when it has
  // none.
  virtual RECT GetRect(const wchar_t* section, const wchar_t* name, RECT defaultRect, int kind) = 0;

 protected:
  ~OVSkinService() = default;
};

// ---- Product settings ----
// Texts come back as new BSTRs in *out (null when the product data has none); the
// caller frees them.
class OVSettingsService {
 public:
  virtual bool GetProductName(BSTR* out) = 0;
  virtual bool GetProductNameWithVersion(BSTR* out) = 0;
  virtual bool GetVersionText(BSTR* out) = 0;
  virtual bool GetProductString(BSTR* out, int number) = 0;
  // Two text queries the product does not call (slots 5 and 6).
  virtual bool Unused5(BSTR* out, int first, int second) = 0;
  virtual bool Unused6(BSTR* out, int first, int second) = 0;
  virtual bool GetProgramFileName(BSTR* out) = 0;
  virtual bool GetLauncherName(BSTR* out) = 0;
  virtual bool GetDataFolder(BSTR* out) = 0;
  virtual bool GetUrlProtocols(BSTR* out) = 0;
  virtual bool GetExtraUrlProtocols(BSTR* out) = 0;
  virtual bool GetLauncherPath(BSTR* out) = 0;
  // A colour 0x00BBGGRR of the section (null: the general section); 0 when none.
  virtual COLORREF GetColor(int index, const wchar_t* section) = 0;
  // The value at a path "/*/Section/Key" (any root), or defaultValue; true when the
  // setting exists.
  virtual bool GetValue(BSTR* out, const wchar_t* path, const wchar_t* defaultValue, int reserved1,
                        int reserved2) = 0;
  virtual int GetIntValue(const wchar_t* path, int defaultValue) = 0;
  // The text after the product name (blanks removed) and a '.' in the product's ProgIDs.
  virtual bool GetProgIDVersion(BSTR* out) = 0;
  // The product's own file extension (with or without its point).
  virtual bool GetProductFileExtension(BSTR* out) = 0;
  // The ';'-separated MIME types registered for the product's own extension.
  virtual bool GetProductMimeTypes(BSTR* out) = 0;
  // The name of the product's entry below the shared-installation key ("Cantorium 18").
  virtual bool GetInstallationName(BSTR* out) = 0;
  // The product's name in the installer's titles and messages.
  virtual bool GetProductTitle(BSTR* out) = 0;
  // The product's program as questions to the user name it.
  virtual bool GetProgramName(BSTR* out) = 0;
  // The version text of the product's uninstall entry.
  virtual bool GetDisplayVersion(BSTR* out) = 0;
  // The product's web address (help, update and about links of the uninstall entry).
  virtual bool GetProductWebAddress(BSTR* out) = 0;
  // The main window of a running copy of the product's program; null when none runs.
  virtual HWND FindProductWindow() = 0;
  // The name of the product's folder in the Start menu's programs folder.
  virtual bool GetStartMenuFolderName(BSTR* out) = 0;
  // The number (as text) of the product version whose Start-menu shortcuts the
  // installer makes; a new number makes the installer rebuild the folder.
  virtual bool GetStartMenuVersion(BSTR* out) = 0;
  // The product's name as the updater's news give it ("%s is up to date"): the product
  // data's own display name, else the product name.
  virtual bool GetDisplayName(BSTR* out) = 0;

 protected:
  ~OVSettingsService() = default;
};

// ---- Log ----
// What the log service sees of a listener: the slot it delivers lines through.
class OVLogLineTarget {
 public:
  // channelBits: the channel of the line; text: length units, not NUL-terminated.
  virtual void ReceiveLine(int channelBits, const wchar_t* text, int length) = 0;

 protected:
  ~OVLogLineTarget() = default;
};

class OVLogService {
 public:
  // Formats one line (the arguments as the formatter takes them) and hands it to the
  // listeners and, when the level asks for it, to the log file.
  virtual void WriteW(int channel, const wchar_t* tag, const wchar_t* format,
                      const OVFormatArg* const* args, int count) = 0;
  // The same with an 8-bit format (one character per byte).
  virtual void WriteA(int channel, const wchar_t* tag, const char* format,
                      const OVFormatArg* const* args, int count) = 0;
  virtual void AddListener(OVLogLineTarget* listener) = 0;
  virtual void RemoveListener(OVLogLineTarget* listener) = 0;
  // channelMask: the channels written to the log file; writeFile: whether there is one.
  virtual void SetLevel(int channelMask, int reserved, bool writeFile) = 0;
  // The path a crash dump is written to, as a new BSTR: beside the log file, in the
  // product's data folder.
  virtual bool GetDumpFileName(BSTR* out) = 0;

 protected:
  ~OVLogService() = default;
};

// ---- Dialogs ----
// What a progress window stops when its Cancel is pressed: the file loader hands itself
// over as this one-operation interface. Abort is called on the window's own thread.
class OVAbortable {
 public:
  virtual void Abort() = 0;

 protected:
  ~OVAbortable() = default;
};

// A progress window the caller updates and polls; Destroy(1) closes it.
class OVProgressWindow {
 public:
  virtual void Destroy(int flags) = 0;
  // Two lines of text and a percentage (clamped to 0..100); from any one thread.
  virtual void SetProgress(const wchar_t* line, const wchar_t* secondLine, int percent) = 0;
  // True once the person (or the automation) cancelled.
  virtual bool IsCancelled() = 0;

 protected:
  ~OVProgressWindow() = default;
};

// An owned progress window is closed through its own Destroy (its destructor is not
// public): the pointer is cleared first, then the window destroyed when it was owned.
template <>
inline void OVOwnedPtr<OVProgressWindow>::Reset() {
  OVProgressWindow* old = pointer_;
  if (old == nullptr) return;
  pointer_ = nullptr;
  if ((flags_ & kOVOwnedFlag) != 0) old->Destroy((flags_ & kOVArrayFormFlag) != 0 ? 3 : 1);
}

class OVBusyIndicator {
 public:
  virtual void Destroy(int flags) = 0;

 protected:
  ~OVBusyIndicator() = default;
};

// The kinds of picker an automation record names (its style, or'ed with the flags).
constexpr int kOVPickerFolder = 0x1000;
constexpr int kOVPickerFile = 0x2000;
constexpr int kOVPickerFileInFolder = 0x3000;

class OVDialogService {
 public:
  // Shows the request and returns when it is answered: the request's result text is
  // the chosen button's text, its input result the text entered (when input was asked).
  // The box is owned by the calling thread's active window and comes up in front; when
  // the thread has none, by its topmost visible and enabled top-level window (no tool
  // window), so that it never stands owner-less behind the window it concerns.
  virtual bool ShowMessage(OVMessageBoxRequest* request, bool modal) = 0;
  // A busy window showing text while the calling thread works, shown after delayMs (not
  // at all when destroyed before); Destroy(1) closes it. Under automation nothing is shown.
  virtual OVBusyIndicator* ShowBusy(const wchar_t* text, int delayMs) = 0;
  // A progress window captioned text, shown after delayMs (not at all when destroyed
  // before), with a Cancel button when cancellable, whose press calls abortTarget's Abort
  // (when given). Under automation nothing is shown: a "Cancel" (or 2) at the front of the
  // answer queue is taken as the press at the first SetProgress or IsCancelled, and
  // Destroy records the window (text: its last line, caption, style: its last percent,
  // answer: "Cancel" or empty).
  virtual OVProgressWindow* ShowProgress(const wchar_t* text, int delayMs, int reserved1,
                                         bool cancellable, int reserved2, int reserved3,
                                         OVAbortable* abortTarget, int reserved4,
                                         int reserved5) = 0;
  // The pickers: *out becomes the chosen folder or file path, empty when the person
  // cancelled; true when a path was chosen. filter: pairs of a description and a
  // pattern list, each ended by '|' ("Audio|*.mp3;*.flac|"); empty offers every file.
  // Under automation nothing is shown: the next queued answer's input text is the
  // chosen path (QueueAutomationAnswer), and the picker is recorded (text: the title,
  // caption: the initial path or folder, style: its kOVPicker kind or'ed with flags,
  // answer: the path given).
  // The folder picker; flags 1 lets the person make a new folder.
  virtual bool BrowseForFolder(BSTR* out, HWND owner, const wchar_t* title,
                               const wchar_t* initialFolder, int flags) = 0;
  // A file picker showing the folder of initialPath with its name filled in.
  virtual bool SelectFile(BSTR* out, HWND owner, const wchar_t* initialPath, const wchar_t* title,
                          const wchar_t* filter) = 0;
  // A file picker opened in initialFolder with no name filled in; flags 0.
  virtual bool SelectFileInFolder(BSTR* out, HWND owner, const wchar_t* initialFolder,
                                  const wchar_t* title, int flags, const wchar_t* filter) = 0;
  // The button text of a result code (1 OK, 2 Cancel, 6 Yes, 7 No, ...) as a new BSTR.
  virtual bool GetText(BSTR* out, int id) = 0;
  // The result code of a button text; 0 for a text that is no standard button.
  virtual int ResultFromText(const wchar_t* text) = 0;
  // The message-box style (MB_ values) and the two result codes for the next
  // ShowMessage of this request.
  virtual void PrepareMessage(OVMessageBoxRequest* request, int style, int firstResult,
                              int secondResult) = 0;

  // Automation for tests: while it is on, ShowMessage shows nothing; it answers with
  // the next queued answer (or, when none is queued, with the first result prepared,
  // or the first button) and records the message. Switching it on clears the queue
  // and the records. Setting the environment variable OV_DIALOG_AUTOMATION before the
  // module loads switches it on from the start, its value being a comma-separated
  // list of answers.
  virtual void SetAutomation(bool on) = 0;
  // resultText: a button text, or a result code in decimal; inputText may be null. The
  // folder and file pickers take an answer too: its inputText is the chosen path (null
  // cancels), and they are recorded with the title as text and the initial path as
  // caption.
  virtual void QueueAutomationAnswer(const wchar_t* resultText, const wchar_t* inputText) = 0;
  virtual int GetAutomationRecordCount() = 0;
  // One recorded message: its text, caption, style and the answer given.
  virtual bool GetAutomationRecord(int index, OVStringSink* text, OVStringSink* caption,
                                   int* style, OVStringSink* answer) = 0;
  // The window a recorded box would have been owned by (the one ShowMessage shows a box
  // over, see there), a picker's owner as given; null for a progress window and out of
  // range.
  virtual HWND GetAutomationRecordOwner(int index) = 0;

 protected:
  ~OVDialogService() = default;
};

// ---- Image list of the skin ----
class OVImageListService {
 public:
  virtual bool Draw(HDC dc, int index, int x, int y, int width, int height, int alpha) = 0;
  virtual HIMAGELIST GetHandle() = 0;
  virtual int IndexOf(const wchar_t* name) = 0;
  // Adds a copy of icon under name; the new image's index, or -1 when it could not be
  // added. The caller keeps its icon.
  virtual int AddIcon(const wchar_t* name, HICON icon) = 0;

 protected:
  ~OVImageListService() = default;
};

// ---- Host services handed to input plug-ins ----
// The host object's table is in interfaces/OVInputPlugin.h.
class OVPluginHost;

// ---- Thread events ----
// What the dispatcher sees of a worker thread: its first slot, through which events
// are delivered on the UI thread. The thread base class derives from it first.
class OVThreadEventTarget {
 public:
  virtual bool DispatchEvent(int code, int value) = 0;

 protected:
  ~OVThreadEventTarget() = default;
};

class OVThreadEventDispatcher {
 public:
  virtual bool Register(OVThreadEventTarget* thread) = 0;
  // Drops the events still queued for the thread; later posts are refused. Called from a
  // thread other than the UI thread, it returns only after a delivery to the thread that
  // is under way has finished, so the caller may then destroy the thread object.
  virtual void Unregister(OVThreadEventTarget* thread) = 0;
  // Queues the event for delivery on the UI thread; false when the thread is not registered.
  virtual bool PostEvent(OVThreadEventTarget* thread, int code, int value) = 0;
  // Delivers the events still queued for the thread now. Only the UI thread can do so;
  // from any other thread nothing is delivered and the result is false.
  virtual bool FlushEvents(OVThreadEventTarget* thread) = 0;

 protected:
  ~OVThreadEventDispatcher() = default;
};

// ---- Locale texts ----
class OVLocaleService {
 public:
  virtual double ParseDate(const wchar_t* text, int flags) = 0;
  virtual int ParseMonthName(const wchar_t* text) = 0;
  virtual const wchar_t* GetDayName(int weekday, bool localized) = 0;
  virtual const wchar_t* GetShortDayName(int weekday, bool localized) = 0;
  virtual const wchar_t* GetMonthName(int month, bool localized) = 0;
  virtual const wchar_t* GetShortMonthName(int month, bool localized) = 0;
  virtual const wchar_t* GetAmPm(int hour, bool localized) = 0;
  virtual const wchar_t* GetShortAmPm(int hour, bool localized) = 0;
  virtual const wchar_t* GetAgoText() = 0;
  virtual void GetDateOrder(int* dayPosition, int* monthPosition, int* yearPosition) = 0;

 protected:
  ~OVLocaleService() = default;
};

// ---- Drive and folder tests ----
class OVDriveService {
 public:
  virtual bool IsFolderPath(const wchar_t* path, int flags) = 0;
  virtual bool FolderExists(const wchar_t* path, int flags) = 0;
  virtual bool FileExists(const wchar_t* path, int flags) = 0;
  virtual bool IsBufferablePath(const wchar_t* path, int flags) = 0;

 protected:
  ~OVDriveService() = default;
};

// ---- Created objects (destroyed through their first slot) ----
// A settings node; its table is in interfaces/OVSettingsNode.h.
class OVSettingsNode;

// The decompressor's table lives in interfaces/OVDecompressor.h.
class OVDecompressor;

// The spell checker of an edit control.
class OVEditHelper {
 public:
  virtual void Destroy(int flags) = 0;
  virtual bool Attach(int reserved, HWND edit) = 0;
  // Three uses: (word, null, 0, 0) true when the word is spelled correctly; (word,
  // suggestions, 0, 1) *suggestions receives the suggestions as a serialised string array
  // (OVStringArray::Serialize), which the caller frees; (word, null, 1, 1) adds the word
  // to the user's dictionary.
  virtual bool Check(const wchar_t* word, BSTR* suggestions, int add, int want) = 0;

 protected:
  ~OVEditHelper() = default;
};

// ---- The module's interface, returned by GetOVToolsDLL ----
class OVToolsServices {
 public:
  virtual bool Initialize(bool flag, HINSTANCE application) = 0;        // 1
  virtual bool Uninitialize(bool flag, HINSTANCE application) = 0;      // 2
  virtual void* Unused3() = 0;                                          // 3
  virtual void ApplicationExiting(HINSTANCE application) = 0;           // 4
  virtual bool SetStartupMode(int mode) = 0;                            // 5
  virtual OVTextService* GetTextService(bool flag) = 0;                 // 6
  virtual OVTranslator* GetTranslator(bool flag) = 0;                   // 7
  virtual OVSkinService* GetSkinService(bool flag) = 0;                 // 8
  virtual OVSettingsService* GetSettingsService(bool flag) = 0;         // 9
  virtual OVLogService* GetLogService(bool flag) = 0;                   // 10
  virtual OVDialogService* GetDialogService(bool flag) = 0;             // 11
  virtual OVImageListService* GetImageListService(bool flag) = 0;       // 12
  virtual OVPluginHost* GetPluginHost(bool flag) = 0;                   // 13
  virtual void* Unused14(bool flag) = 0;                                // 14
  virtual OVThreadEventDispatcher* GetThreadEventDispatcher(bool flag) = 0;  // 15
  virtual OVLocaleService* GetLocaleService(bool flag) = 0;             // 16
  virtual void* Unused17(bool flag) = 0;                                // 17
  virtual OVDriveService* GetDriveService(bool flag) = 0;               // 18
  virtual void* Unused19() = 0;                                         // 19
  virtual OVSettingsNode* OpenSettingsNode(const wchar_t* name, int flags) = 0;  // 20
  virtual OVSettingsNode* OpenRegistrySettingsNode(HKEY root, const wchar_t* path) = 0;  // 21
  virtual void* Unused22() = 0;                                         // 22
  virtual void* Unused23() = 0;                                         // 23
  virtual OVDecompressor* CreateDecompressor() = 0;                     // 24
  virtual void* Unused25() = 0;                                         // 25
  virtual void* Unused26() = 0;                                         // 26
  virtual OVEditHelper* CreateEditHelper() = 0;                         // 27
  virtual void OnInstallPathChanged() = 0;                              // 28
  virtual bool ExportSettingsToFolder(int kind, const wchar_t* folder) = 0;  // 29
  virtual bool ExportSettingsToFile(int kind, const wchar_t* file, const wchar_t* nodePath,
                                    const wchar_t* const* names, int count) = 0;  // 30
  virtual void* Unused31() = 0;                                         // 31
  virtual void* Unused32() = 0;                                         // 32
  virtual void* Unused33() = 0;                                         // 33

 protected:
  ~OVToolsServices() = default;
};

// The tools module's entry point: the interface, or null when asked with another
// interface version.
using OVGetToolsEntry = OVToolsServices* (*)(int interfaceVersion);
