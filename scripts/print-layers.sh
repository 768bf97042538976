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
order = ["pv6", "pv6app", "pv6reports", "pv6runs", "pv6settings", "pv6programs", "pv6engine", "pv6widgets",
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
