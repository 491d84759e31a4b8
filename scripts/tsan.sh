#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer and runs the threaded units: picture server, capture streaming,
# FTP worker, option readers, error log, recorder. The widget suites stay out (the forms binary, the
# option view, the imager widget): Qt's GUI worker threads are not instrumented, so the tool cannot see how they synchronise.
# Usage: scripts/tsan.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(realpath -m "${1:-$root/build-tsan}")
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$dir" -DVQ_BUILD_TESTS=ON -DVQ_SANITIZE=thread
export QT_QPA_PLATFORM=offscreen VQ_SOURCE_DIR=$root
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 0700 "$XDG_RUNTIME_DIR"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/tsan/suppressions.txt"
logs=$(mktemp -d)
run() {
  local bin=$1 name
  name=$(basename "$bin")
  local filter=()
  case $name in
    vq_shell_tests) filter=(--gtest_filter=-OptionView.*) ;;
    vq_imaging_tests) filter=(--gtest_filter=-ImagerWidgetGrab.*:ImagerPaint.*) ;;
  esac
  if (cd "$(dirname "$bin")" && timeout 900 "$bin" "${filter[@]}" >"$logs/$name.log" 2>&1); then
    echo "tsan: $name passed"
  else
    echo "tsan: $name FAILED"; tail -n 80 "$logs/$name.log"; return 1
  fi
}
export -f run; export logs
status=0
find "$dir/bin" -maxdepth 1 -name 'vq_*_tests' ! -name vq_forms_tests -print | sort |
  xargs -P "$(nproc)" -I{} bash -c 'run {}' || status=1
passed=$(cat "$logs"/*.log | sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' | paste -sd+ | bc)
failed=$(cat "$logs"/*.log | sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below:/\1/p' | paste -sd+ | bc)
echo "tsan: ${passed:-0} passed, ${failed:-0} failed"
exit $status
