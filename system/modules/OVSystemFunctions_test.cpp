#include "system/modules/OVSystemFunctions.h"

#include <gtest/gtest.h>

#include "system/dialogs/OVColorRef.h"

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

TEST(OVColorRef, FromHexText_ReadsSixOrMoreDigits) {
  struct Case {
    const wchar_t* text;
    bool swap;
    int expected;
  } cases[] = {
      {L"FF8000", true, 0x000080FF}, {L"FF8000", false, 0x00FF8000}, {L"FF800", true, -1},
      {L"FF8000AB", false, 0x008000AB}, {L"FF8000AB", true, 0x00AB0080}, {L"", false, -1},
      {L"12345G", false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(OVColorRef::FromHexText(c.text, c.swap).GetValue(), c.expected);
  }
  OVColorRef color(0x00112233);
  color.SwapRedBlue();
  EXPECT_EQ(color.GetValue(), 0x00332211);
  color.SetRgb(0xFF123456u);
  EXPECT_EQ(color.GetValue(), 0x00123456);
}

}  // namespace
