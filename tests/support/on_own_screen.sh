#!/bin/sh
# on_own_screen.sh WIDTHxHEIGHT COMMAND [ARGS...]
# Runs COMMAND on an X server of its own with one screen of that size. The server picks a free
# display number itself and tells it back (-displayfd), so parallel runs never race for one.
# VEKT_OWN_SCREEN=1 tells the command that nothing else uses this server (a test may then start
# a window manager on it).
set -eu
size=$1
shift
numfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$numfile" 2>/dev/null &
server=$!
cleanup() {
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    rm -f "$numfile"
}
trap cleanup EXIT INT TERM
tries=0
while [ ! -s "$numfile" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 300 ] || ! kill -0 "$server" 2>/dev/null; then
        echo "on_own_screen.sh: the X server did not start" >&2
        exit 1
    fi
    sleep 0.1
done
DISPLAY=":$(head -n 1 "$numfile")"
export DISPLAY
VEKT_OWN_SCREEN=1
export VEKT_OWN_SCREEN
status=0
"$@" || status=$?
exit "$status"
