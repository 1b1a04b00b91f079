# Sourced by the whole-process benchmarks (`source bench/support/server_home.sh "$@"`):
# the zenip program ($1, default build/zenip) and the number of runs ($2, default 200),
# a temporary home folder whose server is stopped and removed at exit, and `measure`,
# the mean wall time of one run of a command in microseconds.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
zenip="$(realpath "${1:-$here/build/zenip}")"
runs="${2:-200}"

home="$(mktemp -d)"
export ZENIP_HOME="$home" ZENIP_PORT=0 ZENIP_NO_BROWSER=1

wait_stopped() {
  for _ in $(seq 50); do
    [ "$("$zenip" server status)" = "zenip server: not running" ] && return
    sleep 0.1
  done
}

cleanup() {
  "$zenip" server stop >/dev/null 2>&1 || true
  wait_stopped
  rm -rf "$home"
}
trap cleanup EXIT

measure() {
  local start end
  for _ in $(seq 10); do "$@" >/dev/null; done  # warm caches
  start=$(date +%s%N)
  for _ in $(seq "$runs"); do "$@" >/dev/null; done
  end=$(date +%s%N)
  echo $(((end - start) / runs / 1000))
}
