#!/bin/sh
# Runs COMMAND in a network namespace of its own that has loopback only, so that a
# test, and every program it starts, that tries an address outside 127.0.0.1 fails
# there instead of leaving the machine. A fresh namespace's loopback is down: it is
# brought up first (iproute2). Where no namespace may be made (unshare -n needs root,
# as CI runs), COMMAND runs with the machine's network, and says so.
# Usage: loopback-only.sh COMMAND [ARGUMENT...]
set -eu
if [ "$#" -lt 1 ]; then
  echo "usage: $0 COMMAND [ARGUMENT...]" >&2
  exit 2
fi
if unshare -n true 2>/dev/null; then
  exec unshare -n sh -c 'ip link set lo up && exec "$@"' loopback-only "$@"
fi
echo "loopback-only.sh: unshare -n is not permitted here; this test runs with the machine's network" >&2
exec "$@"
