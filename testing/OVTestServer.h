#pragma once
// What tests need of the local test server (testing/server/ov_test_server.py), which the
// test command starts on 127.0.0.1 for its run and announces through environment
// variables: addresses on its three ports, the manifest of the files it serves, and
// SHA-256 digests to compare downloads with the served files.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ovtest {

enum class ServerPort {
  kHttp,              // OV_TEST_HTTP_PORT
  kHttps,             // OV_TEST_HTTPS_PORT: a certificate of the test authority
  kHttpsUntrusted,    // OV_TEST_HTTPS_UNTRUSTED_PORT: an authority nobody trusts
};

// "http://127.0.0.1:PORT" + path (or https), host given; fails the calling test (and
// returns an empty text) when the server's variables are not set.
std::wstring ServerUrl(const std::wstring& path, ServerPort port = ServerPort::kHttp,
                       const std::wstring& host = L"127.0.0.1");

// One served file: its size and the lower-case hex SHA-256 of its bytes.
struct ServedFile {
  int64_t size = 0;
  std::string sha256;
};

// The manifest text ("name size sha256" per line) as a map by name.
std::map<std::string, ServedFile> ParseManifest(const std::string& text);

// Lower-case hex SHA-256 of bytes (Windows' own implementation).
std::string Sha256Hex(const std::vector<uint8_t>& bytes);

}  // namespace ovtest
