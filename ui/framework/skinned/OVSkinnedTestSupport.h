#pragma once
// Helpers of the tests of drawn windows, backgrounds, fades and tooltips: a picture
// whose every operation does nothing (for counting what callers destroy), window
// objects that answer the kind tests of a windowless control and of a system window,
// and a plain Win32 window that answers the background request with a solid colour.

#include <windows.h>

#include <cstring>
#include <vector>

#include "interfaces/OVImageServices.h"
#include "ui/framework/drawing/OVImageFallback.h"
#include "ui/framework/skinned/OVBackgroundRequest.h"
#include "ui/framework/windows/OVBasicWnd.h"
#include "ui/framework/windows/OVWindowTestSupport.h"

namespace ovuitest {

// Every operation does nothing and answers false or an empty value; tests derive from it
// to count or record calls.
class PictureStub : public ovui::EmptyPicture {
 public:
  virtual ~PictureStub() = default;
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
