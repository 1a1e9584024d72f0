#!/usr/bin/env bash
# Builds the configurator and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLICOR_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$root/build" --target vellicor -j "$(nproc)"
exec "$root/build/bin/vellicor"
