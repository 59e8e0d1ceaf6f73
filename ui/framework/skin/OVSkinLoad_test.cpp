// The skin service's skin folders (made by testdata/gen_skins.py): a loaded skin's
// pictures, values (rectangles too), colours and title-bar icon over the default skin,
// skins that cannot be read and entries that break the rules (both logged), the stored
// skin the first Load takes, and the title-bar icon the asking thread's windows get.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/diagnostics/OVTraceScope.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleTestSupport.h"
#include "testing/OVScreenshot.h"
#include "testing/OVTestSupport.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/skin/OVSkin.h"

namespace {

using ovuitest::Hex;
using ovuitest::NewPicture;
using ovuitest::Opaque;
using ovuitest::PicturePtr;

// The default skin's dialog background at its top row.
constexpr COLORREF kDefaultBackTop = RGB(0xF7, 0xF9, 0xFC);

std::wstring SkinFolder(const wchar_t* name) {
  return ovtest::FixturePath(std::wstring(L"skins\\") + name + L"\\");
}

// Whether a line of the listener holds every one of the parts.
bool Logged(const OVLogListener& log, const std::vector<std::wstring>& parts) {
  for (int i = 0; i < log.GetLines().GetCount(); ++i) {
    const std::wstring line = log.GetLines()[i].GetText();
    bool all = true;
    for (const std::wstring& part : parts) all = all && line.find(part) != std::wstring::npos;
    if (all) return true;
  }
  return false;
}

std::string LogText(const OVLogListener& log) {
  std::string text;
  for (int i = 0; i < log.GetLines().GetCount(); ++i)
    text += ovmodtest::Narrow(std::wstring(log.GetLines()[i].GetText())) + "\n";
  return text;
}

std::vector<LONG> Sides(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// The top-left pixel the element paints into a w x h picture with state flags.
uint32_t Painted(OVSkinElement* element, int width, int height, int flags, int x, int y) {
  PicturePtr picture = NewPicture(width, height);
  EXPECT_TRUE(element->Draw(picture.get(), RECT{0, 0, width, height}, flags));
  return picture->GetPixel(x, y);
}

class OVSkinLoad : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    service = ovui::EnsureSkinService();
    ASSERT_NE(service, nullptr);
  }
  void TearDown() override {
    // The next test starts from the default skin, without the windows' icon.
    GetModuleLoader().UnloadToolsModule();
  }
  OVSkinService* service = nullptr;
};

TEST_F(OVSkinLoad, SkinFolder_OverridesTheDefaultSkinEntryByEntry) {
  ASSERT_TRUE(service->SetSkinFile(SkinFolder(L"Copper").c_str()));
  // Pictures: a stretched background, a frame whose borders keep their size, a button
  // of four state images, a translucent lasso.
  OVSkinElement* back = ovui::GetSkinElement(L"Frame", L"DialogBack", true);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(Hex(Painted(back, 40, 200, 0, 20, 0)), Hex(Opaque(RGB(0xC8, 0x6E, 0x28))));
  EXPECT_EQ(Hex(Painted(back, 40, 200, 0, 20, 199)), Hex(Opaque(RGB(0xF3, 0xE9, 0xDC))));
  EXPECT_FALSE(back->HasTransparency());
  OVSkinElement* frame = ovui::GetSkinElement(L"Frame", L"Window", false);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(Hex(Painted(frame, 100, 80, 0, 2, 40)), Hex(Opaque(RGB(0x5A, 0x2E, 0x0C)))) << "the border, unstretched";
  EXPECT_EQ(Hex(Painted(frame, 100, 80, 0, 3, 40)), Hex(Opaque(RGB(0xFF, 0xF8, 0xEE))));
  EXPECT_EQ(Hex(Painted(frame, 100, 80, 0, 97, 77)), Hex(Opaque(RGB(0x5A, 0x2E, 0x0C))));
  OVSkinElement* button = ovui::GetSkinElement(L"Frame", L"Button", false);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->GetImageCount(), 4);
  SIZE size{};
  ASSERT_TRUE(button->GetSize(&size));
  EXPECT_EQ(size.cx, 16);
  EXPECT_EQ(size.cy, 23);
  const COLORREF states[] = {RGB(0x3C, 0x8C, 0x3C), RGB(0x8C, 0xC8, 0x3C), RGB(0x28, 0x64, 0x3C),
                             RGB(0xB4, 0xB4, 0xB4)};
  for (int state = 0; state < 4; ++state) {
    SCOPED_TRACE(state);
    EXPECT_EQ(Hex(Painted(button, 75, 23, state, 37, 11)), Hex(Opaque(states[state])));
  }
  EXPECT_EQ(Hex(Painted(button, 75, 23, 9, 37, 11)), Hex(Opaque(states[3]))) << "a state beyond the last";
  // The skin's picture is the element's strip, and its opacity acts on the element's
  // draws until it is set back.
  OVPicture* strip = button->GetPicture();
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->GetWidth(), 64);
  EXPECT_EQ(strip->GetFrameSize().cx, 16);
  for (int state = 0; state < 4; ++state) EXPECT_EQ(Hex(strip->GetPixel(16 * state + 8, 11)), Hex(Opaque(states[state])));
  const int opacity = strip->GetOpacity();
  strip->SetOpacity(100);
  EXPECT_EQ(Painted(button, 75, 23, 0, 37, 11) >> 24, 100u);
  strip->SetOpacity(opacity);
  EXPECT_EQ(Hex(Painted(button, 75, 23, 0, 37, 11)), Hex(Opaque(states[0])));
  OVSkinElement* lasso = ovui::GetSkinElement(L"List", L"Lasso", false);
  ASSERT_NE(lasso, nullptr);
  EXPECT_TRUE(lasso->HasTransparency());
  // What the skin leaves out stays the default skin's.
  OVSkinElement* line = ovui::GetSkinElement(L"Groupbox", L"TopBorder", false);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(Hex(Painted(line, 10, 4, 0, 5, 2)), "FFFFFFFF");

  // Values and colours.
  EXPECT_EQ(service->GetValue(L"Tab", L"TextColor", -1, 1, 1), static_cast<int>(RGB(0x5A, 0x2E, 0x0C)));
  EXPECT_EQ(service->GetValue(L"tab", L"overlapleft", 0, 1, 1), 7);
  EXPECT_EQ(service->GetValue(L"Tab", L"OverlapRight", 0, 1, 1), 2) << "the default skin's";
  const RECT fallback{1, 1, 1, 1};
  EXPECT_EQ(Sides(service->GetRect(L"tab", L"textmargins", fallback, 1)), (std::vector<LONG>{4, -2, 6, 3}));
  EXPECT_EQ(Sides(service->GetRect(L"Tab", L"NoSuchRect", fallback, 1)), Sides(fallback));
  EXPECT_EQ(Sides(service->GetRect(L"Tab", L"OverlapLeft", fallback, 1)), Sides(fallback)) << "a number is no rectangle";
  EXPECT_EQ(GetSkinColor(4, nullptr), RGB(0xF3, 0xE9, 0xDC));
  EXPECT_EQ(GetSkinColor(5, L"List"), RGB(0xFF, 0xF8, 0xEE));
  EXPECT_EQ(GetSkinColor(0, nullptr), RGB(0x2B, 0x2F, 0x36)) << "the product data's";

  // The skin's own title-bar icon, at the size asked for.
  OVIconHandle icon(service->LoadIcon(L"Titlebar Icon", 32));
  int width = 0;
  const std::vector<uint32_t> pixels = ovtest::IconPixels(icon.Get(), &width);
  ASSERT_EQ(width, 32);
  EXPECT_EQ(Hex(pixels[16 * 32 + 16]), Hex(Opaque(RGB(0xC8, 0x6E, 0x28))));
  EXPECT_EQ(pixels[0] >> 24, 0u);

  // An empty name goes back to the default skin.
  ASSERT_TRUE(service->SetSkinFile(L""));
  EXPECT_EQ(Hex(Painted(ovui::GetSkinElement(L"Frame", L"DialogBack", true), 40, 200, 0, 20, 0)),
            Hex(Opaque(kDefaultBackTop)));
  EXPECT_EQ(GetSkinColor(4, nullptr), RGB(0xEE, 0xF1, 0xF5));
  EXPECT_EQ(Sides(service->GetRect(L"Tab", L"TextMargins", fallback, 1)), Sides(fallback));
}

TEST_F(OVSkinLoad, UnreadableSkin_KeepsTheSkinInUseAndTheLogSaysWhy) {
  struct Case {
    const char* name;
    std::wstring folder;
    const wchar_t* why;
  } cases[] = {
      // As a silent installation stores the Mini View's: a folder the package lacks.
      {"missing folder", ovtest::FixturePath(L"skins\\Mini View\\"), L"cannot be opened"},
      {"no main.xml", SkinFolder(L"Empty"), L"cannot be opened"},
      {"not well-formed", SkinFolder(L"Broken"), L"not well-formed"},
      {"another root", SkinFolder(L"Foreign"), L"is no skin"},
      {"too large", SkinFolder(L"Large"), L"larger than"},
  };
  for (const bool copperFirst : {false, true}) {
    for (const Case& test : cases) {
      SCOPED_TRACE(std::string(test.name) + (copperFirst ? " over Copper" : " over the default skin"));
      ASSERT_TRUE(service->SetSkinFile(copperFirst ? SkinFolder(L"Copper").c_str() : L""));
      OVLogListener log(1);
      EXPECT_FALSE(service->SetSkinFile(test.folder.c_str()));
      EXPECT_TRUE(Logged(log, {L"OVSkinService", test.folder, test.why, L"stays"})) << LogText(log);
      const uint32_t top = Painted(ovui::GetSkinElement(L"Frame", L"DialogBack", true), 40, 200, 0, 20, 0);
      EXPECT_EQ(Hex(top), Hex(Opaque(copperFirst ? RGB(0xC8, 0x6E, 0x28) : kDefaultBackTop)));
    }
  }
}

TEST_F(OVSkinLoad, EntriesBreakingTheRules_AreLeftOutAndNamedInTheLog) {
  OVLogListener log(1);
  ASSERT_TRUE(service->SetSkinFile(SkinFolder(L"Partial").c_str()));
  const std::wstring folder = SkinFolder(L"Partial");
  const std::vector<std::vector<std::wstring>> expected = {
      {folder, L"Frame/DialogBack", L"does not name a file of the skin's folder"},
      {folder, L"Frame/Window", L"does not name a file of the skin's folder"},
      {folder, L"Frame/Button", L"is missing"},
      {folder, L"Frame/CheckBox", L"cannot be read"},
      {folder, L"the icon Titlebar Icon", L"cannot be read"},
      {folder, L"the value Tab/TextColor"},
      {folder, L"the value Tab/TextMargins"},
  };
  for (const std::vector<std::wstring>& parts : expected) {
    SCOPED_TRACE(ovmodtest::Narrow(parts[1]));
    EXPECT_TRUE(Logged(log, parts)) << LogText(log);
  }
  // The good entry holds; the rest stays the default skin's.
  EXPECT_EQ(service->GetValue(L"Tab", L"OverlapRight", 0, 1, 1), 9);
  EXPECT_EQ(Sides(service->GetRect(L"Tab", L"TextMargins", RECT{}, 1)), Sides(RECT{}));
  EXPECT_EQ(service->GetValue(L"Tab", L"TextColor", -1, 1, 1), static_cast<int>(RGB(0x1F, 0x23, 0x29)));
  EXPECT_EQ(Hex(Painted(ovui::GetSkinElement(L"Frame", L"DialogBack", true), 40, 200, 0, 20, 0)),
            Hex(Opaque(kDefaultBackTop)));
  EXPECT_EQ(ovui::GetSkinElement(L"Frame", L"Button", false)->GetImageCount(), 4);
  OVIconHandle icon(service->LoadIcon(L"Titlebar Icon", 16));
  EXPECT_TRUE(icon) << "the default skin's";
}

TEST_F(OVSkinLoad, Load_TakesTheStoredStandardViewSkinOnce) {
  const std::wstring key = L"Software\\Orvane\\Quavera Skin Test " + std::to_wstring(GetCurrentProcessId());
  struct Case {
    const char* name;
    std::wstring stored;  // empty: nothing stored
    int overlap;          // "Tab" / "OverlapLeft" after Load
    bool logged;
  } cases[] = {
      {"nothing stored", L"", 2, false},
      {"the Copper skin", SkinFolder(L"Copper"), 7, false},
      {"a folder the package lacks", ovtest::FixturePath(L"skins\\Mini View\\"), 2, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    if (!test.stored.empty()) {
      OVRegKeyHandle properties;
      HKEY created = nullptr;
      ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (key + L"\\Properties").c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                &created, nullptr),
                ERROR_SUCCESS);
      properties.Reset(created);
      RegSetValueExW(created, L"Standard View Skin", 0, REG_SZ, reinterpret_cast<const BYTE*>(test.stored.c_str()),
                     static_cast<DWORD>((test.stored.size() + 1) * sizeof(wchar_t)));
    }
    ovuitest::UseToolsWithProductData("[Settings]\r\nRegistryKey=" + ovmodtest::Narrow(key) + "\r\n");
    OVSkinService* fresh = GetSkinService(true);
    ASSERT_NE(fresh, nullptr);
    OVLogListener log(1);
    EXPECT_TRUE(fresh->Load());
    EXPECT_EQ(fresh->GetValue(L"Tab", L"OverlapLeft", 0, 1, 1), test.overlap);
    EXPECT_EQ(Logged(log, {L"OVSkinService", L"Mini View"}), test.logged) << LogText(log);
    // Only the first Load reads the stored skin.
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    EXPECT_TRUE(fresh->Load());
    EXPECT_EQ(fresh->GetValue(L"Tab", L"OverlapLeft", 0, 1, 1), test.overlap);
  }
  RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
}

// A top-level window with a caption, as a program's windows are. Where the skin's icon
// goes to a new window, it is posted before CreateWindowExW returns, so one
// ovtest::PumpMessages delivers it.
HWND NewCaptionedWindow(const wchar_t* title) {
  return CreateWindowExW(0, L"STATIC", title, WS_OVERLAPPEDWINDOW, 40, 40, 300, 200, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

HICON SmallIcon(HWND window) {
  return reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
}

// A thread's procedure: *result becomes the small icon of a window it makes.
DWORD WINAPI SmallIconOfAWindowOfThisThread(void* result) {
  HWND own = NewCaptionedWindow(L"Other thread");
  ovtest::PumpMessages();
  *static_cast<HICON*>(result) = SmallIcon(own);
  DestroyWindow(own);
  return 0;
}

TEST_F(OVSkinLoad, TitlebarIcon_TheAskingThreadsWindowsGetTheSkinsIcon) {
  HWND before = NewCaptionedWindow(L"Before");
  ovtest::PumpMessages();
  // The default skin's icon at the title bar's size: a note on the accent colour.
  OVIconHandle asked(service->LoadIcon(L"Titlebar Icon", 0));
  int size = 0;
  const std::vector<uint32_t> drawn = ovtest::IconPixels(asked.Get(), &size);
  ASSERT_EQ(size, GetSystemMetrics(SM_CXSMICON));
  EXPECT_EQ(drawn[0] >> 24, 0u) << "a rounded corner";
  EXPECT_EQ(drawn[(size / 2) * size + size / 5] >> 24, 255u);
  EXPECT_EQ(service->LoadIcon(L"No Such Icon", 0), nullptr);

  HWND window = NewCaptionedWindow(L"After");
  // Even over an icon the window's own code gave it as it was made.
  SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(LoadIconW(nullptr, IDI_APPLICATION)));
  HWND child = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, window, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  ovtest::PumpMessages();
  EXPECT_EQ(SmallIcon(before), nullptr) << "made before anyone asked";
  EXPECT_EQ(SmallIcon(child), nullptr);
  ASSERT_NE(SmallIcon(window), nullptr);
  EXPECT_EQ(ovtest::IconPixels(SmallIcon(window)), drawn);

  // After a skin loads, new windows get its icon; the earlier ones keep theirs.
  ASSERT_TRUE(service->SetSkinFile(SkinFolder(L"Copper").c_str()));
  HWND copper = NewCaptionedWindow(L"Copper");
  ovtest::PumpMessages();
  OVIconHandle copperIcon(service->LoadIcon(L"Titlebar Icon", 0));
  ASSERT_NE(SmallIcon(copper), nullptr);
  EXPECT_EQ(ovtest::IconPixels(SmallIcon(copper)), ovtest::IconPixels(copperIcon.Get()));
  EXPECT_NE(ovtest::IconPixels(SmallIcon(copper)), drawn);
  EXPECT_EQ(ovtest::IconPixels(SmallIcon(window)), drawn);

  // Another thread's windows are left alone.
  HICON other = nullptr;
  HANDLE thread = CreateThread(nullptr, 0, &SmallIconOfAWindowOfThisThread, &other, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  WaitForSingleObject(thread, 10000);
  CloseHandle(thread);
  EXPECT_EQ(other, nullptr);
  for (HWND made : {before, window, copper}) DestroyWindow(made);
}

}  // namespace
