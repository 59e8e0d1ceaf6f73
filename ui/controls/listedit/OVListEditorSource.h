#pragma once
// OVListEditorSource: the data source of a list editor (OVListEditor). The items of the
// edited list live here, not in the editor: the source answers for them (count, text,
// nesting level, check state) and carries out every change the editor asks for; the
// editor only decides which commands are possible and rebuilds its list afterwards.
// Indexes are positions in the flat list in display order (a nested item follows its
// parent, at a level one deeper). Every operation receives the editor first.
//
// Rectangles given to AddItem, EditItem, RemoveItem and HandleCommand are in screen
// coordinates: the pressed button, the selected item's row, or a point at the mouse;
// a source that opens a dialog places it there.
//
// Ownership: the creator of the editor owns the source and keeps it alive while the
// editor lives (the editor keeps a plain pointer).
//
// Threading: the UI thread.

#include <windows.h>

#include "core/OVString.h"

class OVListEditor;

class OVListEditorSource {
 public:
  virtual ~OVListEditorSource() = default;

  // ---- In slot order ----
  // The number of items.
  virtual int GetCount(OVListEditor* editor) = 0;
  // The text of the item at index (without indent).
  virtual void GetItemText(OVListEditor* editor, OVString& out, int index) = 0;
  // The nesting level of the item: 0 at the top level. 0 here.
  virtual int GetItemLevel(OVListEditor* editor, int index);
  // The check state shown (0 unchecked, 1 checked, 2 mixed, 3 the fourth image). 0 here.
  virtual int GetCheckState(OVListEditor* editor, int index);
  // The user changed the item's check box to state. Nothing here.
  virtual void SetCheckState(OVListEditor* editor, int index, int state);
  // A slot kept free so that the change operations below keep their places; the editor
  // never calls it.
  virtual void ReservedOperation(OVListEditor* editor);
  // Adds an item at insertPosition (the count appends); true when the list changed, and
  // newIndex then holds the new item's index. False here.
  virtual bool AddItem(OVListEditor* editor, int insertPosition, const RECT& rect, int& newIndex);
  // Edits the item; true when it changed. False here.
  virtual bool EditItem(OVListEditor* editor, int index, const RECT& rect);
  // Removes the item (with its nested items); true when it went. False here.
  virtual bool RemoveItem(OVListEditor* editor, int index, const RECT& rect);
  // Moves the item at from, with its nested items, past the sibling at to: before it
  // when to is above from, after the sibling's own nested items when below. True when
  // it moved. False here.
  virtual bool MoveItem(OVListEditor* editor, int from, int to);
  // Gives the item a new parent (an index, or -1 for the top level): as the parent's
  // last child, or right after its old parent's block when unnested. With testOnly
  // nothing changes and the answer tells whether it would be possible; otherwise
  // newIndex receives the item's index afterwards. False here.
  virtual bool SetParent(OVListEditor* editor, bool testOnly, int index, int newParent, int& newIndex);
  // The first chance at every command (the translated caption) on the selected index
  // (-1 for none); true when the source carried it out. False here.
  virtual bool HandleCommand(OVListEditor* editor, int selectedIndex, const OVString& caption, const RECT& rect);
  // -1: the editor's own rule decides whether the command is possible; 0 or 1: the
  // source's answer. -1 here.
  virtual int IsCommandEnabled(OVListEditor* editor, int selectedIndex, const OVString& caption);
  // The selection changed to selectedIndex (-1: none). Nothing here.
  virtual void OnSelectionChanged(OVListEditor* editor, int selectedIndex);
};
