#!/usr/bin/env bash
# Kill test: the real program is ended at many moments (SIGKILL while running, SIGTERM followed by a
# SIGKILL while it saves) and the settings file must always be whole: the old file or the new one,
# with every line the program does not know kept. Usage: kill_test.sh path/to/vq
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'kill -KILL "${pid:-0}" 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$program" "$work/vq"
export QT_QPA_PLATFORM=offscreen VQ_SYNTHETIC_CAMERA=1
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work/runtime}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 0700 "$XDG_RUNTIME_DIR"
printf '[Options]\r\nFTPServer=ftp.example.org\r\nForeign Key=kept\r\n[Foreign Section]\r\nA=1\r\n' >"$work/vq.ini"
original=$(cat "$work/vq.ini")

check() {
  local what=$1 file=$work/vq.ini
  [ -s "$file" ] || { echo "FAILED ($what): vq.ini is missing or empty"; exit 1; }
  grep -q '^Foreign Key=kept' "$file" && grep -q '^\[Foreign Section\]' "$file" && grep -q '^FTPServer=ftp.example.org' "$file" ||
    { echo "FAILED ($what): vq.ini lost lines"; cat -A "$file" | head -20; exit 1; }
  [ "$(tail -c 1 "$file" | od -An -c | tr -d ' ')" = '\n' ] || { echo "FAILED ($what): vq.ini is cut off"; exit 1; }
}

runs=0
# SIGKILL while running: nothing is written, the file stays byte for byte.
for delay in 0.05 0.3 1 2; do
  "$work/vq" >/dev/null 2>&1 & pid=$!
  sleep "$delay"; kill -KILL "$pid"; wait "$pid" 2>/dev/null || true
  [ "$(cat "$work/vq.ini")" = "$original" ] || { echo "FAILED: a killed run changed vq.ini"; exit 1; }
  runs=$((runs + 1))
done
# SIGTERM (the real end saves), then SIGKILL a moment later, somewhere inside the save or after it.
for delay in 0 0.001 0.003 0.01 0.02 0.05 0.1 0.2; do
  "$work/vq" >/dev/null 2>&1 & pid=$!
  sleep 1.5
  kill -TERM "$pid"; sleep "$delay"; kill -KILL "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true
  check "kill $delay s after SIGTERM"
  runs=$((runs + 1))
done
# A last clean end writes the file whole.
"$work/vq" >/dev/null 2>&1 & pid=$!
sleep 1.5; kill -TERM "$pid"
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { echo "FAILED: no end within 10 s of SIGTERM"; exit 1; }
check "clean end"
grep -q '^Video Window Size=' "$work/vq.ini" || { echo "FAILED: the clean end did not save the options"; exit 1; }
echo "$((runs + 1)) passed, 0 failed"
