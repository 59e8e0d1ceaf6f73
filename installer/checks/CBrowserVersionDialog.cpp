// CBrowserVersionDialog: the browser warning's window.

#include "installer/checks/CBrowserVersionDialog.h"

#include <cstring>

#include "core/OVHandle.h"
#include "system/modules/OVBridges.h"
#include "ui/controls/statics/OVStatic.h"
#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/layout/OVRect.h"

namespace {

// The picture's pixels are drawn onto a blank picture of its size through GDI, which
// leaves alpha 0: they are made opaque afterwards.
constexpr int kOpaque = 255;

}  // namespace

CBrowserVersionDialog::CBrowserVersionDialog() : CBrowserVersionDialog(CBrowserVersion()) {}

CBrowserVersionDialog::CBrowserVersionDialog(const CBrowserVersion& browser)
    : browser_(browser), picture_(LoadPicture(nullptr)) {}

CBrowserVersionDialog::~CBrowserVersionDialog() {
  // The picture control holds the picture without owning it: the window goes first.
  if (GetHwnd() != nullptr) Destroy();
  if (picture_ != nullptr) picture_->Destroy(1);
}

const char* CBrowserVersionDialog::GetClassName() const { return "CBrowserVersionDialog"; }

bool CBrowserVersionDialog::IsKindOf(const char* className) const {
  return std::strcmp(className, "CBrowserVersionDialog") == 0 || OVFormDialog::IsKindOf(className);
}

OVPicture* CBrowserVersionDialog::LoadPicture(HMODULE module) {
  OVGdiObjectHandle<HBITMAP> bitmap(
      static_cast<HBITMAP>(::LoadImageW(module != nullptr ? module : ::GetModuleHandleW(nullptr),
                                        MAKEINTRESOURCEW(kPictureResource), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  if (!bitmap) return nullptr;
  BITMAP info{};
  if (::GetObjectW(bitmap.Get(), sizeof(info), &info) == 0 || info.bmWidth <= 0) return nullptr;
  const int height = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;
  OVPicture* picture = ovui::CreateImage();
  if (picture == nullptr) return nullptr;
  bool drawn = false;
  if (picture->Create(info.bmWidth, height, nullptr, 0)) {
    if (HDC target = picture->GetDC()) {
      OVMemoryDC source(::CreateCompatibleDC(target));
      if (source) {
        const HGDIOBJ old = ::SelectObject(source.Get(), bitmap.Get());
        drawn = ::BitBlt(target, 0, 0, info.bmWidth, height, source.Get(), 0, 0, SRCCOPY) != FALSE;
        ::SelectObject(source.Get(), old);
      }
    }
  }
  if (!drawn) {
    picture->Destroy(1);
    return nullptr;
  }
  picture->RestoreAlpha(kOpaque, nullptr);
  return picture;
}

int CBrowserVersionDialog::Run() {
  const int result = DoModal(OVWndRef(), 0, 0);
  return result == ovsetup::kBrowserDownload ? ovsetup::kBrowserDownload : ovsetup::kBrowserQuitSetup;
}

OVString CBrowserVersionDialog::GetCaption() { return GetLocalizedString(ovsetup::kBrowserWarningCaption); }

int CBrowserVersionDialog::GetFormWidth() {
  const int pictureWidth = picture_ != nullptr ? picture_->GetWidth() : 0;
  return pictureWidth > kFormWidth ? pictureWidth : kFormWidth;
}

void CBrowserVersionDialog::BuildForm(OVFormScope& form) { CreateContent(form); }

void CBrowserVersionDialog::CreateContent(OVFormScope& form) {
  if (picture_ != nullptr) {
    pictureControl_ = CreateImage(picture_, false, GetSkinColor(1, nullptr));
    // At the picture's own size: measured against the form's width, the control would
    // scale the picture up to that width, or squeeze it into a narrow band.
    const RECT box = form.PlaceTop(picture_->GetHeight(), picture_->GetWidth(), -1, false, true, false);
    PlaceChild(OVWndRef(pictureControl_), box, false);
  }
  warningLabel_ = CreateLabel(GetLocalizedString(ovsetup::kBrowserWarningText));
  downloadLabel_ = CreateLabel(GetLocalizedString(ovsetup::kBrowserDownloadText));
  // Both texts are sentences wider than the form: they wrap.
  for (OVStatic* label : {warningLabel_.Get(), downloadLabel_.Get()}) {
    if (label != nullptr) label->SetLabelStyle(label->GetLabelStyle() | OVStatic::kWrap);
  }
  PlaceChildTop(OVWndRef(warningLabel_), &form, -1, 0);
  PlaceChildTop(OVWndRef(downloadLabel_), &form, -1, 0);
  SetButtonText(kOKButton, GetLocalizedString(L"Download"));
  SetButtonText(kCancelButton, GetLocalizedString(L"Quit Setup"));
}
