#pragma once
// The pictures of middle-button autoscroll, drawn from simple shapes around the origin:
// a small diamond marks it, triangles point in the directions. Cursors are monochrome,
// 32 x 32, hot spot (15, 15): black shapes with a white outline on a transparent
// ground. The icon is 32 x 32 in black with a dark-grey shadow (colours of the 16-colour
// palette), centred on (16, 16) so that it sits on the origin when painted at (1, 1) of
// the popup.
//
// Threading: any thread; the handles belong to the caller.

#include <windows.h>

#include "ui/lists/autoscroll/OVAutoScrollWnd.h"

namespace ovlists {

// The cursor for a direction of the mode: neutral shows the mode's directions as small
// triangles, up / down / left / right one large triangle on that side (modes with that
// axis), the diagonals a right-angled triangle in their corner (mode 3 only). Null for
// a direction the mode does not have, or when the system refuses the cursor.
HCURSOR CreateAutoScrollCursor(int mode, OVAutoScrollCursor cursor);
// The popup's icon: the mode's directions as the neutral cursor shows them. Null for
// mode 0 or when the system refuses it.
HICON CreateAutoScrollIcon(int mode);

}  // namespace ovlists
