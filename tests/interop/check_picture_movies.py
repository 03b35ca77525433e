"""Makes PNG and JPEG pictures, turns each into a movie with `marblewick
image`, and checks the movies with independent tools:

- the PNG files come from a small encoder here, from pixels made here: RGB,
  RGBA with partial alpha, palette (with and without transparency),
  greyscale with and without alpha, 1, 2, 4 and 16-bit samples, Adam7
  interlacing and odd sizes; the JPEG files come from cjpeg (libjpeg-turbo);
- swf-parser reads each movie's bitmap, shape and placement with the
  fields `marblewick dump --json` shows, and the bitmap tag is the one the
  picture calls for (lossless or lossless with alpha, colour-mapped or not,
  JPEG);
- files that are not readable pictures (cut short, corrupt, a side above
  65535, more pixels than players draw or than the file's data can hold)
  are refused with exit code 1, a message, and no output file.

Writes render.json for the player check: each movie with the picture
composited on its background (raw RGB), which Ruffle must show within 2
levels per channel, and for a JPEG what djpeg decodes, within a small mean.

usage: python3 check_picture_movies.py MARBLEWICK_BINARY SUMMARY_SCRIPT WORK_DIR
"""
import json
import os
import shutil
import struct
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


# --- a PNG encoder --------------------------------------------------------------

def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def pack_row(samples, depth):
    """Samples of one row (ints) at a bit depth, as bytes."""
    if depth == 8:
        return bytes(samples)
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    out, acc, bits = bytearray(), 0, 0
    for s in samples:
        acc = (acc << depth) | s
        bits += depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def encode_png(width, height, color_type, depth, rows, palette=None, trns=None, interlace=False):
    """rows[y][x] is a tuple of samples for the colour type."""
    header = struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, 1 if interlace else 0)
    raw = bytearray()
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        xs = list(range(x0, width, dx))
        if not xs:
            continue
        for y in range(y0, height, dy):
            samples = [s for x in xs for s in rows[y][x]]
            raw.append(0)  # no filter
            raw += pack_row(samples, depth)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
    if palette is not None:
        data += chunk(b"PLTE", bytes(c for rgb in palette for c in rgb))
    if trns is not None:
        data += chunk(b"tRNS", trns)
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    return data


def composite(pixels, background):
    """Straight-alpha RGBA pixels over an RGB background, as raw RGB."""
    out = bytearray()
    for r, g, b, a in pixels:
        for c, bg in zip((r, g, b), background):
            out.append((c * a + bg * (255 - a) + 127) // 255)
    return bytes(out)


def scale(value, depth):
    return round(value * 255 / ((1 << depth) - 1))


# Each picture: its PNG bytes and its pixels as 8-bit straight RGBA.
def rgb_picture(w, h):
    rows = [[((x * 255) // max(w - 1, 1), (y * 255) // max(h - 1, 1), (x * y * 7) % 256) for x in range(w)]
            for y in range(h)]
    return rows, [(*rows[y][x], 255) for y in range(h) for x in range(w)]


def rgba_picture(w, h):
    rows = [[((x * 37) % 256, (y * 53) % 256, 200, (x * 255) // max(w - 1, 1)) for x in range(w)] for y in range(h)]
    return rows, [rows[y][x] for y in range(h) for x in range(w)]


pictures = {}


def add_png(name, png, pixels, width, height, background=(255, 255, 255), expect=None):
    with open(path(name), "wb") as f:
        f.write(png)
    pictures[name] = dict(width=width, height=height, pixels=pixels, background=background, expect=expect)


w, h = 40, 30
rows, pixels = rgb_picture(w, h)
add_png("rgb8.png", encode_png(w, h, 2, 8, rows), pixels, w, h, expect=dict(TagID=20, BitmapFormat=5))
rows, pixels = rgba_picture(w, h)
add_png("rgba8.png", encode_png(w, h, 6, 8, rows), pixels, w, h, (0x33, 0x66, 0xCC), dict(TagID=36, BitmapFormat=5))

# 16-bit RGB, interlaced: samples spread over the whole 16-bit range.
rows16 = [[(x * 1500 + 257, y * 2000, 65535 - x * y * 40) for x in range(w)] for y in range(h)]
pixels16 = [tuple(round(s / 257) for s in rows16[y][x]) + (255,) for y in range(h) for x in range(w)]
add_png("rgb16-interlaced.png", encode_png(w, h, 2, 16, rows16, interlace=True), pixels16, w, h,
        expect=dict(TagID=20, BitmapFormat=5))

# Palette of 6 colours, 4-bit indices, odd size, some entries transparent.
palette = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 0, 0), (255, 255, 255)]
alphas = [255, 128, 255, 0, 255, 64]
pw, ph = 37, 23
prow = [[((x // 5 + y // 4) % 6,) for x in range(pw)] for y in range(ph)]
ppix = [(*palette[prow[y][x][0]], alphas[prow[y][x][0]]) for y in range(ph) for x in range(pw)]
add_png("palette4-trns-odd.png", encode_png(pw, ph, 3, 4, prow, palette, bytes(alphas)), ppix, pw, ph,
        (0x20, 0x20, 0x20), dict(TagID=36, BitmapFormat=3, ColorCount=6))
opaque = [(*palette[prow[y][x][0]], 255) for y in range(ph) for x in range(pw)]
add_png("palette8-odd.png", encode_png(pw, ph, 3, 8, prow, palette), opaque, pw, ph,
        expect=dict(TagID=20, BitmapFormat=3, ColorCount=6))

# Greyscale at 1, 2, 4, 8 and 16 bits, and greyscale with alpha.
for depth in (1, 2, 4, 8, 16):
    top = (1 << depth) - 1
    grows = [[(((x + y) * top) // (w + h - 2),) for x in range(w)] for y in range(h)]
    if depth == 16:
        gpix = [(round(grows[y][x][0] / 257),) * 3 + (255,) for y in range(h) for x in range(w)]
    else:
        gpix = [(scale(grows[y][x][0], depth),) * 3 + (255,) for y in range(h) for x in range(w)]
    levels = len({p[0] for p in gpix})
    add_png("grey%d.png" % depth, encode_png(w, h, 0, depth, grows, interlace=depth == 2), gpix, w, h,
            expect=dict(TagID=20, BitmapFormat=3 if levels <= 256 else 5))
garows = [[((x * 255) // (w - 1), (y * 255) // (h - 1)) for x in range(w)] for y in range(h)]
gapix = [(garows[y][x][0],) * 3 + (garows[y][x][1],) for y in range(h) for x in range(w)]
add_png("grey-alpha8.png", encode_png(w, h, 4, 8, garows), gapix, w, h, (0, 128, 0), dict(TagID=36))

# A JPEG from cjpeg, and what djpeg decodes from it.
jw, jh = 64, 48
ppm = b"P6\n%d %d\n255\n" % (jw, jh) + bytes(
    c for y in range(jh) for x in range(jw) for c in ((x * 4) % 256, (y * 5) % 256, 128 + (x - y) % 64))
with open(path("source.ppm"), "wb") as f:
    f.write(ppm)
subprocess.run(["cjpeg", "-quality", "92", "-outfile", path("photo.jpg"), path("source.ppm")], check=True)
decoded = subprocess.run(["djpeg", "-ppm", path("photo.jpg")], check=True, capture_output=True).stdout
jpeg_reference = decoded[decoded.index(b"255\n") + 4:]

# --- the movies ---------------------------------------------------------------

render = []
movies = {}


def run(*args):
    return subprocess.run([marblewick, *args], capture_output=True, text=True)


for name, picture in pictures.items():
    movie = name.rsplit(".", 1)[0] + ".swf"
    background = "%02X%02X%02X" % picture["background"]
    result = run("image", path(name), "--output", path(movie), "--background", background)
    if result.returncode != 0:
        fail("%s: marblewick image failed: %s" % (name, result.stderr.strip()))
        continue
    reference = movie.replace(".swf", ".rgb")
    with open(path(reference), "wb") as f:
        f.write(composite(picture["pixels"], picture["background"]))
    render.append(dict(file=movie, width=picture["width"], height=picture["height"],
                       checks=[dict(kind="picture", reference=reference, maxDiff=2)]))
    movies[movie] = picture

# A smooth picture, which JPEG carries closely.
smooth = [[((x * 255) // (w - 1), (y * 255) // (h - 1), 128) for x in range(w)] for y in range(h)]
add_png("smooth.png", encode_png(w, h, 2, 8, smooth), [(*smooth[y][x], 255) for y in range(h) for x in range(w)], w, h,
        expect=dict(TagID=20))

# PNG pictures encoded as JPEG: opaque ones as DefineBitsJPEG2, with alpha
# as DefineBitsJPEG3; what the player shows is the picture within the
# JPEG's loss.
for name, quality, tag in (("smooth.png", "95", 21), ("grey-alpha8.png", "95", 35)):
    picture = dict(pictures[name])
    movie = name.rsplit(".", 1)[0] + "-jpeg.swf"
    background = "%02X%02X%02X" % picture["background"]
    result = run("image", path(name), "--output", path(movie), "--background", background, "--jpeg", quality)
    if result.returncode != 0:
        fail("%s: marblewick image --jpeg failed: %s" % (name, result.stderr.strip()))
        continue
    reference = movie.replace(".swf", ".rgb")
    with open(path(reference), "wb") as f:
        f.write(composite(picture["pixels"], picture["background"]))
    render.append(dict(file=movie, width=picture["width"], height=picture["height"],
                       checks=[dict(kind="picture", reference=reference, meanDiff=3)]))
    picture["expect"] = dict(TagID=tag)
    movies[movie] = picture
for bad in ("0", "101", "x"):
    result = run("image", path("rgb8.png"), "--output", path("bad-quality.swf"), "--jpeg", bad)
    if result.returncode != 1 or "--jpeg" not in result.stderr or os.path.exists(path("bad-quality.swf")):
        fail("--jpeg %s: exit %d, %s" % (bad, result.returncode, result.stderr.strip()))

result = run("image", path("photo.jpg"), "--output", path("photo.swf"), "--plain")
if result.returncode != 0:
    fail("photo.jpg: marblewick image failed: " + result.stderr.strip())
with open(path("photo.rgb"), "wb") as f:
    f.write(jpeg_reference)
render.append(dict(file="photo.swf", width=jw, height=jh,
                   checks=[dict(kind="picture", reference="photo.rgb", meanDiff=3)]))
movies["photo.swf"] = dict(width=jw, height=jh, background=(255, 255, 255), expect=dict(TagID=21))

with open(path("render.json"), "w") as f:
    json.dump(render, f, indent=1)

# --- what swf-parser and dump read ---------------------------------------------

files = [path(m) for m in movies if os.path.exists(path(m))]
summary = json.loads(subprocess.run(["node", summary_script, *files], check=True, capture_output=True,
                                    text=True).stdout)
for movie, picture in movies.items():
    file = path(movie)
    if file not in summary:
        continue
    parsed = summary[file]
    dumped = json.loads(run("dump", "--json", file).stdout)
    tags = [t for t in dumped["Tags"] if t["TagID"] != 0]
    names = [t["typeName"] for t in parsed["tags"]]
    if names != ["SetBackgroundColor", "DefineBitmap", "DefineShape", "PlaceObject", "ShowFrame"]:
        fail("%s: swf-parser reads the tags %s" % (movie, names))
        continue
    if dumped["Errors"] or dumped["Notes"]:
        fail("%s: dump reports %s %s" % (movie, dumped["Errors"], dumped["Notes"]))
    color = parsed["tags"][0]["color"]
    if (color["r"], color["g"], color["b"]) != picture["background"]:
        fail("%s: background %s" % (movie, color))
    bitmap, ours = parsed["tags"][1], tags[1]
    for key, value in picture["expect"].items():
        if ours.get(key) != value:
            fail("%s: dump shows %s = %s, expected %s" % (movie, key, ours.get(key), value))
    ours_size = (ours.get("BitmapWidth", ours.get("Width")), ours.get("BitmapHeight", ours.get("Height")))
    if (bitmap["width"], bitmap["height"]) != (picture["width"], picture["height"]) or \
            ours_size != (picture["width"], picture["height"]) or bitmap["id"] != ours["CharacterID"]:
        fail("%s: bitmap %s %sx%s; dump %s; the picture is %sx%s" % (
            movie, bitmap["id"], bitmap["width"], bitmap["height"], ours_size, picture["width"], picture["height"]))
    shape = parsed["tags"][2]
    fills = shape["shape"]["initialStyles"]["fill"]
    bounds = shape["bounds"]
    if bounds != dict(xMin=0, xMax=picture["width"] * 20, yMin=0, yMax=picture["height"] * 20) or \
            bounds != {"xMin": tags[2]["ShapeBounds"]["Xmin"], "xMax": tags[2]["ShapeBounds"]["Xmax"],
                       "yMin": tags[2]["ShapeBounds"]["Ymin"], "yMax": tags[2]["ShapeBounds"]["Ymax"]}:
        fail("%s: shape bounds %s, dump %s" % (movie, bounds, tags[2]["ShapeBounds"]))
    if len(fills) != 1 or fills[0].get("bitmapId") != bitmap["id"] or fills[0].get("repeating") or \
            not fills[0].get("smoothed"):
        fail("%s: shape fills %s" % (movie, fills))
    if parsed["tags"][3].get("characterId") != shape["id"] or parsed["tags"][3].get("depth") != 1:
        fail("%s: placement %s" % (movie, parsed["tags"][3]))

# --- files that are not pictures -----------------------------------------------

good = open(path("rgb8.png"), "rb").read()
jpeg = open(path("photo.jpg"), "rb").read()
idat = good.index(b"IDAT")
corrupt = bytearray(good)
corrupt[idat + 10] ^= 0xFF  # the chunk's CRC no longer matches
wide_header = struct.pack(">IIBBBBB", 70000, 1, 8, 0, 0, 0, 0)
wide = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", wide_header) + chunk(b"IDAT", zlib.compress(b"\0" * 70001)) + \
    chunk(b"IEND", b"")
scan = jpeg.index(b"\xff\xda")  # the scan's entropy-coded data follows
# A header claiming 60000 x 60000 pixels over a few bytes of data.
huge = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 60000, 60000, 8, 0, 0, 0, 0)) + \
    chunk(b"IDAT", zlib.compress(b"\0" * 60001)) + chunk(b"IEND", b"")
# Within the pixel limit, 4000 x 4000, but over a few bytes of data.
claims_more = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4000, 4000, 8, 0, 0, 0, 0)) + \
    chunk(b"IDAT", zlib.compress(b"\0" * 4001)) + chunk(b"IEND", b"")
# 16384 x 16384 at 1 bit, with honest data: more pixels than players draw,
# refused before a gigabyte of RGBA is allocated.
row = b"\0" + b"\0" * 2048
many = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16384, 16384, 1, 0, 0, 0, 0)) + \
    chunk(b"IDAT", zlib.compress(row * 16384, 9)) + chunk(b"IEND", b"")
# A JPEG whose frame header claims 65500 x 65500: refused from its header.
sof = jpeg.index(b"\xff\xc0")
tall_jpeg = bytearray(jpeg)
tall_jpeg[sof + 5: sof + 9] = struct.pack(">HH", 65500, 65500)
bad_jpeg = bytearray(jpeg)
for i in range(scan + 20, scan + 60):
    bad_jpeg[i] = 0xFF if i % 2 else 0xD0 + i % 8  # stray restart markers
# Arithmetic coding, which libjpeg-turbo decodes and no Flash player does.
subprocess.run(["cjpeg", "-arithmetic", "-outfile", path("arithmetic.jpg"), path("source.ppm")], check=True)
with open(path("arithmetic.jpg"), "rb") as f:
    arithmetic_jpeg = f.read()
broken = {
    "truncated.png": good[: len(good) // 2],
    "corrupt.png": bytes(corrupt),
    "signature.png": b"GIF89a" + good[6:],
    "wide.png": wide,
    "huge.png": huge,
    "empty.png": b"",
    "claims-more.png": claims_more,
    "many-pixels.png": many,
    "tall.jpg": bytes(tall_jpeg),
    "truncated.jpg": jpeg[: (scan + len(jpeg)) // 2],
    "corrupt.jpg": bytes(bad_jpeg),
    "arithmetic.jpg": arithmetic_jpeg,
}
for name, data in broken.items():
    with open(path(name), "wb") as f:
        f.write(data)
    out = path(name + ".swf")
    result = run("image", path(name), "--output", out)
    too_many = name in ("many-pixels.png", "tall.jpg") and "at most 16777215 pixels" not in result.stderr
    too_many = too_many or (name == "claims-more.png" and "can hold" not in result.stderr)
    too_many = too_many or (name == "arithmetic.jpg" and "arithmetic-coded" not in result.stderr)
    if result.returncode != 1 or os.path.exists(out) or "marblewick image:" not in result.stderr or too_many:
        fail("%s: exit %d, output %s, message %r" % (name, result.returncode, os.path.exists(out),
                                                       result.stderr.strip()))
    else:
        print("%s refused: %s" % (name, result.stderr.strip()))

for text in failures:
    print("FAIL " + text)
print("%d picture movies made, %d broken files tried, %d failures" % (len(movies), len(broken), len(failures)))
sys.exit(1 if failures else 0)
