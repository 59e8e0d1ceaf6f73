"""Fixtures for the checksums and digests, produced by independent implementations:
CRC-64 by crcmod (ISO 3309 polynomial, reflected, initial value 0, no final XOR), MD5
and SHA-1 by hashlib.

digests_data.bin   random buffers, one after another
digests.txt        offset length crc64 md5 sha1   (one buffer per line; the offset and
                                                   length in decimal, digests in hex)
"""
import hashlib
import os
import random
import sys
from pathlib import Path

try:
    import crcmod
except ImportError:
    # The Debian package installs crcmod for the system interpreter; a different
    # python3 first on PATH may lack it.
    system_python = "/usr/bin/python3"
    if os.path.realpath(sys.executable) != os.path.realpath(system_python) and os.path.exists(system_python):
        os.execv(system_python, [system_python] + sys.argv)
    raise


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    crc64 = crcmod.mkCrcFun(0x1000000000000001B, initCrc=0, rev=True, xorOut=0)
    assert crc64(b"123456789") == 0x46A5A9388A5BEFFE

    rng = random.Random(20240611)
    # Every length around the 64-byte block and the 8-byte CRC stride, then larger ones.
    lengths = list(range(0, 200)) + [rng.randrange(200, 100000) for _ in range(24)]
    lengths += [1 << 20, (1 << 20) + 7]

    data = bytearray()
    lines = []
    for length in lengths:
        buffer = bytes(rng.getrandbits(8) for _ in range(length)) if length < 4096 \
            else rng.randbytes(length)
        lines.append("%d %d %016X %s %s" % (len(data), length, crc64(buffer),
                                            hashlib.md5(buffer).hexdigest().upper(),
                                            hashlib.sha1(buffer).hexdigest().upper()))
        data += buffer
    (out / "digests_data.bin").write_bytes(bytes(data))
    (out / "digests.txt").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
