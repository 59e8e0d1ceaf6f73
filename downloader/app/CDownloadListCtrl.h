#pragma once
// CDownloadListCtrl: the download list in the middle of the main window: one row per
// download item, its item data the track id. Column 0 shows the album picture, 1 to 3
// the artist, album and track title, 4 the format and 5 the status; while an item works
// its status cell holds the status text with a progress bar right of it. The main window
// adds the rows and sets the columns (SetUpColumns); items refresh their status cell
// through the main window.
//
// The status cell's text is either the plain status or an XMLPH text of "Text" and
// "ProgressPercentage" (QuaveraDownloadThread::GetStatusCell); PrepareCellDraw reads it.
//
// Ownership: the main window creates the list as its child and keeps it; the list refers
// to the main window without owning it. Threading: the UI thread.

#include "core/OVString.h"
#include "ui/lists/report/OVReportCtrlRich.h"

class CMainWnd;

class CDownloadListCtrl : public OVReportCtrlRich {
 public:
  // Column numbers.
  static constexpr int kArtworkColumn = 0;
  static constexpr int kArtistColumn = 1;
  static constexpr int kAlbumColumn = 2;
  static constexpr int kTrackColumn = 3;
  static constexpr int kFormatColumn = 4;
  static constexpr int kStatusColumn = 5;
  static constexpr int kColumnCount = 6;
  // Rows are as tall as an album picture; column 0 as wide.
  static constexpr int kRowHeight = 48;
  static constexpr int kArtworkWidth = 48;
  // The opacity of the logo behind the rows.
  static constexpr int kLogoOpacity = 30;

  explicit CDownloadListCtrl(CMainWnd* owner);
  ~CDownloadListCtrl() override;

  // Inside one update bracket: the layers' initialisation and several rows selectable.
  void Initialize() override;
  // The lasso layer's overlay, then the owner's logo, faint, centred behind the rows.
  bool DrawOverlay(OVCanvas* canvas, const RECT& viewport) override;
  // Column 0: the track's album picture, centred at full opacity. Column 5: the status
  // text, and the bar of an XMLPH status. Every text wraps (flags 0x204): a status with
  // its reason takes two or three lines of the row.
  bool PrepareCellDraw(OVReportCellInfo& cell) override;
  int GetRowHeight() override { return kRowHeight; }

  // The first layout makes the six columns ("", "Artist", "Album", "Track", "Format",
  // "Status"); every layout gives them their widths: 48 px for the picture and 17.5,
  // 17.5, 30, 10 and 25 % of the rest (the available width less the vertical scroll
  // bar, less 48), the last one taking what the whole-pixel cuts left.
  void SetUpColumns();

  // The column widths for an available width: 48 for the picture, then the shares of
  // the rest (never below 0), the last one taking what the whole-pixel cuts left.
  static void SplitColumnWidths(int available, int* widths);

  // The status cell text split: the "Text" and "ProgressPercentage" (-1 when absent) of
  // an XMLPH text; any other text is the text itself without a bar.
  static void ReadStatusCell(const OVString& cell, OVString& text, int& progress);

 private:
  CMainWnd* owner_;
};
