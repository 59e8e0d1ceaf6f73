#pragma once
// Tables of system functions that some supported Windows versions lack. Each table
// loads its system library by name and looks every function up at run time; a pointer
// is null when the library or the function is missing, so a caller calls through it
// only when it is not null. The table frees its library when it goes out of scope.
//
// Threading: a table belongs to the code that built it; build one per use.

#include <windows.h>
#include <cfgmgr32.h>
#include <setupapi.h>

#include "core/OVLibrary.h"

class OVUser32Api {
 public:
  explicit OVUser32Api(const wchar_t* libraryName = L"user32.dll");

  decltype(&::RegisterRawInputDevices) RegisterRawInputDevices = nullptr;
  decltype(&::GetRawInputData) GetRawInputData = nullptr;
  decltype(&::GetRawInputDeviceList) GetRawInputDeviceList = nullptr;
  decltype(&::GetRawInputDeviceInfoW) GetRawInputDeviceInfoW = nullptr;
  decltype(&::ShutdownBlockReasonCreate) ShutdownBlockReasonCreate = nullptr;
  decltype(&::ChangeWindowMessageFilter) ChangeWindowMessageFilter = nullptr;

 private:
  OVLibrary library_;
};

class OVKernel32Api {
 public:
  explicit OVKernel32Api(const wchar_t* libraryName = L"kernel32.dll");

  decltype(&::GetVolumeNameForVolumeMountPointW) GetVolumeNameForVolumeMountPointW = nullptr;
  decltype(&::CreateNamedPipeW) CreateNamedPipeW = nullptr;
  decltype(&::Wow64EnableWow64FsRedirection) Wow64EnableWow64FsRedirection = nullptr;
  decltype(&::IsWow64Process) IsWow64Process = nullptr;
  decltype(&::GetProcessHandleCount) GetProcessHandleCount = nullptr;
  decltype(&::GetLargePageMinimum) GetLargePageMinimum = nullptr;
  decltype(&::GetProcessDEPPolicy) GetProcessDEPPolicy = nullptr;
  decltype(&::SetProcessDEPPolicy) SetProcessDEPPolicy = nullptr;

 private:
  OVLibrary library_;
};

class OVSetupApi {
 public:
  explicit OVSetupApi(const wchar_t* libraryName = L"setupapi.dll");

  decltype(&::SetupDiGetClassDevsW) SetupDiGetClassDevsW = nullptr;
  decltype(&::SetupDiDestroyDeviceInfoList) SetupDiDestroyDeviceInfoList = nullptr;
  decltype(&::SetupDiEnumDeviceInfo) SetupDiEnumDeviceInfo = nullptr;
  decltype(&::SetupDiEnumDeviceInterfaces) SetupDiEnumDeviceInterfaces = nullptr;
  decltype(&::SetupDiGetDeviceInterfaceDetailW) SetupDiGetDeviceInterfaceDetailW = nullptr;
  decltype(&::SetupDiGetDeviceRegistryPropertyW) SetupDiGetDeviceRegistryPropertyW = nullptr;
  decltype(&::SetupDiGetDeviceInterfaceAlias) SetupDiGetDeviceInterfaceAlias = nullptr;
  decltype(&::SetupDiOpenDeviceInterfaceRegKey) SetupDiOpenDeviceInterfaceRegKey = nullptr;
  decltype(&::CM_Request_Device_EjectW) CM_Request_Device_EjectW = nullptr;
  decltype(&::CM_Get_Parent) CM_Get_Parent = nullptr;
  decltype(&::CM_Get_Parent_Ex) CM_Get_Parent_Ex = nullptr;
  decltype(&::CM_Get_Device_ID_Size) CM_Get_Device_ID_Size = nullptr;
  decltype(&::CM_Get_Device_IDW) CM_Get_Device_IDW = nullptr;
  decltype(&::CM_Open_DevNode_Key) CM_Open_DevNode_Key = nullptr;

  bool IsLoaded() const { return library_.IsLoaded(); }

 private:
  OVLibrary library_;
};

// The three tables, built user32, kernel32, setupapi and freed in the reverse order.
class OVSystemApi {
 public:
  OVSystemApi() = default;

  // True when IsWow64Process exists and reports this process as a 32-bit process on
  // 64-bit Windows.
  bool IsWow64();

  OVUser32Api user32;
  OVKernel32Api kernel32;
  OVSetupApi setupApi;
};
