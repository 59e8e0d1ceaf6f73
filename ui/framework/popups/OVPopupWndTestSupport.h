#pragma once
// Helpers of the popup and dialog tests: a popup whose hooks a test sets, run on the
// test thread; a settings name unique to the process that is removed again.

#include <windows.h>

#include <functional>
#include <string>

#include "system/settings/OVSettings.h"
#include "ui/framework/popups/OVPopupWnd.h"

namespace ovuitest {

class TestPopup : public OVPopupWnd {
 public:
  int frameType = kFrameFixed;
  SIZE minimumSize{-1, -1};
  SIZE preferredSize{-1, -1};
  std::wstring settingsName;
  bool restoresSize = true;
  // Runs at the end of Initialize, inside WM_CREATE: the place to post the messages a
  // modal run should meet.
  std::function<void(TestPopup&)> onCreated;
  int enterKeys = 0;

  int GetFrameType() override { return frameType; }
  SIZE GetMinimumSize() override { return minimumSize; }
  OVString GetSettingsName() override { return OVString(settingsName.c_str()); }
  OVString GetCaption() override { return OVString(L"Test popup"); }
  bool RestoresSize() override { return restoresSize; }
  SIZE GetPreferredSize(const OVSizeQuery& query) override {
    return preferredSize.cx == -1 ? OVPopupWnd::GetPreferredSize(query) : preferredSize;
  }
  void Initialize() override {
    OVPopupWnd::Initialize();
    if (onCreated) onCreated(*this);
  }
  void OnEnterKey() override {
    ++enterKeys;
    OVPopupWnd::OnEnterKey();
  }
  // OK of a plain popup: the run ends with 1.
  void OnCommand(int id) override {
    if (id == IDOK) EndModal(1, false);
  }
};

// "<stem>-<process id>" as a saved placement's name; the value is deleted from
// "Properties" when the holder goes.
class ScopedPlacementName {
 public:
  explicit ScopedPlacementName(const wchar_t* stem)
      : name_(std::wstring(stem) + L"-" + std::to_wstring(::GetCurrentProcessId())) {}
  ~ScopedPlacementName() { OVSettings(OVPopupWnd::kPlacementNode, 0).DeleteValue(name_.c_str()); }
  ScopedPlacementName(const ScopedPlacementName&) = delete;
  ScopedPlacementName& operator=(const ScopedPlacementName&) = delete;
  const std::wstring& Get() const { return name_; }

 private:
  std::wstring name_;
};

}  // namespace ovuitest
