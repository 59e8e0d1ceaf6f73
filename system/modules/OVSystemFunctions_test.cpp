/*
 * Checks the tables against the real system libraries and against a library name that cannot be
 * loaded. The first test builds all three tables through OVSystemApi and samples a few exports;
 * the second builds OVSetupApi alone and expects the constructor to finish with nulls in place of
 * the functions.
 */
#include "system/modules/OVSystemFunctions.h"

#include <gtest/gtest.h>

namespace {

TEST(OVSystemApi, Tables_FindFunctionsThatTheSystemHas) {
  OVSystemApi api;
  EXPECT_NE(api.kernel32.CreateNamedPipeW, nullptr);
  EXPECT_NE(api.kernel32.IsWow64Process, nullptr);
  EXPECT_NE(api.user32.GetRawInputData, nullptr);
  // The 64-bit test program is no WOW64 process.
#if defined(_WIN64)
  EXPECT_FALSE(api.IsWow64());
#endif
}

TEST(OVSystemApi, SetupApi_MissingLibraryLeavesEveryPointerNull) {
  OVSetupApi api(L"ovnosuchsetupapi.dll");
  EXPECT_FALSE(api.IsLoaded());
  // The list is kept by hand and names all fourteen pointers of OVSetupApi, so a pointer added
  // there needs an entry here. The casts give the different function types one common type to loop
  // over.
  const void* pointers[] = {
      reinterpret_cast<const void*>(api.SetupDiGetClassDevsW),
      reinterpret_cast<const void*>(api.SetupDiDestroyDeviceInfoList),
      reinterpret_cast<const void*>(api.SetupDiEnumDeviceInfo),
      reinterpret_cast<const void*>(api.SetupDiEnumDeviceInterfaces),
      reinterpret_cast<const void*>(api.SetupDiGetDeviceInterfaceDetailW),
      reinterpret_cast<const void*>(api.SetupDiGetDeviceRegistryPropertyW),
      reinterpret_cast<const void*>(api.SetupDiGetDeviceInterfaceAlias),
      reinterpret_cast<const void*>(api.SetupDiOpenDeviceInterfaceRegKey),
      reinterpret_cast<const void*>(api.CM_Request_Device_EjectW),
      reinterpret_cast<const void*>(api.CM_Get_Parent),
      reinterpret_cast<const void*>(api.CM_Get_Parent_Ex),
      reinterpret_cast<const void*>(api.CM_Get_Device_ID_Size),
      reinterpret_cast<const void*>(api.CM_Get_Device_IDW),
      reinterpret_cast<const void*>(api.CM_Open_DevNode_Key),
  };
  for (const void* pointer : pointers) EXPECT_EQ(pointer, nullptr);
}

}  // namespace
