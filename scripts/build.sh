#!/usr/bin/env bash
# Configures and builds everything into build/ (or $PV6_BUILD_DIR).
# ccache, when installed, keeps compiled objects between builds and between
# work trees of the same sources.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PV6_BUILD_DIR:-$root/build}
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")}
  export CCACHE_NOHASHDIR=1
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=${PV6_BUILD_TYPE:-RelWithDebInfo} "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)"
