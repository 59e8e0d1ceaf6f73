#pragma once
// OVSkinImageList: loads the image strip of an image group by number. A strip is one
// picture of equal cells side by side, cell i at x = i x cell width. Groups 0 and 1 are
// the small-icon store's strip (group 1 drawn as inactive, blended towards the skin's
// "InactiveBlendColor"); groups 2 to 22 each load one picture of the data folder's art
// ("image:" + its picture name), which a skin may replace by an element of section
// "Art", and some fix a cell size to which the picture is rescaled.
//
// Threading: UI thread.

#include <windows.h>

#include "interfaces/OVImageServices.h"
#include "interfaces/OVToolsServices.h"

class OVSkinImageList {
 public:
  static constexpr int kFirstGroup = 0;
  static constexpr int kLastGroup = 22;
  static constexpr int kSystemIconGroup = 22;
  static constexpr int kSystemIconSize = 48;

  // skin: the skin service of a loaded tools module (GetSkinService(false)), not owned;
  // may be null (then no skin element replaces a strip and inactive strips are
  // blended towards the skin's default colour).
  explicit OVSkinImageList(OVSkinService* skin) : skin_(skin) {}
  virtual ~OVSkinImageList() = default;

  // The group's strip as a new picture the caller owns; null for a group outside 0 to
  // 22 and when its picture cannot be found or loaded.
  OVPicture* LoadGroup(int group);
  // A new 48 x 48 picture with system icon index (0 to 3) of group 22; null for any
  // other index or when the strip is not 48 pixels high or lacks the cell.
  OVPicture* GetSystemIcon(int index);

  // The size of the strip and of its cells after the last LoadGroup.
  SIZE GetStripSize() const { return SIZE{stripWidth_, stripHeight_}; }
  SIZE GetCellSize() const { return SIZE{cellWidth_, cellHeight_}; }

  // The picture and skin element names and the fixed cell size of group (0 x 0: none).
  struct Group {
    const wchar_t* picture;  // null for groups 0 and 1 (the small-icon store)
    const wchar_t* element;
    int cellWidth;
    int cellHeight;
    bool inactive;  // blended as inactive
  };
  static const Group* GetGroup(int group);

 private:
  // Rescales picture so that its cells are cellWidth x cellHeight; answers the new one
  // (the old is destroyed) or the old one when rescaling fails.
  OVPicture* Rescale(OVPicture* picture);

  OVSkinService* skin_;
  int stripWidth_ = 0;
  int stripHeight_ = 0;
  int cellWidth_ = 0;
  int cellHeight_ = 0;
};
