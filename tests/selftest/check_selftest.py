#!/usr/bin/env python3
"""Runs the program's self-test as a user would and checks what it leaves behind.

Usage: check_selftest.py PROGRAM FOLDER

The list of pictures and samples below is the self-test's own list of what it writes, kept here
apart from the program so that a picture the program silently stops writing is noticed. The 3D
pictures are required when an OpenGL context can be made (under Xvfb with Mesa), which the caller
says with ZR_EXPECT_3D=1; standard error must then be empty. With ZR_EXPECT_3D=0 (no display at
all) none of them may be on the disk, and standard error must name each one, in the run's order,
as not made for want of an OpenGL context, and say nothing else. Without the variable, each 3D
picture must be either on the disk or named on standard error, with nothing else said.

checks.txt beside this script is the list of the checks a passing run prints, in run order, so that
a check that stops being made is noticed as surely as one that fails: the names printed must be
exactly that list, with OpenGL or without it.
"""
import difflib
import os
import subprocess
import sys

PICTURES = [
    "barre-patch", "demi-largeur-avant", "demi-largeur-arriere",
    "fenetre", "fenetre-rack", "fenetre-arriere",
    "electricite", "avant", "arriere", "cote", "liaisons", "annotations-avant",
    "synoptique-tous-les-ports", "synoptique-legende", "synoptique-2-rangees",
    "chaleur", "onduleurs", "synoptique-zones", "zone-reglages",
]
SAMPLES = [
    "image-rack.png", "rack-3d.usdz", "editeur-photo.png", "image-hauteurs.png",
    "exemple.zlrack", "exemple.pdf", "preparation.pdf", "exemple.csv",
    "synoptique-export.pdf", "synoptique-export.png",
    "export-clair-rack.png", "export-clair-synoptique.png", "formats-test.json",
]
PICTURES_3D = ["demi-largeur-3d.png", "vue-3d-hauteurs.png", "vue-3d-explosee.png", "vue-3d.png",
               "vue-3d-couvercles.png"]


def expected_checks():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "checks.txt")
    with open(path, encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f if line.strip() and not line.startswith("#")]


def main():
    program, folder = sys.argv[1], sys.argv[2]
    run = subprocess.run([program, "--selftest", folder], capture_output=True, timeout=1200)
    out = run.stdout.decode("utf-8")
    err = run.stderr.decode("utf-8", "replace")
    problems = []
    if run.returncode != 0:
        problems.append(f"exit status {run.returncode}")
    expect_3d = os.environ.get("ZR_EXPECT_3D")
    said = err.split("\n")
    if said and said[-1] == "":
        said.pop()
    not_made = {}
    for line in said:
        name = next((p for p in PICTURES_3D if line.startswith(f"Image « {p} » non faite : ")), None)
        if name is None or expect_3d == "1" or name in not_made:
            problems.append(f"said on standard error: {line!r}")
        else:
            not_made[name] = line
    if expect_3d == "0":
        wanted_said = [f"Image « {p} » non faite : pas de contexte OpenGL." for p in PICTURES_3D]
        if said != wanted_said:
            problems.append("standard error does not name each 3D picture as made without OpenGL:\n" + err)
    lines = out.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if not lines:
        problems.append("no line printed")
    for line in lines:
        if not (line.startswith("ok  ") or line.startswith("KO  ")):
            problems.append(f"not a verdict line: {line!r}")
        elif line.startswith("KO  "):
            problems.append(line)
    printed = [line[4:] for line in lines if line.startswith("ok  ") or line.startswith("KO  ")]
    wanted = expected_checks()
    if printed != wanted:
        diff = difflib.unified_diff(wanted, printed, "expected checks", "printed checks", lineterm="", n=1)
        problems.append(f"the checks printed ({len(printed)}) are not the expected ones ({len(wanted)}):\n"
                        + "\n".join(diff))
    expected = [p + ".png" for p in PICTURES] + SAMPLES + [p for p in PICTURES_3D if p not in not_made]
    for name in expected:
        path = os.path.join(folder, name)
        if not os.path.isfile(path) or os.path.getsize(path) == 0:
            problems.append(f"missing or empty: {name}")
    for name in not_made:
        if os.path.exists(os.path.join(folder, name)):
            problems.append(f"named as not made, yet on the disk: {name}")
    ok = sum(1 for line in lines if line.startswith("ok  "))
    if problems:
        print("\n".join(problems))
        return 1
    print(f"self-test: {ok} checks ok, {len(expected)} pictures and samples present")
    return 0


if __name__ == "__main__":
    sys.exit(main())
