#pragma once
// OVSettings: the owning handle of one settings node of the tools module. Every
// persistent setting (the account in "Properties", plug-in registrations, window
// positions, the updater's values) is read and written through one.
//
// It opens the node through the bridges and forwards typed reads and writes by value
// name. A node that could not be opened (the tools module missing, or refusing) is no
// error: every read gives its default, every write and query false, GetPath is empty
// and ResolveValueName echoes the name. Nothing is cached: every call goes to the node.
//
// The int "index" arguments select one of several values stored under one name (a
// player zone's value); 0 is the name itself. The int "flags" arguments are passed to
// the node unchanged; callers pass 0.
//
// Secrets: a string written with a non-empty key text is enciphered by the node itself
// and read back only with the same key text; this wrapper never sees or transforms the
// stored bytes.
//
// Threading: an OVSettings belongs to one thread; usually a local object that lives for
// one read-modify-write.

#include <windows.h>

#include <cstdint>

#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "interfaces/OVSettingsNode.h"

class OVByteSink;

class OVSettings {
 public:
  // Opens the named node of the product settings ("Properties", "Plugins\Input\mp3");
  // flags 1 creates it at once, 0 when the first write does.
  OVSettings(const wchar_t* nodeName, int flags);
  // Opens a node over root\keyPath.
  OVSettings(HKEY root, const wchar_t* keyPath);
  ~OVSettings();
  OVSettings(const OVSettings&) = delete;
  OVSettings& operator=(const OVSettings&) = delete;

  // Release the held node and open another; false when no node came back.
  bool Open(const wchar_t* nodeName, int flags);
  bool OpenRegistry(HKEY root, const wchar_t* keyPath);
  bool IsOpen() const { return node_ != nullptr; }

  // ---- Typed access ----
  // out = the value (deciphered with keyText when it is not empty), or defaultValue
  // when the value is missing, unreadable with that key text, or no node is held.
  OVString& GetString(OVString& out, const wchar_t* name, const OVString& defaultValue = OVString(), int index = 0,
                      const OVString& keyText = OVString(), int flags = 0);
  int GetInt(const wchar_t* name, int defaultValue, int index = 0, int flags = 0);
  // Copies the value into bytes when it fits *size and stores its length in *size;
  // false when it is missing or longer than *size.
  bool GetBinary(const wchar_t* name, void* bytes, int* size, int index = 0, int flags = 0);
  // Appends the value's bytes to the caller's sink.
  bool GetBinaryInto(const wchar_t* name, OVByteSink* sink, int index = 0, int flags = 0);
  bool SetString(const wchar_t* name, const OVString& value, int index = 0, const OVString& keyText = OVString(),
                 int flags = 0);
  bool SetInt(const wchar_t* name, int value, int index = 0, int flags = 0);
  bool SetBinary(const wchar_t* name, const void* bytes, int count, int index = 0, int flags = 0);
  // A GUID kept as its registry text; GetGuid is true when the text was not empty (a
  // text that is no GUID gives the zero GUID).
  bool GetGuid(const wchar_t* name, GUID* out, int index = 0);
  bool SetGuid(const wchar_t* name, const GUID* id, int index = 0);

  // The value holds the time of the last due interval as a day number. True (and now
  // stored) when at least days have passed since it; false when fewer have; when the
  // value is not set, now is stored and whenUnset returned. Without a node: false.
  bool IsIntervalDue(const wchar_t* name, double days, bool whenUnset);

  // ---- Names and structure ----
  // Appends the names of the sub-nodes (values); with clearFirst the array is emptied
  // first. False without a node.
  bool GetSubNodeNames(OVStringArray& out, bool clearFirst);
  bool GetValueNames(OVStringArray& out, bool clearFirst);
  bool DeleteValue(const wchar_t* name);
  bool ClearValues();
  // Deletes the sub-node with everything below it.
  bool DeleteSubNode(const wchar_t* name);
  bool ClearSubNodes();
  bool Exists();
  OVString GetPath();
  // The name under which the node stores name's value for index.
  OVString ResolveValueName(const wchar_t* name, int index);
  // Copies every value into target's node; overwrite 0 keeps the target's own values.
  bool CopyValuesTo(OVSettings& target, int overwrite, int reserved);

  // ---- The node's operations the product does not call ----
  // Forwarded unchanged to the slots of those names (interfaces/OVSettingsNode.h), whose
  // meaning is the tools module's; without a node -1 or false.
  int Unused16(int value);
  bool Unused17(const wchar_t* text);
  bool Unused18(const wchar_t* text);
  bool Unused19(int value, const wchar_t* text, int a, int b);

 private:
  void Release();

  OVSettingsNode* node_ = nullptr;
  uint32_t ownerFlags_ = 0;  // kOVOwnedFlag, kOVArrayFormFlag (core/OVOwnedPtr.h)
};

// Moves the node at sourcePath with everything below it to targetPath: each sub-node
// first (recursively), then the values, then the source is deleted from its parent.
// Values the target already has are overwritten. A node whose sub-nodes or values could
// not all be copied is kept (false); so is a move into the node's own tree.
bool MoveSettingsNode(const OVString& sourcePath, const OVString& targetPath);
