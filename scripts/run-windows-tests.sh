#!/usr/bin/env bash
# Cross-compiles the ground's files layer (base/file_io with its Windows branch, the program's
# folder, the folder listing), the text rules and their tests for 64-bit Windows with mingw-w64,
# and runs the tests under Wine. Installs the Debian packages it needs when any is missing.
# Non-interactive: its own Wine prefix inside the build folder, no display, no Wine messages.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-windows"
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))

packages=(g++-mingw-w64-x86-64 wine64 googletest cmake make)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

wine=$(command -v wine64 || command -v wine || true)
if [ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ]; then
  wine=/usr/lib/wine/wine64
fi
if [ -z "$wine" ]; then
  echo "run-windows-tests: no wine64 found" >&2
  exit 1
fi

export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer dialogs
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$build"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot --init >/dev/null 2>&1 || true
fi

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/MinGW-w64.cmake" \
      -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" -DVELLICOR_PLATFORM_ONLY=ON \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLICOR_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build" -j "$jobs"
(cd "$build" && ctest --output-on-failure)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
"$wineserver" -k 2>/dev/null || true  # no server left running in the prefix
