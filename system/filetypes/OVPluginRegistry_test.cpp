// Plug-in registrations: the product's settings first, the earlier product's machine-wide
// key behind. The tests use a kind named after this process, so that neither the
// product's settings node of the kind nor the machine-wide key ever meets another run's.

#include "system/filetypes/OVPluginRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "system/modules/OVModuleTestSupport.h"
#include "testing/OVTestStrings.h"

using ovmodtest::Narrow;

namespace {

// Works on one made-up kind: Register writes it below the product's "Plugins" node,
// RegisterEarlier below HKEY_LOCAL_MACHINE. Both places are cleared before and after each test, so
// the tests can compare whole lists and exact counts.
class OVPluginRegistryLists : public ovmodtest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    // kind and earlierKey must be set before Clean, which builds both of its targets from them.
    // Windows reuses process ids, so a run that ended early may have left nodes under this very
    // name; Clean removes them first.
    kind = L"SystemTest" + std::to_wstring(GetCurrentProcessId());
    earlierKey = std::wstring(kOVEarlierPluginsKey) + L"\\" + kind;
    Clean();
  }
  void TearDown() override {
    Clean();
    ModuleTest::TearDown();
  }
  void Clean() {
    // Neither result is checked, because before a test's first registration there is normally
    // nothing to delete.
    OVSettings(L"Plugins", 0).DeleteSubNode(kind.c_str());
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, earlierKey.c_str());
  }

  // version -1: no "IVersion".
  void Register(const std::wstring& name, int version) {
    // Opened with 1, not the 0 of the lookups, because the node has to come into being here.
    OVSettings node((L"Plugins\\" + kind + L"\\" + name).c_str(), 1);
    // The "Path" tells the two sources apart: the own node of "both" holds "both", the earlier one
    // "earlier both".
    ASSERT_TRUE(node.SetString(L"Path", OVString(name.c_str())));
    if (version >= 0) {
      ASSERT_TRUE(node.SetInt(L"IVersion", version));
    }
  }
  void RegisterEarlier(const std::wstring& name, int version) {
    OVRegKeyHandle key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (earlierKey + L"\\" + name).c_str(), 0, nullptr, 0,
                              KEY_WRITE, nullptr, key.Receive(), nullptr),
              ERROR_SUCCESS);
    const std::wstring path = L"earlier " + name;
    // The size counts bytes including the ending null: "earlier ape" has 11 characters, so 12 * 2
    // = 24.
    RegSetValueExW(key.Get(), L"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                   static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
    if (version >= 0) {
      const DWORD value = static_cast<DWORD>(version);
      RegSetValueExW(key.Get(), L"IVersion", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    }
  }
  std::vector<std::wstring> List(bool includeEarlier) {
    OVStringArray names;
    // A name put in beforehand would show up in the result if the call did not empty the array.
    names.Add(L"left over");
    EXPECT_TRUE(ListRegisteredPlugins(kind.c_str(), names, includeEarlier));
    std::vector<std::wstring> result;
    for (int i = 0; i < names.GetCount(); ++i) result.push_back(ovtest::Wide(names[i]));
    return result;
  }
  // The "Path" of the node OpenPluginSettings gives, or "(none)"; the same through the
  // kind's object, or "(differs)".
  std::wstring Opened(const std::wstring& name, int lowest, int highest) {
    const std::wstring path = PathOf(OpenPluginSettings(kind.c_str(), name.c_str(), lowest, highest));
    const OVPluginKind object(kind.c_str());
    return PathOf(object.OpenPluginSettings(name.c_str(), lowest, highest)) == path ? path : L"(differs)";
  }
  // Takes ownership of the node and deletes it on return, so Opened can ask twice without leaking.
  static std::wstring PathOf(OVSettings* opened) {
    std::unique_ptr<OVSettings> node(opened);
    if (node == nullptr) return L"(none)";
    OVString path;
    return ovtest::Wide(node->GetString(path, L"Path"));
  }

  std::wstring kind;
  std::wstring earlierKey;
};

TEST_F(OVPluginRegistryLists, ListRegisteredPlugins_OwnFirstEarlierOnlyWhenAskedAndOnce) {
  EXPECT_EQ(List(false), std::vector<std::wstring>{});
  EXPECT_EQ(List(true), std::vector<std::wstring>{});
  Register(L"flac", 4);
  Register(L"wav", 4);
  RegisterEarlier(L"WAV", 4);
  RegisterEarlier(L"ape", 4);
  // Sorted because the order in which the store lists its nodes is not part of what is tested.
  std::vector<std::wstring> own = List(false);
  std::sort(own.begin(), own.end());
  EXPECT_EQ(own, (std::vector<std::wstring>{L"flac", L"wav"}));
  std::vector<std::wstring> all = List(true);
  ASSERT_EQ(all.size(), 3u);
  // Only the two own names are sorted. Sorting all three would move "ape" to the front and hide
  // whether the earlier product's names really follow the own ones.
  std::sort(all.begin(), all.begin() + 2);
  EXPECT_EQ(all, (std::vector<std::wstring>{L"flac", L"wav", L"ape"})) << "WAV stands once, at its own place";
}

TEST_F(OVPluginRegistryLists, OpenPluginSettings_AcceptsVersionsInRangeOwnBeforeEarlier) {
  Register(L"own4", 4);
  Register(L"own3", 3);
  Register(L"none", -1);
  Register(L"both", 4);
  RegisterEarlier(L"both", 4);
  RegisterEarlier(L"earlier4", 4);
  // The same name is registered at 3 by the product and at 4 by the earlier product, so a range of
  // 4..4 has to pass over the first.
  RegisterEarlier(L"own3", 4);
  struct Case {
    const wchar_t* name;
    int lowest;
    int highest;
    const wchar_t* path;
  } cases[] = {
      {L"own4", 4, 4, L"own4"},
      {L"own4", 5, 5, L"(none)"},
      {L"own4", 1, 9, L"own4"},
      {L"own3", 4, 4, L"earlier own3"},  // the own registration is refused, the earlier one taken
      {L"none", 4, 4, L"(none)"},
      {L"none", -1, 4, L"none"},          // a missing version reads -1
      {L"both", 4, 4, L"both"},
      {L"earlier4", 4, 4, L"earlier earlier4"},
      {L"missing", 4, 4, L"(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.name) + " " + std::to_string(c.lowest) + ".." + std::to_string(c.highest));
    EXPECT_EQ(Opened(c.name, c.lowest, c.highest), c.path);
  }
  // Asking leaves no registration behind.
  EXPECT_EQ(List(false).size(), 4u);
}

}  // namespace
