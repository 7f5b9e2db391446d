#!/bin/sh
# The peer harness' profile of this program with the plot window open: as the harness' own
# profiles/zintar.sh, and once the port is open, Ctrl+G opens "波形显示". Compare it with
# profiles/zintar.sh in one run, e.g. for a 64 MiB text burst:
#
#   cp -r <shared bench-peers> /tmp/bench-peers && (cd /tmp/bench-peers && ./build.sh)
#   export BENCH_PEERS=/tmp/bench-peers ZINTAR_BIN=$PWD/build/zintar
#   for rep in 1 2 3; do
#       $BENCH_PEERS/profiles/zintar.sh --workloads text --burst-bytes 67108864 --tag plot --first-rep $rep --reps 1
#       bench/peers-zintar-plot.sh --workloads text --burst-bytes 67108864 --tag plot --first-rep $rep --reps 1
#   done
#   $BENCH_PEERS/summarize.py --tag plot --ref zintar
: "${ZINTAR_BIN:?set ZINTAR_BIN to the absolute path of the built program}"
: "${BENCH_PEERS:?set BENCH_PEERS to a writable copy of the peer harness}"
exec "$BENCH_PEERS/bench.py" --name zintar-plot --port /tmp/benchvserial \
  --cmd "sh -c 'cd \"\$HOME\" && ZINTAR_EXTRA_PORTS={port} exec $ZINTAR_BIN'" \
  --open-hook 'xdotool mousemove --window $WID 193 583 click 1 && sleep 0.5 && xdotool key ctrl+g' \
  --hex-hook 'xdotool mousemove --window $WID 275 492 click 1' \
  "$@"
