#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer and runs the threaded units: picture server, capture streaming,
# FTP worker, option readers, error log, recorder, the effects' thread pool. The widget suites stay out
# (the forms binary, the option view, the imager widget, the album list and tree): Qt's own worker
# threads are not instrumented, so the tool cannot see how they synchronise. Each test runs in a
# process of its own, as under ctest: a child process started through Qt (clone in uninstrumented
# code) leaves the tool's view of the parent's threads unreliable for the tests after it.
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
export logs

# Widgets, and events posted across Qt's own threads (its locks are futexes the tool does not see).
excluded() {
  case $1 in
    vq_shell_tests) echo 'OptionView.*:GuardFixture.*' ;;
    vq_imaging_tests) echo 'ImagerWidgetGrab.*:ImagerPaint.*' ;;
    vq_album_tests) echo 'AlbumList.*' ;;  # the folder tree and list views (Qt's file-info threads)
  esac
}
# One line per test: the binary and the test's full name.
list=$logs/tests
: >"$list"
for bin in $(find "$dir/bin" -maxdepth 1 -name 'vq_*_tests' ! -name vq_forms_tests | sort); do
  "$bin" --gtest_list_tests --gtest_filter="-$(excluded "$(basename "$bin")")" 2>/dev/null |
    awk -v bin="$bin" '/^[^ ]/ { suite = $1 } /^  / { print bin, suite $1 }' >>"$list"
done

run() {
  local bin=$1 test=$2 log
  log=$logs/$(basename "$bin")-$(echo "$test" | tr '/' '_').log
  if (cd "$(dirname "$bin")" && timeout 600 "$bin" --gtest_filter="$test" >"$log" 2>&1); then
    echo pass
  else
    echo "tsan: $test ($(basename "$bin")) FAILED" >&2
    tail -n 60 "$log" >&2
    echo fail
  fi
}
export -f run
results=$(xargs -P "$(nproc)" -L 1 bash -c 'run "$0" "$1"' <"$list")
passed=$(grep -c '^pass$' <<<"$results" || true)
failed=$(grep -c '^fail$' <<<"$results" || true)
echo "tsan: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
