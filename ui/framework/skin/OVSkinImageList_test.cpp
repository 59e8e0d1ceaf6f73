// Skin image lists: the small-icon store's cells, names and growth, and the strips of
// the image groups with their rescaling, read from a data folder the test builds.

#include "ui/framework/skin/OVSkinImageList.h"

#include <gtest/gtest.h>

#include "system/modules/OVBridges.h"
#include "system/process/OVProcessInfo.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/drawing/OVOffscreenImage.h"
#include "ui/framework/skin/OVSmallIconStore.h"

namespace {

using ovuitest::Hex;
using ovuitest::NewPicture;
using ovuitest::Opaque;
using ovuitest::PicturePtr;

// Pixels as GetPixel answers them, 0xAARRGGBB. RGB() builds a COLORREF with red in the low byte,
// so a fill with RGB(255, 0, 0) at opacity 255 has to read back as 0xFFFF0000.
const uint32_t kRed = 0xFFFF0000;
const uint32_t kGreen = 0xFF00FF00;
const uint32_t kBlue = 0xFF0000FF;
const uint32_t kYellow = 0xFFFFFF00;
const uint32_t kMagenta = 0xFFFF00FF;

// The data folder of each test: empty, or with the fixtures copied to the places the
// data-file lookup searches. The folder before the test is put back at its end.
class ImageListTest : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ModulesTest::SetUp();
    // Read before SetDataFolder below overwrites it, as TearDown has no other way to get the old
    // folder.
    previous_ = GetProcessInfo(true)->GetDataFolder();
    data_ = ovuitest::MakeScratchFolder(L"ovui-data");
    GetProcessInfo(true)->SetDataFolder(OVString(data_.c_str()));
  }
  void TearDown() override { GetProcessInfo(true)->SetDataFolder(previous_); }

  // Copies fixture into <data>\Data\<folder>\<name>.
  void Place(const wchar_t* fixture, const std::wstring& folder, const std::wstring& name) {
    // Joined without a separator, so data_ has to end in a backslash already.
    std::wstring target = data_ + L"Data\\";
    // CreateDirectoryW makes one level at a time, hence Data first and then the folder in it. The
    // results are ignored because a second Place finds the folders there, which counts as a
    // failure of the call.
    CreateDirectoryW(target.c_str(), nullptr);
    target += folder + L"\\";
    CreateDirectoryW(target.c_str(), nullptr);
    // FALSE lets the copy overwrite a file placed earlier. A failed ASSERT here marks the test as
    // failed but leaves only Place, so the calling test still runs on.
    ASSERT_TRUE(CopyFileW(ovtest::FixturePath(fixture).c_str(), (target + name).c_str(), FALSE));
  }
  // The default files give Play, Stop and Pause the cells 0 to 2. The custom ones bring another
  // Stop and a new name, Eject, so one load shows both a replacement and an addition.
  void PlaceSmallIcons(bool custom) {
    Place(L"lists_default_Images.xml", L"Default Resources", L"Images.xml");
    Place(L"lists_default_SmallIcons.png", L"Default Art", L"SmallIcons.png");
    if (!custom) return;
    Place(L"lists_custom_Images.xml", L"Custom Resources", L"Images.xml");
    Place(L"lists_custom_SmallIcons.png", L"Custom Art", L"SmallIcons.png");
  }

  // The colour at the middle of a 16-pixel cell of a strip.
  static uint32_t CellColour(OVPicture* strip, int cell) { return strip->GetPixel(cell * 16 + 8, 8); }

  OVString previous_;
  std::wstring data_;
};

// The fixtures bear the names of the classes they test so that the suites are called after them.
// Inside this namespace the plain name therefore means the fixture, and a test has to write
// ::OVSmallIconStore or ::OVSkinImageList to get the real class.
class OVSmallIconStore : public ImageListTest {};
class OVSkinImageList : public ImageListTest {};

TEST_F(OVSmallIconStore, WithoutDataFiles_TheStripIsEmptyAndCellsAreSixteen) {
  ::OVSmallIconStore store;
  OVPicture* strip = store.Load();
  // With nothing to load the store still answers a picture, only one that is not valid, so a
  // caller has to ask IsValid and not just compare with null. A second Load answers the same
  // object: the strip stays the store's and is not released here.
  ASSERT_NE(strip, nullptr);
  EXPECT_FALSE(strip->IsValid());
  EXPECT_EQ(store.Load(), strip);
  EXPECT_EQ(store.GetCellSize().cx, 16);
  EXPECT_EQ(store.GetCellSize().cy, 16);
  EXPECT_EQ(store.GetImageIndex(OVString(L"Play")), -1);
}

TEST_F(OVSmallIconStore, AddImage_WithoutAnySourceAnswersMinusOneAndChangesNothing) {
  ::OVSmallIconStore store;
  // The arguments after the name are the three possible sources, a picture, an icon and a file
  // path, then the cell to take from the source (-1 for all of it) and whether an existing name
  // may be replaced.
  EXPECT_EQ(store.AddImage(OVString(L"Nothing"), nullptr, nullptr, OVString(), -1, true), -1);
  EXPECT_EQ(store.GetImageIndex(OVString(L"Nothing")), -1);
  PicturePtr red = NewPicture(8, 8);
  red->Fill(RGB(255, 0, 0), 255);
  EXPECT_EQ(store.AddImage(OVString(L"First"), red.get(), nullptr, OVString(), -1, true), 0)
      << "the failed call took no cell";
}

TEST_F(OVSmallIconStore, AddImage_EachSourceFillsItsCell) {
  ::OVSmallIconStore store;
  PicturePtr red = NewPicture(8, 8);
  red->Fill(RGB(255, 0, 0), 255);
  // A strip of 16-pixel cells: blue, green.
  PicturePtr cells = NewPicture(32, 16);
  cells->FillRect(0, 0, 16, 16, RGB(0, 0, 255), 255, 255);
  cells->FillRect(16, 0, 32, 16, RGB(0, 255, 0), 255, 255);
  // The source is 8 x 8, but the cell is sampled at (8, 8), just outside an unscaled copy at its
  // corner. Red there shows that the picture was stretched to 16 x 16.
  EXPECT_EQ(store.AddImage(OVString(L"Whole"), red.get(), nullptr, OVString(), -1, true), 0);
  // Source cell 1 covers x = 16 to 31 of the picture, the green half; taking the whole picture or
  // cell 0 would bring in blue.
  EXPECT_EQ(store.AddImage(OVString(L"Cell"), cells.get(), nullptr, OVString(), 1, true), 1);
  EXPECT_EQ(store.AddImage(OVString(L"File"), nullptr, nullptr,
                           OVString(ovtest::FixturePath(L"lists_custom_SmallIcons.png").c_str()), -1, true),
            2);
  HICON icon = nullptr;
  {
    // An opaque mask and a black colour image.
    static const BYTE zeros[16 * 16 * 4] = {};
    // TRUE makes an icon, not a cursor. The zeros leave alpha 0 in the whole colour bitmap, so the
    // opaque black expected below can only come from the mask, where a 0 bit means opaque.
    ICONINFO info{TRUE, 0, 0, CreateBitmap(16, 16, 1, 1, zeros), CreateBitmap(16, 16, 1, 32, zeros)};
    icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so they remain the test's to delete.
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
  }
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(store.AddImage(OVString(L"Icon"), nullptr, icon, OVString(), -1, true), 3);
  // Destroyed before the strip is read: AddImage has to have drawn the icon into its cell by then,
  // not kept the handle.
  DestroyIcon(icon);
  OVPicture* strip = store.Load();
  EXPECT_EQ(Hex(CellColour(strip, 0)), Hex(kRed));
  EXPECT_EQ(Hex(CellColour(strip, 1)), Hex(kGreen));
  // The file is two cells wide, fitted whole into one: its yellow half on the left.
  EXPECT_EQ(Hex(strip->GetPixel(2 * 16 + 2, 8)), Hex(kYellow));
  EXPECT_EQ(Hex(strip->GetPixel(2 * 16 + 13, 8)), Hex(kMagenta));
  // An all-black icon without a mask hole: opaque black.
  EXPECT_EQ(Hex(CellColour(strip, 3)), "FF000000");
  EXPECT_EQ(store.GetImageIndex(OVString(L"icon")), 3) << "names ignore case";
}

TEST_F(OVSmallIconStore, AddImage_ReplacesOnlyWhenAskedAndGrowsBySixteenCells) {
  ::OVSmallIconStore store;
  PicturePtr red = NewPicture(16, 16);
  red->Fill(RGB(255, 0, 0), 255);
  PicturePtr blue = NewPicture(16, 16);
  blue->Fill(RGB(0, 0, 255), 255);
  ASSERT_EQ(store.AddImage(OVString(L"Name"), red.get(), nullptr, OVString(), -1, true), 0);
  // The name exists in another case and replacing is not allowed, so the answer is -1 and not the
  // existing cell 0, whose red has to survive.
  EXPECT_EQ(store.AddImage(OVString(L"NAME"), blue.get(), nullptr, OVString(), -1, false), -1);
  EXPECT_EQ(Hex(CellColour(store.Load(), 0)), Hex(kRed));
  EXPECT_EQ(store.AddImage(OVString(L"name"), blue.get(), nullptr, OVString(), -1, true), 0);
  EXPECT_EQ(Hex(CellColour(store.Load(), 0)), Hex(kBlue));

  // Cells 1 to 15 join cell 0 and fill the first sixteen, a strip 256 pixels wide. The next name
  // gets index 16 and widens it to 32 cells, 512 pixels.
  for (int i = 1; i < 16; ++i) {
    store.AddImage(OVString(L"Cell %d", OVFormatArg(i)), red.get(), nullptr, OVString(), -1, true);
  }
  EXPECT_EQ(store.Load()->GetWidth(), 16 * 16);
  EXPECT_EQ(store.AddImage(OVString(L"Seventeenth"), red.get(), nullptr, OVString(), -1, true), 16);
  EXPECT_EQ(store.Load()->GetWidth(), 32 * 16);
  EXPECT_EQ(Hex(CellColour(store.Load(), 0)), Hex(kBlue)) << "the old cells move along";
  for (int i = 17; i < 32; ++i) {
    store.AddImage(OVString(L"More %d", OVFormatArg(i)), red.get(), nullptr, OVString(), -1, true);
  }
  EXPECT_EQ(store.Load()->GetWidth(), 32 * 16);
  // Index 32 is the first past 32 cells. The strip goes to 48 cells, 768 pixels: growth adds
  // sixteen each time and does not double, which would give 64.
  EXPECT_EQ(store.AddImage(OVString(L"Thirty-third"), red.get(), nullptr, OVString(), -1, true), 32);
  EXPECT_EQ(store.Load()->GetWidth(), 48 * 16);
}

TEST_F(OVSmallIconStore, Load_ReadsBothPassesAndTheCustomImageWins) {
  PlaceSmallIcons(true);
  ::OVSmallIconStore store;
  OVPicture* strip = store.Load();
  ASSERT_TRUE(strip->IsValid());
  // The default pass numbers Play, Stop and Pause 0 to 2. The custom pass then reuses cell 1 for
  // its Stop, so the other indexes do not move, and appends Eject as 3.
  EXPECT_EQ(store.GetImageIndex(OVString(L"Play")), 0);
  EXPECT_EQ(store.GetImageIndex(OVString(L"Stop")), 1);
  EXPECT_EQ(store.GetImageIndex(OVString(L"Pause")), 2);
  EXPECT_EQ(store.GetImageIndex(OVString(L"Eject")), 3);
  EXPECT_EQ(Hex(CellColour(strip, 0)), Hex(kRed));
  EXPECT_EQ(Hex(CellColour(strip, 1)), Hex(kMagenta)) << "the custom Stop replaced the default one";
  EXPECT_EQ(Hex(CellColour(strip, 2)), Hex(kBlue));
  EXPECT_EQ(Hex(CellColour(strip, 3)), Hex(kYellow));
}

TEST_F(OVSmallIconStore, DrawImageAndReload) {
  PlaceSmallIcons(false);
  ::OVSmallIconStore store;
  OVOffscreenImage canvas(20, 20);
  canvas.FillRect(RECT{0, 0, 20, 20}, RGB(0, 0, 0));
  EXPECT_FALSE(store.DrawImage(OVString(L"Play"), nullptr, RECT{0, 0, 16, 16}, 255));
  // Left and right are both 4, so the target is empty and nothing can be drawn.
  EXPECT_FALSE(store.DrawImage(OVString(L"Play"), &canvas, RECT{4, 4, 4, 20}, 255));
  // No Load came before: drawing by name has to fill the store itself. The target is 16 x 16, the
  // size of a cell, and (1, 1) lies just outside it.
  ASSERT_TRUE(store.DrawImage(OVString(L"Stop"), &canvas, RECT{2, 2, 18, 18}, 255));
  EXPECT_EQ(Hex(canvas.GetPicture()->GetPixel(10, 10)), Hex(kGreen));
  EXPECT_EQ(Hex(canvas.GetPicture()->GetPixel(1, 1)), "FF000000");
  ASSERT_TRUE(store.DrawImage(OVString(L"Play"), &canvas, RECT{2, 2, 18, 18}, 128));
  // Red at opacity 128 over the green drawn before: red 255 x 128 / 255 = 128 (80), green 255 x
  // 127 / 255 = 127 (7F).
  EXPECT_EQ(Hex(canvas.GetPicture()->GetPixel(10, 10)), "FF807F00");
  // The opacity of one draw must not stay on the strip, which all later draws share.
  EXPECT_EQ(store.Load()->GetOpacity(), 255);

  PicturePtr extra = NewPicture(16, 16);
  extra->Fill(RGB(1, 2, 3), 255);
  ASSERT_EQ(store.AddImage(OVString(L"Extra"), extra.get(), nullptr, OVString(), -1, true), 3);
  // Reload goes back to what the data files hold: an image added at run time loses its name, while
  // Pause comes back at the same index.
  store.Reload();
  EXPECT_EQ(store.GetImageIndex(OVString(L"Extra")), -1);
  EXPECT_EQ(store.GetImageIndex(OVString(L"Pause")), 2);
}

// A skin of the test's own: an "Art" element for one name that paints a solid picture
// of a size, and an inactive blend colour of its choice.
class TestArt final : public OVSkinElement {
 public:
  bool PaintIntoPicture(OVPicture* picture, int, int, int) override {
    // Create gives the caller's picture the art's own size, 40 x 20, whatever it had before; the
    // fill is skipped when that fails.
    return picture->Create(40, 20, nullptr, 0) && picture->Fill(RGB(0, 255, 255), 255);
  }
  // Draw and GetPicture yield nothing, so this art can reach a strip only through
  // PaintIntoPicture.
  bool Draw(OVPicture*, RECT, int) override { return false; }
  bool GetSize(SIZE* out) override {
    *out = SIZE{40, 20};
    return true;
  }
  bool IsValid() override { return true; }
  bool HasTransparency() override { return false; }
  int GetImageCount() override { return 1; }
  RECT GetPlacement(RECT rect) override { return rect; }
  OVPicture* GetPicture() override { return nullptr; }
};

class TestSkin final : public OVSkinService {
 public:
  explicit TestSkin(int blendColour) : blendColour_(blendColour) {}
  bool Load() override { return true; }
  OVSkinElement* GetElement(const wchar_t* section, const wchar_t* name, bool) override {
    // The element is a member of the skin and is lent out, so the skin has to outlive the image
    // lists that use it.
    return OVString(section) == L"Art" && OVString(name) == L"Banner" ? &art_ : nullptr;
  }
  bool HasElement(const wchar_t*, const wchar_t*) override { return false; }
  int GetValue(const wchar_t* section, const wchar_t* name, int defaultValue, int, int) override {
    return OVString(section) == L"Toolbars" && OVString(name) == L"InactiveBlendColor" ? blendColour_
                                                                                         : defaultValue;
  }
  OVSkinService* SetMode(int) override { return this; }
  uint8_t GetMode() override { return 0; }
  HICON LoadIcon(const wchar_t*, int) override { return nullptr; }
  bool SetSkinFile(const wchar_t*) override { return true; }
  bool IsSkinActive() override { return true; }
  bool AttachWindow(HWND) override { return false; }
  RECT GetRect(const wchar_t*, const wchar_t*, RECT defaultRect, int) override { return defaultRect; }

 private:
  int blendColour_;
  TestArt art_;
};

TEST_F(OVSkinImageList, Groups_OutsideTheRangeOrWithoutPicturesGiveNull) {
  ::OVSkinImageList list(GetSkinService(false));
  // 23 is the first number past kLastGroup and -1 the last before kFirstGroup.
  for (int group : {-1, 23, 100}) EXPECT_EQ(list.LoadGroup(group), nullptr) << group;
  EXPECT_EQ(list.LoadGroup(2), nullptr) << "no Toolbar picture in the data folder";
  EXPECT_EQ(list.LoadGroup(0), nullptr) << "an empty small-icon strip is no picture";
}

TEST_F(OVSkinImageList, SmallIconGroups_CopyTheStoreAndTheInactiveOneIsBlended) {
  PlaceSmallIcons(false);
  TestSkin grey(RGB(128, 128, 128));
  ::OVSkinImageList list(&grey);
  PicturePtr active(list.LoadGroup(0));
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(list.GetCellSize().cx, 16);
  EXPECT_EQ(list.GetCellSize().cy, 16);
  // The default files name three images, yet the strip is 256 wide: the copy takes all sixteen
  // cells the store has set aside, the unused ones too.
  EXPECT_EQ(list.GetStripSize().cx, 256);
  EXPECT_EQ(Hex(CellColour(active.get(), 0)), Hex(kRed));
  PicturePtr inactive(list.LoadGroup(1));
  ASSERT_NE(inactive, nullptr);
  EXPECT_NE(Hex(CellColour(inactive.get(), 0)), Hex(kRed));
  // Blending changes the colour but has to leave an opaque pixel opaque.
  EXPECT_EQ(CellColour(inactive.get(), 0) >> 24, 255u);

  // A blend colour whose 24 low bits are all set means: no blend.
  TestSkin white(0xFFFFFF);
  ::OVSkinImageList plain(&white);
  PicturePtr unblended(plain.LoadGroup(1));
  ASSERT_NE(unblended, nullptr);
  EXPECT_EQ(Hex(CellColour(unblended.get(), 0)), Hex(kRed));
}

TEST_F(OVSkinImageList, FixedCells_RescaleThePictureAndFreeGroupsKeepIt) {
  Place(L"lists_Toolbar.png", L"Default Art", L"Toolbar.png");
  Place(L"lists_Banner.png", L"Custom Art", L"Banner.png");
  ::OVSkinImageList list(nullptr);
  PicturePtr toolbar(list.LoadGroup(2));
  ASSERT_NE(toolbar, nullptr);
  // Group 2 has fixed cells of 20 x 20, and the five cells of the picture make 100 x 20.
  EXPECT_EQ(toolbar->GetWidth(), 100);
  EXPECT_EQ(toolbar->GetHeight(), 20);
  EXPECT_EQ(list.GetStripSize().cx, 100);
  EXPECT_EQ(list.GetCellSize().cx, 20);
  EXPECT_EQ(list.GetCellSize().cy, 20);
  EXPECT_EQ(toolbar->GetFrameSize().cx, 20);
  const uint32_t colours[] = {kRed, kGreen, kBlue, 0xFFFFFFFF, kYellow};
  for (int cell = 0; cell < 5; ++cell) {
    EXPECT_EQ(Hex(toolbar->GetPixel(cell * 20 + 10, 10)), Hex(colours[cell])) << "cell " << cell;
    // One pixel in from the cell's corner is where smoothing across the whole strip would mix in
    // the neighbour's colour.
    EXPECT_EQ(Hex(toolbar->GetPixel(cell * 20 + 1, 1)), Hex(colours[cell])) << "no bleeding into cell " << cell;
  }
  PicturePtr banner(list.LoadGroup(5));
  ASSERT_NE(banner, nullptr);
  // Group 5 fixes no cell size, so the picture keeps its 300 x 40 and counts as a single cell.
  EXPECT_EQ(list.GetStripSize().cx, 300);
  EXPECT_EQ(list.GetCellSize().cx, 300);
  EXPECT_EQ(list.GetCellSize().cy, 40);
  // A skin element of section "Art" takes the picture's place.
  TestSkin skin(0x808080);
  ::OVSkinImageList skinned(&skin);
  PicturePtr art(skinned.LoadGroup(5));
  ASSERT_NE(art, nullptr);
  // Banner.png is still in the data folder, so a width of 40 and not 300 shows that the skin is
  // asked before the file.
  EXPECT_EQ(art->GetWidth(), 40);
  EXPECT_EQ(Hex(art->GetPixel(5, 5)), "FF00FFFF");
}

TEST_F(OVSkinImageList, FixedCellsThatAreNotSquare_KeepTheirShapeWhenRescaled) {
  Place(L"lists_Tabs.png", L"Default Art", L"Tabs.png");
  ::OVSkinImageList list(nullptr);
  PicturePtr tabs(list.LoadGroup(13));
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->GetWidth(), 66);
  EXPECT_EQ(tabs->GetHeight(), 18);
  EXPECT_EQ(list.GetCellSize().cx, 22);
  EXPECT_EQ(list.GetCellSize().cy, 18);
  const uint32_t colours[] = {kRed, kGreen, kBlue};
  for (int cell = 0; cell < 3; ++cell) {
    // Sampled near the left and right edges of each 22-pixel cell, at half height, so that a cell
    // rescaled as a square or shifted by a few pixels shows up.
    EXPECT_EQ(Hex(tabs->GetPixel(cell * 22 + 1, 9)), Hex(colours[cell])) << "cell " << cell;
    EXPECT_EQ(Hex(tabs->GetPixel(cell * 22 + 20, 9)), Hex(colours[cell])) << "cell " << cell;
  }
}

TEST_F(OVSkinImageList, SystemIcons_AreCellsOfTheFortyEightPixelStrip) {
  Place(L"lists_SystemIcons_short.png", L"Default Art", L"SystemIcons.png");
  ::OVSkinImageList list(nullptr);
  // No LoadGroup is needed first; GetSystemIcon loads the strip itself. Cell 2 is x = 96 to 143 of
  // it.
  PicturePtr icon(list.GetSystemIcon(2));
  ASSERT_NE(icon, nullptr) << "a 40-pixel strip is rescaled to 48 first";
  EXPECT_EQ(icon->GetWidth(), 48);
  EXPECT_EQ(icon->GetHeight(), 48);
  EXPECT_EQ(Hex(icon->GetPixel(24, 24)), Hex(kBlue));
  EXPECT_EQ(list.GetSystemIcon(4), nullptr);
  EXPECT_EQ(list.GetSystemIcon(-1), nullptr);
  Place(L"lists_SystemIcons.png", L"Custom Art", L"SystemIcons.png");
  PicturePtr custom(list.GetSystemIcon(3));
  ASSERT_NE(custom, nullptr);
  // The corner is x = 144 of the strip, the first column of cell 3; a copy starting one pixel too
  // early would take it from cell 2.
  EXPECT_EQ(Hex(custom->GetPixel(0, 0)), "FFFFFFFF");
}

}  // namespace
