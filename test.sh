#!/usr/bin/env bash
# Installs what is missing, builds Pellora with its tests and runs every test on the offscreen platform, the
# server tests against a throwaway PostgreSQL cluster that lives only as long as this script.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-test -j "$(nproc)"

server=$(mktemp -d /tmp/pellora-pg.XXXXXX)
# The cluster is stopped from wherever the script ends, and however it ends.
cluster="$PWD/tools/pgtestcluster.sh"
trap '"$cluster" stop "$server"' EXIT
"$cluster" start "$server"
export PELLORA_TEST_SERVER="host=$server port=5432 user=postgres"

cd build-test
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"
