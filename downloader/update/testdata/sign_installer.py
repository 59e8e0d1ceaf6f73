#!/usr/bin/env python3
"""Makes the signed forms of the stand-in installer that the signature tests check:

    sign_installer.py INSTALLER OUTPUT_FOLDER SERVER_FOLDER

OVTestCA.der                 a certificate authority made here; the tests trust it (in the
                             current user's "Root" store) only while they need it
OVTestInstallerTrusted.exe   signed with osslsigncode by a code-signing certificate that
                             authority issued to "Quavera Test Publisher"
OVTestInstallerSigned.exe    signed by a self-signed code-signing key trusted by nobody
OVTestInstallerTampered.exe  the trusted file with one byte of its code changed afterwards
The trusted and the untrusted file are also copied to SERVER_FOLDER, from where the local
test server serves them as release installers. The keys are made anew at every build with
openssl; no private key is kept.
"""
import os
import shutil
import subprocess
import sys
import tempfile

PUBLISHER = "Quavera Test Publisher"


def run(*arguments):
    subprocess.run(list(arguments), check=True, capture_output=True)


def write_config(path, text):
    with open(path, "w") as out:
        out.write(text)


def sign(cert, key, source, target):
    if os.path.exists(target):
        os.unlink(target)
    run("osslsigncode", "sign", "-certs", cert, "-key", key, "-h", "sha256", "-n", "Quavera test installer",
        "-in", source, "-out", target)


def main():
    installer, folder, server_folder = sys.argv[1], sys.argv[2], sys.argv[3]
    work = tempfile.mkdtemp()
    try:
        def path(name):
            return os.path.join(work, name)

        # The tests' certificate authority and a publisher certificate it issues.
        write_config(path("ca.ext"), "basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n"
                                     "subjectKeyIdentifier=hash\n")
        run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", "30",
            "-subj", "/CN=Quavera Test Code Signing Root", "-keyout", path("ca.key"), "-out", path("ca.pem"),
            "-extensions", "v3_ca", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
        run("openssl", "req", "-new", "-newkey", "rsa:2048", "-nodes", "-sha256", "-subj", "/CN=" + PUBLISHER,
            "-keyout", path("publisher.key"), "-out", path("publisher.csr"))
        write_config(path("publisher.ext"), "basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                                            "extendedKeyUsage=codeSigning\nsubjectKeyIdentifier=hash\n"
                                            "authorityKeyIdentifier=keyid\n")
        run("openssl", "x509", "-req", "-in", path("publisher.csr"), "-CA", path("ca.pem"), "-CAkey", path("ca.key"),
            "-CAcreateserial", "-days", "30", "-sha256", "-extfile", path("publisher.ext"), "-out", path("publisher.pem"))
        run("openssl", "x509", "-in", path("ca.pem"), "-outform", "DER", "-out", os.path.join(folder, "OVTestCA.der"))
        # The signature carries the publisher's certificate and the authority's, as a
        # release installer carries its chain.
        with open(path("chain.pem"), "w") as out:
            for name in ("publisher.pem", "ca.pem"):
                out.write(open(path(name)).read())
        trusted = os.path.join(folder, "OVTestInstallerTrusted.exe")
        sign(path("chain.pem"), path("publisher.key"), installer, trusted)

        # A self-signed code-signing key nobody trusts.
        run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", "30",
            "-subj", "/CN=Quavera Test Code Signing (untrusted)", "-keyout", path("self.key"), "-out", path("self.pem"),
            "-addext", "extendedKeyUsage=codeSigning", "-addext", "keyUsage=digitalSignature")
        untrusted = os.path.join(folder, "OVTestInstallerSigned.exe")
        sign(path("self.pem"), path("self.key"), installer, untrusted)

        data = bytearray(open(trusted, "rb").read())
        # The first byte of the first section's raw data (from the PE section table).
        pe = int.from_bytes(data[0x3C:0x40], "little")
        optional_size = int.from_bytes(data[pe + 20:pe + 22], "little")
        first_section = pe + 24 + optional_size
        raw = int.from_bytes(data[first_section + 20:first_section + 24], "little")
        data[raw] ^= 0xFF
        with open(os.path.join(folder, "OVTestInstallerTampered.exe"), "wb") as out:
            out.write(data)

        os.makedirs(server_folder, exist_ok=True)
        for source in (trusted, untrusted):
            shutil.copyfile(source, os.path.join(server_folder, os.path.basename(source)))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
