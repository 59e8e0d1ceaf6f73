#pragma once
// OVListView: the first layer of every list window: a windowless control whose list
// model is an OVScrollListModel. It owns what every list needs for painting: the look
// (colours and skin names, OVListLook), the font with the row metrics that follow from
// it, the image list, the background, check boxes and item images, the paint pass over
// the visible items (serial, or split across OVParallelFor workers for rows that allow
// it), and the smooth-scroll glue: an OVSmoothScrollWorker paces the frames of a tween
// and each frame's visual-state update steps the tween. The report control derives from
// it (OVReportCtrl), and through the report layers every concrete list.
//
// Painting: OnDraw paints nothing while an update bracket is open (unless paint during
// update is set); otherwise the background, the items whose rows meet the canvas bounds
// in passes 0, 1 and 2, the overlay, the soft edges while content lies beyond the
// viewport, the border and the windowless children (the scroll bars). Changes reach the
// window through ApplyUpdate: a relayout and an invalidation.
//
// Ownership: the view owns its font, its owned image list and the smooth-scroll worker;
// the image list given unowned is copied; the item widgets and an owned widget provider. Items belong to the model part.
//
// Threading: the UI thread; with more than one paint thread (GetPaintThreadCount), the
// items that say so (OVListItem::PaintsConcurrently) are painted on workers as well,
// reading only the paint context.

#include <windows.h>

#include <memory>

#include "core/OVArray.h"
#include "interfaces/OVImageServices.h"
#include "interfaces/OVToolsServices.h"
#include "system/diagnostics/OVStopwatch.h"
#include "ui/framework/layout/OVPoint.h"
#include "ui/framework/fonts/OVFontSpec.h"
#include "ui/framework/layout/OVOwnedRef.h"
#include "ui/framework/skinned/OVBackgroundSpec.h"
#include "ui/framework/windowless/OVControlWnd.h"
#include "ui/lists/scrolling/OVEdgeFadeBands.h"
#include "ui/lists/scrolling/OVScrollListModel.h"
#include "ui/lists/scrolling/OVSmoothScrollWorker.h"
#include "ui/lists/view/OVItemWidget.h"
#include "ui/lists/view/OVListLook.h"

class OVListView : public OVControlWnd, public OVScrollListModel {
 public:
  // The timer of the item widgets' animation.
  static constexpr UINT_PTR kWidgetTimer = 3002;

  // skin: the skin service the list draws with; null takes ovui::EnsureSkinService.
  // The look's colours are read at once.
  explicit OVListView(OVSkinService* skin = nullptr);
  ~OVListView() override;

  const char* GetClassName() const override;
  // "OVListView", then the control's test.
  bool IsKindOf(const char* className) const override;
  // The list view that owns model, or null (a model that is not a list window's).
  static OVListView* FromModel(OVListModel* model);

  // ---- The primary interface ----
  // Base initialisation, then RefreshSkinMetrics.
  void Initialize() override;
  // Releases the font, then the control's tear-down.
  void KillAllTimers() override;
  // While a smooth-scroll step runs every invalidation is dropped; while a tween runs
  // it widens to the viewport (clipped to the client rectangle).
  void AdjustInvalidRect(RECT& rect) override;
  using OVControlWnd::SetFont;
  // The windowless children (no argument) and an item's children.
  using OVControlWnd::GetChildCount;
  using OVScrollListModel::GetChildCount;

  // ---- Operations appended, in slot order ----
  // Threads that paint rows which allow it: 1 (the UI thread alone).
  virtual int GetPaintThreadCount();
  // Inside an update bracket: every change flag; the default font made anew (item
  // height and average character width from it); the colours read again; with tree
  // look, the text colours and backgrounds from the default section's colours 19-25
  // and no horizontal scroll bar. True.
  virtual bool RefreshSkinMetrics();
  // After the shown scroll position moved; nothing here.
  virtual void OnScrollPositionChanged(bool bySmoothScroll);
  // Narrows rect to a column; nothing here (the header layer has columns).
  virtual void ClipRectToColumn(RECT& rect, int column);
  // The tree look's "Tree"/"Background" element when the skin has it, else the
  // disabled or normal background colour, over rect. True.
  virtual bool DrawBackground(OVCanvas* canvas, const RECT& rect, bool disabled);
  // Drawn over the items; nothing here (the lasso layer draws its frame). True.
  virtual bool DrawOverlay(OVCanvas* canvas, const RECT& viewport);
  // The shared image list's "Checked" (1), "GrayedCheck" (2) or "Unchecked" (every
  // other state) image into rect; nothing without the image list. True.
  virtual bool DrawCheckImage(int state, OVCanvas* canvas, const RECT& rect);
  // Cell index of the own image list into rect, else the shared image list's image. True.
  virtual bool DrawItemImage(int imageIndex, OVCanvas* canvas, const RECT& rect);
  // The item paints itself for the context's pass (OVListItem::Paint); a row with an
  // item widget has the widget paint instead, in pass 1.
  virtual bool DrawItem(const OVListPaintContext& context, OVListItem* item, OVCanvas* canvas);
  // Row options read by the row painter: items without children keep the expand
  // button's space; the image cell is kept for items without an image; top-level items
  // show expand buttons. False, false, true here (the report control keeps fields).
  virtual bool KeepsButtonSpace();
  virtual bool ReservesImageCell();
  virtual bool ShowsTopLevelButtons();

  // ---- Event operations ----
  // Timer 3002 animates the item widgets; others go to the control.
  LRESULT OnTimer(UINT_PTR id) override;
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override;
  // The smooth-scroll step of this frame, then the children's visual state.
  void UpdateVisualState(int x, int y) override;
  // The composite's layout, then (in an update bracket) a new layout of the items.
  void OnLayout(OVRect* layout) override;
  int GetCursorAt(int x, int y) override;

  // ---- Overrides of the list model ----
  // Lays out and repaints.
  bool ApplyUpdate() override;
  // The item widgets go first (their rows are about to).
  bool RemoveAllItems() override;
  // A removed row's widget becomes a spare.
  bool OnItemRemoved(OVListItem* item) override;
  OVWnd* GetOwnerWindow() override;
  // The view's font, else the text measurer's default font.
  OVFont* GetItemFont() override;
  int GetItemHeight() override;
  int GetAverageCharWidth() override;
  bool OnLayoutDone() override;
  // A new frame worker for the tween (60 frames a second, waiting for each paint).
  void OnScrollStarted() override;
  // The frame worker goes.
  void OnScrolled() override;

  // ---- Font and images ----
  // Makes the view's font from font's description (null: the text measurer's default
  // font). The new font becomes the window font; item height and average character
  // width follow it. With makeDefault the text measurer takes font as its default too
  // (null: back to the interface font), so that texts measured and drawn without a
  // font match the list's. False when no font could be made (the old one stays).
  bool SetFont(OVFont* font, bool makeDefault);
  // The description the view's font was made from.
  const OVFontSpec& GetFontSpec() const { return fontSpec_; }
  // owned: the list is kept and destroyed with the view; otherwise a copy is made.
  void SetImageList(OVPicture* imageList, bool owned);
  OVPicture* GetImageList() const { return imageList_.Get(); }

  // ---- Item widgets (OVListViewWidgets.cpp) ----
  // Every widget goes, then provider is taken (owned: destroyed with the view, or by the
  // next call). True when one is set.
  bool SetItemWidgetProvider(OVItemWidgetProvider* provider, bool owned);
  // On: the widgets animate every 50 ms (timer 3002) and are placed on the rows shown;
  // off: the timer stops and every widget goes.
  void EnableItemWidgets(bool on);
  // Every widget goes; with widgets on, the next frame places them anew.
  void ClearItemWidgets();
  // The widget on item's row, or null.
  OVItemWidget* GetItemWidget(OVListItem* item);
  // A provider is set and widgets are on.
  bool HasItemWidgets() const;
  // Places a widget on every row shown (its own, a spare, or a new one from the
  // provider), gives the widgets of rows no longer shown back as spares, keeps at most
  // (rows + 2) x columns x 1.2 widgets in all and parks the spares. Without a provider
  // or with widgets off, every widget goes.
  void UpdateItemWidgets();
  int GetMappedWidgetCount() const { return mappedWidgets_.GetCount(); }
  int GetSpareWidgetCount() const { return spareWidgets_.GetCount(); }

  // ---- Painting helpers for items and layers ----
  // How a row is painted as selected: with a focus item set (and the model using one),
  // the focus item, or any selected item while the focus item is selected too; without
  // one, the item's selected flag.
  bool IsItemSelectedForPaint(OVListItem* item);
  // The control has the keyboard focus (a row's selection then shows as focused).
  virtual bool IsFocused();
  // Repaints every selected item's row.
  void InvalidateSelectedItems(bool updateNow);
  // Repaints an item's row (or one column of it): its window rectangle, stretched to the
  // viewport's left edge for rows of layout column 0 that are not groups, narrowed to
  // the column when one is given (not -1), widened by the next item when it overlaps.
  // Nothing for no item.
  void InvalidateItem(OVListItem* item, bool updateNow, int column);
  const OVPoint& GetLastScrollPosition() const { return lastScroll_; }

  // ---- Look ----
  OVListLook& GetLook() { return look_; }
  bool IsTreeLook() const { return treeLook_; }
  void SetTreeLook(bool on) { treeLook_ = on; }
  void SetPaintDuringUpdate(bool on) { paintDuringUpdate_ = on; }
  bool PaintsDuringUpdate() const { return paintDuringUpdate_; }
  // Height and weight percentages of top-level items' fonts (100 each).
  int GetTopLevelFontHeightPercent() const { return topLevelHeightPercent_; }
  int GetTopLevelFontWeightPercent() const { return topLevelWeightPercent_; }
  void SetTopLevelFontPercents(int height, int weight) {
    topLevelHeightPercent_ = height;
    topLevelWeightPercent_ = weight;
    topLevelFont_.Release();
  }
  // The font of top-level rows: the item font scaled by those percentages, made on first
  // use and kept until the font or the percentages change; null while both are 100.
  OVFont* GetTopLevelFont();
  // The frame worker of the running tween; null while none runs.
  OVSmoothScrollWorker* GetSmoothScrollWorker() const { return worker_.get(); }

 private:
  // Makes the view's font from the description; see SetFont.
  bool MakeFont(const OVFontSpec& spec);
  // Paints the rows of items that meet the canvas in passes 0-2.
  void PaintItems(OVCanvas* canvas);
  // Item widgets: destroys every one; the mapping index of item (-1 none); moves the
  // mapped widget at index to the spares, parked.
  void DropAllWidgets();
  int FindWidget(OVListItem* item) const;
  void UnmapWidget(int index);

  OVListLook look_;
  bool treeLook_ = false;
  int topLevelHeightPercent_ = 100;
  int topLevelWeightPercent_ = 100;
  OVOwnedRef<OVPicture> imageList_;
  OVListPaintContext context_;
  OVPtrArray parallelItems_;
  OVBackgroundSpec background_;
  OVOwnedRef<OVFont> font_;
  OVOwnedRef<OVFont> topLevelFont_;
  OVFontSpec fontSpec_;
  int itemHeight_ = 16;
  int averageCharWidth_ = 10;
  OVPoint lastScroll_{-1, -1};
  bool stepping_ = false;
  bool paintDuringUpdate_ = false;
  std::unique_ptr<OVSmoothScrollWorker> worker_;
  // Item widgets: on, the provider (owned when ownsProvider_), the rows with a widget and
  // their widgets (same index), the spares, and the animation's clock.
  bool widgetsOn_ = false;
  OVItemWidgetProvider* provider_ = nullptr;
  bool ownsProvider_ = false;
  OVTypedArray<OVListItem*> widgetItems_;
  OVTypedArray<OVItemWidget*> mappedWidgets_;
  OVTypedArray<OVItemWidget*> spareWidgets_;
  OVStopwatch animationWatch_;
  bool animatingWidgets_ = false;
  OVEdgeFadeBands fadeBands_;
};

namespace ovlists {

// The shared image list (check images, item images): the tools module's, or one put in
// its place by SetSharedImageListOverride (tests draw known images with it).
OVImageListService* GetSharedImageList();
// Puts list in place of the tools module's image list; null puts the module's back.
// Answers the previous override.
OVImageListService* SetSharedImageListOverride(OVImageListService* list);

}  // namespace ovlists
