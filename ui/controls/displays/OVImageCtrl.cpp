// The image control: its own picture or a skin element's, scaled into the control.

#include "ui/controls/displays/OVImageCtrl.h"

#include <cmath>

#include "system/info/OVDataFiles.h"
#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/skin/OVSkin.h"

namespace {

// The data file kinds the installation looks names up in.
constexpr int kDataFileResource = 0;
constexpr int kDataFileArt = 3;

}  // namespace

OVImageCtrl::~OVImageCtrl() { DropPicture(); }

// The members are cleared before Destroy runs, so the control never points at a picture being
// destroyed. A picture that is not owned is only forgotten.
void OVImageCtrl::DropPicture() {
  OVPicture* old = picture_;
  bool owned = ownsPicture_;
  picture_ = nullptr;
  ownsPicture_ = false;
  if (owned && old != nullptr) old->Destroy(1);
}

bool OVImageCtrl::Create(const OVWndRef& parent, int id) {
  SetDlgCtrlID(id);
  return OVControlWnd::Create(parent);
}

bool OVImageCtrl::SetImageObject(OVPicture* picture, bool owned) {
  // Handing in the picture already held must not destroy it; then only the ownership changes.
  if (picture != picture_) DropPicture();
  picture_ = picture;
  ownsPicture_ = picture != nullptr && owned;
  // The control has no background of its own: the picture goes over what lies behind
  // it through its alpha, whatever drawing mode its maker left on it.
  if (picture != nullptr) picture->SetOption(kOVPictureOptionThroughAlpha);
  Invalidate(false, nullptr, false);
  return true;
}

// Loads into a new picture and hands it to SetImageObject only when it proved valid, so the
// previous one stays in place during the load.
bool OVImageCtrl::LoadImageFile(const OVString& path) {
  OVPicture* picture = ovui::CreateImage();
  if (picture == nullptr) return false;
  if (!path.IsEmpty() && picture->Load(path.GetText(), 0, 0, 0, -1, 1, 0, 0, 0, 0) && picture->IsValid()) {
    return SetImageObject(picture, true);
  }
  // The new picture does not belong to the control yet, so DropPicture would not reach it and it
  // is destroyed here.
  picture->Destroy(1);
  DropPicture();
  return false;
}

bool OVImageCtrl::SetImageName(const OVString& name) {
  OVString path;
  // An empty or unknown name leaves the path empty, which LoadImageFile refuses after dropping the
  // own picture.
  if (!name.IsEmpty()) {
    OVString file = OVString(L"image:") + name;
    path = FindDataFile(file, kDataFileArt);
    if (path.IsEmpty()) path = FindDataFile(file, kDataFileResource);
  }
  return LoadImageFile(path);
}

bool OVImageCtrl::SetImage(const OVString& pathWithoutExtension) {
  static const wchar_t* const kExtensions[] = {L".png", L".jpg", L".gif", L".bmp"};
  for (const wchar_t* extension : kExtensions) {
    // Each failed try drops the own picture, so the previous one is gone after the first miss even
    // if no extension fits.
    if (LoadImageFile(pathWithoutExtension + extension)) return true;
  }
  return false;
}

// The names are stored without being looked up, so the answer is true even for an element the skin
// does not have.
bool OVImageCtrl::SetSkinImage(const OVString& section, const OVString& element) {
  DropPicture();
  skinSection_ = section;
  skinElement_ = element;
  Invalidate(false, nullptr, false);
  return true;
}

void OVImageCtrl::ClearImage() {
  DropPicture();
  skinSection_.Empty();
  skinElement_.Empty();
  Invalidate(false, nullptr, false);
}

OVPicture* OVImageCtrl::GetSkinImage() {
  if (picture_ != nullptr) return picture_;
  if (skinSection_.IsEmpty() || skinElement_.IsEmpty()) return nullptr;
  // Looked up at each call rather than kept, since the picture belongs to the element and not to
  // the control.
  OVSkinElement* element = ovui::GetSkinElement(skinSection_.GetText(), skinElement_.GetText(), true);
  return element != nullptr && element->IsValid() ? element->GetPicture() : nullptr;
}

SIZE OVImageCtrl::GetImageSize() {
  OVPicture* picture = GetSkinImage();
  return picture != nullptr ? picture->GetSize() : SIZE{0, 0};
}

SIZE OVImageCtrl::GetPreferredSize(const OVSizeQuery& query) {
  int width = query.width;
  // Only an own picture follows the offered width; a skin element's picture keeps its natural
  // size.
  if (width > 0 && width != kOVNoWidthLimit && picture_ != nullptr) {
    const double aspect = picture_->GetAspectRatio();
    // A width of 300 at aspect 2 gives 300 x 150. An aspect of 0 or less falls through to the
    // natural size instead of dividing by it.
    if (aspect > 0) return SIZE{width, static_cast<LONG>(std::lround(width / aspect))};
  }
  return GetImageSize();
}

bool OVImageCtrl::OnDraw(OVCanvas* canvas, const RECT& rect, int, int) {
  OVPicture* target = canvas != nullptr ? canvas->GetPicture() : nullptr;
  OVPicture* picture = GetSkinImage();
  if (target != nullptr && picture != nullptr && picture->IsValid()) picture->DrawTo(target, &rect, 0);
  return true;
}
