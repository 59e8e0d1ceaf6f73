#pragma once
// Stand-ins of the image module's objects for a process whose module is missing
// (internal to the image bridge; tests use them directly).
//
// ovui::EmptyPicture: a picture that never holds pixels; every operation answers
// false, an empty value or nothing (tests derive their recording pictures from it).
// ovui::FallbackMeasurer: the text measurer over GDI, with fonts that wrap Windows
// font handles; it measures by the module's rules (flags, the empty text, limits).
//
// Threading: the measurer's lock guards its device context and default font; fonts
// and pictures belong to one thread at a time.

#include <windows.h>

#include "core/OVArray.h"
#include "core/OVCriticalSection.h"
#include "core/OVHandle.h"
#include "interfaces/OVImageServices.h"

namespace ovui {

class EmptyPicture : public OVPicture {
 public:
  // Destroy deletes this, which may be of a derived class; the interface itself keeps
  // its slots and has no destructor slot.
  virtual ~EmptyPicture() = default;
  void Destroy(int flags) override;
  bool Load(const wchar_t*, int, int, int, int, int, int, int, int, int) override { return false; }
  bool Resize(int, int, int, int, int) override { return false; }
  bool Create(int, int, HDC, int) override { return false; }
  void SetDrawable(bool) override {}
  bool IsValid() override { return false; }
  int GetWidth() override { return 0; }
  int GetHeight() override { return 0; }
  SIZE GetSize() override { return SIZE{0, 0}; }
  RECT GetBounds() override { return RECT{0, 0, 0, 0}; }
  bool CopyFrom(OVPicture*) override { return false; }
  HDC GetDC() override { return nullptr; }
  bool DrawToDC(HDC, int, int, int, int, int, int, int, int, int) override { return false; }
  bool DrawTo(OVPicture*, const RECT*, int) override { return false; }
  bool CopyRectTo(OVPicture*, const RECT*, const RECT*) override { return false; }
  void SetDrawMode(int mode) override { drawMode_ = mode; }
  int GetDrawMode() override { return drawMode_; }
  void SetOpacity(int opacity) override { opacity_ = opacity; }
  int GetOpacity() override { return opacity_; }
  bool FillRect(int, int, int, int, COLORREF, int, int) override { return false; }
  bool Draw3DRect(int, int, int, int, COLORREF, COLORREF, int) override { return false; }
  bool DrawLine(int, int, int, int, COLORREF, int) override { return false; }
  bool MoveTo(int, int) override { return false; }
  RECT* GetClipRect(RECT*, int, int) override { return nullptr; }
  bool SetClipRect(const RECT*, int) override { return false; }
  POINT GetOrigin() override { return POINT{0, 0}; }
  bool SetOrigin(int, int) override { return false; }
  bool CaptureRect(const RECT*, int, int, int, int, int) override { return false; }
  bool FillGradient(const RECT*, COLORREF, COLORREF, COLORREF, COLORREF, int) override {
    return false;
  }
  bool DrawText(const wchar_t*, RECT*, COLORREF, OVFont*, int, int, int) override { return false; }
  bool RestoreAlpha(int, const RECT*) override { return false; }
  uint32_t GetPixel(int, int) override { return 0; }
  bool SetPixel(int, int, uint32_t) override { return false; }
  bool DrawIcon(HICON, const RECT*) override { return false; }
  bool BlendWithColor(COLORREF, int) override { return false; }
  bool SetFrameSize(int, int, const RECT*) override { return false; }
  SIZE GetFrameSize() override { return SIZE{0, 0}; }
  bool DrawFrame(OVPicture*, const RECT*, int, int, int) override { return false; }
  bool Fill(COLORREF, int) override { return false; }
  bool SetShadow(int) override { return false; }
  RECT GetShadowMargins() override { return RECT{0, 0, 0, 0}; }
  bool DrawShadow(int) override { return false; }
  bool PrepareFrame(const RECT*, int, int, int, COLORREF, int) override { return false; }
  bool IsEmpty(int) override { return true; }
  void SetOption(int) override {}

 private:
  int drawMode_ = kOVDrawBlend;
  int opacity_ = 255;
};

class FallbackMeasurer;

class FallbackFont final : public OVFont {
 public:
  FallbackFont(FallbackMeasurer& measurer, HFONT handle, bool owned, bool permanent)
      : measurer_(measurer), handle_(handle), permanent_(permanent) {
    if (owned) owned_.Reset(handle);
  }
  FallbackFont(const FallbackFont&) = delete;
  FallbackFont& operator=(const FallbackFont&) = delete;
  void Destroy(int flags) override;
  HFONT GetHandle() override { return handle_; }
  int GetHeight() override;
  int GetAverageCharWidth() override;
  bool GetSpec(LOGFONTW* out) override;
  bool DrawText(OVPicture* canvas, const wchar_t* text, int left, int top, int right, int bottom, COLORREF colour,
                int alpha, int reserved1, int reserved2, int reserved3, bool underline, int reserved4) override;

 private:
  FallbackMeasurer& measurer_;
  HFONT handle_;
  OVGdiObjectHandle<HFONT> owned_;  // the handle when the font deletes it
  bool permanent_;
};

class FallbackMeasurer final : public OVTextMeasurer {
 public:
  FallbackMeasurer() = default;
  FallbackMeasurer(const FallbackMeasurer&) = delete;
  FallbackMeasurer& operator=(const FallbackMeasurer&) = delete;
  // The measurer lives until the process ends; its handles go with the process.

  OVFont* FontFromHandle(HFONT handle) override;
  OVFont* CreateFont(int sizePercent, int weightPercent, int flags) override;
  OVFont* GetDefaultFont() override;
  SIZE MeasureText(SIZE* out, const wchar_t* text, OVFont* font, int flags, int maxWidth) override;
  OVFont* CreateFontFromLogFont(const LOGFONTW* description) override;
  bool SetDefaultFont(OVFont* font) override;

  // Line height and average character width of a font handle.
  TEXTMETRICW MetricsOf(HFONT font);
  // Selects font out of the measuring DC, so that it can be deleted.
  void Forget(HFONT font);

 private:
  HDC MeasuringDC();       // with lock_ held
  FallbackFont* DefaultLocked();

  OVCriticalSection lock_;  // guards dc_, dcOriginalFont_, default_ and formerDefaults_
  OVMemoryDC dc_;
  HGDIOBJ dcOriginalFont_ = nullptr;
  FallbackFont* default_ = nullptr;
  // Default fonts that SetDefaultFont replaced: their users may still hold them.
  OVTypedArray<FallbackFont*> formerDefaults_;
};

// The process's one stand-in measurer.
FallbackMeasurer& GetFallbackMeasurer();

}  // namespace ovui
