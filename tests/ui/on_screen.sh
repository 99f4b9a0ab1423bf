#!/usr/bin/env bash
# Runs a screen test binary on a real display server of a given screen:
#   on_screen.sh x11 WIDTHxHEIGHT SCALE PANEL_PX BINARY [ARGS...]
#     Xvfb of that size; a desktop panel of PANEL_PX at the top is a real _NET_WORKAREA on the root
#     window (what desktops publish), 0 for none; SCALE is the toolkit's QT_SCALE_FACTOR.
#   on_screen.sh openbox WIDTHxHEIGHT SCALE 0 BINARY [ARGS...]
#     the same Xvfb with openbox managing its windows: they get frames, told only after mapping.
#   on_screen.sh wayland WIDTHxHEIGHT SCALE 0 BINARY [ARGS...]
#     weston's headless backend with one output of that many device pixels at output scale SCALE.
# Exits 77 (skipped) when the display server or the window manager is not installed.
set -euo pipefail
kind=$1 size=$2 scale=$3 panel_px=$4
shift 4
width=${size%x*} height=${size#*x}
export ORVANTA_TEST_SCREEN="${kind}_${size}_at${scale}$([ "$panel_px" != 0 ] && echo "_panel$panel_px" || true)"

case $kind in
x11)
  command -v xvfb-run >/dev/null && command -v xprop >/dev/null || exit 77
  export QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale
  # -noreset: the root window's properties must outlive xprop's connection.
  exec xvfb-run -a -s "-screen 0 ${size}x24 -noreset" bash -c '
    if [ "$0" != 0 ]; then
      xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0,$0,$1,$(($2 - $0))"
    fi
    shift 2
    exec "$@"' "$panel_px" "$width" "$height" "$@"
  ;;
openbox)
  command -v xvfb-run >/dev/null && command -v xprop >/dev/null && command -v openbox >/dev/null || exit 77
  export QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$scale ORVANTA_TEST_WINDOW_MANAGER=openbox
  exec xvfb-run -a -s "-screen 0 ${size}x24 -noreset" bash -c '
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    trap "kill $wm 2>/dev/null; wait $wm 2>/dev/null" EXIT
    # The manager names its check window on the root once it manages windows.
    managing() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
    for _ in $(seq 100); do
      managing && break
      sleep 0.05
    done
    if ! managing; then
      echo "on_screen.sh: openbox did not start" >&2
      exit 1
    fi
    "$@"' on_screen "$@"
  ;;
wayland)
  command -v weston >/dev/null || exit 77
  runtime=$(mktemp -d)
  chmod 700 "$runtime"
  socket=orvanta-test-$$
  # The headless output is given in logical pixels: the device size divided by the scale.
  XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket="$socket" --idle-time=0 \
    --width=$((width / scale)) --height=$((height / scale)) --scale="$scale" >"$runtime/weston.log" 2>&1 &
  weston_pid=$!
  trap 'kill "$weston_pid" 2>/dev/null; wait "$weston_pid" 2>/dev/null; rm -rf "$runtime"' EXIT
  for _ in $(seq 100); do
    [ -S "$runtime/$socket" ] && break
    sleep 0.05
  done
  if [ ! -S "$runtime/$socket" ]; then
    cat "$runtime/weston.log" >&2
    exit 1
  fi
  # A headless output has no seat: no input method may wait for one.
  XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland QT_IM_MODULE=compose "$@"
  ;;
*)
  echo "on_screen.sh: unknown display server $kind" >&2
  exit 2
  ;;
esac
