#pragma once
// OVListEditor: a composite control that edits an ordered, optionally nested list whose
// items live in a caller's data source (OVListEditorSource): a one-column list on the
// left (OVListEditorList) and a column of command buttons on the right ("Add...",
// "Edit...", "Remove", "Preset", "Move Up", "Move Down", "Nest", "Unnest"). The editor
// decides which commands are possible, asks the source to carry them out and rebuilds
// its list. When the editor is too low for its buttons, one "Commands..." button takes
// their place and offers the same commands as a popup menu (OVNotificationWnd), as does
// the list's item menu. Items can also be reordered by dragging them.
//
// Commands are matched by their translated captions (GetLocalizedString), which is what
// the source receives in HandleCommand and IsCommandEnabled.
//
// Use: construct, set the options (SetNesting, SetCheckList, SetIndent, SetReordering),
// Create (parent, id, source), add it to the parent's children, then CreateButtons with
// the commands wanted. The composite's factory makes one with CreateListEditor; its
// source is set afterwards with SetSource.
//
// Structure of the flat list (index, level): an item's parent is the nearest earlier
// item with a smaller level; its nested items are the items right after it with a
// greater level; its move target in a direction is the next item of the same level
// that way, passing deeper items, none at the list's edge or at a shallower item (so
// an item never leaves its parent).
//
// Ownership: the list and the buttons are owned windowless children; the source is not
// owned.
//
// Threading: the UI thread.

#include <windows.h>

#include "core/OVArray.h"
#include "core/OVString.h"
#include "ui/framework/windowless/OVControlWnd.h"
#include "ui/framework/windows/OVWndRef.h"

class OVButton;
class OVListEditorList;
class OVListEditorSource;
class OVMenuLevel;

class OVListEditor : public OVControlWnd {
 public:
  // The menu id of every command in the commands menu.
  static constexpr int kCommandMenuId = 1000;
  // The caption of the separator entry.
  static constexpr const wchar_t* kDivider = L"<divider>";

  struct ButtonEntry {
    OVString caption;   // as shown (translated)
    bool topGroup = false;
    bool shown = false;  // shown as a button
    bool inMenu = false;
    OVWndRefT<OVButton> button;  // empty for the separator
  };

  OVListEditor();
  // The buttons' entries go; the owned children go with the composite.
  ~OVListEditor() override;

  const char* GetClassName() const override;
  // "OVListEditor", then the control's test.
  bool IsKindOf(const char* className) const override;

  // The list (no header, a border, single selection) and the "Commands..." button, then
  // a full rebuild.
  void Initialize() override;
  // The editor, its list and the buttons follow (a button only when its command is
  // possible); the buttons show only while the editor is enabled.
  bool Enable(bool enable) override;
  // Paints the children only.
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override;
  // The button column at the right (8 px from the list, at most 60 % of the width):
  // top-group buttons from the top, the others from the bottom; only "Commands..." when
  // the editor is lower than GetButtonsHeight. The list takes the rest.
  void OnLayout(OVRect* layout) override;

  // ---- Operations appended, in slot order ----
  // A command button was clicked: its command runs with the button's screen rectangle.
  virtual void OnButtonClicked(OVWndEvent* event);
  // The commands menu at the "Commands..." button.
  virtual void OnCommandsClicked();
  // A double click: "Edit..." on an item, "Add..." on empty space, when the command is
  // there and possible, placed at the mouse.
  virtual void OnItemActivated();

  // ---- Creation and options ----
  // Keeps the source, takes the id and lives inside parent (the caller adds it to the
  // parent's children). True.
  bool Create(const OVWndRef& parent, int id, OVListEditorSource* source);
  using OVControlWnd::Create;
  // A new source (null: none) and a full rebuild.
  void SetSource(OVListEditorSource* source);
  OVListEditorSource* GetSource() const { return source_; }
  // Options, read by CreateButtons and the rebuild: set them before CreateButtons.
  void SetNesting(bool on) { nesting_ = on; }
  bool GetNesting() const { return nesting_; }
  void SetCheckList(bool on) { checkList_ = on; }
  bool GetCheckList() const { return checkList_; }
  void SetIndent(const OVString& indent) { indent_ = indent; }
  const OVString& GetIndent() const { return indent_; }
  void SetReordering(bool on) { reordering_ = on; }
  bool GetReordering() const { return reordering_; }

  // ---- Buttons ----
  // Replaces every entry: "Add...", "Edit...", "Remove" (each when asked; top group,
  // button, in the menu), "Preset" (when asked; top group, button, not in the menu), a
  // separator, "Move Up" and "Move Down" with reordering on (shown as buttons as asked,
  // in the menu), and with nesting on another separator, "Nest" and "Unnest".
  void CreateButtons(bool add, bool edit, bool remove, bool preset, bool moveUpButton, bool moveDownButton);
  // Appends an entry; a caption other than the separator's gets a push button whose
  // click runs OnButtonClicked, enabled as its command allows.
  void AddButton(const OVString& caption, bool topGroup, bool shown, bool inMenu);
  // Every button and entry goes.
  void RemoveAllButtons();
  int GetButtonCount() const { return buttons_.GetCount(); }
  const ButtonEntry& GetButton(int index) const { return *buttons_[index]; }
  // The entry's button for a translated caption; null when there is none.
  OVButton* FindButton(const OVString& caption);
  // The height the buttons shown as buttons need: each the default control height
  // (GetWindowFrameSkinMetric), 2 px apart; 0 without any.
  int GetButtonsHeight();
  OVButton* GetCommandsButton() const;
  OVListEditorList* GetList() const;

  // ---- Commands ----
  // Whether a command (translated caption) is possible on index: the source's answer
  // when it gives one, else "Add..." always; "Edit..." and "Remove" on an item;
  // "Move Up" / "Move Down" with reordering and a move target that way; "Nest" with a
  // previous sibling the source accepts as parent; "Unnest" on a nested item whose
  // grandparent (or the top level) the source accepts; any other caption always.
  bool IsButtonEnabled(const OVString& caption, int index);
  // Whether an entry with the caption exists.
  bool HasCommand(const OVString& caption);
  // Runs a command on the selected item (rect in screen coordinates), the source first,
  // and rebuilds the list selecting where the item went. Commands on no item or on an
  // index past the count do nothing.
  void ExecuteButton(const OVString& caption, const RECT& rect);
  // Fills level with the commands menu: every entry in the menu (separators as lines,
  // commands with id 1000 and their entry's index as data, grayed when not possible),
  // then with reordering a separator and the grayed hint "Drag items to reorder list".
  void BuildCommandsMenu(OVMenuLevel* level);
  // Runs the commands menu at rect (screen; empty: the selected row) and executes the
  // chosen command.
  void ShowCommandsMenu(const RECT& rect);
  bool IsMenuOpen() const { return menuOpen_; }

  // ---- The list ----
  // Full: the rows made anew from the source, the scroll position kept; select -1 is the
  // current selection (0 without one), -2 the current selection. Partial: the rows'
  // texts and check states updated in place. Then a select index >= 0 is selected and
  // the source told, and the buttons enabled as their commands allow. Nothing while a
  // rebuild runs.
  void RebuildList(bool full, int selectIndex);
  bool IsRebuilding() const { return rebuilding_; }
  // The selected row; -1 for none.
  int GetSelectedIndex();
  // Every item checked (or unchecked); the source hears of each.
  void CheckAll(bool checked);
  // The list's selection changed (not during a rebuild): buttons refreshed, source told.
  void OnListSelectionChanged();

  // ---- The structure of the source's flat list ----
  // The nearest earlier item with a smaller level; -1 for none or a bad index.
  int GetParentIndex(int index);
  // The number of items right after index with a greater level.
  int GetNestedCount(int index);
  // The next item of the same level in the direction (-1 up, 1 down), passing deeper
  // items; -1 at the edge or at a shallower item.
  int GetMoveTarget(int index, int direction);
  // Where the item at index is after moving past target: target when up; target + its
  // nested items - the item's nested items when down.
  int GetMovedPosition(int index, int target);

 private:
  // The translated caption of a command name.
  static OVString Caption(const wchar_t* name);
  bool IsCaption(const OVString& caption, const wchar_t* name) const;
  int GetCount();
  int GetLevel(int index);
  // The item's row text: the indent once per level, then the source's text.
  OVString GetRowText(int index);
  // Every button enabled when the editor is and its command is possible.
  void UpdateButtonStates();
  // Moves the item at index one sibling in direction; its new index, or -1.
  int MoveOneStep(int index, int direction);

  OVListEditorSource* source_ = nullptr;
  bool nesting_ = false;
  bool checkList_ = false;
  OVString indent_;
  bool reordering_ = true;
  bool menuOpen_ = false;
  bool rebuilding_ = false;
  OVWndRefT<OVListEditorList> list_;
  OVWndRefT<OVButton> commandsButton_;
  OVObjArray<ButtonEntry> buttons_;

  friend class OVListEditorList;
};
