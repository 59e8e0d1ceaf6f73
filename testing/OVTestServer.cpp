/*
 * Gives tests the addresses of the local test server and the means to check what they download
 * from it. The port numbers come from the environment at each call, while the manifest parser and
 * the digest work only on what is passed in. Both write digests as text, so a download is checked
 * by comparing Sha256Hex of its bytes with the manifest entry.
 */
#include "testing/OVTestServer.h"

#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace ovtest {

std::wstring ServerUrl(const std::wstring& path, ServerPort port, const std::wstring& host) {
  const char* variable = port == ServerPort::kHttp    ? "OV_TEST_HTTP_PORT"
                         : port == ServerPort::kHttps ? "OV_TEST_HTTPS_PORT"
                                                      : "OV_TEST_HTTPS_UNTRUSTED_PORT";
  const char* value = getenv(variable);
  if (value == nullptr || *value == '\0') {
    ADD_FAILURE() << variable << " is not set; run the tests through tools/test, which starts the test server";
    return std::wstring();
  }
  const std::string number(value);
  return std::wstring(port == ServerPort::kHttp ? L"http://" : L"https://") + host + L":" +
         std::wstring(number.begin(), number.end()) + path;
}

std::map<std::string, ServedFile> ParseManifest(const std::string& text) {
  std::map<std::string, ServedFile> files;
  std::istringstream lines(text);
  std::string name;
  // Reused for every entry and copied into the map. Reading stops at the first incomplete or
  // malformed entry, keeping those before it; a repeated name keeps its last entry.
  ServedFile file;
  while (lines >> name >> file.size >> file.sha256) files[name] = file;
  return files;
}

std::string Sha256Hex(const std::vector<uint8_t>& bytes) {
  HCRYPTPROV provider = 0;
  HCRYPTHASH hash = 0;
  std::string hex;
  if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)) return hex;
  if (CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash)) {
    // data() of an empty vector may be null, so empty input hashes zero bytes from a valid address
    // and still gets a real digest. An empty result therefore means a failed call.
    const BYTE* data = bytes.empty() ? reinterpret_cast<const BYTE*>("") : bytes.data();
    if (CryptHashData(hash, data, static_cast<DWORD>(bytes.size()), 0)) {
      BYTE digest[32];
      DWORD size = sizeof(digest);
      if (CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0)) {
        static const char kDigits[] = "0123456789abcdef";
        for (DWORD i = 0; i < size; ++i) {
          hex += kDigits[digest[i] >> 4];
          hex += kDigits[digest[i] & 15];
        }
      }
    }
    CryptDestroyHash(hash);
  }
  CryptReleaseContext(provider, 0);
  return hex;
}

}  // namespace ovtest
