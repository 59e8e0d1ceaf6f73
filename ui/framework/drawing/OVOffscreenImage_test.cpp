// The off-screen canvas: preparing and reusing its picture, the saved-state stack, the
// copy to a device context and the drawing wrappers.

#include "ui/framework/drawing/OVOffscreenImage.h"

#include <gtest/gtest.h>

#include "ui/framework/OVFrameworkTestSupport.h"

namespace ovoffscreenimage_test {
namespace {

using ovuitest::Hex;
using ovuitest::NewPicture;
using ovuitest::Opaque;
using ovuitest::PicturePtr;

// The suite; the class under test is ::OVOffscreenImage.
class OVOffscreenImage : public ovuitest::ModulesTest {};

TEST_F(OVOffscreenImage, Prepare_KeepsOnePictureAndResizesIt) {
  ::OVOffscreenImage canvas;
  EXPECT_EQ(canvas.GetPicture(), nullptr);
  bool flag = true;
  // The flag starts as true, so the false read afterwards proves that Prepare wrote it.
  ASSERT_TRUE(canvas.Prepare(40, 30, nullptr, 0, false, &flag));
  EXPECT_FALSE(flag);
  OVPicture* first = canvas.GetPicture();
  ASSERT_NE(first, nullptr);
  HDC dc = canvas.GetDC();
  // Only the size of the rectangle counts: 110 - 10 by 60 - 10 gives 100 x 50, and its position is
  // dropped.
  ASSERT_TRUE(canvas.PrepareForRect(RECT{10, 10, 110, 60}, nullptr, 0, false, nullptr));
  EXPECT_EQ(canvas.GetPicture(), first);
  // A resize keeps the device context too, so a handle fetched before it still belongs to the
  // canvas.
  EXPECT_EQ(canvas.GetDC(), dc);
  EXPECT_EQ(first->GetWidth(), 100);
  EXPECT_EQ(first->GetHeight(), 50);
  // The count of 1 covers the earlier calls as well: with saveState false they pushed nothing.
  ASSERT_TRUE(canvas.Prepare(100, 50, nullptr, 0, true, nullptr));
  EXPECT_EQ(canvas.GetSavedStateCount(), 1);
}

TEST_F(OVOffscreenImage, Prepare_FailingDropsThePictureAndTheSavedStates) {
  ::OVOffscreenImage canvas(20, 20);
  ASSERT_NE(canvas.GetPicture(), nullptr);
  EXPECT_TRUE(canvas.HasValidPicture());
  ASSERT_TRUE(canvas.SaveState());
  ASSERT_TRUE(canvas.SaveState());
  // A width of 0 makes Prepare fail. The two states saved above belong to the DC of the dropped
  // picture, so they have to go with it, and the true for saveState must not push a new one.
  EXPECT_FALSE(canvas.Prepare(0, 20, nullptr, 0, true, nullptr));
  EXPECT_EQ(canvas.GetPicture(), nullptr);
  EXPECT_FALSE(canvas.HasValidPicture());
  EXPECT_EQ(canvas.GetSavedStateCount(), 0);
  // Without a picture every operation is a quiet no.
  EXPECT_FALSE(canvas.FillRect(RECT{0, 0, 5, 5}, RGB(1, 1, 1)));
  EXPECT_FALSE(canvas.Draw3DRect(0, 0, 5, 5, 0, 0));
  EXPECT_FALSE(canvas.DrawLine(0, 0, 5, 5, 0));
  EXPECT_FALSE(canvas.SaveState());
  EXPECT_FALSE(canvas.RestoreState());
  EXPECT_EQ(canvas.GetDC(), nullptr);
  RECT bounds = canvas.GetBounds();
  EXPECT_TRUE(IsRectEmpty(&bounds));
  // The target is a real screen DC, so the false can only come from the missing picture.
  EXPECT_FALSE(canvas.BlitTo(GetDC(nullptr), RECT{0, 0, 5, 5}, false));
}

TEST_F(OVOffscreenImage, States_RestoreClipAndOriginAndAnEmptyStackIsFine) {
  ::OVOffscreenImage canvas(50, 50);
  EXPECT_TRUE(canvas.RestoreState());
  ASSERT_TRUE(canvas.SaveState());
  RECT clip{10, 10, 20, 20};
  canvas.GetPicture()->SetClipRect(&clip, 1);
  canvas.GetPicture()->SetOrigin(10, 10);
  // The bounds are logical: the clip covers pixels 10 to 20, and with the origin at 10 it reads as
  // 0 to 10.
  RECT inside = canvas.GetBounds();
  EXPECT_EQ(inside.left, 0);
  EXPECT_EQ(inside.right, 10);
  ASSERT_TRUE(canvas.SaveState());
  canvas.GetPicture()->SetOrigin(0, 0);
  EXPECT_EQ(canvas.GetSavedStateCount(), 2);
  // States come back last in, first out: this one brings back the origin of 10, and the next the
  // origin of 0 with the whole 50 pixels as clip.
  ASSERT_TRUE(canvas.RestoreState());
  EXPECT_EQ(canvas.GetPicture()->GetOrigin().x, 10);
  ASSERT_TRUE(canvas.RestoreState());
  RECT whole = canvas.GetBounds();
  EXPECT_EQ(whole.left, 0);
  EXPECT_EQ(whole.right, 50);
  EXPECT_EQ(canvas.GetPicture()->GetOrigin().x, 0);
  EXPECT_TRUE(canvas.RestoreState());
}

TEST_F(OVOffscreenImage, IsRectVisible_NeedsAnOverlapNotATouch) {
  ::OVOffscreenImage canvas(50, 40);
  struct Case {
    RECT rect;
    bool visible;
  };
  // The bounds are (0, 0, 50, 40) with right and bottom excluded. A rectangle starting at x = 50
  // therefore only touches them, while one starting at (49, 39) shares exactly one pixel, as does
  // the one ending at (1, 1).
  const Case cases[] = {
      {{10, 10, 20, 20}, true},  {{-5, -5, 1, 1}, true},     {{50, 0, 60, 10}, false},
      {{0, 40, 10, 50}, false},  {{-10, 0, 0, 10}, false},  {{49, 39, 60, 60}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rect.left) + "," + std::to_string(c.rect.top));
    EXPECT_EQ(canvas.IsRectVisible(c.rect), c.visible);
  }
}

TEST_F(OVOffscreenImage, PaintingWrappersAndBlitTo_ReachTheTarget) {
  ::OVOffscreenImage canvas;
  ASSERT_TRUE(canvas.Prepare(8, 6, nullptr, 0, false, nullptr));
  ASSERT_TRUE(canvas.FillRect(0, 0, 8, 6, RGB(200, 200, 200)));
  ASSERT_TRUE(canvas.Draw3DRect(RECT{0, 0, 8, 6}, RGB(255, 255, 255), RGB(64, 64, 64)));
  ASSERT_TRUE(canvas.DrawLine(1, 3, 7, 3, RGB(255, 0, 0)));
  // Plain GDI on the canvas's DC.
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  HGDIOBJ old = canvas.SelectObject(pen);
  POINT previous = canvas.MoveToEx(1, 4);
  EXPECT_EQ(previous.x, 0);
  EXPECT_TRUE(canvas.LineTo(7, 4));
  // The old pen goes back first because GDI does not properly delete an object that is still
  // selected into a DC.
  canvas.SelectObject(old);
  DeleteObject(pen);
  RECT gdiRow{1, 4, 7, 5};
  canvas.GetPicture()->RestoreAlpha(255, &gdiRow);

  PicturePtr target = NewPicture(10, 8);
  ASSERT_TRUE(canvas.BlitTo(target->GetDC(), RECT{1, 1, 9, 7}, false));
  // GDI may batch its calls, so the copy must be finished before pixels are read directly.
  GdiFlush();
  EXPECT_EQ(target->GetPixel(0, 0), 0u);
  // Everything sits one pixel further right and down in the target: (1, 1) shows canvas pixel (0,
  // 0), and (3, 4) shows (2, 3) on the red line. GetPixel has red in the high byte, the reverse of
  // COLORREF.
  EXPECT_EQ(target->GetPixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(target->GetPixel(8, 6) & 0xFFFFFF, 0x404040u);
  EXPECT_EQ(target->GetPixel(3, 4) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(target->GetPixel(3, 5) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(target->GetPixel(3, 3) & 0xFFFFFF, 0xC8C8C8u);
}

TEST_F(OVOffscreenImage, SetPicture_HandsInAPictureOwnedOrBorrowed) {
  PicturePtr borrowed = NewPicture(5, 5);
  {
    ::OVOffscreenImage canvas;
    // With owned false the canvas leaves the picture alone when the block ends. PicturePtr still
    // holds it, and the pixel is read after the canvas is gone.
    canvas.SetPicture(borrowed.get(), false);
    ASSERT_TRUE(canvas.FillRect(RECT{0, 0, 5, 5}, RGB(1, 2, 3)));
  }
  EXPECT_EQ(Hex(borrowed->GetPixel(4, 4)), Hex(Opaque(RGB(1, 2, 3))));
}

}  // namespace
}  // namespace ovoffscreenimage_test
