// OVMenuLevel: building a level's items.

#include "ui/controls/menus/OVMenuLevel.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "core/OVStringArray.h"
#include "system/modules/OVBridges.h"
#include "ui/controls/menus/OVMenuWnd.h"
#include "ui/controls/menus/OVNotificationWnd.h"
#include "ui/controls/popups/OVPopupHost.h"

namespace {

// Whole strings, case-insensitive; the text service's answer when there is one.
constexpr int kCompareFlags = 1;

// Builds and holds the items of one menu level. An item enters the level through InsertItem, which
// ties it to this level and its parent item; separators, headers, submenus and host items are thin
// layers over it. AddItemByPath recurses through the submenus with one path part per level, while
// the controller creates the levels themselves. Sorting orders displayText with
// CompareDisplayTexts. A host item carries its popup host as an address in extraText, which
// HostOfItem turns back into a pointer.
int CompareDisplayTexts(const OVString& a, const OVString& b) {
  if (OVTextService* service = GetTextService(false)) return service->Compare(a, b, -1, kCompareFlags);
  return a.CompareNoCase(b);
}

}  // namespace

OVMenuLevel::OVMenuLevel(OVNotificationWnd* controller, OVMenuItem* parentItem)
    : parentItem_(parentItem), controller_(controller) {}

OVMenuLevel::~OVMenuLevel() {
  // The window goes first because its KillAllTimers walks this level's items to close their
  // embedded hosts; with the items gone there would be nothing left to walk.
  menuWnd_.Reset();
  items_.RemoveAll(true);
}

OVMenuItem* OVMenuLevel::AppendItem(int id, const OVString& text, uint32_t flags, intptr_t data,
                                    const OVString& extraText) {
  return InsertItem(items_.GetCount(), id, text, flags, data, extraText, OVString());
}

void OVMenuLevel::AddItemByPath(int id, const OVString& path, uint32_t flags, intptr_t data,
                                const OVString& extraText, bool choosableSubmenus) {
  OVStringArray parts;
  parts.Split(path, L"\\", false, true);
  if (parts.GetCount() == 0) return;
  OVString rest;
  // For "Tools\Options\Colours" this level handles "Tools" and hands "Options\Colours" to that
  // submenu, which repeats the step until one part is left.
  if (parts.GetCount() > 1) {
    OVStringArray tail;
    for (int i = 1; i < parts.GetCount(); ++i) tail.Add(parts[i]);
    rest = tail.Join(L"\\");
  }
  for (int i = 0; i < items_.GetCount(); ++i) {
    OVMenuItem* item = items_[i];
    // The lookup uses text, not displayText, so a "[X] " put in front of a checked item does not
    // hide it from the path.
    if (item->text != parts[0]) continue;
    if (parts.GetCount() > 1 && item->submenu != nullptr) {
      item->submenu->AddItemByPath(id, rest, flags, data, extraText, choosableSubmenus);
    }
    return;
  }
  if (parts.GetCount() == 1) {
    AppendItem(id, parts[0], flags, data, extraText);
    return;
  }
  // The new submenu item gets data 0 and no extra text; the caller's values travel on to the leaf.
  OVMenuLevel* submenu = AddSubmenu(parts[0], id, choosableSubmenus, 0, OVString());
  if (submenu != nullptr) submenu->AddItemByPath(id, rest, flags, data, extraText, choosableSubmenus);
}

void OVMenuLevel::AddSeparator() {
  int count = items_.GetCount();
  if (count > 0 && items_[count - 1]->HasFlag(OVMenuItem::Separator)) return;
  AppendItem(-1, OVString(), OVMenuItem::Separator, 0, OVString());
}

void OVMenuLevel::AddHeader(const OVString& text) { AppendItem(-1, text, OVMenuItem::Header, 0, OVString()); }

OVMenuLevel* OVMenuLevel::AddSubmenu(const OVString& text, int id, bool choosable, intptr_t data,
                                     const OVString& extraText) {
  OVMenuItem* item = AppendItem(id, text, choosable ? OVMenuItem::ChoosableSubmenu : 0, data, extraText);
  // The item is already appended here, so without a controller it stays in the level as an item
  // without a submenu, and the caller gets null.
  if (controller_ == nullptr) return nullptr;
  item->submenu = controller_->AddLevel(item);
  // The new level starts with this level's direction, so nested submenus go on opening to the same
  // side.
  item->submenu->SetDirection(direction_);
  return item->submenu;
}

void OVMenuLevel::Sort(bool recursive) {
  if (recursive) {
    for (int i = 0; i < items_.GetCount(); ++i) {
      if (items_[i]->submenu != nullptr) items_[i]->submenu->Sort(true);
    }
  }
  std::vector<OVMenuItem*> sorted(items_.GetData(), items_.GetData() + items_.GetCount());
  // The stable sort keeps items with equal texts in their earlier order. Separators and headers
  // take part like other items, a separator with its empty text.
  std::stable_sort(sorted.begin(), sorted.end(), [](const OVMenuItem* a, const OVMenuItem* b) {
    return CompareDisplayTexts(a->displayText, b->displayText) < 0;
  });
  // Only pointers change places: each item is still held once by the array, and pointers to items
  // kept elsewhere stay valid.
  for (size_t i = 0; i < sorted.size(); ++i) items_[static_cast<int>(i)] = sorted[i];
}

int OVMenuLevel::GetVerticalPlacement() { return verticalPlacement_; }

void OVMenuLevel::SetVerticalPlacement(int placement) { verticalPlacement_ = placement; }

bool OVMenuLevel::ContainsPoint(int x, int y) {
  OVMenuWnd* window = menuWnd_.Get();
  if (window == nullptr || !window->IsWindow()) return false;
  RECT rect = window->GetWindowRect();
  return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

void OVMenuLevel::AddHostItem(OVPopupHost* host, bool owned) {
  if (host == nullptr) return;
  host->SetMenu(controller_);
  OVString address;
  // Only the address is stored, so a host that is not owned must live as long as the item may
  // still be asked for it.
  address.FromPointer(host);
  uint32_t flags = OVMenuItem::EmbeddedWindow | (owned ? 0 : OVMenuItem::HostNotOwned);
  AppendItem(-1, OVString(), flags, 0, address);
}

OVMenuItem* OVMenuLevel::InsertItem(int index, int id, const OVString& text, uint32_t flags, intptr_t data,
                                    const OVString& extraText, const OVString& tipText) {
  auto* item = new OVMenuItem();
  item->text = text;
  item->id = id;
  item->flags = flags;
  item->data = data;
  item->extraText = extraText;
  item->tipText = tipText;
  item->displayText = text;
  // The mark goes into displayText alone; text stays as given for path lookups.
  if ((flags & OVMenuItem::Checked) != 0 && controller_ != nullptr && controller_->IsTextCheckMode()) {
    item->displayText = OVString(L"[X] ") + text;
  }
  item->level = this;
  item->parentItem = parentItem_;
  if (index < 0) index = 0;
  if (index >= items_.GetCount()) {
    items_.Add(item);
  } else {
    items_.InsertAt(index, item);
  }
  return item;
}

int OVMenuLevel::IndexOf(const OVMenuItem* item) const {
  for (int i = 0; i < items_.GetCount(); ++i) {
    if (items_[i] == item) return i;
  }
  return -1;
}

// The index is not checked here, so the caller must pass one that is in range.
void OVMenuLevel::RemoveItem(int index) { items_.RemoveAt(index); }

OVMenuItem* OVMenuLevel::FirstSelectableItem() const {
  for (int i = 0; i < items_.GetCount(); ++i) {
    if (items_[i]->IsSelectable()) return items_[i];
  }
  return nullptr;
}

void OVMenuLevel::SetMenuWnd(OVMenuWnd* window) { menuWnd_.Assign(window, false, true); }

bool OVMenuLevel::IsShown() const {
  OVMenuWnd* window = menuWnd_.Get();
  return window != nullptr && window->IsWindow() && ::IsWindowVisible(window->GetHwnd()) != FALSE;
}

OVPopupHost* HostOfItem(const OVMenuItem* item) {
  if (item == nullptr || !item->HasFlag(OVMenuItem::EmbeddedWindow) || item->extraText.IsEmpty()) return nullptr;
  const wchar_t* text = item->extraText;
  // The prefix is optional: "0x1A2B" and "1A2B" give the same address.
  if (text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) text += 2;
  wchar_t* end = nullptr;
  unsigned long long value = std::wcstoull(text, &end, 16);
  // A text without leading hex digits, such as "zz", leaves end at the start and gives null, as
  // does an address of zero.
  if (end == text || value == 0) return nullptr;
  return reinterpret_cast<OVPopupHost*>(static_cast<uintptr_t>(value));
}

void AppendLocalizedItem(OVMenuLevel* level, int id, const wchar_t* text, uint32_t flags, intptr_t data) {
  level->AppendItem(id, GetLocalizedString(text), flags, data, OVString());
}
