#!/usr/bin/env python3
"""Lists the writes of one subsystem into state that another subsystem owns, and fails on any
that the allowance list (scripts/state_writes_allowed.txt) does not name.

Each field of App has one owner: the folder whose *_state.h declares the struct the field
belongs to (App's own members belong to app/, the fields of Options to shared/). Another
folder reads it directly but changes it through the owner's function (`SetActiveSide`, not
`app.ActiveSide = ...`).

The check reads the code as the compiler does (libclang, with the flags of the build's
compile_commands.json), so that a write is seen however it is spelt: an assignment, ++ or --,
a call of a changing member function (push_back, append, a map's [] ...), a field handed to a
function that takes it by non-const reference or pointer (std::swap, std::exchange, memset, a
helper of the writing folder ...), the output of a standard algorithm (std::fill, std::copy,
std::ranges::sort ...), or std::move out of it; and however the state is reached: from an App
or a reference to a state struct, through references, pointers, structured bindings, the loop
variable of a range for, iterators, the results of accessors (`back()`, `at(i)`, `Active(app)`)
and the references that functions of the program return. The owner of a write is the struct
of the innermost state field on its path, so that fields of one name in two structs are told
apart. A function of the owner's folder that takes the state (`Refresh(app.Sides[0])`, a
method of the field's own type declared in another header there) is the owner's way to change
it; a method that the state header itself gives a record (`row.Rename(...)`, `row.SizeText() =
...`, `row.Line().Edit()`) is the record's plain data, and changes it as a field write does.

The allowance list holds "file name" lines: the writes that remain, named by the file and by
the name the written path starts with (the App field, the reference or the accessor). It only
shrinks: a line that no longer matches a write fails too, so that it is taken out when its
write goes.

Results are kept per translation unit under ~/.cache/zarvik-state-writes, keyed by the
contents of every file of the program the unit reads, so that a second run reads only what
changed."""
import argparse
import hashlib
import json
import os
import pickle
import re
import shlex
import subprocess
import sys
import tempfile
from collections import defaultdict
from concurrent.futures import ProcessPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, ".."))
SRC = os.path.join(ROOT, "src")
ALLOWED = os.path.join(HERE, "state_writes_allowed.txt")
# The allowance list only shrinks: lower this with it, never raise it.
MOST_ALLOWED = 10

# The standard algorithms that change the elements their iterators or ranges reach. The output
# of a copying algorithm is the parameter the standard library calls `__result`.
IN_PLACE = {"fill", "fill_n", "generate", "generate_n", "iota", "sort", "stable_sort", "partial_sort",
            "nth_element", "reverse", "rotate", "shuffle", "unique", "remove", "remove_if", "replace",
            "replace_if", "partition", "stable_partition", "swap_ranges", "iter_swap", "inplace_merge",
            "make_heap", "push_heap", "pop_heap", "sort_heap", "next_permutation", "prev_permutation"}
OUTPUT_PARAMETER = "__result"
# The standard headers most units read: parsed once for every unit of the same flags.
PRECOMPILED = ("algorithm", "array", "cmath", "cstdint", "cstring", "functional", "map", "memory",
               "optional", "span", "string", "string_view", "unordered_map", "utility", "vector")


def import_clang():
    try:
        import clang.cindex as cindex
    except ImportError:
        # Debian installs the bindings for its own python3; another python3 first on PATH
        # (pyenv, a virtual environment) can use them as well.
        sys.path.extend(p for p in ("/usr/lib/python3/dist-packages",) if os.path.isdir(p))
        try:
            import clang.cindex as cindex
        except ImportError:
            return None
    try:
        cindex.conf.lib  # loads libclang itself, which the bindings name but do not bring
    except cindex.LibclangError:
        return None
    return cindex


def load_clang():
    cindex = import_clang()
    if cindex is None:
        # On a machine the set-up has not run on yet: the project's own script installs what
        # the check reads the code with, as it does for the build.
        print("the check reads the code with libclang (Debian: python3-clang-14); installing it", flush=True)
        subprocess.run(["bash", os.path.join(ROOT, "scripts", "setup.sh")], stdout=sys.stderr, check=False)
        cindex = import_clang()
    if cindex is None:
        print("cannot check: libclang's Python bindings (Debian: python3-clang-14) are not installed "
              "and scripts/setup.sh could not install them", flush=True)
        sys.exit(2)
    return cindex


ci = load_clang()
K = ci.CursorKind
T = ci.TypeKind
FUNCTIONS = {K.FUNCTION_DECL, K.CXX_METHOD, K.CONSTRUCTOR, K.DESTRUCTOR, K.CONVERSION_FUNCTION,
             K.FUNCTION_TEMPLATE}
CALLEES = {K.FUNCTION_DECL, K.CXX_METHOD, K.CONSTRUCTOR, K.CONVERSION_FUNCTION}
SCOPES = {K.NAMESPACE, K.LINKAGE_SPEC, K.UNEXPOSED_DECL}
CASTS = {K.UNEXPOSED_EXPR, K.PAREN_EXPR, K.CSTYLE_CAST_EXPR, K.CXX_STATIC_CAST_EXPR,
         K.CXX_CONST_CAST_EXPR, K.CXX_REINTERPRET_CAST_EXPR, K.CXX_FUNCTIONAL_CAST_EXPR,
         K.CXX_DYNAMIC_CAST_EXPR}
REFERENCES = (T.LVALUEREFERENCE, T.RVALUEREFERENCE)
NULLS = {K.CXX_NULL_PTR_LITERAL_EXPR, K.GNU_NULL_EXPR, K.INTEGER_LITERAL}
SMART_POINTERS = ("std::unique_ptr<", "std::shared_ptr<", "std::weak_ptr<", "std::__shared_ptr")
# The object a member function is called on when the call names none.
THIS = object()

# Values: where an expression leads, as far as one unit can tell.
#   None                          no state (a local, a copy, a value)
#   ("root", owner)               a whole state struct (owner: the folder that declares it)
#   ("state", owner, label)       a field of state; label is Struct.Field
#   ("field", owner, label, base) a field of a state struct, if base turns out to be state
#   ("param", function, index)    what a parameter of a function refers to ("this" for *this)
#   ("call", function, this, args, kept)
#                                 what a function of the program returns, known once every
#                                 unit has been read (functions: USRs); kept where its body
#                                 is nowhere (a port's interface)
#   ("effect", function, position, value)
#                                 what a function of the program changes of the object or the
#                                 argument at position ("this" or an index) it is handed
#                                 (value); where its body is nowhere, what its declaration
#                                 lets it change
#   ("any", values)               one of several


def kind(cursor):
    try:
        return cursor.kind
    except ValueError:
        return None  # a kind of node younger than these bindings: none the check looks at


def has_param(value) -> bool:
    return isinstance(value, tuple) and bool(value) and \
        (value[0] == "param" or any(has_param(v) for v in value if isinstance(v, tuple)))


def union(*values):
    values = tuple(v for v in values if v is not None)
    if not values:
        return None
    return values[0] if len(values) == 1 else ("any", values)


def state_folder(path: str, src: str):
    """The owning folder of a struct declared in the given file, if that file declares state."""
    rel = os.path.relpath(path, src).replace(os.sep, "/")
    if rel.startswith("../"):
        return None
    if rel.endswith("_state.h") or rel in ("app/app.h", "shared/options.h"):
        return rel.split("/", 1)[0]
    return None


class Unit:
    """Reads one translation unit: the writes its code of the program makes, and what its
    functions that return a reference or a pointer return."""

    def __init__(self, src: str):
        self.src = src + os.sep
        self.writes = []
        self.returns: dict[str, list] = {}
        self.effects: dict[str, set] = {}      # what each function changes in what it is handed
        self.texts: dict[str, bytes] = {}
        self.owners: dict[str, object] = {}
        self.accessors: dict[tuple, bool] = {}
        self.bindings: dict[int, tuple] = {}  # structured binding -> (its declaration, position)
        self.function = None                  # innermost function (or lambda) being read
        self.named = None                     # innermost function being read
        self.method = None                    # innermost function with a `this`

    # ---- where things are declared

    def ours(self, cursor) -> bool:
        f = cursor.location.file
        return f is not None and f.name.startswith(self.src)

    def folder(self, cursor):
        f = cursor.location.file
        if f is None or not f.name.startswith(self.src):
            return None
        return os.path.relpath(f.name, self.src).split(os.sep, 1)[0]

    def struct_owner(self, decl):
        if decl is None or decl.kind not in (K.STRUCT_DECL, K.CLASS_DECL):
            return None
        usr = decl.get_usr()
        if usr not in self.owners:
            f = decl.location.file
            self.owners[usr] = state_folder(f.name, self.src[:-1]) if f else None
        return self.owners[usr]

    def type_root(self, t):
        """A reference or a pointer of a state struct's type: that struct, whole."""
        t = t.get_canonical()
        decl = t.get_declaration()
        if decl is None or decl.kind == K.NO_DECL_FOUND:
            return None
        # Where a state header only names a class (`class WindowSystem;`), it does not own it.
        owner = self.struct_owner(decl.get_definition())
        return ("root", owner) if owner else None

    # ---- the text of the code

    def text(self, cursor, start: int, end: int) -> str:
        name = cursor.location.file.name
        if name not in self.texts:
            with open(name, "rb") as f:
                self.texts[name] = f.read()
        return self.texts[name][start:end].decode("utf-8", "replace").strip()

    def operator(self, cursor, operands) -> str:
        """The spelling of a built-in operator: the text between or beside its operands."""
        if not self.ours(cursor):
            return ""
        if len(operands) == 2:
            return self.text(cursor, operands[0].extent.end.offset, operands[1].extent.start.offset)
        if len(operands) == 1:
            if cursor.extent.start.offset < operands[0].extent.start.offset:
                return self.text(cursor, cursor.extent.start.offset, operands[0].extent.start.offset)
            return self.text(cursor, operands[0].extent.end.offset, cursor.extent.end.offset)
        return ""

    def unary(self, e, operand) -> str:
        """A built-in unary operator; * and & told by their types, since the compiler also
        writes them where the text has none (the loop variable of a range for)."""
        result, inner = e.type.get_canonical(), operand.type.get_canonical()
        if inner.kind == T.POINTER and result == inner.get_pointee():
            return "*"
        if result.kind == T.POINTER and result.get_pointee() == inner:
            return "&"
        return self.operator(e, [operand])

    # ---- what an expression leads to

    @staticmethod
    def operands(cursor):
        return [c for c in cursor.get_children() if kind(c) is not None and c.kind.is_expression()]

    def strip(self, e):
        while e is not None and e.kind in CASTS:
            inner = self.operands(e)
            if not inner:
                return None
            if inner[-1].type.get_canonical().kind in (T.CONSTANTARRAY, T.INCOMPLETEARRAY) and \
                    e.type.get_canonical().kind == T.POINTER:
                return e  # an array decays to a pointer: resolve_pointee takes it
            e = inner[-1]
        return e

    @staticmethod
    def is_pointer(t) -> bool:
        return t.get_canonical().kind == T.POINTER

    def this_value(self):
        method = self.method
        if method is None:
            return None
        owner = self.struct_owner(method.semantic_parent)
        if owner:
            return ("root", owner)
        return ("param", method.get_usr(), "this")

    def param_value(self, p):
        t = p.type.get_canonical()
        if t.kind in REFERENCES or t.kind == T.POINTER:
            root = self.type_root(t.get_pointee())
            if root:
                return root
        elif not iterator_like(t):
            return None
        function = p.semantic_parent
        if function is None:
            return None
        params = [c for c in function.get_children() if c.kind == K.PARM_DECL]
        for i, q in enumerate(params):
            if q == p:
                return ("param", function.get_usr(), i)
        return None

    def resolve(self, e):
        """The state the value of an lvalue expression is part of."""
        e = self.strip(e)
        if e is None:
            return None
        k = e.kind
        if k == K.MEMBER_REF_EXPR:
            return self.member(e)
        if k == K.DECL_REF_EXPR:
            return self.declared(e.referenced, pointer=False)
        if k == K.ARRAY_SUBSCRIPT_EXPR:
            base = self.operands(e)[0]
            return self.resolve_pointee(base) if self.is_pointer(base.type) else self.resolve(base)
        if k == K.UNARY_OPERATOR:
            inner = self.operands(e)
            if inner and self.unary(e, inner[0]) == "*":
                return self.resolve_pointee(inner[0])
            return None
        if k == K.CALL_EXPR:
            return self.call_value(e)
        if k == K.CONDITIONAL_OPERATOR:
            return union(*(self.resolve(x) for x in self.operands(e)[1:]))
        return None

    def resolve_pointee(self, e):
        """The state a pointer expression points into."""
        e = self.strip(e)
        if e is None:
            return None
        k = e.kind
        if k == K.UNEXPOSED_EXPR:  # an array decaying to a pointer to its first element
            return self.resolve(self.operands(e)[-1])
        if k == K.CXX_THIS_EXPR:
            return self.this_value()
        if k == K.UNARY_OPERATOR:
            inner = self.operands(e)
            if inner and self.unary(e, inner[0]) == "&":
                return self.resolve(inner[0])
        if k == K.DECL_REF_EXPR:
            return self.declared(e.referenced, pointer=True)
        if k == K.MEMBER_REF_EXPR:
            # A pointer kept in a struct points at another object, not into the struct.
            return self.type_root(e.type.get_canonical().get_pointee())
        if k == K.CALL_EXPR:
            return self.call_value(e)
        if k == K.CONDITIONAL_OPERATOR:
            return union(*(self.resolve_pointee(x) for x in self.operands(e)[1:]))
        if k == K.BINARY_OPERATOR:  # pointer arithmetic
            inner = self.operands(e)
            return union(*(self.resolve_pointee(x) for x in inner if self.is_pointer(x.type)))
        return self.type_root(e.type.get_canonical().get_pointee())

    def declared(self, d, pointer: bool):
        """The state a named variable, parameter or binding refers to (its pointee, for a pointer)."""
        if d is None:
            return None
        if d.kind == K.PARM_DECL:
            return self.param_value(d)
        if d.kind == K.UNEXPOSED_DECL and d.hash in self.bindings:
            return self.binding(d)
        if d.kind != K.VAR_DECL:
            return None
        t = d.type.get_canonical()
        # The loop variable of a range for is initialised from the range's hidden iterator.
        init = [c for c in d.get_children() if c.kind.is_expression()]
        init = init[-1] if init else None
        if t.kind == T.POINTER:
            if not pointer:
                return None
            if init is None or self.strip(init) is None or self.strip(init).kind in NULLS:
                return self.type_root(t.get_pointee())
            return self.resolve_pointee(init)
        if t.kind in REFERENCES:
            return self.resolve(init) if init is not None else self.type_root(t.get_pointee())
        if iterator_like(t) and init is not None:
            return self.resolve(init)
        return None

    def binding(self, d):
        decomposition, position = self.bindings[d.hash]
        if decomposition.type.get_canonical().kind not in REFERENCES:
            return None  # `auto [a, b] = ...` copies
        init = [c for c in decomposition.get_children() if c.kind.is_expression()]
        if not init:
            return None
        base = self.resolve(init[-1])
        if base is None:
            return None
        struct = decomposition.type.get_canonical().get_pointee().get_declaration()
        fields = [f for f in struct.get_children() if f.kind == K.FIELD_DECL]
        return self.field_value(fields[position], base) if position < len(fields) else base

    def member(self, e):
        f = e.referenced
        if f is None or f.kind != K.FIELD_DECL:
            return None
        ft = f.type.get_canonical()
        if ft.kind in REFERENCES:
            return self.type_root(ft.get_pointee())  # a reference member: the object it names
        inner = self.operands(e)
        if not inner:
            base = self.this_value()
        elif self.is_pointer(inner[0].type):
            base = self.resolve_pointee(inner[0])
        else:
            base = self.resolve(inner[0])
        return self.field_value(f, base)

    def field_value(self, f, base):
        """Field f of what base leads to: the field is state's own where its struct is a state
        struct, and part of whatever base is otherwise."""
        if base is None:
            return None
        owner = self.struct_owner(f.semantic_parent)
        if not owner:
            return base
        label = f"{f.semantic_parent.spelling}.{f.spelling}"
        return ("state", owner, label) if base[0] in ("root", "state") else ("field", owner, label, base)

    def call_parts(self, e, m):
        """The object a call is made on (None: none; THIS: the implicit one) and its arguments."""
        args = list(e.get_arguments())
        if m.kind not in (K.CXX_METHOD, K.CONVERSION_FUNCTION) or m.is_static_method():
            return None, args
        children = list(e.get_children())
        first = self.strip(children[0]) if children else None
        if first is not None and first.kind == K.MEMBER_REF_EXPR and first.referenced is not None and \
                first.referenced.kind in CALLEES | {K.FUNCTION_TEMPLATE}:
            inner = self.operands(first)
            return (inner[0] if inner else THIS), args
        if m.spelling.startswith("operator") and args and len(args) == len(list(m.get_arguments())) + 1:
            return args[0], args[1:]
        return None, args

    def object_value(self, obj):
        if obj is None:
            return None
        if obj is THIS:
            return self.this_value()
        return self.resolve_pointee(obj) if self.is_pointer(obj.type) else self.resolve(obj)

    def argument_value(self, a):
        return self.resolve_pointee(a) if self.is_pointer(a.type) else self.resolve(a)

    def call_value(self, e):
        """What a call returns, when it returns a way to change state."""
        m = e.referenced
        if m is None or m.kind not in CALLEES:
            return None
        obj, args = self.call_parts(e, m)
        if m.kind == K.CONSTRUCTOR:
            # An iterator or a view made from state reaches that state.
            if iterator_like(e.type.get_canonical()):
                return union(*(self.argument_value(a) for a in args))
            return None
        if obj is not None and self.record_method(m) and self.changing_view(m.result_type):
            # A view a record of state hands out of itself (a row's size text) reaches the record.
            return self.object_value(obj)
        if not self.gives_access(m):
            return None
        rt = m.result_type.get_canonical()
        # Where a function returns a reference or a pointer to a state struct and what it
        # returns cannot be followed, it is taken to be state.
        kept = self.type_root(rt.get_pointee()) if rt.kind in REFERENCES or rt.kind == T.POINTER else None
        if obj is not None and obj is not THIS and \
                obj.type.get_canonical().spelling.removeprefix("const ").startswith(SMART_POINTERS):
            return kept  # what a smart pointer owns is not part of the pointer
        this = self.object_value(obj)
        params = list(m.get_arguments())
        # Only what is handed over by reference, pointer or iterator can come back.
        values = tuple(self.argument_value(a) if i < len(params) and reaches(params[i].type) else None
                       for i, a in enumerate(args))
        if self.folder(m) is not None:
            return ("call", m.get_usr(), this, values, kept)
        return union(this, *values)

    def record_method(self, m) -> bool:
        """A member function a state header declares: part of the plain data of a record of
        state (a row's `Rename`, its size text's `=`), not a function of the owner's folder."""
        if m.kind not in (K.CXX_METHOD, K.CONVERSION_FUNCTION) or m.is_static_method():
            return False
        f = m.location.file
        return f is not None and f.name.startswith(self.src) and state_folder(f.name, self.src[:-1]) is not None

    def changing_view(self, t) -> bool:
        """A record a state header declares that holds a reference to non-const: a view into the
        record it was made from, through which that record is changed."""
        t = t.get_canonical()
        decl = t.get_declaration()
        if t.kind != T.RECORD or decl is None or decl.location.file is None or \
                state_folder(decl.location.file.name, self.src[:-1]) is None:
            return False
        return any(f.type.get_canonical().kind == T.LVALUEREFERENCE and
                   not f.type.get_canonical().get_pointee().is_const_qualified() for f in t.get_fields())

    def accessor(self, m) -> bool:
        """A non-const member function with a const twin (begin, back, at, [] of a vector ...)
        only gives access: what is done with its result decides."""
        pattern = ci.conf.lib.clang_getSpecializedCursorTemplate(m) or m
        cls = pattern.semantic_parent
        if cls is None:
            return False
        key = (cls.get_usr(), m.spelling)
        if key not in self.accessors:
            self.accessors[key] = any(c.kind == K.CXX_METHOD and c.spelling == m.spelling and c.is_const_method()
                                      for c in cls.get_children())
        return self.accessors[key]

    # ---- the root name of a written path, as the allowance list names it

    def is_app(self, e) -> bool:
        t = e.type.get_canonical()
        if t.kind in REFERENCES or t.kind == T.POINTER:
            t = t.get_pointee()
        return self.type_root(t) == ("root", "app")

    def name(self, e) -> str:
        e = self.strip(e)
        if e is None:
            return "?"
        k = e.kind
        if k == K.MEMBER_REF_EXPR:
            inner = self.operands(e)
            if not inner or self.is_app(self.strip(inner[0])):
                return e.spelling
            return self.name(inner[0])
        if k == K.DECL_REF_EXPR:
            return e.spelling
        if k == K.CALL_EXPR:
            m = e.referenced
            if m is None:
                return e.spelling or "?"
            obj, args = self.call_parts(e, m)
            if obj is THIS:
                return m.spelling
            if obj is not None:
                return self.name(obj)
            if self.folder(m) is None and args:
                return self.name(args[0])
            return m.spelling
        if k in (K.ARRAY_SUBSCRIPT_EXPR, K.UNARY_OPERATOR, K.UNEXPOSED_EXPR):
            inner = self.operands(e)
            return self.name(inner[0]) if inner else "?"
        if k == K.CONDITIONAL_OPERATOR:
            return self.name(self.operands(e)[1])
        if k == K.CXX_THIS_EXPR:
            return "this"
        return e.spelling or "?"

    # ---- reading

    def write(self, e, exempt=None, whole=True, pointee=False, through=None):
        """Notes a write of the object `e` names (or, with pointee, points at); `through` a
        function of the program (function, position) when `e` is handed to it."""
        if e is None:
            return
        if e is THIS:
            value, where = self.this_value(), None
        else:
            value, where = (self.resolve_pointee(e) if pointee else self.resolve(e)), e
        if value is None:
            return
        if through:
            value = ("effect", *through, value)
        if has_param(value) and self.named is not None:
            self.effects.setdefault(self.named.get_usr(), set()).add((value, exempt, whole))
        loc = (where if where is not None else self.function).location
        if loc.file is None or not loc.file.name.startswith(self.src):
            return
        rel = os.path.relpath(loc.file.name, self.src).replace(os.sep, "/")
        name = self.name(e) if where is not None else "this"
        self.writes.append((rel, loc.line, loc.column, name, value, exempt, whole))

    def call(self, e):
        m = e.referenced
        if m is None or m.kind not in CALLEES:
            return
        obj, args = self.call_parts(e, m)
        # The owner's function: one its folder declares, not an assignment of its records, nor
        # a method a state header gives them (which is as much a write as `row.Name = ...`).
        record = obj is not None and self.record_method(m)
        exempt = None if m.spelling.startswith("operator") or m.is_default_method() or record else self.folder(m)
        params = list(m.get_arguments())
        changes_object = obj is not None and m.kind == K.CXX_METHOD and not m.is_const_method()
        pointer_object = obj is not None and obj is not THIS and self.is_pointer(obj.type)
        ours = self.folder(m) is not None
        if ours and m.kind != K.CONSTRUCTOR:
            # A function of the program changes what its body changes: the object and the
            # arguments it is handed go to the writes read there. A record's own method
            # changes the record, unless it only gives access (it has a const twin).
            usr = m.get_usr()
            if changes_object and record:
                if not self.accessor(m):
                    self.write(obj, pointee=pointer_object)
            elif changes_object:
                self.write(obj, exempt, pointee=pointer_object, through=(usr, "this"))
            for i, a in enumerate(args[:len(params)]):
                if reaches(params[i].type):
                    self.write(a, exempt, pointee=self.is_pointer(params[i].type), through=(usr, i))
            return
        if changes_object and not self.accessor(m):
            self.write(obj, exempt, pointee=pointer_object)
        name = m.spelling
        match = re.fullmatch(r"__(\w+)_fn", m.semantic_parent.spelling if m.semantic_parent else "")
        if name == "operator()" and match:
            name = match.group(1)  # a std::ranges algorithm is an object with a call operator
        forwarding = (lambda i: False) if ours else self.forwarding(m)
        for i, a in enumerate(args):
            if i >= len(params):
                break
            pt = params[i].type.get_canonical()
            if pt.kind == T.LVALUEREFERENCE and not pt.get_pointee().is_const_qualified():
                if not forwarding(i) or name in IN_PLACE:
                    self.write(a, exempt, whole=False)
            elif pt.kind == T.POINTER and not pt.get_pointee().is_const_qualified() and \
                    pt.get_pointee().kind not in (T.FUNCTIONPROTO, T.FUNCTIONNOPROTO):
                self.write(a, exempt, whole=False, pointee=True)
            elif not ours and (name in IN_PLACE or params[i].spelling == OUTPUT_PARAMETER) and \
                    pt.kind not in REFERENCES:
                self.write(a, exempt, whole=False)
        if not ours and name == "move" and len(args) == 1:
            self.write(args[0], None, whole=False)

    @staticmethod
    def forwarding(m):
        """Whether the parameter at a position of a standard template takes whatever it is given
        (`T&&`, alone or as the pack the last parameter is)."""
        pattern = ci.conf.lib.clang_getSpecializedCursorTemplate(m)
        params = [c for c in pattern.get_children() if c.kind == K.PARM_DECL] if pattern else []
        kinds = [p.type.kind == T.RVALUEREFERENCE or p.type.spelling.endswith("&&...") for p in params]
        return lambda i: bool(kinds) and kinds[min(i, len(kinds) - 1)]

    @staticmethod
    def gives_access(f) -> bool:
        """A function that returns a way to change something: a reference or a pointer to
        non-const, an iterator."""
        return reaches(f.result_type)

    def returned(self, e):
        f = self.function
        if f is None or f.kind == K.LAMBDA_EXPR or f.get_usr() not in self.returns:
            return
        inner = self.operands(e)
        if not inner:
            return
        pointer = f.result_type.get_canonical().kind == T.POINTER
        value = self.resolve_pointee(inner[0]) if pointer else self.resolve(inner[0])
        if value is not None:
            self.returns[f.get_usr()].append(value)

    def read(self, cursor):
        for child in cursor.get_children():
            k = kind(child)
            if (k in SCOPES or k in (K.STRUCT_DECL, K.CLASS_DECL, K.CLASS_TEMPLATE) or k in FUNCTIONS) \
                    and self.ours(child):
                self.visit(child)

    def visit(self, c):
        k = kind(c)
        saved = self.function, self.method, self.named
        if k in FUNCTIONS or k == K.LAMBDA_EXPR:
            self.function = c
            if k != K.LAMBDA_EXPR:
                self.named = c
            if k != K.LAMBDA_EXPR and c.is_definition():
                self.effects.setdefault(c.get_usr(), set())
                if self.gives_access(c):
                    self.returns.setdefault(c.get_usr(), [])
            if k in (K.CXX_METHOD, K.CONSTRUCTOR, K.DESTRUCTOR, K.CONVERSION_FUNCTION) or \
                    (k == K.FUNCTION_TEMPLATE and c.semantic_parent.kind in (K.STRUCT_DECL, K.CLASS_DECL,
                                                                             K.CLASS_TEMPLATE)):
                self.method = c
            elif k == K.FUNCTION_DECL:
                self.method = None
        elif k == K.BINARY_OPERATOR:
            inner = self.operands(c)
            if len(inner) == 2 and self.operator(c, inner) == "=":
                self.write(inner[0])
        elif k == K.COMPOUND_ASSIGNMENT_OPERATOR:
            self.write(self.operands(c)[0])
        elif k == K.UNARY_OPERATOR:
            inner = self.operands(c)
            if inner and self.unary(c, inner[0]) in ("++", "--"):
                self.write(inner[0])
        elif k == K.CALL_EXPR:
            self.call(c)
        elif k == K.RETURN_STMT:
            self.returned(c)
        elif k == K.UNEXPOSED_DECL and c.spelling.startswith("["):
            bound = [b for b in c.get_children() if b.kind == K.UNEXPOSED_DECL]
            for i, b in enumerate(bound):
                self.bindings[b.hash] = (c, i)
        for child in c.get_children():
            self.visit(child)
        self.function, self.method, self.named = saved


def reaches(t) -> bool:
    """A type through which an object itself is handed on: a reference or a pointer to
    non-const, an iterator."""
    t = t.get_canonical()
    if t.kind in REFERENCES or t.kind == T.POINTER:
        return not t.get_pointee().is_const_qualified()
    return iterator_like(t)


def iterator_like(t) -> bool:
    """An iterator or a view: a value that reaches into what it was made from."""
    t = t.get_canonical()
    if t.kind != T.RECORD:
        return False
    spelling = t.spelling
    return "iterator" in spelling or spelling.startswith("std::span<")


# ---- the whole program


def compile_flags(command: dict) -> list[str]:
    words = command["arguments"] if "arguments" in command else shlex.split(command["command"])
    flags, skip = [], True
    for i, w in enumerate(words):
        if skip and not w.startswith("-"):
            continue  # the compiler (and any launcher before it)
        skip = False
        if w in ("-o", "-c") or w == command["file"] or (i and words[i - 1] == "-o"):
            continue
        flags.append(w)
    return flags


def units(src: str, build: str):
    """Every translation unit of the program: file and flags."""
    database = os.path.join(build, "compile_commands.json")
    found = {}
    if os.path.exists(database):
        with open(database, encoding="utf-8") as f:
            for command in json.load(f):
                path = os.path.normpath(os.path.join(command.get("directory", ""), command["file"]))
                if path.startswith(src + os.sep):
                    found[path] = compile_flags(command)
    # Every file has a command of its own once the build has run (the batches' entries are
    # split into their files); one without, in a folder not built yet, is read with the plain
    # flags.
    for dirpath, _, files in os.walk(src):
        for name in files:
            if name.endswith(".cpp"):
                found.setdefault(os.path.join(dirpath, name), ["-std=c++20", "-I" + src])
    return sorted(found.items())


def digest(path: str) -> str:
    with open(path, "rb") as f:
        return hashlib.sha1(f.read()).hexdigest()


def precompile(flags: list[str], scratch: str, name: str) -> list[str]:
    """The flags that read PRECOMPILED from one file made here; none where it cannot be made."""
    header = os.path.join(scratch, name + ".hpp")
    with open(header, "w", encoding="utf-8") as f:
        f.write("".join(f"#include <{h}>\n" for h in PRECOMPILED))
    try:
        tu = ci.Index.create().parse(header, args=flags + ["-x", "c++-header", "-Wno-everything"])
        if any(d.severity >= ci.Diagnostic.Error for d in tu.diagnostics):
            return []
        tu.save(header + ".pch")
    except (ci.TranslationUnitLoadError, ci.TranslationUnitSaveError):
        return []
    return ["-include-pch", header + ".pch"]


def read_unit(job):
    path, flags, src = job
    tu = ci.Index.create().parse(path, args=flags + ["-Wno-everything"])
    unit = Unit(src)
    unit.read(tu.cursor)
    errors = [f"{os.path.relpath(d.location.file.name, src)}:{d.location.line}: {d.spelling}"
              for d in tu.diagnostics if d.severity >= ci.Diagnostic.Error and d.location.file]
    inputs = sorted({os.path.relpath(i.include.name, src) for i in tu.get_includes()
                     if i.include.name.startswith(src + os.sep)} | {os.path.relpath(path, src)})
    return unit.writes, unit.returns, unit.effects, errors, inputs


class Cache:
    """What each unit gave, kept under the key of its file and flags, valid while every file of
    the program it read is as it was."""

    def __init__(self, src: str):
        self.src = src
        self.dir = os.path.join(os.environ.get("XDG_CACHE_HOME", os.path.expanduser("~/.cache")),
                                "zarvik-state-writes")
        self.digests: dict[str, str] = {}
        # The check's own code is part of every key: a change to it reads everything anew.
        self.check = (ci.__file__, digest(os.path.abspath(__file__)))

    def key(self, path, flags) -> str:
        words = [w.replace(self.src, "<src>") for w in flags]
        return hashlib.sha1(repr((os.path.relpath(path, self.src), words, self.check)).encode()).hexdigest()

    def digest(self, rel: str):
        if rel not in self.digests:
            full = os.path.join(self.src, rel)
            self.digests[rel] = digest(full) if os.path.exists(full) else None
        return self.digests[rel]

    def get(self, path, flags):
        try:
            with open(os.path.join(self.dir, self.key(path, flags)), "rb") as f:
                kept = pickle.load(f)
        except (OSError, pickle.PickleError, EOFError):
            return None
        if all(self.digest(rel) == d for rel, d in kept["inputs"]):
            return kept["result"]
        return None

    def put(self, path, flags, result):
        try:
            os.makedirs(self.dir, exist_ok=True)
            inputs = [(rel, self.digest(rel)) for rel in result[-1]]
            name = os.path.join(self.dir, self.key(path, flags))
            with open(name + ".tmp", "wb") as f:
                pickle.dump({"inputs": inputs, "result": result}, f)
            os.replace(name + ".tmp", name)
        except OSError:
            pass  # a cache that cannot be written only costs time


class Program:
    """What every unit gave, and the owners each write reaches once the functions of the whole
    program are known."""

    def __init__(self, results):
        self.writes, self.returns, self.effects, errors = {}, {}, {}, set()
        for writes, returns, effects, unit_errors, _ in results:
            for w in writes:
                self.writes[w[:4]] = w
            for usr, values in returns.items():
                self.returns.setdefault(usr, set()).update(values)
            for usr, values in effects.items():
                self.effects.setdefault(usr, set()).update(values)
            errors.update(unit_errors)
        self.errors = sorted(errors)
        self.known: dict[tuple, frozenset] = {}

    def owners(self, value, env) -> frozenset:
        """The owners (folder, label) a value reaches; env: what the parameters of the
        functions being followed reach."""
        if value is None:
            return frozenset()
        what = value[0]
        if what == "root":
            return frozenset({(value[1], None)})
        if what == "state":
            return frozenset({(value[1], value[2])})
        if what == "field":
            return frozenset({(value[1], value[2])}) if self.owners(value[3], env) else frozenset()
        if what == "any":
            return frozenset().union(*(self.owners(v, env) for v in value[1]))
        if what == "param":
            return env.get((value[1], value[2]), frozenset())
        if what == "call":
            _, usr, this, args, kept = value
            if usr not in self.returns:
                return self.owners(kept, env)
            bound = (self.owners(this, env),) + tuple(self.owners(a, env) for a in args)
            return self.follow("returns", usr, bound)
        _, usr, position, handed = value
        handed = self.owners(handed, env)
        if not handed:
            return handed
        if usr not in self.effects:
            # No body read: what its declaration lets it change, but a struct handed on whole.
            return frozenset(o for o in handed if o[1])
        return self.follow("effects", usr, (position, handed))

    def follow(self, what: str, usr: str, bound) -> frozenset:
        """What a function returns, or changes of what it is handed, for what its parameters
        reach; kept per function and parameters, so that each is followed once."""
        key = (what, usr, bound)
        if key not in self.known:
            self.known[key] = frozenset()  # a call back into it, while it is followed, adds nothing
            if what == "returns":
                env = {(usr, "this"): bound[0]} | {(usr, i): b for i, b in enumerate(bound[1:])}
                found = frozenset().union(*(self.owners(v, env) for v in self.returns[usr]))
            else:
                env = {(usr, bound[0]): bound[1]}
                found = frozenset((owner, label) for v, exempt, whole in self.effects[usr]
                                  for owner, label in self.owners(v, env) if owner != exempt and (label or whole))
            self.known[key] = found
        return self.known[key]

    def found(self):
        found = set()
        for rel, line, _, name, value, exempt, whole in self.writes.values():
            source = rel.split("/", 1)[0]
            for owner, label in self.owners(value, {}):
                # A state struct handed on whole (`Refresh(app)`, `Recount(side)`) is not
                # written by the handing: the function it goes to is read on its own.
                if owner not in (source, exempt) and (label or whole):
                    found.add((rel, line, name, owner, label))
        return sorted(found)


def analyse(src: str, build: str, jobs: int, cache: Cache | None):
    todo, results = defaultdict(list), []
    for path, flags in units(src, build):
        kept = cache.get(path, flags) if cache else None
        if kept is not None:
            results.append(kept)
        else:
            todo[tuple(flags)].append(path)
    with tempfile.TemporaryDirectory() as scratch:
        work, keys = [], []
        for i, (flags, paths) in enumerate(todo.items()):
            extra = precompile(list(flags), scratch, str(i)) if len(paths) >= 8 else []
            work += [(path, list(flags) + extra, src) for path in paths]
            keys += [(path, list(flags)) for path in paths]
        if work:
            with ProcessPoolExecutor(max_workers=min(jobs, len(work))) as pool:
                for key, result in zip(keys, pool.map(read_unit, work)):
                    results.append(result)
                    if cache:
                        cache.put(*key, result)
    program = Program(results)
    return program.found(), program.errors


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n", 1)[0])
    parser.add_argument("--build", default=os.environ.get("ZARVIK_BUILD_DIR", os.path.join(ROOT, "build")),
                        help="the build folder whose compile_commands.json gives the flags")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--no-cache", action="store_true")
    options = parser.parse_args()
    found, errors = analyse(SRC, os.path.abspath(options.build), options.jobs,
                            None if options.no_cache else Cache(SRC))
    allowed: set[tuple[str, str]] = set()
    if os.path.exists(ALLOWED):
        with open(ALLOWED, encoding="utf-8") as f:
            for line in f:
                line = line.split("#", 1)[0].strip()
                if line:
                    path, name = line.split()
                    allowed.add((path, name))
    bad, seen = [], set()
    for rel, line, name, owner, label in found:
        key = (f"src/{rel}", name)
        seen.add(key)
        if key not in allowed:
            bad.append(f"src/{rel}:{line}: writes {name}{f' ({label})' if label else ''}, owned by {owner}/")
    stale = sorted(allowed - seen)
    for line in errors:
        print(f"note: not read in full, src/{line}")
    for line in bad:
        print(line)
    for path, name in stale:
        print(f"{os.path.relpath(ALLOWED, ROOT)}: '{path} {name}' names no write any more: take it out")
    grown = len(allowed) > MOST_ALLOWED
    if grown:
        print(f"{os.path.relpath(ALLOWED, ROOT)} names {len(allowed)} writes, more than {MOST_ALLOWED}: it only shrinks")
    print(f"{len(found)} write(s) across owners, {len(allowed)} allowed; {len(bad)} not allowed, {len(stale)} stale")
    return 1 if bad or stale or grown else 0


if __name__ == "__main__":
    sys.exit(main())
