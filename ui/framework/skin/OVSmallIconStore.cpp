// The strip of named small icons.

#include "ui/framework/skin/OVSmallIconStore.h"

#include "core/OVXMLDoc.h"
#include "system/info/OVDataFiles.h"
#include "ui/framework/drawing/OVImageBridge.h"

namespace {

// Keeps named small icons as cells of a single wide picture, with one map from name to cell and
// another from name to a kept icon handle. The constructor and Reload both go through Load, which
// creates the strip and runs two passes that feed AddImage. AddImage assigns the cell, has GrowFor
// widen the strip if needed and paints the cell. DrawImage prefers a kept icon and otherwise
// copies the cell from the strip. Growing replaces the strip object, so a pointer from an earlier
// Load doesn't survive an AddImage that grows it.
constexpr int kCellSize = 16;
// The strip grows by this many cells at a time.
constexpr int kGrowth = 16;

// Puts a picture's drawing mode back when it goes out of scope.
class DrawModeScope {
 public:
  // The old mode is read in the initializer list, before the body changes it. The picture must
  // outlive the scope.
  DrawModeScope(OVPicture* picture, int mode) : picture_(picture), saved_(picture->GetDrawMode()) {
    picture_->SetDrawMode(mode);
  }
  ~DrawModeScope() { picture_->SetDrawMode(saved_); }
  DrawModeScope(const DrawModeScope&) = delete;
  DrawModeScope& operator=(const DrawModeScope&) = delete;

 private:
  OVPicture* picture_;
  int saved_;
};

}  // namespace

OVSmallIconStore::OVSmallIconStore() { Load(); }

OVSmallIconStore::~OVSmallIconStore() { Forget(); }

void OVSmallIconStore::Forget() {
  // The map holds bare handles, so the icons are destroyed while it can still be walked; after
  // RemoveAll they would be lost.
  OVHashPosition position = iconMap_.GetFirst();
  while (auto* node = iconMap_.GetNext(position)) DestroyIcon(node->value);
  iconMap_.RemoveAll();
  indexMap_.RemoveAll();
  if (strip_ != nullptr) strip_->Destroy(1);
  // Load takes a non-null strip as already built, so the pointer must be cleared along with the
  // picture.
  strip_ = nullptr;
  nextIndex_ = 0;
}

OVPicture* OVSmallIconStore::Load() {
  if (strip_ != nullptr) return strip_;
  cellWidth_ = kCellSize;
  cellHeight_ = kCellSize;
  // Set before the passes run: AddImage calls Load for every image, and the check at the top ends
  // that inner call at once.
  strip_ = ovui::CreateImage();
  LoadPass(FindDataFile(OVString(L"Images.xml"), 1), FindDataFile(OVString(L"image:SmallIcons"), 4));
  LoadPass(FindDataFile(OVString(L"Images.xml"), 2), FindDataFile(OVString(L"image:SmallIcons"), 5));
  return strip_;
}

void OVSmallIconStore::LoadPass(const OVString& descriptionPath, const OVString& picturePath) {
  if (descriptionPath.IsEmpty() || picturePath.IsEmpty()) return;
  OVString text;
  if (!OVXMLDoc::ReadTextFile(descriptionPath.GetText(), text, nullptr, nullptr)) return;
  OVPicture* picture = ovui::LoadImageFile(picturePath.GetText());
  if (picture == nullptr) return;
  OVXMLDoc doc(text.GetText());
  if (doc.FindElement(L"Images") && doc.EnterElement()) {
    while (doc.FindElement(L"")) {
      OVString name = doc.GetNodeName();
      // The text picks the source cell, not the one in the strip: an image with text 3 is copied
      // from x = 48 to 64, while its place in the strip follows from the order in which names are
      // added.
      int index = OVString::ParseInt(doc.GetCurrentElementText().GetText());
      AddImage(name, picture, nullptr, OVString(), index, true);
    }
    doc.LeaveElement();
  }
  picture->Destroy(1);
}

// An invalid strip counts as capacity 0. For cell 16 in a strip 256 pixels wide, capacity goes
// from 16 to 32 and the new strip is 512 wide. If it can't be created, the old strip stays in
// place.
bool OVSmallIconStore::GrowFor(int cell) {
  int capacity = strip_->IsValid() && cellWidth_ > 0 ? strip_->GetWidth() / cellWidth_ : 0;
  if (cell < capacity) return true;
  while (cell >= capacity) capacity += kGrowth;
  OVPicture* grown = ovui::CreateImage();
  if (!grown->Create(capacity * cellWidth_, cellHeight_, nullptr, 0)) {
    grown->Destroy(1);
    return false;
  }
  if (strip_->IsValid()) {
    DrawModeScope copy(strip_, kOVDrawCopy);
    RECT left{0, 0, strip_->GetWidth(), strip_->GetHeight()};
    strip_->DrawTo(grown, &left, 0);
  }
  // The copy scope above has ended by now, so this hands on the strip's own mode and not the
  // temporary copy mode.
  grown->SetDrawMode(strip_->GetDrawMode());
  strip_->Destroy(1);
  strip_ = grown;
  return true;
}

int OVSmallIconStore::AddImage(const OVString& name, OVPicture* sourcePicture, HICON sourceIcon,
                               const OVString& sourceFile, int sourceIndex, bool replace) {
  // Without a source nothing can be put in: -1, as 0 would name a real cell.
  if (sourcePicture == nullptr && sourceIcon == nullptr && sourceFile.IsEmpty()) return -1;
  Load();
  int cell = -1;
  if (indexMap_.Lookup(name.GetText(), cell)) {
    // Leaves before the cell is touched, so the existing image stays as it is.
    if (!replace) return -1;
  } else {
    cell = nextIndex_++;
    indexMap_.SetValue(name.GetText(), cell);
  }
  if (!GrowFor(cell)) return cell;
  RECT rect{cell * cellWidth_, 0, (cell + 1) * cellWidth_, cellHeight_};
  // Fills the cell with alpha 0. The sources drawn on top blend with what is there, so a replaced
  // image would otherwise show through. The strip is read when the lambda runs, after any growth.
  auto clearCell = [&] { strip_->FillRect(rect.left, rect.top, rect.right, rect.bottom, RGB(0, 0, 0), 0, 255); };
  if (sourcePicture != nullptr && sourceIndex < 0) {
    clearCell();
    DrawModeScope alpha(sourcePicture, kOVDrawAlpha);
    sourcePicture->DrawTo(strip_, &rect, 0);
  } else if (sourcePicture != nullptr) {
    RECT source{sourceIndex * cellWidth_, 0, (sourceIndex + 1) * cellWidth_, cellHeight_};
    DrawModeScope copy(sourcePicture, kOVDrawCopy);
    sourcePicture->CopyRectTo(strip_, &rect, &source);
  } else if (sourceIcon != nullptr) {
    clearCell();
    strip_->DrawIcon(sourceIcon, &rect);
    // A handle already kept under this name is destroyed before its entry is overwritten, or it
    // would leak. The map then gets its own copy, which Forget can destroy without touching the
    // caller's icon.
    HICON kept = nullptr;
    if (iconMap_.Lookup(name.GetText(), kept)) DestroyIcon(kept);
    iconMap_.SetValue(name.GetText(), CopyIcon(sourceIcon));
  } else {
    OVPicture* loaded = ovui::LoadImageFile(sourceFile.GetText());
    // The cell is cleared only once the file has loaded, so a file that fails to load leaves the
    // previous pixels.
    if (loaded != nullptr) {
      clearCell();
      loaded->SetDrawMode(kOVDrawAlpha);
      loaded->DrawTo(strip_, &rect, 0);
      loaded->Destroy(1);
    }
  }
  return cell;
}

int OVSmallIconStore::GetImageIndex(const OVString& name) const {
  int cell = -1;
  return indexMap_.Lookup(name.GetText(), cell) ? cell : -1;
}

bool OVSmallIconStore::DrawImage(const OVString& name, OVCanvas* canvas, const RECT& rect, int opacity) {
  if (canvas == nullptr || IsRectEmpty(&rect)) return false;
  OVPicture* target = canvas->GetPicture();
  HICON icon = nullptr;
  if (iconMap_.Lookup(name.GetText(), icon)) {
    // The picture's own icon drawing takes the canvas's origin and clip into account.
    if (target != nullptr) target->DrawIcon(icon, &rect);
    return true;
  }
  Load();
  int cell = GetImageIndex(name);
  if (cell >= 0 && target != nullptr) {
    RECT source{cell * cellWidth_, 0, (cell + 1) * cellWidth_, cellHeight_};
    // The opacity belongs to the shared strip, so it goes back to 255 after the copy, or later
    // draws from the strip would be faded too.
    strip_->SetOpacity(opacity);
    strip_->CopyRectTo(target, &rect, &source);
    strip_->SetOpacity(255);
  }
  // Also true for an unknown name, where nothing is drawn; the result reports just whether the
  // canvas and rectangle were usable.
  return true;
}

void OVSmallIconStore::Reload() {
  // Must come first, since Load returns an existing strip without reading the files again.
  Forget();
  Load();
}
