// The framework's cost per window and per message: 1,000 child windows created and
// destroyed through OVSystemWnd beside plain CreateWindowExW / DestroyWindow, and
// 100,000 sent messages through the shared window procedure and the message switch
// beside a plain window procedure.

#include <benchmark/benchmark.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/framework/syswnd/OVSystemWnd.h"

namespace {

// The benchmark names spell out this count and the next as text, so a change here has to be made
// there too.
constexpr int kChildren = 1000;
constexpr int kMessages = 100000;
// Both window procedures count this same number, so the two send loops differ only in the road the
// message takes.
constexpr UINT kCountedMessage = OVMessageWnd::kPrivateMessage;

std::wstring ClassName(const wchar_t* stem) {
  return std::wstring(L"OVBench") + stem + L"-" + std::to_wstring(::GetCurrentProcessId());
}

LONG g_plainCount = 0;

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kCountedMessage) return ++g_plainCount;
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

const wchar_t* PlainClass() {
  // The static is initialized on the first call, which registers the class exactly once. The
  // string lives until the process ends, so the returned pointer stays valid for every later
  // creation.
  static const std::wstring name = [] {
    std::wstring className = ClassName(L"Plain");
    WNDCLASSW windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = PlainProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className.c_str();
    ::RegisterClassW(&windowClass);
    return className;
  }();
  return name.c_str();
}

// A window whose only own work is a counter, so the time measured is that of the road to
// OnPrivateMessage: lookup, bound handlers and switch.
class CountingWnd : public OVSystemWnd {
 public:
  bool CreatePopup() {
    return Create(0, ClassName(L"Framework").c_str(), L"", WS_POPUP, RECT{0, 0, 100, 100}, OVWndRef(), 0,
                  nullptr, true, true);
  }
  LRESULT OnPrivateMessage(WPARAM, LPARAM) override { return ++count; }
  LONG count = 0;
};

void BM_CreateDestroy1000Children_OVSystemWnd(benchmark::State& state) {
  // The parent is made before the timed loop, so its creation is not measured.
  CountingWnd parent;
  parent.CreatePopup();
  std::wstring childClass = ClassName(L"Child");
  for (auto _ : state) {
    std::vector<std::unique_ptr<OVSystemWnd>> children;
    children.reserve(kChildren);
    for (int i = 0; i < kChildren; ++i) {
      auto child = std::make_unique<OVSystemWnd>();
      child->CreateChild(OVWndRef(&parent), childClass.c_str());
      children.push_back(std::move(child));
    }
    // Destroy runs while the objects still exist; they are freed when the vector leaves scope,
    // still inside the iteration, so their allocation and release count as part of the framework's
    // cost.
    for (auto& child : children) child->Destroy();
  }
}
BENCHMARK(BM_CreateDestroy1000Children_OVSystemWnd)->Unit(benchmark::kMillisecond);

void BM_CreateDestroy1000Children_Win32(benchmark::State& state) {
  // Naming the class here also registers it, which keeps the registration out of the timed loop.
  HWND parent = ::CreateWindowExW(0, PlainClass(), L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
  for (auto _ : state) {
    std::vector<HWND> children;
    children.reserve(kChildren);
    for (int i = 0; i < kChildren; ++i) {
      children.push_back(::CreateWindowExW(WS_EX_NOACTIVATE, PlainClass(), L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                           parent, nullptr, ::GetModuleHandleW(nullptr), nullptr));
    }
    for (HWND child : children) ::DestroyWindow(child);
  }
  ::DestroyWindow(parent);
}
BENCHMARK(BM_CreateDestroy1000Children_Win32)->Unit(benchmark::kMillisecond);

void BM_Send100000Messages_OVMessageWnd(benchmark::State& state) {
  CountingWnd window;
  window.CreatePopup();
  for (auto _ : state) {
    // The window belongs to the sending thread, so SendMessageW calls its procedure directly and
    // no queue or thread switch enters the time.
    for (int i = 0; i < kMessages; ++i) ::SendMessageW(window.GetHwnd(), kCountedMessage, 0, 0);
  }
  benchmark::DoNotOptimize(window.count);
}
BENCHMARK(BM_Send100000Messages_OVMessageWnd)->Unit(benchmark::kMillisecond);

void BM_Send100000Messages_Win32(benchmark::State& state) {
  HWND window = ::CreateWindowExW(0, PlainClass(), L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
  for (auto _ : state) {
    for (int i = 0; i < kMessages; ++i) ::SendMessageW(window, kCountedMessage, 0, 0);
  }
  // The counter is global and runs on over all iterations; only its being used matters, not its
  // value.
  benchmark::DoNotOptimize(g_plainCount);
  ::DestroyWindow(window);
}
BENCHMARK(BM_Send100000Messages_Win32)->Unit(benchmark::kMillisecond);

}  // namespace
