#pragma once
// Path rules of the installer's outside inputs. The plug-in package files and the
// uninstaller's records name folders and files that the installer copies, registers,
// runs or deletes with the rights of an installation, so a name from them is taken only
// when it stays inside the folder it belongs to: relative, without "." or ".." parts,
// drive or stream colons, device names, characters Windows forbids in names, or parts
// Windows would shorten (a trailing dot or blank). A full path is taken only when it
// already lies inside one of the folders a caller allows. Copies into the Windows system
// folders never follow a junction or symbolic link, in the source or at the target.
// (Install.xml is the package's own file; its folders are resolved as they are named.)
//
// Threading: no state; any thread.

#include "core/OVString.h"
#include "core/OVStringArray.h"

namespace ovsetup {

// True when part is one safe name (no separators): see the comment above.
bool IsSafeNamePart(const OVString& part);

// folder (given one trailing '\') + relative, where relative ('\' or '/' separated,
// empty parts between separators ignored) consists of safe name parts only. False, with
// out empty, for an empty relative text or any part that is not safe. A trailing
// separator is kept.
bool JoinInsideFolder(const OVString& folder, const OVString& relative, OVString& out);

// True when path, a full local path without "." and ".." parts, lies below folder
// (compared without regard to case; folder given one trailing '\').
bool IsPathInsideFolder(const OVString& path, const OVString& folder);

// The full form of a full local path, a file's or a folder's, as Windows reads it: "."
// and ".." parts resolved, '/' read as '\\', repeated separators made one; a trailing
// '\\' stays. "" for a relative path or one the system cannot resolve.
OVString GetFullPathForm(const OVString& path);

// The one form of a full folder path that the installation and the uninstaller record
// and compare: its GetFullPathForm with one trailing '\\'. "" for a relative path or one
// the system cannot resolve.
OVString GetFullFolderForm(const OVString& folder);

// True when the file or folder exists and is a junction or symbolic link.
bool IsReparsePoint(const OVString& path);

}  // namespace ovsetup
