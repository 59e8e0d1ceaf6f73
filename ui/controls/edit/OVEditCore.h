#pragma once
// OVEditCore: the text model of the framework's own edit field (OVEditCtrl) and the text
// interface through which derived controls (combo box, file-name field) and owners drive
// it. The text is a sequence of tokens (OVEditToken.h); the selection runs from the
// anchor to the caret (the active end); the layout (OVEditLayout.h) holds the laid-out
// characters. In design view the tokens hold mark-up (OVEditMarkup.h) shown formatted;
// otherwise the text is shown as it is.
//
// Every change of the text or the selection ends in NotifyChanged, which records an undo
// snapshot when the text changed, asks for a new layout and tells the owner (events 20
// at once and 21 after the change delay, through the window). Operations that need the
// window (focus, invalidation, timers, events) go through GetWindow and do nothing for a
// core without one.
//
// Options are plain fields the creator sets directly after construction (multiLine,
// readOnly, password, frameStyle, widthChars, ...). State fields are public for derived
// controls and tests to read; change them only through the operations.
//
// Files: OVEditCore.cpp (text forms, replacing the text, activation, notification),
// OVEditCoreLayout.cpp (positions, the caret's x, scrolling into view, movement),
// OVEditCoreEdit.cpp (sanitising, inserting, deleting, clipboard, words, completion),
// OVEditCoreUndo.cpp (snapshots, undo and redo), OVEditCoreMenu.cpp (the context menu,
// formatting), OVEditMarkup.cpp (the mark-up and design-view cells).
//
// Threading: the UI thread that owns the control, except GetAutoCompleteList, which an
// autocompletion job may call on its worker: an override reads only data the UI thread
// leaves alone while a job runs.

#include <windows.h>

#include "core/OVArray.h"
#include "core/OVHashTable.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "interfaces/OVImageServices.h"
#include "interfaces/OVToolsServices.h"
#include "ui/controls/edit/OVEditLayout.h"
#include "ui/controls/edit/OVEditToken.h"
#include "ui/framework/layout/OVOwnedRef.h"
#include "ui/framework/windows/OVWndRef.h"

class OVEditCtrl;
class OVEditTag;
class OVMenuLevel;
class OVMenuResult;

// How a state of the undo history differs from the one before it: at unit `at` of the
// joined text (the tokens' texts as stored, one after the other), `removed` was replaced
// by `inserted`. Both are kept, so that undo and redo can apply it either way.
struct OVEditTextChange {
  int at = 0;
  OVString removed;
  OVString inserted;
};

// One undo step: the change that made its text from the step before (empty in the
// oldest step), how that text is cut into tokens, and the caret and the anchor.
struct OVEditSnapshot {
  OVEditTextChange change;
  OVIntArray tokens;  // per token two entries: its kind and its length
  OVEditPosition caret;
  OVEditPosition anchor;
};

// The undo history holds the whole text once, that of the step matching the current
// text, and of every other step only what its change removed and inserted: 1000 changes
// of a long text cost the changes, not 1000 copies of the text.
struct OVEditUndoStack {
  int index = -1;          // the snapshot matching the current text; -1 when empty
  bool restoring = false;  // an undo or redo runs: new snapshots are discarded
  int limit = 1000;
  bool trimmed = false;    // old snapshots were dropped
  OVObjArray<OVEditSnapshot> snapshots;  // oldest first
  // The joined text of snapshot index ("" while empty), in a buffer of its own that each
  // new snapshot changes in place.
  OVString text;
  // The text the last change notification saw: `text` with lastChange applied (an empty
  // change: `text` itself). It differs from `text` while an undo or redo compares the
  // text it restored, or when a change during one left another text.
  OVEditTextChange lastChange;

  int GetCount() const { return snapshots.GetCount(); }
  // The bytes the history holds: its texts, the changes and the records.
  int64_t GetHeldBytes() const;
};

// The suggestion controller of a field (the suggestion popup and the autocompletion
// built on it). The edit control only calls these; until a controller exists every
// call does nothing.
class OVEditSuggestions {
 public:
  virtual ~OVEditSuggestions() = default;
  // The last word of the text changed.
  virtual void Query(const OVString& word, const OVWndRef& anchor) = 0;
  // A key first goes here; true when taken.
  virtual bool HandleKey(int key) = 0;
  virtual bool WantsKey(int key) = 0;
  // The field lost the focus.
  virtual void OnFocusLost() = 0;
  // The suggestion popup holds the focus.
  virtual bool HasFocus() = 0;
  virtual bool IsShown() = 0;
  // Tab: takes the selected suggestion; true when it did.
  virtual bool ActivateSelection(bool byKey) = 0;
  // Hides the popup and stops its searches, whatever its searches are (unlike Escape,
  // which only restarts a search that owns the popup). True.
  virtual bool Hide() = 0;
};

class OVEditCore {
 public:
  // Events fired on the control.
  static constexpr int kTextChanged = 20;
  static constexpr int kTextChangedDelayed = 21;
  static constexpr int kEditEnded = 22;
  static constexpr int kEnterPressed = 23;
  static constexpr int kCompletionAccepted = 24;
  static constexpr int kCommit = 1000;
  static constexpr int kCancel = 1001;
  static constexpr int kFocusLeft = 1002;
  // Window timers.
  static constexpr UINT_PTR kChangeTimer = 1;
  static constexpr UINT_PTR kBlinkTimer = 2;
  // Context-menu commands.
  static constexpr int kCmdCut = 10000;
  static constexpr int kCmdCopy = 10001;
  static constexpr int kCmdPaste = 10002;
  static constexpr int kCmdDelete = 10003;
  static constexpr int kCmdUndo = 10004;
  static constexpr int kCmdRedo = 10005;
  static constexpr int kCmdSelectAll = 10006;
  static constexpr int kCmdSpellingSuggestion = 10100;
  static constexpr int kCmdAddToDictionary = 10101;
  static constexpr int kCmdBold = 10200;
  static constexpr int kCmdItalic = 10201;
  static constexpr int kCmdUnderline = 10202;
  static constexpr int kCmdSmall = 10300;
  static constexpr int kCmdMedium = 10301;
  static constexpr int kCmdLarge = 10302;
  static constexpr int kCmdColour = 10303;
  static constexpr int kCmdView = 10400;

  OVEditCore();
  OVEditCore(const OVEditCore&) = delete;
  OVEditCore& operator=(const OVEditCore&) = delete;

  // ---- The text interface (derived controls override several) ----
  // A new layout of the window (Relayout); nothing without a window.
  virtual void RequestLayout();
  virtual ~OVEditCore();
  // The tokens' texts joined: format 0 plain (design view: the mark-up's plain text;
  // otherwise every line break as CR LF), 1 and 2 as stored (2 takes a selection in
  // design view as balanced mark-up). selectionOnly takes the selected part when there is
  // a valid non-empty selection.
  virtual OVString GetText(bool selectionOnly, int format);
  // Replaces the text: unless mode is 2 an equal text changes nothing (true). The text
  // is sanitised as typed text unless format is not 0. mode 0: no events, 1: events, 2:
  // replace and record a snapshot even when equal.
  virtual bool SetText(const OVString& text, int mode, int format);
  virtual OVString GetCueText() { return cueText; }
  virtual OVEditCtrl* GetWindow() { return nullptr; }
  // The window's font; the layout measurer's default font without a window.
  virtual OVFont* GetFont();
  virtual bool IsCueBold(const OVString&) { return false; }
  virtual bool IsEnabled();
  virtual bool IsCentred() { return centred; }
  virtual bool ShowsGoButton() { return false; }
  virtual bool ShowsClearButton() { return true; }
  virtual bool HasDropDownButton() { return false; }
  virtual bool NewTokenOnActivate() { return false; }
  // The context menu at a screen point (OVEditCoreMenu.cpp).
  virtual void ShowContextMenu(int x, int y);
  // Fires 1000; true.
  virtual bool OnEnter();
  // Opens the innermost open "a" tag's "href"; false without one.
  virtual bool OnLinkClicked(int x, int y, const OVEditPosition& position, const OVObjArray<OVEditTag>& openTags);
  // Keys (OVEditCtrlInput.cpp); false here.
  virtual bool HandleKey(int key, bool ctrl, bool shift);
  virtual bool OnGoButton() { return true; }
  virtual bool OnDropDownButton() { return true; }
  virtual void OnEditStart() {}
  virtual void OnTextChanged();         // fires 20
  virtual void OnTextChangedDelayed();  // fires 21
  virtual void OnEditEnd();             // fires 22
  virtual int GetChangeDelay() { return changeDelay; }
  virtual bool OnLayoutDone() { return true; }
  // The entries inline completion offers; false here (none).
  virtual bool GetAutoCompleteList(OVStringArray& out);
  // The characters that end a word for completion; empty: the whole text is one word.
  virtual OVString GetWordSeparators() { return OVString(); }
  // The suggestion controller made on first use; null here.
  virtual OVEditSuggestions* CreateSuggestions() { return nullptr; }
  virtual bool LayoutScrollBars(const RECT&) { return true; }
  virtual bool UpdateScrollBars() { return true; }
  // A new text token (kind 0).
  virtual OVEditCtrlToken* CreateToken(const OVString& text);

  // ---- Text and activation ----
  // Sanitises (format 0), appends a token unless the text is empty and allowEmpty is
  // not set, then NotifyChanged (true, mode); the new token's index or -1.
  int AddToken(const OVString& text, bool allowEmpty, int mode, int format);
  // Design view on, then SetText (text, 1, 1).
  bool SetMarkup(const OVString& text);
  // Starts editing (caret at position, or kept; everything selected with selectAll 1,
  // -1 meaning selectAllOnActivate). False while it runs and on a disabled or read-only
  // control, which only takes the focus.
  bool Activate(const OVEditPosition* position, int selectAll);
  bool ActivateIfIdle(int selectAll);
  void ResetToEnd();
  void ResetToStart();
  void SelectAll();
  // SetText ("", 1, 0), then Activate when not editing.
  void Clear();
  void EndEditing(bool notify);
  void SetColours(COLORREF text, COLORREF background);
  void SetDesignView(bool design, bool withFormatMenu);
  void SetShowMenuButton(bool show);
  // Creates a checker through the tools module when on (none without it), or destroys an
  // owned one.
  void EnableSpellCheck(bool on);
  // After every change: with endEditing editing ends; a changed text (or notify 2)
  // records a snapshot and, when notify is not 0, fires 20 and arms the delayed 21.
  // False when an owner deleted the control on hearing 22 or 20: the caller then touches
  // nothing of it any more.
  bool NotifyChanged(bool endEditing, int notify);
  // Timer 1's work: the delayed change event when one is due.
  void FlushPendingChange();

  // ---- Positions and scrolling (OVEditCoreLayout.cpp) ----
  int GetTokenCount() const { return tokens.GetCount(); }
  OVEditCtrlToken* GetToken(int index) const {
    return index >= 0 && index < tokens.GetCount() ? tokens[index] : nullptr;
  }
  OVEditPosition MakePosition(int token, int offset);
  // The end of the text: the last token and its length; (-1, 0) without tokens.
  OVEditPosition EndPosition();
  // The position under a point (client coordinates; addScroll adds the scroll offsets).
  // clampOutside maps points outside the text to its start or end; strict keeps cells
  // that stand for no character. False (out invalid) when nothing was found.
  bool PositionFromPoint(int x, int y, bool addScroll, bool clampOutside, bool strict, OVEditPosition& out);
  // The caret x (text coordinates) and line of a position; false when no x is known.
  bool CaretX(const OVEditPosition& position, int* x, int* line);
  // Scrolls so that the position is visible; false for an invalid position.
  bool EnsureVisible(const OVEditPosition& position);
  // One visible character (design view) or one character.
  bool MovePosition(OVEditPosition& position, int count, int flags);
  bool HasSelection() const;  // valid ends that differ
  // The ordered ends of the selection.
  void GetSelection(OVEditPosition& first, OVEditPosition& last) const;
  // Brings a position inside the text: an invalid one (no token) becomes (0, 0), one
  // past the last token the end of the text, an offset past its token's end that end,
  // and one between the two units of a pair the start of the pair.
  void ClampPosition(OVEditPosition& position);
  // ClampPosition for the caret and the anchor.
  void ClampPositions();
  // ClampPosition for the ends that are valid, as every edit and key does first (an owner
  // may have left one past the end of the text or inside a pair); an anchor on no token
  // or past the last one becomes the caret (it marked no selection). True when they held
  // a selection as they stood, even one that is empty now (half a pair selected).
  bool ClampSelection();
  // Lays the text out in rect (textRect).
  void LayoutText(const RECT& rect);
  // The index of the cell a position was on, or the cell holding its offset; -1.
  int CellOfPosition(const OVEditPosition& position);

  // ---- Editing (OVEditCoreEdit.cpp) ----
  void SanitizeText(OVString& text, bool isMarkup);
  bool InsertText(const OVString& text, bool selectInserted, bool isMarkup, int caretAdjust);
  // Deletes the selection, or without one the character after (direction 1) or before
  // (-1) the caret, or nothing (0); a pair above U+FFFF goes as one character. The ends
  // go to a character's start first: a selection that held only half a pair holds
  // nothing then, and nothing goes.
  void DeleteSelection(int direction);
  bool DeleteChar(int direction);
  bool RemoveToken(int direction);
  bool DeleteCharAt(OVEditPosition& position, int direction);
  bool RemoveTokenAt(OVEditPosition& position, int direction);
  // The selected text onto the clipboard, whole characters (the ends go to a character's
  // start first); false when nothing went there (a password field, no selection, the
  // clipboard held by another program).
  bool Copy();
  // Copy, then the selection goes, but only once the clipboard took it.
  void Cut();
  void Paste();
  void Delete();
  bool AcceptCompletion();
  void CancelCompletion();
  void WordLeft(OVEditPosition& position);
  void WordRight(OVEditPosition& position);
  void SelectWord();
  void UpdateSuggestions();
  // Deletes an owned suggestion controller (its searches stopped first) and forgets it.
  void DestroySuggestions();
  // The tags open at an offset of the caret's token (design view).
  bool ApplyTag(const OVEditTag& tag);
  bool TidyMarkup();

  // ---- Undo (OVEditCoreUndo.cpp) ----
  // Records the tokens, caret and anchor as the newest step (discarded while an undo or
  // redo runs), dropping the redo steps and, past the limit, the oldest.
  void PushSnapshot();
  bool Undo();
  bool Redo();
  bool CanUndo() const;
  bool CanRedo() const;

  // ---- Context menu and spelling (OVEditCoreMenu.cpp) ----
  // The spelling items (when the clicked cell is misspelled), the formatting items (with
  // the format menu), then the editing items.
  bool BuildContextMenu(OVMenuLevel* level, const OVEditPosition& clicked);
  bool HandleMenuCommand(const OVMenuResult& result);
  // The word (letters, inner apostrophes and hyphens) of a token around offset, with its
  // start; empty when none lies there.
  OVString SpellingWordAt(int token, int offset, int* start);
  // Checks a cell's word once per layout (flag 0x2) and marks it misspelled (0x4); the
  // answers of one paint are kept per token and word start. Nothing without a checker,
  // and never in a password field (the dots would tell whether it is a word).
  void CheckCellSpelling(int cell);

  // ---- State ----
  OVObjArray<OVEditCtrlToken> tokens;
  OVEditLayout layout;
  OVHashMap<uint32_t, SIZE> measureCache;  // character -> size in the control's font
  OVEditPosition caret;
  OVEditPosition anchor;
  bool busy = false;
  bool editing = false;
  bool menuOpen = false;
  int scrollX = 0;
  int scrollY = 0;
  bool dragging = false;
  RECT textRect{0, 0, 0, 0};
  RECT caretRect{0, 0, 0, 0};
  int blinkPhase = 0;
  // The caret blink rate in milliseconds, read from the user's settings once (0: not yet).
  int blinkRate = 0;
  OVWndRef menuButton;
  OVWndRef clearButton;
  OVWndRef goButton;
  OVWndRef dropDownButton;
  bool showMenuButton = false;
  bool showClearButton = false;
  bool showCue = true;
  bool cueWhileEditing = false;
  int cueFlags = kOVTextCenter | kOVTextVCenter;
  OVOwnedRef<OVFont> boldFont;
  OVEditUndoStack undo;
  bool changePending = false;
  int completionToken = -1;
  OVString completionText;
  OVEditHelper* spellChecker = nullptr;
  bool ownsSpellChecker = true;
  OVEditSuggestions* suggestions = nullptr;
  bool ownsSuggestions = true;

  // ---- Options ----
  int maxLength = -1;              // > 0: the plain text never grows beyond it
  bool multiLine = false;
  bool allowTabs = false;
  bool selectAllOnActivate = true;
  int readOnly = 0;                // creators store 0 or 1
  bool customColours = false;
  COLORREF textColour = static_cast<COLORREF>(-1);
  COLORREF selectedTextColour = static_cast<COLORREF>(-1);
  COLORREF cueColour = static_cast<COLORREF>(-1);
  COLORREF linkHotColour = static_cast<COLORREF>(-1);
  COLORREF backColour = static_cast<COLORREF>(-1);
  COLORREF selectionColour = static_cast<COLORREF>(-1);
  OVString cueText;
  bool centred = false;
  bool notifyEnter = false;
  bool endOnEnter = false;
  int changeDelay = 10;
  bool noFrame = false;
  bool password = false;
  bool designView = false;
  bool formatMenu = false;
  bool showFieldLabels = false;
  bool suggestionPopup = false;
  bool wantsEnter = false;
  // Claims Escape from dialog navigation while editing (an in-place editor cancels with it);
  // a plain field leaves Escape to its dialog.
  bool wantsEscape = false;
  bool rightToLeft = false;
  int frameStyle = 0;              // 0 edit frame, 1 search box, 2 with drop-down arrow
  int widthChars = 24;
  bool dropDownOpen = false;

 protected:
  // Window steps; nothing without a window.
  void InvalidateWindow();
  void FireWindowEvent(int code);
  void FocusWindow();
  void SetWindowTimer(UINT_PTR id, UINT milliseconds);
  void KillWindowTimer(UINT_PTR id);
  // Hides the caret: invalidates and empties caretRect, kills timer 2.
  void HideCaret();
  // Restarts the caret blink (timer 2 at the blink rate, phase 0).
  void RestartBlink();
  // Ends a mouse drag (releases the capture).
  void EndDrag();
  // The plain text of a token's text (design view: the mark-up's plain text).
  OVString PlainTextOf(const OVString& text) const;
  // The tokens' texts as stored, one after the other (GetText (false, 1)); a single
  // token's text is shared, not copied.
  OVString JoinedText() const;
  // Replaces a token's units from start to end by insert, in the token's own buffer
  // when it is a text token.
  void SpliceToken(int token, int start, int end, const OVString& insert);
  // Removes the characters from first to last (first before last, not the whole text) in
  // one pass per token; tokens it leaves empty go, one empty token staying when none is
  // left. Answers the place where the two ends meet.
  OVEditPosition DeleteRange(const OVEditPosition& first, const OVEditPosition& last);

 private:
  // After a change notification saw text (the joined text): a new step, or, while an
  // undo or redo runs, only the note of the text seen.
  void RecordText(const OVString& text);
  // Moves the history one step (forward: redo) and puts that step's tokens back.
  void StepHistory(bool forward);
  // Puts the tokens of a snapshot back, copied from undo.text.
  void RestoreTokens(const OVEditSnapshot& snapshot);
};

namespace ovui {

// The caret blink period for the "CursorBlinkRate" text: clamped to 100..1000 ms; 530
// when the text holds no positive number.
int EditBlinkRateFromText(const OVString& text);
// The current user's caret blink rate ("Control Panel\Desktop", "CursorBlinkRate").
int GetEditBlinkRate();
// Per channel text + ((background - text) x 51 >> 7), clamped; top byte cleared.
COLORREF BlendCueColour(COLORREF text, COLORREF background);
// A character the field accepts from typing: printable by the character classes.
bool IsPrintableEditChar(wchar_t c);

}  // namespace ovui
