#!/usr/bin/env python3
"""Movies made by `marblewick image` and `marblewick sound` from files that
ffmpeg, sox and lame make here, taken apart again by `marblewick extract`;
ffmpeg decodes what comes out and what went in:
- a PNG comes back with the same pixels (ffmpeg's RGBA of both);
- a JPEG comes back as the same file;
- a PNG with alpha made into a JPEG with alpha comes back with the same alpha;
- an MP3 and a 16-bit stereo WAVE made into event sounds come back with the
  same decoded samples (ffmpeg's MD5 of both); made into stream sounds, with
  the same samples followed by the silence that fills the last frame;
- ADPCM that ffmpeg encodes (mono and stereo, three packets) decodes to
  ffmpeg's own samples;
- FLV video (Sorenson H.263 with MP3 sound, screen video) made into a movie
  by `marblewick video` comes back as an FLV of the same framemd5 (times
  and pictures), its sound decoding as the movie's stream sound does.

usage: check_extract.py MARBLEWICK WORK_DIR
"""
import base64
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


def flv_audio(path):
    """The payloads of an FLV file's audio tags."""
    with open(path, "rb") as f:
        data = f.read()
    position = int.from_bytes(data[5:9], "big") + 4
    payloads = []
    while position + 11 <= len(data):
        kind, size = data[position] & 0x1F, int.from_bytes(data[position + 1:position + 4], "big")
        if kind == 8:
            payloads.append(data[position + 11:position + 11 + size])
        position += 11 + size + 4
    return payloads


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
        everything = extract(marblewick, movie, p(source + ".out"))
        assets = [a for a in everything if a["Kind"] == "image"]
        if len(assets) != 1:
            failures.append(f"{source}: {len(assets)} images, one expected")
            continue
        # The shape that shows the picture fills with the extracted file.
        shapes = [a for a in everything if a["Kind"] == "shape"]
        if len(shapes) != 1 or f'href="{assets[0]["File"]}"' not in open(os.path.join(p(source + ".out"), shapes[0]["File"])).read():
            failures.append(f"{source}: no shape filled with {assets[0]['File']}")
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

    # ADPCM: ffmpeg writes it into FLV only (its SWF muxer takes MP3), one
    # packet an audio tag, each behind its own 2-bit code size and padded to
    # a byte. The packets' bits, put back to back behind one code size, are
    # the data of a DefineSound that `build` makes; extract decodes it, and
    # must give ffmpeg's own decoding of the FLV sample for sample.
    for channels in (1, 2):
        flv = p(f"adpcm{channels}.flv")
        mix = "[0][1]amerge=inputs=2,atrim=end_sample=12288" + (",pan=mono|c0=c0" if channels == 1 else "")
        run("ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050",
            "-f", "lavfi", "-i", "sine=frequency=700:sample_rate=22050", "-filter_complex", mix,
            "-c:a", "adpcm_swf", "-f", "flv", flv)
        packets = flv_audio(flv)
        bits = format(packets[0][1] >> 6, "02b")
        packet_bits = 22 * channels + 4095 * 4 * channels
        for payload in packets:
            whole = "".join(format(b, "08b") for b in payload[1:])
            bits += whole[2:2 + packet_bits]
        bits += "0" * (-len(bits) % 8)
        data = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
        document = {"Signature": "FWS", "Version": 6, "FrameRate": 12,
                    "FrameSize": {"Xmin": 0, "Xmax": 2000, "Ymin": 0, "Ymax": 2000},
                    "Tags": [{"TagName": "DefineSound", "SoundId": 1, "SoundFormat": 1, "SoundRate": 2,
                              "SoundSize": True, "SoundType": channels == 2, "SoundSampleCount": 4096 * len(packets),
                              "Data": base64.b64encode(data).decode()}, {"TagName": "ShowFrame"}]}
        with open(p(f"adpcm{channels}.json"), "w") as f:
            json.dump(document, f)
        run(marblewick, "build", p(f"adpcm{channels}.json"), "--output", p(f"adpcm{channels}.swf"))
        assets = extract(marblewick, p(f"adpcm{channels}.swf"), p(f"adpcm{channels}.out"))
        got = os.path.join(p(f"adpcm{channels}.out"), assets[0]["File"])
        if decoded(got, "-f", "s16le") != decoded(flv, "-f", "s16le"):
            failures.append(f"ADPCM, {channels} channels: extract decodes other samples than ffmpeg")

    # Video.
    framemd5 = lambda path: [line for line in decoded(path, "-map", "0:v", "-f", "framemd5").decode().splitlines()
                             if not line.startswith("#")]
    for name, options in (("h263.flv", ["-f", "lavfi", "-i", "testsrc=size=176x144:rate=15:duration=1.5",
                                        "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1.5",
                                        "-c:v", "flv1", "-c:a", "libmp3lame", "-ac", "2", "-b:a", "128k"]),
                          ("screen.flv", ["-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=1",
                                          "-c:v", "flashsv", "-an"])):
        run("ffmpeg", "-v", "error", "-y", *options, p(name))
        movie = p(name + ".swf")
        run(marblewick, "video", p(name), "--output", movie)
        assets = extract(marblewick, movie, p(name + ".out"))
        videos = [a for a in assets if a["Kind"] == "video"]
        if len(videos) != 1:
            failures.append(f"{name}: {len(videos)} videos, one expected")
            continue
        got = os.path.join(p(name + ".out"), videos[0]["File"])
        if framemd5(got) != framemd5(p(name)) or videos[0]["FrameCount"] != len(framemd5(p(name))):
            failures.append(f"{name}: the extracted FLV decodes to other frames or times")
        streams = [a for a in assets if a["Kind"] == "stream"]
        if streams:
            stream = os.path.join(p(name + ".out"), streams[0]["File"])
            if decoded(got, "-map", "0:a", "-f", "md5") != decoded(stream, "-f", "md5"):
                failures.append(f"{name}: the extracted FLV's sound is not the movie's stream sound")
        elif "-an" not in options:
            failures.append(f"{name}: no stream sound extracted")

    for failure in failures:
        print("FAIL", failure)
    print(f"11 extractions checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
