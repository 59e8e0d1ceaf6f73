// OVPopupHost: showing the content as a popup menu and closing that menu.

#include "ui/controls/menus/OVNotificationWnd.h"
#include "ui/controls/popups/OVPopupHost.h"

namespace {

bool IsFrameworkOwner(const OVWndRef& owner) {
  return owner.IsWindow() && owner.Get()->IsKindOf("OVCoreWnd");
}

}  // namespace

bool OVPopupHost::ShowAsMenu(const OVWndRef& owner, int context, const RECT& anchor, int clickGuardMs,
                             bool* aborted) {
  context_ = context;
  notifyClosing_ = true;
  auto* menu = new OVNotificationWnd();
  ownMenu_.Assign(menu, false, true);
  menu->SetNoScroll(true);
  menu->SetFlat(true);
  menu->SetClickGuard(clickGuardMs);
  // The owner by value: the caller's reference may live in something the run deletes.
  const OVWndRef ownerCopy(owner);
  OVMenuLevel* root = menu->Setup(ownerCopy, nullptr);
  root->AddHostItem(this, false);

  const bool frameworkOwner = IsFrameworkOwner(ownerCopy);
  OVWndDestroyWatch watch(frameworkOwner ? ownerCopy.Get() : nullptr);
  menu->TrackMenu(anchor, aborted);

  if (aborted != nullptr && !*aborted) {
    if (!frameworkOwner || watch.IsDestroyed() || !ownerCopy.IsWindow()) *aborted = true;
  }
  // The host or its menu may be gone: nothing of them is touched.
  if (aborted != nullptr && *aborted) return false;
  OnPopupClosed();
  ownMenu_.Reset();
  popupRect_ = RECT{0, 0, 0, 0};
  return true;
}

bool OVPopupHost::CloseMenu() {
  OVNotificationWnd* menu = ownMenu_.Get();
  if (menu == nullptr) return false;
  if (menu->IsInListener()) return true;
  menu->CloseMenu(false);
  return true;
}
