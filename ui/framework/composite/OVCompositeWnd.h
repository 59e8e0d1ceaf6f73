#pragma once
// OVCompositeWnd: the window that holds child windows, windowless controls and windows
// with their own HWND alike, in one ordered list (index 0 is the bottom child) with a
// keyboard order and an ownership flag. It links dependent children (a caption, a side
// button) to the control they belong to, lines the captions of many controls up in
// columns of equal width, measures and places children with their dependents, and
// routes the timers of its windowless children through its host window. Every window
// of the framework derives from it.
//
// Input: mouse messages go to the windowless child under the point (the capture child
// first; the topmost wins), in the child's own coordinates, and then to the composite's
// own handling; keys go to the deep focus child, then to the composite's DefaultProc.
// Tab and the Left and Right arrows move the focus through the focusable descendants in
// tab order (PreTranslateKey, on key-down messages only). Every step that calls into a
// child watches the composite and does not touch it again when the child's handler
// destroyed it. Painting draws the visible windowless children bottom to top, each
// clipped to its rectangle and with the origin moved to its corner.
//
// Files: OVCompositeWnd.cpp (child list, ids, removal, teardown, focus and capture
// children, host timers), OVCompositeWndFactory.cpp (the control factory),
// OVCompositeWndMeasure.cpp (measuring, dependents, alignment
// columns, OnLayout), ui/framework/input/OVCompositeWndInput.cpp (hit testing, mouse
// and key routing, painting the children), ui/framework/input/OVCompositeWndFocus.cpp
// (focus navigation and the tab order).
//
// Ownership: the list owns its records; an owned child is destroyed and deleted when it
// is removed or the composite is torn down (KillAllTimers, run by Destroy). A child that
// dies on its own leaves its record behind, its reference without a target, until a
// removal by index or the teardown.
//
// Threading: the UI thread; nothing is locked.

#include <windows.h>

#include "core/OVArray.h"
#include "core/OVHashTable.h"
#include "interfaces/OVImageServices.h"
#include "ui/framework/layout/OVLayoutWnd.h"

// One child of a composite.
struct OVChildRecord {
  OVWndRef child;
  int tabIndex = 0;    // keyboard order; removals leave gaps in the numbers
  bool owned = false;  // destroyed and deleted with its removal
};

// How a dependent is placed around its master (the low four bits of the linking style).
enum OVDependentKind : int {
  kOVDependentLeftInColumn = 0,   // left, in the current alignment column
  kOVDependentLeftNewColumn = 1,  // left, starting a new alignment column
  kOVDependentAbove = 2,          // above, the full width, 3 px apart
  kOVDependentLeft = 3,           // left at its own width, outside any column
  kOVDependentRight = 4,          // right at its own width, 8 px apart
};

struct OVDependencyRecord {
  OVWndRef dependent;
  int kind = 0;
  int columnWidth = -1;  // set by ResolveChildDependencies for kinds 0 and 1
};

// An owning list of references; Add makes a new reference to the window.
class OVWndRefArray : public OVObjArray<OVWndRef> {
 public:
  int Add(OVWnd* window) { return OVObjArray<OVWndRef>::Add(new OVWndRef(window)); }
};

// The composite's dependents: master reference -> its dependency records. Keys compare
// with OVWndRef's equality, the looked-up reference on the left. Masters tracked by
// reference are found through an index of their window objects; others (wrapped HWNDs,
// masters whose window died) by a search in insertion order.
class OVDependentsMap {
 public:
  struct Entry {
    OVWndRef master;
    OVObjArray<OVDependencyRecord> records;
    const void* indexedBy = nullptr;  // the window object it is indexed under, if any
  };

  OVDependentsMap() = default;
  OVDependentsMap(const OVDependentsMap&) = delete;
  OVDependentsMap& operator=(const OVDependentsMap&) = delete;

  Entry* Find(const OVWndRef& master) const;
  Entry* FindOrAdd(const OVWndRef& master);
  // Removes master's entry with its records; false when there is none.
  bool Remove(const OVWndRef& master);
  void RemoveAll();
  int GetCount() const { return entries_.GetCount(); }

 private:
  OVObjArray<Entry> entries_;
  OVPtrKeyMap<Entry*> byWindow_;
};

class OVButton;
class OVCheckbox;
class OVComboBox;
class OVControlWnd;
class OVControlsWnd;
class OVEditCtrl;
class OVFilenameWnd;
class OVGroupBox;
class OVImageCtrl;
class OVListEditor;
class OVNativeComboBox;
class OVNativeEdit;
class OVOptionList;
class OVProgressBar;
class OVRadio;
class OVRadioGroup;
class OVReportCtrlRich;
class OVSlider;
class OVSpinButton;
class OVStatic;
class OVTabBar;

class OVCompositeWnd : public OVLayoutWnd {
 public:
  static constexpr int kFirstControlId = 20000;
  static constexpr UINT_PTR kFirstHostTimer = 6000;
  static constexpr UINT_PTR kLastHostTimer = 6999;

  const char* GetClassName() const override;
  bool IsKindOf(const char* className) const override;
  // Frees the host timers, the dependents and the child records; destroys no child
  // window (the teardown does that before the object is deleted).
  ~OVCompositeWnd() override;

  // Makes sure the skin service is ready (loads the tools module the first time).
  void Initialize() override;
  // The teardown: removes (and destroys the owned) children, kills the host timers.
  void KillAllTimers() override;
  // The reference holds this window, its parent is this window, or a composite child
  // contains it.
  bool ContainsWindow(const OVWndRef& window) override;

  // ---- Operation appended to the primary interface ----
  // Paints the visible windowless children that meet clip (client coordinates of this
  // window) into canvas, each clipped to its rectangle and drawn in its own coordinates
  // (OnDraw), with cursor converted. Nothing for a canvas without a valid picture, an
  // empty clip or no children; the canvas's origin and clip are as before afterwards.
  virtual void PaintChildren(OVCanvas* canvas, const RECT& clip, const OVPoint& cursor);

  // ---- Child list ----
  // Appends {child, tab index = count, owned}; false when the reference holds no window.
  // Neither checks for duplicates nor sets the child's parent.
  bool AddChild(const OVWndRef& child, bool owned);
  // AddChild with a reference to window (when not null); returns window.
  OVWnd* AddChildPtr(OVWnd* window, bool owned);
  // The first record whose reference the given one equals (given on the left), or -1.
  int IndexOfChild(const OVWndRef& child) const;
  bool RemoveChild(const OVWndRef* child);
  bool RemoveChildRef(OVWndRef child);
  // Removes the child at index with its dependents (recursively), host timers, focus
  // and capture roles; an owned child is destroyed and deleted. False out of range.
  bool RemoveChildAt(int index);
  // Destroys the owned children and empties the list and the dependency links; does
  // nothing (keeping the links) when there are no children.
  void RemoveAllChildren();
  // Moves child to newParent keeping its window; its dependents are removed here (owned
  // ones destroyed). False when it is not a child of this composite.
  bool MoveChild(OVWndRef child, OVCompositeWnd* newParent);
  int GetChildCount() const { return children_.GetCount(); }
  // The reference of the child at index; empty out of range.
  OVWndRef GetChildRef(int index) const;
  // That reference is set.
  bool HasChildAt(int index) const { return GetChildRef(index).IsSet(); }
  bool ContainsChild(const OVWndRef& child) const { return IndexOfChild(child) != -1; }
  const OVChildRecord* GetChildRecord(int index) const;

  // The next free control id: counting from 20000 per composite, skipping ids of child
  // windows that GetDlgItem finds.
  int AllocateControlId();
  // A block of count ids (count at least 1) that AllocateControlId does not hand out
  // afterwards: its first id, allocated as above.
  int ReserveControlIds(int count);
  // The id AllocateControlId tries next (a composite whose ids come from another's
  // reserved block starts there).
  void SetNextControlId(int id) { nextControlId_ = id; }

  // ---- Control factory ----
  // Each makes a control inside this composite (the new control's parent) and adds it
  // as an owned child, answering the typed reference. The controls of the list and
  // control layers come from the makers those layers connect (OVControlMakers.h): a
  // kind without a maker gives an empty reference and adds nothing. Ids are allotted
  // (AllocateControlId) unless noted. A control's own creation result is not checked:
  // a control whose window could not be made is still added and returned.
  OVWndRefT<OVButton> CreateButton(const OVString& caption);
  // A button drawn with the skin sections, no tab stop.
  OVWndRefT<OVButton> CreateImageButton(const OVString& frameSection, const OVString& skinSection,
                                        const OVString& caption);
  OVWndRefT<OVCheckbox> CreateCheckbox(const OVString& caption, bool checked);
  OVWndRefT<OVRadio> CreateRadio(OVRadioGroup* group, const OVString& caption, bool checked);
  OVWndRefT<OVSpinButton> CreateSpinButton(int kind);
  OVWndRefT<OVComboBox> CreateComboBox(int style);
  // A combo box of style 1 with its own drop-down list.
  OVWndRefT<OVComboBox> CreateDropDownComboBox();
  OVWndRefT<OVEditCtrl> CreateEdit(const OVString& text);
  // No control id; filter goes unchanged to the field's file pickers.
  OVWndRefT<OVFilenameWnd> CreateFilenameField(const OVString& path, int mode, const OVString& filter);
  // No control id; the box is made with this composite only when it is a controls
  // window ("OVControlsWnd").
  OVWndRefT<OVGroupBox> CreateGroupBox(const OVString& caption);
  // A static text; textFlag sets text flag 0x1, padded label option 0x1 (6 px more each
  // way), separator label option 0x2 (an empty text is a 2 px line). Each is set or
  // cleared.
  OVWndRefT<OVStatic> CreateStatic(const OVString& text, bool textFlag, bool padded, bool separator);
  OVWndRefT<OVStatic> CreateLabel(const OVString& text);         // plain
  OVWndRefT<OVStatic> CreateFlaggedLabel(const OVString& text);  // text flag 0x1
  OVWndRefT<OVStatic> CreateTextLabel(const OVString& text);     // padded
  OVWndRefT<OVStatic> CreateEmptyStatic();                       // a horizontal line
  // A bold caption (font 100 %, weight 175 %); rule makes it a separator.
  OVWndRefT<OVStatic> CreateCaptionLabel(const OVString& text, bool rule);
  // A label at 90 % size.
  OVWndRefT<OVStatic> CreateSmallLabel(const OVString& text);
  // A URL link to linkTarget.
  OVWndRefT<OVStatic> CreateStaticText(const OVString& text, const OVString& linkTarget);
  // A link that notifies this composite with WM_COMMAND.
  OVWndRefT<OVStatic> CreateCommandLink(const OVString& text);
  // A command link measured 13 px wider (label options 0x100, 0x20; text flag 0x4).
  OVWndRefT<OVStatic> CreateWideCommandLink(const OVString& text);
  OVWndRefT<OVImageCtrl> CreateImage(OVPicture* picture, bool owned, COLORREF background);
  // Images on skin colour 1.
  OVWndRefT<OVImageCtrl> CreateImageFromFile(const OVString& path);
  OVWndRefT<OVImageCtrl> CreateImageByName(const OVString& name);
  OVWndRefT<OVImageCtrl> CreateSkinImage(const OVString& section, const OVString& element);
  // A one-column multi-select list with a border and no header row.
  OVWndRefT<OVReportCtrlRich> CreateList();
  // With the given id; added before its creation.
  OVWndRefT<OVListEditor> CreateListEditor(int id);
  // Control id 0.
  OVWndRefT<OVOptionList> CreateOptionList();
  OVWndRefT<OVProgressBar> CreateProgressBar(int position, int minimum, int maximum);
  // No control id.
  OVWndRefT<OVSlider> CreateSlider(int minimum, int maximum, int value, bool vertical);
  // No control id.
  OVWndRefT<OVTabBar> CreateTabBar(int style, int fontSizePercent, int fontWeightPercent);
  // A native combo box (a drop-down list when asked, else editable) with the default
  // font.
  OVWndRefT<OVNativeComboBox> CreateNativeComboBox(bool dropDownList);
  // A native edit field with a client edge holding text, centred, read-only, masked as
  // a password or taking digits only as asked; the default font.
  OVWndRefT<OVNativeEdit> CreateNativeEdit(const wchar_t* text, bool centred, bool readOnly, bool password,
                                           bool digitsOnly);
  // Makes the caption of control and links it as its dependent with style: the look by
  // style & 0xF00 (0x100 a bold caption, 0x200 a bold separator caption, 0x300 a small
  // label, else a plain label), text flag 0x4 unless style bit 0x10000 is set, the kind
  // by style & 0xF. True; false, linking nothing, when no static text can be made.
  bool CreateLabelForControl(const OVWndRef& control, const OVString& text, int style);
  // The labelled rows: each gives a control its caption (CreateLabelForControl with style,
  // kOVDependentAbove putting it above the control) and returns the control's reference;
  // a control that is not set gets no caption. AddLabeledEdit takes any entry field (an
  // edit, a file-name field). AddLabeledComboBox makes its combo box first: comboStyle 1
  // a drop-down list with its own list (CreateDropDownComboBox), else
  // CreateComboBox(comboStyle).
  template <class Field>
  OVWndRefT<Field> AddLabeledEdit(const OVWndRefT<Field>& edit, const OVString& caption, int style) {
    return WithCaption(edit, caption, style);
  }
  OVWndRefT<OVCheckbox> AddLabeledCheckbox(const OVWndRefT<OVCheckbox>& checkbox, const OVString& caption,
                                           int style);
  OVWndRefT<OVComboBox> AddLabeledComboBox(const OVString& caption, int style, int comboStyle = 0);

  // ---- Dependents ----
  // Links dependent to master with kind style & 0xF; neither is checked against the
  // child list. Always true.
  bool AddDependent(const OVWndRef& master, const OVWndRef& dependent, int style);
  // A copy of the reference of master's dependent at index; empty when there is none.
  OVWndRef GetDependent(const OVWndRef& master, int index) const;
  // The width of that dependent's rectangle in the parent; 0 without one.
  int GetDependentWidth(const OVWndRef& master, int index) const;
  // Sets the column width of every kind-0 and kind-1 record of a master in the child
  // list: the widest measured dependent of its column. Always true.
  bool ResolveChildDependencies();
  // Enables or disables child's dependents (theirs first, depth first), then child.
  void EnableWithDependents(const OVWndRef& child, bool enable);

  // ---- Measuring with dependents (overrides of OVLayoutWnd) ----
  int MeasureHeight(const OVWndRef& child, int width) override;
  int MeasureWidth(const OVWndRef& child) override;
  void PlaceDependents(const OVWndRef& child, OVRect* layout) override;
  // The composite's share of every layout: hides the children first when asked (only in
  // a layout that places), then resolves the alignment columns.
  void OnLayout(OVRect* layout) override;
  // Hides every child (SW_HIDE on each reference, in child order), whatever the flags.
  void HideAllChildren();
  // round (1.5 x the default control height): left captions of boxes up to this high
  // are centred beside them.
  static int GetCentringLimit();

  // ---- Focus and capture children, host timers ----
  // The windowless child holding the focus inside this composite; with deep, when there
  // is none, the first composite child's deep focus child.
  OVWnd* GetFocusChild(bool deep);
  // Moves the focus inside this composite to child (a windowless child) or to nobody,
  // telling the old focus window and the new child.
  void SetFocusChild(OVWnd* child);
  OVWnd* GetCaptureChild() const { return captureChild_; }
  // The capture child becomes child; then this window's own SetCapture, or
  // ReleaseCapture for null.
  void SetCaptureChild(OVWnd* child);
  // Sets child's timer id through a host timer id of 6000-6999 on this window (re-arming
  // the child's existing one); nothing when all 1000 are in use.
  void SetChildTimer(OVWnd* child, UINT_PTR childTimerId, UINT milliseconds);
  bool KillChildTimer(OVWnd* child, UINT_PTR childTimerId);
  int GetHostTimerCount() const { return hostTimers_.GetCount(); }
  // Host timer ids go to the child that set them (a stale one is killed); others to the
  // hover tips.
  LRESULT OnTimer(UINT_PTR id) override;
  // The focus window, or the capture child when the focus window is this composite and
  // a capture child is set.
  OVWndRef GetFocusOrCapture();

  // ---- Hit testing and input routing ----
  // The topmost windowless child at (x, y) (client coordinates): with captureFirst the
  // capture child wherever the point is; children with their own HWND never; with
  // descend the deepest windowless child below it. Null for none.
  OVControlWnd* ChildFromPoint(int x, int y, bool visibleAndEnabledOnly, bool captureFirst, bool descend);
  // Queued key-down messages before translation: Tab (without Ctrl) and, with arrow
  // navigation, Left and Right move the focus. True when it moved.
  bool PreTranslateKey(MSG* message) override;
  // The child under the point, then the follow-up of each operation.
  LRESULT OnMouseMove(int x, int y) override;
  LRESULT OnLButtonDown(int x, int y) override;
  LRESULT OnLButtonUp(int x, int y) override;
  LRESULT OnMButtonDown(int x, int y) override;
  LRESULT OnMButtonUp(int x, int y) override;
  LRESULT OnRButtonDown(int x, int y) override;
  LRESULT OnRButtonUp(int x, int y) override;
  LRESULT OnXButtonDown(int x, int y, int button) override;
  LRESULT OnXButtonUp(int x, int y, int button) override;
  void OnClick(int x, int y) override;
  // A child that does not accept double clicks receives a button-down instead.
  void OnLButtonDblClk(int x, int y) override;
  void OnTripleClick(int x, int y) override;
  LRESULT OnMouseWheel(int delta, int x, int y) override;
  LRESULT OnMouseHWheel(int delta, int x, int y) override;
  // The child at the point answers; 0 without one.
  int GetCursorAt(int x, int y) override;
  // From the keyboard ((-1, -1)) the deep focus child, else the child at the point
  // answers; false without one.
  bool OnContextMenu(const OVWndRef& window, int screenX, int screenY) override;
  // The deep focus child first, then DefaultProc.
  LRESULT OnKeyDown(int key, int repeat, int flags) override;
  LRESULT OnKeyUp(int key, int repeat, int flags) override;
  LRESULT OnChar(int character, int repeat, int flags) override;
  // The deep focus child loses the focus with the host.
  LRESULT OnKillFocus(const OVWndRef& getsFocus) override;
  // The mouse capture went to another window or nowhere (a modal run disabling the
  // host, a popup, a release): the capture child stops being one and is told through
  // its own OnCaptureChanged (a composite child passes it on to its capture child);
  // then DefaultProc. Nothing changes while the host itself keeps the capture.
  LRESULT OnCaptureChanged(const OVWndRef& getsCapture) override;
  // Every child, with the point converted, in child order.
  void UpdateVisualState(int x, int y) override;

  // ---- Focus navigation and tab order ----
  // The child records sorted by tab index (equal indices in no defined order).
  void SortChildrenByTabIndex(OVTypedArray<const OVChildRecord*>& out) const;
  // References to the focusable descendants in tab order, each parent before its
  // children.
  void CollectFocusable(OVWndRefArray& list);
  // Moves the focus one step for key (Tab, with Shift backwards; Left; Right) through
  // CollectFocusable; false when it did not move (the focused window wants the key, a
  // parent composite navigates instead, or there is nowhere else to go).
  bool NavigateFocus(int key);
  // child comes right after after in the tab order (first when after is not a child);
  // tab indices become 0 to n-1. Nothing when child is not a child.
  void MoveInTabOrder(const OVWndRef& child, const OVWndRef& after);
  // Tab indices in reading order of the children's positions, here and in every
  // composite child.
  void AssignTabOrderByPosition();

  bool GetHideChildrenBeforeLayout() const { return hideChildrenBeforeLayout_; }
  void SetHideChildrenBeforeLayout(bool hide) { hideChildrenBeforeLayout_ = hide; }
  bool GetTabNavigation() const { return tabNavigation_; }
  void SetTabNavigation(bool on) { tabNavigation_ = on; }
  bool GetArrowNavigation() const { return arrowNavigation_; }
  void SetArrowNavigation(bool on) { arrowNavigation_ = on; }

  // The window when its kind test accepts "OVControlWnd", "OVControlsWnd" or
  // "OVCoreWnd", else null.
  static OVControlWnd* AsControlWnd(OVWnd* window);
  static OVControlsWnd* AsControlsWnd(OVWnd* window);
  static OVCoreWnd* AsCoreWnd(OVWnd* window);
  // Copies source into target, or clears target without a source; returns target.
  static RECT* CopyRectOrClear(RECT* target, const RECT* source);

 protected:
  OVCompositeWnd() = default;

  struct HostTimer {
    OVWnd* child;
    UINT_PTR hostId;
    UINT_PTR childId;
  };

 private:
  // The labelled rows' one step: control with its caption, when it is set.
  template <class Control>
  OVWndRefT<Control> WithCaption(const OVWndRefT<Control>& control, const OVString& caption, int style) {
    if (control.IsSet()) CreateLabelForControl(control, caption, style);
    return control;
  }

  // The record of child, by pointer, or -1.
  int IndexOfRecord(const OVChildRecord* record) const;
  // Destroys an owned child being removed: its window, then its object (a foreign
  // window wrapped by the record's own reference only loses its window: the reference
  // deletes its wrapper with the record).
  static void DestroyOwnedChild(OVChildRecord* record, bool deleteRecord);
  // RefreshParent on window and every window below it, depth first.
  static void RefreshParentsBelow(OVWnd* window);

  OVObjArray<OVChildRecord> children_;
  int nextControlId_ = kFirstControlId;
  OVWnd* focusChild_ = nullptr;
  OVWnd* captureChild_ = nullptr;
  bool tabNavigation_ = true;
  bool arrowNavigation_ = true;
  bool hideChildrenBeforeLayout_ = false;
  OVDependentsMap dependents_;
  OVTypedArray<HostTimer> hostTimers_;
  bool resolving_ = false;  // guards ResolveChildDependencies against re-entry
};
