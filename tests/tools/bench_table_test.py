#!/usr/bin/python3
"""bench_table_test.py <bench_table.py>: the benchmark table pairs each reference with our time
from the same program, and keeps the fastest of repeated runs."""
import importlib.util
import json
import sys
import tempfile
import unittest
from pathlib import Path

spec = importlib.util.spec_from_file_location('bench_table', sys.argv.pop(1))
bench_table = importlib.util.module_from_spec(spec)
spec.loader.exec_module(bench_table)


def run(name, us, run_type='iteration', family=None, cpu=None):
    result = {'name': name + '/process_time/real_time', 'run_type': run_type, 'real_time': us, 'time_unit': 'us'}
    if cpu is not None:
        result['cpu_time'] = cpu
    if family is not None:
        result.update(family_index=family, per_family_instance_index=0)
    return result


class BenchTableTest(unittest.TestCase):
    def table(self, programs):
        with tempfile.TemporaryDirectory() as folder:
            paths = []
            for i, benchmarks in enumerate(programs):
                path = Path(folder) / f'bench_{i}.json'
                path.write_text(json.dumps({'benchmarks': benchmarks}))
                paths.append(str(path))
            return list(bench_table.rows(bench_table.load(paths)))

    def rows(self, programs):
        return [(r[0], r[3], r[4], r[5], r[7]) for r in self.table(programs)]

    def test_threads_columns(self):
        # Our all-core time over our own one-thread time of the same case and program, and the
        # processor time over the wall-clock time of our fastest run.
        table = self.table([[
            run('Add|512x512|Byte|1|ours', 10, cpu=10), run('Add|512x512|Byte|1|cv', 10),
            run('Add|512x512|Byte|8|ours', 30, cpu=30), run('Add|512x512|Byte|8|ours', 5, cpu=35),
            run('Add|512x512|Byte|8|cv', 4), run('Add|512x512|Byte|8|memcpy', 4),
            run('Fft|512x512|Byte|1|ours', 10, cpu=10), run('Fft|512x512|Byte|1|cv', 10),
            run('Fft|512x512|Byte|8|ours', 13, cpu=13), run('Fft|512x512|Byte|8|cv', 4),
            run('Sum|512x512|Byte|8|ours', 20), run('Sum|512x512|Byte|8|cv', 4)]])
        self.assertEqual([(r[0], r[3], r[8], r[9]) for r in table],
                         [('Add', '1', '-', '1.0'), ('Add', '8', '0.50', '7.0'), ('Add', '8', '0.50', '7.0'),
                          ('Fft', '1', '-', '1.0'), ('Fft', '8', '1.30', '1.0'), ('Sum', '8', '-', '-')])
        # One case slower on all cores, counted once however many references it has; it ran on
        # the calling thread.
        self.assertEqual(bench_table.slower_on_all_cores(table), (1, 1))

    def test_cases(self):
        # (case, programs' results, rows as (operation, threads, ours, reference, ratio))
        cases = [
            ('one program', [[run('Count|512x512|Byte|1|ours', 10), run('Count|512x512|Byte|1|cv', 20)]],
             [('Count', '1', '10 us', 'cv', '0.50')]),
            ('one operation name in two programs, each its own work',
             [[run('Count|512x512|Byte|1|ours', 10), run('Count|512x512|Byte|1|cv', 20)],
              [run('Count|512x512|Byte|1|ours', 40), run('Count|512x512|Byte|1|memcpy', 20)]],
             [('Count', '1', '10 us', 'cv', '0.50'), ('Count', '1', '40 us', 'memcpy', '2.00')]),
            ('repeated runs: the fastest of each side',
             [[run('Count|512x512|Byte|8|ours', 30), run('Count|512x512|Byte|8|cv', 20),
               run('Count|512x512|Byte|8|ours', 10), run('Count|512x512|Byte|8|cv', 40),
               run('Count|512x512|Byte|8|ours', 99, 'aggregate')]],
             [('Count', '8', '10 us', 'cv', '0.50')]),
            ('runs in a random order: rows in the order of registration',
             [[run('Max|512x512|Byte|1|cv', 20, family=3), run('Count|512x512|Byte|1|cv', 20, family=1),
               run('Max|512x512|Byte|1|ours', 30, family=2), run('Count|512x512|Byte|1|ours', 10, family=0),
               run('Count|512x512|Byte|1|cv', 5, family=1)]],
             [('Count', '1', '10 us', 'cv', '2.00'), ('Max', '1', '30 us', 'cv', '1.50')]),
        ]
        for name, programs, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.rows(programs), expected)


if __name__ == '__main__':
    unittest.main()
