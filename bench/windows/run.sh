#!/usr/bin/env bash
# The Windows tree: its build time from nothing, the size of the programs,
# and GET /api/wifi/info under Wine beside the Linux build in the same run
# (wrk on loopback; informative: Wine translates every socket call).
#   bench/windows/run.sh      (RECORDS=5000, DURATION=8, CONNECTIONS=32)
# Prints its figures; stops by itself.
set -euo pipefail
cd "$(dirname "$0")/../.."
RECORDS=${RECORDS:-5000}
DURATION=${DURATION:-8}
CONNECTIONS=${CONNECTIONS:-32}
command -v wrk >/dev/null || {
  echo "bench: installing wrk"
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq wrk >/dev/null
}
[ -f web/dist/index.html ] || (cd web && npm run --silent build)

work=$(mktemp -d /tmp/veldra-bench-win-XXXXXX)
server_pid=""
cleanup() {
  { exec 3>&-; } 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  WINEPREFIX="$work/prefix" /usr/lib/wine/wineserver --kill >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

start=$(date +%s.%N)
WINDOWS_BUILD_DIR="$work/tree" scripts/build-windows >/dev/null
end=$(date +%s.%N)
cmake --build "$work/tree" -j2 --target veldra_wifi_bench_server >/dev/null
printf 'windows tree from nothing: %.0f s on %s cores\n' "$(echo "$end - $start" | bc)" "$(nproc)"
for exe in veldra-ondivo.exe veldra_tests.exe; do
  printf '%-20s %8.2f MB\n' "$exe" "$(echo "$(stat -c %s "$work/tree/$exe") / 1048576" | bc -l)"
done
objdump -p "$work/tree/veldra-ondivo.exe" | sed -n 's/^\tDLL Name: /  needs (system) /p'

cmake --build build -j2 --target veldra_wifi_bench_server >/dev/null 2>&1 ||
  { cmake -S . -B build >/dev/null && cmake --build build -j2 --target veldra_wifi_bench_server >/dev/null; }

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64 WINEPREFIX="$work/prefix"
unset DISPLAY WAYLAND_DISPLAY
/usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true
/usr/lib/wine/wineserver --wait

# info_rate <label> <command...>: starts the bench server, prints wrk's figures.
info_rate() {
  local label=$1; shift
  rm -f "$work/in" "$work/out"
  mkfifo "$work/in"
  "$@" "$RECORDS" 0 <"$work/in" >"$work/out" 2>/dev/null &
  server_pid=$!
  exec 3>"$work/in"
  for _ in $(seq 600); do grep -q '^pid=' "$work/out" 2>/dev/null && break; sleep 0.1; done
  local port
  port=$(sed -n 's/^port=//p' "$work/out" | tr -d '\r')
  [ -n "$port" ] || { echo "bench: $label server did not start"; exit 1; }
  wrk -t1 -c"$CONNECTIONS" -d"${DURATION}s" --latency "http://127.0.0.1:$port/api/wifi/info" >"$work/wrk.txt"
  printf '%-8s /api/wifi/info %10.0f req/s  p50 %s  p99 %s\n' "$label" \
    "$(sed -n 's/^Requests\/sec: *//p' "$work/wrk.txt")" \
    "$(awk '$1=="50%"{print $2}' "$work/wrk.txt")" "$(awk '$1=="99%"{print $2}' "$work/wrk.txt")"
  exec 3>&-
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
}
info_rate linux build/veldra_wifi_bench_server
info_rate wine /usr/lib/wine/wine64 "$work/tree/veldra_wifi_bench_server.exe"
