#pragma once
// Web addresses, browsers and cookies: opening an address in the user's browser, the
// default browser's command, the browsers' plug-in folders, Internet Explorer's
// protected mode, and WinINet's cookie store. WinINet ("wininet.dll") and Internet
// Explorer's frame library ("ieframe.dll") are loaded from the system folder when a
// call needs them and released before it returns.
//
// OpenUrl starts only web and mail addresses: texts come from the store's web service,
// edit-control links and settings, and handing one with another scheme to the shell
// (file:, a custom protocol) would let that text start programs or open local files.
// Registry lookups open their keys with read rights only.
//
// Threading: any thread; nothing here keeps state.

#include <windows.h>

#include "core/OVString.h"
#include "core/OVStringArray.h"

// ---- Addresses and browsers ----
// Opens url with the shell's default handler, not waiting. Only http, https and mailto
// are opened: a text with "://" must be http or https; a text without it opens as a
// "mailto:" address when it is one, otherwise as http with "http://" put in front.
// Blanks around the text are ignored; quotes, blanks and control characters inside it
// are percent-encoded, so the address stays one argument of the browser's command.
// False for any other scheme, an empty text, or a start that failed.
bool OpenUrl(const OVString& url);
// The program of HKEY_CLASSES_ROOT "http\shell\open\command": the quoted part, else the
// text before the blank after the last '\', else the whole value; empty when missing.
OVString GetDefaultBrowserCommand();
// The "Plugins" folder of a Mozilla product ("Mozilla Firefox") under HKEY_LOCAL_MACHINE
// "SOFTWARE\Mozilla\<product>", version read from "CurrentVersion" without its "(...)"
// part; one trailing '\'. Empty when any step fails.
OVString GetMozillaPluginsFolder(const OVString& product);
// The "Path" of Internet Explorer's App Paths entry up to its first ';', one trailing '\'.
OVString GetInternetExplorerFolder();
// The plug-in folders of the installed browsers (Firefox, Mozilla, Internet Explorer,
// Opera (its "plugins" folder is created), Safari), each once and only when it exists.
// Always true.
bool ListBrowserPluginFolders(OVStringArray& out);
// Internet Explorer's protected mode: true when the process runs in it (access denied
// counts as yes); false where the system has no such mode.
bool IsProtectedModeProcess();
// HKEY_CURRENT_USER, or in a protected-mode process the key Internet Explorer gives for
// writing (the caller closes a key that is not HKEY_CURRENT_USER).
HKEY GetWriteableUserKey();

// ---- Cookies (WinINet) ----
// The cookies WinINet holds for url ("name=value; ..."); false (text empty) for an
// empty url or none.
bool GetInternetCookie(const OVString& url, OVString& cookieText);
// Sets name=value for url expiring after days (0 or less: expired, which deletes it).
bool SetInternetCookie(const OVString& url, const OVString& name, const OVString& value, int days);
// InternetSetCookieW with data, and the protected-mode store when Internet Explorer has
// one; true when either took it. False for an empty url or name.
bool SetCookieData(const OVString& url, const OVString& name, const OVString& data);

namespace ovsystem {

// The program of a registered command line: the quoted part when it begins with a
// quote, else the text before the blank after the last '\', else the whole command.
OVString ProgramOfCommand(const OVString& command);
// The address OpenUrl would start, or false when it refuses url.
bool MakeOpenableUrl(const OVString& url, OVString& address);
// The cookie data SetInternetCookie writes: value + ";expires=" + the RFC 1123 date
// days ahead in UTC, or the 1970 date for days <= 0; empty for an empty value.
OVString BuildCookieData(const OVString& value, int days);

}  // namespace ovsystem
