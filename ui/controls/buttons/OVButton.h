#pragma once
// OVButton: the skinned push button. Its picture is the skin element (frame section,
// skin section), "Frame"/"Button" unless other names are set, one image per visual
// state; a skin with fewer images draws the missing states faded from the normal or
// last image, the alpha of the element's picture (GetPicture) lowered to 100 for that
// draw and set back after it. The caption is centred in section "<frame>::<skin>" colours. An
// element with a fifth image uses it as a hit mask: only points where the mask is at
// least alpha 100 hit. Auto-repeat ticks fire event 71.
//
// Threading: the UI thread.

#include <windows.h>

#include "core/OVString.h"
#include "interfaces/OVToolsServices.h"
#include "ui/controls/buttons/OVButtonBase.h"

class OVButton : public OVButtonBase {
 public:
  OVButton() = default;
  ~OVButton() override;

  const char* GetClassName() const override;
  // "OVButton", then the button base's test.
  bool IsKindOf(const char* className) const override;
  // "Orvane Button Class": what the layout measures a push button as.
  OVString GetWin32ClassName() override;
  // 75 x 23 with the default size; the element's natural size when sections are set;
  // at least the caption + 20 wide and + 8 high (control font, one line).
  SIZE GetPreferredSize(const OVSizeQuery& query) override;
  // The base test, then the hit mask (image 4) when the element has one.
  bool HitTest(int x, int y, bool visibleAndEnabledOnly) override;

  void OnAutoRepeat() override;
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override;

  // Names equal to the stored one (ignoring case) change nothing; the default names
  // ("Button", "Frame") are stored empty. A set name turns the default size off.
  void SetSkinSection(const OVString& name);
  void SetFrameSection(const OVString& name);
  // Stretched over the whole button (true) or drawn at natural size, centred.
  void SetStretch(bool stretch);
  bool GetStretch() const { return stretch_; }
  bool GetUseDefaultSize() const { return useDefaultSize_; }
  const OVString& GetSkinSection() const { return skinSection_; }
  const OVString& GetFrameSection() const { return frameSection_; }
  // The button's element; null with onlyWhenSet and both names empty, or when the skin
  // has no valid element.
  OVSkinElement* GetSkinElement(bool onlyWhenSet);
  // Moves the button to where the element's skin places it inside rect, at the
  // element's natural size; nothing without an element.
  void PlaceBySkin(const RECT& rect);

 private:
  // Invalidates and updates the default-size flag after a section changed.
  void SectionsChanged();
  // "<frame or Frame>::<skin or Button>".
  OVString CaptionSection() const;

  bool useDefaultSize_ = true;
  OVString frameSection_;
  OVString skinSection_;
  bool stretch_ = true;
};
