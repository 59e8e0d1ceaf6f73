#pragma once
// The shared image list of the tools module: 16 x 16 images under names, which lists
// draw check boxes from ("Checked", "GrayedCheck", "Unchecked") and to which the shell
// folder tree adds the shell's icons ("My Computer Icon: %d"). The three check images
// are drawn with the system's own check box look when the list is first made.
//
// Every image is kept twice: in the Windows image list that GetHandle hands out, and as
// premultiplied 32-bit pixels that Draw blends with the asked opacity, so drawing never
// depends on how the image list itself treats alpha.
//
// Threading: UI thread only, like the lists that use it.

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/OVToolsServices.h"

namespace ovtools {

class PixelCanvas;

class ImageListService final : public OVImageListService {
 public:
  static constexpr int kImageSize = 16;

  ImageListService();
  ~ImageListService();
  ImageListService(const ImageListService&) = delete;
  ImageListService& operator=(const ImageListService&) = delete;

  // Draws image index into the rectangle (x, y, width, height): at its own size and
  // centred when the rectangle is larger, scaled down to fit when it is smaller.
  // alpha: 0..255. False for a bad index or a missing DC.
  bool Draw(HDC dc, int index, int x, int y, int width, int height, int alpha) override;
  HIMAGELIST GetHandle() override;
  int IndexOf(const wchar_t* name) override;
  int AddIcon(const wchar_t* name, HICON icon) override;

 private:
  using Pixels = std::vector<uint32_t>;  // kImageSize x kImageSize, premultiplied BGRA, top row first

  // Makes the list and its check images once; false when Windows refused the list.
  bool EnsureCreated();
  // Appends an image under name (replacing nothing: an existing name keeps its image).
  int Add(const std::wstring& name, const Pixels& pixels);

  HIMAGELIST list_ = nullptr;
  bool createFailed_ = false;
  std::vector<Pixels> images_;
  // Every image side by side, the source Draw blends from; made again after an Add.
  std::unique_ptr<PixelCanvas> strip_;
  std::map<std::wstring, int> indexes_;
};

}  // namespace ovtools
