#!/usr/bin/env bash
# zenip_app's start under a virtual display: the time from starting the app to the
# first request of a server page, beside a bare WebKitGTK window (compiled here from
# the same libraries) loading the same address; then the memory of five tab views
# against one. Goals: within 1.3x of the bare window; under 80 MiB per tab view.
#
#   bench/app_start.sh [build-dir] [runs]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
runs="${2:-5}"
work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# The reference: one window, one web view, the same user agent, nothing else.
cat > "$work/bare.c" <<'C'
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 860);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
C
cc -O2 -o "$work/bare" "$work/bare.c" $(pkg-config --cflags --libs webkit2gtk-4.1)

display=":$(( 500 + $$ % 400 ))"
Xvfb "$display" -nolisten tcp -screen 0 1600x1000x24 >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done
export DISPLAY="$display" WEBKIT_DISABLE_COMPOSITING_MODE=1 WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 NO_AT_BRIDGE=1
unset DBUS_SESSION_BUS_ADDRESS

mkdir -p "$work/pages"
setsid "$here/tests/fakes/app-pages" "$work/pages" &
pids+=($!)
for _ in $(seq 100); do [ -e "$work/pages/port" ] && break; sleep 0.05; done
port="$(cat "$work/pages/port")"

now_ms() { date +%s%3N; }
# Starts a program, waits for the pages to see a request for $2, prints the ms taken.
time_to_page() {
  local path="$1"; shift
  rm -f "$work/pages/requests"
  local started; started="$(now_ms)"
  setsid "$@" >/dev/null 2>&1 &
  local pid=$!
  for _ in $(seq 600); do grep -q "^$path " "$work/pages/requests" 2>/dev/null && break; sleep 0.01; done
  local took=$(( $(now_ms) - started ))
  kill -- "-$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "$took"
}
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

app_env=(env ZENIP_APP_BEHIND=1 ZENIP_TEST_PAGES="$work/pages" ZENIP_APP_OTHER_CLI="$here/tests/fakes/app-status-cli")
app_times=(); bare_times=()
for run in $(seq "$runs"); do
  rm -rf "$work/home"; mkdir -p "$work/home"
  app_times+=("$(time_to_page /welcome "${app_env[@]}" ZENIP_HOME="$work/home" "$build/zenip_app")")
  bare_times+=("$(time_to_page /welcome "$work/bare" "http://127.0.0.1:$port/welcome")")
done
app_ms="$(printf '%s\n' "${app_times[@]}" | median)"
bare_ms="$(printf '%s\n' "${bare_times[@]}" | median)"
echo "start to first server page: zenip_app ${app_ms} ms, bare WebKitGTK window ${bare_ms} ms (median of $runs)"
awk -v a="$app_ms" -v b="$bare_ms" 'BEGIN { printf "ratio %.2f (goal: at most 1.30)\n", a / b }'

# Memory: the app and its web processes with one tab view, then with five.
rss_kib() {  # the resident memory of a process group (the app, its web and network processes), KiB
  local total=0
  for pid in $(pgrep -g "$1" || true); do
    total=$(( total + $(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0) ))
  done
  echo "$total"
}
measure_tabs() {  # $1: how many tab views the first page makes
  rm -rf "$work/home" "$work/pages/reports"; mkdir -p "$work/home"
  cat > "$work/pages/scenario.js" <<JS
(async () => {
  if (location.pathname === '/welcome')
    for (let n = 1; n < $1; n++)
      await window.zenipApp.invoke('tab_view_show', { tab: 'd:' + n, address: location.origin + '/d/' + n, close: false });
  fetch('/report', { method: 'POST', body: location.pathname });
})();
JS
  setsid "${app_env[@]}" ZENIP_HOME="$work/home" "$build/zenip_app" >/dev/null 2>&1 &
  local pid=$!
  for _ in $(seq 600); do [ "$(cat "$work/pages/reports" 2>/dev/null | wc -l)" -ge "$1" ] && break; sleep 0.05; done
  sleep 2
  [ -n "${BENCH_VERBOSE:-}" ] && ps -o pid,pgid,rss,args -g "$pid" >&2
  rss_kib "$pid"
  kill -- "-$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
one="$(measure_tabs 1)"
five="$(measure_tabs 5)"
echo "memory (resident, app and its web processes): one tab view $(( one / 1024 )) MiB, five $(( five / 1024 )) MiB in all"
awk -v o="$one" -v f="$five" 'BEGIN { printf "per further tab view %.1f MiB (goal: under 80)\n", (f - o) / 4 / 1024 }'
