#pragma once
// The VST 2.4 effect interface (Steinberg's published "AEffect"), as far as this system
// hosts effects: the library's "main" export returns the effect record; the host talks
// to it through its dispatcher and parameter functions and answers its callback. The
// record's layout and the opcode numbers are the interface's and never change. Every
// function uses the C calling convention.
//
// Also here: the head of a Winamp 2 DSP module's header ("winampDSPGetHeader2"), whose
// description the installer reads.

#include <cstddef>
#include <cstdint>

struct OVVstEffect;

using OVVstHostCallback = intptr_t(__cdecl*)(OVVstEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                             void* pointer, float option);
using OVVstMainExport = OVVstEffect*(__cdecl*)(OVVstHostCallback host);

struct OVVstEffect {
  int32_t magic;  // kOVVstMagic
  intptr_t(__cdecl* dispatcher)(OVVstEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                                float option);
  void(__cdecl* process)(OVVstEffect* effect, float** inputs, float** outputs, int32_t frames);  // deprecated
  void(__cdecl* setParameter)(OVVstEffect* effect, int32_t index, float value);
  float(__cdecl* getParameter)(OVVstEffect* effect, int32_t index);
  int32_t numPrograms;
  int32_t numParams;
  int32_t numInputs;
  int32_t numOutputs;
  int32_t flags;
  intptr_t reserved1;
  intptr_t reserved2;
  int32_t initialDelay;
  int32_t realQualities;
  int32_t offQualities;
  float ioRatio;
  void* object;
  void* user;
  int32_t uniqueID;
  int32_t version;
  void(__cdecl* processReplacing)(OVVstEffect* effect, float** inputs, float** outputs, int32_t frames);
  void(__cdecl* processDoubleReplacing)(OVVstEffect* effect, double** inputs, double** outputs, int32_t frames);
  char future[56];
};

#if defined(_M_IX86) || defined(__i386__)
static_assert(offsetof(OVVstEffect, numPrograms) == 20, "VST effect layout");
static_assert(offsetof(OVVstEffect, flags) == 36, "VST effect layout");
static_assert(sizeof(OVVstEffect) == 144, "VST effect layout");
#endif

constexpr int32_t kOVVstMagic = ('V' << 24) | ('s' << 16) | ('t' << 8) | 'P';
// Effect flags.
constexpr int32_t kOVVstProgramChunks = 0x20;
// The newest interface version hosted (2.4).
constexpr intptr_t kOVVstHostVersion = 2400;

// Dispatcher opcodes.
enum OVVstOpcode : int32_t {
  kVstOpen = 0,
  kVstClose = 1,
  kVstSetProgram = 2,
  kVstGetProgram = 3,
  kVstGetProgramName = 5,
  kVstEditClose = 15,
  kVstEditIdle = 19,
  kVstGetChunk = 23,
  kVstSetChunk = 24,
  kVstIdle = 53,
  kVstGetVstVersion = 58,
  kVstBeginSetProgram = 67,
  kVstEndSetProgram = 68,
};
// Host callback opcodes answered.
constexpr int32_t kVstHostVersion = 1;
constexpr int32_t kVstHostNeedIdle = 14;
constexpr int32_t kVstHostUpdateDisplay = 42;

// ---- Winamp 2 DSP modules ----
struct OVWinampDspHeader {
  int version;
  char* description;
  void* (*getModule)(int index);
};
#if defined(_M_IX86) || defined(__i386__)
static_assert(offsetof(OVWinampDspHeader, description) == 4, "Winamp DSP header layout");
#endif
using OVWinampDspGetHeaderExport = OVWinampDspHeader*(__cdecl*)();
