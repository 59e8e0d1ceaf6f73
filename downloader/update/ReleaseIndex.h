#pragma once
// Reader of a release channel's index ("index.xml", UTF-8): the root "Index" (whose
// "version" attribute must be the number 1 on a fallback index) with "Entry" elements of
// "Name", "Platform", "Version", "URL", "SHA256", "Signature", "UpToDateMessage" and
// "UpToDateMessageURL". The first entry whose name is the product's and whose platform
// is "Windows" (both ignoring case) is the one taken.
//
// SHA256 (64 hex digits) is the digest of the installer the entry names, Signature the
// installer's detached signature by the release signing key (ReleaseSignature.h); the
// downloader runs no installer without both.
//
// Limits: the loader reads at most kReleaseIndexMaxBytes; at most kReleaseIndexMaxEntries
// entries are looked at, and a text longer than kReleaseIndexMaxField is taken as empty.
//
// Threading: any thread; each call works on its own document.

#include <cstdint>

#include "core/OVString.h"
#include "core/OVXMLDoc.h"

constexpr int kReleaseIndexMaxBytes = 1 << 20;
constexpr int kReleaseIndexMaxEntries = 1000;
constexpr int kReleaseIndexMaxField = 4096;

struct ReleaseEntry {
  bool found = false;
  uint64_t version = 0;        // "Version" by ParseVersion64
  OVString url;                // as written ("URL")
  OVString sha256;             // lower case, or empty when not 64 hex digits
  OVString signature;          // base64 text, trimmed ("Signature")
  OVString upToDateMessage;    // line breaks made CR LF, trimmed
  OVString upToDateMessageURL;
};

// True when the document's root is "Index" (with version="1" when asked: a number that
// is exactly 1); entry then holds the product's entry when there is one. The document's
// position is left inside the root.
bool ReadReleaseIndex(OVXMLDoc& doc, const OVString& productName, bool requireVersionOne, ReleaseEntry& entry);

// The 64 hex digits of a SHA-256 text (any case, blanks around allowed) in lower case;
// empty when it is not one.
OVString NormalizeSha256Text(const OVString& text);
