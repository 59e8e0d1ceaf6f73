// The control container with stand-ins for its image and caption: its children and
// their places, its height by the caption's, its place at the top of a dialog's layout
// and its background.

#include "ui/framework/dialogs/OVControlContainer.h"

#include <gtest/gtest.h>

#include <string>

#include "system/modules/OVBridges.h"
#include "testing/OVTestStrings.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/composite/OVStandInControls.h"
#include "ui/framework/dialogs/OVDialogTestSupport.h"
#include "ui/framework/drawing/OVOffscreenImage.h"
#include "ui/framework/layout/OVRectTestSupport.h"

namespace {

using ovuitest::OwnerWindow;
using ovuitest::StandIn;
using ovuitest::TestDialog;

using ovuitest::Text;

// A text of count characters; the fake measurer wraps it by characters.
OVString Characters(int count) { return OVString(std::wstring(count, L'x').c_str()); }

class OVControlContainerTest : public ovuitest::ModulesTest {
 protected:
  ovuitest::ScopedStandInMakers makers;
  ovuitest::ScopedFakeMeasurer fake;  // 7 px a character, 15 px a line
  OwnerWindow owner{RECT{50, 50, 900, 700}};
};

using OVControlContainerLayout = OVControlContainerTest;
using OVControlContainerPaint = OVControlContainerTest;

// The expected boxes come from a 300 x 66 band with a gap unit of 8. The image column runs from 8
// to 58, the caption starts one gap later at 66 and ends at 300 - 8 = 292, and both span 8 to 58
// vertically. Without an image the caption starts at the margin itself.
TEST_F(OVControlContainerLayout, ChildrenCaptionLookAndPlacesInsideTheBand) {
  struct Case {
    const char* name;
    const wchar_t* image;
    const char* imageBox;
    const char* captionBox;
  } cases[] = {
      {"with an image", L"Key", "8,8,58,58", "66,8,292,58"},
      {"without one", L"", "", "8,8,292,58"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ovuitest::TestWnd parent;
    parent.Create(nullptr);
    OVWndRefT<OVControlContainer> container =
        CreateControlContainer(&parent, OVString(L"Sign in to continue"), OVString(test.image));
    ASSERT_TRUE(container.IsSet());
    EXPECT_EQ(parent.GetChildCount(), 1);
    EXPECT_TRUE(parent.GetChildRecord(0)->owned);
    EXPECT_EQ(container->GetDlgCtrlID(), 0);
    EXPECT_TRUE(container->IsKindOf("OVControlWnd"));
    // An empty image name makes no image control at all, so the child count tells the two cases
    // apart.
    EXPECT_EQ(container->GetChildCount(), test.image[0] != 0 ? 2 : 1);
    ovuitest::StandInControl* caption = StandIn(container->GetCaption());
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->textFlags, 0x4u);
    // The label options are masked because other bits may be set beside 0x4, while the text flags
    // above must be exactly 0x4.
    EXPECT_EQ(caption->labelOptions & 0x4, 0x4u);
    EXPECT_EQ(caption->textColour, GetSkinColor(84, nullptr));
    EXPECT_EQ(ovtest::Wide(container->GetText()), L"Sign in to continue");
    // This text has no bold lead, so it has to reach the caption unchanged.
    container->SetText(L"Enter your password");
    EXPECT_EQ(ovtest::Wide(caption->text), L"Enter your password");

    // Giving the container its size is what places the children; their boxes are read only after
    // this.
    container->SetWindowPos(RECT{0, 0, 300, 66}, SWP_SHOWWINDOW, OVWndRef());
    if (test.image[0] != 0) {
      ovuitest::StandInControl* image = StandIn(container->GetImage());
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(ovtest::Wide(image->second), L"Key");
      EXPECT_EQ(Text(image->GetRectInParent()), test.imageBox);
    } else {
      EXPECT_FALSE(container->GetImage().IsSet());
    }
    EXPECT_EQ(Text(caption->GetRectInParent()), test.captionBox);
    parent.KillAllTimers();
  }
}

// Traces the height by hand. At 200 px without an image a line holds 200 / 7 = 28 characters, so
// 140 characters need 5 lines, 75 px, and 16 px of margins make 91. With the image, 200 - 50 - 8 =
// 142 px hold 20 characters, which gives 7 lines, 105 px, and 121 in total.
TEST_F(OVControlContainerLayout, HeightFollowsTheCaptionAtTheWidthLeftBesideTheImage) {
  struct Case {
    const char* name;
    int characters;
    const wchar_t* image;
    int width;
    int height;
  } cases[] = {
      {"one line", 10, L"", 200, 66},  // 15 px: at least 50, plus 16
      {"no width offered", 6, L"", -1, 66},
      {"five lines without an image", 140, L"", 200, 91},  // 28 a line: 5 x 15 + 16
      {"seven lines beside an image", 140, L"Key", 200, 121},  // 20 a line: 7 x 15 + 16
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ovuitest::TestWnd parent;
    parent.Create(nullptr);
    OVWndRefT<OVControlContainer> container =
        CreateControlContainer(&parent, Characters(test.characters), OVString(test.image));
    // Only the height is asked for. The width answer stays -1 in each case, which leaves the width
    // to whoever places the band.
    SIZE size = container->GetPreferredSize(OVSizeQuery{test.width, -1, OVSizeQuery::kWantHeight});
    EXPECT_EQ(size.cx, -1);
    EXPECT_EQ(size.cy, test.height);
    parent.KillAllTimers();
  }
}

// The form rectangle starts at 8 and is 400 wide, so a band that also covers the margins runs from
// 0 to 416. Its caption is a single line, so the 50 px minimum plus 16 gives the height of 66.
// With an image the aligned left edge is 8 + 50 + 8 = 66; without one the caption already starts
// at 8.
TEST_F(OVControlContainerLayout, PlaceInDialogCoversTheMarginsAndLinesTheFormUpWithTheCaption) {
  struct Case {
    const char* name;
    const wchar_t* image;
    bool align;
    int left;
  } cases[] = {
      {"image, aligned", L"Key", true, 66},
      {"no image, aligned", L"", true, 8},
      {"not aligned", L"Key", false, 8},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TestDialog dialog;
    ASSERT_TRUE(dialog.CreatePopup(owner.Ref(), 0, 0, false, false));
    OVRect form = dialog.GetFormRect(400, false);  // {8, 8, 408, ...}, gap 8
    ASSERT_TRUE(CreateAndPlaceControlContainer(&dialog, OVString(L"Welcome"), OVString(test.image), &form,
                                               test.align));
    // The dialog made its own buttons and separator during creation, so the container just added
    // is the last child.
    OVWnd* container = dialog.GetChildRef(dialog.GetChildCount() - 1).Get();
    EXPECT_EQ(Text(container->GetRectInParent()), "0,0,416,66");
    RECT remaining = form.GetRect(true);
    // The form continues one gap unit below the band, at 74.
    EXPECT_EQ(remaining.top, 66 + 8);
    EXPECT_EQ(remaining.left, test.left);
    EXPECT_EQ(remaining.right, 408);
    dialog.Destroy();
  }
  // Inside a plain composite: nothing placed, the layout as it was.
  ovuitest::TestWnd plain;
  plain.Create(nullptr);
  OVWndRefT<OVControlContainer> container = CreateControlContainer(&plain, OVString(L"x"), OVString());
  OVRect layout(RECT{8, 8, 408, 400});
  // A plain composite is not a controls window, so the call has to refuse before it touches either
  // the layout or the container's box.
  EXPECT_FALSE(container->PlaceInDialog(&layout, -1, true));
  EXPECT_EQ(Text(layout.GetRect(true)), "8,8,408,400");
  EXPECT_EQ(Text(container->GetRectInParent()), "0,0,0,0");
  plain.KillAllTimers();
}

// A text with a bold lead shows it as a heading line above the rest; a text without one
// takes the heading's place again.
TEST_F(OVControlContainerLayout, BoldLeadBecomesAHeadingAboveTheCaption) {
  // The cases share one container and their order matters: the first two set a heading, so the
  // last two also prove that a plain text clears it again.
  struct Case {
    const char* name;
    const wchar_t* text;
    const wchar_t* heading;  // null: no heading shown
    const wchar_t* caption;
  } cases[] = {
      {"heading and description", L"<b>Welcome</b>\r\n\tRead the licence.", L"Welcome", L"\tRead the licence."},
      {"heading alone", L"<b>Install Complete</b>", L"Install Complete", L""},
      {"bold in the middle", L"Press <b>Next</b>", nullptr, L"Press <b>Next</b>"},
      {"not closed", L"<b>Welcome", nullptr, L"<b>Welcome"},
  };
  ovuitest::TestWnd parent;
  parent.Create(nullptr);
  OVWndRefT<OVControlContainer> container = CreateControlContainer(&parent, OVString(), OVString());
  // The container is sized once, before the texts. The boxes checked in the loop therefore show
  // that SetText itself lays the children out again.
  container->SetWindowPos(RECT{0, 0, 300, 66}, SWP_SHOWWINDOW, OVWndRef());
  ovuitest::StandInControl* caption = StandIn(container->GetCaption());
  ASSERT_NE(caption, nullptr);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    container->SetText(test.text);
    // The container returns the marked-up text as it was given, although its two labels hold only
    // the separated parts.
    EXPECT_EQ(ovtest::Wide(container->GetText()), test.text);
    EXPECT_EQ(ovtest::Wide(caption->text), test.caption);
    const RECT captionBox = caption->GetRectInParent();
    if (test.heading != nullptr) {
      ovuitest::StandInControl* heading = StandIn(container->GetHeading());
      ASSERT_NE(heading, nullptr);
      EXPECT_EQ(ovtest::Wide(heading->text), test.heading);
      EXPECT_EQ(heading->textColour, GetSkinColor(84, nullptr));
      const RECT headingBox = heading->GetRectInParent();
      EXPECT_EQ(headingBox.left, 8);
      EXPECT_EQ(headingBox.top, 8);
      // The heading only has to have some height here; the caption's place is then checked
      // relative to its bottom edge.
      EXPECT_GT(headingBox.bottom, headingBox.top);
      EXPECT_EQ(captionBox.top, headingBox.bottom + 2);
    } else {
      EXPECT_EQ(captionBox.top, 8);
      // Without a bold lead the heading may be absent or may remain from an earlier case; one that
      // remains must have an empty box so that it takes no room.
      if (container->GetHeading().IsSet()) {
        // The qualified call goes through the untyped base reference and yields an OVWnd; the
        // container's header only forward-declares OVStatic.
        EXPECT_EQ(Text(container->GetHeading().OVWndRef::Get()->GetRectInParent()), "0,0,0,0");
      }
    }
  }
  parent.KillAllTimers();
}

TEST_F(OVControlContainerPaint, PaintsItsBackgroundColourUnderItsChildren) {
  ovuitest::TestWnd parent;
  parent.Create(nullptr);
  OVWndRefT<OVControlContainer> container = CreateControlContainer(&parent, OVString(L"Hello"), OVString(L"Key"));
  container->SetWindowPos(RECT{0, 0, 200, 66}, SWP_SHOWWINDOW, OVWndRef());
  OVOffscreenImage canvas(200, 66);
  // The cursor position -1, -1 lies outside the band.
  ASSERT_TRUE(container->OnDraw(&canvas, RECT{0, 0, 200, 66}, -1, -1));
  // The point (190, 3) is above the 8 px top margin, where no child reaches, so it shows the bare
  // background. The point (10, 10) below lies inside the image column, which starts at 8, 8.
  EXPECT_EQ(ovuitest::Hex(canvas.GetPicture()->GetPixel(190, 3)),
            ovuitest::Hex(ovuitest::Opaque(GetSkinColor(83, nullptr))));
  // The stand-in image paints its gradient over the band.
  EXPECT_NE(canvas.GetPicture()->GetPixel(10, 10), canvas.GetPicture()->GetPixel(190, 3));
  parent.KillAllTimers();
}

}  // namespace
