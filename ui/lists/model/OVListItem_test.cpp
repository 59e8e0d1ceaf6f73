// The item variants: headings, bands and picture bands report their row heights and
// margins; a picture band keeps a picture that loads and none that does not.

#include "ui/lists/model/OVListItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/OVScreenshot.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/lists/model/OVListModelTestSupport.h"

namespace {

using ovliststest::RecordingModel;

// The three items are built straight on the model and never linked into its tree, so the heights
// come from the item kind and the model's row height alone. Fractions are cut, not rounded: 19 *
// 2.5 = 47.5 gives 47, and 19 * 1.2 = 22.8 gives 22.
TEST(OVListItemVariants, RowHeightsAndMarginsFollowTheModelsRowHeight) {
  RecordingModel model;  // rows of 19
  struct Case {
    const char* name;
    OVListItem* item;
    bool group;
    int height;
    int margin;
  };
  OVHeadingListItem heading(&model);
  OVBandListItem band(&model);
  OVTextListItem text(&model);
  const Case cases[] = {
      {"heading: 2.5 rows, a group", &heading, true, 47, 4},
      {"band: 1.2 rows", &band, false, 22, 4},
      {"text item", &text, false, 19, 4},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(test.item->IsGroup(), test.group);
    EXPECT_EQ(test.item->GetRowHeight(), test.height);
    EXPECT_EQ(test.item->GetCellMargin(), test.margin);
    // Hiding comes last because it turns the height into 0.
    test.item->SetFlags(0, kOVItemHidden);
    EXPECT_EQ(test.item->GetRowHeight(), 0);
  }
  // Checked after the loop, so it also shows that setting the hidden flag left the heading flag in
  // place.
  EXPECT_TRUE(heading.HasFlag(kOVItemHeading));
}

class OVPictureListItemLoad : public ovuitest::ModulesTest {};

TEST_F(OVPictureListItemLoad, KeepsAPictureThatLoadsAndNoneOtherwise) {
  std::wstring folder = ovuitest::MakeScratchFolder(L"ovlists-picture");
  std::wstring path = folder + L"band.png";
  // One 32-bit value per pixel; width and height differ, so a right edge of 8 cannot be the height
  // by mistake.
  std::vector<uint32_t> pixels(8 * 4, 0xFF3060A0u);
  ASSERT_TRUE(ovtest::WritePng(path, pixels, 8, 4));
  RecordingModel model;
  {
    // The inner scope destroys this item before its file is deleted below.
    OVPictureListItem item(&model, path.c_str());
    ASSERT_NE(item.GetPicture(), nullptr);
    EXPECT_EQ(item.GetPicture()->GetBounds().right, 8);
    EXPECT_EQ(item.GetRowHeight(), 22);
  }
  OVPictureListItem missing(&model, (folder + L"missing.png").c_str());
  EXPECT_EQ(missing.GetPicture(), nullptr);
  OVPictureListItem none(&model, L"");
  EXPECT_EQ(none.GetPicture(), nullptr);
  // The file goes first, since RemoveDirectoryW removes only an empty folder.
  DeleteFileW(path.c_str());
  RemoveDirectoryW(folder.c_str());
}

}  // namespace
