#!/usr/bin/env bash
# Wi-Fi server throughput and latency beside nginx serving the same bytes
# with "Connection: close", then 500 idle connections held open; confirmed
# writes per second beside 0, 1 000 and 10 000 stored sessions; memory under
# 400 stalled 4 MiB bodies; /api/wifi/info while 1 000 peers trickle their
# bodies; snapshot reads by 8 readers while a writer runs; confirmed writes
# with 0, 10 000 and 100 000 writes queued, the start-up replay of the queue,
# the cost of one fsync, and honest logins under a guessing attack.
#   bench/wifi/run.sh         (BUILD_DIR=build, RECORDS=5000, DURATION=8,
#                              ONLY=queue for the last part alone)
# Prints its figures; loopback only; stops by itself.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${BUILD_DIR:-build}
RECORDS=${RECORDS:-5000}
DURATION=${DURATION:-8}
CONNECTIONS=${CONNECTIONS:-32}

need=()
command -v wrk >/dev/null || need+=(wrk)
command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || need+=(nginx-light)
if ((${#need[@]})); then
  echo "bench: installing ${need[*]}"
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}" >/dev/null
fi
NGINX=$(command -v nginx || echo /usr/sbin/nginx)

[ -f web/dist/index.html ] || (cd web && npm run --silent build)
[ -f "$BUILD_DIR/CMakeCache.txt" ] || cmake -S . -B "$BUILD_DIR" >/dev/null
cmake --build "$BUILD_DIR" -j2 --target veldra_wifi_bench_server >/dev/null

work=$(mktemp -d /tmp/veldra-bench-XXXXXX)
server_pid=""; nginx_pid=""
stop_server() {
  { exec 3>&-; } 2>/dev/null || true
  if [ -n "$server_pid" ]; then wait "$server_pid" 2>/dev/null || true; fi
  server_pid=""
}
cleanup() {
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  { exec 3>&-; } 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The Wi-Fi server, fed by a pipe it serves until closed:
# start_server <records> <stored sessions> [queued writes] [data folder]
# sets port, token, server_pid.
start_server() {
  rm -f "$work/in" "$work/server.out"
  mkfifo "$work/in"
  "$BUILD_DIR/veldra_wifi_bench_server" "$@" <"$work/in" >"$work/server.out" &
  server_pid=$!
  exec 3>"$work/in"
  for _ in $(seq 300); do grep -q '^pid=' "$work/server.out" 2>/dev/null && break; sleep 0.1; done
  port=$(sed -n 's/^port=//p' "$work/server.out")
  token=$(sed -n 's/^token=//p' "$work/server.out")
  [ -n "$port" ] && [ -n "$token" ] || { echo "bench: server did not start"; exit 1; }
}
queue_section() {
  stress=bench/wifi/stress.py
  echo
  echo "Confirmed writes beside the queue waiting for the owner's pull, ${DURATION}s each, $RECORDS records:"
  printf '  %-16s %22s %22s\n' "queued writes" "8 clients writes/s" "1 client writes/s"
  for queued in 0 10000 100000; do
    start_server "$RECORDS" 0 "$queued" "$work/queue-$queued"
    read -r w8 p50_8 p99_8 bad8 < <(python3 "$stress" writers "$port" "$token" "$DURATION" 8)
    read -r w1 p50_1 p99_1 < <(python3 "$stress" writes "$port" "$token" "$DURATION")
    printf '  %-16s %10s (p99 %6s ms) %10s (p99 %6s ms)%s\n' "$queued" "$w8" "$p99_8" "$w1" "$p99_1" \
      "$([ "$bad8" = 0 ] || echo "  $bad8 refused")"
    stop_server
  done
  echo "  goals: 8 clients >= 500 writes/s at each size, within 20 % of each other; 1 client >= 150"
  start_server "$RECORDS" 0 0 "$work/queue-100000"
  rss=$(sed -n 's/^VmRSS:\s*//p' "/proc/$server_pid/status")
  echo "Start-up on that folder: $(sed -n 's/^startup_ms=//p' "$work/server.out") ms to replay" \
    "$(sed -n 's/^queued=//p' "$work/server.out") queued writes; host VmRSS $rss   goals: <= 1000 ms, <= 100 MB"
  echo "  files: $(cd "$work/queue-100000/VELDRA"/* && ls -l --block-size=K wifi_* | awk '{print $9 " " $5}' | tr '\n' ' ')"
  stop_server
  echo "One append + fdatasync of a record in the data folder: $(python3 "$stress" fsync "$work") ms (for reference)"
  start_server "$RECORDS" 0
  read -r ok total codes pins stranger < <(python3 "$stress" attack "$port" "$((DURATION * 3))")
  echo "Honest logins from a known device during 40 codes/min + 100 PINs/min from 200 addresses ($((DURATION * 3))s):"
  echo "  $ok/$total succeeded (attack sent $codes codes, $pins PINs); same PIN from an unknown device: HTTP $stranger   goal: 100 %"
  stop_server
}
if [ "${ONLY:-}" = queue ]; then
  queue_section
  exit 0
fi

start_server "$RECORDS" 0

# nginx on the same bytes.
mkdir -p "$work/www" "$work/nginx"
curl -s "http://127.0.0.1:$port/api/wifi/info" >"$work/www/info.json"
curl -s -H "Authorization: Bearer $token" "http://127.0.0.1:$port/api/wifi/snapshot" >"$work/www/snapshot.json"
nginx_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat >"$work/nginx/nginx.conf" <<CONF
user root;
worker_processes auto;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  sendfile on;
  keepalive_timeout 0;
  default_type "application/json; charset=utf-8";
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/www;
    add_header Cache-Control no-store;
  }
}
CONF
# Not holding the server's input open: the server stops when it closes.
"$NGINX" -c "$work/nginx/nginx.conf" -p "$work/nginx" -g 'daemon off;' 3>&- &
nginx_pid=$!
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$nginx_port/info.json" && break; sleep 0.1; done

# wrk -> "requests/s p99 bytes/s non2xx errors"
measure() {
  local out
  out=$(wrk -t1 -c"${CONNECTIONS}" -d"${DURATION}s" --latency "$@" 2>&1)
  python3 - "$out" <<'PY'
import re, sys
t = sys.argv[1]
def unit(v, u, table):
    return float(v) * table.get(u, 1)
rps = float(re.search(r"Requests/sec:\s+([\d.]+)", t).group(1))
m = re.search(r"^\s+99%\s+([\d.]+)(us|ms|s)\s*$", t, re.M)
p99 = unit(m.group(1), m.group(2), {"us": 0.001, "ms": 1, "s": 1000}) if m else float("nan")
m = re.search(r"Transfer/sec:\s+([\d.]+)(B|KB|MB|GB)", t)
bps = unit(m.group(1), m.group(2), {"B": 1, "KB": 1024, "MB": 1024**2, "GB": 1024**3})
bad = re.search(r"Non-2xx or 3xx responses:\s+(\d+)", t)
err = re.search(r"Socket errors: (.*)", t)
print(f"{rps:.0f} {p99:.2f} {bps:.0f} {bad.group(1) if bad else 0} {(err.group(1).replace(' ', '') if err else '-')}")
PY
}

echo "Wi-Fi server bench: $RECORDS records, wrk -t1 -c$CONNECTIONS -d${DURATION}s, $(nproc) cores"
echo "snapshot body: $(stat -c %s "$work/www/snapshot.json") bytes; info body: $(stat -c %s "$work/www/info.json") bytes"
read -r w_rps w_p99 w_bps w_bad w_err < <(measure "http://127.0.0.1:$port/api/wifi/info")
read -r n_rps n_p99 n_bps n_bad n_err < <(measure "http://127.0.0.1:$nginx_port/info.json")
read -r ws_rps ws_p99 ws_bps ws_bad ws_err < <(measure -H "Authorization: Bearer $token" "http://127.0.0.1:$port/api/wifi/snapshot")
read -r ns_rps ns_p99 ns_bps ns_bad ns_err < <(measure "http://127.0.0.1:$nginx_port/snapshot.json")

python3 - "$w_rps" "$w_p99" "$n_rps" "$n_p99" "$ws_rps" "$ws_p99" "$ws_bps" "$ns_rps" "$ns_p99" "$ns_bps" \
  "$w_bad/$w_err" "$n_bad/$n_err" "$ws_bad/$ws_err" "$ns_bad/$ns_err" <<'PY'
import sys
a = sys.argv[1:]
w_rps, w_p99, n_rps, n_p99, ws_rps, ws_p99, ws_bps, ns_rps, ns_p99, ns_bps = map(float, a[:10])
print()
print(f"{'':34}{'Wi-Fi server':>16}{'nginx':>16}{'ratio':>9}")
print(f"{'GET /api/wifi/info  requests/s':34}{w_rps:>16.0f}{n_rps:>16.0f}{w_rps/n_rps:>9.2f}   goal >= 0.50")
print(f"{'                    p99 latency ms':34}{w_p99:>16.2f}{n_p99:>16.2f}")
print(f"{'GET /api/wifi/snapshot  MB/s':34}{ws_bps/2**20:>16.1f}{ns_bps/2**20:>16.1f}{ws_bps/ns_bps:>9.2f}   goal >= 0.50")
print(f"{'                    requests/s':34}{ws_rps:>16.0f}{ns_rps:>16.0f}")
print(f"{'                    p99 latency ms':34}{ws_p99:>16.2f}{ns_p99:>16.2f}")
print(f"non-2xx/socket errors: info {a[10]} vs {a[11]}; snapshot {a[12]} vs {a[13]}")
PY

echo
python3 - "$port" "$server_pid" <<'PY'
import socket, sys, time
port, pid = int(sys.argv[1]), sys.argv[2]

def proc():
    d = {}
    for line in open(f"/proc/{pid}/status"):
        k, v = line.split(":", 1)
        d[k] = v.strip()
    return d["Threads"], d["VmRSS"]

def info():
    t = time.perf_counter()
    s = socket.create_connection(("127.0.0.1", port))
    s.settimeout(10)
    s.sendall(b"GET /api/wifi/info HTTP/1.1\r\nHost: bench\r\n\r\n")
    data = b""
    while chunk := s.recv(65536):
        data += chunk
    s.close()
    assert data.startswith(b"HTTP/1.1 200 "), data[:60]
    return (time.perf_counter() - t) * 1000

before = proc()
idle = []
for _ in range(500):
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(b"GET /api/wifi/info HTTP/1.1\r\nX-Idle: ")  # a head never finished
    idle.append(s)
time.sleep(0.3)
times = []
for _ in range(10):
    times.append(info())
    time.sleep(0.2)
during = proc()
# Were the idle ones still held open while we measured?
held = 0
for s in idle:
    s.setblocking(False)
    try:
        held += s.recv(1) != b""
    except BlockingIOError:
        held += 1
    except OSError:
        pass
for s in idle:
    s.close()
print(f"500 idle connections ({held} still open after the measurements):")
print(f"  GET /api/wifi/info: worst {max(times):.2f} ms, median {sorted(times)[5]:.2f} ms over 10   goal < 1000 ms")
print(f"  server threads: {before[0]} before, {during[0]} with the idle connections")
print(f"  server memory (VmRSS): {before[1]} before, {during[1]} with the idle connections")
PY

stop_server
stress=bench/wifi/stress.py

echo
echo "Confirmed writes (each on disk before its answer), one client, ${DURATION}s each, $RECORDS records:"
for sessions in 0 1000 10000; do
  start_server "$RECORDS" "$sessions"
  read -r wps p50 p99 < <(python3 "$stress" writes "$port" "$token" "$DURATION")
  printf '  %6s stored sessions: %5s writes/s (p50 %s ms, p99 %s ms)\n' "$sessions" "$wps" "$p50" "$p99"
  stop_server
done

echo
start_server "$RECORDS" 0
python3 "$stress" bodies "$port" "$server_pid"
stop_server

echo
start_server "$RECORDS" 0
python3 "$stress" slowbodies "$port"
stop_server

echo
start_server "$RECORDS" 0
python3 "$stress" writer "$port" "$token" "$DURATION" >"$work/writer.out" &
writer_pid=$!
read -r sr_rps sr_p99 sr_bps sr_bad sr_err < <(CONNECTIONS=8 measure -H "Authorization: Bearer $token" \
  "http://127.0.0.1:$port/api/wifi/snapshot")
wait "$writer_pid"
echo "GET /api/wifi/snapshot, $RECORDS records, 8 readers while a writer runs:"
echo "  $sr_rps reads/s (p99 $sr_p99 ms, non-2xx/socket errors $sr_bad/$sr_err) beside $(cat "$work/writer.out") writes/s"
stop_server

queue_section
