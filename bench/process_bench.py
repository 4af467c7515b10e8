#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Times whole processes renaming a folder of empty files, interleaved.

Each run makes a fresh folder of N empty files (IMG_000000.JPG, ...), then
renames every file to "x_" + its name with one tool, as one process:

  quorvel   build/cli/quorvel-cli -y -p 'x_${id}.${ext}' FOLDER   (plan table to /dev/null)
  floor     build/bench/syscall_floor: the job's own system calls and nothing else
  mmv       mmv 'FOLDER/*' 'FOLDER/x_#1'                 (when installed)
  rename    perl rename 's/^/x_/' with the names on standard input (when installed)

The tools take turns within each round, so that a slower or faster spell of
the machine falls on all of them alike. Prints the median CPU time (user +
system) and wall time of each, the ratios, and the growth from the smallest
to the largest size.

Then the window's waits at the largest size, each run a fresh process of the
real window (build/bench/window_paint_timings, under Xvfb where it is
installed): the first Add Folder with the list painted, a refresh of the
preview with its painting, a page of scrolling, and the process's memory.

  bench/process_bench.py [--build build] [--files 10000 100000] [--million]
                         [--runs 7] [--places tmpfs disk]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

PLACES = {"tmpfs": "/dev/shm", "disk": "/var/tmp"}


def make_folder(base, count):
    folder = tempfile.mkdtemp(prefix="quorvel-process-bench-", dir=base)
    for i in range(count):
        os.close(os.open(os.path.join(folder, "IMG_%06d.JPG" % i), os.O_CREAT | os.O_WRONLY, 0o644))
    return folder


def timed(command, stdin_text=None, env=None):
    """Runs a command; returns (cpu seconds of the child, wall seconds, peak RSS in MB).

    The peak is GNU time's: a child's own count would start from the size of
    this Python process, which it was forked from."""
    start = time.perf_counter()
    measured = ["/usr/bin/time", "-f", "peak %M"] + command
    process = subprocess.Popen(measured, stdin=subprocess.PIPE if stdin_text else subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
    if stdin_text:
        process.stdin.write(stdin_text.encode())
        process.stdin.close()
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    error = process.stderr.read().decode(errors="replace")
    process.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("%s failed: %s" % (command[0], error))
    peak = [line for line in error.splitlines() if line.startswith("peak ")]
    rss = int(peak[-1].split()[1]) / 1024.0 if peak else 0.0
    return usage.ru_utime + usage.ru_stime, wall, rss


def tools(build):
    found = {
        "quorvel": lambda folder, state: timed(
            [os.path.join(build, "cli/quorvel-cli"), "-y", "-p", "x_${id}.${ext}", folder],
            env=dict(os.environ, XDG_STATE_HOME=state)),
        "floor": lambda folder, state: timed(
            [os.path.join(build, "bench/syscall_floor"), folder, state]),
    }
    if shutil.which("mmv"):
        found["mmv"] = lambda folder, state: timed(
            ["mmv", os.path.join(folder, "*"), os.path.join(folder, "x_#1")])
    program = shutil.which("file-rename")
    if program:
        found["rename"] = lambda folder, state: timed(
            [program, "-d", "s/^/x_/"],
            stdin_text="".join(os.path.join(folder, name) + "\n"
                               for name in sorted(os.listdir(folder))))
    return found


def check_renamed(folder, count):
    names = os.listdir(folder)
    if len(names) != count or not all(name.startswith("x_IMG_") for name in names):
        sys.exit("not every file was renamed in " + folder)


def measure(place, count, runs, build):
    base = PLACES[place]
    results = {name: ([], [], []) for name in tools(build)}
    for _ in range(runs):
        for name, run in tools(build).items():
            folder = make_folder(base, count)
            state = tempfile.mkdtemp(prefix="quorvel-process-bench-state-", dir=base)
            try:
                cpu, wall, rss = run(folder, state)
                check_renamed(folder, count)
            finally:
                shutil.rmtree(folder)
                shutil.rmtree(state)
            results[name][0].append(cpu)
            results[name][1].append(wall)
            results[name][2].append(rss)
    return {name: (statistics.median(cpu), statistics.median(wall), max(rss))
            for name, (cpu, wall, rss) in results.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--files", type=int, nargs="+", default=[10000, 100000])
    parser.add_argument("--million", action="store_true",
                        help="also 1,000,000 files (takes several minutes)")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--places", nargs="+", default=["tmpfs", "disk"], choices=PLACES)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    if args.million and 1000000 not in args.files:
        args.files.append(1000000)

    table = {}
    for place in args.places:
        for count in args.files:
            table[place, count] = measure(place, count, args.runs, build)

    print("Median of %d interleaved runs; CPU time (user + system), wall time in brackets, "
          "largest peak RSS." % args.runs)
    for (place, count), medians in table.items():
        others = [medians[name][0] for name in ("mmv", "rename") if name in medians]
        print("\n%s, %d files:" % (place, count))
        for name, (cpu, wall, rss) in medians.items():
            print("  %-8s %8.0f ms  (%6.0f ms)  %6.0f MB" % (name, cpu * 1000, wall * 1000, rss))
        quorvel = medians["quorvel"][0]
        print("  quorvel / floor: %.2f" % (quorvel / medians["floor"][0]))
        if others:
            print("  quorvel / fastest of mmv and rename: %.2f" % (quorvel / min(others)))
    sizes = sorted(args.files)
    for small, large in zip(sizes, sizes[1:]):
        for place in args.places:
            print("\n%s, growth from %d to %d files:" % (place, small, large))
            for name in table[place, small]:
                print("  %-8s %.1f times" % (name, table[place, large][name][0] /
                                            table[place, small][name][0]))
    print_dry_run_memory(args.places, max(args.files), build)
    print_window_waits(args.places, max(args.files), args.runs, build)


def print_dry_run_memory(places, count, build):
    """The peak memory of quorvel-cli showing the plan of the largest folder, as a table and as
    JSON, without renaming (one run each: memory hardly varies)."""
    print("\nquorvel-cli -n at %d files, peak memory:" % count)
    for place in places:
        folder = make_folder(PLACES[place], count)
        state = tempfile.mkdtemp(prefix="quorvel-process-bench-state-", dir=PLACES[place])
        env = dict(os.environ, XDG_STATE_HOME=state)
        program = os.path.join(build, "cli/quorvel-cli")
        try:
            table = timed([program, "-n", "-p", "x_${id}.${ext}", folder], env=env)[2]
            json = timed([program, "-n", "--json", "-p", "x_${id}.${ext}", folder], env=env)[2]
        finally:
            shutil.rmtree(folder)
            shutil.rmtree(state)
        print("  %-6s table %4.0f MB, JSON %4.0f MB" % (place, table, json))


# What the window's user may wait for, by the number of rows.
WINDOW_GOALS = {100000: (150, 30, 600), 1000000: (1500, 150, 600)}


def window_command(build, folder):
    """The real window's timings: under Xvfb where it is installed, else offscreen."""
    program = [os.path.join(build, "bench/window_paint_timings"), folder]
    if shutil.which("xvfb-run"):
        return ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24"] + program
    return program


def window_waits(place, count, runs, build):
    folder = make_folder(PLACES[place], count)
    settings = tempfile.mkdtemp(prefix="quorvel-process-bench-settings-")
    env = dict(os.environ, QT_QPA_PLATFORM="xcb" if shutil.which("xvfb-run") else "offscreen",
               XDG_CONFIG_HOME=settings, XDG_STATE_HOME=settings)
    try:
        lines = [subprocess.run(window_command(build, folder), check=True, capture_output=True,
                                text=True, env=env).stdout.split()
                 for _ in range(runs)]
    finally:
        shutil.rmtree(folder)
        shutil.rmtree(settings)
    if any(int(line[4]) != count for line in lines):
        sys.exit("window_paint_timings did not list every file in " + folder)
    return [statistics.median(float(line[i]) for line in lines) for i in range(4)]


def print_window_waits(places, count, runs, build):
    add_goal, refresh_goal, memory_goal = WINDOW_GOALS.get(count, WINDOW_GOALS[100000])
    print("\nThe window at %d rows, median of %d fresh processes (goal in brackets):"
          % (count, runs))
    for place in places:
        add, refresh, page, rss = window_waits(place, count, runs, build)
        print("  %-6s first Add Folder %5.0f ms (%d), refresh %5.1f ms (%d), a page of the "
              "list %4.1f ms, memory %4.0f MB (%d)"
              % (place, add, add_goal, refresh, refresh_goal, page, rss, memory_goal))


if __name__ == "__main__":
    main()
