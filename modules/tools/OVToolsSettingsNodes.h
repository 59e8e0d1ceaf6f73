#pragma once
// Settings nodes of the tools module, kept in the registry, and the export of settings
// into an INI-style file.
//
// Storage: the product's nodes lie below HKEY_CURRENT_USER\<RegistryKey of the product
// data's [Settings] section> (for example "Software\Orvane\Quavera Downloader"), one
// key per node path: the node "Plugins\Input\mp3" is that key's sub-key
// "Plugins\Input\mp3" and the node "" is the key itself. A node opened over any other
// key (OpenRegistrySettingsNode) works the same way on that key.
//
// Values: integers are REG_DWORD, strings REG_SZ, binary values REG_BINARY. Reads are
// lenient across types: an integer read of a string parses its number, a string read
// of an integer gives its decimal text. A value stored for an index other than 0 is
// stored under "<name> (<index>)".
//
// Secrets (a string written with a key text): the text is enciphered with DPAPI
// (CryptProtectData for the current user, the key text's UTF-16 bytes as extra entropy)
// and stored as REG_BINARY, so the clear text never reaches the registry or an export;
// a read with another key text, or without one, gives the default. Values written in
// the old form (base64 text of the Twofish encipherment of the text with its
// terminator, under the key of the key text or under the product's default key) are
// still read; the next write stores them in the new form.
//
// Export file: UTF-16 little-endian with a byte-order mark, so the system's own INI
// functions read it. One section per exported node, named by its node path, then one
// line per value:
//   [Zones\3\Audio Settings]
//   Volume=dword:00000050       an integer, 8 hexadecimal digits
//   Preset="Hall"               a string without line breaks, between double quotes
//   Curve=hex:01,02,ff          binary bytes (a secret is exported in this form too)
//   Notes=hex(1):41,00,0d,00    any other value (or a string with line breaks): the
//                               registry type in parentheses and the stored bytes
// Value names are written as they are; a name holding '=' cannot be read back by an
// INI reader.
//
// Threading: a node belongs to the thread that opened it; the functions below may run
// on any thread.

#include <windows.h>

#include "interfaces/OVSettingsNode.h"
#include "modules/tools/OVToolsModule.h"

// A node of the product settings; null when the product data names no registry key or
// the name is null. flags bit 0 creates the node's key at once (otherwise the first
// write creates it).
OVSettingsNode* NewProductSettingsNode(const ProductData& data, const wchar_t* name, int flags);

// A node over root\keyPath; null for a null root.
OVSettingsNode* NewRegistrySettingsNode(const ProductData& data, HKEY root, const wchar_t* keyPath);

// Writes the values of the product settings node nodePath\names[i] for each name (an
// empty or null name: the node itself; no names: the node itself) into file, replacing
// it. kind 0 writes each named node with all the nodes below it, kind 1 the named nodes
// only. Nodes that do not exist are left out. True when the file was written whole.
bool WriteSettingsExport(const ProductData& data, int kind, const wchar_t* file, const wchar_t* nodePath,
                         const wchar_t* const* names, int count);
