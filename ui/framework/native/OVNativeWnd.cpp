// The native control wrappers and their creation table.

#include "ui/framework/native/OVNativeWnd.h"

#include <algorithm>

#include "ui/framework/drawing/OVImageBridge.h"

// A live handle is not enough, because the object can be attached to a window of another class.
// The window test comes first, so a destroyed control answers false without its class being asked.
bool OVNativeWnd::IsValidWindow() {
  if (!IsWindow()) return false;
  return GetWin32ClassName() == GetNativeClassName();
}

// The other creation operations all end here. The class must already be registered. The temporary
// class name lives until Create returns. The id passes through unsigned so that a negative one is
// not sign-extended on 64-bit builds: -1 becomes 0xFFFFFFFF.
bool OVNativeWnd::CreateControl(const OVWndRef& parent, const RECT& rect, int id, DWORD style, DWORD exStyle,
                                const wchar_t* title) {
  // The control keeps its own procedure: no registration, no creation hook.
  return Create(exStyle, GetNativeClassName().GetText(), title, style, rect, parent,
                static_cast<UINT_PTR>(static_cast<unsigned>(id)), nullptr, false, false);
}

bool OVNativeWnd::CreateWithFont(const OVWndRef& parent, const RECT& rect, int id, DWORD style) {
  if (!CreateControl(parent, rect, id, style)) return false;
  SetFont(ovui::GetTextMeasurer()->GetDefaultFont(), false);
  return true;
}

bool OVNativeWnd::CreateComboBox(const OVWndRef& parent, bool dropDownList, int id, const RECT& rect) {
  DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | CBS_NOINTEGRALHEIGHT |
                CBS_AUTOHSCROLL | (dropDownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN);
  return CreateWithFont(parent, rect, id, style);
}

bool OVNativeWnd::CreateListBox(const OVWndRef& parent, const RECT& rect, int id) {
  // Without LBS_NOTIFY the parent gets no selection notifications; LBS_NOINTEGRALHEIGHT keeps the
  // control from shrinking to whole rows.
  DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY;
  return CreateWithFont(parent, rect, id, style);
}

bool OVNativeWnd::CreateProgressBar(const OVWndRef& parent, const RECT& rect, int id, int maximum) {
  if (!CreateControl(parent, rect, id, WS_CHILD | WS_VISIBLE)) return false;
  SetProgressRange(0, maximum);
  SetProgressPos(0);
  return true;
}

bool OVNativeWnd::CreateTrackBar(const OVWndRef& parent, const RECT& rect, int id, bool vertical, int minimum,
                                 int maximum, int position) {
  DWORD style = WS_CHILD | WS_VISIBLE | TBS_NOTICKS | TBS_BOTH | (vertical ? TBS_VERT : 0);
  if (!CreateControl(parent, rect, id, style)) return false;
  // The range goes before the position because the control clamps a position to its current range,
  // 0 to 100 at first. A position of 150 in 0 to 200 would otherwise end at 100.
  SetTrackMin(minimum, false);
  SetTrackMax(maximum, false);
  SetTrackPos(position, false);
  return true;
}

bool OVNativeWnd::CreateCheckBox(const OVWndRef& parent, const RECT& rect, int id, bool threeState, int state) {
  // The automatic kinds change their own check mark on a click, so the parent need not do it.
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_MULTILINE | (threeState ? BS_AUTO3STATE : BS_AUTOCHECKBOX);
  if (!CreateControl(parent, rect, id, style)) return false;
  SetCheck(state);
  SetFont(ovui::GetTextMeasurer()->GetDefaultFont(), false);
  return true;
}

bool OVNativeWnd::CreateTabStopControl(const OVWndRef& parent, const RECT& rect, int id) {
  return CreateWithFont(parent, rect, id, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
}

bool OVNativeComboBox::SetWindowPosRaw(const OVWndRef& insertAfter, int x, int y, int width, int height,
                                       UINT flags) {
  // A combo box's window height is the room of its drop-down list.
  return OVNativeWnd::SetWindowPosRaw(insertAfter, x, y, width, std::max(height, kMinimumHeight), flags);
}
