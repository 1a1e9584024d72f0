#!/usr/bin/env bash
# Builds everything with warnings as errors and runs the whole suite, then builds the core
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer and runs them, runs each fuzz
# target briefly, and last the Windows cross-build of the files layer under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/install-deps.sh"

export QT_QPA_PLATFORM=offscreen

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLICOR_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$root/build" -j "$jobs"
(cd "$root/build" && ctest --output-on-failure -j "$jobs")

cmake -S "$root" -B "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DVELLICOR_SANITIZE=ON \
      -DVELLICOR_BUILD_UI=OFF -DVELLICOR_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$root/build-sanitize" -j "$jobs"
(cd "$root/build-sanitize" && ctest --output-on-failure -j "$jobs")

# Every reader of outside input under libFuzzer for a short while (a longer run before a
# release: scripts/run-fuzz.sh 600).
"$root/scripts/run-fuzz.sh" 30

# The files layer and the text rules, cross-built for Windows and run under Wine.
"$root/scripts/run-windows-tests.sh"
