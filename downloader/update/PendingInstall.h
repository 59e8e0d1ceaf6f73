#pragma once
// The pending install: an installer the release-channel check downloaded, recorded in the
// settings node "Installer" and started with "/Upgrade" at the next start of the
// downloader. The installer counts its completed installs in the same node; with that
// count a record whose installer completed is dropped, and one that was started but did
// not complete leads to a retry question.
//
// No installer runs unchecked: the record keeps the SHA-256 and the detached signature
// the release index gave for it (fetched over verified TLS), and right before it starts
// the file must still have that digest, its signature must verify with the release
// signing key of the product data (ReleaseSignature.h), and it must carry no Authenticode
// signature that Windows finds broken, untrusted or not matching the file. A file that
// fails is deleted and its record cleared.
//
// Threading: the record functions open the node anew for each group of reads and
// writes and may run on any thread; RunPendingInstall runs on the UI thread at start-up.

#include <cstdint>

#include "core/OVString.h"

constexpr wchar_t kPendingInstallValue[] = L"Release Channel - Pending Install";
constexpr wchar_t kPendingInstallVersionValue[] = L"Release Channel - Pending Install Version";
constexpr wchar_t kPendingInstallSha256Value[] = L"Release Channel - Pending Install SHA256";
constexpr wchar_t kPendingInstallSignatureValue[] = L"Release Channel - Pending Install Signature";
constexpr wchar_t kPendingInstallRunCountValue[] = L"Release Channel - Pending Install Run Count";
constexpr wchar_t kPendingInstallInstallCountValue[] = L"Release Channel - Pending Install Install Count";
constexpr wchar_t kInstallCountValue[] = L"Install - Install Count";

// True when a pending install remains: its path and version (either may be null). A
// record whose installer completed an install since it was started (the install counts
// differ), or whose file is gone, is cleared first.
bool GetPendingInstall(OVString* path, OVString* version);
// Records path, version, the installer's SHA-256 and signature and deletes the run and
// install counts; empty texts clear the pending install.
void SetPendingInstall(const OVString& path, const OVString& version, const OVString& sha256,
                       const OVString& signature);
// Starts the pending installer with "/Upgrade" and the quoted installation folder, after
// the retry question when it was started before and askOnRetry is set, and after the
// checks above. True when it started the installer (or tried to).
bool RunPendingInstall(bool askOnRetry);

// The product name without blanks, then major, minor and the build with at least three
// digits, then ".exe": version 1.2.7 of "Quavera Downloader" is "QuaveraDownloader12007.exe".
OVString MakeInstallerFileName(const OVString& productName, uint64_t version);

// ---- Checks of a downloaded installer ----
enum class InstallerSignature {
  kValid,     // an Authenticode signature Windows verified
  kUnsigned,  // no signature at all
  kBroken,    // a signature that does not verify (tampered, untrusted root, expired, ...)
};
InstallerSignature CheckInstallerSignature(const OVString& path);
// Lower-case hex SHA-256 of the file's bytes; empty when it cannot be read.
OVString Sha256OfFile(const OVString& path);
// The file has the expected digest (64 hex digits, any case; never an empty one), the
// detached signature verifies with the release signing key of the product data, and no
// Authenticode signature on it is broken.
bool VerifyInstaller(const OVString& path, const OVString& expectedSha256, const OVString& signature);
