"""GUID texts and byte layouts from Python's uuid module.

Each line of guid_texts.txt holds, separated by tabs: the braced upper-case registry
text, the plain lower-case text of str(uuid) and the 16 bytes of the Windows GUID
layout (uuid.bytes_le, the first three fields little-endian) as upper-case hex.
"""
import os
import random
import sys
import uuid


def main():
    out_dir = sys.argv[1]
    rng = random.Random(20240611)
    values = [uuid.UUID(int=0), uuid.UUID(int=(1 << 128) - 1),
              uuid.UUID("00112233-4455-6677-8899-aabbccddeeff")]
    values += [uuid.UUID(int=rng.getrandbits(128), version=4) for _ in range(200)]
    values += [uuid.UUID(int=rng.getrandbits(128)) for _ in range(50)]
    lines = []
    for value in values:
        braced = "{" + str(value).upper() + "}"
        lines.append("%s\t%s\t%s" % (braced, str(value), value.bytes_le.hex().upper()))
    with open(os.path.join(out_dir, "guid_texts.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
