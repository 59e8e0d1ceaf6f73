#pragma once
// Detached signatures of downloaded installers. The release index names, beside each
// installer, an RSA signature of the installer's bytes (PKCS#1 v1.5 over SHA-256, as
// "openssl dgst -sha256 -sign" makes it), written as base64 text. It is checked with the
// release signing key of the product data ("/*/Security/ReleaseSigningKey": base64 of
// the public key as a DER SubjectPublicKeyInfo, as "openssl pkey -pubout -outform DER"
// writes it), never with a key of the program; tests hand in their own.
//
// Limits: a key text decodes to at most kReleaseKeyMaxBytes, a signature text to at most
// kReleaseSignatureMaxBytes; a key of fewer than kReleaseKeyMinBits bits is refused.
//
// Threading: any thread.

#include "core/OVString.h"

constexpr wchar_t kReleaseSigningKeyPath[] = L"/*/Security/ReleaseSigningKey";
constexpr int kReleaseKeyMaxBytes = 4096;
constexpr int kReleaseSignatureMaxBytes = 2048;
constexpr int kReleaseKeyMinBits = 2048;

// True when signature (base64) is publicKey's (base64 DER SubjectPublicKeyInfo, RSA of at
// least kReleaseKeyMinBits) signature of the bytes of the file at path. False for an
// empty or malformed key or signature, a weak key, an unreadable file or any mismatch.
bool VerifyFileSignature(const OVString& path, const OVString& signature, const OVString& publicKey);
// The same with the release signing key of the product data; false without one.
bool VerifyReleaseSignature(const OVString& path, const OVString& signature);
