// A COM library for the registration tests. It registers one class whose identifier it
// takes from the environment variable OV_TEST_COM_CLSID, so that concurrent test runs
// in one Wine prefix never share a key: HKEY_CURRENT_USER\Software\Classes\CLSID\<id>
// with InprocServer32 = this library's path. Without the variable, or with
// OV_TEST_COM_FAIL set, registration fails. With OV_TEST_COM_NEEDS naming a file, it
// registers only when that file is found relative to the current folder, as a library
// does that registers a type library or reads a data file named without its folder.
// With OV_TEST_COM_FAULT set, registering and unregistering write through a null
// pointer, as a broken library does. With OV_TEST_COM_APARTMENT set to "sta", "mta" or
// "none", it registers only when the calling thread is in that kind of apartment ("none":
// not in a single-threaded one, as a thread that never initialised COM).
// It serves no objects.

#include <windows.h>

#include <objbase.h>
#include <olectl.h>

#include <string>

namespace {

HINSTANCE g_instance = nullptr;

bool ClassKeyPath(std::wstring* path) {
  wchar_t id[64];
  const DWORD length = GetEnvironmentVariableW(L"OV_TEST_COM_CLSID", id, 64);
  if (length == 0 || length >= 64) return false;
  *path = std::wstring(L"Software\\Classes\\CLSID\\") + id;
  return true;
}

void FaultWhenAsked() {
  if (GetEnvironmentVariableW(L"OV_TEST_COM_FAULT", nullptr, 0) == 0) return;
  volatile int* nowhere = nullptr;
  *nowhere = 1;
}

bool IsInExpectedApartment() {
  wchar_t expected[8];
  const DWORD length = GetEnvironmentVariableW(L"OV_TEST_COM_APARTMENT", expected, 8);
  if (length == 0 || length >= 8) return true;
  APTTYPE type = APTTYPE_CURRENT;
  APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
  const bool known = SUCCEEDED(CoGetApartmentType(&type, &qualifier));
  const bool singleThreaded = known && (type == APTTYPE_STA || type == APTTYPE_MAINSTA);
  if (lstrcmpW(expected, L"sta") == 0) return singleThreaded;
  if (lstrcmpW(expected, L"mta") == 0) return known && type == APTTYPE_MTA;
  return !singleThreaded;
}

bool ShouldFail() {
  FaultWhenAsked();
  if (!IsInExpectedApartment()) return true;
  if (GetEnvironmentVariableW(L"OV_TEST_COM_FAIL", nullptr, 0) > 0) return true;
  wchar_t needed[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"OV_TEST_COM_NEEDS", needed, MAX_PATH);
  return length > 0 && length < MAX_PATH && GetFileAttributesW(needed) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
  std::wstring path;
  if (ShouldFail() || !ClassKeyPath(&path)) return SELFREG_E_CLASS;
  wchar_t module[MAX_PATH];
  const DWORD length = GetModuleFileNameW(g_instance, module, MAX_PATH);
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, (path + L"\\InprocServer32").c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return SELFREG_E_CLASS;
  }
  const LONG result =
      RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(module), (length + 1) * sizeof(wchar_t));
  RegCloseKey(key);
  return result == ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
  std::wstring path;
  if (ShouldFail() || !ClassKeyPath(&path)) return SELFREG_E_CLASS;
  RegDeleteKeyW(HKEY_CURRENT_USER, (path + L"\\InprocServer32").c_str());
  const LONG result = RegDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND ? S_OK : SELFREG_E_CLASS;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID, REFIID, void** object) {
  if (object != nullptr) *object = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  return S_OK;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_instance = instance;
  return TRUE;
}
