#pragma once
// Screenshots of windows under test, kept as test artifacts in the build folder: the
// window's own pixels are copied (what it painted, whatever covers it on the shared test
// display) and written as a PNG through WIC.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ovtest {

// What draw paints with GDI into a width x height 32-bit DIB section of its own DC, as
// 0xXXRRGGBB (the top byte as GDI left it), rows top first; empty when the surface cannot
// be made or draw answers false.
std::vector<uint32_t> DrawPixels(int width, int height, const std::function<bool(HDC)>& draw);

// The width x height pixels at (x, y) of source as 0xAARRGGBB, rows top first, the alpha
// byte set; empty on failure.
std::vector<uint32_t> CopyPixels(HDC source, int x, int y, int width, int height);

// The screen pixels of rect (screen coordinates) as 0xAARRGGBB, rows top first, the
// alpha byte set; empty on failure.
std::vector<uint32_t> CaptureScreen(const RECT& rect);

// The pixels the window painted in rect (window coordinates: 0,0 is the window's top left
// corner, frame included), read from the window's own surface, so windows of other
// programs lying over it do not show; 0xAARRGGBB, rows top first, alpha set; empty on
// failure.
std::vector<uint32_t> CaptureWindow(HWND window, const RECT& rect);

// The pixels of an icon's colour image as 0xAARRGGBB, rows top first, with the icon's
// own alpha; *size (when not null) becomes its width. Empty for a null icon or on
// failure. Two icons with equal pixels show the same picture.
std::vector<uint32_t> IconPixels(HICON icon, int* size = nullptr);

// Writes width x height opaque pixels (rows top first) as a PNG file; false on failure.
bool WritePng(const std::wstring& path, const std::vector<uint32_t>& pixels, int width, int height);

// Captures the whole window from its own surface (CaptureWindow) and keeps it as the artifact name
// (ArtifactPath). Answers the file's path, empty on failure.
std::wstring SaveWindowScreenshot(HWND window, const std::wstring& name);

// Whether the window's title bar is painted in the active caption colours (not greyed),
// read from its pixels: the system paints it so when the window was activated as the
// foreground window, and keeps a window activated while another held the foreground
// greyed even once the foreground comes to it. Most of the title bar's top pixel row
// between the icon and the buttons decides; false without a title bar.
bool HasActiveCaption(HWND window);

}  // namespace ovtest
