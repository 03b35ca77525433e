"""Makes the seed corpora of the fuzz targets from movies the library wrote
and small sound and video files made by sox, lame and ffmpeg. Run once by
hand; the seeds are kept in fuzz/corpus.

usage: python3 fuzz/make_seeds.py MARBLEWICK_BUILD_DIR
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zlib

build = sys.argv[1]
here = os.path.dirname(os.path.abspath(__file__))
corpus = os.path.join(here, "corpus")
# The codes of the tags the library has a class for, from its table of tags.
table = open(os.path.join(here, "..", "include", "marblewick", "swf", "tags", "tag_table.h")).read()
codes = [int(code) for code, cls in re.findall(r"X\(\s*(\d+),\s*\w+,\s*(\w+),", table) if cls != "void"]


def put(target, name, data):
    folder = os.path.join(corpus, target)
    os.makedirs(folder, exist_ok=True)
    open(os.path.join(folder, name), "wb").write(data)


def records(swf):
    if swf[:3] == b"CWS":
        swf = b"FWS" + swf[3:8] + zlib.decompress(swf[8:])
    nbits = swf[8] >> 3
    at = 8 + (5 + 4 * nbits + 7) // 8 + 4
    while at + 2 <= len(swf):
        word = swf[at] | swf[at + 1] << 8
        code, length, at = word >> 6, word & 63, at + 2
        if length == 63:
            length, at = int.from_bytes(swf[at:at + 4], "little"), at + 4
        yield code, swf[at:at + length]
        at += length


work = tempfile.mkdtemp()
run = lambda *args: subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
run("sox", "-n", "-r", "11025", "-c", "1", "-b", "8", os.path.join(work, "a.wav"), "synth", "0.05", "sine", "440")
run("sox", "-n", "-r", "22050", "-c", "2", "-b", "16", os.path.join(work, "b.wav"), "synth", "0.3", "sine", "440")
run("lame", "--quiet", "-b", "64", "--resample", "22.05", os.path.join(work, "b.wav"), os.path.join(work, "c.mp3"))
run("ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=32x24:rate=4:duration=1", "-f", "lavfi", "-i",
    "sine=sample_rate=22050:duration=1", "-c:v", "flv1", "-c:a", "libmp3lame", "-ar", "22050", "-ac", "1",
    "-b:a", "32k", os.path.join(work, "d.flv"))
run("ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=32x24:rate=4:duration=0.5", "-c:v", "flashsv",
    os.path.join(work, "e.flv"))
marblewick = os.path.join(build, "marblewick")
run(marblewick, "sound", os.path.join(work, "a.wav"), "--output", os.path.join(work, "sound.swf"), "--plain")
run(marblewick, "sound", os.path.join(work, "c.mp3"), "--output", os.path.join(work, "event.swf"), "--event")
run(marblewick, "video", os.path.join(work, "d.flv"), "--output", os.path.join(work, "video.swf"), "--protect")

movies = sorted(glob.glob(os.path.join(build, "tests/interop/movies/*.swf")) +
                glob.glob(os.path.join(build, "tests/interop/scripts/*.swf")) +
                glob.glob(os.path.join(build, "tests/interop/pictures/*.swf")) +
                glob.glob(os.path.join(work, "*.swf")))
per_code = {}
for movie in movies:
    data = open(movie, "rb").read()
    if len(data) > 64 * 1024:
        continue
    name = os.path.basename(movie)
    put("swf_file", name, data)
    version = data[3]
    for code, body in records(data):
        if code in codes and len(body) < 16 * 1024 and per_code.get(code, 0) < 4:
            per_code[code] = per_code.get(code, 0) + 1
            put("tag", "%s-%d-%d" % (name, code, per_code[code]), bytes([code, version - 1]) + body)
        if code == 12:
            put("action", "%s-%d" % (name, per_code[code]), body)

for name in ("a.wav", "b.wav"):
    put("audio", name, b"\x01" + open(os.path.join(work, name), "rb").read())
put("audio", "c.mp3", b"\x00" + open(os.path.join(work, "c.mp3"), "rb").read())
for name in ("d.flv", "e.flv"):
    put("flv", name, open(os.path.join(work, name), "rb").read())
# Glyph-like shape records: a move, straight and curved edges, an end.
put("shape", "glyph", bytes.fromhex("09 15 A0 00 F4 3C 8F 80 E0 2A 00"))
put("shape", "styles", bytes.fromhex("4A 15 A0 00 40 00 FF 00 00 01 14 00 00 00 00 FF 3C 8F 80 00"))
shutil.rmtree(work)
