#!/bin/sh
# The peer harness' profile of this program with the plot window open: as the harness' own
# profiles/zintar.sh, and once the port is open, Ctrl+G opens "波形显示". Compare it with
# profiles/zintar.sh in one run, e.g. for a 64 MiB text burst, three times each, interleaved:
#
#   cd <writable copy of the peer harness> && ./build.sh
#   BENCH_PEERS=$PWD ZINTAR_BIN=<absolute path of build/zintar> TAG=plot \
#       BENCH_OPTS="--workloads text --burst-bytes 67108864" \
#       ./run_all.sh 3 profiles/zintar.sh <this repository>/bench/peers-zintar-plot.sh
#
# Add "--port /tmp/<name>" to BENCH_OPTS when others may run the harness at the same time: the
# default port path is shared.
: "${ZINTAR_BIN:?set ZINTAR_BIN to the absolute path of the built program}"
: "${BENCH_PEERS:?set BENCH_PEERS to a writable copy of the peer harness}"
exec "$BENCH_PEERS/bench.py" --name zintar-plot --port /tmp/benchvserial \
  --cmd "sh -c 'cd \"\$HOME\" && ZINTAR_EXTRA_PORTS={port} exec $ZINTAR_BIN'" \
  --open-hook 'xdotool mousemove --window $WID 193 583 click 1 && sleep 0.5 && xdotool key ctrl+g' \
  --hex-hook 'xdotool mousemove --window $WID 275 492 click 1' \
  "$@"
