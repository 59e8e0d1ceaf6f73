#!/usr/bin/env python3
"""Makes the signed forms of the stand-in installer that the signature tests check:

    sign_installer.py INSTALLER OUTPUT_FOLDER

OVTestInstallerSigned.exe   signed with osslsigncode by a code-signing key made here and
                            trusted by nobody (Windows must call the signature broken)
OVTestInstallerTampered.exe the signed file with one byte of its code changed afterwards
The key is made anew at every build with openssl and deleted at once; none is kept.
"""
import os
import shutil
import subprocess
import sys
import tempfile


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
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
