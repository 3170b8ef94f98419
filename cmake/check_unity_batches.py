#!/usr/bin/python3
"""check_unity_batches.py <unity file>... : the sources one unity file includes compile as one
translation unit, so what each of them keeps to itself must stay apart. Fails when

- two sources of one batch define the same file-local name (anonymous namespace, static, a
  constant at namespace scope, a type or alias of the file, a macro): either the second does not
  compile, or, worse, an overload of the first file quietly wins a call of the second;
- a file-local function (or macro) of one source is named in another source of the batch, where
  it joins the overloads the other source meant to call;
- a source has `using namespace` outside any function, which reaches every later source;
- a source compiled once per instruction set (it includes hwy/foreach_target.h, which includes
  the source itself again) is batched: it must compile alone (korv_library sees to that when it
  configures, so this means the build was not configured again since the include came).

check_unity_batches.py --folders <dir>... treats each folder as one batch (for a survey)."""
import re
import sys
from pathlib import Path

UNITY_INCLUDE = re.compile(r'^#include\s+"([^"]+)"', re.MULTILINE)
PER_TARGET = re.compile(r'^#include <hwy/foreach_target.h>', re.MULTILINE)
CLASS_KEYS = {'class', 'struct', 'union', 'enum'}
# Words before a parenthesis that do not name a function.
NOT_NAMES = {'decltype', 'alignas', '__attribute__', 'sizeof', 'alignof', 'noexcept', 'requires',
             'static_assert', 'operator', 'return', 'explicit'}


def strip_code(text):
    """The text without comments, literals and preprocessor lines, and the macros it defines
    (those not undefined again)."""
    out, macros = [], {}
    i, n = 0, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c == '#':
            j = i
            while True:  # a directive with its continuation lines
                k = text.find('\n', j)
                k = n if k < 0 else k
                if k > j and text[k - 1] == '\\':
                    j = k + 1
                    continue
                break
            line = re.sub(r'/\*.*?\*/|//.*', '', text[i:k].replace('\\\n', ' '))
            m = re.match(r'#\s*(define|undef)\s+(\w+)', line)
            if m and m.group(1) == 'define':
                macros[m.group(2)] = True
            elif m:
                macros.pop(m.group(2), None)
            i = k
            continue
        if c == '\n':
            at_line_start = True
            out.append(c)
            i += 1
            continue
        if c in ' \t\r':
            out.append(c)
            i += 1
            continue
        at_line_start = False
        if text.startswith('//', i):
            k = text.find('\n', i)
            i = n if k < 0 else k
        elif text.startswith('/*', i):
            k = text.find('*/', i + 2)
            i = n if k < 0 else k + 2
            out.append(' ')
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            end = text.find(')' + m.group(1) + '"', i) if m else -1
            i = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""')
        elif c in '"\'':
            if c == "'" and i > 0 and text[i - 1].isalnum():  # digit separator
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            i = j + 1
            out.append('""')
        else:
            out.append(c)
            i += 1
    return ''.join(out), set(macros)


TOKEN = re.compile(r'[A-Za-z_]\w*|\d[\w.]*|::|->|\S')


def skip_angles(toks, i):
    """Index past a balanced <...> starting at toks[i] == '<'."""
    depth = 0
    while i < len(toks):
        if toks[i] in ('<', '(', '['):
            depth += 1
        elif toks[i] in ('>', ')', ']'):
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


class Source:
    """The names one source file introduces at namespace scope."""

    def __init__(self, path, text=None):
        self.path = Path(path)
        code, self.macros = strip_code(self.path.read_text(errors='replace') if text is None else text)
        self.tokens = TOKEN.findall(code)
        self.local = {}  # file-local name -> (kind, innermost named namespace)
        self.members, self.member_ranges = set(), []
        self.using_namespaces = []
        self._scan()
        for m in self.macros:
            self.local.setdefault(m, ('macro', ''))

    def _scan(self):
        t = self.tokens
        scopes = []  # ('named', name) or ('anon', '')
        stmt = []
        i = 0
        while i < len(t):
            tok = t[i]
            if tok == '}':
                if scopes:
                    scopes.pop()
                stmt = []
                i += 1
                continue
            if tok == ';':
                self._declaration(stmt, scopes)
                stmt = []
                i += 1
                continue
            if tok != '{':
                stmt.append(tok)
                i += 1
                continue
            # An opening brace at namespace scope: a namespace, a type, a function body or an initializer.
            if stmt and stmt[0] in ('namespace', 'inline') and 'namespace' in stmt[:2]:
                names = [x for x in stmt[stmt.index('namespace') + 1:] if re.match(r'[A-Za-z_]', x)]
                scopes.append(('named', names[-1]) if names else ('anon', ''))  # a::b: one brace, b
                stmt = []
                i += 1
                continue
            if stmt and stmt[0] == 'extern' and all(x == '"' for x in stmt[1:]):  # extern "C" {
                scopes.append(('named', ''))
                stmt = []
                i += 1
                continue
            head = self._without_template_heads(stmt)
            close = self._matching(i)
            d0 = self._depth0(head)
            inside_parens = head.count('(') > head.count(')')
            keys = [k for k, x in enumerate(d0) if x in CLASS_KEYS]
            if inside_parens or '=' in d0:
                stmt += t[i:close + 1]  # an initializer: the statement goes on to its ';'
            elif keys and '(' not in d0[:keys[0]]:
                self._type(d0, keys[0], i, scopes)
                stmt = ['__type_body__']  # `struct X {...} x;` ends at its ';'
            elif '(' in d0:
                if self._init_list(head) is not None and t[i - 1] not in (')', '}', 'const', 'override', 'noexcept'):
                    stmt += t[i:close + 1]  # a member's braced initializer in an initializer list
                else:
                    self._declaration(stmt, scopes, body=True)
                    stmt = []
            else:
                stmt += t[i:close + 1]  # a braced initializer: `const Limits kLimits{1, 2};`
            i = close + 1

    def _matching(self, i):
        depth = 0
        for k in range(i, len(self.tokens)):
            if self.tokens[k] == '{':
                depth += 1
            elif self.tokens[k] == '}':
                depth -= 1
                if depth == 0:
                    return k
        return len(self.tokens) - 1

    @staticmethod
    def _without_template_heads(stmt):
        s = list(stmt)
        while s and s[0] == 'template' and len(s) > 1 and s[1] == '<':
            s = s[skip_angles(s, 1):]
        return s

    @staticmethod
    def _depth0(s):
        """The tokens outside parentheses, brackets, braces and template argument lists; an operator's
        name as one token."""
        out, depth, k = [], 0, 0
        while k < len(s):
            tok = s[k]
            if tok == 'operator' and depth == 0:
                j = k + 1
                if s[j:j + 2] == ['(', ')']:
                    j += 2
                while j < len(s) and s[j] != '(':
                    j += 1
                out.append('operator' + ''.join(s[k + 1:j]))
                k = j
                continue
            if tok == '<' and k > 0 and re.match(r'[A-Za-z_]', s[k - 1]):
                k = skip_angles(s, k)
                out.append('<>')
                continue
            if tok in ('(', '[', '{'):
                if depth == 0:
                    out.append(tok)
                depth += 1
            elif tok in (')', ']', '}'):
                depth -= 1
            elif depth == 0:
                out.append(tok)
            k += 1
        return out

    @staticmethod
    def _init_list(head):
        """Index of a constructor initializer list's ':' after the parameter list, if any."""
        depth = 0
        seen_params = False
        for k, tok in enumerate(head):
            if tok in ('(', '['):
                depth += 1
            elif tok in (')', ']'):
                depth -= 1
                seen_params = seen_params or depth == 0
            elif tok == ':' and depth == 0 and seen_params:
                return k
        return None

    def _define(self, name, kind, scopes):
        namespace = next((n for k, n in reversed(scopes) if k == 'named'), '')
        self.local.setdefault(name, (kind, namespace))

    def _type(self, d0, key, brace, scopes):
        end = self._matching(brace)
        names = [x for x in d0[key + 1:] if re.match(r'[A-Za-z_]\w*$', x) and x not in ('class', 'struct', 'final')]
        colon = d0.index(':', key) if ':' in d0[key:] else len(d0)
        anonymous = any(k == 'anon' for k, _ in scopes)
        if names and d0.index(names[0], key) < colon and (anonymous or d0[-1] != '::'):
            self._define(names[0], 'type', scopes)
        body = self.tokens[brace + 1:end]
        if d0[key] == 'enum' and d0[key + 1:key + 2] not in (['class'], ['struct']):
            # the enumerators of an unscoped enumeration live in the enclosing namespace
            for j, tok in enumerate(body):
                if re.match(r'[A-Za-z_]', tok) and (j == 0 or body[j - 1] == ','):
                    self._define(tok, 'variable', scopes)
        else:
            # member functions hide namespace-scope names inside their class
            depth = 0
            for j, tok in enumerate(body):
                if tok == '{':
                    depth += 1
                elif tok == '}':
                    depth -= 1
                elif depth == 0 and j + 1 < len(body) and body[j + 1] == '(':
                    self.members.add(tok)
                    self.member_ranges.append((brace, end))

    def _declaration(self, stmt, scopes, body=False):
        if not stmt or stmt[0] in ('static_assert', 'friend', '__type_body__'):
            return
        if stmt[0] == 'template' and stmt[1:2] != ['<']:
            return  # an explicit instantiation
        if stmt[0] == 'extern' and stmt[1:2] == ['template']:
            return
        s = self._without_template_heads(stmt)
        if not s:
            return
        anonymous = any(k == 'anon' for k, _ in scopes)
        if s[0] == 'using':
            if s[1:2] == ['namespace']:
                self.using_namespaces.append(''.join(s[2:]))
            elif '=' in s:
                self._define(s[1], 'type', scopes)
            return
        d0 = self._depth0(s)
        if s[0] == 'typedef':
            names = [x for x in d0 if re.match(r'[A-Za-z_]\w*$', x)]
            if names:
                self._define(names[-1], 'type', scopes)
            return
        static = 'static' in d0
        constant = ('const' in d0 or 'constexpr' in d0) and 'extern' not in d0 and 'inline' not in d0
        # A function: the first name before '(' at depth 0; a qualified name (a member, or a
        # function of a named namespace) or an operator belongs to somebody else.
        for k in range(1, d0.index('=') if '=' in d0 else len(d0)):
            if d0[k] == '(' and re.match(r'[A-Za-z_]\w*$', d0[k - 1]) and d0[k - 1] not in NOT_NAMES:
                if d0[k - 2:k - 1] == ['::'] or d0[k - 1].startswith('operator'):
                    return
                if anonymous or static:
                    self._define(d0[k - 1], 'function', scopes)
                elif constant and not body:  # `const Foo kFoo(1, 2);`
                    self._define(d0[k - 1], 'variable', scopes)
                return
        if body or not (anonymous or static or constant):
            return
        # Variables: each declarator's name stands before '=', '[', '{', ',' or the end.
        for k, tok in enumerate(d0):
            if (re.match(r'[A-Za-z_]\w*$', tok) and tok not in ('const', 'constexpr', 'static')
                    and (k + 1 == len(d0) or d0[k + 1] in ('=', '[', '{', ','))
                    and d0[k - 1:k] != ['::']):
                self._define(tok, 'variable', scopes)

    def uses(self, name, namespace):
        """Whether the source names `name` where a file-local `name` of `namespace` could be
        found: not as a member (a.name, p->name), not inside a class that has a member of that
        name, not qualified by another namespace."""
        t = self.tokens
        for k, tok in enumerate(t):
            if tok != name or (k and t[k - 1] in ('.', '->')):
                continue
            if k >= 2 and t[k - 1] == '::' and t[k - 2] != namespace:
                continue
            if name in self.members and any(a < k < b for a, b in self.member_ranges):
                continue
            return True
        return False


def check(batches):
    """Faults of each batch: a list of (batch name, [source paths])."""
    faults = []
    for batch, paths in batches:
        sources = [Source(p) for p in paths]
        for s in sources:
            if PER_TARGET.search(s.path.read_text()):
                faults.append(f'{batch}: {s.path.name} includes hwy/foreach_target.h and must compile alone: '
                              'configure the build again')
        for s in sources:
            for ns in s.using_namespaces:
                faults.append(f'{batch}: {s.path.name} has `using namespace {ns}` at namespace scope, '
                              'which reaches every later source of the batch')
        for a_index, a in enumerate(sources):
            for name, (kind, namespace) in sorted(a.local.items()):
                for b in sources[a_index + 1:]:
                    if name in b.local:
                        faults.append(f'{batch}: {a.path.name} and {b.path.name} both define file-local "{name}"')
                for b in sources:
                    if b is a or name in b.local:
                        continue
                    if kind in ('function', 'macro') and b.uses(name, namespace):
                        faults.append(f'{batch}: file-local {kind} "{name}" of {a.path.name} is named in {b.path.name}')
    return faults


def unity_batches(files):
    for f in files:
        f = Path(f)
        batch = f'{f.parent.parent.name.removesuffix(".dir")}/{f.stem.removesuffix("_cxx")}'
        yield batch, [Path(p) for p in UNITY_INCLUDE.findall(f.read_text())]


def main():
    args = sys.argv[1:]
    if args and args[0] == '--folders':
        batches = [(d, sorted(Path(d).glob('*.cpp'))) for d in args[1:]]
    else:
        batches = list(unity_batches(args))
    faults = check(batches)
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print('check_unity_batches: rename the file-local names so that each says what it is; move a '
              '`using namespace` into the functions, or name the source ALONE in its korv_library', file=sys.stderr)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
