"""The seed project: a full project with a file of every kind the programs read.

The demo maker writes the scene (level, TGA textures, UI document, a clip, physics); the small
files of every other kind are written here; kx_fuzz_seed then names them all from the level and the
object-init file through the engine's own reader and writers.
"""
import base64
import json
import shutil
import struct
import subprocess
import wave
import zlib
from pathlib import Path

SIZE = 16


def pixels(size=SIZE):
    """RGB bytes of a small two-colour check, row by row from the top."""
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            on = (x // 4 + y // 4) % 2
            row += bytes((230, 120, 40) if on else (40, 110, 220))
        rows.append(bytes(row))
    return rows


def png(rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + r for r in rows)
    ihdr = struct.pack(">IIBBBBB", len(rows[0]) // 3, len(rows), 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def ppm(rows):
    return b"P6\n%d %d\n255\n" % (len(rows[0]) // 3, len(rows)) + b"".join(rows)


def jpeg(rows):
    return subprocess.run(["pnmtojpeg"], input=ppm(rows), capture_output=True, check=True).stdout


def tiff(rows):
    """Baseline little-endian RGB TIFF, one uncompressed strip."""
    width, height = len(rows[0]) // 3, len(rows)
    data = b"".join(rows)
    entries = [(256, 3, 1, width), (257, 3, 1, height), (258, 3, 3, 8 + 12 * 12 + 6), (259, 3, 1, 1), (262, 3, 1, 2),
               (273, 4, 1, 0), (277, 3, 1, 3), (278, 3, 1, height), (279, 4, 1, len(data)), (284, 3, 1, 1),
               (282, 5, 1, 0), (283, 5, 1, 0)]
    entries.sort()
    ifd_size = 2 + 12 * len(entries) + 4
    bits_at = 8 + ifd_size
    res_at = bits_at + 6
    data_at = res_at + 16
    out = bytearray(b"II*\0" + struct.pack("<I", 8) + struct.pack("<H", len(entries)))
    for tag, kind, count, value in entries:
        if tag == 258:
            value = bits_at
        elif tag == 273:
            value = data_at
        elif tag == 282:
            value = res_at
        elif tag == 283:
            value = res_at + 8
        if kind == 3 and count == 1:
            out += struct.pack("<HHIHH", tag, kind, count, value, 0)
        else:
            out += struct.pack("<HHII", tag, kind, count, value)
    out += struct.pack("<I", 0)
    out += struct.pack("<HHH", 8, 8, 8) + struct.pack("<IIII", 72, 1, 72, 1)
    return bytes(out) + data


def rgba_levels(rows):
    """RGBA levels from the image down to 1 x 1 (nearest pixel)."""
    size = len(rows)
    levels = []
    while True:
        step = len(rows) // size
        level = bytearray()
        for y in range(size):
            for x in range(size):
                level += rows[y * step][x * step * 3:x * step * 3 + 3] + b"\xff"
        levels.append(bytes(level))
        if size == 1:
            return levels
        size //= 2


def dds(rows):
    """Uncompressed 32-bit RGBA DDS with its full mip chain."""
    levels = rgba_levels(rows)
    size = len(rows)
    flags = 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x8
    pixel_format = struct.pack("<II4sIIIII", 32, 0x41, b"\0\0\0\0", 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000)
    header = struct.pack("<IIIIIII", 124, flags, size, size, size * 4, 0, len(levels)) + b"\0" * 44 + pixel_format
    header += struct.pack("<IIIII", 0x1000 | 0x400000 | 0x8, 0, 0, 0, 0)
    return b"DDS " + header + b"".join(levels)


def ktx(rows):
    """KTX 1 with RGBA8 levels."""
    levels = rgba_levels(rows)
    size = len(rows)
    out = bytearray(b"\xabKTX 11\xbb\r\n\x1a\n")
    out += struct.pack("<13I", 0x04030201, 0x1401, 1, 0x1908, 0x8058, 0x1908, size, size, 0, 0, 1, len(levels), 0)
    for level in levels:
        out += struct.pack("<I", len(level)) + level
    return bytes(out)


def sgi_rle(rows):
    """SGI image, run-length encoded, three channels (rows stored bottom to top)."""
    width, height = len(rows[0]) // 3, len(rows)
    header = struct.pack(">HBBHHHH", 474, 1, 1, 3, width, height, 3) + struct.pack(">ii", 0, 255)
    header = header.ljust(512, b"\0")
    scanlines = []
    for channel in range(3):
        for y in range(height):
            row = rows[height - 1 - y][channel::3]
            packed = bytearray()
            i = 0
            while i < len(row):
                run = 1
                while i + run < len(row) and row[i + run] == row[i] and run < 127:
                    run += 1
                packed += bytes((run, row[i]))
                i += run
            packed += b"\0"
            scanlines.append(bytes(packed))
    table_size = 2 * 4 * len(scanlines)
    offset = 512 + table_size
    starts, lengths = [], []
    for line in scanlines:
        starts.append(offset)
        lengths.append(len(line))
        offset += len(line)
    return header + struct.pack(">%dI" % len(starts), *starts) + struct.pack(">%dI" % len(lengths), *lengths) + \
        b"".join(scanlines)


def hdr_rle(rows):
    """Radiance RGBE with new-style run-length scan lines."""
    width, height = len(rows[0]) // 3, len(rows)
    out = bytearray(b"#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y %d +X %d\n" % (height, width))
    for row in rows:
        out += bytes((2, 2, width >> 8, width & 0xFF))
        rgbe = [(row[i * 3], row[i * 3 + 1], row[i * 3 + 2], 128) for i in range(width)]
        for channel in range(4):
            values = bytes(p[channel] for p in rgbe)
            i = 0
            while i < width:
                run = 1
                while i + run < width and values[i + run] == values[i] and run < 127:
                    run += 1
                if run > 2:
                    out += bytes((128 + run, values[i]))
                    i += run
                else:
                    literal = values[i:i + min(width - i, 128)][:2]
                    out += bytes((len(literal),)) + literal
                    i += len(literal)
    return bytes(out)


def tga_rle(rows):
    """Run-length true-colour TGA (type 10), 24 bits, top-down."""
    width, height = len(rows[0]) // 3, len(rows)
    out = bytearray(struct.pack("<BBBHHBHHHHBB", 0, 0, 10, 0, 0, 0, 0, 0, width, height, 24, 0x20))
    for row in rows:
        bgr = [row[i * 3:i * 3 + 3][::-1] for i in range(width)]
        i = 0
        while i < width:
            run = 1
            while i + run < width and bgr[i + run] == bgr[i] and run < 128:
                run += 1
            out += bytes((0x80 | (run - 1),)) + bgr[i]
            i += run
    return bytes(out)


def bmp(rows):
    width, height = len(rows[0]) // 3, len(rows)
    stride = (width * 3 + 3) & ~3
    data = b"".join(bytes(b"".join(r[i * 3:i * 3 + 3][::-1] for i in range(width))).ljust(stride, b"\0")
                    for r in reversed(rows))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(info) + len(data), 0, 0, 14 + len(info)) + info + data


TEXTURES = {
    "Textures/check.png": png, "Textures/check.jpg": jpeg, "Textures/check.tif": tiff, "Textures/check.dds": dds,
    "Textures/check.ktx": ktx, "Textures/check.sgi": sgi_rle, "Textures/check.hdr": hdr_rle,
    "Textures/check.tga": tga_rle, "Textures/check.bmp": bmp,
}
SOUNDS = ("Sounds/tone.wav", "Sounds/tone.flac", "Sounds/tone.mp3")
FONT = "Game.ttf"
MODULE = "Lobby.so"

STYLE = """@import url(base.rcss);
#caption { color: #ffffff; font-size: 24px; }
.tag { display: block; padding: 4px; }
"""
BASE_STYLE = """body { font-family: Lato; }
div.tag > span { color: #ffcc88; }
"""
DOCUMENT_EXTRA = ('<div class="tag"><span>Seed</span></div>\n<img id="check" src="../Textures/check.png"/>\n')

OBJ = """o box
v -1 -1 -1
v 1 -1 -1
v 1 1 -1
v -1 1 -1
v -1 -1 1
v 1 -1 1
v 1 1 1
v -1 1 1
vt 0 0
vt 1 0
vt 1 1
vt 0 1
f 1/1 2/2 3/3 4/4
f 5/1 8/4 7/3 6/2
f 1/1 5/2 6/3 2/4
f 2/1 6/2 7/3 3/4
f 3/1 7/2 8/3 4/4
f 5/1 1/2 4/3 8/4
"""


def gltf_box():
    """A one-triangle glTF document and its binary buffer."""
    positions = struct.pack("<9f", 0, 0, 0, 1, 0, 0, 0, 1, 0)
    indices = struct.pack("<3H", 0, 1, 2) + b"\0\0"
    buffer = positions + indices
    document = {
        "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}], "nodes": [{"mesh": 0, "name": "Tri"}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1}]}],
        "buffers": [{"byteLength": len(buffer)}],
        "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                        {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                       "min": [0, 0, 0], "max": [1, 1, 0]},
                      {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}],
    }
    return document, buffer


def glb(document, buffer):
    text = json.dumps(document).encode()
    text += b" " * (-len(text) % 4)
    body = struct.pack("<II", len(text), 0x4E4F534A) + text + struct.pack("<II", len(buffer), 0x004E4942) + buffer
    return struct.pack("<III", 0x46546C67, 2, 12 + len(body)) + body


def write_sounds(project):
    tone = project / SOUNDS[0]
    tone.parent.mkdir(parents=True, exist_ok=True)
    with wave.open(str(tone), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(8000)
        w.writeframes(b"".join(struct.pack("<h", ((i // 20) % 2) * 8000 - 4000) for i in range(1600)))
    for target, codec in ((SOUNDS[1], "flac"), (SOUNDS[2], "libmp3lame")):
        subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", str(tone), "-codec:a", codec,
                        str(project / target)], check=True)


def make(project, build_bin, tools):
    """Writes the seed project into the folder project (which must not exist); returns its path."""
    project = Path(project)
    subprocess.run([str(tools["kx_make_demo"]), str(project)], check=True)
    rows = pixels()
    for name, encode in TEXTURES.items():
        (project / name).write_bytes(encode(rows))
    write_sounds(project)
    shutil.copyfile(build_bin / "backends" / "RmlUi-master" / "Samples" / "assets" / "LatoLatin-Regular.ttf",
                    project / "Fonts" / FONT)
    shutil.copyfile(build_bin / "modules" / MODULE, project / "Code" / MODULE)
    document = project / "Code" / "hud.rml"
    text = document.read_text()
    text = text.replace("<head>", '<head>\n<link type="text/rcss" href="hud.rcss"/>', 1)
    text = text.replace("</body>", DOCUMENT_EXTRA + "</body>", 1)
    document.write_text(text)
    (project / "Code" / "hud.rcss").write_text(STYLE)
    (project / "Code" / "base.rcss").write_text(BASE_STYLE)
    models = project / "Models"
    models.mkdir()
    (models / "box.obj").write_text(OBJ)
    document_json, buffer = gltf_box()
    embedded = dict(document_json, buffers=[{"byteLength": len(buffer), "uri": "data:application/octet-stream;base64,"
                                             + base64.b64encode(buffer).decode()}])
    (models / "tri.gltf").write_text(json.dumps(embedded, indent=2))
    (models / "tri.glb").write_bytes(glb(document_json, buffer))
    # The player's runtime resources, as a package carries them (real copies: they are fuzzed too).
    for name in ("Shaders", "backends"):
        shutil.copytree(build_bin / name, project / name, symlinks=False)
    args = [str(tools["kx_fuzz_seed"]), str(project)]
    args += ["texture=" + name for name in TEXTURES]
    args += ["sound=" + name for name in SOUNDS]
    args += ["font=" + FONT, "module=" + MODULE]
    subprocess.run(args, check=True)
    return project
