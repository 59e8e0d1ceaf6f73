#pragma once
// Folder links made by a test: what the code under test must never follow out of a
// folder (a junction or a symbolic link to a folder elsewhere).
//
// Windows makes them itself: a symbolic link where the process may make one, else a
// junction (a mount point set through its reparse data, which needs no privilege).
// Wine 8 makes neither: CreateSymbolicLinkW does nothing and reports success, and
// FSCTL_SET_REPARSE_POINT is not supported. It reports a Unix symbolic link as a
// reparse point, though, and follows it as Windows follows a link, so under Wine the
// link is a Unix one, made (and removed again) by the host's "ln" (and "rm"), which a
// Wine process can start.
//
// Threading: any thread; no state.

#include <string>

namespace ovtest {

// Makes link (a full path that does not exist yet, no trailing '\') a link to the folder
// target. True once link is a reparse point through which target's own folder is
// reached; false, with nothing left at link, when no way worked (or something stands
// at link already, which stays).
bool MakeFolderLink(const std::wstring& link, const std::wstring& target);

// The same, by Windows' own ways only (a symbolic link, else a junction): false under
// Wine, for tests whose links Wine cannot make are made natively before the run.
bool MakeWindowsFolderLink(const std::wstring& link, const std::wstring& target);

// Removes a link MakeFolderLink made, never what it leads to; true once nothing is at
// link. Something at link that is no link stays (false).
bool RemoveFolderLink(const std::wstring& link);

}  // namespace ovtest
