// The report control with 100,000 rows of five text columns in an 800 x 600 window on
// the screen, beside the system's list-view control in report view. Both come in two
// forms: ordinary, the control holding the texts (OVReportCtrl: a row and its texts
// added per row; ListView: LVM_INSERTITEM and LVM_SETITEMTEXT), and virtual, the program
// answering from its own table (OVReportCtrlVirtual: SetItemCount and GetCellText, the
// item data being the row's place in the table; ListViewVirtual: LVS_OWNERDATA and
// LVN_GETDISPINFO). Every step ends with the window painted (UpdateWindow):
//   Fill         the rows added
//   Sort         sorted by the third column, ascending and descending in turn
//   ScrollPage   one page down, then one page up, in turn
//   ScrollEnd    to the last row, then to the first, in turn
//   RepaintRow   the progress cell of one shown row changed
//   SelectAll    every row selected (cleared again outside the timing)
// MemoryPerRow fills each list once in a process of its own (an earlier fill would leave
// memory behind that the next one reuses unseen) and reports the private bytes the fill
// added per row as the counter bytes_per_row, the program's own table aside.

#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/OVString.h"
#include "system/modules/OVModuleLoader.h"
#include "testing/OVTestSupport.h"
#include "ui/lists/model/OVListUpdateBlock.h"
#include "ui/lists/report/OVReportCtrlRich.h"
#include "ui/lists/report/OVReportTestSupport.h"

namespace {

// The fills, the memory arithmetic and the last-row target of the scrolling step share this count,
// so changing it rescales them together. With five columns the table holds 500,000 texts.
constexpr int kRows = 100000;
constexpr int kColumns = 5;
constexpr int kSortColumn = 2;
constexpr int kProgressColumn = 4;
// Screen coordinates, not a size: the lists subtract the edges, 820 - 20 = 800 wide and 620 - 20 =
// 600 high.
constexpr RECT kWindow{20, 20, 820, 620};
// The order must match the order in which Texts() pushes a row's five texts, and kSortColumn and
// kProgressColumn index the same sequence.
const wchar_t* const kCaptions[kColumns] = {L"Track", L"Artist", L"Album", L"Length", L"Progress"};

// The program's table: five texts per row, the album texts in a scrambled order so that
// the sort has work to do.
const std::vector<std::wstring>& Texts() {
  // Built on the first call and not changed afterwards, so the pointers Text() hands out stay
  // valid. Being local to the function, it can also be used while the globals are still being
  // initialised, which g_memoryChild relies on.
  static const std::vector<std::wstring> texts = [] {
    std::vector<std::wstring> made;
    made.reserve(static_cast<size_t>(kRows) * kColumns);
    // A fixed start value gives every run and every child process the same table, so the forms
    // sort and draw identical texts.
    uint32_t seed = 12345;
    for (int row = 0; row < kRows; ++row) {
      // Unsigned arithmetic wraps modulo 2^32 by design. The first row gets seed 87628868, which
      // yields "Artist 544", "Album 42300 of the year", "5:28" and "56 %".
      seed = seed * 1664525u + 1013904223u;
      made.push_back(L"Track " + std::to_wstring(row + 1));
      made.push_back(L"Artist " + std::to_wstring(seed % 997));
      // The low 8 bits are shifted out before the remainder is taken: 87628868 >> 8 is 342300, and
      // 342300 % 50000 is 42300. At most 50,000 different albums are spread over 100,000 rows, so
      // the sort also meets equal keys.
      made.push_back(L"Album " + std::to_wstring((seed >> 8) % 50000) + L" of the year");
      // The second part runs from 10 to 59, so it has two digits without any padding.
      made.push_back(std::to_wstring(2 + seed % 5) + L":" + std::to_wstring(10 + seed % 50));
      made.push_back(std::to_wstring(seed % 101) + L" %");
    }
    return made;
  }();
  return texts;
}
// The table is one flat vector, row after row: row 2, column 1 is element 2 * 5 + 1 = 11. Neither
// index is checked, so callers must stay within kRows and kColumns.
const wchar_t* Text(int row, int column) { return Texts()[static_cast<size_t>(row) * kColumns + column].c_str(); }

// The same table as the program of the virtual form of ours keeps it.
const std::vector<OVString>& TextStrings() {
  static const std::vector<OVString> strings = [] {
    std::vector<OVString> made;
    made.reserve(Texts().size());
    for (const std::wstring& text : Texts()) made.emplace_back(text.c_str());
    return made;
  }();
  return strings;
}

// The process's committed private memory (Wine reports it as the pagefile usage).
int64_t PrivateBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  // The size passed tells the call that the buffer is the longer EX structure, the one with
  // PrivateUsage; the cast only satisfies the parameter type.
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters));
  return static_cast<int64_t>(std::max<SIZE_T>(counters.PrivateUsage, counters.PagefileUsage));
}

// Handles what is queued now and returns as soon as the queue is empty; it does not wait for
// further messages. The destructors call it so that messages left by one list are not handled
// during the next one's timing.
void Pump() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

// Both tables, made before anything is timed.
void MakeTables() {
  // The calls are made for their side effect of building the static tables. Otherwise the first
  // list to ask for a text would pay for the construction in its time or in its memory growth.
  Texts();
  TextStrings();
}

// ---- Ours ----

// The virtual form's list: texts from the program's table, by the row's item data.
class VirtualReport : public OVReportCtrlRich {
 public:
  // The row is found through its item data and not through its position in the list, so Fill()
  // must have numbered the items before texts are asked for. The progress cell of one row is
  // answered from the override below, which lets SetProgress() change a text without touching the
  // shared table.
  bool GetCellText(INT_PTR data, int column, OVString& out) override {
    if (column == kProgressColumn && data == progressRow) {
      out = progress;
    } else {
      out = TextStrings()[static_cast<size_t>(data) * kColumns + column];
    }
    return true;
  }
  // Compared with item data, which runs from 0 to kRows - 1, so -1 matches no row and the override
  // is off.
  INT_PTR progressRow = -1;
  OVString progress;
};

class OursList {
 public:
  explicit OursList(bool virtualForm) : virtual_(virtualForm) {
    ovliststest::UseBuiltModulesAndListViews();
    host_.CreatePopup(kWindow);
    list_ = virtual_ ? new VirtualReport() : new OVReportCtrlRich();
    list_->Create(OVWndRef(&host_), RECT{0, 0, kWindow.right - kWindow.left, kWindow.bottom - kWindow.top}, 100);
    host_.AddChild(OVWndRef(list_), true);
    // Five columns of 150 make 750 of the 800 pixels, which leaves 50 beside them. NativeList uses
    // the same width, so both controls show the same columns.
    for (int column = 0; column < kColumns; ++column) list_->InsertColumn(column, OVString(kCaptions[column]), 0, 150);
    Paint();
  }
  ~OursList() {
    host_.Destroy();
    Pump();
  }
  void Fill() {
    {
      // The inner braces end the update block before Paint() is called, so the painting that is
      // timed follows the finished fill.
      OVListUpdateBlock block(list_);
      if (virtual_) {
        list_->SetItemCount(kRows);
        // SetItemCount() gets no texts or row numbers, so the siblings are walked once and
        // numbered 0, 1, 2 and so on. GetCellText() uses these numbers as table rows.
        INT_PTR row = 0;
        for (OVListItem* item = list_->GetFirstItem(); item != nullptr; item = list_->GetNextSibling(item)) {
          list_->SetItemData(item, row++);
        }
      } else {
        for (int row = 0; row < kRows; ++row) {
          // The row number goes along as the last argument and the first column's text is given at
          // insertion, which is why the loop below starts at column 1.
          OVListItem* item = list_->InsertItem(OVString(Text(row, 0)), nullptr, kOVInsertLast, -1, row);
          for (int column = 1; column < kColumns; ++column) {
            list_->SetItemText(item, column, OVString(Text(row, column)));
          }
        }
      }
    }
    Paint();
  }
  void Clear() {
    list_->RemoveAllItems();
    Paint();
  }
  void Sort(bool ascending) {
    list_->SortItems(nullptr, false, kSortColumn, 0, ascending);
    Paint();
  }
  int PageHeight() {
    // Measured from the list's own viewport rather than from kWindow, so a page is what the list
    // really scrolls through.
    const RECT viewport = list_->GetViewportRect(true);
    return viewport.bottom - viewport.top;
  }
  void ScrollBy(int pixels) {
    // Relative to the current position and held at 0 at the top: from position 100, a step of -500
    // gives max(0, -400) = 0. The lower end is not limited here.
    list_->ScrollTo(-1, std::max(0, list_->GetVerticalScrollPos() + pixels), false);
    Paint();
  }
  void ScrollToRow(int row) {
    list_->ScrollRectIntoView(list_->GetItemRect(list_->GetItemAt(row), false), 0, 0, false);
    Paint();
  }
  void SetProgress(int row, const wchar_t* text) {
    // The row is a position in the list. The virtual form turns it into item data, because that is
    // what GetCellText() compares.
    OVListItem* item = list_->GetItemAt(row);
    if (virtual_) {
      auto* report = static_cast<VirtualReport*>(list_);
      // Both fields must be set before Paint(), since the new text is fetched from them when the
      // cell is drawn.
      report->progressRow = list_->GetItemData(item);
      report->progress = OVString(text);
    } else {
      list_->SetItemText(item, kProgressColumn, OVString(text));
    }
    list_->InvalidateItem(item, false, kProgressColumn);
    Paint();
  }
  void SelectAll(bool select) {
    list_->SelectAll(select ? 1 : 0);
    Paint();
  }
  // ScrollEnd uses this after its loop to check that the scrolling really took place and came
  // back.
  int FirstShownRow() { return list_->GetFirstVisibleIndex(); }
  void Paint() { ::UpdateWindow(host_.GetHwnd()); }

 private:
  bool virtual_;
  ovliststest::ReportHost host_{RGB(255, 255, 255)};
  OVReportCtrlRich* list_ = nullptr;
};

// ---- The system's list view ----

class NativeList {
 public:
  explicit NativeList(bool virtualForm) : virtual_(virtualForm) {
    ovliststest::UseBuiltModulesAndListViews();
    // A window class can be registered under one name only once per process, while a NativeList is
    // made for every benchmark. The static makes the first constructor register it and later ones
    // reuse it.
    static const ATOM atom = [] {
      WNDCLASSW windowClass{};
      windowClass.lpfnWndProc = &NativeList::ParentProc;
      windowClass.hInstance = ::GetModuleHandleW(nullptr);
      windowClass.lpszClassName = L"OVBenchListParent";
      windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
      return ::RegisterClassW(&windowClass);
    }();
    (void)atom;
    // The window's user data is set only after this call returns, so messages sent during creation
    // find a null pointer there; ParentProc checks for that. The list is created afterwards, so
    // its notifications find the object.
    parent_ = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, L"OVBenchListParent", L"", WS_POPUP | WS_VISIBLE,
                                kWindow.left, kWindow.top, kWindow.right - kWindow.left,
                                kWindow.bottom - kWindow.top, nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
    ::SetWindowLongPtrW(parent_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // LVS_OWNERDATA has to be given at creation, as a list view cannot be switched to it later.
    // LVS_SHOWSELALWAYS keeps the selection painted although the parent is created not to take
    // activation, which SelectAll needs to have something to draw.
    DWORD style = WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS | (virtual_ ? LVS_OWNERDATA : 0);
    list_ = ::CreateWindowExW(0, WC_LISTVIEWW, L"", style, 0, 0, kWindow.right - kWindow.left,
                              kWindow.bottom - kWindow.top, parent_, reinterpret_cast<HMENU>(100),
                              ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    for (int column = 0; column < kColumns; ++column) {
      LVCOLUMNW description{};
      description.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
      // The structure's text field is not const because it also serves for reading; on insertion
      // the control only reads the caption.
      description.pszText = const_cast<wchar_t*>(kCaptions[column]);
      description.cx = 150;
      description.iSubItem = column;
      ::SendMessageW(list_, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&description));
    }
    Paint();
  }
  ~NativeList() {
    ::DestroyWindow(parent_);
    // Destroying the parent takes the child list with it. This happens in the destructor's body,
    // while order_ and progress_ still exist for any notification that arrives meanwhile.
    Pump();
  }
  void Fill() {
    if (virtual_) {
      // The order is filled before the count is announced, because the control may ask for texts
      // from then on and ParentProc refuses rows beyond order_'s size.
      order_.resize(kRows);
      for (int row = 0; row < kRows; ++row) order_[row] = row;
      ::SendMessageW(list_, LVM_SETITEMCOUNT, kRows, 0);
    } else {
      ::SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
      // Redrawing is off during this loop. Afterwards it is switched on and the whole list
      // invalidated, since UpdateWindow() in Paint() does nothing when no area is marked for
      // painting.
      for (int row = 0; row < kRows; ++row) {
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = row;
        item.pszText = const_cast<wchar_t*>(Text(row, 0));
        // The table row travels with the item, so CompareRows can find its album text wherever
        // earlier sorts have moved it.
        item.lParam = row;
        const int index = static_cast<int>(::SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        for (int column = 1; column < kColumns; ++column) {
          LVITEMW cell{};
          cell.iSubItem = column;
          cell.pszText = const_cast<wchar_t*>(Text(row, column));
          ::SendMessageW(list_, LVM_SETITEMTEXTW, index, reinterpret_cast<LPARAM>(&cell));
        }
      }
      ::SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
      ::InvalidateRect(list_, nullptr, TRUE);
    }
    Paint();
  }
  void Clear() {
    ::SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
    // With the order empty, ParentProc's bounds check turns down every row until the next Fill().
    order_.clear();
    Paint();
  }
  // Rows compare by their album texts in the program's table, as lstrcmpi orders them.
  void Sort(bool ascending) {
    // Stored before the sort message is sent, because CompareRows reads it through the object
    // pointer during that call.
    ascending_ = ascending;
    if (virtual_) {
      // Only the mapping from shown position to table row is sorted; the control is not told,
      // hence the invalidation below. Equal albums yield false in both directions, as
      // std::stable_sort requires, and keep their previous relative order.
      std::stable_sort(order_.begin(), order_.end(), [ascending](int a, int b) {
        const int result = ::lstrcmpiW(Text(a, kSortColumn), Text(b, kSortColumn));
        return ascending ? result < 0 : result > 0;
      });
      ::InvalidateRect(list_, nullptr, TRUE);
    } else {
      ::SendMessageW(list_, LVM_SORTITEMS, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&CompareRows));
    }
    Paint();
  }
  int PageHeight() {
    const int perPage = static_cast<int>(::SendMessageW(list_, LVM_GETCOUNTPERPAGE, 0, 0));
    // LVM_GETITEMRECT reads from the left field which part of the item is wanted and then
    // overwrites the rectangle. Row 0 is asked for, so the list must be filled first.
    RECT row{LVIR_BOUNDS, 0, 0, 0};
    ::SendMessageW(list_, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    // Whole rows times the row height: 30 rows of 18 pixels would give 540. In report view
    // LVM_SCROLL moves by whole lines, so a multiple of the row height brings the page down and
    // back by the same amount.
    return perPage * (row.bottom - row.top);
  }
  void ScrollBy(int pixels) {
    ::SendMessageW(list_, LVM_SCROLL, 0, pixels);
    Paint();
  }
  void ScrollToRow(int row) {
    ::SendMessageW(list_, LVM_ENSUREVISIBLE, row, FALSE);
    Paint();
  }
  void SetProgress(int row, const wchar_t* text) {
    if (virtual_) {
      // The text and the row are stored before the redraw request, because ParentProc reads them
      // when the control asks for the cell. The text is copied, so the caller's buffer may go away
      // afterwards.
      progress_ = text;
      progressRow_ = row;
      ::SendMessageW(list_, LVM_REDRAWITEMS, row, row);
    } else {
      LVITEMW cell{};
      cell.iSubItem = kProgressColumn;
      cell.pszText = const_cast<wchar_t*>(text);
      ::SendMessageW(list_, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&cell));
    }
    Paint();
  }
  void SelectAll(bool select) {
    LVITEMW state{};
    // The mask limits the change to the selection bit, leaving the focus as it is. The index -1 in
    // the message addresses every item in one call.
    state.stateMask = LVIS_SELECTED;
    state.state = select ? LVIS_SELECTED : 0;
    ::SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
    Paint();
  }
  int FirstShownRow() { return static_cast<int>(::SendMessageW(list_, LVM_GETTOPINDEX, 0, 0)); }
  void Paint() { ::UpdateWindow(list_); }

 private:
  // The first two values are the lParam set at insertion, that is table rows and not list
  // positions. Descending order just flips the sign, so equal texts stay 0 either way.
  static int CALLBACK CompareRows(LPARAM a, LPARAM b, LPARAM self) {
    const int result = ::lstrcmpiW(Text(static_cast<int>(a), kSortColumn), Text(static_cast<int>(b), kSortColumn));
    return reinterpret_cast<NativeList*>(self)->ascending_ ? result : -result;
  }
  static LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
      auto* self = reinterpret_cast<NativeList*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      // Any other notification falls through to DefWindowProcW, as does one that arrives before
      // the object pointer is stored.
      if (self != nullptr && header->code == LVN_GETDISPINFOW) {
        auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
        // A request may be for something other than text, and the buffer is to be filled only when
        // text is asked for. The row is checked against order_ because it is used as an index just
        // below.
        if ((info->item.mask & LVIF_TEXT) != 0 && info->item.iItem >= 0 &&
            info->item.iItem < static_cast<int>(self->order_.size())) {
          // Position becomes table row here: if a sort has put table row 700 first, a request for
          // item 0 reads order_[0] = 700 and answers with that row's texts.
          const int row = self->order_[info->item.iItem];
          const wchar_t* text = info->item.iSubItem == kProgressColumn && info->item.iItem == self->progressRow_
                                    ? self->progress_.c_str()
                                    : Text(row, info->item.iSubItem);
          // The control supplies the buffer, so the copy is cut to its capacity, terminator
          // included.
          lstrcpynW(info->item.pszText, text, info->item.cchTextMax);
        }
        return 0;
      }
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
  }

  bool virtual_;
  bool ascending_ = true;
  HWND parent_ = nullptr;
  HWND list_ = nullptr;
  // Used by the virtual form only: element i is the table row shown at position i. Its size also
  // serves as the number of rows ParentProc will answer for.
  std::vector<int> order_;
  std::wstring progress_;
  // A shown position, compared with the requested item and not with the table row; -1 matches
  // none.
  int progressRow_ = -1;
};

// ---- The steps, the same for every list ----

template <typename List, typename... Form>
void Fill(benchmark::State& state, Form... form) {
  MakeTables();
  List list(form...);
  // Building the tables and the empty list happens before this loop and is not timed. Clearing is
  // kept out by the pause, and is needed so that each pass fills an empty list rather than adding
  // to a full one.
  for (auto _ : state) {
    list.Fill();
    state.PauseTiming();
    list.Clear();
    state.ResumeTiming();
  }
}

// The child process's part of MemoryPerRow: names the list by the variable below, fills
// it and ends with the bytes per row (times 100) as its exit code.
constexpr const wchar_t* kMemoryChildVariable = L"OV_REPORT_MEMORY_CHILD";

// The tables are built and the empty list is created before the first reading, so neither counts.
// The second reading is taken while the list is still alive, as its destructor runs after the
// return value is computed.
template <typename List, typename... Form>
DWORD MeasureFill(Form... form) {
  MakeTables();
  List list(form...);
  const int64_t before = PrivateBytes();
  list.Fill();
  // The factor 100 keeps two decimals in an integer exit code: a growth of 25,000,000 bytes gives
  // 25,000, which the parent reads as 250.00 per row. A shrinking total is held at 0, since a
  // negative value would turn into a huge DWORD.
  return static_cast<DWORD>(std::max<int64_t>(0, (PrivateBytes() - before) * 100 / kRows));
}

// Runs during the initialisation of globals, before main. With the variable set, the process
// measures and exits here, so the benchmarks registered further down never start in the child;
// without it, this returns false and the program runs normally.
[[maybe_unused]] const bool g_memoryChild = [] {
  wchar_t form[32] = {};
  if (::GetEnvironmentVariableW(kMemoryChildVariable, form, 32) == 0) return false;
  const std::wstring name = form;
  DWORD result = 0;
  // The names must match those MemoryPerRow is given below. An unknown name leaves the result at
  // 0.
  if (name == L"OVReportCtrl") result = MeasureFill<OursList>(false);
  if (name == L"OVReportCtrlVirtual") result = MeasureFill<OursList>(true);
  if (name == L"ListView") result = MeasureFill<NativeList>(false);
  if (name == L"ListViewVirtual") result = MeasureFill<NativeList>(true);
  ::ExitProcess(result);
}();

void MemoryPerRow(benchmark::State& state, const wchar_t* form) {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  // The child inherits the environment, so the variable is set just before the start and removed
  // right after it, also when the start fails. The child already has its own copy by then, and
  // nothing started later is taken for a measuring process.
  for (auto _ : state) {
    ::SetEnvironmentVariableW(kMemoryChildVariable, form);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // Quoted so that a path with spaces stays one argument. It is a std::wstring because
    // CreateProcessW may write to the command line it is given.
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\"";
    const bool started = ::CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                          &startup, &process) != FALSE;
    ::SetEnvironmentVariableW(kMemoryChildVariable, nullptr);
    if (!started) {
      state.SkipWithError("the measuring process does not start");
      return;
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    // The wait before this is needed: until the child has ended, its exit code is not the result
    // but the marker for a running process.
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    state.counters["bytes_per_row"] = code / 100.0;
  }
}

// The first pass sorts the scrambled table; each later pass starts from the opposite order left by
// the one before. The fill is outside the timing.
template <typename List, typename... Form>
void Sort(benchmark::State& state, Form... form) {
  MakeTables();
  List list(form...);
  list.Fill();
  bool ascending = true;
  for (auto _ : state) {
    list.Sort(ascending);
    ascending = !ascending;
  }
}

template <typename List, typename... Form>
void ScrollPage(benchmark::State& state, Form... form) {
  MakeTables();
  List list(form...);
  list.Fill();
  // Measured once after the fill, when the native list has a row to measure. The list starts at
  // the top, so the first step goes down and the second returns.
  const int page = list.PageHeight();
  bool down = true;
  for (auto _ : state) {
    list.ScrollBy(down ? page : -page);
    down = !down;
  }
}

template <typename List, typename... Form>
void ScrollEnd(benchmark::State& state, Form... form) {
  MakeTables();
  List list(form...);
  list.Fill();
  bool toEnd = true;
  for (auto _ : state) {
    list.ScrollToRow(toEnd ? kRows - 1 : 0);
    toEnd = !toEnd;
  }
  // Holds only after an even number of passes, because the first goes to the end and the second
  // comes back. It guards against timing a list that did not scroll.
  if (list.FirstShownRow() != 0) state.SkipWithError("the list did not come back to its first row");
}

template <typename List, typename... Form>
void RepaintRow(benchmark::State& state, Form... form) {
  MakeTables();
  List list(form...);
  list.Fill();
  int percent = 0;
  for (auto _ : state) {
    // Runs 1, 2, up to 100 and then 0, as 101 % 101 is 0, so the text differs from the previous
    // pass's and there is a real change to paint.
    percent = (percent + 1) % 101;
    // Row 5 lies near the top of a list that has not been scrolled, so its cell is on screen and
    // must be painted.
    list.SetProgress(5, (std::to_wstring(percent) + L" %").c_str());
  }
}

template <typename List, typename... Form>
void SelectAll(benchmark::State& state, Form... form) {
  MakeTables();
  List list(form...);
  list.Fill();
  // The untimed clearing makes every pass start with nothing selected; otherwise later passes
  // would select rows that already are.
  for (auto _ : state) {
    list.SelectAll(true);
    state.PauseTiming();
    list.SelectAll(false);
    state.ResumeTiming();
  }
}

// Step serves both as part of the function names and as the template to call: Fill produces
// BM_ReportFill_OVReportCtrl, which calls Fill<OursList>(state, false). The last line has no
// semicolon, so each use supplies it.
#define OV_REPORT_BENCHMARKS(Step, Count)                                                              \
  void BM_Report##Step##_OVReportCtrl(benchmark::State& state) { Step<OursList>(state, false); }         \
  void BM_Report##Step##_OVReportCtrlVirtual(benchmark::State& state) { Step<OursList>(state, true); }   \
  void BM_Report##Step##_ListView(benchmark::State& state) { Step<NativeList>(state, false); }           \
  void BM_Report##Step##_ListViewVirtual(benchmark::State& state) { Step<NativeList>(state, true); }     \
  BENCHMARK(BM_Report##Step##_OVReportCtrl)->Unit(benchmark::kMillisecond)->Iterations(Count);           \
  BENCHMARK(BM_Report##Step##_OVReportCtrlVirtual)->Unit(benchmark::kMillisecond)->Iterations(Count);    \
  BENCHMARK(BM_Report##Step##_ListView)->Unit(benchmark::kMillisecond)->Iterations(Count);               \
  BENCHMARK(BM_Report##Step##_ListViewVirtual)->Unit(benchmark::kMillisecond)->Iterations(Count)

OV_REPORT_BENCHMARKS(Fill, 3);
OV_REPORT_BENCHMARKS(Sort, 4);
OV_REPORT_BENCHMARKS(ScrollPage, 100);
// Must stay even, or ScrollEnd finishes at the last row and reports an error.
OV_REPORT_BENCHMARKS(ScrollEnd, 20);
OV_REPORT_BENCHMARKS(RepaintRow, 200);
OV_REPORT_BENCHMARKS(SelectAll, 5);
#undef OV_REPORT_BENCHMARKS

void BM_ReportMemoryPerRow_OVReportCtrl(benchmark::State& state) { MemoryPerRow(state, L"OVReportCtrl"); }
void BM_ReportMemoryPerRow_OVReportCtrlVirtual(benchmark::State& state) {
  MemoryPerRow(state, L"OVReportCtrlVirtual");
}
void BM_ReportMemoryPerRow_ListView(benchmark::State& state) { MemoryPerRow(state, L"ListView"); }
void BM_ReportMemoryPerRow_ListViewVirtual(benchmark::State& state) { MemoryPerRow(state, L"ListViewVirtual"); }
// One pass is enough, as each pass would start a new process and overwrite the counter. The time
// shown covers starting the child and building its tables; the counter is the result to read.
BENCHMARK(BM_ReportMemoryPerRow_OVReportCtrl)->Iterations(1);
BENCHMARK(BM_ReportMemoryPerRow_OVReportCtrlVirtual)->Iterations(1);
BENCHMARK(BM_ReportMemoryPerRow_ListView)->Iterations(1);
BENCHMARK(BM_ReportMemoryPerRow_ListViewVirtual)->Iterations(1);

}  // namespace
