"""Makes FLV files with ffmpeg (Sorenson H.263 with MP3 sound, screen video,
video without sound), turns each into a movie with `marblewick video`, and
checks the movies with independent tools:

- ffmpeg decodes from each movie exactly the video frames (per-frame MD5)
  and the audio samples it decodes from the FLV;
- swf-parser reads the video tags with the fields `marblewick dump --json`
  shows;
- FLV files SWF cannot carry (H.264, AAC sound) and broken ones are refused
  with exit code 1 and no output;
- a protected movie carries a hash that `openssl passwd -1` reproduces, and
  the password appears nowhere in the program's output.

Debian 12's ffmpeg drops the last inflated chunk of a compressed movie, so it
is given the movie inflated by Python's zlib. Writes play.json for the
player check: each movie with the frames ffmpeg decodes from its FLV.

usage: python3 check_video_movies.py MARBLEWICK_BINARY SUMMARY_SCRIPT WORK_DIR
"""
import json
import os
import shutil
import subprocess
import sys
import zlib

marblewick, summary_script, work = sys.argv[1], sys.argv[2], sys.argv[3]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
failures = []


def path(name):
    return os.path.join(work, name)


def fail(text):
    failures.append(text)


def ffmpeg(*args):
    subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-y", *args], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def source(size, rate, seconds):
    return ["-f", "lavfi", "-i", "testsrc=size=%s:rate=%d:duration=%s" % (size, rate, seconds)]


def tone(rate, seconds):
    return ["-f", "lavfi", "-i", "sine=frequency=440:sample_rate=%d:duration=%s" % (rate, seconds)]


# name: (ffmpeg arguments, has MP3 sound)
fixtures = {
    "h263-mp3-22k-mono.flv": (source("160x120", 12, 2) + tone(22050, 2) +
                              ["-c:v", "flv1", "-c:a", "libmp3lame", "-ar", "22050", "-ac", "1", "-b:a", "32k"], True),
    "h263-mp3-44k-stereo.flv": (source("176x144", 15, 1.5) + tone(44100, 1.5) +
                                ["-c:v", "flv1", "-c:a", "libmp3lame", "-ar", "44100", "-ac", "2", "-b:a", "128k"], True),
    "screen-video.flv": (source("160x120", 10, 1) + ["-c:v", "flashsv", "-an"], False),
    "h263-silent.flv": (source("128x96", 8, 1) + ["-c:v", "flv1", "-an"], False),
}
for name, (args, _) in fixtures.items():
    ffmpeg(*args, path(name))


def inflated(movie):
    data = open(movie, "rb").read()
    if data[:3] == b"CWS":
        data = b"FWS" + data[3:8] + zlib.decompress(data[8:])
    copy = movie[:-4] + "-inflated.swf"
    open(copy, "wb").write(data)
    return copy


def frame_md5s(file):
    out = subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-i", file, "-map", "0:v", "-f", "framemd5", "-"],
                         capture_output=True, text=True)
    if out.returncode != 0:
        fail("ffmpeg cannot decode the video of %s: %s" % (os.path.basename(file), out.stderr.strip()))
        return None
    return [line.split(",")[-1].strip() for line in out.stdout.splitlines() if line and not line.startswith("#")]


def samples(file):
    out = subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-i", file, "-map", "0:a", "-f", "s16le", "-"],
                         capture_output=True)
    if out.returncode != 0:
        fail("ffmpeg cannot decode the sound of %s: %s" % (os.path.basename(file), out.stderr.decode(errors="replace")))
        return None
    return out.stdout


def run(*args, env=None):
    return subprocess.run([marblewick, *args], capture_output=True, text=True, env=env)


def dump(movie):
    out = run("dump", "--json", movie)
    if out.returncode != 0:
        fail("dump of %s: exit %d %s" % (movie, out.returncode, out.stderr.strip()))
        return None
    return json.loads(out.stdout)


movies = []
for name, (_, with_sound) in fixtures.items():
    movie = path(name[:-4] + ".swf")
    out = run("video", path(name), "--output", movie)
    if out.returncode != 0:
        fail("%s: exit %d: %s" % (name, out.returncode, out.stderr.strip()))
        continue
    print("%-28s %s" % (name, out.stdout.strip()))
    copy = inflated(movie)
    movies.append((name, movie, copy, with_sound))

    theirs, ours = frame_md5s(path(name)), frame_md5s(copy)
    if theirs is not None and ours is not None and theirs != ours:
        fail("%s: ffmpeg decodes %d frames from the movie, %d from the FLV, or other pictures" %
             (name, len(ours), len(theirs)))
    if with_sound:
        theirs_pcm, ours_pcm = samples(path(name)), samples(copy)
        if theirs_pcm is not None and ours_pcm is not None and theirs_pcm != ours_pcm:
            fail("%s: ffmpeg decodes %d bytes of sound from the movie, %d from the FLV, or other samples" %
                 (name, len(ours_pcm), len(theirs_pcm)))

parsed = json.loads(subprocess.run(["node", summary_script] + [copy for _, _, copy, _ in movies],
                                   capture_output=True, text=True, check=True).stdout)
for name, movie, copy, with_sound in movies:
    theirs, ours = parsed[copy], dump(movie)
    if ours is None:
        continue
    stream = next((t for t in theirs["tags"] if t["typeName"] == "DefineVideoStream"), None)
    mine = next((t for t in ours["Tags"] if t["TagName"] == "DefineVideoStream"), None)
    if not stream or not mine:
        fail("%s: no DefineVideoStream" % name)
        continue
    for ours_field, their_field in [("CharacterID", "id"), ("NumFrames", "frameCount"), ("Width", "width"),
                                    ("Height", "height"), ("VideoFlagsSmoothing", "useSmoothing")]:
        if mine[ours_field] != stream[their_field]:
            fail("%s: %s is %r in dump, %r in swf-parser" % (name, ours_field, mine[ours_field], stream[their_field]))
    frames = [t for t in theirs["tags"] if t["typeName"] == "VideoFrame"]
    if len(frames) != mine["NumFrames"] or [f["frame"] for f in frames] != list(range(len(frames))):
        fail("%s: %d VideoFrame tags for %d frames" % (name, len(frames), mine["NumFrames"]))
    heads = [t for t in theirs["tags"] if t["typeName"] == "SoundStreamHead"]
    if with_sound != (len(heads) == 1):
        fail("%s: %d sound stream heads" % (name, len(heads)))

# --- options ---------------------------------------------------------------------------
silent = path("no-sound.swf")
out = run("video", path("h263-mp3-22k-mono.flv"), "--output", silent, "--no-sound", "--loop", "--frame-rate", "6")
report = dump(silent) if out.returncode == 0 else None
if not report or any(t["TagName"] in ("SoundStreamHead", "SoundStreamBlock") for t in report["Tags"]) or \
        report["FrameRate"] != 6 or report["FrameCount"] != 24:
    fail("--no-sound --loop --frame-rate 6: %s %s" % (out.stderr.strip(), report and report["FrameCount"]))

password = "p\u00e4ss w\u00f6rd"
open(path("password.txt"), "w", encoding="utf-8").write(password + "\nnot part of it\n")
protected = path("protected.swf")
out = run("video", path("h263-silent.flv"), "--output", protected, "--password-file", path("password.txt"))
env = dict(os.environ, MARBLEWICK_PASSWORD=password)
out2 = run("sound", path("h263-mp3-22k-mono.flv"), "--output", path("x.swf"), env=env)  # not a sound file
for result in (out, out2):
    if password in result.stdout + result.stderr:
        fail("the password appears in the program's output")
report = dump(protected) if out.returncode == 0 else None
hashes = [t.get("PasswordHash") for t in report["Tags"] if t["TagName"] == "Protect"] if report else []
if len(hashes) != 1 or not hashes[0]:
    fail("protected movie: Protect tags %r (%s)" % (hashes, out.stderr.strip()))
else:
    salt = hashes[0][3:5]
    expected = subprocess.run(["openssl", "passwd", "-1", "-salt", salt, password.encode()],
                              capture_output=True, check=True).stdout.decode().strip()
    if hashes[0] != expected:
        fail("protected movie: hash %s, openssl passwd -1 gives %s" % (hashes[0], expected))
    if password.encode() in open(protected, "rb").read():
        fail("protected movie: the password is in the file")
    print("%-28s hash %s, as openssl passwd -1 makes it" % ("protected.swf", hashes[0]))

# --- what SWF cannot carry, and broken files ---------------------------------------------
ffmpeg(*source("160x120", 12, 1), "-c:v", "libx264", "-an", path("h264.flv"))
ffmpeg(*source("160x120", 12, 1), *tone(44100, 1), "-c:v", "flv1", "-c:a", "aac", path("aac-sound.flv"))
good = open(path("h263-mp3-22k-mono.flv"), "rb").read()
open(path("truncated.flv"), "wb").write(good[:len(good) // 2])
open(path("garbage.flv"), "wb").write(b"FLV\x01\x05\x00\x00\x00\x09" + bytes(range(256)) * 8)
open(path("text.flv"), "w").write("not a video\n")
for name in ["h264.flv", "aac-sound.flv", "truncated.flv", "garbage.flv", "text.flv", "missing.flv"]:
    target = path(name + ".swf")
    out = run("video", path(name), "--output", target)
    if out.returncode != 1 or os.path.exists(target) or "marblewick video:" not in out.stderr:
        fail("%s: exit %d, output %s, message %r; expected exit 1, no output, a message" %
             (name, out.returncode, "written" if os.path.exists(target) else "none", out.stderr.strip()))
    else:
        print("%-28s refused: %s" % (name, out.stderr.strip()))
out = run("video", path("aac-sound.flv"), "--output", path("aac-silent.swf"), "--no-sound")
if out.returncode != 0:
    fail("aac-sound.flv with --no-sound: exit %d %s" % (out.returncode, out.stderr.strip()))

# --- for the player: each movie and the pictures of its video ------------------------------
play = []
for name, movie, copy, _ in movies:
    stem = path(name[:-4] + "-frame")
    ffmpeg("-i", path(name), "-map", "0:v", stem + "-%03d.png")
    count = len([f for f in os.listdir(work) if f.startswith(os.path.basename(stem) + "-")])
    first = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v", "-show_entries", "stream=width,height",
                            "-of", "csv=p=0", path(name)], capture_output=True, text=True).stdout.strip().split(",")
    play.append({"movie": movie, "width": int(first[0]), "height": int(first[1]),
                 "frames": ["%s-%03d.png" % (stem, i + 1) for i in range(count)]})
json.dump(play, open(path("play.json"), "w"), indent=1)

for text in failures:
    print("FAIL " + text)
print("%d video movies checked, %d failures" % (len(movies), len(failures)))
sys.exit(1 if failures else 0)
