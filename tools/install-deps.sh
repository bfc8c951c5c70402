#!/usr/bin/env bash
# Installs the Debian packages Pellora needs to build, run, test and package, when any is missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libpq-dev libgl-dev
  qt6-charts-dev libqt6opengl6-dev qt6-translations-l10n
  libsodium-dev libsqlite3-dev libfreexl-dev libminizip-dev
  fonts-arphic-uming fonts-dejavu-core
  postgresql-15 postgresql-client-15
  clang libclang-rt-14-dev
  poppler-utils xvfb xauth python3-openpyxl
  dpkg-dev file lintian desktop-file-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
