/*
 * Keeps one downloaded installer on record between two starts of the program and launches it after
 * its checks pass. SetPendingInstall stores path, version and digest, and GetPendingInstall drops
 * a stale record. RunPendingInstall builds on both: it fetches the record, may ask the user, has
 * VerifyInstaller check the file and then starts it. The functions share state through the
 * settings node alone. The install count written just before a start is later compared with the
 * current one to tell a completed install from an interrupted one.
 */
#include "downloader/update/PendingInstall.h"

#include <windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <iterator>
#include <vector>

#include "core/OVHandle.h"
#include "downloader/settings/DownloaderProductValues.h"
#include "downloader/update/ReleaseChannelSettings.h"
#include "interfaces/OVMessageBoxRequest.h"
#include "system/diagnostics/OVTraceScope.h"
#include "system/files/OVFileNames.h"
#include "system/modules/OVBridges.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/programs/OVRunProgram.h"
#include "system/settings/OVSettings.h"

namespace {

constexpr wchar_t kPendingInstallLogTag[] = L"RunPendingInstall";

int ReadInstallCount() { return OVSettings(ReleaseChannelSettings::kNodeName, 1).GetInt(kInstallCountValue, 0); }

}  // namespace

// A file that cannot be read is still recorded, but with an empty digest, which VerifyInstaller
// refuses.
void SetPendingInstall(const OVString& path, const OVString& version) {
  // The digest of the file as it is when recorded: the file waits in a folder the user
  // can write to until the next start.
  const OVString sha256 = path.IsEmpty() ? OVString() : Sha256OfFile(path);
  OVSettings node(ReleaseChannelSettings::kNodeName, 0);
  node.SetString(kPendingInstallValue, path);
  node.SetString(kPendingInstallVersionValue, version);
  node.SetString(kPendingInstallSha256Value, sha256);
  // Without the two counts the new record reads as never started, so counts left by an earlier
  // installer can neither raise the retry question nor make this one look completed.
  node.DeleteValue(kPendingInstallRunCountValue);
  node.DeleteValue(kPendingInstallInstallCountValue);
}

bool GetPendingInstall(OVString* path, OVString* version) {
  OVString file;
  OVString text;
  int recorded = -1;
  {
    OVSettings node(ReleaseChannelSettings::kNodeName, 0);
    node.GetString(file, kPendingInstallValue, OVString());
    node.GetString(text, kPendingInstallVersionValue, OVString());
    recorded = node.GetInt(kPendingInstallInstallCountValue, -1);
  }
  if (!file.IsEmpty()) {
    // A negative count means the installer was never started. With 4 recorded and 4 now, it
    // started but did not complete, so it stays pending; with 4 recorded and 5 now, it completed
    // and the record is cleared.
    const bool notCompleted = recorded < 0 || recorded == ReadInstallCount();
    if (!notCompleted || !FileExists(file, false)) {
      SetPendingInstall(OVString(), OVString());
      file.Empty();
      text.Empty();
    }
  }
  if (path != nullptr) *path = file;
  if (version != nullptr) *version = text;
  return !file.IsEmpty();
}

bool RunPendingInstall(bool askOnRetry) {
  OVString path;
  if (!GetPendingInstall(&path, nullptr)) return false;
  OVString sha256;
  int runCount = 0;
  {
    OVSettings node(ReleaseChannelSettings::kNodeName, 0);
    runCount = node.GetInt(kPendingInstallRunCountValue, 0);
    node.GetString(sha256, kPendingInstallSha256Value, OVString());
  }
  // GetPendingInstall has already dropped completed installs, so a run count above 0 here means an
  // earlier start did not finish.
  if (runCount > 0 && askOnRetry) {
    OVMessageBoxRequest request;
    const OVString text = GetLocalizedString(L"There was a problem installing an update.\r\n\r\n") +
                          GetLocalizedString(L"Please retry the update and ensure that you give it UAC permission "
                                             L"when prompted.");
    const OVString retry = GetLocalizedString(L"Retry Update");
    request.SetText(text.GetText());
    request.SetCaption(GetLocalizedString(L"Update").GetText());
    request.AddButton(retry.GetText());
    request.AddButton(GetLocalizedString(L"Cancel Update").GetText());
    request.SetFirstExtraButton(GetLocalizedString(L"Retry").GetText());
    OVDialogService* dialogs = GetDialogService(true);
    if (dialogs != nullptr) dialogs->ShowMessage(&request, true);
    // Only the exact retry text goes on. Any other result, or having no dialog service, counts as
    // a cancel and removes both file and record.
    if (dialogs == nullptr || retry != request.resultText) {
      DeleteFileForced(path);
      SetPendingInstall(OVString(), OVString());
      return false;
    }
  }
  // The file waited in a folder the user can write to since it was checked: check again.
  if (!VerifyInstaller(path, sha256)) {
    TraceLog(1, kPendingInstallLogTag, L"the pending installer %s failed its checks and is deleted", path);
    DeleteFileForced(path);
    SetPendingInstall(OVString(), OVString());
    return false;
  }
  {
    OVSettings node(ReleaseChannelSettings::kNodeName, 0);
    // Both counts are written before the start, so an installer that is refused or fails still
    // leaves its trace: the next call finds an unchanged install count and a run count of at least
    // 1.
    node.SetInt(kPendingInstallInstallCountValue, ReadInstallCount());
    node.SetInt(kPendingInstallRunCountValue, runCount + 1);
  }
  const OVString parameters = OVString(L"/Upgrade \"") + GetProgramFolder() + L"\"";
  RunProgram(path, parameters, true, false, false, nullptr, 0, false, 0, nullptr, OVString());
  return true;
}

OVString MakeInstallerFileName(const OVString& productName, uint64_t version) {
  OVString name = productName;
  name.RemoveChar(L' ');
  // The version holds four 16-bit fields, and the lowest is left out, so versions differing only
  // there share a file name. 0x00030001002A0005 gives 3, 1 and 42, hence "31042" with the build
  // padded to three digits.
  const unsigned major = static_cast<unsigned>((version >> 48) & 0xFFFF);
  const unsigned minor = static_cast<unsigned>((version >> 32) & 0xFFFF);
  const unsigned build = static_cast<unsigned>((version >> 16) & 0xFFFF);
  name += OVString(static_cast<int>(major));
  name += OVString(static_cast<int>(minor));
  name += OVString(static_cast<int>(build), 3);
  name += L".exe";
  return name;
}

// WinVerifyTrust decides first; the chain's error bits and then the publisher name can only turn
// its success into a refusal.
InstallerSignature CheckInstallerSignature(const OVString& path, const OVString& publisher) {
  WINTRUST_FILE_INFO file = {};
  file.cbStruct = sizeof(file);
  file.pcwszFilePath = path.GetText();
  WINTRUST_DATA data = {};
  data.cbStruct = sizeof(data);
  data.dwUIChoice = WTD_UI_NONE;
  // Every certificate of the chain is checked for revocation; the root is trusted by
  // being in the store, and has no one above it to revoke it.
  data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
  data.dwProvFlags = WTD_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &file;
  // This keeps the provider state open in hWVTStateData, which the WTHelper calls below read.
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  // Starting from a refusal means that a status or chain not handled below is never taken as
  // trusted.
  InstallerSignature result = InstallerSignature::kUntrusted;
  if (status == ERROR_SUCCESS) {
    // The signer's chain must end in a trusted root and be whole: checked here as well,
    // since a lenient provider (Wine's) answers success for a root nobody trusts.
    constexpr DWORD kRefused = CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_NOT_SIGNATURE_VALID |
                               CERT_TRUST_IS_REVOKED | CERT_TRUST_IS_PARTIAL_CHAIN | CERT_TRUST_IS_CYCLIC |
                               CERT_TRUST_IS_EXPLICIT_DISTRUST;
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(data.hWVTStateData);
    CRYPT_PROVIDER_SGNR* signer = provider != nullptr ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    if (signer != nullptr && signer->pChainContext != nullptr &&
        (signer->pChainContext->TrustStatus.dwErrorStatus & kRefused) == 0) {
      result = InstallerSignature::kTrusted;
      // An empty publisher pins nobody: a signer with an accepted chain is then enough.
      if (!publisher.IsEmpty()) {
        CRYPT_PROVIDER_CERT* leaf = WTHelperGetProvCertFromChain(signer, 0);
        wchar_t name[512] = {};
        const DWORD length = leaf != nullptr && leaf->pCert != nullptr
                                 ? CertGetNameStringW(leaf->pCert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name,
                                                      static_cast<DWORD>(std::size(name)))
                                 : 0;
        // The length counts the terminating null, so 1 means the certificate has no such name.
        if (length <= 1 || publisher != name) result = InstallerSignature::kWrongPublisher;
      }
    }
  } else if (status == TRUST_E_NOSIGNATURE || status == TRUST_E_SUBJECT_FORM_UNKNOWN ||
             status == TRUST_E_PROVIDER_UNKNOWN) {
    // These statuses mean that no usable signature was found; other failures, such as a changed
    // file, stay kUntrusted.
    result = InstallerSignature::kUnsigned;
  }
  // Frees the state of the verify call, whatever its status was. The signer and leaf pointers
  // belong to that state, so they must not be used after this.
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  return result;
}

OVString GetReleasePublisher() {
  OVString publisher = GetDownloaderProductValue(kReleasePublisherPath);
  // Blanks around the configured name would break the comparison with the certificate's name.
  publisher.Trim();
  return publisher;
}

OVString Sha256OfFile(const OVString& path) {
  // Sharing for reading only makes the open fail while another handle has write access, and keeps
  // new writers out during hashing.
  OVFileHandle file(CreateFileW(path.GetText(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return OVString();
  HCRYPTPROV provider = 0;
  if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)) return OVString();
  OVString hex;
  HCRYPTHASH hash = 0;
  if (CryptCreateHash(provider, CALG_SHA_256, 0, 0, &hash)) {
    std::vector<BYTE> block(65536);
    DWORD read = 0;
    bool ok = true;
    for (;;) {
      if (!ReadFile(file.Get(), block.data(), static_cast<DWORD>(block.size()), &read, nullptr)) {
        ok = false;
        break;
      }
      // A successful read of 0 bytes is the end of the file; an empty file therefore still gets a
      // digest.
      if (read == 0) break;
      if (!CryptHashData(hash, block.data(), read, 0)) {
        ok = false;
        break;
      }
    }
    BYTE digest[32];
    DWORD size = sizeof(digest);
    // After a failed read or hash step the result stays empty, so the digest of a partial file is
    // never returned.
    if (ok && CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0) && size == sizeof(digest)) {
      hex.FromBytesHex(digest, 32);
      hex.MakeLower();
    }
    CryptDestroyHash(hash);
  }
  CryptReleaseContext(provider, 0);
  return hex;
}

bool VerifyInstaller(const OVString& path, const OVString& recordedSha256) {
  // The empty case must come first: Sha256OfFile returns an empty text for an unreadable file,
  // which would equal an empty record.
  if (recordedSha256.IsEmpty() || Sha256OfFile(path) != recordedSha256) return false;
  return CheckInstallerSignature(path, GetReleasePublisher()) == InstallerSignature::kTrusted;
}
