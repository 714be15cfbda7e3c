#!/bin/sh
# Runs a test program inside a private D-Bus session with a keyring of its own, unlocked, in a fresh
# home folder that is removed afterwards; the user's own session and keyring are never reached.
set -eu
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config"
status=0
dbus-run-session -- sh -c '
  printf %s mireloui-test-keyring | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$@"' sh "$@" || status=$?
exit "$status"
