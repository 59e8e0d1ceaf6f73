#pragma once
// OVUniversalEdit: the in-place editor that lists put over a cell. A small child window
// ("Orvane Universal Edit Class") that holds exactly one editor, sizes it to the cell,
// passes the value in and out as text and tells its owner what the user does: commit
// or cancel (Enter, Escape), leaving, changing the text, or a navigation key the owner
// should handle (the next cell, scrolling the list). The notification codes and the
// callback are the list layer's (ui/lists/report/OVEditorHost.h), which reaches this
// host through the operations ovui::ConnectControls connects.
//
// Kinds: 0 a single-line edit field, 1 a multi-line one (at least six text lines high),
// 2 an editable combo box with a drop-down of choices, 3 the list dialog
// (OVListDialogCtrl: the value is a list value text), 4 a drop-down list that opens when
// the host is shown with the focus, 5 and 6 editable combo boxes whose drop-down is a
// check list (5) or a plain list (6) and that report only changes. The combo boxes' value
// is their selection: the value text split at the separator goes in, the selected texts
// joined with it come out.
//
// Notifications go to the callback when one is set, else as message 0x88A4 (code,
// value) to the host's parent window (the codes are OVEditorNotify's). The owner reads
// GetValueText and endReason after Commit or FocusLost; it may destroy the host from
// inside a notification.
//
// Ownership: the host owns its editor (a child); the owner owns the host.
//
// Threading: the UI thread.

#include <windows.h>

#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "ui/framework/popups/OVControlsWnd.h"
#include "ui/lists/report/OVEditorHost.h"

class OVComboBox;
class OVEditCtrl;
class OVListDialogCtrl;

class OVUniversalEdit : public OVControlsWnd {
 public:
  enum Kind : int {
    kSingleLineEdit = 0,
    kMultiLineEdit = 1,
    kComboBox = 2,
    kList = 3,
    kDropListComboBox = 4,
    kOptionComboBox = 5,
    kPlainOptionComboBox = 6,
  };
  // The message a host without a callback sends its parent: wParam the code, lParam
  // the value.
  static constexpr UINT kNotifyMessage = 0x88A4;
  static constexpr int kEditId = 1000;
  static constexpr int kComboId = 1001;
  static constexpr int kListId = 1002;
  // A drop-down list opens its list from this one-shot timer after ShowAt, outside the
  // caller's placement (the list runs modally until it closes).
  static constexpr UINT_PTR kOpenDropDownTimer = 1;
  // Lines a multi-line editor is at least high.
  static constexpr int kMultiLineRows = 6;

  // The colours are not used (callers pass -1). readOnly: the editor is read-only;
  // handleEnter: the editor keeps the Enter key (it reaches the host, not a dialog's
  // default button).
  OVUniversalEdit(int textColor, int backColor, bool readOnly, bool handleEnter);
  ~OVUniversalEdit() override;

  // ---- Creation (each makes the host window first; false, no editor, when that fails) ----
  // Kinds 0 and 1 CreateEdit (without an external field or password), 2 and 4
  // CreateComboBox, 3 CreateList, 5 and 6 CreateOptionCombo; false for other kinds.
  bool Create(int kind, const OVWndRef& parent);
  // Kind 1 with multiLine, else 0. An external field is moved into the host and
  // becomes the editor; otherwise a new one is made (id 1000, 12 characters wide).
  bool CreateEdit(const OVWndRef& parent, bool multiLine, OVEditCtrl* externalEdit, bool password);
  // Kind 4 with dropList, else 2: a combo box (id 1001) with a single-selection drop-down,
  // the host's separator, Enter kept as handleEnter says; Enter, Escape, focus loss,
  // text changes and the drop-down's opening are reported.
  bool CreateComboBox(const OVWndRef& parent, bool dropList);
  // Kind 5 with option, else 6: an editable combo box whose drop-down is a check list
  // when option is set; only text changes and the drop-down's opening are reported.
  bool CreateOptionCombo(const OVWndRef& parent, bool option);
  // Kind 3: the list dialog (id 1002), letting Enter through to a dialog unless
  // handleEnter; its commit, cancel and focus loss are reported.
  bool CreateList(const OVWndRef& parent);

  // ---- Use ----
  // With fitToContent the rectangle grows to the preferred size. The host moves there
  // (the parent's client coordinates) and shows without activation; with focus it
  // takes the focus (and its editor with it), and a drop-down list (kind 4) opens its
  // list right after. True.
  bool ShowAt(const RECT& rect, bool fitToContent, bool focus);
  // The editor's value: an edit field's text (kind 0 selects all of it); a combo box's
  // selection (the text split at the separator; an empty text selects nothing) with
  // choices (when given) as its items, its text selected; the list dialog's list value
  // with choices as its known entries. True.
  bool SetValue(const OVString& text, const OVStringArray* choices);
  // The values joined with the separator.
  OVString GetValueText();
  // The array emptied, then the editor's values: an edit field's text, a combo box's
  // selected texts, the list dialog's value text. True.
  bool GetValues(OVStringArray& values);
  // The editor's values appended to the array. True.
  bool AppendValues(OVStringArray& values);
  // Also the combo box's; an empty separator is refused (values could not be split).
  void SetSeparator(const OVString& text);
  // To the callback (its answer as 0 or 1), else message 0x88A4 to the parent window;
  // 0 when the host window does not exist.
  int Notify(int code, int value);

  // The editor of each family; null when the host holds another.
  OVEditCtrl* GetEdit();
  OVComboBox* GetCombo();
  OVListDialogCtrl* GetListDialog();

  // ---- Operations appended to the primary interface ----
  // The edit field's text changed (kinds 0, 1): Changed.
  virtual void OnEditChanged();
  // The edit field lost the focus: FocusLost unless the focus went into the host or the
  // host moves it itself.
  virtual void OnEditFocusLost();
  virtual void OnComboChanged();
  virtual void OnComboChoiceChanged();
  // Enter: end reason 2; with Ctrl a Key of VK_RETURN, else Commit.
  virtual void OnEnter();
  // Escape: end reason 1, Commit.
  virtual void OnEscape();
  virtual void OnChildFocusLost();

  // ---- Overrides ----
  // The focus goes back to the parent when the host has it; then the base teardown.
  void KillAllTimers() override;
  // The editor's preferred size (kind 1 at least six lines high); (-1, -1) without one.
  SIZE GetPreferredSize(const OVSizeQuery& query) override;
  // The base's, without reporting the focus the editor loses meanwhile.
  void SetFocus() override;
  // Navigation keys for the owner: Tab (unless the focused window wants it), Page Up and
  // Down, Ctrl+Home and Ctrl+End (not in a multi-line editor), Up and Down (kinds 0, 2,
  // 5 and 6; not with Shift, nor while a combo box's drop-down or suggestions show).
  bool PreTranslateKey(MSG* message) override;
  // The default background, then the editor.
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override;
  // The editor fills a new, non-empty client rectangle.
  void OnLayout(OVRect* layout) override;
  // The focus goes on to the editor.
  LRESULT OnSetFocus(const OVWndRef& lostFocus) override;
  // The window getting the focus is kept while the editor hears of the loss: Windows
  // may not report it as the focus window yet.
  LRESULT OnKillFocus(const OVWndRef& getsFocus) override;
  // The drop-down list's opening (kOpenDropDownTimer).
  LRESULT OnTimer(UINT_PTR id) override;

  // ---- State (read by the owner and the tests) ----
  bool readOnly;
  bool handleEnter;
  bool suppressFocusNotify = false;
  OVEditorHostCallback* callback = nullptr;
  OVString separator{L"; "};
  int kind = kSingleLineEdit;
  // How editing ended: kOVEditorEndedByEscape, kOVEditorEndedByEnter, or 0.
  int endReason = 0;
  OVWndRef editWnd;
  OVWndRef listWnd;
  OVWndRef comboWnd;
  bool created = false;
  RECT lastLayoutRect{0, 0, 0, 0};

 private:
  bool CreateHostWindow(const OVWndRef& parent);
  // The combo box of kinds 2, 4, 5 and 6 with its drop-down (a check list when asked).
  OVComboBox* MakeComboBox(bool dropList, bool checkList);
  // The editor that is set: edit field, else list dialog, else combo box.
  OVWnd* GetEditor();
  // The focus window (the one getting it, while the host loses it) is the host or
  // inside it.
  bool HoldsFocus();

  bool losingFocus_ = false;
  OVWndRef focusGoesTo_;
};

namespace ovui {

// The list layer's in-place editor operations on this host (OVEditorHost.h); connected
// by ConnectControls.
void ConnectEditorHost();

}  // namespace ovui
