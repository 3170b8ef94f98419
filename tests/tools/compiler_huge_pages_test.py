"""The compiler huge-page preload: large anonymous mappings are marked for huge pages, and the
compiler's output with a precompiled header is byte for byte what it is without the preload."""

import mmap
import os
import subprocess
import sys
import tempfile
import unittest

LIBRARY, COMPILER = sys.argv[1], sys.argv[2]
PRELOADED = dict(os.environ, LD_PRELOAD=LIBRARY, GLIBC_TUNABLES="glibc.malloc.hugetlb=1")

# Large enough that GCC's precompiled header is well over the 1 MiB the preload looks at.
HEADER = "#include <iostream>\n#include <map>\n#include <string>\n#include <vector>\n#define FROM_THE_PCH 1\n"
SOURCE = """#ifndef FROM_THE_PCH
#error the precompiled header was not used
#endif
int CountWords(const std::vector<std::string>& words) {
    std::map<std::string, int> seen;
    for (const std::string& word : words) ++seen[word];
    std::cout << seen.size() << std::endl;
    return static_cast<int>(seen.size());
}
"""

MAPPING_FLAGS = """
import ctypes, mmap
area = mmap.mmap(-1, 8 << 20)
start = ctypes.addressof(ctypes.c_char.from_buffer(area))
current, flags = None, ""
with open("/proc/self/smaps") as smaps:
    for line in smaps:
        head = line.split()[0]
        if "-" in head and not head.endswith(":"):
            current = int(head.split("-")[0], 16)
        elif head == "VmFlags:" and current == start:
            flags = line
print(flags)
"""


class CompilerHugePages(unittest.TestCase):
    def test_large_anonymous_mappings_ask_for_huge_pages(self):
        marked = subprocess.run([sys.executable, "-c", MAPPING_FLAGS], env=PRELOADED, check=True,
                                capture_output=True, text=True).stdout
        plain = subprocess.run([sys.executable, "-c", MAPPING_FLAGS], check=True, capture_output=True,
                               text=True).stdout
        self.assertIn(" hg", marked)
        self.assertNotIn(" hg", plain)

    def test_output_with_a_precompiled_header_is_unchanged(self):
        # The header is precompiled and then used, both times with or without the preload: the
        # object files must be the same.
        with tempfile.TemporaryDirectory() as folder:
            header = os.path.join(folder, "pch.h")
            source = os.path.join(folder, "unit.cpp")
            with open(source, "w") as f:
                f.write(SOURCE)
            flags = ["-std=c++20", "-O1", "-Winvalid-pch"]
            objects = []
            for name, env in (("plain", os.environ), ("preloaded", PRELOADED)):
                with open(header, "w") as f:
                    f.write(HEADER)
                subprocess.run([COMPILER, *flags, "-x", "c++-header", header, "-o", header + ".gch"], env=env,
                               check=True)
                self.assertGreater(os.path.getsize(header + ".gch"), 4 << 20)
                os.remove(header)  # only the precompiled form is left: a unit that compiles used it
                out = os.path.join(folder, name + ".o")
                subprocess.run([COMPILER, *flags, "-include", header, "-c", source, "-o", out], env=env,
                               check=True)
                os.remove(header + ".gch")
                with open(out, "rb") as f:
                    objects.append(f.read())
            self.assertEqual(objects[0], objects[1])

if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
