#!/usr/bin/env python3
"""dump --json, then build, on every SWF file found under the paths given.

A movie this library wrote must come back byte for byte: the same header and
the same body (inflated, for CWS; the same bytes for ZWS). Any other movie
that dump reads without errors must come back byte for byte too, or at least
build to a movie that dumps to the same JSON; the counts say which. Files
dump cannot read cleanly are counted and skipped.

Besides the paths given, two movies that ffmpeg writes (FLV1 video with MP3
stream sound, and MJPEG frames as bitmaps) are taken as others, and must come
back byte for byte.

usage: check_round_trip.py MARBLEWICK WORK_DIR --ours PATH... [--others PATH...]
"""
import json
import os
import subprocess
import sys
import zlib


def swf_files(paths):
    for path in paths:
        if os.path.isfile(path):
            yield path
            continue
        for root, _, names in os.walk(path):
            for name in sorted(names):
                full = os.path.join(root, name)
                with open(full, "rb") as f:
                    if f.read(3) in (b"FWS", b"CWS", b"ZWS"):
                        yield full


def plain(data):
    """The header and the inflated body."""
    return data[:8] + (zlib.decompress(data[8:]) if data[:3] == b"CWS" else data[8:])


def other_movies(work):
    """Movies from an independent writer, made here."""
    made = []
    for name, codecs in (("ffmpeg-flv1-mp3.swf", ["-c:v", "flv1", "-c:a", "libmp3lame", "-ar", "22050"]),
                         ("ffmpeg-mjpeg.swf", ["-c:v", "mjpeg", "-an"])):
        path = os.path.join(work, name)
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1",
                        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=1", *codecs, path],
                       check=True)
        made.append(path)
    return made


def dump(marblewick, path):
    run = subprocess.run([marblewick, "dump", "--json", path], capture_output=True)
    if run.returncode != 0:
        return None
    document = json.loads(run.stdout)
    del document["File"]
    return document


def main():
    marblewick, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    groups = {"--ours": [], "--others": []}
    current = None
    for arg in sys.argv[3:]:
        if arg in groups:
            current = arg
        else:
            groups[current].append(arg)

    groups["--others"] += other_movies(work)
    failures = []
    counts = {"identical": 0, "same JSON": 0, "skipped": 0}
    exact = {p for p in groups["--others"] if os.path.basename(p).startswith("ffmpeg-")}
    for group, paths in groups.items():
        for path in swf_files(paths):
            original = dump(marblewick, path)
            if original is None:
                counts["skipped"] += 1
                continue
            document = os.path.join(work, "movie.json")
            rebuilt = os.path.join(work, "movie.swf")
            with open(document, "w") as f:
                json.dump(original, f)
            build = subprocess.run([marblewick, "build", document, "--output", rebuilt], capture_output=True,
                                   text=True)
            if build.returncode != 0:
                failures.append(f"{path}: build failed: {build.stderr.strip()}")
                continue
            with open(path, "rb") as a, open(rebuilt, "rb") as b:
                identical = plain(a.read()) == plain(b.read())
            if identical:
                counts["identical"] += 1
                continue
            if group == "--ours" or path in exact:
                failures.append(f"{path}: the rebuilt movie differs")
                continue
            else:
                again = dump(marblewick, rebuilt)
                if again != original:
                    failures.append(f"{path}: the rebuilt movie dumps differently")
                    continue
                counts["same JSON"] += 1

    for failure in failures:
        print("FAIL", failure)
    print(", ".join(f"{n} {what}" for what, n in counts.items()) + f", {len(failures)} failures")
    if counts["identical"] == 0:
        print("FAIL no movie of ours was found")
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
