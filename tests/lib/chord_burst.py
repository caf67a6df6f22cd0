"""A seeded burst of editor keys thick with Ctrl and Alt chords, for the
window program (xdotool) and pentra2-headless alike.

usage: chord_burst.py SEED KEYS
Prints the pentra2-headless key script on the first line and the same keys
as xdotool key names on the second. The cursor is kept well inside the
canvas, so that no key ends the program.
"""
import random
import sys

# Plain command keys that change the screen but ask nothing.
PLAIN = {"m": "m", "+": "plus", "-": "minus", " ": "space", "e": "e", "p": "p"}
MOVES = {"4": (-1, 0), "6": (1, 0), "8": (0, -1), "2": (0, 1)}
# Ctrl+C is left out of the command keys' chords: it would be typed at a
# question only as a fault, where it breaks off the program. Ctrl+Z and
# Ctrl+Y at a command are the window's undo and redo.
CTRL_LETTERS = "abdfghijklmnopqrstuvwx"
# The keypad with Num Lock off, digit by digit: Alt + these types a code.
PAD = ["KP_Insert", "KP_End", "KP_Down", "KP_Next", "KP_Left", "KP_Begin", "KP_Right", "KP_Home", "KP_Up", "KP_Prior"]


def burst(rng, count):
    script, xkeys = [], []
    x, y, step = 150, 110, 5
    while len(xkeys) < count:
        roll = rng.random()
        if roll < 0.3:
            letter = rng.choice(CTRL_LETTERS)
            script.append("{Ctrl+%s}" % letter.upper())
            xkeys.append("ctrl+" + letter)
        elif roll < 0.36:
            code = rng.randint(128, 254)  # no command has a code this high
            script.append("{Alt+%d}" % code)
            xkeys.append("+".join(["alt"] + [PAD[int(d)] for d in str(code)]))
        elif roll < 0.42:
            question, answer = rng.choice("ci"), str(rng.randint(1, 40))
            script.append(question + answer + "{Enter}")
            xkeys += [question, *answer, "Return"]
        elif roll < 0.75:
            key = rng.choice(list(MOVES))
            dx, dy = MOVES[key]
            if 60 <= x + dx * step <= 260 and 50 <= y + dy * step <= 140:
                x, y = x + dx * step, y + dy * step
                script.append(key)
                xkeys.append(key)
        else:
            key = rng.choice(list(PLAIN))
            if key == "m":
                step = step + 1 if step < 9 else 1
            script.append(key)
            xkeys.append(PLAIN[key])
    return "".join(script), " ".join(xkeys)


def main():
    script, xkeys = burst(random.Random(int(sys.argv[1])), int(sys.argv[2]))
    print(script)
    print(xkeys)


if __name__ == "__main__":
    main()
