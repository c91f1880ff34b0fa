#!/usr/bin/env python3
"""scripts/checks/check-format.sh against small git checkouts written into a
temporary folder, with the repository's .clang-format and with or without a
badly formatted file."""

import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
CHECK = REPO / "scripts" / "checks" / "check-format.sh"

TIDY = "int main() {\n    return 0;\n}\n"
UNTIDY = "int  main( ){return 0;}\n"


def run_check(tracked, untracked=None, style=None, removed=()):
    """A checkout holding tracked ({path: text}, added to the index) and
    untracked files, with the paths in removed deleted again after adding;
    returns (exit status, stdout, stderr) of the check."""
    with tempfile.TemporaryDirectory() as folder:
        root = Path(folder)
        subprocess.run(["git", "init", "-q", str(root)], check=True)
        if style is None:
            shutil.copy(REPO / ".clang-format", root / ".clang-format")
        else:
            (root / ".clang-format").write_text(style)
        for files in (tracked, untracked or {}):
            for relative, text in files.items():
                path = root / relative
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_text(text)
        subprocess.run(["git", "-C", str(root), "add", "--", *tracked], check=True)
        for relative in removed:
            (root / relative).unlink()
        done = subprocess.run(["bash", str(CHECK), str(root)],
                              capture_output=True, text=True, timeout=120)
        return done.returncode, done.stdout, done.stderr


def differs_line(path):
    return f"{path}: formatted otherwise than .clang-format asks"


class FormatCheck(unittest.TestCase):
    def test_tidy_tree_passes(self):
        tree = {f"{folder}/a{suffix}": TIDY
                for folder in ("src", "tests", "bench", "tools", "fuzz")
                for suffix in (".cpp", ".h", ".c")}
        status, out, errors = run_check(tree)
        self.assertEqual((status, errors), (0, ""))
        self.assertIn("15 files", out)

    def test_untidy_file_is_listed(self):
        cases = ["src/a.cpp", "src/clock/deep/a.h", "tests/a.c", "bench/a.cpp",
                 "tools/a.h", "fuzz/a.cpp", "src/name with space.cpp"]
        for path in cases:
            with self.subTest(path):
                status, out, errors = run_check({"src/tidy.cpp": TIDY, path: UNTIDY})
                self.assertEqual(status, 1, errors)
                self.assertEqual(out.splitlines(), [differs_line(path)])
                self.assertIn("1 of 2 files differ", errors)

    def test_every_untidy_file_is_listed(self):
        status, out, _ = run_check({"src/b.h": UNTIDY, "src/tidy.cpp": TIDY,
                                    "tests/c.cpp": UNTIDY})
        self.assertEqual(status, 1)
        self.assertEqual(sorted(out.splitlines()),
                         [differs_line("src/b.h"), differs_line("tests/c.cpp")])

    def test_files_outside_the_checked_set_are_left_alone(self):
        cases = [
            ("another folder", {"docs/example.cpp": UNTIDY}, None, ()),
            ("another kind of file", {"src/notes.txt": UNTIDY, "src/a.py": UNTIDY}, None, ()),
            ("not tracked", {}, {"src/draft.cpp": UNTIDY}, ()),
            ("tracked but deleted", {"src/gone.cpp": UNTIDY}, None, ("src/gone.cpp",)),
            ("third-party code", {"src/third_party/lib.c": UNTIDY}, None, ()),
            ("generated protocol code", {"src/platform/idle-client-protocol.h": UNTIDY,
                                         "src/platform/idle-protocol.c": UNTIDY}, None, ()),
        ]
        for what, tracked, untracked, removed in cases:
            with self.subTest(what):
                status, out, errors = run_check({"src/tidy.cpp": TIDY, **tracked}, untracked,
                                                removed=removed)
                self.assertEqual((status, errors), (0, ""))
                self.assertIn("1 files", out)

    def test_formatting_follows_the_repositorys_style_file(self):
        # Tidy by LLVM's own two-space indent, not by this repository's four.
        two_spaces = "int main() {\n  int a = 0;\n  return a;\n}\n"
        status, out, _ = run_check({"src/a.cpp": two_spaces})
        self.assertEqual(status, 1)
        self.assertEqual(out.splitlines(), [differs_line("src/a.cpp")])
        status, _, _ = run_check({"src/a.cpp": two_spaces}, style="BasedOnStyle: LLVM\n")
        self.assertEqual(status, 0)

    def test_broken_style_file_is_no_pass(self):
        status, out, errors = run_check({"src/a.cpp": TIDY}, style="NoSuchOption: 3\n")
        self.assertEqual(status, 2)
        self.assertIn("src/a.cpp: clang-format failed", errors)


if __name__ == "__main__":
    unittest.main()
