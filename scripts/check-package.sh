#!/usr/bin/env bash
# Makes the Debian package from a build that holds pv6 and pv6sim, and
# checks it: the files it installs, that the programs it carries start
# (--help), that the launcher makes its data folder and hands it to pv6,
# that the unit file is valid (systemd-analyze verify, when systemd is
# installed) and that the desktop entry is (desktop-file-validate, when
# installed).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PV6_BUILD_DIR:-$root/build}
cd "$build"
rm -f pv6_*.deb
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log >&2; exit 1; }
deb=$(ls pv6_*.deb)
echo "package: $build/$deb"

fail() { echo "check-package: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/files"
prefix=$(sed -n 's|/bin/pv6$||p' "$work/files")
[[ -n "$prefix" ]] || fail "no pv6 in the package"
for f in bin/pv6 bin/pv6sim libexec/pv6/pv6-session lib/systemd/user/pv6.service \
         share/applications/pv6.desktop share/doc/pv6/README.md share/doc/pv6/aiuto/index.html; do
  grep -qx "$prefix/$f" "$work/files" || fail "$prefix/$f missing from $deb"
done
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "the package does not depend on Qt"

tree=$work/root
dpkg-deb -x "$deb" "$tree"
"$tree$prefix/bin/pv6" --help | grep -q -- '--workdir' || fail "pv6 --help"
"$tree$prefix/bin/pv6sim" --help >/dev/null || fail "pv6sim --help"

# The launcher, pointed at the unpacked pv6: it makes the data folder in the
# user's data folder and starts pv6 with it.
sed "s|\"$prefix/bin/pv6\"|\"$tree$prefix/bin/pv6\"|" "$tree$prefix/libexec/pv6/pv6-session" >"$work/session"
grep -q "$tree" "$work/session" || fail "the launcher does not start $prefix/bin/pv6"
HOME=$work/home XDG_DATA_HOME= sh "$work/session" --help >/dev/null || fail "the launcher"
[[ -d "$work/home/.local/share/pv6" ]] || fail "the launcher made no data folder"

unit=$tree$prefix/lib/systemd/user/pv6.service
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
[[ -x "$tree$exec_start" ]] || fail "the unit starts $exec_start, which the package does not hold"
grep -qx 'Restart=on-failure' "$unit" || fail "the unit is not restarted after a crash"
if command -v systemd-analyze >/dev/null; then
  # verify wants the command where the unit names it: the unpacked one.
  mkdir "$work/unit"
  sed "s|^ExecStart=|ExecStart=$tree|" "$unit" >"$work/unit/pv6.service"
  out=$(systemd-analyze verify "$work/unit/pv6.service" 2>&1) || fail "systemd-analyze verify: $out"
  [[ -z "$out" ]] || fail "systemd-analyze verify: $out"
  echo "unit: systemd-analyze verify passed"
else
  echo "unit: systemd-analyze not installed (package systemd), verify skipped"
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$tree$prefix/share/applications/pv6.desktop" || fail "desktop entry"
fi
echo "package checked: $(grep -c . "$work/files") entries"
