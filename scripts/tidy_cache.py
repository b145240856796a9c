#!/usr/bin/env python3
"""clang-tidy's result cache (scripts/lint.sh tidy).

A translation unit that clang-tidy passed once is not checked again while nothing it is made of
has changed. Its key is a SHA-256 over clang-tidy's version, every .clang-tidy file, the
header filter and the compile command (with the source folder's path taken out, so that
another clone of the same sources shares the key), and the contents of the source file and of
every header the build's last compile of it read (ninja's dependency log). A unit whose object
the build has not compiled yet has no known headers and is always checked.

  tidy_cache.py select <pattern> <cache> <tidy-program>
      reads build/compile_commands.json; writes build/tidy/compile_commands.json with each file
      of src/ once whose key is not in <cache>, and build/tidy/keys.json with their keys; prints
      how many were kept and how many the cache passed
  tidy_cache.py record <cache>
      after a clean clang-tidy run: stores the keys of build/tidy/keys.json in <cache>
"""

import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

BUILD = "build"
TIDY = os.path.join(BUILD, "tidy")


def object_of(entry):
    """The object file a compile command writes, relative to the build folder."""
    words = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
    for i, word in enumerate(words[:-1]):
        if word == "-o":
            return os.path.relpath(os.path.join(entry["directory"], words[i + 1]), BUILD)
    return None


def ninja_deps():
    """Each object's headers as ninja recorded them at its last compile."""
    out = subprocess.run(["ninja", "-C", BUILD, "-t", "deps"], check=True, capture_output=True,
                         text=True).stdout
    deps, current = {}, None
    for line in out.splitlines():
        if not line.strip():
            current = None
        elif not line.startswith(" "):
            target, _, state = line.partition(":")
            current = None if "STALE" in state else deps.setdefault(target, [])
        elif current is not None:
            current.append(line.strip())
    return deps


_sums = {}


def content_sum(path):
    if path not in _sums:
        digest = hashlib.sha256()
        try:
            with open(path, "rb") as f:
                for block in iter(lambda: f.read(1 << 16), b""):
                    digest.update(block)
        except OSError:
            digest.update(b"missing")
        _sums[path] = digest.hexdigest()
    return _sums[path]


def common_part(pattern, tidy_program):
    source = os.getcwd()
    digest = hashlib.sha256()
    version = subprocess.run([tidy_program, "--version"], check=True, capture_output=True,
                             text=True).stdout
    digest.update(version.encode())
    for folder, dirs, files in os.walk(source):
        dirs[:] = sorted(d for d in dirs if d not in ("build", "node_modules", ".git")
                         and not d.startswith("build-"))
        if ".clang-tidy" in files:
            path = os.path.join(folder, ".clang-tidy")
            digest.update(os.path.relpath(path, source).encode() + b"\0")
            digest.update(content_sum(path).encode())
    digest.update(pattern.replace(source, "@SRC@").encode())
    return digest.hexdigest()


def unit_key(common, entry, headers):
    source = os.getcwd()
    digest = hashlib.sha256(common.encode())
    command = entry.get("command") or shlex.join(entry["arguments"])
    digest.update(command.replace(source, "@SRC@").encode() + b"\0")
    digest.update(os.path.relpath(entry["file"], source).encode() + b"\0")
    digest.update(content_sum(entry["file"]).encode())
    for header in sorted(set(headers)):
        path = os.path.normpath(os.path.join(BUILD, header))
        shown = os.path.relpath(path, source) if path.startswith(source + os.sep) or \
            not os.path.isabs(path) else path
        digest.update(shown.encode() + b"\0" + content_sum(path).encode())
    return digest.hexdigest()


def select(pattern, cache, tidy_program):
    os.makedirs(TIDY, exist_ok=True)
    with open(os.path.join(BUILD, "compile_commands.json")) as f:
        entries = json.load(f)
    deps = ninja_deps()
    common = common_part(pattern, tidy_program)
    seen, kept, keys, passed = set(), [], {}, 0
    for entry in entries:
        if not re.match(pattern, entry["file"]) or entry["file"] in seen:
            continue
        seen.add(entry["file"])
        headers = deps.get(object_of(entry) or "")
        key = unit_key(common, entry, headers) if headers else None
        if key and os.path.exists(os.path.join(cache, key)):
            passed += 1
            continue
        kept.append(entry)
        if key:
            keys[entry["file"]] = key
    with open(os.path.join(TIDY, "compile_commands.json"), "w") as f:
        json.dump(kept, f, indent=1)
    with open(os.path.join(TIDY, "keys.json"), "w") as f:
        json.dump(keys, f, indent=1)
    print(f"{len(kept)} {passed}")


def record(cache):
    os.makedirs(cache, exist_ok=True)
    with open(os.path.join(TIDY, "keys.json")) as f:
        keys = json.load(f)
    for key in keys.values():
        # An empty file per passed unit, written whole or not at all.
        fd, scratch = tempfile.mkstemp(dir=cache, prefix=".new-")
        os.close(fd)
        os.replace(scratch, os.path.join(cache, key))


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "select":
        select(sys.argv[2], sys.argv[3], sys.argv[4])
    elif len(sys.argv) == 3 and sys.argv[1] == "record":
        record(sys.argv[2])
    else:
        sys.exit(__doc__)
