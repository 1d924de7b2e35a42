#!/usr/bin/env python3
"""Stands in for zenity and xmessage: records its arguments as one JSON line and exits
with the status in FAKEBOX_STATUS_<program> (default 0). With FAKEBOX_HOLD set, the box
stays open until that file exists, as a box does until the user closes it."""
import json, os, sys, time

name = os.path.basename(sys.argv[0])
with open(os.environ["FAKEBOX_RECORD"], "a", encoding="utf-8", errors="surrogateescape") as f:
    f.write(json.dumps([name] + sys.argv[1:]) + "\n")
hold = os.environ.get("FAKEBOX_HOLD")
deadline = time.time() + 120
while hold and not os.path.exists(hold) and time.time() < deadline:
    time.sleep(0.05)
sys.exit(int(os.environ.get("FAKEBOX_STATUS_" + name, "0")))
