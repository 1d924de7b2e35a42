"""Plays a project folder under a private Xvfb for a few seconds and saves a screenshot.

demo_screenshot.py <folder> <png> [program] [--expect-scene]: the program is the folder's own KX_Sim
unless named; with --expect-scene the run fails unless the screenshot shows the demo's lit floor
and its red and green boxes."""
import sys
import time
from pathlib import Path

from xharness import Display, scene_colours

args = [a for a in sys.argv[1:] if a != "--expect-scene"]
expect_scene = "--expect-scene" in sys.argv[1:]
folder, shot = Path(args[0]).resolve(), Path(args[1]).resolve()
program = args[2] if len(args) > 2 else str(folder / "KX_Sim")


with Display() as d:
    sim = d.start([program], cwd=folder)
    wid = d.find_window("Kelvara Engine™", timeout=60, program=sim)
    time.sleep(3)
    image = d.screenshot(wid, shot)
    d.close_window(wid)
    status = sim.wait(timeout=30)
    if sim.stderr:
        sys.stderr.write(sim.stderr)
    if expect_scene:
        red, green, floor = scene_colours(image)
        if red < 300 or green < 300 or floor < 2000:
            sys.stderr.write("the screenshot lacks the demo scene: red %d, green %d, floor %d samples\n"
                             % (red, green, floor))
            status = status or 1
    sys.exit(status)
