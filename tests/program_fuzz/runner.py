"""One fuzz run: a program started on a mutated project under Xvfb, watched, closed and judged."""
import json
import os
import random
import shutil
import signal
import subprocess
import time
from dataclasses import dataclass, field
from pathlib import Path

import classify
import mutate
import tree

SIM_TITLE = "Kelvara Engine™"
EDITOR_TITLE = "Kelvara Engine™ 3D"
HARNESS = Path(__file__).resolve().parent.parent / "harness"
# Output (standard output and error together) beyond this counts as output without bound.
OUTPUT_LIMIT = 64 << 20


@dataclass
class Limits:
    start: float = 30.0      # seconds until a window or an exit
    frame: float = 15.0      # seconds from the window to the close request when no frame is seen
    close: float = 15.0      # seconds from the close request to the exit
    play: tuple = (0.2, 1.5)  # seconds played after the first frame, drawn per run
    rss: int = 2 << 30       # bytes of the program and its children

    def scaled(self, factor):
        return Limits(self.start * factor, self.frame * factor, self.close * factor, self.play, self.rss)


@dataclass
class Installation:
    """The build under test: bin/ (programs and resources) and the test tools."""
    bin: Path
    tools: Path

    @property
    def xclose(self):
        return self.tools / "xclose"


@dataclass
class Program:
    """What a run starts: a command, its folder and the window title it shows, and what is done in its
    window once it shows a frame (a function of the display, the window and the run's random source)."""
    args: list
    cwd: Path
    title: str
    env: dict = field(default_factory=dict)
    interact: object = None


# The editor's List window: one button a shape, 26 pixels apart (1280 x 720, 16-pixel font).
EDITOR_LIST_ROW = (12, 41)
EDITOR_ROW_STEP = 26


def select_shapes(display, wid, rng):
    """Clicks one to three rows of the editor's shape list, so that the Properties window shows those
    shapes' values: selecting changes nothing that a save would write."""
    for _ in range(rng.randint(1, 3)):
        row = rng.randrange(8)
        x, y = EDITOR_LIST_ROW[0], EDITOR_LIST_ROW[1] + EDITOR_ROW_STEP * row
        display.xdotool("mousemove", "--window", wid, x, y, check=False)
        display.xdotool("click", "1", check=False)


def process_tree(pid):
    """pid and every descendant that the kernel lists as a child."""
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        try:
            for task in os.listdir("/proc/%d/task" % p):
                with open("/proc/%d/task/%s/children" % (p, task)) as f:
                    todo.extend(int(c) for c in f.read().split())
        except (FileNotFoundError, ProcessLookupError, PermissionError, ValueError):
            pass
    return found


def tree_rss(pid):
    page = os.sysconf("SC_PAGE_SIZE")
    total = 0
    for p in process_tree(pid):
        try:
            with open("/proc/%d/statm" % p) as f:
                total += int(f.read().split()[1]) * page
        except (FileNotFoundError, ProcessLookupError, IndexError, ValueError):
            pass
    return total


def kill_group(proc):
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass


def find_window(display, title):
    pattern = "^" + "".join("\\" + ch if ch in ".^$*+?()[]{}|\\" else ch for ch in title) + "$"
    out = display.xdotool("search", "--onlyvisible", "--name", pattern, check=False)
    return out.splitlines()[0] if out else None


def shows_a_frame(display, wid):
    """Whether the window shows anything but black: a first frame was presented."""
    try:
        image = display.screenshot(wid)
    except (subprocess.CalledProcessError, ValueError, IndexError):
        return False
    return image.count(lambda p: max(p) > 8, step=16) > 0


def capture(display, proc, wid, folder):
    """A screenshot and the threads' stacks of a program that will be stopped, into folder."""
    if wid:
        try:
            display.screenshot(wid, folder / "screen.png")
        except Exception:  # the window may be gone; the stacks still matter
            pass
    with open(folder / "backtrace.txt", "w") as out:
        if not shutil.which("gdb"):
            out.write("no stacks: gdb is not installed (scripts/setup installs it)\n")
            return
        try:
            subprocess.run(["gdb", "-p", str(proc.pid), "-batch", "-nx", "-ex", "thread apply all bt 40"],
                           stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, timeout=60)
        except subprocess.TimeoutExpired:
            out.write("gdb did not finish\n")


def watch(display, program, limits, rng, folder, xclose):
    """Starts the program, closes its window and waits for its end; returns the Observation."""
    obs = classify.Observation(rss_limit=limits.rss)
    stdout = open(folder / "stdout.txt", "wb")
    stderr = open(folder / "stderr.txt", "wb")
    env = dict(display.env)
    env.update(program.env)
    proc = subprocess.Popen(program.args, cwd=program.cwd, env=env, stdin=subprocess.DEVNULL, stdout=stdout,
                            stderr=stderr, start_new_session=True)
    stdout.close()
    stderr.close()
    start = time.monotonic()
    wid = window_at = play_until = close_at = None
    frame_seen = resent = False
    next_look = 0.0
    try:
        while proc.poll() is None:
            now = time.monotonic()
            rss = tree_rss(proc.pid)
            obs.peak_rss = max(obs.peak_rss, rss)
            too_much_output = (folder / "stderr.txt").stat().st_size + (folder / "stdout.txt").stat().st_size > \
                OUTPUT_LIMIT
            if rss > limits.rss or too_much_output:
                obs.runaway = rss > limits.rss
                obs.output_runaway = too_much_output
                capture(display, proc, wid, folder)
                break
            if wid is None:
                if now - start > limits.start:
                    obs.start_hang = True
                    capture(display, proc, None, folder)
                    break
                if now >= next_look:
                    wid = find_window(display, program.title)
                    window_at = now
                    next_look = time.monotonic() + 0.1
            elif close_at is None:
                if not frame_seen and now >= next_look:
                    frame_seen = shows_a_frame(display, wid)
                    next_look = time.monotonic() + 0.2
                    if frame_seen:
                        if program.interact:
                            program.interact(display, wid, rng)
                        play_until = time.monotonic() + rng.uniform(*limits.play)
                if (play_until is not None and now >= play_until) or now - window_at > limits.frame:
                    subprocess.run([str(xclose), wid], env=display.env, capture_output=True)
                    close_at = time.monotonic()
            else:
                if now - close_at > limits.close:
                    obs.close_hang = True
                    capture(display, proc, wid, folder)
                    break
                if not resent and now - close_at > limits.close / 2:
                    # One more request, in case the first came before the program listened.
                    subprocess.run([str(xclose), wid], env=display.env, capture_output=True)
                    resent = True
            time.sleep(0.05)
    finally:
        obs.killed = proc.poll() is None
        kill_group(proc)
        proc.wait()
    obs.status = None if obs.killed else proc.returncode
    obs.window = wid is not None
    obs.frame = frame_seen
    obs.seconds = time.monotonic() - start
    with open(folder / "stderr.txt", "rb") as f:
        obs.stderr = f.read(4 << 20).decode(errors="replace")
    return obs


@dataclass
class RunSpec:
    seed: int
    program: str          # "KX_Sim" or "KX_Editor"
    mutations: list


def fake_box_env(worker_dir, record):
    """PATH with zenity and xmessage stand-ins that record their calls and return at once."""
    bindir = worker_dir / "boxes"
    if not bindir.exists():
        bindir.mkdir(parents=True)
        for name in ("zenity", "xmessage"):
            os.symlink(HARNESS / "fakebox.py", bindir / name)
    return {"PATH": str(bindir) + ":/usr/local/bin:/usr/bin:/bin", "FAKEBOX_RECORD": str(record)}


def link_or_copy(source, target):
    try:
        os.link(source, target)
    except OSError:
        shutil.copy2(source, target)


def make_install(inst, folder):
    """A private install folder for the editor: its own programs (so that the resource root is this
    folder), fresh copies of Shaders and backends, and links to the rest; no certificate, so the
    editor never reaches for the assistant's port."""
    if folder.exists():
        shutil.rmtree(folder)
    folder.mkdir(parents=True)
    for entry in sorted(os.listdir(inst.bin)):
        source = inst.bin / entry
        if entry in ("Shaders", "backends"):
            tree.copy_tree(source, folder / entry)
        elif entry == "server.crt":
            continue
        elif source.is_file() and os.access(source, os.X_OK):
            link_or_copy(source, folder / entry)
        else:
            os.symlink(source, folder / entry)
    # Settings of its own, as an installation may have: they are fuzzed like the project's files.
    settings = folder / mutate.SETTINGS
    if settings.is_symlink():
        settings.unlink()
    if not settings.exists():
        settings.write_text(json.dumps({"assistantServer": "127.0.0.1"}, indent=4) + "\n")
    return folder


def base_env():
    env = {"ALSOFT_DRIVERS": "null"}
    asan = os.environ.get("ASAN_OPTIONS", "")
    # Mesa's driver leaks where no suppression can name it: programs in windows run without leak checks.
    env["ASAN_OPTIONS"] = (asan + ":detect_leaks=0").lstrip(":")
    return env


class Worker:
    """Runs fuzz runs one after another on its own X server and in its own folder."""

    def __init__(self, index, inst, seed_project, out, limits, editor_share, avoid=None, families=mutate.FAMILIES):
        import xharness
        self.index, self.inst, self.seed_project, self.out = index, inst, Path(seed_project), Path(out)
        self.limits, self.editor_share = limits, editor_share
        self.avoid = avoid  # a compiled pattern: mutations whose description it finds are drawn again
        self.families = families
        self.dir = self.out / "work" / ("w%d" % index)
        self.display = None
        self.xharness = xharness

    def ensure_display(self):
        if self.display is not None and self.display.server.poll() is None:
            return
        if self.display is not None:
            self.display.__exit__(None, None, None)
        self.display = self.xharness.Display(1280 + 64, 720 + 64)
        self.display.__enter__()

    def close(self):
        if self.display is not None:
            self.display.__exit__(None, None, None)
            self.display = None

    def prepare(self, seed):
        """The run folder with the mutated project (and install folder); returns (RunSpec, Program, the
        run's random source), or None when a hundred draws all had a mutation to avoid."""
        rng = random.Random(seed)
        program_name = "KX_Editor" if rng.random() < self.editor_share else "KX_Sim"
        count = rng.choice((1, 1, 1, 2, 3))
        for attempt in range(100):
            if self.dir.exists():
                shutil.rmtree(self.dir)
            self.dir.mkdir(parents=True)
            project = self.dir / self.seed_project.name
            tree.copy_tree(self.seed_project, project)
            install = make_install(self.inst, self.dir / "install") if program_name == "KX_Editor" else None
            mutations = mutate.mutate(mutate.Target(rng, project, install), count, self.families)
            if not self.avoid or not any(self.avoid.search(m) for m in mutations):
                break
        else:
            return None  # every draw had a mutation to avoid: the run is skipped
        env = base_env()
        env.update(fake_box_env(self.out / "work", self.dir / "boxes.jsonl"))
        if program_name == "KX_Editor":
            program = Program([str(install / "KX_Editor"), str(project), "Open"], install, EDITOR_TITLE, env,
                              select_shapes)
        else:
            program = Program([str(self.inst.bin / "KX_Sim")], project, SIM_TITLE, env)
        return RunSpec(seed, program_name, mutations), program, rng

    def watched_roots(self):
        roots = {"project": self.dir / self.seed_project.name}
        if (self.dir / "install").exists():
            roots["install"] = self.dir / "install"
        return roots

    def run(self, seed, keep_all=False):
        """One run of a seed; returns its record (a dict) after keeping or removing its folder, or None
        when every draw of mutations had one to avoid."""
        prepared = self.prepare(seed)
        if prepared is None:
            return None
        spec, program, rng = prepared
        self.ensure_display()
        module_changed = any(" (module)" in m for m in spec.mutations)
        obs, verdict = judge(self.display, program, self.watched_roots(), self.limits, rng, self.dir,
                             self.inst.xclose, module_changed)
        record = {
            "seed": seed, "program": spec.program, "mutations": spec.mutations, "class": verdict.primary,
            "failures": verdict.failures, "reason": verdict.reason, "status": obs.status,
            "window": obs.window, "frame": obs.frame, "seconds": round(obs.seconds, 2),
            "peak_rss_mb": obs.peak_rss >> 20, "changed": obs.changed,
            "replay": "--replay %d --editor-share %g%s%s" % (
                seed, self.editor_share, (" --avoid '%s'" % self.avoid.pattern) if self.avoid else "",
                (" --only " + ",".join(self.families)) if tuple(self.families) != mutate.FAMILIES else ""),
        }
        kept = keep(self.dir, self.out, record, keep_all)
        if kept:
            record["kept"] = str(kept)
        return record


def judge(display, program, roots, limits, rng, folder, xclose, module_changed=False):
    """Runs the program with the folders in roots ({name: path}) fingerprinted before and after;
    returns the Observation and its Verdict (module_changed as classify.classify takes it)."""
    before = {name: tree.fingerprint(path) for name, path in roots.items()}
    obs = watch(display, program, limits, rng, folder, xclose)
    for name, path in roots.items():
        obs.changed += [name + ": " + c for c in tree.differences(before[name], tree.fingerprint(path))]
    return obs, classify.classify(obs, module_changed)


def keep(folder, out, record, keep_all=False):
    """Moves the run folder to out/<class>/<seed>-<program>/ with its run.json when the run is kept
    (every class but clean and refusal, or all with keep_all), else leaves it; returns the new path."""
    if not keep_all and record["class"] in classify.UNKEPT:
        return None
    kept = Path(out) / record["class"] / ("%d-%s" % (record["seed"], record["program"]))
    if kept.exists():
        shutil.rmtree(kept)
    kept.parent.mkdir(parents=True, exist_ok=True)
    (Path(folder) / "run.json").write_text(json.dumps(record, indent=2) + "\n")
    os.rename(folder, kept)
    return kept
