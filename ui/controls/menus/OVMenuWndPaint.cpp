// OVMenuWnd: painting the level's items.

#include <algorithm>

#include "ui/controls/edit/OVEditCharacters.h"
#include "ui/controls/menus/OVMenuLevel.h"
#include "ui/controls/menus/OVMenuMnemonics.h"
#include "ui/controls/menus/OVMenuWnd.h"
#include "ui/controls/menus/OVNotificationWnd.h"
#include "ui/controls/popups/OVPopupHost.h"
#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/frames/OVControlFrames.h"
#include "ui/framework/layout/OVRectMath.h"

namespace {

// Text flags: labels on one line, centred vertically and cut with "..."; wrapped
// labels; shortcuts on one line.
constexpr int kLabelFlags = kOVTextVCenter | kOVTextSingleLine | kOVTextEllipsis;
constexpr int kMultiLineFlags = kOVTextWrap;
constexpr int kShortcutFlags = kOVTextVCenter | kOVTextSingleLine;

// Item rectangles are stored in unscrolled window coordinates and are moved only here for
// painting. With a scroll offset of 40, a row at 100..120 is painted at 60..80, and the stored
// rectangle stays as it was.
RECT Shifted(RECT rect, int dy) {
  rect.top -= dy;
  rect.bottom -= dy;
  return rect;
}

// Draws text (with "&" markers) into rect; the mnemonic, when shown, is underlined. The
// area the text used.
RECT DrawLabel(OVCanvas* canvas, const OVString& text, const RECT& rect, COLORREF colour, OVFont* font, int flags,
               bool showMnemonics) {
  OVPicture* picture = canvas->GetPicture();
  int underline = -1;
  OVString shown = ovui::MenuDisplayLabel(text, showMnemonics, &underline);
  RECT used = rect;
  picture->DrawText(shown, &used, colour, font, flags, -1, 255);
  // Wrapped text gets no underline: the position is found by measuring the text before the
  // mnemonic as one line, which says nothing about where a wrapped character lands.
  if (underline >= 0 && (flags & kOVTextWrap) == 0) {
    SIZE before{0, 0};
    SIZE letter{0, 0};
    OVTextMeasurer* measurer = ovui::GetTextMeasurer();
    measurer->MeasureText(&before, shown.Left(underline), font, kOVTextSingleLine, kOVNoWidthLimit);
    // The mnemonic is one character: both units of a pair.
    const int letterLength = ovui::NextCharacterOffset(shown, underline) - underline;
    measurer->MeasureText(&letter, shown.Mid(underline, letterLength), font, kOVTextSingleLine, kOVNoWidthLimit);
    // With the mnemonic first there is nothing to its left to measure, so the line starts at the
    // left edge of the drawn text. Otherwise it starts after the width of the preceding
    // characters.
    int x = used.left + (underline > 0 ? before.cx : 0);
    canvas->DrawLine(x, used.bottom - 1, x + letter.cx, used.bottom - 1, colour);
  }
  return used;
}

}  // namespace

// The area that embedded windows and child content may use. In scroll mode the larger of margin
// and band counts, not their sum: a client height of 300 with a margin of 3 and a band of 15 gives
// 15..285.
RECT OVMenuWnd::ItemClipRect() {
  RECT clip = GetClientRect();
  clip.top += verticalMargin_;
  clip.bottom -= verticalMargin_;
  if (scrollMode_) {
    clip.top = std::max<LONG>(clip.top, kScrollBand);
    clip.bottom = std::min<LONG>(clip.bottom, GetClientRect().bottom - kScrollBand);
  }
  return clip;
}

// Paints from back to front: background, frame picture, items, embedded content, scroll arrows.
// Changing the order changes what covers what, for example the frame's shading would then lie over
// the item texts.
bool OVMenuWnd::OnDraw(OVCanvas* canvas, const RECT&, int cursorX, int cursorY) {
  OVNotificationWnd* controller = GetController();
  OVPicture* picture = canvas->GetPicture();
  if (controller == nullptr || picture == nullptr) return true;
  RECT client = GetClientRect();
  if (OVSkinElement* back = controller->GetBackImage()) {
    canvas->FillRect(client, controller->GetBackColor());
    back->Draw(picture, client, 0);
  } else {
    canvas->FillRect(client, controller->GetBackColor());
    canvas->Draw3DRect(client, controller->GetBorderColor(), controller->GetBorderColor());
  }
  if (OVPicture* frame = framePicture_.Get()) frame->DrawTo(picture, &client, 0);

  // The clip keeps rows that are half scrolled out from painting into the two bands. It must be
  // undone before the arrows are drawn, because they lie in those bands.
  canvas->SaveState();
  if (scrollMode_) {
    RECT band{client.left, client.top + kScrollBand, client.right, client.bottom - kScrollBand};
    picture->SetClipRect(&band, 0);
  }
  for (int i = 0; i < level_->GetItemCount(); ++i) {
    if (!level_->GetItem(i)->HasFlag(OVMenuItem::ScrollArrow)) PaintItem(canvas, i);
  }
  canvas->RestoreState();
  picture->GetDC();  // the clip is read from the DC again
  // Windowless content of embedded items (a combo box's list) paints as the window's
  // children, inside the items' area.
  PaintChildren(canvas, ItemClipRect(), OVPoint(cursorX, cursorY));

  if (scrollMode_ && controller->GetDrawScrollArrows()) {
    const int centre = (client.left + client.right) / 2;
    const COLORREF colour = controller->GetTextColor();
    // Line k spans 2k + 1 pixels, so the widths are 1, 3, 5 and 7. The upper triangle widens
    // downwards and points up; the lower one widens upwards and points down.
    for (int k = 0; k < 4; ++k) {
      canvas->DrawLine(centre - k, client.top + 5 + k, centre + k + 1, client.top + 5 + k, colour);
      canvas->DrawLine(centre - k, client.bottom - 6 - k, centre + k + 1, client.bottom - 6 - k, colour);
    }
  }
  return true;
}

void OVMenuWnd::PaintItem(OVCanvas* canvas, int index) {
  OVNotificationWnd* controller = GetController();
  OVPicture* picture = canvas->GetPicture();
  OVMenuItem* item = level_->GetItem(index);
  const RECT row = Shifted(item->rowRect, scrollOffset_);
  const RECT textRect = Shifted(item->textRect, scrollOffset_);

  // An embedded window is placed rather than painted. This stands before the visibility test
  // because a row that has been scrolled away must still pass its new position on to the host.
  if (item->HasFlag(OVMenuItem::EmbeddedWindow)) {
    CreateEmbeddedWindow(index);
    if (OVPopupHost* host = HostOfItem(item)) {
      RECT place{0, 0, 0, 0};
      RECT clip = ItemClipRect();
      // Only the part inside the items' area is given to the host. A row scrolled out completely
      // gets an empty rectangle, so its window does not stay where the row was before.
      if (!IntersectRectangles(&place, &textRect, &clip)) place = RECT{0, 0, 0, 0};
      host->SetPopupRect(place);
    }
    return;
  }
  if (!canvas->IsRectVisible(row)) return;
  if (item->HasFlag(OVMenuItem::Separator)) {
    if (controller->GetDrawSeparators()) {
      int y = (row.top + row.bottom) / 2;
      canvas->DrawLine(row.left + 4, y, row.right - 4, y, controller->GetLineColor());
    }
    return;
  }
  OVString label;
  OVString shortcut;
  GetItemTexts(index, label, shortcut, true);
  const bool showMnemonics = controller->GetShowMnemonics();
  if (item->HasFlag(OVMenuItem::Header)) {
    RECT used = DrawLabel(canvas, label, textRect, controller->GetTextColor(), controller->GetBoldFont(),
                          kLabelFlags, showMnemonics);
    int y = (used.top + used.bottom) / 2;
    // The rule fills the rest of the row after the header's text. With text ending at 60 and a row
    // ending at 200 it runs from 68 to 196; a label that leaves no room gets no rule.
    if (used.right + 8 < row.right - 4) canvas->DrawLine(used.right + 8, y, row.right - 4, y, controller->GetLineColor());
    return;
  }

  const bool disabled = item->HasFlag(OVMenuItem::Disabled);
  // IsOnHotPath refuses items that cannot be selected, so a disabled item under the mouse needs
  // the second test. The first one also keeps the parent items of an open submenu highlighted.
  const bool hot = controller->IsOnHotPath(item) || (disabled && item == controller->GetHotItem());
  RECT highlight{row.left + 3, row.top, row.right - 3, row.bottom};
  const int padding = controller->GetItemPadding();
  // Leaves two pixels of the padding inside the highlight: a padding of 5 takes 3 pixels off the
  // top and the bottom, while a padding of 2 leaves the full row height.
  if (padding >= 3) {
    highlight.top += padding - 2;
    highlight.bottom -= padding - 2;
  }
  if (hot) {
    const int opacity = disabled ? 50 : 255;
    if (OVSkinElement* image = controller->GetHotItemImage()) {
      ovui::DrawSkinImage(picture, image, highlight, controller->GetHotItemImageState(), opacity);
    } else {
      picture->FillRect(highlight.left, highlight.top, highlight.right, highlight.bottom, controller->GetHotFillColor(),
                        255, opacity);
    }
  } else if (OVSkinElement* image = controller->GetItemImage()) {
    image->Draw(picture, highlight, controller->GetItemImageState());
  }

  const COLORREF colour = disabled ? controller->GetDisabledTextColor()
                                   : (hot ? controller->GetHotTextColor() : controller->GetTextColor());
  RECT labelRect = textRect;
  // The label gives way to the shortcut column only when there is a shortcut; otherwise it may use
  // the whole width. The minimum keeps a column that lies beyond the text area from widening the
  // label.
  if (!shortcut.IsEmpty()) labelRect.right = std::min<LONG>(labelRect.right, textRect.left + GetShortcutColumn());
  OVFont* font = controller->GetFont();
  DrawLabel(canvas, label, labelRect, colour, font, item->HasFlag(OVMenuItem::MultiLine) ? kMultiLineFlags : kLabelFlags,
            showMnemonics);
  if (!shortcut.IsEmpty()) {
    RECT shortcutRect{labelRect.right, textRect.top, textRect.right, textRect.bottom};
    DrawLabel(canvas, shortcut, shortcutRect, colour, font, kShortcutFlags, showMnemonics);
  }

  const COLORREF markColour = hot ? controller->GetHotTextColor() : controller->GetTextColor();
  const int middle = (row.top + row.bottom) / 2;
  if (item->submenu != nullptr && controller->GetDrawSubmenuArrows()) {
    // Vertical lines of 8, 6, 4 and 2 pixels from left to right form a triangle pointing right.
    for (int i = 0; i < 4; ++i) {
      int x = row.right - 13 + i;
      canvas->DrawLine(x, middle - 4 + i, x, middle + 3 - i + 1, markColour);
    }
  }
  if (item->HasFlag(OVMenuItem::Checked) && !controller->IsTextCheckMode()) {
    // Centres the tick in the check column, which lies left of the text: text starting at 30 with
    // a column of 16 gives x = 21. Both strokes are drawn twice, one pixel apart, to make them
    // thicker.
    const int x = textRect.left - checkColumn_ / 2 - 1;
    const int y = (textRect.top + textRect.bottom) / 2;
    canvas->DrawLine(x - 4, y, x - 1, y + 3, markColour);
    canvas->DrawLine(x - 4, y + 1, x - 1, y + 4, markColour);
    canvas->DrawLine(x - 1, y + 2, x + 3, y - 2, markColour);
    canvas->DrawLine(x - 1, y + 1, x + 3, y - 3, markColour);
  }
}
