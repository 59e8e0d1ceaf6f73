#pragma once
// The UITS purchase record of a bought track: the store's metadata for the purchase with
// a SHA-256 hash of the file's media bytes (the Media element), signed with RSA-2048
// (PKCS #1 v1.5, SHA-256) and wrapped in a uits:UITS document. The downloader, per track:
//   LoadUITSSigningKey (the key and its identifier from the settings),
//   InsertUITSMediaHash (on the finished file), BuildUITSPayload, and WriteUITSPayload
//   when the record is not empty.
// The input plug-in registered for the file's type decides which bytes count as media
// ("UITS Media Hash Byte Range") and where its format keeps the record ("UITS Payload").
//
// The signing key lives in the settings, never in the program: the node "UITS" holds the
// key's identifier, the stored key text (or the path of a file holding it) and the seed
// text the stored text is enciphered under (a secret of the settings store). The stored
// text is the base64 form of the key's PKCS #8 DER bytes enciphered with
// OVByteBuffer::Encrypt under the seed text (MakeUITSKeyText makes it from a key file).
//
// Limits on outside input: a range list from a plug-in is refused as a whole when any
// range is malformed (not two decimal offsets joined by "-", empty or reversed), lies
// past the end of the file or cannot be read; the bytes are read in chunks of 64 KiB and
// never held whole. A stored key text must decode to whole 32-byte cipher units; a key
// file is read up to kOVUITSMaxKeyFileBytes.
//
// Every routine reports failure by an empty result or false, never by a message.
//
// Threading: any thread; each call makes its own plug-in objects, reader, digest,
// random pool and key objects.

#include <cstdint>

#include "core/OVByteBuffer.h"
#include "core/OVString.h"
#include "system/paths/OVFilename.h"

class OVReader;

// ---- Settings ----
constexpr wchar_t kOVUITSSettingsNode[] = L"UITS";
constexpr wchar_t kOVUITSKeyIdValue[] = L"Key ID";               // 40 lower-case hex digits
constexpr wchar_t kOVUITSSigningKeyValue[] = L"Signing Key";     // the stored key text
constexpr wchar_t kOVUITSSigningKeyFileValue[] = L"Signing Key File";  // or a file holding it
constexpr wchar_t kOVUITSSeedTextValue[] = L"Seed Text";         // a secret of the store
// The key text the store's secret "Seed Text" is written and read with.
constexpr wchar_t kOVUITSSeedSecretKeyText[] = L"UITS";
// Largest key file read (a stored key text or a PKCS #8 key is a few KiB).
constexpr int kOVUITSMaxKeyFileBytes = 1 << 20;

// ---- Media hash ----
// The SHA-256 of the reader's bytes in the ranges of a "UITS Media Hash Byte Range"
// answer, in list order, as 64 lower-case hex digits. An empty list means the whole file
// (nothing for an empty file). Empty for a null reader, one that is not open (it is
// asked, never opened here), and for any malformed, unreachable or short range: no
// partial hash.
OVString HashUITSByteRanges(OVReader* reader, const OVString& ranges);

// The media hash of a file: the input plug-in registered for its type ("FileType" first,
// else the extension) loads the file (as XMLFN text when it has properties) and reports
// the ranges; the file is read through the reader module. Empty when any step fails.
OVString ComputeUITSMediaHash(const OVFilename& file);
// ComputeUITSMediaHash, then InsertUITSMediaElement; false (metadata unchanged) when
// either finds nothing.
bool InsertUITSMediaHash(const OVFilename& file, OVString& metadata);

// Puts "<Media algorithm="SHA256">hash</Media>" into metadata: after the later of the
// "</TID...>" and "</UID...>" end tags, else before "</metadata"; every Media element
// already there (in any letter case) is removed first. False, with metadata unchanged,
// when there is no place to insert.
bool InsertUITSMediaElement(OVString& metadata, const OVString& hash);

// ---- Signing and the record ----
// The RSASSA-PKCS1-v1_5 / SHA-256 signature over the metadata's UTF-8 bytes as one line
// of base64 text; empty for empty metadata, a key that does not load as a 2048-bit RSA
// private key in PKCS #8 DER form or does not pass the key check.
OVString SignUITSMetadata(const OVString& metadata, const OVByteBuffer& key);

// The record: XML declaration, uits:UITS start tag, metadata, the signature element
// (keyId, signature) and the end tag, without white space between them. Empty when the
// metadata, key or keyId is empty or the signing fails.
OVString BuildUITSPayload(const OVString& metadata, const OVByteBuffer& key, const OVString& keyId);

// Hands the record to the input plug-in of the file's type as "UITS Payload" and saves;
// true when the plug-in saved the file. The plug-in loads the file from the same text as
// for the hash (XMLFN when the file name has properties).
bool WriteUITSPayload(const OVFilename& file, const OVString& payload);

// ---- The signing key ----
// key = the stored key text's bytes deciphered under the seed text of the settings.
// False (key empty) when the text is not base64, does not decode to whole 32-byte cipher
// units, or no seed text is set.
bool DecryptUITSSigningKey(const OVString& storedKeyText, OVByteBuffer& key);
// The same under the given seed text; false for an empty seed text.
bool DecryptUITSSigningKeyWithSeed(const OVString& storedKeyText, const OVString& seedText,
                                   OVByteBuffer& key);
// The key identifier and the deciphered key from the settings node "UITS". False when the
// identifier is not 40 hex digits, no stored key text (nor readable key file) is set, or
// the text does not decipher.
bool LoadUITSSigningKey(OVByteBuffer& key, OVString& keyId);
// The stored key text of a key file (PKCS #8 DER bytes) under the settings' seed text:
// one line of base64 text into keyText, never to any output or log. False when the file
// cannot be read, is empty or too large, or no seed text is set.
bool MakeUITSKeyText(const OVFilename& keyFile, OVString& keyText);

// ---- Reading a record back ----
// The text of record bytes read from a file (a chunk, a private frame): trailing zero
// bytes are dropped before the encoding is detected, so a UTF-8 record with its
// terminator is not mistaken for UTF-16.
OVString DecodeUITSText(const uint8_t* bytes, int length);
