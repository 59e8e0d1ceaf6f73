#!/usr/bin/env python3
"""Lays out the product's package as Setupwright reads it, checks it against what the
installer needs of a package, and zips it. Run by the build (package/CMakeLists.txt);
tools/package builds the 32-bit one.

    make_package.py --source ROOT --bin BIN --art ART --out FOLDER --zip ARCHIVE [--strip PROGRAM]

ROOT is the repository, BIN a build's program folder (<build>/bin), ART the build's art
folder (the icons package/draw_art.py drew for it), FOLDER the package folder (made anew)
and ARCHIVE the zip of it; PROGRAM, the toolchain's strip, takes the symbol tables out of
the package's programs and libraries. The layout:

    Setup.exe               what a person runs: Setupwright, then the installed program
    Setupwright.exe         the installer
    Install.xml, License.txt
    Auralith\\               the payload, copied into the destination folder: the
                            downloader, the outside modules, ProductData.ini, Kitloader,
                            the uninstaller, Data\\Default Resources\\FileAssociations.xml,
                            Data\\Default Art\\ (icons), Skins\\, Plugins\\ (mpaplug, wavplug,
                            OVWaveEncoder)
    Support\\InputPlugins.qzp the plug-in package that registers the plug-ins

The check refuses the package (exit code 1, every problem printed) when a file the
installer names in installer/options/CSetupPayload.h is missing, when the payload holds
a library the install engine would register that is neither an outside module nor a
plug-in the package registers, or when the plug-in package registers a library the
payload lacks. Python's standard library and PIL (the skin's picture, drawn by draw_art.py).
"""
import argparse
import configparser
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

import draw_art

PAYLOAD = "Auralith"
# The outside modules the product loads, as the install engine copies them first.
MODULES = ["OVTools.dll", "OVReader.dll", "OVImage.dll", "OVPlayer.dll", "OVDisc.dll", "OVWMFactory.dll"]
# Built programs and libraries: (place in the package, file in BIN).
FROM_BUILD = [
    ("Setupwright.exe", "Setupwright.exe"),
    ("Setup.exe", "Setup.exe"),
    (PAYLOAD + "/Kitloader.exe", "Kitloader.exe"),
    (PAYLOAD + "/OVMediaUninstall.exe", "OVMediaUninstall.exe"),
    (PAYLOAD + "/Plugins/mpaplug.dll", "mpaplug.dll"),
    (PAYLOAD + "/Plugins/wavplug.dll", "wavplug.dll"),
    (PAYLOAD + "/Plugins/OVWaveEncoder.dll", "OVWaveEncoder.dll"),
] + [(PAYLOAD + "/" + name, name) for name in MODULES]
# Files of the repository: (place in the package, path below ROOT).
FROM_SOURCE = [
    ("License.txt", "package/License.txt"),
    (PAYLOAD + "/ProductData.ini", "modules/tools/ProductData.ini"),
    (PAYLOAD + "/Data/Default Resources/FileAssociations.xml", "system/filetypes/FileAssociations.xml"),
    (PAYLOAD + "/Skins/Standard View/Quavera/main.xml", "package/skins/Standard View/Quavera/main.xml"),
]
# The input plug-ins and the file types each is registered for, as the product's
# registration writes them (a plug-in's own extension list; wavplug has no input source
# to ask, so its list is given here).
INPUT_PLUGINS = [
    ("Plugins\\mpaplug.dll", "Orvane MP3 Input Plugin",
     [("MP3", " MP3 Audio File (*.MP3)"), ("MPGA", " MPEG Audio File (*.MPGA)")]),
    ("Plugins\\wavplug.dll", "Orvane WAV and AIFF Input Plugin",
     [("wav", "Wave Audio File (*.wav)"), ("aiff", "AIFF Audio File (*.aiff)"), ("aif", "AIFF Audio File (*.aif)")]),
]
INPUT_PLUGIN_VERSION = "4"
# The encoder plug-ins the conversions use: library, and each encoder's name and number
# in it, as the encoder plug-in host reads them ("Plugins\\Encoders\\<name>").
ENCODER_PLUGINS = [
    ("Plugins\\OVWaveEncoder.dll", [("Uncompressed Wave", "0"), ("AIFF Encoder", "1")]),
]
ENCODER_PLUGIN_VERSION = "5"


def read_product_data(source):
    data = configparser.ConfigParser(interpolation=None, strict=False)
    data.optionxform = str
    with open(os.path.join(source, "modules/tools/ProductData.ini"), encoding="utf-8") as text:
        data.read_file(text)
    return data


def write_install_xml(source, out, product):
    with open(os.path.join(source, "package/Install.xml.in"), encoding="utf-8") as template:
        text = template.read()
    for key, value in (("@NAME@", product["Name"]), ("@VERSION@", product["Version"]),
                       ("@PROGRAM@", product["ProgramFileName"])):
        text = text.replace(key, value.replace("&", "&amp;").replace('"', "&quot;").replace("<", "&lt;"))
    with open(os.path.join(out, "Install.xml"), "w", encoding="utf-8", newline="\r\n") as result:
        result.write(text)


def write_plugin_package(out, settings_key, version):
    """Support\\InputPlugins.qzp: a package of the NONE kind whose REGISTRY actions write
    the input and encoder plug-ins' registrations below the product's settings key,
    naming the libraries by the installation folder ([PROGRAMPATH])."""
    root = ElementTree.Element("QZPF", version="2.0")
    package = ElementTree.SubElement(root, "Package")
    ElementTree.SubElement(package, "Name").text = "Quavera Input Plug-ins"
    ElementTree.SubElement(package, "URL").text = "InputPlugins.qzp"
    ElementTree.SubElement(package, "Version").text = version
    ElementTree.SubElement(package, "Action").text = "NONE"
    actions = ElementTree.SubElement(root, "Actions")
    entry = ElementTree.SubElement(actions, "FileEntry")
    ElementTree.SubElement(entry, "File").text = "InputPlugins.qzp"
    for library, description, types in INPUT_PLUGINS:
        for extension, file_description in types:
            node = settings_key + "\\Plugins\\Input\\" + extension
            for name, value in (("Path", "[PROGRAMPATH]\\" + library), ("Plugin Description", description),
                                ("File Description", file_description), ("Name", description),
                                ("IVersion", INPUT_PLUGIN_VERSION)):
                action = ElementTree.SubElement(entry, "Action")
                ElementTree.SubElement(action, "Command").text = "REGISTRY"
                ElementTree.SubElement(action, "Param").text = "|".join(("HKEY_CURRENT_USER", node, name, value))
    for library, encoders in ENCODER_PLUGINS:
        for name, index in encoders:
            node = settings_key + "\\Plugins\\Encoders\\" + name
            for value_name, value in (("Path", "[PROGRAMPATH]\\" + library), ("Index", index),
                                      ("IVersion", ENCODER_PLUGIN_VERSION)):
                action = ElementTree.SubElement(entry, "Action")
                ElementTree.SubElement(action, "Command").text = "REGISTRY"
                ElementTree.SubElement(action, "Param").text = "|".join(("HKEY_CURRENT_USER", node, value_name, value))
    os.makedirs(os.path.join(out, "Support"), exist_ok=True)
    ElementTree.ElementTree(root).write(os.path.join(out, "Support", "InputPlugins.qzp"), encoding="utf-8",
                                        xml_declaration=True)


def required_files(source, product):
    """The files installer/options/CSetupPayload.h names, relative to the package."""
    with open(os.path.join(source, "installer/options/CSetupPayload.h"), encoding="utf-8") as header:
        text = header.read()
    required = [PAYLOAD + "/" + product["ProgramFileName"]]
    for table, prefix in (("kRequiredPayloadFiles", PAYLOAD + "/"), ("kRequiredInstallerFiles", "")):
        body = re.search(table + r"\[\]\s*=\s*\{(.*?)\};", text, re.S)
        if body is None:
            raise SystemExit("make_package: %s not found in CSetupPayload.h" % table)
        for literal in re.findall(r'L"((?:[^"\\]|\\.)*)"', body.group(1)):
            required.append(prefix + literal.replace("\\\\", "/"))
    return required


def check(out, source, product):
    problems = []
    for path in required_files(source, product):
        if not os.path.isfile(os.path.join(out, path)):
            problems.append("the installer needs %s" % path)
    payload = os.path.join(out, PAYLOAD)
    registered = {library.replace("\\", "/").lower() for library, _, _ in INPUT_PLUGINS} | \
        {library.replace("\\", "/").lower() for library, _ in ENCODER_PLUGINS}
    for folder, _, names in os.walk(payload):
        for name in names:
            relative = os.path.relpath(os.path.join(folder, name), payload).replace(os.sep, "/")
            if os.path.splitext(name)[1].lower() in (".dll", ".ocx", ".ax") and name not in MODULES and \
                    relative.lower() not in registered:
                problems.append("the install engine would register %s, which the package does not account for"
                                % relative)
    for library in registered:
        if not any(os.path.relpath(os.path.join(f, n), payload).replace(os.sep, "/").lower() == library
                   for f, _, ns in os.walk(payload) for n in ns):
            problems.append("the plug-in package registers %s, which the payload lacks" % library)
    document = ElementTree.parse(os.path.join(out, "Install.xml")).getroot()
    if document.tag != "OVIC" or float(document.get("version", "0")) < 1.0:
        problems.append("Install.xml has no OVIC root of version 1 or later")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--bin", required=True)
    parser.add_argument("--art", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--zip", required=True)
    parser.add_argument("--strip")
    arguments = parser.parse_args()
    data = read_product_data(arguments.source)
    product = data["Product"]
    out = arguments.out
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(os.path.join(out, PAYLOAD), exist_ok=True)

    program = product["ProgramFileName"]
    for place, built in FROM_BUILD + [(PAYLOAD + "/" + program, program)]:
        os.makedirs(os.path.dirname(os.path.join(out, place)), exist_ok=True)
        shutil.copyfile(os.path.join(arguments.bin, built), os.path.join(out, place))
        if arguments.strip:
            subprocess.check_call([arguments.strip, "--strip-all", os.path.join(out, place)])
    for place, path in FROM_SOURCE:
        os.makedirs(os.path.dirname(os.path.join(out, place)), exist_ok=True)
        shutil.copyfile(os.path.join(arguments.source, path), os.path.join(out, place))
    art = os.path.join(out, PAYLOAD, "Data", "Default Art")
    os.makedirs(art, exist_ok=True)
    for icon in ("Application.ico", "fileimage.ico"):
        shutil.copyfile(os.path.join(arguments.art, icon), os.path.join(art, icon))
    skin = os.path.join(out, PAYLOAD, "Skins", "Standard View", "Quavera")
    draw_art.make_skin_picture(os.path.join(skin, "TheSkin.png"))
    # The skin's title-bar icon (its main.xml names it) is the program's.
    shutil.copyfile(os.path.join(arguments.art, "Application.ico"), os.path.join(skin, "Titlebar.ico"))
    write_install_xml(arguments.source, out, product)
    write_plugin_package(out, data["Settings"]["RegistryKey"], product["Version"])

    problems = check(out, arguments.source, product)
    for problem in problems:
        print("make_package: " + problem, file=sys.stderr)
    if problems:
        return 1

    temporary = arguments.zip + ".part"
    with zipfile.ZipFile(temporary, "w", zipfile.ZIP_DEFLATED) as archive:
        for folder, _, names in sorted(os.walk(out)):
            for name in sorted(names):
                path = os.path.join(folder, name)
                archive.write(path, os.path.relpath(path, out))
    os.replace(temporary, arguments.zip)
    return 0


if __name__ == "__main__":
    sys.exit(main())
