// OVTabBar: painting in paint order, and the hit test on the tabs' pictures.

#include <algorithm>

#include "ui/controls/statics/OVStatic.h"
#include "ui/controls/tabs/OVTabBar.h"
#include "ui/framework/drawing/OVOffscreenImage.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/skin/OVSkin.h"

namespace {

// How far the selected split-view tab's picture is mixed towards its tint (of 255).
constexpr int kTintAmount = 96;
// Equals both the default in TabSpec and the default passed to the skin lookups, so one comparison
// finds a colour missing from either.
constexpr COLORREF kNoColour = static_cast<COLORREF>(-1);
// Both looks take their label colours from the plain tab's section, so one set of
// colours in a skin serves the split view too.
constexpr wchar_t kColourSection[] = L"Tab";

// Image state of element, or its last image when it has fewer.
void DrawState(OVSkinElement* element, OVPicture* surface, const RECT& rect, int state) {
  // Lets callers pass a missing element or an empty part without testing for it first.
  if (element == nullptr || surface == nullptr || ::IsRectEmpty(&rect)) return;
  const int count = element->GetImageCount();
  // An element with one image draws image 0 for state 2. The lower bound keeps the index at 0 if
  // the count is 0.
  element->Draw(surface, rect, std::max(0, std::min(state, count - 1)));
}

OVSkinElement* ElementOf(const wchar_t* section, const wchar_t* name) {
  return ovui::GetSkinElement(section, name, false);
}

}  // namespace

// Draws each candidate's "Button" picture off-screen at its cell's size and looks at the one pixel
// under the point, so slanted or rounded corners let the tab beneath be hit.
int OVTabBar::HitTestTab(int x, int y) {
  OVIntArray order;
  GetPaintOrder(order);
  OVSkinElement* button = ElementOf(section_.GetText(), L"Button");
  const POINT point{x, y};
  int found = -1;
  for (int i = 0; i < order.GetCount(); ++i) {
    const Tab* tab = tabs_[order[i]];
    // PtInRect leaves out the right and bottom edges, so the pixel read below lies inside the
    // picture.
    if (!::PtInRect(&tab->cell, point)) continue;
    const int width = tab->cell.right - tab->cell.left;
    const int height = tab->cell.bottom - tab->cell.top;
    // Without a picture the whole cell is the tab.
    OVOffscreenImage image(width, height);
    OVPicture* picture = image.GetPicture();
    if (button == nullptr || picture == nullptr) {
      found = order[i];
      // The walk goes on after a hit: tabs later in the order lie on top, so the last match is the
      // answer.
      continue;
    }
    DrawState(button, picture, RECT{0, 0, width, height}, order[i] == selected_ ? 1 : 2);
    // The picture starts at 0, 0, so the cell's origin is subtracted: x 100 in a cell starting at
    // 88 reads column 12. The top byte is the alpha value; 0 lets the point through.
    if ((picture->GetPixel(x - tab->cell.left, y - tab->cell.top) >> 24) != 0) found = order[i];
  }
  return found;
}

// Paints back to front: the page frame of the plain look, then each tab with its pictures in paint
// order, and last, through the base class, the children. Label colours are set on the way, before
// the labels are painted.
bool OVTabBar::OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) {
  OVPicture* target = canvas != nullptr ? canvas->GetPicture() : nullptr;
  if (target == nullptr || !IsVisible(true)) return true;
  const wchar_t* section = section_.GetText();
  const bool split = style_ == kStyleSplitView;
  const RECT client = GetClientRect();
  OVIntArray order;
  GetPaintOrder(order);
  const RECT band = tabsOnTop_ ? RECT{client.left, client.bottom - borderRowHeight_, client.right, client.bottom}
                               : RECT{client.left, client.top, client.right, client.top + borderRowHeight_};
  // Found once for the whole pass, since each hit test draws pictures of its own.
  const int hot = HitTestTab(cursorX, cursorY);

  if (!split) {
    // The page frame; its top border overlaps the foot of the strip, and the selected
    // tab, drawn later, covers it.
    const SIZE left = ElementSize(L"Tab", L"LeftBorder");
    const SIZE right = ElementSize(L"Tab", L"RightBorder");
    const SIZE top = ElementSize(L"Tab", L"TopBorder");
    const SIZE bottom = ElementSize(L"Tab", L"BottomBorder");
    // With a frame metric of 25 and a top border 3 high, the page starts at 22 and the border
    // fills the last three rows of the strip.
    const RECT page{client.left, client.top + GetWindowFrameSkinMetric() - top.cy, client.right, client.bottom};
    DrawState(ElementOf(L"Tab", L"LeftBorder"), target, RECT{page.left, page.top, page.left + left.cx, page.bottom}, 0);
    DrawState(ElementOf(L"Tab", L"RightBorder"), target, RECT{page.right - right.cx, page.top, page.right, page.bottom},
              0);
    // The bottom and top borders run between the side borders, which take the corners.
    DrawState(ElementOf(L"Tab", L"BottomBorder"), target,
              RECT{page.left + left.cx, page.bottom - bottom.cy, page.right - right.cx, page.bottom}, 0);
    DrawState(ElementOf(L"Tab", L"TopBorder"), target,
              RECT{page.left + left.cx, page.top, page.right - right.cx, page.top + top.cy}, 0);
  }

  OVSkinElement* button = ElementOf(section, L"Button");
  for (int n = 0; n < order.GetCount(); ++n) {
    const int index = order[n];
    const Tab* tab = tabs_[index];
    // The band is tested as well because the selected split-view tab also paints the border row,
    // which reaches far beyond its cell.
    if (!canvas->IsRectVisible(tab->cell) && !canvas->IsRectVisible(band)) continue;
    const bool selected = index == selected_;
    const bool isHot = index == hot;
    // The two looks number their images differently: normal, selected, hot for the split view and
    // normal, hot, selected for the plain one. A tab that is both selected and hot is drawn as
    // selected.
    const int state = split ? (selected ? 1 : (isHot ? 2 : 0)) : (selected ? 2 : (isHot ? 1 : 0));

    OVWndRef labelRef = GetLabel(index);
    // The kind is checked because the cast below is unchecked.
    if (labelRef.IsSet() && labelRef.Get()->IsKindOf("OVStatic")) {
      COLORREF colour = kNoColour;
      if (selected) {
        colour = tab->spec.selectedTextColour != kNoColour
                     ? tab->spec.selectedTextColour
                     : static_cast<COLORREF>(ovui::GetSkinValue(kColourSection, L"SelectedTextColor", -1, 1, 1));
      } else {
        // The hover colour wins over the tab's own colour. If the skin has none, the tab is
        // coloured as if it were not hot.
        if (isHot) colour = static_cast<COLORREF>(ovui::GetSkinValue(kColourSection, L"OverTextColor", -1, 1, 1));
        if (colour == kNoColour) {
          colour = tab->spec.textColour != kNoColour
                       ? tab->spec.textColour
                       : static_cast<COLORREF>(ovui::GetSkinValue(kColourSection, L"TextColor", -1, 1, 1));
        }
      }
      static_cast<OVStatic*>(labelRef.Get())->SetColors(colour, kNoColour, kNoColour);
    }

    if (!split) {
      DrawState(button, target, tab->cell, state);
    } else {
      // As large as the client area, so that the border row and the cell fit in one picture and
      // the tint covers both.
      OVOffscreenImage image(client.right - client.left, client.bottom - client.top);
      if (OVPicture* picture = image.GetPicture()) {
        // Drawn before the button, so the tab covers the row in the pixel they share.
        if (selected && borderRowHeight_ > 0) DrawState(ElementOf(section, L"BorderRow"), picture, band, 0);
        DrawState(button, picture, tab->cell, state);
        const TabSpec& spec = tab->spec;
        // Black can't be used as a tint, since three zeros mean none.
        if (selected && (spec.tintRed != 0 || spec.tintGreen != 0 || spec.tintBlue != 0)) {
          picture->BlendWithColor(RGB(spec.tintRed, spec.tintGreen, spec.tintBlue), kTintAmount);
        }
        picture->DrawTo(target, &client, 0);
      }
    }

    if (imageOption_) {
      OVSkinElement* element = tab->spec.imageElement.IsEmpty()
                                   ? nullptr
                                   : ElementOf(tab->spec.imageSection.GetText(), tab->spec.imageElement.GetText());
      // The tab's own element goes before the image list. In the list case an index of -1 draws
      // nothing, though the layout kept room for an image.
      if (element != nullptr) {
        DrawState(element, target, tab->image, selected ? 1 : 0);
      } else if (imageList_.Get() != nullptr && tab->spec.imageIndex >= 0 && !::IsRectEmpty(&tab->image)) {
        imageList_.Get()->DrawFrame(target, &tab->image, tab->spec.imageIndex, 0, 0);
      }
    }
    // Must stay the same choice as in PlaceTab, which sized tab->extra for this very element.
    const bool selectedPair = selected == tabsOnTop_;
    const OVString& extraSection = selectedPair ? extraSelectedSection_ : extraOtherSection_;
    const OVString& extraElement = selectedPair ? extraSelectedElement_ : extraOtherElement_;
    if (!extraElement.IsEmpty()) {
      DrawState(ElementOf(extraSection.GetText(), extraElement.GetText()), target, tab->extra, 0);
    }
  }
  // The labels and close buttons.
  return OVControlWnd::OnDraw(canvas, rect, cursorX, cursorY);
}
