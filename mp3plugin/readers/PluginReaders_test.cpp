// The plug-in's own readers answer IsOpen with their state: whether the source below
// them is open, through Open and Close, for the head cache of the file-information
// object and the in-band title wrapper of the input source alike.

#include <gtest/gtest.h>

#include <functional>

#include "mp3plugin/Mp3PluginTestSupport.h"
#include "mp3plugin/readers/HeadCacheReader.h"
#include "mp3plugin/readers/IcyStreamReader.h"

namespace {

using ovmp3test::MemoryReader;

TEST(PluginReaders, IsOpenAnswersTheStateOfTheSourceThroughOpenAndClose) {
  struct Case {
    const char* reader;
    std::function<OVReader*(OVReader* inner)> wrap;
  };
  const Case cases[] = {
      {"HeadCacheReader", [](OVReader* inner) { return new HeadCacheReader(inner, true); }},
      {"IcyStreamReader", [](OVReader* inner) { return new IcyStreamReader(inner, true); }},
  };
  const std::vector<uint8_t> bytes(1000, 0x55);
  for (const Case& c : cases) {
    for (const bool openBefore : {false, true}) {
      SCOPED_TRACE(std::string(c.reader) + (openBefore ? " over an open source" : " over a closed source"));
      ovmp3::ReaderOwner reader(c.wrap(new MemoryReader(bytes, false, {}, openBefore)));
      EXPECT_EQ(reader->IsOpen(), openBefore) << "as made";
      EXPECT_TRUE(reader->Open());
      EXPECT_TRUE(reader->IsOpen()) << "after Open";
      EXPECT_TRUE(reader->Open()) << "Open again";
      EXPECT_TRUE(reader->IsOpen()) << "after Open again";
      reader->Close();
      EXPECT_FALSE(reader->IsOpen()) << "after Close";
    }
  }
}

}  // namespace
