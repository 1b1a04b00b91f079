# Sourced by the link stand-ins: appends the program's name and its arguments, tab
# separated, as one line to $ZENIP_FAKE_LOG.
if [ -n "$ZENIP_FAKE_LOG" ]; then
  ( printf '%s' "$(basename "$0")"; for arg in "$@"; do printf '\t%s' "$arg"; done; echo ) >> "$ZENIP_FAKE_LOG"
fi
