#!/usr/bin/env bash
# Start-up of the Windows configurator under Wine on a private Xvfb display, paired against a
# bare Qt Widgets window of the main window's size (../shared/bench/baseline-qt) built with the
# same Qt for Windows. Each pair starts both in alternating order; the time runs from the start
# of the process until xdotool sees its visible window. Prints the medians and the median of the
# per-pair ratios. Needs the build of scripts/run-windows-tests.sh (build-windows/).
# Usage: scripts/bench-startup-windows.sh [PAIRS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
pairs=${1:-15}
build="$root/build-windows"
baseline="$root/../shared/bench/baseline-qt"
program="$build/bin/vellicor.exe"
[ -f "$program" ] || { echo "bench-startup-windows: build $program first" >&2; exit 1; }
command -v xdotool >/dev/null || { echo "bench-startup-windows: needs xdotool" >&2; exit 1; }
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
qt_prefix=$("$root/scripts/build-windows-qt.sh" | tail -n 1)

work=$(mktemp -d)
xvfb=
trap 'kill $xvfb 2>/dev/null || true; "$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
cmake -S "$baseline" -B "$work/baseline" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/MinGW-w64.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DVELLICOR_WINDOWS_PREFIX="$qt_prefix" -DQT_HOST_PATH=/usr \
      -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" >/dev/null
cmake --build "$work/baseline" >/dev/null
mkdir "$work/app"
cp "$program" "$work/app/"
cp -r "$build/bin/LANGUAGE" "$work/app/"

export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")"
"$wine" wineboot --init >/dev/null 2>&1 || true # the server stays up between the runs

one() { # one FOLDER PROGRAM TITLE_REGEX -> microseconds to the visible window
  local t0 t1 pid
  t0=$(date +%s%N)
  (cd "$1" && exec "$wine" "$2") >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 4000); do
    xdotool search --onlyvisible --name "$3" >/dev/null 2>&1 && break
  done
  t1=$(date +%s%N)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  for _ in $(seq 1 200); do # the next run starts without this run's window
    xdotool search --onlyvisible --name "$3" >/dev/null 2>&1 || break
    sleep 0.05
  done
  echo $(((t1 - t0) / 1000))
}
app_title='^Tessaro - Configurator'
bare_title='^Baseline'
one "$work/app" vellicor.exe "$app_title" >/dev/null # warm-up: workspace made, files cached
one "$work/baseline" baseline.exe "$bare_title" >/dev/null
rows=()
for i in $(seq 1 "$pairs"); do
  if [ $((i % 2)) -eq 0 ]; then
    a=$(one "$work/app" vellicor.exe "$app_title"); b=$(one "$work/baseline" baseline.exe "$bare_title")
  else
    b=$(one "$work/baseline" baseline.exe "$bare_title"); a=$(one "$work/app" vellicor.exe "$app_title")
  fi
  rows+=("$a $b")
done
printf '%s\n' "${rows[@]}" | python3 -c '
import sys, statistics as st
r = [list(map(int, l.split())) for l in sys.stdin if l.strip()]
ta, tb = zip(*r)
tr = [a / b for a, b in zip(ta, tb)]
print(f"start to visible window under Wine: configurator {st.median(ta)/1000:.1f} ms, "
      f"bare Qt {st.median(tb)/1000:.1f} ms, ratio {st.median(tr):.2f} "
      f"(min {min(tr):.2f}, max {max(tr):.2f}, n={len(tr)})")
'
