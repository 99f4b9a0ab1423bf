#!/usr/bin/env bash
# Runs a screen test binary on an Xvfb screen whose windows a window manager (openbox) manages, as on
# a user's X11 desktop: it frames and activates the windows and decides where the keyboard goes.
#   under_window_manager.sh WIDTHxHEIGHT SCALE BINARY [ARGS...]
# SCALE is the toolkit's QT_SCALE_FACTOR. Exits 77 (skipped) when Xvfb, openbox, xdotool or xprop
# is not installed.
set -euo pipefail
size=$1 scale=$2
shift 2
for tool in xvfb-run openbox xdotool xprop; do
  command -v "$tool" >/dev/null || exit 77
done
export QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale
export ORVANTA_TEST_SCREEN="openbox_${size}_at${scale}" ORVANTA_TEST_WINDOW_MANAGER=openbox
# The window manager reads no settings of the user who runs the tests and writes its log here.
wm_home=$(mktemp -d)
trap 'rm -rf "$wm_home"' EXIT
export XDG_CONFIG_HOME=$wm_home/config XDG_CACHE_HOME=$wm_home/cache

xvfb-run -a -s "-screen 0 ${size}x24" bash -c '
  openbox >"$0/openbox.log" 2>&1 &
  wm=$!
  # The manager announces itself on the root window once it manages windows.
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
  done
  if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
    echo "openbox did not start" >&2
    cat "$0/openbox.log" >&2
    exit 1
  fi
  status=0
  "$@" || status=$?
  kill "$wm" 2>/dev/null || true
  wait "$wm" 2>/dev/null || true
  exit "$status"' "$wm_home" "$@"
