#!/usr/bin/env python3
"""Holds the native modules to their floors.

Each folder of src/ is a module (src/shell/core, src/shell/gtk and src/shell/headless are three;
the headers directly in src/shell/ belong to the core). The floors below list them from the bottom
up. The build's links (layers.json, written by CMake) and every quoted include of the modules' own
code must follow them:

- a module's library links only modules on lower floors;
- an include of another module's header runs down the floors, to a module that the including
  module links, directly or through the public links of those it links;
- the shell's surface (the headers directly in src/shell/) includes nothing from shell/core/.

Tests (`*_test.cpp`, `test_*` files and `testing/` folders) and the program's entry point are
left out: they are executables, which may link any module, and the linker holds them to it. The
probes the tests run (`*_probe.cpp`, small programs over a backend) are test code too, and live in
their module's `testing/` folder: one anywhere else is an error.

Each build (Linux, and the Windows cross build) writes its own layers.json and runs the check over
it: a source file that the build does not compile is the other build's, whose links speak for it.
"""

from __future__ import annotations

import argparse
import json
import re
import sys
from pathlib import Path

# Bottom floor first. A module may use only the modules of lower floors.
FLOORS: list[tuple[str, ...]] = [
    ("base", "text"),
    ("log", "panel_pos"),
    ("json",),
    ("net",),
    ("shell/core",),
    ("updater",),
    ("shell/headless", "shell/gtk", "shell/win32", "config"),
    ("lcu", "static_data"),
    ("live",),
    ("overlay",),
    ("app",),
]

# Modules that only the other build compiles, by the build whose links are read: their includes are
# held to the floors, but this build's links cannot speak for them.
OTHER_BUILD: dict[str, set[str]] = {"linux": {"shell/win32"}, "windows": {"shell/gtk"}}

# Includes that may run against the floors for now, each with the reason; one that is no longer
# needed is an error, so the list only shrinks.
ALLOWED: dict[tuple[str, str], str] = {}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}


def module_of(relative: Path) -> str | None:
    """The module of a path relative to src/, or None for the program's entry point."""
    parts = relative.parts
    if len(parts) < 2:
        return None
    if parts[0] == "shell":
        return "shell/" + parts[1] if len(parts) > 2 else "shell/core"
    return parts[0]


def in_testing_folder(relative: Path) -> bool:
    return "testing" in relative.parts[:-1]


def is_probe(relative: Path) -> bool:
    return relative.name.endswith("_probe.cpp")


def is_test_side(relative: Path) -> bool:
    name = relative.name
    return (name.endswith("_test.cpp") or name.startswith("test_") or is_probe(relative) or
            in_testing_folder(relative))


def link_name(entry: str) -> tuple[str, bool]:
    """A link as written: its target and whether it is private ($<LINK_ONLY:...>)."""
    match = re.fullmatch(r"\$<LINK_ONLY:(.+)>", entry)
    return (match.group(1), True) if match else (entry, False)


class Layers:
    def __init__(self, src: Path, links: dict[str, dict],
                 floors: list[tuple[str, ...]] = FLOORS,
                 allowed: dict[tuple[str, str], str] = ALLOWED,
                 other_build: set[str] = OTHER_BUILD["linux"]):
        self.src = src.resolve()
        self.allowed = allowed
        self.other_build = other_build
        self.errors: list[str] = []
        # The files under src/ that this build compiles, into a library or an executable.
        self.compiled: set[Path] = {relative for info in links.values()
                                    for relative in self._sources_of(info)}
        self.floor = {module: i for i, floor in enumerate(floors) for module in floor}
        self.top = len(floors)
        self.target_module: dict[str, str] = {}
        self.links: dict[str, list[str]] = {}
        self.public: dict[str, list[str]] = {}
        for target, info in links.items():
            if info.get("TYPE") == "EXECUTABLE":
                continue  # the linker holds executables to their links
            module = self._module_of_target(info)
            if module is None:
                continue
            self.target_module[target] = module
            self.links[target] = list(info.get("LINK_LIBRARIES", []))
            self.public[target] = [name for name, private in
                                   map(link_name, info.get("INTERFACE_LINK_LIBRARIES", []))
                                   if not private]

    def _sources_of(self, info: dict) -> list[Path]:
        """A target's sources under src/, relative to it (generated ones are elsewhere)."""
        sources = []
        for source in info.get("SOURCES", []):
            path = Path(info["SOURCE_DIR"]) / source
            try:
                sources.append(path.resolve().relative_to(self.src))
            except ValueError:
                continue  # generated
        return sources

    def _module_of_target(self, info: dict) -> str | None:
        """The module whose files a library builds; None for test support and generated code."""
        modules = set()
        for relative in self._sources_of(info):
            if not is_test_side(relative):
                modules.add(module_of(relative))
        modules.discard(None)
        if len(modules) > 1:
            self.errors.append(f"one library builds files of several modules: {sorted(modules)}")
        return modules.pop() if len(modules) == 1 else None

    def modules(self) -> set[str]:
        return set(self.target_module.values())

    def visible(self, module: str) -> set[str]:
        """The modules whose headers `module` may include: those it links, and whatever they
        link publicly, on and on."""
        seen: set[str] = set()
        stack = [link for target, m in self.target_module.items() if m == module
                 for link in self.links[target]]
        while stack:
            target = stack.pop()
            if target in seen:
                continue
            seen.add(target)
            stack.extend(self.public.get(target, []))
        return {self.target_module[t] for t in seen if t in self.target_module}

    def check_floors_listed(self) -> None:
        for module in sorted(self.modules() - self.floor.keys()):
            self.errors.append(f"module {module} is on no floor: add it to FLOORS in {__file__}")
        for module in sorted(self.floor.keys() - self.modules() - self.other_build):
            self.errors.append(f"FLOORS names {module}, which no library builds")

    def check_links(self) -> None:
        for target, module in sorted(self.target_module.items()):
            for link in self.links[target]:
                other = self.target_module.get(link)
                if other is None or other == module or module not in self.floor:
                    continue
                if self.floor.get(other, self.top) >= self.floor[module]:
                    self.errors.append(f"{target} ({module}) links {link} ({other}), "
                                       "which is not below it")

    def resolve(self, including: Path, name: str) -> Path | None:
        for base in (including.parent, self.src):
            candidate = (base / name).resolve()
            if candidate.is_file():
                try:
                    return candidate.relative_to(self.src)
                except ValueError:
                    return None
        return Path(name) if module_of(Path(name)) in self.floor else None

    def check_includes(self) -> set[tuple[str, str]]:
        used: set[tuple[str, str]] = set()
        visible_cache: dict[str, set[str]] = {}
        unplaced: set[str] = set()
        for path in sorted(self.src.rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            relative = path.relative_to(self.src)
            module = module_of(relative)
            if is_probe(relative) and not in_testing_folder(relative):
                self.errors.append(f"src/{relative}: a probe is test code: move it into a "
                                   "testing/ folder of its module")
            if module is None or is_test_side(relative):
                continue
            if module not in self.floor:
                if module not in self.modules() and module not in unplaced:
                    unplaced.add(module)
                    self.errors.append(f"src/{relative}: module {module} is on no floor")
                continue
            for name in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
                target = self.resolve(path, name)
                if target is None:
                    continue
                other = module_of(target)
                if other is None or other == module:
                    continue
                key = (str(relative), name)
                if key in self.allowed:
                    used.add(key)
                    continue
                if self.floor.get(other, self.top) >= self.floor[module]:
                    self.errors.append(f"src/{relative} includes \"{name}\": {other} is not "
                                       f"below {module}")
                    continue
                if module in self.other_build or (path.suffix in (".cpp", ".cc") and
                                                  relative not in self.compiled):
                    continue  # compiled and linked by the other build only
                if module not in visible_cache:
                    visible_cache[module] = self.visible(module)
                if other not in visible_cache[module]:
                    self.errors.append(f"src/{relative} includes \"{name}\", but {module} does not "
                                       f"link {other}")
        return used

    def check_surface(self) -> None:
        """The shell's surface, the headers directly in src/shell/, is what the program codes
        against: it includes other surface headers and libraries, nothing of the core behind it."""
        for path in sorted((self.src / "shell").glob("*.h")):
            for name in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
                if name.startswith("shell/core/") or name.startswith("core/"):
                    self.errors.append(f"src/shell/{path.name} includes \"{name}\": the shell's "
                                       "surface includes nothing from shell/core/")

    def run(self) -> list[str]:
        self.check_floors_listed()
        self.check_links()
        self.check_surface()
        used = self.check_includes()
        for (file, name), reason in sorted(self.allowed.items()):
            if (file, name) not in used:
                self.errors.append(f"src/{file} no longer includes \"{name}\" against the floors "
                                   f"({reason}): remove it from ALLOWED")
        return self.errors


def main(argv: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--links", required=True, type=Path,
                        help="layers.json from the build folder")
    parser.add_argument("--src", type=Path, default=Path(__file__).resolve().parents[2] / "src")
    parser.add_argument("--build", choices=sorted(OTHER_BUILD), default="linux",
                        help="the build that wrote layers.json")
    args = parser.parse_args(argv)
    errors = Layers(args.src, json.loads(args.links.read_text()),
                    other_build=OTHER_BUILD[args.build]).run()
    for error in errors:
        print(error)
    if errors:
        print(f"{len(errors)} layering error(s)")
        return 1
    print("the modules follow their floors")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
