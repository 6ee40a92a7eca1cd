#!/bin/sh
# Runs a test program inside a private D-Bus session that holds an unlocked secrets keyring.
# MORVASK_KEYRING_SESSION=1 tells the program that the keyring is there; when the tools are missing the
# program runs without it and its keyring cases skip.
if ! command -v dbus-run-session >/dev/null 2>&1 || ! command -v gnome-keyring-daemon >/dev/null 2>&1; then
  exec "$@"
fi
exec dbus-run-session -- sh -c '
  scratch=$(mktemp -d) || exit 1
  trap "rm -rf \"$scratch\"" EXIT
  export HOME="$scratch" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/run"
  mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  if echo "morvask-test-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; then
    export MORVASK_KEYRING_SESSION=1
  fi
  "$@"
' keyring-session "$@"
