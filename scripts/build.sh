#!/usr/bin/env bash
# Configures and builds everything into build/ (or $PV6_BUILD_DIR); extra
# arguments go to the build (e.g. --target pv6_tested, what the tests need).
# ccache, when installed, keeps compiled objects between builds and between
# work trees of the same sources; it takes the precompiled headers too when
# told that their macros and time stamps may be trusted.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PV6_BUILD_DIR:-$root/build}
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")}
  export CCACHE_NOHASHDIR=1
  export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
fi
# Ninja for a new build folder: it compiles a program's sources while the
# libraries it links are still being built, where make waits for them. A
# folder made before keeps the generator it was made with.
generator=()
if [[ ! -f "$build/CMakeCache.txt" ]] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=${PV6_BUILD_TYPE:-RelWithDebInfo} "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" "$@"
