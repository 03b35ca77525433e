#!/usr/bin/env python3
"""Each command of marblewick against its floor (a program in bench/floors
that does what the command must with the same libraries at their best
settings and nothing of ours) or its peer, as whole processes run
alternately, medians of N pairs, with peak memory. Prints every target with
its ratio and whether it is met. Fixtures are made once with sox, lame and
ffmpeg and kept in the build folder.

usage: commands_bench.py BUILD_DIR [--runs N] [--only NAME,...]
"""
import json
import os
import resource
import shutil
import subprocess
import sys
import time

build = os.path.abspath(sys.argv[1])
runs = 7
only = None
args = sys.argv[2:]
while args:
    if args[0] == "--runs":
        runs, args = int(args[1]), args[2:]
    elif args[0] == "--only":
        only, args = set(args[1].split(",")), args[2:]
    else:
        sys.exit(__doc__)
here = os.path.dirname(os.path.abspath(__file__))
marblewick = os.path.join(build, "marblewick")
floors = os.path.join(build, "bench")
fixtures = os.path.join(build, "bench", "fixtures")
work = os.path.join(build, "bench", "work")
os.makedirs(fixtures, exist_ok=True)
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)


def quiet(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def fixture(name, *command):
    path = os.path.join(fixtures, name)
    if not os.path.exists(path):
        partial = path + ".part" + os.path.splitext(name)[1]
        quiet(*[partial if part == "{}" else part for part in command])
        os.rename(partial, path)
    return path


peak_file = os.path.join(work, "peak.txt")


def timed(command):
    """Wall milliseconds and peak resident KiB of one run. The peak comes from
    /usr/bin/time, whose own small process forks the command: a child forked
    from this script would count the script's memory too."""
    start = time.perf_counter()
    child = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak_file] + command, stdout=subprocess.DEVNULL,
                           stderr=subprocess.PIPE, cwd=work)
    elapsed = (time.perf_counter() - start) * 1000
    if child.returncode != 0:
        sys.exit(f"commands_bench: {' '.join(command)} failed: {child.stderr.decode(errors='replace')}")
    with open(peak_file) as f:
        return elapsed, int(f.read().split()[-1])


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def alternate(first, second, before=None):
    """Medians of alternating runs: (ms, KiB) of each."""
    results = ([], [])
    for _ in range(runs):
        for i, command in enumerate((first, second)):
            if before:
                before()
            results[i].append(timed(command))
    return [(median([r[0] for r in rs]), median([r[1] for r in rs])) for rs in results]


rows = []


def row(name, ours, other, target, what):
    """One line: ours against a floor or peer; met when ours/other <= target."""
    ratio = ours[0] / other[0]
    met = ratio <= target
    rows.append(met)
    print(f"{name:<28} {ours[0]:10.1f} {other[0]:10.1f} {ratio:7.2f}x  <= {target:<5} {'met' if met else 'MISSED':<7}"
          f" {ours[1] / 1024:8.1f} {other[1] / 1024:8.1f}  {what}", flush=True)


def wanted(name):
    return only is None or name in only


print(f"{'case':<28} {'ours ms':>10} {'other ms':>10} {'ratio':>8}  {'target':<8} {'':<7} {'ours MiB':>8} {'oth MiB':>8}")

if wanted("sound"):
    mp3 = fixture("tone-10min-128k.mp3", "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                  "sine=frequency=440:sample_rate=44100:duration=600", "-f", "lavfi", "-i",
                  "anoisesrc=color=pink:sample_rate=44100:duration=600:amplitude=0.2", "-filter_complex",
                  "[0][1]amix=inputs=2,aformat=channel_layouts=stereo", "-c:a", "libmp3lame", "-b:a", "128k", "{}")
    wav = fixture("tone-10min-stereo.wav", "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                  "anoisesrc=color=pink:sample_rate=44100:duration=600:amplitude=0.3", "-ac", "2", "-c:a", "pcm_s16le", "{}")
    out, floor_out = os.path.join(work, "sound.swf"), os.path.join(work, "floor.out")
    for source, label in ((mp3, "MP3"), (wav, "WAVE")):
        for plain in (False, True):
            ours, floor = alternate([marblewick, "sound", source, "--output", out] + (["--plain"] if plain else []),
                                    [os.path.join(floors, "copy_floor"), source, floor_out] + ([] if plain else ["--deflate"]))
            row(f"sound {label}{' plain' if plain else ''}", ours, floor, 1.2,
                "floor: read, " + ("write" if plain else "libdeflate 6, write"))
    ours, peer = alternate([marblewick, "sound", mp3, "--output", out, "--plain"],
                           ["ffmpeg", "-v", "error", "-y", "-i", mp3, "-c:a", "copy", "-f", "swf", floor_out])
    row("sound MP3 plain vs ffmpeg", ours, peer, 1.0, "peer: ffmpeg's SWF muxer")
    ours, peer = alternate([marblewick, "sound", mp3, "--output", out],
                           ["ffmpeg", "-v", "error", "-y", "-i", mp3, "-c:a", "copy", "-f", "swf", floor_out])
    row("sound MP3 vs ffmpeg", ours, peer, 1.0, "peer: ffmpeg's SWF muxer (uncompressed)")

if wanted("video"):
    flv = fixture("clip-2min-640x480.flv", "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                  "testsrc=size=640x480:rate=25:duration=120", "-f", "lavfi", "-i",
                  "sine=frequency=440:sample_rate=44100:duration=120", "-c:v", "flv1", "-q:v", "5",
                  "-c:a", "libmp3lame", "-b:a", "128k", "{}")
    out, floor_out = os.path.join(work, "video.swf"), os.path.join(work, "floor.out")
    ours, floor = alternate([marblewick, "video", flv, "--output", out],
                            [os.path.join(floors, "copy_floor"), flv, floor_out, "--deflate"])
    row("video", ours, floor, 1.2, "floor: read, libdeflate 6, write")

if wanted("image"):
    png = fixture("photo-3000x2000.png", "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                  "testsrc2=size=3000x2000", "-frames:v", "1", "{}")
    jpg = fixture("photo-3000x2000.jpg", "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                  "testsrc2=size=3000x2000", "-frames:v", "1", "-q:v", "3", "{}")
    out, floor_out = os.path.join(work, "image.swf"), os.path.join(work, "floor.out")
    for source, label in ((png, "PNG"), (jpg, "JPEG")):
        ours, floor = alternate([marblewick, "image", source, "--output", out],
                                [os.path.join(floors, "image_floor"), source, floor_out])
        row(f"image {label}", ours, floor, 1.5,
            "floor: libpng decode, libdeflate 6 of the pixels" if label == "PNG" else "floor: read, header")

# The largest movies at hand: those the commands above made, the MP3 sound
# and the video also made plain, for extract (whose floor reads and writes
# bytes, and does not inflate).
movies = [os.path.join(work, name) for name in ("sound.swf", "video.swf", "image.swf")
          if os.path.exists(os.path.join(work, name))]
if wanted("sound"):
    quiet(marblewick, "sound", mp3, "--output", os.path.join(work, "sound.swf"))
    quiet(marblewick, "sound", mp3, "--plain", "--output", os.path.join(work, "sound-plain.swf"))
if wanted("video"):
    quiet(marblewick, "video", flv, "--plain", "--output", os.path.join(work, "video-plain.swf"))
for movie in movies:
    name = os.path.basename(movie)[:-4]
    if wanted("dump"):
        ours, peer = alternate([marblewick, "dump", "--json", movie],
                               ["node", os.path.join(here, "parse_with_swf_parser.mjs"), movie])
        row(f"dump --json {name}", ours, peer, 0.1, "peer: swf-parser (Node)")
    if wanted("build"):
        document = os.path.join(work, name + ".json")
        with open(document, "w") as f:
            subprocess.run([marblewick, "dump", "--json", movie], stdout=f, check=True)
        ours, dump = alternate([marblewick, "build", document, "--output", os.path.join(work, "built.swf")],
                               [marblewick, "dump", "--json", movie])
        # Memory: the movie written (its body, and for CWS its compressed
        # body), not the document.
        row(f"build {name}", ours, dump, 1.5, f"against dump --json; document {os.path.getsize(document) >> 20} MiB, "
            f"movie {os.path.getsize(movie) >> 20} MiB")
    plain = movie.replace(".swf", "-plain.swf")
    if wanted("extract") and os.path.exists(plain):
        # The floor reads the asset bytes and writes them, as one file: the
        # files extract writes, put together.
        out = os.path.join(work, "extracted")
        shutil.rmtree(out, ignore_errors=True)
        quiet(marblewick, "extract", plain, "--output", out)
        joined = os.path.join(work, "assets.bin")
        with open(joined, "wb") as f:
            for entry in json.load(open(os.path.join(out, "manifest.json")))["Assets"]:
                f.write(open(os.path.join(out, entry["File"]), "rb").read())
        ours, floor = alternate([marblewick, "extract", plain, "--output", out],
                                [os.path.join(floors, "copy_floor"), joined, os.path.join(work, "floor.out")],
                                before=lambda: shutil.rmtree(out, ignore_errors=True))
        row(f"extract {name} (plain)", ours, floor, 1.5, "floor: read and write the assets' bytes")

if wanted("script"):
    source = os.path.join(work, "big.as")
    with open(source, "w") as f:
        for i in range(20000 // 4):
            f.write(f"var v{i} = {i} * 2 + 1;\nif (v{i} > 100) {{\n  trace(\"big \" + v{i});\n}}\n")
    times = [timed([marblewick, "script", source, "--output", os.path.join(work, "big.swf")])[0] for _ in range(runs)]
    per_minute = 20000 / (median(times) / 1000) * 60
    met = per_minute >= 1_000_000
    rows.append(met)
    print(f"{'compiler, 20,000 lines':<28} {median(times):10.1f} {'':>10} {'':>8}  {'':<8} {'met' if met else 'MISSED':<7}"
          f"  {per_minute:,.0f} lines a minute (target 1,000,000)")

print(f"{sum(rows)} of {len(rows)} targets met")
