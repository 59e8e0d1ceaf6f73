#pragma once
// The pending install: an installer the release-channel check downloaded, recorded in the
// settings node "Installer" and started with "/Upgrade" at the next start of the
// downloader. The installer counts its completed installs in the same node; with that
// count a record whose installer completed is dropped, and one that was started but did
// not complete leads to a retry question.
//
// No installer runs unchecked: it must carry a valid Authenticode signature that chains
// to a trusted root, with revocation checked along the whole chain (and, when the product
// data names a release publisher, "/*/Security/ReleasePublisher", a signer of exactly
// that subject name). The record keeps the SHA-256 the downloader computed when it
// recorded the file, so a file swapped or changed in the update folder afterwards does
// not run. Both are checked right before the start; a file that fails is deleted and its
// record cleared.
//
// Threading: the record functions open the node anew for each group of reads and
// writes and may run on any thread; RunPendingInstall runs on the UI thread at start-up.

#include <cstdint>

#include "core/OVString.h"

constexpr wchar_t kPendingInstallValue[] = L"Release Channel - Pending Install";
constexpr wchar_t kPendingInstallVersionValue[] = L"Release Channel - Pending Install Version";
constexpr wchar_t kPendingInstallSha256Value[] = L"Release Channel - Pending Install SHA256";
constexpr wchar_t kPendingInstallRunCountValue[] = L"Release Channel - Pending Install Run Count";
constexpr wchar_t kPendingInstallInstallCountValue[] = L"Release Channel - Pending Install Install Count";
constexpr wchar_t kInstallCountValue[] = L"Install - Install Count";

// True when a pending install remains: its path and version (either may be null). A
// record whose installer completed an install since it was started (the install counts
// differ), or whose file is gone, is cleared first.
bool GetPendingInstall(OVString* path, OVString* version);
// Records path and version with the SHA-256 of the file as it is now, and deletes the
// run and install counts; an empty path clears the pending install.
void SetPendingInstall(const OVString& path, const OVString& version);
// Starts the pending installer with "/Upgrade" and the quoted installation folder, after
// the retry question when it was started before and askOnRetry is set, and after the
// checks above. True when it started the installer (or tried to).
bool RunPendingInstall(bool askOnRetry);

// The product name without blanks, then major, minor and the build with at least three
// digits, then ".exe": version 1.2.7 of "Quavera Downloader" is "QuaveraDownloader12007.exe".
OVString MakeInstallerFileName(const OVString& productName, uint64_t version);

// ---- Checks of a downloaded installer ----
constexpr wchar_t kReleasePublisherPath[] = L"/*/Security/ReleasePublisher";

enum class InstallerSignature {
  kTrusted,         // a valid Authenticode signature chaining to a trusted root, not revoked
  kUnsigned,        // no signature at all
  kUntrusted,       // a signature that does not verify: tampered, untrusted root, expired
                    // without a timestamp, revoked, ...
  kWrongPublisher,  // trusted, but the signer is not the publisher asked for
};
// WinVerifyTrust (generic verify v2, no UI, revocation checked along the whole chain as
// far as the platform can). With a non-empty publisher, the signer certificate's subject
// name (its simple display name, the CN) must equal it exactly.
InstallerSignature CheckInstallerSignature(const OVString& path, const OVString& publisher);
// The release publisher of the product data; empty when none is named (then any signer
// that chains to a trusted root is accepted).
OVString GetReleasePublisher();
// Lower-case hex SHA-256 of the file's bytes; empty when it cannot be read.
OVString Sha256OfFile(const OVString& path);
// The file still has the recorded digest (never an empty one) and is trustworthily signed
// by the release publisher of the product data.
bool VerifyInstaller(const OVString& path, const OVString& recordedSha256);
