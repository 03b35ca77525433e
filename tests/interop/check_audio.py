"""Makes sound files with Debian's tools (sox, lame, id3v2), runs
`marblewick probe --json` on each, and cross-checks what it reports with
mediainfo and with the values the files were made with. Then feeds probe
hostile files: each must give exit 0 with a report or exit 1 with a message.

usage: python3 check_audio.py MARBLEWICK_BINARY WORK_DIR
"""
import json
import os
import random
import shutil
import subprocess
import sys

marblewick, work = sys.argv[1], sys.argv[2]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
failures = []


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def path(name):
    return os.path.join(work, name)


def probe(name):
    out = subprocess.run([marblewick, "probe", "--json", path(name)], capture_output=True, text=True)
    if out.returncode != 0:
        failures.append("%s: probe exit %d: %s" % (name, out.returncode, out.stderr.strip()))
        return None
    return json.loads(out.stdout)


def mediainfo(name):
    out = subprocess.run(["mediainfo", "--Output=JSON", path(name)], capture_output=True, text=True, check=True)
    tracks = json.loads(out.stdout)["media"]["track"]
    general = next(t for t in tracks if t["@type"] == "General")
    audio = next(t for t in tracks if t["@type"] == "Audio")
    return general, audio


def check(name, what, ours, theirs, tolerance=0):
    if ours is None or abs(float(ours) - float(theirs)) > tolerance:
        failures.append("%s: %s is %s, expected %s (within %s)" % (name, what, ours, theirs, tolerance))


def tone(name, rate, channels, bits=16, seconds=1.5):
    run("sox", "-n", "-r", str(rate), "-c", str(channels), "-b", str(bits), path(name),
        "synth", str(seconds), "sine", "440")


# --- MP3 -----------------------------------------------------------------------
mp3s = [
    # name, rate, channels, lame options, expected MPEG version id, VBR
    ("cbr-44k-stereo.mp3", 44100, 2, ["-b", "128"], 3, False),
    ("vbr-44k-stereo.mp3", 44100, 2, ["-V", "4"], 3, True),
    ("cbr-22k-mono.mp3", 22050, 1, ["-b", "64", "-m", "m"], 2, False),
    ("vbr-22k-mono.mp3", 22050, 1, ["-V", "5", "-m", "m"], 2, True),
    ("cbr-8k-mono.mp3", 8000, 1, ["-b", "16", "-m", "m"], 0, False),
]
for name, rate, channels, options, version, vbr in mp3s:
    tone("src.wav", rate, channels)
    run("lame", "--quiet", *options, path("src.wav"), path(name))
    report = probe(name)
    if report is None:
        continue
    general, audio = mediainfo(name)
    mpeg = report["MPEGaudio"]
    frame = mpeg["FirstFrame"]
    if not frame["Found"]:
        failures.append("%s: no frame found" % name)
        continue
    check(name, "VersionID", frame["VersionID"], version)
    check(name, "LayerID (Layer III)", frame["LayerID"], 1)
    check(name, "SampleRate", mpeg["SampleRate"], audio["SamplingRate"])
    check(name, "channels", 1 if frame["ModeID"] == 3 else 2, audio["Channels"])
    check(name, "VBR.Found", mpeg["VBR"]["Found"], vbr)
    samples = 1152 if version == 3 else 576
    frame_seconds = samples / rate
    if vbr:
        # The Xing header states the frame count; mediainfo reads the same.
        check(name, "TotalFrames", mpeg["TotalFrames"], audio["FrameCount"], 1)
        # Our rate is the Xing header's bytes per frame, which count the Xing
        # frame itself; mediainfo leaves it out.
        check(name, "BitRate", mpeg["BitRate"], float(audio["BitRate"]) / 1000, float(audio["BitRate"]) / 1000 * 0.08)
    else:
        # A CBR frame count comes from the file length: the audio part divided
        # by the first frame's length, which counts the encoder's info frame
        # and any trailing tag as well.
        audio_bytes = mpeg["FileLength"] - report["ID3v2"]["TagSize"] - frame["Position"]
        check(name, "TotalFrames by file length", mpeg["TotalFrames"], audio_bytes // frame["FrameBytes"])
        check(name, "TotalFrames", mpeg["TotalFrames"], audio["FrameCount"], 2)
        check(name, "BitRate", mpeg["BitRate"], float(audio["BitRate"]) / 1000)
    check(name, "Duration", mpeg["Duration"], audio["Duration"], 2 * frame_seconds + 0.001)
    wave = report["WaveReader"]
    check(name, "WaveReader.FormatTag", wave["FormatTag"], 336)
    check(name, "WaveReader.SamplesPerSec", wave["SamplesPerSec"], audio["SamplingRate"])
    check(name, "WaveReader.MPEGSamplesPerFrame", wave["MPEGSamplesPerFrame"], samples)
    check(name, "WaveReader.DataSize", wave["DataSize"], os.path.getsize(path(name)))

# ID3 tags written by id3v2: ID3v1.1 and ID3v2.3 on a copy of the CBR file.
shutil.copy(path("cbr-44k-stereo.mp3"), path("tagged.mp3"))
run("id3v2", "-a", "Marble Artist", "-A", "Wick Album", "-t", "A Title", "-y", "2003",
    "-T", "7/12", "-g", "17", "-c", "A comment", path("tagged.mp3"))
report = probe("tagged.mp3")
if report:
    general, audio = mediainfo("tagged.mp3")
    v1, v2 = report["ID3v1"], report["ID3v2"]
    expected = {"Title": "A Title", "Artist": "Marble Artist", "Album": "Wick Album", "Year": "2003",
                "Comment": "A comment"}
    for tag, fields in (("ID3v1", v1), ("ID3v2", v2)):
        if not fields["Exists"]:
            failures.append("tagged.mp3: no %s tag found" % tag)
        for key, value in expected.items():
            if fields[key] != value:
                failures.append("tagged.mp3: %s.%s is %r, expected %r" % (tag, key, fields[key], value))
        check("tagged.mp3", tag + ".Track", fields["Track"], 7)
    check("tagged.mp3", "ID3v1.VersionID (1.1)", v1["VersionID"], 2)
    check("tagged.mp3", "ID3v1.GenreID", v1["GenreID"], 17)
    check("tagged.mp3", "ID3v2.VersionID", v2["VersionID"], 3)
    if v1["Genre"] != "Rock":
        failures.append("tagged.mp3: genre 17 is %r" % v1["Genre"])
    if general.get("Title") != v2["Title"] or general.get("Album") != v2["Album"]:
        failures.append("tagged.mp3: mediainfo reads other texts: %r" % general)
    # The audio starts after the tag: the same first frame as the untagged file.
    plain = probe("cbr-44k-stereo.mp3")
    if plain:
        check("tagged.mp3", "first frame after the tag", report["MPEGaudio"]["FirstFrame"]["Position"],
              plain["MPEGaudio"]["FirstFrame"]["Position"])
        check("tagged.mp3", "ID3v2.TagSize",
              report["MPEGaudio"]["FileLength"] - plain["MPEGaudio"]["FileLength"] - 128, v2["TagSize"])

# --- WAVE ------------------------------------------------------------------------
for rate, channels, bits in ((11025, 1, 8), (22050, 2, 16), (48000, 1, 16), (32000, 2, 8), (44100, 2, 16)):
    name = "tone-%d-%dch-%dbit.wav" % (rate, channels, bits)
    tone(name, rate, channels, bits, 1.25)
    report = probe(name)
    if report is None:
        continue
    general, audio = mediainfo(name)
    wave = report["WaveReader"]
    check(name, "FormatTag", wave["FormatTag"], 1)
    check(name, "SamplesPerSec", wave["SamplesPerSec"], audio["SamplingRate"])
    check(name, "Channels", wave["Channels"], audio["Channels"])
    check(name, "BitsPerSample", wave["BitsPerSample"], audio["BitDepth"])
    # mediainfo counts the pad byte of an odd-sized data chunk.
    check(name, "DataSize", wave["DataSize"], audio["StreamSize"], 1)
    check(name, "SampleCount", wave["SampleCount"], round(rate * 1.25))
    check(name, "Duration", wave["Duration"], audio["Duration"], 0.001)
    check(name, "DataOffset + DataSize", wave["DataOffset"] + wave["DataSize"], os.path.getsize(path(name)), 1)

# --- hostile files ---------------------------------------------------------------
rng = random.Random(1)
good_mp3 = open(path("vbr-44k-stereo.mp3"), "rb").read()
good_wav = open(path("tone-22050-2ch-16bit.wav"), "rb").read()
hostile = {"empty.mp3": b"", "random.mp3": bytes(rng.randrange(256) for _ in range(5000)),
           "random.wav": b"RIFF" + bytes(rng.randrange(256) for _ in range(3000)),
           "cut.mp3": good_mp3[:700], "cut.wav": good_wav[:50], "id3only.mp3": b"ID3\x03\x00\x00\x7f\x7f\x7f\x7f"}
for i in range(40):
    data = bytearray(good_mp3 if i % 2 else good_wav)
    for _ in range(1 + i % 6):
        data[rng.randrange(len(data))] = rng.randrange(256)
    hostile["mutated-%d.%s" % (i, "mp3" if i % 2 else "wav")] = bytes(data[: rng.randrange(len(data) + 1)])
for name, data in hostile.items():
    open(path(name), "wb").write(data)
os.makedirs(path("folder.mp3"), exist_ok=True)
for name in list(hostile) + ["folder.mp3", "missing.wav"]:
    out = subprocess.run([marblewick, "probe", "--json", path(name)], capture_output=True, text=True)
    if out.returncode == 0:
        try:
            json.loads(out.stdout)
        except ValueError:
            failures.append("%s: exit 0 without a JSON report" % name)
    elif out.returncode == 1:
        if not out.stderr.strip():
            failures.append("%s: exit 1 without a message" % name)
    else:
        failures.append("%s: probe exit %d: %s" % (name, out.returncode, out.stderr[-500:]))

for f in failures:
    print("FAIL " + f)
print("%d audio checks failed" % len(failures))
sys.exit(1 if failures else 0)
