#pragma once
// OVControlContainer: a message band at the top of a dialog, a windowless control with
// an optional image on the left and a caption text beside it on a coloured background
// (skin colours 83 and 84) that spans the dialog's width. The image and the caption are
// its own children, made by the control factory; it answers the kind test as
// OVControlWnd does.
//
// Threading: the UI thread.

#include <windows.h>

#include "core/OVString.h"
#include "ui/framework/windowless/OVControlWnd.h"

class OVImageCtrl;
class OVRect;
class OVStatic;

class OVControlContainer : public OVControlWnd {
 public:
  // The image's width, and the height the band has at least before its margins.
  static constexpr int kImageSize = 50;

  // Makes the image (only for a non-empty imageName: CreateImageByName) and the caption
  // (CreateLabel: caption colour 84, label option 0x4, text flags exactly 0x4) inside
  // the container, then creates the container inside parent. OVControlWnd::Create's
  // result.
  bool Create(const OVWndRef& parent, const OVString& caption, const OVString& imageName);
  // Places the container as a band across the top of layout, a dialog's layout
  // rectangle: height -1 takes the preferred height at the free width; the band covers
  // the dialog's margins (one gap unit above and at each side); with alignWithCaption
  // the layout's left edge moves to the caption's, so that what follows lines up with
  // the text. False, changing nothing, when the parent is not a controls window
  // ("OVControlsWnd").
  bool PlaceInDialog(OVRect* layout, int height, bool alignWithCaption);
  // The caption's text. A text that begins with "<b>" ... "</b>" shows that part as a
  // bold heading line above the rest (a line break right after it is dropped), as a
  // wizard's header names its page over the page's description; other mark-up is shown
  // as it stands. GetText answers the text as it was set.
  void SetText(const wchar_t* text) override;
  OVString GetText() override;

  // Width -1 (none); height the caption's (with the bold heading above it, 2 px apart)
  // at the offered width less the image and its gap, at least 50, plus two gap units.
  SIZE GetPreferredSize(const OVSizeQuery& query) override;

  // ---- Event operations ----
  // Fills rect with skin colour 83, then the children.
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override;
  // One gap unit inside the edges: the image in a 50 px column at the left, the caption
  // in the rest.
  void OnLayout(OVRect* layout) override;

  const OVWndRefT<OVImageCtrl>& GetImage() const { return image_; }
  const OVWndRefT<OVStatic>& GetCaption() const { return caption_; }
  // The bold heading line; empty until a text with a bold lead was set.
  const OVWndRefT<OVStatic>& GetHeading() const { return heading_; }

 private:
  // A label's look: caption colour 84, label option 0x4, text flags exactly 0x4.
  void StyleCaption(const OVWndRef& label);
  // The heading line shows: a text with a bold lead is set.
  bool HasHeading() const { return !markedText_.IsEmpty(); }

  OVWndRefT<OVImageCtrl> image_;
  OVWndRefT<OVStatic> caption_;
  OVWndRefT<OVStatic> heading_;
  // The whole text while it carries a bold lead; empty otherwise.
  OVString markedText_;
};

class OVCompositeWnd;

// A new container with caption and image inside parent, added as its owned child
// (without a control id); empty when parent is null.
OVWndRefT<OVControlContainer> CreateControlContainer(OVCompositeWnd* parent, const OVString& caption, const OVString& imageName);
// CreateControlContainer, then PlaceInDialog (layout, -1, alignWithCaption); false when
// nothing was made.
bool CreateAndPlaceControlContainer(OVCompositeWnd* parent, const OVString& caption, const OVString& imageName,
                                    OVRect* layout, bool alignWithCaption);
