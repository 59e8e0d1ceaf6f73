#pragma once
// The rule for names that outside input gives to files below a folder of ours (the
// entries of an archive, the file names of a plug-in package): such a name must stay
// below the folder whatever Windows makes of it. One function, used by every reader of
// such names before it joins a name to its folder.
//
// Threading: no state; any thread.

// True when path is a relative path made of one or more names separated by '\' or '/'
// that cannot leave the folder it is joined to and names an ordinary file: not empty,
// no leading separator (root-relative or UNC), no drive ("C:") and no ':' at all (a
// drive or an alternate data stream), no empty, "." or ".." component, no component
// ending in '.' or ' ' (Windows drops those, so "..." or "a." would name something
// else), no device name as a component with or without an extension ("CON", "nul.txt",
// "COM1", "LPT9", "CONIN$", "CONOUT$"), and no control character or one of < > " | ? *.
// folderEnd: one trailing separator is allowed (a folder entry of an archive).
bool IsSafeRelativePath(const wchar_t* path, bool folderEnd);
