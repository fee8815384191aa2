#!/usr/bin/env python3
"""Kills the game (SIGKILL) at random moments near the end of headless matches, again and again,
and checks that the saved reward is all or nothing: after every kill the stored soft coins and
exp have either both stayed as they were before the match or both grown.

    tools/checks/reward_kill_loop.py build/default/bin/thicket --runs 300

Exit status 0 when every run kept the two together, 1 when one did not, 2 on a bad call.
"""
import argparse
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

COINS, EXP = "SoftCoins", "Exp"
DEFAULT_COINS, DEFAULT_EXP = 500, 0


def stored(folder):
    """The saved coins and exp of the data folder, as the game reads them after a crash."""
    path = os.path.join(folder, "preferences.sqlite3")
    if not os.path.exists(path):
        return DEFAULT_COINS, DEFAULT_EXP
    db = sqlite3.connect(path)
    try:
        rows = dict(db.execute("SELECT key, value FROM preferences WHERE key IN (?, ?)", (COINS, EXP)).fetchall())
    finally:
        db.close()
    return int(rows.get(COINS, DEFAULT_COINS)), int(rows.get(EXP, DEFAULT_EXP))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program", help="the thicket program")
    parser.add_argument("--runs", type=int, default=200)
    parser.add_argument("--seconds", type=float, default=3, help="simulated seconds of each match")
    parser.add_argument("--seed", type=int, default=1, help="seed of the kill moments (and of the matches)")
    args = parser.parse_args()
    if args.runs < 1 or not os.access(args.program, os.X_OK):
        parser.error("give the program and at least one run")
    random.seed(args.seed)
    folder = tempfile.mkdtemp(prefix="thicket-kill-loop-")
    devnull = subprocess.DEVNULL

    def command(seed):
        return [args.program, "--headless", "--autoplay", "--seed", str(seed), "--seconds", str(args.seconds),
                "--bots", "3", "--data-dir", folder]

    def measure(seed):
        start = time.monotonic()
        subprocess.run(command(seed), stdout=devnull, stderr=devnull, check=True)
        return time.monotonic() - start

    try:
        # How long a whole run takes on this machine now (measured again every tenth run, as the
        # load changes): the kills fall in its last part, where the reward is paid.
        whole = measure(args.seed)
        killed = paid = 0
        for run in range(args.runs):
            before = stored(folder)
            if run % 10 == 9:
                whole = measure(args.seed + run + 1)
            else:
                process = subprocess.Popen(command(args.seed + run + 1), stdout=devnull, stderr=devnull)
                time.sleep(random.uniform(0.6 * whole, 1.0 * whole))
                if process.poll() is None:
                    process.send_signal(signal.SIGKILL)
                    killed += 1
                process.wait()
            after = stored(folder)
            coins_moved, exp_moved = after[0] != before[0], after[1] != before[1]
            if coins_moved != exp_moved:
                print(f"run {run + 1}: coins {before[0]} -> {after[0]}, exp {before[1]} -> {after[1]}: "
                      "the reward was saved in part", file=sys.stderr)
                return 1
            paid += coins_moved
        print(f"{args.runs} runs, {killed} killed before their end, {paid} rewards saved whole, none in part")
        return 0
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
