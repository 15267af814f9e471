#!/usr/bin/env python3
"""Small operator mutants on the lines of app/ core/ run/ info/ win32/ that
changed since a commit; each is built and put to the tests that can see it.

Run through scripts/mutate.sh (make mutate), which gives it the Wine
environment. Prints each survivor with its diff, then the last line
"mutants: N, caught: N, survived: N". A mutant that does not build is no
mutant: it is counted apart ("build-failed") and left out of that line.

Every file is put back as it was, byte for byte, on every path: after each
mutant, at the end, on an error, on SIGINT, SIGTERM or SIGHUP. Each original
is also kept on disk (BUILD/mutate/originals) until it is back, so that even
a SIGKILL leaves it to be put back by hand; a later run refuses to start
while that folder holds anything. At the end the tree is compared with what
git showed before the run.
"""

import argparse
import hashlib
import os
import re
import shlex
import signal
import subprocess
import sys
import time
from dataclasses import dataclass, field
from pathlib import Path

LAYERS = ["app/", "core/", "run/", "info/", "win32/"]
PLAIN_LAYERS = ["core/", "run/", "info/"]
SOURCE_SUFFIXES = (".cpp", ".h")

# ui_tests' suites that scripts/test.sh runs on displays of their own.
UI_OTHER_SUITES = "screen-1280x800,screen-1366x768,screen-1920x1080,product,codepage"

# The ui_tests source files most likely to catch a mutant of a file: run
# first, so that a mutant caught there is caught quickly. Only an order: a
# mutant they miss still meets the whole program before it counts as a
# survivor, so a wrong row here costs time, never a verdict.
UI_FIRST = [
    ("app/single_instance_win", "*safety_test.cpp"),
    ("app/main_win", "*safety_test.cpp,*close_test.cpp"),
    ("win32/kept_focus", "*keyboard_test.cpp"),
    ("app/form1_win", "*close_test.cpp,*run_test.cpp,*keyboard_test.cpp"),
    ("win32/files", "*run_test.cpp,*safety_test.cpp"),
    ("win32/win32_platform", "*run_test.cpp,*safety_test.cpp"),
    ("win32/accessible", "*accessibility_test.cpp"),
    ("win32/controls/", "*window_test.cpp,*keyboard_test.cpp"),
    ("app/caption_room", "*caption_test.cpp"),
]


class Interrupted(Exception):
    pass


def on_signal(signum, _frame):
    raise Interrupted(signal.Signals(signum).name)


# --- the lines that changed -----------------------------------------------------

def git(*args, check=True):
    return subprocess.run(["git", *args], check=check, capture_output=True).stdout


def changed_lines(base, paths):
    """{path: set of line numbers in the working tree} of the lines changed since base."""
    diff = git("diff", "-U0", "--no-color", "--no-ext-diff", base, "--", *paths).decode("utf-8", "replace")
    lines = {}
    current = None
    for line in diff.splitlines():
        if line.startswith("+++ "):
            name = line[4:]
            current = name[2:] if name.startswith("b/") else None
            if current and not current.endswith(SOURCE_SUFFIXES):
                current = None
        elif line.startswith("@@") and current:
            m = re.match(r"@@ -\S+ \+(\d+)(?:,(\d+))? @@", line)
            start, count = int(m.group(1)), int(m.group(2) or "1")
            lines.setdefault(current, set()).update(range(start, start + count))
    return {p: s for p, s in lines.items() if s}


# --- C++ lines with their literals and comments blanked ----------------------------

def masked_lines(text):
    """Each line with string and character literals' contents and comments
    replaced by spaces (the positions kept), and whether it is a
    preprocessor line."""
    out = []
    in_block = False
    for raw in text.split("\n"):
        chars = list(raw)
        i = 0
        quote = None
        while i < len(chars):
            c = chars[i]
            if in_block:
                if raw.startswith("*/", i):
                    chars[i] = chars[i + 1] = " "
                    in_block = False
                    i += 2
                    continue
                chars[i] = " "
            elif quote:
                if c == "\\":
                    chars[i] = " "
                    if i + 1 < len(chars):
                        chars[i + 1] = " "
                    i += 2
                    continue
                if c == quote:
                    quote = None
                else:
                    chars[i] = " "
            elif raw.startswith("//", i):
                for k in range(i, len(chars)):
                    chars[k] = " "
                break
            elif raw.startswith("/*", i):
                chars[i] = chars[i + 1] = " "
                in_block = True
                i += 2
                continue
            elif c in "\"'" and not (c == "'" and i > 0 and raw[i - 1].isalnum()):  # 1'000
                quote = c
            i += 1
        masked = "".join(chars)
        out.append((masked, masked.lstrip().startswith("#") or 'R"' in raw))
    return out


# --- the operators --------------------------------------------------------------

@dataclass
class Mutant:
    path: str
    line: int  # 1-based
    before: str
    after: str
    what: str
    outcome: str = ""
    detail: str = ""


RELATIONAL = [
    # token, pattern, replacements (flipped, then loosened or tightened)
    ("==", r"(?<![=!<>])==(?!=)", ["!="]),
    ("!=", r"!=(?!=)", ["=="]),
    ("<=", r"(?<![<])<=(?![=>])", [">", "<"]),
    (">=", r"(?<![>])>=(?!=)", ["<", ">"]),
    # Only with blanks both sides: template brackets have none.
    ("<", r"(?<= )<(?= )", [">=", "<="]),
    (">", r"(?<= )>(?= )", ["<=", ">="]),
]


def balanced_end(text, open_at):
    """Index of the parenthesis that closes the one at open_at; None if not on the line."""
    depth = 0
    for k in range(open_at, len(text)):
        if text[k] == "(":
            depth += 1
        elif text[k] == ")":
            depth -= 1
            if depth == 0:
                return k
    return None


def ternary_arms(masked):
    """(start, end) of both arms of the line's one ternary, or None."""
    q = [m.start() for m in re.finditer(r" \? ", masked)]
    if len(q) != 1:
        return None
    first = q[0] + 3
    colon = None
    depth = 0
    for k in range(first, len(masked)):
        c = masked[k]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth < 0:
                return None
        elif masked.startswith(" : ", k) and depth == 0:
            colon = k
            break
    if colon is None:
        return None
    second = colon + 3
    depth = 0
    end = len(masked.rstrip())
    for k in range(second, len(masked)):
        c = masked[k]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                end = k
                break
            depth -= 1
        elif c in ",;" and depth == 0:
            end = k
            break
    while end > second and masked[end - 1] == " ":
        end -= 1
    if end <= second:
        return None
    return (first, colon), (second, end)


CALL_STATEMENT = re.compile(
    r"^(\s*)(?:[A-Za-z_]\w*(?:::|\.|->))*[A-Za-z_]\w*(?:<[^;()]*>)?\s*\(.*\)\s*;\s*$")
ASSIGNMENT_STATEMENT = re.compile(r"^(\s*)[A-Za-z_][\w.:>\[\]-]*\s*(?:[-+*/%|&^]|<<|>>)?=(?!=).*;\s*$")
NOT_CALLS = {"return", "throw", "delete", "co_return", "co_yield", "static_assert", "sizeof", "case", "goto"}


def mutants_of_line(raw, masked, previous_end):
    """[(after, what)] for one line."""
    found = []

    def replace(start, end, text, what):
        after = raw[:start] + text + raw[end:]
        if after != raw:
            found.append((after, what))

    for token, pattern, replacements in RELATIONAL:
        for m in re.finditer(pattern, masked):
            for r in replacements:
                replace(m.start(), m.end(), r, f"{token} -> {r}")
    for m in re.finditer(r"&&|\|\|", masked):
        other = "||" if m.group() == "&&" else "&&"
        replace(m.start(), m.end(), other, f"{m.group()} -> {other}")
    for m in re.finditer(r"!(?!=)", masked):
        replace(m.start(), m.end(), "", "! dropped")
    for m in re.finditer(r"\b(if|while)\s*\(", masked):
        open_at = m.end() - 1
        close = balanced_end(masked, open_at)
        if close is None:
            continue
        # "if (init; condition)": only the condition.
        start = open_at + 1
        depth = 0
        for k in range(open_at + 1, close):
            depth += {"(": 1, ")": -1}.get(masked[k], 0)
            if masked[k] == ";" and depth == 0:
                start = k + 1
        condition = masked[start:close].strip()
        if condition in ("true", "false"):
            continue
        start += len(masked[start:close]) - len(masked[start:close].lstrip())
        replace(start, close, "true", f"{m.group(1)} condition -> true")
        if m.group(1) == "if":
            replace(start, close, "false", "if condition -> false")
    for m in re.finditer(r"\b(true|false)\b", masked):
        other = "false" if m.group() == "true" else "true"
        replace(m.start(), m.end(), other, f"{m.group()} -> {other}")
    for m in re.finditer(r"(?<![\w.])(0[xX][0-9a-fA-F]+|\d+)([uUlL]*)(?![\w.])", masked):
        number = m.group(1)
        value = int(number, 0) if not (len(number) > 1 and number.startswith("0") and number.isdigit()) else int(number, 8)
        new = 1 if value == 0 else (0 if value == 1 else value + 1)
        text = hex(new) if number.lower().startswith("0x") else str(new)
        replace(m.start(1), m.end(1), text, f"constant {number} -> {text}")
    arms = ternary_arms(masked)
    if arms:
        (a0, a1), (b0, b1) = arms
        swapped = raw[:a0] + raw[b0:b1] + raw[a1:b0] + raw[a0:a1] + raw[b1:]
        if swapped != raw:
            found.append((swapped, "ternary arms swapped"))
    m = re.match(r"^(\s*)return\s+(.+);\s*$", masked)
    if m and m.group(2).strip() not in ("true", "false", "{}", "nullptr", "0"):
        replace(m.start(2), len(masked.rstrip()) - 1, "{}", "return value -> {}")
    m = CALL_STATEMENT.match(masked)
    if m and previous_end in ";{}:" and masked.split("(")[0].strip().split("::")[0] not in NOT_CALLS:
        found.append((m.group(1) + ";", "call dropped"))
    m = ASSIGNMENT_STATEMENT.match(masked)
    if m and previous_end in ";{}:":
        found.append((m.group(1) + ";", "assignment dropped"))
    return found


def mutants_of_file(path, lines):
    text = Path(path).read_bytes().decode("utf-8", "surrogateescape")
    raws = text.split("\n")
    masks = masked_lines(text)
    result = []
    previous_end = ";"
    for number, (raw, (masked, skip)) in enumerate(zip(raws, masks), start=1):
        stripped = masked.strip()
        if number in lines and not skip and stripped:
            for after, what in mutants_of_line(raw, masked, previous_end):
                result.append(Mutant(path, number, raw, after, what))
        if stripped and not skip:
            previous_end = stripped[-1]
    return result


# --- keeping the tree -------------------------------------------------------------

class Tree:
    """The files being mutated: their original bytes in memory and on disk,
    put back on every path."""

    def __init__(self, keep_dir):
        self.keep_dir = Path(keep_dir)
        self.originals = {}

    def keep(self, path):
        data = Path(path).read_bytes()
        self.originals[path] = data
        copy = self.keep_dir / path
        copy.parent.mkdir(parents=True, exist_ok=True)
        copy.write_bytes(data)

    def write(self, path, text):
        with open(path, "wb") as f:  # the same file: its mode and links stay
            f.write(text.encode("utf-8", "surrogateescape"))

    def put_back(self, path):
        with open(path, "wb") as f:
            f.write(self.originals[path])

    def put_back_all(self):
        for path in list(self.originals):
            self.put_back(path)
            if Path(path).read_bytes() == self.originals[path]:
                (self.keep_dir / path).unlink(missing_ok=True)
        for folder in sorted(self.keep_dir.rglob("*"), reverse=True):
            if folder.is_dir():
                try:
                    folder.rmdir()
                except OSError:
                    pass


def tree_state(build):
    """What git shows of the working tree, and the bytes of every changed or
    untracked file; the build folder left out."""
    outside = ["--", ".", f":(exclude){build}"]
    status = git("status", "--porcelain=v1", "-z", "--untracked-files=all", *outside)
    diff = git("diff", "--binary", "HEAD", *outside)
    digest = hashlib.sha256(status + diff)
    for entry in status.split(b"\0"):
        if entry.startswith(b"?? "):
            try:
                digest.update(Path(entry[3:].decode()).read_bytes())
            except OSError:
                pass
    return digest.hexdigest()


# --- builds and tests ---------------------------------------------------------------

@dataclass
class Step:
    name: str
    command: list
    limit: int
    env: dict = field(default_factory=dict)


current_child = None


def run(command, limit, env=None, log=None):
    """Exit status, or None when the time limit ran out."""
    global current_child
    full_env = dict(os.environ, **(env or {}))
    with open(log or os.devnull, "wb") as out:
        current_child = subprocess.Popen(command, stdout=out, stderr=subprocess.STDOUT, env=full_env,
                                         start_new_session=True, stdin=subprocess.DEVNULL)
        try:
            return current_child.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            kill_child()
            return None
        finally:
            if current_child.poll() is None:
                kill_child()
            current_child = None


def kill_child():
    child = current_child
    if child is None or child.poll() is not None:
        return
    try:
        os.killpg(child.pid, signal.SIGTERM)
        child.wait(timeout=10)
    except (ProcessLookupError, subprocess.TimeoutExpired):
        try:
            os.killpg(child.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        child.wait()


class Plan:
    """Which builds see a file and which test programs to run, cheapest first."""

    def __init__(self, args):
        self.args = args
        self.native_seen = None

    def native_sees(self, path):
        if any(path.startswith(layer) for layer in PLAIN_LAYERS):
            return True
        if not path.startswith("app/"):
            return False
        if self.native_seen is None:
            folder = Path(self.args.build) / "native"
            deps = subprocess.run(["ninja", "-C", str(folder), "-t", "deps"], capture_output=True)
            self.native_seen = deps.stdout.decode("utf-8", "replace")
        return ("/" + path + "\n") in self.native_seen or ("/" + path + " ") in self.native_seen

    def win_sees(self, path):
        # The plain layers are the native tests' to judge.
        return path.startswith(("app/", "win32/")) and self.args.wine_build is not None

    def builds(self, path):
        steps = []
        if self.native_sees(path):
            steps.append(Step("native build", self.args.native_build, 900))
        if self.win_sees(path):
            targets = ["Tarvelo", "ui_tests"] + (["win32_tests"] if path.startswith("win32/") else [])
            command = ["cmake", "--build", self.args.wine_build, "-j", str(self.args.jobs), "--target", *targets]
            steps.append(Step(f"{Path(self.args.wine_build).name} build", command, 900))
        return steps

    def tests(self, path):
        """(first, confirm): steps that may catch it quickly, then the rest of
        what sees it, run only while it survives."""
        first, confirm = [], []
        if self.native_sees(path):
            # The first failure is enough: a caught mutant need not run the rest.
            first.append(Step("core_tests", [*self.args.native_test, "-aa=1"], 300))
        if self.win_sees(path):
            wine = os.environ.get("WINE", "wine")
            folder = self.args.wine_build
            ui = [wine, f"{folder}/ui_tests.exe", f"-tse={UI_OTHER_SUITES}", "-aa=1"]
            files = [f for prefix, f in UI_FIRST if path.startswith(prefix)]
            if files:
                first.append(Step(f"ui_tests.exe -sf={files[0]}", ui + [f"-sf={files[0]}"], 600))
            if path.startswith("win32/"):
                confirm.append(Step("win32_tests.exe", [wine, f"{folder}/win32_tests.exe", "-aa=1"], 300))
            if files:
                confirm.append(Step(f"ui_tests.exe -sfe={files[0]}", ui + [f"-sfe={files[0]}"], 600))
            else:
                confirm.append(Step("ui_tests.exe", ui, 600))
        return first, confirm


def unified_diff(m):
    return (f"--- a/{m.path}\n+++ b/{m.path}\n@@ -{m.line} +{m.line} @@\n"
            f"-{m.before}\n+{m.after}")


def spread(items, limit):
    """At most limit of items, spread evenly over them."""
    if limit is None or len(items) <= limit:
        return items
    step = len(items) / limit
    return [items[int(k * step)] for k in range(limit)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--base", required=True)
    parser.add_argument("--files", default="", help="path prefixes, separated by blanks or commas")
    parser.add_argument("--max", type=int, default=None)
    parser.add_argument("--build", default="build")
    parser.add_argument("--wine-build", default=None, help="the Windows build folder the tests run; none: no Wine")
    parser.add_argument("--native-build", default=None, help="command that builds the native tests")
    parser.add_argument("--native-test", default=None, help="command that runs the native tests")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--list", action="store_true", help="list the mutants, build and run nothing")
    args = parser.parse_args()
    args.native_build = (shlex.split(args.native_build) if args.native_build else
                         ["cmake", "--build", f"{args.build}/native", "-j", str(args.jobs), "--target", "core_tests"])
    args.native_test = (shlex.split(args.native_test) if args.native_test else
                        [f"{args.build}/native/core_tests", "-aa=1"])

    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, on_signal)

    prefixes = [p for p in re.split(r"[\s,]+", args.files) if p] or LAYERS
    paths = [p for p in prefixes if any(p.startswith(l) or l.startswith(p) for l in LAYERS)]
    if not paths:
        print(f"FILES={args.files!r} names nothing under {' '.join(LAYERS)}", file=sys.stderr)
        return 2
    layers_paths = []
    for p in paths:
        layers_paths += [l for l in LAYERS if l.startswith(p)] or [p]
    lines = changed_lines(args.base, sorted(set(layers_paths)))
    mutants = []
    for path in sorted(lines):
        mutants += mutants_of_file(path, lines[path])
    planned = len(mutants)
    mutants = spread(mutants, args.max)
    print(f"{len(lines)} files changed since {args.base}; {planned} mutants"
          + (f", {len(mutants)} of them tried (MAX={args.max})" if len(mutants) < planned else ""), flush=True)
    if args.list:
        for m in mutants:
            print(f"{m.path}:{m.line}: {m.what}\n    {m.after.strip()}")
        return 0

    keep_dir = Path(args.build) / "mutate" / "originals"
    if keep_dir.exists() and any(p.is_file() for p in keep_dir.rglob("*")):
        print(f"{keep_dir} holds originals from a run that was killed: put them back "
              f"(cp -r {keep_dir}/. .) or remove them, then start again", file=sys.stderr)
        return 2
    log = Path(args.build) / "mutate" / "last.log"
    log.parent.mkdir(parents=True, exist_ok=True)

    before = tree_state(args.build)
    tree = Tree(keep_dir)
    plan = Plan(args)
    build_failed = []
    status = 0
    started = time.monotonic()
    try:
        for path in sorted({m.path for m in mutants}):
            tree.keep(path)
        # The tests must pass unmutated, or every mutant would count as caught.
        for step in {s.name: s for m in mutants for s in plan.builds(m.path)}.values():
            if run(step.command, step.limit, log=log) != 0:
                print(f"!! the unmutated tree does not build ({step.name}); see {log}", file=sys.stderr)
                return 1
        for step in {s.name: s for m in mutants for s in sum(plan.tests(m.path), [])}.values():
            print(f"   unmutated: {step.name}", flush=True)
            if run(step.command, step.limit, log=log) != 0:
                print(f"!! the unmutated tree fails {step.name}; see {log}", file=sys.stderr)
                return 1
        for n, m in enumerate(mutants, start=1):
            original = tree.originals[m.path].decode("utf-8", "surrogateescape").split("\n")
            original[m.line - 1] = m.after
            tree.write(m.path, "\n".join(original))
            try:
                for step in plan.builds(m.path):
                    if run(step.command, step.limit, log=log) != 0:
                        m.outcome = "build-failed"
                        break
                if not m.outcome:
                    first, confirm = plan.tests(m.path)
                    for step in first + confirm:
                        code = run(step.command, step.limit, log=log)
                        if code != 0:
                            m.outcome = "caught"
                            m.detail = step.name + (" timed out" if code is None else "")
                            break
                    else:
                        m.outcome = "survived"
            finally:
                tree.put_back(m.path)
            print(f"[{n}/{len(mutants)}] {m.outcome:12} {m.path}:{m.line} {m.what}"
                  + (f" ({m.detail})" if m.detail else ""), flush=True)
            if m.outcome == "build-failed":
                build_failed.append(m)
    except Interrupted as signal_name:
        kill_child()
        print(f"\n!! interrupted ({signal_name}): the tree is put back", file=sys.stderr)
        status = 130
    finally:
        signal.signal(signal.SIGINT, signal.SIG_IGN)
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        signal.signal(signal.SIGHUP, signal.SIG_IGN)
        tree.put_back_all()
        after = tree_state(args.build)
        if after != before:
            print("!! the tree differs from before the run: see git status and git diff", file=sys.stderr)
            status = status or 1

    if status:
        return status
    # The build folders again as the tree is, for whoever builds next.
    for step in {s.name: s for m in mutants for s in plan.builds(m.path)}.values():
        run(step.command, step.limit, log=log)

    tried = [m for m in mutants if m.outcome in ("caught", "survived")]
    survivors = [m for m in tried if m.outcome == "survived"]
    print()
    for m in survivors:
        print(f"survived: {m.path}:{m.line} ({m.what})\n{unified_diff(m)}\n")
    if build_failed:
        print(f"build-failed: {len(build_failed)} (not counted below)")
    minutes, seconds = divmod(int(time.monotonic() - started), 60)
    print(f"time: {minutes} min {seconds} s")
    print(f"mutants: {len(tried)}, caught: {len(tried) - len(survivors)}, survived: {len(survivors)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
