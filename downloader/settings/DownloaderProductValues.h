#pragma once
// Values the downloader takes from the product data (the tools module's settings service)
// rather than from the program: the keys under which the settings store enciphers its
// secrets, the store's override token and the salt of the order-complete report. Each is
// a fixed text of the product; keeping it in the product data keeps key material out of
// the code, and tests hand in their own.
//
// Without the tools module (or with the value missing) a value is empty, and its user
// refuses the operation that needs it: no password is saved without its key, no
// override file is honoured without a token, no order is reported without the salt.
//
// Threading: any thread.

#include "core/OVString.h"

// Paths of the values in the product data ("/*/Section/Key").
constexpr wchar_t kAccountPasswordKeyPath[] = L"/*/Security/AccountPasswordKey";
constexpr wchar_t kReleaseChannelPasswordKeyPath[] = L"/*/Security/ReleaseChannelPasswordKey";
constexpr wchar_t kStoreOverrideTokenPath[] = L"/*/Store/OverrideToken";
constexpr wchar_t kOrderCompleteSaltPath[] = L"/*/Store/OrderCompleteSalt";

// The value at path, or empty without the settings service or the value (the tools
// module is loaded first when it is not).
OVString GetDownloaderProductValue(const wchar_t* path);
