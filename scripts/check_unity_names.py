#!/usr/bin/env python3
"""Fails when two source files that can share a batch of the batched (unity) build define the
same file-local name.

A batch is one compiler run over the files of one folder of a target (CMakeLists.txt: one
unity group per folder), so whatever one file keeps to itself reaches every later file of its
folder: the anonymous namespaces of all the files are one namespace there. A name that two
files of a folder define stops the batch (a redefinition), or, for two functions that differ
in their parameters, becomes a pair of overloads and a call may silently pick the other file's.
File-local here means: what an anonymous namespace declares (functions, variables, types,
aliases, the enumerators of a plain enum), what a named namespace declares `static`, `const`
or `constexpr`, the types and aliases a source file defines at namespace scope, and the macros
it defines and does not undefine. A function kept to one file is reported too where another
file of the folder offers a function of the same name (the two would overload in the batch).
The same alias or namespace alias written alike in two files
is allowed (the language allows it again); a `using namespace` at namespace scope is reported
too, since it changes what the later files' names mean.

Usage: check_unity_names.py [file ...]: with files, takes them as one batch (for the check's
own test); without, every folder of src/ and tests/ whose files are batched."""
import os
import re
import sys
from collections import defaultdict

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
# The folders whose sources are compiled in batches, one batch per folder below them; the
# rest are built file by file (tests/support) or one file per program (bench/, fuzz/).
BATCHED = ("src", "tests")
UNBATCHED = ("tests/support", "tests/data")

TOKEN = re.compile(r"""
    (?P<raw>R"(?P<delim>[^()\\\s]{0,16})\((?:.|\n)*?\)(?P=delim)")
  | (?P<string>(?:u8|[uUL])?"(?:\\.|[^"\\\n])*")
  | (?P<char>(?:u8|[uUL])?'(?:\\.|[^'\\\n])*')
  | (?P<comment>//[^\n]*|/\*(?:.|\n)*?\*/)
  | (?P<pp>^[ \t]*\#(?:\\\n|[^\n])*)
  | (?P<ident>[A-Za-z_]\w*)
  | (?P<number>\.?\d(?:[\w.']|[eEpP][+-])*)
  | (?P<punct>::|->|<=>|&&|\|\||==|!=|<=|>=|<<=|>>=|[-+*/%&|^!~<>=]=?|[{}()\[\];,.?:\#@$\\])
  | (?P<space>\s+)
""", re.VERBOSE | re.MULTILINE)
DEFINE = re.compile(r"^[ \t]*#[ \t]*define[ \t]+([A-Za-z_]\w*)")
UNDEF = re.compile(r"^[ \t]*#[ \t]*undef[ \t]+([A-Za-z_]\w*)")
SPECIFIERS = {"static", "inline", "constexpr", "consteval", "constinit", "const", "volatile", "thread_local",
              "extern", "mutable", "typename"}
HEAD_STOPS = {"(", "=", "{", "[", ";"}


def tokens(text: str):
    """The tokens of a source file (strings as one token, comments dropped) and the macros it
    defines, less those it undefines again."""
    out, macros = [], {}
    line, counted = 1, 0
    for m in TOKEN.finditer(text):
        kind = m.lastgroup
        if kind in ("space", "comment"):
            continue
        line += text.count("\n", counted, m.start())
        counted = m.start()
        if kind == "pp":
            if d := DEFINE.match(m.group()):
                macros[d.group(1)] = line
            elif u := UNDEF.match(m.group()):
                macros.pop(u.group(1), None)
            continue
        out.append(('"' if kind in ("raw", "string", "char") else m.group(), line))
    return out, macros


def skip_angles(words: list[str], i: int) -> int:
    """The index after the template argument list that starts at words[i] ("<")."""
    depth, parens = 0, 0
    while i < len(words):
        w = words[i]
        if w in ("(", "["):
            parens += 1
        elif w in (")", "]"):
            parens -= 1
        elif parens == 0 and w == "<":
            depth += 1
        elif parens == 0 and w in (">", ">>"):
            depth -= 1 if w == ">" else 2
            if depth <= 0:
                return i + 1
        elif w in ("{", "{}", ";"):
            return i
        i += 1
    return i


def skip_attributes(words: list[str], i: int) -> int:
    """The index after the attributes ([[...]], __attribute__((...)), alignas(...)) at words[i]."""
    while i < len(words):
        if words[i:i + 2] == ["[", "["]:
            close = next((j for j in range(i + 2, len(words) - 1) if words[j:j + 2] == ["]", "]"]), len(words) - 2)
            i = close + 2
        elif words[i] in ("__attribute__", "alignas", "__declspec") and words[i + 1:i + 2] == ["("]:
            depth, i = 0, i + 1
            while i < len(words):
                depth += {"(": 1, ")": -1}.get(words[i], 0)
                i += 1
                if depth == 0:
                    break
        else:
            return i
    return i


def defined_type(words: list[str], j: int):
    """Where words[j] starts the definition of a struct, class, union or enum: the index of its
    name; else None (an elaborated type in a declaration, a type only declared)."""
    if j >= len(words) or words[j] not in ("struct", "class", "union", "enum"):
        return None
    k = skip_attributes(words, j + (2 if words[j] == "enum" and words[j + 1:j + 2] in (["class"], ["struct"]) else 1))
    if k + 1 < len(words) and IDENT.match(words[k]) and words[k + 1] in ("{}", ":", "final"):
        return k
    return None


def next_at_top(words: list[str], k: int, stops) -> int:
    """The index of the first of `stops` from words[k] on that stands outside parentheses,
    square brackets and template arguments."""
    depth = 0
    while k < len(words) and not (depth == 0 and words[k] in stops):
        if words[k] == "<" and k > 0 and IDENT.match(words[k - 1]):
            k = skip_angles(words, k)
            continue
        depth += {"(": 1, "[": 1, ")": -1, "]": -1}.get(words[k], 0)
        k += 1
    return k


def outside_brackets(words: list[str]) -> list[str]:
    """The words that stand outside every pair of parentheses and square brackets."""
    out, depth = [], 0
    for w in words:
        if w in ("(", "["):
            depth += 1
        elif w in (")", "]"):
            depth -= 1
        elif depth == 0:
            out.append(w)
    return out


IDENT = re.compile(r"[A-Za-z_]\w*$")
# Qualifiers that may stand between a function's parameters and its body.
AFTER_PARAMETERS = {")", "const", "noexcept", "override", "final", "&", "&&", "volatile"}


class Names:
    """What one file defines that is its own, with the line of each."""

    def __init__(self, path: str, text: str):
        self.path = path
        self.found: dict[str, tuple[int, str, str]] = {}  # name -> (line, kind, text of an alias)
        self.public: dict[str, int] = {}                  # functions the file offers others -> line
        self.directives: list[int] = []                   # lines of `using namespace` at namespace scope
        toks, macros = tokens(text)
        for name, line in macros.items():
            self.add(name, line, "macro")
        self.walk(toks)

    def add(self, name: str, line: int, kind: str, alias: str = ""):
        if name and name not in self.found:
            self.found[name] = (line, kind, alias)

    def walk(self, toks):
        # Namespace-like scopes: "file", "named", "anonymous", "linkage". A brace of anything
        # else (a class, a function, an initializer) is read as one token "{}" of the
        # declaration it belongs to, its words kept for an enum's enumerators.
        stack = ["file"]
        statement: list[tuple[str, int]] = []
        depth, body = 0, []
        for value, line in toks:
            if depth:
                if value == "{":
                    depth += 1
                elif value == "}":
                    depth -= 1
                if depth:
                    body.append((value, line))
                    continue
                statement.append(("{}", line))
                self.enumerators(statement, body, stack[-1])
                if self.ends_with_body(statement):
                    self.declaration(statement, stack[-1])
                    statement = []
                continue
            if value == "namespace" and statement and statement[-1][0] not in ("inline", "using"):
                # Only a declaration starts so: what stands before it has ended.
                self.declaration(statement, stack[-1])
                statement = []
            if value == "{":
                words = [w for w, _ in statement]
                if words[:1] == ["namespace"] or words[:2] == ["inline", "namespace"]:
                    stack.append("anonymous" if words[-1] == "namespace" else "named")
                    statement = []
                elif words == ["extern", '"']:
                    stack.append("linkage")
                    statement = []
                else:
                    depth, body = 1, []
                continue
            if value == "}":
                if len(stack) > 1:
                    stack.pop()
                statement = []
                continue
            statement.append((value, line))
            if value == ";":
                self.declaration(statement, stack[-1])
                statement = []

    @staticmethod
    def ends_with_body(statement) -> bool:
        """Whether the brace just closed was a function's body (no semicolon follows one)."""
        words = [w for w, _ in statement[:-1]]
        i = skip_attributes(words, skip_angles(words, 1) if words[:1] == ["template"] else 0)
        while i < len(words) and words[i] in SPECIFIERS:
            i += 1
        if i >= len(words) or defined_type(words, i) is not None or words[i:i + 1] == ["enum"]:
            return False
        top = outside_brackets(words[i:])
        if "=" in top:
            return False  # an initializer: a lambda's body, a braced value
        if "(" not in words:
            return words[:1] == ["extern"]
        if "->" in top or ":" in top:
            return True  # a trailing return type, a constructor's initializers
        return words[-1] in AFTER_PARAMETERS

    def enumerators(self, statement, body, scope: str):
        words = [w for w, _ in statement]
        i = 0
        while i < len(words) and words[i] in SPECIFIERS | {"typedef"}:
            i += 1
        if scope == "file" or i >= len(words) or words[i] != "enum" or \
                (i + 1 < len(words) and words[i + 1] in ("class", "struct")):
            return
        level, expect = 0, True
        for value, line in body:
            if value in ("(", "["):
                level += 1
            elif value in (")", "]"):
                level -= 1
            elif level == 0 and value == ",":
                expect = True
            elif level == 0 and expect and IDENT.match(value):
                self.add(value, line, "enumerator")
                expect = False

    def declaration(self, statement, scope: str):
        words = [w for w, _ in statement]
        lines = [n for _, n in statement]
        anonymous = scope == "anonymous"
        i = skip_attributes(words, skip_angles(words, 1) if words[:1] == ["template"] else 0)
        if i >= len(words):
            return
        first = words[i]
        if first in ("static_assert", "friend") or (first == "extern" and not anonymous):
            return
        if first == "using":
            if words[i + 1:i + 2] == ["namespace"]:
                self.directives.append(lines[i])
            elif i + 2 < len(words) and words[i + 2] == "=":
                self.add(words[i + 1], lines[i + 1], "alias", " ".join(words[i + 3:]))
            elif words[-2:-1] and IDENT.match(words[-2]):
                # A using-declaration: the name of what it names, as an alias of it.
                self.add(words[-2], lines[-2], "alias", " ".join(words[i + 1:-1]))
            return
        if first == "namespace":
            if i + 2 < len(words) and words[i + 2] == "=":
                self.add(words[i + 1], lines[i + 1], "alias", " ".join(words[i + 3:]))
            return
        if first == "typedef":
            names = [j for j in range(i + 1, len(words)) if IDENT.match(words[j])]
            if names:
                self.add(words[names[-1]], lines[names[-1]], "alias", " ".join(words[i + 1:names[-1]]))
            return
        specifiers = set()
        j = i
        while j < len(words) and words[j] in SPECIFIERS:
            specifiers.add(words[j])
            j += 1
        if (k := defined_type(words, j)) is not None:
            # A type defined here: its own in a source file, at any namespace scope.
            self.add(words[k], lines[k], "type")
            return
        if words[j:j + 1] == ["enum"] or (words[j:j + 1] in (["struct"], ["class"], ["union"]) and words[-1] == ";"
                                          and len(outside_brackets(words[j:])) <= 3):
            return  # an enum without a name, or a type only declared
        # A function or variables: in each declarator, the last name before the first of
        # ( = { [ , ; at the top.
        local = anonymous or "static" in specifiers
        constant = bool(specifiers & {"const", "constexpr"}) and "inline" not in specifiers
        k = j
        while k < len(words):
            name_at = -1
            while k < len(words):
                w = words[k]
                if w == "<" and name_at >= 0:
                    k = skip_angles(words, k)
                    continue
                if w in HEAD_STOPS or w in ("{}", ","):
                    break
                if w == "operator":
                    return
                if IDENT.match(w) and w not in SPECIFIERS:
                    name_at = k
                k += 1
            if name_at < 0 or (name_at > 0 and words[name_at - 1] == "::"):
                return  # a member of a class defined elsewhere
            name = words[name_at]
            function = k < len(words) and words[k] == "("
            if function:
                # A name with no type before it is a macro's use (TEST, ...), not a function.
                if name_at > j and local:
                    self.add(name, lines[name_at], "function")
                elif name_at > j and scope in ("file", "named"):
                    self.public.setdefault(name, lines[name_at])
                return
            if local or constant:
                self.add(name, lines[name_at], "variable")
            # On to the next declarator, past the initializer.
            k = next_at_top(words, k, (",", ";")) + 1


def batches() -> dict[str, list[str]]:
    """The files of each batched folder, by folder."""
    found = defaultdict(list)
    for top in BATCHED:
        for dirpath, dirs, files in os.walk(os.path.join(ROOT, top)):
            dirs.sort()
            rel = os.path.relpath(dirpath, ROOT).replace(os.sep, "/")
            if rel in UNBATCHED or any(rel.startswith(u + "/") for u in UNBATCHED):
                continue
            for name in sorted(files):
                if name.endswith(".cpp"):
                    found[rel].append(os.path.join(dirpath, name))
    return found


def clashes(paths: list[str]) -> list[str]:
    """The report lines for one batch's files."""
    names = []
    for path in paths:
        with open(path, encoding="utf-8", errors="replace") as f:
            names.append(Names(path, f.read()))
    rel = {n.path: os.path.relpath(n.path, ROOT) if n.path.startswith(ROOT + os.sep) else n.path for n in names}
    out = []
    defined = defaultdict(list)
    for n in names:
        for name, (line, kind, alias) in n.found.items():
            defined[name].append((n, line, kind, alias))
        for line in n.directives:
            if len(paths) > 1:
                out.append(f"{rel[n.path]}:{line}: `using namespace` at namespace scope reaches the other files "
                           f"of its batch")
    for name, where in sorted(defined.items()):
        if len(where) < 2:
            continue
        if all(kind == "alias" for _, _, kind, _ in where) and len({a for *_, a in where}) == 1:
            continue  # the same alias again
        places = ", ".join(f"{rel[n.path]}:{line}" for n, line, _, _ in where)
        out.append(f"{name}: defined in {len(where)} files of one batch ({places})")
    # A function one file keeps to itself beside a function of the same name that another file
    # of the batch offers: in the batch they are overloads, and a call in the later file may
    # take the first file's.
    for n in names:
        for name, (line, kind, _) in sorted(n.found.items()):
            if kind != "function":
                continue
            for other in names:
                if other is not n and name in other.public:
                    out.append(f"{name}: kept to {rel[n.path]}:{line}, overloads the function of "
                               f"{rel[other.path]}:{other.public[name]} in one batch")
    return out


def main(argv: list[str]) -> int:
    groups = {"given": argv} if argv else batches()
    out = []
    for folder in sorted(groups):
        out += clashes(groups[folder])
    for line in out:
        print(line)
    files = sum(len(p) for p in groups.values())
    print(f"{len(out)} clash(es) of file-local names in {len(groups)} batch(es) of {files} files")
    return 1 if out else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
