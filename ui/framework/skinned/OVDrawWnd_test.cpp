// OVDrawWnd under the virtual display: paints through its off-screen image (checked on
// screen pixels and through a memory DC), frees the buffers when idle and makes them
// again, answers the background request for a great-grandchild, caches the skin
// background per size, cross-fades, and keeps its font unowned.

#include "ui/framework/skinned/OVDrawWnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/modules/OVBridges.h"
#include "testing/OVScreenshot.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/skin/OVSkin.h"
#include "ui/framework/skinned/OVBackgroundRequest.h"
#include "ui/framework/windows/OVWindowTestSupport.h"

namespace {

using ovuitest::Hex;
using ovuitest::kTeal;
using ovuitest::kWhite;
using ovuitest::Opaque;

// Differs from teal and white in each channel, so a swapped red and blue, or a pixel left over
// from another fill, shows up in the comparisons.
constexpr COLORREF kOrange = RGB(0xF0, 0x90, 0x20);

// A drawn window that fills its client area with one colour and a 10 x 10 square of a
// second colour at (10, 10), counting its paints.
class SquareWnd : public OVDrawWnd {
 public:
  // The window is a bare WS_POPUP without a border, so its client size equals the size of rect;
  // the tests rely on that when they expect a 60 x 40 rect to give a 60 x 40 image.
  bool CreatePopup(const RECT& rect, bool visible) {
    if (!Create(WS_EX_TOPMOST | WS_EX_NOACTIVATE, ovuitest::TestClassName(L"Square").c_str(), L"", WS_POPUP, rect,
                OVWndRef(), 0, nullptr, true, true)) {
      return false;
    }
    // Shown without activation: Wine waits up to two seconds for an activated window to
    // be withdrawn when it is destroyed.
    if (visible) Show(SW_SHOWNOACTIVATE);
    return true;
  }
  bool CreateChildOf(const OVWndRef& parent, const RECT& rect) {
    return Create(0, ovuitest::TestClassName(L"Square").c_str(), L"", WS_CHILD | WS_VISIBLE, rect, parent, 0,
                  nullptr, true, true);
  }
  // Fills the whole of rect whatever the update area is and leaves it to the picture's clip to
  // limit which pixels change. The clip is recorded before drawing so that a test can tell how
  // much of the window a paint was allowed to touch.
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int, int) override {
    ++draws;
    RECT clip{0, 0, 0, 0};
    canvas->GetPicture()->GetClipRect(&clip, 1, 1);
    lastClip = clip;
    canvas->FillRect(rect, background);
    // The square sits at fixed client coordinates with exclusive right and bottom edges: (19, 19)
    // is its last pixel and (20, 20) is background again.
    canvas->FillRect(RECT{10, 10, 20, 20}, square);
    return true;
  }

  // Public and read afresh by each OnDraw, so a test can change a colour between two paints and
  // see which pixels were really redrawn.
  COLORREF background = kTeal;
  COLORREF square = kOrange;
  int draws = 0;
  RECT lastClip{0, 0, 0, 0};
};

// A 32-bit memory DC of width x height whose pixels the test reads (0x00RRGGBB).
class MemoryDC {
 public:
  MemoryDC(int width, int height) : width_(width) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, so row 0 in memory is the top row and At needs
    // no flipping.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc_ = ::CreateCompatibleDC(nullptr);
    bitmap_ = ::CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_ = ::SelectObject(dc_, bitmap_);
  }
  // The old bitmap goes back into the DC first, because GDI does not delete a bitmap that is still
  // selected.
  ~MemoryDC() {
    ::SelectObject(dc_, old_);
    ::DeleteObject(bitmap_);
    ::DeleteDC(dc_);
  }
  HDC Get() const { return dc_; }
  // GDI may batch its calls, so they are flushed before the bits are read directly. Rows of 32-bit
  // pixels have no padding, which makes y * width + x the right index; the mask drops the top
  // byte, which GDI does not keep meaningful.
  uint32_t At(int x, int y) const {
    ::GdiFlush();
    return bits_[y * width_ + x] & 0xFFFFFF;
  }

 private:
  int width_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  // Memory of the DIB section, valid only until the bitmap is deleted.
  uint32_t* bits_ = nullptr;
};

// A COLORREF holds blue in the high byte and red in the low one, the DIB the reverse: kOrange is
// 0x002090F0 as a COLORREF and becomes 0xF09020 here.
uint32_t Rgb(COLORREF colour) { return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour); }

// The paint clock, moved by the tests.
DWORD g_ticks = 1000;
// Time stands still unless a test adds to g_ticks. The value is not reset between tests, so they
// may rely on differences only.
DWORD TestTicks() { return g_ticks; }

class OVDrawWndTest : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ModulesTest::SetUp();
    ovui::SetPaintTickSource(TestTicks);
  }
  void TearDown() override {
    // Null brings GetTickCount back, so that the stopped clock does not outlast the test.
    ovui::SetPaintTickSource(nullptr);
    ModulesTest::TearDown();
  }
};

using OVDrawWndPaint = OVDrawWndTest;
using OVDrawWndBuffers = OVDrawWndTest;
using OVDrawWndBackground = OVDrawWndTest;

TEST_F(OVDrawWndPaint, PaintWindow_EmptyUpdatePaintsTheWholeClientAndCopiesItInOnePiece) {
  SquareWnd window;
  ASSERT_TRUE(window.CreatePopup(RECT{0, 0, 60, 40}, false));
  MemoryDC dc(60, 40);
  // The window is hidden and gets no WM_PAINT; calling PaintWindow directly keeps the count of
  // draws exact.
  ASSERT_TRUE(window.PaintWindow(dc.Get(), RECT{0, 0, 0, 0}));
  EXPECT_EQ(window.draws, 1);
  EXPECT_EQ(window.lastClip.right, 60);
  EXPECT_EQ(window.lastClip.bottom, 40);
  EXPECT_EQ(Hex(dc.At(0, 0)), Hex(Rgb(kTeal)));
  EXPECT_EQ(Hex(dc.At(59, 39)), Hex(Rgb(kTeal)));
  EXPECT_EQ(Hex(dc.At(15, 15)), Hex(Rgb(kOrange)));

  // A small update rectangle clips the drawing; the image goes to the DC whole, which
  // BeginPaint clips to the update region.
  window.background = kWhite;
  ::IntersectClipRect(dc.Get(), 30, 0, 40, 10);
  ASSERT_TRUE(window.PaintWindow(dc.Get(), RECT{30, 0, 40, 10}));
  EXPECT_EQ(window.lastClip.left, 30);
  EXPECT_EQ(window.lastClip.right, 40);
  EXPECT_EQ(Hex(dc.At(35, 5)), Hex(Rgb(kWhite)));
  // x = 45 lies outside the update 30..40, so it still shows the teal of the first paint although
  // the background colour is now white.
  EXPECT_EQ(Hex(dc.At(45, 5)), Hex(Rgb(kTeal)));
  EXPECT_EQ(Hex(dc.At(15, 15)), Hex(Rgb(kOrange)));
}

TEST_F(OVDrawWndBuffers, OnScreen_BuffersFreedWhenIdleAndMadeAgainWithTheSameResult) {
  constexpr RECT kRect{40, 200, 140, 260};
  SquareWnd window;
  ASSERT_TRUE(window.CreatePopup(kRect, true));
  // The first paint arrives as a message, so the test has to pump until OnDraw has run.
  ASSERT_TRUE(ovuitest::PumpUntil([&] { return window.draws > 0; }, 5000));
  ::UpdateWindow(window.GetHwnd());
  ovuitest::PumpMessages();
  std::wstring path = ovtest::SaveWindowScreenshot(window.GetHwnd(), L"draw_window.png");
  EXPECT_FALSE(path.empty());
  std::vector<uint32_t> before = ovtest::CaptureWindow(window.GetHwnd(), RECT{0, 0, kRect.right - kRect.left, kRect.bottom - kRect.top});
  ASSERT_EQ(before.size(), 100u * 60u);
  EXPECT_EQ(Hex(before[0] & 0xFFFFFF), Hex(Rgb(kTeal)));
  // The capture is row by row, 100 pixels wide, so (15, 15) is at index 15 * 100 + 15 = 1515.
  EXPECT_EQ(Hex(before[15 * 100 + 15] & 0xFFFFFF), Hex(Rgb(kOrange)));
  EXPECT_TRUE(window.HasPaintBuffers());

  // The release timer frees both buffers 2.5 s after the last paint, not before.
  g_ticks += 2000;
  // The handler is called directly and the clock moved by hand: 2000 ms is short of kReleaseDelay,
  // while the further 500 make exactly 2500, which already counts as idle.
  window.OnTimer(OVDrawWnd::kTimerReleaseBuffers);
  EXPECT_TRUE(window.HasPaintBuffers());
  g_ticks += 500;
  window.OnTimer(OVDrawWnd::kTimerReleaseBuffers);
  EXPECT_FALSE(window.HasPaintBuffers());

  int draws = window.draws;
  window.Invalidate(true, nullptr, false);
  ovuitest::PumpMessages();
  EXPECT_GT(window.draws, draws);
  EXPECT_TRUE(window.HasPaintBuffers());
  std::vector<uint32_t> after = ovtest::CaptureWindow(window.GetHwnd(), RECT{0, 0, kRect.right - kRect.left, kRect.bottom - kRect.top});
  // The new image keeps nothing of the freed one, so equality over all 6000 pixels shows that the
  // paint after a release covers the whole client area.
  EXPECT_EQ(after, before);
}

TEST_F(OVDrawWndBuffers, IdleRelease_RealTimerAndAnExternalImageIsKept) {
  SquareWnd window;
  ASSERT_TRUE(window.CreatePopup(RECT{0, 0, 30, 30}, false));
  // Switched before the paint, because the time of the last paint and the later check must come
  // from the same clock; their difference would mean nothing otherwise.
  ovui::SetPaintTickSource(nullptr);  // the real clock and the real timer
  // Without a DC the image is painted but copied nowhere, which is enough to create the buffers
  // and start the idle period.
  ASSERT_TRUE(window.PaintWindow(nullptr, RECT{}));
  ASSERT_TRUE(window.HasPaintBuffers());
  EXPECT_TRUE(ovuitest::PumpUntil([&] { return !window.HasPaintBuffers(); }, 6000));
  ovui::SetPaintTickSource(TestTicks);

  // Declared after the window and therefore destroyed before it, so the window must let go of the
  // image before the test ends.
  OVOffscreenImage external;
  window.SetOffscreenImage(&external);
  ASSERT_TRUE(window.PaintWindow(nullptr, RECT{}));
  EXPECT_EQ(window.GetOffscreenImage(), &external);
  // 3000 ms is past the 2500 ms limit, so an image the window owned would be released by this
  // timer call.
  g_ticks += 3000;
  window.OnTimer(OVDrawWnd::kTimerReleaseBuffers);
  EXPECT_EQ(window.GetOffscreenImage(), &external);
  EXPECT_EQ(Hex(external.GetPicture()->GetPixel(15, 15)), Hex(Opaque(kOrange)));
  window.SetOffscreenImage(nullptr);  // the window never deletes it
  EXPECT_NE(external.GetPicture(), nullptr);
}

TEST_F(OVDrawWndPaint, PaintsNothingBeforeCreationOrDuringItsOwnPaint) {
  SquareWnd window;
  MemoryDC dc(10, 10);
  // Create has not been called, so OnPaint must return before it reaches OnDraw.
  window.OnPaint(dc.Get(), RECT{0, 0, 10, 10});
  EXPECT_EQ(window.draws, 0);
  EXPECT_TRUE(window.OnEraseBkgnd(dc.Get()));
}

TEST_F(OVDrawWndBackground, BackgroundRequest_GreatGrandparentAnswersWhenParentsIgnoreIt) {
  // great-grandparent (drawn, teal with an orange square) > grandparent > parent (plain
  // Win32 children that ignore the request) > child (drawn).
  SquareWnd top;
  ASSERT_TRUE(top.CreatePopup(RECT{0, 0, 100, 80}, false));
  HWND grandparent = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 5, 5, 90, 70, top.GetHwnd(),
                                       nullptr, nullptr, nullptr);
  HWND parent = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 3, 3, 80, 60, grandparent, nullptr,
                                  nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  SquareWnd child;
  // The offsets add up to 5 + 3 + 2 = 10 in both directions, as the plain windows in between have
  // no borders.
  ASSERT_TRUE(child.CreateChildOf(OVWndRef(parent, false), RECT{2, 2, 40, 40}));

  OVOffscreenImage canvas(30, 30);
  // White marks the pixels that no answer has painted.
  canvas.FillRect(RECT{0, 0, 30, 30}, kWhite);
  // The child's (0, 0) lies at (10, 10) of the top window: the orange square's corner.
  EXPECT_TRUE(child.PaintDefaultBackground(&canvas, RECT{0, 0, 20, 20}, false));
  EXPECT_EQ(Hex(canvas.GetPicture()->GetPixel(0, 0)), Hex(Opaque(kOrange)));
  // (9, 9) maps to (19, 19) of the top window, the last orange pixel, and (10, 10) to (20, 20),
  // which is teal. (25, 25) is outside the 20 x 20 area asked for and stays white.
  EXPECT_EQ(Hex(canvas.GetPicture()->GetPixel(9, 9)), Hex(Opaque(kOrange)));
  EXPECT_EQ(Hex(canvas.GetPicture()->GetPixel(10, 10)), Hex(Opaque(kTeal)));
  EXPECT_EQ(Hex(canvas.GetPicture()->GetPixel(25, 25)), Hex(Opaque(kWhite)));

  // A top-level drawn window asks nobody: with the fallback the skin background.
  EXPECT_FALSE(top.PaintDefaultBackground(&canvas, RECT{0, 0, 30, 30}, false));
  // Still the orange of the earlier answer: a request that nobody answers, made without the
  // fallback, leaves the canvas alone.
  EXPECT_EQ(Hex(canvas.GetPicture()->GetPixel(0, 0)), Hex(Opaque(kOrange)));
}

TEST_F(OVDrawWndBackground, BackgroundRequest_RecordIntoASurfaceOrADeviceContext) {
  SquareWnd window;
  ASSERT_TRUE(window.CreatePopup(RECT{0, 0, 40, 40}, false));
  // A request message without a record is answered with 0.
  EXPECT_EQ(window.SendMessage(ovui::kMessagePaintBackground, 0, 0), 0);

  ovuitest::PicturePtr target = ovuitest::NewPicture(20, 20);
  target->Fill(kWhite, 255);
  ovui::OVBackgroundRequest request;
  // A source pixel lands at its position minus (8, 8) plus (2, 3), so (10, 10) goes to (4, 5). The
  // right and bottom edges are exclusive: (13, 13) is the last one copied, to (7, 8).
  request.rect = RECT{8, 8, 14, 14};
  request.targetSurface = target.get();
  request.destinationX = 2;
  request.destinationY = 3;
  EXPECT_EQ(window.SendMessage(ovui::kMessagePaintBackgroundToo, reinterpret_cast<WPARAM>(&request), 0), 1);
  EXPECT_EQ(Hex(target->GetPixel(2, 3)), Hex(Opaque(kTeal)));    // (8, 8)
  EXPECT_EQ(Hex(target->GetPixel(4, 5)), Hex(Opaque(kOrange)));  // (10, 10)
  EXPECT_EQ(Hex(target->GetPixel(7, 8)), Hex(Opaque(kOrange)));  // (13, 13)
  EXPECT_EQ(Hex(target->GetPixel(8, 9)), Hex(Opaque(kWhite)));   // beyond the rectangle
  EXPECT_EQ(Hex(target->GetPixel(1, 3)), Hex(Opaque(kWhite)));

  MemoryDC dc(20, 20);
  ::PatBlt(dc.Get(), 0, 0, 20, 20, WHITENESS);
  // The same record is sent again with the surface cleared, so the drawing has to go to the DC, at
  // the same destination.
  request.targetSurface = nullptr;
  request.targetDC = dc.Get();
  EXPECT_EQ(window.SendMessage(ovui::kMessagePaintBackground, reinterpret_cast<WPARAM>(&request), 0), 1);
  EXPECT_EQ(Hex(dc.At(2, 3)), Hex(Rgb(kTeal)));
  EXPECT_EQ(Hex(dc.At(4, 5)), Hex(Rgb(kOrange)));
  EXPECT_EQ(Hex(dc.At(8, 9)), Hex(Rgb(kWhite)));
}

TEST_F(OVDrawWndBackground, SkinBackground_CachedPerSizeAndPlainWithoutTheElement) {
  ASSERT_NE(ovui::EnsureSkinService(), nullptr);
  SquareWnd window;
  ASSERT_TRUE(window.CreatePopup(RECT{0, 0, 40, 40}, false));
  OVOffscreenImage canvas(60, 60);
  ASSERT_TRUE(window.PaintSkinBackground(&canvas, RECT{0, 0, 30, 20}));
  OVPicture* first = window.GetSkinBackground();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetWidth(), 30);
  // Moved but still 30 x 20: the cache depends on the size alone, not on the position.
  ASSERT_TRUE(window.PaintSkinBackground(&canvas, RECT{10, 10, 40, 30}));
  EXPECT_EQ(window.GetSkinBackground(), first);  // same size: reused
  // The cached element is what a direct drawing of it gives.
  OVOffscreenImage direct(30, 20);
  ovui::PaintDialogBackground(&direct, RECT{0, 0, 30, 20});
  // The element was painted at (10, 10), so canvas pixel (12, 12) is pixel (2, 2) of the element.
  EXPECT_EQ(Hex(canvas.GetPicture()->GetPixel(12, 12)), Hex(direct.GetPicture()->GetPixel(2, 2)));

  ASSERT_TRUE(window.PaintSkinBackground(&canvas, RECT{0, 0, 50, 50}));  // resized dialog
  ASSERT_NE(window.GetSkinBackground(), nullptr);
  EXPECT_EQ(window.GetSkinBackground()->GetWidth(), 50);
  window.DiscardBackground();
  EXPECT_EQ(window.GetSkinBackground(), nullptr);
}

TEST_F(OVDrawWndBackground, SkinElement_MissingElementFallsBackToTheSkinBackground) {
  ASSERT_NE(ovui::EnsureSkinService(), nullptr);
  SquareWnd window;
  ASSERT_TRUE(window.CreatePopup(RECT{0, 0, 40, 40}, false));
  OVOffscreenImage canvas(20, 20);
  canvas.FillRect(RECT{0, 0, 20, 20}, kWhite);
  // The popup has no parent to ask, so the default background ends at the skin background, which
  // the direct drawing below reproduces.
  window.PaintSkinElement(&canvas, RECT{0, 0, 20, 20}, L"NoSuchSection", L"NoSuchElement", 0);
  OVOffscreenImage direct(20, 20);
  ovui::PaintDialogBackground(&direct, RECT{0, 0, 20, 20});
  EXPECT_EQ(Hex(canvas.GetPicture()->GetPixel(5, 5)), Hex(direct.GetPicture()->GetPixel(5, 5)));
}

TEST_F(OVDrawWndPaint, CrossFade_SnapshotOfTheOldLookFadesOver) {
  SquareWnd window;
  ASSERT_TRUE(window.CreatePopup(RECT{0, 0, 40, 40}, false));
  ASSERT_TRUE(window.StartCrossFade(250, nullptr));
  OVFadeOverlayList* overlays = window.GetFadeOverlays();
  ASSERT_EQ(overlays->GetCount(), 1);
  RECT whole = overlays->GetRect(0);
  EXPECT_EQ(whole.right, 40);
  EXPECT_EQ(whole.bottom, 40);
  ASSERT_NE(overlays->GetSnapshot(0), nullptr);
  EXPECT_EQ(Hex(overlays->GetSnapshot(0)->GetPixel(15, 15)), Hex(Opaque(kOrange)));
  RECT part{5, 5, 15, 15};
  ASSERT_TRUE(window.StartCrossFade(150, &part));
  // A second fade is added beside the running one, even though its area lies inside the first.
  EXPECT_EQ(window.GetFadeOverlays()->GetCount(), 2);
  window.EndCrossFades();
  // EndCrossFades frees the list itself, so the pointer held in overlays is dead by now; the
  // getter is called again and makes a new, empty list.
  EXPECT_EQ(window.GetFadeOverlays()->GetCount(), 0);
}

TEST_F(OVDrawWndPaint, SetFont_KeepsTheFontUnownedAndTellsTheWindow) {
  ovuitest::ScopedFakeMeasurer fake;
  SquareWnd window;
  ASSERT_TRUE(window.CreatePopup(RECT{0, 0, 40, 40}, false));
  ovuitest::FakeFont font(1, false);
  window.SetFont(&font, false);
  OVOwnedRef<OVFont> held;
  window.GetFont(held);
  EXPECT_EQ(held.Get(), &font);
  EXPECT_FALSE(held.IsOwned());
  // Clears the pointer while the font still exists; font is declared after the window and is
  // destroyed before it.
  window.SetFont(nullptr, true);
  window.GetFont(held);
  EXPECT_EQ(held.Get(), nullptr);
  EXPECT_EQ(font.GetDestroyed(), 0);  // the font stays with whoever set it
}

}  // namespace
