#pragma once
// Helpers of the download benchmarks: addresses of bodies on the local test server, which
// tools/bench starts and announces through OV_TEST_HTTP_PORT.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace ovtransferbench {

// The piece each plain read loop reads at a time.
constexpr int kReadPiece = 64 * 1024;

// The port of the server's plain HTTP side; empty when the server is not running.
inline std::wstring HttpPort() {
  const char* port = getenv("OV_TEST_HTTP_PORT");
  return port != nullptr ? std::wstring(port, port + strlen(port)) : std::wstring();
}

// The server's path of a body of size bytes.
inline std::wstring BodyPath(int64_t size) {
  return L"/bytes/" + std::to_wstring(size);
}

// The body's address; empty when the server is not running.
inline std::wstring BodyUrl(int64_t size) {
  return HttpPort().empty() ? std::wstring() : L"http://127.0.0.1:" + HttpPort() + BodyPath(size);
}

}  // namespace ovtransferbench
