#pragma once
// The clipboard: plain text (UTF-16 with an ANSI copy for older readers), HTML in the
// registered "HTML Format", and the small steps they are built from. Every operation
// that opens the clipboard (for the given window, or for none) closes it before it
// returns; failing to open it gives false.
//
// "HTML Format" is written and read as the format defines it: UTF-8 text after a header
// whose offsets count bytes. Reading trusts nothing of the header: offsets outside the
// data, or an end before the start, give false.
//
// Threading: the clipboard belongs to the thread that opened it until it is closed;
// call from the thread that owns window (any thread when window is null).

#include <windows.h>

#include "core/OVByteBuffer.h"
#include "core/OVHandle.h"
#include "core/OVString.h"

// The longest text SetClipboardText places (its UTF-16 form is 16 MiB).
constexpr int kMaxClipboardTextLength = 8388608;

// The text on the clipboard: UTF-16 text (format 13) up to its terminator, else the
// 8-bit text (format 1) decoded through the ANSI code page. False (text empty) when
// neither is there.
bool GetClipboardText(OVString& text, HWND window);
// Places text as UTF-16 and as ANSI text, emptying the clipboard first unless
// keepOther. False for a text longer than kMaxClipboardTextLength (the clipboard is not
// touched) and when the UTF-16 placement fails.
bool SetClipboardText(const OVString& text, HWND window, bool keepOther);
// The fragment of the "HTML Format" data, carriage returns and line feeds trimmed from
// both ends; false when there is none, the header is not version 0.9 or 1.0, or its
// offsets do not fit the data.
bool GetClipboardHtml(OVString& fragment, HWND window);
// Places html as the fragment of an "HTML Format" document.
bool SetClipboardHtml(const OVString& html, HWND window, bool keepOther);
bool ClearClipboard(HWND window);  // the result of emptying
// A device-independent bitmap (format 8) or a bitmap (format 2) is on the clipboard.
bool ClipboardHasPicture(HWND window);

// ---- Bare wrappers: the system call's success ----
bool OpenClipboardFor(HWND window);
bool CloseClipboardNow();
bool EmptyClipboardNow();
bool IsClipboardFormatOffered(UINT format);

// ---- Building blocks (the clipboard is open) ----
// Every byte of the format's block into out (emptied first); false when the format is
// not there or its block cannot be locked.
bool ReadClipboardData(UINT format, OVByteBuffer& out);
// text in the ANSI code page with a terminating zero byte, placed under format.
bool PutClipboardText8(const OVString& text, UINT format);
// Places memory under format. On success the clipboard owns the block and memory is
// emptied; on failure the block is freed.
bool PutClipboardMemory(UINT format, OVGlobalMemory& memory);

namespace ovsystem {

// The "HTML Format" document of html (UTF-8, byte offsets; false when an offset would
// need more than the header's eight digits), and the fragment of such a document; the
// clipboard functions above are these around the clipboard.
bool BuildClipboardHtml(const OVString& html, OVByteBuffer& out);
bool ParseClipboardHtml(const uint8_t* data, int length, OVString& fragment);

}  // namespace ovsystem
