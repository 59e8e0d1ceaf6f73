#pragma once
// The dependency components, in the order CDependencyInstaller runs them:
//   CDotNetComponent        .NET Framework at least "/*/SpecialFeatures/MinDotNetVersion"
//                           ("dotnetfx.exe", product text 16); a failure is shown and the
//                           installation goes on
//   CMsxml4Component        the three MSXML 4 libraries copied when newer, "MSXML4.DLL"
//                           registered; never stops the installation
//   CDirectXComponent       "d3dx9_43.dll" ("d3dx943.exe", product text 15); goes on
//   CWmfComponent           Windows Media Format for Windows 2000 and XP ("WMFDist902k.exe",
//                           "WMFDist95.exe", "WMFDist110.exe"; texts 11, 12, 13); a
//                           failure is shown and cancels the installation
//   CEmptyComponent         nothing
//   CStartupMediaComponent  the media folder of Install.xml copied into "Media\"
//   CMediaServerComponent   the media-server setups a support folder holds
//
// Threading: the UI thread.

#include <windows.h>

#include <cstdint>

#include "core/OVString.h"

class CDependencyInstaller;

class CDependencyComponent {
 public:
  explicit CDependencyComponent(CDependencyInstaller& installer) : installer_(installer) {}
  virtual ~CDependencyComponent() = default;
  CDependencyComponent(const CDependencyComponent&) = delete;
  CDependencyComponent& operator=(const CDependencyComponent&) = delete;

  // True when the component is present or was installed.
  virtual bool Install() = 0;
  // Called when Install failed and the run was not cancelled; true lets the
  // installation go on.
  virtual bool OnFailure() = 0;

 protected:
  CDependencyInstaller& installer_;
};

class CDotNetComponent final : public CDependencyComponent {
 public:
  using CDependencyComponent::CDependencyComponent;
  bool Install() override;
  bool OnFailure() override;

  // The highest version among the machine's .NET entries whose "Install" is 1; 0 without.
  static uint64_t GetInstalledVersion();
  // Judges the setup's exit code: true for success (3010 also asks for a restart);
  // otherwise the installer's error text tells why.
  bool JudgeResult(DWORD exitCode);
  // The setup's own text for an exit code ("" for 0 and 3010).
  static OVString ExitCodeText(DWORD exitCode);
};

class CMsxml4Component final : public CDependencyComponent {
 public:
  using CDependencyComponent::CDependencyComponent;
  bool Install() override;
  bool OnFailure() override;
};

class CDirectXComponent final : public CDependencyComponent {
 public:
  using CDependencyComponent::CDependencyComponent;
  bool Install() override;
  bool OnFailure() override { return true; }
};

class CWmfComponent final : public CDependencyComponent {
 public:
  // COM is initialised (multithreaded) for the component's lifetime.
  explicit CWmfComponent(CDependencyInstaller& installer);
  ~CWmfComponent() override;
  bool Install() override;
  bool OnFailure() override;

  // The version this Windows needs (kWindowsMedia... of system/info/OVSystemInfo.h), 0
  // for none.
  int GetRequiredVersion();
  // Judges the setup's result from the registry: true for success; a needed restart
  // sets the restart flag, also after a failure.
  bool JudgeResult();
  // The text of an "InstallResult" value.
  static OVString ResultText(uint32_t value);

 private:
  int required_ = 0;
  bool comInitialized_ = false;
};

class CEmptyComponent final : public CDependencyComponent {
 public:
  using CDependencyComponent::CDependencyComponent;
  bool Install() override { return true; }
  bool OnFailure() override;
};

class CStartupMediaComponent final : public CDependencyComponent {
 public:
  using CDependencyComponent::CDependencyComponent;
  bool Install() override;
  bool OnFailure() override { return true; }
};

class CMediaServerComponent final : public CDependencyComponent {
 public:
  using CDependencyComponent::CDependencyComponent;
  bool Install() override;
  bool OnFailure() override { return true; }
};

namespace ovsetup {

// The two procedures' texts and switches of running the .NET or the Windows Media
// Format setup.
struct SetupTexts {
  const wchar_t* switches;
  const wchar_t* installing;
  const wchar_t* startFailure;
  const wchar_t* timeOut;
  const wchar_t* cancelled;
};
extern const SetupTexts kDotNetSetupTexts;
extern const SetupTexts kWmfSetupTexts;

// Runs a setup as both components do: the process started with the path in quotes and
// the switches, waited for in rounds of 250 ms (pending messages dispatched, progress
// advanced up to 65) and ended after the installer's time limit or a cancel. True when
// it ended by itself; *exitCode then holds its code. False with the error text set.
bool RunComponentSetup(CDependencyInstaller& installer, const OVString& path, const SetupTexts& texts, DWORD* exitCode);

// The machine's .NET setup entries and the key whose "Ident" the Windows Media Format
// choice reads.
constexpr const wchar_t* kDotNetKey = L"SOFTWARE\\Microsoft\\NET Framework Setup\\NDP";
constexpr const wchar_t* kIdentKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Cantorium";
constexpr const wchar_t* kMediaPlayerSetupKey = L"Software\\Microsoft\\MediaPlayer\\Setup";
constexpr const wchar_t* kSessionManagerKey = L"System\\CurrentControlSet\\Control\\Session Manager";

}  // namespace ovsetup
