#!/usr/bin/env python3
"""Stands in for zenity and xmessage: records its arguments as one JSON line and exits
with the status in FAKEBOX_STATUS_<program> (default 0)."""
import json, os, sys

name = os.path.basename(sys.argv[0])
with open(os.environ["FAKEBOX_RECORD"], "a", encoding="utf-8", errors="surrogateescape") as f:
    f.write(json.dumps([name] + sys.argv[1:]) + "\n")
sys.exit(int(os.environ.get("FAKEBOX_STATUS_" + name, "0")))
