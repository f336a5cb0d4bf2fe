#!/usr/bin/python3
"""The window's timing, an old build beside a new one, under load.

Runs the real zantik of two builds side by side, each under its own Xvfb
with openbox, in four situations: quiet; load (a busy process on every
core, started and ended here by PID) present before the game starts; load
only during the speed measurement; load starting after it. For each it
prints the level-1 fall step (median, min, max, ratio to 0.8 s), the
level-10 step, the game thread's and the presenting thread's processor
share while playing and while waiting for a key, key -> frame p50/p99 from
the window's own timing log, SPACE -> first visible fade frame, the fade's
length and start -> first visible frame, the last three seen on the X
server through the DAMAGE extension.

Then it measures key -> changed pixels on the X server (DAMAGE) for the
bare SDL2 program (bench/bare_sdl.cpp), the new and the old game, keys
interleaved in one run, quiet and then with a busy process on every core:
key -> first changed pixels and key -> whole answer (the last change in
the answer's rows before 40 ms without any), and start -> first visible
frame for all three, and prints the ratios to the bare program. The game
thread's wake-ups a second come from its schedstat (periods on a core).

    bench/pacing_report.py [--old-commit C] [--old BUILD] [--new BUILD]

Without --new the working tree is built as Release into build/bench-new;
without --old the commit (default 142fdf3) is checked out with git archive
and built into build/bench-old. Needs xvfb, openbox and python3-xlib.
Run by hand: it takes about five minutes and keeps every core busy for
about two of them.
"""

import argparse
import os
import random
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from Xlib import X, XK, display, error
from Xlib.ext import damage, xtest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LEVEL_1_STEP = 0.8
LEVEL_10_STEP = 0.08
SHORT = {'quiet': 'quiet', 'load before start': 'before', 'load during the measurement': 'during',
         'load after the measurement': 'after'}
OPTION_ROWS = (625, 720)  # window rows of the NEXT / BEEP lights at 960 x 720
KEYS_IN_PLAY = 120  # NEXT and BEEP in turn, in each situation


def log(text):
    print(text, file=sys.stderr, flush=True)


# ---- builds ---------------------------------------------------------------------------

def cmake_build(source, build):
    subprocess.run(['cmake', '-S', source, '-B', build, '-DCMAKE_BUILD_TYPE=Release',
                    '-DZANTIK_TESTS=OFF'], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(['cmake', '--build', build, '-j', '8'], check=True,
                   stdout=subprocess.DEVNULL)


def build_new(path):
    if not os.path.exists(os.path.join(path, 'zantik')):
        log('building the working tree into ' + path)
        cmake_build(ROOT, path)
    return path


def build_old(path, commit):
    if not os.path.exists(os.path.join(path, 'build', 'zantik')):
        log('building %s into %s' % (commit, path))
        source = os.path.join(path, 'source')
        shutil.rmtree(source, ignore_errors=True)
        os.makedirs(source)
        archive = subprocess.run(['git', '-C', ROOT, 'archive', commit], check=True,
                                 stdout=subprocess.PIPE).stdout
        subprocess.run(['tar', '-x', '-C', source], input=archive, check=True)
        cmake_build(source, os.path.join(path, 'build'))
    return os.path.join(path, 'build')


# ---- load -------------------------------------------------------------------------------

class load:
    """A busy process on every core, ended by PID."""

    def __init__(self):
        self.pids = []

    def start(self):
        if self.pids:
            return
        for _ in range(os.cpu_count()):
            self.pids.append(subprocess.Popen(['/bin/sh', '-c', 'while :; do :; done']).pid)

    def stop(self):
        for pid in self.pids:
            try:
                os.kill(pid, signal.SIGKILL)
                os.waitpid(pid, 0)
            except OSError:
                pass
        self.pids = []


# ---- processor time ---------------------------------------------------------------------

def task_times(pid, field=0):
    """Nanoseconds on a processor for every thread of pid (field 2: the
    periods it ran, one per wake-up)."""
    times = {}
    try:
        for tid in os.listdir('/proc/%d/task' % pid):
            try:
                with open('/proc/%d/task/%s/schedstat' % (pid, tid)) as f:
                    times[int(tid)] = int(f.read().split()[field])
            except OSError:
                pass
    except OSError:
        pass
    return times


def shares(pid, before, after, seconds):
    """Percent of a core: (presenting thread, busiest other thread = game)."""
    def used(tid):
        return (after.get(tid, 0) - before.get(tid, 0)) / 1e9 / seconds * 100
    others = [used(t) for t in after if t != pid]
    return used(pid), max(others) if others else 0.0


def game_wakes(pid, before, after, seconds):
    """Wake-ups a second of the busiest thread but the main one (the game's)
    from the (time, periods) pairs of task_times."""
    others = [t for t in after[0] if t != pid]
    if not others:
        return 0.0
    game = max(others, key=lambda t: after[0][t] - before[0].get(t, 0))
    return (after[1].get(game, 0) - before[1].get(game, 0)) / seconds


# ---- the X server -----------------------------------------------------------------------

class x_screen:
    """An Xvfb of our own with openbox, and a connection that watches the
    damage of every window made on it."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ['Xvfb', '-displayfd', str(write_end), '-screen', '0', '1280x1024x24',
             '-nolisten', 'tcp'], pass_fds=(write_end,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b''
        deadline = time.monotonic() + 20
        while not number.endswith(b'\n') and time.monotonic() < deadline:
            ready, _, _ = select.select([read_end], [], [], 0.5)
            if ready:
                chunk = os.read(read_end, 16)
                if not chunk:
                    break
                number += chunk
        os.close(read_end)
        if not number.endswith(b'\n'):
            raise RuntimeError('Xvfb did not start')
        self.name = ':' + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.name)
        self.env.pop('WAYLAND_DISPLAY', None)
        self.openbox = subprocess.Popen(['openbox'], env=self.env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.d = display.Display(self.name)
        self.d.set_error_handler(lambda *args: None)  # windows that vanish, input-only ones
        self.d.damage_query_version()
        self.damage_event = self.d.extension_event.DamageNotify
        self.root = self.d.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.d.sync()
        self.events = []  # (monotonic time, drawable, y, height)
        self.watched = set()
        time.sleep(0.5)  # openbox takes the screen

    def pump(self, timeout=0.0):
        """Reads every event waiting (or coming within timeout)."""
        if self.d.pending_events() == 0:
            ready, _, _ = select.select([self.d.fileno()], [], [], timeout)
            if not ready:
                return
        while self.d.pending_events():
            event = self.d.next_event()
            now = time.monotonic()
            if event.type == X.CreateNotify:
                self.watch(event.window)
            elif event.type == X.DestroyNotify:
                # A new client may be given the same window id again.
                self.watched.discard(event.window.id)
            elif event.type == self.damage_event:
                self.events.append((now, event.drawable.id, event.area.y, event.area.height))

    def watch(self, window):
        if window.id in self.watched:
            return
        self.watched.add(window.id)
        window.damage_create(damage.DamageReportRawRectangles)
        try:
            window.change_attributes(event_mask=X.SubstructureNotifyMask)
        except error.XError:
            pass
        self.d.flush()

    def find(self, title, timeout=10):
        """The window of that title, once mapped."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.pump(0.005)
            found = self.search(self.root, title)
            if found is not None:
                return found
        raise RuntimeError('no window ' + title)

    def search(self, window, title):
        try:
            children = window.query_tree().children
        except error.XError:
            return None
        for child in children:
            try:
                if (child.get_wm_name() == title and
                        child.get_attributes().map_state == X.IsViewable):
                    return child
            except error.XError:
                continue
            found = self.search(child, title)
            if found is not None:
                return found
        return None

    def visible(self, window):
        """True when three rows of the window hold a pixel that is not black."""
        try:
            geometry = window.get_geometry()
            for y in (geometry.height // 100, geometry.height // 2, geometry.height * 99 // 100):
                image = window.get_image(0, y, geometry.width, 1, X.ZPixmap, 0xFFFFFF)
                if any(image.data):
                    return True
        except error.XError:
            pass
        return False

    def key(self, window, keysym):
        """Presses and releases the key (with Shift where the keysym needs
        it); returns the time it was sent."""
        wanted = XK.string_to_keysym(keysym)
        code = self.d.keysym_to_keycode(wanted)
        shift = self.d.keycode_to_keysym(code, 0) != wanted
        shift_code = self.d.keysym_to_keycode(XK.XK_Shift_L)
        if shift:
            xtest.fake_input(self.d, X.KeyPress, shift_code)
        xtest.fake_input(self.d, X.KeyPress, code)
        xtest.fake_input(self.d, X.KeyRelease, code)
        if shift:
            xtest.fake_input(self.d, X.KeyRelease, shift_code)
        self.d.flush()
        return time.monotonic()

    def close(self):
        for process in (self.openbox, self.xvfb):
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()


class program:
    """zantik (or the bare program) on a screen, with its timing log."""

    def __init__(self, screen, executable, title, art_dir):
        self.screen = screen
        self.work = tempfile.mkdtemp(prefix='zantik-pacing-')
        for name in os.listdir(art_dir):
            if name.endswith('.pic') or name.endswith('.pal'):
                shutil.copy(os.path.join(art_dir, name), self.work)
        self.log_path = os.path.join(self.work, 'timing.log')
        env = dict(screen.env, ZANTIK_LATENCY_LOG=self.log_path)
        self.started = time.monotonic()
        self.process = subprocess.Popen([executable], cwd=self.work, env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.pid = self.process.pid
        self.title = title
        self.window = screen.find(title)
        self.window.set_input_focus(X.RevertToParent, X.CurrentTime)
        screen.d.flush()
        self.first_visible = None

    def damage_after(self, t, rows=None):
        """Times of the damage on the window after t (in rows, if given)."""
        found = []
        for when, drawable, y, height in self.screen.events:
            if drawable != self.window.id or when <= t:
                continue
            if rows is None or (y + height > rows[0] and y < rows[1]):
                found.append(when)
        return found

    def wait_first_visible(self, timeout=10):
        deadline = time.monotonic() + timeout
        checked = 0
        while self.first_visible is None and time.monotonic() < deadline:
            self.screen.pump(0.002)
            events = [e for e in self.screen.events
                      if e[1] == self.window.id and e[0] >= self.started]
            if len(events) > checked:
                if self.screen.visible(self.window):
                    self.first_visible = events[-1][0] - self.started
                checked = len(events)
        return self.first_visible

    def lines(self, word):
        try:
            with open(self.log_path) as f:
                return [line.split() for line in f if line.startswith(word + ' ')]
        except OSError:
            return []

    def loads(self):
        return len(self.lines('load'))

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        # Until the server has taken the window down, so that the next
        # program's window is not mistaken for it.
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            self.screen.pump(0.01)
            if self.screen.search(self.screen.root, self.title) is None:
                break
        shutil.rmtree(self.work, ignore_errors=True)


def wait_until(condition, screens, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for screen in screens:
            screen.pump(0.001)
        if condition():
            return True
    return False


def idle(screens, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for screen in screens:
            screen.pump(0.002)


# ---- figures from the timing log --------------------------------------------------------

def present_times(game):
    return [int(line[1]) / 1e6 for line in game.lines('present')]


def key_times(game, byte):
    return [int(line[1]) / 1e6 for line in game.lines('key') if line[-1] == str(byte)]


def steps_between(game, begin, end):
    """Fall steps: the times between frames presented in (begin, end)."""
    times = [t for t in present_times(game) if begin < t < end]
    return [b - a for a, b in zip(times, times[1:])]


def key_latencies(game, bytes_wanted):
    """Key -> frame in ms for the keys of those bytes, from the log: a key
    is answered by the first frame presented after it that shows a change
    counter other than the one logged with the key (as the window does)."""
    try:
        with open(game.log_path) as f:
            lines = [line.split() for line in f]
    except OSError:
        return []
    pending = []
    found = []
    for line in lines:
        if line[0] == 'key':
            pending.append((int(line[1]), int(line[2]), int(line[-1]) in bytes_wanted))
        elif line[0] == 'present':
            time_us, changes = int(line[1]), int(line[2])
            kept = []
            for key in pending:
                if key[1] != changes:
                    if key[2]:
                        found.append((time_us - key[0]) / 1000)
                else:
                    kept.append(key)
            pending = kept
    return found


def percentile(values, p):
    if not values:
        return float('nan')
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, max(0, int(p / 100 * len(ordered) + 0.999999) - 1))]


# ---- one situation, both builds ---------------------------------------------------------

def run_situation(name, builds, screens, busy):
    log('situation: ' + name)
    if name == 'load before start':
        busy.start()
        time.sleep(1)
    games = {}
    for (label, build), screen in zip(builds, screens):
        games[label] = program(screen, os.path.join(build, 'zantik'), 'zantik',
                               os.path.join(build, 'game'))
    figures = {label: {} for label in games}
    for label, game in games.items():
        figures[label]['start'] = game.wait_first_visible()
    ok = wait_until(lambda: all(g.loads() >= 101 for g in games.values()), screens)
    if not ok:
        raise RuntimeError('the intro did not fade in')
    idle(screens, 0.5)
    # Waiting for SPACE: a blocked read.
    before = {label: task_times(g.pid) for label, g in games.items()}
    idle(screens, 3)
    for label, game in games.items():
        figures[label]['waiting'] = shares(game.pid, before[label], task_times(game.pid), 3)
    for game in games.values():
        game.screen.key(game.window, 'space')
    idle(screens, 0.4)
    space = {}
    for label, game in games.items():
        space[label] = game.screen.key(game.window, 'space')
    if name == 'load during the measurement':
        busy.start()
    ok = wait_until(lambda: all(g.loads() >= 203 for g in games.values()), screens)
    if name == 'load during the measurement':
        busy.stop()
    ok = ok and wait_until(lambda: all(g.loads() >= 303 for g in games.values()), screens)
    if not ok:
        raise RuntimeError('the game did not start')
    for label, game in games.items():
        fade_out = game.damage_after(space[label])
        figures[label]['space'] = fade_out[0] - space[label] if fade_out else float('nan')
        loads = [int(line[1]) / 1e6 for line in game.lines('load')]
        figures[label]['fade'] = loads[302] - loads[202]
    if name == 'load after the measurement':
        busy.start()
    idle(screens, 0.3)

    # Level 1: the stone falls, no key.
    before = {label: (task_times(g.pid), task_times(g.pid, 2)) for label, g in games.items()}
    level_1_seconds = 14
    idle(screens, level_1_seconds)
    for label, game in games.items():
        after = (task_times(game.pid), task_times(game.pid, 2))
        figures[label]['play'] = shares(game.pid, before[label][0], after[0], level_1_seconds)
        figures[label]['wakes'] = game_wakes(game.pid, before[label], after, level_1_seconds)
    # Keys that change the screen at once: NEXT and BEEP in turn.
    for i in range(KEYS_IN_PLAY):
        for game in games.values():
            game.screen.key(game.window, 'n' if i % 2 == 0 else 'b')
        idle(screens, random.uniform(0.06, 0.1))
    idle(screens, 0.3)
    # Level 10.
    for _ in range(9):
        for game in games.values():
            game.screen.key(game.window, 'plus')
        idle(screens, 0.03)
    idle(screens, 3.5)
    loadavg = open('/proc/loadavg').read().split()[0]
    busy.stop()

    for label, game in games.items():
        f = figures[label]
        fade_in_end = [int(line[1]) / 1e6 for line in game.lines('load')][302]
        first_key = key_times(game, 110)[0]
        f['level 1'] = steps_between(game, fade_in_end + 0.3, first_key)
        last_plus = key_times(game, 43)[-1]
        f['level 10'] = steps_between(game, last_plus + 0.1, last_plus + 3.4)
        f['latency'] = key_latencies(game, (110, 98))
        f['keys'] = len(key_times(game, 110)) + len(key_times(game, 98))
        f['loadavg'] = loadavg
    for game in games.values():
        game.stop()
    return figures


# ---- key -> changed pixels on the X server -----------------------------------------------

def run_damage_latency(builds, bare, screens, presses, busy):
    log('key -> changed pixels: bare, ' + ', '.join(label for label, _ in builds))
    starts = {'bare': []}
    for label, _ in builds:
        starts[label] = []
    for _ in range(3):
        b = program(screens[0], bare, 'bare_sdl', os.path.join(builds[0][1], 'game'))
        starts['bare'].append(b.wait_first_visible())
        b.stop()
        for (label, build), screen in zip(builds, screens[1:]):
            g = program(screen, os.path.join(build, 'zantik'), 'zantik', os.path.join(build, 'game'))
            starts[label].append(g.wait_first_visible())
            g.stop()

    targets = [('bare', program(screens[0], bare, 'bare_sdl', os.path.join(builds[0][1], 'game')),
                None)]
    for (label, build), screen in zip(builds, screens[1:]):
        targets.append((label, program(screen, os.path.join(build, 'zantik'), 'zantik',
                                       os.path.join(build, 'game')), OPTION_ROWS))
    games = [t[1] for t in targets[1:]]
    if not wait_until(lambda: all(g.loads() >= 101 for g in games), screens):
        raise RuntimeError('the intro did not fade in')
    for g in games:
        g.screen.key(g.window, 'space')
    idle(screens, 0.4)
    for g in games:
        g.screen.key(g.window, 'space')
    if not wait_until(lambda: all(g.loads() >= 303 for g in games), screens):
        raise RuntimeError('the game did not start')
    idle(screens, 0.5)
    latencies = {}
    for loaded in (False, True):
        if loaded:
            busy.start()
            idle(screens, 1)
        for label, _, _ in targets:
            latencies[(label, loaded)] = ([], [])
        for i in range(presses):
            order = list(targets)
            random.shuffle(order)
            for label, target, rows in order:
                keysym = 'n' if i % 2 == 0 else 'b'
                first, whole = key_answer(target, keysym, rows)
                latencies[(label, loaded)][0].append(first)
                latencies[(label, loaded)][1].append(whole)
                idle(screens, random.uniform(0.02, 0.05))
        busy.stop()
    latencies['loadavg'] = open('/proc/loadavg').read().split()[0]
    for _, target, _ in targets:
        target.stop()
    return latencies, starts


def key_answer(target, keysym, rows, quiet_gap=0.04, limit=0.3):
    """Key -> first and last changed pixels of its answer, in ms: the last
    is the last change in rows before quiet_gap without any."""
    sent = target.screen.key(target.window, keysym)
    deadline = sent + limit
    answer = []
    while time.monotonic() < deadline:
        target.screen.pump(0.001)
        answer = target.damage_after(sent, rows)
        if answer and time.monotonic() - answer[-1] >= quiet_gap:
            break
    if not answer:
        return float('nan'), float('nan')
    return (answer[0] - sent) * 1000, (answer[-1] - sent) * 1000


# ---- the report ---------------------------------------------------------------------------

def fmt(value, spec='%.3f'):
    return 'n/a' if value is None or value != value else spec % value


def print_report(situations, latencies, starts, labels):
    print('\nzantik pacing report (%d cores, load average before: %s)' %
          (os.cpu_count(), open('/proc/loadavg').read().split()[0]))
    print('\n== fall steps, processor and latency in four situations (old | new)')
    columns = [(s, l) for s in situations for l in labels]
    print('%-30s' % 'figure' + ''.join('%13s' % ('%s %s' % (SHORT[s], l)) for s, l in columns))

    def row(title, make):
        cells = []
        for s, l in columns:
            try:
                cells.append(make(situations[s][l]))
            except (ValueError, ZeroDivisionError, statistics.StatisticsError, TypeError):
                cells.append('n/a')
        print('%-30s' % title + ''.join('%13s' % c for c in cells))

    median = statistics.median
    row('level 1 step median s', lambda f: '%.3f' % median(f['level 1']))
    row('level 1 step min s', lambda f: '%.3f' % min(f['level 1']))
    row('level 1 step max s', lambda f: '%.3f' % max(f['level 1']))
    row('level 1 median / 0.8 s', lambda f: '%.3f' % (median(f['level 1']) / LEVEL_1_STEP))
    row('level 1 steps seen', lambda f: '%d' % len(f['level 1']))
    row('level 10 step median s', lambda f: '%.4f' % median(f['level 10']))
    row('level 10 median / 0.08 s', lambda f: '%.3f' % (median(f['level 10']) / LEVEL_10_STEP))
    row('game thread, play %', lambda f: '%.2f' % f['play'][1])
    row('game thread, play wakes/s', lambda f: '%.0f' % f['wakes'])
    row('presenting thread, play %', lambda f: '%.2f' % f['play'][0])
    row('game thread, key wait %', lambda f: '%.2f' % f['waiting'][1])
    row('presenting, key wait %', lambda f: '%.2f' % f['waiting'][0])
    row('key -> frame p50 ms (log)', lambda f: '%.2f' % percentile(f['latency'], 50))
    row('key -> frame p99 ms (log)', lambda f: '%.2f' % percentile(f['latency'], 99))
    row('keys answered / sent', lambda f: '%d/%d' % (len(f['latency']), f['keys']))
    row('SPACE -> fade frame ms (X)', lambda f: '%.1f' % (f['space'] * 1000))
    row('fade-in s (log)', lambda f: '%.3f' % f['fade'])
    row('start -> visible ms (X)', lambda f: '%.1f' % (f['start'] * 1000))
    row('load average at the end', lambda f: f['loadavg'])

    for loaded in (False, True):
        print('\n== key -> changed pixels on the X server (DAMAGE), %s, interleaved' %
              ('every core busy (load average %s at the end)' % latencies['loadavg']
               if loaded else 'quiet'))
        print('%-10s %6s %9s %9s %9s %9s %9s %9s %9s %9s' % (
            'program', 'keys', 'first p50', 'first p99', 'whole p50', 'whole p99', 'whole max',
            'p50/bare', 'p99/bare', 'start ms'))
        bare_whole = [v for v in latencies[('bare', loaded)][1] if v == v]
        for label in ['bare'] + labels:
            first = [v for v in latencies[(label, loaded)][0] if v == v] or [float('nan')]
            whole = [v for v in latencies[(label, loaded)][1] if v == v] or [float('nan')]
            start = statistics.median([s for s in starts[label] if s]) * 1000
            print('%-10s %6d %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f %9.1f' % (
                label, len(whole), percentile(first, 50), percentile(first, 99),
                percentile(whole, 50), percentile(whole, 99), max(whole),
                percentile(whole, 50) / percentile(bare_whole, 50),
                percentile(whole, 99) / percentile(bare_whole, 99), start))
        for label in ['bare'] + labels:
            values = sorted(v for v in latencies[(label, loaded)][1] if v == v)
            print('%-5s slowest whole answers ms: %s' % (label,
                                                         ' '.join('%.1f' % v for v in values[-5:])))
    bare_start = statistics.median([s for s in starts['bare'] if s])
    for label in labels:
        start = statistics.median([s for s in starts[label] if s])
        print('start -> first visible frame, %s / bare: %.2f' % (label, start / bare_start))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--old-commit', default='142fdf3')
    parser.add_argument('--old')
    parser.add_argument('--new')
    parser.add_argument('--presses', type=int, default=200,
                        help='keys for each program in the DAMAGE comparison')
    parser.add_argument('--situations', default='quiet,before,during,after',
                        help='which of the four to run (for a quick look)')
    args = parser.parse_args()
    for tool in ('Xvfb', 'openbox'):
        if shutil.which(tool) is None:
            sys.exit('pacing_report: %s is not installed' % tool)
    new = args.new or build_new(os.path.join(ROOT, 'build', 'bench-new'))
    old = args.old or build_old(os.path.join(ROOT, 'build', 'bench-old'), args.old_commit)
    bare = os.path.join(new, 'bench', 'bare_sdl')
    builds = [('old', old), ('new', new)]
    labels = [label for label, _ in builds]
    busy = load()
    screens = []
    try:
        screens = [x_screen() for _ in range(3)]
        situations = {}
        wanted = args.situations.split(',')
        for name in SHORT:
            if SHORT[name] in wanted:
                situations[name] = run_situation(name, builds, screens[:2], busy)
        latencies, starts = run_damage_latency(builds, bare, screens, args.presses, busy)
    finally:
        busy.stop()
        for screen in screens:
            screen.close()
    print_report(situations, latencies, starts, labels)


if __name__ == '__main__':
    main()
