// OVListLook: a list window's colours and the choice of a row's colours by state.

#include "ui/lists/view/OVListLook.h"

#include "system/modules/OVBridges.h"
#include "ui/lists/view/OVColor.h"

// The colours are a snapshot: a change of section or skin shows only after this has run again.
void OVListLook::ReadColours() {
  const wchar_t* name = section.GetText();
  textColour = GetSkinColor(11, name);
  selectedTextColour = GetSkinColor(12, name);
  emphasisTextColour = GetSkinColor(13, name);
  emphasisSelectedTextColour = GetSkinColor(14, name);
  hotTextColour = GetSkinColor(15, name);
  spareColour = GetSkinColor(16, name);
  backgroundColour = GetSkinColor(5, name);
  alternateBackground = GetSkinColor(6, name);
  selectedBackground = GetSkinColor(7, name);
  emphasisBackground = GetSkinColor(8, name);
  hotBackground = GetSkinColor(9, name);
  disabledBackground = GetSkinColor(10, name);
  separatorColour = GetSkinColor(17, name);
}

COLORREF OVListLook::GetRowBackColor(int row) const {
  // The test for a negative row is needed because -1 & 1 is 1, which would make "no row" count as
  // odd.
  return (gridLook && row >= 0 && (row & 1) != 0) ? alternateBackground : backgroundColour;
}

// The order of the tests is the order of precedence, so a disabled cell ignores emphasis and
// selection, and a selected one ignores hot.
COLORREF OVListLook::GetTextColor(const OVListDrawRecord* record, bool selected, bool hot, bool disabled) const {
  if (disabled) return OVColor::Blend(textColour, backgroundColour, 152, 0xFF);
  if (record != nullptr && record->emphasis) return selected ? emphasisSelectedTextColour : emphasisTextColour;
  if (selected) return selectedTextColour;
  if (hot) return hotTextColour;
  return textColour;
}

COLORREF OVListLook::GetBackColor(const OVListDrawRecord* record, bool selected, bool hot, bool disabled) const {
  if (disabled) return disabledBackground;
  const int row = record != nullptr ? record->rowIndex : -1;
  if (selected) {
    // Without a record a selected cell takes the full selection colour, as it does with
    // fullSelection set.
    if (record != nullptr && !record->fullSelection) {
      // Starting from the row's own background keeps alternate rows apart under the selection:
      // toward 0, a channel of 200 becomes 102 and one of 190 becomes 97.
      return OVColor::Blend(GetRowBackColor(row), selectedBackground, 126);
    }
    return selectedBackground;
  }
  if (record != nullptr && record->emphasis) return emphasisBackground;
  if (hot) return hotBackground;
  return GetRowBackColor(row);
}
