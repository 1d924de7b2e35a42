#!/usr/bin/env python3
"""Program-level fuzzer: KX_Sim and KX_Editor started on mutated copies of a full project.

Every run is seeded (the seed is printed with the run) and can be repeated with --replay SEED.
Runs that end clean or with a refusal leave nothing; every other run keeps its folder (the
mutated project as the program left it, its output, run.json, and for hangs and runaways a
screenshot and the threads' stacks) under OUT/<class>/<seed>-<program>/.
Exit status: 1 when a run crashed, hung, ran away or changed a file without a save; else 0.
"""
import argparse
import json
import os
import random
import re
import shutil
import sys
import tempfile
import threading
import time
from collections import Counter
from pathlib import Path

sys.dont_write_bytecode = True  # nothing of the fuzzer's own lands in the source tree
HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "harness"))

import classify  # noqa: E402
import mutate  # noqa: E402
import runner  # noqa: E402
import seed as seed_project  # noqa: E402

MAX_JOBS = 4


def is_sanitized(program):
    with open(program, "rb") as f:
        return b"libasan.so" in f.read(8 << 20)


def clear_output(out):
    """Empties what an earlier fuzz run left in its output folder (and nothing else there)."""
    out.mkdir(parents=True, exist_ok=True)
    for name in classify.ALL + ("work", "seed", "tmp", "replay"):
        if (out / name).is_dir():
            shutil.rmtree(out / name)
    for name in ("runs.jsonl", "summary.json"):
        if (out / name).exists():
            (out / name).unlink()


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--build", default="build", help="build folder whose bin/ and tests/tools/ are fuzzed")
    p.add_argument("--minutes", type=float, default=3.0, help="how long to start new runs")
    p.add_argument("--runs", type=int, help="stop after this many runs instead")
    p.add_argument("--jobs", type=int, default=2, help="runs at once (at most %d)" % MAX_JOBS)
    p.add_argument("--out", help="output folder (default: BUILD/fuzz-out)")
    p.add_argument("--seed", type=int, help="seed of the first run (default: drawn)")
    p.add_argument("--editor-share", type=float, default=0.25, help="share of runs that start KX_Editor")
    p.add_argument("--replay", type=int, action="append", default=[], help="run this seed once and keep it")
    p.add_argument("--avoid", help="regular expression: mutations whose description matches are drawn again "
                                    "(to look past faults already known)")
    p.add_argument("--only", help="comma-separated mutation families to draw from (of %s)" % ", ".join(
        mutate.FAMILIES))
    p.add_argument("--rss-mb", type=int, help="memory limit of a run (default 2048, 4096 for sanitizer builds)")
    args = p.parse_args(argv)
    if not 1 <= args.jobs <= MAX_JOBS:
        p.error("--jobs must be between 1 and %d" % MAX_JOBS)
    args.families = tuple(args.only.split(",")) if args.only else mutate.FAMILIES
    unknown = [f for f in args.families if f not in mutate.FAMILIES]
    if unknown:
        p.error("unknown mutation families: " + ", ".join(unknown))
    return args


def main(argv=None):
    args = parse_args(argv)
    # File names the mutations make may be no UTF-8: they are printed with escapes.
    sys.stdout.reconfigure(errors="backslashreplace")
    build = Path(args.build).resolve()
    inst = runner.Installation(build / "bin", build / "tests" / "tools")
    demo_maker = build / "tools" / "kx_make_demo"
    for needed in (inst.bin / "KX_Sim", inst.bin / "KX_Editor", inst.xclose, inst.tools / "kx_fuzz_seed", demo_maker):
        if not needed.exists():
            print("fuzz: %s is missing: build the project first" % needed, file=sys.stderr)
            return 2
    out = Path(args.out).resolve() if args.out else build / "fuzz-out"
    if args.replay:
        out = out / "replay"
    clear_output(out)
    # Temporary files of the harness (and anything else) stay below the output folder.
    tempfile.tempdir = str(out / "tmp")
    Path(tempfile.tempdir).mkdir(exist_ok=True)

    sanitized = is_sanitized(inst.bin / "KX_Sim")
    limits = runner.Limits().scaled(2.0 if sanitized else 1.0)
    limits.rss = (args.rss_mb or (4096 if sanitized else 2048)) << 20

    seed_folder = out / "seed"
    seed_folder.mkdir()
    project = seed_project.make(seed_folder / "Game", inst.bin,
                                {"kx_make_demo": demo_maker, "kx_fuzz_seed": inst.tools / "kx_fuzz_seed"})

    first = args.seed if args.seed is not None else random.SystemRandom().randrange(1, 1 << 31)
    seeds = list(args.replay)
    print("fuzz: %s build %s, %d jobs, first seed %d, editor share %g%s, output in %s" % (
        "sanitizer" if sanitized else "normal", build, args.jobs, first, args.editor_share,
        ", avoiding %r" % args.avoid if args.avoid else "", out), flush=True)

    counts = Counter()
    records = []
    lock = threading.Lock()
    deadline = time.monotonic() + args.minutes * 60
    next_index = [0]
    skipped = [0]

    stop = threading.Event()

    def take():
        with lock:
            i = next_index[0]
            if stop.is_set():
                return None
            if seeds:
                if i >= len(seeds):
                    return None
            elif (args.runs is not None and i >= args.runs) or (args.runs is None and time.monotonic() > deadline):
                return None
            next_index[0] += 1
            return i, (seeds[i] if seeds else first + i)

    log = open(out / "runs.jsonl", "w")

    def work(index):
        worker = runner.Worker(index, inst, project, out, limits, args.editor_share,
                               re.compile(args.avoid) if args.avoid else None, args.families)
        try:
            while True:
                job = take()
                if job is None:
                    return
                n, run_seed = job
                record = worker.run(run_seed, keep_all=bool(seeds))
                if record is None:
                    with lock:
                        skipped[0] += 1
                    continue
                with lock:
                    counts[record["class"]] += 1
                    records.append(record)
                    log.write(json.dumps(record) + "\n")
                    log.flush()
                    print("run %d seed %d %s: %s -> %s%s" % (
                        n, run_seed, record["program"], "; ".join(record["mutations"]) or "no mutation",
                        record["class"], (" (" + record["reason"] + ")") if record["reason"] else ""), flush=True)
        finally:
            worker.close()

    jobs = 1 if seeds else args.jobs
    threads = [threading.Thread(target=work, args=(i,)) for i in range(jobs)]
    for t in threads:
        t.start()
    try:
        for t in threads:
            t.join()
    except KeyboardInterrupt:
        # No new runs; the ones under way end as usual, so no program or X server is left behind.
        print("fuzz: stopping after the runs under way", flush=True)
        stop.set()
        for t in threads:
            t.join()
    log.close()

    summary = {c: counts.get(c, 0) for c in classify.ALL}
    failing = [r for r in records if r["failures"]]
    (out / "summary.json").write_text(json.dumps({"counts": summary, "runs": len(records), "first_seed": first,
                                                  "failures": failing}, indent=2) + "\n")
    print("fuzz: %d runs: %s%s" % (len(records), ", ".join("%s %d" % (c, n) for c, n in summary.items()),
                                   "; %d seeds skipped (all draws avoided)" % skipped[0] if skipped[0] else ""))
    for r in failing:
        print("fuzz: %s seed %d %s: %s (%s)" % (r["class"], r["seed"], r["program"], r["reason"],
                                               r.get("kept", "")))
    return 1 if failing else 0


if __name__ == "__main__":
    sys.exit(main())
