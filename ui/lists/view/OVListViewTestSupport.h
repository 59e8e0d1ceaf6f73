#pragma once
// Helpers of the list-view tests: a list view whose row options a test sets, and a
// shared image list that records every image drawn and paints each as a solid fill.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/OVToolsServices.h"
#include "ui/lists/view/OVListView.h"

namespace ovliststest {

// A list view with settable row options.
class TestView : public OVListView {
 public:
  bool KeepsButtonSpace() override { return keepButtonSpace; }
  bool ReservesImageCell() override { return reserveImageCell; }
  bool ShowsTopLevelButtons() override { return topLevelButtons; }

  bool keepButtonSpace = false;
  bool reserveImageCell = false;
  bool topLevelButtons = true;
};

// The shared image list as the check images need it: "Unchecked" 0, "Checked" 1,
// "GrayedCheck" 2; image i paints its rectangle in ColourOf (i), or a system check box.
class RecordingImageList final : public OVImageListService {
 public:
  struct Draw {
    int index;
    RECT rect;
  };

  // 0xRRGGBB, as the picture's pixels read without their alpha.
  static uint32_t ColourOf(int index) { return 0x204060u + 0x301000u * static_cast<uint32_t>(index & 3); }
  std::wstring NameOf(int index) const { return index >= 0 && index < 3 ? kNames[index] : L""; }

  bool Draw(HDC dc, int index, int x, int y, int width, int height, int) override {
    RECT rect{x, y, x + width, y + height};
    draws.push_back({index, rect});
    if (drawGlyphs) {
      // A check box as the system draws one: for pictures a person looks at.
      UINT state = DFCS_BUTTONCHECK | DFCS_FLAT;
      if (index == 1) state |= DFCS_CHECKED;
      if (index == 2) state |= DFCS_CHECKED | DFCS_INACTIVE;
      RECT box = rect;
      InflateRect(&box, -1, -1);
      return DrawFrameControl(dc, &box, DFC_BUTTON, state) != FALSE;
    }
    const uint32_t colour = ColourOf(index);
    HBRUSH brush = CreateSolidBrush(RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF));
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    return true;
  }
  HIMAGELIST GetHandle() override { return nullptr; }
  int IndexOf(const wchar_t* name) override {
    for (int i = 0; i < 3; ++i) {
      if (name != nullptr && kNames[i] == name) return i;
    }
    for (size_t i = 0; i < added.size(); ++i) {
      if (name != nullptr && added[i] == name) return static_cast<int>(i) + 3;
    }
    return -1;
  }
  // Icons are recorded by name only: image 3 on.
  int AddIcon(const wchar_t* name, HICON icon) override {
    if (name == nullptr || icon == nullptr) return -1;
    added.push_back(name);
    return static_cast<int>(added.size()) + 2;
  }

  std::vector<struct Draw> draws;
  // Names of the icons added, in order.
  std::vector<std::wstring> added;
  // Draws system check boxes instead of solid fills.
  bool drawGlyphs = false;

 private:
  inline static const std::wstring kNames[3] = {L"Unchecked", L"Checked", L"GrayedCheck"};
};

}  // namespace ovliststest
