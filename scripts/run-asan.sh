#!/usr/bin/env bash
# Builds every test with AddressSanitizer (and LeakSanitizer) and
# UndefinedBehaviorSanitizer into build-asan/ (or $PV6_ASAN_DIR) and runs
# them. A report that names our code fails its test: UBSan stops at the
# first finding, ASan at any. Only findings wholly inside the system's and
# Qt's libraries, which are not built with the sanitizers, are suppressed,
# each with its reason below. Extra arguments go to ctest (e.g. -R Lot).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PV6_ASAN_DIR:-$root/build-asan}
"$root/scripts/install-deps.sh"
mkdir -p "$build"

lsan="$build/lsan.supp"
cat > "$lsan" <<'SUPP'
# Kept for the whole process by the libraries themselves and never given
# back: fontconfig's configuration and font cache, the caches of the X and
# GL client libraries and of GLib's type system, which Qt's platform
# plugins load once. Nothing of ours is in these allocations' ownership.
leak:libfontconfig.so
leak:libglib-2.0.so
leak:libgobject-2.0.so
leak:libdbus-1.so
leak:libX11.so
leak:libxcb.so
leak:libEGL
leak:libGLX
leak:libGL.so
# QScroller keeps the scroller and gesture state it makes for a viewport
# (the help window's lists scroll by finger) in a registry of its own, and
# deletes them later, once the viewport is gone: a test program ends before
# that deferred deletion runs.
leak:QScroller::grabGesture
SUPP
ubsan="$build/ubsan.supp"
cat > "$ubsan" <<'SUPP'
# (none: every finding fails the run)
SUPP
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$lsan:print_suppressions=0"
export UBSAN_OPTIONS="suppressions=$ubsan:print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen

flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
generator=()
if [[ ! -f "$build/CMakeCache.txt" ]] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DPV6_TEST_TIMEOUT=900 >/dev/null
# The tests are listed while they are built (they run then): the options
# above hold for that too.
cmake --build "$build" -j"$(nproc)" --target pv6_tested
cd "$build"
ctest --output-on-failure --no-tests=error -j"$(nproc)" --timeout 900 "$@"
