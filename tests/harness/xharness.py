"""Test harness for programs in real X11 windows.

Starts a private Xvfb server on a free display, runs programs in it, finds their windows by
title, takes screenshots (xwd + netpbm), reads pixels, sends keys and closes windows the way a
window manager does. Everything is torn down when the `with` block ends.

Paths come from the environment that ctest sets: KX_BIN (the runnable installation) and
KX_TOOLS (the folder holding the xclose helper).
"""
import atexit
import json
import math
import os
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import time
import wave
from pathlib import Path

HERE = Path(__file__).resolve().parent
BIN = Path(os.environ.get("KX_BIN", "")).resolve() if os.environ.get("KX_BIN") else None
TOOLS = Path(os.environ.get("KX_TOOLS", "")).resolve() if os.environ.get("KX_TOOLS") else None


def binary(name):
    """Path of a program of the installation under test."""
    if BIN is None:
        raise RuntimeError("KX_BIN is not set")
    return str(BIN / name)


class Image:
    """An RGB screenshot."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    @classmethod
    def from_ppm(cls, data):
        # P6 header: magic, width, height, maxval, separated by whitespace (no comments from xwdtopnm).
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            start = pos
            while not data[pos:pos + 1].isspace():
                pos += 1
            fields.append(data[start:pos])
        pos += 1
        if fields[0] != b"P6" or int(fields[3]) not in (255, 65535):
            raise ValueError("unexpected screenshot format %r" % fields)
        width, height = int(fields[1]), int(fields[2])
        if int(fields[3]) == 65535:
            # xwdtopnm writes 16 bits a sample once a program has touched the colormap: keep
            # the high bytes.
            return cls(width, height, data[pos:pos + width * height * 6][0::2])
        return cls(width, height, data[pos:pos + width * height * 3])

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def save_png(self, path):
        ppm = b"P6\n%d %d\n255\n" % (self.width, self.height) + self.pixels
        png = subprocess.run(["pnmtopng"], input=ppm, capture_output=True, check=True).stdout
        Path(path).parent.mkdir(parents=True, exist_ok=True)
        Path(path).write_bytes(png)

    def runs(self, y, x0, x1, predicate):
        """(start, end) of the runs of pixels on row y, from x0 up to x1, that satisfy predicate."""
        found, start = [], None
        for x in range(x0, x1):
            on = predicate(self.pixel(x, y))
            if on and start is None:
                start = x
            elif not on and start is not None:
                found.append((start, x))
                start = None
        if start is not None:
            found.append((start, x1))
        return found

    def count(self, predicate, step=1):
        """Number of sampled pixels for which predicate((r, g, b)) holds."""
        n = 0
        for y in range(0, self.height, step):
            for x in range(0, self.width, step):
                if predicate(self.pixel(x, y)):
                    n += 1
        return n


def close_to(a, b, tolerance=6):
    return all(abs(int(p) - int(q)) <= tolerance for p, q in zip(a, b))


class Program:
    """A program started on the harness's display."""

    def __init__(self, display, args, cwd=None, env=None, stdin=None):
        self.display = display
        merged = dict(display.env)
        if env:
            merged.update(env)
        self.proc = subprocess.Popen(args, cwd=cwd, env=merged, stdin=stdin or subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                     start_new_session=True)
        self.stdout = self.stderr = None

    def wait(self, timeout=30):
        """Waits for the exit; returns the status. Output is kept in .stdout and .stderr."""
        try:
            out, err = self.proc.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            out, err = self.proc.communicate()
            raise
        self.stdout, self.stderr = out.decode(errors="replace"), err.decode(errors="replace")
        return self.proc.returncode

    def running(self):
        return self.proc.poll() is None

    def kill(self):
        if self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


def scene_colours(image):
    """Counts of the demo's brick-red, moss-green and sand-floor pixels."""
    red = image.count(lambda p: p[0] > p[1] + 40 and p[0] > p[2] + 40, step=4)
    green = image.count(lambda p: p[1] > p[0] + 30 and p[1] > p[2] + 30, step=4)
    floor = image.count(lambda p: p[0] > 170 and p[0] > p[2] + 15 and abs(p[0] - p[1]) < 30, step=4)
    return red, green, floor


class Display:
    """A private Xvfb server: `with Display() as d: ...`."""

    def __init__(self, width=1920, height=1080, extra_args=()):
        self.size = (width, height)
        self.extra_args = list(extra_args)
        self.server = None
        self.programs = []
        self.env = dict(os.environ)
        # Programs keep their caches (translated shaders, Mesa's) in a folder of this display alone.
        self.cache = None
        # Mesa unloads its driver at exit, so leaks inside it show up as "unknown module" and cannot be
        # suppressed by name: programs in windows run without leak detection; unit tests keep it.
        self.env["ASAN_OPTIONS"] = (self.env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")

    def __enter__(self):
        self.cache = tempfile.mkdtemp(prefix="kx-cache-")
        self.env["XDG_CACHE_HOME"] = self.cache
        read_fd, write_fd = os.pipe()
        w, h = self.size
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % (w, h), "-nolisten", "tcp",
             "-noreset"] + self.extra_args,
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        deadline = time.time() + 20
        while not number.endswith(b"\n") and time.time() < deadline:
            chunk = os.read(read_fd, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_fd)
        if not number.strip():
            self.server.kill()
            raise RuntimeError("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number.decode().strip()
        return self

    def __exit__(self, *exc):
        for p in self.programs:
            p.kill()
            try:
                p.proc.communicate(timeout=5)
            except Exception:
                pass
        if self.server:
            self.server.terminate()
            try:
                self.server.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.server.kill()
        if self.cache:
            shutil.rmtree(self.cache, ignore_errors=True)
        return False

    def start(self, args, cwd=None, env=None, stdin=None):
        p = Program(self, args, cwd=cwd, env=env, stdin=stdin)
        self.programs.append(p)
        return p

    def xdotool(self, *args, check=True):
        r = subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, capture_output=True, text=True)
        if check and r.returncode != 0:
            raise RuntimeError("xdotool %s failed: %s" % (" ".join(map(str, args)), r.stderr.strip()))
        return r.stdout.strip()

    def find_window(self, title, timeout=20, program=None):
        """Id of the first visible window whose title matches exactly; waits for it to appear."""
        deadline = time.time() + timeout
        pattern = "^" + "".join("\\" + ch if ch in ".^$*+?()[]{}|\\" else ch for ch in title) + "$"
        while time.time() < deadline:
            if program is not None and not program.running():
                raise RuntimeError("program ended before its window %r appeared" % title)
            out = self.xdotool("search", "--onlyvisible", "--name", pattern, check=False)
            if out:
                return out.splitlines()[0]
            time.sleep(0.1)
        raise TimeoutError("no window titled %r" % title)

    def window_geometry(self, wid):
        out = self.xdotool("getwindowgeometry", "--shell", wid)
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def window_name(self, wid):
        return self.xdotool("getwindowname", wid)

    def screenshot(self, wid=None, path=None):
        """The window's (or the whole screen's) pixels; saved as PNG when a path is given."""
        target = ["-id", str(wid)] if wid else ["-root"]
        xwd = subprocess.run(["xwd", "-silent"] + target, env=self.env, capture_output=True, check=True).stdout
        ppm = subprocess.run(["xwdtopnm"], input=xwd, capture_output=True, check=True).stdout
        image = Image.from_ppm(ppm)
        if path:
            image.save_png(path)
        return image

    def wait_for(self, predicate, timeout=60, interval=0.2, wid=None):
        """Takes screenshots until predicate(image) holds; returns the last image."""
        deadline = time.time() + timeout
        image = None
        while time.time() < deadline:
            try:
                image = self.screenshot(wid)
            except subprocess.CalledProcessError:
                image = None
            if image is not None and predicate(image):
                return image
            time.sleep(interval)
        return image

    def key(self, wid, *keys):
        self.xdotool("key", "--window", wid, *keys)

    def tap(self, wid, *keys):
        """Presses and releases each key at once, as a quick tap: far shorter than a slow frame.
        A key may be a chord such as "ctrl+s": its keys go down in order and up the other way."""
        for key in keys:
            parts = [{"ctrl": "Control_L", "shift": "Shift_L"}.get(p, p) for p in key.split("+")]
            steps = [["keydown", "--window", wid, p] for p in parts]
            steps += [["keyup", "--window", wid, p] for p in reversed(parts)]
            self.xdotool(*[arg for step in steps for arg in step])

    def pointer(self):
        """The pointer's position on the screen."""
        out = self.xdotool("getmouselocation", "--shell")
        values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        return int(values["X"]), int(values["Y"])

    def type_text(self, wid, text):
        self.xdotool("type", "--window", wid, "--delay", "20", text)

    def close_window(self, wid):
        """Sends WM_DELETE_WINDOW, as a window manager's close button does."""
        if TOOLS is None:
            raise RuntimeError("KX_TOOLS is not set")
        subprocess.run([str(TOOLS / "xclose"), str(wid)], env=self.env, check=True)


class FakeBoxes:
    """zenity and xmessage replaced by recording scripts on PATH."""

    def __init__(self, zenity_status=0, xmessage_status=0, absent=()):
        self.dir = Path(tempfile.mkdtemp(prefix="kx-boxes-"))
        # Tests that never call cleanup() still leave nothing behind in the temporary folder.
        atexit.register(shutil.rmtree, self.dir, True)
        self.record = self.dir / "record.jsonl"
        bindir = self.dir / "bin"
        bindir.mkdir()
        for name in ("zenity", "xmessage"):
            if name not in absent:
                os.symlink(HERE / "fakebox.py", bindir / name)
        # Keep only the system folders on PATH so the real programs are not found, but the
        # interpreter and the shell still are.
        self.env = {
            "PATH": str(bindir) + ":/usr/local/bin:/usr/bin:/bin",
            "FAKEBOX_RECORD": str(self.record),
            "FAKEBOX_STATUS_zenity": str(zenity_status),
            "FAKEBOX_STATUS_xmessage": str(xmessage_status),
        }
        if "zenity" in absent or "xmessage" in absent:
            # The system copies must not be found either.
            self.env["PATH"] = str(bindir) + ":" + str(self._shadow_system(absent))

    def _shadow_system(self, absent):
        """A folder of links to everything in /usr/bin but the absent programs."""
        shadow = self.dir / "system"
        shadow.mkdir()
        for folder in ("/usr/local/bin", "/usr/bin", "/bin"):
            for entry in os.scandir(folder):
                if entry.name not in absent and not (shadow / entry.name).exists():
                    os.symlink(entry.path, shadow / entry.name)
        return shadow

    def calls(self):
        if not self.record.exists():
            return []
        return [json.loads(line) for line in self.record.read_text().splitlines()]

    def cleanup(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def wall_shape(name="Wall", material=0):
    """A level shape: a 3 x 3 quad at z = 5 facing the player's camera, centred on its line of
    sight, in the given material."""
    return {"name": name, "type": 5, "position": [-1.5, 0, 5], "rotation": [0, 0, 0], "scale": [1, 1, 1],
            "vert": [[0, -1.5, 0, 1], [0, 1.5, 0, 1], [3, 1.5, 0, 1], [3, -1.5, 0, 1]],
            "indices": [0, 1, 2, 0, 2, 3], "VColors": [[1, 1, 1]] * 4,
            "UV": [[0, 0], [0, 1], [1, 1], [1, 0]], "MatAssignments": {"-1": material}}


def sun_shape():
    """A level shape: a directional light of intensity 1 shining along +z, the player camera's way."""
    return {"name": "Sun", "type": 6, "position": [0, 0, -20], "rotation": [0, 0, 0], "scale": [1, 1, 1],
            "vert": [], "indices": [], "lightDirection": [0, 0, 1], "lightIntensity": 1.0, "color": [1, 1, 1]}


def unit_cube(name, position, **extra):
    """A level shape: a unit cube around position with whole-shape material 0, its faces wound
    clockwise seen from outside, as the renderer draws them."""
    vert, indices = [], []
    for n in ((1, 0, 0), (-1, 0, 0), (0, 1, 0), (0, -1, 0), (0, 0, 1), (0, 0, -1)):
        up = (0, 0, 1) if abs(n[1]) > 0.5 else (0, 1, 0)
        m = (-n[0], -n[1], -n[2])
        right = (up[1] * m[2] - up[2] * m[1], up[2] * m[0] - up[0] * m[2], up[0] * m[1] - up[1] * m[0])
        base = len(vert)
        for su, sv in ((-1, -1), (-1, 1), (1, 1), (1, -1)):
            vert.append([0.5 * (n[i] + su * right[i] + sv * up[i]) for i in range(3)] + [1])
        indices += [base, base + 1, base + 2, base, base + 2, base + 3]
    shape = {"name": name, "type": 0, "position": list(position), "rotation": [0, 0, 0], "scale": [1, 1, 1],
             "vert": vert, "indices": indices, "MatAssignments": {"-1": 0}}
    shape.update(extra)
    return shape


def put_stand_in(path, kind, good=b"", limit=0):
    """Puts a stand-in where a file belongs, in place of what is there: "folder", "FIFO", "device" (a
    link to /dev/zero), "empty", "cut" (the first half of good), "above the limit" (good grown past
    limit bytes, sparse), or the bytes given as kind."""
    path = Path(path)
    if path.is_dir() and not path.is_symlink():
        shutil.rmtree(path)
    else:
        path.unlink(missing_ok=True)
    if kind == "folder":
        path.mkdir()
    elif kind == "FIFO":
        os.mkfifo(path)
    elif kind == "device":
        os.symlink("/dev/zero", path)
    elif kind == "empty":
        path.write_bytes(b"")
    elif kind == "cut":
        path.write_bytes(good[:len(good) // 2])
    elif kind == "above the limit":
        path.write_bytes(good)
        os.truncate(path, limit + 1)
    else:
        path.write_bytes(kind)


class ClosedPort:
    """A loopback port of the test's own on which nothing listens: held bound but not listening, so
    a connection to it is refused at once and no other program can take it while the test runs."""

    def __init__(self):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.socket.bind(("127.0.0.1", 0))
        self.port = self.socket.getsockname()[1]

    def close(self):
        self.socket.close()


def free_port():
    """A loopback port that was free a moment ago (for a peer that binds it itself)."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


EDITOR_PROGRAMS = ("KX_Editor", "Shaders", "backends")


def write_editor_settings(folder, port, server="127.0.0.1"):
    """The editor's settings file in folder (its installation or working folder): the assistant
    server and port."""
    settings = {"assistantServer": server, "assistantPort": str(port)}
    (Path(folder) / "KX_Editor.json").write_text(json.dumps(settings))


def editor_installation(folder, port, names=EDITOR_PROGRAMS):
    """A private installation folder: the named programs and resources linked from bin/, and
    settings of its own that send the assistant connection to the port (a ClosedPort or a
    peer of the test's own), so that no two tests or test runs share one. The editor is a hard
    link where the file system allows it: it then takes the folder for its installation and
    finds the settings there from any working directory."""
    folder = Path(folder)
    folder.mkdir(parents=True)
    for name in names:
        if name == "KX_Editor":
            try:
                os.link(BIN / name, folder / name)
                continue
            except OSError:
                pass  # another file system: a symbolic link, whose settings count from the folder only
        os.symlink(BIN / name, folder / name)
    write_editor_settings(folder, port)
    return folder


def write_tone(path, seconds=0.2, rate=8000):
    """A mono 16-bit WAV file of a 440 Hz tone."""
    path = Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    samples = (int(8000 * math.sin(2 * math.pi * 440 * i / rate)) for i in range(int(rate * seconds)))
    with wave.open(str(path), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(b"".join(struct.pack("<h", s) for s in samples))
    return path


def make_project(path, level="Main"):
    """Makes path a project folder with an empty start level, through the engine's level creator."""
    if TOOLS is None:
        raise RuntimeError("KX_TOOLS is not set")
    subprocess.run([str(TOOLS / "kx_make_project"), str(path), level], check=True)
    return Path(path)


EMPTY_LEVEL = ('{\n    "ABI": "",\n    "UIPath": "ui.rml",\n    "shadowMapSize": 1024,\n    "shapes": [],\n'
               '    "version": 0\n}')
# The user-interface document every started level needs; it shows nothing.
EMPTY_DOCUMENT = "<rml><head></head><body></body></rml>\n"


def give_ui_document(project, level):
    """Makes the level (a file of Levels) name the empty document "ui.rml" of the project folder, written
    when missing (no Code folder is made, so module lookups stay as they were)."""
    project = Path(project)
    document = project / "ui.rml"
    if not document.exists():
        document.write_text(EMPTY_DOCUMENT)
    path = project / "Levels" / (level + ".json")
    data = json.loads(path.read_text())
    data["UIPath"] = "ui.rml"
    path.write_text(json.dumps(data, indent=4, sort_keys=True))


def make_runnable_folder(path):
    """Gives a folder the runtime resources a package carries (Shaders, backends). A folder
    without project settings also gets the two files the player needs to start: settings
    naming the start level "Main" and that empty level (no other project folders), and every
    folder gets the default material's texture "Textures/Default.png" (white) when it lacks it."""
    path = Path(path)
    default_texture = path / "Textures" / "Default.png"
    if not default_texture.exists():
        default_texture.parent.mkdir(parents=True, exist_ok=True)
        png = subprocess.run(["pnmtopng"], input=b"P6\n2 2\n255\n" + b"\xff" * 12, capture_output=True,
                             check=True).stdout
        default_texture.write_bytes(png)
    settings = path / (path.resolve().name + "PS.json")
    if not any(path.glob("*PS.json")):
        settings.write_text('{\n    "OLevel": "Main"\n}')
        (path / "Levels").mkdir(exist_ok=True)
        (path / "Levels" / "Main.json").write_text(EMPTY_LEVEL)
        if not (path / "ui.rml").exists():
            (path / "ui.rml").write_text(EMPTY_DOCUMENT)
    for name in ("Shaders", "backends"):
        target = path / name
        if not target.exists():
            os.symlink(BIN / name, target)
    return path
