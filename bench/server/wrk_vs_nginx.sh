#!/usr/bin/env bash
# wrk against the picture server's /vq.jpg and against nginx serving the same JPEG bytes, in one run.
# Usage: bench/server/wrk_vs_nginx.sh BUILD_DIR [WIDTH HEIGHT]
#   BUILD_DIR configured with -DVQ_BUILD_BENCH=ON and the target vq_server_bench_host built.
# Loopback only. Prints requests/s, p99 latency and the CPU time per request (user and system,
# of the program or of nginx's workers) of both and their ratio. Each row runs the two servers in
# turn VQ_BENCH_REPEATS times (default 3) and prints the medians; the ratio is the median of the
# per-turn ratios, so a load burst on the shared machine hits one turn only. CPU per request moves
# less with the load than requests/s.
set -euo pipefail
build=${1:?build folder}
width=${2:-640}
height=${3:-480}
host="$build/bin/vq_server_bench_host"
duration=${VQ_BENCH_SECONDS:-10}
repeats=${VQ_BENCH_REPEATS:-3}
nginx_workers=${VQ_BENCH_NGINX_WORKERS:-4}
# Cores for the server under test (ours and nginx alike) and for wrk, e.g. 10-13 and 2-5; empty: any.
server_cpus=${VQ_BENCH_SERVER_CPUS:-}
wrk_cpus=${VQ_BENCH_WRK_CPUS:-}
# Rows to run: any of frozen, close, live.
rows=${VQ_BENCH_ROWS:-frozen close live}
frozen_clients=${VQ_BENCH_FROZEN_CLIENTS:-1 64 256}
live_clients=${VQ_BENCH_LIVE_CLIENTS:-64 256}
for tool in wrk nginx curl; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup.sh installs it)"; exit 1; }
done
[ -x "$host" ] || { echo "missing $host"; exit 1; }
# Command prefixes that pin to those cores (taskset execs the command, so $! stays its pid).
pin_server=()
pin_wrk=()
if [ -n "$server_cpus" ]; then pin_server=(taskset -c "$server_cpus"); fi
if [ -n "$wrk_cpus" ]; then pin_wrk=(taskset -c "$wrk_cpus"); fi

work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
  exec 3>&- 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

free_port() {
  /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

wait_port() {
  for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$1/" && return 0
    sleep 0.05
  done
  echo "nothing listens on $1"; exit 1
}

# Starts the program's server; FPS 0 freezes the picture. Its stdin is a pipe we keep open.
start_host() {
  local port=$1 fps=$2
  rm -f "$work/ctl"
  mkfifo "$work/ctl"
  "${pin_server[@]}" "$host" "$port" "$width" "$height" "$fps" 600 <"$work/ctl" >"$work/host.out" 2>"$work/host.err" &
  host_pid=$!
  pids+=("$host_pid")
  exec 3>"$work/ctl"
  wait_port "$port"
}

stop_host() {
  exec 3>&-
  wait "$host_pid" 2>/dev/null || true
  composer=$(grep -o '[0-9.]*$' "$work/host.err" || true)
}

start_nginx() {
  local port=$1
  mkdir -p "$work/www" "$work/tmp" "$work/logs"
  chmod -R a+rX "$work/www"
  cat >"$work/nginx.conf" <<CONF
worker_processes $nginx_workers;
daemon off;
pid $work/nginx.pid;
error_log $work/logs/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/tmp/body;
  proxy_temp_path $work/tmp/proxy;
  fastcgi_temp_path $work/tmp/fastcgi;
  uwsgi_temp_path $work/tmp/uwsgi;
  scgi_temp_path $work/tmp/scgi;
  keepalive_requests 100000000;
  keepalive_timeout 60;
  sendfile on;
  types { image/jpeg jpg; }
  server { listen 127.0.0.1:$port; root $work/www; }
}
CONF
  "${pin_server[@]}" nginx -p "$work" -c "$work/nginx.conf" -e "$work/logs/error.log" 3>&- &
  nginx_pid=$!
  pids+=("$nginx_pid")
  wait_port "$port"
}

# CPU clock ticks (user + system) used so far by the given processes.
cpu_ticks() {
  local total=0 p f
  for p in "$@"; do
    read -r -a f <"/proc/$p/stat" || continue
    total=$((total + f[13] + f[14]))
  done
  echo "$total"
}
ticks_per_second=$(getconf CLK_TCK)

# One wrk run against the server whose processes are $2: prints "rps p99 cpu-us-per-request".
run_wrk() {
  local url=$1 servers=$2 connections=$3; shift 3
  local threads=$(( connections < 4 ? connections : 4 )) before after
  before=$(cpu_ticks $servers)
  "${pin_wrk[@]}" wrk -t"$threads" -c"$connections" -d"${duration}s" --latency "$@" "$url" >"$work/wrk.out" 2>&1 || true
  after=$(cpu_ticks $servers)
  awk -v ticks=$((after - before)) -v hz="$ticks_per_second" '
    /Requests\/sec/ { rps = $2 } /requests in/ { n = $1 } /^ +99%/ { p99 = $2 }
    END { printf "%s %s %s\n", rps ? rps : "0", p99 ? p99 : "-", n ? sprintf("%.1f", ticks * 1e6 / hz / n) : "-" }
  ' "$work/wrk.out"
}

# Median of the arguments (numbers with or without a unit: us, ms, s).
median() {
  printf '%s\n' "$@" | awk '
    { v = $1; if (v ~ /us$/) v = v / 1000; else if (v ~ /ms$/) v = v + 0; else if (v ~ /s$/) v = v * 1000; print v }
  ' | sort -g | awk '{ a[NR] = $1 } END { printf "%s", (NR ? a[int((NR + 1) / 2)] : "-") }'
}

# row LABEL OURS_URL NGINX_URL CONNECTIONS [wrk options]: the servers in turn, medians printed.
row() {
  local label=$1 ours_url=$2 nginx_url=$3 c=$4; shift 4
  local r1=() p1=() c1=() r2=() p2=() c2=() ratios=() workers
  workers=$(pgrep -P "$nginx_pid" | tr '\n' ' ')
  for _ in $(seq "$repeats"); do
    read -r ra pa ca <<<"$(run_wrk "$ours_url" "$host_pid" "$c" "$@")"
    read -r rb pb cb <<<"$(run_wrk "$nginx_url" "$workers" "$c" "$@")"
    r1+=("$ra"); p1+=("$pa"); c1+=("$ca"); r2+=("$rb"); p2+=("$pb"); c2+=("$cb")
    ratios+=("$(awk -v a="$ra" -v b="$rb" 'BEGIN { printf (b > 0 ? "%.3f" : "0"), a / b }')")
  done
  printf "%-22s %10s %9s %7s | %10s %9s %7s | %6s   (turns: %s)\n" "$label" "$(median "${r1[@]}")" \
    "$(median "${p1[@]}")ms" "$(median "${c1[@]}")" "$(median "${r2[@]}")" "$(median "${p2[@]}")ms" \
    "$(median "${c2[@]}")" "$(median "${ratios[@]}")" "${ratios[*]}"
}

header() {
  printf "\n%s\n" "$1"
  printf "%-22s %10s %9s %7s | %10s %9s %7s | %6s\n" "" "vq req/s" "p99" "cpu us" "nginx" "p99" "cpu us" "ratio"
}

ours_port=$(free_port)
nginx_port=$(free_port)

start_host "$ours_port" 0
mkdir -p "$work/www"
curl -s -o "$work/www/vq.jpg" "http://127.0.0.1:$ours_port/vq.jpg"
bytes=$(stat -c %s "$work/www/vq.jpg")
start_nginx "$nginx_port"

echo "picture ${width} x ${height}, ${bytes} JPEG bytes; nginx with $nginx_workers workers; wrk with up to 4 threads;"
echo "${duration} s per run, $repeats turns per row (medians); $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "server cores: ${server_cpus:-any}; wrk cores: ${wrk_cpus:-any}"
ours=http://127.0.0.1:$ours_port/vq.jpg
theirs=http://127.0.0.1:$nginx_port/vq.jpg
if [[ " $rows " == *" frozen "* ]]; then
  header "frozen picture (both send the same bytes), keep-alive"
  for c in $frozen_clients; do
    row "c=$c" "$ours" "$theirs" "$c"
  done
fi
if [[ " $rows " == *" close "* ]]; then
  header "frozen picture, a new connection per request"
  row "c=8 close" "$ours" "$theirs" 8 -H 'Connection: close'
fi
stop_host

if [[ " $rows " == *" live "* ]]; then
  fps=${VQ_BENCH_FPS:-15}
  start_host "$ours_port" "$fps"
  header "live picture at $fps frames/s (nginx: the frozen file), keep-alive"
  for c in $live_clients; do
    row "c=$c" "$ours" "$theirs" "$c"
  done
  stop_host
  echo "composer frames per second during the live runs: ${composer:-?}"
fi
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
