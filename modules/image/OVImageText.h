#pragma once
// Fonts and the text measurer of the image module, over GDI. One memory DC, guarded by
// the measurer's lock, serves every measurement and the metrics of every font, so
// measuring works from any thread.
//
// Threading: the measurer is shared by all threads (its lock guards dc_,
// selectedFont_, defaultFont_, formerDefaults_ and every font's cached metrics); a font object is used by one thread
// at a time apart from its metrics.

#include <windows.h>

#include <mutex>
#include <vector>

#include "core/OVHandle.h"
#include "interfaces/OVImageServices.h"

namespace ovimage {

class TextMeasurer;

class Font final : public OVFont {
 public:
  // owned: the font deletes the handle when destroyed. permanent: Destroy never
  // frees it (the default font, which callers must not destroy).
  Font(TextMeasurer& measurer, HFONT handle, bool owned, bool permanent)
      : measurer_(measurer), handle_(handle), permanent_(permanent) {
    if (owned) owned_.Reset(handle);
  }
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  void Destroy(int flags) override;
  HFONT GetHandle() override { return handle_; }
  int GetHeight() override;
  int GetAverageCharWidth() override;
  bool GetLogFont(LOGFONTW* out) override;

  // Frees a permanent font (the measurer, at unload).
  void Release();

 private:
  friend class TextMeasurer;
  TextMeasurer& measurer_;
  HFONT handle_;
  OVGdiObjectHandle<HFONT> owned_;  // the handle when the font deletes it
  bool permanent_;
  bool hasMetrics_ = false;  // guarded by the measurer's lock, with the two below
  int height_ = 0;
  int averageWidth_ = 0;
};

// Where text lies in a rectangle: what MeasureText and DrawText share.
struct TextPlacement {
  RECT used;       // the area the text takes, aligned in the rectangle
  RECT drawn;      // the rectangle GDI draws into (the text's own horizontal alignment)
  UINT gdiFlags;   // DrawTextW flags for drawing
};

class TextMeasurer final : public OVTextMeasurer {
 public:
  TextMeasurer() = default;
  TextMeasurer(const TextMeasurer&) = delete;
  TextMeasurer& operator=(const TextMeasurer&) = delete;

  OVFont* FontFromHandle(HFONT handle) override;
  OVFont* CreateFont(int sizePercent, int weightPercent, int flags) override;
  OVFont* GetDefaultFont() override;
  SIZE MeasureText(SIZE* out, const wchar_t* text, OVFont* font, int flags, int maxWidth) override;
  OVFont* CreateFontFromLogFont(const LOGFONTW* description) override;
  bool SetDefaultFont(OVFont* font) override;

  // The handle text is drawn with for font (null: the default font's).
  HFONT HandleOf(OVFont* font);
  // Places text of length units in box under the kOVText* flags.
  TextPlacement Place(const wchar_t* text, int length, HFONT font, int flags, const RECT& box);
  // Fills the font's cached line height and average width.
  void LoadMetrics(Font& font);
  // Selects font out of the measuring DC, so that it can be deleted.
  void Forget(HFONT font);
  // Frees the DC and the default fonts (the module unloads).
  void Shutdown();

 private:
  HDC MeasuringDC();  // with the lock held
  // Selects font into the measuring DC unless it is there already (with the lock held).
  void SelectFont(HFONT font);
  Font* DefaultFontLocked();
  SIZE MeasureLocked(const wchar_t* text, int length, HFONT font, int flags, int maxWidth);

  std::recursive_mutex lock_;
  OVMemoryDC dc_;  // a font selected into it is selected out before it is closed
  HGDIOBJ dcOriginalFont_ = nullptr;
  HFONT selectedFont_ = nullptr;
  Font* defaultFont_ = nullptr;
  // Default fonts that SetDefaultFont replaced: their users may still hold them.
  std::vector<Font*> formerDefaults_;
};

// The module's one measurer.
TextMeasurer& GetMeasurer();

}  // namespace ovimage
