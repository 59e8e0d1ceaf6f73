#pragma once
// OVFontSpec: a font described by value (height, weight, italic, strike-out, face
// name) so that it can be stored in a settings node, scaled and turned into a Windows
// font. The default interface font comes from the tools module's settings tree
// ("/*/General/DefaultFontName", "/*/General/DefaultFontSize") and, without a face
// there, from the system's message font.
//
// Stored form: one plain string value "Font v5" of a settings node, holding the XMLPH
// text of ToXMLPH (version 1.0) with the items "Height", "Weight", "Italic",
// "Strikeout" and "TypeName".
//
// Threading: a value object; one thread at a time.

#include <windows.h>

#include <cstdint>

#include "core/OVString.h"
#include "ui/framework/core/OVPropertyExchange.h"

class OVFontSpec : public OVPropertyExchange {
 public:
  // The version written with the stored text and required to read it.
  static constexpr double kVersion = 1.0;

  // Height 0, weight 400, not italic, not struck out, no face name.
  OVFontSpec();

  // Height, weight, italic, strike-out and face name of font (its underline is not
  // taken).
  void Set(const LOGFONTW& font);
  void Exchange(bool load, OVPropertySet& set) override;

  // Sets the description to the default interface font.
  void LoadDefaults();
  // Resets the fields, then reads the stored font of the settings node at nodePath;
  // true when one was read. When none was and fallBackToDefaults is set, the defaults
  // are loaded (the answer stays false).
  bool Load(bool fallBackToDefaults, const OVString& nodePath);
  // Stores the description in the node at nodePath and removes the node's values of
  // the old forms ("Font", "Font Version", "Font Height").
  void Save(const OVString& nodePath);
  using OVPropertyExchange::Load;
  using OVPropertyExchange::Save;

  // Height 0, weight 400, neither italic nor struck out, no face name.
  void Reset();
  // Takes the given values for all five fields.
  void Set(int newHeight, int newWeight, bool newItalic, bool newStrikeOut, const OVString& newFaceName);
  // A 64-bit hash that starts with all bits set and takes, in turn, the height (left out
  // with withoutHeight), the weight, the strike-out flag, the italic flag and each
  // face-name character folded to lower case, each step h = h x 65599 + value (modulo
  // 2^64). Descriptions that differ only in the face name's case hash alike.
  uint64_t GetHash(bool withoutHeight) const;

  // A face name and a height.
  bool IsValid() const;
  // A zeroed structure with height, weight, italic, strike-out and the face name (its
  // first 31 characters).
  void ToLogFont(LOGFONTW& out) const;
  // height or weight = MulDiv(value, percent, 100).
  void ScaleHeight(int percent);
  void ScaleWeight(int percent);

  // points x the screen's vertical DPI / 72, rounded half away from zero.
  static int PointsToPixels(int points);
  // pixels x 72 / the screen's vertical DPI, rounded half away from zero.
  static int PixelsToPoints(int pixels);
  // LOGPIXELSY of the desktop window's device context, at least 1.
  static int GetScreenDpiY();

  int height;        // as lfHeight: a negative value is the character height in pixels
  int weight;        // as lfWeight
  bool italic;
  bool strikeOut;
  OVString faceName;
};

namespace ovui {

// The name of the settings value that holds a stored font: "Font v5".
OVString FontValueName();
// points at dpi, rounded half away from zero.
int PointsToPixelsAt(int points, int dpi);
// pixels at dpi (taken as at least 1) in points, rounded half away from zero.
int PixelsToPointsAt(int pixels, int dpi);
// The default interface font for a screen of dpi (LoadDefaults at the screen's DPI).
void LoadDefaultFont(OVFontSpec& spec, int dpi);

}  // namespace ovui
