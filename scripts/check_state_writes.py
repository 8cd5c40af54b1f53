#!/usr/bin/env python3
"""Lists the writes of one subsystem into state that another subsystem owns, and fails on any
that the allowance list (scripts/state_writes_allowed.txt) does not name.

Each field of App has one owner: the folder whose *_state.h declares it (App's own members
belong to app/). Another folder reads it directly but changes it through the owner's function
(`SetActiveSide`, not `app.ActiveSide = ...`). A write is an assignment, a compound assignment,
++ or --, or a call of a changing member function (push_back, clear ...), on a path that starts
at an App (`app.`, `app_.`) or at a reference of a state type (`SideState& s = ...`), as far as
a reading of the text can tell.

The allowance list holds "file field" lines: the writes that remain. It only shrinks: a line
that no longer matches a write fails too, so that it is taken out when its write goes."""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, ".."))
SRC = os.path.join(ROOT, "src")
ALLOWED = os.path.join(HERE, "state_writes_allowed.txt")
# The allowance list only shrinks: lower this with it, never raise it.
MOST_ALLOWED = 10

ASSIGN = r"(?:=(?!=)|\+=|-=|\*=|/=|%=|\|=|&=|\^=|<<=|>>=|\+\+|--)"
MUTATORS = ("push_back", "emplace_back", "pop_back", "clear", "resize", "erase", "insert", "assign",
            "swap", "fill", "reset", "emplace", "Add", "Clear", "Set", "Remove", "Register")
# An index or a member after the field: [..], .name
CHAIN = r"(?:\s*\[[^\]\[]*(?:\[[^\]\[]*\][^\]\[]*)*\]|\s*\.\s*\w+)*"


def strip_comments(text: str) -> str:
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    # String literals hold no code; keep their length so that columns stay where they were.
    return re.sub(r'"(?:\\.|[^"\\\n])*"', lambda m: '"' + " " * (len(m.group(0)) - 2) + '"', text)


def struct_fields(text: str, name: str) -> list[str]:
    """The members declared at the top level of `struct name { ... };`."""
    m = re.search(r"\bstruct\s+" + re.escape(name) + r"\b[^{;]*\{", text)
    if not m:
        return []
    depth, i, start = 1, m.end(), m.end()
    while depth and i < len(text):
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        i += 1
    body, top, depth = text[start:i - 1], [], 0
    for ch in body:
        if ch in "{(":
            depth += 1
        elif ch in "})":
            depth -= 1
        elif depth == 0:
            top.append(ch)
    fields = []
    for decl in "".join(top).split(";"):
        decl = decl.strip()
        if not decl or decl.startswith(("using", "static", "friend", "enum", "struct", "class")):
            continue
        decl = re.sub(r"\s*=.*$", "", decl, flags=re.S)
        decl = re.sub(r"\s*\[[^\]]*\]$", "", decl)
        m2 = re.search(r"(\w+)\s*$", decl)
        if m2 and not decl.endswith(")"):
            fields.append(m2.group(1))
    return fields


def read(path: str) -> str:
    with open(path, encoding="utf-8", errors="replace") as f:
        return strip_comments(f.read())


def owners() -> tuple[dict[str, str], dict[str, str]]:
    """Field name to owning folder, and state type to owning folder."""
    app = read(os.path.join(SRC, "app", "app.h"))
    bases = re.search(r"struct\s+App\s*:\s*([^{]*)\{", app).group(1)
    field_owner: dict[str, str] = {f: "app" for f in struct_fields(app, "App")}
    type_owner: dict[str, str] = {}
    headers = {}
    for dirpath, _, files in os.walk(SRC):
        for name in files:
            if name.endswith("_state.h") or name == "options.h":
                rel = os.path.relpath(os.path.join(dirpath, name), SRC).replace(os.sep, "/")
                headers[rel] = read(os.path.join(dirpath, name))
    for rel, text in headers.items():
        folder = rel.split("/", 1)[0]
        for t in re.findall(r"\bstruct\s+(\w+)\s*(?::[^{;]*)?\{", text):
            type_owner[t] = folder
    for base in re.findall(r"\b(\w+)\b", bases):
        for rel, text in headers.items():
            for f in struct_fields(text, base):
                field_owner.setdefault(f, rel.split("/", 1)[0])
    return field_owner, type_owner


def accessors(type_owner: dict[str, str]) -> dict[str, str]:
    """Functions that give a reference to state (`SideState& Active(App& app)`): name -> owner."""
    types = "|".join(sorted(type_owner, key=len, reverse=True))
    found: dict[str, str] = {}
    for dirpath, _, files in os.walk(SRC):
        for name in files:
            if name.endswith((".h", ".cpp")):
                text = read(os.path.join(dirpath, name))
                for m in re.finditer(r"\b(" + types + r")\s*&\s*(\w+)\s*\(\s*(?:const\s+)?App\b", text):
                    found[m.group(2)] = type_owner[m.group(1)]
    return found


def writes_in(rel: str, text: str, field_owner: dict[str, str], type_owner: dict[str, str],
              accessor_owner: dict[str, str]):
    source = rel.split("/", 1)[0]
    apps = {"app", "app_"} | set(re.findall(r"\bApp\s*[&*]\s*(\w+)", text))
    app_root = r"\b(?:" + "|".join(sorted(apps)) + r")\s*(?:\.|->)\s*"
    # References (and pointers) into state: name -> (offset, owner), the latest wins. A name
    # declared with a state type, or bound to a path that starts at an App.
    refs: list[tuple[int, str, str]] = []
    types = "|".join(sorted(type_owner, key=len, reverse=True))
    for m in re.finditer(r"\b(" + types + r")\s*[&*]\s*(\w+)\b", text):
        refs.append((m.start(), m.group(2), type_owner[m.group(1)]))
    for m in re.finditer(r"[\w:>]\s*&\s*(\w+)\s*=\s*" + app_root + r"(\w+)", text):
        owner = field_owner.get(m.group(2))
        if owner:
            refs.append((m.start(), m.group(1), owner))
    refs.sort()
    mut = "|".join(MUTATORS)
    tail = r"(?:\s*" + ASSIGN + r"|\s*\.\s*(?:" + mut + r")\s*\()"
    found = []

    def line_of(pos: int) -> int:
        return text.count("\n", 0, pos) + 1

    for m in re.finditer(app_root + r"(\w+)" + CHAIN + tail, text):
        field = m.group(1)
        owner = field_owner.get(field)
        if owner and owner != source:
            found.append((line_of(m.start()), field, owner))
    for m in re.finditer(r"(\+\+|--)\s*" + app_root + r"(\w+)", text):
        field = m.group(2)
        owner = field_owner.get(field)
        if owner and owner != source:
            found.append((line_of(m.start()), field, owner))
    for m in re.finditer(r"(?<![\w.>])(\w+)\s*(?:\.|->)\s*(\w+)" + CHAIN + tail, text):
        name, field = m.group(1), m.group(2)
        if name in apps:
            continue
        owner = None
        for pos, ref, folder in refs:
            if pos > m.start():
                break
            if ref == name:
                owner = folder
        if owner and owner != source:
            found.append((line_of(m.start()), f"{name}.{field}", owner))
    # Functions that give a reference into state: Active(app).X = ..., Side(app, i).X = ...
    if accessor_owner:
        names = "|".join(sorted(accessor_owner, key=len, reverse=True))
        for m in re.finditer(r"\b(" + names + r")\s*\(\s*(?:" + "|".join(sorted(apps)) +
                             r")\b[^()]*\)\s*\.\s*(\w+)" + CHAIN + tail, text):
            owner = accessor_owner[m.group(1)]
            if owner != source:
                found.append((line_of(m.start()), f"{m.group(1)}.{m.group(2)}", owner))
    return found


def main() -> int:
    field_owner, type_owner = owners()
    accessor_owner = accessors(type_owner)
    allowed: set[tuple[str, str]] = set()
    if os.path.exists(ALLOWED):
        with open(ALLOWED, encoding="utf-8") as f:
            for line in f:
                line = line.split("#", 1)[0].strip()
                if line:
                    path, field = line.split()
                    allowed.add((path, field))
    bad, seen, count = [], set(), 0
    for dirpath, _, files in os.walk(SRC):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")) or name.endswith("_state.h"):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, SRC).replace(os.sep, "/")
            for line, field, owner in writes_in(rel, read(path), field_owner, type_owner, accessor_owner):
                count += 1
                key = (f"src/{rel}", field.split(".", 1)[0] if "." in field else field)
                seen.add(key)
                if key not in allowed:
                    bad.append(f"src/{rel}:{line}: writes {field}, owned by {owner}/")
    stale = sorted(allowed - seen)
    for line in bad:
        print(line)
    for path, field in stale:
        print(f"{os.path.relpath(ALLOWED, ROOT)}: '{path} {field}' names no write any more: take it out")
    grown = len(allowed) > MOST_ALLOWED
    if grown:
        print(f"{os.path.relpath(ALLOWED, ROOT)} names {len(allowed)} writes, more than {MOST_ALLOWED}: it only shrinks")
    print(f"{count} write(s) across owners, {len(allowed)} allowed; {len(bad)} not allowed, {len(stale)} stale")
    return 1 if bad or stale or grown else 0


if __name__ == "__main__":
    sys.exit(main())
