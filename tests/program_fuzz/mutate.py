"""Seeded mutations of a project copy, each told in one line.

Every mutation takes a Target (the run's random source, the project folder and, for editor runs,
its private install folder) and returns its description, or None when it does not apply (the
caller then draws another). Files are named relative to the project; install files carry the
prefix "@install/".
"""
import json
import os
import re
import shutil
import struct
import zlib
from dataclasses import dataclass
from pathlib import Path

INSTALL = "@install/"
SETTINGS = "KX_Editor.json"  # the editor's settings in its install folder
# Files larger than this (a sparse file grown by an earlier mutation) are not mutated again.
MAX_READ = 256 << 20

TEXTURE_EXTS = (".png", ".jpg", ".jpeg", ".tif", ".tiff", ".dds", ".ktx", ".sgi", ".rgb", ".hdr", ".tga", ".bmp")
SOUND_EXTS = (".wav", ".flac", ".mp3")


def kind_of(rel):
    """The file kind of a project-relative path."""
    name = rel.lower()
    if name.endswith("ps.json"):
        return "settings"
    if name.endswith("oinit.json"):
        return "object-init"
    if name.endswith("kx_editor.json"):
        return "editor settings"
    if name.endswith(".json"):
        return "level"
    for ext in TEXTURE_EXTS:
        if name.endswith(ext):
            return "texture"
    for ext in SOUND_EXTS:
        if name.endswith(ext):
            return "sound"
    if name.endswith((".ttf", ".otf")):
        return "font"
    if name.endswith(".rml"):
        return "document"
    if name.endswith((".rcss", ".css")):
        return "style sheet"
    if name.endswith(".so"):
        return "module"
    if name.endswith(".hlsl"):
        return "shader"
    if name.endswith((".obj", ".gltf", ".glb")):
        return "mesh"
    return "other"


@dataclass
class Target:
    rng: object
    project: Path
    install: Path = None  # the editor's private install folder, or None for player runs

    def path(self, rel):
        if rel.startswith(INSTALL):
            return self.install / rel[len(INSTALL):]
        return self.project / rel

    def entries(self, files_only=True):
        """Relative paths of the entries that may be mutated (folders too unless files_only)."""
        found = []
        roots = [(self.project, "")]
        if self.install is not None:
            roots += [(self.install / name, INSTALL + name + "/") for name in ("backends", "Shaders")]
            if (self.install / SETTINGS).is_file():
                found.append(INSTALL + SETTINGS)
        for root, prefix in roots:
            for folder, dirs, files in os.walk(root):
                dirs.sort()
                rel_folder = os.path.relpath(folder, root)
                base = "" if rel_folder == "." else rel_folder + "/"
                for name in sorted(files):
                    full = os.path.join(folder, name)
                    # Regular files of a readable size only: no FIFO, link or grown file is read here.
                    if not os.path.islink(full) and os.path.isfile(full) and os.path.getsize(full) <= MAX_READ:
                        found.append(prefix + base + name)
                if not files_only:
                    found.extend(prefix + base + d for d in sorted(dirs))
        return found

    def pick(self, choices):
        return choices[self.rng.randrange(len(choices))] if choices else None

    def pick_file(self, kind):
        """(relative path, path) of a file of that kind drawn from the entries, or (None, None)."""
        rel = self.pick([r for r in self.entries() if kind_of(r) == kind])
        return (rel, self.path(rel)) if rel else (None, None)


def rewrite(path, data):
    """Writes data over the file unless it is what the file holds already; True when written."""
    data = bytes(data)
    if data == path.read_bytes():
        return False
    path.write_bytes(data)
    return True


# ----------------------------------------------------------------------------------------------
# Replacing an entry by something that is not a regular file

SPECIAL_LINKS = ("/dev/zero", "/dev/urandom", "/dev/null", "/dev/full", "/proc/self/mem", "/", ".")


def remove_entry(path):
    if path.is_symlink() or not path.is_dir():
        path.unlink()
    else:
        shutil.rmtree(path)


def replace_entry(t):
    rel = t.pick(t.entries(files_only=False))
    if rel is None:
        return None
    path = t.path(rel)
    how = t.rng.choice(("folder", "fifo", "link", "link", "dangling link", "link loop", "removed"))
    remove_entry(path)
    if how == "removed":
        return "%s (%s) removed" % (rel, kind_of(rel))
    if how == "folder":
        path.mkdir()
        if t.rng.random() < 0.5:
            (path / "inner").write_bytes(b"\0" * 16)
        return "%s (%s) replaced by a folder" % (rel, kind_of(rel))
    if how == "fifo":
        os.mkfifo(path)
        return "%s (%s) replaced by a FIFO" % (rel, kind_of(rel))
    if how == "link":
        target = t.rng.choice(SPECIAL_LINKS)
        os.symlink(target, path)
        return "%s (%s) replaced by a link to %s" % (rel, kind_of(rel), target)
    if how == "dangling link":
        os.symlink("missing-" + path.name, path)
        return "%s (%s) replaced by a dangling link" % (rel, kind_of(rel))
    os.symlink(path.name, path)
    return "%s (%s) replaced by a link to itself" % (rel, kind_of(rel))


def crowd_folder(t):
    """A folder of the project filled with many entries or entries with odd names, as the editor lists them."""
    folders = [f for f in ("Code", "Fonts", "Levels", "Textures", "Sounds") if (t.project / f).is_dir()
               and not (t.project / f).is_symlink()]
    name = t.pick(folders)
    if name is None:
        return None
    folder = t.project / name
    how = t.rng.choice(("many", "odd names"))
    if how == "many":
        count = t.rng.choice((2000, 20000))
        suffix = t.rng.choice((".rml", ".cpp", ".ttf", ".json", ""))
        for i in range(count):
            (folder / ("f%05d%s" % (i, suffix))).write_bytes(b"")
        return "%s (folder): %d more empty files %s" % (name, count, suffix or "without a suffix")
    odd = [b"\xff\xfe.rml", b"line\nbreak.cpp", b"x" * 250 + b".ttf", b"%s%n.json", b"-rf .cpp", b"' ; rm x.rml",
           b"\xe2\x80\xae.so", b" .json"]
    for raw in odd:
        with open(os.path.join(os.fsencode(folder), raw), "wb") as f:
            f.write(b"x")
    return "%s (folder): %d files with odd names (invalid UTF-8, line breaks, quotes, 254 bytes)" % (name, len(odd))


# ----------------------------------------------------------------------------------------------
# Damaging a file's bytes

def damage_file(t):
    rel = t.pick(t.entries())
    if rel is None:
        return None
    path = t.path(rel)
    data = path.read_bytes()
    how = t.rng.choice(("empty", "cut", "cut", "cut early", "flip", "flip", "append", "repeat", "sparse"))
    if how == "empty":
        path.write_bytes(b"")
        return "%s (%s) emptied" % (rel, kind_of(rel))
    if how in ("cut", "cut early"):
        if len(data) < 2:
            return None
        if how == "cut early":
            size = t.rng.choice([n for n in (1, 2, 4, 8, 12, 16, 18, 20, 26, 32, 54, 64, 128, 132, 512)
                                 if n < len(data)] or [1])
        else:
            size = t.rng.choice((len(data) // 2, len(data) - 1, t.rng.randrange(1, len(data))))
        path.write_bytes(data[:size])
        return "%s (%s) cut to %d of %d bytes" % (rel, kind_of(rel), size, len(data))
    if how == "flip":
        if not data:
            return None
        buf = bytearray(data)
        count = t.rng.choice((1, 4, 32))
        # Headers hold the fields that matter most: half the flips fall in the first 256 bytes.
        for _ in range(count):
            limit = min(len(buf), 256) if t.rng.random() < 0.5 else len(buf)
            buf[t.rng.randrange(limit)] = t.rng.randrange(256)
        path.write_bytes(bytes(buf))
        return "%s (%s): %d bytes set at random" % (rel, kind_of(rel), count)
    if how == "append":
        extra = bytes(t.rng.randrange(256) for _ in range(t.rng.choice((1, 100, 4096))))
        path.write_bytes(data + extra)
        return "%s (%s): %d random bytes appended" % (rel, kind_of(rel), len(extra))
    if how == "repeat":
        if not data:
            return None
        start = t.rng.randrange(len(data))
        piece = data[start:start + t.rng.choice((4, 64, 1024))]
        times = t.rng.choice((2, 100, 10000))
        path.write_bytes(data[:start] + piece * times + data[start:])
        return "%s (%s): %d bytes at %d repeated %d times" % (rel, kind_of(rel), len(piece), start, times)
    size = t.rng.choice((1 << 30, 3 << 30))
    with open(path, "r+b") as f:
        f.truncate(size)
    return "%s (%s) grown to %d MB (sparse)" % (rel, kind_of(rel), size >> 20)


# ----------------------------------------------------------------------------------------------
# JSON files: the level, the object-init file and the project settings

HOSTILE_INTS = (2147483647, -2147483648, 4294967295, 4294967296, 9223372036854775807, 18446744073709551615,
                -1, 0, 1, 3, 65535, 1 << 40)
HOSTILE_FLOATS = (1e308, -1e308, 1e-320, 3.5e38, -0.0, 1e19)
HOSTILE_PATHS = ("", "/", ".", "..", "/dev/zero", "/dev/urandom", "/proc/self/mem", "/dev/stdin", "Code", "Levels",
                 "Fonts", "Textures", "../../../../../../../../etc/passwd", "Code/pipe", "Fonts/pipe",
                 "Textures/pipe", "nul\u0000l", "%s%s%n", "con:", "Main", "Main.json", "*", "~",
                 "a/" * 300 + "b", "\u00e9\u4e2d\U0001F600")


def hostile_value(t, key=None):
    r = t.rng.random()
    if r < 0.3:
        return t.rng.choice(HOSTILE_INTS)
    if r < 0.4:
        return t.rng.choice(HOSTILE_FLOATS)
    if r < 0.65:
        return t.rng.choice(HOSTILE_PATHS)
    if r < 0.7:
        return "x" * t.rng.choice((1000, 1 << 20))
    if r < 0.8:
        return t.rng.choice((None, True, False, [], {}, [None], {"": None}))
    if r < 0.9:
        return [t.rng.choice(HOSTILE_INTS)] * t.rng.choice((1, 7, 100000))
    return [[[[[[[[[[[]]]]]]]]]]]


def json_nodes(value, path=()):
    """(path, value) of every node, the root first."""
    yield path, value
    if isinstance(value, dict):
        for k, v in value.items():
            yield from json_nodes(v, path + (k,))
    elif isinstance(value, list):
        for i, v in enumerate(value):
            yield from json_nodes(v, path + (i,))


# Keys whose values are counts, indices or sizes: hostile values there matter most.
KEYED = ("valuesPerKey", "outputComponents", "samplerIndex", "targetNodeIndex", "nodeIndex", "parentIndex",
         "skinIndex", "meshIndex", "skeletonNodeIndex", "activeSceneIndex", "type", "shadowMapSize", "wrapType",
         "Objects", "MatAssignments", "indices", "boneIndices", "rootNodes", "children", "start", "end",
         "inputTimes", "outputValues", "weights", "TexPath", "ABI", "UIPath", "fontPath", "sounds", "OLevel",
         "interpolation", "path", "pointerPath", "meshId", "MatZones", "scale", "mass", "lightRange",
         "assistantServer", "assistantPort", "position", "rotation", "physics", "lightDirection", "lightIntensity",
         "color", "outlineWidth", "outlineOpacity", "roughness", "metallic", "emission", "transparency",
         "inverseBindMatrix", "matrix", "hasMatrix", "weights")


JSON_WEIGHTS = {"level": 6, "object-init": 3, "settings": 1, "editor settings": 1}


def set_at(document, path, value):
    if not path:
        return value
    node = document
    for step in path[:-1]:
        node = node[step]
    node[path[-1]] = value
    return document


def describe_path(path):
    return "/".join(str(p) for p in path) or "(root)"


def mutate_json(t):
    # The level most often; the small settings files less, as they have few values to vary.
    files = {kind: [r for r in t.entries() if kind_of(r) == kind] for kind in JSON_WEIGHTS}
    kinds = [k for k in JSON_WEIGHTS if files[k]]
    if not kinds:
        return None
    kind = t.rng.choices(kinds, weights=[JSON_WEIGHTS[k] for k in kinds])[0]
    rel = t.pick(files[kind])
    path = t.path(rel)
    try:
        document = json.loads(path.read_text())
    except (ValueError, UnicodeDecodeError):
        return None
    nodes = [p for p, _ in json_nodes(document)]
    # Most draws go to the keys that hold counts, indices, sizes and paths, each key as likely as
    # the next whatever its number of values; an element of such a key's array counts for it.
    by_key = {}
    for p in nodes:
        for depth in (1, 2):
            if len(p) >= depth and isinstance(p[-depth], str) and p[-depth] in KEYED:
                by_key.setdefault(p[-depth] + ("" if depth == 1 else "[]"), []).append(p)
                break
    if by_key and t.rng.random() < 0.8:
        chosen_path = t.pick(by_key[t.pick(sorted(by_key))])
    else:
        chosen_path = t.pick(nodes)
    how = t.rng.random()
    if how < 0.15 and chosen_path and isinstance(chosen_path[-1], str):
        parent = document
        for step in chosen_path[:-1]:
            parent = parent[step]
        del parent[chosen_path[-1]]
        text, what = json.dumps(document, indent=4), "without " + describe_path(chosen_path)
    elif how < 0.25:
        # Values the JSON library may accept outside the standard, or must refuse.
        raw = t.rng.choice(("NaN", "Infinity", "-Infinity", "1e999999", '"\\ud800"', '"\xff\xfe"', "0x10",
                            '"\udcff\udcfe"',  # the bytes ff fe, not UTF-8
                            "[" * 100000 + "]" * 100000, "01", "{" * 50000))
        marker = "\u0000MARK\u0000"
        text = json.dumps(set_at(document, chosen_path, marker), indent=4).replace(json.dumps(marker), raw)
        what = "%s = %s" % (describe_path(chosen_path), raw[:24] + ("..." if len(raw) > 24 else ""))
    else:
        value = hostile_value(t)
        text = json.dumps(set_at(document, chosen_path, value), indent=4)
        shown = json.dumps(value)
        what = "%s = %s" % (describe_path(chosen_path), shown[:40] + ("..." if len(shown) > 40 else ""))
    if text == json.dumps(json.loads(path.read_text()), indent=4):
        return None  # the value drawn was the one already there
    path.write_bytes(text.encode("utf-8", "surrogateescape"))
    if "pipe" in text:
        for folder in ("Code", "Fonts", "Textures"):
            fifo = t.project / folder / "pipe"
            if (t.project / folder).is_dir() and not os.path.lexists(fifo):
                os.mkfifo(fifo)
    return "%s (%s): %s" % (rel, kind_of(rel), what)


def mutate_mesh(t):
    """Hostile geometry of a level shape: a big zoned mesh, indices out of range, node cycles."""
    rel, path = t.pick_file("level")
    if rel is None:
        return None
    try:
        level = json.loads(path.read_text())
        shapes = level["shapes"]
    except (ValueError, KeyError, TypeError):
        return None
    how = t.rng.choice(("big zone", "index past the end", "index count", "parent cycle", "bone past the end"))

    def animation_data(s):
        data = s.get("gltfAnimationData") if isinstance(s, dict) else None
        return data if isinstance(data, dict) else {}

    if how == "parent cycle":
        eligible = [i for i, s in enumerate(shapes) if animation_data(s).get("nodes")]
    elif how == "bone past the end":
        eligible = [i for i, s in enumerate(shapes) if animation_data(s).get("bones")]
    else:
        eligible = [i for i, s in enumerate(shapes) if isinstance(s, dict) and s.get("vert") and s.get("indices")]
    if not eligible:
        return None
    index = t.pick(eligible)
    shape = shapes[index]
    if how == "big zone":
        n = t.rng.choice((120, 300, 450))  # (n+1)^2 vertices: 15k, 90k, 200k
        verts, uvs, indices, zone = [], [], [], []
        for y in range(n + 1):
            for x in range(n + 1):
                verts.append([x / n - 0.5, y / n - 0.5, 0.0, 1.0])
                uvs.append([x / n, y / n])
        for y in range(n):
            for x in range(n):
                a = y * (n + 1) + x
                for i in (a, a + n + 1, a + n + 2, a, a + n + 2, a + 1):
                    indices.append(i)
                    zone.append(verts[i][:3])
        shape.update(vert=verts, UV=uvs, VColors=[[1.0, 1.0, 1.0]] * len(verts), indices=indices,
                     MatZones={"0": zone} if isinstance(shape.get("MatZones"), dict) else [{"0": zone}])
        what = "one material zone over %d vertices" % len(verts)
    elif how == "index past the end":
        shape["indices"][t.rng.randrange(len(shape["indices"]))] = t.rng.choice(
            (len(shape["vert"]), len(shape["vert"]) + 1000, 4294967295))
        what = "an index past the last vertex"
    elif how == "index count":
        shape["indices"] = shape["indices"][:-t.rng.choice((1, 2))]
        what = "an index count that is no multiple of three"
    elif how == "parent cycle":
        nodes = animation_data(shape)["nodes"]
        if len(nodes) == 1:
            nodes[0]["parentIndex"] = 0
            nodes[0]["children"] = [0]
        else:
            nodes[0]["parentIndex"], nodes[1]["parentIndex"] = 1, 0
            nodes[0]["children"], nodes[1]["children"] = [1], [0]
        what = "nodes that are their own ancestors"
    else:
        bone = animation_data(shape)["bones"][0]
        bone["nodeIndex"] = t.rng.choice((1000, -5, 2147483647))
        if isinstance(bone.get("weights"), list) and bone["weights"]:
            weight = bone["weights"][0]
            if isinstance(weight, dict):
                weight["vertexIndex"] = 4294967295
            elif isinstance(weight, list):
                weight[0] = 4294967295
        what = "a bone whose node and vertex lie past the end"
    path.write_text(json.dumps(level, indent=4))
    return "%s (mesh): shape %d: %s" % (rel, index, what)


# ----------------------------------------------------------------------------------------------
# Style sheets and documents

def mutate_style(t):
    rel, path = t.pick_file("style sheet")
    if rel is None:
        return None
    text = path.read_text(errors="replace")
    name = path.name
    how = t.rng.choice(("self import", "mutual import", "import chain", "import special", "long selector",
                        "many rules", "deep blocks", "huge values", "unterminated", "import quoted self"))
    if how == "self import":
        path.write_text("@import url(%s);\n%s" % (name, text))
        return "%s (style sheet) imports itself" % rel
    if how == "import quoted self":
        path.write_text('@import "%s";\n%s' % (name, text))
        return "%s (style sheet) imports itself by a quoted name" % rel
    if how == "mutual import":
        other = path.with_name("other.rcss")
        other.write_text("@import url(%s);\nbody { color: #fff; }\n" % name)
        path.write_text("@import url(other.rcss);\n" + text)
        return "%s (style sheet) and %s import each other" % (rel, other.name)
    if how == "import chain":
        n = t.rng.choice((50, 2000))
        for i in range(n):
            path.with_name("chain%d.rcss" % i).write_text("@import url(chain%d.rcss);\n" % (i + 1) if i + 1 < n else "")
        path.write_text("@import url(chain0.rcss);\n" + text)
        return "%s (style sheet) starts a chain of %d imports" % (rel, n)
    if how == "import special":
        target = t.rng.choice(("/dev/zero", "/dev/urandom", "/proc/self/mem", "/", ".", "pipe.rcss", "folder.rcss"))
        if target == "pipe.rcss":
            os.mkfifo(path.with_name(target))
        elif target == "folder.rcss":
            path.with_name(target).mkdir()
        path.write_text("@import url(%s);\n%s" % (target, text))
        return "%s (style sheet) imports %s" % (rel, target)
    if how == "long selector":
        parts = t.rng.choice((2000, 20000))
        path.write_text(text + "\n" + " ".join(["div"] * parts) + " { color: red; }\n")
        return "%s (style sheet): a selector of %d parts" % (rel, parts)
    if how == "many rules":
        n = t.rng.choice((10000, 100000))
        path.write_text(text + "".join(".c%d { width: %dpx; }\n" % (i, i) for i in range(n)))
        return "%s (style sheet): %d rules" % (rel, n)
    if how == "deep blocks":
        n = t.rng.choice((1000, 100000))
        path.write_text(text + "body " + "{ a " * n + "}" * n + "\n")
        return "%s (style sheet): blocks %d deep" % (rel, n)
    if how == "huge values":
        value = t.rng.choice(("1e30px", "2147483647px", "-2147483648px", "99999999999999999999%", "NaNpx",
                              "calc(1e308px * 1e308)"))
        prop = t.rng.choice(("width", "height", "font-size", "padding", "margin-left", "border-width", "line-height"))
        path.write_text(text + "\nbody, div, span, img { %s: %s; }\n" % (prop, value))
        return "%s (style sheet): %s %s on every element" % (rel, prop, value)
    path.write_text(text + "\n/* " + "x" * t.rng.choice((10, 100000)) + '\n#a { content: "')
    return "%s (style sheet) ends inside a comment" % rel


def mutate_document(t):
    rel, path = t.pick_file("document")
    if rel is None:
        return None
    text = path.read_text(errors="replace")
    how = t.rng.choice(("deep", "many", "huge text", "image", "link", "broken", "huge attribute"))

    def insert(extra):
        path.write_text(text.replace("</body>", extra + "</body>", 1) if "</body>" in text else text + extra)

    if how == "deep":
        n = t.rng.choice((500, 5000, 50000))
        insert("<div>" * n + "deep" + "</div>" * n)
        return "%s (document): elements nested %d deep" % (rel, n)
    if how == "many":
        n = t.rng.choice((10000, 200000))
        insert("".join("<span>%d</span>" % i for i in range(n)))
        return "%s (document): %d elements" % (rel, n)
    if how == "huge text":
        n = t.rng.choice((1 << 20, 16 << 20))
        insert("<p>" + "word " * (n // 5) + "</p>")
        return "%s (document): %d MB of text" % (rel, n >> 20)
    if how == "image":
        target = t.rng.choice(("/dev/zero", "/proc/self/mem", "/", "../Code", "pipe.png", "../Textures/check.hdr",
                               "../Textures/check.dds", "../Fonts/Game.ttf", "../Code/Lobby.so", "x" * 5000))
        if target == "pipe.png":
            os.mkfifo(path.with_name(target))
        insert('<img src="%s"/>' % target)
        return "%s (document): an image from %s" % (rel, target[:40])
    if how == "link":
        target = t.rng.choice(("/dev/zero", "/proc/self/mem", "/", ".", "pipe.rcss", "hud.rml", "../Fonts/Game.ttf"))
        if target == "pipe.rcss":
            os.mkfifo(path.with_name(target))
        path.write_text(text.replace("<head>", '<head>\n<link type="text/rcss" href="%s"/>' % target, 1))
        return "%s (document): a style sheet link to %s" % (rel, target)
    if how == "huge attribute":
        n = t.rng.choice((1 << 16, 1 << 24))
        insert('<div id="%s" class="%s">a</div>' % ("i" * n, "c " * (n // 2)))
        return "%s (document): attributes of %d bytes" % (rel, n)
    cut = t.rng.randrange(1, max(2, len(text)))
    path.write_text(text[:cut] + t.rng.choice(("<", "<div", "<!--", "&#99999999;", "<![CDATA[", "\0")))
    return "%s (document): cut at %d and left in a tag" % (rel, cut)


# ----------------------------------------------------------------------------------------------
# Fonts (TrueType table directory)

def mutate_font(t):
    rel, path = t.pick_file("font")
    if rel is None:
        return None
    data = bytearray(path.read_bytes())
    if len(data) < 12:
        return None
    count = struct.unpack_from(">H", data, 4)[0]
    records = [(12 + 16 * i, bytes(data[12 + 16 * i:16 + 16 * i])) for i in range(count) if 28 + 16 * i <= len(data)]
    how = t.rng.choice(("table count", "table offset", "table length", "table bytes", "cut after directory"))
    if how == "table count":
        struct.pack_into(">H", data, 4, t.rng.choice((0, 0xFFFF, count + 50)))
        what = "table count %d" % struct.unpack_from(">H", data, 4)[0]
    elif how == "cut after directory":
        del data[12 + 16 * count + t.rng.choice((0, 100)):]
        what = "cut after its table directory"
    else:
        if not records:
            return None
        at, tag = t.pick(records)
        name = tag.decode("latin-1")
        if how == "table offset":
            struct.pack_into(">I", data, at + 8, t.rng.choice((len(data), 0xFFFFFFF0, len(data) - 2)))
            what = "table %r offset past the end" % name
        elif how == "table length":
            struct.pack_into(">I", data, at + 12, t.rng.choice((0, 0xFFFFFFFF, 0x7FFFFFFF)))
            what = "table %r length %d" % (name, struct.unpack_from(">I", data, at + 12)[0])
        else:
            offset, length = struct.unpack_from(">II", data, at + 8)
            if offset >= len(data) or length == 0:
                return None
            for _ in range(16):
                data[offset + t.rng.randrange(min(length, len(data) - offset))] = t.rng.choice((0, 0xFF, 0x7F, 0x80))
            what = "16 bytes of table %r set" % name
    if not rewrite(path, data):
        return None
    return "%s (font): %s" % (rel, what)


# ----------------------------------------------------------------------------------------------
# Images: header fields that lie, cuts at the decoders' boundaries

def png_chunks(data):
    pos, chunks = 8, []
    while pos + 8 <= len(data):
        length = struct.unpack_from(">I", data, pos)[0]
        chunks.append((pos, length, data[pos + 4:pos + 8]))
        pos += 12 + length
    return chunks


def fix_png_crc(data, pos):
    length = struct.unpack_from(">I", data, pos)[0]
    end = pos + 8 + length
    if end + 4 <= len(data):
        struct.pack_into(">I", data, end, zlib.crc32(bytes(data[pos + 4:end])) & 0xFFFFFFFF)


def lie_png(t, data):
    chunks = png_chunks(data)
    if not chunks or chunks[0][2] != b"IHDR":
        return None
    how = t.rng.choice(("size", "depth", "cut after IHDR", "IDAT length"))
    if how == "size":
        w, h = t.rng.choice(((0x7FFFFFFF, 1), (65535, 65535), (0, 16), (1, 0x7FFFFFFF), (100000, 100000)))
        struct.pack_into(">II", data, 16, w, h)
        fix_png_crc(data, 8)
        return data, "IHDR size %d x %d" % (w, h)
    if how == "depth":
        data[24], data[25] = t.rng.choice(((16, 6), (1, 3), (7, 2), (8, 9)))
        fix_png_crc(data, 8)
        return data, "IHDR depth %d colour type %d" % (data[24], data[25])
    if how == "cut after IHDR":
        return data[:33 + t.rng.choice((0, 8, 12))], "cut after IHDR"
    idat = [c for c in chunks if c[2] == b"IDAT"]
    if not idat:
        return None
    struct.pack_into(">I", data, idat[0][0], 0x7FFFFFFF)
    return data, "IDAT length 0x7fffffff"


def lie_jpeg(t, data):
    sof = data.find(b"\xff\xc0")
    sos = data.find(b"\xff\xda")
    how = t.rng.choice(("size", "cut after SOS", "no EOI", "components"))
    if how == "size" and sof > 0:
        w, h = t.rng.choice(((65500, 65500), (0, 16), (16, 0), (65535, 1)))
        struct.pack_into(">HH", data, sof + 5, h, w)
        return data, "frame size %d x %d" % (w, h)
    if how == "components" and sof > 0:
        data[sof + 9] = t.rng.choice((0, 4, 255))
        return data, "frame with %d components" % data[sof + 9]
    if how == "cut after SOS" and sos > 0:
        return data[:sos + t.rng.choice((2, 14, 40))], "cut after the scan header"
    if data.endswith(b"\xff\xd9"):
        return data[:-2], "without its end marker"
    return None


def lie_tiff(t, data):
    if data[:4] != b"II*\0":
        return None
    ifd = struct.unpack_from("<I", data, 4)[0]
    count = struct.unpack_from("<H", data, ifd)[0]
    entries = {struct.unpack_from("<H", data, ifd + 2 + 12 * i)[0]: ifd + 2 + 12 * i for i in range(count)}
    tag, value = t.rng.choice(((256, 0x7FFFFFFF), (257, 0x7FFFFFFF), (256, 0), (273, 0xFFFFFF00), (279, 0xFFFFFFFF),
                               (278, 0), (277, 0), (277, 65535), (258, 0xFFFFFF00)))
    if tag not in entries:
        return None
    at = entries[tag]
    kind = struct.unpack_from("<H", data, at + 2)[0]
    struct.pack_into("<HI", data, at + 2, 4, struct.unpack_from("<I", data, at + 4)[0])
    struct.pack_into("<I", data, at + 8, value)
    return data, "tag %d (was type %d) = %d" % (tag, kind, value)


def lie_dds(t, data):
    if data[:4] != b"DDS ":
        return None
    field, value = t.rng.choice(((12, 0x7FFFFFFF), (16, 0x7FFFFFFF), (12, 0), (28, 255), (28, 0), (20, 1),
                                 (88, 0), (88, 0xFFFFFFFF)))
    names = {12: "height", 16: "width", 28: "mip count", 20: "pitch", 88: "bit count"}
    struct.pack_into("<I", data, field, value)
    return data, "%s %d" % (names[field], value)


def lie_ktx(t, data):
    if not data.startswith(b"\xabKTX"):
        return None
    field, value = t.rng.choice(((36, 0x7FFFFFFF), (40, 0x7FFFFFFF), (56, 255), (60, 0x7FFFFFFF), (64, 0xFFFFFFFF),
                                 (48, 1000), (52, 6)))
    names = {36: "width", 40: "height", 56: "levels", 60: "key-value bytes", 64: "image size", 48: "array size",
             52: "faces"}
    struct.pack_into("<I", data, field, value)
    return data, "%s %d" % (names[field], value)


def lie_sgi(t, data):
    if struct.unpack_from(">H", data, 0)[0] != 474:
        return None
    how = t.rng.choice(("size", "channels", "table offset", "table length", "bpc"))
    if how == "size":
        struct.pack_into(">HH", data, 6, 65535, 65535)
        return data, "size 65535 x 65535"
    if how == "channels":
        struct.pack_into(">H", data, 10, t.rng.choice((0, 65535, 5)))
        return data, "%d channels" % struct.unpack_from(">H", data, 10)[0]
    if how == "bpc":
        data[3] = t.rng.choice((0, 2, 255))
        return data, "%d bytes per channel" % data[3]
    if len(data) < 520:
        return None
    rows = struct.unpack_from(">H", data, 6 + 2)[0] * struct.unpack_from(">H", data, 10)[0]
    at = 512 + (4 * rows if how == "table length" else 0) + 4 * t.rng.randrange(max(1, rows))
    if at + 4 > len(data):
        return None
    struct.pack_into(">I", data, at, t.rng.choice((len(data) + 10, 0xFFFFFFF0, 0)))
    return data, "scan-line %s lies" % ("length" if how == "table length" else "offset")


def lie_hdr(t, data):
    end = data.find(b"\n-Y ")
    if end < 0:
        return None
    line_end = data.find(b"\n", end + 1)
    how = t.rng.choice(("cut after scan-line header", "size", "run past the width", "old run-length"))
    if how == "cut after scan-line header":
        return data[:line_end + 1 + 4], "cut after its first scan-line header"
    if how == "size":
        size = t.rng.choice((b"-Y 100000 +X 100000", b"-Y 0 +X 16", b"-Y 16 +X 2147483647", b"-Y -5 +X 16"))
        return data[:end + 1] + size + data[line_end:], "size line %s" % size.decode()
    if how == "run past the width":
        at = line_end + 1 + 4
        if at < len(data):
            data[at] = 128 + 127
            return data, "a run of 127 at the start of a 16-pixel line"
        return None
    # A scan-line header that switches to the old run-length form with a huge repeat.
    return data[:line_end + 1] + b"\x01\x01\x01\xff" * 64 + data[line_end + 1:], "old-style repeats of 255"


def lie_tga(t, data):
    if len(data) < 18:
        return None
    how = t.rng.choice(("size", "run past the end", "id length", "colour map", "bits"))
    if how == "size":
        struct.pack_into("<HH", data, 12, 65535, 65535)
        return data, "size 65535 x 65535"
    if how == "id length":
        data[0] = 255
        return data, "id length 255"
    if how == "colour map":
        data[1] = 1
        struct.pack_into("<HHB", data, 3, 0, 65535, 32)
        return data, "a colour map of 65535 entries"
    if how == "bits":
        data[16] = t.rng.choice((0, 1, 64, 255))
        return data, "%d bits per pixel" % data[16]
    if data[2] != 10 or len(data) < 19:
        return None
    return data[:18] + b"\xff" + data[19:22], "a run that goes past the end"


def lie_bmp(t, data):
    if data[:2] != b"BM":
        return None
    field, fmt, value = t.rng.choice(((18, "<i", 0x7FFFFFFF), (22, "<i", -0x7FFFFFFF), (22, "<i", 0), (28, "<H", 0),
                                      (28, "<H", 64), (10, "<I", 0xFFFFFFF0), (30, "<I", 3), (46, "<I", 0xFFFFFFFF)))
    names = {18: "width", 22: "height", 28: "bits", 10: "pixel offset", 30: "compression", 46: "palette size"}
    struct.pack_into(fmt, data, field, value)
    return data, "%s %d" % (names[field], value)


IMAGE_LIARS = {".png": lie_png, ".jpg": lie_jpeg, ".jpeg": lie_jpeg, ".tif": lie_tiff, ".tiff": lie_tiff,
               ".dds": lie_dds, ".ktx": lie_ktx, ".sgi": lie_sgi, ".rgb": lie_sgi, ".hdr": lie_hdr, ".tga": lie_tga,
               ".bmp": lie_bmp}


def mutate_image(t):
    rel, path = t.pick_file("texture")
    if rel is None:
        return None
    liar = IMAGE_LIARS.get(path.suffix.lower())
    if liar is None:
        return None
    result = liar(t, bytearray(path.read_bytes()))
    if result is None:
        return None
    data, what = result
    if not rewrite(path, data):
        return None
    return "%s (texture): %s" % (rel, what)


# ----------------------------------------------------------------------------------------------
# Modules (ELF)

def mutate_module(t):
    rel, path = t.pick_file("module")
    if rel is None:
        return None
    data = bytearray(path.read_bytes())
    if data[:4] != b"\x7fELF" or len(data) < 64:
        return None
    phoff, = struct.unpack_from("<Q", data, 32)
    phnum, = struct.unpack_from("<H", data, 56)
    how = t.rng.choice(("half", "header only", "phoff", "phnum", "segment offset", "segment size", "not elf",
                        "other library"))
    if how == "half":
        del data[len(data) // 2:]
        what = "cut to half its size"
    elif how == "header only":
        del data[t.rng.choice((64, 64 + 56 * phnum, 4096)):]
        what = "cut to %d bytes" % len(data)
    elif how == "phoff":
        struct.pack_into("<Q", data, 32, t.rng.choice((len(data), 0xFFFFFFFFFFFF0000, len(data) - 8)))
        what = "program headers past the end"
    elif how == "phnum":
        struct.pack_into("<H", data, 56, t.rng.choice((0, 0xFFFF, 1000)))
        what = "%d program headers" % struct.unpack_from("<H", data, 56)[0]
    elif how in ("segment offset", "segment size"):
        if phnum == 0 or phoff + 56 * phnum > len(data):
            return None
        at = phoff + 56 * t.rng.randrange(phnum)
        if how == "segment offset":
            struct.pack_into("<Q", data, at + 8, len(data) + 0x100000)
            what = "a segment that starts past the end"
        else:
            struct.pack_into("<Q", data, at + 32, 0x7FFFFFFFFFFF)
            what = "a segment of 128 TB"
    elif how == "not elf":
        data = bytearray(b"#!/bin/sh\necho not a module\n")
        what = "a shell script"
    else:
        data = bytearray(Path("/usr/lib/x86_64-linux-gnu/libz.so.1").read_bytes())
        what = "a library that is no module"
    if not rewrite(path, data):
        return None
    return "%s (module): %s" % (rel, what)


# ----------------------------------------------------------------------------------------------
# Sounds

def riff_chunks(data):
    pos, chunks = 12, []
    while pos + 8 <= len(data):
        kind, size = bytes(data[pos:pos + 4]), struct.unpack_from("<I", data, pos + 4)[0]
        chunks.append((pos, kind, size))
        pos += 8 + size + (size & 1)
    return chunks


def mutate_sound(t):
    rel, path = t.pick_file("sound")
    if rel is None:
        return None
    data = bytearray(path.read_bytes())
    if path.suffix.lower() == ".wav" and data[:4] == b"RIFF":
        chunks = {kind: (pos, size) for pos, kind, size in riff_chunks(data)}
        field = t.rng.choice(("riff size", "data size", "channels", "rate", "bits", "block align", "fmt size",
                              "format"))
        fmt = chunks.get(b"fmt ", (None,))[0]
        if field == "riff size":
            struct.pack_into("<I", data, 4, 0xFFFFFFFF)
        elif field == "data size" and b"data" in chunks:
            struct.pack_into("<I", data, chunks[b"data"][0] + 4, t.rng.choice((0xFFFFFFFF, 0x7FFFFFFF, 1)))
        elif fmt is None:
            return None
        elif field == "channels":
            struct.pack_into("<H", data, fmt + 10, t.rng.choice((0, 65535, 1000)))
        elif field == "rate":
            struct.pack_into("<I", data, fmt + 12, t.rng.choice((0, 0xFFFFFFFF, 1)))
        elif field == "bits":
            struct.pack_into("<H", data, fmt + 22, t.rng.choice((0, 1, 64, 65535)))
        elif field == "block align":
            struct.pack_into("<H", data, fmt + 20, t.rng.choice((0, 65535)))
        elif field == "fmt size":
            struct.pack_into("<I", data, fmt + 4, t.rng.choice((0, 0xFFFFFFFF, 2)))
        else:
            struct.pack_into("<H", data, fmt + 8, t.rng.choice((0, 2, 3, 0xFFFE, 0x55)))
        if not rewrite(path, data):
            return None
        return "%s (sound): %s lies" % (rel, field)
    if path.suffix.lower() == ".flac" and data[:4] == b"fLaC" and len(data) > 42:
        field = t.rng.choice(("block size", "rate", "channels", "total samples", "metadata length"))
        if field == "block size":
            struct.pack_into(">HH", data, 8, 0, 0xFFFF)
        elif field == "rate":
            data[18:21] = b"\0\0\0"
        elif field == "channels":
            data[20] = (data[20] & 0xF1) | 0x0E
        elif field == "total samples":
            data[21:26] = b"\x0f\xff\xff\xff\xff"
        else:
            data[5:8] = b"\xff\xff\xff"
        if not rewrite(path, data):
            return None
        return "%s (sound): STREAMINFO %s lies" % (rel, field)
    # MP3: an ID3 tag that claims more than the file holds, or frame headers set at random.
    if t.rng.random() < 0.5:
        path.write_bytes(b"ID3\x04\x00\x00\x7f\x7f\x7f\x7f" + bytes(data))
        return "%s (sound): an ID3 tag of 256 MB in front" % rel
    for _ in range(8):
        at = data.find(b"\xff", t.rng.randrange(max(1, len(data))))
        if at >= 0 and at + 4 <= len(data):
            data[at + 1:at + 4] = bytes(t.rng.randrange(256) for _ in range(3))
    if not rewrite(path, data):
        return None
    return "%s (sound): frame headers set at random" % rel


# ----------------------------------------------------------------------------------------------

# (weight, mutation) pairs: half the draws go to the content mutations of one kind.
MUTATIONS = (
    (6, replace_entry),
    (1, crowd_folder),
    (5, damage_file),
    (6, mutate_json),
    (2, mutate_mesh),
    (3, mutate_style),
    (3, mutate_document),
    (2, mutate_font),
    (4, mutate_image),
    (2, mutate_module),
    (2, mutate_sound),
)


def family(mutation):
    """The short name of a mutation: replace, crowd, damage, json, mesh, style, document, font, image, module, sound."""
    return mutation.__name__.split("_")[0 if mutation.__name__.startswith(("replace", "crowd", "damage")) else 1]


FAMILIES = tuple(family(m) for _, m in MUTATIONS)


def mutate(t, count, families=FAMILIES):
    """Applies count mutations drawn from the table (those of the named families); returns their descriptions."""
    table = [(w, m) for w, m in MUTATIONS if family(m) in families]
    total = sum(w for w, _ in table)
    done = []
    attempts = 0
    while len(done) < count and attempts < 50:
        attempts += 1
        r = t.rng.randrange(total)
        for weight, mutation in table:
            if r < weight:
                break
            r -= weight
        try:
            description = mutation(t)
        except (FileNotFoundError, NotADirectoryError, IsADirectoryError, UnicodeDecodeError):
            # An earlier mutation of this run took the file away.
            description = None
        if description:
            done.append(description)
    return done
