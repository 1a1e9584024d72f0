#!/usr/bin/env bash
# Builds the Qt 6 the configurator needs for 64-bit Windows (qtbase: Core, Gui, Widgets, Test and
# the platform plugins) from Debian's qt6-base source, with mingw-w64, static, and prints the
# install prefix as its last line. Debian has no Qt for mingw-w64; the host's moc, rcc and uic
# (qt6-base-dev-tools) do the code generation, so the source is the same Debian version as they.
# The result is cached outside the checkout, keyed by that version, the options and the
# compiler, so that only the first run on a machine builds it. The Windows stage installs what it
# needs (scripts/run-windows-tests.sh).
# Usage: scripts/build-windows-qt.sh JOBS
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${1:-$(nproc)}

version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools 2>/dev/null || true)
if [ -z "$version" ]; then
  echo "build-windows-qt: qt6-base-dev-tools is not installed (scripts/install-deps.sh)" >&2
  exit 1
fi

# What Widgets needs and nothing more. OpenGL stays on: the Windows platform plugin of 6.4 does
# not compile without it. Debian's source lacks the tablet header, so tablet events are off.
# The image and font libraries are Qt's bundled ones: mingw-w64 has none of them.
options=(
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_tabletevent=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF
)
compiler=x86_64-w64-mingw32-g++-posix
toolchain="$root/cmake/MinGW-w64.cmake"
key=$(printf '%s\n' "$version" "${options[@]}" "$("$compiler" --version | head -n 1)" \
             "$(cat "$toolchain")" | sha256sum | cut -c 1-12)
cache="${XDG_CACHE_HOME:-$HOME/.cache}/vellicor"
prefix="$cache/qt-${version%%+*}-mingw-w64-$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work="$prefix.work"
rm -rf "$prefix" "$work"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/sources" \
         "$work/source"
log="$work/build.log"
trap 'echo "build-windows-qt: failed; the last lines of $log:" >&2; tail -n 40 "$log" >&2' ERR

# The source through a private apt configuration: the suites of the system's own deb entries as
# deb-src entries, its own lists and cache, the system's apt lists left as they are.
for list in /etc/apt/sources.list.d/*.sources; do
  [ -f "$list" ] && sed 's/^Types:.*/Types: deb-src/' "$list" > "$work/apt/sources/${list##*/}"
done
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list > "$work/apt/sources.list"
else
  : > "$work/apt/sources.list"
fi
apt_options=(-o "Dir::Etc::SourceList=$work/apt/sources.list"
             -o "Dir::Etc::SourceParts=$work/apt/sources"
             -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache"
             -o APT::Sandbox::User=root)
echo "build-windows-qt: fetching the source of qt6-base $version" >&2
apt-get "${apt_options[@]}" update >> "$log" 2>&1
(cd "$work/source" && apt-get "${apt_options[@]}" source "qt6-base=$version") >> "$log" 2>&1
source_dir=$(find "$work/source" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)

echo "build-windows-qt: building Qt for Windows with $jobs jobs (once per machine)" >&2
start=$SECONDS
cmake -S "$source_dir" -B "$work/build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
      "${options[@]}" >> "$log" 2>&1
cmake --build "$work/build" -j "$jobs" >> "$log" 2>&1
cmake --install "$work/build" >> "$log" 2>&1
echo "build-windows-qt: Qt built in $((SECONDS - start)) s" >&2
trap - ERR
rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
