/*
 * Turns each tick of the check timer into an automatic request to the owned check, which is
 * stopped on destruction.
 */
#include "downloader/update/CReleaseUpdater.h"

CReleaseUpdater::CReleaseUpdater(CReleaseUpdateOwner* owner)
    : OVAlphaPopup(true, kClassName, kWindowName), check_(owner) {}

CReleaseUpdater::~CReleaseUpdater() { check_.Stop(-1); }

LRESULT CReleaseUpdater::OnTimer(UINT_PTR id) {
  if (id == kCheckTimer) check_.CheckForUpdates(CReleaseUpdateCheck::kAutomatic);
  return OVAlphaPopup::OnTimer(id);
}
