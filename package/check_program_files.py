#!/usr/bin/env python3
"""Checks the programs and libraries of a package as Windows and a person see them, by
reading each file's resource section (Python's standard library):

    check_program_files.py --package FOLDER --art FOLDER --product-data INI

- every .exe and .dll carries a version block: the product's name and version
  ("Version" of [Product] in the product data, the build's one place for it), in the
  fixed block and as text, the company, a description and its own file name;
- every program carries its icon, image for image the one the build drew in the art
  folder (the product's for the downloader and the uninstaller, the installer's for
  Setup, Setupwright and Kitloader), and its application manifest: common controls 6,
  the execution level it needs, the versions of Windows it was made for, and no DPI
  awareness (its windows are laid out in pixels at 96 DPI, so Windows scales them);
- no file keeps a symbol table or debugging sections.

Prints one line per file (its size and what it carries) and every problem; exits 1 when
there is one. The test of the 64-bit package runs it (package_program_files), and
tools/package on the 32-bit one.
"""
import argparse
import configparser
import os
import struct
import sys
import xml.etree.ElementTree as ElementTree

# The programs of the package: their icon (a file of the art folder) and execution level.
# Setupwright, Setup.exe, which starts it, and the uninstaller write below HKLM and
# Program Files; the downloader and Kitloader's verbs work for the person who runs them.
PROGRAMS = {
    "Setup.exe": ("Setup.ico", "requireAdministrator"),
    "Setupwright.exe": ("Setup.ico", "requireAdministrator"),
    "Auralith/QuaveraDownloader.exe": ("Application.ico", "asInvoker"),
    "Auralith/OVMediaUninstall.exe": ("Application.ico", "requireAdministrator"),
    "Auralith/Kitloader.exe": ("Setup.ico", "asInvoker"),
}
COMPANY = "Orvane"
COMMON_CONTROLS = ("Microsoft.Windows.Common-Controls", "6.0.0.0", "6595b64144ccf1df")
# Windows 7, 8, 8.1 and 10 (and 11, which has no identifier of its own).
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
}
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24


class PortableExecutable:
    """The headers, sections and resources of a PE file; raises ValueError where its
    bytes are not what a PE file's are."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        header = struct.unpack_from("<I", data, 0x3C)[0]
        if data[header:header + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        _, sections, _, self.symbol_table, self.symbol_count, optional_size, _ = \
            struct.unpack_from("<HHIIIHH", data, header + 4)
        optional = header + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        directories = optional + {0x10B: 96, 0x20B: 112}.get(magic, -1)
        if directories < optional:
            raise ValueError("unknown optional header 0x%x" % magic)
        self.resource_rva, self.resource_size = struct.unpack_from("<II", data, directories + 2 * 8)
        self.sections = []
        table = optional + optional_size
        # Names longer than eight characters (".eh_frame", ".debug_info") are "/offset"
        # into the string table that follows the symbols.
        strings = self.symbol_table + self.symbol_count * 18
        for index in range(sections):
            entry = table + index * 40
            name = data[entry:entry + 8].rstrip(b"\0").decode("latin-1")
            if name.startswith("/") and name[1:].isdigit() and self.symbol_table:
                start = strings + int(name[1:])
                name = data[start:data.index(b"\0", start)].decode("latin-1")
            virtual_size, rva, raw_size, raw_offset = struct.unpack_from("<IIII", data, entry + 8)
            self.sections.append((name, rva, max(virtual_size, raw_size), raw_offset, raw_size))

    def offset(self, rva, length):
        for _, start, size, raw_offset, raw_size in self.sections:
            if start <= rva and rva + length <= start + min(size, raw_size):
                return raw_offset + rva - start
        raise ValueError("RVA 0x%x outside the file's sections" % rva)

    def resources(self):
        """{(type, name): bytes} for every resource (the first language of each); names
        and types are numbers or strings."""
        found = {}
        if self.resource_rva == 0:
            return found
        base = self.offset(self.resource_rva, self.resource_size)

        def directory(at):
            named, numbered = struct.unpack_from("<HH", self.data, base + at + 12)
            for index in range(named + numbered):
                key, target = struct.unpack_from("<II", self.data, base + at + 16 + index * 8)
                if key & 0x80000000:
                    length = struct.unpack_from("<H", self.data, base + (key & 0x7FFFFFFF))[0]
                    start = base + (key & 0x7FFFFFFF) + 2
                    key = self.data[start:start + 2 * length].decode("utf-16-le")
                yield key, target

        def leaf(target):
            while target & 0x80000000:
                target = next(directory(target & 0x7FFFFFFF))[1]
            rva, size = struct.unpack_from("<II", self.data, base + target)
            start = self.offset(rva, size)
            return self.data[start:start + size]

        for kind, names in directory(0):
            for name, languages in directory(names & 0x7FFFFFFF):
                found[(kind, name)] = leaf(languages)
        return found


def read_version_block(data):
    """(the fixed block's file and product versions as tuples, {string name: value})."""
    strings = {}
    fixed = {}

    def node(at, end):
        length, value_length, kind = struct.unpack_from("<HHH", data, at)
        key_end = at + 6
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[at + 6:key_end].decode("utf-16-le")
        value_at = (key_end + 2 + 3) & ~3
        if key == "VS_VERSION_INFO" and value_length >= 52:
            signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIIIII", data, value_at)
            if signature == 0xFEEF04BD:
                fixed["file"] = (file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16, file_ls & 0xFFFF)
                fixed["product"] = (product_ms >> 16, product_ms & 0xFFFF, product_ls >> 16, product_ls & 0xFFFF)
        value_bytes = value_length * 2 if kind == 1 else value_length
        if kind == 1 and value_length:
            strings[key] = data[value_at:value_at + value_bytes].decode("utf-16-le").rstrip("\0")
        child = (value_at + value_bytes + 3) & ~3
        while child < min(at + length, end):
            child_length = struct.unpack_from("<H", data, child)[0]
            if child_length == 0:
                break
            node(child, at + length)
            child = (child + child_length + 3) & ~3

    node(0, len(data))
    return fixed, strings


def icon_images(ico):
    """{(width, height, bit count): image bytes} of an .ico file."""
    _, _, count = struct.unpack_from("<HHH", ico, 0)
    images = {}
    for index in range(count):
        width, height, _, _, _, bits, size, offset = struct.unpack_from("<BBBBHHII", ico, 6 + index * 16)
        images[(width, height, bits)] = ico[offset:offset + size]
    return images


def group_icon_images(group, resources):
    """The same of an icon group resource, its images taken from the RT_ICON resources."""
    _, _, count = struct.unpack_from("<HHH", group, 0)
    images = {}
    for index in range(count):
        width, height, _, _, _, bits, _, identifier = struct.unpack_from("<BBBBHHIH", group, 6 + index * 14)
        images[(width, height, bits)] = resources.get((RT_ICON, identifier))
    return images


def check_manifest(text, level):
    problems = []
    try:
        root = ElementTree.fromstring(text)
    except ElementTree.ParseError as error:
        return ["its manifest is no XML document (%s)" % error]
    if root.tag != ASM_V1 + "assembly":
        problems.append("its manifest's root is %s" % root.tag)
    dependencies = [(identity.get("name"), identity.get("version"), identity.get("publicKeyToken"))
                    for identity in root.iter(ASM_V1 + "assemblyIdentity")
                    if identity.get("name", "").startswith("Microsoft.Windows.")]
    if dependencies != [COMMON_CONTROLS]:
        problems.append("its manifest names %s, not common controls 6 alone" % dependencies)
    levels = [(element.get("level"), element.get("uiAccess"))
              for element in root.iter(ASM_V3 + "requestedExecutionLevel")]
    if levels != [(level, "false")]:
        problems.append("its manifest asks for %s, not %s" % (levels, level))
    systems = {element.get("Id", "").lower() for element in root.iter(COMPATIBILITY + "supportedOS")}
    if systems != SUPPORTED_OS:
        problems.append("its manifest supports %s" % sorted(systems))
    awareness = [(element.tag, (element.text or "").strip()) for element in root.iter()
                 if element.tag in (SETTINGS_2005 + "dpiAware", SETTINGS_2016 + "dpiAwareness")]
    if awareness != [(SETTINGS_2005 + "dpiAware", "false")]:
        problems.append("its manifest declares the DPI awareness %s, not none" % awareness)
    return problems


def check_file(path, relative, version, product, art):
    """(what the file carries, [problems])."""
    with open(path, "rb") as stream:
        data = stream.read()
    try:
        image = PortableExecutable(data)
        resources = image.resources()
    except (ValueError, struct.error, StopIteration) as error:
        return "unreadable", ["is no PE file we can read (%s)" % error]
    problems = []
    carries = []
    name = os.path.basename(relative)
    if image.symbol_count:
        problems.append("keeps a symbol table of %d entries" % image.symbol_count)
    debugging = [section[0] for section in image.sections if section[0].startswith(".debug")]
    if debugging:
        problems.append("keeps debugging sections %s" % ", ".join(debugging))

    blocks = [data for (kind, _), data in resources.items() if kind == RT_VERSION]
    if len(blocks) != 1:
        problems.append("has %d version blocks" % len(blocks))
    else:
        fixed, strings = read_version_block(blocks[0])
        numbers = tuple(int(part) for part in version.split("."))
        for field in ("file", "product"):
            if fixed.get(field) != numbers:
                problems.append("its fixed %s version is %s, not %s" % (field, fixed.get(field), version))
        expected = {"ProductName": product, "ProductVersion": version, "FileVersion": version,
                    "CompanyName": COMPANY, "OriginalFilename": name}
        for key, value in expected.items():
            if strings.get(key) != value:
                problems.append("its %s is %r, not %r" % (key, strings.get(key), value))
        if not strings.get("FileDescription"):
            problems.append("has no FileDescription")
        carries.append("version %s \"%s\"" % (strings.get("FileVersion"), strings.get("FileDescription")))

    groups = [data for (kind, _), data in resources.items() if kind == RT_GROUP_ICON]
    manifests = {key[1]: data for key, data in resources.items() if key[0] == RT_MANIFEST}
    if name.lower().endswith(".exe"):
        if relative not in PROGRAMS:
            return " ".join(carries), problems + ["is a program the check does not know"]
        icon, level = PROGRAMS[relative]
        with open(os.path.join(art, icon), "rb") as stream:
            expected_images = icon_images(stream.read())
        if len(groups) != 1:
            problems.append("has %d icons" % len(groups))
        elif group_icon_images(groups[0], resources) != expected_images:
            problems.append("its icon is not %s" % icon)
        else:
            carries.append("icon %s" % icon)
        if list(manifests) != [1]:
            problems.append("has manifests %s, not one of id 1" % sorted(manifests, key=str))
        else:
            manifest_problems = check_manifest(manifests[1], level)
            problems += manifest_problems
            if not manifest_problems:
                carries.append("manifest %s" % level)
    elif groups or manifests:
        problems.append("a library with an icon or a manifest")
    return ", ".join(carries), problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--package", required=True)
    parser.add_argument("--art", required=True)
    parser.add_argument("--product-data", required=True)
    arguments = parser.parse_args()
    data = configparser.ConfigParser(interpolation=None, strict=False)
    data.optionxform = str
    with open(arguments.product_data, encoding="utf-8") as text:
        data.read_file(text)
    version, product = data["Product"]["Version"], data["Product"]["Name"]

    failures = 0
    checked = 0
    for folder, _, names in sorted(os.walk(arguments.package)):
        for name in sorted(names):
            if not name.lower().endswith((".exe", ".dll")):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, arguments.package).replace(os.sep, "/")
            carries, problems = check_file(path, relative, version, product, arguments.art)
            checked += 1
            print("%-34s %9d  %s" % (relative, os.path.getsize(path), carries))
            for problem in problems:
                print("  FAILED: %s %s" % (relative, problem))
            failures += bool(problems)
    missing = [program for program in PROGRAMS if not os.path.isfile(os.path.join(arguments.package, program))]
    for program in missing:
        print("  FAILED: %s is missing" % program)
    print("check_program_files: %d files, %d with problems" % (checked, failures + len(missing)))
    return 1 if failures or missing or not checked else 0


if __name__ == "__main__":
    sys.exit(main())
