#pragma once
// OVListDialogCtrl: the editor of a list value (OVListValue): text entries, each checked
// or not, held as one text. The universal edit host makes it its editor for list values:
// SetValue gives it the value and the known entries, GetValue reads the result, and the
// owner hears 1000 (commit: Enter in the list, or in an empty "Add:" field), 1001
// (cancel: Escape in the list or the field) and 1002 (the focus left the control).
// An "Add:" combo box above the list takes new entries (its drop-down offers the known
// entries; Enter adds what was typed, split at ";"). A check list shows the entries; its
// right-click menu moves, renames, sorts, checks and unchecks them, exchanges them with
// the clipboard as plain text and edits them all as text (OVListTextDialog).
//
// Files: OVListDialogCtrl.cpp (value, rows, layout, focus), OVListDialogMenu.cpp (the
// item menu and its commands).
//
// Ownership: the combo box (made by the control factory: ovui::ConnectControls must have
// run) and the list are owned children. The recent entries (RememberEntry) are the
// window manager's, shared by the process.
//
// Threading: the UI thread.

#include <windows.h>

#include <cstdint>

#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "ui/controls/listdialog/OVListValue.h"
#include "ui/framework/windowless/OVControlWnd.h"

class OVComboBox;
class OVListDialogList;
class OVMenuLevel;

class OVListDialogCtrl : public OVControlWnd {
 public:
  // Events fired to the owner.
  static constexpr int kCommitEvent = 1000;
  static constexpr int kCancelEvent = 1001;
  static constexpr int kFocusLeftEvent = 1002;
  // Known entries are added to the rows (unchecked) only when there are 1 to this many
  // of them and at most this many entries.
  static constexpr int kMaxKnownShown = 50;
  static constexpr int kMaxRecentEntries = 10;
  // Room below the list in the preferred height.
  static constexpr int kListReserve = 48;
  // The gap between the "Add:" row and the list.
  static constexpr int kRowGap = 8;
  // The "Add:" caption: a plain label left of the field at its own width.
  static constexpr int kAddLabelStyle = 3;
  // Item menu ids (the data of 1000 is the offset, of 3000 the check state).
  enum MenuId : int {
    kMenuMove = 1000,
    kMenuRename = 2000,
    kMenuCheckAll = 3000,
    kMenuEditAsText = 4000,
    kMenuSortAll = 5000,
    kMenuAddRecent = 6000,
    kMenuCopy = 7000,
    kMenuPaste = 7001,
  };
  // Candidates from the recent entries shown in the menu at most.
  static constexpr int kMaxMenuCandidates = 3;

  OVListDialogCtrl();
  ~OVListDialogCtrl() override;

  const char* GetClassName() const override;
  // "OVListDialogCtrl", then the control's test.
  bool IsKindOf(const char* className) const override;

  // Creates the "Add:" row and the list.
  void Initialize() override;
  // The "Add:" row's width; its height + 8 + the list's preferred height + 48.
  SIZE GetPreferredSize(const OVSizeQuery& query) override;
  // The "Add:" row at the top, the list in the rest.
  void OnLayout(OVRect* layout) override;
  // Unless transparent, skin colour 5 behind the children.
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override;
  // The focus goes on to the "Add:" field.
  LRESULT OnSetFocus(const OVWndRef& lostFocus) override;

  // ---- Operations appended to the primary interface ----
  // Enter in the "Add:" field: an empty field commits (1000 to the owner); otherwise its
  // text is added (AddEntries, selecting) and the field empties, keeping the focus.
  virtual void OnComboCommit();
  // Escape in the field: 1001 to the owner.
  virtual void OnComboCancel();
  // 1002 to the owner, unless the text editor runs or the focus went into this control,
  // a popup menu or the field's suggestion popup.
  virtual void OnFocusLeft();
  // The window holding the focus is neither this control, nor inside it, nor a popup
  // menu window (nor, once there, the combo box's suggestion popup). No window: true.
  bool IsOutside(const OVWndRef& focus);

  // ---- The value ----
  // Parses the value (not a list value: an empty, ordered list). With known entries
  // they are kept sorted, and when there are 1 to 50 of them and at most 50 entries,
  // each that is not an entry (ignoring case) is appended unchecked. The rows are
  // rebuilt without a selection.
  void SetValue(const OVString& text, const OVStringArray* known);
  OVString GetValue() const { return value_.GetText(); }
  // Checks the parts of text that are entries, inserts the others checked (in sorted
  // place when the entries are sorted); the rows are rebuilt selecting the last part
  // (when select).
  void AddEntries(const OVString& text, bool select);
  // Puts text first among the window manager's recent entries (at most 10, an earlier
  // copy removed, compared ignoring case). Nothing for an empty text.
  static void RememberEntry(const OVString& text);
  // The texts of the recent entries that are known entries, in recent order.
  void GetMenuCandidates(OVStringArray& candidates) const;
  void GetMergedKnownEntries(OVStringArray& known) const { value_.GetMergedKnownEntries(known); }
  // Text typed into the "Add:" field and not yet added: the field has the focus and
  // holds text (never while the text editor runs).
  bool HasPendingText();
  // The rows anew from the value; the row of entry selectEntry (-1: none) selected and,
  // with scroll, scrolled into view.
  void RebuildList(int selectEntry, bool scroll);

  // ---- The item menu (OVListDialogMenu.cpp) ----
  // The menu's items (see MenuId) into level.
  void BuildItemMenu(OVMenuLevel* level);
  // Opens the menu at anchor (screen coordinates; empty: the selected row's rectangle)
  // and carries out the chosen command.
  void ShowItemMenu(const RECT& anchor);
  // Carries out an item's command on the selected row: data is the offset of a move,
  // the state of a check-all, text the candidate of an add. False for an unknown id or
  // a command that changed nothing.
  bool RunMenuCommand(int id, intptr_t data, const OVString& text);
  // The checked entries as lines in the text dialog; on OK they replace the value
  // (sorted when not ordered). False when cancelled.
  bool EditAsText();
  // The plain text of the checked entries to the clipboard.
  bool CopyToClipboard();
  // A non-empty clipboard text replaces the value (sorted when not ordered). False
  // (nothing changed) for an empty clipboard.
  bool PasteFromClipboard();
  // The entry of the selected row; -1 without one.
  int GetSelectedEntry();

  // ---- Access ----
  OVListValue& GetModel() { return value_; }
  const OVStringArray& GetKnownEntries() const { return known_; }
  OVListDialogList* GetList();
  OVComboBox* GetCombo();
  // Enter in the list goes on to a dialog's default button instead of committing.
  void SetLetEnterThrough(bool on);
  bool IsTextEditorOpen() const { return textEditorOpen_; }
  // Fires an event to the owner (the list's Enter and Escape).
  void FireToOwner(int code) { FireEvent(code, false, 0); }

  // ---- Options ----
  // No background of its own: the parent shows through.
  bool transparent = false;

 private:
  // The value changed as a whole (paste, text editor): sorted when not ordered, then
  // the rows without a selection.
  void ReplaceFromPlainText(const OVString& text);

  OVWndRef combo_;
  OVWndRef list_;
  OVListValue value_;
  OVStringArray known_;
  bool textEditorOpen_ = false;
};
