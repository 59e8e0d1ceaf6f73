// Painting of windowless children: bottom to top, each clipped to its rectangle and the
// update rectangle, drawn in its own coordinates; the canvas's origin and clip are
// given back.

#include "ui/framework/composite/OVCompositeWnd.h"

#include <gtest/gtest.h>

#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/drawing/OVOffscreenImage.h"
#include "ui/framework/windows/OVWindowTestSupport.h"

namespace {

using ovuitest::TestControl;
using ovuitest::TestWnd;

class PaintControl : public TestControl {
 public:
  PaintControl(RECT area, COLORREF colour) : colour_(colour) { rect = area; }
  bool OnDraw(OVCanvas* canvas, const RECT& area, int cursorX, int cursorY) override {
    ++draws;
    drawnRect = area;
    cursor = OVPoint(cursorX, cursorY);
    canvas->FillRect(area, colour_);
    return true;
  }
  int draws = 0;
  RECT drawnRect{0, 0, 0, 0};
  OVPoint cursor{0, 0};

 private:
  COLORREF colour_;
};

class OVCompositeWndPaint : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    parent.Create(nullptr);
    a.CreateChildOf(&parent, false);
    b.CreateChildOf(&parent, false);
    hidden.CreateChildOf(&parent, false);
    hidden.visible = false;
    composite.CreateChildOf(&parent, false);  // not a windowless control: never painted
    composite.rect = RECT{0, 0, 100, 60};
    ASSERT_TRUE(canvas.Prepare(100, 60, nullptr, 0, false, nullptr));
    canvas.FillRect(RECT{0, 0, 100, 60}, RGB(255, 255, 255));
  }
  COLORREF At(int x, int y) {
    ::GdiFlush();
    return canvas.GetPicture()->GetPixel(x, y) & 0xFFFFFF;
  }

  TestWnd parent;
  PaintControl a{RECT{10, 10, 50, 40}, RGB(255, 0, 0)};
  PaintControl b{RECT{30, 20, 80, 50}, RGB(0, 0, 255)};  // above a
  PaintControl hidden{RECT{0, 0, 100, 60}, RGB(0, 255, 0)};
  TestWnd composite;
  OVCanvas canvas;
};

TEST_F(OVCompositeWndPaint, ChildrenPaintBottomToTopInTheirOwnCoordinates) {
  POINT origin = canvas.GetPicture()->GetOrigin();
  parent.PaintChildren(&canvas, RECT{0, 0, 100, 60}, OVPoint(35, 25));
  // Picture pixels are 0xRRGGBB.
  EXPECT_EQ(At(15, 15), 0xFF0000u);
  EXPECT_EQ(At(35, 25), 0x0000FFu);  // the overlap belongs to the later child
  EXPECT_EQ(At(79, 49), 0x0000FFu);
  EXPECT_EQ(At(5, 5), 0xFFFFFFu);
  EXPECT_EQ(At(80, 50), 0xFFFFFFu);
  EXPECT_EQ(hidden.draws, 0);
  EXPECT_EQ(b.cursor, OVPoint(5, 5));
  EXPECT_EQ(b.drawnRect.left, 0);
  EXPECT_EQ(b.drawnRect.top, 0);
  EXPECT_EQ(b.drawnRect.right, 50);
  EXPECT_EQ(b.drawnRect.bottom, 30);
  POINT after = canvas.GetPicture()->GetOrigin();
  EXPECT_EQ(after.x, origin.x);
  EXPECT_EQ(after.y, origin.y);
}

TEST_F(OVCompositeWndPaint, UpdateRectangleClipsAndSkips) {
  parent.PaintChildren(&canvas, RECT{0, 0, 20, 20}, OVPoint(0, 0));
  EXPECT_EQ(At(15, 15), 0xFF0000u);
  EXPECT_EQ(At(25, 15), 0xFFFFFFu);  // a is clipped to the update rectangle
  EXPECT_EQ(b.draws, 0);             // b lies outside it
  // An empty update rectangle paints nothing.
  parent.PaintChildren(&canvas, RECT{50, 50, 50, 60}, OVPoint(0, 0));
  EXPECT_EQ(a.draws, 1);
  // Afterwards the whole canvas can be drawn on again.
  canvas.FillRect(RECT{0, 0, 100, 60}, RGB(0, 0, 0));
  EXPECT_EQ(At(90, 55), 0x000000u);
}

// A drawn window clips its canvas to the update rectangle and hands its whole client to
// PaintChildren: the children paint inside the update alone, and the clip stays.
TEST_F(OVCompositeWndPaint, CanvasClipNarrowsTheWholeClient) {
  const RECT update{12, 12, 20, 20};
  canvas.GetPicture()->SetClipRect(&update, 1);
  parent.PaintChildren(&canvas, RECT{0, 0, 100, 60}, OVPoint(0, 0));
  RECT after{0, 0, 0, 0};
  canvas.GetPicture()->GetClipRect(&after, 1, 1);
  canvas.GetPicture()->SetClipRect(nullptr, 1);
  EXPECT_EQ(At(15, 15), 0xFF0000u);
  EXPECT_EQ(At(25, 15), 0xFFFFFFu);  // inside a, outside the update
  EXPECT_EQ(At(11, 11), 0xFFFFFFu);
  EXPECT_EQ(b.draws, 0);
  EXPECT_TRUE(::EqualRect(&after, &update));
}

}  // namespace
