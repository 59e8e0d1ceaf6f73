// Loading the image strips of the image groups.

#include "ui/framework/skin/OVSkinImageList.h"

#include "system/info/OVDataFiles.h"
#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/skin/OVSmallIconStore.h"

namespace {

// How far an inactive strip is mixed towards the blend colour.
constexpr int kInactiveBlendAmount = 128;
// The colour GetValue answers when the skin has none; all 24 low bits set mean none.
constexpr int kDefaultBlendColor = 0x808080;

// Turns a group number into a picture strip of equal cells, taken from the small icon store or an
// image data file. The number is the index into this table, so the rows must stay in order and
// cover the whole range GetGroup accepts. LoadGroup lets the skin paint over the strip, dims it
// for inactive groups, and has Rescale fit it to the group's cell height. A cell size of 0 x 0
// means the strip is used whole. The strip and cell sizes kept in the object describe the last
// group loaded.
const OVSkinImageList::Group kGroups[] = {
    {nullptr, nullptr, 16, 16, false},                      // 0: small icons
    {nullptr, nullptr, 16, 16, true},                       // 1: small icons, inactive
    {L"Toolbar", L"Toolbar", 20, 20, false},                // 2
    {L"ToolbarHot", L"ToolbarHighlight", 20, 20, false},    // 3
    {L"Buttons", L"Buttons", 0, 0, false},                  // 4
    {L"Banner", L"Banner", 0, 0, false},                    // 5
    {L"StatusIcons", L"StatusIcons", 0, 0, false},          // 6
    {L"Arrows", L"Arrows", 0, 0, false},                    // 7
    {L"LargeToolbar", L"LargeToolbar", 24, 24, false},      // 8
    {L"LargeToolbar", L"LargeToolbar", 24, 24, true},       // 9: group 8, inactive
    {L"TreeIcons", L"TreeIcons", 16, 16, false},            // 10
    {L"ListIcons", L"ListIcons", 16, 16, false},            // 11
    {L"Artwork", L"Artwork", 64, 64, false},                // 12
    {L"Tabs", L"Tabs", 22, 18, false},                      // 13
    {L"Navigation", L"Navigation", 23, 20, false},          // 14
    {L"Checkmarks", L"Checkmarks", 0, 0, false},            // 15
    {L"Ratings", L"Ratings", 0, 0, false},                  // 16
    {L"Progress", L"Progress", 0, 0, false},                // 17
    {L"Splitter", L"Splitter", 0, 0, false},                // 18
    {L"Busy", L"Busy", 0, 0, false},                        // 19
    {L"LargeIcons", L"LargeIcons", 32, 32, false},          // 20
    {L"Background", L"Background", 0, 0, false},            // 21
    {L"SystemIcons", L"SystemIcons", 48, 48, false},        // 22
};

}  // namespace

const OVSkinImageList::Group* OVSkinImageList::GetGroup(int group) {
  if (group < kFirstGroup || group > kLastGroup) return nullptr;
  return &kGroups[group];
}

// The caller owns the picture returned and must Destroy it. The sizes are cleared first, so after
// a failed early lookup no measurements of a previous group remain.
OVPicture* OVSkinImageList::LoadGroup(int group) {
  stripWidth_ = 0;
  stripHeight_ = 0;
  cellWidth_ = 0;
  cellHeight_ = 0;
  const Group* description = GetGroup(group);
  if (description == nullptr) return nullptr;
  OVPicture* picture = nullptr;
  // Groups without a picture name take both their strip and their cell size from the small icon
  // store, not from the table's 16 x 16.
  if (description->picture == nullptr) {
    OVSmallIconStore store;
    picture = ovui::CreateImage();
    picture->CopyFrom(store.Load());
    SIZE cell = store.GetCellSize();
    cellWidth_ = cell.cx;
    cellHeight_ = cell.cy;
  } else {
    OVString path = FindDataFile(OVString(L"image:") + description->picture, 3);
    if (path.IsEmpty()) return nullptr;
    picture = ovui::CreateImage();
    picture->Load(path.GetText(), 0, 0, 0, -1, 1, 0, 0, 0, 0);
    cellWidth_ = description->cellWidth;
    cellHeight_ = description->cellHeight;
  }
  // Load's outcome is judged here, together with that of the store's copy: an invalid picture is
  // destroyed and null returned.
  if (!picture->IsValid()) {
    picture->Destroy(1);
    return nullptr;
  }
  picture->SetDrawMode(kOVDrawAlpha);
  if (description->element != nullptr && skin_ != nullptr) {
    // A skin may supply its own strip.
    OVSkinElement* element = skin_->GetElement(L"Art", description->element, true);
    if (element != nullptr && element->IsValid()) element->PaintIntoPicture(picture, 0, 0, 0);
  }
  // Blending comes after the skin has painted, so a strip supplied by the skin is dimmed as well.
  // This is all that sets group 9 apart from group 8.
  if (description->inactive) {
    int colour = skin_ != nullptr
                     ? skin_->GetValue(L"Toolbars", L"InactiveBlendColor", kDefaultBlendColor, 1, 1)
                     : kDefaultBlendColor;
    if ((colour & 0xFFFFFF) != 0xFFFFFF) picture->BlendWithColor(static_cast<COLORREF>(colour & 0xFFFFFF),
                                                                 kInactiveBlendAmount);
  }
  stripWidth_ = picture->GetWidth();
  stripHeight_ = picture->GetHeight();
  bool fixed = cellWidth_ > 0 && cellHeight_ > 0;
  // Rescale may destroy the picture passed in and return another, so the pointer must be replaced
  // by its result. It also updates the strip sizes when it succeeds.
  if (fixed && stripHeight_ != cellHeight_) picture = Rescale(picture);
  // After a successful rescale this changes nothing. If the strip kept its own height, the frames
  // take that height; a group without a fixed cell size becomes one cell as large as the strip.
  cellHeight_ = stripHeight_;
  if (!fixed) cellWidth_ = stripWidth_;
  if (fixed) {
    RECT none{0, 0, 0, 0};
    picture->SetFrameSize(cellWidth_, cellHeight_, &none);
  }
  return picture;
}

OVPicture* OVSkinImageList::Rescale(OVPicture* picture) {
  int width = picture->GetWidth();
  int height = picture->GetHeight();
  // Each source cell is as high as the picture and keeps the cells' shape: square
  // cells as wide as the picture is high; the wider or narrower cells of a group like
  // 13 (22 x 18) in proportion, so that every cell lands whole at cell-width spacing.
  int sourceCellWidth = cellWidth_ == cellHeight_ ? height : MulDiv(cellWidth_, height, cellHeight_);
  if (sourceCellWidth <= 0) return picture;
  // A square 20 x 20 group with a 160 x 40 strip has source cells 40 wide: 160 * 20 / 40 / 20 = 4
  // cells, and a new width of 80. Group 13 with a 220 x 36 strip has source cells of 22 * 36 / 18
  // = 44, so 5 cells and a new width of 110.
  int cells = cellWidth_ == cellHeight_ ? width * cellHeight_ / height / cellHeight_ : width / sourceCellWidth;
  int newWidth = cellWidth_ == cellHeight_ ? width * cellHeight_ / height : cells * cellWidth_;
  OVPicture* scaled = ovui::CreateImage();
  // A strip narrower than one cell, or a failed Create, returns the original picture with the
  // strip sizes unchanged.
  if (cells <= 0 || !scaled->Create(newWidth, cellHeight_, nullptr, 0)) {
    scaled->Destroy(1);
    return picture;
  }
  // Cells are copied one by one, so each scaled cell starts at an exact multiple of the cell
  // width.
  for (int i = 0; i < cells; ++i) {
    RECT source{i * sourceCellWidth, 0, (i + 1) * sourceCellWidth, height};
    RECT destination{i * cellWidth_, 0, (i + 1) * cellWidth_, cellHeight_};
    picture->CopyRectTo(scaled, &destination, &source);
  }
  // The original is given up only now that every cell has been copied; the caller owns the scaled
  // picture instead.
  picture->Destroy(1);
  scaled->SetDrawMode(kOVDrawAlpha);
  stripWidth_ = newWidth;
  stripHeight_ = cellHeight_;
  return scaled;
}

OVPicture* OVSkinImageList::GetSystemIcon(int index) {
  if (index < 0 || index > 3) return nullptr;
  // A separate list does the loading, so the strip and cell sizes of this object stay as they
  // were.
  OVSkinImageList list(skin_);
  OVPicture* strip = list.LoadGroup(kSystemIconGroup);
  if (strip == nullptr) return nullptr;
  OVPicture* icon = nullptr;
  // The strip may still have another height if rescaling failed, and a skin or file may offer
  // fewer icons: index 3 needs a strip at least four icons wide. Otherwise the result is null.
  if (strip->GetHeight() == kSystemIconSize && (index + 1) * kSystemIconSize <= strip->GetWidth()) {
    // LoadGroup leaves the strip in alpha mode, so the draw mode is switched before the icon is
    // copied out.
    strip->SetDrawMode(kOVDrawCopy | kOVDrawNearest);
    icon = ovui::CreateImage();
    RECT source{index * kSystemIconSize, 0, (index + 1) * kSystemIconSize, kSystemIconSize};
    RECT whole{0, 0, kSystemIconSize, kSystemIconSize};
    if (!icon->Create(kSystemIconSize, kSystemIconSize, nullptr, 0) ||
        !strip->CopyRectTo(icon, &whole, &source)) {
      icon->Destroy(1);
      icon = nullptr;
    }
  }
  // The icon has its own pixels by now, so the strip is released on success and failure alike; the
  // caller owns the icon.
  strip->Destroy(1);
  return icon;
}
