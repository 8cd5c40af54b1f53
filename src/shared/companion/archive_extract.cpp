#include "shared/companion/archive_extract.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/archive_library.h"
#include "platform/extraction_target.h"
#include "platform/filesystem.h"
#include "platform/finishes_ahead.h"
#include "platform/helper_threads.h"
#include "platform/host_names.h"
#include "platform/process.h"
#include "shared/companion/archive_listing.h"
#include "shared/companion/companion.h"
#include "shared/companion/tar_members.h"
#include "shared/strings.h"
#include "shared/textfile.h"

namespace zarvik::companion {

namespace {

using Kind = platform::ExtractionTarget::Kind;

// Called only once the library is loaded.
const platform::ArchiveFunctions& La() { return platform::SystemArchiveLibrary().Functions(); }

int SupportFormats(struct archive* a, int16_t code) {
    switch (code) {
        case kArchiveZip: return La().archive_read_support_format_zip(a);
        case kArchiveRar:
            return La().archive_read_support_format_rar(a) == ARCHIVE_OK ? La().archive_read_support_format_rar5(a)
                                                                     : ARCHIVE_FATAL;
        case kArchiveLha: return La().archive_read_support_format_lha(a);
        case kArchiveCab: return La().archive_read_support_format_cab(a);
        case kArchive7z: return La().archive_read_support_format_7zip(a);
        case kArchiveCompressedTar:
            return La().archive_read_support_format_tar(a) == ARCHIVE_OK ? La().archive_read_support_filter_all(a)
                                                                     : ARCHIVE_FATAL;
        default: return ARCHIVE_FATAL;
    }
}

// Whether a member of the format can be a second name of another (a hard link, made once
// every member is out): only where it can is a file written known by its identity.
bool HoldsHardLinks(int16_t code) { return code == kArchiveRar || code == kArchiveCompressedTar; }

// The members hard links of the archive name (their listed paths); nullopt where they are not
// known before the members come, and every file written may be one.
using LinkTargets = std::optional<std::unordered_set<std::string>>;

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
                folders_.try_emplace(key, folders_.size(), destination);
            else if (!key.empty())
                files_[key] = destination;
        }
    }

    // Where the member goes below the base; nullopt when it was not chosen. Of the chosen
    // folders that hold it, the one given first decides; each folder the name lies in is
    // looked up once, so that choosing many folders costs no more per member than one.
    std::optional<std::string> Destination(const std::string& name) const {
        if (const auto found = files_.find(name); found != files_.end()) return found->second;
        if (folders_.empty()) return std::nullopt;
        const ChosenFolder* best = nullptr;
        size_t bestLength = 0;
        const auto consider = [&](std::string_view folder) {
            const auto found = folders_.find(folder);
            if (found != folders_.end() && (best == nullptr || found->second.Order < best->Order)) {
                best = &found->second;
                bestLength = folder.size();
            }
        };
        consider({});
        for (size_t stop = name.find('/');; stop = name.find('/', stop + 1)) {
            consider(std::string_view(name).substr(0, stop));
            if (stop == std::string::npos) break;
        }
        if (best == nullptr) return std::nullopt;
        if (bestLength == 0) return Join(best->Destination, name);
        if (bestLength == name.size()) return best->Destination;
        return Join(best->Destination, std::string_view(name).substr(bestLength + 1));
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

    struct ChosenFolder {
        ChosenFolder(size_t order, std::string destination) : Order(order), Destination(std::move(destination)) {}
        size_t Order;
        std::string Destination;
    };
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::string> files_;
    std::unordered_map<std::string, ChosenFolder, NameHash, std::equal_to<>> folders_;
};

struct LaterLink {
    std::string Destination;
    std::string Target;  // a symbolic link's target, or the member a hard link is a name of
    bool Hard = false;
    std::optional<int64_t> Modified;
};

bool IsCrcError(struct archive* a) {
    const char* why = La().archive_error_string(a);
    return why != nullptr && UpperCase(why).find("CRC") != std::string::npos;
}

bool IsAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// A member's path as the listings show it (StoredNameText), made safe as every chosen name
// is; a name that is UTF-8, as most are, is not copied first.
std::string ListedPath(std::string_view stored) {
    return IsValidUtf8(stored) ? SafeMemberPath(stored) : SafeMemberPath(Windows1252ToUtf8(stored));
}

// A time before 1970 is negative, and as valid as any.
std::optional<int64_t> ModifiedOf(struct archive_entry* entry) {
    if (!La().archive_entry_mtime_is_set(entry)) return std::nullopt;
    return La().archive_entry_mtime(entry);
}

// One member's header as the extraction reads it; the texts stay valid until the next one.
struct Header {
    const char* Path = nullptr;      // UTF-8 where the reader knows the name's code
    const char* HardLink = nullptr;  // the member a hard link is a second name of
    const char* SymLink = nullptr;
    unsigned Type = 0;  // AE_IFREG, AE_IFDIR, AE_IFLNK ...
    uint32_t Perm = 0;
    std::optional<int64_t> Modified;
    std::optional<int64_t> Size;
};

// Where the members come from: the library, or a plain TAR read here.
class MemberSource {
public:
    virtual ~MemberSource() = default;
    // ARCHIVE_OK or ARCHIVE_WARN with the next header, ARCHIVE_EOF, or a failure.
    virtual int Next(Header& header) = 0;
    // The member's data at its offsets, as the library's archive_read_data_block.
    virtual int ReadBlock(const void*& block, size_t& size, int64_t& offset) = 0;
    // The last failure was a bad check value.
    virtual bool CrcError() const = 0;
};

class LibraryMembers final : public MemberSource {
public:
    explicit LibraryMembers(struct archive* a) : a_(a) {}
    ~LibraryMembers() override { La().archive_read_free(a_); }
    LibraryMembers(const LibraryMembers&) = delete;
    LibraryMembers& operator=(const LibraryMembers&) = delete;

    int Next(Header& header) override {
        struct archive_entry* entry = nullptr;
        const int r = La().archive_read_next_header(a_, &entry);
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return r;
        header.Path = MemberPathUtf8(La(), entry);
        header.HardLink = La().archive_entry_hardlink(entry);
        header.Type = La().archive_entry_filetype(entry);
        header.SymLink = header.Type == AE_IFLNK ? La().archive_entry_symlink(entry) : nullptr;
        header.Perm = static_cast<uint32_t>(La().archive_entry_perm(entry));
        header.Modified = ModifiedOf(entry);
        header.Size = La().archive_entry_size_is_set(entry) ? std::optional<int64_t>(La().archive_entry_size(entry)) : std::nullopt;
        return r;
    }
    int ReadBlock(const void*& block, size_t& size, int64_t& offset) override {
        la_int64_t at = 0;
        const int r = La().archive_read_data_block(a_, &block, &size, &at);
        offset = at;
        return r;
    }
    bool CrcError() const override { return IsCrcError(a_); }

private:
    struct archive* a_;
};

class Extractor {
public:
    Extractor(const MemberExtraction& request, platform::ExtractionTarget& target, LinkTargets linkTargets)
        : request_(request), target_(target), chosen_(request), overwrite_(request.Overwrite),
          byPlace_(!request.ListedNames.empty()), backslashInName_(BackslashIsNameCharacter(request.Code)),
          linkTargets_(std::move(linkTargets)), finishes_(FinishThreads(request)),
          finishesAhead_(finishes_.Threads() == 0 ? 0 : kFinishesInFlight) {}

    ExtractionResult Run(MemberSource& source) {
        Header header;
        for (size_t place = 0;; ++place) {
            const int r = source.Next(header);
            if (r == ARCHIVE_EOF) break;
            if (r == ARCHIVE_RETRY) {
                // A damaged header, which the library passes over to the next whole one: what
                // it passed over is missing, and the extraction says so. No member took the
                // place.
                Settle();
                Fail(kExtractOpenFailed);
                --place;
                continue;
            }
            if (r < ARCHIVE_WARN) {
                Settle();
                Fail(source.CrcError() ? request_.CrcCode : kExtractOpenFailed);
                break;
            }
            Member(source, header, place);
        }
        // The links are made to files as their finish left them, and after every damaged one
        // is taken back.
        Settle();
        for (const LaterLink& link : links_) {
            // A later member of the name took its place, as the user answered.
            if (link.Destination.empty()) {
                ++result_.Skipped;
                continue;
            }
            const bool made = link.Hard ? HardLink(link) : target_.MakeLink(link.Destination, link.Target);
            if (!made) {
                Fail(kExtractWriteFailed, link.Destination);
                continue;
            }
            if (!link.Hard) target_.SetFolderOrLink(link.Destination, 0777, link.Modified);
            // The command copies on a link only while it is the one made here.
            if (!link.Hard && request_.OwnerReadsBack)
                if (const auto linked = target_.IdentityAt(link.Destination)) result_.WrittenFiles.insert(*linked);
            // A copy made for a hard link is a file this run wrote too.
            if (link.Hard && request_.OwnerReadsBack) Wrote(link.Destination, target_.IdentityAt(link.Destination));
            ++result_.Written;
        }
        if (request_.OwnerReadsBack)
            for (const WrittenFile& file : written_)
                if (file.Made) result_.WrittenFiles.insert(*file.Made);
        // The folders take their modes and times from the target as it leaves each of them,
        // once nothing more is made in it.
        return std::move(result_);
    }

private:
    void Fail(int32_t code, std::string member = {}) {
        if (result_.Code == 0) result_.Code = code;
        if (!member.empty()) result_.Failed.push_back(std::move(member));
    }

    // The member's name as the listing shows it.
    std::string NameOf(const Header& header, size_t place) {
        const char* raw = header.Path;
        std::string own = raw != nullptr ? ListedPath(raw) : std::string();
        if (!byPlace_) return own;
        if (place >= request_.ListedNames.size()) {
            byPlace_ = false;
            return own;
        }
        std::string listed = SafeMemberPath(request_.ListedNames[place]);
        // A plain name that is neither the listed one nor the one the member's own header
        // holds means the two orders differ: trust the names from here on. The header is
        // read only then: most names agree.
        if (raw != nullptr && IsAscii(raw) && own != listed && !HeaderHolds(place, own)) {
            byPlace_ = false;
            return own;
        }
        return listed;
    }

    bool HeaderHolds(size_t place, const std::string& own) const {
        return place < request_.HeaderPlaces.size() &&
               own == SafeMemberPath(ZipLocalName(request_.Archive, request_.HeaderPlaces[place]));
    }

    void Member(MemberSource& source, const Header& header, size_t place) {
        const std::string name = NameOf(header, place);
        if (name.empty()) return;
        const auto destination = chosen_.Destination(name);
        if (!destination || destination->empty()) return;
        // A name the archive holds more than once, or two that read alike (one stored in a
        // legacy code page), meet in one place: the later member takes the place of a link
        // still waiting to be made only as the user answers.
        if (const auto waiting = pendingLinks_.find(*destination); waiting != pendingLinks_.end()) {
            Settle();
            if (!ReplaceEarlier(*destination)) return;
            links_[waiting->second].Destination.clear();
            pendingLinks_.erase(waiting);
        }
        if (const char* hard = header.HardLink; hard != nullptr) {
            Settle();
            if (WroteEarlier(*destination) && !ReplaceEarlier(*destination)) return;
            // The link is made once every member is out, to what this run wrote; a member
            // whose data lies with one not chosen has nothing to be a name of.
            if (const auto from = chosen_.Destination(ListedPath(hard)))
                Later({*destination, *from, true, std::nullopt});
            else
                Fail(kExtractWriteFailed, *destination);
            return;
        }
        switch (header.Type) {
            case AE_IFDIR:
                // A damaged file is taken back before a folder takes its place, and before
                // the folder it lies in is left.
                Settle();
                if (!target_.MakeFolderMember(*destination, header.Perm, header.Modified)) {
                    Fail(kExtractWriteFailed, *destination);
                } else {
                    ++result_.Written;
                }
                return;
            case AE_IFLNK:
                // Made after every file, so that no member of this archive is written through it.
                if (const char* to = header.SymLink; to != nullptr) {
                    // Its target is read as the listings read names: a member it names came out so.
                    Later({*destination, StoredNameText(to), false, header.Modified});
                } else {
                    Settle();
                    Fail(kExtractWriteFailed, *destination);
                }
                return;
            case AE_IFREG:
                File(source, header, *destination,
                     header.Path != nullptr && NameMustChange(header.Path, backslashInName_) ? header.Path : std::string(),
                     request_.OwnerReadsBack || LinkedTo(name, header));
                return;
            // Devices and pipes are not made: named, as members that did not come out.
            default:
                Settle();
                Fail(kExtractWriteFailed, *destination);
                return;
        }
    }

    // A hard link is a second name of the file this run wrote for the member it names, as
    // `tar -x` makes it; a copy where the file system makes none, or where what lies there is
    // not this run's (a file the user kept when asked): a name of it could reach a file
    // outside the folder. The file this run wrote is known by its identity: another put at
    // its name since it was written (a second name of a file outside) is neither linked nor
    // copied, and the link is named.
    bool HardLink(const LaterLink& link) {
        const Identity* wrote = WrittenIdentity(link.Target);
        if (wrote == nullptr) return target_.CopyWithin(link.Target, link.Destination);
        if (!*wrote) return false;
        if (target_.LinkWithin(link.Target, link.Destination, **wrote)) return true;
        return errno != ESTALE && target_.CopyWithin(link.Target, link.Destination, *wrote);
    }

    void Later(LaterLink link) {
        pendingLinks_[link.Destination] = links_.size();
        links_.push_back(std::move(link));
    }

    // The member's data at its offsets (a sparse member leaves its holes unwritten). `end`:
    // the end the member reaches, or -1 when the library or a write failed, -2 on a warning
    // (a bad check value); `written`: where the bytes written end.
    struct Written {
        int64_t End = 0;
        int64_t Bytes = 0;
    };
    static Written WriteData(MemberSource& source, int fd) {
        Written w;
        for (;;) {
            const void* block = nullptr;
            size_t size = 0;
            int64_t offset = 0;
            const int r = source.ReadBlock(block, size, offset);
            if (r == ARCHIVE_EOF) {
                w.End = std::max<int64_t>(w.Bytes, offset);
                return w;
            }
            if (r < ARCHIVE_WARN) return {-1, w.Bytes};
            if (!platform::ExtractionTarget::WriteAt(fd, block, size, offset)) return {-1, w.Bytes};
            w.Bytes = std::max<int64_t>(w.Bytes, offset + static_cast<int64_t>(size));
            if (r == ARCHIVE_WARN) return {-2, w.Bytes};
        }
    }

    // A hard link may name the member: the file written for it is known by its identity.
    bool LinkedTo(const std::string& name, const Header& header) const {
        if (!linkTargets_) return true;
        if (linkTargets_->empty()) return false;
        return linkTargets_->contains(name) || (header.Path != nullptr && linkTargets_->contains(ListedPath(header.Path)));
    }

    // `renamedFrom`: the stored name, where the file is written under another one. `identify`:
    // a hard link may name it, or the command reads the files back and copies on only those
    // it wrote.
    void File(MemberSource& source, const Header& header, const std::string& destination, const std::string& renamedFrom,
              bool identify) {
        // The files still being finished lie in one folder: the target leaves it only once each
        // is settled, so that a damaged one is taken back before the folder gets its mode and
        // time.
        if (!unsettled_.empty() && FolderOf(destination) != unsettledFolder_) Settle();
        // What lies at the place matters only where something does: most members are new.
        int fd = target_.CreateFile(destination, header.Perm, false);
        if (fd < 0) {
            // What follows reads or changes the result: every file before this one is settled
            // first. What stands in the way may be an earlier member's damaged file, taken back
            // by then: the place is looked at again, as it would be had each been settled in turn.
            const bool earlier = std::any_of(unsettled_.begin(), unsettled_.end(),
                                             [&destination](const Unsettled& u) { return u.Destination == destination; });
            Settle();
            if (earlier) fd = target_.CreateFile(destination, header.Perm, false);
        }
        if (fd < 0 && errno == EEXIST) {
            if (WroteEarlier(destination)) {
                // A name changed in its place never reaches a file another member wrote, and a
                // member written under its own name takes the place such a name took unasked:
                // that one is named. A name changed in its spelling alone names the path it
                // reaches, as a name stored twice does: asked about.
                const bool spelled = !renamedFrom.empty() && HowNameChanges(renamedFrom, backslashInName_) == NameChange::Spelling;
                if (!renamedFrom.empty() && !spelled) {
                    Fail(kExtractWriteFailed, StoredNameAsNamed(renamedFrom, backslashInName_));
                    return;
                }
                if (!TakeBackRenamed(destination)) {
                    if (!ReplaceEarlier(destination)) return;
                    // What the earlier member wrote is gone: it is no longer told as written.
                    std::erase_if(result_.RenamedFiles, [&destination](const ExtractionResult::Renamed& r) { return r.Written == destination; });
                }
            } else if (!overwrite_ && target_.KindOf(destination) == Kind::File && !Replace(destination)) {
                ++result_.Skipped;
                return;
            }
            fd = target_.CreateFile(destination, header.Perm);
        }
        if (fd < 0) {
            Fail(kExtractWriteFailed, destination);
            return;
        }
        // Looked at only where a link may need it: a look at every file cost a call a member.
        Wrote(destination, identify ? platform::ExtractionTarget::IdentityOf(fd) : Identity());
        const Written written = WriteData(source, fd);
        const int64_t end = written.End;
        const int64_t listed = !request_.DataChecked && header.Size ? *header.Size : -1;
        // Short against the listed size (a member continued in another volume): damaged too.
        const bool whole = end >= 0 && (listed < 0 || end >= listed);
        // The file is finished while the next members are read; what becomes of it is settled
        // in the order of the members, before anything else reads or changes the result.
        if (unsettled_.empty()) unsettledFolder_.assign(FolderOf(destination));
        finishes_.Hand(fd, whole ? std::max(end, listed) : 0, header.Modified, written.Bytes);
        // The library's word on the member is read now, before it reads on.
        unsettled_.push_back({destination, renamedFrom, end, whole, source.CrcError()});
        if (unsettled_.size() > finishesAhead_) SettleOldest();
    }

    // A file whose finish was handed over: what its settling needs to know of its member.
    struct Unsettled {
        std::string Destination;
        std::string RenamedFrom;
        int64_t End = 0;
        bool Whole = false;
        bool CrcError = false;
    };

    // Settles every file whose finish was handed over.
    void Settle() {
        while (!unsettled_.empty()) SettleOldest();
    }

    void SettleOldest() {
        const platform::FinishesAhead::Finished finish = finishes_.TakeOldest();
        const Unsettled file = std::move(unsettled_.front());
        unsettled_.pop_front();
        const std::string& destination = file.Destination;
        const int64_t end = file.End;
        if (file.Whole && finish.Ok) {
            ++result_.Written;
            if (!file.RenamedFrom.empty()) {
                result_.RenamedFiles.push_back({StoredNameAsNamed(file.RenamedFrom, backslashInName_), destination});
                if (HowNameChanges(file.RenamedFrom, backslashInName_) == NameChange::Spelling) spelledAt_.insert(destination);
            }
            return;
        }
        // No damaged, short or half file stays under the member's name; one another program
        // put at that name meanwhile stays, named.
        platform::RemovalGuard guard;
        const bool others = target_.RemoveOwn(destination, finish.Left, guard) == platform::OwnRemoval::NotOwn;
        // A library that cannot go on says so at the next header.
        Fail(end == -2 || file.CrcError ? request_.CrcCode : end >= 0 && finish.Ok ? kExtractOpenFailed : kExtractWriteFailed,
             others ? destination + ", what stands at its place now is not what this operation wrote there: left in place"
                    : destination);
    }

    static std::string_view FolderOf(std::string_view destination) {
        const size_t slash = destination.rfind('/');
        return slash == std::string_view::npos ? std::string_view() : destination.substr(0, slash);
    }

    // The threads that finish the files written, unless the request says how many: one where
    // the machine has a processor to spare. The writer makes a file about as fast as one
    // thread finishes it; two or three made the extraction of small members slower.
    static size_t FinishThreads(const MemberExtraction& request) {
        if (request.FinishThreads) return *request.FinishThreads;
        return platform::HelperCount(0, 1);
    }
    // Files whose finish may be under way at once (each holds a descriptor).
    static constexpr size_t kFinishesInFlight = 32;

    // A file a name changed in its place wrote at the place, given up to the member whose own
    // name it is: named as not written. False when no such name wrote there.
    bool TakeBackRenamed(const std::string& destination) {
        if (spelledAt_.contains(destination)) return false;
        auto& renamed = result_.RenamedFiles;
        const auto found = std::find_if(renamed.begin(), renamed.end(),
                                        [&destination](const ExtractionResult::Renamed& r) { return r.Written == destination; });
        if (found == renamed.end()) return false;
        Fail(kExtractWriteFailed, found->Stored);
        --result_.Written;
        renamed.erase(found);
        return true;
    }

    // The files this run made are looked up only where something stands in the way, through
    // an index made then: a set filled for every member cost a tenth of an extraction of small
    // members. The index keeps each place's last file, as a later member of the name replaced
    // the earlier one.
    using Identity = std::optional<platform::ExtractionTarget::FileIdentity>;
    struct WrittenFile {
        std::string Place;
        Identity Made;  // the device and inode it was written with
    };
    void Wrote(const std::string& destination, Identity made) {
        written_.push_back({destination, made});
        if (indexed_) writtenIndex_.insert_or_assign(written_.back().Place, made);
    }
    void Index() {
        if (indexed_) return;
        for (const WrittenFile& file : written_) writtenIndex_.insert_or_assign(file.Place, file.Made);
        indexed_ = true;
    }
    bool WroteEarlier(const std::string& destination) {
        Index();
        return writtenIndex_.contains(destination);
    }
    // The identity of the file this run wrote at the place (empty where it could not be had:
    // nothing there is known to be that file); nullptr where it wrote none there.
    const Identity* WrittenIdentity(const std::string& destination) {
        Index();
        const auto it = writtenIndex_.find(destination);
        return it != writtenIndex_.end() ? &it->second : nullptr;
    }

    // Info-ZIP's question before a file is replaced; true to replace it.
    bool Replace(const std::string& destination) {
        if (skipAll_) return false;
        if (replaceAll_) return true;
        if (!request_.Replace) return false;
        std::string shown = request_.Base;
        if (!shown.ends_with('\\')) shown += '\\';
        for (char c : destination) shown += c == '/' ? '\\' : c;
        switch (request_.Replace(shown)) {
            case kReplaceAll:
                replaceAll_ = overwrite_ = true;
                return true;
            case kReplaceYes: return true;
            case kReplaceNone: skipAll_ = true; return false;
            default: return false;
        }
    }

    // What an earlier member of this run made at the place is replaced only as the user
    // answers, whatever the request says of files that were there before; where nobody can be
    // asked, the later member is named as not written. False, counted, when it is kept out.
    bool ReplaceEarlier(const std::string& destination) {
        if (!request_.Replace && !replaceAll_ && !skipAll_) {
            Fail(kExtractWriteFailed, destination);
            return false;
        }
        if (Replace(destination)) return true;
        ++result_.Skipped;
        return false;
    }

    const MemberExtraction& request_;
    platform::ExtractionTarget& target_;
    Selection chosen_;
    bool overwrite_;
    bool replaceAll_ = false;  // "All" was answered: no file is asked about again
    bool skipAll_ = false;
    bool byPlace_;
    const bool backslashInName_;
    const LinkTargets linkTargets_;
    std::vector<LaterLink> links_;
    std::unordered_map<std::string, size_t> pendingLinks_;  // where in links_ each name waits
    std::unordered_set<std::string> spelledAt_;              // files written by names changed in spelling alone
    std::deque<WrittenFile> written_;                        // the files this run made
    std::unordered_map<std::string_view, Identity> writtenIndex_;  // the same, once one is looked for
    bool indexed_ = false;
    ExtractionResult result_;
    platform::FinishesAhead finishes_;
    const size_t finishesAhead_;  // files left unsettled while the next members are read
    std::deque<Unsettled> unsettled_;
    std::string unsettledFolder_;  // the folder the unsettled files lie in
};

// The volumes from `first` on (program paths), when its name is that of one volume of several
// ("pack.part1.rar", the number of any width) and the next ones lie beside it: a member that
// goes on in the next volume is read on there, as the archiver does. Only `first` otherwise.
std::vector<std::string> VolumesFrom(const std::string& first) {
    std::vector<std::string> volumes{first};
    const std::string_view name = first;
    constexpr std::string_view kPart = ".part";
    constexpr std::string_view kRar = ".rar";
    if (name.size() < kRar.size() || !EqualsNoCase(name.substr(name.size() - kRar.size()), kRar)) return volumes;
    const size_t digitsEnd = name.size() - kRar.size();
    size_t digitsStart = digitsEnd;
    while (digitsStart > 0 && std::isdigit(static_cast<unsigned char>(name[digitsStart - 1]))) --digitsStart;
    if (digitsStart == digitsEnd || digitsEnd - digitsStart > 9 || digitsStart < kPart.size() ||
        !EqualsNoCase(name.substr(digitsStart - kPart.size(), kPart.size()), kPart))
        return volumes;
    const size_t width = digitsEnd - digitsStart;
    for (long number = std::stol(first.substr(digitsStart, width)) + 1;; ++number) {
        std::string digits = std::to_string(number);
        if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
        std::string next = first.substr(0, digitsStart) + digits + first.substr(digitsEnd);
        if (!platform::PathExists(next)) break;
        volumes.push_back(std::move(next));
    }
    return volumes;
}

// A name `SafeMemberPath` leaves as it is: no "\" or drive, and no part empty, "." or "..".
// Most names are such.
bool IsPlainPath(std::string_view name) {
    if (name.empty() || (name.size() >= 2 && name[1] == ':')) return false;
    size_t partStart = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        const auto c = static_cast<unsigned char>(i < name.size() ? name[i] : '/');
        if (c == '/') {
            const std::string_view part = name.substr(partStart, i - partStart);
            if (part.empty() || part == "." || part == "..") return false;
            partStart = i + 1;
        } else if (c == '\\') {
            return false;
        }
    }
    return true;
}

}  // namespace

bool BackslashIsNameCharacter(int16_t code) { return code == kArchiveCompressedTar || code == kArchive7z; }

std::string StoredNameAsNamed(std::string_view stored, bool backslashInName) {
    std::string named;
    named.reserve(stored.size());
    for (const char c : stored) {
        if (c != '\\')
            named += c;
        else if (backslashInName)
            platform::AppendUtf8(named, platform::kForbiddenBase + static_cast<unsigned char>('\\'));
        else
            named += '/';
    }
    return named;
}

NameChange HowNameChanges(std::string_view stored, bool backslashInName) {
    while (stored.starts_with("./")) stored.remove_prefix(2);
    while (stored.ends_with('/')) stored.remove_suffix(1);
    if (IsPlainPath(stored)) return NameChange::None;
    if (backslashInName && stored.find('\\') != std::string_view::npos) return NameChange::Place;
    if (stored.starts_with('/') || stored.starts_with('\\') || (stored.size() >= 2 && stored[1] == ':')) return NameChange::Place;
    bool spelling = false;
    for (size_t start = 0; start <= stored.size();) {
        size_t stop = stored.find_first_of("/\\", start);
        if (stop == std::string_view::npos) stop = stored.size();
        const std::string_view part = stored.substr(start, stop - start);
        if (part == "..") return NameChange::Place;
        spelling = spelling || part.empty() || part == ".";
        start = stop + 1;
    }
    // A name of only empty and "." parts is left with none, and comes out nowhere.
    if (spelling && SafeMemberPath(stored).empty()) return NameChange::Place;
    return spelling ? NameChange::Spelling : NameChange::None;
}

std::string SafeMemberPath(std::string_view name) {
    // The "./" in front of every member of `tar -cf x.tar .` is dropped as any "." part is.
    std::string_view plain = name;
    while (plain.starts_with("./")) plain.remove_prefix(2);
    if (IsPlainPath(plain)) return std::string(plain);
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
        if (!out.empty()) out += '/';
        out += part;
    }
    return out;
}

namespace {

// The request's archive opened for reading (every volume of a RAR in several); nullptr when
// it cannot be. Only while the library is loaded.
struct archive* OpenForReading(const MemberExtraction& request, const std::string& host) {
    struct archive* a = La().archive_read_new();
    if (a == nullptr) return nullptr;
    std::vector<std::string> volumes{host};
    if (request.Code == kArchiveRar) {
        const std::vector<std::string> named = VolumesFrom(request.Archive);
        for (size_t i = 1; i < named.size(); ++i) {
            std::optional<std::string> next = platform::ToHostPath(named[i]);
            if (!next) break;
            volumes.push_back(std::move(*next));
        }
    }
    std::vector<const char*> files;
    for (const std::string& volume : volumes) files.push_back(volume.c_str());
    files.push_back(nullptr);
    if (SupportFormats(a, request.Code) >= ARCHIVE_WARN && La().archive_read_open_filenames(a, files.data(), 1 << 20) == ARCHIVE_OK)
        return a;
    La().archive_read_free(a);
    return nullptr;
}

// A TAR read here while its headers are of the kinds `TarMembers` takes; from the first one
// it leaves, the library reads on. A packed TAR is the library's from its start.
class TarOrLibraryMembers final : public MemberSource {
public:
    TarOrLibraryMembers(const MemberExtraction& request, std::string host)
        : request_(request), host_(std::move(host)), file_(Opened(request.Archive)), tar_(file_) {}
    TarOrLibraryMembers(const TarOrLibraryMembers&) = delete;
    TarOrLibraryMembers& operator=(const TarOrLibraryMembers&) = delete;

    int Next(Header& header) override {
        if (library_ == nullptr && file_.IsOpen()) {
            switch (tar_.Next(member_)) {
                case TarMembers::Step::Member:
                    ++readHere_;
                    Describe(header);
                    return ARCHIVE_OK;
                case TarMembers::Step::End: return ARCHIVE_EOF;
                case TarMembers::Step::Other: break;
            }
        }
        if (library_ == nullptr && !OpenLibrary()) return ARCHIVE_FATAL;
        return library_->Next(header);
    }
    int ReadBlock(const void*& block, size_t& size, int64_t& offset) override {
        if (library_ != nullptr) return library_->ReadBlock(block, size, offset);
        const char* data = nullptr;
        switch (tar_.Read(data, size, offset)) {
            case TarMembers::Piece::Data: block = data; return ARCHIVE_OK;
            case TarMembers::Piece::End: return ARCHIVE_EOF;
            case TarMembers::Piece::Failed: break;
        }
        return ARCHIVE_FATAL;
    }
    bool CrcError() const override { return library_ != nullptr && library_->CrcError(); }

    // The members the archive's hard links name, read from its headers before any member is
    // written; nullopt where a header this reader leaves to the library comes first.
    LinkTargets HardLinkTargets() const {
        if (!file_.IsOpen()) return std::nullopt;
        TarMembers headers(file_);
        TarMember member;
        std::unordered_set<std::string> named;
        for (;;) {
            switch (headers.Next(member)) {
                case TarMembers::Step::Member:
                    if (member.Type == TarMember::Kind::HardLink) named.insert(ListedPath(member.LinkName));
                    break;
                case TarMembers::Step::End: return named;
                case TarMembers::Step::Other: return std::nullopt;
            }
        }
    }

private:
    static platform::File Opened(const std::string& archive) {
        platform::File file;
        file.Open(archive, platform::File::Mode::Read);
        return file;
    }

    void Describe(Header& header) const {
        using TarKind = TarMember::Kind;
        const TarKind kind = member_.Type;
        header.Path = member_.Path.c_str();
        header.HardLink = kind == TarKind::HardLink ? member_.LinkName.c_str() : nullptr;
        header.SymLink = kind == TarKind::SymbolicLink ? member_.LinkName.c_str() : nullptr;
        header.Type = kind == TarKind::Folder ? AE_IFDIR : kind == TarKind::SymbolicLink ? AE_IFLNK : AE_IFREG;
        header.Perm = member_.Perm;
        header.Modified = member_.Modified;
        header.Size = member_.Size;
    }

    // The library reads the archive from its start and passes over the members read here
    // (their data unread), so that from the header this reader left on, the archive comes
    // out exactly as the library makes it: a damaged header is skipped as it skips one.
    bool OpenLibrary() {
        struct archive* a = OpenForReading(request_, host_);
        if (a == nullptr) return false;
        library_ = std::make_unique<LibraryMembers>(a);
        Header passed;
        for (size_t i = 0; i < readHere_; ++i) {
            const int r = library_->Next(passed);
            if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return false;
        }
        return true;
    }

    const MemberExtraction& request_;
    const std::string host_;
    platform::File file_;
    TarMembers tar_;
    TarMember member_;
    std::unique_ptr<LibraryMembers> library_;
    size_t readHere_ = 0;
};

}  // namespace

ExtractionResult ExtractMembers(const MemberExtraction& request) {
    const auto host = platform::ToHostPath(request.Archive);
    platform::ExtractionTarget target(request.Base);
    if (!host || !target.IsOpen()) return {kExtractOpenFailed, {}, 0, 0, {}};
    // Without the library the archive cannot be opened, as a damaged one cannot.
    if (!platform::SystemArchiveLibrary().Loaded()) return {kExtractOpenFailed, {}, 0, 0, {}};
    const Utf8Names names;
    if (request.OwnerReadsBack) target.KeepOpenToOwner();
    const auto left = [&target](ExtractionResult result) {
        for (const auto& [made, mode] : target.LeaveFolders()) result.OpenedModes[made] = mode;
        return result;
    };
    if (request.Code == kArchiveCompressedTar) {
        TarOrLibraryMembers source(request, *host);
        return left(Extractor(request, target, source.HardLinkTargets()).Run(source));
    }
    struct archive* a = OpenForReading(request, *host);
    if (a == nullptr) return {kExtractOpenFailed, {}, 0, 0, {}};
    LibraryMembers source(a);
    LinkTargets none;
    if (!HoldsHardLinks(request.Code)) none.emplace();
    return left(Extractor(request, target, std::move(none)).Run(source));
}

void NameMembersNotFound(const MemberExtraction& request, const std::vector<std::string>& listed, ExtractionResult& result) {
    platform::ExtractionTarget target(request.Base);
    if (!target.IsOpen()) return;
    const Selection chosen(request);
    std::unordered_set<std::string> named(result.Failed.begin(), result.Failed.end());
    for (const std::string& member : listed) {
        const auto destination = chosen.Destination(SafeMemberPath(member));
        if (!destination || destination->empty() || named.contains(*destination)) continue;
        if (target.KindOf(*destination) != Kind::Missing) continue;
        if (result.Code == 0) result.Code = kExtractNotFound;
        named.insert(*destination);
        result.Failed.push_back(*destination);
    }
}

std::unordered_set<std::string> ChosenPlaces(const MemberExtraction& request, const std::vector<std::string>& listed) {
    const Selection chosen(request);
    std::unordered_set<std::string> places;
    for (const std::string& member : listed) {
        auto destination = chosen.Destination(SafeMemberPath(member));
        if (!destination || destination->empty()) continue;
        // A folder on the way is in the set already when a member before this one lies in it.
        for (std::string path = std::move(*destination); !path.empty() && places.insert(path).second;) {
            const size_t slash = path.rfind('/');
            path.resize(slash == std::string::npos ? 0 : slash);
        }
    }
    return places;
}

void NarrowToArchiveModes(const MemberExtraction& request) {
    const auto host = platform::ToHostPath(request.Archive);
    platform::ExtractionTarget target(request.Base);
    if (!host || !target.IsOpen() || !platform::SystemArchiveLibrary().Loaded()) return;
    { const Utf8Names settled; }
    // The headers are read in a process of their own, held to a bound of memory and time, as
    // for the listing's names: each member a mode and its destination, each ending with a NUL.
    const std::optional<std::string> read = platform::RunBounded([&]() -> std::optional<std::string> {
        const Utf8Names names;
        struct archive* a = OpenForReading(request, *host);
        if (a == nullptr) return std::nullopt;
        const Selection chosen(request);
        std::string found;
        struct archive_entry* entry = nullptr;
        for (int r; (r = La().archive_read_next_header(a, &entry)) == ARCHIVE_OK || r == ARCHIVE_WARN;) {
            const auto type = La().archive_entry_filetype(entry);
            if ((type != AE_IFDIR && type != AE_IFREG) || La().archive_entry_hardlink(entry) != nullptr) continue;
            const char* raw = MemberPathUtf8(La(), entry);
            if (raw == nullptr) continue;
            if (const auto destination = chosen.Destination(ListedPath(raw)); destination && !destination->empty())
                found.append(std::to_string(La().archive_entry_perm(entry))).append(1, '\0').append(*destination).append(1, '\0');
        }
        La().archive_read_free(a);
        return found;
    });
    if (!read) return;
    std::vector<std::pair<std::string, uint32_t>> modes;
    for (size_t at = 0; at < read->size();) {
        const size_t modeEnd = read->find('\0', at);
        const size_t end = modeEnd == std::string::npos ? modeEnd : read->find('\0', modeEnd + 1);
        if (end == std::string::npos) break;
        uint32_t mode = 0;
        std::from_chars(read->data() + at, read->data() + modeEnd, mode);
        modes.emplace_back(read->substr(modeEnd + 1, end - modeEnd - 1), mode);
        at = end + 1;
    }
    // Deepest first: a folder that loses its search permission is changed after what it holds.
    const auto depth = [](const std::string& path) { return std::count(path.begin(), path.end(), '/'); };
    std::stable_sort(modes.begin(), modes.end(), [&](const auto& x, const auto& y) { return depth(x.first) > depth(y.first); });
    for (const auto& [destination, mode] : modes) target.NarrowMode(destination, mode);
}

}  // namespace zarvik::companion
