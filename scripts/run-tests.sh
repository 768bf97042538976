#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test through ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PV6_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
# The programs the tests run, not the benchmarks.
"$root/scripts/build.sh" --target pv6_tested
# Layers and includes point one way only; a wrong-way link or include fails the run.
PV6_BUILD_DIR="$build" bash "$root/scripts/print-layers.sh"
# The Debian package from the programs just built, and its checks.
PV6_BUILD_DIR="$build" bash "$root/scripts/check-package.sh"
cd "$build"
# A run that finds no test is a failure, not a pass. Most tests wait on the
# simulated unit's time, not the processor: four at a time per core.
ctest --output-on-failure --no-tests=error -j"$(($(nproc) * 4))" --timeout 600
