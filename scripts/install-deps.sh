#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
set -euo pipefail

# zlib1g-dev and chromium: the report's picture test. iproute2 and procps: the install test brings up a network namespace's loopback and applies
# the package's ICMP range there. locales: a test compiles a German locale for the machine output
# that never follows it.
packages=(g++ make cmake pkg-config qt6-base-dev libgl-dev libpugixml-dev libexpat1-dev
          libcurl4-openssl-dev libgtest-dev libgmock-dev libbenchmark-dev libxml2-utils
          fonts-dejavu-core clang-format dpkg-dev zlib1g-dev chromium iproute2 procps locales)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
