#!/usr/bin/env python3
"""Times the tags that read files beside exiftool over the same files.

bench_file_tags makes its media once into $QUORVEL_BENCH_MEDIA (default
/var/tmp/quorvel-bench-media): 100,000 small files, 10,000 JPEG files with
EXIF dates and 2,000 MP3 files with ID3v2 tags, all made from a photo and a
song that ImageMagick, exiftool, lame and id3v2 wrote. Then, page cache warm:

  in process   bench_file_tags: a preview pass of ${mtime;%Y}, ${exif;date;%Y}
               and ${tag;artist}; "cold" with nothing read yet, "known" again
               over files whose metadata the last pass kept
  quorvel-cli  quorvel-cli -n -p PROTOTYPE FOLDER, a whole process: listing,
               preview, plan and its table (to /dev/null)
  exiftool     exiftool -T -DateTimeOriginal FOLDER (-Artist for the songs)

Prints medians of --runs runs (wall time) and files per second.

  bench/file_tags_vs_exiftool.py [--build build] [--runs 5]
"""
import argparse
import json
import os
import statistics
import subprocess
import time

MEDIA = os.environ.get("QUORVEL_BENCH_MEDIA", "/var/tmp/quorvel-bench-media")


def timed(command, runs):
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)  # warms up
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    env = dict(os.environ, QUORVEL_BENCH_MEDIA=MEDIA)
    report = subprocess.run(
        [os.path.join(args.build, "bench", "bench_file_tags"), "--benchmark_format=json",
         "--benchmark_repetitions=%d" % args.runs, "--benchmark_report_aggregates_only=true"],
        env=env, check=True, capture_output=True, text=True)
    medians = {}
    for entry in json.loads(report.stdout)["benchmarks"]:
        if entry.get("aggregate_name") == "median":
            name = entry["run_name"].split("/")[0].replace("BM_", "")
            medians[name] = (entry["real_time"], entry["files"])
    print("In process (median of %d, page cache warm):" % args.runs)
    for name, (ms, files) in medians.items():
        print("  %-16s %5d files  %8.1f ms  %9.0f files/s" % (name, files, ms, files / ms * 1000))

    cli = os.path.join(args.build, "cli", "quorvel-cli")
    rows = [
        ("${mtime;%Y}", "plain", 100000, None),
        ("${exif;date;%Y}", "jpeg", 10000, "-DateTimeOriginal"),
        ("${tag;artist}", "mp3", 2000, "-Artist"),
    ]
    print("Whole processes (median of %d, wall time):" % args.runs)
    for prototype, folder, files, tag in rows:
        path = os.path.join(MEDIA, folder)
        ours = timed([cli, "-n", "-p", prototype, path], args.runs)
        line = "  %-16s %6d files  quorvel-cli %7.0f ms (%6.0f files/s)" % (
            prototype, files, ours * 1000, files / ours)
        if tag:
            theirs = timed(["exiftool", "-T", tag, path], args.runs)
            line += "  exiftool -T %s %7.0f ms (%5.0f files/s)  ratio %.1f" % (
                tag, theirs * 1000, files / theirs, theirs / ours)
        print(line)


if __name__ == "__main__":
    main()
