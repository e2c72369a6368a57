# Shared by the benchmark scripts (sourced): a private X server for the
# windows, its clean-up with the scratch folder, a median and a process tree.
# Sets `work` (a scratch folder) and DISPLAY.
work=$(mktemp -d)
xvfb_pid=
bench_cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap bench_cleanup EXIT

# One X server for every run, so only the host's own start is timed.
bench_start_xvfb() {
  command -v Xvfb >/dev/null || { echo "bench: Xvfb is missing" >&2; exit 1; }
  local display=:$((90 + RANDOM % 400))
  Xvfb "$display" -screen 0 1400x900x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
  export DISPLAY=$display
}

median() { sort -n | awk '{v[NR]=$1} END {if (NR==0) {print "n/a"} else if (NR%2) {print v[(NR+1)/2]} else {print (v[NR/2]+v[NR/2+1])/2}}'; }

tree() {  # the process and every descendant
  local queue=("$1") all=()
  while ((${#queue[@]})); do
    local p=${queue[0]}; queue=("${queue[@]:1}"); all+=("$p")
    for c in $(cat /proc/"$p"/task/*/children 2>/dev/null); do queue+=("$c"); done
  done
  printf '%s\n' "${all[@]}"
}
