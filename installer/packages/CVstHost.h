#pragma once
// CVstHost: hosts one VST 2.x effect library (interfaces/OVVstEffect.h). The installer
// uses it to recognise the effects a plug-in package brings: Load succeeds only for a
// genuine effect ("main" export, the magic "VstP", effOpen answered with 0) of interface
// version 2.4 or older, and the effect's name and program names become known. The
// effect's last program and its state are kept in its sub-node of "Plugins\DSP" ("Last
// Program Index", "Last Program Data"): restored by Load, saved by Close while an editor
// is open.
//
// State text: for an effect whose programs are chunks (flag 0x20) the current program's
// chunk in base64 (a line feed after every 64 characters); otherwise an "XMLPH" property
// set (version 1.0) with one property per parameter, named by its decimal index.
//
// The library is loaded by its full path, with the current folder set to its folder
// meanwhile (effects find their own files there). Limits: at most 4096 programs are
// named, a chunk of at most 16 MiB is read.
//
// Threading: the UI thread.

#include <windows.h>

#include "core/OVLibrary.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "interfaces/OVVstEffect.h"

class CVstHost {
 public:
  // owner: told when a state was restored (null: nobody); the installer gives none.
  using StateListener = void (*)(CVstHost* host);
  explicit CVstHost(StateListener owner = nullptr);
  ~CVstHost();
  CVstHost(const CVstHost&) = delete;
  CVstHost& operator=(const CVstHost&) = delete;

  // Without force an effect already loaded stays and the answer is true; otherwise any
  // effect is closed first. True when path holds an effect this host accepts.
  bool Load(const OVString& path, bool force);
  // Saves the state while an editor is open, closes the effect and frees the library.
  void Close();
  bool IsLoaded() const { return effect_ != nullptr; }

  OVString GetName() const { return name_; }
  const OVStringArray& GetProgramNames() const { return programNames_; }
  // The state text of the current program; "" when the effect has none to give.
  OVString GetState();
  // Restores data (a state text) or, without data, selects program (when 0 or more).
  void SetState(const OVString& data, int program, bool notify);
  // The dispatcher's answer; -1 without an effect.
  intptr_t Dispatch(int32_t opcode, int32_t index, intptr_t value, void* pointer, float option);
  // The callback handed to "main".
  static intptr_t __cdecl HostCallback(OVVstEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                                       void* pointer, float option);
  // Tests: an editor counts as open (Close then saves the state).
  void SetEditorOpenForTesting(bool open) { editorOpen_ = open; }

  // The audio format effects are prepared for.
  static constexpr int kBitsPerSample = 16;
  static constexpr int kSampleRate = 44100;
  static constexpr int kChannels = 2;
  static constexpr int kBlockSize = 4096;

 private:
  void SaveState();

  StateListener owner_;
  OVLibrary library_;
  OVVstEffect* effect_ = nullptr;
  OVString name_;
  OVStringArray programNames_;
  bool editorOpen_ = false;
};
