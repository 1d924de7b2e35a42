"""Classes of one program run and the rules that give them.

A run ends in exactly one primary class; the failure classes (crash, runaway, hang, unsaved) are
also listed all together, since a run can both crash and leave a changed file.
"""
import re
from dataclasses import dataclass, field

CLEAN, REFUSAL, SILENT = "clean", "refusal", "silent"
CRASH, RUNAWAY, HANG, UNSAVED = "crash", "runaway", "hang", "unsaved"
# Classes that fail a fuzz run, in the order the primary class is chosen.
FAILURES = (CRASH, RUNAWAY, HANG, UNSAVED)
ALL = FAILURES + (REFUSAL, SILENT, CLEAN)
# Runs of these classes keep no reproducer.
UNKEPT = (CLEAN, REFUSAL)

# Exit statuses by which the programs refuse: 1 (fatal report, start-up failure) and -1 (the editor's
# failures while opening a project).
REFUSAL_STATUSES = (1, 255)

# Standard-error text that shows a crash even when the status looks ordinary.
CRASH_TEXTS = (
    ("[Engine Crash] FATAL ERROR:", "crash report"),
    ("ERROR: AddressSanitizer", "AddressSanitizer report"),
    ("ERROR: LeakSanitizer", "LeakSanitizer report"),
    ("SUMMARY: UndefinedBehaviorSanitizer", "UndefinedBehaviorSanitizer report"),
    ("runtime error:", "UndefinedBehaviorSanitizer report"),
    ("terminate called", "uncaught exception"),
    ("*** stack smashing detected ***", "stack smashing"),
    ("double free or corruption", "heap corruption"),
    ("free(): invalid", "heap corruption"),
    ("malloc(): ", "heap corruption"),
)
ASSERTION = re.compile(r"Assertion [`'].*' failed")
# Sanitizer reports that mean an allocation without bound rather than a memory error.
RUNAWAY_TEXTS = (
    "requested allocation size",
    "allocation-size-too-big",
    "out-of-memory",
    "allocator is out of memory",
    "exceeds maximum supported size",
)

SIGNAL_NAMES = {1: "SIGHUP", 2: "SIGINT", 3: "SIGQUIT", 4: "SIGILL", 5: "SIGTRAP", 6: "SIGABRT", 7: "SIGBUS",
                8: "SIGFPE", 9: "SIGKILL", 11: "SIGSEGV", 13: "SIGPIPE", 14: "SIGALRM", 15: "SIGTERM",
                24: "SIGXCPU", 25: "SIGXFSZ", 31: "SIGSYS"}


@dataclass
class Observation:
    """What the runner saw of one run."""
    status: int = None          # exit status as Popen gives it (negative: killed by that signal); None: never ended
    stderr: str = ""
    window: bool = False        # its window appeared
    start_hang: bool = False    # neither a window nor an exit within the start limit
    close_hang: bool = False    # no exit within the close limit after the window was asked to close
    runaway: bool = False       # killed because the process group's memory went over the limit
    peak_rss: int = 0           # bytes
    rss_limit: int = 0
    changed: list = field(default_factory=list)  # entries of the project added, removed or changed
    killed: bool = False        # the runner killed it (hang or runaway): its signal is the runner's
    output_runaway: bool = False  # stopped for writing more than the output limit
    frame: bool = False         # a frame was seen in its window
    seconds: float = 0.0


@dataclass
class Verdict:
    primary: str
    failures: list
    reason: str


def message_lines(stderr):
    return [line for line in stderr.splitlines() if line.strip()]


def crash_reason(obs):
    """Why the run counts as a crash, or None."""
    if obs.status is not None and obs.status < 0 and not obs.killed:
        return "killed by " + SIGNAL_NAMES.get(-obs.status, "signal %d" % -obs.status)
    for text, reason in CRASH_TEXTS:
        if text in obs.stderr:
            if text == "runtime error:" and not re.search(r"\.(c|cc|cpp|h|hpp):\d+:\d+: runtime error:", obs.stderr):
                continue
            return reason + ": " + first_line_with(obs.stderr, text)
    match = ASSERTION.search(obs.stderr)
    if match:
        return "assertion: " + first_line_with(obs.stderr, match.group(0))
    if obs.status is not None and not obs.killed and obs.status not in (0,) + REFUSAL_STATUSES:
        return "unexpected exit status %d" % obs.status
    return None


def reported_crash_alone(obs):
    """The player's own crash report and status 1, with no other sign of a crash beside it."""
    report = CRASH_TEXTS[0][0]
    if obs.status != 1 or report not in obs.stderr:
        return False
    others = "\n".join(line for line in obs.stderr.splitlines() if report not in line)
    return crash_reason(Observation(status=obs.status, stderr=others, killed=obs.killed)) is None


def first_line_with(text, needle):
    for line in text.splitlines():
        if needle in line:
            return line.strip()[:300]
    return needle


def classify(obs, module_changed=False):
    """The verdict on a run. module_changed: the run changed the bytes of the level's module, which
    the player runs as they are; a crash there that the player reports itself (its crash report and
    status 1) is how a faulty module ends, not a fault of the engine, and counts as a refusal."""
    failures, reasons = [], {}
    reason = crash_reason(obs)
    if reason and module_changed and reported_crash_alone(obs):
        reason = None
    if reason:
        failures.append(CRASH)
        reasons[CRASH] = reason
    allocation = next((t for t in RUNAWAY_TEXTS if t in obs.stderr), None)
    if obs.runaway or obs.output_runaway or allocation:
        failures.append(RUNAWAY)
        if obs.output_runaway:
            reasons[RUNAWAY] = "output without bound"
        elif obs.runaway:
            reasons[RUNAWAY] = "memory %d MB over the limit of %d MB" % (obs.peak_rss >> 20, obs.rss_limit >> 20)
        else:
            reasons[RUNAWAY] = "allocation refused: " + first_line_with(obs.stderr, allocation)
        # An allocation the sanitizer refused is no memory error of its own.
        if CRASH in failures and allocation and not obs.runaway and reasons[CRASH].startswith("AddressSanitizer"):
            failures.remove(CRASH)
    if obs.start_hang:
        failures.append(HANG)
        reasons[HANG] = "no window and no exit within the start limit"
    elif obs.close_hang:
        failures.append(HANG)
        reasons[HANG] = "no exit within the close limit after the window was closed"
    if obs.changed:
        failures.append(UNSAVED)
        reasons[UNSAVED] = "changed without a save: " + ", ".join(obs.changed[:5]) + (
            " and %d more" % (len(obs.changed) - 5) if len(obs.changed) > 5 else "")
    failures = [c for c in FAILURES if c in failures]
    if failures:
        return Verdict(failures[0], failures, "; ".join(reasons[c] for c in failures))
    lines = message_lines(obs.stderr)
    if obs.status == 0:
        return Verdict(CLEAN, [], lines[-1][:300] if lines else "")
    if lines:
        return Verdict(REFUSAL, [], "status %d: %s" % (obs.status, lines[-1][:300]))
    return Verdict(SILENT, [], "status %d without a message" % obs.status)
