#pragma once
// OVSmallIconStore: one strip of named 16 x 16 icons, cell i at x = i x 16. It is built
// from the description "Images.xml" and the picture "image:SmallIcons" of the data
// folder, first from the default resources and art, then from the custom ones, whose
// images replace those of the same name; AddImage puts further images in. The strip
// grows by 16 cells at a time.
//
// "Images.xml": the root holds an element "Images"; each child element names one image
// by its tag name, and its text is the decimal index of the image's cell in the picture
// "image:SmallIcons".
//
// Threading: UI thread.

#include <windows.h>

#include "core/OVHashTable.h"
#include "core/OVString.h"
#include "interfaces/OVImageServices.h"
#include "ui/framework/drawing/OVOffscreenImage.h"

// Image names to cells; names compare without regard to case.
using OVSkinImageMap = OVHashMap<OVString, int, OVTextKeyNoCaseTraits>;

class OVSmallIconStore {
 public:
  // Empty maps, no strip, next index 0; then Load.
  OVSmallIconStore();
  OVSmallIconStore(const OVSmallIconStore&) = delete;
  OVSmallIconStore& operator=(const OVSmallIconStore&) = delete;
  // Destroys the kept icons and the strip.
  virtual ~OVSmallIconStore();

  // The strip, built on first use and the same afterwards. Without the data files it
  // holds no pixels (IsValid is false).
  OVPicture* Load();
  // Puts one image into the strip and answers its cell. The first source given is
  // used: a picture (its cell sourceIndex of a strip of 16-pixel cells, or with
  // sourceIndex -1 the whole picture fitted into the cell), an icon (a copy is kept
  // for DrawImage), or a file. A name already in the store keeps its cell when replace
  // is set and answers -1 otherwise. Without any source: -1, nothing changes.
  int AddImage(const OVString& name, OVPicture* sourcePicture, HICON sourceIcon, const OVString& sourceFile,
               int sourceIndex, bool replace);
  // The cell of name, or -1.
  int GetImageIndex(const OVString& name) const;
  // 16 x 16 once loaded.
  SIZE GetCellSize() const { return SIZE{cellWidth_, cellHeight_}; }
  // Draws the image of name into rect of the canvas at the opacity: a kept icon as an
  // icon, any other name from the strip. False for a null canvas or an empty rectangle.
  bool DrawImage(const OVString& name, OVCanvas* canvas, const RECT& rect, int opacity);
  // Destroys the kept icons, forgets every name and the strip, and loads again.
  void Reload();

 private:
  // One pass of Load: both files must load for it to count.
  void LoadPass(const OVString& descriptionPath, const OVString& picturePath);
  // Makes the strip hold at least cell + 1 cells.
  bool GrowFor(int cell);
  void Forget();

  OVPicture* strip_ = nullptr;  // owned
  int cellWidth_ = 0;
  int cellHeight_ = 0;
  int nextIndex_ = 0;
  OVSkinImageMap indexMap_;
  OVHashMap<OVString, HICON, OVTextKeyNoCaseTraits> iconMap_;  // owns the icons
};
