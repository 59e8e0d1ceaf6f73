#pragma once
// A skin scripted by a test: elements with a chosen natural size, image count and
// placement, and values by section and name. Every element paints image i as a solid fill in
// ScriptedSkin::ImageColour (i), so a pixel tells which image went where, and each Draw
// is recorded. An element's picture (GetPicture, made through the image module on the
// first ask) is its strip of those fills; its opacity acts on the element's draws, as a
// skin's picture does, and each Draw records it. ScopedScriptedSkin puts it in place of the tools module's skin while it
// lives (ovui::SetSkinServiceOverride).

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/OVImageServices.h"
#include "interfaces/OVToolsServices.h"
#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/skin/OVSkin.h"

namespace ovuitest {

class ScriptedSkin final : public OVSkinService {
 public:
  struct Draw {
    std::wstring section;
    std::wstring name;
    RECT rect;
    int index;
    OVPicture* surface;
    int alpha = 255;  // the opacity of the element's picture at the draw
  };

  class Element final : public OVSkinElement {
   public:
    Element(ScriptedSkin* skin, std::wstring section, std::wstring name, SIZE size, int images)
        : skin_(skin), section_(std::move(section)), name_(std::move(name)), size_(size), images_(images) {}
    ~Element() {
      if (picture_ != nullptr) picture_->Destroy(1);
    }
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;
    bool PaintIntoPicture(OVPicture* picture, int, int, int) override {
      if (picture == nullptr || !picture->Create(size_.cx, size_.cy, nullptr, 0)) return false;
      return Draw(picture, picture->GetBounds(), 0);
    }
    bool Draw(OVPicture* surface, RECT rect, int flags) override {
      const int alpha = picture_ != nullptr ? picture_->GetOpacity() : 255;
      skin_->draws.push_back(ScriptedSkin::Draw{section_, name_, rect, flags, surface, alpha});
      if (surface == nullptr) return false;
      return surface->FillRect(rect.left, rect.top, rect.right, rect.bottom, ImageColour(flags), 255, alpha);
    }
    bool GetSize(SIZE* out) override {
      if (out != nullptr) *out = size_;
      return out != nullptr;
    }
    bool IsValid() override { return true; }
    bool HasTransparency() override { return false; }
    int GetImageCount() override { return images_; }
    RECT GetPlacement(RECT rect) override { return placement ? placement(rect) : OVCenteredPlacement(rect, size_); }
    OVPicture* GetPicture() override {
      if (picture_ == nullptr) {
        OVPicture* strip = ovui::CreateImage();
        if (!strip->Create(size_.cx * images_, size_.cy, nullptr, 0)) {
          strip->Destroy(1);
          return nullptr;
        }
        strip->SetFrameSize(size_.cx, size_.cy, nullptr);
        for (int i = 0; i < images_; ++i) {
          strip->FillRect(i * size_.cx, 0, (i + 1) * size_.cx, size_.cy, ImageColour(i), 255, 255);
        }
        picture_ = strip;
      }
      return picture_;
    }

    // The placement the test scripts; null centres the natural size.
    std::function<RECT(const RECT&)> placement;

   private:
    ScriptedSkin* skin_;
    std::wstring section_;
    std::wstring name_;
    SIZE size_;
    int images_;
    OVPicture* picture_ = nullptr;  // owned
  };

  // A distinct opaque colour per image index.
  static COLORREF ImageColour(int index) { return RGB(10 + 20 * (index & 7), 200 - 20 * (index & 7), 40 * (index & 3)); }

  Element* AddElement(const std::wstring& section, const std::wstring& name, SIZE size, int images) {
    auto& element = elements_[Key(section, name)];
    element = std::make_unique<Element>(this, section, name, size, images);
    return element.get();
  }
  void SetValue(const std::wstring& section, const std::wstring& name, int value) { values_[Key(section, name)] = value; }
  // The draws of one element, in order.
  std::vector<Draw> DrawsOf(const std::wstring& section, const std::wstring& name) const {
    std::vector<Draw> found;
    for (const Draw& draw : draws) {
      if (draw.section == section && draw.name == name) found.push_back(draw);
    }
    return found;
  }

  bool Load() override { return true; }
  OVSkinElement* GetElement(const wchar_t* section, const wchar_t* name, bool) override {
    if (section == nullptr || name == nullptr) return nullptr;
    auto found = elements_.find(Key(section, name));
    return found != elements_.end() ? found->second.get() : nullptr;
  }
  bool HasElement(const wchar_t* section, const wchar_t* name) override { return GetElement(section, name, false) != nullptr; }
  int GetValue(const wchar_t* section, const wchar_t* name, int defaultValue, int, int) override {
    if (section == nullptr || name == nullptr) return defaultValue;
    auto found = values_.find(Key(section, name));
    return found != values_.end() ? found->second : defaultValue;
  }
  OVSkinService* SetMode(int mode) override {
    mode_ = mode;
    return this;
  }
  uint8_t GetMode() override { return static_cast<uint8_t>(mode_); }
  HICON LoadIcon(const wchar_t*, int) override { return nullptr; }
  bool SetSkinFile(const wchar_t*) override { return true; }
  bool IsSkinActive() override { return mode_ == 0; }
  bool AttachWindow(HWND window) override {
    attached.push_back(window);
    return true;
  }
  RECT GetRect(const wchar_t*, const wchar_t*, RECT defaultRect, int) override { return defaultRect; }

  std::vector<Draw> draws;
  // The windows handed to AttachWindow, in order.
  std::vector<HWND> attached;

 private:
  static std::wstring Key(const std::wstring& section, const std::wstring& name) { return section + L"|" + name; }

  std::map<std::wstring, std::unique_ptr<Element>> elements_;
  std::map<std::wstring, int> values_;
  int mode_ = 0;
};

// Puts a scripted skin in place of the module's while it lives.
class ScopedScriptedSkin {
 public:
  ScopedScriptedSkin() : previous_(ovui::SetSkinServiceOverride(&skin)) {}
  ~ScopedScriptedSkin() { ovui::SetSkinServiceOverride(previous_); }
  ScopedScriptedSkin(const ScopedScriptedSkin&) = delete;
  ScopedScriptedSkin& operator=(const ScopedScriptedSkin&) = delete;

  ScriptedSkin skin;

 private:
  OVSkinService* previous_;
};

}  // namespace ovuitest
