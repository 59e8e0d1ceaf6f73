#pragma once
// The services of our tools module. Each service is one object owned by the module
// and lives until the module is unloaded; ToolsServices hands them out.

#include <windows.h>

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/OVCriticalSection.h"
#include "core/OVHandle.h"
#include "interfaces/OVToolsServices.h"

namespace ovtools {
class SkinService;
}  // namespace ovtools

// The folder of the module's own file, with a trailing backslash.
std::wstring ModuleFolder();
HINSTANCE ModuleInstance();

// Registers windowClass, a class of this module (its hInstance ModuleInstance()); true
// once the class is there with windowClass's procedure, also when this load registered it
// already. Windows keeps a module's classes after the module is unloaded, so a class of
// the name that an earlier load left behind with another procedure is replaced. Whoever
// registers a class unregisters it at the module's last uninitialisation.
bool RegisterModuleWindowClass(const WNDCLASSEXW& windowClass);

// text with every letter in lower case (towlower).
std::wstring LowerCase(std::wstring text);

// A new BSTR of text in *out (when out is not null); true.
bool StoreText(BSTR* out, const std::wstring& text);

// ---- Product data: "[Section]" and "Key=Value" lines read from ProductData.ini ----
// Threading: loaded once in Initialize, read-only afterwards.
class ProductData {
 public:
  bool Load(const std::wstring& path);
  // The value, with %VARIABLE% references expanded; empty when the key is missing.
  std::wstring Get(const std::wstring& section, const std::wstring& key) const;
  bool Has(const std::wstring& section, const std::wstring& key) const;

 private:
  static std::wstring MakeKey(const std::wstring& section, const std::wstring& key);
  std::map<std::wstring, std::wstring> values_;  // "section/key" in lower case -> value
};

class TextService final : public OVTextService {
 public:
  int GetCompareFlags(int kind) override;
  int Compare(const wchar_t* a, const wchar_t* b, int length, int flags) override;
  int CompareNatural(const wchar_t* a, const wchar_t* b, int flags, int length) override;
  int CompareWithMode(const wchar_t* a, const wchar_t* b, int mode, int flags, int length) override;
  int Find(const wchar_t* text, const wchar_t* pattern, int flags) override;
  bool MatchesSearch(const wchar_t* text, const wchar_t* search) override;
  bool IsNumber(const wchar_t* text) override;
};

// Names of days and months, AM/PM designators, the date order and free-text dates.
// localized = false gives the fixed English names (those of RFC 1123 dates);
// localized = true those of the user's default locale, read once in Load.
// Threading: Load runs in Initialize, before the service is handed out; afterwards the
// service is read-only and safe from any thread. The returned texts live as long as
// the module.
class LocaleService final : public OVLocaleService {
 public:
  // Reads the user's locale: names, designators and the short date's order.
  void Load();

  double ParseDate(const wchar_t* text, int flags) override;
  int ParseMonthName(const wchar_t* text) override;
  const wchar_t* GetDayName(int weekday, bool localized) override;
  const wchar_t* GetShortDayName(int weekday, bool localized) override;
  const wchar_t* GetMonthName(int month, bool localized) override;
  const wchar_t* GetShortMonthName(int month, bool localized) override;
  const wchar_t* GetAmPm(int hour, bool localized) override;
  const wchar_t* GetShortAmPm(int hour, bool localized) override;
  const wchar_t* GetAgoText() override;
  void GetDateOrder(int* dayPosition, int* monthPosition, int* yearPosition) override;

  // Positions 0-2 of day, month and year in a short-date picture such as "dd/MM/yyyy";
  // false when the picture lacks one of the three.
  static bool DateOrderOfPicture(const std::wstring& picture, int* dayPosition,
                                 int* monthPosition, int* yearPosition);

 private:
  // Index 0 of the day tables is Sunday, of the month tables January.
  std::wstring dayNames_[7];
  std::wstring shortDayNames_[7];
  std::wstring monthNames_[12];
  std::wstring shortMonthNames_[12];
  std::wstring amPm_[2];
  std::wstring shortAmPm_[2];
  bool hasDateOrder_ = false;
  int dayPosition_ = 1;
  int monthPosition_ = 0;
  int yearPosition_ = 2;
};

// Texts stay as they are: the product's texts are written in its one language.
// Has no translations: texts stay as they are. For tests, the environment variable
// OV_TRANSLATOR_AUTOMATION (read when the module is initialised) makes it mark every
// text it is asked for as "[[text]]" ("[[id:text]]" with a context id), so that a
// test sees which texts reached it and that the caller used the answer.
class Translator final : public OVTranslator {
 public:
  explicit Translator(const ProductData& data) : data_(data) {}
  void Translate(OVStringSink* text) override;
  void TranslateWithContext(OVStringSink* text, int contextId) override;
  bool GetLanguageName(BSTR* out) override;
  void TranslateWindow(HWND window) override;
  // One language: nothing to choose; "tools:ShowLanguageSelection" goes to the module
  // journal.
  void ShowLanguageSelection() override;

  void ReadAutomationFromEnvironment();

 private:
  void Mark(OVStringSink* text, const wchar_t* context);

  const ProductData& data_;
  bool marking_ = false;  // set at initialisation, before any thread translates
};

class SettingsService final : public OVSettingsService {
 public:
  // skin: the module's skin service, whose loaded skin may give colours of its own; it
  // is only kept here (it may not be built yet).
  SettingsService(const ProductData& data, const ovtools::SkinService& skin) : data_(data), skin_(skin) {}
  bool GetProductName(BSTR* out) override;
  bool GetProductNameWithVersion(BSTR* out) override;
  bool GetVersionText(BSTR* out) override;
  bool GetProductString(BSTR* out, int number) override;
  // The two queries the product does not call have no text: *out null, false.
  bool Unused5(BSTR* out, int first, int second) override;
  bool Unused6(BSTR* out, int first, int second) override;
  bool GetProgramFileName(BSTR* out) override;
  bool GetLauncherName(BSTR* out) override;
  bool GetDataFolder(BSTR* out) override;
  bool GetUrlProtocols(BSTR* out) override;
  bool GetExtraUrlProtocols(BSTR* out) override;
  bool GetLauncherPath(BSTR* out) override;
  // The loaded skin's colour of the index when it gives one, else the product data's.
  COLORREF GetColor(int index, const wchar_t* section) override;
  bool GetValue(BSTR* out, const wchar_t* path, const wchar_t* defaultValue, int reserved1,
                int reserved2) override;
  int GetIntValue(const wchar_t* path, int defaultValue) override;
  bool GetProgIDVersion(BSTR* out) override;
  bool GetProductFileExtension(BSTR* out) override;
  bool GetProductMimeTypes(BSTR* out) override;
  bool GetInstallationName(BSTR* out) override;
  bool GetProductTitle(BSTR* out) override;
  bool GetProgramName(BSTR* out) override;
  bool GetDisplayVersion(BSTR* out) override;
  bool GetProductWebAddress(BSTR* out) override;
  // The top-level window of the class the product data names ("MainWindowClass"); no
  // class, no running copy.
  HWND FindProductWindow() override;
  bool GetStartMenuFolderName(BSTR* out) override;
  bool GetStartMenuVersion(BSTR* out) override;
  bool GetDisplayName(BSTR* out) override;

  // A value of the product data's [Product] section.
  std::wstring ProductValue(const wchar_t* key) const { return data_.Get(L"Product", key); }
  // The data folder with one trailing backslash; empty when the product data has none.
  std::wstring DataFolder() const;
  // Section and key of "/root/Section/Key"; false for any other form.
  static bool SplitPath(const wchar_t* path, std::wstring* section, std::wstring* key);

 private:
  bool StoreProductText(BSTR* out, const wchar_t* key);
  const ProductData& data_;
  const ovtools::SkinService& skin_;
};

// Threading: any thread writes lines; a lock guards listeners_, channelMask_,
// writeFile_ and file_ (and orders the lines in the file).
class LogService final : public OVLogService {
 public:
  explicit LogService(const SettingsService& settings) : settings_(settings) {}
  ~LogService();
  void WriteW(int channel, const wchar_t* tag, const wchar_t* format,
              const OVFormatArg* const* args, int count) override;
  void WriteA(int channel, const wchar_t* tag, const char* format,
              const OVFormatArg* const* args, int count) override;
  void AddListener(OVLogLineTarget* listener) override;
  void RemoveListener(OVLogLineTarget* listener) override;
  void SetLevel(int channelMask, int reserved, bool writeFile) override;
  bool GetDumpFileName(BSTR* out) override;

  void CloseFile();

 private:
  void WriteLine(int channel, const wchar_t* tag, const std::wstring& text);
  std::wstring LogFilePath() const;
  bool OpenFile();

  const SettingsService& settings_;
  OVCriticalSection lock_;
  std::vector<OVLogLineTarget*> listeners_;
  int channelMask_ = 0;
  bool writeFile_ = false;
  OVFileHandle file_;
};

// Threading: message boxes are shown on the calling thread; a lock guards the
// prepared styles, the automation queue and the records.
class DialogService final : public OVDialogService {
 public:
  bool ShowMessage(OVMessageBoxRequest* request, bool modal) override;
  OVBusyIndicator* ShowBusy(const wchar_t* text, int delayMs) override;
  OVProgressWindow* ShowProgress(const wchar_t* text, int delayMs, int reserved1, bool cancellable,
                                 int reserved2, int reserved3, OVAbortable* abortTarget,
                                 int reserved4, int reserved5) override;
  bool BrowseForFolder(BSTR* out, HWND owner, const wchar_t* title, const wchar_t* initialFolder,
                       int flags) override;
  bool SelectFile(BSTR* out, HWND owner, const wchar_t* initialPath, const wchar_t* title,
                  const wchar_t* filter) override;
  bool SelectFileInFolder(BSTR* out, HWND owner, const wchar_t* initialFolder, const wchar_t* title, int flags,
                          const wchar_t* filter) override;
  bool GetText(BSTR* out, int id) override;
  int ResultFromText(const wchar_t* text) override;
  void PrepareMessage(OVMessageBoxRequest* request, int style, int firstResult,
                      int secondResult) override;
  void SetAutomation(bool on) override;
  void QueueAutomationAnswer(const wchar_t* resultText, const wchar_t* inputText) override;
  int GetAutomationRecordCount() override;
  bool GetAutomationRecord(int index, OVStringSink* text, OVStringSink* caption, int* style,
                           OVStringSink* answer) override;
  HWND GetAutomationRecordOwner(int index) override;

  // Switches automation on when OV_DIALOG_AUTOMATION is set, queuing its answers.
  void ReadAutomationFromEnvironment();
  // Unregisters the busy and progress windows' classes, at the module's last
  // uninitialisation, once their windows are gone.
  static void UnregisterWindowClasses();

  // The button text of a result code; empty for an unknown code.
  static std::wstring ButtonText(int id);

  // For progress windows under automation: whether automation is on; takes a "Cancel"
  // (or 2) from the front of the answer queue (true when there was one); records a window.
  bool IsAutomated();
  bool TakeCancelAnswer();
  void RecordProgress(const std::wstring& line, const std::wstring& caption, int percent, bool cancelled);

 private:
  struct Prepared {
    int style;
    int firstResult;
    int secondResult;
  };
  struct Answer {
    std::wstring result;
    std::wstring input;
    bool hasInput;
  };
  struct Record {
    std::wstring text;
    std::wstring caption;
    int style;
    std::wstring answer;
    HWND owner = nullptr;
  };

  std::wstring AnswerAutomatically(OVMessageBoxRequest* request, const Prepared& prepared,
                                   bool wasPrepared, std::wstring* input, bool* hasInput);
  std::wstring AskPerson(OVMessageBoxRequest* request, const Prepared& prepared, bool wasPrepared);
  // Under automation: *path becomes the next queued answer's input text (empty for an
  // answer without one, or none queued) and the picker is recorded (text: the title,
  // caption: the initial path, style: kind, answer: the path, and its owner); true. False, leaving
  // *path, without automation.
  bool AnswerPicker(int kind, HWND owner, const wchar_t* title, const wchar_t* initialPath, std::wstring* path);
  // The system's pickers for a person (OVToolsPickers.cpp); the chosen path, empty when
  // cancelled.
  static std::wstring PickFolder(HWND owner, const wchar_t* title, const wchar_t* initialFolder, int flags);
  static std::wstring PickFile(HWND owner, const wchar_t* title, const std::wstring& folder,
                               const std::wstring& name, const wchar_t* filter);

  OVCriticalSection lock_;
  std::map<OVMessageBoxRequest*, Prepared> prepared_;
  bool automation_ = false;
  std::deque<Answer> answers_;
  std::vector<Record> records_;
};

// Events posted from any thread are queued and delivered on the UI thread (the thread
// that initialised the module) through a message-only window, one event per posted
// window message, in the order they were posted.
// Threading: a lock guards registered_, queue_, lastSequence_ and window_ (Start sets it
// before any thread can post); the window belongs to the UI thread.
class ThreadEventDispatcher final : public OVThreadEventDispatcher {
 public:
  bool Register(OVThreadEventTarget* thread) override;
  void Unregister(OVThreadEventTarget* thread) override;
  bool PostEvent(OVThreadEventTarget* thread, int code, int value) override;
  bool FlushEvents(OVThreadEventTarget* thread) override;

  // On the UI thread: creates the window. Stop destroys it and drops every event.
  bool Start();
  void Stop();
  // Delivers the oldest queued event, if any; on the UI thread.
  void DeliverNext();

 private:
  struct Event {
    OVThreadEventTarget* thread;
    int code;
    int value;
    uint64_t sequence;  // identifies the event when its post fails
  };

  // Takes the oldest queued event of thread (any thread when null) and counts it in
  // flight; false when there is none.
  bool TakeEvent(OVThreadEventTarget* thread, Event* event);
  // Calls the event's thread and then counts it out of flight.
  void Deliver(const Event& event);

  OVCriticalSection lock_;
  std::set<OVThreadEventTarget*> registered_;
  std::deque<Event> queue_;
  // Events taken from the queue whose DispatchEvent has not returned yet, per thread.
  std::map<OVThreadEventTarget*, int> inFlight_;
  uint64_t lastSequence_ = 0;
  HWND window_ = nullptr;
  DWORD uiThread_ = 0;
};
