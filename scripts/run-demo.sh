#!/usr/bin/env bash
# Installs what is needed, builds, and starts the supervisor against the
# simulated control unit. Without a display the supervisor runs on Qt's VNC
# platform on localhost; the script says how to look at it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PV6_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

work=${PV6_DEMO_DIR:-$root/demo}
mkdir -p "$work"
link="$work/centralina"
control="$work/pv6sim.ctl"

"$build/sim/pv6sim" --link "$link" --control "$control" > "$work/pv6sim.out" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
for _ in $(seq 50); do [[ -e "$link" ]] && break; sleep 0.1; done
[[ -e "$link" ]] || { echo "run-demo: the simulator did not start (see $work/pv6sim.out)" >&2; exit 1; }
echo "Simulated control unit on $link (control channel $control)"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  port=${PV6_VNC_PORT:-5900}
  export QT_QPA_PLATFORM="vnc:addr=127.0.0.1:port=$port:size=1024x768"
  echo "No display: the supervisor is on VNC at 127.0.0.1:$port."
  echo "Look at it with a VNC viewer on this machine (e.g. 'vncviewer 127.0.0.1:$port'),"
  echo "or from elsewhere through an SSH tunnel: ssh -L $port:127.0.0.1:$port <this host>."
fi

"$build/app/pv6" --workdir "$work" --ini "$work/pv6.ini" --com "1=$link" "$@"
