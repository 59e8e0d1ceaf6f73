// The framework's bridge to the image module, with stand-ins when it is missing.

#include "ui/framework/drawing/OVImageBridge.h"

#include "system/modules/OVBridges.h"
#include "ui/framework/drawing/OVImageFallback.h"

namespace ovui {

OVTextMeasurer* GetTextMeasurer() {
  OVTextMeasurer* measurer = ::GetTextMeasurer();
  return measurer != nullptr ? measurer : &GetFallbackMeasurer();
}

OVPicture* CreateImage() {
  OVPicture* picture = ::CreateImage();
  return picture != nullptr ? picture : new EmptyPicture();
}

OVPicture* LoadImageFile(const wchar_t* path) { return ::LoadImageFile(path); }

}  // namespace ovui
