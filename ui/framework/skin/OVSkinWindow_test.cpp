// A window painted the way framework windows paint: into an off-screen canvas with the
// default skin's elements and colours and the image module's text, then copied to the
// screen in one step. Its screenshot is kept as the artifact skinned_window.png; the
// same window with a caption, painted with a loaded skin (testdata/gen_skins.py's
// Copper) and carrying its title-bar icon, as skinned_window_loaded.png.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleLoader.h"
#include "testing/OVScreenshot.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/drawing/OVOffscreenImage.h"
#include "ui/framework/skin/OVSkin.h"

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 240;
const RECT kBar{32, 150, 388, 166};

OVOffscreenImage* g_canvas = nullptr;
OVFont* g_titleFont = nullptr;

void PaintContent(OVCanvas& canvas, const RECT& client) {
  OVPicture* picture = canvas.GetPicture();
  if (OVSkinElement* back = ovui::GetSkinElement(L"Frame", L"DialogBack", true)) {
    back->Draw(picture, client, 0);
  } else {
    canvas.FillRect(client, GetSkinColor(4, nullptr));
  }
  RECT title{20, 14, 400, 48};
  picture->DrawText(L"Quavera Downloader", &title, GetSkinColor(84, nullptr), g_titleFont,
                    kOVTextVCenter | kOVTextSingleLine, -1, 255);
  RECT panel{16, 56, 404, 224};
  if (OVSkinElement* frame = ovui::GetSkinElement(L"Frame", L"Window", false)) {
    frame->Draw(picture, panel, 0);
  }
  RECT body{32, 70, 388, 140};
  picture->DrawText(L"Everything in this window is drawn by the image module: the skin's "
                    L"background and frame, this wrapped text, the bar and the line below.",
                    &body, GetSkinColor(34, nullptr), nullptr, kOVTextWrap, -1, 255);
  canvas.FillRect(kBar, RGB(0xFF, 0xFF, 0xFF));
  RECT done{kBar.left, kBar.top, kBar.left + (kBar.right - kBar.left) * 3 / 5, kBar.bottom};
  picture->FillGradient(&done, RGB(0x5A, 0xA0, 0xEB), RGB(0x0A, 0x64, 0xC8), RGB(0x3C, 0x8C, 0xE1),
                        RGB(0x08, 0x50, 0xA8), 255);
  canvas.Draw3DRect(kBar, RGB(0xA9, 0xB2, 0xBE), RGB(0xA9, 0xB2, 0xBE));
  if (OVSkinElement* line = ovui::GetSkinElement(L"Groupbox", L"TopBorder", false)) {
    line->Draw(picture, RECT{32, 188, 388, 192}, 0);
  }
  RECT note{32, 196, 388, 218};
  picture->DrawText(L"3 of 5 tracks", &note, GetSkinColor(35, nullptr), nullptr,
                    kOVTextRight | kOVTextSingleLine, -1, 255);
}

LRESULT CALLBACK SkinnedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) return 1;
  if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client{};
  GetClientRect(window, &client);
  if (g_canvas->PrepareForRect(client, dc, 0, false, nullptr)) {
    g_canvas->SaveState();
    RECT update = IsRectEmpty(&paint.rcPaint) ? client : paint.rcPaint;
    g_canvas->GetPicture()->SetClipRect(&update, 1);
    PaintContent(*g_canvas, client);
    g_canvas->BlitTo(dc, client, false);
    g_canvas->RestoreState();
  }
  EndPaint(window, &paint);
  return 0;
}

class OVSkinWindow : public ovuitest::ModulesTest {
 protected:
  void TearDown() override {
    CloseSkinnedWindow();
    // The next test starts from the default skin, without the windows' icon, even after
    // a failed check ended this one early.
    GetModuleLoader().UnloadToolsModule();
  }

  // Shows a window of style whose kWidth x kHeight client SkinnedWindowProc paints
  // through canvas_, and lets it paint.
  void ShowSkinnedWindow(const wchar_t* classStem, const wchar_t* title, DWORD style) {
    g_canvas = &canvas_;
    g_titleFont = ovui::GetTextMeasurer()->CreateFont(150, 175, 0);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = SkinnedWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    className_ = classStem + std::to_wstring(GetCurrentProcessId());
    windowClass.lpszClassName = className_.c_str();
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    RECT frame{0, 0, kWidth, kHeight};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    window_ = CreateWindowExW(WS_EX_TOPMOST, className_.c_str(), title, style, 60, 60, frame.right - frame.left,
                              frame.bottom - frame.top, nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window_, nullptr);
    // Shown without activation: Wine waits two seconds for the focus to move when an
    // active window goes away without a window manager.
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    UpdateWindow(window_);
    MSG message;
    for (int round = 0; round < 5; ++round) {
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      Sleep(40);
    }
  }

  // Closes the window with its class and the title font; nothing when none is shown.
  void CloseSkinnedWindow() {
    if (window_ != nullptr) DestroyWindow(window_);
    window_ = nullptr;
    if (!className_.empty()) UnregisterClassW(className_.c_str(), GetModuleHandleW(nullptr));
    className_.clear();
    if (g_titleFont != nullptr) g_titleFont->Destroy(1);
    g_titleFont = nullptr;
    g_canvas = nullptr;
  }

  OVOffscreenImage canvas_;
  HWND window_ = nullptr;
  std::wstring className_;
};

TEST_F(OVSkinWindow, PaintedWithTheDefaultSkin_ReachesTheScreenAsPainted) {
  ASSERT_NE(ovui::EnsureSkinService(), nullptr);
  ASSERT_NO_FATAL_FAILURE(ShowSkinnedWindow(L"OVSkinnedWindow", L"Skinned", WS_POPUP));

  std::wstring path = ovtest::SaveWindowScreenshot(window_, L"skinned_window.png");
  EXPECT_FALSE(path.empty());
  std::vector<uint32_t> screen = ovtest::CaptureWindow(window_, RECT{0, 0, kWidth, kHeight});
  ASSERT_EQ(screen.size(), static_cast<size_t>(kWidth * kHeight));
  // The window shows exactly what the canvas holds, where the canvas is opaque.
  OVPicture* picture = canvas_.GetPicture();
  ASSERT_NE(picture, nullptr);
  const POINT probes[] = {{2, 2}, {kWidth - 3, kHeight - 3}, {100, 158}, {300, 158}, {20, 60}, {210, 190}};
  for (POINT probe : probes) {
    SCOPED_TRACE(std::to_string(probe.x) + "," + std::to_string(probe.y));
    uint32_t painted = picture->GetPixel(probe.x, probe.y);
    EXPECT_EQ(painted >> 24, 255u);
    EXPECT_EQ(ovuitest::Hex(screen[probe.y * kWidth + probe.x]), ovuitest::Hex(painted));
  }
  EXPECT_EQ(ovuitest::Hex(screen[2 * kWidth + 2]), ovuitest::Hex(ovuitest::Opaque(RGB(0xF7, 0xF9, 0xFC))));
}

TEST_F(OVSkinWindow, PaintedWithALoadedSkin_ShowsItsPicturesAndItsTitlebarIcon) {
  OVSkinService* service = ovui::EnsureSkinService();
  ASSERT_NE(service, nullptr);
  // As the programs start: the title-bar icon asked for, then the skin named.
  OVIconHandle asked(service->LoadIcon(L"Titlebar Icon", 0));
  ASSERT_TRUE(service->SetSkinFile(ovtest::FixturePath(L"skins\\Copper\\").c_str()));
  ASSERT_NO_FATAL_FAILURE(
      ShowSkinnedWindow(L"OVSkinnedCaptionWindow", L"Quavera Downloader", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU));
  RedrawWindow(window_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);

  EXPECT_FALSE(ovtest::SaveWindowScreenshot(window_, L"skinned_window_loaded.png").empty());
  // The client's top row is the skin's copper, the panel's edge its frame's border.
  POINT client{0, 0};
  ClientToScreen(window_, &client);
  RECT outer{};
  GetWindowRect(window_, &outer);
  const int dx = client.x - outer.left;
  const int dy = client.y - outer.top;
  std::vector<uint32_t> screen = ovtest::CaptureWindow(window_, RECT{dx, dy, dx + kWidth, dy + kHeight});
  ASSERT_EQ(screen.size(), static_cast<size_t>(kWidth * kHeight));
  EXPECT_EQ(ovuitest::Hex(screen[2]), ovuitest::Hex(ovuitest::Opaque(RGB(0xC8, 0x6E, 0x28))));
  EXPECT_EQ(ovuitest::Hex(screen[120 * kWidth + 17]), ovuitest::Hex(ovuitest::Opaque(RGB(0x5A, 0x2E, 0x0C))));
  // Its title bar's icon is the skin's.
  OVIconHandle copper(service->LoadIcon(L"Titlebar Icon", 0));
  HICON shown = reinterpret_cast<HICON>(SendMessageW(window_, WM_GETICON, ICON_SMALL, 0));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(ovtest::IconPixels(shown), ovtest::IconPixels(copper.Get()));
}

}  // namespace
