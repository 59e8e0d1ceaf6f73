#pragma once
// OVFilenameWnd: a windowless field for a file or folder path: a text part (an edit
// control or an editable combo box) with either a "Browse" button beside it that opens
// the tools module's file or folder picker, or the shell's folder tree below it. Folder
// fields complete the folder being typed from the sub-folders on disk, and hand their
// path out with exactly one trailing backslash.
//
// Modes (fixed at Create):
//   0   edit, "Browse" opens the file picker on the current path; GetPath as typed
//   1   edit, "Browse" opens the file picker in the current folder; as typed
//   2   combo box, "Browse" as mode 1; as typed
//   3   edit, "Browse" opens the folder picker "Select Path"; one trailing backslash,
//       folder suggestions
//   4   combo box, "Browse" as mode 3; one trailing backslash, folder suggestions
//   5   edit alone (the button exists but is never placed and opens nothing); one
//       trailing backslash, folder suggestions
//   6   combo box with the folder tree below it (400 pixels and one gap), no button; a
//       folder picked in the tree replaces the text; as typed
//   any other (-1): edit, "Browse" opens nothing; as typed
//
// The text part knows its field (not owned): OVFilenameEdit offers the field's folder
// suggestions for the edit control's inline completion, OVFilenameCombo for the combo
// box's suggestion popup; both complete the part after the last backslash.
//
// Ownership: the text part, the button and the tree are owned children of the field;
// the field holds weak references to them.
//
// Threading: the UI thread, except GetFolderSuggestions, which reads only the mode
// (fixed after Create) and the text it is given, and runs on the combo box's
// autocompletion worker too.

#include "core/OVCriticalSection.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "system/paths/OVFilename.h"
#include "ui/controls/combo/OVComboBox.h"
#include "ui/controls/edit/OVEditCtrl.h"
#include "ui/framework/windowless/OVControlWnd.h"

class OVFilenameWnd;

class OVFilenameEdit : public OVEditCtrl {
 public:
  explicit OVFilenameEdit(OVFilenameWnd* field) : field_(field) {}

  // The field's folder suggestions for the current plain text; false without any.
  bool GetAutoCompleteList(OVStringArray& out) override;
  // "\": completion works on the part after the last backslash.
  OVString GetWordSeparators() override;

 private:
  OVFilenameWnd* field_;
};

// Threading: the UI thread, except GetAutoCompleteList (any thread); a lock guards
// field_ and text_.
class OVFilenameCombo : public OVComboBox {
 public:
  explicit OVFilenameCombo(OVFilenameWnd* field);
  // The autocompletion's search ends before the field is forgotten.
  ~OVFilenameCombo() override;

  // The field's folder suggestions for the plain text (the item list is not offered);
  // false without any. Any thread: it reads the text as last changed on the UI thread.
  bool GetAutoCompleteList(OVStringArray& out) override;
  // "\".
  OVString GetWordSeparators() override;
  // Every change of the text passes here before the suggestions are asked: the text
  // the completion reads is taken, then the base.
  void RequestLayout() override;
  // The field goes: a running search ends, and none asks the field from now on.
  void DetachField();

 private:
  OVCriticalSection lock_;
  OVFilenameWnd* field_;
  // The plain text as the UI thread last saw it, for the completion worker.
  OVString text_;
};

class OVFilenameWnd : public OVControlWnd {
 public:
  // Width of the text part, in average characters.
  static constexpr int kTextWidthChars = 64;
  // Height of the folder tree of mode 6 (one gap more lies between it and the text).
  static constexpr int kTreeHeight = 400;

  OVFilenameWnd();
  // The combo box's completion stops asking the field first.
  ~OVFilenameWnd() override;

  const char* GetClassName() const override;
  // "OVFilenameWnd", then "OVControlWnd" and the bases.
  bool IsKindOf(const char* className) const override;

  // Stores path, mode and filter (passed unchanged to the file pickers), then creates
  // the window part; the children are made in Initialize. OVControlWnd::Create's result.
  bool Create(const OVWndRef& parent, const OVFilename& path, int mode, const OVString& filter);
  using OVControlWnd::Create;

  // The text part's text, in modes 3, 4 and 5 ending in exactly one backslash (an empty
  // text stays empty, a text of exactly two backslashes stays as it is); the stored
  // path when the text part is not a live window.
  OVFilename GetPath();
  // Stores path; with updateText the live text part shows it; with updateTree the live
  // tree selects its deepest existing folder (not for a network path, whose listing
  // would wait on the network); the text stays as given.
  void SetPath(const OVFilename& path, bool updateText, bool updateTree);
  void SetPath(const OVFilename& path) { SetPath(path, true, true); }
  // The combo box's items (a copy is kept); nothing shows them in the edit modes.
  void SetItems(const OVStringArray& items);
  int GetMode() const { return mode_; }
  // Completion candidates for text (modes 3, 4 and 5 only): the sub-folders of the
  // folder up to text's last backslash, each name followed by "\", for a plain drive
  // path ("C:\..."); nothing for a network or relative path or a folder that cannot be
  // listed. Always true.
  bool GetFolderSuggestions(const OVString& text, OVStringArray& out) const;

  // ---- Overrides ----
  // The base, then the text part (its text the path, 64 characters wide), and the
  // folder tree (mode 6) or the "Browse" button with their events bound.
  void Initialize() override;
  // The button and the text part take the same state, then the base.
  bool Enable(bool enable) override;
  // GetPath's text.
  OVString GetText() override;
  // SetPath (text, true, true).
  void SetText(const wchar_t* text) override;
  // The text part's size, at least the standard control height; mode 6 one gap and the
  // tree higher; modes other than 5 and 6 one gap and the button's width wider.
  SIZE GetPreferredSize(const OVSizeQuery& query) override;
  // Mode 6: the text part at the top, the tree below; mode 5: the text part fills
  // everything; else the button at the right at its width and the text part in the rest.
  void OnLayout(OVRect* layout) override;

  // The "Browse" button was clicked: the mode's picker, owned by the host window, opens
  // on the current path; a chosen path replaces the text (change events fire), a
  // cancelled picker changes nothing.
  virtual void OnBrowse();
  // The tree's selection changed: a folder with a path replaces the text (the stored
  // path follows at the next GetPath). Selections the field makes itself are passed
  // over, so that a typed folder that does not exist yet keeps its text.
  virtual void OnTreeSelection();

  // ---- For owners and tests ----
  OVWndRef GetBrowseButton() const { return browseButton_; }
  OVWndRef GetEdit() const { return edit_; }
  OVWndRef GetCombo() const { return combo_; }
  OVWndRef GetTree() const { return tree_; }
  // The text part's window (the combo box, else the edit control), or null when it is
  // gone.
  OVControlWnd* GetTextPart() const;

 private:
  // Modes that hand out folders with one trailing backslash and suggest sub-folders.
  bool IsFolderMode() const { return mode_ == 3 || mode_ == 4 || mode_ == 5; }
  bool HasCombo() const { return mode_ == 2 || mode_ == 4 || mode_ == 6; }
  // The tree selects the folder of text, unless it is a network path.
  void SelectInTree(const OVString& text);

  OVWndRef browseButton_;
  OVWndRef edit_;
  OVWndRef combo_;
  OVWndRef tree_;
  int mode_ = -1;
  OVFilename path_;
  OVStringArray items_;
  OVString filter_;
  // The field moves the tree's selection itself.
  bool selectingInTree_ = false;
};
