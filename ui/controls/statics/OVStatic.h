#pragma once
// OVStatic: the windowless label. One class serves as plain label, framed label, label
// followed by an etched separator line, label with a drop-down mark, command link (a
// label that clicks like a push button) and web link (a label that opens its URL and
// says so when it cannot). A plain label takes no part in hover, focus, mouse or keys.
//
// Texts are measured and drawn with the image module's text flags in textFormat (the
// factory's "text flags"); style holds the label options below. A link is underlined
// (through an underlined copy of its font) unless its style says otherwise for the
// current hover state.
//
// Web links open through the link opener (ovui::SetLinkOpener; OpenUrl by default, which
// opens only web and mail addresses); a failure beeps and shows "Can't open link:".
//
// Threading: the UI thread.

#include <windows.h>

#include "core/OVString.h"
#include "ui/controls/buttons/OVButtonBase.h"

class OVStatic : public OVButtonBase {
 public:
  // linkKind values.
  static constexpr int kPlain = 0;
  static constexpr int kCommandLink = 1;
  static constexpr int kWebLink = 2;
  // style bits (the factory's "label options").
  static constexpr DWORD kFramed = 0x1;          // outline, text inset 2 px, measured 6 px larger
  static constexpr DWORD kSeparator = 0x2;       // etched line after the text; empty: 2 px high
  static constexpr DWORD kWrap = 0x4;            // wraps at the width (every label not limited to one line does)
  static constexpr DWORD kTranslate = 0x10;      // the text is translated before use
  static constexpr DWORD kNoUnderline = 0x20;    // a link is not underlined while not hot
  static constexpr DWORD kNoHotUnderline = 0x40; // a link is not underlined while hot
  static constexpr DWORD kWholeArea = 0x80;      // the whole control clicks, not only the text
  static constexpr DWORD kDropDownMark = 0x100;  // a small triangle in a 13 px strip at the right
  static constexpr int kDropDownStrip = 13;

  OVStatic();
  ~OVStatic() override;

  const char* GetClassName() const override;
  // "OVStatic", then the windowless control's test (not "OVButtonBase").
  bool IsKindOf(const char* className) const override;
  // "Orvane Static Class": what the layout measures a static text as.
  OVString GetWin32ClassName() override;
  // The display text measured within the offered width (see the Algorithms in the .cpp);
  // a separator with no text is 2 high and has no width preference.
  SIZE GetPreferredSize(const OVSizeQuery& query) override;
  // The base test; with visibleAndEnabledOnly a link hits only on its text unless its
  // style makes the whole control the click area.
  bool HitTest(int x, int y, bool visibleAndEnabledOnly) override;

  bool ShowsHandCursor() override;  // links
  bool IsInteractive() override;    // links
  // Command link: WM_COMMAND and event 70. Web link: opens the URL.
  void OnClicked() override;

  // ---- Operation appended ----
  // The id, the default font, then the button base's creation without an id; a plain
  // label is no tab stop.
  bool Create(const OVWndRef& parent, const OVString& text, int id) override;
  using OVButtonBase::Create;

  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override;

  // A changed kind is stored, the control becomes a tab stop exactly for links, and is
  // repainted.
  void SetLinkKind(int kind);
  int GetLinkKind() const { return linkKind_; }
  // Each -1 takes the skin colour 34, 35 or 36; no repaint.
  void SetColors(COLORREF normal, COLORREF disabled, COLORREF hot);
  COLORREF GetNormalColour() const { return normalColour_; }
  COLORREF GetDisabledColour() const { return disabledColour_; }
  COLORREF GetHotColour() const { return hotColour_; }

  // Fields the factory sets directly.
  DWORD GetTextFormat() const { return textFormat_; }
  void SetTextFormat(DWORD flags) { textFormat_ = flags; }
  DWORD GetLabelStyle() const { return labelStyle_; }
  void SetLabelStyle(DWORD style) { labelStyle_ = style; }
  int GetLines() const { return lines_; }
  void SetLines(int lines) { lines_ = lines; }
  const OVString& GetUrl() const { return url_; }
  void SetUrl(const OVString& url) { url_ = url; }
  int GetMinWidth() const { return minWidth_; }
  void SetMinWidth(int width) { minWidth_ = width; }
  // The area the text took in the last paint (client coordinates).
  RECT GetTextRect() const { return textRect_; }

  // Single style bits.
  bool HasSeparator() const { return (labelStyle_ & kSeparator) != 0; }
  bool HasDropDownMark() const { return (labelStyle_ & kDropDownMark) != 0; }
  bool IsWholeAreaLink() const { return (labelStyle_ & kWholeArea) != 0; }
  bool Wraps() const { return (labelStyle_ & kWrap) != 0; }
  bool Translates() const { return (labelStyle_ & kTranslate) != 0; }
  bool UnderlinesWhenHot() const { return (labelStyle_ & kNoHotUnderline) == 0; }
  bool UnderlinesWhenNotHot() const { return (labelStyle_ & kNoUnderline) == 0; }
  bool HasVerticalCentreFlag() const { return (textFormat_ & kOVTextVCenter) != 0; }

  // The caption, translated first when the style asks for it.
  OVString GetDisplayText();

 private:
  // textFormat with the wrap and one-line flags of the style and line count.
  int TextFlags() const;
  // The control's font with an underline (made once per font), or null.
  OVFont* UnderlinedFont(OVFont* font);

  int linkKind_ = kPlain;
  DWORD textFormat_ = 0;
  DWORD labelStyle_ = 0;
  int lines_ = -1;
  COLORREF normalColour_;
  COLORREF disabledColour_;
  COLORREF hotColour_;
  OVString url_;
  RECT textRect_{0, 0, 0, 0};
  int minWidth_ = 0;
  OVFont* underlineSource_ = nullptr;  // the font the underlined copy was made from
  OVFont* underlined_ = nullptr;       // owned
};

namespace ovui {

// What a web link does, replaceable for tests (nothing may start a browser there).
struct OVLinkHandlers {
  // Opens url; false when it could not. OpenUrl by default.
  bool (*open)(const OVString& url) = nullptr;
  // Tells the user a link failed: the error beep and a message box by default.
  void (*reportFailure)(const OVString& text, const OVString& caption) = nullptr;
};
// Puts handlers in place (null members take the defaults); answers the previous ones.
OVLinkHandlers SetLinkHandlers(const OVLinkHandlers& handlers);

}  // namespace ovui
