// Font entries: owned fonts are destroyed once, borrowed ones forgotten, arrays of
// entries released element by element.

#include "ui/framework/fonts/OVFontList.h"

#include <gtest/gtest.h>

namespace {

// A font that counts its destruction.
class CountingFont final : public OVFont {
 public:
  // Keeps only the address of the caller's counter, so the counter has to outlive the font and its
  // value can still be read after the font is gone.
  explicit CountingFont(int* destroyed) : destroyed_(destroyed) {}
  // Counts before deleting, because destroyed_ is a member and may not be read once the object is
  // gone. Bit 0 of flags asks for the memory to be freed too, which is valid only for a font made
  // with new.
  void Destroy(int flags) override {
    ++*destroyed_;
    if ((flags & 1) != 0) delete this;
  }
  HFONT GetHandle() override { return nullptr; }
  int GetHeight() override { return 0; }
  int GetAverageCharWidth() override { return 0; }
  bool GetSpec(LOGFONTW*) override { return false; }
  bool DrawText(OVPicture*, const wchar_t*, int, int, int, int, COLORREF, int, int, int, int, bool, int) override {
    return false;
  }

 private:
  int* destroyed_;
};

TEST(OVFontList, Release_DestroysOwnedFontsAndArraysAndForgetsBorrowedOnes) {
  int destroyed = 0;
  // Lives on the stack and sits in the list twice, so a release that treated it as owned would
  // raise the count above 3.
  CountingFont borrowed(&destroyed);
  {
    OVFontList list;
    list.Add(OVFontEntry::Font(new CountingFont(&destroyed), true));
    list.Add(OVFontEntry::Font(&borrowed, false));
    // Handed over with its entry below, so the test never deletes it.
    auto* nested = new OVFontArray();
    nested->Add(OVFontEntry::Font(new CountingFont(&destroyed), true));
    nested->Add(OVFontEntry::Font(new CountingFont(&destroyed), true));
    nested->Add(OVFontEntry::Font(&borrowed, false));
    list.Add(OVFontEntry::Array(nested, true));
    EXPECT_EQ(list[2].GetArray(), nested);
    EXPECT_EQ(list[2].GetFont(), nullptr);
    EXPECT_EQ(list[1].GetFont(), &borrowed);
    // Removing an owned entry destroys its font at once rather than when the list goes.
    list.RemoveAt(0);
    EXPECT_EQ(destroyed, 1);
  }
  // One font from RemoveAt plus the two owned ones in the nested array; the borrowed font adds
  // nothing.
  EXPECT_EQ(destroyed, 3);
}

TEST(OVFontList, FontArray_FreesOnlyItsStorage) {
  int destroyed = 0;
  CountingFont font(&destroyed);
  {
    OVFontArray array;
    // The entry is marked as owned, yet the array going out of scope leaves the font alone.
    array.Add(OVFontEntry::Font(&font, true));
  }
  EXPECT_EQ(destroyed, 0);
  OVFontEntry entry = OVFontEntry::Font(&font, false);
  entry.Release();
  EXPECT_EQ(entry.pointer, nullptr);
  EXPECT_EQ(destroyed, 0);
}

}  // namespace
