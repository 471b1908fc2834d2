#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test the project.
set -euo pipefail

packages=(cmake ninja-build g++ clang libclang-rt-dev googletest libgtest-dev libgmock-dev
          libbenchmark-dev fonts-dejavu-core libcairo2-dev libfreetype-dev libpng-dev libx11-dev pkgconf
          xvfb xauth poppler-utils weasyprint fonts-vlgothic)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
