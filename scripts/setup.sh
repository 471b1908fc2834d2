#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test the project.
set -euo pipefail

packages=(cmake ninja-build g++ clang libclang-rt-dev googletest libgtest-dev libgmock-dev
          libbenchmark-dev fonts-dejavu-core libcairo2-dev libfreetype-dev libpng-dev libx11-dev pkgconf
          xvfb xauth poppler-utils x11-utils imagemagick g++-mingw-w64-i686-win32
          g++-mingw-w64-x86-64-win32 weasyprint fonts-vlgothic
          libegl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Wine starts the Windows programs in the test command; its 32-bit half needs the i386
# architecture, and the wave viewer's OpenGL needs Mesa's 32-bit drivers beside it. Where
# they cannot be had, the test command says so and goes on.
wine_packages=(wine wine32:i386 wine64 libgl1:i386 libglx-mesa0:i386 libgl1-mesa-dri:i386)
wine_missing=()
for p in "${wine_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    wine_missing+=("$p")
  fi
done
if [ ${#wine_missing[@]} -gt 0 ]; then
  echo "Installing: ${wine_missing[*]}"
  if ! { $sudo dpkg --add-architecture i386 && $sudo apt-get update &&
         DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends \
           "${wine_missing[@]}"; }; then
    echo "Wine could not be installed: the Windows programs will not be started"
  fi
fi
