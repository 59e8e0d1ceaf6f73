/*
 * Checks that Crypto++, mpg123, zlib and the Windows window calls link and work, mostly by
 * comparing their results with known values. It uses none of the project's own code, so a failure
 * here points at the build set-up or the display. The tests share no variables and can run in any
 * order.
 */
#include <windows.h>

#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/sha.h>
#include <gtest/gtest.h>
#include <mpg123.h>
#include <zlib.h>

#include <string>

TEST(Toolchain, CryptoppSha256OfAbcMatchesKnownDigest) {
  std::string digest;
  CryptoPP::SHA256 hash;
  // The true pumps the whole input through during construction, so digest is complete on the next
  // statement. Each filter owns the one attached to it, so nothing here is deleted by hand.
  CryptoPP::StringSource source(std::string("abc"), true,
                                new CryptoPP::HashFilter(hash, new CryptoPP::HexEncoder(new CryptoPP::StringSink(digest))));
  EXPECT_EQ(digest, "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
}

TEST(Toolchain, Mpg123InitialisesAndReportsDecoders) {
  ASSERT_EQ(mpg123_init(), MPG123_OK);
  // The list ends with a null entry, so a non-null first entry means at least one decoder was
  // built in.
  const char** decoders = mpg123_decoders();
  ASSERT_NE(decoders, nullptr);
  ASSERT_NE(decoders[0], nullptr);
  int error = 0;
  mpg123_handle* handle = mpg123_new(nullptr, &error);
  ASSERT_NE(handle, nullptr) << mpg123_plain_strerror(error);
  EXPECT_NE(mpg123_current_decoder(handle), nullptr);
  mpg123_delete(handle);
  mpg123_exit();
}

TEST(Toolchain, ZlibCrcMatchesCheckValueAndRoundTrips) {
  const char check[] = "123456789";
  // The length is 9, not sizeof(check), which would count the terminator too.
  EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(check), 9), 0xCBF43926u);
  std::string text(10000, 'a');
  // packedSize goes in as the room available, here the worst case, and comes back as the length
  // really used.
  uLongf packedSize = compressBound(static_cast<uLong>(text.size()));
  std::string packed(packedSize, '\0');
  ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                     reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size())),
            Z_OK);
  // Deflate shrinks a long run of one byte by up to about 1000 to 1, so 10000 bytes fit well under
  // 100.
  EXPECT_LT(packedSize, 100u);
  uLongf unpackedSize = static_cast<uLongf>(text.size());
  std::string unpacked(unpackedSize, '\0');
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(unpacked.data()), &unpackedSize,
                       reinterpret_cast<const Bytef*>(packed.data()), packedSize),
            Z_OK);
  EXPECT_EQ(unpacked, text);
}

TEST(Toolchain, WindowOpensOnVirtualDisplayWithRequestedSize) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"Toolchain Smoke Window";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  // A WS_POPUP window has no caption or sizing frame, so its outer rectangle is exactly the 320 by
  // 200 asked for.
  HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"smoke", WS_POPUP | WS_VISIBLE, 10, 20, 320, 200,
                                nullptr, nullptr, windowClass.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  RECT bounds{};
  ASSERT_TRUE(GetWindowRect(window, &bounds));
  EXPECT_EQ(bounds.right - bounds.left, 320);
  EXPECT_EQ(bounds.bottom - bounds.top, 200);
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
  // The window goes first: a class cannot be unregistered while a window of it exists.
  DestroyWindow(window);
  UnregisterClassW(windowClass.lpszClassName, windowClass.hInstance);
}
