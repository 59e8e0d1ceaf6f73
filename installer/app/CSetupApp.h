#pragma once
// CSetupApp: Setupwright's application object. Its whole life is one modal wizard: the
// start step prepares the process (COM, the controls, the single-instance mutex, the
// process record pointing at the payload, Install.xml, the switches, the skin, the
// language), runs the checks of the machine (skipped while Ctrl, Shift and F are held),
// gives the product's launcher its name and then runs the setup wizard modally, with no
// owner, from inside InitInstance. InitInstance always answers false, so no message loop
// of the framework follows: when the wizard closes, ExitInstance runs and the process
// ends with exit code 0. A start beside an incomplete package shows which file is
// missing and ends with kExitIncompletePackage before any check or page.
//
// The payload is the folder "Auralith\" beside the installer: the outside modules and
// the data are loaded from it; "System\Always Overwrite\" beside the installer holds the
// launcher.
//
// Threading: the UI thread (the one that runs the program's entry).

#include <windows.h>

#include <memory>

#include "core/OVHandle.h"
#include "core/OVString.h"
#include "system/threads/OVMutex.h"
#include "ui/framework/app/OVGuiApplication.h"

class CSetupOptions;
class CSystemFacts;

class CSetupApp : public OVGuiApplication {
 public:
  // The single-instance mutex ("Global\" is added from Windows 2000 on).
  static constexpr const wchar_t* kMutexName = L"Orvane Installer";
  // The exit code of a start without the files of the package (the payload folder
  // "Auralith\" and License.txt beside the installer); otherwise the code is 0.
  static constexpr int kExitIncompletePackage = 2;
  // The launcher as the payload carries it, renamed to the product's launcher name.
  static constexpr const wchar_t* kPayloadLauncher = L"Vireo Launcher.exe";

  // options: the record start-up fills and the wizard uses (the process's by default).
  explicit CSetupApp(CSetupOptions& options);
  CSetupApp();
  // Releases the mutex holder, then the base.
  ~CSetupApp() override;

  // The start steps and the wizard; always false (see above).
  bool InitInstance() override;
  // Unloads the outside modules, then the GUI base's exit step.
  bool ExitInstance() override;
  // True: the wizard ends with the process.
  bool RequestExit() override;

  // The checks of the machine (installer/checks/CSystemChecks.h) with the facts in use.
  bool CheckSystem();

  // Tests only: a mutex name of their own (so that runs of several test programs do not
  // meet), facts that answer as a case needs (not owned; null: the machine's), and the
  // keys that are held down at start-up (null: the keyboard's).
  void SetMutexName(const OVString& name) { mutexName_ = name; }
  void SetSystemFacts(CSystemFacts* facts) { facts_ = facts; }
  using KeyStateFunction = SHORT(WINAPI*)(int key);
  void SetKeyStateFunction(KeyStateFunction function) { keyState_ = function; }

  CSetupOptions& GetOptions() const { return options_; }
  const OVMutex* GetMutex() const { return mutex_.get(); }

 private:
  // Steps 1 to 10: everything before the "already running" test.
  void PrepareProcess();
  // The per-user copies of the maker's machine keys that registry virtualisation made.
  void RemoveVirtualStoreCopies();
  // The skin of the payload's Standard View as the settings and the saved choice name it.
  void ChooseSkin();
  // Ctrl, Shift and F are all held down.
  bool ChecksSkippedByKeys() const;
  // The payload's launcher gets the product's launcher name (a failure is ignored).
  void RenameLauncher();

  CSetupOptions& options_;
  std::unique_ptr<OVMutex> mutex_;
  OVString mutexName_{kMutexName};
  CSystemFacts* facts_ = nullptr;
  KeyStateFunction keyState_ = nullptr;
  OVIconHandle titlebarIcon_;
};

namespace ovsetup {

// The skin file start-up gives the skin service: skinFolder + the setting's skin name,
// or skinFolder + the last part of currentSkinPath when that path has at least two
// parts and the skin test accepts skinFolder + that part.
OVString ChooseSkinFile(const OVString& skinFolder, const OVString& settingName, const OVString& currentSkinPath,
                        bool (*isValidSkin)(const OVString& path));

}  // namespace ovsetup
