#!/usr/bin/env bash
# Builds and starts the program. Without a display it runs under Qt's offscreen platform.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build" -DVQ_BUILD_TESTS=OFF
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: running under Qt's offscreen platform (nothing is shown)."
  export QT_QPA_PLATFORM=offscreen
fi
exec "$root/build/bin/vq" "$@"
