"""KXIDE in a real window under Xvfb: opening, typing, saving, the menu, the "Load File"
dialog, and the fatal errors of its command line, font, saves and crashes."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

from xharness import BIN, Display, FakeBoxes, Image, binary, close_to, put_stand_in

TITLE = "Kovrin Integrated Development Environment™"
OUT = Path(os.environ.get("KX_TEST_OUT", tempfile.gettempdir())) / "ide"
WHITE = (255, 255, 255)
TITLE_ACTIVE = (41, 74, 122)   # title bar of the focused ImGui window (dark style)
BUTTON = (36, 70, 111)         # a button that is not hovered
BUTTON_HOVERED = (66, 150, 250)
LINE_TOP, LINE_HEIGHT = 11, 16  # first text line of the field, window coordinates
TITLE_HEIGHT = 22               # font size and frame padding

# Starts KXIDE with the file-size limit set low and SIGXFSZ ignored, so writes beyond it fail.
LIMITED = ("import os, resource, signal, sys\n"
           "signal.signal(signal.SIGXFSZ, signal.SIG_IGN)\n"
           "resource.setrlimit(resource.RLIMIT_FSIZE, (1024, 1024))\n"
           "os.execv(sys.argv[1], sys.argv[1:])\n")


def has_text(image, line):
    """Whether the field's text line (0-based) holds any glyph pixels."""
    top = LINE_TOP + line * LINE_HEIGHT
    return has_text_at(image, 8, top, top + LINE_HEIGHT)


def sanitizer_env():
    """SDL unloads the GL driver when it stops, after which the driver's one-time allocations
    lose their module name in the leak report and tests/lsan.supp cannot match them. In the
    sanitizer build the driver is preloaded, so it stays loaded until the report."""
    linked = subprocess.run(["ldd", binary("KXIDE")], capture_output=True, text=True).stdout
    if "libasan" not in linked:
        return {}
    driver = [path for path in ("/usr/lib/x86_64-linux-gnu/libGLX_mesa.so.0",
                                "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so") if os.path.exists(path)]
    return {"LD_PRELOAD": ":".join(driver),
            "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"}


SANITIZER_ENV = sanitizer_env()


def has_text_at(image, x, top, bottom):
    """Whether glyph pixels stand in the band from x to x + 200 between top and bottom."""
    return any(close_to(image.pixel(px, y), WHITE, 60) for y in range(top, bottom) for px in range(x, x + 200))


def find_box(image, colour, step=2):
    """Bounding box (x0, y0, x1, y1) of the pixels of a colour, or None."""
    xs, ys = [], []
    for y in range(0, image.height, step):
        for x in range(0, image.width, step):
            if close_to(image.pixel(x, y), colour):
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs), max(ys)) if xs else None


def buttons_below(image, x, y):
    """Centres (x, y) of the buttons met going down the column x from y."""
    found, inside = [], None
    for row in range(y, image.height):
        on = close_to(image.pixel(x, row), BUTTON)
        if on and inside is None:
            inside = row
        elif not on and inside is not None:
            found.append((x + 4, (inside + row) // 2))
            inside = None
    return found


class KxideCase(unittest.TestCase):
    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="kx-ide-"))
        self.addCleanup(shutil.rmtree, self.folder, True)
        for name in ("imgui-master", "KXIDE"):
            os.symlink(BIN / name, self.folder / name)
        self.boxes = FakeBoxes()
        self.addCleanup(self.boxes.cleanup)
        self.boxes.env.update(SANITIZER_ENV)
        self.display = Display().__enter__()
        self.addCleanup(self.display.__exit__, None, None, None)

    def start(self, *args, cwd=None, wrapper=()):
        program = self.display.start(list(wrapper) + [binary("KXIDE")] + list(args), cwd=cwd or self.folder,
                                     env=self.boxes.env)
        wid = self.find_editor_window(program)
        # Without a window manager nothing gives the window the keyboard focus, and without
        # it the interface does not follow the pointer.
        self.display.xdotool("windowfocus", "--sync", wid)
        return program, wid

    def find_editor_window(self, program, other_than=None, timeout=20):
        """Id of an editor window. SDL writes the UTF-8 title into the Latin-1 WM_NAME as well,
        so the search goes by the ASCII part and the title is read from _NET_WM_NAME."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if not program.running():
                raise RuntimeError("KXIDE ended before its window appeared: " + program.proc.stderr.read().decode())
            ids = self.display.xdotool("search", "--onlyvisible", "--name", "^" + TITLE.split("™")[0],
                                       check=False).split()
            ids = [i for i in ids if i != other_than]
            if ids:
                return ids[0]
            time.sleep(0.1)
        raise TimeoutError("no editor window")

    def window_title(self, wid):
        out = subprocess.run(["xprop", "-id", str(wid), "_NET_WM_NAME"], env=self.display.env,
                             capture_output=True, check=True).stdout.decode()
        return out.split(" = ", 1)[1].strip().strip('"')

    def screenshot(self, wid):
        """The window's pixels, cut from the screen: SDL's window has a 32-bit visual, which
        xwd of the window alone does not read back as RGB."""
        out = self.display.xdotool("getwindowgeometry", "--shell", wid)
        g = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
        x, y, w, h = (int(g[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        screen = self.display.screenshot()
        rows = [screen.pixels[((y + r) * screen.width + x) * 3:((y + r) * screen.width + x + w) * 3]
                for r in range(h)]
        return Image(w, h, b"".join(rows))

    def frame(self, wid, predicate, name, timeout=20):
        """A screenshot for which predicate holds (saved as OUT/name.png)."""
        deadline = time.time() + timeout
        while True:
            image = self.screenshot(wid)
            if predicate(image) or time.time() > deadline:
                break
            time.sleep(0.2)
        image.save_png(OUT / (name + ".png"))
        self.assertTrue(predicate(image), "screenshot %s.png does not show what it should" % name)
        return image

    def click(self, wid, x, y):
        self.display.xdotool("mousemove", "--window", wid, x, y, "click", "1")

    def type_at_end(self, wid, text, line=None, shown=None, name=None):
        """Types at the end of the field; with a line (or a predicate of the screenshot), waits
        until the text shows there."""
        if line is not None:
            shown, name = (lambda im: has_text(im, line)), "typed-line-%d" % line
        for attempt in range(2):
            self.click(wid, 400, 500)
            time.sleep(0.3)  # keys that arrive in the frame of the click would miss the field
            self.display.key(wid, "ctrl+End")
            self.display.type_text(wid, text)
            if shown is None:
                return
            # On a loaded machine a frame can outlast the pause, and nothing reaches the
            # field: then the click and the text are given once more.
            deadline = time.time() + 5
            while attempt == 0 and time.time() < deadline and not shown(self.screenshot(wid)):
                time.sleep(0.2)
            if shown(self.screenshot(wid)):
                break
        self.frame(wid, shown, name)

    def wait_for_bytes(self, path, expected, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if path.exists() and path.read_bytes() == expected:
                return
            time.sleep(0.1)
        self.assertEqual(path.read_bytes() if path.exists() else None, expected)

    def close(self, program, wid):
        self.display.close_window(wid)
        return program.wait()

    def question(self, wid, name):
        """The Save, Discard and Cancel buttons of the question about unsaved text, once shown."""
        image = self.frame(wid, lambda im: len(dialog_buttons(im)) == 3, name)
        return dialog_buttons(image)

    def close_discarding(self, program, wid, name):
        """Closes the window with unsaved text: the question comes, and Discard ends the editor."""
        self.display.close_window(wid)
        self.click(wid, *self.question(wid, name)[1])
        return program.wait()


class EditingTest(KxideCase):
    def test_opens_file_then_typed_text_and_ctrl_s_reach_the_disk(self):
        source = self.folder / "Player.cpp"
        source.write_bytes(b"int main()\n{\n\treturn 0;\n}\n")
        program, wid = self.start("Player.cpp")
        self.assertEqual(self.window_title(wid), TITLE)
        self.assertEqual(self.display.window_geometry(wid), (800, 600))
        self.frame(wid, lambda im: has_text(im, 0) and has_text(im, 3) and not has_text(im, 5), "opened")

        self.type_at_end(wid, "// saved", line=4)
        self.display.key(wid, "ctrl+s")
        # The tab became two spaces on the first frame.
        self.wait_for_bytes(source, b"int main()\n{\n  return 0;\n}\n// saved")
        self.display.type_text(wid, "!")
        self.display.key(wid, "Control_R+s")
        self.wait_for_bytes(source, b"int main()\n{\n  return 0;\n}\n// saved!")
        self.frame(wid, lambda im: has_text(im, 4), "typed")
        self.assertEqual(self.close(program, wid), 0)

    def test_bytes_the_field_cannot_show_survive_an_edit(self):
        original = (b"caf\xe9 \xff\x00 smile \xf0\x9f\x98\x80 \xef\x9c\x80 r\xc3\xa9sum\xc3\xa9\r\n"
                    b"end\n")
        source = self.folder / "bytes.cpp"
        source.write_bytes(original)
        program, wid = self.start(str(source))
        self.frame(wid, lambda im: has_text(im, 0) and has_text(im, 1), "odd-bytes")
        self.type_at_end(wid, "Z", line=2)
        self.display.key(wid, "ctrl+s")
        self.wait_for_bytes(source, original + b"Z")
        self.assertEqual(self.close(program, wid), 0)

    def test_missing_file_starts_empty_and_the_first_save_creates_it(self):
        program, wid = self.start("New.cpp")
        self.frame(wid, lambda im: not has_text(im, 0), "missing-file")
        self.type_at_end(wid, "x", line=0)
        self.display.key(wid, "ctrl+s")
        self.wait_for_bytes(self.folder / "New.cpp", b"x")
        self.assertEqual(self.close(program, wid), 0)
        self.assertIn('KXIDE: could not open "New.cpp", starting with an empty buffer.\n', program.stderr)

    def test_failed_write_keeps_the_file_and_the_editor(self):
        original = b"// " + b"o" * 1100 + b"\n"  # beyond the 1024-byte limit the wrapper sets
        source = self.folder / "big.cpp"
        source.write_bytes(original)
        program, wid = self.start("big.cpp", wrapper=(sys.executable, "-c", LIMITED))
        self.type_at_end(wid, "new", line=1)  # unsaved text, so closing asks below
        self.display.key(wid, "ctrl+s")
        self.frame(wid, lambda im: find_box(im, TITLE_ACTIVE) is not None, "save-failed")
        self.assertTrue(program.running())
        self.assertEqual(source.read_bytes(), original)
        self.assertEqual(sorted(p.name for p in self.folder.iterdir()),
                         ["KXIDE", "big.cpp", "imgui-master"])
        self.assertEqual(self.close_discarding(program, wid, "save-failed-question"), 0)
        self.assertEqual(source.read_bytes(), original)
        self.assertIn('KXIDE: Could not save "big.cpp": File too large.', program.stderr)


    def test_saves_that_cannot_open_the_file_keep_the_text_and_the_editor(self):
        cases = [
            ("no argument", [], None),
            ("missing folder", ["no such folder/Player.cpp"], "no such folder"),
        ]
        for name, args, folder in cases:
            with self.subTest(name):
                program, wid = self.start(*args)
                if args:
                    self.type_at_end(wid, "kept", line=0)
                else:  # after the template's closing brace, on its fourth line
                    top = LINE_TOP + 3 * LINE_HEIGHT
                    self.type_at_end(wid, "kept", shown=lambda im: has_text_at(im, 24, top, top + LINE_HEIGHT),
                                     name="typed-after-template")
                self.display.key(wid, "ctrl+s")
                image = self.frame(wid, lambda im: find_box(im, TITLE_ACTIVE) is not None,
                                   "save-unopened-" + name.replace(" ", "-"))
                self.assertTrue(program.running())
                if folder:
                    # Once the folder is there, the dialog closed, the same text is saved.
                    (self.folder / folder).mkdir()
                    x0, y0 = find_box(image, TITLE_ACTIVE)[:2]
                    self.click(wid, *buttons_below(image, x0 + 10, y0 + TITLE_HEIGHT)[0])
                    self.frame(wid, lambda im: find_box(im, TITLE_ACTIVE) is None, "save-dialog-closed")
                    self.display.key(wid, "ctrl+s")
                    self.wait_for_bytes(self.folder / args[0], b"kept")
                    self.assertEqual(self.close(program, wid), 0)
                else:
                    # The text has nowhere to go: closing asks before it is lost.
                    self.assertEqual(self.close_discarding(program, wid, "save-unopened-question"), 0)
                self.assertIn("KXIDE: Unable to save the file", program.stderr)
                self.assertNotIn("FATAL", program.stderr)

    def test_escape_keeps_what_was_typed(self):
        source = self.folder / "Keep.cpp"
        source.write_bytes(b"")
        program, wid = self.start("Keep.cpp")
        self.type_at_end(wid, "first", line=0)
        self.display.key(wid, "ctrl+s")
        self.wait_for_bytes(source, b"first")
        self.display.type_text(wid, " second")  # the field still has the keyboard
        time.sleep(0.3)
        self.display.key(wid, "Escape")
        self.frame(wid, lambda im: find_box(im, TITLE_ACTIVE) is not None, "escape-menu-shown")
        self.display.key(wid, "Escape")
        self.frame(wid, lambda im: find_box(im, TITLE_ACTIVE) is None, "escape-menu-hidden")
        self.display.key(wid, "ctrl+s")
        self.wait_for_bytes(source, b"first second")
        self.assertEqual(self.close(program, wid), 0)


def is_button(pixel):
    """A button's face; the one that has the keyboard's (or the pointer's) focus is lighter."""
    return close_to(pixel, BUTTON) or close_to(pixel, BUTTON_HOVERED, 10)


def dialog_buttons(image):
    """Centres of the buttons on the first button row of the focused dialog, read along a row
    between the buttons' top edge and their labels (a focus frame may stand just above them)."""
    box = find_box(image, TITLE_ACTIVE)
    if box is None:
        return []
    x = box[0] + 10
    top = next((y for y in range(box[1] + TITLE_HEIGHT, image.height) if is_button(image.pixel(x, y))), None)
    if top is None:
        return []
    rows = [(y, [(a, b) for a, b in image.runs(y, box[0] + 4, image.width, is_button) if b - a >= 20])
            for y in range(top, min(top + 6, image.height))]
    y, runs = max(rows, key=lambda row: len(row[1]))
    return [((a + b) // 2, y) for a, b in runs]


def dimmed(image):
    """A modal dialog lightens the text field behind it."""
    return max(image.pixel(400, 580)) > 80


def notice_shown(image):
    """The saved notice's green at the top of the window."""
    p = image.pixel(400, 14)
    return p[1] > p[0] + 30 and p[1] > p[2] + 15


class UnsavedTextTest(KxideCase):
    def test_close_with_unsaved_text_asks_and_each_answer_does_its_part(self):
        source = self.folder / "Game.cpp"
        source.write_bytes(b"int a;\n")
        program, wid = self.start("Game.cpp")
        self.type_at_end(wid, "// more", line=1)
        self.display.close_window(wid)
        save, discard, cancel = self.question(wid, "unsaved-question")
        self.assertTrue(program.running())
        self.click(wid, *cancel)
        self.frame(wid, lambda im: not dimmed(im) and has_text(im, 1), "unsaved-cancelled")
        self.assertTrue(program.running())
        self.assertEqual(source.read_bytes(), b"int a;\n")
        self.assertEqual(self.close_discarding(program, wid, "unsaved-asked-again"), 0)
        self.assertEqual(source.read_bytes(), b"int a;\n")

        program, wid = self.start("Game.cpp")
        self.type_at_end(wid, "// kept", line=1)
        self.display.close_window(wid)
        save, discard, cancel = self.question(wid, "unsaved-to-save")
        self.click(wid, *save)
        self.assertEqual(program.wait(), 0)
        self.assertTrue(source.read_bytes().endswith(b"\n// kept"), source.read_bytes())

        # Unchanged since the save: the window closes at once.
        program, wid = self.start("Game.cpp")
        self.frame(wid, lambda im: has_text(im, 1), "saved-reopened")
        self.assertEqual(self.close(program, wid), 0)

    def test_exit_asks_and_a_failed_save_keeps_the_window(self):
        program, wid = self.start("no such folder/Game.cpp")
        self.type_at_end(wid, "lost?", line=0)
        self.display.key(wid, "Escape")
        image = self.frame(wid, lambda im: find_box(im, TITLE_ACTIVE) is not None, "exit-menu")
        x0, y0 = find_box(image, TITLE_ACTIVE)[:2]
        self.click(wid, *buttons_below(image, x0 + 10, y0 + TITLE_HEIGHT)[0])  # Exit
        save, discard, cancel = self.question(wid, "exit-question")
        self.click(wid, *save)  # the folder is missing: the save fails and says why
        image = self.frame(wid, lambda im: len(dialog_buttons(im)) == 1, "exit-save-failed")
        self.assertTrue(program.running())
        self.click(wid, *dialog_buttons(image)[0])  # OK
        self.frame(wid, lambda im: not dimmed(im), "exit-failure-closed")
        self.assertEqual(self.close_discarding(program, wid, "exit-question-again"), 0)
        self.assertIn("KXIDE: Unable to save the file", program.stderr)

    def test_a_save_that_works_shows_the_file_name_for_a_moment(self):
        source = self.folder / "Shown.cpp"
        source.write_bytes(b"")
        program, wid = self.start("Shown.cpp")
        self.type_at_end(wid, "x", line=0)
        self.display.key(wid, "ctrl+s")
        image = self.frame(wid, notice_shown, "saved-notice")
        self.assertTrue(has_text_at(image, 330, 10, 26))
        self.assertIsNone(find_box(image, TITLE_ACTIVE))  # no dialog
        self.wait_for_bytes(source, b"x")
        self.frame(wid, lambda im: not notice_shown(im), "saved-notice-gone", timeout=15)
        self.assertEqual(self.close(program, wid), 0)


class MenuTest(KxideCase):
    def test_escape_toggles_the_menu_and_exit_ends_with_status_0(self):
        source = self.folder / "tabs.cpp"
        source.write_bytes(b"\tint x;\n")
        program, wid = self.start("tabs.cpp")
        self.frame(wid, lambda im: has_text(im, 0) and find_box(im, TITLE_ACTIVE) is None, "menu-hidden")
        self.display.key(wid, "Escape")
        self.frame(wid, lambda im: find_box(im, TITLE_ACTIVE) is not None, "menu-shown")
        self.display.key(wid, "Escape")
        self.frame(wid, lambda im: find_box(im, TITLE_ACTIVE) is None, "menu-hidden-again")
        # Ctrl+Esc only toggles: the tab would be two spaces after a save.
        self.display.key(wid, "ctrl+Escape")
        image = self.frame(wid, lambda im: find_box(im, TITLE_ACTIVE) is not None, "menu-ctrl-escape")
        self.assertEqual(source.read_bytes(), b"\tint x;\n")

        x0, y0 = find_box(image, TITLE_ACTIVE)[:2]
        exit_button = buttons_below(image, x0 + 10, y0 + TITLE_HEIGHT)[0]
        self.click(wid, *exit_button)
        self.assertEqual(program.wait(), 0)
        self.assertEqual(source.read_bytes(), b"\tint x;\n")

    def test_open_hands_a_quoted_name_to_a_second_editor(self):
        program, wid = self.start("first.cpp")
        self.type_at_end(wid, "draft", line=0)  # unsaved: Open asks first
        self.display.key(wid, "Escape")
        image = self.frame(wid, lambda im: find_box(im, TITLE_ACTIVE) is not None, "open-menu")
        x0, y0 = find_box(image, TITLE_ACTIVE)[:2]
        exit_button, save_button, open_button = buttons_below(image, x0 + 10, y0 + TITLE_HEIGHT)[:3]
        self.click(wid, *open_button)

        # The dialog is the focused window now, once it has found its place; its name field
        # is right below the title, its buttons below that.
        boxes = []

        def dialog_settled(image):
            box = find_box(image, TITLE_ACTIVE)
            boxes.append(box)
            return box is not None and box[0] != x0 and boxes[-2:] == [box, box]

        self.frame(wid, dialog_settled, "load-file")
        dx0, dy0 = boxes[-1][:2]
        dy1 = dy0 + TITLE_HEIGHT
        self.click(wid, dx0 + 30, dy1 + 8 + 11)
        time.sleep(0.3)
        name = "it's a file.cpp"
        self.display.type_text(wid, name)
        image = self.frame(wid, lambda im: has_text_at(im, dx0 + 10, dy1 + 8, dy1 + 30), "load-file-named")
        self.click(wid, *buttons_below(image, dx0 + 10, dy1)[0])
        self.click(wid, *self.question(wid, "open-question")[1])  # Discard
        self.assertFalse((self.folder / "first.cpp").exists())

        second = self.find_editor_window(program, other_than=wid)
        self.assertTrue(program.running())
        self.display.close_window(second)
        self.assertEqual(program.wait(), 0)
        self.assertIn('KXIDE: could not open "%s", starting with an empty buffer.\n' % name, program.stderr)


class FatalTest(KxideCase):
    def assert_fatal(self, program, title, message):
        self.assertEqual(program.wait(), 1)
        self.assertIn("[%s] FATAL ERROR: %s\n" % (title, message), program.stderr)
        self.assertEqual(self.boxes.calls()[0], ["zenity", "--error", "--no-markup", "--title=" + title, "--text=" + message])

    def test_template_without_argument(self):
        program, wid = self.start()
        # "int main()", "{", the tab line as two spaces, "}".
        self.frame(wid, lambda im: has_text(im, 0) and has_text(im, 3) and not has_text(im, 4), "template")
        self.assertEqual(self.close(program, wid), 0)

    def test_missing_font(self):
        # A copy of the program with no installation above it, run in a folder without the font.
        bare = Path(tempfile.mkdtemp(prefix="kx-ide-bare-"))
        self.addCleanup(shutil.rmtree, bare, True)
        shutil.copy2(binary("KXIDE"), bare / "KXIDE")
        program = self.display.start([str(bare / "KXIDE")], cwd=bare, env=self.boxes.env)
        self.assert_fatal(program, "Initialization Error", "Failed to load the font")

    def test_font_that_is_no_font_file(self):
        # A copy of the program with no installation above it, whose working directory's font is a
        # stand-in: each is refused at once, never waited on or read without end.
        bare = Path(tempfile.mkdtemp(prefix="kx-ide-unusable-font-"))
        self.addCleanup(shutil.rmtree, bare, True)
        shutil.copy2(binary("KXIDE"), bare / "KXIDE")
        good = (BIN / "imgui-master/misc/fonts/unifont-16.0.04.ttf").read_bytes()
        font = bare / "imgui-master/misc/fonts/unifont-16.0.04.ttf"
        font.parent.mkdir(parents=True)
        for kind in ("folder", "FIFO", "device", "empty", "cut", "above the limit"):
            with self.subTest(kind):
                put_stand_in(font, kind, good, 64 << 20)
                self.boxes.record.unlink(missing_ok=True)
                program = self.display.start([str(bare / "KXIDE")], cwd=bare, env=self.boxes.env)
                self.assert_fatal(program, "Initialization Error", "Failed to load the font")

    def test_font_of_the_installation_when_the_working_directory_lacks_it(self):
        elsewhere = Path(tempfile.mkdtemp(prefix="kx-ide-elsewhere-"))
        self.addCleanup(shutil.rmtree, elsewhere, True)
        program = self.display.start([binary("KXIDE")], cwd=elsewhere, env=self.boxes.env)
        wid = self.find_editor_window(program)
        self.assertEqual(self.close(program, wid), 0)
        self.assertEqual(self.boxes.calls(), [])

    def test_file_too_large_is_refused(self):
        big = self.folder / "huge.cpp"
        with open(big, "wb") as f:
            f.truncate(16 * 1024 * 1024 + 1)
        program = self.display.start([binary("KXIDE"), "huge.cpp"], cwd=self.folder, env=self.boxes.env)
        self.assert_fatal(program, "Open Error",
                          'The file "huge.cpp" is larger than 16 MiB and cannot be edited')
        self.assertEqual(big.stat().st_size, 16 * 1024 * 1024 + 1)

    def test_crash_signals(self):
        cases = [(signal.SIGSEGV, "SIGSEGV (Segmentation Fault)"), (signal.SIGABRT, "SIGABRT (Abort called)"),
                 (signal.SIGBUS, "SIGBUS (Bus Error)"), (signal.SIGFPE, "SIGFPE (Floating-Point Exception)"),
                 (signal.SIGILL, "SIGILL (Illegal Instruction)")]
        for number, description in cases:
            with self.subTest(description):
                self.boxes.record.unlink(missing_ok=True)
                program, wid = self.start()
                # The handler is installed once the first frame is drawn.
                self.frame(wid, lambda im: has_text(im, 0), "before-crash")
                os.kill(program.proc.pid, number)
                self.assert_fatal(program, "Engine Crash", "The engine core was aborted due to: " + description)

    def test_sdl_that_cannot_start(self):
        program = self.display.start([binary("KXIDE")], cwd=self.folder,
                                     env=dict(self.boxes.env, SDL_VIDEODRIVER="nosuch"))
        self.assertEqual(program.wait(), 255)
        self.assertEqual(program.stderr, "KXIDE: Failed to initialize SDL: nosuch not available\n")


if __name__ == "__main__":
    unittest.main()
