#pragma once
// Fonts and the text measurer of the image module, over GDI. One memory DC, guarded by
// the measurer's lock, serves every measurement and the metrics of every font, so
// measuring works from any thread.
//
// Text drawing into a picture leaves its font selected in the picture's DC, so that the
// cells of a list drawn one after another in one font select it once: selecting a font
// costs a trip into the system (under Wine a read of the X resources). Only a font the
// measurer made stays there; the measurer selects it out again before the font is
// deleted (Forget) and before the DC is handed out (ReleaseTextFont), since a state
// saved there could outlive the font. A font of another owner goes out after each text,
// as its owner may delete it without telling.
//
// Threading: the measurer is shared by all threads (its lock guards dc_,
// selectedFont_, defaultFont_, formerDefaults_, madeFonts_, fontHolders_, the font each
// picture's DC holds for text and every font's cached metrics); a font object is used by
// one thread at a time apart from its metrics.

#include <windows.h>

#include <mutex>
#include <unordered_set>
#include <vector>

#include "core/OVHandle.h"
#include "interfaces/OVImageServices.h"

namespace ovimage {

class Picture;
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
  bool GetSpec(LOGFONTW* out) override;
  bool DrawText(OVPicture* canvas, const wchar_t* text, int left, int top, int right, int bottom, COLORREF colour,
                int alpha, int reserved1, int reserved2, int reserved3, bool underline, int reserved4) override;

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
  // Selects font out of the measuring DC and out of every picture's DC that holds it,
  // so that it can be deleted.
  void Forget(HFONT font);
  // Text in font is about to be drawn into the picture's dc: selects it unless it is
  // there already.
  void SelectTextFont(Picture& picture, HDC dc, HFONT font);
  // Text in font was drawn: a font the measurer did not make (nor the default) goes out
  // again, the default font in its place.
  void EndText(Picture& picture, HDC dc, HFONT font);
  // The picture's dc is handed out or closed: a font the measurer made goes out, the
  // default font in its place, and the font there becomes unknown to the picture.
  void ReleaseTextFont(Picture& picture, HDC dc);
  // Frees the DC and the default fonts (the module unloads).
  void Shutdown();

 private:
  HDC MeasuringDC();  // with the lock held
  // Selects font into the measuring DC unless it is there already (with the lock held).
  void SelectFont(HFONT font);
  Font* DefaultFontLocked();
  SIZE MeasureLocked(const wchar_t* text, int length, HFONT font, int flags, int maxWidth);
  // Keeps fontHolders_ in step with the font the picture's DC now holds.
  void NoteTextFont(Picture& picture, HFONT font);

  std::recursive_mutex lock_;
  OVMemoryDC dc_;  // a font selected into it is selected out before it is closed
  HGDIOBJ dcOriginalFont_ = nullptr;
  HFONT selectedFont_ = nullptr;
  Font* defaultFont_ = nullptr;
  // Default fonts that SetDefaultFont replaced: their users may still hold them.
  std::vector<Font*> formerDefaults_;
  // The fonts CreateFontFromLogFont made that are not yet deleted.
  std::unordered_set<HFONT> madeFonts_;
  // The pictures whose DC holds one of madeFonts_ for text.
  std::unordered_set<Picture*> fontHolders_;
};

// The module's one measurer.
TextMeasurer& GetMeasurer();

}  // namespace ovimage
