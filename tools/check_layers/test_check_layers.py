"""The floor check over a tiny tree of three modules: low, mid and top."""

import tempfile
import unittest
from pathlib import Path

from check_layers import Layers

FLOORS = [("low",), ("mid",), ("top",)]


def library(directory, sources, links=(), private=()):
    return {"SOURCE_DIR": directory, "SOURCES": list(sources),
            "LINK_LIBRARIES": list(links) + list(private),
            "INTERFACE_LINK_LIBRARIES": list(links) + [f"$<LINK_ONLY:{p}>" for p in private]}


class CheckLayers(unittest.TestCase):
    def errors(self, files, links, allowed=None, executables=None, other_build=frozenset()):
        """The checker's errors for `files` (path under src -> text) and the given links, the
        libraries named bw_<module> over <module>/<module>.cpp, and the executables (name ->
        (sources under src, links))."""
        with tempfile.TemporaryDirectory() as tmp:
            src = Path(tmp)
            base = {"low/low.h": "", "low/low.cpp": "", "mid/mid.h": "", "mid/mid.cpp": "",
                    "top/top.cpp": ""}
            for name, text in {**base, **files}.items():
                (src / name).parent.mkdir(parents=True, exist_ok=True)
                (src / name).write_text(text)
            libraries = {}
            for module, (public, private) in links.items():
                libraries[f"bw_{module}"] = library(str(src / module), [f"{module}.cpp"],
                                                    public, private)
            for name, (sources, links_of) in (executables or {}).items():
                libraries[name] = {"TYPE": "EXECUTABLE", **library(str(src), sources, links_of)}
            return Layers(src, libraries, FLOORS, allowed or {}, set(other_build)).run()

    def test_includes_and_links(self):
        sound = {"low": ([], []), "mid": (["bw_low"], []), "top": ([], ["bw_mid"])}
        cases = [
            ("down to a linked module", {"top/top.cpp": '#include "mid/mid.h"\n'}, sound, []),
            ("through a public link", {"top/top.cpp": '#include "low/low.h"\n'}, sound, []),
            ("a test may include anything",
             {"low/low_test.cpp": '#include "top/top.h"\n', "top/top.h": ""}, sound, []),
            ("so may a probe in its module's testing folder",
             {"low/testing/window_probe.cpp": '#include "top/top.h"\n', "top/top.h": ""}, sound,
             []),
            ("a probe among the module's own sources",
             {"low/window_probe.cpp": '#include "top/top.h"\n', "top/top.h": ""}, sound,
             ["src/low/window_probe.cpp: a probe is test code: move it into a testing/ folder"]),
            ("up the floors", {"low/low.cpp": '  #  include "mid/mid.h"\n'}, sound,
             ['src/low/low.cpp includes "mid/mid.h": mid is not below low']),
            ("through a private link only",
             {"top/top.cpp": '#include "low/low.h"\n'},
             {"low": ([], []), "mid": ([], ["bw_low"]), "top": ([], ["bw_mid"])},
             ['src/top/top.cpp includes "low/low.h", but top does not link low']),
            ("a link up the floors", {},
             {"low": (["bw_mid"], []), "mid": ([], []), "top": ([], [])},
             ["bw_low (low) links bw_mid (mid), which is not below it"]),
            ("a module on no floor", {"odd/odd.cpp": ""},
             {**sound, "odd": ([], [])},
             ["module odd is on no floor: add it to FLOORS in "]),
        ]
        for name, files, links, expected in cases:
            with self.subTest(name):
                errors = self.errors(files, links)
                self.assertEqual(len(errors), len(expected), errors)
                for error, start in zip(errors, expected):
                    self.assertTrue(error.startswith(start), error)

    def test_each_build_holds_what_it_compiles_to_its_links(self):
        # top/top_other.cpp, one platform's half of top, includes low/low.h, which top does not
        # link here: this build's links speak for it only when this build compiles it.
        links = {"low": ([], []), "mid": (["bw_low"], []), "top": ([], [])}
        other = {"top/top_other.cpp": '#include "low/low.h"\n'}
        unlinked = ['src/top/top_other.cpp includes "low/low.h", but top does not link low']
        cases = [
            ("compiled by no target here", other, {}, frozenset(), []),
            ("compiled by an executable here", other,
             {"probe": (["top/top_other.cpp"], ["bw_top"])}, frozenset(), unlinked),
            ("a module only the other build compiles", other, {}, {"top"}, []),
            ("a header is held to this build's links",
             {"top/top_other.h": '#include "low/low.h"\n'}, {}, frozenset(),
             ['src/top/top_other.h includes "low/low.h", but top does not link low']),
            ("an executable may link up the floors", {},
             {"low_tool": (["low/tool.cpp"], ["bw_top"])}, frozenset(), []),
        ]
        for name, files, executables, other_build, expected in cases:
            with self.subTest(name):
                errors = self.errors(files, links, executables=executables,
                                     other_build=other_build)
                self.assertEqual(len(errors), len(expected), errors)
                for error, start in zip(errors, expected):
                    self.assertTrue(error.startswith(start), error)

    def test_the_shell_surface_includes_nothing_of_its_core(self):
        cases = [("surface headers and libraries", '#include "shell/clock.h"\n#include <chrono>\n', []),
                 ("a core header", '#include "shell/core/clock.h"\n',
                  ['src/shell/builder.h includes "shell/core/clock.h": the shell\'s surface']),
                 ("a core header, relative", '#include "core/app.h"\n',
                  ['src/shell/builder.h includes "core/app.h": the shell\'s surface'])]
        for name, text, expected in cases:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                (Path(tmp) / "shell").mkdir()
                (Path(tmp) / "shell" / "builder.h").write_text(text)
                layers = Layers(Path(tmp), {}, FLOORS, {})
                layers.check_surface()
                self.assertEqual(len(layers.errors), len(expected), layers.errors)
                for error, start in zip(layers.errors, expected):
                    self.assertTrue(error.startswith(start), error)

    def test_allowances_are_used_or_fail(self):
        links = {"low": ([], []), "mid": (["bw_low"], []), "top": ([], ["bw_mid"])}
        allowed = {("low/low.h", "mid/mid.h"): "for now"}
        self.assertEqual(self.errors({"low/low.h": '#include "mid/mid.h"\n'}, links, allowed), [])
        stale = self.errors({}, links, allowed)
        self.assertEqual(len(stale), 1, stale)
        self.assertIn("remove it from ALLOWED", stale[0])


if __name__ == "__main__":
    unittest.main()
