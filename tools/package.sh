#!/usr/bin/env bash
# Makes Pellora's two packages from a Release build in build-package/, into dist/ (or the folder given):
#   pellora_<version>_amd64.deb          the Debian package: sudo apt install ./pellora_<version>_amd64.deb
#   pellora-<version>-portable.tar.gz    the program folder, for a machine with Qt 6 installed
# and checks the Debian package with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
out=$(realpath -m "${1:-dist}")
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-package --target pellora pellora-copytoserver delivered_db packaging_files
mkdir -p "$out"
(cd build-package && cpack -G "DEB;TGZ" -B "$out")
rm -rf "$out/_CPack_Packages"
lintian --fail-on error "$out"/pellora_*_amd64.deb
ls -l "$out"
