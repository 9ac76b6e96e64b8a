#!/usr/bin/python3
"""Measures firing event -> first sample at a virtual sound card, and dropouts.

run.sh sets up the private sound server, X server and configuration folders
and calls this program, which fires the plays, records the sink's monitor,
and prints the figures. Needs Debian's python3-xlib and python3-numpy.

Subcommands:
  tone FILE [S]    writes the test sound (full-scale square from sample 0), S seconds (default 1)
  program ...      fires a cart wall through XTEST and measures it
  paplay ...       measures the sound server's own player, from process start
  self-test        runs the analysis on a synthetic recording with known answers
"""

import argparse
import json
import os
import random
import signal
import subprocess
import sys
import threading
import time
import wave

import numpy as np

RATE = 44100
CHANNELS = 2
BYTES_PER_FRAME = 2 * CHANNELS  # s16le
TONE_SECONDS = 1.0
TONE_HZ = 441  # 100-frame period: never a run of quiet samples inside the tone
THRESHOLD_DB = -50.0
THRESHOLD = int(32768 * 10 ** (THRESHOLD_DB / 20))  # ~103 of 32768
MIN_GAP_FRAMES = int(np.ceil(RATE * 0.001))  # 1 ms
# A press's first sample is looked for this long after its firing event;
# anything later counts as a play that never sounded.
ONSET_WINDOW_S = 1.5
# Sound this close before the firing event belongs to the previous play or
# to the clock fit's error, never to this press.
PRE_FIRE_S = 0.02


def now():
    return time.monotonic()


def log(*parts):
    print(*parts, file=sys.stderr, flush=True)


# --- the test sound ---------------------------------------------------------

def tone_frames(seconds=TONE_SECONDS):
    """Full-scale square wave, both channels, starting high at sample 0, so the
    onset is one threshold crossing over digital silence."""
    n = int(round(RATE * seconds))
    period = RATE // TONE_HZ
    square = np.where((np.arange(n) % period) < period // 2, 32767, -32767).astype('<i2')
    return np.repeat(square[:, None], CHANNELS, axis=1)


def write_wav(path, frames):
    tmp = path + '.tmp'
    with wave.open(tmp, 'wb') as w:
        w.setnchannels(frames.shape[1])
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames.astype('<i2').tobytes())
    os.replace(tmp, path)


# --- child processes --------------------------------------------------------

class Children:
    """Every process this program starts, so that each is ended on the way out
    (by its own id or its own process group, nothing broader). Their ids also go
    to a file for run.sh's trap, in case this program itself is killed."""

    def __init__(self, pid_file):
        self.procs = []
        self.pid_file = pid_file

    def start(self, args, group=False, boosted=False, **kw):
        # Children inherit this process's raised priority unless told otherwise:
        # the program, the load and paplay must run as any program would.
        reset = None if boosted else (lambda: os.setpriority(os.PRIO_PROCESS, 0, 0))
        # A group of its own (to pause and end it as a whole) but the same
        # session: with the kernel's autogroup scheduling, a load in another
        # session would compete as one group and be mild.
        proc = subprocess.Popen(args, process_group=0 if group else None, preexec_fn=reset, **kw)
        self.procs.append((proc, group))
        if self.pid_file:
            with open(self.pid_file, 'a') as f:
                f.write(('-%d' if group else '%d') % proc.pid + '\n')
        return proc

    def end(self, proc, timeout=3.0):
        for p, group in self.procs:
            if p is proc:
                _terminate(p, group, timeout)

    def end_all(self):
        for p, group in reversed(self.procs):
            _terminate(p, group, 3.0)


def _terminate(proc, group, timeout):
    if proc.poll() is not None:
        return
    try:
        if group:
            os.killpg(proc.pid, signal.SIGCONT)  # a paused load must be able to die
            os.killpg(proc.pid, signal.SIGTERM)
        else:
            proc.terminate()
        proc.wait(timeout=timeout)
    except (ProcessLookupError, subprocess.TimeoutExpired):
        try:
            if group:
                os.killpg(proc.pid, signal.SIGKILL)
            else:
                proc.kill()
            proc.wait(timeout=timeout)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            pass


# --- recording the sink's monitor -------------------------------------------

class Recorder:
    """Reads the monitor through parec and stamps every chunk as it arrives.
    parec's start-up delay varies by a second or more, so a logged start time is
    useless; the stamps give a frames -> clock line instead."""

    def __init__(self, children, device, latency_ms=5):
        self.proc = children.start(
            ['parec', '--device=' + device, '--raw', '--format=s16le', '--rate=%d' % RATE,
             '--channels=%d' % CHANNELS, '--latency-msec=%d' % latency_ms],
            boosted=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.chunks = []
        self.stamps = []  # (frames received so far, clock at arrival)
        self.total = 0
        self.lock = threading.Lock()
        self.thread = threading.Thread(target=self._read, daemon=True)
        self.thread.start()

    def _read(self):
        fd = self.proc.stdout.fileno()
        while True:
            data = os.read(fd, 65536)
            t = now()
            if not data:
                return
            with self.lock:
                self.chunks.append(data)
                self.total += len(data)
                self.stamps.append((self.total // BYTES_PER_FRAME, t))

    def wait_for_data(self, timeout):
        end = now() + timeout
        while now() < end:
            with self.lock:
                if self.total > RATE * BYTES_PER_FRAME // 10:
                    return True
            time.sleep(0.05)
        return False

    def finish(self, children):
        # The tail of the last play is still in flight: let it arrive.
        time.sleep(0.3)
        children.end(self.proc)
        self.thread.join(timeout=3.0)
        with self.lock:
            raw = b''.join(self.chunks)
            stamps = np.array(self.stamps, dtype=float).reshape(-1, 2)
        usable = len(raw) // BYTES_PER_FRAME * BYTES_PER_FRAME
        frames = np.frombuffer(raw[:usable], dtype='<i2').reshape(-1, CHANNELS)
        return frames, stamps


class StreamWatch:
    """Counts the playback streams the sound server creates (pactl subscribe)."""

    def __init__(self, children):
        self.proc = children.start(['pactl', 'subscribe'], stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, text=True)
        self.events = []  # clock of each new playback stream
        self.lock = threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            if "'new' on sink-input" in line:
                with self.lock:
                    self.events.append(now())

    def times(self):
        with self.lock:
            return list(self.events)


def live_streams():
    out = subprocess.run(['pactl', 'list', 'short', 'sink-inputs'], capture_output=True,
                         text=True, timeout=5).stdout
    return [line for line in out.splitlines() if line.strip()]


# --- analysis ---------------------------------------------------------------

def fit_clock(stamps):
    """A straight line under the chunk stamps, clock = a + b * frames. A chunk
    can only arrive after its frames were played, never before, so the line
    follows the earliest arrivals: least squares on the lowest fifth of the
    residuals, repeated, then lowered under all but 1 % of the stamps."""
    n, t = stamps[:, 0], stamps[:, 1]
    b, a = np.polyfit(n, t, 1)
    for _ in range(6):
        r = t - (a + b * n)
        keep = r <= np.quantile(r, 0.2)
        if keep.sum() < 10:
            break
        b, a = np.polyfit(n[keep], t[keep], 1)
    r = t - (a + b * n)
    a += np.quantile(r, 0.01)
    r = t - (a + b * n)
    return a, b, r


def fit_quality(stamps, a, b, r):
    """How far the line can be trusted: how late the stamps lie above it, how far
    the sink's clock runs from nominal, and how well two lines fitted to each half
    on its own agree with each other across the whole run."""
    n = stamps[:, 0]
    q = {
        'stamps': int(len(n)),
        'seconds': float((n[-1] - n[0]) / RATE),
        'ppm': float((1.0 / b / RATE - 1.0) * 1e6),
        'above_p50_ms': float(np.quantile(r, 0.5) * 1e3),
        'above_p95_ms': float(np.quantile(r, 0.95) * 1e3),
    }
    half = len(n) // 2
    if half >= 20:
        a1, b1, _ = fit_clock(stamps[:half])
        a2, b2, _ = fit_clock(stamps[half:])
        span = np.array([n[0], n[-1]])
        q['halves_ms'] = float(np.max(np.abs((a1 + b1 * span) - (a2 + b2 * span))) * 1e3)
    return q


# A play is placed by a line fitted to the stamps around it alone: a sound
# server whose graph skips cycles under load (PipeWire's does) loses clock
# time in steps, and one line over the whole run then lands plays hundreds
# of milliseconds off.
LOCAL_BEFORE_S = 0.5
LOCAL_AFTER_S = 2.0
LOCAL_MIN_STAMPS = 40


def local_line(stamps, fire, a, b):
    """(a, b) of the line through the stamps near one firing event; the whole
    run's line where too few stamps lie near it."""
    t = stamps[:, 1]
    near = stamps[(t >= fire - LOCAL_BEFORE_S) & (t <= fire + LOCAL_AFTER_S)]
    if len(near) < LOCAL_MIN_STAMPS or near[-1, 0] - near[0, 0] < RATE // 2:
        return a, b
    la, lb, _ = fit_clock(near)
    return la, lb


def silent_runs(quiet):
    """(start, length) of each run of True in a boolean array."""
    edges = np.diff(np.concatenate(([0], quiet.astype(np.int8), [0])))
    starts = np.flatnonzero(edges == 1)
    ends = np.flatnonzero(edges == -1)
    return list(zip(starts.tolist(), (ends - starts).tolist()))


def analyse(frames, stamps, fires, tone_frames_count, stops=None):
    """One result per firing event: its first sample, the gaps inside the tone it
    started, and how much of the tone arrived. tone_frames_count: the tone's
    length in frames, one for all plays or a list with one per play. stops:
    play index → clock of a press that stopped that play; its result gets the
    time from that press to the tone's last loud sample."""
    stops = stops or {}
    if np.isscalar(tone_frames_count):
        tone_frames_count = [tone_frames_count] * len(fires)
    a, b, r = fit_clock(stamps)
    level = np.abs(frames.astype(np.int32)).max(axis=1)
    loud = level > THRESHOLD
    total = len(loud)

    lines = [local_line(stamps, f, a, b) for f in fires]

    def frame_at(t, line):
        return int(round((t - line[0]) / line[1]))

    results = []
    starts = [max(0, frame_at(f - PRE_FIRE_S, line)) for f, line in zip(fires, lines)]
    for i, fire in enumerate(fires):
        la, lb = lines[i]
        lo = min(starts[i], total)
        bound = starts[i + 1] if i + 1 < len(fires) else total
        bound = min(bound, total)
        res = {'fire': fire}
        window_end = min(bound, frame_at(fire + ONSET_WINDOW_S, lines[i]))
        # The previous play still sounding at the firing event would pass for
        # an instant onset.
        if lo < total and loud[lo]:
            res['status'] = 'busy'
            results.append(res)
            continue
        hits = np.flatnonzero(loud[lo:max(lo, window_end)])
        if len(hits) == 0:
            res['status'] = 'silent'
            results.append(res)
            continue
        onset = lo + int(hits[0])
        last = onset + int(np.flatnonzero(loud[onset:bound])[-1])
        gaps = [(s, ln) for s, ln in silent_runs(~loud[onset:last + 1]) if ln >= MIN_GAP_FRAMES]
        heard = int(loud[onset:last + 1].sum()) + sum(ln for s, ln in silent_runs(~loud[onset:last + 1])
                                                      if ln < MIN_GAP_FRAMES)
        res.update({
            'status': 'ok',
            'onset_frame': onset,
            'latency_ms': (la + lb * onset - fire) * 1e3,
            'gaps_ms': [ln * 1e3 / RATE for _, ln in gaps],
            'gap_at_ms': [s * 1e3 / RATE for s, _ in gaps],
            'heard_ms': heard * 1e3 / RATE,
            'missing_ms': (tone_frames_count[i] - heard) * 1e3 / RATE,
        })
        if i in stops:
            # A stop cuts the tone short: nothing is missing, and the tone's
            # end (the fade's last loud sample) times the stop.
            res['missing_ms'] = 0.0
            res['stop_ms'] = (la + lb * (last + 1) - stops[i]) * 1e3
        results.append(res)
    return results, fit_quality(stamps, a, b, r)


def summarise(results):
    ok = [r for r in results if r['status'] == 'ok']
    lat = np.array([r['latency_ms'] for r in ok]) if ok else np.array([])
    gapped = [r for r in ok if r['gaps_ms']]
    longest = max((max(r['gaps_ms']) for r in gapped), default=0.0)
    short = [r for r in ok if r['missing_ms'] >= 1.0]
    stop = np.array([r['stop_ms'] for r in ok if 'stop_ms' in r])
    long_ok = [r for r in ok if r.get('seconds', TONE_SECONDS) > TONE_SECONDS]
    return {
        'long': len(long_ok),
        'long_gapped': sum(1 for r in long_ok if r['gaps_ms']),
        'plays': len(results),
        'sounded': len(ok),
        'silent': sum(1 for r in results if r['status'] == 'silent'),
        'busy': sum(1 for r in results if r['status'] == 'busy'),
        'median': float(np.median(lat)) if len(lat) else None,
        'p90': float(np.quantile(lat, 0.9)) if len(lat) else None,
        'max': float(lat.max()) if len(lat) else None,
        'min': float(lat.min()) if len(lat) else None,
        'gapped': len(gapped),
        'gaps': sum(len(r['gaps_ms']) for r in gapped),
        'longest_gap': longest,
        'short': len(short),
        'most_missing': max((r['missing_ms'] for r in short), default=0.0),
        'stops': len(stop),
        'stop_median': float(np.median(stop)) if len(stop) else None,
        'stop_p90': float(np.quantile(stop, 0.9)) if len(stop) else None,
        'stop_max': float(stop.max()) if len(stop) else None,
    }


def ms(v):
    return '–' if v is None else '%.1f' % v


def print_table(title, columns, fit, notes):
    """columns: [(heading, summary, new streams, load text)]"""
    print()
    print('### ' + title)
    print()
    print('| figure | ' + ' | '.join(c[0] for c in columns) + ' |')
    print('|---|' + '---|' * len(columns))

    def row(name, fn):
        print('| %s | %s |' % (name, ' | '.join(fn(c) for c in columns)))

    row('plays fired', lambda c: str(c[1]['plays']))
    row('plays that sounded', lambda c: '%d (%d silent, %d overlapping)' % (
        c[1]['sounded'], c[1]['silent'], c[1]['busy']))
    row('firing → first sample, median ms', lambda c: ms(c[1]['median']))
    row('firing → first sample, p90 ms', lambda c: ms(c[1]['p90']))
    row('firing → first sample, max ms', lambda c: ms(c[1]['max']))
    row('firing → first sample, min ms', lambda c: ms(c[1]['min']))
    row('plays with gaps ≥ 1 ms', lambda c: '%d of %d (%d gaps)' % (c[1]['gapped'], c[1]['sounded'], c[1]['gaps']))
    if any(c[1]['long'] for c in columns):
        row('… of them long plays', lambda c: '%d of %d' % (c[1]['long_gapped'], c[1]['long']))
    row('longest gap ms', lambda c: ms(c[1]['longest_gap']))
    row('plays missing ≥ 1 ms of the tone', lambda c: '%d (most %s ms)' % (c[1]['short'], ms(c[1]['most_missing'])))
    if any(c[1]['stops'] for c in columns):
        row('stopping press → tone silent, median / p90 / max ms (plays)', lambda c: '%s / %s / %s (%d)' % (
            ms(c[1]['stop_median']), ms(c[1]['stop_p90']), ms(c[1]['stop_max']), c[1]['stops']))
    row('new playback streams during the plays', lambda c: str(c[2]))
    row('load average (1 min) before → after', lambda c: c[3])
    print()
    print('Clock fit: %d stamps over %.0f s; sink clock %+.0f ppm from nominal; stamps lie %.2f ms (median) / '
          '%.2f ms (p95) above the line; fits of the two halves agree within %s ms (each play is placed by a '
          'line through the stamps %.1f s before to %.1f s after its firing).' % (
              fit['stamps'], fit['seconds'], fit['ppm'], fit['above_p50_ms'], fit['above_p95_ms'],
              ms(fit.get('halves_ms')), LOCAL_BEFORE_S, LOCAL_AFTER_S))
    for n in notes:
        print(n)


def loadavg():
    return os.getloadavg()[0]


# --- the X side -------------------------------------------------------------

class XSide:
    """Finds the program's window and types into it through XTEST, from this
    process, so no helper process start lies between the logged time and the
    event."""

    def __init__(self):
        from Xlib import X, XK, display
        from Xlib.ext import xtest
        self.X, self.xtest = X, xtest
        self.d = display.Display()
        if not self.d.has_extension('XTEST'):
            raise SystemExit('onair: the X server has no XTEST extension')
        self.root = self.d.screen().root
        self.pid_atom = self.d.intern_atom('_NET_WM_PID')
        self.type_atom = self.d.intern_atom('_NET_WM_WINDOW_TYPE')
        self.dialog_atom = self.d.intern_atom('_NET_WM_WINDOW_TYPE_DIALOG')
        self.name_atom = self.d.intern_atom('_NET_WM_NAME')
        self.XK = XK

    def windows_of(self, pid):
        """The program's viewable top-level windows: (is a dialog, title, window,
        geometry), its main window first."""
        X = self.X
        found = []
        for w in self.root.query_tree().children:
            try:
                prop = w.get_full_property(self.pid_atom, X.AnyPropertyType)
                if not prop or int(prop.value[0]) != pid:
                    continue
                if w.get_attributes().map_state != X.IsViewable:
                    continue
                types = w.get_full_property(self.type_atom, X.AnyPropertyType)
                dialog = bool(w.get_wm_transient_for()) or bool(
                    types and self.dialog_atom in list(types.value))
                name = w.get_full_property(self.name_atom, X.AnyPropertyType)
                title = name.value.decode('utf-8', 'replace') if name else (w.get_wm_name() or '')
                found.append((dialog, title, w, w.get_geometry()))
            except Exception:  # a window that went away while we looked
                continue
        found.sort(key=lambda f: (f[0], -f[3].width * f[3].height))
        return found

    def wait_for_window(self, pid, proc, timeout):
        """The main window; a modal box that comes up instead (a start-up
        message) would take every key, so it stops the run."""
        end = now() + timeout
        found = []
        while now() < end:
            if proc.poll() is not None:
                raise SystemExit('onair: the program ended (exit code %d) before its window came up' % proc.returncode)
            found = self.windows_of(pid)
            if found and not found[0][0]:
                return found
            time.sleep(0.1)
        if found:
            raise SystemExit('onair: the program shows a dialog ("%s") instead of its window' % found[0][1])
        raise SystemExit('onair: no window of the program appeared within %.0f s' % timeout)

    def focus(self, window, geometry):
        X = self.X
        window.set_input_focus(X.RevertToPointerRoot, X.CurrentTime)
        self.xtest.fake_input(self.d, X.MotionNotify, x=geometry.x + geometry.width // 2,
                              y=geometry.y + geometry.height // 2)
        self.d.sync()

    def keycode(self, key):
        code = self.d.keysym_to_keycode(self.XK.string_to_keysym(key))
        if not code:
            raise SystemExit('onair: the X server has no key for %r' % key)
        return code

    def press(self, code):
        """Sends the key down and returns the clock just before it went."""
        t = now()
        self.xtest.fake_input(self.d, self.X.KeyPress, code)
        self.d.sync()
        return t

    def release(self, code):
        self.xtest.fake_input(self.d, self.X.KeyRelease, code)
        self.d.sync()

    def middle_click(self, x, y):
        X = self.X
        self.xtest.fake_input(self.d, X.MotionNotify, x=x, y=y)
        self.xtest.fake_input(self.d, X.ButtonPress, 2)
        self.d.sync()
        time.sleep(0.05)
        self.xtest.fake_input(self.d, X.ButtonRelease, 2)
        self.d.sync()


def slot_centre(geometry, slot, menu_bar=24):
    """Where slot n's button sits in a window of this size, as the program
    lays its grid out (models/window/gridlayout.cpp), below a menu bar of
    about menu_bar pixels; the button is over 38 pixels high, so a guess of
    the menu bar's height within ±15 still lands on it."""
    a, b = geometry.height / 545.0, geometry.width / 710.0
    w, h = int(225 * b), int(38 * a)
    left, gap, top, row_gap = int(8 * b), int(7 * b), int(8 * a) + 30, int(8 * a)
    c, r = (slot - 1) // 10, (slot - 1) % 10
    return (geometry.x + left + c * (w + gap) + w // 2,
            geometry.y + menu_bar + top + r * (h + row_gap) + h // 2)


def streams_on(sink):
    """The playback streams on the named sink."""
    sinks = subprocess.run(['pactl', 'list', 'short', 'sinks'], capture_output=True, text=True,
                           timeout=5).stdout
    index = [line.split('\t')[0] for line in sinks.splitlines() if len(line.split('\t')) > 1
             and line.split('\t')[1] == sink]
    if not index:
        return []
    return [line for line in live_streams() if len(line.split('\t')) > 1 and line.split('\t')[1] == index[0]]


# --- load ---------------------------------------------------------------------

class Load:
    """stress-ng --cpu 4 keeps both cores busy. Interleaved runs pause and resume
    its process group instead of restarting it, so the load is there at once."""

    def __init__(self, children, load_args, workdir):
        # stress-ng wants a writable working folder and quits at once without
        # one; a load that never ran would pass quiet plays off as loaded ones.
        log_path = os.path.join(workdir, 'load.log')
        with open(log_path, 'w') as log:
            self.proc = children.start(['stress-ng'] + load_args.split() + ['--timeout', '3600'],
                                       group=True, cwd=workdir, stdout=log, stderr=subprocess.STDOUT)
        time.sleep(0.5)
        if self.proc.poll() is not None:
            with open(log_path) as log:
                reason = log.read().strip().splitlines()
            raise SystemExit('onair: the load (stress-ng %s) ended at once: %s'
                             % (load_args, reason[-1] if reason else 'exit code %d' % self.proc.returncode))
        self.on = True

    def set(self, on):
        if on != self.on:
            os.killpg(self.proc.pid, signal.SIGCONT if on else signal.SIGSTOP)
            self.on = on


# --- runs -----------------------------------------------------------------------

def plan(args, mode, rng):
    """Each play as (who, loaded, seconds): who plays it ('program' or 'paplay'),
    under load or not, and the tone's length. With a reference, each play of the
    program has a paplay play of the same kind beside it, in random order."""
    if args.interleave:
        conditions = [False] * args.plays + [True] * args.plays
        random.shuffle(conditions)
    else:
        conditions = [args.stress] * args.plays
    plays = []
    for loaded in conditions:
        seconds = args.long_seconds if rng.random() < args.long_share else TONE_SECONDS
        pair = [(mode, loaded, seconds)]
        if args.reference and mode == 'program':
            pair.append(('paplay', loaded, seconds))
            random.shuffle(pair)
        plays += pair
    return plays


# --- the program's own play records (TAFELTON_PLAY_LOG) ---------------------

# What a play's record can show, as (name, test, meaning); each is looked for
# in the plays with a gap and in those without.
SIGNS = [
    ('late_calls', lambda r: r['late_calls'] > 0, 'an output call came after the queue must have run out'),
    ('underflows', lambda r: r['underflows'] > 0, 'the output said it ran dry'),
    ('server_underflows', lambda r: r['server_underflows'] > 0, "the sound server's underflow notice"),
    ('server_overflows', lambda r: r['server_overflows'] > 0, "the sound server's overflow notice"),
    ('starvations', lambda r: r['starvations'] > 0, "the play's ring ran dry (decoder behind)"),
    ('call_gap', lambda r: r['longest_call_gap_ms'] > 0.75 * r['queue_ms'] > 0,
     'two output calls further apart than 3/4 of the queue'),
    ('other_rewrites', lambda r: r['rewrites'] > (1 if r.get('start_from', -1) >= 0 else 0),
     'the queue was rewritten while it sounded (another press or stop)'),
    ('tight_rewrite', lambda r: r.get('nearest_rewrite_ms') is not None and r['nearest_rewrite_ms'] < 2.0,
     "a rewrite began under 2 ms from the server's read index"),
    ('queue_low', lambda r: r.get('lowest_queue_ms') is not None and r['lowest_queue_ms'] < 0.25 * r['queue_ms'],
     "a call came with under 1/4 of the queue left at the server (the request came late)"),
    ('long_hold', lambda r: r.get('longest_hold_ms', 0) > 5.0,
     'a press or stop kept an output call waiting over 5 ms (the rewrite held the lock)'),
    ('not_realtime', lambda r: not r.get('scheduling', '').startswith(('SCHED_RR', 'SCHED_FIFO')),
     'the output thread had no real-time scheduling'),
]


def read_records(path):
    records = []
    try:
        with open(path) as f:
            for line in f:
                try:
                    records.append(json.loads(line))
                except ValueError:
                    pass
    except OSError:
        return []
    return sorted((r for r in records if r.get('press_ns')), key=lambda r: r['press_ns'])


def join_records(results, records):
    """Gives each of the program's plays the record of the stream its press
    started: the first one pressed after the firing event, within a second."""
    presses = np.array([r['press_ns'] / 1e9 for r in records])
    taken = set()
    for res in results:
        if res['who'] != 'program' or not len(presses):
            continue
        i = int(np.searchsorted(presses, res['fire']))
        if i < len(records) and i not in taken and presses[i] - res['fire'] < 1.0:
            res['record'] = records[i]
            taken.add(i)


def record_text(r):
    parts = ['%s %d' % (k, r[k]) for k in ('late_calls', 'underflows', 'server_underflows', 'server_overflows',
                                           'starvations') if r.get(k)]
    parts.append('longest call gap %.1f ms (queue %.0f ms)' % (r['longest_call_gap_ms'], r['queue_ms']))
    if r.get('lowest_queue_ms') is not None:
        parts.append('least queued at a call %.1f ms' % r['lowest_queue_ms'])
    if r.get('longest_hold_ms'):
        parts.append('longest hold %.2f ms' % r['longest_hold_ms'])
    if r.get('rewrites'):
        near = r.get('nearest_rewrite_ms')
        parts.append('%d rewrites%s' % (r['rewrites'], '' if near is None else ', nearest %.1f ms' % near))
    parts.append(r.get('scheduling', '?'))
    return ', '.join(parts)


def print_records(results):
    """Which of the record's signs lined up with the gaps heard."""
    mine = [r for r in results if r['who'] == 'program' and r['status'] == 'ok']
    if not mine:
        return
    with_record = [r for r in mine if 'record' in r]
    print()
    print("### The program's play records beside the gaps")
    print()
    if not with_record:
        print('No play records were found (is TAFELTON_PLAY_LOG honoured by this build?).')
        return
    gapped = [r for r in with_record if r['gaps_ms']]
    clean = [r for r in with_record if not r['gaps_ms']]
    print('| sign in the record | plays with a gap (%d) | plays without (%d) |' % (len(gapped), len(clean)))
    print('|---|---|---|')
    for name, test, meaning in SIGNS:
        print('| %s: %s | %d | %d |' % (name, meaning, sum(1 for r in gapped if test(r['record'])),
                                         sum(1 for r in clean if test(r['record']))))
    print()
    if len(with_record) < len(mine):
        print('%d plays that sounded had no record.' % (len(mine) - len(with_record)))
    for i, r in enumerate(results):
        if r.get('record') and r.get('gaps_ms'):
            print('- play %d (%s, %.0f s): gaps %s; record: %s' % (
                i + 1, 'loaded' if r['loaded'] else 'quiet', r['seconds'],
                ', '.join('%.1f ms at %.0f ms' % g for g in zip(r['gaps_ms'], r['gap_at_ms'])),
                record_text(r['record'])))


def spacing(rng):
    return rng.uniform(0.4, 1.2)


def boost(notes):
    """Under load, a measuring process at normal priority would be preempted
    between logging a time and sending the event, or stamp chunks late: both
    would be charged to the program. So this process and its recorder run at
    nice -10; the program, the X server and the load stay at normal priority."""
    try:
        os.setpriority(os.PRIO_PROCESS, 0, -10)
    except PermissionError:
        notes.append('Note: could not raise the measuring process to nice -10; under load its own delays '
                     'add to the figures.')


def run(args, mode):
    rng = random.Random(args.seed)
    random.seed(args.seed)
    children = Children(args.pid_file)
    notes = []
    boost(notes)
    try:
        return _run(args, mode, rng, children, notes)
    finally:
        children.end_all()


def _run(args, mode, rng, children, notes):
    watch = StreamWatch(children)
    recorder = Recorder(children, args.device, args.record_latency)
    if not recorder.wait_for_data(10.0):
        raise SystemExit('onair: no audio from the sink monitor %s within 10 s' % args.device)

    x = app = key = None
    if mode == 'program':
        x = XSide()
        env = dict(os.environ)
        for item in args.env:
            name, _, value = item.partition('=')
            env[name] = value
        app_out = open(os.path.join(args.workdir, 'program.log'), 'w')
        command = [args.binary] + args.arg + [args.cart]
        if args.as_user:
            # An ordinary user's rights, in this same session, with the limits
            # a desktop login gives by default: no real-time priority of its
            # own (RLIMIT_RTPRIO 0) and 8 MiB of locked memory.
            uid, gid = args.as_user
            command = ['prlimit', '--rtprio=0:0', '--memlock=8388608:8388608',
                       'setpriv', '--reuid=%d' % uid, '--regid=%d' % gid, '--clear-groups', '--'] + command
        app = children.start(command, env=env, stdout=app_out, stderr=subprocess.STDOUT)
        found = x.wait_for_window(app.pid, app, 30.0)
        _, _, window, geometry = found[0]
        x.focus(window, geometry)
        key = x.keycode(args.key)
        end = now() + 10.0
        while now() < end and not live_streams():
            time.sleep(0.1)
        if not live_streams():
            raise SystemExit('onair: the program opened no stream on the virtual sound card within 10 s '
                             '(is it playing into its null output?)')
        if args.prelisten_slot:
            # A middle click pre-listens the slot on the second sink; it must
            # sound there, and only there, for the whole run.
            before = len(streams_on(args.prelisten_sink))
            x.middle_click(*slot_centre(geometry, args.prelisten_slot))
            end = now() + 10.0
            while now() < end and len(streams_on(args.prelisten_sink)) <= before:
                time.sleep(0.1)
            if not streams_on(args.prelisten_sink):
                raise SystemExit('onair: no pre-listen stream appeared on %s within 10 s' % args.prelisten_sink)
            notes.append('Pre-listen: slot %d plays on %s through the run (%d stream(s) there at the start).'
                         % (args.prelisten_slot, args.prelisten_sink, len(streams_on(args.prelisten_sink))))

    schedule = plan(args, mode, rng)
    conditions = [loaded for _, loaded, _ in schedule]
    load = Load(children, args.load, args.workdir) if any(conditions) else None
    if load and not conditions[0]:
        load.set(False)
    keys = {TONE_SECONDS: key, args.long_seconds: x.keycode(args.long_key) if x else None}
    tones = {TONE_SECONDS: args.tone, args.long_seconds: args.long_tone}
    time.sleep(2.0)  # the program's own start-up work and the load settle

    fires, loads_before, loads_after = [], {False: [], True: []}, {False: [], True: []}
    stops = {}  # play index → clock just before the stopping press
    t_start = now()
    for i, (who, loaded, seconds) in enumerate(schedule):
        if load:
            if load.on != loaded:
                load.set(loaded)
                time.sleep(0.5)
        loads_before[loaded].append(loadavg())
        if who == 'program':
            if app.poll() is not None:
                raise SystemExit('onair: the program ended (exit code %d) during play %d' % (app.returncode, i + 1))
            t = x.press(keys[seconds])
            time.sleep(0.05)
            x.release(keys[seconds])
            if seconds > TONE_SECONDS and rng.random() < args.stop_share:
                # A second press on the playing slot stops it, somewhere in
                # its middle; the listener hears the fade end the tone.
                time.sleep(rng.uniform(1.0, seconds - 2.0))
                stops[len(fires)] = x.press(keys[seconds])
                time.sleep(0.05)
                x.release(keys[seconds])
                time.sleep(0.3 + spacing(rng))
            else:
                # The clip plays to its end; the next press must find the slot idle.
                time.sleep(seconds + spacing(rng))
        else:
            t = now()
            p = children.start(['paplay', '--device=' + args.sink, tones[seconds]],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                p.wait(timeout=seconds + 10.0)
            except subprocess.TimeoutExpired:
                children.end(p)
                notes.append('Warning: paplay of play %d did not end within 10 s of its sound' % (i + 1))
            time.sleep(spacing(rng))
        fires.append(t)
        loads_after[loaded].append(loadavg())
    t_end = now()
    if load:
        load.set(False)
    frames, stamps = recorder.finish(children)
    if app is not None and app.poll() is not None:
        notes.append('Warning: the program ended (exit code %d) before the run did.' % app.returncode)
    elif app is not None:
        for dialog, title, _, _ in x.windows_of(app.pid):
            if dialog:
                notes.append('Warning: the program shows a dialog ("%s") after the plays; it may have taken keys.'
                             % title)

    if mode == 'program' and args.prelisten_slot:
        left = streams_on(args.prelisten_sink)
        notes.append('Pre-listen: %d stream(s) on %s at the end of the run.' % (len(left), args.prelisten_sink))
    if len(stamps) < 20:
        raise SystemExit('onair: too few audio chunks arrived (%d) to time the recording' % len(stamps))
    results, fit = analyse(frames, stamps, fires, [int(round(RATE * sec)) for _, _, sec in schedule], stops)
    for r, (who, loaded, seconds) in zip(results, schedule):
        r.update(who=who, loaded=loaded, seconds=seconds)
    if getattr(args, 'play_log', None):
        time.sleep(0.5)  # the last play's record is written once the program let go of it
        join_records(results, read_records(args.play_log))

    if args.keep:
        os.makedirs(args.keep, exist_ok=True)
        write_wav(os.path.join(args.keep, 'recording.wav'), frames)
        np.savetxt(os.path.join(args.keep, 'stamps.txt'), stamps, fmt='%.6f')

    # Each new stream is charged to the play that was sounding (or last fired).
    stream_times = [t for t in watch.times() if t_start <= t <= t_end + 0.3]
    owner = [schedule[max(0, int(np.searchsorted(fires, t, side='right')) - 1)][:2] for t in stream_times]
    columns = []
    names = {'program': os.path.basename(args.binary) if mode == 'program' else '', 'paplay': 'paplay'}
    for who in ('program', 'paplay'):
        for loaded in (False, True):
            picked = [r for r in results if r['loaded'] == loaded and r['who'] == who]
            if not picked:
                continue
            heading = 'under load (stress-ng %s)' % args.load if loaded else 'quiet'
            if args.reference and mode == 'program':
                heading = '%s, %s' % (names[who], heading)
            lb, la = loads_before[loaded], loads_after[loaded]
            columns.append((heading, summarise(picked), sum(1 for o in owner if o == (who, loaded)),
                            '%.2f → %.2f' % (lb[0], la[-1])))
    for i, r in enumerate(results):
        if r['status'] != 'ok':
            notes.append('Play %d%s: %s.' % (i + 1, ' (loaded)' if r['loaded'] else '',
                                              'no sound within %.1f s' % ONSET_WINDOW_S if r['status'] == 'silent'
                                              else 'the previous play was still sounding at its firing'))
        elif r['gaps_ms']:
            gaps = ', '.join('%.1f ms at %.0f ms' % g for g in zip(r['gaps_ms'], r['gap_at_ms']))
            notes.append('Play %d%s%s, %.0f s: gaps %s into the tone; %.1f ms of the tone missing.' % (
                i + 1, ' (paplay)' if r['who'] == 'paplay' and mode == 'program' else '',
                ' (loaded)' if r['loaded'] else '', r['seconds'], gaps, r['missing_ms']))
    if stream_times:
        notes.append('New playback streams at (s after the first firing): %s.' % ', '.join(
            '%.2f' % (t - fires[0]) for t in stream_times[:40]) + (' …' if len(stream_times) > 40 else ''))
    subject = 'paplay (from process start)' if mode == 'paplay' else os.path.basename(args.binary)
    title = '%s: firing → first sample at the virtual sound card' % subject
    print_table(title, columns, fit, notes)
    if mode == 'program':
        print_records(results)
    if args.keep:
        with open(os.path.join(args.keep, 'plays.json'), 'w') as f:
            json.dump({'summary': {c[0]: dict(c[1], new_streams=c[2]) for c in columns},
                       'fit': fit, 'plays': results, 'fires': fires, 'stops': stops,
                       'stream_times': [t - fires[0] for t in stream_times]}, f, indent=1)
    return 0


# --- a kept run, analysed again ---------------------------------------------

def reanalyse(args):
    """Reads what --keep stored (the recording, its stamps, the firing events
    and, beside them, the program's play records) and analyses it again, so
    that a change to the analysis can be tried on runs already made."""
    d = args.dir
    with wave.open(os.path.join(d, 'recording.wav')) as w:
        frames = np.frombuffer(w.readframes(w.getnframes()), dtype='<i2').reshape(-1, w.getnchannels())
    stamps = np.loadtxt(os.path.join(d, 'stamps.txt')).reshape(-1, 2)
    with open(os.path.join(d, 'plays.json')) as f:
        kept = json.load(f)
    plays, fires = kept['plays'], kept['fires']
    stops = {int(k): v for k, v in kept.get('stops', {}).items()}
    results, fit = analyse(frames, stamps, fires, [int(round(RATE * p['seconds'])) for p in plays], stops)
    for r, p in zip(results, plays):
        r.update(who=p['who'], loaded=p['loaded'], seconds=p['seconds'])
    records = os.path.join(d, 'plays.jsonl')
    if os.path.exists(records):
        join_records(results, read_records(records))
    columns, notes = [], []
    for who in ('program', 'paplay'):
        for loaded in (False, True):
            picked = [r for r in results if r['loaded'] == loaded and r['who'] == who]
            if picked:
                columns.append(('%s, %s' % (who, 'under load' if loaded else 'quiet'), summarise(picked), 0, '–'))
    for i, r in enumerate(results):
        if r['status'] == 'ok' and r['gaps_ms']:
            notes.append('Play %d, %.0f s: gaps %s into the tone; %.1f ms of the tone missing.' % (
                i + 1, r['seconds'], ', '.join('%.1f ms at %.0f ms' % g for g in zip(r['gaps_ms'], r['gap_at_ms'])),
                r['missing_ms']))
        elif r['status'] != 'ok':
            notes.append('Play %d: %s.' % (i + 1, r['status']))
    print_table('%s analysed again' % d, columns, fit, notes)
    if any(r.get('record') for r in results):
        print_records(results)
    return 0


# --- self-test --------------------------------------------------------------

def self_test(args):
    """Puts known plays into a synthetic recording, with stamps that arrive late
    by random amounts and a sink clock that runs off nominal, and checks that the
    analysis finds each onset and each gap where they were put."""
    rng = np.random.default_rng(args.seed)
    tone = tone_frames()
    seconds = 40
    rec = np.zeros((RATE * seconds, CHANNELS), dtype='<i2')
    ppm = 350.0
    t0 = 1000.0
    # True clock of frame n on the sink.
    # The sink loses 120 ms of clock between two plays, as a graph that
    # skips cycles does: the plays after it must still be placed right.
    step_at, step_s = int(9.25 * RATE), 0.120
    true_t = lambda n: t0 + n / (RATE * (1 + ppm * 1e-6)) + (step_s if n >= step_at else 0.0)

    # (onset second, latency ms, gaps as (offset ms, length ms))
    plays = [(1.0, 7.0, []), (3.0, 12.5, []), (5.0, 20.0, [(300.0, 1.1)]),
             (7.0, 33.3, [(100.0, 5.0), (700.0, 131.0)]), (10.0, 4.0, []),
             (12.0, 55.0, [(0.5, 2.0)]), (15.0, 18.0, [])]
    fires, truth = [], []
    for start_s, latency, gaps in plays:
        onset = int(start_s * RATE)
        body = tone.copy()
        for off_ms, len_ms in gaps:
            s = int(round(off_ms * RATE / 1000))
            body = np.concatenate((body[:s], np.zeros((int(round(len_ms * RATE / 1000)), CHANNELS), '<i2'),
                                   body[s:]))
        rec[onset:onset + len(body)] = body
        if start_s == 10.0:
            # A dip shorter than a gap: 40 frames of silence in place of tone.
            rec[onset + 20000:onset + 20040] = 0
        fires.append(true_t(onset) - latency / 1000)
        truth.append((latency, [g[1] for g in gaps if round(g[1] * RATE / 1000) >= MIN_GAP_FRAMES]))
    # A press that never sounded.
    fires.append(true_t(int(18.0 * RATE)))
    truth.append((None, []))

    # Chunks of 5 ms; arrival late by a small jitter, now and then by a lot,
    # and a backlog delivered in one burst at the start.
    chunk = int(RATE * 0.005)
    ends = np.arange(chunk, len(rec) + 1, chunk)
    delay = rng.exponential(0.0008, len(ends)) + 0.0002
    spikes = rng.random(len(ends)) < 0.05
    delay[spikes] += rng.uniform(0.005, 0.060, spikes.sum())
    arrive = np.array([true_t(n) for n in ends]) + delay
    arrive[:100] = np.maximum(arrive[:100], arrive[100])
    stamps = np.column_stack((ends, arrive))

    results, fit = analyse(rec, stamps, fires, len(tone))
    worst = 0.0
    failures = []
    for i, (res, (latency, gaps)) in enumerate(zip(results, truth)):
        if latency is None:
            if res['status'] != 'silent':
                failures.append('play %d: a silent press was taken as %s' % (i + 1, res['status']))
            continue
        if res['status'] != 'ok':
            failures.append('play %d: %s' % (i + 1, res['status']))
            continue
        err = res['latency_ms'] - latency
        worst = max(worst, abs(err))
        found = [round(g, 1) for g in res['gaps_ms']]
        want = [round(g, 1) for g in gaps]
        if found != want:
            failures.append('play %d: gaps %s, expected %s' % (i + 1, found, want))
        if abs(res['missing_ms']) > 0.05:
            failures.append('play %d: %.2f ms of the tone missing' % (i + 1, res['missing_ms']))
    print('Self-test on a synthetic recording (%d plays, %d gaps, sink clock %+.0f ppm and a %.0f-ms step, '
          'stamps late by 0.2–1 ms with 5 %% of them 5–60 ms late):' % (
              len(plays), sum(len(p[2]) for p in plays), ppm, step_s * 1e3))
    print('- onsets: largest error %.2f ms; clock fit: %+.0f ppm found, halves agree within %s ms'
          % (worst, fit['ppm'], ms(fit.get('halves_ms'))))
    if worst > 1.0:
        failures.append('an onset was off by %.2f ms' % worst)
    for f in failures:
        print('- FAIL: ' + f)
    print('- ' + ('passed' if not failures else 'FAILED'))
    return 0 if not failures else 1


# --- entry ------------------------------------------------------------------

def main():
    p = argparse.ArgumentParser(prog='onair.py')
    sub = p.add_subparsers(dest='cmd', required=True)
    t = sub.add_parser('tone')
    t.add_argument('file')
    t.add_argument('seconds', nargs='?', type=float, default=TONE_SECONDS)
    for name in ('program', 'paplay'):
        m = sub.add_parser(name)
        m.add_argument('--plays', type=int, required=True)
        m.add_argument('--stress', action='store_true')
        m.add_argument('--interleave', action='store_true')
        m.add_argument('--load', default='--cpu 4')
        m.add_argument('--sink', default='vsink')
        m.add_argument('--device', default='vsink.monitor')
        m.add_argument('--record-latency', type=int, default=5, metavar='MS')
        m.add_argument('--tone', required=True)
        m.add_argument('--long-tone')
        m.add_argument('--long-seconds', type=float, default=6.0)
        m.add_argument('--long-share', type=float, default=0.0)
        m.add_argument('--stop-share', type=float, default=0.0)
        m.add_argument('--reference', action='store_true')
        m.add_argument('--workdir', required=True)
        m.add_argument('--pid-file')
        m.add_argument('--keep')
        m.add_argument('--seed', type=int, default=None)
        if name == 'program':
            m.add_argument('--binary', required=True)
            m.add_argument('--cart', required=True)
            m.add_argument('--key', default='1')
            m.add_argument('--long-key', default='2')
            m.add_argument('--prelisten-slot', type=int, default=0)
            m.add_argument('--prelisten-sink', default='cuesink')
            m.add_argument('--play-log')
            m.add_argument('--as-user', nargs=2, metavar=('UID', 'GID'), type=int)
            m.add_argument('--env', action='append', default=[])
            m.add_argument('--arg', action='append', default=[])
    a = sub.add_parser('reanalyse')
    a.add_argument('dir')
    s = sub.add_parser('self-test')
    s.add_argument('--seed', type=int, default=1)
    args = p.parse_args()

    if args.cmd == 'tone':
        write_wav(args.file, tone_frames(args.seconds))
        return 0
    if args.cmd == 'self-test':
        return self_test(args)
    if args.cmd == 'reanalyse':
        return reanalyse(args)
    if args.seed is None:
        args.seed = int(time.time())
    log('onair: seed %d' % args.seed)
    return run(args, args.cmd)


if __name__ == '__main__':
    # SIGTERM from run.sh's trap ends the run through the same clean-up path.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    sys.exit(main())
