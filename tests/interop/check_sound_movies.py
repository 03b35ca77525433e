"""Makes MP3 and WAVE files with Debian's tools (sox, lame, id3v2), turns each
into a movie with `marblewick sound` (stream and event sound), and checks the
movies with independent tools:

- ffmpeg decodes from each movie exactly the samples it decodes from the
  source file (MP3 sources decoded with -flags2 +skip_manual, so that neither
  side trims the encoder's delay; a stream may end in less than one block of
  silence, since every block is whole);
- swf-parser reads the sound tags with the fields `marblewick dump --json`
  shows, and each MP3 block's sample count is what its frames carry;
- files SWF cannot carry are refused with exit code 1 and no output.

Debian 12's ffmpeg drops the last inflated chunk of a compressed movie, so it
is given the compressed movie inflated by Python's zlib; the --plain movie must
be that same file.

usage: python3 check_sound_movies.py MARBLEWICK_BINARY SUMMARY_SCRIPT WORK_DIR
"""
import base64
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


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def fail(text):
    failures.append(text)


# --- fixtures ------------------------------------------------------------------
def tone(name, rate, channels, bits=16, seconds=1.3, freq=440):
    run("sox", "-n", "-r", str(rate), "-c", str(channels), "-b", str(bits), path(name),
        "synth", str(seconds), "sine", str(freq), "vol", "0.5")


tone("src-44k-stereo.wav", 44100, 2)
tone("src-22k-mono.wav", 22050, 1, freq=300)
run("lame", "--quiet", "-b", "128", path("src-44k-stereo.wav"), path("cbr-44k.mp3"))  # padded 417/418-byte frames, Info frame
run("lame", "--quiet", "-V", "4", path("src-44k-stereo.wav"), path("vbr-44k.mp3"))    # Xing frame
run("lame", "--quiet", "-b", "64", "-m", "m", path("src-22k-mono.wav"), path("mpeg2-22k-mono.mp3"))
shutil.copy(path("cbr-44k.mp3"), path("tagged.mp3"))
run("id3v2", "-1", "-2", "-t", "A title long enough to matter", "-a", "Marblewick", "-c", "tagged", path("tagged.mp3"))
tone("pcm16-44k-stereo.wav", 44100, 2)
tone("pcm8-11k-mono.wav", 11025, 1, bits=8, seconds=0.9)

sources = ["cbr-44k.mp3", "vbr-44k.mp3", "mpeg2-22k-mono.mp3", "tagged.mp3",
           "pcm16-44k-stereo.wav", "pcm8-11k-mono.wav"]


def decode(file, source_mp3=False):
    args = ["ffmpeg", "-v", "error", "-nostdin"]
    if source_mp3:
        args += ["-flags2", "+skip_manual"]
    args += ["-i", file, "-f", "s16le", "-acodec", "pcm_s16le", "-"]
    out = subprocess.run(args, capture_output=True)
    if out.returncode != 0:
        fail("ffmpeg cannot decode %s: %s" % (os.path.basename(file), out.stderr.decode(errors="replace").strip()))
        return None
    return out.stdout


def inflate_copy(movie, copy):
    """Writes the movie as an uncompressed file; returns its bytes."""
    data = open(movie, "rb").read()
    if data[:3] == b"CWS":
        data = b"FWS" + data[3:8] + zlib.decompress(data[8:])
    open(copy, "wb").write(data)
    return data


def dump(movie):
    out = subprocess.run([marblewick, "dump", "--json", movie], capture_output=True, text=True)
    if out.returncode != 0:
        fail("dump of %s: exit %d %s" % (movie, out.returncode, out.stderr.strip()))
        return None
    return json.loads(out.stdout)


def parse(movies):
    out = subprocess.run(["node", summary_script] + movies, capture_output=True, text=True)
    if out.returncode != 0:
        fail("swf-parser: " + out.stderr.strip())
        return {}
    return json.loads(out.stdout)


# --- MP3 frame walk, for the samples a block carries ------------------------------
BITRATES = {
    (3, 1): [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320],
    (2, 1): [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
}
RATES = {3: [44100, 48000, 32000], 2: [22050, 24000, 16000], 0: [11025, 12000, 8000]}


def mp3_frames(data):
    """Frames in data, which must be whole Layer III frames; None otherwise."""
    frames, at = 0, 0
    while at < len(data):
        if at + 4 > len(data) or data[at] != 0xFF or (data[at + 1] & 0xE0) != 0xE0:
            return None
        version = (data[at + 1] >> 3) & 3
        rate = RATES[version][(data[at + 2] >> 2) & 3]
        kbps = BITRATES[(3 if version == 3 else 2, 1)][data[at + 2] >> 4]
        padding = (data[at + 2] >> 1) & 1
        at += (144 if version == 3 else 72) * kbps * 1000 // rate + padding
        frames += 1
    return frames if at == len(data) else None


def reservoir_underflow(data):
    """The first Layer III frame in data (whole frames, in playing order)
    whose main_data_begin reaches back past the main data of the frames
    before it, as (index, reach, available); None when none does. This is
    what a decoder that starts at the first frame would report as an
    underflow; the player's own log also reports it when it starts late,
    which depends on the machine's load, not on the bytes."""
    at, available, index = 0, 0, 0
    while at + 4 <= len(data):
        version = (data[at + 1] >> 3) & 3
        rate = RATES[version][(data[at + 2] >> 2) & 3]
        kbps = BITRATES[(3 if version == 3 else 2, 1)][data[at + 2] >> 4]
        length = (144 if version == 3 else 72) * kbps * 1000 // rate + ((data[at + 2] >> 1) & 1)
        side = at + 4 + (0 if data[at + 1] & 1 else 2)
        mono = (data[at + 3] >> 6) == 3
        if version == 3:
            reach = (data[side] << 1) | (data[side + 1] >> 7)
            side_size = 17 if mono else 32
        else:
            reach = data[side]
            side_size = 9 if mono else 17
        if reach > available:
            return (index, reach, available)
        available = min(511, available + length - (side - at) - side_size)
        at += length
        index += 1
    return None


# --- the movies ------------------------------------------------------------------
SWF_FIELDS = {
    # our dump's field -> (swf-parser field, how their value reads in ours)
    "SoundStreamHead": [("StreamSoundSampleCount", "streamSampleCount", None),
                        ("StreamSoundCompression", "streamFormat", None),
                        ("StreamSoundType", "streamSoundType", bool),
                        ("StreamSoundSize", "streamSoundSize", lambda v: v == 16),
                        ("StreamSoundRate", "streamSoundRate", lambda v: [5500, 11000, 22000, 44000].index(v))],
    "DefineSound": [("SoundId", "id", None), ("SoundFormat", "format", None),
                    ("SoundSampleCount", "sampleCount", None), ("SoundType", "soundType", bool),
                    ("SoundSize", "soundSize", lambda v: v == 16),
                    ("SoundRate", "soundRate", lambda v: [5500, 11000, 22000, 44000].index(v))],
    "StartSound": [("SoundId", "soundId", None)],
}

movies = []
for source in sources:
    stem = source.replace(".", "-")
    for kind in ("stream", "event"):
        movie = path("%s-%s.swf" % (stem, kind))
        plain = path("%s-%s-plain.swf" % (stem, kind))
        args = [marblewick, "sound", path(source), "--output", movie] + (["--event"] if kind == "event" else [])
        out = subprocess.run(args, capture_output=True, text=True)
        if out.returncode != 0:
            fail("%s %s: exit %d: %s" % (source, kind, out.returncode, out.stderr.strip()))
            continue
        run(*(args[:4] + [plain, "--plain"] + args[5:]))
        inflated = inflate_copy(movie, path("%s-%s-inflated.swf" % (stem, kind)))
        # The same movie but for the version, which compression raises to 6.
        plain_bytes = open(plain, "rb").read()
        if plain_bytes[4:] != inflated[4:] or inflated[3] < max(6, plain_bytes[3]):
            fail("%s %s: the --plain movie is not the compressed movie inflated" % (source, kind))
        movies.append((source, kind, movie, plain))

parsed = parse([plain for _, _, _, plain in movies])

for source, kind, movie, plain in movies:
    name = "%s as %s sound" % (source, kind)
    theirs = parsed.get(plain)
    ours = dump(movie)
    if not theirs or not ours:
        continue
    # Field for field, the parser and our dump read the same sound tags.
    our_tags = [t for t in ours["Tags"] if t["TagName"] != "End"]
    if len(our_tags) != len(theirs["tags"]):
        fail("%s: dump shows %d tags, swf-parser %d" % (name, len(our_tags), len(theirs["tags"])))
        continue
    if theirs["header"]["frameCount"] != ours["FrameCount"]:
        fail("%s: frame counts %s and %s" % (name, theirs["header"]["frameCount"], ours["FrameCount"]))
    for mine, their in zip(our_tags, theirs["tags"]):
        fields = SWF_FIELDS.get(mine["TagName"].rstrip("2"), [])
        for our_field, their_field, convert in fields:
            value = their.get(their_field)
            value = convert(value) if convert else value
            if mine.get(our_field) != value:
                fail("%s: %s.%s is %r in dump, %r in swf-parser" % (name, mine["TagName"], our_field,
                                                                       mine.get(our_field), value))
    # Every MP3 block states the samples its whole frames carry.
    mp3 = source.endswith(".mp3")
    blocks = [t for t in theirs["tags"] if t["typeName"] == "SoundStreamBlock"]
    block_dumps = [t for t in our_tags if t["TagName"] == "SoundStreamBlock"]
    per_frame = 1152 if "44k" in source or source == "tagged.mp3" else 576
    for index, (block, mine) in enumerate(zip(blocks, block_dumps)):
        data = base64.b64decode(block["data"]["base64"])
        if mp3:
            frames = mp3_frames(data[4:])
            count = int.from_bytes(data[0:2], "little")
            if frames is None:
                fail("%s: block %d does not hold whole MP3 frames" % (name, index))
            elif frames * per_frame != count or mine.get("SampleCount") != count:
                fail("%s: block %d states %d samples (dump %s), its %d frames carry %d" %
                     (name, index, count, mine.get("SampleCount"), frames, frames * per_frame))
    if mp3:
        stream = b"".join(base64.b64decode(b["data"]["base64"])[4:] for b in blocks)
        for tag in theirs["tags"]:
            if tag["typeName"] == "DefineSound":
                stream = base64.b64decode(tag["data"]["base64"])[2:]  # after the seek samples
        under = reservoir_underflow(stream)
        if under:
            fail("%s: MP3 frame %d reaches %d bytes back into a bit reservoir of %d" % ((name,) + under))
    if kind == "stream" and len(blocks) != ours["FrameCount"]:
        fail("%s: %d blocks in %d frames" % (name, len(blocks), ours["FrameCount"]))

    # The sound, sample for sample.
    theirs_pcm = decode(path(source), source_mp3=mp3)
    ours_pcm = decode(path("%s-%s-inflated.swf" % (source.replace(".", "-"), kind)))
    if theirs_pcm is None or ours_pcm is None:
        continue
    if kind == "event":
        if ours_pcm != theirs_pcm:
            fail("%s: ffmpeg decodes %d bytes from the movie, %d from the source, or other samples" %
                 (name, len(ours_pcm), len(theirs_pcm)))
    else:
        head = next(t for t in theirs["tags"] if t["typeName"] == "SoundStreamHead")
        channels = 2 if head["streamSoundType"] else 1
        block_bytes = head["streamSampleCount"] * channels * 2
        tail = ours_pcm[len(theirs_pcm):]
        if ours_pcm[:len(theirs_pcm)] != theirs_pcm:
            fail("%s: the movie's samples differ from the source's (%d and %d bytes)" %
                 (name, len(ours_pcm), len(theirs_pcm)))
        elif mp3 and tail:
            fail("%s: %d bytes of sound after the source's end" % (name, len(tail)))
        elif len(tail) >= block_bytes or any(tail):
            fail("%s: the stream ends in %d bytes that are not less than a block of silence" % (name, len(tail)))
    print("%-40s ffmpeg: %d bytes of samples" % (name, len(theirs_pcm)))

# --- what SWF cannot carry ------------------------------------------------------------
tone("rate-48k.wav", 48000, 2)
tone("rate-32k.wav", 32000, 1)
run("lame", "--quiet", "-b", "32", "--resample", "16", path("src-22k-mono.wav"), path("rate-16k.mp3"))
run("lame", "--quiet", "-b", "128", "--resample", "48", path("src-44k-stereo.wav"), path("rate-48k.mp3"))
tone("pcm24.wav", 44100, 1, bits=24)
open(path("text.mp3"), "w").write("not sound at all\n" * 100)
# Audio that goes on past junk, or in another rate and channel count: a
# player would stop or play it wrong, so it is refused, not cut short.
with open(path("cbr-44k.mp3"), "rb") as f:
    cbr = f.read()
with open(path("mpeg2-22k-mono.mp3"), "rb") as f:
    mono22 = f.read()
with open(path("junk-midway.mp3"), "wb") as f:
    f.write(cbr[: len(cbr) // 2] + b"\x00junk" * 200 + cbr[len(cbr) // 2:])
with open(path("rate-change.mp3"), "wb") as f:
    f.write(cbr + mono22)
open(path("notes.ogg"), "w").write("OggS")
refused = ["rate-48k.wav", "rate-32k.wav", "rate-16k.mp3", "rate-48k.mp3", "pcm24.wav", "text.mp3", "notes.ogg",
           "missing.wav", "junk-midway.mp3", "rate-change.mp3"]
reasons = {"junk-midway.mp3": "no MPEG audio lie after frame", "rate-change.mp3": "the audio changes after frame",
           "text.mp3": "no MPEG audio frame found: neither a WAVE file nor MP3 audio"}
for source in refused:
    target = path(source + ".swf")
    out = subprocess.run([marblewick, "sound", path(source), "--output", target], capture_output=True, text=True)
    if (out.returncode != 1 or os.path.exists(target) or "marblewick sound:" not in out.stderr
            or reasons.get(source, "") not in out.stderr):
        fail("%s: exit %d, output %s, message %r; expected exit 1, no output, a message" %
             (source, out.returncode, "written" if os.path.exists(target) else "none", out.stderr.strip()))
    else:
        print("%-40s refused: %s" % (source, out.stderr.strip()))

for text in failures:
    print("FAIL " + text)
print("%d sound movies checked, %d failures" % (len(movies), len(failures)))
sys.exit(1 if failures else 0)
