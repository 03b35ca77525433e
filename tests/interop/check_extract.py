#!/usr/bin/env python3
"""Movies made by `marblewick image` and `marblewick sound` from files that
ffmpeg, sox and lame make here, taken apart again by `marblewick extract`;
ffmpeg decodes what comes out and what went in:
- a PNG comes back with the same pixels (ffmpeg's RGBA of both);
- a JPEG comes back as the same file;
- a PNG with alpha made into a JPEG with alpha comes back with the same alpha;
- an MP3 and a 16-bit stereo WAVE made into event sounds come back with the
  same decoded samples (ffmpeg's MD5 of both); made into stream sounds, with
  the same samples followed by the silence that fills the last frame.

usage: check_extract.py MARBLEWICK WORK_DIR
"""
import json
import os
import shutil
import subprocess
import sys


def run(*args):
    subprocess.run(args, check=True, capture_output=True)


def decoded(path, *options):
    return subprocess.run(["ffmpeg", "-v", "error", "-i", path, *options, "-"], check=True,
                          capture_output=True).stdout


def extract(marblewick, movie, out):
    shutil.rmtree(out, ignore_errors=True)
    run(marblewick, "extract", movie, "--output", out)
    with open(os.path.join(out, "manifest.json")) as f:
        manifest = json.load(f)
    return manifest["Assets"]


def main():
    marblewick, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    p = lambda name: os.path.join(work, name)
    failures = []

    # Pictures.
    run("ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=96x64", "-frames:v", "1", p("opaque.png"))
    run("ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=96x64", "-frames:v", "1", "-q:v", "3",
        p("photo.jpg"))
    run("ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=96x64", "-vf",
        "format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='X*255/95'", "-frames:v", "1", p("alpha.png"))
    for source, options, check in (("opaque.png", [], "pixels"), ("photo.jpg", [], "file"),
                                   ("alpha.png", ["--jpeg", "90"], "alpha")):
        movie = p(source + ".swf")
        run(marblewick, "image", p(source), "--output", movie, *options)
        assets = extract(marblewick, movie, p(source + ".out"))
        if len(assets) != 1:
            failures.append(f"{source}: {len(assets)} assets, one expected")
            continue
        got = os.path.join(p(source + ".out"), assets[0]["File"])
        if check == "file":
            with open(p(source), "rb") as a, open(got, "rb") as b:
                if a.read() != b.read():
                    failures.append(f"{source}: the extracted JPEG differs from the file")
        elif check == "pixels":
            if decoded(p(source), "-f", "rawvideo", "-pix_fmt", "rgba") != decoded(got, "-f", "rawvideo", "-pix_fmt", "rgba"):
                failures.append(f"{source}: the extracted PNG has other pixels")
        else:
            alpha_in = decoded(p(source), "-f", "rawvideo", "-pix_fmt", "rgba")[3::4]
            alpha_out = decoded(got, "-f", "rawvideo", "-pix_fmt", "rgba")[3::4]
            if alpha_in != alpha_out:
                failures.append(f"{source}: the extracted picture has another alpha")

    # Sounds.
    run("sox", "-n", "-r", "22050", "-c", "2", "-b", "16", p("tone.wav"), "synth", "1", "sine", "440", "sine", "660")
    # Without the Xing/LAME frame (-t), whose gapless trimming ffmpeg would apply to
    # the file but cannot to frames carried without it.
    run("lame", "--quiet", "-t", "-b", "64", "--resample", "22.05", p("tone.wav"), p("tone.mp3"))
    for source in ("tone.wav", "tone.mp3"):
        movie = p(source + ".swf")
        run(marblewick, "sound", p(source), "--output", movie, "--event")
        assets = [a for a in extract(marblewick, movie, p(source + ".out")) if a["Kind"] == "sound"]
        if len(assets) != 1:
            failures.append(f"{source}: {len(assets)} sounds, one expected")
            continue
        got = os.path.join(p(source + ".out"), assets[0]["File"])
        if decoded(p(source), "-f", "md5") != decoded(got, "-f", "md5"):
            failures.append(f"{source}: the extracted sound decodes to other samples")

    # Stream sounds: the blocks in order. A movie fills its last frame's
    # block with silence, so the source's samples come first, then zeros.
    for source in ("tone.wav", "tone.mp3"):
        movie = p("stream-" + source + ".swf")
        run(marblewick, "sound", p(source), "--output", movie)
        assets = [a for a in extract(marblewick, movie, p("stream-" + source + ".out")) if a["Kind"] == "stream"]
        if len(assets) != 1 or assets[0]["CharacterID"] is not None:
            failures.append(f"stream {source}: {len(assets)} main-timeline streams, one expected")
            continue
        got = os.path.join(p("stream-" + source + ".out"), assets[0]["File"])
        want = decoded(p(source), "-f", "s16le")
        have = decoded(got, "-f", "s16le")
        if have[:len(want)] != want or have[len(want):].strip(b"\0"):
            failures.append(f"stream {source}: the extracted stream decodes to other samples")

    for failure in failures:
        print("FAIL", failure)
    print(f"7 extractions checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
