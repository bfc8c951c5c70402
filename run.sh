#!/usr/bin/env bash
# Installs what is missing, builds Pellora and starts it from its program folder build/app/.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target pellora delivered_db
# The delivered database and the templates are copied only when absent: a user's data and edited templates stay.
[ -e build/app/vrnDemo.mdb ] || cp build/delivered/vrnDemo.mdb build/app/vrnDemo.mdb
mkdir -p build/app/report
cp -n report/*.rmf build/app/report/ 2>/dev/null || true
# The sample sheets for the spreadsheet import stand beside the program.
cp -n samples/*.xls build/app/ 2>/dev/null || true
exec build/app/pellora "$@"
