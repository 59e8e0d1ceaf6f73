// CDownloadListCtrl: the download list's cells, its columns and the logo behind it.

#include "downloader/app/CDownloadListCtrl.h"

#include <algorithm>

#include "core/OVPropertyHash.h"
#include "downloader/app/CMainWnd.h"
#include "system/modules/OVBridges.h"
#include "ui/lists/model/OVListUpdateBlock.h"

namespace {

constexpr wchar_t kXMLPHStart[] = L"<XMLPH version=";
constexpr int kPlainColumnFlags = 0x204;
// Shares of the width after the picture column, in thousandths: "Artist", "Album",
// "Track", "Format" and "Status".
constexpr int kShares[] = {175, 175, 300, 100, 250};
constexpr const wchar_t* kCaptions[] = {L"", L"Artist", L"Album", L"Track", L"Format", L"Status"};

}  // namespace

CDownloadListCtrl::CDownloadListCtrl(CMainWnd* owner) : owner_(owner) {}

CDownloadListCtrl::~CDownloadListCtrl() = default;

void CDownloadListCtrl::Initialize() {
  OVListUpdateBlock block(this);
  // The layers' initialisation (the tooltip layer's is the first that does any).
  OVReportCtrlRich::Initialize();
  // Editing starts on the first click. No column of this list can be edited, so this
  // changes nothing a user sees.
  SetEditOnFirstClick(true);
  // A one-pixel margin inside the viewport.
  SetBorder(true);
  SetSingleSelect(false);
}

bool CDownloadListCtrl::DrawOverlay(OVCanvas* canvas, const RECT& viewport) {
  const bool drawn = OVReportCtrlRich::DrawOverlay(canvas, viewport);
  OVPicture* logo = owner_ != nullptr ? owner_->GetLogoPicture() : nullptr;
  OVPicture* target = canvas != nullptr ? canvas->GetPicture() : nullptr;
  if (logo == nullptr || target == nullptr || !logo->IsValid()) return drawn;
  // A watermark: the logo at its own size in the middle of the rows, faint.
  const RECT client = GetClientRectangle();
  const int width = logo->GetWidth();
  const int height = logo->GetHeight();
  const int left = client.left + (client.right - client.left - width) / 2;
  const int top = client.top + (client.bottom - client.top - height) / 2;
  const RECT place{left, top, left + width, top + height};
  const int opacity = logo->GetOpacity();
  const int mode = logo->GetDrawMode();
  logo->SetOpacity(kLogoOpacity);
  logo->SetDrawMode(kOVDrawBlend);
  logo->DrawTo(target, &place, 0);
  logo->SetDrawMode(mode);
  logo->SetOpacity(opacity);
  return drawn;
}

bool CDownloadListCtrl::PrepareCellDraw(OVReportCellInfo& cell) {
  switch (cell.column) {
    case -1:
      break;
    case kArtworkColumn: {
      if (owner_ == nullptr) break;
      const int trackId = static_cast<int>(GetItemDataAt(cell.index));
      const CStoreTrack* track = owner_->FindItem(trackId) != nullptr ? owner_->GetStoreSession().FindTrack(trackId)
                                                                       : nullptr;
      if (track == nullptr) break;
      if (OVPicture* picture = owner_->GetArtworkImage(track->artwork)) {
        cell.Set(picture, 0, 255, OVReportCellInfo::kPlaceCentre, 1);
      }
      break;
    }
    case kStatusColumn: {
      int progress = -1;
      ReadStatusCell(GetItemTextAt(cell.index, kStatusColumn), cell.textOverride, progress);
      cell.useTextOverride = true;
      cell.progress = progress;
      // A status with its reason is wider than the column at the window's usual size: it
      // wraps onto the row's further lines, as the other texts do, instead of being cut.
      cell.SetTextFlags(kPlainColumnFlags);
      break;
    }
    default:
      cell.SetTextFlags(kPlainColumnFlags);
      break;
  }
  return true;
}

void CDownloadListCtrl::ReadStatusCell(const OVString& cell, OVString& text, int& progress) {
  progress = -1;
  const int prefix = static_cast<int>(wcslen(kXMLPHStart));
  if (cell.GetLength() < prefix || _wcsnicmp(cell.GetText(), kXMLPHStart, prefix) != 0) {
    text = cell;
    return;
  }
  OVPropertyHash values(cell.GetText());
  text = values.GetString(L"Text");
  progress = values.GetInt(L"ProgressPercentage", -1);
}

void CDownloadListCtrl::SetUpColumns() {
  if (GetColumnCount() == 0) {
    UpdateHeaderBar();
    for (int column = 0; column < kColumnCount; ++column) {
      const OVString caption = column == 0 ? OVString() : GetLocalizedString(kCaptions[column]);
      InsertColumn(column, caption, 0, -1);
    }
  }
  if (GetColumnCount() < kColumnCount) return;
  int widths[kColumnCount] = {};
  SplitColumnWidths(GetAvailableWidth(true), widths);
  for (int column = 0; column < kColumnCount; ++column) SetColumnWidth(column, widths[column]);
}

void CDownloadListCtrl::SplitColumnWidths(int available, int* widths) {
  widths[kArtworkColumn] = kArtworkWidth;
  const int rest = std::max(0, available - kArtworkWidth);
  int given = 0;
  for (int share = 0; share < kColumnCount - 1; ++share) {
    const bool last = share == kColumnCount - 2;
    const int width = last ? rest - given : rest * kShares[share] / 1000;
    given += width;
    widths[kArtistColumn + share] = width;
  }
}
