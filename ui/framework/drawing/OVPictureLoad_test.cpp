// Pictures from files (fixtures written by testdata/gen_images.py, with the expected
// pixels from Python and Pillow), from the screen and from icons.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/OVMutations.h"
#include "ui/framework/OVFrameworkTestSupport.h"

namespace {

using ovuitest::Hex;
using ovuitest::NewPicture;
using ovuitest::Opaque;
using ovuitest::PicturePtr;

class OVPictureLoad : public ovuitest::ModulesTest {};

// One line of images_expected.txt, fields in the order of its columns. The value is written in hex
// as alpha, red, green, blue with the colours premultiplied, and the tolerance applies to each of
// the four bytes on its own.
struct ExpectedPixel {
  std::string file;
  int x;
  int y;
  uint32_t value;
  int tolerance;
};

// Lines that do not give all five fields are skipped silently, so a damaged or missing list shows
// up only as a short result; the caller has to check the count.
std::vector<ExpectedPixel> ReadExpectedPixels() {
  std::vector<ExpectedPixel> pixels;
  std::wstring text = ovtest::ReadUtf8File(ovtest::FixturePath(L"images_expected.txt"));
  // Narrows character by character, which keeps the text intact only while the list is plain
  // ASCII.
  std::istringstream lines(std::string(text.begin(), text.end()));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    ExpectedPixel pixel;
    std::string hex;
    // The value is read as text first, because the stream would take a number as decimal; stoul
    // then converts it with base 16.
    if (fields >> pixel.file >> pixel.x >> pixel.y >> hex >> pixel.tolerance) {
      pixel.value = static_cast<uint32_t>(std::stoul(hex, nullptr, 16));
      pixels.push_back(pixel);
    }
  }
  return pixels;
}

// Load with the arguments most tests share. The -1 is the frame: it lets the picture choose, which
// for an icon file means the largest image, where 0 asks for the first one.
bool Load(::OVPicture* picture, const std::wstring& path) {
  return picture->Load(path.c_str(), 0, 0, 0, -1, 1, 0, 0, 0, 0);
}

TEST_F(OVPictureLoad, Fixtures_DecodeToTheKnownPremultipliedPixels) {
  std::vector<ExpectedPixel> expected = ReadExpectedPixels();
  // Without this minimum an unread list would leave the loop below with nothing to check, and the
  // test would pass.
  ASSERT_GE(expected.size(), 20u);
  for (const ExpectedPixel& pixel : expected) {
    SCOPED_TRACE(pixel.file + " " + std::to_string(pixel.x) + "," + std::to_string(pixel.y));
    PicturePtr picture = NewPicture();
    ASSERT_TRUE(Load(picture.get(), ovtest::FixturePath(std::wstring(pixel.file.begin(), pixel.file.end()))));
    uint32_t actual = picture->GetPixel(pixel.x, pixel.y);
    // Each byte is compared on its own. A difference of the whole 32-bit values would weigh an
    // error of 1 in alpha as 16777216 and make the tolerance meaningless.
    for (int shift = 0; shift < 32; shift += 8) {
      int a = static_cast<int>((actual >> shift) & 0xFF);
      int e = static_cast<int>((pixel.value >> shift) & 0xFF);
      EXPECT_NEAR(a, e, pixel.tolerance) << Hex(actual) << " expected " << Hex(pixel.value);
    }
  }
}

TEST_F(OVPictureLoad, Fixtures_HaveTheirSizesAndTheLargestIconIsTaken) {
  struct Case {
    const wchar_t* file;
    int width;
    int height;
  };
  const Case cases[] = {{L"image_rgba.png", 4, 3},
                        {L"image_rgb.png", 2, 2},
                        {L"image_24bit.bmp", 3, 2},
                        {L"image_blocks.jpg", 16, 16},
                        {L"image_two_sizes.ico", 32, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file, c.file + wcslen(c.file)));
    PicturePtr picture = NewPicture();
    ASSERT_TRUE(Load(picture.get(), ovtest::FixturePath(c.file)));
    EXPECT_EQ(picture->GetWidth(), c.width);
    EXPECT_EQ(picture->GetHeight(), c.height);
  }
  // An explicit frame of the icon file: the first, 16 pixels.
  PicturePtr first = NewPicture();
  // The same call as in Load except for the frame, 0 in place of -1. The file yields 32 pixels
  // above and 16 here, so the frame argument really decides.
  ASSERT_TRUE(first->Load(ovtest::FixturePath(L"image_two_sizes.ico").c_str(), 0, 0, 0, 0, 1, 0, 0, 0, 0));
  EXPECT_EQ(first->GetWidth(), 16);
}

TEST_F(OVPictureLoad, UnreadableFiles_FailAndLeaveThePictureAsItWas) {
  const std::wstring files[] = {ovtest::FixturePath(L"image_truncated.png"),
                                ovtest::FixturePath(L"image_not_an_image.png"),
                                ovtest::FixturePath(L"no such picture.png"), L""};
  for (const std::wstring& file : files) {
    SCOPED_TRACE(std::string(file.begin(), file.end()));
    // The picture starts with a known size and colour, so a failed load that had already resized
    // or cleared it would be noticed.
    PicturePtr picture = NewPicture(2, 2);
    picture->Fill(RGB(1, 2, 3), 255);
    EXPECT_FALSE(Load(picture.get(), file));
    EXPECT_EQ(picture->GetWidth(), 2);
    EXPECT_EQ(Hex(picture->GetPixel(1, 1)), "FF010203");
  }
  PicturePtr picture = NewPicture();
  // A null path must be answered with false as well, not read.
  EXPECT_FALSE(picture->Load(nullptr, 0, 0, 0, -1, 1, 0, 0, 0, 0));
}

// Writes each damaged variant of a good PNG to one temporary file and loads it. Failing to load is
// a fine result; a picture that does load must respect the side limit, whatever sizes the damaged
// header claims.
TEST_F(OVPictureLoad, MutatedPng_NeverCrashesAndStaysInsideTheLimits) {
  std::vector<uint8_t> good = ovtest::ReadFileBytes(ovtest::FixturePath(L"image_rgba.png"));
  ASSERT_FALSE(good.empty());
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  // GetTempPathW ends its result with a backslash, so the name follows directly. The process id
  // keeps test programs running at the same time from overwriting each other's file.
  std::wstring path = std::wstring(folder) + L"ovpicture-mutation-" + std::to_wstring(GetCurrentProcessId()) + L".png";
  // The IHDR width and height, and the lengths of the IHDR and IDAT chunks.
  std::vector<ovtest::SizeField> fields = {{16, 4, true, 0x7FFFFFFF}, {20, 4, true, 0x7FFFFFFF},
                                           {8, 4, true, 0x7FFFFFFF}, {33, 4, true, 0x7FFFFFFF}};
  int loaded = 0;
  ovtest::ForEachMutation(good, fields, [&](const std::vector<uint8_t>& bytes) {
    {
      // The inner block closes the stream before Load opens the file; otherwise buffered bytes
      // might not be on disk yet. Truncating matters when a variant is shorter than the one before
      // it.
      std::ofstream out(std::string(path.begin(), path.end()), std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    PicturePtr picture = NewPicture();
    if (Load(picture.get(), path)) {
      ++loaded;
      EXPECT_LE(picture->GetWidth(), kOVMaxPictureSide);
      EXPECT_LE(picture->GetHeight(), kOVMaxPictureSide);
    }
  });
  DeleteFileW(path.c_str());
  // At least one variant has to load, or the limit checks above would never have run.
  EXPECT_GT(loaded, 0);
}

// An icon over a 32-bit image with alpha (straight, as icons keep it) or over a mask
// with a colour image without alpha.
HICON MakeIcon(bool withAlpha) {
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof(header);
  header.bV5Width = 4;
  // The negative height stores the rows from the top down, so pixels[y * 4 + x] is the pixel at
  // (x, y) as seen on the screen.
  header.bV5Height = -4;
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  auto* pixels = static_cast<uint32_t*>(bits);
  // Row 0: opaque red, half-transparent red, clear, opaque black.
  const uint32_t alphaRow[4] = {0xFFFF0000, 0x80FF0000, 0x00000000, 0xFF000000};
  // All alpha bytes are 0 here, so transparency can come only from the mask. Columns 2 and 3 are
  // both black on purpose: column 2 must turn out clear and column 3 opaque, which the colour
  // alone cannot tell apart.
  const uint32_t plainRow[4] = {0x00FF0000, 0x00FF0000, 0x00000000, 0x00000000};
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) pixels[y * 4 + x] = withAlpha ? alphaRow[x] : plainRow[x];
  }
  // Mask bits: 1 = transparent. Without alpha, column 2 is transparent.
  const BYTE maskRows[4][2] = {{0x20, 0}, {0x20, 0}, {0x20, 0}, {0x20, 0}};
  // The leftmost pixel is the highest bit, so 0x20 (0010 0000) marks column 2. Each row takes two
  // bytes because CreateBitmap expects rows padded to 16 bits.
  HBITMAP mask = CreateBitmap(4, 4, 1, 1, withAlpha ? nullptr : maskRows);
  if (withAlpha) {
    // A bitmap created from null bits has undefined contents. It is replaced by one with all bits
    // 0, so that the mask hides nothing and the alpha channel alone decides.
    const BYTE zero[4][2] = {};
    DeleteObject(mask);
    mask = CreateBitmap(4, 4, 1, 1, zero);
  }
  // TRUE asks for an icon rather than a cursor. CreateIconIndirect copies both bitmaps, so they
  // are deleted here, while the icon itself belongs to the caller, who must call DestroyIcon.
  ICONINFO info{TRUE, 0, 0, mask, colour};
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(mask);
  DeleteObject(colour);
  return icon;
}

TEST_F(OVPictureLoad, DrawIcon_KeepsTheIconsTransparency) {
  struct Case {
    const char* name;
    bool withAlpha;
    uint32_t expected[4];
    int tolerance;
  };
  // The icon holds straight colours and the picture premultiplied ones: 0x80FF0000 becomes
  // 0x80800000, since 255 * 128 / 255 = 128. The tolerance of 2 leaves room for rounding there;
  // the mask case involves no scaling and must match exactly.
  const Case cases[] = {
      {"alpha channel", true, {0xFFFF0000, 0x80800000, 0x00000000, 0xFF000000}, 2},
      {"mask", false, {0xFFFF0000, 0xFFFF0000, 0x00000000, 0xFF000000}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HICON icon = MakeIcon(c.withAlpha);
    ASSERT_NE(icon, nullptr);
    PicturePtr picture = NewPicture(6, 6);
    // The rectangle has the icon's own 4 x 4 size, so nothing is stretched and column x of the
    // icon lands on picture pixel 1 + x.
    RECT rect{1, 1, 5, 5};
    ASSERT_TRUE(picture->DrawIcon(icon, &rect));
    DestroyIcon(icon);
    for (int x = 0; x < 4; ++x) {
      uint32_t actual = picture->GetPixel(1 + x, 1);
      for (int shift = 0; shift < 32; shift += 8) {
        EXPECT_NEAR(static_cast<int>((actual >> shift) & 0xFF),
                    static_cast<int>((c.expected[x] >> shift) & 0xFF), c.tolerance)
            << "pixel " << x << ": " << Hex(actual);
      }
    }
    EXPECT_EQ(picture->GetPixel(0, 0), 0u);
  }
}

// Everything goes to the default procedure, which erases the background with the class brush; that
// alone gives the window its solid colour.
LRESULT CALLBACK SolidWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(OVPictureLoad, CaptureRect_TakesTheScreenOpaque) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = SolidWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hbrBackground = CreateSolidBrush(RGB(12, 200, 99));
  std::wstring className = L"OVPictureCapture" + std::to_wstring(GetCurrentProcessId());
  windowClass.lpszClassName = className.c_str();
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  // Near the screen's bottom right corner, where the other test programs of a run put no
  // windows (theirs sit near the top left or in the middle).
  const int left = GetSystemMetrics(SM_CXSCREEN) - 60;
  // The window is 40 x 30, so it ends 20 pixels short of the right and bottom screen edges.
  const int top = GetSystemMetrics(SM_CYSCREEN) - 50;
  HWND window = CreateWindowExW(WS_EX_TOPMOST, className.c_str(), L"", WS_POPUP, left, top, 40, 30, nullptr,
                                nullptr, windowClass.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  // Shown without activation: Wine waits two seconds for the focus to move when an
  // active window goes away without a window manager.
  ShowWindow(window, SW_SHOWNOACTIVATE);
  UpdateWindow(window);
  // The capture reads the screen, which the test programs of a run share: a capture that a
  // window of another program covered is taken again with this window raised (at most
  // five times).
  PicturePtr picture = NewPicture();
  // A 10 x 10 area that starts 10 pixels inside the window, so no edge of it is captured. WS_POPUP
  // without a border style makes the whole window client area.
  RECT screen{left + 10, top + 10, left + 20, top + 20};
  for (int attempt = 0; attempt < 5; ++attempt) {
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    GdiFlush();
    // Gives the screen time to show the raised window before it is read.
    Sleep(100);
    // The 200 becomes the opacity the picture is later drawn with. It does not touch the pixels,
    // which is why the colour is still expected fully opaque below.
    ASSERT_TRUE(picture->CaptureRect(&screen, 0, 0, 200, 0, 1));
    if (picture->GetPixel(5, 5) == Opaque(RGB(12, 200, 99))) break;
  }
  EXPECT_EQ(picture->GetWidth(), 10);
  EXPECT_EQ(picture->GetOpacity(), 200);
  EXPECT_EQ(Hex(picture->GetPixel(5, 5)), Hex(Opaque(RGB(12, 200, 99))));

  // The window goes first, because a class cannot be unregistered while one of its windows exists.
  DestroyWindow(window);
  UnregisterClassW(className.c_str(), windowClass.hInstance);
  DeleteObject(windowClass.hbrBackground);
}

}  // namespace
