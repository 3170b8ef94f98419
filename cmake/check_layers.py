#!/usr/bin/python3
"""check_layers.py <source root> <layer map> <closure file>: the layers of the libraries.

The map holds one line per library, lowest layer first (the order the top CMakeLists.txt adds
them in): name, folder, declared dependencies (a "+" before one that the library's kind implies,
which it need not include). The check fails
  - an #include "folder/file.h" of a library's source or header that names neither the library's
    own folder nor the folder of a library in its link closure (its declared dependencies and
    theirs), so an include cannot ride on what some other dependency happens to link;
  - a declared dependency the library's own files include nothing of, so the declarations say
    exactly what the library uses;
  - an include of a library that depends on the includer (a higher layer), a dependency on a
    library added after it, and a library that depends on itself through others.
It writes each library's link closure, lowest layer first, to the closure file."""
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def read_map(map_file):
    libraries = []
    for line in Path(map_file).read_text().splitlines():
        if not line.strip() or line.startswith('#'):
            continue
        name, folder, *deps = line.split()
        libraries.append((name, folder, deps))
    return libraries


def split_implied(deps):
    """(declared, implied): a "+" marks a dependency the library's kind brings."""
    return [d for d in deps if not d.startswith('+')], [d[1:] for d in deps if d.startswith('+')]


def check(root, libraries):
    """(faults, closures): closures maps each library to its link closure, in layer order."""
    root = Path(root)
    order = {name: i for i, (name, _, _) in enumerate(libraries)}
    folder_of = {name: folder for name, folder, _ in libraries}
    deps_of = {name: [d.lstrip('+') for d in deps] for name, _, deps in libraries}
    owner = {folder: name for name, folder, _ in libraries}
    faults = []

    def closure(name):
        seen, stack = set(), list(deps_of.get(name, ()))
        while stack:
            dep = stack.pop()
            if dep not in seen:
                seen.add(dep)
                stack.extend(deps_of.get(dep, ()))
        return seen

    closures = {}
    for name, folder, deps in libraries:
        for dep in deps_of[name]:
            if dep not in order:
                faults.append(f'{name} depends on {dep}, which is no library of the tree')
            elif order[dep] > order[name]:
                faults.append(f'{name} depends on {dep}, a higher layer (added after it)')
        reach = closure(name)
        if name in reach:
            faults.append(f'{name} depends on itself through its dependencies')
        reach.discard(name)
        closures[name] = sorted(reach, key=lambda n: order.get(n, len(order)))

    for name, folder, deps in libraries:
        allowed = set(closures[name]) | {name}
        included = set()
        for path in sorted((root / folder).glob('*')):
            if path.suffix not in ('.cpp', '.h') or not path.is_file():
                continue
            rel = path.relative_to(root)
            for header in INCLUDE.findall(path.read_text(errors='replace')):
                target = str(Path(header).parent)
                if target == '.':
                    continue
                lib = owner.get(target)
                if lib is None:
                    faults.append(f'{rel}: includes "{header}", but no library owns {target}/')
                    continue
                included.add(lib)
                if lib not in allowed:
                    if name in closures[lib]:
                        faults.append(f'{rel}: includes "{header}" of {lib}, a higher layer than {name} (it '
                                      f'depends on {name})')
                    else:
                        faults.append(f'{rel}: includes "{header}" of {lib}, which {name} does not declare '
                                      '(directly or through a declared library)')
        for dep in split_implied(deps)[0]:
            if dep in order and dep not in included:
                faults.append(f'{name} declares {dep} ({folder_of[dep]}/), but its files include nothing of it')
    return faults, closures


def main():
    root, map_file, closure_file = sys.argv[1:4]
    libraries = read_map(map_file)
    faults, closures = check(root, libraries)
    Path(closure_file).write_text(
        '# library: its link closure among the libraries of the tree, lowest layer first\n'
        + ''.join(f'{name}: {" ".join(closures[name])}\n' for name, _, _ in libraries))
    for fault in faults:
        print(f'layer check: {fault}', file=sys.stderr)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
