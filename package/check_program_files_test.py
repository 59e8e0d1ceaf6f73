"""Tests of check_program_files.py over a package of small PE files made here, good ones
and one bad file per rule (run natively: python3 package/check_program_files_test.py).

The files are written from the PE layout itself (headers, one resource section with its
directory tree, a version block, icons, a manifest), not by the build: what the check is
asked to find in them cannot come from the code under test. The programs' manifests are
the build's own template (cmake/OVProgram.manifest.in) filled in."""
import contextlib
import io
import os
import struct
import sys
import tempfile
import unittest
import unittest.mock

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_program_files as check  # noqa: E402

PRODUCT = "Quavera Test Product"
VERSION = "2.3.4.5"
SECTION_RVA = 0x1000
FILE_ALIGNMENT = 0x200


def version_node(key, value=b"", kind=0, children=(), value_length=None):
    """One node of a version block (its length, value length, type, key, value and
    children), starting four-byte aligned; each child starts aligned too."""
    node = bytearray(struct.pack("<HHH", 0, 0, kind))
    node += key.encode("utf-16-le") + b"\0\0"
    node += b"\0" * (-len(node) % 4) + value
    for child in children:
        node += b"\0" * (-len(node) % 4) + child
    struct.pack_into("<HH", node, 0, len(node), len(value) if value_length is None else value_length)
    return bytes(node)


def version_block(name, version=VERSION):
    numbers = [int(part) for part in version.split(".")]
    most, least = numbers[0] << 16 | numbers[1], numbers[2] << 16 | numbers[3]
    fixed = struct.pack("<13I", 0xFEEF04BD, 0x10000, most, least, most, least, 0x3F, 0, 0x4, 1, 0, 0, 0)

    def text(key, value):
        encoded = value.encode("utf-16-le") + b"\0\0"
        return version_node(key, encoded, 1, value_length=len(encoded) // 2)

    strings = [text("CompanyName", check.COMPANY), text("FileDescription", "A part of the test product"),
               text("FileVersion", version), text("OriginalFilename", name), text("ProductName", PRODUCT),
               text("ProductVersion", version)]
    table = version_node("040904b0", kind=1, children=strings)
    return version_node("VS_VERSION_INFO", fixed, 0, [version_node("StringFileInfo", kind=1, children=[table])])


ICON_SIZES = ((16, 16, 32), (32, 32, 32))


def icon_file(tag):
    """An .ico file of two images whose bytes name the icon."""
    images = [("%s %dx%d" % (tag, width, height)).encode() for width, height, _ in ICON_SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (width, height, bits), image in zip(ICON_SIZES, images):
        out += struct.pack("<BBBBHHII", width, height, 0, 0, 1, bits, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


def icon_resources(ico):
    """The RT_GROUP_ICON (id 1) and RT_ICON resources of an .ico file."""
    resources = {}
    group = struct.pack("<HHH", 0, 1, len(ICON_SIZES))
    for index, ((width, height, bits), image) in enumerate(check.icon_images(ico).items(), start=1):
        group += struct.pack("<BBBBHHIH", width, height, 0, 0, 1, bits, len(image), index)
        resources[(check.RT_ICON, index)] = image
    resources[(check.RT_GROUP_ICON, 1)] = group
    return resources


def manifest(level):
    with open(os.path.join(os.path.dirname(HERE), "cmake", "OVProgram.manifest.in"), encoding="utf-8") as template:
        text = template.read()
    for name, value in (("OV_RC_FILE_NAME", "a test program"), ("OV_RC_INTERNAL_NAME", "TestProgram"),
                        ("OV_PRODUCT_VERSION", VERSION), ("OV_RC_DESCRIPTION", "A test program"),
                        ("OV_RC_EXECUTION_LEVEL", level)):
        text = text.replace("@%s@" % name, value)
    return text.encode("utf-8")


def resource_section(resources):
    """The bytes of a resource section at SECTION_RVA: the directory tree (types, names,
    one language each), the data entries, then the data."""
    types = {}
    for (kind, name), data in sorted(resources.items()):
        types.setdefault(kind, []).append((name, data))
    directory_size = 16 + 8 * len(types) + sum(16 + 8 * len(names) + 24 * len(names) for names in types.values())
    entries_at = directory_size
    data_at = entries_at + 16 * len(resources)
    tree = struct.pack("<IIHHHH", 0, 0, 0, 0, 0, len(types))
    below = b""
    entries = b""
    blobs = b""
    next_directory = 16 + 8 * len(types)
    for kind, names in types.items():
        tree += struct.pack("<II", kind, 0x80000000 | next_directory)
        name_directory = struct.pack("<IIHHHH", 0, 0, 0, 0, 0, len(names))
        languages = b""
        language_at = next_directory + 16 + 8 * len(names)
        for name, data in names:
            name_directory += struct.pack("<II", name, 0x80000000 | language_at)
            entry = entries_at + len(entries)
            languages += struct.pack("<IIHHHH", 0, 0, 0, 0, 0, 1) + struct.pack("<II", 1033, entry)
            language_at += 24
            entries += struct.pack("<IIII", SECTION_RVA + data_at + len(blobs), len(data), 0, 0)
            blobs += data + b"\0" * (-len(data) % 4)
        below += name_directory + languages
        next_directory = language_at
    return tree + below + entries + blobs


def pe_file(resources, symbols=0):
    """A 64-bit PE file with one resource section; with symbols, a symbol table of that
    many entries after it."""
    section = resource_section(resources)
    raw_size = len(section) + (-len(section) % FILE_ALIGNMENT)
    header_at = 0x40
    optional_size = 240
    headers = bytearray(FILE_ALIGNMENT)
    headers[0:2] = b"MZ"
    struct.pack_into("<I", headers, 0x3C, header_at)
    symbol_table = FILE_ALIGNMENT + raw_size if symbols else 0
    headers[header_at:header_at + 4] = b"PE\0\0"
    struct.pack_into("<HHIIIHH", headers, header_at + 4, 0x8664, 1, 0, symbol_table, symbols, optional_size, 0x22)
    optional = header_at + 24
    struct.pack_into("<H", headers, optional, 0x20B)
    struct.pack_into("<II", headers, optional + 112 + 2 * 8, SECTION_RVA, len(section))
    table = optional + optional_size
    headers[table:table + 8] = b".rsrc\0\0\0"
    struct.pack_into("<IIII", headers, table + 8, len(section), SECTION_RVA, raw_size, FILE_ALIGNMENT)
    data = bytes(headers) + section + b"\0" * (raw_size - len(section))
    if symbols:
        data += b"\0" * (18 * symbols) + struct.pack("<I", 4)
    return data


class CheckProgramFiles(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        root = self.folder.name
        self.package = os.path.join(root, "package")
        self.art = os.path.join(root, "art")
        os.makedirs(self.art)
        self.icons = {}
        for icon in ("Setup.ico", "Application.ico"):
            self.icons[icon] = icon_file(icon)
            with open(os.path.join(self.art, icon), "wb") as out:
                out.write(self.icons[icon])
        self.product_data = os.path.join(root, "ProductData.ini")
        with open(self.product_data, "w", encoding="utf-8") as out:
            out.write("[Product]\nName=%s\nVersion=%s\n" % (PRODUCT, VERSION))
        # The good package: every program with its icon and manifest, two libraries.
        for program, (icon, level) in check.PROGRAMS.items():
            self.write(program, self.program(program, icon, level))
        for library in ("Auralith/OVTools.dll", "Auralith/Plugins/mpaplug.dll"):
            self.write(library, self.library(library))

    def write(self, relative, data):
        path = os.path.join(self.package, *relative.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(data)

    def program(self, relative, icon, level, with_manifest=True, version=VERSION):
        resources = {(check.RT_VERSION, 1): version_block(os.path.basename(relative), version)}
        resources.update(icon_resources(self.icons[icon]))
        if with_manifest:
            resources[(check.RT_MANIFEST, 1)] = manifest(level)
        return pe_file(resources)

    def library(self, relative, version=VERSION, extra=None, symbols=0):
        resources = {(check.RT_VERSION, 1): version_block(os.path.basename(relative), version)}
        resources.update(extra or {})
        return pe_file(resources, symbols)

    def run_check(self):
        """(exit status, {file: [problems]} of the FAILED lines)."""
        out = io.StringIO()
        arguments = ["check_program_files.py", "--package", self.package, "--art", self.art,
                     "--product-data", self.product_data]
        with contextlib.redirect_stdout(out), unittest.mock.patch.object(sys, "argv", arguments):
            status = check.main()
        failed = {}
        for line in out.getvalue().splitlines():
            if line.startswith("  FAILED: "):
                relative, problem = line[len("  FAILED: "):].split(" ", 1)
                failed.setdefault(relative, []).append(problem)
        return status, failed, out.getvalue()

    def test_AGoodPackage_Passes(self):
        status, failed, output = self.run_check()
        self.assertEqual(failed, {}, output)
        self.assertEqual(status, 0, output)
        self.assertIn("manifest requireAdministrator", output)
        self.assertIn("icon Application.ico", output)

    def test_EachBadFile_IsNamedWithItsProblem(self):
        bad = [
            ("Auralith/OVImage.dll", self.library("Auralith/OVImage.dll",
                                                  extra={(check.RT_MANIFEST, 2): manifest("asInvoker")}),
             "a library with an icon or a manifest"),
            ("Auralith/OVReader.dll", self.library("Auralith/OVReader.dll",
                                                   extra=icon_resources(self.icons["Application.ico"])),
             "a library with an icon or a manifest"),
            ("Auralith/Kitloader.exe", self.program("Auralith/Kitloader.exe", "Setup.ico", "asInvoker",
                                                    with_manifest=False),
             "has manifests [], not one of id 1"),
            ("Setupwright.exe", self.program("Setupwright.exe", "Setup.ico", "asInvoker"),
             "its manifest asks for [('asInvoker', 'false')], not requireAdministrator"),
            ("Auralith/Plugins/wavplug.dll", self.library("Auralith/Plugins/wavplug.dll", symbols=3),
             "keeps a symbol table of 3 entries"),
            ("Auralith/OVPlayer.dll", self.library("Auralith/OVPlayer.dll", version="2.3.4.6"),
             "its fixed file version is (2, 3, 4, 6), not %s" % VERSION),
        ]
        for relative, data, _ in bad:
            self.write(relative, data)
        status, failed, output = self.run_check()
        self.assertNotEqual(status, 0, output)
        self.assertEqual(sorted(failed), sorted(relative for relative, _, _ in bad), output)
        for relative, _, problem in bad:
            with self.subTest(relative):
                self.assertIn(problem, failed[relative])
        self.assertIn("check_program_files: 11 files, 6 with problems", output)


if __name__ == "__main__":
    unittest.main()
