#pragma once
// The image module's interface, returned by GetOVImageAppDLL, and the objects it makes,
// as both the product and modules/image compile them. Slot order is the contract:
// never reorder or insert; unused slots keep their place; new operations go at the end
// of a table. Objects that a create operation makes belong to the caller and are
// destroyed through their first slot, Destroy(flags) (1 = delete the object).
//
// Pixels. A picture holds 32-bit pixels with premultiplied alpha, in the memory order
// blue, green, red, alpha (a DIB section, as AlphaBlend takes it). Read as one 32-bit
// value a pixel is 0xAARRGGBB. Colours passed in are COLORREF values (0x00BBGGRR,
// the high byte ignored) with the alpha as a separate argument 0..255.
//
// Coordinates. Operations take logical coordinates: a pixel's position on the
// picture minus the picture's origin. Everything drawn is limited to the clip
// rectangle. Origin and clip live in the picture's device context, so SaveDC and
// RestoreDC on GetDC() save and restore them with the rest of the DC's state. A clip
// region selected straight into the DC acts on the picture's own operations through
// its bounding box only. The picture reads origin and clip from its DC again after each
// GetDC: code that keeps the handle and changes them later calls GetDC again first.
//
// Rectangles are left, top, right, bottom with right and bottom exclusive.
//
// Threading: a picture or font is used by one thread at a time; the text measurer and
// the services may be called from any thread.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>

class OVFont;

// ---- Drawing modes: how a picture is put onto another (SetDrawMode) ----
// Bits; 0 is the default of a new picture.
// 0: the source goes over the destination through its own alpha, scaled by the
// picture's opacity; a size change is resampled smoothly.
constexpr int kOVDrawBlend = 0;
constexpr int kOVDrawCopy = 0x1;          // the source replaces the destination, times the opacity
constexpr int kOVDrawAlpha = 0x4;         // blend through the source's alpha (the default, named)
constexpr int kOVDrawNearest = 0x10;      // a size change takes the nearest pixel: crisp cells
constexpr int kOVDrawIgnoreAlpha = 0x20;  // the source counts as opaque; only the opacity blends it

// ---- Text flags: MeasureText and DrawText ----
constexpr int kOVTextCenter = 0x1;        // centred horizontally in the rectangle
constexpr int kOVTextRight = 0x2;         // right-aligned
constexpr int kOVTextVCenter = 0x4;       // centred vertically
constexpr int kOVTextBottom = 0x8;        // at the bottom
constexpr int kOVTextEllipsis = 0x10;     // a line cut at the width ends with "..."
constexpr int kOVTextSingleLine = 0x100;  // one line: line breaks are not followed
constexpr int kOVTextWrap = 0x200;        // lines wrap at word breaks to the width

// ---- Picture options: what a picture's owner asks of its drawing (SetOption) ----
// A value of these bits; 0, the default, leaves the drawing to the drawing mode.
// Drawn through its own alpha over what lies beneath, whatever the drawing mode says
// (kOVDrawCopy and kOVDrawIgnoreAlpha are not followed): a picture shown over its
// window's background.
constexpr int kOVPictureOptionThroughAlpha = 0x4;
// Drawn as its exact pixels: they replace the destination's, and a size change takes
// the nearest pixel: a copy of what was painted. With kOVPictureOptionThroughAlpha as
// well, the pixels blend through their alpha and only the nearest pixel stays.
constexpr int kOVPictureOptionExactPixels = 0x10;

// What DrawToDC does with the source pixels.
constexpr int kOVBlitCopy = 0;     // the pixels replace the device's (a window's paint)
constexpr int kOVBlitBlend = 0x2;  // they go over the device's through their alpha and the opacity

// No width limit for MeasureText.
constexpr int kOVNoWidthLimit = 0x7fffffff;

// A picture: pixels plus a drawing mode, an opacity and, once drawable, a device context.
class OVPicture {
 public:
  virtual void Destroy(int flags) = 0;  // 1
  // Loads a PNG, JPEG, BMP, GIF or ICO file, or the picture an http or https address
  // answers with (status 200, at most 16 MiB, the server's certificate verified); the
  // product passes (path, 0, 0, 0, -1, 1, 0, 0, 0, 0). frame -1 takes the largest
  // image of an icon file, else the first. Refuses images above kOVMaxPictureSide
  // pixels a side. False leaves the picture as it was.
  virtual bool Load(const wchar_t* path, int reserved1, int reserved2, int reserved3, int frame,
                    int reserved5, int reserved6, int reserved7, int reserved8,
                    int reserved9) = 0;  // 2
  // Resamples the pixels to a new size (smoothly; mode 1 keeps the aspect inside it).
  virtual bool Resize(int width, int height, int mode, int quality, int flags) = 0;  // 3
  // A blank (transparent) picture of the size; the reference DC and option are not
  // needed. False for a size outside 1..kOVMaxPictureSide (the picture is then empty).
  virtual bool Create(int width, int height, HDC reference, int option) = 0;  // 4
  // A drawable picture makes its device context with its pixels, not on first GetDC.
  virtual void SetDrawable(bool drawable) = 0;  // 5
  virtual bool IsValid() = 0;                    // 6: holds pixels
  virtual int GetWidth() = 0;                    // 7: 0 when empty
  virtual int GetHeight() = 0;                   // 8
  virtual SIZE GetSize() = 0;                    // 9
  virtual RECT GetBounds() = 0;                  // 10: {0, 0, width, height}
  // Pixels, size, drawing mode and opacity of other; false (unchanged) for an empty other.
  virtual bool CopyFrom(OVPicture* other) = 0;   // 11
  // The device context with the pixels selected; null for an empty picture.
  virtual HDC GetDC() = 0;                       // 12
  // Puts the source rectangle (edges, picture coordinates) into the destination
  // rectangle of a device context, stretched when the sizes differ; mode kOVBlit*.
  virtual bool DrawToDC(HDC dc, int left, int top, int right, int bottom, int sourceLeft,
                        int sourceTop, int sourceRight, int sourceBottom, int mode) = 0;  // 13
  // Draws the whole picture into rect of target (target's logical coordinates), in
  // this picture's drawing mode and opacity. flags: reserved, 0.
  virtual bool DrawTo(OVPicture* target, const RECT* rect, int flags) = 0;  // 14
  // Draws source (this picture's pixel coordinates) into destination of target.
  virtual bool CopyRectTo(OVPicture* target, const RECT* destination, const RECT* source) = 0;  // 15
  virtual void SetDrawMode(int mode) = 0;        // 16
  virtual int GetDrawMode() = 0;                 // 17
  virtual void SetOpacity(int opacity) = 0;      // 18: 0..255, clamped
  virtual int GetOpacity() = 0;                  // 19
  // Sets the pixels of the rectangle to colour at alpha; with opacity below 255 the
  // colour at alpha x opacity goes over them instead.
  virtual bool FillRect(int left, int top, int right, int bottom, COLORREF colour, int alpha,
                        int opacity) = 0;  // 20
  // One-pixel outline: top and left edges in topLeft, bottom and right in bottomRight.
  virtual bool Draw3DRect(int left, int top, int right, int bottom, COLORREF topLeft,
                          COLORREF bottomRight, int alpha) = 0;  // 21
  // A one-pixel line from (x1, y1) up to, not including, (x2, y2), as LineTo draws it.
  virtual bool DrawLine(int x1, int y1, int x2, int y2, COLORREF colour, int alpha) = 0;  // 22
  // The current position of the device context (MoveToEx).
  virtual bool MoveTo(int x, int y) = 0;  // 23
  // The clip rectangle in logical coordinates (the bounds when nothing is clipped) in
  // *out, and out; null for an empty picture. logical 0 gives pixel coordinates. The
  // clip never reaches beyond the picture; bounded is kept for callers that pass 1.
  virtual RECT* GetClipRect(RECT* out, int logical, int bounded) = 0;  // 24
  // mode 1: the clip becomes rect (logical coordinates now), cut to the picture; a null
  // or empty rect removes the clip. mode 0: the clip becomes its overlap with rect.
  virtual bool SetClipRect(const RECT* rect, int mode) = 0;  // 25
  virtual POINT GetOrigin() = 0;            // 26: pixel position of logical (0, 0)
  virtual bool SetOrigin(int x, int y) = 0; // 27
  // The picture becomes a copy of the screen rectangle, opaque, with the given opacity.
  virtual bool CaptureRect(const RECT* screenRect, int reserved1, int reserved2, int opacity,
                           int reserved4, int reserved5) = 0;  // 28
  // Fills the rectangle with a gradient between four corner colours, at alpha.
  virtual bool FillGradient(const RECT* rect, COLORREF topLeft, COLORREF topRight,
                            COLORREF bottomLeft, COLORREF bottomRight, int alpha) = 0;  // 29
  // Draws text into *rect (kOVText* flags) in colour at alpha with font (null: the
  // measurer's default font); length -1 for the whole text. On return *rect holds the
  // area the text used. Text drawn over transparent pixels keeps correct alpha.
  virtual bool DrawText(const wchar_t* text, RECT* rect, COLORREF colour, OVFont* font, int flags,
                        int length, int alpha) = 0;  // 30
  // Sets the alpha of every pixel of rect (null or empty: the whole picture) to alpha,
  // keeping the colour: the repair after plain GDI drawing, which leaves alpha 0.
  virtual bool RestoreAlpha(int alpha, const RECT* rect) = 0;  // 31
  // The stored (premultiplied) pixel as 0xAARRGGBB; 0 outside the picture.
  virtual uint32_t GetPixel(int x, int y) = 0;  // 32: pixel coordinates
  virtual bool SetPixel(int x, int y, uint32_t pixel) = 0;  // 33
  // Draws an icon into rect with its transparency kept (alpha icons and masked icons).
  virtual bool DrawIcon(HICON icon, const RECT* rect) = 0;  // 34
  // Mixes every pixel's colour towards colour by amount/255, keeping alpha.
  virtual bool BlendWithColor(COLORREF colour, int amount) = 0;  // 35
  // Declares the picture a strip of cells of this size (0, 0: one cell, the whole picture).
  virtual bool SetFrameSize(int width, int height, const RECT* reserved) = 0;  // 36
  virtual SIZE GetFrameSize() = 0;  // 37
  // Draws cell index of the strip into rect of target, in this picture's drawing mode.
  virtual bool DrawFrame(OVPicture* target, const RECT* rect, int index, int reserved,
                         int flags) = 0;  // 38
  // Every pixel set to colour at alpha.
  virtual bool Fill(COLORREF colour, int alpha) = 0;  // 39
  // A soft shadow band around the content: kind 0 none, 1 a drop shadow. The margins
  // are the band's width on each side; DrawShadow paints it into the margins.
  virtual bool SetShadow(int kind) = 0;           // 40
  virtual RECT GetShadowMargins() = 0;            // 41
  virtual bool DrawShadow(int flags) = 0;         // 42
  // The picture becomes the frame picture of a window over screenRect: blank at its
  // size, with a shade width pixels deep inside its edges in colour, alpha at the edge
  // and falling to nothing inwards. kind 2 (the edge shade) is the only kind; flags 1
  // shades the right and bottom edges only (light from the upper left), 0 all four.
  // False, leaving the picture empty, for another kind or a size the picture refuses.
  virtual bool PrepareFrame(const RECT* screenRect, int kind, int width, int alpha, COLORREF colour,
                            int flags) = 0;  // 43
  // No pixel's alpha lies above alphaAtMost (true for an empty picture): with 0, the
  // picture would draw nothing.
  virtual bool IsEmpty(int alphaAtMost) = 0;  // 44
  // The picture's options (kOVPictureOption* bits), replacing those set before; they
  // act on every later draw of the picture onto another (DrawTo, CopyRectTo,
  // DrawFrame) beside its drawing mode, which keeps its own value.
  virtual void SetOption(int option) = 0;  // 45

  // ---- Helpers over the slots (no slots of their own) ----
  // DrawText, opaque, into rect; the caller's rectangle is left as it was (DrawText's
  // answer of the area used goes to a copy).
  bool DrawTextInRect(const wchar_t* text, RECT rect, COLORREF colour, OVFont* font, int flags, int length) {
    return DrawText(text, &rect, colour, font, flags, length, 255);
  }
  // Width / height; 0 for an empty picture.
  double GetAspectRatio() {
    const int height = GetHeight();
    return height > 0 ? static_cast<double>(GetWidth()) / height : 0.0;
  }

 protected:
  ~OVPicture() = default;
};

// The largest width or height of a picture.
constexpr int kOVMaxPictureSide = 16384;

// A font of the module.
class OVFont {
 public:
  virtual void Destroy(int flags) = 0;  // 1: an owning holder only
  // The Windows font handle (sent with WM_SETFONT); the font keeps it.
  virtual HFONT GetHandle() = 0;        // 2
  virtual int GetHeight() = 0;          // 3: line height in pixels
  virtual int GetAverageCharWidth() = 0;  // 4
  // The font's description (height, weight, italic, face name and the rest).
  virtual bool GetSpec(LOGFONTW* out) = 0;  // 5
  // Draws text in this font as one line (line breaks are not followed) from the top-left
  // corner of the rectangle (left, top, right, bottom) of canvas, cut at its edges, in
  // colour at alpha; underlined when underline is set. The reserved arguments are 0.
  // False for a null canvas or text, or when the canvas drew nothing.
  virtual bool DrawText(OVPicture* canvas, const wchar_t* text, int left, int top, int right, int bottom,
                        COLORREF colour, int alpha, int reserved1, int reserved2, int reserved3, bool underline,
                        int reserved4) = 0;  // 6

 protected:
  ~OVFont() = default;
};

// The module's text measurer; owned by the module.
class OVTextMeasurer {
 public:
  // A new font over a window's font handle (WM_GETFONT), which it does not delete.
  virtual OVFont* FontFromHandle(HFONT handle) = 0;  // 1
  // A new font derived from the default: its height times sizePercent/100, its weight
  // times weightPercent/100 (bold labels 100, 175; small labels 90, 100). flags:
  // reserved, 0.
  virtual OVFont* CreateFont(int sizePercent, int weightPercent, int flags) = 0;  // 2
  // The default interface font (the system's message font); never destroyed by callers.
  virtual OVFont* GetDefaultFont() = 0;  // 3
  // Fills *out and answers the size of text drawn with font (null: the default) under
  // the kOVText* flags: 0 breaks lines at line breaks only; kOVTextSingleLine keeps one
  // line; kOVTextWrap wraps at maxWidth. A width above maxWidth is cut to it. The empty
  // text measures {0, one line height}. A null out is allowed.
  virtual SIZE MeasureText(SIZE* out, const wchar_t* text, OVFont* font, int flags,
                           int maxWidth) = 0;  // 4
  // A new font from a description.
  virtual OVFont* CreateFontFromLogFont(const LOGFONTW* description) = 0;  // 5
  // From now on the default font (GetDefaultFont, the null font of measuring and
  // drawing, the base of CreateFont) is a font of font's description, which the
  // measurer copies; null goes back to the interface font. A font GetDefaultFont
  // handed out before stays valid until the module unloads. False (nothing changed)
  // when no font could be made of the description.
  virtual bool SetDefaultFont(OVFont* font) = 0;  // 6

  // The default font's description in *out (GetDefaultFont, then its GetSpec); false when
  // there is no default font or its description cannot be read.
  bool GetDefaultFontSpec(LOGFONTW* out) {
    OVFont* font = GetDefaultFont();
    return font != nullptr && font->GetSpec(out);
  }

 protected:
  ~OVTextMeasurer() = default;
};

// OVFont::DrawText of font, which measurer made: the canvas draws the text in font, or
// with underline in a font of font's description that also underlines, made for the call
// (should that font not be made, the text is still drawn, without the line).
inline bool OVDrawTextRun(OVTextMeasurer& measurer, OVFont& font, OVPicture* canvas, const wchar_t* text,
                          RECT rect, COLORREF colour, int alpha, bool underline) {
  if (canvas == nullptr || text == nullptr) return false;
  OVFont* underlined = nullptr;
  LOGFONTW description{};
  if (underline && font.GetSpec(&description) && description.lfUnderline == FALSE) {
    description.lfUnderline = TRUE;
    underlined = measurer.CreateFontFromLogFont(&description);
  }
  const bool drawn =
      canvas->DrawText(text, &rect, colour, underlined != nullptr ? underlined : &font, kOVTextSingleLine, -1, alpha);
  if (underlined != nullptr) underlined->Destroy(1);
  return drawn;
}

// Two font descriptions agree: every field before the face name, and the face name
// up to its end (what follows the end is undefined).
inline bool OVIsSameFontDescription(const LOGFONTW& a, const LOGFONTW& b) {
  return std::memcmp(&a, &b, offsetof(LOGFONTW, lfFaceName)) == 0 &&
         std::wcsncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

class OVImageServices {
 public:
  virtual bool Initialize(bool flag) = 0;             // 1
  virtual bool Uninitialize(bool flag) = 0;           // 2
  virtual OVPicture* CreateImage() = 0;               // 3
  virtual void* Unused4() = 0;                        // 4
  virtual void* Unused5() = 0;                        // 5
  virtual void* Unused6() = 0;                        // 6
  virtual OVTextMeasurer* GetTextMeasurer() = 0;      // 7
  virtual bool Unused8(int value) = 0;                // 8
  virtual int64_t Unused9(void* out, int value) = 0;  // 9
  virtual bool Unused10(int first, int second) = 0;   // 10

 protected:
  ~OVImageServices() = default;
};

using OVGetImageEntry = OVImageServices* (*)();
