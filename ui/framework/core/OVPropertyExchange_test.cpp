// The property-exchange base: XMLPH text and XML items through one Exchange.

#include "ui/framework/core/OVPropertyExchange.h"

#include <gtest/gtest.h>

#include "core/OVXMLDoc.h"
#include "testing/OVTestStrings.h"

namespace {

// A settings object of three fields.
class Sample : public OVPropertyExchange {
 public:
  explicit Sample(double version = 2.5) : OVPropertyExchange(version) {}
  void Exchange(bool load, OVPropertySet& set) override {
    set.ExchangeInt(load, L"Count", count);
    set.ExchangeBool(load, L"Enabled", enabled);
    set.ExchangeString(load, L"Title", title);
  }
  int count = 0;
  bool enabled = false;
  OVString title;
};

TEST(OVPropertyExchange, XMLPH_RoundTripsEveryField) {
  Sample source;
  source.count = -42;
  source.enabled = true;
  // Markup characters, quotes and a non-ASCII letter must survive being escaped in XML and read
  // back.
  source.title = L"A <title> & \"quotes\" \x00E9";
  OVString text;
  // Compares addresses: the answer is the caller's own string, not a copy.
  EXPECT_EQ(&source.ToXMLPH(text), &text);
  // Position 0 means nothing, not even an XML declaration, comes before the root tag.
  EXPECT_EQ(text.Find(L"<XMLPH"), 0);
  Sample copy;
  ASSERT_TRUE(copy.FromXMLPH(text));
  EXPECT_EQ(copy.count, -42);
  EXPECT_TRUE(copy.enabled);
  EXPECT_EQ(copy.title, source.title);
}

TEST(OVPropertyExchange, FromXMLPH_RefusesEmptyForeignAndOtherVersionTexts) {
  // Written as version 1.0 while the reading Sample expects 2.5, so only the version makes this
  // text unacceptable.
  Sample written(1.0);
  written.count = 7;
  OVString otherVersion;
  written.ToXMLPH(otherVersion);
  const OVString refused[] = {OVString(), OVString(L"not xml at all"), OVString(L"<Other version=\"2.5\"/>"),
                              otherVersion};
  for (const OVString& text : refused) {
    SCOPED_TRACE(ovtest::Wide(text));
    Sample sample;
    // 99 differs from the default 0 and from the 7 in the other-version text, so a reset or a
    // partial load would show.
    sample.count = 99;
    EXPECT_FALSE(sample.FromXMLPH(text));
    EXPECT_EQ(sample.count, 99);
  }
}

TEST(OVPropertyExchange, Items_LoadAndSaveThroughTheSameExchange) {
  Sample source;
  source.count = 3;
  source.title = L"Items";
  OVXMLDoc doc;
  source.SaveToItems(doc);
  // Loading starts at the document's position, so it is taken back after the save.
  doc.ResetPosition();
  Sample copy;
  copy.LoadFromItems(doc);
  EXPECT_EQ(copy.count, 3);
  EXPECT_EQ(copy.title, L"Items");

  OVPropertySet set;
  source.Save(set);
  EXPECT_EQ(set.GetInt(L"Count", 0), 3);
  // source still holds 3, so an 11 in copy can only have come from the set.
  set.SetInt(L"Count", 11);
  copy.Load(set);
  EXPECT_EQ(copy.count, 11);
}

}  // namespace
