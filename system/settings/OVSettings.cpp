// The settings node handle: typed forwarding, names lists and node moves.

#include "system/settings/OVSettings.h"

#include <cstring>

#include "core/OVBStr.h"
#include "core/OVByteBuffer.h"
#include "core/OVByteSink.h"
#include "core/OVDateTime.h"
#include "core/OVOwnedPtr.h"
#include "system/modules/OVBridges.h"

namespace {

// The separator of the node's name lists.
constexpr wchar_t kNameSeparator = L'\x0001';

// The literal is the string form of kNameSeparator, so the two have to change together. An empty
// joined string adds no entry. The result is true in either case, so the callers report success
// whenever a node is held, even for a node without names.
bool AppendNames(OVStringArray& out, const OVBStr& joined) {
  const OVString names(joined);
  if (!names.IsEmpty()) out.SplitAppend(names, L"\x0001");
  return true;
}

// An empty path stays empty, so a child name appended to it does not start with a backslash.
OVString WithBackslash(const OVString& path) {
  OVString result(path);
  if (!result.IsEmpty() && result.GetLastChar() != L'\\') result.AppendChar(L'\\');
  return result;
}

}  // namespace

// The result of Open is dropped here; a caller that must know whether a node came back asks
// IsOpen.
OVSettings::OVSettings(const wchar_t* nodeName, int flags) {
  Open(nodeName, flags);
}

OVSettings::OVSettings(HKEY root, const wchar_t* keyPath) {
  OpenRegistry(root, keyPath);
}

OVSettings::~OVSettings() {
  Release();
}

// The handle gives up its pointer before the node is destroyed, and ownerFlags_ is cleared last
// because it decides whether and how Destroy is called. A second call finds a null node and does
// nothing.
void OVSettings::Release() {
  OVSettingsNode* node = node_;
  node_ = nullptr;
  if (node != nullptr && (ownerFlags_ & kOVOwnedFlag) != 0) {
    node->Destroy((ownerFlags_ & kOVArrayFormFlag) != 0 ? 3 : 1);
  }
  ownerFlags_ = 0;
}

// The old node goes before the new one is requested, so a failed open leaves the handle empty, not
// on its former node.
bool OVSettings::Open(const wchar_t* nodeName, int flags) {
  Release();
  node_ = OpenPropertyStore(nodeName, flags);
  // Set even when no node came back; Release tests the pointer before it looks at the flags.
  ownerFlags_ = kOVOwnedFlag;
  return node_ != nullptr;
}

bool OVSettings::OpenRegistry(HKEY root, const wchar_t* keyPath) {
  Release();
  node_ = OpenRegistryPropertyStore(root, keyPath);
  ownerFlags_ = kOVOwnedFlag;
  return node_ != nullptr;
}

OVString& OVSettings::GetString(OVString& out, const wchar_t* name, const OVString& defaultValue, int index,
                                const OVString& keyText, int flags) {
  if (node_ == nullptr) {
    out = defaultValue;
    return out;
  }
  OVBStr value;
  node_->GetString(value.Receive(), name, defaultValue, index, keyText, flags);
  // The text has to reach out before the wipe below, which zeroes the buffer held by value.
  out.FromBSTR(value.Get(), false);
  // A deciphered secret leaves no copy behind in freed memory.
  if (value.Get() != nullptr && !keyText.IsEmpty()) {
    // The length is counted in bytes, not characters: eight characters give 16. SecureZeroMemory
    // is used because a compiler may drop a plain memset on memory that is about to be freed.
    SecureZeroMemory(value.Get(), SysStringByteLen(value.Get()));
  }
  return out;
}

int OVSettings::GetInt(const wchar_t* name, int defaultValue, int index, int flags) {
  return node_ != nullptr ? node_->GetInt(name, defaultValue, index, flags) : defaultValue;
}

// The value is collected in scratch first, so on every false return the caller's buffer and *size
// are unchanged.
bool OVSettings::GetBinary(const wchar_t* name, void* bytes, int* size, int index, int flags) {
  if (node_ == nullptr || size == nullptr) return false;
  OVByteBuffer scratch;
  OVByteSink sink(&scratch);
  if (!node_->GetBinary(name, &sink, index, flags)) return false;
  // With *size 16, a value of 20 bytes fails, while one of 12 is copied and sets *size to 12. A
  // null buffer is accepted only for an empty value, which succeeds with *size 0.
  if (scratch.GetLength() > *size || (bytes == nullptr && scratch.GetLength() > 0)) return false;
  if (scratch.GetLength() > 0) std::memcpy(bytes, scratch.GetData(), static_cast<size_t>(scratch.GetLength()));
  *size = scratch.GetLength();
  return true;
}

bool OVSettings::GetBinaryInto(const wchar_t* name, OVByteSink* sink, int index, int flags) {
  return node_ != nullptr && sink != nullptr && node_->GetBinary(name, sink, index, flags);
}

bool OVSettings::SetString(const wchar_t* name, const OVString& value, int index, const OVString& keyText, int flags) {
  return node_ != nullptr && node_->SetString(name, value, index, keyText, flags);
}

bool OVSettings::SetInt(const wchar_t* name, int value, int index, int flags) {
  return node_ != nullptr && node_->SetInt(name, value, index, flags);
}

bool OVSettings::SetBinary(const wchar_t* name, const void* bytes, int count, int index, int flags) {
  return node_ != nullptr && node_->SetBinary(name, bytes, count, index, flags);
}

// ToGUID runs before the emptiness test, so out is passed to it for a missing value too.
bool OVSettings::GetGuid(const wchar_t* name, GUID* out, int index) {
  if (out == nullptr) return false;
  OVString text;
  GetString(text, name, OVString(), index);
  text.ToGUID(out);
  return !text.IsEmpty();
}

bool OVSettings::SetGuid(const wchar_t* name, const GUID* id, int index) {
  if (id == nullptr) return false;
  OVString text;
  text.FromGUID(id);
  return SetString(name, text, index);
}

bool OVSettings::IsIntervalDue(const wchar_t* name, double days, bool whenUnset) {
  if (node_ == nullptr) return false;
  OVString text;
  GetString(text, name);
  // A missing value becomes 0.0 and so takes the same branch as a stored zero.
  const OVDateTime last(text.IsEmpty() ? 0.0 : text.ToDouble(nullptr, true));
  const OVDateTime now = OVDateTime::Now();
  const OVString nowText = now.ToNumberText();
  if (last.IsZero()) {
    // The first call starts the clock, so with whenUnset false the caller waits a full interval
    // before its first true.
    SetString(name, nowText);
    return whenUnset;
  }
  // A call that comes too early leaves the stored time alone, so frequent checks do not postpone
  // the due moment.
  if (last.GetDaysSince(0.0) < days) return false;
  // The new time is stored before the caller does its work; work that then fails is not due again
  // until the next interval.
  SetString(name, nowText);
  return true;
}

// Clearing comes before the node test, so with clearFirst a false result still leaves the array
// empty, without names from an earlier call.
bool OVSettings::GetSubNodeNames(OVStringArray& out, bool clearFirst) {
  if (clearFirst) out.RemoveAll();
  if (node_ == nullptr) return false;
  OVBStr names;
  node_->GetSubNodeNames(names.Receive(), kNameSeparator);
  return AppendNames(out, names);
}

bool OVSettings::GetValueNames(OVStringArray& out, bool clearFirst) {
  if (clearFirst) out.RemoveAll();
  if (node_ == nullptr) return false;
  OVBStr names;
  node_->GetValueNames(names.Receive(), kNameSeparator);
  return AppendNames(out, names);
}

bool OVSettings::DeleteValue(const wchar_t* name) {
  return node_ != nullptr && node_->DeleteValue(name);
}

bool OVSettings::ClearValues() {
  return node_ != nullptr && node_->ClearValues();
}

bool OVSettings::DeleteSubNode(const wchar_t* name) {
  return node_ != nullptr && node_->DeleteSubNode(name);
}

bool OVSettings::ClearSubNodes() {
  return node_ != nullptr && node_->ClearSubNodes();
}

bool OVSettings::Exists() {
  return node_ != nullptr && node_->Exists();
}

OVString OVSettings::GetPath() {
  if (node_ == nullptr) return OVString();
  OVBStr path;
  node_->GetPath(path.Receive());
  return OVString(path);
}

OVString OVSettings::ResolveValueName(const wchar_t* name, int index) {
  if (node_ == nullptr) return OVString(name);
  OVBStr resolved;
  node_->ResolveValueName(resolved.Receive(), name, index);
  return OVString(resolved);
}

bool OVSettings::CopyValuesTo(OVSettings& target, int overwrite, int reserved) {
  return node_ != nullptr && target.node_ != nullptr && node_->CopyValuesTo(target.node_, overwrite, reserved);
}

int OVSettings::Unused16(int value) { return node_ != nullptr ? node_->Unused16(value) : -1; }

bool OVSettings::Unused17(const wchar_t* text) { return node_ != nullptr && node_->Unused17(text); }

bool OVSettings::Unused18(const wchar_t* text) { return node_ != nullptr && node_->Unused18(text); }

bool OVSettings::Unused19(int value, const wchar_t* text, int a, int b) {
  return node_ != nullptr && node_->Unused19(value, text, a, b);
}

bool MoveSettingsNode(const OVString& sourcePath, const OVString& targetPath) {
  // A node moved onto itself or into its own tree would be deleted with everything in
  // it once its values were copied: such a move does nothing.
  const OVString source = WithBackslash(sourcePath);
  // The closing backslashes make the test compare whole path parts: "A\BC\" does not begin with
  // "A\B\", so moving "A\B" to "A\BC" is allowed, while "A\B\C\" is refused.
  const OVString target = WithBackslash(targetPath);
  if (target.BeginsWith(source, true)) return false;
  bool moved = true;
  {
    // The inner block ends the life of both handles before the source is deleted through its
    // parent.
    OVSettings from(sourcePath, 0);
    OVStringArray children;
    from.GetSubNodeNames(children, true);
    // The names were read before the loop, so it does not matter that each successful recursive
    // call deletes its child from the source. A failed child does not stop its siblings: after a
    // false result, the branches that did move are already gone from the source.
    for (int i = 0; i < children.GetCount(); ++i) {
      if (!MoveSettingsNode(source + children[i], target + children[i])) moved = false;
    }
    OVSettings to(targetPath, 0);
    if (!from.CopyValuesTo(to, 1, 1)) moved = false;
  }
  // The source goes only when everything arrived: a target that could not be written
  // (or opened) would otherwise take the values with it.
  if (!moved) return false;
  OVStringArray parts;
  parts.SplitPath(sourcePath);
  if (parts.GetCount() == 0) return true;
  // Copied out because the next line removes the element.
  const OVString last = parts[parts.GetCount() - 1];
  parts.RemoveAt(parts.GetCount() - 1);
  // For "Plugins\Input\mp3" this opens "Plugins\Input" and deletes "mp3" from it. If that deletion
  // fails the result is false although everything was copied, and a calling level then keeps its
  // own node as well.
  OVSettings parent(parts.Join(L"\\"), 0);
  return parent.DeleteSubNode(last);
}
