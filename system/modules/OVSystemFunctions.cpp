/*
 * Fills three tables of function pointers by looking each export up by name at run time. Each
 * constructor first opens its library through the library_ member and then runs one LookUp per
 * pointer, which takes the pointer type from the slot it is given. A failed lookup leaves null in
 * that slot and goes on with the next, so one pointer says nothing about its neighbours. IsWow64
 * shows the use the tables expect: test the pointer, then call through it.
 */
#include "system/modules/OVSystemFunctions.h"

#include "system/modules/OVModuleLoader.h"

namespace {

// Looks name up in library and stores it in *slot as the slot's type (null when missing).
template <typename Function>
void LookUp(const OVLibrary& library, const char* name, Function* slot) {
  *slot = ovsystem::ExportAs<Function>(library.GetProcAddress(name));
}

}  // namespace

// Names must match the export exactly, W suffix included, because GetProcAddress knows nothing of
// the header macros that pick a variant.
OVUser32Api::OVUser32Api(const wchar_t* libraryName) : library_(libraryName) {
  LookUp(library_, "RegisterRawInputDevices", &RegisterRawInputDevices);
  LookUp(library_, "GetRawInputData", &GetRawInputData);
  LookUp(library_, "GetRawInputDeviceList", &GetRawInputDeviceList);
  LookUp(library_, "GetRawInputDeviceInfoW", &GetRawInputDeviceInfoW);
  LookUp(library_, "ShutdownBlockReasonCreate", &ShutdownBlockReasonCreate);
  LookUp(library_, "ChangeWindowMessageFilter", &ChangeWindowMessageFilter);
}

OVKernel32Api::OVKernel32Api(const wchar_t* libraryName) : library_(libraryName) {
  LookUp(library_, "GetVolumeNameForVolumeMountPointW", &GetVolumeNameForVolumeMountPointW);
  LookUp(library_, "CreateNamedPipeW", &CreateNamedPipeW);
  LookUp(library_, "Wow64EnableWow64FsRedirection", &Wow64EnableWow64FsRedirection);
  LookUp(library_, "IsWow64Process", &IsWow64Process);
  LookUp(library_, "GetProcessHandleCount", &GetProcessHandleCount);
  LookUp(library_, "GetLargePageMinimum", &GetLargePageMinimum);
  LookUp(library_, "GetProcessDEPPolicy", &GetProcessDEPPolicy);
  LookUp(library_, "SetProcessDEPPolicy", &SetProcessDEPPolicy);
}

// The CM_ functions are looked up in the same library as the SetupDi ones, so IsLoaded speaks for
// both families.
OVSetupApi::OVSetupApi(const wchar_t* libraryName) : library_(libraryName) {
  LookUp(library_, "SetupDiGetClassDevsW", &SetupDiGetClassDevsW);
  LookUp(library_, "SetupDiDestroyDeviceInfoList", &SetupDiDestroyDeviceInfoList);
  LookUp(library_, "SetupDiEnumDeviceInfo", &SetupDiEnumDeviceInfo);
  LookUp(library_, "SetupDiEnumDeviceInterfaces", &SetupDiEnumDeviceInterfaces);
  LookUp(library_, "SetupDiGetDeviceInterfaceDetailW", &SetupDiGetDeviceInterfaceDetailW);
  LookUp(library_, "SetupDiGetDeviceRegistryPropertyW", &SetupDiGetDeviceRegistryPropertyW);
  LookUp(library_, "SetupDiGetDeviceInterfaceAlias", &SetupDiGetDeviceInterfaceAlias);
  LookUp(library_, "SetupDiOpenDeviceInterfaceRegKey", &SetupDiOpenDeviceInterfaceRegKey);
  LookUp(library_, "CM_Request_Device_EjectW", &CM_Request_Device_EjectW);
  LookUp(library_, "CM_Get_Parent", &CM_Get_Parent);
  LookUp(library_, "CM_Get_Parent_Ex", &CM_Get_Parent_Ex);
  LookUp(library_, "CM_Get_Device_ID_Size", &CM_Get_Device_ID_Size);
  LookUp(library_, "CM_Get_Device_IDW", &CM_Get_Device_IDW);
  LookUp(library_, "CM_Open_DevNode_Key", &CM_Open_DevNode_Key);
}

bool OVSystemApi::IsWow64() {
  if (kernel32.IsWow64Process == nullptr) return false;
  BOOL wow64 = FALSE;
  // The first operand is zero when the call itself fails and the second is its answer, so a failed
  // call reads as false.
  return kernel32.IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}
