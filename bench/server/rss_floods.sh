#!/usr/bin/env bash
# Resident memory of the real program across repeated wrk floods of /vq.jpg: what the first flood
# takes (threads, caches) must not keep growing with the floods after it.
# Usage: bench/server/rss_floods.sh BUILD_DIR [FLOODS] [SECONDS] [CONNECTIONS]
# Loopback only; the program runs from a copy in a temporary folder with its own vq.ini, under
# Qt's offscreen platform with the synthetic camera. Exit status 1 when the last flood leaves
# more than VQ_BENCH_RSS_SLACK_KB (default 8192) above the first.
set -euo pipefail
build=${1:?build folder}
floods=${2:-3}
seconds=${3:-20}
connections=${4:-64}
slack=${VQ_BENCH_RSS_SLACK_KB:-8192}
for tool in wrk curl; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup.sh installs it)"; exit 1; }
done
[ -x "$build/bin/vq" ] || { echo "missing $build/bin/vq"; exit 1; }

work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cp "$build/bin/vq" "$work/vq"
printf '[Options]\r\nEnable HTTP Server=True\r\nHTTP Server Port=%s\r\nHTTP Temp Address=http://127.0.0.1:%s/\r\n' \
  "$port" "$port" >"$work/vq.ini"
QT_QPA_PLATFORM=offscreen VQ_SYNTHETIC_CAMERA=1 "$work/vq" >"$work/out.txt" 2>&1 &
pid=$!
for _ in $(seq 200); do
  curl -s -o /dev/null "http://127.0.0.1:$port/vq.jpg" && break
  sleep 0.05
done
rss() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status"; }
echo "port $port, start RSS $(rss) kB"
first=
for n in $(seq "$floods"); do
  rate=$(wrk -t4 -c"$connections" -d"${seconds}s" "http://127.0.0.1:$port/vq.jpg" | awk '/Requests\/sec/ {print $2}')
  sleep 1
  now=$(rss)
  [ -z "$first" ] && first=$now
  echo "flood $n: $rate requests/s, RSS $now kB ($((now - first)) kB over the first flood)"
done
if [ $((now - first)) -gt "$slack" ]; then
  echo "RSS grew by $((now - first)) kB after the first flood (allowed $slack kB)"
  exit 1
fi
