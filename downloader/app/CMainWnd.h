#pragma once
// CMainWnd: the downloader's only main window, run modally for the whole life of the
// program. It owns the store client, the settings and one download item per track id,
// shows the account's user name with a "Change" button and the buttons "Check For New
// Downloads", "Show Downloads" and "Settings", and starts the silent release-channel
// updater. A check for new downloads runs 100 ms
// after the window is made, on the button, on message 0x8A28 from a second copy
// started by the URL protocol, after a change of account and when every item has run.
//
// Scheduling: at most "Maximum Concurrent Downloads" workers run at once (read anew
// each time), started in the order of the rows; an item is started at most once. A
// worker ending by itself frees its slot for the next waiting row; a stopped one does
// not start others. When every item has run and the round put at least one track in
// place, a new check follows from the timer (never inside the finishing item's own
// event, which the check may delete): it brings the next order and the round's failed
// tracks once more. A round in which nothing arrived is followed by no check: its
// tracks wait for the next one the person asks for (the button, the URL protocol).
//
// The download folder opens (when the setting asks) once the downloader is idle again
// after rounds that put tracks in place: once for all the orders a session brings, never
// after a round in which every track failed.
//
// A check that cannot reach the store, or that signs in but cannot read the tracks of
// an open order, says so in a message box; the account stays signed in (and is saved,
// in the second case, as the store took it).
//
// Album pictures: GetArtworkImage loads the picture of an address once (through the
// image module, which fetches http and https addresses itself), scales it to 48 x 48
// and keeps it, a picture that failed to load included, until the window goes.
//
// The download folder opens through the folder opener ("Show Downloads", and the
// all-done step when the settings ask): Explorer unless replaced, as tests do.
//
// The rows: the download list (CDownloadListCtrl) holds one row per item, its item data
// the track id, in the order the checks added them; every check appends at the end, and
// scheduling follows the rows' order. An item reports its changes here; its row's status
// cell is then rewritten and repainted, and its format cell when it changed (a delivery
// kept as it came shows its own format).
//
// Threading: the UI thread. Items report through the event dispatcher, so their
// events arrive here on the UI thread too; StopAllDownloads blocks until the stopped
// workers have ended.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/OVArray.h"
#include "downloader/dialogs/CCredentialsDlg.h"
#include "downloader/items/QuaveraDownloadThread.h"
#include "downloader/settings/CDownloaderSettings.h"
#include "downloader/store/CStoreSession.h"
#include "downloader/update/CReleaseUpdater.h"
#include "interfaces/OVImageServices.h"
#include "interfaces/OVToolsServices.h"
#include "ui/framework/layout/OVOwnedRef.h"
#include "ui/framework/popups/OVPopupWnd.h"
#include "ui/framework/windows/OVWndRef.h"

class CDownloadListCtrl;
class OVButton;
class OVImageCtrl;
class OVStatic;

class CMainWnd : public OVPopupWnd, public QuaveraDownloadOwner {
 public:
  static constexpr const wchar_t* kCaption = L"Quavera Downloader";
  static constexpr UINT_PTR kCheckTimer = 1;
  static constexpr UINT kCheckTimerDelayMs = 100;
  static constexpr int kMinimumWidth = 700;
  static constexpr int kMinimumHeight = 350;
  static constexpr int kPreferredClientWidth = 950;
  static constexpr int kPreferredClientHeight = 400;
  // The click event of buttons.
  static constexpr int kClickEvent = 0x46;
  // The link targets: the store's help and FAQ page and the maker's page.
  static constexpr const wchar_t* kHelpPage = L"https://www.quavera.example/index.php?file=staticpage&pagename=faq";
  static constexpr const wchar_t* kMakerPage = L"https://www.orvane.example/quavera.html";
  // The side of an album picture in the list.
  static constexpr int kArtworkSide = 48;
  // The user name text is at least this wide.
  static constexpr int kUserNameMinimumWidth = 120;
  // Said when a check cannot reach the store.
  static constexpr const wchar_t* kUnreachableText =
      L"The Quavera store cannot be reached right now.\r\n\r\nPlease check your Internet connection and try again "
      L"later.";
  // Said when the store took the account but the tracks of an open order (%d: its id)
  // could not be read.
  static constexpr const wchar_t* kOrderNotLoadedText =
      L"You are signed in, but the tracks of your order %d could not be retrieved from the Quavera store.\r\n\r\n"
      L"Please try again later.";

  // Opens a folder; true when it did.
  using FolderOpener = std::function<bool(const OVFilename& folder)>;

  // Loads the settings; saved credentials go to the store client.
  CMainWnd();
  // Stops and deletes every item, then the store client and the settings go.
  ~CMainWnd() override;

  const char* GetClassName() const override;
  bool IsKindOf(const char* className) const override;

  // ---- Popup ----
  // Builds the window: buttons, user name and the download list, preferred size, the
  // main-window record, the first check's timer and message 0x8A28.
  void Initialize() override;
  int GetFrameType() override { return 1; }  // sizable
  SIZE GetMinimumSize() override { return SIZE{kMinimumWidth, kMinimumHeight}; }
  OVString GetCaption() override;
  // The window size of a 950 x 400 client area, so a first start opens at that size.
  SIZE GetPreferredSize(const OVSizeQuery& query) override;
  // The placement is kept under the window's own name.
  OVString GetSettingsName() override { return L"CMainWnd"; }

  // ---- Events ----
  // Closes only when StopAllDownloads (asking) agrees.
  LRESULT OnClose() override;
  // Timer 1: the first check for new downloads.
  LRESULT OnTimer(UINT_PTR id) override;
  void OnLayout(OVRect* layout) override;

  // ---- Downloads ----
  // Signs in when needed and fetches the open orders under a progress window, then
  // makes an item (and a row) per new track and schedules. True when the store
  // delivered a list.
  bool CheckForNewDownloads();
  // Stops every running worker; with ask, one Yes/No question first (anything but Yes:
  // false, nothing stopped).
  bool StopAllDownloads(bool ask);
  // Starts waiting rows, in row order, while fewer than the maximum run.
  void ScheduleDownloads();

  // ---- Command handlers ----
  void OnCheckForNewDownloads();
  void OnShowDownloads();
  void OnChangeUser();
  // The settings dialog over this window's settings; it saves them on OK.
  void OnSettings();

  // ---- Download items (QuaveraDownloadOwner) ----
  OVFilename GetDownloadFolder() override;
  void OnItemChanged(QuaveraDownloadThread* item) override;
  void OnItemFinished(QuaveraDownloadThread* item) override;

  CStoreSession& GetStoreSession() { return session_; }
  CDownloaderSettings& GetSettings() { return settings_; }
  QuaveraDownloadThread* FindItem(int trackId) const;
  // The cached picture of url (compared exactly), loaded and scaled to 48 x 48 on
  // first use; a url that failed to load keeps its empty picture and is not tried
  // again. Null for an empty url, or when no picture can be made (nothing is cached
  // then). The window owns the pictures.
  OVPicture* GetArtworkImage(const OVString& url);
  // Replaces what opens the download folder; none: Explorer again.
  void SetFolderOpener(FolderOpener opener);
  CReleaseUpdater* GetUpdater() const { return updater_.get(); }
  // The track id of each row, in row order (none before the window is built).
  void GetRowTrackIds(OVIntArray& ids) const;
  // The download list; null until the window is built.
  CDownloadListCtrl* GetDownloadList() const;
  // The logo picture (the list shows it faintly behind its rows); null without one.
  OVPicture* GetLogoPicture() const { return logo_.Get(); }
  const OVWndRefT<OVButton>& GetChangeButton() const { return changeButton_; }
  const OVWndRefT<OVButton>& GetSettingsButton() const { return settingsButton_; }
  const OVWndRefT<OVStatic>& GetUserNameText() const { return userName_; }

 private:
  // Cancels the store client's running request when the progress window is cancelled.
  class StoreAbort : public OVAbortable {
   public:
    explicit StoreAbort(CStoreSession* session) : session_(session) {}
    void Abort() override { session_->Cancel(); }

   private:
    CStoreSession* session_;
  };

  void ShowUserName();
  void RemoveAllItems();
  // Opens the download folder when rounds put tracks in place since it last opened, no
  // worker runs now and no round waits for its all-done step (the setting permitting).
  void OpenFolderWhenIdle();
  // Appends the row of an item and fills its columns from the track.
  void AddRow(QuaveraDownloadThread* item, const CStoreTrack& track);

  StoreAbort abortTarget_{&session_};
  // Asks for the account whenever the store client signs in (on the thread signing in).
  CCredentialsPrompt credentialsPrompt_;
  CStoreSession session_;
  CDownloaderSettings settings_;
  // Items by track id; deleting one stops its worker first.
  std::map<int, std::unique_ptr<QuaveraDownloadThread>> items_;
  // The all-done step ran since the last start. A worker is no longer running once its
  // thread ended, while its finished event may still wait in the queue behind those of
  // others: every one of those events would find everything done.
  bool allDoneStepRan_ = false;
  // The track ids of the items started since the last all-done step.
  std::vector<int> roundTrackIds_;
  // Rounds put tracks in place since the download folder last opened.
  bool folderToOpen_ = false;
  std::unique_ptr<CReleaseUpdater> updater_;
  SIZE preferredSize_{-1, -1};

  // Album pictures by address, owned.
  std::map<std::wstring, OVOwnedRef<OVPicture>> artwork_;
  FolderOpener folderOpener_;

  // The picture the logo control shows without owning it.
  OVOwnedRef<OVPicture> logo_;
  OVWndRefT<OVImageCtrl> logoControl_;
  OVWndRefT<OVStatic> userName_;
  OVWndRefT<OVButton> changeButton_;
  OVWndRefT<OVButton> settingsButton_;
  OVWndRefT<OVButton> checkButton_;
  OVWndRefT<OVButton> showButton_;
  OVWndRefT<OVStatic> helpLink_;
  OVWndRefT<OVStatic> makerLink_;
  OVWndRefT<CDownloadListCtrl> downloadList_;
};
