"""Makes the folder trees with symbolic links that the folder tests list, copy, move,
delete and prune.

    python3 reparse_trees.py OUTPUT_FOLDER

Run natively by CTest before every run of the system tests (the tests consume the trees).
Wine cannot make a junction or a symbolic link itself, but it reports a Unix symbolic
link as a reparse point (FILE_ATTRIBUTE_REPARSE_POINT), which is what the folder
functions must never follow. Every link is relative, so the trees work wherever the
build folder lies.
"""
import os
import shutil
import sys


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="ascii") as handle:
        handle.write(text)


def main(output):
    shutil.rmtree(output, ignore_errors=True)
    # What the links point to; every file here must survive every test.
    write(os.path.join(output, "target", "keep.txt"), "target file")
    write(os.path.join(output, "target", "inner", "deep.txt"), "deep target file")

    # A tree to delete: files, a sub-folder and links to a folder, as junctions are.
    # (No link to a file: Wine 8 deletes a file link's target when asked to delete the
    # link, so such a test would only show Wine's fault.)
    tree = os.path.join(output, "delete-tree")
    write(os.path.join(tree, "a.txt"), "a")
    write(os.path.join(tree, "sub", "b.txt"), "b")
    os.symlink(os.path.join("..", "target"), os.path.join(tree, "folder-link"))
    os.symlink(os.path.join("..", "..", "target"), os.path.join(tree, "sub", "nested-link"))

    # An installation whose "Data" folder is itself a link to a folder elsewhere: deleting
    # "Data\" removes the link and never the files of the folder it points to.
    write(os.path.join(output, "data-target", "settings.xml"), "settings")
    write(os.path.join(output, "data-target", "Skins", "skin.xml"), "skin")
    os.makedirs(os.path.join(output, "install"))
    os.symlink(os.path.join("..", "data-target"), os.path.join(output, "install", "Data"))

    # A tree to list and walk: a link out of the tree and a link back to an ancestor
    # (a cycle). Listings must show both links and enter neither.
    walk = os.path.join(output, "walk")
    write(os.path.join(walk, "a.flac"), "aa")
    write(os.path.join(walk, "b.FLAC"), "bbb")
    write(os.path.join(walk, "c.mp3"), "c")
    write(os.path.join(walk, "sub", "x.txt"), "xxxx")
    write(os.path.join(walk, "sub", "deeper", "y.flac"), "yyyyy")
    os.symlink(os.path.join("..", "target"), os.path.join(walk, "outside-link"))
    os.symlink("..", os.path.join(walk, "sub", "cycle"))

    # A tree to copy and move: its link must travel as a link or not at all.
    move = os.path.join(output, "move-tree")
    write(os.path.join(move, "f.txt"), "f")
    write(os.path.join(move, "s", "g.txt"), "gg")
    os.symlink(os.path.join("..", "..", "target"), os.path.join(move, "s", "link"))

    # A chain of folders whose innermost one holds nothing but a link.
    chain = os.path.join(output, "chain", "outer", "inner")
    os.makedirs(chain)
    os.symlink(os.path.join("..", "..", "..", "target"), os.path.join(chain, "link"))


if __name__ == "__main__":
    main(sys.argv[1])
