#!/usr/bin/env python3
"""Makes the signed forms of the stand-in installer that the signature tests check:

    sign_installer.py INSTALLER OUTPUT_FOLDER

OVTestInstallerSigned.exe   signed with osslsigncode by a code-signing key made here and
                            trusted by nobody (Windows must call the signature broken)
OVTestInstallerTampered.exe the signed file with one byte of its code changed afterwards
OVTestReleaseKey.txt        the public half of the tests' release signing key (base64 of
                            the DER SubjectPublicKeyInfo), for the tests' product data
OVTestReleaseKeyOther.txt   another key's public half (2048 bits)
OVTestReleaseKeyWeak.txt    a 1024-bit key's public half, which the downloader refuses
NAME.sig                    for the installer and its signed form: openssl's detached
                            signature (RSA PKCS#1 v1.5, SHA-256) by the release key, base64
OVTestInstaller.exe.weak.sig the installer's signature by the weak key
The keys are made anew at every build with openssl; no private key is kept.
"""
import base64
import os
import shutil
import subprocess
import sys
import tempfile


def openssl(*arguments, data=None):
    return subprocess.run(["openssl"] + list(arguments), input=data, check=True, capture_output=True).stdout


def make_key(path, bits):
    openssl("genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:%d" % bits, "-out", path)
    return base64.b64encode(openssl("pkey", "-in", path, "-pubout", "-outform", "DER")).decode()


def write_text(path, text):
    with open(path, "w", newline="") as out:
        out.write(text)


def detached_signature(key, path):
    with open(path, "rb") as f:
        return base64.b64encode(openssl("dgst", "-sha256", "-sign", key, data=f.read())).decode()


def main():
    installer, folder = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp()
    try:
        key, cert = os.path.join(work, "key.pem"), os.path.join(work, "cert.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", "30",
                        "-subj", "/CN=Quavera Test Code Signing (untrusted)", "-keyout", key, "-out", cert,
                        "-addext", "extendedKeyUsage=codeSigning", "-addext", "keyUsage=digitalSignature"],
                       check=True, capture_output=True)
        signed = os.path.join(folder, "OVTestInstallerSigned.exe")
        if os.path.exists(signed):
            os.unlink(signed)
        subprocess.run(["osslsigncode", "sign", "-certs", cert, "-key", key, "-h", "sha256",
                        "-n", "Quavera test installer", "-in", installer, "-out", signed],
                       check=True, capture_output=True)
        data = bytearray(open(signed, "rb").read())
        # The first byte of the first section's raw data (from the PE section table).
        pe = int.from_bytes(data[0x3C:0x40], "little")
        optional_size = int.from_bytes(data[pe + 20:pe + 22], "little")
        first_section = pe + 24 + optional_size
        raw = int.from_bytes(data[first_section + 20:first_section + 24], "little")
        data[raw] ^= 0xFF
        with open(os.path.join(folder, "OVTestInstallerTampered.exe"), "wb") as out:
            out.write(data)

        release, other, weak = (os.path.join(work, name) for name in ("release.pem", "other.pem", "weak.pem"))
        write_text(os.path.join(folder, "OVTestReleaseKey.txt"), make_key(release, 2048))
        write_text(os.path.join(folder, "OVTestReleaseKeyOther.txt"), make_key(other, 2048))
        write_text(os.path.join(folder, "OVTestReleaseKeyWeak.txt"), make_key(weak, 1024))
        for path in (installer, signed):
            write_text(os.path.join(folder, os.path.basename(path) + ".sig"), detached_signature(release, path))
        write_text(os.path.join(folder, "OVTestInstaller.exe.weak.sig"), detached_signature(weak, installer))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
