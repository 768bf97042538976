#!/usr/bin/env bash
# Builds every test with ThreadSanitizer into build-tsan/ (or $PV6_TSAN_DIR)
# and runs them. The Qt libraries of the distribution are not built with the
# sanitizer, so races reported inside them alone are suppressed; a report
# that names our code fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PV6_TSAN_DIR:-$root/build-tsan}
"$root/scripts/install-deps.sh"
generator=()
if [[ ! -f "$build/CMakeCache.txt" ]] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DPV6_TEST_TIMEOUT=900 >/dev/null
cmake --build "$build" -j"$(nproc)" --target pv6_tested
supp="$build/tsan.supp"
cat > "$supp" <<'SUPP'
# Qt allocates the functor of a queued call inside invokeMethod and hands it
# to the other thread through its own futex-locked queue, which the
# sanitizer cannot see: the functor's own memory looks raced. What the
# functors share beyond themselves is annotated in engine/HandOver.h.
race:invokeMethod<
race:QMetaObject12invokeMethod
# Races wholly inside the uninstrumented Qt and system libraries.
called_from_lib:libQt6Core.so.6
called_from_lib:libQt6Gui.so.6
called_from_lib:libQt6Widgets.so.6
called_from_lib:libglib-2.0.so.0
called_from_lib:libfontconfig.so.1
SUPP
export TSAN_OPTIONS="suppressions=$supp second_deadlock_stack=1 report_signal_unsafe=0"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --no-tests=error -j"$(nproc)" --timeout 900 "$@"
