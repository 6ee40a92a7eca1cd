#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is missing.
set -euo pipefail
PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libqt6core6 libqt6network6 libqt6widgets6 libqt6printsupport6
  qt6-httpserver-dev qt6-websockets-dev
  libqt6sql6-sqlite qt6-charts-dev libqt6opengl6-dev
  qtkeychain-qt6-dev libsecret-1-0 gnome-keyring dbus dbus-x11
  libcanberra-dev
  libsodium-dev
  libgl-dev
  xvfb xauth
  at-spi2-core python3-pyatspi
  fonts-dejavu-core
  poppler-utils
  librsvg2-bin desktop-file-utils appstream dpkg-dev file
)
missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
