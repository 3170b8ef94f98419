#!/usr/bin/python3
"""check_layers.py <source root> <layer map>: every #include "folder/file.h" in a library's
sources and headers must name the library's own folder or the folder of a library it depends on,
directly or through other libraries. The map holds one line per library: name, folder, deps."""
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def main():
    root, map_file = Path(sys.argv[1]), Path(sys.argv[2])
    folder_of, deps_of = {}, {}
    for line in map_file.read_text().splitlines():
        if not line.strip() or line.startswith('#'):
            continue
        name, folder, *deps = line.split()
        folder_of[name], deps_of[name] = folder, deps
    owner = {folder: name for name, folder in folder_of.items()}

    def closure(name, seen):
        for dep in deps_of[name]:
            if dep not in seen:
                seen.add(dep)
                closure(dep, seen)
        return seen

    faults = []
    for name, folder in sorted(folder_of.items()):
        if name in closure(name, set()):
            faults.append(f'{name} depends on itself through its dependencies')
        allowed = closure(name, {name})
        for path in sorted((root / folder).glob('*.[ch]*')):
            if path.suffix not in ('.cpp', '.h'):
                continue
            for header in INCLUDE.findall(path.read_text(errors='replace')):
                target = str(Path(header).parent)
                if target == '.':
                    continue
                lib = owner.get(target)
                rel = path.relative_to(root)
                if lib is None:
                    faults.append(f'{rel}: includes "{header}", but no library owns {target}/')
                elif lib not in allowed:
                    faults.append(f'{rel}: includes "{header}" of {lib}, which {name} does not depend on')
    for fault in faults:
        print(f'layer check: {fault}', file=sys.stderr)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
