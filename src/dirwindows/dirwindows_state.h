#pragma once
// The state of the two directory windows: the record of one row, the state each side keeps,
// the staging buffer every listing is read into and the buffer rings. Plain data, changed by
// the directory windows alone; they announce each change on `ListingChanges`
// (listing_events.h), which is how a view learns that a side must be drawn again.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "dirwindows/listing_events.h"
#include "shared/flag.h"
#include "shared/history_list.h"
#include "shared/compact_text.h"

namespace zarvik {

// Sides are indexes into every per-side array: 0 left, 1 right.
inline constexpr int kLeftSide = 0;
inline constexpr int kRightSide = 1;
// SideState::DriveType of a CD or DVD drive, as the drive table reports it.
inline constexpr int16_t kDriveCdRom = 5;

// Window modes (`DirType`).
enum DirTypeCode : int16_t {
    kDirTypeDirectory = 0,
    kDirTypeArchive = 1,       // archive or disk/disc image
    kDirTypeTreeList = 2,
    kDirTypeNetworkList = 3,
    kDirTypeExplorerTree = 4,  // entries carry full paths
};

// `SortKey` values.
enum SortKeyCode : int16_t {
    kSortByName = 0,
    kSortBySize = 1,
    kSortByDate = 2,
    kSortByExtension = 3,
    kSortNone = 4,
};

// `SortOrder` values: where directories go.
enum SortOrderCode : int16_t {
    kDirsMixed = 0,
    kDirsFirst = 1,
    kFilesFirst = 2,
};

// `FileType` values besides an index into the file-type table.
inline constexpr int16_t kFileTypeUnknown = -1;    // not looked up yet
inline constexpr int16_t kFileTypeNoMatch = 9999;  // no file type matches

// How a row's display line is had. A listing read from a directory keeps no line per
// entry (a large one would hold a second copy of every name): the line is composed from
// the record, with the columns the read chose, when the row is drawn. Rows whose line
// differs from that (archive rows, rows a size count wrote into) keep it in `Line`. A tree
// row's line is its branch, made from its path and its connector marks when drawn: the line
// a tree row kept took most of the memory of a large tree.
enum class LineForm : uint8_t { Kept, Normal, Widened, Tree };
struct LineLayout {
    // Characters; 16 bits hold any name a file system or archive gives, and keep the record small.
    int16_t Columns = 0;   // name column: the configured width, or the longest name when widened
    int16_t RowChars = 0;  // the wider side's characters per row when the line was laid out
    LineForm Form = LineForm::Kept;
    bool GroupDigits : 1 = false;  // size shown in digit groups
    bool ShortNames : 1 = false;   // the 8.3 name shown instead of the long one
    bool EmptyNode : 1 = false;    // a tree row whose node was found empty: "\" for its "+"
};
static_assert(sizeof(LineLayout) == 6);

// What few rows hold, kept out of the record behind one pointer: a listing read from a
// directory holds none of it (its lines are composed when drawn, see LineLayout).
struct RowExtras {
    // A tree row's connectors: bit L-1 set when level L shows "|" (a row of that level
    // follows further down with none shallower between). Rows deeper than the bits reach
    // keep their line instead.
    uint64_t TreeMarks = 0;
    // The size column: "<DIR>" or the size in plain digits. A row as a directory read leaves
    // it holds none and has it made from IsDir and Size (EntrySizeText).
    std::string SizeText;
    std::string ShortName;  // 8.3 name, unless it is the long name itself
    std::string Line;       // display line in fixed columns, when kept (see LineLayout)
    bool Empty() const { return TreeMarks == 0 && SizeText.empty() && ShortName.empty() && Line.empty(); }
};

// The pointer to a row's extras: a copy of the row copies them.
class RowExtrasHolder {
public:
    RowExtrasHolder() = default;
    RowExtrasHolder(const RowExtrasHolder& other)
        : held_(other.held_ ? std::make_unique<RowExtras>(*other.held_) : nullptr) {}
    RowExtrasHolder(RowExtrasHolder&&) noexcept = default;
    RowExtrasHolder& operator=(const RowExtrasHolder& other) {
        if (this != &other) held_ = other.held_ ? std::make_unique<RowExtras>(*other.held_) : nullptr;
        return *this;
    }
    RowExtrasHolder& operator=(RowExtrasHolder&&) noexcept = default;
    ~RowExtrasHolder() = default;

    const RowExtras* Get() const { return held_.get(); }
    RowExtras& Make() {
        if (!held_) held_ = std::make_unique<RowExtras>();
        return *held_;
    }
    // Gives the room back once nothing is held in it.
    void Tidy() {
        if (held_ && held_->Empty()) held_.reset();
    }

private:
    std::unique_ptr<RowExtras> held_;
};

// One text of a row's extras as the row shows it: empty while the row holds none. Reads as
// the string it holds; `Edit` gives it to change in place.
template <bool Changeable>
class RowText {
    using Holder = std::conditional_t<Changeable, RowExtrasHolder, const RowExtrasHolder>;

public:
    RowText(Holder& holder, std::string RowExtras::*text) : holder_(holder), text_(text) {}

    const std::string& operator*() const {
        static const std::string none;
        const RowExtras* extras = holder_.Get();
        return extras != nullptr ? extras->*text_ : none;
    }
    const std::string* operator->() const { return &**this; }
    operator const std::string&() const { return **this; }  // NOLINT: reads as the string it holds
    operator std::string_view() const { return **this; }     // NOLINT
    bool empty() const { return (**this).empty(); }
    friend bool operator==(const RowText& a, std::string_view b) { return std::string_view(*a) == b; }

    std::string& Edit()
        requires Changeable
    {
        return holder_.Make().*text_;
    }
    RowText& operator=(std::string text)
        requires Changeable
    {
        if (text.empty()) {
            clear();
        } else {
            Edit() = std::move(text);
        }
        return *this;
    }
    void clear()
        requires Changeable
    {
        if (holder_.Get() == nullptr) return;
        std::string().swap(holder_.Make().*text_);
        holder_.Tidy();
    }

private:
    Holder& holder_;
    std::string RowExtras::*text_;
};

// One row of a listing. Our sorts are C++ and take the records as they are, so this is an
// ordinary record rather than a fixed byte layout shared with a DLL. A large directory keeps
// one per file, so what can be made from the rest is not held, and what few rows hold is
// kept apart (RowExtras): a row read from a directory takes 72 bytes and, for a name longer
// than 23 bytes, a block of the name's length.
struct DirEntry {
    CompactText Name;       // long name, as the file system gives it
    double Size = 0;        // bytes
    double Date = 0;        // local last-write time as an OLE Automation date
    LineLayout Layout;
    // The read left ShortName out (the 8.3 option was off); the first request fills it.
    bool ShortNamePending = false;

private:
    bool shortIsName_ = false;  // here, where the record has a spare byte

public:
    int32_t NameLength = 0; // characters (code points) of Name
    int16_t IsDir = 0;      // -1 directory, 0 file
    int16_t Selected = 0;   // -1 selected
    int16_t FileType = kFileTypeUnknown;
    std::array<char, 5> Attrib{' ', ' ', ' ', ' ', ' '};  // "RHSA" letters or "-", then "C"

    std::string_view AttribText() const { return {Attrib.data(), Attrib.size()}; }

    // The size column's text; see RowExtras. Read it through EntrySizeText.
    RowText<true> SizeText() { return {extras_, &RowExtras::SizeText}; }
    RowText<false> SizeText() const { return {extras_, &RowExtras::SizeText}; }
    // The display line, when kept (see LineLayout).
    RowText<true> Line() { return {extras_, &RowExtras::Line}; }
    RowText<false> Line() const { return {extras_, &RowExtras::Line}; }
    uint64_t TreeMarks() const { return extras_.Get() != nullptr ? extras_.Get()->TreeMarks : 0; }
    void SetTreeMarks(uint64_t marks) {
        if (marks == 0 && extras_.Get() == nullptr) return;
        extras_.Make().TreeMarks = marks;
        extras_.Tidy();
    }
    // The 8.3 name; the long name when the file system gives none; empty when not known.
    std::string_view ShortName() const {
        if (shortIsName_) return Name;
        return extras_.Get() != nullptr ? std::string_view(extras_.Get()->ShortName) : std::string_view{};
    }
    // A short name equal to the long one is held as that, without a copy.
    void SetShortName(std::string_view shortName) {
        shortIsName_ = !shortName.empty() && shortName == Name.view();
        if (shortIsName_ || shortName.empty()) {
            if (extras_.Get() != nullptr) {
                std::string().swap(extras_.Make().ShortName);
                extras_.Tidy();
            }
        } else {
            extras_.Make().ShortName = shortName;
        }
    }
    void ClearShortName() { SetShortName({}); }
    // A new long name for a row that has one: its short name stays what it was.
    void Rename(std::string_view name) {
        if (shortIsName_) {
            extras_.Make().ShortName = Name.view();
            shortIsName_ = false;
        }
        Name = name;
    }

private:
    RowExtrasHolder extras_;
};
static_assert(sizeof(DirEntry) == 72);

// Everything one directory window keeps. `App::Sides` holds two of these.
struct SideState {
    std::string CurrentPath;      // placeholders already expanded
    // What the path box shows: the place of the listing shown. A command may point
    // `CurrentPath` elsewhere for a while (an extraction folder, a destination argument).
    std::string PathShown;
    std::vector<DirEntry> DirEntries;  // entries 0..LastEntry, plus blank rows past the end
    int32_t LastEntry = 0;        // 0 also when the side is empty (see SideEmpty)
    int16_t SideEmpty = 0;        // -1: no entries, no cursor frame, totals 0
    int16_t DirType = kDirTypeDirectory;
    int16_t SortKey = kSortByName;
    int16_t SortOrder = kDirsFirst;
    // Positions are 32-bit so that listings past 32,767 entries stay addressable.
    int32_t TopLine = 0;          // entry shown in the first row
    int32_t CursorRow = 0;        // cursor entry = TopLine + CursorRow
    Flag CursorShown = kFalse;    // the cursor frame is drawn on the cursor row
    int16_t DisplayWidth = 25;    // configured width of the name column, characters
    int32_t NameColumn = 27;      // width of the name column the current lines use
    int16_t CharsPerRow = 35;     // characters that fit into one row
    int32_t LineWidth = 0;        // pixels of the widest name + 8 blanks + size text
    double TotalBytes = 0;
    double SelectedBytes = 0;
    int32_t SelectedCount = 0;
    int32_t ClusterSize = 4096;
    double FreeBytes = 0;
    double DriveTotalBytes = 0;
    int16_t DriveType = 0;
    std::string FileSystemName;
    std::string DriveInfoRoot;
    int32_t DriveInfoTime = 0;    // whole seconds of the day
    int16_t NoWatch = 0;          // no change notification while a read runs
    int16_t WatchRearm = 0;       // re-arm the notification after a new listing
    // A change was announced for the directory after this listing of it was read: the side
    // is read again, keeping its selection and place (navigation.h, AnnounceFolderChange).
    bool ChangedOnDisk = false;
    int16_t CurrentBuffer = 0;    // slot of the side's buffer ring
    HistoryList PathHistory;      // visited paths of the side
};

// One slot of a side's ring.
struct DirBuffer {
    std::vector<DirEntry> Entries;  // entries 0..LastEntry with their selection and lines
    std::string Path;               // "" marks an empty slot: never matched, never restored
    // Positions and counts are kept in full, so listings past 32,767 entries come back whole.
    int32_t TopLine = 0;
    int32_t LastEntry = 0;
    double TotalBytes = 0;
    int16_t Empty = -1;
    int32_t CursorRow = 0;
    int16_t DirType = kDirTypeDirectory;  // an archive or image view is never stored
    int32_t NameColumn = 0;
    int16_t SortKey = kSortByName;
    int16_t SortOrder = kDirsFirst;
    int32_t LineWidth = 0;
    std::string Filter;  // the filter pattern when the filter box was ticked, else ""
    // A change was announced for the directory after the listing was stored: it comes back
    // read again from disk, with its selection and place.
    bool ChangedOnDisk = false;
};

struct DirWindowsState {
    int16_t ActiveSide = kLeftSide;         // the side commands act on; the other is the destination
    std::array<SideState, 2> Sides;         // per-side state, 0 left, 1 right
    // The staging buffer every listing is read into, used 1-based (element 0 stays unused).
    std::vector<DirEntry> ReadBuffer;
    int32_t ReadBufferCapacity = 0;         // highest index a reader may fill before it grows
    int32_t ReadCount = 0;                  // read-buffer entries being shown
    int32_t DriveDialogClosedTime = 0;      // time of day (whole seconds) the drive pop-up closed
    Flag SelectionChanged = kTrue;          // recount mark: the active side's counts are stale
    int32_t LongestName = 0;                // characters of the longest name read
    Flag DisplayFilterActive = kFalse;      // a display-only filter hides entries
    int16_t DisplayFilterSide = kLeftSide;  // the side whose unfiltered listing is kept
    int32_t DisplayFilterLast = 0;          // LastEntry of that listing
    std::string DisplayFilterWords;         // the last filter line
    // The kept unfiltered listing. Apart from the read buffer, which every reader refills, so
    // that a filter never brings back another listing's entries.
    std::vector<DirEntry> DisplayFilterKept;
    int32_t DirShownTime = 0;               // seconds of the day the last listing was shown
    Flag ScrollSyncing = kFalse;            // -1 while code sets a scroll bar itself
    // The buffer ring of each side: slots 0 to the ring's size - 1 (`BufferCount` + 1 slots).
    std::array<std::vector<DirBuffer>, 2> DirBuffers;
    Flag BufferListShown = kFalse;          // the output list shows the active side's ring
    Flag NetworkInfoRead = kFalse;          // both set once the network list has been read
    Flag NetworkInfoRead2 = kFalse;
    Flag NetworkRefresh = kFalse;           // the next network view scans anew, whatever the list's age
    // Every change of a side's listing is raised here; the main window draws from it.
    ListingEvents ListingChanges;
};

}  // namespace zarvik
