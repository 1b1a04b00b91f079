#!/usr/bin/env bash
# The agent hooks against a running server, in the same run as their references:
#  - `zenip hook tool-used < input.json` (what Claude Code runs after every tool use)
#    beside `zenip version` (the program's own start, no server). Goal: at most 2 times.
#  - one `status` round trip on the local socket (p50, microseconds) with no permission
#    request waiting and with 100 `permission.ask` parked on their own connections.
#    Goal: within 10% of none.
#
#   bench/hooks.sh [path/to/zenip] [runs]     (defaults: build/zenip, 200)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/support/server_home.sh" "$@"
export HERDR_ENV=1 HERDR_PANE_ID=w1:p7

# A session "work" whose lead agent runs in pane w1:p7, so the hooks' requests find it.
"$zenip" session create work --cwd "$home" >/dev/null
"$zenip" server stop >/dev/null
wait_stopped
python3 - "$home/state.json" <<'PY'
import json, sys
path = sys.argv[1]
store = json.load(open(path))
store["sessions"][0]["collaborators"] = [{"name": "lead", "role": "lead", "agent": {"pane": "w1:p7"},
                                          "color": "#CA8A04", "joined_at": "2026-01-01T00:00:00Z"}]
json.dump(store, open(path, "w"))
PY
"$zenip" status >/dev/null  # starts the server again in the background; not timed

input="$home/tool-used.json"
cat >"$input" <<'JSON'
{"session_id":"cc-1","hook_event_name":"PostToolUse","tool_name":"Edit",
 "tool_input":{"file_path":"/repo/docs/intro.md","old_string":"a","new_string":"b"},"tool_response":{"ok":true}}
JSON

hook_tool_used() { "$zenip" hook tool-used <"$input"; }

version_us=$(measure "$zenip" version)
hook_us=$(measure hook_tool_used)
echo "zenip version:           ${version_us} us"
echo "zenip hook tool-used:    ${hook_us} us  ($(awk -v a="$hook_us" -v b="$version_us" 'BEGIN{printf "%.2f", a/b}') x version; goal at most 2)"

python3 - "$home" <<'PY'
import json, socket, statistics, sys, time
home = sys.argv[1]
port, token = open(home + "/zenip.sock").read().split()[:2]

def connect():
    s = socket.create_connection(("127.0.0.1", int(port)))
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    s.sendall((token + "\n").encode())
    return s

def status_p50(s, n=2000):
    times = []
    for i in range(n):
        start = time.perf_counter_ns()
        s.sendall(b'{"id":"%d","method":"status","params":null}\n' % i)
        replies.readline()
        times.append(time.perf_counter_ns() - start)
    return statistics.median(times) / 1000

def open_requests():
    s.sendall(b'{"id":"x","method":"permission.list","params":{"session":"work"}}\n')
    return len(json.loads(replies.readline())["result"]["permissions"])

s = connect()
replies = s.makefile("rb")
status_p50(s, 500)  # warm up
none = status_p50(s)
parked = []
for i in range(100):
    c = connect()
    ask = {"caller": {"pane": "w1:p7"}, "key": "bench-%d" % i, "tool": "Bash", "input": {"command": "ls"},
           "options": [{"id": "once", "label": "Allow once", "behavior": "allow"}]}
    c.sendall((json.dumps({"id": "1", "method": "permission.ask", "params": ask}) + "\n").encode())
    parked.append(c)
while open_requests() < 100:
    time.sleep(0.05)
busy = status_p50(s)
print("status p50, none parked:   %.1f us" % none)
print("status p50, 100 parked:    %.1f us  (%+.1f%%; goal within 10%%)" % (busy, (busy / none - 1) * 100))
for c in parked:
    c.close()
PY
