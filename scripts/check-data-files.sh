#!/usr/bin/env bash
# Fails when a data file could land outside the station's folder (run by
# ctest and by print-layers.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# A station keeps every data file in its own absolute folder, so nothing
# changes the process's working directory, and no file is opened by a bare
# name or in "." (two stations in one process would share it). The names
# live in data/DataFiles.h (and the archive's in the lot archive, which
# joins it to its folder).
python3 - "$root" <<'PY'
import os, re, sys
root = sys.argv[1]
names = ["pv6.tmp", "pv6.fin", "bolle.dat", "pv6.log", "pv6.ini", "q52.cfg", "q52.cst", "pv6.az", "prgpes.dat",
         "prgusc.dat", "prgpes.chg", "reports", "cliente", "customer", "Customer"]
homes = {"data/DataFiles.h", "data/pv6arc_lot.cpp"}
production = ["app", "reports", "runs", "settings", "programs", "service", "remote", "engine", "widgets", "link",
              "data", "sim"]
everywhere = production + ["tests", "bench", "fuzz"]
literal = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
dot_folder = re.compile(r'(\(|=|\{|,)\s*"\."\s*(\)|\}|,|;)')
chdir = re.compile(r'\bchdir\s*\(')

def code_of(text):
    # The text without its comments; string literals stay.
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if c == '"' or c == "'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1]); i = j + 1
        elif text.startswith("//", i):
            while i < n and text[i] != "\n": i += 1
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2); j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j)); i = j
        else:
            out.append(c); i += 1
    return "".join(out)

faults = []
for folder in everywhere:
    base = os.path.join(root, folder)
    if not os.path.isdir(base):
        continue
    for dirpath, _, files in os.walk(base):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, root)
            lines = code_of(open(path, encoding="utf-8", errors="replace").read()).split("\n")
            for number, line in enumerate(lines, 1):
                where = f"{rel}:{number}"
                if chdir.search(line):
                    faults.append(where + ": chdir")
                if folder not in production or rel in homes:
                    continue
                if dot_folder.search(line):
                    faults.append(where + ': "." as a folder')
                for text in literal.findall(line):
                    if text in names:
                        faults.append(where + f': "{text}" opened by its bare name')
print("data files: " + ("every one in the station's folder" if not faults else "outside the station's folder:"))
for f in faults:
    print("  " + f)
sys.exit(1 if faults else 0)
PY
