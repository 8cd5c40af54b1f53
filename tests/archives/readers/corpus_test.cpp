// Listings of archive files from the archive library's own test suite, compared with the
// library's walk over their headers: for every archive of a format the program lists, the
// same members with the same sizes. A few of those files are kept in tests/data/archives
// (see the README there for where they come from); ZARVIK_ARCHIVE_CORPUS names a folder with
// the whole suite's files, decoded, to compare them all.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "archives/readers/archive_listing_fixture.h"
#include "shared/textfile.h"

namespace zarvik {
namespace {

using test::ArchiveListingTest;
using test::Listing;

// The formats the program lists itself or through the library; the others (cpio, ISO,
// mtree, ...) are no archives of this program.
bool FormatListedHere(int format) {
    switch (format & ARCHIVE_FORMAT_BASE_MASK) {
        case ARCHIVE_FORMAT_TAR:
        case ARCHIVE_FORMAT_ZIP:
        case ARCHIVE_FORMAT_RAR:
        case ARCHIVE_FORMAT_RAR_V5:
        case ARCHIVE_FORMAT_7ZIP:
        case ARCHIVE_FORMAT_CAB:
        case ARCHIVE_FORMAT_LHA:
            return true;
        default:
            return false;
    }
}

constexpr const char* kPackedTars[] = {".tar.gz", ".tgz", ".tar.bz2", ".tar.xz", ".tar.zst"};

std::string ToLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A name as both sides are compared: no "./" in front, no "/" behind (RAR folders get one
// here, the library's do not).
std::string Comparable(std::string name) {
    while (name.starts_with("./")) name.erase(0, 2);
    while (name.ends_with('/')) name.pop_back();
    return name;
}

// The library's listing of a file that it reads whole and without error, in a format listed
// here; nullopt for any other file. Names in UTF-8, as the program shows them.
std::optional<Listing> LibraryListing(const std::string& path) {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    const locale_t previous = uselocale(utf8);
    struct archive* a = archive_read_new();
    archive_read_support_format_all(a);
    archive_read_support_filter_all(a);
    std::optional<Listing> out;
    if (archive_read_open_filename(a, path.c_str(), 65536) == ARCHIVE_OK) {
        Listing members;
        struct archive_entry* e = nullptr;
        int result = ARCHIVE_OK;
        while ((result = archive_read_next_header(a, &e)) == ARCHIVE_OK || result == ARCHIVE_WARN) {
            const char* name = archive_entry_pathname_utf8(e);
            if (name == nullptr) name = archive_entry_pathname(e);
            const bool sized = archive_entry_size_is_set(e) != 0 && archive_entry_filetype(e) != AE_IFDIR;
            members.emplace_back(name != nullptr ? name : "", sized ? static_cast<double>(archive_entry_size(e)) : 0);
        }
        // The program opens TARs packed by these compressors only, known by their names.
        const int filter = archive_filter_code(a, 0);
        const std::string lower = ToLower(path);
        const bool opened = filter == ARCHIVE_FILTER_NONE ||
                            ((filter == ARCHIVE_FILTER_GZIP || filter == ARCHIVE_FILTER_BZIP2 ||
                              filter == ARCHIVE_FILTER_XZ || filter == ARCHIVE_FILTER_ZSTD) &&
                             std::any_of(std::begin(kPackedTars), std::end(kPackedTars),
                                         [&](const char* ending) { return lower.ends_with(ending); }));
        if (result == ARCHIVE_EOF && opened && FormatListedHere(archive_format(a))) out = std::move(members);
    }
    archive_read_free(a);
    uselocale(previous);
    return out;
}

// Where the program's listing differs from the library's on purpose, and why.
const std::map<std::string, std::string, std::less<>>& NotedDifferences() {
    static const std::map<std::string, std::string, std::less<>> noted = {
        {"test_read_format_7zip_symbolic_name.7z",
         "7-Zip's lister shows a symbolic link with its target's length as size"},
        {"test_read_format_tar_empty_filename.tar", "a TAR header with an empty name ends the listing"},
        {"test_read_format_zip_7075_utf8_paths.zip",
         "the Unicode path field is used where its check value matches; the library keeps the stored name"},
        {"test_read_format_zip_padded3.zip",
         "foreign bytes both before and after a ZIP: the type check wants the end record to close the file, so "
         "that a ZIP stored inside another file does not make that file a ZIP"},
    };
    return noted;
}

class ArchiveCorpusTest : public ArchiveListingTest {
protected:
    // The members the program lists, names as compared.
    Listing ProgramListing(const std::filesystem::path& file) {
        std::filesystem::copy_file(file, dir.path() / file.filename(), std::filesystem::copy_options::overwrite_existing);
        std::string name = file.filename().string();
        ReadArchive(app, name);
        Listing out;
        for (int i = 0; i <= app.ArchiveListings[0].ArchiveLast; ++i) {
            const ArchiveEntry& e = app.ArchiveEntries[0][static_cast<size_t>(i)];
            if (!e.Name.empty()) out.emplace_back(Comparable(e.Name), Int64ToDouble(e.SizeLow, e.SizeHigh));
        }
        std::filesystem::remove(dir.path() / file.filename());
        return out;
    }
};

TEST_F(ArchiveCorpusTest, ListingsEqualTheLibrarys) {
    const char* given = std::getenv("ZARVIK_ARCHIVE_CORPUS");
    const std::filesystem::path corpus = given != nullptr ? given : ZARVIK_TEST_DATA_DIR "/archives";
    app.Opt.ArchiveAutoCheck = 1;
    std::vector<std::filesystem::path> files;
    for (const auto& f : std::filesystem::directory_iterator(corpus))
        if (f.is_regular_file() && f.path().extension() != ".md") files.push_back(f.path());
    std::sort(files.begin(), files.end());
    int compared = 0, same = 0;
    for (const std::filesystem::path& file : files) {
        std::optional<Listing> expected = LibraryListing(file.string());
        if (!expected) continue;
        ++compared;
        for (auto& [name, size] : *expected) name = Comparable(name);
        Listing listed = ProgramListing(file);
        std::sort(expected->begin(), expected->end());
        std::sort(listed.begin(), listed.end());
        // A name the library leaves in the bytes of an unknown code page is compared by its size.
        const bool bytesOnly = std::any_of(expected->begin(), expected->end(),
                                           [](const auto& m) { return !IsValidUtf8(m.first); });
        const auto sizes = [](const Listing& l) {
            std::vector<double> s;
            for (const auto& m : l) s.push_back(m.second);
            std::sort(s.begin(), s.end());
            return s;
        };
        const bool equal = bytesOnly ? sizes(listed) == sizes(*expected) : listed == *expected;
        if (equal) {
            ++same;
            continue;
        }
        const auto noted = NotedDifferences().find(file.filename().string());
        if (noted != NotedDifferences().end()) {
            std::cout << file.filename().string() << ": differs as noted (" << noted->second << ")\n";
            continue;
        }
        ADD_FAILURE() << file.filename().string() << ": listed " << testing::PrintToString(listed)
                      << ", the library lists " << testing::PrintToString(*expected);
    }
    std::cout << compared << " archives compared, " << same << " listed the same\n";
    EXPECT_GT(compared, 0) << "no archive of a listed format in " << corpus;
}

}  // namespace
}  // namespace zarvik
