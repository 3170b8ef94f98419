#!/usr/bin/python3
"""unity_batches_test.py <check_unity_batches.py>: the batch check finds what one source of a
unity batch would pass on to another, and leaves alone what stays inside a class, a function or
another namespace."""
import importlib.util
import sys
import tempfile
import unittest
from pathlib import Path

spec = importlib.util.spec_from_file_location('check_unity_batches', sys.argv.pop(1))
check_unity_batches = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_unity_batches)

HEADER_FUNCTION_CALL = 'namespace korv {\nvoid User() { int n = Helper(2); }\n}\n'

# (case, first source, second source, the fault expected or None)
CASES = [
    ('anonymous functions', 'namespace korv {\nnamespace {\nint Helper(int v) { return v; }\n}\n}\n',
     'namespace korv {\nnamespace {\ndouble Helper(double v) { return v; }\n}\n}\n', 'both define file-local "Helper"'),
    ('static functions', 'static int Helper(int v) { return v; }\n', 'static long Helper(long v) { return v; }\n',
     'both define file-local "Helper"'),
    ('function templates', 'namespace {\ntemplate <class T>\nbool Prepare(const T& a, T& b) { return true; }\n}\n',
     'namespace {\ntemplate <class T>\nbool Prepare(const T& a) { return false; }\n}\n', 'both define file-local "Prepare"'),
    ('constants of a named namespace', 'namespace korv {\nconstexpr const char* kName = "A";\n}\n',
     'namespace korv {\nconst int kName = 3;\n}\n', 'both define file-local "kName"'),
    ('constant arrays', 'namespace {\nconstexpr Row kRows[] = {{"a", A}, {"b", B}};\n}\n',
     'namespace {\nconstexpr Row kRows[] = {{"c", C}};\n}\n', 'both define file-local "kRows"'),
    ('types', 'namespace {\nstruct Cell {\n    int row;\n};\n}\n', 'namespace {\nstruct Cell {\n    double v;\n};\n}\n',
     'both define file-local "Cell"'),
    ('aliases', 'namespace {\ntemplate <class T>\nusing Diff = T;\n}\n', 'namespace {\nusing Diff = long;\n}\n',
     'both define file-local "Diff"'),
    ('enumerators', 'namespace {\nenum Code { kDone = 0, kNoMemory = -8 };\n}\n',
     'namespace {\nconstexpr const char* kNoMemory = "malloc failed";\n}\n', 'both define file-local "kNoMemory"'),
    ('macros left defined', '#define KORV_ROW(T) T\nKORV_ROW(int) x;\n', '#define KORV_ROW(T) T*\n',
     'both define file-local "KORV_ROW"'),
    ('a file-local function meets a call meant for another', 'namespace korv {\nnamespace {\nint Helper(long v) { return 1; }\n}\n}\n',
     HEADER_FUNCTION_CALL, 'file-local function "Helper" of a.cpp is named in b.cpp'),
    ('a using-declaration of the same namespace', 'namespace korv::detail {\nnamespace {\nint Sample(int) { return 1; }\n}\n}\n',
     'namespace korv {\nusing detail::Sample;\nint F() { return Sample(1); }\n}\n', 'file-local function "Sample" of a.cpp is named in b.cpp'),
    ('a using-directive at file scope', 'namespace korv {\nusing namespace rules;\n}\n', 'int x;\n',
     'a.cpp has `using namespace rules`'),
    ('a file-local name after a braced default argument',
     'namespace {\nQLineEdit* Edit(const QString& text = {}) { return nullptr; }\nQString Q(const std::string& t) { return {}; }\n}\n',
     'namespace {\nQString Q(const std::string& t) { return {}; }\n}\n', 'both define file-local "Q"'),
    # What stays inside its scope.
    ('macros undefined again', '#define KORV_ROW(T) T\nKORV_ROW(int) x;\n#undef KORV_ROW\n',
     '#define KORV_ROW(T) T*\n#undef KORV_ROW\n', None),
    ('function-local constants', 'void A() {\n    static constexpr const char* kName = "A";\n}\n',
     'void B() {\n    static constexpr const char* kName = "B";\n}\n', None),
    ('members and qualified definitions', 'struct A {\n    void Run();\n};\nvoid A::Run() {}\nint Distance(int);\n',
     'namespace {\nstruct B {\n    void Run() { Run(); }\n};\n}\nvoid korv::Other::Run() { x.Run(); p->Run(); }\n', None),
    ('a member call and another namespace', 'namespace korv {\nnamespace {\nint Helper(int v) { return v; }\n}\n}\n',
     'namespace korv {\nvoid User(W& w) { w.Helper(); other::Helper(1); }\n}\n', None),
    ('a using-directive inside a function', 'void F() {\n    using namespace std::chrono;\n}\n', 'int x;\n', None),
    ('names in comments and texts', 'namespace {\nint Helper() { return 0; }\n}\n',
     '// Helper() is what namespace { ... } holds\nconst char* kText = "Helper() namespace {";\nconst char* kRaw = R"(Helper())";\n',
     None),
    ('an explicit instantiation and a constructor', 'namespace {\nint Helper() { return 0; }\n}\ntemplate void Zoom<int>(int);\n',
     'namespace korv {\nWin::Win() : a_{1}, b_(2) { Go(); }\ntemplate void Zoom<long>(long);\n}\n', None),
]


class BatchCheck(unittest.TestCase):
    def faults(self, first, second):
        with tempfile.TemporaryDirectory() as d:
            a, b = Path(d, 'a.cpp'), Path(d, 'b.cpp')
            a.write_text(first)
            b.write_text(second)
            return check_unity_batches.check([('lib/unity_0', [a, b])])

    def test_cases(self):
        for case, first, second, expected in CASES:
            with self.subTest(case):
                faults = self.faults(first, second)
                if expected is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertTrue(any(expected in f for f in faults), faults)

    def test_separate_batches_may_repeat_names(self):
        with tempfile.TemporaryDirectory() as d:
            sources = []
            for name in ('a.cpp', 'b.cpp'):
                sources.append(Path(d, name))
                sources[-1].write_text('namespace {\nint Helper() { return 0; }\n}\n')
            self.assertEqual(check_unity_batches.check([('lib/unity_0', sources[:1]), ('lib/unity_1', sources[1:])]), [])

    def test_reads_the_batches_cmake_writes(self):
        with tempfile.TemporaryDirectory() as d:
            unity = Path(d, 'CMakeFiles', 'korv_ops.dir', 'Unity', 'unity_3_cxx.cxx')
            unity.parent.mkdir(parents=True)
            unity.write_text(f'/* generated by CMake */\n\n#include "{d}/x.cpp"\n\n#include "{d}/y.cpp"\n\n')
            batches = list(check_unity_batches.unity_batches([unity]))
            self.assertEqual(batches, [('korv_ops/unity_3', [Path(d, 'x.cpp'), Path(d, 'y.cpp')])])


if __name__ == '__main__':
    unittest.main()
