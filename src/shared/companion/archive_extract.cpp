#include "shared/companion/archive_extract.h"

#include <archive.h>
#include <archive_entry.h>

#include <cctype>
#include <cerrno>
#include <optional>
#include <unordered_map>

#include "platform/environment.h"
#include "platform/extraction_target.h"
#include "platform/filesystem.h"
#include "shared/companion/archive_listing.h"
#include "shared/companion/companion.h"
#include "shared/strings.h"

namespace zarvik::companion {

namespace {

using Kind = platform::ExtractionTarget::Kind;

int SupportFormats(struct archive* a, int16_t code) {
    switch (code) {
        case kArchiveZip: return archive_read_support_format_zip(a);
        case kArchiveRar:
            return archive_read_support_format_rar(a) == ARCHIVE_OK ? archive_read_support_format_rar5(a)
                                                                     : ARCHIVE_FATAL;
        case kArchiveLha: return archive_read_support_format_lha(a);
        case kArchiveCab: return archive_read_support_format_cab(a);
        case kArchive7z: return archive_read_support_format_7zip(a);
        case kArchiveCompressedTar:
            return archive_read_support_format_tar(a) == ARCHIVE_OK ? archive_read_support_filter_all(a)
                                                                     : ARCHIVE_FATAL;
        default: return ARCHIVE_FATAL;
    }
}

// The chosen members: whole names, and folders whose members all go.
class Selection {
public:
    Selection(const MemberExtraction& request) {
        for (const ArchiverDllItem& item : request.Items) {
            std::string member = item.MemberName;
            const bool folder = member.ends_with("\\*.*") || member.ends_with("/*.*") || member == "*.*";
            if (folder) member.resize(member.size() - 3);
            std::string destination = RelativeTo(item.DestinationPath, request.Base);
            const std::string key = SafeMemberPath(member);
            if (folder)
                folders_.push_back({key, destination});
            else if (!key.empty())
                files_[key] = destination;
        }
    }

    // Where the member goes below the base; nullopt when it was not chosen.
    std::optional<std::string> Destination(const std::string& name) const {
        if (const auto found = files_.find(name); found != files_.end()) return found->second;
        for (const auto& [folder, destination] : folders_) {
            if (folder.empty()) return Join(destination, name);
            if (name == folder) return destination;
            if (name.size() > folder.size() && name.starts_with(folder) && name[folder.size()] == '/')
                return Join(destination, std::string_view(name).substr(folder.size() + 1));
        }
        return std::nullopt;
    }

private:
    static std::string Join(const std::string& folder, std::string_view rest) {
        return folder.empty() ? std::string(rest) : folder + "/" + std::string(rest);
    }
    // The destination's part below the base, as a safe relative path.
    static std::string RelativeTo(std::string_view destination, std::string_view base) {
        std::string root(base);
        if (!root.ends_with('\\')) root += '\\';
        if (destination.size() >= root.size() && EqualsNoCase(destination.substr(0, root.size()), root))
            destination.remove_prefix(root.size());
        return SafeMemberPath(destination);
    }

    std::unordered_map<std::string, std::string> files_;
    std::vector<std::pair<std::string, std::string>> folders_;
};

struct LaterLink {
    std::string Destination;
    std::string Target;  // a symbolic link's target, or the member a hard link copies
    bool Hard = false;
};

bool IsCrcError(struct archive* a) {
    const char* why = archive_error_string(a);
    return why != nullptr && UpperCase(why).find("CRC") != std::string::npos;
}

class Extractor {
public:
    Extractor(const MemberExtraction& request, platform::ExtractionTarget& target)
        : request_(request), target_(target), chosen_(request), overwrite_(request.Overwrite) {}

    int32_t Run(struct archive* a) {
        struct archive_entry* entry = nullptr;
        for (;;) {
            const int header = archive_read_next_header(a, &entry);
            if (header == ARCHIVE_EOF) break;
            if (header < ARCHIVE_WARN) {
                Fail(IsCrcError(a) ? request_.CrcCode : kExtractOpenFailed);
                break;
            }
            if (!Member(a, entry)) break;
        }
        for (const LaterLink& link : links_) {
            const bool made = link.Hard ? target_.CopyWithin(link.Target, link.Destination)
                                        : target_.MakeLink(link.Destination, link.Target);
            if (!made) Fail(kExtractWriteFailed);
        }
        return result_;
    }

private:
    void Fail(int32_t code) {
        if (result_ == 0) result_ = code;
    }

    // False when reading cannot go on.
    bool Member(struct archive* a, struct archive_entry* entry) {
        const char* utf8 = archive_entry_pathname_utf8(entry);
        const char* raw = utf8 != nullptr ? utf8 : archive_entry_pathname(entry);
        if (raw == nullptr) return true;
        const std::string name = SafeMemberPath(raw);
        if (name.empty()) return true;
        const auto destination = chosen_.Destination(name);
        if (!destination || destination->empty()) return true;
        if (const char* hard = archive_entry_hardlink(entry); hard != nullptr) {
            // The copy is made once every member is out, from what this run wrote.
            if (const auto from = chosen_.Destination(SafeMemberPath(hard)))
                links_.push_back({*destination, *from, true});
            return true;
        }
        switch (archive_entry_filetype(entry)) {
            case AE_IFDIR:
                if (!target_.MakeDirectory(*destination)) Fail(kExtractWriteFailed);
                return true;
            case AE_IFLNK:
                // Made after every file, so that no member of this archive is written through it.
                if (const char* to = archive_entry_symlink(entry); to != nullptr)
                    links_.push_back({*destination, to, false});
                return true;
            case AE_IFREG: return File(a, entry, *destination);
            default: return true;  // devices and pipes are not made
        }
    }

    bool File(struct archive* a, struct archive_entry* entry, const std::string& destination) {
        const auto mode = static_cast<uint32_t>(archive_entry_perm(entry));
        // What lies there matters only to the question before a file is replaced, and only
        // where something does.
        int fd = overwrite_ ? target_.CreateFile(destination, mode) : target_.CreateNewFile(destination, mode);
        if (fd < 0 && !overwrite_ && errno == EEXIST) {
            if (target_.KindOf(destination) == Kind::File && !Replace(destination)) return true;
            fd = target_.CreateFile(destination, mode);
        }
        if (fd < 0) {
            Fail(kExtractWriteFailed);
            return true;
        }
        const int read = archive_read_data_into_fd(a, fd);
        platform::ExtractionTarget::FinishFile(fd, archive_entry_mtime_is_set(entry) ? archive_entry_mtime(entry) : 0);
        if (read >= ARCHIVE_WARN) return true;
        // No half file stays under the member's name.
        target_.Remove(destination);
        Fail(IsCrcError(a) ? request_.CrcCode : kExtractOpenFailed);
        return read != ARCHIVE_FATAL;
    }

    // Info-ZIP's question before a file is replaced; true to replace it.
    bool Replace(const std::string& destination) {
        if (skipAll_) return false;
        if (!request_.Replace) return false;
        std::string shown = request_.Base;
        if (!shown.ends_with('\\')) shown += '\\';
        for (char c : destination) shown += c == '/' ? '\\' : c;
        switch (request_.Replace(shown)) {
            case kReplaceAll: overwrite_ = true; return true;
            case kReplaceYes: return true;
            case kReplaceNone: skipAll_ = true; return false;
            default: return false;
        }
    }

    const MemberExtraction& request_;
    platform::ExtractionTarget& target_;
    Selection chosen_;
    bool overwrite_;
    bool skipAll_ = false;
    std::vector<LaterLink> links_;
    int32_t result_ = 0;
};

}  // namespace

std::string SafeMemberPath(std::string_view name) {
    std::string s(name);
    for (char& c : s)
        if (c == '\\') c = '/';
    std::string_view rest = s;
    if (rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':') rest.remove_prefix(2);
    size_t skipParts = 0;
    if (rest.starts_with("//")) skipParts = 2;  // \\server\share
    std::string out;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t stop = rest.find('/', start);
        if (stop == std::string_view::npos) stop = rest.size();
        std::string part(rest.substr(start, stop - start));
        start = stop + 1;
        if (part.empty() || part == "." || part == "..") continue;
        if (skipParts > 0) {
            --skipParts;
            continue;
        }
        for (char& c : part)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '#';
        if (!out.empty()) out += '/';
        out += part;
    }
    return out;
}

int32_t ExtractArchiveMembers(const MemberExtraction& request) {
    const platform::LocalZoneReadOnce zone;
    const auto host = platform::ToHostPath(request.Archive);
    platform::ExtractionTarget target(request.Base);
    if (!host || !target.IsOpen()) return kExtractOpenFailed;
    const Utf8Names names;
    struct archive* a = archive_read_new();
    if (a == nullptr) return kExtractOpenFailed;
    int32_t result = kExtractOpenFailed;
    if (SupportFormats(a, request.Code) >= ARCHIVE_WARN && archive_read_open_filename(a, host->c_str(), 1 << 20) == ARCHIVE_OK)
        result = Extractor(request, target).Run(a);
    archive_read_free(a);
    return result;
}

}  // namespace zarvik::companion
