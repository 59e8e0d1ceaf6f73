#pragma once
// OVAssociationContext: the unit of work through which the product claims file types,
// MIME types, URL protocols and disc play verbs in the Windows registry and gives them
// back, writes its fixed registry entries (the built-in registry script), enters itself
// in Default Programs, and removes the whole shell integration again.
//
// Claiming works value by value: before a value that belongs to another program is
// overwritten, its text is kept in a backup value beside it (named after the ProgID
// prefix, the value name and ".BAK"), and giving the type back restores it. A context
// lives for one piece of work; when it ends with its flags set it runs the built-in
// script (which also registers the product's own types and Default Programs) and tells
// the shell that associations changed (SHChangeNotify).
//
// Registry roots: file types below HKEY_CLASSES_ROOT, the user's explorer choice and
// the media keys below HKEY_CURRENT_USER, AutoPlay handlers and Default Programs below
// HKEY_LOCAL_MACHINE. A key that cannot be created or opened (a machine key without
// administrator rights) is skipped and the work goes on; results are the only
// feedback.
//
// Outside text never changes which key is written: an extension, MIME type, URL
// protocol or product name that would become part of a key path is refused when it is
// empty, holds a backslash or a control character, or is longer than a key name may be
// (IsSafeKeyName); a program path that would stand in a command line is refused when it
// holds a double quote or a control character (IsSafeCommandPath), so every command
// written is the quoted program, a switch and the quoted "%L" placeholder.
//
// Threading: a context belongs to one thread (usually a local object); the registry
// may be used by others meanwhile.

#include <windows.h>

#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "system/registry/OVRegKey.h"

class OVAssociationContext {
 public:
  // Reads the product texts once (the settings service; the installation folder).
  // callerText is kept for the caller; no operation reads it.
  explicit OVAssociationContext(const OVString& callerText);
  // With the script flag set: RunBuiltInScript; then with the notify flag set:
  // SHChangeNotify(SHCNE_ASSOCCHANGED).
  ~OVAssociationContext();
  OVAssociationContext(const OVAssociationContext&) = delete;
  OVAssociationContext& operator=(const OVAssociationContext&) = delete;

  // Sets both flags, so that the end of the context runs the script and notifies.
  void SetPendingFlags();
  bool IsScriptPending() const { return runScript_; }
  bool IsNotifyPending() const { return notifyShell_; }

  // ---- Names (OVAssociationContext.cpp) ----
  // The product name without blanks, '.', and the ProgID version text.
  const OVString& GetProgIDPrefix() const { return progIdPrefix_; }
  const OVString& GetLauncherPath() const { return launcherPath_; }
  const OVString& GetLauncherName() const { return launcherName_; }
  // The installation folder and the program's file name.
  const OVString& GetProgramPath() const { return programPath_; }
  const OVString& GetCallerText() const { return callerText_; }
  // The product's extension with its leading '.' ("." when the product has none).
  const OVString& GetProductExtension() const { return productExtension_; }
  // The launcher path, or the program path when there is no launcher.
  OVString GetCommandTarget() const;
  // Whether the product opens media files: only its launcher (the player) does; the
  // program alone handles only the product's own types and protocols.
  bool OpensMediaFiles() const { return !launcherPath_.IsEmpty(); }
  // Whether this program may claim the extension (with or without its point): always
  // with a launcher; without one only where the program itself is what opens it (the
  // product extension, packages), never a media type, playlist or feed, whose ProgIDs
  // (".File", ".Playlist", ".Subscribe") would start a program that ignores the file.
  bool CanClaimExtension(const OVString& extension) const;
  // prefix + ".Playlist" (.mpl), ".Pack" (.wsz), ".Subscribe" (the feed types), ".Mime"
  // (the product extension) or ".File" (anything else); case ignored.
  OVString GetProgIDForExtension(const OVString& extension) const;
  // True when the ProgID without its last '.'-part (whole when it has none) equals the
  // prefix, ignoring case.
  bool IsOwnProgID(const OVString& progId) const;
  // prefix + "." + name + ".BAK" ("Default" for the unnamed value), blanks removed.
  OVString GetBackupValueName(const wchar_t* valueName) const;

  // ---- Values with backups (OVAssociationContext.cpp) ----
  // Writes text (REG_SZ) or, for a null text, deletes the value. With backup, a text
  // value already there (REG_SZ, or REG_EXPAND_SZ, whose backup keeps that type) is
  // kept first in its backup value (unless a backup exists), and nothing happens when
  // it already equals text. Nothing without an open key.
  void SetValueWithBackup(OVRegKey& key, const wchar_t* valueName, const wchar_t* text, bool backup);
  // Puts the backup's text back (with the backup's type) and deletes the backup;
  // without a backup, deletes the value when deleteWhenNoBackup, else leaves it.
  void RestoreValue(OVRegKey& key, const wchar_t* valueName, bool deleteWhenNoBackup);
  // Deletes every value whose name begins with the prefix (ignoring case).
  void RemoveBackupValues(OVRegKey& key);

  // ---- Types (OVAssociationContext.cpp) ----
  // Routes one type: the feed types to RegisterExtension and RegisterUrlProtocol with
  // "/Subscribe" (neither is claimed without a launcher), "cdaudiodisc" and
  // "dvdvideodisc" to RegisterDiscPlayer, a text with '/' to RegisterMimeType,
  // anything else to RegisterExtension. Always true: the routed registrations answer
  // for themselves.
  bool RegisterType(const OVString& type, bool set, const OVString& progId);
  // Claims (set) or gives back one extension ("mp3" or ".mp3") below
  // HKEY_CLASSES_ROOT and in the user's explorer choice, with its MIME types. An empty
  // ProgID means GetProgIDForExtension. False for a refused extension, when claiming
  // ".dat" (only its MIME types are claimed then) and when claiming one that
  // CanClaimExtension refuses (nothing is written then).
  bool RegisterExtension(const OVString& extension, bool set, const OVString& progId);
  // Claims or gives back a MIME type's "Extension" (the given one, else the product
  // extension, in lower case). False for a text without '/' or a refused one.
  bool RegisterMimeType(const OVString& mimeType, bool set, const OVString& extension);
  // Claims or gives back a URL protocol (cut before "://"), whose command runs the
  // command target with the switch. A protocol another program has changed since is
  // not given back. False for a refused protocol or command target.
  bool RegisterUrlProtocol(const OVString& protocol, bool set, const wchar_t* commandSwitch);
  // The play verb of "cdaudiodisc" (AudioCD), "dvdvideodisc" (DVD) or "bluraydisc"
  // (Bluray). *result (may be null) tells whether the verb runs the launcher now. With
  // setFlag null the verb is only tested (nothing is created); else it is claimed
  // (true; a foreign command goes to the one backup value) or, while it still runs the
  // launcher, given back from that backup. False without a launcher or for another
  // type.
  bool RegisterDiscPlayer(const OVString& discType, const bool* setFlag, bool* result);
  // The product extension, the product's MIME types and its URL protocols ("/Protocol").
  void RegisterOwnTypes(bool set);
  // Gives back every extension and MIME type below HKEY_CLASSES_ROOT that this program
  // holds, and the audio CD and DVD play verbs.
  void UnregisterAllTypes();
  // True when the type (an extension with or without point, "cdaudiodisc",
  // "dvdvideodisc") opens with this program now. Changes nothing.
  bool IsFileTypeAssociated(const OVString& type);

  // ---- Registry script (regscript/OVAssociationContextScript.cpp) ----
  // Interprets a registry script of the product (see OVRegistryScript.h). Only the
  // built-in script is run through it.
  void RunRegistryScript(const OVStringArray& lines);
  // The built-in script's lines; the media types', the playlists' and the feeds'
  // ProgIDs (".File", ".Playlist", ".Subscribe"), ".mpl" naming the playlists', the
  // five launcher lines, the AutoPlay handlers, their action ProgIDs and the
  // media-key registration only with a launcher path.
  OVStringArray BuildBuiltInScript() const;
  // Runs the built-in script; without a launcher, RemoveLauncherEntries; then
  // RegisterOwnTypes(true) and RegisterDefaultPrograms(true).
  void RunBuiltInScript();

  // ---- Default Programs and removal (defaultprograms/OVAssociationContextRemoval.cpp) ----
  // Writes (set; Vista and later) or removes (clear; any version) the product's entry
  // in Default Programs below HKEY_LOCAL_MACHINE with its file associations (the known
  // extensions of the file-type table that CanClaimExtension allows).
  void RegisterDefaultPrograms(bool set);
  // Removes the shell integration: the own types, Default Programs, every type held
  // (giveBackAllTypes), the product's ProgIDs and MIME keys (removeProductMimeKeys),
  // the browser trust entry, and the AutoPlay handlers, the cancel-AutoPlay class and
  // the media-key registration where they are the product's, as RemoveLauncherEntries
  // tells them: another product's of the same names stay.
  void RemoveShellIntegration(bool removeProductMimeKeys, bool giveBackAllTypes);
  // Takes away what only a product with a launcher writes, as an earlier installation
  // with one (or one that wrote them naming the program) left it: the ".File",
  // ".Playlist" and ".Subscribe" ProgIDs, ".mpl" given back where it names one of
  // ours, the action ProgIDs; in both views each AutoPlay handler that invokes a
  // ProgID of the product or starts this program, with the events' values naming it,
  // and the cancel-AutoPlay class once no handler of those names is left; the
  // media-key registration named after the product where it starts this program.
  // Another product's handler or registration of the same name stays.
  void RemoveLauncherEntries();
  // Deletes root\path with its subtree; with bothViews, a 32-bit process on 64-bit
  // Windows first does it in the 64-bit view. True.
  static bool DeleteRegistryKey(HKEY root, const OVString& path, bool bothViews);
  // Deletes a value of root\path, in the 64-bit view first under the same condition.
  // True.
  static bool DeleteRegistryValue(HKEY root, const OVString& path, const wchar_t* valueName, bool bothViews);

 private:
  // In both views, each AutoPlay handler that invokes a ProgID of the product or starts
  // this program, with the events' values naming it; the cancel-AutoPlay class once no
  // handler of those names is left.
  void RemoveOwnAutoplayHandlers();
  // The media-key registration named after the product, where it starts this program.
  void RemoveOwnMediaPlayerEntry();
  // The verb key's command for a switch: "\"" + target + "\" " + switch + " \"%L\"".
  static OVString MakeCommand(const OVString& target, const wchar_t* commandSwitch);

  bool runScript_ = false;
  bool notifyShell_ = false;
  OVString progIdPrefix_;
  OVString launcherPath_;
  OVString launcherName_;
  OVString programPath_;
  OVString callerText_;
  OVString productExtension_;
};

// A key name part taken from outside text: not empty, at most 255 characters, no
// backslash and no control character.
bool IsSafeKeyName(const OVString& name);
// A program path that may stand in double quotes in a command line: no double quote
// and no control character.
bool IsSafeCommandPath(const OVString& path);
