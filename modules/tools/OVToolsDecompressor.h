#pragma once
// The tools module's decompressor over zlib: streams that decode gzip, zlib and raw
// deflate data fed to them or read from a file, a decoder for one block in memory, and
// an encoder that codes one block in memory as a gzip member.
// The tables and their limits are those of interfaces/OVDecompressor.h.
//
// Threading: each object is used by one thread at a time; it holds no shared state.

#include "interfaces/OVDecompressor.h"

class Decompressor final : public OVDecompressor {
 public:
  void Destroy(int flags) override;
  OVDecompressStream* CreateStream(int windowBits, int kind) override;
  OVBlockDecoder* CreateBlockDecoder() override;
  OVDecompressStream* OpenFile(const wchar_t* path) override;
  bool UnzipToFolder(const wchar_t* archive, const wchar_t* folder, bool keepFolders) override;
  OVBlockEncoder* CreateBlockEncoder() override;
};

namespace ovtools {
// The ZIP reader behind Decompressor::UnzipToFolder (modules/tools/OVToolsUnzip.cpp).
bool UnzipArchiveToFolder(const wchar_t* archive, const wchar_t* folder, bool keepFolders);
}  // namespace ovtools
