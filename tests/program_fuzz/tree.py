"""Copies and fingerprints of project folders that hold FIFOs, links and devices.

Nothing here opens anything but regular files and folders, and no link is followed: a FIFO
or a link to /dev/zero is recorded by what it is, never read.
"""
import hashlib
import os
import stat
from pathlib import Path


def copy_tree(source, target):
    """Copies a folder as it is: files, folders, links (as links) and FIFOs (as new FIFOs)."""
    source, target = Path(source), Path(target)
    target.mkdir(parents=True)
    for entry in os.scandir(source):
        src, dst = Path(entry.path), target / entry.name
        mode = entry.stat(follow_symlinks=False).st_mode
        if stat.S_ISLNK(mode):
            os.symlink(os.readlink(src), dst)
        elif stat.S_ISDIR(mode):
            copy_tree(src, dst)
        elif stat.S_ISFIFO(mode):
            os.mkfifo(dst)
        elif stat.S_ISREG(mode):
            copy_file(src, dst)
        # Sockets and device nodes are not copied: the mutations make links to devices instead.


def copy_file(src, dst):
    with open(src, "rb") as i, open(dst, "wb") as o:
        while True:
            chunk = i.read(1 << 20)
            if not chunk:
                break
            o.write(chunk)
        size = os.fstat(i.fileno()).st_size
        # A sparse tail (a file grown with truncate) stays sparse.
        if o.tell() != size:
            o.truncate(size)
    os.chmod(dst, stat.S_IMODE(os.stat(src).st_mode))


def file_digest(path):
    """Hash of a regular file's data extents with their offsets: a sparse file's holes are not read."""
    h = hashlib.blake2b(digest_size=16)
    # O_NONBLOCK: a regular file that became a FIFO since lstat must not block the fuzzer.
    fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_NOFOLLOW)
    try:
        if not stat.S_ISREG(os.fstat(fd).st_mode):
            return "not a regular file"
        size = os.fstat(fd).st_size
        offset = 0
        while offset < size:
            try:
                start = os.lseek(fd, offset, os.SEEK_DATA)
            except OSError:
                break  # only a hole is left
            end = os.lseek(fd, start, os.SEEK_HOLE)
            h.update(b"@%d:" % start)
            os.lseek(fd, start, os.SEEK_SET)
            left = end - start
            while left > 0:
                chunk = os.read(fd, min(left, 1 << 20))
                if not chunk:
                    break
                h.update(chunk)
                left -= len(chunk)
            offset = end
    finally:
        os.close(fd)
    return h.hexdigest()


def fingerprint(root):
    """{relative path: description} of every entry below root: type, mode and content hash or link target."""
    root = Path(root)
    result = {}

    def walk(folder, prefix):
        try:
            entries = sorted(os.scandir(folder), key=lambda e: e.name)
        except OSError as error:
            result[prefix or "."] = "unreadable folder: %s" % error.strerror
            return
        for entry in entries:
            rel = prefix + entry.name
            st = entry.stat(follow_symlinks=False)
            kind = stat.S_IFMT(st.st_mode)
            mode = "%o" % stat.S_IMODE(st.st_mode)
            if kind == stat.S_IFLNK:
                result[rel] = "link -> " + os.readlink(entry.path)
            elif kind == stat.S_IFDIR:
                result[rel] = "folder " + mode
                walk(entry.path, rel + "/")
            elif kind == stat.S_IFREG:
                try:
                    result[rel] = "file %s %d %s" % (mode, st.st_size, file_digest(entry.path))
                except OSError as error:
                    result[rel] = "unreadable file: %s" % error.strerror
            elif kind == stat.S_IFIFO:
                result[rel] = "fifo " + mode
            else:
                result[rel] = "special %o %x" % (kind, st.st_rdev)

    walk(root, "")
    return result


def differences(before, after):
    """Entries added, removed or changed between two fingerprints, as short texts."""
    changes = []
    for rel in sorted(set(before) | set(after)):
        if rel not in after:
            changes.append("removed " + rel)
        elif rel not in before:
            changes.append("added " + rel)
        elif before[rel] != after[rel]:
            changes.append("changed " + rel)
    return changes
