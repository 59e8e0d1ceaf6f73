#pragma once
// OVFilename: the value that names a file or a stream everywhere in the system, a local
// path, a UNC path or a URL, together with a property set of facts about it (a file
// type a server gave, data that followed the file name, the channel of a TV item). It
// splits itself into root, folder, base name and extension and answers existence and
// size questions.
//
// It crosses module boundaries as text: the path alone when there are no properties,
// else an XMLFN text, one line of XML carrying the path and every property:
//   <XMLFN version="1.0"><Item Name="Filename">PATH</Item><Item Name="N">V</Item>...</XMLFN>
// with path, names and values escaped (& < > " and the control characters other than
// tab, line feed and carriage return as &#xh;). Every constructor from text
// reads both forms, so a path-or-XMLFN text turns back into the same value.
//
// Splitting, in short (GetParts):
//   C:\Music\Album\Song.MP3    C: | \Music\Album\ | Song | mp3 (extension lower-cased)
//   \\server\share\a.b.flac    \\server | \share\ | a.b | flac
//   Music\Song.mp3             (none) | Music\ | Song | mp3
//   http://host/dir/f.mp3?q#x  http:// | host/dir/ | f | mp3 (URLs keep their case)
// A "file://" URL is split as the local path it names, and the "(Install Drive):" alias
// as the drive it stands for. The query and fragment of a URL never reach the name.
//
// Threading: a plain value; one object is used by one thread at a time. Exists and
// GetFileSize may block on the file system or the network.

#include <windows.h>

#include <cstdint>

#include "core/OVOwnedPtr.h"
#include "core/OVPropertySet.h"
#include "core/OVString.h"

class OVByteBuffer;
class OVReader;

class OVFilename {
 public:
  // Property names this class reads or writes.
  static constexpr const wchar_t* kFileType = L"FileType";
  static constexpr const wchar_t* kPostExtensionData = L"PostExtensionData";
  static constexpr const wchar_t* kTVChannel = L"TVChannel";
  static constexpr const wchar_t* kPlaybackInfo = L"PlaybackInfo";

  // ---- Value (OVFilename.cpp) ----
  OVFilename();
  // The text (a path or XMLFN text; null is empty), read with ParseText(false); the
  // extension comes back in lower case.
  OVFilename(const OVString& text);  // NOLINT: implicit by design
  OVFilename(const wchar_t* text);   // NOLINT: implicit by design
  OVFilename(const OVFilename& source);
  OVFilename& operator=(const OVFilename& source);
  ~OVFilename();
  // Paths equal unit by unit, properties equal, and the same extension flag.
  bool operator==(const OVFilename& other) const;
  bool operator!=(const OVFilename& other) const { return !(*this == other); }

  // path = text, then ParseText(clearProperties).
  void Set(const OVString& text, bool clearProperties, bool lowerCaseExtension);
  // The properties are cleared; the path too when asked (always by the bare form).
  void Clear(bool clearPath);
  void Clear() { Clear(true); }

  // Reads the path text again: an XMLFN text (its 15-character prefix compared
  // ignoring case) becomes its path and properties (a wrong root or version leaves an
  // empty path and no properties); a plain local text ending in ";" + data, with 1 to
  // 5 characters between the last '.' and that ';', keeps the data as
  // "PostExtensionData". URLs and texts ending in '\' are left alone.
  void ParseText(bool clearProperties);
  // The XMLFN text when there is at least one property, else the path itself.
  OVString ToXMLFN() const;

  const OVString& GetPath() const { return path_; }
  const OVPropertySet& GetProperties() const { return properties_; }
  OVPropertySet& GetProperties() { return properties_; }
  bool GetLowerCaseExtension() const { return lowerCaseExtension_; }

  // ---- Parts of the path ----
  // Writes the parts asked for (a null out is skipped); an out the rules do not
  // assign keeps its value, so pass empty strings. Always true.
  bool GetParts(OVString* root, OVString* folder, OVString* baseName, OVString* extension, bool* isUrl) const;
  OVString GetRootPart() const;
  void GetRootPart(OVString& out) const;
  OVString GetFolderPart() const;
  void GetFolderPart(OVString& out) const;
  OVString GetBaseName() const;
  void GetBaseName(OVString& out) const;
  // Base name, then "." + extension when there is one; with postExtensionData also
  // ";" + the "PostExtensionData" property when set.
  OVString GetFileName(bool withPostExtensionData = false) const;
  OVString GetFolder() const;                // root + folder
  OVString GetPathWithoutExtension() const;  // root + folder + base name
  OVString GetPathWithoutRoot() const;       // folder + file name
  // The "FileType" property when useProperty and it is set, else the extension.
  OVString GetFileType(bool useProperty = true) const;
  // Stores "FileType"; an empty type removes it.
  void SetFileType(const OVString& type);

  // ---- Properties (forwarded to the set) ----
  OVString GetProperty(const wchar_t* name, const wchar_t* defaultValue = nullptr) const;
  int GetPropertyInt(const wchar_t* name, int defaultValue) const;
  void SetProperty(const wchar_t* name, const OVString& value);  // never removes
  void SetPropertyInt(const wchar_t* name, int value);
  bool HasProperty(const wchar_t* name) const;
  OVString GetPostExtensionData() const;
  // Appends ";" + "PostExtensionData" to text when that property is set.
  void AppendPostExtensionData(OVString& text) const;
  // Reads the serialised set of "PlaybackInfo" into out; true when it holds a property.
  bool GetPlaybackInfo(OVPropertySet& out) const;

  // ---- Facts about the file (OVFilenameFiles.cpp) ----
  bool IsURL() const;  // the path contains "://"
  // The canonical path exists as a file (not a folder). With useDriveService the
  // tools module's drive service answers when that module is already loaded; the
  // module is never loaded for this test. False for an empty path.
  bool Exists(bool useDriveService) const;
  // The size in bytes, -1 when it cannot be determined. A URL is asked with a HEAD
  // request through the reader module (only with allowUrl); a local path by a search.
  int64_t GetFileSize(bool allowUrl) const;
  // Begins with two backslashes, or lies on a drive the system reports as remote.
  bool IsNetworkPath() const;
  // A URL longer than 250 characters whose file type is none of the streaming
  // container types (m4a, mp4, ra, rm, ram, flv, mkv).
  bool IsLongUrlOfOtherType() const;

  // ---- Installation drive and stored form ----
  // A path that begins with "(Install Drive):" gets the program's drive instead and is
  // read again (lower-case extension on); false (and no change) otherwise.
  bool ResolveInstallDrive();
  // The form in which lists keep a path: installation-relative when portable, with its
  // "PostExtensionData"; an XMLFN text carrying only "TVChannel" when that is set.
  OVString ToStoredText() const;
  // path without extension + "_" + file type + "_OVSidecar.xml".
  OVString GetSidecarFileName() const;

  // ---- Path length limit (OVFilenameLimit.cpp) ----
  // Fits a local path under 258 characters (the system's limit less two): folder names
  // are cut first, the deepest first and none below minFolderLength, while root + folder
  // + nameReserve + the extension (at least minExtensionLength) is too long; then the
  // base name, while root + folder + base + extension + extraReserve (+ 5 with
  // numberUntilFree) is. Each cut name ends in "..." (a name cut below 3 characters is
  // "..." alone). A shortened path that exists gets a counter with numberUntilFree.
  // True when the path changed; empty paths, URLs, volume-serial paths and special
  // items never do. The properties stay.
  bool LimitPathLength(bool numberUntilFree, int nameReserve, int minExtensionLength, int minFolderLength,
                       int extraReserve);

  // ---- URL type probe (system/transfers/OVUrlProbe.cpp) ----
  // Finds the file type of a URL and stores it as "FileType": by the scheme alone (mms
  // asf, audiotest, rtmp), else (with useNetwork) from the server's answer within 5000 ms
  // per request: its content type (or a "content-type:" line at the start of a body
  // without one; none at all counts as audio/mpeg) looked up in the file-type table; an
  // asf, wmv, wma or htm body of at most 65535 bytes that holds "<asx" is an asx
  // playlist; with followLinks, a body that is one http or mms address becomes
  // the path and is probed in turn (at most 8 links deep; no other scheme is followed);
  // a redirect that cannot be followed is told by its target's scheme. True when
  // "FileType" was set; the path is changed only by a followed link.
  bool DetectUrlFileType(bool followLinks, bool useNetwork);
  // The first bytes of the URL into out (at most bytes): through a new internet reader
  // placed in holder when openNew (with the time-out; false when it does not open), else
  // from the stream holder already has open. True when at least one byte came.
  bool ReadUrlStart(OVOwnedPtr<OVReader>& holder, OVByteBuffer& out, int bytes, bool openNew, int timeoutMs) const;

 private:
  OVString path_;
  OVPropertySet properties_;
  bool lowerCaseExtension_ = true;
};

// OVFilename(text).IsNetworkPath() for a path or XMLFN text.
bool IsNetworkPathText(const wchar_t* text);
