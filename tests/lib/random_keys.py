"""Random key soak of pentra2-headless: seeded scripts of editor commands,
answers and stray keys. Every run must end by the script's end, a quit, a
break or one of the program's own reports; anything else (a crash, a
sanitizer report, a stray message, a hang) fails.

usage: random_keys.py RUNNER FOLDER SEED RUNS KEYS
"""
import random
import re
import shutil
import subprocess
import sys
import tempfile

REPORT = re.compile(r"\r\n[A-Za-z/ .-]+ in module PENTRA2  at address [0-9A-F]{4}:[0-9A-F]{4}\r\n")
ENDINGS = ("pentra2-headless: script ended", "pentra2-headless: program ended")

# Save is always given a small border: a large one is a long save, not a fault.
COMMANDS = list("46824682468246822468 +-ccmeffhidnp") + ["spic{Enter}1{Enter}", "sQ{Enter}"] + ["{Pad4}", "{Pad6}", "{Up}", "{F3}", "{Esc}"]
ANSWER_KEYS = list("0123456789.-+eE ,\"abcyz~") + [
    "{Backspace}", "{Left}", "{Right}", "{Home}", "{End}", "{Ins}", "{Del}", "{Tab}", "{Esc}",
    "{Alt+130}", "{Ctrl+T}",
]
# Keys that may end the run: Quit, a break, a Load (of a name that may not exist).
RARE = ["q", "x", "{Ctrl+Break}", "{Ctrl+C}", "lpic{Enter}", "lx{Enter}"]


def answer(rng):
    if rng.random() < 0.5:
        return rng.choice(["1", "5", "12", "0", "250", "3.5", "-1", "99", "", "pic"])
    return "".join(rng.choice(ANSWER_KEYS) for _ in range(rng.randint(0, 45)))


def script(rng, keys):
    parts = ["x"]  # leaves the title
    while len(parts) < keys:
        roll = rng.random()
        if roll < 0.002:
            parts.append(rng.choice(RARE))
        elif roll < 0.12:
            parts.append(answer(rng) + "{Enter}")
        else:
            parts.append(rng.choice(COMMANDS))
    return "".join(parts)


def check(runner, folder, keys):
    with tempfile.TemporaryDirectory() as work:
        shutil.copytree(folder, work, dirs_exist_ok=True)
        try:
            done = subprocess.run([runner, "--dir", work, "--redirected", "--keys", keys],
                                  capture_output=True, timeout=60)
        except subprocess.TimeoutExpired:
            return "no end within 60 s"
    err = done.stderr.decode("latin-1").splitlines()
    out = done.stdout.decode("latin-1")
    if done.returncode != 0:
        return f"exit status {done.returncode}: {err[-5:]}"
    if len(err) != 1 or err[0] not in ENDINGS:
        return f"unexpected standard error: {err[:5]}"
    after_title = out.split("Loading Graphic File 1...\r\n", 1)[-1]
    # Beeps of line entry, then at most the end: a report or a break.
    rest = REPORT.sub("", after_title).replace("*Break*", "").replace("\x07", "")
    if rest.strip("\r\n"):
        return f"unexpected standard output: {rest[:200]!r}"
    return None if err[0] == ENDINGS[0] else "ended"


def main():
    runner, folder, seed, runs, keys = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
    rng = random.Random(seed)
    failures = 0
    ended = 0
    for run in range(runs):
        keys_text = script(rng, keys)
        problem = check(runner, folder, keys_text)
        if problem == "ended":
            ended += 1
        elif problem:
            failures += 1
            if failures <= 3:
                print(f"FAIL run {run} (seed {seed}): {problem}\n  keys: {keys_text}", file=sys.stderr)
    print(f"{runs} random scripts of {keys} keys, seed {seed}: {ended} ended before the script, {failures} failed")
    sys.exit(1 if failures else 0)


main()
