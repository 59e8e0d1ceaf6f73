// The downloader's main window: building it, the check for new downloads, stopping,
// the change of account and the scheduling of the download items.

#include "downloader/app/CMainWnd.h"

#include <algorithm>
#include <cstring>

#include "downloader/app/CDownloadListCtrl.h"
#include "downloader/app/CQuaveraDownloader.h"
#include "downloader/dialogs/CSettingsDlg.h"
#include "system/dialogs/OVMessageBox.h"
#include "system/diagnostics/OVTraceScope.h"
#include "system/files/OVFolders.h"
#include "system/info/OVDataFiles.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVSystemFunctions.h"
#include "system/paths/OVPaths.h"
#include "system/process/OVProcessInfo.h"
#include "ui/controls/buttons/OVButton.h"
#include "ui/controls/displays/OVImageCtrl.h"
#include "ui/controls/statics/OVStatic.h"
#include "ui/lists/model/OVListUpdateBlock.h"

namespace {

// The format column of an item's row: the track's sampling frequency, a blank when it has
// one, and the item's format label.
OVString FormatColumnText(const QuaveraDownloadThread& item, const CStoreTrack& track) {
  OVString format = track.sampling_frequency;
  if (!format.IsEmpty()) format += L" ";
  format += item.GetFormatLabel();
  return format;
}

}  // namespace

CMainWnd::CMainWnd() {
  session_.SetCredentialsPrompt(&credentialsPrompt_);
  SetFolderOpener(nullptr);
  // The settings loaded their values when they were made.
  if (!settings_.GetUserName().IsEmpty() && !settings_.GetPassword().IsEmpty()) {
    session_.SetCredentials(settings_.GetUserName(), settings_.GetPassword());
  }
}

CMainWnd::~CMainWnd() {
  updater_.reset();
  artwork_.clear();
  // Each item stops its worker before it goes; the store client outlives them all.
  items_.clear();
}

const char* CMainWnd::GetClassName() const { return "CMainWnd"; }

bool CMainWnd::IsKindOf(const char* className) const {
  return std::strcmp(className, "CMainWnd") == 0 || OVPopupWnd::IsKindOf(className);
}

OVString CMainWnd::GetCaption() { return GetLocalizedString(kCaption); }

void CMainWnd::Initialize() {
  OVPopupWnd::Initialize();
  ModifyStyle(0, WS_MINIMIZEBOX, 0);

  // The logo: without its file the control stays empty.
  const OVString logoPath = FindDataFile(L"image:Logo", 3);
  if (!logoPath.IsEmpty()) logo_.Set(LoadImageFile(logoPath), true);
  logoControl_ = CreateImage(logo_.Get(), false, GetSkinColor(1, nullptr));

  userName_ = CreateTextLabel(session_.GetUserName());
  CreateLabelForControl(userName_, GetLocalizedString(L"Username:"), 0);
  if (userName_.IsSet()) {
    // Centred in the footer band beside the taller "Change" button, and wide enough
    // that a short name does not make the row jump.
    userName_->SetTextFormat(userName_->GetTextFormat() | kOVTextVCenter);
    userName_->SetMinWidth(kUserNameMinimumWidth);
  }

  struct Button {
    OVWndRefT<OVButton>* field;
    const wchar_t* caption;
    void (CMainWnd::*handler)();
  };
  const Button buttons[] = {
      {&changeButton_, L"Change", &CMainWnd::OnChangeUser},
      {&checkButton_, L"Check For New Downloads", &CMainWnd::OnCheckForNewDownloads},
      {&showButton_, L"Show Downloads", &CMainWnd::OnShowDownloads},
      {&settingsButton_, L"Settings", &CMainWnd::OnSettings},
  };
  for (const Button& button : buttons) {
    *button.field = CreateButton(GetLocalizedString(button.caption));
    if (button.field->IsSet()) (*button.field)->BindCommand(this, kClickEvent, button.handler);
  }

  auto* list = new CDownloadListCtrl(this);
  if (list->Create(OVWndRef(this), RECT{0, 0, 0, 0}, AllocateControlId())) {
    AddChild(OVWndRef(list), true);
    downloadList_ = OVWndRefT<CDownloadListCtrl>(list);
  } else {
    delete list;
  }

  helpLink_ = CreateStaticText(GetLocalizedString(L"Help / FAQ"), kHelpPage);
  makerLink_ = CreateStaticText(GetLocalizedString(L"Made by Orvane"), kMakerPage);
  if (makerLink_.IsSet()) makerLink_->SetTipText(GetLocalizedString(L"Visit the Orvane web site"));

  preferredSize_ = CalcWindowSize(kPreferredClientWidth, kPreferredClientHeight, true);

  // The updater's automatic check: silent, there is no owner to show its news.
  updater_ = std::make_unique<CReleaseUpdater>(nullptr);
  updater_->CheckForUpdates(CReleaseUpdateCheck::kAutomatic);

  if (OVProcessInfo* info = GetProcessInfo(true)) info->SetMainWindow(GetHwnd());
  SetTimer(kCheckTimer, kCheckTimerDelayMs);

  // A second copy started at a lower integrity level may still post the wake-up.
  OVUser32Api user32;
  if (user32.ChangeWindowMessageFilter != nullptr) {
    user32.ChangeWindowMessageFilter(CQuaveraDownloader::kCheckForDownloadsMessage, MSGFLT_ADD);
  }
  BindMessage<CMainWnd>(CQuaveraDownloader::kCheckForDownloadsMessage, &CMainWnd::OnCheckForNewDownloads, nullptr, nullptr);
}

SIZE CMainWnd::GetPreferredSize(const OVSizeQuery&) { return preferredSize_; }

LRESULT CMainWnd::OnClose() {
  if (!StopAllDownloads(true)) return 0;
  return OVPopupWnd::OnClose();
}

LRESULT CMainWnd::OnTimer(UINT_PTR id) {
  if (id != kCheckTimer) return OVPopupWnd::OnTimer(id);
  KillTimer(kCheckTimer);
  CheckForNewDownloads();
  return 0;
}

void CMainWnd::OnLayout(OVRect* layout) {
  OVPopupWnd::OnLayout(layout);
  layout->DeflateAll(GapSize(1));

  // Header: as high as the logo, the logo at its left; the buttons on its bottom edge
  // at the right, reading "Check For New Downloads", "Show Downloads", "Settings" from
  // left to right.
  const int buttonHeight = settingsButton_.IsSet() ? MeasureHeight(settingsButton_, -1) : -1;
  const int logoHeight = logoControl_.IsSet() ? MeasureHeight(logoControl_, -1) : -1;
  const int headerHeight = std::max(buttonHeight, logoHeight);
  if (headerHeight > 0) {
    OVRect header = layout->TakeTop(headerHeight, -1, true);
    if (logoControl_.IsSet() && logoHeight > 0) PlaceChildLeftDefault(logoControl_, &header);
    if (buttonHeight > 0 && headerHeight > buttonHeight) header.Deflate(0, headerHeight - buttonHeight, 0, 0);
    for (const OVWndRef* button : {static_cast<const OVWndRef*>(&settingsButton_), static_cast<const OVWndRef*>(&showButton_),
                                   static_cast<const OVWndRef*>(&checkButton_)}) {
      if (button->IsSet()) PlaceChildRightDefault(*button, &header);
    }
  }

  // Footer: "Change" at the right, the user name (its caption before it) left of it.
  int footerHeight = -1;
  if (userName_.IsSet()) footerHeight = MeasureHeight(userName_, -1);
  if (changeButton_.IsSet()) footerHeight = std::max(footerHeight, MeasureHeight(changeButton_, -1));
  if (footerHeight > 0) {
    OVRect footer = layout->TakeBottom(footerHeight, -1, true);
    if (helpLink_.IsSet()) PlaceChildLeft(helpLink_, &footer, -1, 2);
    if (makerLink_.IsSet()) PlaceChildLeft(makerLink_, &footer, -1, 2);
    if (changeButton_.IsSet()) PlaceChildRightDefault(changeButton_, &footer);
    if (userName_.IsSet()) PlaceChildRight(userName_, &footer, -1, 2);
  }
  // The download list takes what is left, its columns sharing the width.
  if (downloadList_.IsSet()) {
    PlaceChildFill(downloadList_, layout);
    downloadList_->SetUpColumns();
  }
}

// ---- Downloads ----

bool CMainWnd::CheckForNewDownloads() {
  OVTraceScope scope(1, L"CMainWnd::CheckForNewDownloads");
  OVOwnedPtr<OVProgressWindow> progress;
  if (OVDialogService* dialogs = GetDialogService(true)) {
    progress.Assign(dialogs->ShowProgress(GetLocalizedString(L"Retrieving download list..."), 0, 0, true, 0, 0,
                                          &abortTarget_, 0, 0),
                    false, true);
  }

  OVIntArray trackIds;
  const bool delivered = session_.GetDownloadList(trackIds);
  const CStoreSession::ListFailure failure = session_.GetListFailure();
  // An order that could not be read comes after the store took the account: it is kept.
  if (delivered || failure == CStoreSession::ListFailure::kOrderNotLoaded) settings_.SetCredentials(session_);
  ShowUserName();
  // Nothing is wrong with the account in either case: it stays signed in for the next
  // check. The box comes after the progress box, which would otherwise stand in front of
  // it.
  OVString problem;
  if (failure == CStoreSession::ListFailure::kStoreUnreachable) {
    problem = GetLocalizedString(kUnreachableText);
  } else if (failure == CStoreSession::ListFailure::kOrderNotLoaded) {
    problem = OVString(GetLocalizedString(kOrderNotLoadedText), OVFormatArg(session_.GetFailedOrderId()));
  }
  if (!problem.IsEmpty()) {
    progress.Reset();
    ShowMessageBox(problem, GetLocalizedString(kCaption), L"");
  }

  bool cancelled = false;
  for (int i = 0; i < trackIds.GetCount(); ++i) {
    if (progress && progress->IsCancelled()) {
      cancelled = true;
      break;
    }
    const int trackId = trackIds[i];
    if (session_.FindTrack(trackId) == nullptr) continue;
    // An item held for the same id goes first (its worker stopped), and so does its row:
    // a track shows once.
    if (items_.erase(trackId) != 0 && downloadList_.IsSet()) {
      while (OVListItem* row = downloadList_->FindItemByData(trackId, nullptr)) downloadList_->RemoveItem(row);
    }
    auto item = std::make_unique<QuaveraDownloadThread>(this, &session_, trackId);
    QuaveraDownloadThread* added = item.get();
    items_[trackId] = std::move(item);
    if (const CStoreTrack* track = session_.FindTrack(trackId)) {
      AddRow(added, *track);
      GetArtworkImage(track->artwork);
    }
  }
  // A cancel during the sign-in or the requests schedules nothing either.
  if (!cancelled && !(progress && progress->IsCancelled())) ScheduleDownloads();
  progress.Reset();
  OpenFolderWhenIdle();
  return delivered;
}

bool CMainWnd::StopAllDownloads(bool ask) {
  bool asked = false;
  for (auto& entry : items_) {
    QuaveraDownloadThread* item = entry.second.get();
    if (!item->IsRunning()) continue;
    if (ask && !asked) {
      const int answer = ShowMessageBoxEx(
          GetLocalizedString(L"This will stop any pending downloads.\r\n\r\nAre you sure you want to continue?"),
          GetLocalizedString(L"Confirm Stop Downloads"), MB_YESNO, IDYES, IDNO);
      if (answer != IDYES) return false;
      asked = true;
    }
    item->Stop(-1);
  }
  return true;
}

void CMainWnd::ScheduleDownloads() {
  OVIntArray rows;
  GetRowTrackIds(rows);
  int running = 0;
  for (int row = 0; row < rows.GetCount(); ++row) {
    QuaveraDownloadThread* item = FindItem(rows[row]);
    if (item != nullptr && item->IsRunning()) ++running;
  }
  // Read anew each time, so a change in the settings dialog applies to the next start.
  const int maximum = settings_.GetMaximumDownloads();
  for (int row = 0; row < rows.GetCount() && running < maximum; ++row) {
    QuaveraDownloadThread* item = FindItem(rows[row]);
    // An item that ran before is never started again, whatever its status.
    if (item == nullptr || item->IsRunning() || item->GetStartCount() > 0) continue;
    downloadList_->EnsureIndexVisible(row);
    item->Start(0, false);
    allDoneStepRan_ = false;
    roundTrackIds_.push_back(rows[row]);
    ++running;
  }
}

void CMainWnd::GetRowTrackIds(OVIntArray& ids) const {
  ids.RemoveAll();
  if (!downloadList_.IsSet()) return;
  const int count = downloadList_->GetItemCount();
  for (int row = 0; row < count; ++row) ids.Add(static_cast<int>(downloadList_->GetItemDataAt(row)));
}

CDownloadListCtrl* CMainWnd::GetDownloadList() const { return downloadList_.Get(); }

void CMainWnd::AddRow(QuaveraDownloadThread* item, const CStoreTrack& track) {
  if (!downloadList_.IsSet()) return;
  CDownloadListCtrl* list = downloadList_.Get();
  OVListUpdateBlock block(list);
  OVListItem* row = list->InsertRow(list->GetItemCount(), L"", -1);
  if (row == nullptr) return;
  list->SetItemData(row, item->GetTrackId());
  list->SetItemText(row, CDownloadListCtrl::kArtistColumn, track.artist_name);
  list->SetItemText(row, CDownloadListCtrl::kAlbumColumn, track.valbum_title);
  list->SetItemText(row, CDownloadListCtrl::kTrackColumn, track.vsong_title);
  list->SetItemText(row, CDownloadListCtrl::kFormatColumn, FormatColumnText(*item, track));
  list->SetItemText(row, CDownloadListCtrl::kStatusColumn, item->GetStatusCell());
}

QuaveraDownloadThread* CMainWnd::FindItem(int trackId) const {
  auto found = items_.find(trackId);
  return found != items_.end() ? found->second.get() : nullptr;
}

void CMainWnd::OnItemChanged(QuaveraDownloadThread* item) {
  if (item == nullptr || !downloadList_.IsSet()) return;
  CDownloadListCtrl* list = downloadList_.Get();
  OVListItem* row = list->FindItemByData(item->GetTrackId(), nullptr);
  if (row == nullptr) return;
  // The status cell is rewritten and repainted on every change. The format label changes
  // only when the worker keeps the delivery as it came, before it ends: it is compared
  // once the worker has ended (the finished event comes after that), and its cell is
  // rewritten and repainted only when it differs.
  list->SetItemText(row, CDownloadListCtrl::kStatusColumn, item->GetStatusCell());
  list->InvalidateItem(row, false, CDownloadListCtrl::kStatusColumn);
  if (item->IsRunning()) return;
  const CStoreTrack* track = session_.FindTrack(item->GetTrackId());
  if (track == nullptr) return;
  const OVString format = FormatColumnText(*item, *track);
  if (format == list->GetItemText(row, CDownloadListCtrl::kFormatColumn)) return;
  list->SetItemText(row, CDownloadListCtrl::kFormatColumn, format);
  list->InvalidateItem(row, false, CDownloadListCtrl::kFormatColumn);
}

void CMainWnd::OnItemFinished(QuaveraDownloadThread*) {
  ScheduleDownloads();
  for (const auto& entry : items_) {
    QuaveraDownloadThread* held = entry.second.get();
    if (held->GetStartCount() == 0 || held->IsRunning()) return;
  }
  if (allDoneStepRan_) return;
  allDoneStepRan_ = true;
  // Every worker of the round has ended (its "ended" event may still wait behind this
  // one, but its result is in).
  bool finishedAny = false;
  for (int trackId : roundTrackIds_) {
    const QuaveraDownloadThread* item = FindItem(trackId);
    finishedAny = finishedAny || (item != nullptr && item->Succeeded());
  }
  roundTrackIds_.clear();
  if (!finishedAny) {
    // Nothing arrived: the store is out of reach, or the folder cannot be written. The
    // failed tracks wait for the next check the person asks for; checking at once would
    // take them up again and again.
    OpenFolderWhenIdle();
    return;
  }
  folderToOpen_ = true;
  // The check offers the next order, and the tracks that failed in this round once more.
  // It replaces items of the tracks it offers again, and the item reporting here is
  // still on the stack: the check runs from the timer instead.
  SetTimer(kCheckTimer, kCheckTimerDelayMs);
}

void CMainWnd::OpenFolderWhenIdle() {
  if (!folderToOpen_) return;
  // A round started since the last all-done step is not over, even when its workers have
  // all ended: their "ended" events may still wait in the queue, and the round's own
  // all-done step comes with them. A check that ends meanwhile (the one that started the
  // round, when its tracks were all in place already) leaves the folder to that step.
  // No item runs outside a round: only the scheduling starts one, into the round.
  if (!roundTrackIds_.empty()) return;
  folderToOpen_ = false;
  if (settings_.GetOpenFolderWhenComplete()) OnShowDownloads();
}

OVFilename CMainWnd::GetDownloadFolder() { return settings_.GetDownloadFolder(); }

// ---- Command handlers ----

void CMainWnd::OnCheckForNewDownloads() { CheckForNewDownloads(); }

void CMainWnd::OnShowDownloads() {
  folderOpener_(OVFilename(CanonicalizePath(settings_.GetDownloadFolder().GetPath())));
}

void CMainWnd::SetFolderOpener(FolderOpener opener) {
  folderOpener_ = opener ? std::move(opener) : FolderOpener(&OpenFolderInExplorer);
}

OVPicture* CMainWnd::GetArtworkImage(const OVString& url) {
  if (url.IsEmpty()) return nullptr;
  const std::wstring key(url.GetText(), static_cast<size_t>(url.GetLength()));
  auto found = artwork_.find(key);
  if (found != artwork_.end()) return found->second.Get();
  OVPicture* picture = ::CreateImage();
  if (picture == nullptr) return nullptr;
  // The address is the store's text: only a web address is fetched. A local or network
  // path would have the image module open files, or sign in to a share, on the
  // store's say.
  const bool web = url.BeginsWith(L"http://", true) || url.BeginsWith(L"https://", true);
  if (web && picture->Load(url.GetText(), 0, 0, 0, -1, 1, 0, 0, 0, 0)) {
    picture->Resize(kArtworkSide, kArtworkSide, 1, 1, 0);
  }
  // Kept even when it failed, so that an address is tried once.
  artwork_[key].Set(picture, true);
  return picture;
}

void CMainWnd::OnChangeUser() {
  if (!StopAllDownloads(true)) return;
  session_.Login(true, false, OVString());
  if (!settings_.SetCredentials(session_)) return;
  session_.ClearOrders();
  RemoveAllItems();
  CheckForNewDownloads();
}

void CMainWnd::OnSettings() {
  // The modal run finds its owner, this window, and keeps it disabled meanwhile.
  CSettingsDlg dialog(&settings_);
  dialog.DoModal(OVWndRef(), 0, 0);
}

void CMainWnd::ShowUserName() {
  if (userName_.IsSet()) userName_->SetText(settings_.GetUserName());
}

void CMainWnd::RemoveAllItems() {
  items_.clear();
  roundTrackIds_.clear();
  if (downloadList_.IsSet()) downloadList_->RemoveAllItems();
}
