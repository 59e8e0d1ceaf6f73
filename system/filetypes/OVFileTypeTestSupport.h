#pragma once
// Test helpers around the file-type table and the product data it reads.
//
// Every test program that reaches the table (directly, through the URL probe or
// through the shell integration) must give it a description file before its first
// use, or the table ends the program. Including this header does that: before the
// first test, the table is pointed at the product's own description file
// (system/filetypes/FileAssociations.xml). Tests that need another file point the
// table elsewhere through UseDescriptionFile and restore the product's file after
// themselves (ProductDescriptionFile).
//
// ProductModulesFolder makes a scratch module folder with the tools and reader
// modules and product data of this process: its settings key names the process, so
// that plug-in registrations and product settings never meet another run's in the
// shared prefix, and extra [Product] values are added behind the built ones (the
// product data reader takes the last value of a key).

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/OVHandle.h"
#include "system/filetypes/OVFileTypeTable.h"
#include "system/modules/OVModuleTestSupport.h"
#include "testing/OVTestSupport.h"

namespace ovfiletypetest {

// The product's description file in the source tree (OV_SOURCE is the test program's
// own top folder).
inline std::wstring ProductDescriptionFile() {
  return ovtest::SourcePath(L"..\\system\\filetypes\\FileAssociations.xml");
}

// Makes the table read path from its next creation on: the current table is dropped.
inline void UseDescriptionFile(const std::wstring& path) {
  OVFileTypeTable::Destroy();
  OVFileTypeTable::SetDescriptionFile(OVString(path.c_str()));
}

class ProductDescriptionEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { UseDescriptionFile(ProductDescriptionFile()); }
};
inline ::testing::Environment* const kProductDescriptionEnvironment =
    ::testing::AddGlobalTestEnvironment(new ProductDescriptionEnvironment());

// The settings key of the product data ProductModulesFolder writes, below
// HKEY_CURRENT_USER.
inline std::wstring ProcessProductKey(const std::wstring& label) {
  return L"Software\\Orvane\\Quavera " + label + L" test " + std::to_wstring(GetCurrentProcessId());
}

// A new scratch folder holding OVTools.dll, OVReader.dll and the built product data
// with the settings key ProcessProductKey(label) and the extra [Product] values.
inline std::wstring ProductModulesFolder(const std::wstring& label,
                                         const std::vector<std::pair<std::string, std::string>>& productValues) {
  return ovmodtest::MakeModulesFolder(ProcessProductKey(label), productValues);
}

}  // namespace ovfiletypetest
