#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer and
# runs each for SECONDS (default 30) from its committed seed corpus. Usage:
#   scripts/run-fuzz.sh [SECONDS] [TARGET...]      (targets: settings pargen nmea ethercat
#                                                   language text_rules version_reply dump;
#                                                   default all)
# New inputs gather in build-fuzz/corpus/<target>; a finding is saved as
# build-fuzz/findings/<target>/crash-* (or leak-*, timeout-*) and fails the script.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(settings pargen nmea ethercat language text_rules version_reply dump)

packages=(clang-14 libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
"$root/scripts/install-deps.sh"
if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build="$root/build-fuzz"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELLICOR_FUZZ=ON -DVELLICOR_BUILD_UI=OFF -DVELLICOR_BUILD_BENCHMARKS=OFF \
  -DVELLICOR_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build" -j "$(( $(nproc) < 6 ? $(nproc) : 6 ))" --target fuzzers

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  dictionary=()
  case "$target" in language | text_rules | version_reply | dump) ;; *) dictionary=(-dict="$root/fuzz/xml.dict") ;; esac
  echo "== fuzz_$target for ${seconds}s"
  # A run is limited in time, in memory (the readers' own 64 MiB cap plus room) and per input.
  if ! "$build/fuzz/fuzz_$target" "$corpus" "$root/fuzz/corpus/$target" \
       -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=1048576 \
       -artifact_prefix="$findings/" -print_final_stats=1 "${dictionary[@]}" 2>"$build/fuzz_$target.log"; then
    echo "fuzz_$target found a fault:"; tail -40 "$build/fuzz_$target.log"; status=1
  fi
  grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb)|cov: .*ft:" "$build/fuzz_$target.log" \
    | tail -3
done
exit $status
