// Cursor and icon pictures of middle-button autoscroll.

#include "ui/lists/autoscroll/OVAutoScrollShapes.h"

#include <array>
#include <cstdint>
#include <cstdlib>

#include "core/OVHandle.h"
#include "ui/framework/dispatch/OVMessageWnd.h"

namespace ovlists {
namespace {

constexpr int kSide = 32;
constexpr int kCursorCentre = 15;  // the hot spot
constexpr int kIconCentre = 16;    // the origin when the icon is painted at (1, 1)

enum Ink : uint8_t {
  kClear = 0,
  kBlack = 1,
  kWhite = 2,  // the cursors' outline
  kGrey = 3,   // the icon's shadow
};

using Raster = std::array<uint8_t, kSide * kSide>;

void Put(Raster& raster, int x, int y, Ink ink) {
  if (x >= 0 && x < kSide && y >= 0 && y < kSide) raster[y * kSide + x] = ink;
}

Ink At(const Raster& raster, int x, int y) {
  if (x < 0 || x >= kSide || y < 0 || y >= kSide) return kClear;
  return static_cast<Ink>(raster[y * kSide + x]);
}

// The origin mark.
void Diamond(Raster& raster, int centre) {
  for (int y = -2; y <= 2; ++y) {
    for (int x = -2; x <= 2; ++x) {
      if (std::abs(x) + std::abs(y) <= 2) Put(raster, centre + x, centre + y, kBlack);
    }
  }
}

// Unit vectors of the four sides.
struct Side {
  int x;
  int y;
};
constexpr Side kUpSide{0, -1};
constexpr Side kDownSide{0, 1};
constexpr Side kLeftSide{-1, 0};
constexpr Side kRightSide{1, 0};

// A triangle on one side of the centre pointing away from it: its base `base` px from
// the centre, its tip `tip` px; half as wide at each step as it is far from the tip.
void Triangle(Raster& raster, int centre, Side side, int base, int tip) {
  for (int along = base; along <= tip; ++along) {
    int halfWidth = tip - along;
    for (int across = -halfWidth; across <= halfWidth; ++across) {
      // The perpendicular of (x, y) is (y, x) for the axis-aligned sides.
      Put(raster, centre + along * side.x + across * side.y, centre + along * side.y + across * side.x, kBlack);
    }
  }
}

// A right-angled triangle with its right angle in the corner (signs sx, sy), pointing
// outwards: legs of 9 px along the edges.
void CornerTriangle(Raster& raster, int centre, int sx, int sy) {
  int cornerX = centre + sx * 13;
  int cornerY = centre + sy * 13;
  for (int j = 0; j <= 9; ++j) {
    for (int i = 0; i + j <= 9; ++i) Put(raster, cornerX - sx * i, cornerY - sy * j, kBlack);
  }
}

bool HasVertical(int mode) { return mode == kAutoScrollVertical || mode == kAutoScrollBoth; }
bool HasHorizontal(int mode) { return mode == kAutoScrollHorizontal || mode == kAutoScrollBoth; }

// The small triangles of the mode's directions around the diamond.
void NeutralShapes(Raster& raster, int centre, int mode) {
  Diamond(raster, centre);
  if (HasVertical(mode)) {
    Triangle(raster, centre, kUpSide, 6, 10);
    Triangle(raster, centre, kDownSide, 6, 10);
  }
  if (HasHorizontal(mode)) {
    Triangle(raster, centre, kLeftSide, 6, 10);
    Triangle(raster, centre, kRightSide, 6, 10);
  }
}

// The shapes of a cursor; false when the mode has no such direction.
bool CursorShapes(Raster& raster, int mode, OVAutoScrollCursor cursor) {
  constexpr int c = kCursorCentre;
  switch (cursor) {
    case OVAutoScrollCursor::kNeutral:
      if (!HasVertical(mode) && !HasHorizontal(mode)) return false;
      NeutralShapes(raster, c, mode);
      return true;
    case OVAutoScrollCursor::kUp:
    case OVAutoScrollCursor::kDown:
      if (!HasVertical(mode)) return false;
      Diamond(raster, c);
      Triangle(raster, c, cursor == OVAutoScrollCursor::kUp ? kUpSide : kDownSide, 4, 14);
      return true;
    case OVAutoScrollCursor::kLeft:
    case OVAutoScrollCursor::kRight:
      if (!HasHorizontal(mode)) return false;
      Diamond(raster, c);
      Triangle(raster, c, cursor == OVAutoScrollCursor::kLeft ? kLeftSide : kRightSide, 4, 14);
      return true;
    case OVAutoScrollCursor::kUpLeft:
    case OVAutoScrollCursor::kUpRight:
    case OVAutoScrollCursor::kDownLeft:
    case OVAutoScrollCursor::kDownRight: {
      if (mode != kAutoScrollBoth) return false;
      bool up = cursor == OVAutoScrollCursor::kUpLeft || cursor == OVAutoScrollCursor::kUpRight;
      bool left = cursor == OVAutoScrollCursor::kUpLeft || cursor == OVAutoScrollCursor::kDownLeft;
      Diamond(raster, c);
      CornerTriangle(raster, c, left ? -1 : 1, up ? -1 : 1);
      return true;
    }
  }
  return false;
}

// Every clear pixel touching a black one (8 neighbours) takes the ink.
void Surround(Raster& raster, Ink ink) {
  Raster source = raster;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      if (At(source, x, y) != kClear) continue;
      bool touches = false;
      for (int ny = -1; ny <= 1 && !touches; ++ny) {
        for (int nx = -1; nx <= 1; ++nx) {
          if (At(source, x + nx, y + ny) == kBlack) {
            touches = true;
            break;
          }
        }
      }
      if (touches) Put(raster, x, y, ink);
    }
  }
}

// The shadow: a clear pixel whose upper-left neighbour is black turns grey.
void Shade(Raster& raster) {
  Raster source = raster;
  for (int y = 1; y < kSide; ++y) {
    for (int x = 1; x < kSide; ++x) {
      if (At(source, x, y) == kClear && At(source, x - 1, y - 1) == kBlack) Put(raster, x, y, kGrey);
    }
  }
}

// 1 bit per pixel, most significant bit first, rows of 4 bytes; a bit is set where
// predicate holds.
template <typename Predicate>
std::array<uint8_t, kSide * kSide / 8> Bits(const Raster& raster, Predicate predicate) {
  std::array<uint8_t, kSide * kSide / 8> bits{};
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      if (predicate(At(raster, x, y))) bits[(y * kSide + x) / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  return bits;
}

struct BitmapTraits {
  using Handle = HBITMAP;
  static Handle Invalid() noexcept { return nullptr; }
  static bool Close(Handle handle) noexcept { return ::DeleteObject(handle) != FALSE; }
};

}  // namespace

HCURSOR CreateAutoScrollCursor(int mode, OVAutoScrollCursor cursor) {
  Raster raster{};
  if (!CursorShapes(raster, mode, cursor)) return nullptr;
  Surround(raster, kWhite);
  // Monochrome cursor: AND 1 and XOR 0 leave the screen, AND 0 draws the XOR bit.
  auto andMask = Bits(raster, [](Ink ink) { return ink == kClear; });
  auto xorMask = Bits(raster, [](Ink ink) { return ink == kWhite; });
  return ::CreateCursor(ovui::GetFrameworkInstance(), kCursorCentre, kCursorCentre, kSide, kSide, andMask.data(),
                        xorMask.data());
}

HICON CreateAutoScrollIcon(int mode) {
  if (!HasVertical(mode) && !HasHorizontal(mode)) return nullptr;
  Raster raster{};
  NeutralShapes(raster, kIconCentre, mode);
  Shade(raster);
  auto mask = Bits(raster, [](Ink ink) { return ink == kClear; });
  // Transparent pixels are black in the colour picture, so the mask alone decides them.
  std::array<uint32_t, kSide * kSide> colours{};
  for (int i = 0; i < kSide * kSide; ++i) colours[i] = raster[i] == kGrey ? 0x808080u : 0u;
  OVOwnedHandle<BitmapTraits> maskBitmap(::CreateBitmap(kSide, kSide, 1, 1, mask.data()));
  OVOwnedHandle<BitmapTraits> colourBitmap(::CreateBitmap(kSide, kSide, 1, 32, colours.data()));
  if (!maskBitmap.IsValid() || !colourBitmap.IsValid()) return nullptr;
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = maskBitmap.Get();
  info.hbmColor = colourBitmap.Get();
  // The icon copies both pictures.
  return ::CreateIconIndirect(&info);
}

}  // namespace ovlists
