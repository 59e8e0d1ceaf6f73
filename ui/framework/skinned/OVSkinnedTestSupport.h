#pragma once
// Helpers of the tests of drawn windows, backgrounds, fades and tooltips: a picture
// whose every operation does nothing (for counting what callers destroy), window
// objects that answer the kind tests of a windowless control and of a system window,
// and a plain Win32 window that answers the background request with a solid colour.

#include <windows.h>

#include <cstring>
#include <vector>

#include "interfaces/OVImageServices.h"
#include "ui/framework/skinned/OVBackgroundRequest.h"
#include "ui/framework/windows/OVBasicWnd.h"
#include "ui/framework/windows/OVWindowTestSupport.h"

namespace ovuitest {

// Every operation does nothing and answers false or an empty value.
class PictureStub : public OVPicture {
 public:
  virtual ~PictureStub() = default;
  void Destroy(int flags) override {
    if (flags & 1) delete this;
  }
  bool Load(const wchar_t*, int, int, int, int, int, int, int, int, int) override { return false; }
  bool Resize(int, int, int, int, int) override { return false; }
  bool Create(int, int, HDC, int) override { return false; }
  void SetDrawable(bool) override {}
  bool IsValid() override { return false; }
  int GetWidth() override { return 0; }
  int GetHeight() override { return 0; }
  SIZE GetSize() override { return SIZE{0, 0}; }
  RECT GetBounds() override { return RECT{0, 0, 0, 0}; }
  bool CopyFrom(OVPicture*) override { return false; }
  HDC GetDC() override { return nullptr; }
  bool DrawToDC(HDC, int, int, int, int, int, int, int, int, int) override { return false; }
  bool DrawTo(OVPicture*, const RECT*, int) override { return false; }
  bool CopyRectTo(OVPicture*, const RECT*, const RECT*) override { return false; }
  void SetDrawMode(int) override {}
  int GetDrawMode() override { return 0; }
  void SetOpacity(int) override {}
  int GetOpacity() override { return 255; }
  bool FillRect(int, int, int, int, COLORREF, int, int) override { return false; }
  bool Draw3DRect(int, int, int, int, COLORREF, COLORREF, int) override { return false; }
  bool DrawLine(int, int, int, int, COLORREF, int) override { return false; }
  bool MoveTo(int, int) override { return false; }
  RECT* GetClipRect(RECT*, int, int) override { return nullptr; }
  bool SetClipRect(const RECT*, int) override { return false; }
  POINT GetOrigin() override { return POINT{0, 0}; }
  bool SetOrigin(int, int) override { return false; }
  bool CaptureRect(const RECT*, int, int, int, int, int) override { return false; }
  bool FillGradient(const RECT*, COLORREF, COLORREF, COLORREF, COLORREF, int) override { return false; }
  bool DrawText(const wchar_t*, RECT*, COLORREF, OVFont*, int, int, int) override { return false; }
  bool RestoreAlpha(int, const RECT*) override { return false; }
  uint32_t GetPixel(int, int) override { return 0; }
  bool SetPixel(int, int, uint32_t) override { return false; }
  bool DrawIcon(HICON, const RECT*) override { return false; }
  bool BlendWithColor(COLORREF, int) override { return false; }
  bool SetFrameSize(int, int, const RECT*) override { return false; }
  SIZE GetFrameSize() override { return SIZE{0, 0}; }
  bool DrawFrame(OVPicture*, const RECT*, int, int, int) override { return false; }
  bool Fill(COLORREF, int) override { return false; }
  bool SetShadow(int) override { return false; }
  RECT GetShadowMargins() override { return RECT{0, 0, 0, 0}; }
  bool DrawShadow(int) override { return false; }
};

// A windowless window that passes the kind test of a windowless control.
class ControlLikeWnd : public TestWnd {
 public:
  bool IsKindOf(const char* className) const override {
    return (className != nullptr && std::strcmp(className, "OVControlWnd") == 0) || TestWnd::IsKindOf(className);
  }
};

// A wrapper of an HWND that passes the kind test of a framework window with an HWND.
class SystemWndWrapper : public OVBasicWnd {
 public:
  explicit SystemWndWrapper(HWND hwnd) : OVBasicWnd(hwnd) {}
  bool IsKindOf(const char* className) const override {
    return (className != nullptr && std::strcmp(className, "OVSystemWnd") == 0) || OVBasicWnd::IsKindOf(className);
  }
};

// A hidden top-level window at rect (screen coordinates) that answers the background
// request (0x8899) by filling the destination with colour, and records each request.
class BackgroundAnsweringWindow {
 public:
  BackgroundAnsweringWindow(const RECT& rect, COLORREF colour) : colour_(colour) {
    static ATOM atom = [] {
      WNDCLASSW windowClass{};
      windowClass.lpfnWndProc = Procedure;
      windowClass.hInstance = ::GetModuleHandleW(nullptr);
      windowClass.lpszClassName = L"OVBackgroundAnsweringWindow";
      return ::RegisterClassW(&windowClass);
    }();
    (void)atom;
    hwnd_ = ::CreateWindowExW(0, L"OVBackgroundAnsweringWindow", L"", WS_POPUP, rect.left, rect.top,
                              rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~BackgroundAnsweringWindow() {
    if (::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
  }
  BackgroundAnsweringWindow(const BackgroundAnsweringWindow&) = delete;
  BackgroundAnsweringWindow& operator=(const BackgroundAnsweringWindow&) = delete;
  HWND Get() const { return hwnd_; }

  std::vector<ovui::OVBackgroundRequest> requests;

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<BackgroundAnsweringWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message != ovui::kMessagePaintBackground || self == nullptr || wParam == 0) {
      return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }
    const auto& request = *reinterpret_cast<const ovui::OVBackgroundRequest*>(wParam);
    self->requests.push_back(request);
    int width = request.rect.right - request.rect.left;
    int height = request.rect.bottom - request.rect.top;
    if (request.targetSurface != nullptr) {
      request.targetSurface->FillRect(request.destinationX, request.destinationY, request.destinationX + width,
                                      request.destinationY + height, self->colour_, 255, 255);
    }
    return 1;
  }

  HWND hwnd_ = nullptr;
  COLORREF colour_;
};

}  // namespace ovuitest
