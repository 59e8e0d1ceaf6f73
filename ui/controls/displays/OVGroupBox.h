#pragma once
// OVGroupBox: a windowless frame with a caption in its top border, drawn from the skin's
// "Groupbox" elements ("TopBorder", "BottomBorder", "LeftBorder", "RightBorder", and
// "CaptionArea" behind the caption) with the caption in bold in the value "TextColor". The
// space the layout leaves for the borders is GetGroupBoxBorders
// (ui/framework/layout/OVLayoutMetrics.h). It takes no input and no focus.
//
// Threading: the UI thread.

#include <windows.h>

#include "core/OVString.h"
#include "ui/framework/windowless/OVControlWnd.h"

class OVGroupBox : public OVControlWnd {
 public:
  OVGroupBox() = default;
  ~OVGroupBox() override;

  OVString GetText() override;
  // A caption that differs (case-sensitive) is stored and repainted.
  void SetText(const wchar_t* text) override;
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override;

  // Stores the caption and creates the box in parent (no control id). True.
  bool Create(const OVWndRef& parent, const OVString& caption);
  using OVControlWnd::Create;

  // Where the caption went in the last paint (client coordinates); empty before it or
  // without a caption.
  RECT GetCaptionRect() const { return captionRect_; }

 private:
  OVString caption_;
  RECT captionRect_{0, 0, 0, 0};
};
