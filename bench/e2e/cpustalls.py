#!/usr/bin/env python3
"""Finds the times a busy CPU went silent in a kernel scheduler trace.

On a machine of its own a CPU that runs a task takes its timer tick every few
milliseconds, so a stretch of a busy CPU with no event at all, not even the
tick, means the CPU itself was not running: a virtual machine's host had
stopped it. Real-time threads that sat on that CPU (the sound server's graph,
the program's output) could not run either, and no setting inside the guest
moves them off a CPU the guest believes is running.

Usage: cpustalls.py TRACE [PLAYS_JSON] [--min-ms MS]
TRACE is ftrace's text output taken with trace_clock mono (run.sh --cpu-trace);
PLAYS_JSON is onair.py's plays.json from the same run, whose fire times are on
the same clock, so each silence can be set beside the gaps heard.
"""
import argparse
import json
import re
import sys

LINE = re.compile(r'\[(\d+)\]\s+\S+\s+(\d+\.\d+): (\w+): (.*)')
NEXT = re.compile(r'next_comm=(.*) next_pid=(\d+) next_prio=(\d+)')
# A wake-up names the CPU it puts the thread on, a migration the one it moves it to.
WAKE = re.compile(r'comm=(.*) pid=(\d+) prio=(\d+) (?:target_cpu|orig_cpu=\d+ dest_cpu)=(\d+)')
# Threads with a priority under 100 in the kernel's numbering run real time.
REALTIME_PRIO = 100


def silences(path, min_s):
    """Yields (cpu, start, length, task, realtime threads last seen there)."""
    last_time = {}
    running = {}        # cpu -> (comm, pid) it switched to last
    rt_cpu = {}         # pid -> (comm, cpu) of real-time threads, where last seen
    with open(path, errors='replace') as f:
        for line in f:
            m = LINE.search(line)
            if not m:
                continue
            cpu, t, kind, rest = int(m.group(1)), float(m.group(2)), m.group(3), m.group(4)
            prev = last_time.get(cpu)
            task = running.get(cpu)
            # An idle CPU stops its tick; only a CPU with work is expected to speak.
            if prev is not None and t - prev >= min_s and task and task[1] != 0:
                here = sorted(c for p, (c, rc) in rt_cpu.items() if rc == cpu)
                yield cpu, prev, t - prev, task[0], here
            last_time[cpu] = t
            if kind == 'sched_switch':
                n = NEXT.search(rest)
                if n:
                    pid, prio = int(n.group(2)), int(n.group(3))
                    running[cpu] = (n.group(1), pid)
                    if prio < REALTIME_PRIO:
                        rt_cpu[pid] = (n.group(1), cpu)
            elif kind in ('sched_wakeup', 'sched_migrate_task'):
                w = WAKE.search(rest)
                if w and int(w.group(3)) < REALTIME_PRIO:
                    rt_cpu[int(w.group(2))] = (w.group(1), int(w.group(4)))


def heard(plays_path):
    """The gaps heard, as (time on the trace's clock, gap ms, play number), and
    the plays, as (onset, end, play number)."""
    with open(plays_path) as f:
        plays = json.load(f)['plays']
    gaps, sounding = [], []
    for number, play in enumerate(plays, 1):
        if play.get('latency_ms') is None:
            continue
        onset = play['fire'] + play['latency_ms'] / 1e3
        # A gap's place is given in the tone's own time; the silence of the
        # gaps before it lies between it and the onset.
        before = 0.0
        for ms, at in zip(play.get('gaps_ms', []), play.get('gap_at_ms', [])):
            gaps.append((onset + (at + before) / 1e3, ms, number))
            before += ms
        sounding.append((onset, onset + play.get('seconds', 1.0) + before / 1e3, number))
    return gaps, sounding


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('trace')
    ap.add_argument('plays', nargs='?')
    ap.add_argument('--min-ms', type=float, default=20.0)
    a = ap.parse_args()
    found = list(silences(a.trace, a.min_ms / 1e3))
    gaps, sounding = heard(a.plays) if a.plays else ([], [])
    print('### Busy CPUs that went silent (no event, not even the timer tick, for %g ms or more)' % a.min_ms)
    print()
    if not found:
        print('None.')
    else:
        print('| at (s, trace clock) | CPU | silent ms | task it was running | real-time threads last on it | plays sounding | gaps heard from 150 ms before to 50 ms after |')
        print('|---|---|---|---|---|---|---|')
    matched = set()
    for cpu, start, length, task, rt in found:
        # The plays are placed on the trace's clock through the recording's
        # clock fit, which can put a sound up to a period or more late.
        near = [g for g in gaps if start - 0.15 <= g[0] <= start + length + 0.05]
        matched.update(near)
        playing = ', '.join(str(n) for on, off, n in sounding if on <= start + length and start <= off) or '—'
        gapped = ', '.join('play %d: %.1f ms' % (n, ms) for _, ms, n in near) or '—'
        print('| %.3f | %d | %.1f | %s | %s | %s | %s |' % (start, cpu, length * 1e3, task, ', '.join(rt) or '—',
                                                          playing, gapped))
    if a.plays:
        print()
        print('Gaps heard: %d; inside a silence of a busy CPU: %d.' % (len(gaps), len(matched)))
        for t, ms, n in gaps:
            if (t, ms, n) not in matched:
                print('- play %d: %.1f ms at %.3f s, no CPU silent then' % (n, ms, t))
    return 0


if __name__ == '__main__':
    sys.exit(main())
