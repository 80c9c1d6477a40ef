#!/usr/bin/env python3
"""Runs the include-layer checker on small source trees made here: a clean tree passes,
an include going up the layers, a circle of units and a folder that is no layer fail.

Usage: check_layers_test.py PATH_TO_CHECK_LAYERS_PY
"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = None


def make_tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


def run_checker(files):
    with tempfile.TemporaryDirectory() as root:
        make_tree(root, files)
        done = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
        return done.returncode, done.stdout


# Each layer using the ones below it, a unit's .cpp including its own .h, an include of a
# header that is not part of src/ (a generated one), and a commented-out include.
CLEAN = {
    "platform/files.h": "#pragma once\n#include <string>\n",
    "platform/files.cpp": '#include "platform/files.h"\n',
    "model/state.h": '#pragma once\n#include "platform/files.h"\n',
    "model/rows.h": '#pragma once\n#include "model/state.h"\n',
    "sources/reader.h": '#pragma once\n#include "model/rows.h"\n',
    "sources/reader.cpp": '#include "sources/reader.h"\n#include "version.h"\n// #include "engine/run.h"\n',
    "engine/run.h": '#pragma once\n#include "model/state.h"\n',
    "engine/run.cpp": '#include "engine/run.h"\n#include "sources/reader.h"\n',
    "app/main.cpp": '#include "engine/run.h"\n  #  include "platform/files.h"\n',
}


class CheckLayers(unittest.TestCase):
    def test_clean_tree_passes(self):
        code, out = run_checker(CLEAN)
        self.assertEqual(code, 0, out)
        self.assertIn("no upward include, no circle", out)

    def test_upward_include_fails(self):
        cases = {
            "from a header": ("sources/reader.h", '#pragma once\n#include "engine/run.h"\n',
                              "sources/reader includes engine/run: up from sources to engine"),
            "from a source, several layers up": ("platform/files.cpp", '#include "app/main.h"\n',
                                                 "platform/files includes app/main: up from platform to app"),
        }
        for what, (path, text, offence) in cases.items():
            with self.subTest(what):
                tree = dict(CLEAN)
                tree[path] = text
                if path == "platform/files.cpp":
                    tree["app/main.h"] = "#pragma once\n"
                code, out = run_checker(tree)
                self.assertEqual(code, 1, out)
                self.assertIn(offence, out)

    def test_circle_fails(self):
        cases = {
            # Two units of one layer through their .cpp files: a unit is its .h and .cpp.
            "two units": ({"sources/list.h": "#pragma once\n",
                           "sources/list.cpp": '#include "sources/list.h"\n#include "sources/batch.h"\n',
                           "sources/batch.h": "#pragma once\n",
                           "sources/batch.cpp": '#include "sources/batch.h"\n#include "sources/list.h"\n'},
                          "circle of includes: sources/batch -> sources/list"),
            "three units": ({"engine/a.h": '#pragma once\n#include "engine/b.h"\n',
                             "engine/b.h": '#pragma once\n#include "engine/c.h"\n',
                             "engine/c.h": '#pragma once\n#include "engine/a.h"\n'},
                            "circle of includes: engine/a -> engine/b -> engine/c"),
        }
        for what, (extra, offence) in cases.items():
            with self.subTest(what):
                tree = dict(CLEAN)
                tree.update(extra)
                code, out = run_checker(tree)
                self.assertEqual(code, 1, out)
                self.assertIn(offence, out)

    def test_folder_that_is_no_layer_fails(self):
        tree = dict(CLEAN)
        tree["core/old.h"] = "#pragma once\n"
        code, out = run_checker(tree)
        self.assertEqual(code, 1, out)
        self.assertIn("core/old: folder is not a layer", out)


if __name__ == "__main__":
    CHECKER = sys.argv.pop(1)
    unittest.main(verbosity=2)
