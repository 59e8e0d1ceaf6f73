#pragma once
// OVFilenameWnd: a windowless field for a file or folder path: a text part (an edit
// control) with a "Browse" button beside it that opens the tools module's file or
// folder picker. Folder fields complete the folder being typed from the sub-folders on
// disk, and hand their path out with exactly one trailing backslash.
//
// Modes (fixed at Create):
//   0   edit, "Browse" opens the file picker on the current path; GetPath as typed
//   1   edit, "Browse" opens the file picker in the current folder; as typed
//   3   edit, "Browse" opens the folder picker "Select Path"; one trailing backslash,
//       folder suggestions
//   5   edit alone (the button exists but is never placed and opens nothing); one
//       trailing backslash, folder suggestions
//   any other (-1): edit, "Browse" opens nothing; as typed
//
// OVFilenameEdit is the text part: an edit control that knows its field (not owned)
// and offers the field's folder suggestions for inline completion of the part after
// the last backslash.
//
// Ownership: the text part and the button are owned children of the field; the field
// holds weak references to them.
//
// Threading: the UI thread, except GetFolderSuggestions, which reads only the mode
// (fixed after Create) and the text it is given, and may run on a completion worker.

#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "system/paths/OVFilename.h"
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

class OVFilenameWnd : public OVControlWnd {
 public:
  // Width of the text part, in average characters.
  static constexpr int kTextWidthChars = 64;

  OVFilenameWnd();
  ~OVFilenameWnd() override;

  const char* GetClassName() const override;
  // "OVFilenameWnd", then "OVControlWnd" and the bases.
  bool IsKindOf(const char* className) const override;

  // Stores path, mode and filter (passed unchanged to the file pickers), then creates
  // the window part; the children are made in Initialize. OVControlWnd::Create's result.
  bool Create(const OVWndRef& parent, const OVFilename& path, int mode, const OVString& filter);
  using OVControlWnd::Create;

  // The text part's text, in modes 3 and 5 ending in exactly one backslash (an empty
  // text stays empty, a text of exactly two backslashes stays as it is); the stored
  // path when the text part is not a live window.
  OVFilename GetPath();
  // Stores path; with updateText the live text part shows it.
  void SetPath(const OVFilename& path, bool updateText, bool updateTree);
  void SetPath(const OVFilename& path) { SetPath(path, true, true); }
  int GetMode() const { return mode_; }
  // Completion candidates for text (modes 3 and 5 only): the sub-folders of the folder
  // up to text's last backslash, each name followed by "\", for a plain drive path
  // ("C:\..."); nothing for a network or relative path or a folder that cannot be
  // listed. Always true.
  bool GetFolderSuggestions(const OVString& text, OVStringArray& out) const;

  // ---- Overrides ----
  // The base, then the text part (its text the path, 64 characters wide) and the
  // "Browse" button with its click bound to OnBrowse.
  void Initialize() override;
  // The button and the text part take the same state, then the base.
  bool Enable(bool enable) override;
  // GetPath's text.
  OVString GetText() override;
  // SetPath (text, true, true).
  void SetText(const wchar_t* text) override;
  // The text part's size, at least the standard control height; in modes other than 5
  // one gap and the button's width wider.
  SIZE GetPreferredSize(const OVSizeQuery& query) override;
  // The button at the right at its width and the text part in the rest (mode 5: the
  // text part fills everything).
  void OnLayout(OVRect* layout) override;

  // The "Browse" button was clicked: the mode's picker, owned by the host window, opens
  // on the current path; a chosen path replaces the text (change events fire), a
  // cancelled picker changes nothing.
  virtual void OnBrowse();

  // ---- For owners and tests ----
  OVWndRef GetBrowseButton() const { return browseButton_; }
  OVWndRef GetEdit() const { return edit_; }
  // The text part's window, or null when it is gone.
  OVControlWnd* GetTextPart() const;

 private:
  // Modes that hand out folders with one trailing backslash and suggest sub-folders.
  bool IsFolderMode() const { return mode_ == 3 || mode_ == 5; }

  OVWndRef browseButton_;
  OVWndRef edit_;
  int mode_ = -1;
  OVFilename path_;
  OVString filter_;
};
