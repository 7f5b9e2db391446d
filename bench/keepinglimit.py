#!/usr/bin/env python3
"""How long two bare readers take to drain the peer harness's bursts, in alternated runs: `cat`,
which throws the bytes away, and bench_keepingreader, which keeps every byte in memory as a
terminal must. The first is the line's own limit; the second adds what holding the bytes costs
on this machine. Each reader is a fresh process for each burst, as a terminal is in the harness,
so each burst is kept in memory the process has not touched before.

    bench/keepinglimit.py --peers DIR [--reader PATH] [--burst-bytes N] [--reps R]

DIR is a writable copy of the peer harness with its helpers built (bin/ptyfeed).
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PORT = '/tmp/bench-keepinglimit-vserial'


def drain_seconds(feed_path, reader_cmd, kind, burst_bytes, seed):
    """One burst from a fresh feed into a fresh reader; the seconds until the reader took it."""
    if os.path.lexists(PORT):
        os.unlink(PORT)
    feed = subprocess.Popen([feed_path, PORT], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            text=True)
    reader = None
    try:
        json.loads(feed.stdout.readline())
        subprocess.run(['stty', '-F', PORT, 'raw', '-echo'], check=True)
        reader = subprocess.Popen(['sh', '-c', 'exec %s "$0" > /dev/null 2>&1' % reader_cmd, PORT])
        time.sleep(0.3)  # the reader has opened the line and waits in its first read
        extra = ' %d' % seed if kind == 'binary' else ''
        feed.stdin.write('RUN %s %d%s\n' % (kind, burst_bytes, extra))
        feed.stdin.flush()
        result = json.loads(feed.stdout.readline())
        if not result.get('ok'):
            sys.exit('the %s burst was not drained by %s' % (kind, reader_cmd))
        return result['t_drained'] - result['t_start']
    finally:
        if reader:
            reader.terminate()
            reader.wait()
        feed.stdin.write('QUIT\n')
        feed.stdin.flush()
        feed.wait(10)


def main():
    ap = argparse.ArgumentParser(description=__doc__,
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--peers', required=True, help='the peer harness (with bin/ptyfeed built)')
    ap.add_argument('--reader', default=os.path.join(HERE, '..', 'build', 'bench',
                                                     'bench_keepingreader'))
    ap.add_argument('--burst-bytes', type=int, default=64 << 20)
    ap.add_argument('--reps', type=int, default=4)
    a = ap.parse_args()
    feed = os.path.join(a.peers, 'bin', 'ptyfeed')
    if not os.access(feed, os.X_OK):
        sys.exit('build the harness helpers first (%s)' % feed)
    if not os.access(a.reader, os.X_OK):
        sys.exit('build bench_keepingreader first (%s)' % a.reader)
    readers = {'bare reader (cat)': 'cat', 'keeping reader': os.path.abspath(a.reader)}
    times = {(r, k): [] for r in readers for k in ('text', 'binary')}
    for rep in range(a.reps):
        # Alternate which reader goes first, so that neither always follows the other.
        order = list(readers.items()) if rep % 2 == 0 else list(readers.items())[::-1]
        for name, cmd in order:
            for kind in ('text', 'binary'):
                times[(name, kind)].append(drain_seconds(feed, cmd, kind, a.burst_bytes, rep + 1))
    mib = a.burst_bytes / (1 << 20)
    print('| reader | workload | drain s, median [min-max] of %d | x the bare reader |' % a.reps)
    print('|---|---|---|---|')
    for (name, kind), t in times.items():
        bare = statistics.median(times[('bare reader (cat)', kind)])
        med = statistics.median(t)
        print('| %s | %s %.0f MiB | %.2f [%.2f-%.2f] | %.2f |'
              % (name, kind, mib, med, min(t), max(t), med / bare))


if __name__ == '__main__':
    main()
