#pragma once
// OVImageCtrl: a windowless control that shows a picture scaled into its rectangle, over
// whatever lies behind it (the control has no background of its own). The picture is
// its own (handed in, or loaded from a file or a named art file) or, while it has none,
// the image of a skin element. It takes no input and no focus.
//
// Ownership: an owned picture is destroyed through its own Destroy when it is replaced,
// dropped or the control dies; a skin element's picture is the element's.
//
// Threading: the UI thread.

#include <windows.h>

#include "core/OVString.h"
#include "interfaces/OVImageServices.h"
#include "ui/framework/windowless/OVControlWnd.h"

class OVImageCtrl : public OVControlWnd {
 public:
  OVImageCtrl() = default;
  // Destroys an owned picture.
  ~OVImageCtrl() override;

  // With an offered width W (not 0, not unlimited) and an own picture: W x W / aspect,
  // rounded half away from zero. Otherwise the shown picture's natural size, 0 x 0
  // without one.
  SIZE GetPreferredSize(const OVSizeQuery& query) override;
  // The shown picture scaled into rect; nothing without one.
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override;

  // The id, then created in parent. True.
  bool Create(const OVWndRef& parent, int id);
  using OVControlWnd::Create;

  // Drops the previous picture (destroyed when owned), holds picture (owned or not),
  // sets its option kOVPictureOptionThroughAlpha and repaints. True.
  bool SetImageObject(OVPicture* picture, bool owned);
  // Loads a PNG, JPEG, GIF, BMP or ICO file as the own picture. On failure the control
  // is left without an own picture (no repaint) and the answer is false.
  bool LoadImageFile(const OVString& path);
  // LoadImageFile of the installation's art file "image:<name>" (then its resource of
  // that name); an empty or unknown name drops the picture.
  bool SetImageName(const OVString& name);
  // LoadImageFile of path + ".png", ".jpg", ".gif", ".bmp", stopping at the first that
  // loads.
  bool SetImage(const OVString& pathWithoutExtension);
  // Drops the own picture and shows the skin element (section, element) instead. True.
  bool SetSkinImage(const OVString& section, const OVString& element);
  // Drops the own picture and the skin names; repaints.
  void ClearImage();
  // The picture shown: the own one, else the skin element's picture (GetPicture, when
  // both names are set and the skin has the element, valid), else null.
  OVPicture* GetSkinImage();
  // The natural size of GetSkinImage, 0 x 0 without one.
  SIZE GetImageSize();
  bool OwnsPicture() const { return ownsPicture_; }

 private:
  // Forgets the own picture, destroying it when owned.
  void DropPicture();

  OVPicture* picture_ = nullptr;
  bool ownsPicture_ = false;
  OVString skinSection_;
  OVString skinElement_;
};
