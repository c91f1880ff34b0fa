#!/usr/bin/env python3
"""scripts/checks/check-layers.py against small source trees written into a
temporary folder, each with or without a planted violation."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECK = Path(__file__).resolve().parents[2] / "scripts" / "checks" / "check-layers.py"


def run_check(tree, *options):
    """Writes tree ({relative path: text}) to a fresh folder and runs the
    check on it; returns (exit status, stdout, stderr with the folder's
    path taken out)."""
    with tempfile.TemporaryDirectory() as folder:
        root = Path(folder) / "src"
        for relative, text in tree.items():
            path = root / relative
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        done = subprocess.run([sys.executable, "-B", str(CHECK), *options, str(root)],
                              capture_output=True, text=True, timeout=60)
        return done.returncode, done.stdout, done.stderr.replace(f"{root}/", "")


def includes(*targets):
    return "".join(f'#include "{t}"\n' for t in targets)


# A layered tree without violations: platform/ behind main.cpp, the rest
# pointing one way only.
CLEAN = {
    "main.cpp": includes("version.h", "clock/clock.h", "platform/x11/display.h",
                         "platform/clocks.h"),
    "clock/clock.h": includes("tray/menu.h", "settings/store.h"),
    "clock/clock.cpp": includes("clock/clock.h", "clock_parts.h", "settings/store.h"),
    "tray/menu.h": includes("settings/store.h"),
    "tray/menu.cpp": "#include <QMenu>\n" + includes("tray/menu.h"),
    "settings/store.h": includes("gtest/gtest.h"),
    "platform/clocks.h": includes("settings/store.h"),
    "platform/x11/display.h": includes("platform/clocks.h"),
    "platform/x11/idle.c": includes("ext-idle-notify-v1-client-protocol.h",
                                    "platform/x11/display.h"),
    "docs/readme.txt": includes("clock/clock.h"),
}


def planted(**changes):
    tree = dict(CLEAN)
    tree.update(changes)
    return tree


class PlatformIncludes(unittest.TestCase):
    def test_only_main_and_platform_may_include_platform_headers(self):
        cases = [
            # (what is planted, file, line, included header)
            ("a folder's source file", {"clock/clock.cpp": includes(
                "clock/clock.h", "platform/x11/foo.h")}, "clock/clock.cpp:2",
             "platform/x11/foo.h"),
            ("a folder's header", {"tray/menu.h": includes("platform/clocks.h")},
             "tray/menu.h:1", "platform/clocks.h"),
            ("a C file", {"tray/glue.c": "\n\n" + includes("platform/x11/display.h")},
             "tray/glue.c:3", "platform/x11/display.h"),
            ("a top-level file besides main.cpp", {"helper.cpp": includes("platform/clocks.h")},
             "helper.cpp:1", "platform/clocks.h"),
            ("a file deeper in a folder", {"tray/icons/icon.h": includes("platform/clocks.h")},
             "tray/icons/icon.h:1", "platform/clocks.h"),
            ("an include spelled with spaces", {"tray/menu.cpp": '#  include   "platform/clocks.h"\n'},
             "tray/menu.cpp:1", "platform/clocks.h"),
            ("an include relative to the file", {"tray/menu.cpp": includes("../platform/clocks.h")},
             "tray/menu.cpp:1", "../platform/clocks.h"),
        ]
        for what, change, where, header in cases:
            with self.subTest(what):
                status, _, errors = run_check(planted(**change))
                self.assertEqual(status, 1, errors)
                self.assertIn(f'{where}: includes "{header}": only main.cpp', errors)
                self.assertEqual(len(errors.splitlines()), 1, errors)

    def test_platform_headers_count_even_without_a_platform_folder(self):
        status, _, errors = run_check({"clock/clock.cpp": includes("platform/x11/foo.h")})
        self.assertEqual(status, 1)
        self.assertEqual(errors.splitlines(), [
            'clock/clock.cpp:1: includes "platform/x11/foo.h": only main.cpp and files '
            "under platform/ may include platform/ headers"])

    def test_every_offending_include_gets_a_line(self):
        status, _, errors = run_check(planted(**{
            "clock/clock.cpp": includes("platform/clocks.h", "clock/clock.h",
                                        "platform/x11/display.h"),
            "tray/menu.h": includes("platform/clocks.h"),
        }))
        self.assertEqual(status, 1)
        self.assertEqual(sorted(errors.splitlines()), sorted([
            'clock/clock.cpp:1: includes "platform/clocks.h": only main.cpp and files '
            "under platform/ may include platform/ headers",
            'clock/clock.cpp:3: includes "platform/x11/display.h": only main.cpp and files '
            "under platform/ may include platform/ headers",
            'tray/menu.h:1: includes "platform/clocks.h": only main.cpp and files '
            "under platform/ may include platform/ headers",
        ]))

    def test_commented_out_includes_do_not_count(self):
        cases = [
            ("line comment", "// #include \"platform/clocks.h\"\n"),
            ("block comment", "/*\n#include \"platform/clocks.h\"\n*/\n"),
            ("block comment on one line", "/* #include \"platform/clocks.h\" */\n"),
        ]
        for what, text in cases:
            with self.subTest(what):
                status, _, errors = run_check(planted(**{"tray/menu.cpp": text}))
                self.assertEqual((status, errors), (0, ""))

    def test_include_after_a_closed_block_comment_counts(self):
        text = '/* the\n   menu */ #include "platform/clocks.h"\n'
        status, _, errors = run_check(planted(**{"tray/menu.cpp": text}))
        self.assertEqual(status, 1)
        self.assertIn('tray/menu.cpp:2: includes "platform/clocks.h"', errors)


class Cycles(unittest.TestCase):
    def test_cycles_are_found_and_printed(self):
        cases = [
            ("two folders including each other",
             {"clock/a.h": includes("tray/b.h"), "tray/b.h": includes("clock/a.h")},
             ["clock -> tray -> clock"]),
            ("three folders in a ring",
             {"clock/a.h": includes("tray/b.h"), "tray/b.cpp": includes("settings/c.h"),
              "settings/c.h": includes("clock/a.h")},
             ["clock -> tray -> settings -> clock"]),
            ("a ring with a shortcut",
             {"clock/a.h": includes("tray/b.h", "settings/c.h"),
              "tray/b.h": includes("settings/c.h"), "settings/c.h": includes("clock/a.h")},
             ["clock -> settings -> clock", "clock -> tray -> settings -> clock"]),
            ("through a subfolder of platform",
             {"platform/x11/d.h": includes("tray/b.h"),
              "tray/b.cpp": includes("platform/x11/d.h")},
             ["platform -> tray -> platform"]),
            ("two separate tangles",
             {"settings/c.h": includes("tray/b.h"), "tray/b.h": includes("settings/c.h"),
              "alarm/e.h": includes("sound/f.h"), "sound/f.cpp": includes("alarm/e.h")},
             ["alarm -> sound -> alarm", "settings -> tray -> settings"]),
        ]
        for what, tree, cycles in cases:
            with self.subTest(what):
                status, _, errors = run_check(tree)
                self.assertEqual(status, 1, errors)
                printed = [line[len("include cycle: "):] for line in errors.splitlines()
                           if line.startswith("include cycle: ")]
                self.assertEqual(printed, cycles)

    def test_each_step_of_a_cycle_names_its_include(self):
        status, _, errors = run_check(planted(**{
            "settings/store.h": includes("gtest/gtest.h", "tray/menu.h"),
        }))
        self.assertEqual(status, 1)
        self.assertEqual(errors.splitlines(), [
            "include cycle: settings -> tray -> settings",
            'settings/store.h:2: includes "tray/menu.h": step settings -> tray of an include cycle',
            'tray/menu.h:1: includes "settings/store.h": step tray -> settings of an include cycle',
        ])

    def test_includes_within_a_folder_or_from_main_make_no_cycle(self):
        tree = planted(**{
            "clock/clock.h": includes("clock/clock_parts.h", "clock/sub/face.h"),
            "clock/sub/face.h": includes("clock/clock.h"),
            "settings/store.h": includes("settings/store.h"),
        })
        status, _, errors = run_check(tree)
        self.assertEqual((status, errors), (0, ""))


class CleanTree(unittest.TestCase):
    def test_passes_silently(self):
        self.assertEqual(run_check(CLEAN), (0, "", ""))

    def test_graph_lists_each_source_folder_once_with_platform_subfolders_merged(self):
        status, out, errors = run_check(CLEAN, "--graph")
        self.assertEqual((status, errors), (0, ""))
        self.assertEqual(out.splitlines(), [
            "clock -> settings, tray",
            "platform -> settings",
            "settings -> (none)",
            "tray -> settings",
        ])

    def test_graph_is_printed_but_violations_still_fail(self):
        status, out, errors = run_check(
            planted(**{"settings/store.h": includes("clock/clock.h", "platform/clocks.h")}),
            "--graph")
        self.assertEqual(status, 1)
        self.assertIn("settings -> clock, platform\n", out)
        self.assertIn('settings/store.h:2: includes "platform/clocks.h": only main.cpp', errors)
        self.assertIn("include cycle: clock -> settings -> clock", errors)


class RealTree(unittest.TestCase):
    def test_default_source_root_is_the_repositorys_src(self):
        # Guards the default source root: the check run without a folder
        # reads the same tree as when given the repository's src/.
        src = CHECK.parents[2] / "src"
        given = subprocess.run([sys.executable, "-B", str(CHECK), "--graph", str(src)],
                               capture_output=True, text=True, timeout=60)
        default = subprocess.run([sys.executable, "-B", str(CHECK), "--graph"],
                                 capture_output=True, text=True, timeout=60)
        self.assertEqual(default.stdout, given.stdout)
        self.assertIn("platform -> ", default.stdout)


if __name__ == "__main__":
    unittest.main()
