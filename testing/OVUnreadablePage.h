#pragma once
// A readable page of memory followed by an unreadable one, for readers that take
// several units at a time: a text placed to end right before the unreadable page shows
// any read past its terminator as a crash.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <string>

namespace ovtest {

class PageBeforeUnreadable {
 public:
  PageBeforeUnreadable() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    page_ = system.dwPageSize;
    region_ = static_cast<wchar_t*>(VirtualAlloc(nullptr, 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    if (region_ != nullptr && !VirtualProtect(reinterpret_cast<char*>(region_) + page_, page_, PAGE_NOACCESS, &old)) {
      VirtualFree(region_, 0, MEM_RELEASE);
      region_ = nullptr;
    }
  }
  ~PageBeforeUnreadable() {
    if (region_ != nullptr) VirtualFree(region_, 0, MEM_RELEASE);
  }
  PageBeforeUnreadable(const PageBeforeUnreadable&) = delete;
  PageBeforeUnreadable& operator=(const PageBeforeUnreadable&) = delete;

  bool Usable() const { return region_ != nullptr; }
  // The readable page's first unit, and the unit just past its last one.
  wchar_t* Begin() const { return region_; }
  wchar_t* End() const { return region_ + page_ / sizeof(wchar_t); }
  // A copy of text whose NUL lies `before` units ahead of the unreadable page.
  wchar_t* Place(const std::wstring& text, size_t before) const {
    wchar_t* const copy = End() - 1 - before - text.size();
    std::copy(text.begin(), text.end(), copy);
    copy[text.size()] = 0;
    return copy;
  }

 private:
  size_t page_ = 0;
  wchar_t* region_ = nullptr;
};

}  // namespace ovtest
