#!/usr/bin/env bash
# Cross-compiles every toolkit-free folder of the core, vellicor-cli.exe and their tests for
# 64-bit Windows with mingw-w64 and runs the tests under Wine, with the ESI schema checks on the
# files the Windows build wrote and vellicor-cli.exe on the golden configurations. pugixml and
# expat have no mingw-w64 package: they are built from the unmodified upstream sources in
# ../shared/third_party/ (static, with their own CMake files), GoogleTest from Debian's sources.
# The configurator and its Qt tests too, with a Qt for Windows built once per machine from
# Debian's source (scripts/build-windows-qt.sh); they run on a private Xvfb display.
# Installs the Debian packages it needs when any is missing. Non-interactive: its own Wine
# prefix inside the build folder, no Wine messages.
# With --pictures, it also renders every window as the Windows build draws it into docs/windows/.
set -euo pipefail
pictures=false
[ "${1:-}" = --pictures ] && pictures=true
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-windows"
jobs=$(nproc) # the Linux stages are done when this runs
toolchain="$root/cmake/MinGW-w64.cmake"

third_party="$root/../shared/third_party"
for source in pugixml-1.13 expat-2.5.0; do
  if [ ! -f "$third_party/$source/CMakeLists.txt" ]; then
    echo "run-windows-tests: $third_party/$source is missing: the Windows build needs the" \
         "upstream sources of pugixml 1.13 and expat 2.5.0 there (see its README.md)" >&2
    exit 1
  fi
done

packages=(g++-mingw-w64-x86-64 wine64 googletest cmake make libxml2-utils xvfb xauth
          qt6-base-dev-tools dpkg-dev xz-utils ninja-build)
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

# pugixml and expat for the target, installed into a prefix of the build folder.
prefix="$build/third_party"
build_third_party() { # source folder, build folder name, CMake options...
  local source=$1 name=$2
  shift 2
  cmake -S "$source" -B "$build/third_party_build/$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >/dev/null
  cmake --build "$build/third_party_build/$name" -j "$jobs" >/dev/null
  cmake --install "$build/third_party_build/$name" >/dev/null
}
build_third_party "$third_party/pugixml-1.13" pugixml -DBUILD_SHARED_LIBS=OFF \
                  -DPUGIXML_BUILD_TESTS=OFF
build_third_party "$third_party/expat-2.5.0" expat -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TESTS=OFF \
                  -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_DOCS=OFF \
                  -DEXPAT_BUILD_PKGCONFIG=OFF

export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer dialogs
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot --init >/dev/null 2>&1 || true
fi

# Qt for the configurator: built on the first run, then taken from the cache.
qt_prefix=$("$root/scripts/build-windows-qt.sh" "$jobs" | tail -n 1)
qt_options=(-DQT_HOST_PATH=/usr
            -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake")

# A build folder configured with another Qt (built with other options or another toolchain)
# is configured anew, so that no cached setting of the old one remains.
if [ -f "$build/CMakeCache.txt" ] && ! grep -qF "Qt6_DIR:PATH=$qt_prefix/" "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi

# The Linux build's vellicor-cli, when there is one, to compare the update scripts with.
host_cli="$root/build/bin/vellicor-cli"
[ -x "$host_cli" ] || host_cli=
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DVELLICOR_WINDOWS_PREFIX="$prefix;$qt_prefix" \
      -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" -DVELLICOR_GTEST_SOURCE_DIR=/usr/src/googletest \
      -DVELLICOR_BUILD_UI=ON "${qt_options[@]}" -DVELLICOR_BUILD_BENCHMARKS=OFF \
      -DVELLICOR_HOST_CLI="$host_cli" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLICOR_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build" -j "$jobs"

# Every GoogleTest program runs, but these tests, which need what only POSIX systems have.
# (Built for POSIX only, and so not listed: the crash-safety test, which kills a loop of saves
# with signals; the POSIX halves of the files layer's tests (FIFOs, device nodes, links, file
# sizes limited by rlimit, another user, permission bits) and of the program launch's (a signal,
# a shell script, the standard streams); the ill-formed bytes of a POSIX name.)
posix_only=(
  # FIFOs and /dev/zero as a configuration's files and as output files
  Cli.SpecialFilesAsSettings_AreRefusedWithoutWaiting
  Cli.UnwritableOutFile_IsBadInputAndLeavesNoFile
  # names that differ in letter case only: one file on Windows
  LanguageFolder.LoadLanguageMatchesFileNamesExactly
  # folders hidden by a leading "." and a name with a line break, which Windows refuses
  Configurations.Listing_SkipsHiddenFoldersAndFilesSortsFolded
)
export GTEST_FILTER="-$(IFS=:; echo "${posix_only[*]}")"

# The windows' Qt tests not run under Wine (cmake/RunEmulatedQtTest.cmake).
qt_not_under_wine=(
  # The one-at-a-time silent test server never takes the second query: under Wine the first
  # query's connection stays open after its deadline.
  Main_Window_Test::Options_CancelledCheckLeavesTheButtonToTheNextOpening
  # The map opened from the main window overlaps it under Wine (map frame 105,643 1175x381,
  # the main window's 294,259 692x505 on 1280x1024), though it does not offscreen; beside an
  # editor it is placed right. Not yet understood.
  Data_Array_Map_Test::Placement_BesideItsOwnerWithinTheScreen
)
export VELLICOR_QT_TEST_SKIP="${qt_not_under_wine[*]}"
start_display() { # a private X display for the windows, as DISPLAY
  local fd_file="$build/xvfb.display"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$fd_file" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 1 100); do
    [ -s "$fd_file" ] && break
    sleep 0.1
  done
  export DISPLAY=":$(head -n 1 "$fd_file")"
}
start_display
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
trap '"$wineserver" -k 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true' EXIT
# The server and Wine's own programs (its desktop on the display) start here, not under a test:
# CTest would wait for them, as they keep the test's output open.
"$wineserver" -p
"$wine" wineboot >/dev/null 2>&1 || true

(cd "$build" && ctest --output-on-failure -j "$jobs")

# Language files without a byte-order mark on a Polish system: read in its ANSI code page,
# Windows-1250. Wine takes the code page from the locale, made here from glibc's sources.
if [ ! -f /usr/share/i18n/locales/pl_PL ]; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends locales
fi
locales="$build/locales"
[ -d "$locales/pl_PL.UTF-8" ] || { mkdir -p "$locales" && localedef -i pl_PL -f UTF-8 "$locales/pl_PL.UTF-8"; }
code_page_test=LanguageFolder.WithoutByteOrderMarkReadInTheAnsiCodePageOnWindows
polish=$(LOCPATH="$locales" LANG=pl_PL.UTF-8 LC_ALL=pl_PL.UTF-8 \
         "$wine" "$build/bin/vellicor_lang_tests.exe" --gtest_filter="$code_page_test" 2>&1) || true
if ! grep -q "^\[       OK \] $code_page_test" <<<"$polish"; then
  echo "$polish" >&2
  echo "run-windows-tests: $code_page_test did not pass under the Polish code page" >&2
  exit 1
fi
# Text on the Windows console: a terminal, which Wine's console writes to, shows the characters,
# whatever the console's code page; a pipe gets the UTF-8 bytes.
folder_name="Zählerstand-日本"
cli_exe="$build/bin/vellicor-cli.exe"
on_console=$(LANG=C.UTF-8 script -qec "'$wine' '$cli_exe' check '$folder_name'" /dev/null \
             </dev/null | sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g') || true
through_pipe=$("$wine" "$cli_exe" check "$folder_name" 2>&1 </dev/null | cat) || true
for shown in "$on_console" "$through_pipe"; do
  if [[ "$shown" != *"$folder_name"* ]]; then
    echo "run-windows-tests: vellicor-cli.exe showed \"$shown\", not the folder $folder_name" >&2
    exit 1
  fi
done

if $pictures; then
  mkdir -p "$root/docs/windows"
  (cd "$build/bin" && "$wine" vellicor-window-pictures.exe "Z:$root/docs/windows")
fi
