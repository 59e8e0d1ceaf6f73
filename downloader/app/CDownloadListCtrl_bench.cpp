// The download list while items download: eight rows whose status cell (text and progress
// bar) changes ten times a second for ten seconds, in a window on the screen the size of
// the main window's list, the changes made as the main window makes them (find the row by
// its track id, set the status cell, invalidate that cell) and painted by the message
// loop. Beside it the system's list-view control in report view with the same six
// columns, its status text set with LVM_SETITEMTEXT. The time shown is the CPU time the
// process spent over the ten seconds (user and kernel, every thread); the counter
// cpu_percent is that share of one core. The X server's own work is not counted on
// either side.

#include <windows.h>
#include <commctrl.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "core/OVString.h"
#include "downloader/app/CDownloadListCtrl.h"
#include "downloader/items/QuaveraDownloadThread.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleLoader.h"
#include "testing/OVTestSupport.h"
#include "ui/lists/model/OVListUpdateBlock.h"
#include "ui/lists/report/OVReportTestSupport.h"

namespace {

constexpr int kRows = 8;
constexpr int kTicksPerSecond = 10;
constexpr int kSeconds = 10;
// Each row's progress moves by this many hundredths of a per cent per tick: about a
// 64 MiB track at 5 MB/s, so the shown percentage changes on most ticks.
constexpr int kStepHundredths = 80;
constexpr RECT kWindow{20, 20, 780, 520};

// The progress of a row at a tick, in hundredths of a per cent, each row at its own place.
int ProgressAt(int row, int tick) {
  return (row * 1200 + tick * kStepHundredths) % 10000;
}

void PumpUntil(const LARGE_INTEGER& deadline, const LARGE_INTEGER& frequency) {
  for (;;) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    if (now.QuadPart >= deadline.QuadPart) return;
    const auto left = static_cast<DWORD>((deadline.QuadPart - now.QuadPart) * 1000 / frequency.QuadPart);
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, left + 1, QS_ALLINPUT);
  }
}

double ProcessCpuSeconds() {
  FILETIME created;
  FILETIME exited;
  FILETIME kernel;
  FILETIME user;
  ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
  const auto ticks = [](const FILETIME& time) {
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;
}

// ---- Ours: the downloader's list ----

class OursList {
 public:
  OursList() {
    ovliststest::UseBuiltModulesAndListViews();
    host_.CreatePopup(kWindow);
    list_ = new CDownloadListCtrl(nullptr);
    list_->Create(OVWndRef(&host_), RECT{0, 0, kWindow.right - kWindow.left, kWindow.bottom - kWindow.top}, 100);
    host_.AddChild(OVWndRef(list_), true);
    list_->SetUpColumns();
    OVListUpdateBlock block(list_);
    for (int row = 0; row < kRows; ++row) {
      OVListItem* item = list_->InsertRow(list_->GetItemCount(), L"", -1);
      list_->SetItemData(item, 1000 + row);
      list_->SetItemText(item, CDownloadListCtrl::kArtistColumn, OVString(L"Artist"));
      list_->SetItemText(item, CDownloadListCtrl::kAlbumColumn, OVString(L"An album of the year"));
      list_->SetItemText(item, CDownloadListCtrl::kTrackColumn,
                         OVString((L"Track " + std::to_wstring(row + 1)).c_str()));
      list_->SetItemText(item, CDownloadListCtrl::kFormatColumn, OVString(L"44.1 kHz MP3 320"));
      list_->SetItemText(item, CDownloadListCtrl::kStatusColumn, StatusCell(ProgressAt(row, 0)));
    }
  }
  ~OursList() { host_.Destroy(); }
  // As the main window's OnItemChanged.
  void SetProgress(int row, int hundredths) {
    OVListItem* item = list_->FindItemByData(1000 + row, nullptr);
    if (item == nullptr) return;
    list_->SetItemText(item, CDownloadListCtrl::kStatusColumn, StatusCell(hundredths));
    list_->InvalidateItem(item, false, CDownloadListCtrl::kStatusColumn);
  }
  void Paint() { ::UpdateWindow(host_.GetHwnd()); }

 private:
  static OVString StatusCell(int hundredths) {
    return QuaveraDownloadThread::MakeStatusCell(GetLocalizedString(L"Downloading..."),
                                                 static_cast<float>(hundredths) / 10000.0f, 0.0f);
  }
  ovliststest::ReportHost host_{RGB(255, 255, 255)};
  CDownloadListCtrl* list_ = nullptr;
};

// ---- The system's list view ----

class NativeList {
 public:
  NativeList() {
    ovliststest::UseBuiltModulesAndListViews();
    list_ = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, WC_LISTVIEWW, L"",
                              WS_POPUP | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, kWindow.left, kWindow.top,
                              kWindow.right - kWindow.left, kWindow.bottom - kWindow.top, nullptr, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    const wchar_t* captions[CDownloadListCtrl::kColumnCount] = {L"",      L"Artist", L"Album",
                                                                L"Track", L"Format", L"Status"};
    int widths[CDownloadListCtrl::kColumnCount] = {};
    CDownloadListCtrl::SplitColumnWidths(kWindow.right - kWindow.left - ::GetSystemMetrics(SM_CXVSCROLL), widths);
    for (int column = 0; column < CDownloadListCtrl::kColumnCount; ++column) {
      LVCOLUMNW description{};
      description.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
      description.pszText = const_cast<wchar_t*>(captions[column]);
      description.cx = widths[column];
      description.iSubItem = column;
      ::SendMessageW(list_, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&description));
    }
    for (int row = 0; row < kRows; ++row) {
      LVITEMW item{};
      item.mask = LVIF_TEXT | LVIF_PARAM;
      item.iItem = row;
      item.pszText = const_cast<wchar_t*>(L"");
      item.lParam = 1000 + row;
      ::SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
      const std::wstring track = L"Track " + std::to_wstring(row + 1);
      const wchar_t* texts[] = {L"Artist", L"An album of the year", track.c_str(), L"44.1 kHz MP3 320"};
      for (int column = 1; column < CDownloadListCtrl::kStatusColumn; ++column) SetText(row, column, texts[column - 1]);
      SetProgress(row, ProgressAt(row, 0));
    }
  }
  ~NativeList() { ::DestroyWindow(list_); }
  void SetProgress(int row, int hundredths) {
    LVFINDINFOW find{};
    find.flags = LVFI_PARAM;
    find.lParam = 1000 + row;
    const int index = static_cast<int>(
        ::SendMessageW(list_, LVM_FINDITEMW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
    if (index < 0) return;
    SetText(index, CDownloadListCtrl::kStatusColumn,
            (L"Downloading " + std::to_wstring((hundredths + 50) / 100) + L"%").c_str());
  }
  void Paint() { ::UpdateWindow(list_); }

 private:
  void SetText(int row, int column, const wchar_t* text) {
    LVITEMW cell{};
    cell.iSubItem = column;
    cell.pszText = const_cast<wchar_t*>(text);
    ::SendMessageW(list_, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&cell));
  }
  HWND list_ = nullptr;
};

template <typename List>
void Progress(benchmark::State& state) {
  List list;
  list.Paint();
  LARGE_INTEGER frequency;
  ::QueryPerformanceFrequency(&frequency);
  for (auto _ : state) {
    const double cpuBefore = ProcessCpuSeconds();
    LARGE_INTEGER start;
    ::QueryPerformanceCounter(&start);
    for (int tick = 1; tick <= kTicksPerSecond * kSeconds; ++tick) {
      for (int row = 0; row < kRows; ++row) list.SetProgress(row, ProgressAt(row, tick));
      LARGE_INTEGER deadline;
      deadline.QuadPart = start.QuadPart + frequency.QuadPart * tick / kTicksPerSecond;
      PumpUntil(deadline, frequency);
    }
    LARGE_INTEGER end;
    ::QueryPerformanceCounter(&end);
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    const double wall = static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    state.SetIterationTime(cpu);
    state.counters["cpu_percent"] = cpu * 100.0 / wall;
  }
}

void BM_DownloadListProgress_OursDownloadList(benchmark::State& state) {
  Progress<OursList>(state);
}
void BM_DownloadListProgress_ListView(benchmark::State& state) {
  Progress<NativeList>(state);
}
BENCHMARK(BM_DownloadListProgress_OursDownloadList)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_DownloadListProgress_ListView)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
