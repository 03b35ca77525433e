"""Inflates every compressed movie that make_movies wrote with Python's zlib
and checks it against its plain twin: same bytes after the first eight, the
same FileLength, and a standard zlib stream at the default level.

usage: python3 check_inflate.py MOVIE_DIR
"""
import json
import os
import struct
import sys
import zlib

folder = sys.argv[1]
movies = json.load(open(os.path.join(folder, "expected.json")))
failures = 0
checked = 0
for movie in movies:
    if movie["Signature"] != "CWS":
        continue
    packed = open(os.path.join(folder, movie["File"]), "rb").read()
    plain = open(os.path.join(folder, movie["File"].replace("-cws.swf", ".swf")), "rb").read()
    file_length = struct.unpack("<I", packed[4:8])[0]
    problems = []
    if packed[:3] != b"CWS":
        problems.append("signature %r" % packed[:3])
    if packed[8] != 0x78 or packed[9] != 0x9C:
        problems.append("zlib header %02X %02X is not the default level" % (packed[8], packed[9]))
    inflater = zlib.decompressobj()
    body = inflater.decompress(packed[8:])
    if not inflater.eof or inflater.unused_data:
        problems.append("the zlib stream does not end exactly at the end of the file")
    if len(body) != file_length - 8:
        problems.append("inflates to %d bytes, FileLength says %d" % (len(body), file_length - 8))
    if file_length != len(plain):
        problems.append("FileLength %d, the plain file has %d bytes" % (file_length, len(plain)))
    if body != plain[8:]:
        problems.append("inflated bytes differ from the plain file")
    if packed[3] != movie["Version"] or packed[3] < 6:
        problems.append("version %d, built as %d" % (packed[3], movie["Version"]))
    for p in problems:
        print("FAIL %s: %s" % (movie["File"], p))
    failures += len(problems)
    checked += 1
print("%d compressed movies inflated, %d failures" % (checked, failures))
sys.exit(1 if failures or checked == 0 else 0)
