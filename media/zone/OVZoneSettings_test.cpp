// Zone settings over the settings nodes of the tools module (this process's own settings
// key): the zone's value wins, the root node's value for the zone is the default, and a
// write moves the value into the zone.

#include "media/zone/OVZoneSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "media/plugins/OVPluginTestSupport.h"
#include "testing/OVTestStrings.h"

namespace {

using OVZoneSettingsRead = ovmediatest::PluginTest;
using OVZoneSettingsWrite = ovmediatest::PluginTest;
using OVZoneSettingsDSP = ovmediatest::PluginTest;

// Checks the order in which zone settings are looked up, by writing raw values through OVSettings
// and reading them through OVZoneSettings, and the other way round. Most expectations build on the
// writes before them in the same test, so the order of steps matters. The helper here sorts names
// so that a comparison doesn't depend on the order in which the nodes list them.
std::vector<std::wstring> Sorted(const OVStringArray& names) {
  std::vector<std::wstring> result;
  for (int i = 0; i < names.GetCount(); ++i) result.push_back(ovtest::Wide(names[i]));
  std::sort(result.begin(), result.end());
  return result;
}

TEST_F(OVZoneSettingsRead, GlobalZone_ZoneNodeOverRootNodeOverDefault) {
  OVZoneSettings settings(OVZoneSettings::kGlobalZone, L"Audio Settings", L"Player Core", L"");
  EXPECT_EQ(settings.GetZoneIndex(), 0);
  // Constructing the object must leave both nodes absent, so the read below can only give the
  // caller's default 7.
  EXPECT_FALSE(settings.Exists());
  EXPECT_EQ(settings.GetInt(L"Play From Memory", 7), 7);

  ASSERT_TRUE(OVSettings(L"Player Core", 1).SetInt(L"Play From Memory", 1));
  EXPECT_TRUE(settings.Exists()) << "the root node exists";
  EXPECT_EQ(settings.GetInt(L"Play From Memory", 7), 1);

  // The stored value is 0 on purpose: a zero in the zone must win over the root's 1 and must not
  // count as missing.
  ASSERT_TRUE(OVSettings(L"Zones\\Global\\Audio Settings", 1).SetInt(L"Play From Memory", 0));
  EXPECT_EQ(settings.GetInt(L"Play From Memory", 7), 0);
  // This object has neither section nor root node, so it sees neither of the two values stored
  // above and returns 7.
  EXPECT_EQ(OVZoneSettings(OVZoneSettings::kGlobalZone, L"", L"", L"").GetInt(L"Play From Memory", 7), 7)
      << "without a section the zone node is Zones\\Global itself";
}

TEST_F(OVZoneSettingsRead, NumberedZone_PrefixAndZoneIndexOnTheRootNode) {
  OVSettings root(L"Player Core", 1);
  // The last argument is the value's index. Zones 3 and 4 get different volumes under one name, so
  // a read with a wrong index would show.
  ASSERT_TRUE(root.SetInt(L"Zone Volume", 40, 3));
  ASSERT_TRUE(root.SetInt(L"Zone Volume", 50, 4));
  ASSERT_TRUE(root.SetString(L"Zone Name", L"Kitchen", 3));
  ASSERT_TRUE(root.SetInt(L"Volume", 99));  // without the prefix: never asked

  OVZoneSettings zone3(3, L"Mixer", L"Player Core", L"Zone ");
  EXPECT_EQ(zone3.GetZoneIndex(), 3);
  EXPECT_EQ(zone3.GetRootValueName(L"Volume"), L"Zone Volume");
  // "Volume" becomes "Zone Volume" at index 3, which holds 40; the unprefixed 99 would appear if
  // the prefix were dropped.
  EXPECT_EQ(zone3.GetInt(L"Volume", 0), 40);
  EXPECT_EQ(zone3.GetString(L"Name", L"none"), L"Kitchen");
  EXPECT_EQ(OVZoneSettings(4, L"Mixer", L"Player Core", L"Zone ").GetInt(L"Volume", 0), 50);
  // Nothing was stored at index 5, so the default 0 comes back and not a neighbour's volume.
  EXPECT_EQ(OVZoneSettings(5, L"Mixer", L"Player Core", L"Zone ").GetInt(L"Volume", 0), 0);

  // The value is written through a separate OVSettings while zone3 is open, so the next read also
  // shows that zone3 keeps no old result.
  ASSERT_TRUE(OVSettings(L"Zones\\3\\Mixer", 1).SetInt(L"Volume", 60));
  EXPECT_EQ(zone3.GetInt(L"Volume", 0), 60);
  EXPECT_EQ(OVZoneSettings(3, L"", L"", L"").GetRootValueName(L"Volume"), L"Volume");
}

TEST_F(OVZoneSettingsRead, GetBinary_ZoneFirstThenRootWhenMissingOrTooLarge) {
  const uint8_t rootBytes[4] = {1, 2, 3, 4};
  const uint8_t zoneBytes[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  // The root value sits at index 2, the number of the zone that is opened below.
  ASSERT_TRUE(OVSettings(L"Player Core", 1).SetBinary(L"EQ", rootBytes, 4, 2));
  OVZoneSettings zone(2, L"", L"Player Core", L"");
  uint8_t buffer[4] = {};
  ASSERT_TRUE(zone.GetBinary(L"EQ", 4, buffer));
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 4), std::vector<uint8_t>(rootBytes, rootBytes + 4));

  ASSERT_TRUE(OVSettings(L"Zones\\2", 1).SetBinary(L"EQ", zoneBytes, 8));
  // Clearing the buffer makes sure that the 1 found below comes from the second read and is not
  // left over from the first.
  std::fill(buffer, buffer + 4, 0);
  ASSERT_TRUE(zone.GetBinary(L"EQ", 4, buffer)) << "the zone's value does not fit: the root's";
  EXPECT_EQ(buffer[0], 1);
  uint8_t large[8] = {};
  // With room for 8 bytes the zone's own value fits, so the same name now gives 9 and no longer
  // the root's 1.
  ASSERT_TRUE(zone.GetBinary(L"EQ", 8, large));
  EXPECT_EQ(large[0], 9);
  EXPECT_FALSE(zone.GetBinary(L"Missing", 8, large));
}

TEST_F(OVZoneSettingsWrite, WritingMovesTheValueIntoTheZone) {
  OVSettings root(L"Player Core", 1);
  ASSERT_TRUE(root.SetInt(L"Zone Volume", 40, 3));
  ASSERT_TRUE(root.SetInt(L"Zone Volume", 50, 4));
  OVZoneSettings zone3(3, L"Mixer", L"Player Core", L"Zone ");
  ASSERT_TRUE(zone3.SetInt(L"Volume", 70));
  EXPECT_EQ(zone3.GetInt(L"Volume", 0), 70);
  // The default -1 differs from both stored volumes, so getting it back proves that the value is
  // absent.
  EXPECT_EQ(root.GetInt(L"Zone Volume", -1, 3), -1) << "the root's value for zone 3 is gone";
  EXPECT_EQ(root.GetInt(L"Zone Volume", -1, 4), 50) << "other zones keep theirs";
  // Reading the node by its full path shows where the value landed, which a read through zone3
  // alone could not tell.
  EXPECT_EQ(OVSettings(L"Zones\\3\\Mixer", 0).GetInt(L"Volume", -1), 70);

  ASSERT_TRUE(zone3.SetString(L"Name", L"Hall"));
  EXPECT_EQ(zone3.GetString(L"Name", L""), L"Hall");
  const uint8_t bytes[3] = {5, 6, 7};
  ASSERT_TRUE(zone3.SetBinary(L"EQ", bytes, 3));
  uint8_t back[3] = {};
  // The size asked for equals the 3 bytes stored, so an exact fit must succeed.
  ASSERT_TRUE(zone3.GetBinary(L"EQ", 3, back));
  EXPECT_EQ(back[2], 7);

  ASSERT_TRUE(zone3.DeleteValue(L"Volume"));
  EXPECT_EQ(zone3.GetInt(L"Volume", 11), 11) << "deleted from both nodes";
  // The answer is the zone node's, and the first delete already removed the value there, so the
  // second has nothing to delete.
  EXPECT_FALSE(zone3.DeleteValue(L"Volume"));
}

TEST_F(OVZoneSettingsWrite, ValueNamesOfBothNodesOnceAndClearing) {
  ASSERT_TRUE(OVSettings(L"Player Core", 1).SetInt(L"Shared", 1));
  // This name differs from the zone's "Volume" in case alone. The list below expects a single
  // entry, in the zone's spelling, because the zone's names are added first.
  ASSERT_TRUE(OVSettings(L"Player Core", 1).SetInt(L"volume", 1));
  OVZoneSettings zone(1, L"", L"Player Core", L"");
  ASSERT_TRUE(zone.SetInt(L"Volume", 2));
  OVStringArray names;
  names.Add(L"kept");
  ASSERT_TRUE(zone.GetValueNames(names, false));
  // Sorting goes by character code, so the capitals of "Shared" and "Volume" come before the small
  // k of "kept".
  EXPECT_EQ(Sorted(names), (std::vector<std::wstring>{L"Shared", L"Volume", L"kept"}));
  ASSERT_TRUE(zone.GetValueNames(names, true));
  // Clearing first drops "kept", which leaves "Shared" and "Volume".
  EXPECT_EQ(names.GetCount(), 2);

  EXPECT_TRUE(zone.Exists());
  ASSERT_TRUE(zone.ClearValues());
  ASSERT_TRUE(zone.GetValueNames(names, true));
  // "Shared" exists in the root node alone, so an empty list shows that both nodes were cleared.
  EXPECT_EQ(names.GetCount(), 0);
}

TEST_F(OVZoneSettingsDSP, EnabledOfTheZoneElseThePositionInActive) {
  // The list is stored at index 2, the zone number, and nothing is stored for zone 5 asked about
  // below.
  ASSERT_TRUE(OVSettings(L"Plugins\\DSP\\Echo", 1).SetString(L"Active", L"1;0;1", 2));
  struct Case {
    int index;
    bool enabled;
  } cases[] = {{0, true}, {1, false}, {2, true}, {3, false}, {-1, false}};
  // Zone 2 has no Enabled value yet, so these answers come from the list; 3 and -1 lie just
  // outside its positions 0 to 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(IsDSPPluginEnabled(L"Echo", c.index, 2), c.enabled);
  }
  EXPECT_FALSE(IsDSPPluginEnabled(L"Echo", 0, 5)) << "another zone's list";

  SetDSPPluginEnabled(false, L"Echo", 2);
  // Position 0 of the list says on, so off can only come from the zone's stored 0.
  EXPECT_FALSE(IsDSPPluginEnabled(L"Echo", 0, 2));
  SetDSPPluginEnabled(true, L"Echo", 2);
  // The reverse case: position 1 of the list says off, and the zone's stored 1 overrides it.
  EXPECT_TRUE(IsDSPPluginEnabled(L"Echo", 1, 2));
  EXPECT_EQ(OVSettings(L"Zones\\2\\Echo", 0).GetInt(L"Enabled", -1), 1);
  SetDSPPluginEnabled(true, L"Echo", OVZoneSettings::kGlobalZone);
  // The DSP path uses the global zone's number itself, unlike the Global node of OVZoneSettings.
  EXPECT_EQ(OVSettings(L"Zones\\-10000\\Echo", 0).GetInt(L"Enabled", -1), 1);
}

}  // namespace
