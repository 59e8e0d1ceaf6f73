#!/usr/bin/env python3
"""Writes a registry file that puts one certificate into the machine's trusted root
store of a Wine prefix, the way Wine's crypt32 keeps that store:
HKEY_LOCAL_MACHINE\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\<SHA-1>
with the value "Blob" holding the certificate's serialised properties (the SHA-1 hash,
property 3, and the encoded certificate, property 32, each as id, 1, length, bytes).
Importing it again writes the same key and value, so the import is idempotent.

Usage: trust_registry.py CERTIFICATE.der OUTPUT.reg
"""
import hashlib
import struct
import sys


def main(certificate_path, output_path):
    with open(certificate_path, "rb") as f:
        der = f.read()
    thumbprint = hashlib.sha1(der).digest()
    blob = struct.pack("<III", 3, 1, len(thumbprint)) + thumbprint
    blob += struct.pack("<III", 32, 1, len(der)) + der
    key = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\" + thumbprint.hex().upper()
    text = "Windows Registry Editor Version 5.00\r\n\r\n[%s]\r\n\"Blob\"=hex:%s\r\n" % (
        key, ",".join("%02x" % byte for byte in blob))
    with open(output_path, "w", encoding="utf-16") as f:
        f.write(text)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
