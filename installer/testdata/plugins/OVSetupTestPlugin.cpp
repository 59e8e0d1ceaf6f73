// A plug-in of one kind (OV_TEST_PLUGIN_KIND) for the registration tests:
//  1 the product's input plug-in interface 4 ("TST" and "TS2"), 2 the same answering
//  interface 3, 3 interface 4 with no file types, 4 a Winamp input module, 5 a Winamp
//  DSP module, 6 a Winamp visualisation module, 7 a VST 2.4 effect with parameters,
//  8 a VST effect of interface 2.5, 9 a VST 2.4 effect whose programs are chunks,
//  10 a Girder remote-control plug-in, 11 a library of none of these kinds.

#include <windows.h>

#include <cstring>

#include "core/OVStringSink.h"
#include "interfaces/OVInputPlugin.h"
#include "interfaces/OVVstEffect.h"

#define OV_EXPORT extern "C" __declspec(dllexport)

#if OV_TEST_PLUGIN_KIND <= 3
namespace {

class TestSource final : public OVInputSource {
 public:
  void Destroy(int flags) override {
    if ((flags & 1) != 0) delete this;
  }
  int Open(const wchar_t*) override { return -1; }
  int GetInfo(int code, OVStringSink* out) override {
    switch (code) {
      case 2:
        out->SetText(L"Test Input Plugin", -1);
        return 0;
      case 4:
        out->SetText(OV_TEST_PLUGIN_KIND == 3 ? L"" : L"TST; Test Audio File (*.TST);TS2", -1);
        return 0;
      case kOVInputInfoInterfaceVersion:
        out->SetText(OV_TEST_PLUGIN_KIND == 2 ? L"3" : L"4", -1);
        return 0;
      default:
        return -1;
    }
  }
  int Set(int, const wchar_t*) override { return -1; }
  int Control(int, HWND, int) override { return -1; }
  int Read(void*, int) override { return -1; }
  int DecodeMore() override { return -1; }
  int Flush() override { return 0; }
};

}  // namespace

OV_EXPORT OVInputSource* __cdecl GetInputSource(OVPluginHost*) {
  return new TestSource();
}
#endif

#if OV_TEST_PLUGIN_KIND == 4
namespace {
char description[] = "Winamp Test Input";
char extensions[] = "WTA;WTB\0Winamp Test Files (*.WTA;*.WTB)\0WTC\0Third Kind\0";
OVWinampInputModule module = {0x100, description, nullptr, nullptr, extensions, 0,
                              1,     nullptr,     nullptr, nullptr, nullptr};
}  // namespace
OV_EXPORT OVWinampInputModule* __cdecl winampGetInModule2() {
  return &module;
}
#endif

#if OV_TEST_PLUGIN_KIND == 5
namespace {
char description[] = "Winamp Test DSP";
OVWinampDspHeader header = {0x20, description, nullptr};
}  // namespace
OV_EXPORT OVWinampDspHeader* __cdecl winampDSPGetHeader2() {
  return &header;
}
#endif

#if OV_TEST_PLUGIN_KIND == 6
OV_EXPORT void* __cdecl winampVisGetHeader() {
  return nullptr;
}
#endif

#if OV_TEST_PLUGIN_KIND >= 7 && OV_TEST_PLUGIN_KIND <= 9
namespace {

constexpr int kPrograms = 3;
OVVstEffect effect = {};
int currentProgram = 0;
float parameters[2] = {0.25f, 0.5f};
unsigned char chunk[100];
// What the host did, for the tests: opcodes in order, written to a file named by
// OV_VST_LOG when set.
void Log(int32_t opcode, intptr_t value) {
  wchar_t path[MAX_PATH];
  if (GetEnvironmentVariableW(L"OV_VST_LOG", path, MAX_PATH) == 0) return;
  HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  char line[64];
  const int length = wsprintfA(line, "%d %d\n", static_cast<int>(opcode), static_cast<int>(value));
  DWORD written = 0;
  WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
  CloseHandle(file);
}

intptr_t __cdecl Dispatcher(OVVstEffect*, int32_t opcode, int32_t index, intptr_t value, void* pointer, float) {
  if (opcode != kVstGetProgramName && opcode != kVstGetProgram)
    Log(opcode, opcode == kVstSetChunk ? value : index + value);
  switch (opcode) {
    case kVstOpen:
      return 0;
    case kVstGetVstVersion:
      return OV_TEST_PLUGIN_KIND == 8 ? 2500 : 2400;
    case kVstGetProgram:
      return currentProgram;
    case kVstSetProgram:
      currentProgram = static_cast<int>(value);
      return 0;
    case kVstGetProgramName:
      // Program 1 has no name.
      strcpy(static_cast<char*>(pointer), currentProgram == 1 ? "" : (currentProgram == 0 ? "Warm" : "Bright"));
      return 0;
    case kVstGetChunk:
      for (int i = 0; i < 100; ++i) chunk[i] = static_cast<unsigned char>(i + currentProgram);
      *static_cast<void**>(pointer) = chunk;
      return sizeof(chunk);
    case kVstSetChunk:
      return 0;
    default:
      return 0;
  }
}
void __cdecl SetParameter(OVVstEffect*, int32_t index, float value) {
  if (index >= 0 && index < 2) parameters[index] = value;
  Log(1000 + index, static_cast<intptr_t>(value * 100));
}
float __cdecl GetParameter(OVVstEffect*, int32_t index) {
  return index >= 0 && index < 2 ? parameters[index] : 0.0f;
}

}  // namespace

// The export is named "main", which C++ keeps for programs: the function gets another
// name in the source and "main" as its symbol (these libraries are built for the 64-bit
// tests only, where symbols carry no leading underscore).
OV_EXPORT OVVstEffect* __cdecl VstEntry(OVVstHostCallback host) __asm__("main");
OV_EXPORT OVVstEffect* __cdecl VstEntry(OVVstHostCallback host) {
  if (host == nullptr || host(nullptr, kVstHostVersion, 0, 0, nullptr, 0.0f) != kOVVstHostVersion) return nullptr;
  effect.magic = kOVVstMagic;
  effect.dispatcher = &Dispatcher;
  effect.setParameter = &SetParameter;
  effect.getParameter = &GetParameter;
  effect.numPrograms = kPrograms;
  effect.numParams = 2;
  effect.flags = OV_TEST_PLUGIN_KIND == 9 ? kOVVstProgramChunks : 0;
  return &effect;
}
#endif

#if OV_TEST_PLUGIN_KIND == 10
OV_EXPORT int WINAPI gir_requested_api(int maxApi) {
  return maxApi >= 1 ? 1 : 0;
}
OV_EXPORT int WINAPI gir_open(int, int, int, void* table) {
  return table != nullptr && *static_cast<int*>(table) > 0 ? 1 : 0;
}
OV_EXPORT int WINAPI gir_devicenum() {
  return 42;
}
OV_EXPORT int WINAPI gir_close() {
  return 1;
}
OV_EXPORT int WINAPI gir_start() {
  return 1;
}
OV_EXPORT int WINAPI gir_stop() {
  return 1;
}
OV_EXPORT void WINAPI gir_name(char* data, int size) {
  lstrcpynA(data, "Test Remote", size);
}
OV_EXPORT void WINAPI gir_description(char* data, int size) {
  lstrcpynA(data, "A remote for tests", size);
}
OV_EXPORT void WINAPI gir_version(char* data, int size) {
  lstrcpynA(data, "1.2.3", size);
}
#endif

#if OV_TEST_PLUGIN_KIND == 11
OV_EXPORT int __cdecl NothingToSeeHere() {
  return 0;
}
#endif

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
  return TRUE;
}

#undef OV_EXPORT
