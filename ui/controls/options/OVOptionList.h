#pragma once
// OVOptionList: a property tree. A report control (the lasso layer, in the tree look)
// whose rows are options addressed by a path of components separated by backslashes
// (group, subgroup, label). Group rows are made on demand from the paths; each option
// row has a kind that decides how its value shows and changes:
//
//   item data  kind text            row                          click, Space or Enter
//   1          (group)              a path component             expand / collapse
//   2          ""                   check box                    flips "0" / "1"
//   4          "a|b|c" (no choice)  parent of radio rows, open   (report control's)
//   3 + 256 i  (child of 4)         radio row of entry i         value becomes i
//   6          "a|b|c" (choice)     label: chosen entry          popup menu of entries
//   5          "COMMAND"            label                        notification 1
//   9          "COMMAND LIST|a|b"   label                        popup menu: notification 5
//   10         "MULTISELECT|a|b"    ticked entries "; "          popup menu of toggles
//   7          "EDIT"               label: text (or 8 circles)   in-place editor
//   8          "CHECK EDIT"         check box, label: text       box flips; else editor
//   11         "FILESYSTEM PATH"    label: folder                the folder picker
//   13         "STATIC"             label (row flag 0x800)       nothing
//
// Values are texts kept in one OVOptionRecord per option path (and per group path);
// a "CHECK EDIT" value is two length-prefixed fields, the flag and the text
// ("(1:1)(5:hello)"). Options added before the window exists are kept as records but
// get no rows. An outside value store (OVOptionValueStore, not owned) may back the
// options added with an id: SaveValues writes them to it.
//
// The parent hears of the user's actions through its event interface's OnOtherEvent
// (code, option path): 1 a command row was clicked (GetCommandRect holds its screen
// rectangle), 3 an in-place edit was committed, 4 a value changed, 5 an entry of a
// command list was chosen (path + "\" + entry), 6 an in-place editor is about to be
// made (the parent may hand in its own with SetExternalEditor meanwhile).
//
// Row flags: 0x200 disabled (clicks do nothing), 0x400 hidden, 0x800 static. Conditions
// on a record hide or disable its rows by the values of other options (see
// AddCondition); Refresh applies them.
//
// Popup menus and the folder picker run modally inside the click. A choice menu does
// not open again within 300 ms of the last one closing, so that the click that closed
// it does not reopen it.
//
// Files: OVOptionList.cpp (records, building rows, values, refreshing, arranging),
// OVOptionListInput.cpp (clicks, keys, menus, the folder picker, in-place editing).
//
// Threading: the UI thread.

#include <windows.h>

#include <memory>

#include "core/OVArray.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "ui/controls/menus/OVMenuItem.h"
#include "ui/lists/model/OVListItem.h"
#include "ui/lists/report/OVReportCtrlLasso.h"

class OVNotificationWnd;
class OVUniversalEdit;

// Where options with an id keep their values; the caller's, not owned by the list.
class OVOptionValueStore {
 public:
  virtual OVString GetString(int id, const OVString& defaultValue) = 0;
  virtual int GetInt(int id, int defaultValue) = 0;
  virtual void SetInt(int id, int value) = 0;
  virtual void SetString(int id, const OVString& value) = 0;

 protected:
  ~OVOptionValueStore() = default;
};

// A condition on another option's value (operations: OVOptionRecord::kHideUnless ...).
struct OVOptionCondition {
  OVString path;
  int operation = 0;
  OVString text;
};

// One option (or group row): its value and how it is shown and edited.
class OVOptionRecord {
 public:
  // Condition operations: the row is hidden unless / when the other option's value
  // equals the text; disabled unless / when it does.
  static constexpr int kHideUnless = 1;
  static constexpr int kHideWhen = 2;
  static constexpr int kDisableUnless = 3;
  static constexpr int kDisableWhen = 4;

  OVString display;  // folder options: what the row shows (see AddPath)
  OVString value;
  int id = -1;       // -1: not bound to the value store
  OVString kind;     // the kind text; the entries for the choice kinds
  int minimum = 0;   // 0 and 0: no range; a range makes an edit option numeric
  int maximum = 0;
  bool password = false;
  OVObjArray<OVOptionCondition> conditions;

  bool IsNumeric() const { return minimum != 0 || maximum != 0; }
};

// A group row: 120 % of a row high, bold (weight 600), 4 pixels of gap after its group.
class OVOptionGroupRow : public OVTextListItem {
 public:
  explicit OVOptionGroupRow(OVListModel* owner) : OVTextListItem(owner) {}
  int GetRowHeight() override;
  int GetChildrenBottomSpacing() override;
  bool AdjustFont(OVListView* window, OVFontSpec& spec) override;
};

// An option row: 110 % of a row high. Check-box rows (data 2, 8) and radio rows (data 3)
// draw their box (the skin's "Frame" / "CheckBox" or "RadioButton", else the list's
// check images) left of the text, with the row's check bits as its state.
class OVOptionRow : public OVTextListItem {
 public:
  explicit OVOptionRow(OVListModel* owner) : OVTextListItem(owner) {}
  int GetRowHeight() override;
  // The text cell starts after the box.
  bool GetImageAndTextRects(OVListView* window, RECT& row, RECT* image, RECT* text, RECT* expandButton) override;
  bool DrawText(OVListView* window, OVCanvas* canvas, const RECT& rect, OVFont* font, COLORREF colour) override;
  // The box of a check-box or radio row in window coordinates; empty for other rows and
  // rows not laid out.
  RECT GetBoxRect(OVListView* window);
  bool HasBox() const;
};

class OVOptionList : public OVReportCtrlLasso, public OVMenuListener {
 public:
  // Item data of the rows.
  static constexpr int kGroup = 1;
  static constexpr int kCheck = 2;
  static constexpr int kRadio = 3;  // + 256 x the entry index
  static constexpr int kRadioParent = 4;
  static constexpr int kCommand = 5;
  static constexpr int kChoice = 6;
  static constexpr int kEdit = 7;
  static constexpr int kCheckEdit = 8;
  static constexpr int kCommandList = 9;
  static constexpr int kMultiSelect = 10;
  static constexpr int kFolder = 11;
  static constexpr int kStatic = 13;
  // Row flags.
  static constexpr uint32_t kRowDisabled = 0x200;
  static constexpr uint32_t kRowHidden = 0x400;
  static constexpr uint32_t kRowStatic = 0x800;
  // Notification codes (OnOtherEvent of the parent).
  static constexpr int kNotifyCommand = 1;
  static constexpr int kNotifyEditCommitted = 3;
  static constexpr int kNotifyValueChanged = 4;
  static constexpr int kNotifyCommandListEntry = 5;
  static constexpr int kNotifyCreatingEditor = 6;
  // The first id of the popup menus' entries.
  static constexpr int kFirstMenuId = 1000;
  // A choice menu opens only this long after the last one closed.
  static constexpr DWORD kMenuReopenGuardMs = 300;
  // A choice record whose display is this shows the chosen entry without the label.
  static constexpr const wchar_t* kNoLabel = L"$$$value_with_no_label$$$";
  // The skin image group the rows' images come from after ArrangeRows.
  static constexpr int kImageGroup = 11;

  // Tree look and in-place editing on.
  OVOptionList();
  // Records and rows go, then the report control.
  ~OVOptionList() override;

  // ---- Adding options (OVOptionList.cpp); image: the image index of the rows made ----
  // Takes record (owned, also when refused). Splits path at the separator, finds or
  // makes the group rows of all components but the last, adds the option row (and the
  // radio rows of a choice list without choice flag) and stores the record under the
  // path, replacing one stored there. Before the window exists only the record is
  // stored. False for a null record or an empty path.
  bool AddOption(const OVString& path, OVOptionRecord* record, int image, bool choice);
  bool AddOption(const OVString& path, const OVString& value, const OVString& kind, int image, bool choice);
  bool AddIntOption(const OVString& path, int value, const OVString& kind, int image, bool choice);
  bool AddBoolOption(const OVString& path, bool value, int image);
  bool AddStatic(const OVString& path, int image);
  bool AddEdit(const OVString& path, const OVString& text, int image);
  bool AddPasswordEdit(const OVString& path, const OVString& text, int image);
  bool AddIntEdit(const OVString& path, int value, int image, int minimum, int maximum);
  bool AddCheckEdit(const OVString& path, bool ticked, const OVString& text, int image);
  bool AddCommand(const OVString& path, int image);
  // entries: separated by "|".
  bool AddCommandList(const OVString& path, const OVString& entries, int image);
  bool AddMultiSelect(const OVString& path, const OVStringArray& ticked, const OVStringArray& entries, int image);
  // display: the folder, or with showLabel the label, ": " and the folder.
  bool AddPath(const OVString& path, const OVString& folder, bool showLabel, int image);
  // The value is the store's integer for id (0 without a store or value).
  bool AddOptionById(const OVString& path, int id, const OVString& kind, int image, bool choice);
  // The box and text from the store's string for id when it is a check-edit value;
  // otherwise ticked, with the store's string (if any) as the text.
  bool AddCheckEditById(const OVString& path, int id, bool ticked, int image);

  // ---- Values ----
  // The value text; with entryText the entry it indexes in the kind's "|" list (empty
  // out of range). Empty for a path without a record.
  OVString GetValueText(const OVString& path, bool entryText);
  int GetValueInt(const OVString& path);
  // The default when the value lies outside minimum..maximum.
  int GetValueInt(const OVString& path, int minimum, int maximum, int defaultValue);
  // False for a path without a record; with refresh the rows show the new value.
  bool SetValueInt(const OVString& path, int value, bool refresh);
  bool SetValueText(const OVString& path, const OVString& text, bool refresh);
  // A check-edit option's flag and text; false (unticked, empty) without a record.
  bool GetCheckEdit(const OVString& path, bool* ticked, OVString* text);
  bool SetRange(const OVString& path, int minimum, int maximum);
  bool SetPassword(const OVString& path, bool password);
  bool AddCondition(const OVString& path, const OVString& otherPath, int operation, const OVString& text);
  // The record of path (a trailing backslash ignored; case-insensitive), or null.
  OVOptionRecord* FindRecord(const OVString& path);
  // The first row whose option path equals path (case-sensitive), or null.
  OVListItem* FindRow(const OVString& path);
  // The option path of a row; empty for a row the list did not make.
  OVString GetRowPath(OVListItem* row);
  // Clears (enable) or sets the disabled flag of the option's row.
  bool EnableOption(const OVString& path, bool enable);
  // The row becomes a popup choice row (its radio rows go) and the kind the entries.
  bool SetChoices(const OVString& path, const OVString& entries, bool refresh);
  // Removes every row whose path equals path exactly; the record stays.
  bool RemoveOption(const OVString& path);
  void SetPathSeparator(const OVString& separator) { pathSeparator_ = separator; }
  const OVString& GetPathSeparator() const { return pathSeparator_; }
  // The row flags of the option's row; false without one.
  bool SetRowDisabled(const OVString& path, bool on) { return SetRowFlag(path, kRowDisabled, on); }
  bool SetRowStatic(const OVString& path, bool on) { return SetRowFlag(path, kRowStatic, on); }
  bool SetRowHidden(const OVString& path, bool on) { return SetRowFlag(path, kRowHidden, on); }

  // ---- The whole list ----
  // Empty text: every row shows. Otherwise only the rows whose text matches (the text
  // service's search match) show, opened with their ancestors; a matching group shows
  // all it holds. The list scrolls to the top. True when something matched or the
  // text was empty.
  bool Filter(const OVString& text);
  void SetValueStore(OVOptionValueStore* store) { valueStore_ = store; }
  OVOptionValueStore* GetValueStore() const { return valueStore_; }
  // Writes every record with an id: a whole number as an integer, any other text as a
  // string. False without a store.
  bool SaveValues();
  // With save, SaveValues first; then every record and row goes.
  void Clear(bool save);
  // Every row takes its text, box state and (for records with conditions) its hidden
  // and disabled flags from the records. Nothing before the window exists. True.
  bool Refresh() override;
  // The finishing step once the options are in: translation of the window (when a
  // translator is loaded), sorting with sort, opening (every row, or those on the way to
  // the expandPaths), closing the collapsePaths, the skin's option images, Refresh, and
  // the first row selected and shown. True.
  bool ArrangeRows(const OVStringArray* expandPaths, const OVStringArray* collapsePaths, bool sort);
  // Removes every top-level row without children. False before the window exists.
  bool RemoveEmptyGroups();

  // ---- State for the parent ----
  // The screen rectangle of the last clicked command row.
  const RECT& GetCommandRect() const { return commandRect_; }
  // While notification 6 runs, the parent may hand in its own editor (a host created
  // in this control, not added to its children); the list then owns it.
  void SetExternalEditor(OVUniversalEdit* editor) { externalEditor_ = editor; }
  // The popup menu running now, or null.
  OVNotificationWnd* GetOpenMenu() const { return openMenu_; }
  // The tick count at which the last popup menu closed.
  DWORD GetLastMenuClose() const { return lastMenuClose_; }
  // Sends code and path to the parent's OnOtherEvent; its answer, false without a
  // framework parent.
  bool Notify(int code, const OVString& path);

  // ---- Overrides of the report control (OVOptionListInput.cpp) ----
  // Option rows act by their kind (see the table above); other rows, disabled rows and
  // rows without a record are the report control's. With an editor open the control
  // only takes the focus. False for no row.
  bool OnItemClicked(OVListItem* item, int x, int y) override;
  // Space and Enter click the first selected row, when no editor is open.
  bool HandleKey(int key, bool isCharacter) override;
  // Only edit and check-edit rows with a record, not disabled.
  bool CanEditColumn(const OVTypedArray<OVListItem*>& items, int column) override;
  // The text of the row being edited (a check-edit row's text part), set as the editor
  // is made.
  OVString GetEditText(const OVTypedArray<OVListItem*>& items, int column) override;
  // The row's text becomes GetEditText; notification 6, then the parent's editor or an
  // OVUniversalEdit (single line, password as the record says) holding GetEditText.
  OVWnd* StartEdit(const OVTypedArray<OVListItem*>& items, int column) override;
  // Edit and check-edit rows: a numeric record keeps its old value for a text that is
  // no number and clamps a number to its range; a check-edit option is ticked. Then
  // Refresh and notification 3. False for other rows.
  bool CommitEdit(const OVTypedArray<OVListItem*>& items, int column, const OVString& text) override;

  // ---- Overrides of the list model ----
  OVListItem* CreateItem(OVListItem* parent) override;
  bool OnItemExpandChanged(OVListItem* item, int state) override;
  bool OnItemRemoved(OVListItem* item) override;

  // ---- The popup menu's listener ----
  void OnPopulate(OVMenuResult& result) override;
  // A multiple-choice entry: its tick flips, and the running selection follows.
  void OnItemToggled(OVMenuItem* item) override;

 private:
  struct Maps;

  // The path with one trailing separator removed.
  OVString TrimPath(const OVString& path) const;
  // The last component of a path.
  OVString LabelOf(const OVString& path) const;
  // The record and path of a row (null / empty when none).
  OVOptionRecord* RecordOfRow(OVListItem* row);
  // Creates the group rows on the way and the rows of one option (data: its item
  // data); the option's rows go into made.
  void AddRows(const OVString& path, OVOptionRecord* record, int data, int image, OVTypedArray<OVListItem*>& made);
  // The text a row shows for its record.
  OVString RowText(OVListItem* row, OVOptionRecord* record, const OVString& path);
  void RefreshRow(OVListItem* row);
  bool SetRowFlag(const OVString& path, uint32_t flag, bool on);
  // Whether the record's conditions hide / disable its rows.
  void EvaluateConditions(const OVOptionRecord* record, bool* hidden, bool* disabled);
  // Clicks by kind (OVOptionListInput.cpp).
  void ShowEntryMenu(OVListItem* row, OVOptionRecord* record, const OVString& path, int kind);
  void ChooseFolder(OVOptionRecord* record, const OVString& path);

  std::unique_ptr<Maps> maps_;
  OVOptionValueStore* valueStore_ = nullptr;
  DWORD lastMenuClose_ = 0;
  bool menuClosedOnce_ = false;
  OVString editText_;
  OVString pathSeparator_{L"\\"};
  OVUniversalEdit* externalEditor_ = nullptr;
  OVStringArray* menuSelection_ = nullptr;
  RECT commandRect_{0, 0, 0, 0};
  bool creatingGroup_ = false;
  // Set while Refresh runs; above 0 while expansions must not refresh each time.
  bool recomputing_ = false;
  int suppressRefresh_ = 0;
  OVNotificationWnd* openMenu_ = nullptr;
  // The entries of the running popup menu.
  const OVStringArray* menuEntries_ = nullptr;
};
