#!/usr/bin/env python3
"""The check of file-local names in batches, on pairs of small files taken as one batch: the
names it must report, and the ones it must leave alone. Usage: check_unity_names_test.py
[script] (default: the repository's scripts/check_unity_names.py)."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.normpath(os.path.join(HERE, "..", "..", "scripts", "check_unity_names.py"))

# (what, first file, second file, the names reported)
CASES = [
    ("functions of an anonymous namespace that would overload",
     "namespace z {\nnamespace {\nbool WriteAll(int fd, const char* p, size_t n) { return true; }\n}\n}\n",
     "namespace z {\nnamespace {\nbool WriteAll(int fd, std::string_view text) {\n    return true;\n}\n}  // namespace\n}\n",
     {"WriteAll"}),
    ("constants, types, aliases and plain enumerators of anonymous namespaces",
     "namespace {\nconstexpr int kOpen = 1;\nstruct Case { int a; };\nusing Bytes = std::vector<char>;\n"
     "enum Kind { kFile, kFolder = 3 };\n}\n",
     "namespace {\nconst std::array<int, 2> kOpen{1, 2};\nclass Case : public Base {};\n"
     "using Bytes = std::string;\nenum class Other { kFile };\nconstexpr int kFolder = 2;\n}\n",
     {"kOpen", "Case", "Bytes", "kFolder"}),
    ("what a named namespace keeps to the file",
     "namespace z {\nstatic int Count(int a) { return a; }\nconstexpr int kLimit = 3;\nstruct Reader {\n    int At;\n};\n}\n",
     "namespace z {\nstatic int Count(double a);\nconst char* const kLimit = \"x\";\nclass Reader;\n}\n",
     {"Count", "kLimit"}),
    ("macros defined and left defined",
     "#define ZK_FIND(name) Find(#name)\n#define ZK_GONE 1\n#undef ZK_GONE\nint a;\n",
     "#define ZK_FIND(name) Look(#name)\n#define ZK_GONE 2\n",
     {"ZK_FIND"}),
    ("a using-directive at namespace scope",
     "namespace z {\nnamespace {\nusing namespace std::chrono;\n}\n}\n",
     "namespace z {\nvoid F() {\n    using namespace std::literals;\n}\n}\n",
     {"using namespace"}),
    ("a namespace alias written again alike, and one that differs",
     "namespace {\nnamespace fs = std::filesystem;\nnamespace cr = std::chrono;\n}\n",
     "namespace {\nnamespace fs = std::filesystem;\nnamespace cr = boost::chrono;\n}\n",
     {"cr"}),
    ("names of functions, members, locals, macro calls, comments and strings",
     "namespace z {\nint Shared(int a);\nvoid Reader::Next() {\n    struct Case { int a; };\n    static int calls = 0;\n}\n"
     "TEST(Suite, Name) {\n    int kLimit = 1;\n}\n// namespace { int Hidden; }\nconst char* Text() { return \"static int X;\"; }\n}\n",
     "namespace z {\nint Shared(double a) { return 0; }\nvoid Reader::Next(int) {}\nTEST(Suite, Other) {\n"
     "    struct Case { int b; };\n}\n/* static int Hidden; */\nstd::string Text(int) { return R\"(static int X;)\"; }\n}\n",
     set()),
    ("an inline variable and an extern one",
     "namespace z {\ninline constexpr int kShared = 1;\nextern const int kOut;\n}\n",
     "namespace z {\ninline constexpr int kShared = 1;\nextern const int kOut;\n}\n",
     set()),
    ("functions after a constructor's braced initializers, named in capitals and digits",
     "namespace z {\nA::A() : b_{}, c_(1) {}\nnamespace {\nunsigned U16(int a) { return 1; }\n}\n}\n",
     "namespace z {\nnamespace {\nstd::optional<uint16_t> U16(const char* p) { return {}; }\n}\n}\n",
     {"U16"}),
    ("declarations behind attributes",
     "namespace {\n[[maybe_unused]] constexpr int kRow = 1;\n__attribute__((target(\"avx2\"))) int Find(int a) { return a; }\n}\n",
     "namespace {\n[[nodiscard]] int kRow() { return 2; }\n[[gnu::cold]] int Find(const char* a, int b = 0) { return 0; }\n}\n",
     {"kRow", "Find"}),
    ("a template function and a lambda constant in anonymous namespaces",
     "namespace {\ntemplate <typename T, int N = 2>\nT Pick(T a) { return a; }\nconst auto kLess = [](int a, int b) { return a < b; };\n}\n",
     "namespace {\ntemplate <class T>\nT Pick(T a, T b) { return b; }\nconst auto kLess = [](double a) { return a; };\n}\n",
     {"Pick", "kLess"}),
    ("a function kept to one file that overloads one another file offers",
     "namespace z {\nnamespace {\nint Draw(int row) { return row; }\n}\n}\n",
     "namespace z {\nint Draw(double x) {\n    return 0;\n}\nstatic void Keep(int a) {}\n}\n",
     {"Draw"}),
]


def reported(output: str) -> set:
    names = set()
    for line in output.splitlines():
        if "`using namespace`" in line:
            names.add("using namespace")
        elif ": defined in " in line or ": kept to " in line:
            names.add(line.split(":", 1)[0])
    return names


def main() -> int:
    script = sys.argv[1] if len(sys.argv) > 1 else SCRIPT
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        for what, first, second, expected in CASES:
            paths = []
            for name, text in (("a.cpp", first), ("b.cpp", second)):
                paths.append(os.path.join(tmp, name))
                with open(paths[-1], "w", encoding="utf-8") as f:
                    f.write(text)
            run = subprocess.run([sys.executable, script, *paths], capture_output=True, text=True)
            names = reported(run.stdout)
            if names != expected or run.returncode != (1 if expected else 0):
                failed += 1
                print(f"FAILED {what}: reported {sorted(names)}, expected {sorted(expected)} "
                      f"(exit status {run.returncode})\n{run.stdout}{run.stderr}")
        # One file alone shares its batch with nobody.
        only = subprocess.run([sys.executable, script, paths[0]], capture_output=True, text=True)
        if only.returncode != 0:
            failed += 1
            print(f"FAILED a batch of one file: exit status {only.returncode}\n{only.stdout}")
    print(f"{len(CASES) + 1 - failed} of {len(CASES) + 1} cases as expected")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
