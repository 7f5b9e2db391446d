#!/bin/sh
# Installs what is missing, builds, and starts the terminal with a simulated device listed as a
# port. Settings are kept in build/run/duru.cfg. Without a display the program runs under Xvfb,
# opens the simulated port and writes a screenshot to build/screenshot.png.
set -e
cd "$(dirname "$0")"
./scripts/setup.sh
ROOT=$(pwd)

mkdir -p build/run
PORTFILE=build/run/devsim.port
rm -f "$PORTFILE"
build/zintar-devsim > "$PORTFILE" &
SIM=$!
trap 'kill $SIM 2>/dev/null || true' EXIT INT TERM
for _ in 1 2 3 4 5 6 7 8 9 10; do
    [ -s "$PORTFILE" ] && break
    sleep 0.2
done
PORT=$(head -n 1 "$PORTFILE")
echo "Simulated device on $PORT (listed as \"$PORT-虚拟串口\")"
ZINTAR_EXTRA_PORTS="$PORT${ZINTAR_EXTRA_PORTS:+:$ZINTAR_EXTRA_PORTS}"
export ZINTAR_EXTRA_PORTS

cd build/run
if [ -n "$DISPLAY" ] || [ -n "$WAYLAND_DISPLAY" ]; then
    "$ROOT/build/zintar" "$@"
    exit $?
fi

echo "No display found: running under Xvfb, opening the simulated port and writing a screenshot."
xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
    "$0/build/zintar" &
    APP=$!
    sleep 3
    # The window sits at 0,0 without a window manager: click the open button, let data flow.
    xdotool mousemove 193 583 click 1
    sleep 3
    import -window root "$0/build/screenshot.png"
    if kill -0 $APP 2>/dev/null; then
        kill $APP
        wait $APP 2>/dev/null || true
        echo "The program ran; screenshot: $0/build/screenshot.png"
    else
        echo "The program exited early." >&2
        exit 1
    fi
' "$ROOT"
