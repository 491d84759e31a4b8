#!/usr/bin/env bash
# Builds and runs every test. Usage: scripts/test.sh [build-dir] [extra cmake arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
dir=${1:-$root/build-tests}
shift || true
"$root/scripts/build.sh" "$dir" -DVQ_BUILD_TESTS=ON "$@"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 0700 "$XDG_RUNTIME_DIR"
cd "$dir"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
