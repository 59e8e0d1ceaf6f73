#pragma once
// The framework's bridge to the image module. Every picture and every measurement of
// the framework goes through these functions, never through the module's interface
// by itself. The module is always shipped, so callers use the answers unchecked; when
// it is missing anyway the bridge answers with stand-ins instead of null: a measurer
// over GDI that measures like the module, and a picture that holds nothing (every
// operation fails or does nothing, so painting leaves the screen as it was).
//
// Threading: the measurer may be used from any thread (tooltip contents are measured
// on a worker); a picture belongs to the thread that uses it.

#include "interfaces/OVImageServices.h"

namespace ovui {

// The module's text measurer, or the GDI stand-in; never null.
OVTextMeasurer* GetTextMeasurer();
// A new empty picture owned by the caller (destroyed through its Destroy(1)); never
// null. Without the module the picture can never hold pixels.
OVPicture* CreateImage();
// A picture loaded from path, owned by the caller; null for a null or empty path and
// when the file cannot be loaded.
OVPicture* LoadImageFile(const wchar_t* path);

}  // namespace ovui
