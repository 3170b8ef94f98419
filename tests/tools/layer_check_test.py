#!/usr/bin/python3
"""layer_check_test.py <check_layers.py>: the layer check fails an include of a library that is
neither declared nor reached through a declared one, an include from a higher layer, a declared
library nothing includes and a dependency on a later layer; it passes a tree whose includes
follow the declarations, and writes each library's link closure."""
import importlib.util
import sys
import tempfile
import unittest
from pathlib import Path

spec = importlib.util.spec_from_file_location('check_layers', sys.argv.pop(1))
check_layers = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_layers)

# A small tree, lowest layer first: base <- core <- ops/a, ops/b <- cmds.
LIBRARIES = [
    ('korv_base', 'base', []),
    ('korv_core', 'core', ['korv_base']),
    ('korv_ops_a', 'ops/a', ['korv_core']),
    ('korv_ops_b', 'ops/b', ['korv_core']),
    ('korv_cmds', 'cmds', ['korv_ops_a']),
]
SOUND = {
    'base/error.h': '#pragma once\n',
    'core/image.h': '#include "base/error.h"\n',
    'ops/a/a.h': '#include "core/image.h"\n',
    'ops/a/a.cpp': '#include "ops/a/a.h"\n#include <vector>\n#include "local.h"\n',
    'ops/b/b.h': '#include "core/image.h"\n',
    # base/ through core/, which ops/a declares: a declared library's own dependencies count.
    'cmds/cmds.cpp': '#include "ops/a/a.h"\n#include "base/error.h"\n',
}

# (case, files changed or added, libraries replaced, the fault expected)
CASES = [
    ('an undeclared library', {'cmds/more.cpp': '#include "ops/b/b.h"\n'}, {},
     'cmds/more.cpp: includes "ops/b/b.h" of korv_ops_b, which korv_cmds does not declare'),
    ('a library beside it', {'ops/a/a.cpp': '#include "ops/a/a.h"\n#include "ops/b/b.h"\n'}, {},
     'ops/a/a.cpp: includes "ops/b/b.h" of korv_ops_b, which korv_ops_a does not declare'),
    ('a higher layer', {'core/image.h': '#include "base/error.h"\n#include "ops/a/a.h"\n'}, {},
     'core/image.h: includes "ops/a/a.h" of korv_ops_a, a higher layer than korv_core'),
    ('a folder no library owns', {'ops/b/b.h': '#include "core/image.h"\n#include "tools/x.h"\n'}, {},
     'ops/b/b.h: includes "tools/x.h", but no library owns tools/'),
    ('a declaration nothing includes', {}, {'korv_cmds': ('cmds', ['korv_ops_a', 'korv_ops_b'])},
     'korv_cmds declares korv_ops_b (ops/b/), but its files include nothing of it'),
    ('a dependency on a later layer', {'core/image.h': '#include "base/error.h"\n#include "ops/b/b.h"\n'},
     {'korv_core': ('core', ['korv_base', 'korv_ops_b'])}, 'korv_core depends on korv_ops_b, a higher layer'),
    ('an implied library that is no lower layer', {}, {'korv_ops_a': ('ops/a', ['korv_core', '+korv_cmds'])},
     'korv_ops_a depends on korv_cmds, a higher layer'),
    ('a cycle', {'base/error.h': '#include "cmds/cmds.h"\n', 'cmds/cmds.h': '#pragma once\n'},
     {'korv_base': ('base', ['korv_cmds'])}, 'korv_base depends on itself through its dependencies'),
]


class LayerCheck(unittest.TestCase):
    def run_check(self, changed=None, replaced=None):
        libraries = [(name, *(replaced or {}).get(name, (folder, deps))) for name, folder, deps in LIBRARIES]
        with tempfile.TemporaryDirectory() as d:
            for rel, text in {**SOUND, **(changed or {})}.items():
                Path(d, rel).parent.mkdir(parents=True, exist_ok=True)
                Path(d, rel).write_text(text)
            return check_layers.check(d, libraries)

    def test_a_sound_tree_passes_and_its_closures_run_lowest_first(self):
        faults, closures = self.run_check()
        self.assertEqual(faults, [])
        self.assertEqual(closures['korv_cmds'], ['korv_base', 'korv_core', 'korv_ops_a'])
        self.assertEqual(closures['korv_base'], [])

    def test_an_implied_library_need_not_be_included(self):
        faults, closures = self.run_check(replaced={'korv_cmds': ('cmds', ['korv_ops_a', '+korv_ops_b'])})
        self.assertEqual(faults, [])
        self.assertEqual(closures['korv_cmds'], ['korv_base', 'korv_core', 'korv_ops_a', 'korv_ops_b'])

    def test_faults(self):
        for case, changed, replaced, expected in CASES:
            with self.subTest(case):
                faults, _ = self.run_check(changed, replaced)
                self.assertTrue(any(expected in f for f in faults), faults)

    def test_the_program_writes_the_closures_and_fails_on_a_fault(self):
        with tempfile.TemporaryDirectory() as d:
            for rel, text in {**SOUND, 'cmds/more.cpp': '#include "ops/b/b.h"\n'}.items():
                Path(d, rel).parent.mkdir(parents=True, exist_ok=True)
                Path(d, rel).write_text(text)
            layer_map = Path(d, 'layers.txt')
            layer_map.write_text('# library folder deps\n' + ''.join(f'{n} {f} {" ".join(deps)}\n' for n, f, deps in LIBRARIES))
            closure_file = Path(d, 'closures.txt')
            sys.argv[1:] = [d, str(layer_map), str(closure_file)]
            self.assertEqual(check_layers.main(), 1)
            self.assertIn('korv_cmds: korv_base korv_core korv_ops_a\n', closure_file.read_text())


if __name__ == '__main__':
    unittest.main()
