"""Plays a project folder's KX_Sim under a private Xvfb for a few seconds and saves a screenshot."""
import sys
import time
from pathlib import Path

from xharness import Display

folder, shot = Path(sys.argv[1]).resolve(), Path(sys.argv[2]).resolve()
with Display() as d:
    sim = d.start([str(folder / "KX_Sim")], cwd=folder)
    wid = d.find_window("Kelvara Engine™", timeout=60, program=sim)
    time.sleep(3)
    d.screenshot(wid, shot)
    d.close_window(wid)
    status = sim.wait(timeout=30)
    if sim.stderr:
        sys.stderr.write(sim.stderr)
    sys.exit(status)
