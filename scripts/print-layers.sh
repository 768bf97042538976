#!/usr/bin/env bash
# Prints the project's own libraries and what each links, from CMake's
# dependency graph of build/ (or $PV6_BUILD_DIR): every arrow must point to a
# lower layer (data, link, widgets, engine, subsystems, app).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PV6_BUILD_DIR:-$root/build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cmake --graphviz="$out/pv6.dot" "$build" >/dev/null
python3 - "$out/pv6.dot" <<'PY'
import re, sys
from collections import defaultdict
text = open(sys.argv[1]).read()
names = dict(re.findall(r'"(node\d+)" \[ label = "([^"]+)"', text))
order = ["pv6", "pv6app", "pv6present", "pv6reports", "pv6service", "pv6remote", "pv6runs", "pv6settings", "pv6programs", "pv6engine", "pv6widgets",
         "pv6link", "pv6data"]
links = defaultdict(set)
for a, b in re.findall(r'"(node\d+)" -> "(node\d+)"', text):
    if names[a] in order and names[b] in order:
        links[names[a]].add(names[b])
upward = [(a, b) for a in order for b in links[a] if order.index(b) <= order.index(a)]
for target in order:
    print(f"{target:12} -> {', '.join(sorted(links[target], key=order.index)) or '(nothing of ours)'}")
if upward:
    print("links pointing up:", upward)
    sys.exit(1)
PY

# What the link graph cannot see: the includes. link/ and data/ include no
# Qt; engine/, link/ and data/ include no form; a subsystem includes the
# forms of its own folder and of widgets/ only (the shell, app/, any).
python3 - "$root" <<'PY'
import os, re, sys
root = sys.argv[1]
folders = ["app", "reports", "service", "remote", "runs", "settings", "programs", "engine", "widgets", "link", "data"]
form_base = re.compile(r'class\s+\w+\s*(final\s*)?:\s*public\s+(QDialog|QMainWindow|QWidget|QFrame)\b')
include = re.compile(r'#include\s+[<"]([^>"]+)[>"]')
forms = {}
for folder in folders:
    for name in os.listdir(os.path.join(root, folder)):
        if name.endswith(".h") and form_base.search(open(os.path.join(root, folder, name), encoding="utf-8").read()):
            forms[name] = folder
faults = []
for folder in folders:
    for name in sorted(os.listdir(os.path.join(root, folder))):
        if not name.endswith((".h", ".cpp")):
            continue
        for included in include.findall(open(os.path.join(root, folder, name), encoding="utf-8").read()):
            where = f"{folder}/{name} includes {included}"
            if folder in ("link", "data") and re.match(r'Q[A-Za-z]', included):
                faults.append(where + " (Qt below the engine)")
            owner = forms.get(included)
            if owner is None or folder == "app" or owner == folder:
                continue
            if folder in ("engine", "link", "data") or owner != "widgets":
                faults.append(where + f" (a form of {owner}/)")
print(f"includes: {len(forms)} forms; " + ("every include points the right way" if not faults else "wrong-way includes:"))
for f in faults:
    print("  " + f)
sys.exit(1 if faults else 0)
PY

# What the engine and the command layer say: the engine tells facts, never
# a widget of the window by its name; the command layer has no words for
# the operator and no boxes (the engine words its outcomes).
python3 - "$root" <<'PY'
import os, re, sys
root = sys.argv[1]
def sources(folder):
    for name in sorted(os.listdir(os.path.join(root, folder))):
        if name.endswith((".h", ".cpp")):
            yield f"{folder}/{name}", open(os.path.join(root, folder, name), encoding="utf-8").read()
widget = set()
patterns = [r'setObjectName\("(\w+)"\)', r'AddCommand\(\w+,\s*"(\w+)"', r'AddButton\(\w+,\s*"(\w+)"',
            r'NewField\(\w+,\s*"(\w+)"', r'(?:topMenu|subMenu)\([^;]*?"(\w+)"\)']
for folder in ("app", "widgets"):
    for _, text in sources(folder):
        for p in patterns:
            widget |= set(re.findall(p, text))
faults = []
literal = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
for path, text in sources("engine"):
    # Texts in quotes are the operator's words ("Costo/Kg"); a record's field
    # of the same name as a widget (lot.TotC) is data.
    text = literal.sub(lambda m: '"' + " " * len(m.group(1)) + '"', text)
    for n in sorted(widget):
        for m in re.finditer(r'(?<![.>])\b' + re.escape(n) + r'\b', text):
            faults.append(f"{path}:{text[:m.start()].count(chr(10)) + 1}: widget {n}")
italian = re.compile(r'[àèéìòù]|\b(non|porta|comando|centralina|aperta|persa|errore|velocità)\b', re.I)
for path, text in sources("link"):
    for number, line in enumerate(text.split("\n"), 1):
        code = line.split("//")[0]
        for lit in literal.findall(code):
            if italian.search(lit):
                faults.append(f"{path}:{number}: words for the operator {lit!r}")
        if re.search(r'\b\w*Dialogs\b', code):
            faults.append(f"{path}:{number}: a dialogs object")
print(f"words: {len(widget)} widget names kept out of engine/; " +
      ("no widget name in engine/, no operator's words or boxes in link/" if not faults else "faults:"))
for f in faults:
    print("  " + f)
sys.exit(1 if faults else 0)
PY

# Where the data files are: scripts/check-data-files.sh.
bash "$root/scripts/check-data-files.sh"
