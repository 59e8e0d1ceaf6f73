#!/usr/bin/env python3
"""Fixtures of the UITS tests, made natively with openssl and sha256sum.

    python3 gen_uits.py OUTPUT_FOLDER

- uits_key.der, uits_public.pem: a fresh 2048-bit RSA key (PKCS #8 DER) and its public
  key; uits_key1024.der: a 1024-bit key, which the record refuses. No key is kept in the
  repository: every build makes its own.
- uits_media.bin and uits_hashes.txt: a media file and, per line, a range list and the
  SHA-256 that sha256sum gives over exactly those bytes in that order; the line
  "VIRTUAL start-end" is a range beyond 4 GiB of a source the tests serve themselves.
- uits_sign_N.xml and uits_sign_N.sig: metadata texts (UTF-8) and their RSASSA-PKCS1-v1_5 /
  SHA-256 signatures as one line of base64, made with `openssl dgst -sha256 -sign` and
  checked with `openssl dgst -sha256 -verify` on the public key. PKCS #1 v1.5 signatures
  are deterministic, so the signature our code makes over the same bytes with the same
  key must be these bytes exactly.
- uits_flow_metadata.xml, uits_flow_record.xml, uits_key_id.txt: the metadata of a
  track, the complete record expected after its media hash (of uits_media.bin) is
  inserted and it is signed, and the key identifier the record names.
"""
import base64
import os
import random
import subprocess
import sys
import tempfile

KEY_ID = "0123456789abcdef0123456789abcdef01234567"
DECLARATION = '<?xml version="1.0" encoding="utf-8"?>'
ROOT_START = ('<uits:UITS xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" '
              'xmlns:uits="http://www.udirector.net/schemas/2009/uits/1.1">')
ROOT_END = "</uits:UITS>"

SIGNED_METADATA = [
    "<metadata><nonce>Q2hhcm1pbmc=</nonce><Distributor>Quavera Store</Distributor>"
    "<TID version=\"1\">T-0042</TID><UID>U-7</UID></metadata>",
    # Non-ASCII text: the signature covers the UTF-8 bytes.
    "<metadata><ProductID type=\"UPC\">00602537</ProductID><Title>Caf\u00e9 \u00e0 la "
    "m\u00f6de \u2013 \U0001F3B5</Title><TID>T</TID></metadata>",
    "x",
]

FLOW_METADATA = ("<metadata><nonce>bm9uY2U=</nonce><Time>2009-06-01T12:00:00Z</Time>"
                 "<TID version=\"1\">T-0099</TID><UID version=\"1\">U-5</UID>"
                 "<Media algorithm=\"SHA256\">old hash</Media></metadata>")

RANGE_LISTS = [
    "0-100,200-300",
    "200-300,0-100",
    "",
    "0-200000",
    "65535-131073",
    "0-65536,65536-131072",
    "1-2",
    "199999-200000",
    "10-20,30-40",
]

# A source beyond 4 GiB that the tests serve without a file: byte p is (p * 31 + 7) % 256.
VIRTUAL_RANGE = (4294967296, 4294967306)


def virtual_bytes(start, end):
    return bytes((position * 31 + 7) % 256 for position in range(start, end))


def run(arguments, **options):
    return subprocess.run(arguments, check=True, capture_output=True, **options)


def sha256sum(data):
    return run(["sha256sum"], input=data).stdout.decode().split()[0]


def sign(key_pem, data, folder):
    with tempfile.NamedTemporaryFile(dir=folder, delete=False) as source:
        source.write(data)
    try:
        return run(["openssl", "dgst", "-sha256", "-sign", key_pem, source.name]).stdout
    finally:
        os.unlink(source.name)


def verify(public_pem, data, signature, folder):
    with tempfile.NamedTemporaryFile(dir=folder, delete=False) as source, \
            tempfile.NamedTemporaryFile(dir=folder, delete=False) as signed:
        source.write(data)
        signed.write(signature)
    try:
        result = run(["openssl", "dgst", "-sha256", "-verify", public_pem, "-signature", signed.name,
                      source.name])
        if b"Verified OK" not in result.stdout:
            raise SystemExit("openssl did not verify its own signature")
    finally:
        os.unlink(source.name)
        os.unlink(signed.name)


def make_key(folder, bits, name):
    pem = os.path.join(folder, name + ".pem")
    run(["openssl", "genpkey", "-algorithm", "RSA", "-pkeyopt", f"rsa_keygen_bits:{bits}", "-out", pem])
    run(["openssl", "pkcs8", "-topk8", "-nocrypt", "-in", pem, "-outform", "DER", "-out",
         os.path.join(folder, name + ".der")])
    return pem


def main(folder):
    os.makedirs(folder, exist_ok=True)
    key_pem = make_key(folder, 2048, "uits_key")
    public_pem = os.path.join(folder, "uits_public.pem")
    run(["openssl", "pkey", "-in", key_pem, "-pubout", "-out", public_pem])
    os.unlink(make_key(folder, 1024, "uits_key1024"))

    media = random.Random(20090601).randbytes(200000)
    with open(os.path.join(folder, "uits_media.bin"), "wb") as out:
        out.write(media)
    with open(os.path.join(folder, "uits_hashes.txt"), "w", encoding="utf-8") as out:
        for ranges in RANGE_LISTS:
            if ranges:
                picked = b""
                for part in ranges.split(","):
                    start, end = (int(value) for value in part.split("-"))
                    picked += media[start:end]
            else:
                picked = media
            out.write(f"{ranges}|{sha256sum(picked)}\n")
        start, end = VIRTUAL_RANGE
        out.write(f"VIRTUAL {start}-{end}|{sha256sum(virtual_bytes(start, end))}\n")

    for number, metadata in enumerate(SIGNED_METADATA):
        data = metadata.encode("utf-8")
        signature = sign(key_pem, data, folder)
        verify(public_pem, data, signature, folder)
        with open(os.path.join(folder, f"uits_sign_{number}.xml"), "wb") as out:
            out.write(data)
        with open(os.path.join(folder, f"uits_sign_{number}.sig"), "w", encoding="ascii") as out:
            out.write(base64.b64encode(signature).decode("ascii"))

    # The flow: the old Media element goes, the new one follows the later of the TID and
    # UID end tags.
    media_element = f'<Media algorithm="SHA256">{sha256sum(media)}</Media>'
    signed = (FLOW_METADATA.replace('<Media algorithm="SHA256">old hash</Media>', "")
              .replace("</UID>", "</UID>" + media_element))
    data = signed.encode("utf-8")
    signature = sign(key_pem, data, folder)
    verify(public_pem, data, signature, folder)
    record = (DECLARATION + ROOT_START + signed +
              f'<signature algorithm="RSA2048" canonicalization="none" keyID="{KEY_ID}">'
              f'{base64.b64encode(signature).decode("ascii")}</signature>' + ROOT_END)
    with open(os.path.join(folder, "uits_flow_metadata.xml"), "wb") as out:
        out.write(FLOW_METADATA.encode("utf-8"))
    with open(os.path.join(folder, "uits_flow_record.xml"), "wb") as out:
        out.write(record.encode("utf-8"))
    with open(os.path.join(folder, "uits_key_id.txt"), "w", encoding="ascii") as out:
        out.write(KEY_ID)
    os.unlink(key_pem)


if __name__ == "__main__":
    main(sys.argv[1])
