#!/usr/bin/env bash
# Sourced by the side-by-side scripts: busy loops that load the cores the script may use while two
# builds are timed against each other, so that they compete as on a busy machine.
#   start_busy_loops N   starts N loops (they inherit the caller's cores, as under taskset)
#   stop_busy_loops      ends the loops started here, by their process ids
busy_loops=()
start_busy_loops() {
  local i
  for ((i = 0; i < $1; ++i)); do
    sh -c 'while :; do :; done' &
    busy_loops+=($!)
  done
}
stop_busy_loops() {
  if [ ${#busy_loops[@]} -gt 0 ]; then
    kill "${busy_loops[@]}" 2> /dev/null || true
    wait "${busy_loops[@]}" 2> /dev/null || true
    busy_loops=()
  fi
}
