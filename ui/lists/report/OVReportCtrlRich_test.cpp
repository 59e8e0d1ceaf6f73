// OVReportCtrlRich: the operations by visible index, the check strip, rows from the
// text hook, the style bits; the cell record's layout, sizes, measuring and mouse
// values; the search-hit mark-up; and rendered rows: progress bars, image strips, text
// overrides and hits, with a screenshot of a list showing them.

#include "ui/lists/report/OVReportCtrlRich.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testing/OVScreenshot.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/layout/OVRectMath.h"
#include "ui/framework/skin/OVSkinTestSupport.h"
#include "ui/framework/windows/OVWindowTestSupport.h"
#include "ui/lists/model/OVListUpdateBlock.h"
#include "system/modules/OVBridges.h"
#include "ui/lists/report/OVReportCellMarkup.h"
#include "ui/lists/report/OVReportTestSupport.h"
#include "ui/lists/view/OVListViewTestSupport.h"

namespace ovreportctrlrich_test {

using ovliststest::kUnpainted;

// Parent, list and canvas all take this size with the list at 0,0, so a rectangle the list reports
// can be used directly as canvas pixel coordinates.
constexpr int kRichReportWidth = 300;
constexpr int kRichReportHeight = 200;

// A rich list whose hooks a test sets.
class RichList : public OVReportCtrlRich {
 public:
  // The count goes up before the hook runs, so calls are counted even when no hook is set. Hooks
  // set below return at once for a negative column, because this is also called for records that
  // stand for no single cell.
  bool PrepareCellDraw(OVReportCellInfo& cell) override {
    ++prepares;
    if (prepare) prepare(cell);
    return true;
  }
  // The text is built from the row's data and not from its index, so a test can tell which item
  // was asked: data 7 in column 2 gives "cell 7.2".
  bool GetCellText(INT_PTR data, int column, OVString& out) override {
    out = OVString((L"cell " + std::to_wstring(data) + L"." + std::to_wstring(column)).c_str());
    return true;
  }
  // The row index is added to the base, so with hookImage 10 row 1 answers 11. A negative
  // hookImage means the hook has no image to give.
  bool GetItemImage(int index, int& image) override {
    if (hookImage < 0) return false;
    image = hookImage + index;
    return true;
  }
  // Zero or less leaves the height to the base class. A test that changes rowHeight after the rows
  // were laid out calls UpdateLayout so that the new value is asked for.
  int GetRowHeight() override { return rowHeight > 0 ? rowHeight : OVReportCtrlRich::GetRowHeight(); }
  // Without a drawCheck the base class draws the state, which is what the test of the shared image
  // list's pictures relies on.
  bool DrawCheckImage(int state, OVCanvas* canvas, const RECT& rect) override {
    return drawCheck ? drawCheck(state, canvas, rect) : OVReportCtrlRich::DrawCheckImage(state, canvas, rect);
  }

  // Called for every record the list prepares, both when painting and when measuring. It outlives
  // the function that sets it, so whatever it refers to must still exist at the next paint.
  std::function<void(OVReportCellInfo&)> prepare;
  int prepares = 0;
  // Below 0 is off; otherwise the image of row 0, later rows counting up from it.
  int hookImage = -1;
  int rowHeight = 0;
  std::function<bool(int, OVCanvas*, const RECT&)> drawCheck;
};

// A picture strip of frames side by side, frame i filled opaque in colours[i].
OVPicture* MakeStrip(const std::vector<COLORREF>& colours, int side) {
  // The caller owns the strip and ends it with Destroy(1), after the last paint that may draw from
  // it.
  OVPicture* strip = ovui::CreateImage();
  strip->Create(side * static_cast<int>(colours.size()), side, nullptr, 0);
  for (size_t i = 0; i < colours.size(); ++i) {
    // Frame i covers x from i * side up to, but not including, (i + 1) * side: with a side of 16,
    // frame 1 fills 16 to 31.
    strip->FillRect(static_cast<int>(i) * side, 0, static_cast<int>(i + 1) * side, side, colours[i], 255, 255);
  }
  // Until the frame size is set the picture is only one wide image; this is what lets a frame be
  // picked by index.
  strip->SetFrameSize(side, side, nullptr);
  return strip;
}

class RichFixture : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    // The list reads its colours from the settings service when it is made; the scripted
    // skin stands in for the skin service only, so the tools module is loaded here rather
    // than left to whichever test happened to load it before.
    ASSERT_NE(GetSettingsService(true), nullptr);
    // The earlier service is kept so that TearDown can put it back; images_ belongs to this
    // fixture and must not stay registered after the test.
    previousImages_ = ovlists::SetSharedImageListOverride(&images_);
    // The bar is drawn from these two elements, and the scripted skin records each draw by part
    // and state name, which is how the tests find the bar's rectangles.
    Skin().AddElement(L"ProgressBar", L"Back", SIZE{8, 8}, 1);
    Skin().AddElement(L"ProgressBar", L"Front", SIZE{8, 8}, 2);
    parent_.Create(nullptr);
    parent_.rect = RECT{0, 0, kRichReportWidth, kRichReportHeight};
    list_ = new RichList();
    ASSERT_TRUE(list_->Create(OVWndRef(&parent_), RECT{0, 0, kRichReportWidth, kRichReportHeight}, 5));
    // The list becomes a child of parent_; the fixture keeps only a bare pointer and never deletes
    // it itself.
    parent_.AddChild(OVWndRef(list_), true);
    canvas_.Prepare(kRichReportWidth, kRichReportHeight, nullptr, 0, false, nullptr);
  }
  void TearDown() override {
    // Done before the base class tears down, while images_ still exists, so nothing is left
    // pointing at a fixture member that is about to go.
    ovlists::SetSharedImageListOverride(previousImages_);
    ovuitest::ModulesTest::TearDown();
  }
  ovuitest::ScriptedSkin& Skin() { return scripted_.skin; }
  // Rows are appended with texts "R0", "R1" and so on and data 100, 101 and so on. The data
  // differs from both the index and the 0 of a row without data, so a mix-up shows. Numbering
  // starts at 0 again on each call.
  void AddRows(int count) {
    // The block lives until the function returns, so the rows go in as one update and not as one
    // per row.
    OVListUpdateBlock block(list_);
    for (int i = 0; i < count; ++i) {
      OVListItem* row = list_->InsertRow(list_->GetItemCount(), (L"R" + std::to_wstring(i)).c_str(), -1);
      list_->SetItemData(row, 100 + i);
    }
  }
  // Column 0 of the rows in visible order, which makes the order after an insert or delete
  // comparable in one step.
  std::vector<std::wstring> Texts() {
    std::vector<std::wstring> texts;
    for (int i = 0; i < list_->GetItemCount(); ++i) texts.push_back(list_->GetItemTextAt(i, 0).GetText());
    return texts;
  }
  // The canvas is filled with a marker colour and the recorded draws are dropped first, so pixels
  // and draws seen afterwards come from this paint alone.
  bool Paint() {
    canvas_.FillRect(RECT{0, 0, kRichReportWidth, kRichReportHeight}, kUnpainted);
    Skin().draws.clear();
    return list_->OnDraw(&canvas_, RECT{0, 0, kRichReportWidth, kRichReportHeight}, -1, -1);
  }
  // The alpha byte is masked off, leaving 0xRRGGBB, so colours compare equal whatever alpha the
  // drawing left.
  uint32_t Pixel(int x, int y) { return canvas_.GetPicture()->GetPixel(x, y) & 0x00FFFFFF; }
  // A COLORREF has red in its low byte while a picture pixel has blue there. Expected colours go
  // through here before they are compared with Pixel.
  static uint32_t Rgb(COLORREF colour) { return ovuitest::Opaque(colour) & 0x00FFFFFF; }
  // Right and bottom are exclusive, as usual for a RECT, so neighbouring cells share no counted
  // pixel. Only exact matches count; the blended edges of letters do not.
  int CountPixels(const RECT& rect, COLORREF colour) {
    int count = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
      for (int x = rect.left; x < rect.right; ++x) count += Pixel(x, y) == Rgb(colour) ? 1 : 0;
    }
    return count;
  }

  // Three columns of 96 and three rows of 30 whose cells show "<text><row>.<column>",
  // every other cell in a larger bold font of its own, a frame of strip (when given) in
  // the middle column and a bar in the last.
  void FillMixedCells(const wchar_t* text, OVPicture* strip) {
    {
      // The columns get a block of their own that ends before AddRows opens another. Three times
      // 96 is 288, so all columns fit in the 300 px wide list.
      OVListUpdateBlock block(list_);
      for (int column = 0; column < 3; ++column) list_->InsertColumn(column, OVString(L"Column"), 0, 96);
    }
    AddRows(3);
    // The height must be set before the layout runs, since the layout asks GetRowHeight. Three
    // rows of 30 take 90 px of the 200, leaving every row fully visible.
    list_->rowHeight = 30;
    list_->UpdateLayout(true);
    const std::wstring prefix = text;
    // The prefix is captured as a copy because the hook is called long after this function has
    // returned. The strip is captured as a bare pointer, so the calling test has to keep it until
    // its last paint.
    list_->prepare = [prefix, strip](::OVReportCellInfo& cell) {
      if (cell.column < 0) return;
      cell.useTextOverride = true;
      cell.textOverride = (prefix + std::to_wstring(cell.index) + L"." + std::to_wstring(cell.column)).c_str();
      // Odd sums are row 0 column 1, row 1 columns 0 and 2, and row 2 column 1. Neighbouring cells
      // therefore differ in font both across and down, so a font left selected by one cell would
      // show in the next.
      if ((cell.index + cell.column) % 2 == 1) {
        OVFontSpec* spec = cell.GetFontSpec(true);
        spec->ScaleHeight(140);
        spec->ScaleWeight(170);
      }
      // Frame 0 goes to rows 0 and 2 and frame 1 to row 1, centred and fully opaque, out of a
      // strip of 2 frames.
      if (cell.column == 1 && strip != nullptr) cell.Set(strip, cell.index % 2, 255, 1, 2);
      // Gives 30, 60 and 90 percent, so each row's bar has a different filled part.
      if (cell.column == 2) cell.progress = 30 * (cell.index + 1);
    };
  }

  // Paints the whole list, then each clip alone over a canvas that holds the whole
  // paint with the clip filled unpainted: no pixel may differ from the whole paint's.
  void ExpectClippedPaintsMatchTheWhole(const std::vector<RECT>& clips) {
    ASSERT_TRUE(Paint());
    ovuitest::PicturePtr whole = ovuitest::NewPicture();
    // A copy is needed because the clipped paints below write to the same canvas picture that held
    // the whole paint.
    ASSERT_TRUE(whole->CopyFrom(canvas_.GetPicture()));
    OVPicture* picture = canvas_.GetPicture();
    for (const RECT& clip : clips) {
      SCOPED_TRACE(testing::Message() << clip.left << "," << clip.top << " " << clip.right << "," << clip.bottom);
      // An empty clip would repaint nothing and still match, so it would pass without testing
      // anything.
      ASSERT_FALSE(ovui::IsRectEmptyOrInverted(clip));
      // Filled while the picture is still unclipped. If the list then skips part of the clip, the
      // marker colour stays there and counts as a difference.
      canvas_.FillRect(clip, kUnpainted);
      // The picture itself is clipped as well as the list being told the clip, as in a real
      // partial paint. What is tested is that the pixels inside come out as before, however the
      // list limits its own work.
      picture->SetClipRect(&clip, 1);
      ASSERT_TRUE(list_->OnDraw(&canvas_, clip, -1, -1));
      // The clip is lifted again before the next round, whose marker fill would otherwise be cut
      // to this clip.
      picture->SetClipRect(nullptr, 1);
      int differing = 0;
      for (int y = 0; y < kRichReportHeight; ++y) {
        for (int x = 0; x < kRichReportWidth; ++x) {
          // Whole pixels are compared here, alpha included, over the entire canvas and not only
          // inside the clip.
          differing += picture->GetPixel(x, y) != whole->GetPixel(x, y) ? 1 : 0;
        }
      }
      EXPECT_EQ(differing, 0);
    }
  }

  // Declared first, so the scripted skin is in place before the other members are built and is
  // removed only after they are destroyed.
  ovuitest::ScopedScriptedSkin scripted_;
  // Stands in for the shared image list while a test runs and records each draw, so tests can
  // count draws and know each image's colour.
  ovliststest::RecordingImageList images_;
  OVImageListService* previousImages_ = nullptr;
  ovuitest::TestWnd parent_;
  RichList* list_ = nullptr;
  OVCanvas canvas_;
};

// These fixtures bear the names of the classes under test and hide them inside this namespace.
// That is why tests write ::OVReportCtrlRich or ::OVReportCellInfo for the real class; RichList is
// declared before this point and so derives from the real one.
class OVReportCtrlRich : public RichFixture {};
class OVReportCellInfo : public RichFixture {};
class OVReportCellPaint : public RichFixture {};

// ---- The layer ----

TEST_F(OVReportCtrlRich, Defaults_GridLookLassoDeselectByClickNoTiles) {
  EXPECT_STREQ(list_->GetClassName(), "OVReportCtrl");
  EXPECT_TRUE(list_->GetLook().gridLook);
  EXPECT_FALSE(list_->IsTreeLook());
  EXPECT_TRUE(list_->DeselectsByClick());
  EXPECT_FALSE(list_->ExpandsOnSelect());
  EXPECT_TRUE(list_->UsesSiblingNavigation());
  EXPECT_FALSE(list_->IsTileMode());
  EXPECT_TRUE(list_->HasColumns());
  // No tile size is known until SetTileSize is called.
  EXPECT_EQ(list_->GetTileSize().cx, 0);
  EXPECT_FALSE(list_->HasPlainRows());
}

// Indexes outside the list are brought to its ends: -5 inserts in front, while 3, the count
// itself, and 40 both append.
TEST_F(OVReportCtrlRich, InsertRow_PutsTheRowAtTheIndexAsked) {
  struct Case {
    int index;
    std::vector<std::wstring> expected;
  };
  const Case cases[] = {
      {0, {L"new", L"R0", L"R1", L"R2"}},
      {-5, {L"new", L"R0", L"R1", L"R2"}},
      {1, {L"R0", L"new", L"R1", L"R2"}},
      {2, {L"R0", L"R1", L"new", L"R2"}},
      {3, {L"R0", L"R1", L"R2", L"new"}},
      {40, {L"R0", L"R1", L"R2", L"new"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // Every case starts from three fresh rows, since the previous one left four.
    list_->RemoveAllItems();
    AddRows(3);
    OVListItem* row = list_->InsertRow(c.index, L"new", 4);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Texts(), c.expected);
    // A new row has data 0, unlike the rows from AddRows, which carry 100 and up.
    EXPECT_EQ(list_->GetItemData(row), 0);
    EXPECT_EQ(row->GetImageIndex(), 4);
  }
}

TEST_F(OVReportCtrlRich, IndexOperations_ReadWriteAndAnswerNothingOutsideTheList) {
  AddRows(3);
  EXPECT_EQ(list_->GetItemDataAt(1), 101);
  EXPECT_TRUE(list_->SetItemDataAt(1, 7));
  EXPECT_EQ(list_->GetItemDataAt(1), 7);
  EXPECT_TRUE(list_->SetItemTextAt(2, 3, OVString(L"third")));
  EXPECT_EQ(std::wstring(list_->GetItemTextAt(2, 3).GetText()), L"third");
  EXPECT_EQ(list_->SetCheckStateAt(0, 1), 1);
  EXPECT_EQ(list_->GetCheckStateAt(0), kOVChecked);
  // The second argument gives the state and the third the bits it applies to: 2 under mask 2
  // selects, 0 under mask 2 deselects.
  EXPECT_TRUE(list_->SelectAt(2, 2, 2));
  EXPECT_TRUE(list_->IsItemSelectedAt(2, 2));
  // The row is selected at this point, yet asking with mask 0 asks for no state and gets false.
  EXPECT_FALSE(list_->IsItemSelectedAt(2, 0));
  EXPECT_TRUE(list_->SelectAt(2, 0, 2));
  EXPECT_FALSE(list_->IsItemSelectedAt(2, 2));
  // For this call -1 stands for all rows, so the count goes to 3 here and back to 0 with state 0,
  // even though the mask is 0. In the index operations checked further down -1 is just an index
  // without an item.
  EXPECT_TRUE(list_->SelectAt(-1, 2, 0));
  EXPECT_EQ(list_->GetSelectedCount(false), 3);
  EXPECT_TRUE(list_->SelectAt(-1, 0, 0));
  EXPECT_EQ(list_->GetSelectedCount(false), 0);
  EXPECT_TRUE(list_->EnsureIndexVisible(2));

  // Indexes without an item.
  for (int index : {-1, 3, 99}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(list_->GetItemDataAt(index), 0);
    EXPECT_FALSE(list_->SetItemTextAt(index, 0, OVString(L"x")));
    // No image is -1 and not 0, as 0 is a valid image index.
    EXPECT_EQ(list_->GetItemImageAt(index), -1);
    EXPECT_EQ(list_->GetCheckStateAt(index), 0);
    EXPECT_FALSE(list_->IsItemSelectedAt(index, 2));
    EXPECT_FALSE(list_->DeleteItemAt(index));
    EXPECT_FALSE(list_->EnsureIndexVisible(index));
    RECT rect{1, 1, 2, 2};
    EXPECT_FALSE(list_->GetItemRectAt(index, rect, false));
  }
  // The rows behind the deleted one move up, so R1 is now at index 0.
  EXPECT_TRUE(list_->DeleteItemAt(0));
  EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"R1", L"R2"}));
}

// The hook is asked only for a row without an image of its own: row 0 keeps its 5 once the hook is
// on, while row 1 goes from -1 to 10 + 1 = 11.
TEST_F(OVReportCtrlRich, GetItemImageAt_OwnImageThenTheHookThenNone) {
  AddRows(3);
  list_->SetItemImage(list_->GetItemAt(0), 5);
  EXPECT_EQ(list_->GetItemImageAt(0), 5);
  EXPECT_EQ(list_->GetItemImageAt(1), -1);
  list_->hookImage = 10;
  EXPECT_EQ(list_->GetItemImageAt(1), 11);
  EXPECT_EQ(list_->GetItemImageAt(0), 5);
}

TEST_F(OVReportCtrlRich, SetItemCount_GrowsWithHookTextsShrinksFromTheEndAndClears) {
  EXPECT_TRUE(list_->SetItemCount(5));
  ASSERT_EQ(list_->GetItemCount(), 5);
  for (int i = 0; i < 5; ++i) {
    // The hook builds its texts from the data, so each row needs a number of its own for the next
    // check to show that the right item was asked.
    list_->SetItemData(list_->GetItemAt(i), i);
  }
  EXPECT_EQ(std::wstring(list_->GetItemTextAt(3, 2).GetText()), L"cell 3.2");
  EXPECT_TRUE(list_->SetItemCount(2));
  // Rows 2 to 4 are gone; row 1 still carrying data 1 shows that the front rows were kept and not
  // made again.
  ASSERT_EQ(list_->GetItemCount(), 2);
  EXPECT_EQ(list_->GetItemDataAt(1), 1);
  // Asking for the count already there changes nothing.
  EXPECT_TRUE(list_->SetItemCount(2));
  EXPECT_EQ(list_->GetItemCount(), 2);
  // A negative count empties the list, as 0 would, and still reports success.
  EXPECT_TRUE(list_->SetItemCount(-1));
  EXPECT_EQ(list_->GetItemCount(), 0);

  // Nested items: the list starts again flat.
  OVListItem* parent = list_->InsertRow(0, L"P", -1);
  // C becomes a child of P, so the list is no longer flat when SetItemCount is called.
  list_->InsertItem(parent, OVString(L"C"), -1, 0, kOVInsertLast);
  EXPECT_TRUE(list_->SetItemCount(3));
  EXPECT_EQ(list_->GetItemCount(), 3);
  // All three items hang directly under the root, so neither P's nesting nor C's place below it
  // survived.
  EXPECT_EQ(list_->GetRoot()->GetChildCount(), 3);
}

TEST_F(OVReportCtrlRich, ItemText_OnlyAnItemWithoutTextsAsksTheCellTextHook) {
  AddRows(1);
  // Row 0 comes from AddRows and has a text; row 1 is added by SetItemCount and has none, which
  // gives both kinds in one list.
  ASSERT_TRUE(list_->SetItemCount(2));
  list_->SetItemData(list_->GetItemAt(1), 7);
  struct Case {
    int index;
    int column;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {0, 0, L"R0"},        // its own text
      {0, 2, L""},          // an item with texts answers from them alone
      {1, 0, L"cell 7.0"},  // an item without texts asks the hook
      {1, 2, L"cell 7.2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << "." << c.column);
    EXPECT_EQ(std::wstring(list_->GetItemTextAt(c.index, c.column).GetText()), c.expected);
  }
}

TEST_F(OVReportCtrlRich, SetCheckList_BuildsTheCheckStripOnceAndRemovesIt) {
  list_->SetCheckList(true);
  OVPicture* strip = list_->GetImageList(::OVReportCtrlRich::kCheckImages);
  ASSERT_NE(strip, nullptr);
  // Three states of 16 px side by side make 48.
  EXPECT_EQ(strip->GetWidth(), 48);
  EXPECT_EQ(strip->GetHeight(), 16);
  EXPECT_EQ(strip->GetFrameSize().cx, 16);
  const size_t draws = images_.draws.size();
  EXPECT_EQ(draws, 6u);  // each state over black and over white
  list_->SetCheckList(true);
  // The second call returns the same strip and causes no further draws, so the strip is neither
  // rebuilt nor swapped under anyone holding the pointer.
  EXPECT_EQ(list_->GetImageList(::OVReportCtrlRich::kCheckImages), strip);
  EXPECT_EQ(images_.draws.size(), draws);
  // The three states, from the shared image list's images.
  for (int state = 0; state < 3; ++state) {
    SCOPED_TRACE(state);
    // The sample lies in the middle of each frame, 8 px in, away from the borders between states.
    EXPECT_EQ(strip->GetPixel(state * 16 + 8, 8) & 0x00FFFFFF, ovliststest::RecordingImageList::ColourOf(state));
  }
  list_->SetCheckList(false);
  EXPECT_EQ(list_->GetImageList(::OVReportCtrlRich::kCheckImages), nullptr);
}

// Check images drawn with plain GDI (which leaves alpha 0 where it paints): black stays
// opaque black, what nothing painted stays clear, and what the picture blends keeps its alpha.
TEST_F(OVReportCtrlRich, SetCheckList_TakesTheAlphaOfGdiAndBlendedPixelsFromWhatWasDrawn) {
  // Within a 16 px frame the white box covers x 2 to 13 and y 2 to 9, the black mark x 6 to 9 and
  // y 5 to 6, and the blue band y 12 to 13. The sample points below are chosen from these areas,
  // so they must move if the drawing does.
  list_->drawCheck = [](int, OVCanvas* canvas, const RECT& rect) {
    HDC dc = canvas->GetDC();
    const RECT box{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 6};
    ::FillRect(dc, &box, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    // Black is the hard case: over a black background it looks just like a pixel nobody touched.
    // Only the second drawing over white tells the two apart.
    const RECT mark{box.left + 4, box.top + 3, box.left + 8, box.top + 5};
    ::FillRect(dc, &mark, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    // Drawn through the picture and not through GDI, at half opacity, so one frame holds both
    // kinds of pixel.
    canvas->GetPicture()->FillRect(rect.left + 2, rect.bottom - 4, rect.right - 2, rect.bottom - 2, RGB(0, 0, 255),
                                   255, 128);
    return true;
  };
  list_->SetCheckList(true);
  OVPicture* strip = list_->GetImageList(::OVReportCtrlRich::kCheckImages);
  ASSERT_NE(strip, nullptr);
  struct Case {
    const char* what;
    int x;
    int y;
    // Colour is stored already multiplied by alpha: blue 255 at alpha 128 becomes 0x80 in both the
    // alpha and the blue byte.
    uint32_t pixel;  // premultiplied 0xAARRGGBB
  } cases[] = {
      {"nothing painted", 0, 0, 0x00000000u},
      {"white GDI box", 3, 3, 0xFFFFFFFFu},
      {"black GDI mark", 7, 6, 0xFF000000u},
      {"blue blended at half", 8, 13, 0x80000080u},
  };
  for (int state = 0; state < 3; ++state) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " in state " + std::to_string(state));
      const uint32_t pixel = strip->GetPixel(state * 16 + c.x, c.y);
      // Each byte is compared on its own with a tolerance of 2, because working back from blended
      // values to alpha involves rounding.
      for (int shift = 0; shift < 32; shift += 8) {
        const int got = static_cast<int>((pixel >> shift) & 0xFF);
        const int expected = static_cast<int>((c.pixel >> shift) & 0xFF);
        EXPECT_NEAR(got, expected, 2) << "0x" << std::hex << pixel;
      }
    }
  }
}

TEST_F(OVReportCtrlRich, SetImageList_KeepsACopyAndReplacesIt) {
  OVPicture* mine = MakeStrip({RGB(255, 0, 0), RGB(0, 255, 0)}, 16);
  EXPECT_TRUE(list_->SetImageList(mine, ::OVReportCtrlRich::kItemImages));
  OVPicture* kept = list_->GetImageList(::OVReportCtrlRich::kItemImages);
  ASSERT_NE(kept, nullptr);
  EXPECT_NE(kept, mine);
  EXPECT_EQ(kept->GetWidth(), 32);
  EXPECT_EQ(kept->GetFrameSize().cx, 16);
  // The original is destroyed before the copy is read; a list that had only kept the pointer would
  // now read a dead picture.
  mine->Destroy(1);
  // x 20 lies in the second frame, which covers 16 to 31, so green shows that more than the first
  // frame was copied.
  EXPECT_EQ(kept->GetPixel(20, 5) & 0x00FFFFFF, 0x00FF00u);
  // A null picture removes the strip and counts as success.
  EXPECT_TRUE(list_->SetImageList(nullptr, ::OVReportCtrlRich::kItemImages));
  EXPECT_EQ(list_->GetImageList(::OVReportCtrlRich::kItemImages), nullptr);
  // The shared image list of the test has no list handle: nothing is stored.
  EXPECT_FALSE(list_->LoadDefaultImageList());
  EXPECT_EQ(list_->GetImageList(::OVReportCtrlRich::kItemImages), nullptr);
}

TEST_F(OVReportCtrlRich, StyleBits_DropListStyleShowsColumnsOneSelectionNoLasso) {
  // Report view, single selection, no column header, child window with a border.
  const DWORD dropList = 0x1 | 0x4 | 0x4000 | WS_CHILD | WS_BORDER;
  // The second argument removes bits and the third adds them. Removing everything but dropList and
  // then adding dropList leaves exactly that set, whatever was there before.
  list_->ModifyStyleBits(0, ~dropList, dropList);
  EXPECT_FALSE(list_->IsTileMode());
  EXPECT_TRUE(list_->HasColumns());
  EXPECT_TRUE(list_->IsSingleSelect());
  // With only one selectable row there is nothing to drag a selection rectangle for, so none may
  // start.
  EXPECT_FALSE(list_->CanStartLasso(5, 5));

  // View 0: tiles, without columns; extended bit 2 makes a check list.
  list_->SetTileSize(60, 40);
  list_->SetTileGaps(4, 2);
  // All bits are removed and none added, which also clears the single selection and border bits
  // from the first half of the test.
  list_->ModifyStyleBits(0, 0xFFFFFFFFu, 0);
  EXPECT_EQ(list_->GetStyleBits(0), 0u);
  list_->SetExtendedStyle(0x4);
  EXPECT_TRUE(list_->IsTileMode());
  EXPECT_FALSE(list_->HasColumns());
  EXPECT_FALSE(list_->IsSingleSelect());
  EXPECT_TRUE(list_->IsCheckList());
  EXPECT_NE(list_->GetImageList(::OVReportCtrlRich::kCheckImages), nullptr);
  EXPECT_EQ(list_->GetTileSize().cx, 60);
  EXPECT_EQ(list_->GetTileGaps().cx, 4);
  AddRows(12);
  list_->UpdateLayout(true);
  // Rows are tiles: as tall as a tile plus its gap, several to a line.
  EXPECT_EQ(list_->GetItemAt(0)->GetRowHeight(), 42);
  int columns = 0;
  int rows = 0;
  list_->GetGridDimensions(&columns, &rows, nullptr, nullptr);
  // A tile with its gap takes 64 px across, so 300 px has room for four. The check asks only for
  // more than one and does not depend on the exact number.
  EXPECT_GT(columns, 1);
}

// ---- The cell record ----

TEST_F(OVReportCellInfo, ResetAndSet_DefaultsTextAndImage) {
  AddRows(2);
  ::OVReportCellInfo cell(list_);
  // These fields are set to other values first, so the checks after Reset show that it really
  // writes them and does not merely leave the constructor's defaults.
  cell.textFlags = 5;
  cell.progress = 40;
  cell.useTextOverride = true;
  cell.Reset(1, 0);
  EXPECT_EQ(cell.control, list_);
  EXPECT_EQ(cell.index, 1);
  EXPECT_EQ(cell.textFlags, 0x104);
  // No bar is -1, since 0 is a real progress that draws an empty bar.
  EXPECT_EQ(cell.progress, -1);
  EXPECT_EQ(cell.opacity, 255);
  OVString text;
  cell.GetText(text);
  EXPECT_EQ(std::wstring(text.GetText()), L"R1");
  // An override in force is the text, also when empty.
  cell.useTextOverride = true;
  cell.GetText(text);
  EXPECT_TRUE(text.IsEmpty());
  // An opacity of 300 is cut to 255, the highest value; the other arguments are stored as given.
  cell.Set(nullptr, 3, 300, 1, 2);
  EXPECT_EQ(cell.imageIndex, 3);
  EXPECT_EQ(cell.opacity, 255);
  EXPECT_EQ(cell.imagePlacement, 1);
  EXPECT_EQ(cell.frameCount, 2);
}

TEST_F(OVReportCellInfo, GetImageSize_ExplicitStripDefaultOrNone) {
  OVPicture* strip = MakeStrip({RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9)}, 20);
  struct Case {
    OVPicture* strip;
    int frames, index, width, height;
    bool gap;
    int expectedWidth, expectedHeight;
  };
  // An index of -1 gives no size, even with the gap asked for. Without a strip the default is 16
  // by 16, and the gap adds 4 to the width only. The 60 px strip gives 20 per frame with 3 frames
  // and all 60 with 0. An explicit size counts only when both sides are set: 30 by 0 falls back to
  // 20 by 20, while 30 by 10 with the gap gives 34 by 10.
  const Case cases[] = {
      {nullptr, 1, -1, 0, 0, false, 0, 0},   {nullptr, 1, 0, 0, 0, false, 16, 16}, {nullptr, 1, 0, 0, 0, true, 20, 16},
      {strip, 3, 0, 0, 0, false, 20, 20},   {strip, 0, 0, 0, 0, false, 60, 20},   {strip, 3, 0, 30, 0, false, 20, 20},
      {strip, 3, 0, 30, 10, true, 34, 10}, {nullptr, 1, -1, 0, 0, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames, explicit " << c.width << "x" << c.height);
    ::OVReportCellInfo cell(list_);
    cell.imageStrip = c.strip;
    cell.frameCount = c.frames;
    cell.imageIndex = c.index;
    cell.imageWidth = c.width;
    cell.imageHeight = c.height;
    const SIZE size = cell.GetImageSize(c.gap);
    EXPECT_EQ(size.cx, c.expectedWidth);
    EXPECT_EQ(size.cy, c.expectedHeight);
  }
  strip->Destroy(1);
}

TEST_F(OVReportCellInfo, GetLayout_StateBoxImagePlacementsAndTextBox) {
  OVPicture* strip = MakeStrip({RGB(1, 2, 3)}, 16);
  ::OVReportCellInfo cell(list_);
  // The list has no rows here: the boxes follow from the record and the list's settings, not from
  // an item. Column 1 is used first because a check box appears only in column 0.
  cell.Reset(0, 1);
  // 101 px wide, an odd width, so the rounding of the centred image is tested too. The text box
  // lies 5 px inside the left edge and 3 px inside the right.
  cell.cellRect = RECT{100, 10, 201, 40};
  cell.Set(strip, 0, 255, 1, 1);
  RECT state;
  RECT image;
  RECT text;
  // Centred: (101 - 16 + 1) / 2 = 43 from the left edge; the text keeps the cell.
  cell.GetLayout(0, 0, state, image, text);
  EXPECT_TRUE(IsRectEmpty(&state));
  EXPECT_EQ(image.left, 143);
  EXPECT_EQ(image.right, 159);
  EXPECT_EQ(text.left, 105);
  EXPECT_EQ(text.right, 198);
  // Left: 2 px in, the text after it and a gap.
  cell.imagePlacement = 0;
  cell.GetLayout(0, 0, state, image, text);
  EXPECT_EQ(image.left, 102);
  // The image takes 16 px plus a gap of 4, and the usual 5 px inset comes on top: 125.
  EXPECT_EQ(text.left, 100 + 20 + 5);
  // Right: ends 2 px inside; the text stops before it.
  cell.imagePlacement = 2;
  cell.GetLayout(0, 0, state, image, text);
  EXPECT_EQ(image.right, 199);
  // On this side the image and its gap take 20 px and the inset is 3: 178.
  EXPECT_EQ(text.right, 201 - 20 - 3);
  // Another placement: no image box.
  cell.imagePlacement = 7;
  cell.GetLayout(0, 0, state, image, text);
  EXPECT_TRUE(IsRectEmpty(&image));
  // Shifted by dx and dy.
  cell.imagePlacement = 1;
  // The shift moves every box without touching cellRect: 143 - 100 = 43 for the image and 10 + 5 =
  // 15 for the top of the text.
  cell.GetLayout(-100, 5, state, image, text);
  EXPECT_EQ(image.left, 43);
  EXPECT_EQ(text.top, 15);
  // No text: no text box; text only: no boxes at all.
  cell.noText = true;
  cell.GetLayout(0, 0, state, image, text);
  EXPECT_TRUE(IsRectEmpty(&text));
  cell.noText = false;
  // The image is still set in the record; textOnly merely leaves its box out.
  cell.textOnly = true;
  cell.GetLayout(0, 0, state, image, text);
  EXPECT_TRUE(IsRectEmpty(&image));
  EXPECT_EQ(text.left, 105);
  // Column 0 of a check list: a check box 2 px in, centred; the text after it.
  cell.textOnly = false;
  cell.imageIndex = -1;
  cell.column = 0;
  list_->SetCheckList(true);
  cell.GetLayout(0, 0, state, image, text);
  EXPECT_EQ(state.left, 102);
  EXPECT_EQ(state.right, 118);
  // The cell is 30 px high and the box 16, so 7 px stay free above it: 10 + 7 = 17.
  EXPECT_EQ(state.top, 17);
  EXPECT_EQ(text.left, 100 + 16 + 3 + 5);
  // A narrow cell leaves no room for text.
  cell.cellRect = RECT{100, 10, 120, 40};
  cell.GetLayout(0, 0, state, image, text);
  EXPECT_TRUE(IsRectEmpty(&text));
  strip->Destroy(1);
}

TEST_F(OVReportCellInfo, GetValueAtMouse_TableOfPlaces) {
  struct Case {
    bool hot;
    int mouseX, step, min, max, margin;
    int expected;
  };
  // The cell is 200 px wide from x = 10.
  const Case cases[] = {
      {true, 60, 0, 0, 100, 0, 25},  {true, 5, 0, 0, 100, 0, -1},   {false, 60, 0, 0, 100, 0, -2},
      {true, 60, 10, 0, 100, 0, 5},  {true, 60, 10, 0, 3, 0, -1},   {true, 15, 0, 0, 100, 10, -1},
      {true, 110, 0, 0, 100, 10, 50}, {true, 209, 0, 0, 100, 0, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.mouseX << " step " << c.step << " margin " << c.margin);
    ::OVReportCellInfo cell(list_);
    cell.cellRect = RECT{10, 0, 210, 20};
    cell.hot = c.hot;
    cell.mouse = POINT{c.mouseX, 10};
    // The last two arguments are the answers for a place without a value: -1 when the mouse is
    // outside the range, -2 when the cell is not hot.
    EXPECT_EQ(cell.GetValueAtMouse(c.step, c.min, c.max, c.margin, -1, -2), c.expected);
    // The offset is plain distance from the cell's left edge, even when the cell is not hot. It
    // goes negative outside: x 5 gives -5.
    EXPECT_EQ(cell.GetMouseOffset().x, c.mouseX - 10);
  }
}

TEST_F(OVReportCellInfo, MouseOverImagesAndText_OnlyWhenHot) {
  OVPicture* strip = MakeStrip({RGB(1, 2, 3)}, 16);
  AddRows(1);
  ::OVReportCellInfo cell(list_);
  cell.Reset(0, 1);
  cell.cellRect = RECT{0, 0, 200, 30};
  cell.Set(strip, 0, 255, 0, 1);
  cell.useTextOverride = true;
  cell.textOverride = L"Hello";
  // The image box runs from x 2 to 18, so 8 is inside it.
  cell.mouse = POINT{8, 15};
  // The place is right but the cell is not hot yet, so the answer is still no.
  EXPECT_FALSE(cell.IsMouseOverImages(true, true));
  cell.hot = true;
  EXPECT_TRUE(cell.IsMouseOverImages(true, false));
  EXPECT_FALSE(cell.IsMouseOverImages(false, true));
  EXPECT_FALSE(cell.IsMouseOverText());
  // Behind the image the text starts at 20 + 5 = 25; two more pixels put the mouse on its first
  // letter.
  cell.mouse = POINT{25 + 2, 15};
  EXPECT_TRUE(cell.IsMouseOverText());
  EXPECT_TRUE(cell.useFontSpec);
  // Still inside the text box but far behind the end of "Hello": what counts is the extent of the
  // text and not the box it could fill.
  cell.mouse = POINT{190, 15};
  EXPECT_FALSE(cell.IsMouseOverText());
  strip->Destroy(1);
}

TEST_F(OVReportCellInfo, MeasureCell_TextImageAndNothing) {
  AddRows(1);
  OVFont* font = ovui::GetTextMeasurer()->GetDefaultFont();
  // Measured with the same font that is handed to MeasureCell below; with another font the
  // expected widths would not fit.
  const int textWidth = ovui::GetTextMeasurer()->MeasureText(nullptr, L"Measured", font, 0, kOVNoWidthLimit).cx;
  ASSERT_GT(textWidth, 0);
  struct Case {
    const wchar_t* text;
    int imageIndex;
    bool noText;
    int expected;
  };
  // Text adds its width, an image adds 16 plus a gap of 4, and any content brings 10 px of insets.
  // With nothing to show, or with the text switched off and no image, the answer is -1 and not a
  // width of 10.
  const Case cases[] = {
      {L"Measured", -1, false, textWidth + 10},
      {L"Measured", 0, false, textWidth + 10 + 16 + 4},
      {L"", 0, false, 10 + 16 + 4},
      {L"Measured", 0, true, 10 + 16 + 4},
      {L"", -1, false, -1},
      {L"Measured", -1, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "text \"" << std::wstring(c.text).size() << "\" image " << c.imageIndex);
    // Starts false in every case, so the check after the call also proves that the hook was called
    // at all.
    bool measuring = false;
    list_->prepare = [&](::OVReportCellInfo& cell) {
      measuring = cell.measuring;
      cell.useTextOverride = true;
      cell.textOverride = c.text;
      cell.imageIndex = c.imageIndex;
      cell.noText = c.noText;
    };
    EXPECT_EQ(list_->MeasureCell(1, list_->GetItemAt(0), font), c.expected);
    EXPECT_TRUE(measuring);
  }
}

TEST_F(OVReportCellInfo, IsItemTextTruncated_PerCellAndNeverForTiles) {
  AddRows(1);
  list_->rowHeight = 24;
  OVListItem* item = list_->GetItemAt(0);
  struct Case {
    std::wstring text;
    bool tiles;
    bool cut;
  };
  // The same 200 letters count as cut in a report row and not in a tile, so the last two cases
  // differ only in the view.
  const Case cases[] = {{L"short", false, false}, {std::wstring(200, L'W'), false, true}, {std::wstring(200, L'W'), true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text.size() << (c.tiles ? " tiles" : ""));
    const DWORD view = c.tiles ? 0 : 1;
    list_->ModifyStyleBits(0, ~view, view);
    // The view and the row height affect the cell rectangles, so the layout must be renewed before
    // asking about truncation.
    list_->UpdateLayout(true);
    list_->prepare = [&](::OVReportCellInfo& cell) {
      cell.useTextOverride = true;
      cell.textOverride = c.text.c_str();
    };
    RECT screen{0, 0, 0, 0};
    EXPECT_EQ(list_->IsItemTextTruncated(item, 0, &screen), c.cut);
    if (c.cut) {
      RECT box;
      const RECT extent = list_->GetCellTextRect(item, 0, box, nullptr);
      const RECT shown = list_->GetItemScreenRect(item);
      const RECT window = list_->GetItemRect(item, true);
      // The left edge is that of the text in the window, moved by the distance between the row's
      // window and screen positions.
      EXPECT_EQ(screen.left, extent.left + shown.left - window.left);
      // The width comes from the box and not from the returned extent, so the two rectangles from
      // GetCellTextRect are not interchangeable here.
      EXPECT_EQ(screen.right - screen.left, box.right - box.left);
    }
  }
}

TEST_F(OVReportCellInfo, TruncatedTextTip_TheCellUnderTheCursorShowsItsOwnText) {
  list_->InsertColumn(0, OVString(L"A"), 0, 100);
  list_->InsertColumn(1, OVString(L"B"), 0, 100);
  AddRows(1);
  OVListItem* item = list_->GetItemAt(0);
  const std::wstring wide(200, L'W');
  // Only column 1 gets a text too wide for its 100 px, so the tip must depend on the column and
  // not just on the row.
  list_->SetItemText(item, 1, OVString(wide.c_str()));
  list_->UpdateLayout(true);
  OVTruncatedTextTip* tip = list_->GetTruncatedTextTip();
  ASSERT_NE(tip, nullptr);
  struct Case {
    int column;
    std::wstring text;
    bool shown;
  };
  const Case cases[] = {{0, L"R0", false}, {1, wide, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    const RECT cell = list_->GetItemCellRect(item, c.column);
    ASSERT_FALSE(::IsRectEmpty(&cell));
    OVPoint point((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    // GetTipKey is given a screen position, while the cell rectangle is in the list's own
    // coordinates.
    list_->ClientToScreen(point);
    const OVTipKey key = tip->GetTipKey(nullptr, point);
    EXPECT_EQ(tip->ItemOf(key), item);
    // The key carries both row and column, which keeps two cells of one row apart.
    EXPECT_EQ(OVItemTipSource::ColumnOf(key), c.column);
    OVString text;
    OVOwnedRef<OVPicture> image;
    // For a text that fits, GetTip answers false although the key is valid and names the cell.
    EXPECT_EQ(tip->GetTip(key, text, image, nullptr), c.shown);
    if (c.shown) {
      EXPECT_EQ(std::wstring(text.GetText()), c.text);
    }
  }
}

// ---- Search hits ----

TEST(OVReportCellMarkup, FormatMarkupColour_RgbInUpperCaseHexWithoutLeadingZeros) {
  struct Case {
    COLORREF colour;
    const wchar_t* expected;
  };
  // The number is written as red, green, blue, the reverse of a COLORREF's byte order, so pure
  // blue is FF and not FF0000. Leading zeros are dropped: green 1 is 0x000100 and gives 100, while
  // black keeps a single 0.
  const Case cases[] = {
      {RGB(0, 0, 255), L"FF"},         {RGB(255, 0, 0), L"FF0000"}, {RGB(0, 0, 0), L"0"},
      {RGB(0x12, 0xAB, 0x0C), L"12AB0C"}, {RGB(0, 1, 0), L"100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(std::wstring(ovlists::FormatMarkupColour(c.colour).GetText()), c.expected);
  }
}

TEST(OVReportCellMarkup, MarkSearchHits_EarliestHitWinsWithoutCaseAndNothingForAnEmptyTerm) {
  // The first colour passed becomes the text colour and the second the background: blue gives #FF,
  // red gives #FF0000.
  const std::wstring open = L"<font color=\"#FF\" bgcolor=\"#FF0000\">";
  const std::wstring close = L"</font>";
  struct Case {
    const wchar_t* text;
    std::vector<const wchar_t*> terms;
    std::wstring expected;
    int hits;
  };
  // In "cab" the hit "ab" starts at 1 and "b" at 2, so "ab" wins in either order of terms. At the
  // same start the term listed first wins, as with "a" before "ab". After a hit the search goes on
  // behind it, and the marked text keeps its own case. One empty term turns off marking
  // altogether, even for "a", which does occur.
  const std::vector<Case> cases = {
      {L"cab", {L"ab", L"b"}, L"c" + open + L"ab" + close, 1},
      {L"cab", {L"b", L"ab"}, L"c" + open + L"ab" + close, 1},
      {L"Abba ab", {L"ab"}, open + L"Ab" + close + L"ba " + open + L"ab" + close, 2},
      {L"abc", {L"a", L"ab"}, open + L"a" + close + L"bc", 1},
      {L"abc", {L"x"}, L"abc", 0},
      {L"abc", {L"a", L""}, L"abc", 0},
      {L"abc", {}, L"abc", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + wcslen(c.text)) << " with " << c.terms.size());
    OVStringArray terms;
    for (const wchar_t* term : c.terms) terms.Add(OVString(term));
    OVString text(c.text);
    // The text is rewritten in place and the number of hits returned; with 0 hits it must come
    // back unchanged.
    EXPECT_EQ(ovlists::MarkSearchHits(text, terms, RGB(0, 0, 255), RGB(255, 0, 0)), c.hits);
    EXPECT_EQ(std::wstring(text.GetText()), c.expected);
  }
}

TEST_F(OVReportCellPaint, DrawMarkedUpText_HitsOnTheirBackground) {
  OVString text(L"find the needle here");
  OVStringArray terms;
  terms.Add(OVString(L"NEEDLE"));
  // The term is in capitals and the text is not, so this relies on the search ignoring case.
  ASSERT_EQ(ovlists::MarkSearchHits(text, terms, RGB(255, 255, 255), RGB(0, 0, 200)), 1);
  canvas_.FillRect(RECT{0, 0, kRichReportWidth, kRichReportHeight}, RGB(250, 250, 250));
  RECT box{10, 10, 290, 40};
  // The box is passed by address and narrowed to the drawn text; the checks below therefore start
  // from the literal 10 and use the box's edges as they are after the call.
  ASSERT_TRUE(ovlists::DrawMarkedUpText(canvas_.GetPicture(), text, &box, RGB(0, 0, 0), nullptr, kOVTextVCenter));
  // The trailing space belongs to the run before the hit; leaving it out would place the expected
  // run too far left.
  const int before = ovui::GetTextMeasurer()->MeasureText(nullptr, L"find the ", nullptr, kOVTextSingleLine,
                                                          kOVNoWidthLimit).cx;
  const int hit = ovui::GetTextMeasurer()->MeasureText(nullptr, L"needle", nullptr, kOVTextSingleLine,
                                                       kOVNoWidthLimit).cx;
  // The hit's background covers its run, and only it; the tags are not drawn as text.
  const RECT hitRun{10 + before, box.top, 10 + before + hit, box.bottom};
  // White letters cover part of the background and their edges are blended, so a third of the area
  // in the exact colour is enough.
  EXPECT_GT(CountPixels(hitRun, RGB(0, 0, 200)), hit * (box.bottom - box.top) / 3);
  EXPECT_EQ(CountPixels(RECT{10, box.top, 10 + before, box.bottom}, RGB(0, 0, 200)), 0);
  const int whole = ovui::GetTextMeasurer()->MeasureText(nullptr, L"find the needle here", nullptr, kOVTextSingleLine,
                                                         kOVNoWidthLimit).cx;
  // Measured without the tags, so any tag drawn as text would make the box wider than this.
  EXPECT_EQ(box.right - box.left, whole);
}

// ---- Rendered rows ----

TEST_F(OVReportCellPaint, ProgressBar_FillsItsShareRightOfTheText) {
  struct Case {
    int rowHeight;
    int progress;
    const wchar_t* text;
    int cellRight;  // the cell's width is cut to this when above 0
    int backs;      // "Back" drawn
    int frontPercent;  // width of "Front" in percent of the bar, -1 none
    int barHeight;
  };
  // Progress 0 draws the back alone, -1 draws no bar, and 250 is capped at 100. The bar is 16 high
  // in a row of 20 and 24 in rows of both 40 and 48, so it stops growing there.
  const Case cases[] = {
      {20, 0, L"Busy", 0, 1, -1, 16},   {20, 42, L"Busy", 0, 1, 42, 16}, {20, 100, L"Busy", 0, 1, 100, 16},
      {20, 250, L"Busy", 0, 1, 100, 16}, {20, -1, L"Busy", 0, 0, -1, 0},  {40, 50, L"Busy", 0, 1, 50, 24},
      {48, 50, L"", 0, 1, 50, 24},
  };
  AddRows(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "height " << c.rowHeight << " progress " << c.progress);
    list_->rowHeight = c.rowHeight;
    // The layout is renewed because the row height changes from case to case.
    list_->UpdateLayout(true);
    list_->prepare = [&](::OVReportCellInfo& cell) {
      if (cell.column < 0) return;
      cell.useTextOverride = true;
      cell.textOverride = c.text;
      cell.progress = c.progress;
    };
    ASSERT_TRUE(Paint());
    const RECT cell = list_->GetItemCellRect(list_->GetItemAt(0), 0);
    ASSERT_EQ(cell.bottom - cell.top, c.rowHeight);
    const auto backs = Skin().DrawsOf(L"ProgressBar", L"Back");
    const auto fronts = Skin().DrawsOf(L"ProgressBar", L"Front");
    ASSERT_EQ(static_cast<int>(backs.size()), c.backs);
    if (c.backs == 0) {
      EXPECT_TRUE(fronts.empty());
      // Without a bar there is no rectangle to check, and backs[0] below would not exist.
      continue;
    }
    const RECT bar = backs[0].rect;
    EXPECT_EQ(bar.right, cell.right - 5);
    EXPECT_EQ(bar.bottom - bar.top, c.barHeight);
    // The space above the bar equals the space below it, so it sits in the middle of the row.
    EXPECT_EQ((bar.top - cell.top) - (cell.bottom - bar.bottom), 0);
    const int textWidth = ovui::GetTextMeasurer()->MeasureText(nullptr, c.text, list_->GetItemFont(),
                                                               kOVTextSingleLine, kOVNoWidthLimit).cx;
    // With text the bar begins 5 px after the text's end; without text it begins at the 5 px inset
    // itself, with no second gap.
    EXPECT_EQ(bar.left, cell.left + 5 + (textWidth > 0 ? textWidth + 5 : 0));
    if (c.frontPercent < 0) {
      EXPECT_TRUE(fronts.empty());
    } else {
      ASSERT_EQ(fronts.size(), 1u);
      EXPECT_EQ(fronts[0].rect.left, bar.left);
      // The filled part is rounded down to whole pixels: 42 percent of a 205 px bar is 86.
      EXPECT_EQ(fronts[0].rect.right, bar.left + (bar.right - bar.left) * c.frontPercent / 100);
      // The pixels show the bar over the row.
      const int middle = (bar.top + bar.bottom) / 2;
      EXPECT_EQ(Pixel(bar.left + 1, middle), Rgb(ovuitest::ScriptedSkin::ImageColour(0)));
      // The same colour is expected at both ends whatever the progress, so the pixels tell bar
      // from row; front and back are told apart by the recorded draws above.
      EXPECT_EQ(Pixel(bar.right - 1, middle), Rgb(ovuitest::ScriptedSkin::ImageColour(0)));
      EXPECT_NE(Pixel(bar.right + 1, middle), Rgb(ovuitest::ScriptedSkin::ImageColour(0)));
    }
  }
}

TEST_F(OVReportCellPaint, ProgressBar_NoneWithoutRoomRightOfTheText) {
  AddRows(1);
  list_->rowHeight = 24;
  const RECT cell = list_->GetItemCellRect(list_->GetItemAt(0), 0);
  const int cellWidth = cell.right - cell.left;
  // A text that leaves exactly 10 px, then 11 px, between its end + 5 and the cell's end - 5.
  for (int room : {10, 11}) {
    SCOPED_TRACE(room);
    std::wstring text;
    int textWidth = 0;
    // Letters are added until at most the wanted room is left. The 15 px are the left inset, the
    // gap behind the text and the right inset. A cell of 300 with room 10 is reached once the text
    // is 275 wide.
    while (textWidth + 5 + 5 + 5 + room < cellWidth) {
      text += L"i";
      textWidth = ovui::GetTextMeasurer()->MeasureText(nullptr, text.c_str(), list_->GetItemFont(), kOVTextSingleLine,
                                                       kOVNoWidthLimit).cx;
    }
    // A letter may be several pixels wide, so the loop can end below the wanted room. The
    // expectation uses the room actually left: 10 gives no bar, 11 gives one.
    const int free = cellWidth - 5 - textWidth - 5 - 5;
    list_->prepare = [&](::OVReportCellInfo& record) {
      if (record.column < 0) return;
      record.useTextOverride = true;
      record.textOverride = text.c_str();
      record.progress = 50;
    };
    ASSERT_TRUE(Paint());
    EXPECT_EQ(Skin().DrawsOf(L"ProgressBar", L"Back").size(), free > 10 ? 1u : 0u) << free;
  }
}

TEST_F(OVReportCellPaint, TextOverride_DrawsItsTextInsteadOfTheRows) {
  AddRows(1);
  list_->rowHeight = 30;
  const COLORREF textColour = list_->GetLook().textColour;
  const RECT cell = list_->GetItemCellRect(list_->GetItemAt(0), 0);
  struct Case {
    bool useOverride;
    const wchar_t* override;
    bool drawn;
  };
  // The row's own text is "R0"; an override in force replaces it, also an empty one.
  const Case cases[] = {{false, L"", true}, {true, L"WWWWWWWWWW", true}, {true, L"", false}};
  int rowTextPixels = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.useOverride << " " << wcslen(c.override));
    list_->prepare = [&](::OVReportCellInfo& record) {
      if (record.column < 0) return;
      record.useTextOverride = c.useOverride;
      record.textOverride = c.override;
    };
    ASSERT_TRUE(Paint());
    const int pixels = CountPixels(cell, textColour);
    if (!c.drawn) {
      EXPECT_EQ(pixels, 0);
    } else if (!c.useOverride) {
      rowTextPixels = pixels;
      EXPECT_GT(pixels, 0);
    } else {
      // Ten wide letters must give more than twice the pixels of "R0"; merely finding some would
      // not show that the text was replaced.
      EXPECT_GT(pixels, rowTextPixels * 2);
    }
  }
}

TEST_F(OVReportCellPaint, ImageStrip_FrameAtItsOpacityAndPlacement) {
  AddRows(1);
  list_->rowHeight = 30;
  list_->SetPlainRows(true);
  OVPicture* strip = MakeStrip({RGB(200, 0, 0), RGB(0, 0, 200)}, 16);
  // The cell's rectangle is taken once for all cases, as neither the row height nor the columns
  // change between them.
  const RECT cell = list_->GetItemCellRect(list_->GetItemAt(0), 0);
  struct Case {
    int frame;
    int opacity;
    int placement;
    int left;  // expected left edge of the image box
  };
  const int width = cell.right - cell.left;
  // The image box is 2 px inside the left or right edge, or centred with odd space rounded as in
  // GetLayout. The half-opaque case uses frame 1 because the blend check further down reads only
  // the blue byte.
  const Case cases[] = {
      {1, 255, 0, cell.left + 2},
      {0, 255, 1, cell.left + (width - 16 + 1) / 2},
      {1, 255, 2, cell.right - 2 - 16},
      {1, 128, 0, cell.left + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "frame " << c.frame << " opacity " << c.opacity << " place " << c.placement);
    list_->prepare = [&](::OVReportCellInfo& record) {
      if (record.column < 0) return;
      record.Set(strip, c.frame, c.opacity, c.placement, 2);
      // Keeps the row's own text from covering the pixels that are sampled.
      record.noText = true;
    };
    ASSERT_TRUE(Paint());
    const int middle = (cell.top + cell.bottom) / 2;
    // Taken from the same paint, one pixel left of the image, so the test needs no knowledge of
    // the row's colour.
    const uint32_t background = Pixel(c.left - 1, middle);
    const uint32_t inside = Pixel(c.left + 8, middle);
    const COLORREF frameColour = c.frame == 0 ? RGB(200, 0, 0) : RGB(0, 0, 200);
    if (c.opacity == 255) {
      EXPECT_EQ(inside, Rgb(frameColour));
    } else {
      // Half way between the frame and what lies under it.
      EXPECT_NE(inside, Rgb(frameColour));
      EXPECT_NE(inside, background);
      const int blue = static_cast<int>(inside & 0xFF);
      // Opacity 128 is about half, so the result is the mean of the frame's blue 200 and the
      // background's blue; a background of 250 would give 225. The tolerance allows for rounding
      // and for 128 not being an exact half of 255.
      EXPECT_NEAR(blue, (200 + static_cast<int>(background & 0xFF)) / 2, 3);
    }
    // x + 16 is the first pixel behind the image: background there shows that just one frame was
    // drawn, without its neighbour.
    EXPECT_EQ(Pixel(c.left + 16, middle), background);
  }
  strip->Destroy(1);
}

TEST_F(OVReportCellPaint, SearchHits_MarkedInTheCellsOfAnActiveSearch) {
  {
    OVListUpdateBlock block(list_);
    list_->InsertRow(0, L"alpha beta gamma", -1);
    list_->InsertRow(1, L"nothing here", -1);
  }
  list_->rowHeight = 24;
  list_->SetPlainRows(true);
  const COLORREF hitBack = GetSkinColor(33, nullptr);
  const RECT first = list_->GetItemCellRect(list_->GetItemAt(0), 0);
  const RECT second = list_->GetItemCellRect(list_->GetItemAt(1), 0);
  ASSERT_TRUE(Paint());
  // Counted before the search, since the row may already contain some pixels of this colour; only
  // the increase belongs to the hit.
  const int before = CountPixels(first, hitBack);
  const int beforeSecond = CountPixels(second, hitBack);
  // Until a search has been run there are no terms, so the first paint marks nothing.
  EXPECT_EQ(list_->GetSearchTerms(), nullptr);

  // Searched in capitals while the row has "beta" in lower case. The search must be run with Find
  // before the paint, as the paint takes its terms from the active search.
  list_->SetFindText(OVString(L"BETA"));
  list_->Find(OVReportCtrlFind::kFindAll);
  ASSERT_NE(list_->GetSearchTerms(), nullptr);
  ASSERT_TRUE(Paint());
  // The hit's background fills the run of "beta" in the first row; the second row has
  // none.
  const int beta = ovui::GetTextMeasurer()->MeasureText(nullptr, L"beta", list_->GetItemFont(), kOVTextSingleLine,
                                                        kOVNoWidthLimit).cx;
  // At least 8 px of height over the width of the run are required. The row is 24 high and letters
  // cover part of the background, so a full rectangle cannot be expected.
  EXPECT_GE(CountPixels(first, hitBack) - before, beta * 8);
  EXPECT_EQ(CountPixels(second, hitBack), beforeSecond);
}

TEST_F(OVReportCellPaint, DropLine_AboveTheRowOrBelowTheLastOne) {
  AddRows(3);
  list_->rowHeight = 24;
  list_->SetPlainRows(true);
  const COLORREF line = RGB(10, 200, 30);
  // A colour not otherwise expected in the list, so a pixel that has it can only come from the
  // drop line.
  list_->GetLook().emphasisTextColour = line;
  // -1 means no line, 1 a line at the top of row 1, and 3, the row count, a line at the bottom of
  // the last row, as there is no row 3 to draw it above.
  for (int drop : {-1, 1, 3}) {
    SCOPED_TRACE(drop);
    list_->GetLook().dropIndex = drop;
    ASSERT_TRUE(Paint());
    for (int row = 0; row < 3; ++row) {
      const RECT rect = list_->GetItemRect(list_->GetItemAt(row), true);
      // Sampled in the middle of the row, well to the right of the short row text.
      const int x = (rect.left + rect.right) / 2;
      EXPECT_EQ(Pixel(x, rect.top) == Rgb(line), drop == row) << row;
      // For a drop at 1 the bottom of row 0 must stay free: the line belongs to the row below and
      // is drawn once.
      EXPECT_EQ(Pixel(x, rect.bottom - 1) == Rgb(line), drop == 3 && row == 2) << row;
    }
  }
  list_->GetLook().dropIndex = -1;
}

TEST_F(OVReportCellPaint, PaintsOfOneCellOrRow_MatchTheWholePaintWithMixedFonts) {
  // A paint clipped to one cell, or to one row, draws what the whole paint drew there,
  // whatever font the cells painted before it left selected: texts in the list's font
  // and in a larger bold font of the cell's own, in turn, and bars in the last column.
  FillMixedCells(L"Wag ", nullptr);
  std::vector<RECT> clips;
  for (int row = 0; row < 3; ++row) {
    OVListItem* item = list_->GetItemAt(row);
    for (int column = 0; column < 3; ++column) clips.push_back(list_->GetItemCellRect(item, column));
  }
  for (int row = 0; row < 3; ++row) {
    const RECT first = list_->GetItemCellRect(list_->GetItemAt(row), 0);
    const RECT last = list_->GetItemCellRect(list_->GetItemAt(row), 2);
    // Spans from the left of column 0 to the right of column 2, so the cells of the row are
    // painted one after another inside a single clip.
    clips.push_back(RECT{first.left, first.top, last.right, last.bottom});
  }
  ExpectClippedPaintsMatchTheWhole(clips);
}

TEST_F(OVReportCellPaint, PaintsOfPartOfACell_MatchTheWholePaint) {
  // A paint clipped to part of a cell (a half, a quarter, a band across two columns,
  // as a window's invalid region may be) draws there what the whole paint drew: the
  // cell is laid out from its own rectangle, never from the clip, whatever it holds
  // (texts in two fonts, a picture, a bar), on a selected row too.
  OVPicture* strip = MakeStrip({RGB(200, 0, 0), RGB(0, 0, 200)}, 16);
  // The hook now holds this strip by pointer, which is why it is destroyed only at the very end,
  // after the last paint.
  FillMixedCells(L"Wide text ", strip);
  // Selected before the first whole paint, so the whole and the clipped paints show the row in the
  // same state.
  ASSERT_TRUE(list_->SelectAt(1, 2, 2));
  std::vector<RECT> clips;
  for (int row = 0; row < 3; ++row) {
    OVListItem* item = list_->GetItemAt(row);
    RECT cells[3];
    for (int column = 0; column < 3; ++column) cells[column] = list_->GetItemCellRect(item, column);
    for (const RECT& cell : cells) {
      const LONG middle = (cell.left + cell.right) / 2;
      const LONG halfHeight = (cell.top + cell.bottom) / 2;
      clips.push_back(RECT{cell.left, cell.top, middle, cell.bottom});
      clips.push_back(RECT{middle, cell.top, cell.right, cell.bottom});
      // Cuts through the cell on three sides: in a cell of 96 by 30 it starts 5 px in, ends 7 px
      // past the middle and covers the lower half, a piece of 50 by 15.
      clips.push_back(RECT{cell.left + 5, halfHeight, middle + 7, cell.bottom});
    }
    for (int column = 0; column + 1 < 3; ++column) {
      const RECT& left = cells[column];
      const RECT& right = cells[column + 1];
      // Runs from the middle of one column to the middle of the next, so two cells are each
      // painted in part by one call.
      clips.push_back(RECT{(left.left + left.right) / 2, left.top, (right.left + right.right) / 2, left.bottom});
    }
  }
  ExpectClippedPaintsMatchTheWhole(clips);
  strip->Destroy(1);
}

TEST_F(OVReportCellPaint, Window_RowsWithImagesTextsAndProgressBars) {
  // A host window showing a rich list: pictures, text overrides and bars, in the tools
  // module's own skin.
  OVSkinService* scripted = ovui::SetSkinServiceOverride(nullptr);
  ovliststest::ReportHost host;
  // The popup is 20 px larger than the list each way, and the list sits at 10,10, leaving a 10 px
  // border around it.
  ASSERT_TRUE(host.CreatePopup(RECT{60, 60, 60 + kRichReportWidth + 20, 60 + kRichReportHeight + 20}));
  auto* list = new RichList();
  ASSERT_TRUE(list->Create(OVWndRef(&host), RECT{10, 10, 10 + kRichReportWidth, 10 + kRichReportHeight}, 1));
  host.AddChild(OVWndRef(list), true);
  // Five rows of 36 take 180 px of the 200, so all of them are in the picture without scrolling.
  list->rowHeight = 36;
  OVPicture* strip = MakeStrip({RGB(200, 60, 60), RGB(60, 160, 60), RGB(60, 60, 200)}, 24);
  {
    OVListUpdateBlock block(list);
    for (int i = 0; i < 5; ++i) list->SetItemData(list->InsertRow(i, (L"Row " + std::to_wstring(i)).c_str(), -1), i);
  }
  list->prepare = [&](::OVReportCellInfo& cell) {
    if (cell.column < 0) return;
    const int row = cell.index;
    // Frames repeat after three rows, so row 3 shows frame 0 again; row 4 is drawn faintly at 96
    // of 255.
    cell.Set(strip, row % 3, row == 4 ? 96 : 255, 0, 3);
    cell.useTextOverride = true;
    // One entry per row, indexed without a check, so more rows would need more entries. Row 3 has
    // -1 and therefore no bar, which goes with its text "Finished".
    const int percents[] = {0, 42, 100, -1, 75};
    cell.progress = percents[row];
    cell.textOverride = row == 3 ? L"Finished" : (L"Downloading " + std::to_wstring(percents[row]) + L"%").c_str();
  };
  list->SelectAt(1, 2, 2);
  ::UpdateWindow(host.GetHwnd());
  ovuitest::PumpMessages();
  // More than one call per row on average, which shows that the window really painted before the
  // picture is taken.
  EXPECT_GT(list->prepares, 5);
  std::wstring path = ovtest::SaveWindowScreenshot(host.GetHwnd(), L"report_rich_rows.png");
  EXPECT_FALSE(path.empty());
  // The window goes first and its remaining messages are handled, since a late paint would still
  // use the strip and the skin that are given up below.
  host.Destroy();
  ovuitest::PumpMessages();
  strip->Destroy(1);
  // The scripted skin is put back before the fixture is torn down, which expects to find the state
  // it set up.
  ovui::SetSkinServiceOverride(scripted);
}

}  // namespace ovreportctrlrich_test
