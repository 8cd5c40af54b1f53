#pragma once
// What the tests of the byte readers share: a reader's members over bytes in memory, their
// names, and files made by real tools.
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "archives/readers/reader_support.h"
#include "platform/filesystem.h"
#include "support/scoped_env.h"

namespace zarvik::test {

template <class Reader>
std::vector<ListedMember> ListBytes(Reader reader, const std::string& bytes) {
    std::vector<ListedMember> out;
    MemorySource src(bytes);
    reader(src, [&](ListedMember&& m) {
        out.push_back(std::move(m));
        return true;
    });
    return out;
}

inline std::vector<std::string> Names(const std::vector<ListedMember>& members) {
    std::vector<std::string> names;
    for (const ListedMember& m : members) names.push_back(m.Name);
    return names;
}

// What a shell command writes to its standard output.
inline std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

}  // namespace zarvik::test
