/*
 * Loads an effect library, checks that it is an effect of a supported version, collects its
 * program names and carries its last program and state from one session to the next. Calls to the
 * effect's dispatcher go through Dispatch, except the idle requests answered in HostCallback,
 * which may arrive before the effect is known to the object. Load begins with Close, and Close
 * runs in a fixed order: save, close the effect, free the library. The settings node is found by
 * the library's file name, so name_ must stay set until the state is saved.
 */
#include "installer/packages/CVstHost.h"

#include <vector>

#include "core/OVByteBuffer.h"
#include "core/OVPropertySet.h"
#include "system/modules/OVModuleLoader.h"
#include "system/modules/OVSkinModeGuard.h"
#include "system/paths/OVPaths.h"
#include "system/settings/OVSettings.h"

namespace {

constexpr int kMaxPrograms = 4096;
constexpr intptr_t kMaxChunkBytes = 16 * 1024 * 1024;
// The program-name buffer: far more than the interface's 24 characters, as effects
// overrun it.
constexpr size_t kProgramNameBytes = 1024;

OVString ProgramNodeName(const OVString& name) {
  return OVString(L"Plugins\\DSP\\") + name;
}

// Restores the current folder when it goes.
class CurrentFolderScope {
 public:
  explicit CurrentFolderScope(const OVString& folder) {
    // The call returns 0 on failure and the size it needs when the buffer is too small, so only a
    // result from 1 to 1023 means a folder worth restoring.
    saved_ = GetCurrentDirectoryW(1024, previous_) > 0 && GetCurrentDirectoryW(1024, previous_) < 1024;
    if (!folder.IsEmpty()) SetCurrentDirectoryW(folder);
  }
  ~CurrentFolderScope() {
    if (saved_) SetCurrentDirectoryW(previous_);
  }

 private:
  wchar_t previous_[1024] = {};
  bool saved_ = false;
};

}  // namespace

CVstHost::CVstHost(StateListener owner) : owner_(owner) {}

CVstHost::~CVstHost() {
  Close();
}

// Static, because the effect calls it as a plain function, possibly while "main" is still running.
// It therefore works on the effect passed in, which can be null, and not on effect_.
intptr_t CVstHost::HostCallback(OVVstEffect* effect, int32_t opcode, int32_t, intptr_t, void*, float) {
  switch (opcode) {
    case kVstHostVersion:
      return kOVVstHostVersion;
    case kVstHostNeedIdle:
      if (effect != nullptr) effect->dispatcher(effect, kVstIdle, 0, 0, nullptr, 0.0f);
      return 0;
    case kVstHostUpdateDisplay:
      if (effect != nullptr) effect->dispatcher(effect, kVstEditIdle, 0, 0, nullptr, 0.0f);
      return 0;
    default:
      return 0;
  }
}

intptr_t CVstHost::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* pointer, float option) {
  if (effect_ == nullptr) return -1;
  return effect_->dispatcher(effect_, opcode, index, value, pointer, option);
}

bool CVstHost::Load(const OVString& path, bool force) {
  if (!force && effect_ != nullptr) return true;
  Close();
  // Stays in force until Load returns, so the effect also finds its files while it opens and
  // switches programs.
  CurrentFolderScope folder(GetFolderOfPath(path));
  OVSkinModeGuard skinMode(0);
  if (!library_.Load(path)) return false;
  name_ = GetFileNameOfPath(path);
  const int dot = name_.ReverseFind(L'.');
  // Only the last extension is cut: "my.verb.dll" becomes "my.verb", while ".dll", with its dot at
  // 0, stays whole.
  if (dot > 0) name_ = name_.Left(dot);
  const auto main = ovsystem::ExportAs<OVVstMainExport>(library_.GetProcAddress("main"));
  OVVstEffect* effect = main != nullptr ? main(&CVstHost::HostCallback) : nullptr;
  if (effect == nullptr || effect->magic != kOVVstMagic || effect->dispatcher == nullptr) {
    library_.Free();
    name_.Empty();
    return false;
  }
  // Dispatch answers -1 until this is set, so it has to come before the open call.
  effect_ = effect;
  // The version is asked only after the open call was answered with 0. An answer of 2500 exceeds
  // the host's 2400 and is refused; older versions pass.
  if (Dispatch(kVstOpen, 0, 0, nullptr, 0.0f) != 0 ||
      Dispatch(kVstGetVstVersion, 0, 0, nullptr, 0.0f) > kOVVstHostVersion) {
    Close();
    return false;
  }
  // A name can be read only for the selected program, so the loop selects each one and the
  // original selection is put back after it.
  const intptr_t current = Dispatch(kVstGetProgram, 0, 0, nullptr, 0.0f);
  // A count of zero or less simply skips the loop.
  const int count = effect_->numPrograms < kMaxPrograms ? effect_->numPrograms : kMaxPrograms;
  std::vector<char> buffer(kProgramNameBytes + 1);
  for (int program = 0; program < count; ++program) {
    // Cleared each time, so an effect that writes nothing gives an empty name and not the one
    // before it.
    std::fill(buffer.begin(), buffer.end(), '\0');
    Dispatch(kVstSetProgram, 0, program, nullptr, 0.0f);
    Dispatch(kVstGetProgramName, 0, 0, buffer.data(), 0.0f);
    buffer[kProgramNameBytes] = '\0';
    OVString programName;
    programName.FromAnsi(buffer.data());
    if (programName.IsEmpty()) programName = OVString(L"Unnamed Slot (%d)", OVFormatArg(program));
    programNames_.Add(programName);
  }
  Dispatch(kVstSetProgram, 0, current, nullptr, 0.0f);

  OVSettings settings(ProgramNodeName(name_), 0);
  if (settings.Exists()) {
    const int last = settings.GetInt(L"Last Program Index", -1);
    OVString data;
    settings.GetString(data, L"Last Program Data");
    if (last != -1 && !data.IsEmpty()) {
      // SetState ignores the program number when it has data, so the program is selected here
      // first.
      Dispatch(kVstSetProgram, 0, last, nullptr, 0.0f);
      SetState(data, last, true);
    }
  }
  return true;
}

OVString CVstHost::GetState() {
  OVString state;
  if (effect_ == nullptr) return state;
  if ((effect_->flags & kOVVstProgramChunks) != 0) {
    void* chunk = nullptr;
    // Index 1 asks for the current program alone, not the whole bank. The memory belongs to the
    // effect and is encoded at once.
    const intptr_t bytes = Dispatch(kVstGetChunk, 1, 0, &chunk, 0.0f);
    if (chunk != nullptr && bytes > 0 && bytes <= kMaxChunkBytes) {
      state.FromBytesBase64(static_cast<const uint8_t*>(chunk), static_cast<int>(bytes));
    }
    return state;
  }
  // Without a setter the values could never be restored, so no state is given even if they can be
  // read.
  if (effect_->numParams <= 0 || effect_->getParameter == nullptr || effect_->setParameter == nullptr) return state;
  OVPropertySet values;
  for (int i = 0; i < effect_->numParams; ++i) {
    values.SetDouble(OVString(L"%d", OVFormatArg(i)), effect_->getParameter(effect_, i));
  }
  return values.ToXML(OVString(L"XMLPH"), false, 1.0);
}

// Data wins over program: the number is used only when data is empty. The begin and end calls
// enclose the change in either case.
void CVstHost::SetState(const OVString& data, int program, bool notify) {
  if (effect_ == nullptr) return;
  Dispatch(kVstBeginSetProgram, 0, 0, nullptr, 0.0f);
  if (!data.IsEmpty()) {
    if ((effect_->flags & kOVVstProgramChunks) != 0) {
      OVByteBuffer bytes;
      data.ToBytesBase64(bytes);
      if (bytes.GetLength() > 0) {
        Dispatch(kVstSetChunk, 1, static_cast<intptr_t>(bytes.GetLength()), bytes.GetData(), 0.0f);
      }
    } else if (effect_->setParameter != nullptr) {
      OVPropertySet values;
      if (values.FromXML(data, OVString(L"XMLPH"), 1.0)) {
        for (int i = 0; i < effect_->numParams; ++i) {
          const OVString name(L"%d", OVFormatArg(i));
          // A parameter absent from the text keeps its present value.
          if (values.Contains(name)) {
            effect_->setParameter(effect_, i, static_cast<float>(values.GetDouble(name, 0.0)));
          }
        }
      }
    }
  } else if (program >= 0) {
    Dispatch(kVstSetProgram, 0, program, nullptr, 0.0f);
  }
  Dispatch(kVstEndSetProgram, 0, 0, nullptr, 0.0f);
  if (notify && owner_ != nullptr) owner_(this);
}

// Needs the effect open and name_ set, so Close calls it before anything else.
void CVstHost::SaveState() {
  OVSettings settings(ProgramNodeName(name_), 1);
  settings.SetInt(L"Last Program Index", static_cast<int>(Dispatch(kVstGetProgram, 0, 0, nullptr, 0.0f)));
  settings.SetString(L"Last Program Data", GetState());
  Dispatch(kVstEditClose, 0, 0, nullptr, 0.0f);
  editorOpen_ = false;
}

void CVstHost::Close() {
  if (effect_ != nullptr) {
    if (editorOpen_) SaveState();
    // The effect's code lies in the library, so it must be closed before the library is freed.
    Dispatch(kVstClose, 0, 0, nullptr, 0.0f);
    effect_ = nullptr;
  }
  // Runs without an effect too, which makes a second Close harmless and lets Load start from an
  // empty state.
  library_.Free();
  name_.Empty();
  programNames_.RemoveAll();
}
