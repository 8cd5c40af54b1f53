#pragma once
// The archive requester's Extract, checked by its result. The archiver program writes each
// archive into a folder of the program's own below the destination, with the user's switches
// as they stand. Where the program can keep a member out of its run, members whose stored
// names it would change (".." and empty or "." parts, a root or drive in front, a "\" inside
// a name) are kept out and come out one by one, each in a folder of its own; where it cannot,
// it writes the whole archive, and what came out is matched to the members afterwards.
// Then every member is put in its place in the destination, or named: a member never takes
// the place another member of the same Extract wrote, and a changed name is told. Which
// files that lay there before are replaced is the user's answer, as the switches ask it.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "shared/batch_end.h"

namespace zarvik {

struct App;
struct ArchiveFormat;

// What the user's switches do with a file of a member's name that lay in the destination before.
enum class ExistingFiles : uint8_t { Replace, Keep, Ask };

// One archive of the Extract.
struct CheckedExtraction {
    struct Member {
        std::string Stored;     // as the archive holds it, without a closing "/"
        bool Folder = false;
        std::string OwnFolder;  // the folder of its own run below the destination; "" for none
        int64_t Size = -1;      // its bytes as the archive says; -1 not known
    };
    std::string Archive;      // program path
    std::string Destination;  // program path
    std::string Staging;      // the run's folder below the destination, its name
    std::vector<Member> Plain;    // written where the archive names them
    std::vector<Member> Changed;  // in runs of their own
    // The program writes the whole archive in one run: every member is in `All`, in the
    // archive's order, and none in `Plain` or `Changed`.
    bool Whole = false;
    std::vector<Member> All;
    // What the user's switches for this archive's program do with an existing file; Ask
    // takes the answers given so far in the Extract.
    ExistingFiles Existing = ExistingFiles::Ask;
};

// What the Extract tells once its batch has ended.
struct CheckedExtractionReport {
    std::vector<std::string> Renamed;     // "<archive>\<member> contained special chars ! Name will be <path>"
    std::vector<std::string> TakenPlace;  // members another member of the Extract came out in place of
    std::vector<std::string> NotWritten;  // members the program wrote no file for, or that could not be put in place
    // The places below the destination the Extract wrote, over all its archives.
    std::unordered_set<std::string> Written;
    ExistingFiles Existing = ExistingFiles::Ask;  // the answers given so far
};

// The Extract of `archive` into `destination` by the format's program, checked by its result:
// the stored names read and the folders made. False (nothing made) for a format whose program
// cannot keep members out of its run, or whose stored names cannot be read.
bool PrepareCheckedExtraction(const ArchiveFormat& format, const std::string& archive, const std::string& destination,
                              CheckedExtraction& run);

// The Extract of `archive` into `destination` by the format's program writing the whole
// archive, checked by its result: the members' stored names and sizes read by the program's
// own reader of the format and the folder made. False (nothing made) for a format without
// such a reader, or an archive it cannot read.
bool PrepareWholeExtraction(const ArchiveFormat& format, const std::string& archive, const std::string& destination,
                            CheckedExtraction& run);

// The batch lines of a whole run: `line` is the program's line as the user's switches make it.
void AppendWholeExtractionLines(const CheckedExtraction& run, const std::string& line, std::vector<std::string>& lines);

// The batch lines of the run: `head` is the program and its verb with the user's switches,
// the archive follows it.
void AppendCheckedExtractionLines(const ArchiveFormat& format, const CheckedExtraction& run, const std::string& head,
                                  std::vector<std::string>& lines);

// After the batch: each member put in its place or named in the report; the run's folders go.
void FinishCheckedExtraction(App& app, const CheckedExtraction& run, CheckedExtractionReport& report);

// Removes the run's folders when its batch could not be run.
void DropCheckedExtraction(const CheckedExtraction& run);

// One box with what the report holds; nothing when it holds nothing and the batch did not fail.
void TellCheckedExtraction(App& app, const CheckedExtractionReport& report, std::string_view program, const BatchEnd& end);

// What the switches given to the program do with an existing file (7-Zip's "-y" and "-ao").
ExistingFiles ExistingFilesOf(std::string_view switches);
// The same for the archiver of the type, as the requester builds its line: "-o" and "-n" of
// unzip, "-k" of tar, "-o+", "-o-" and "-y" of rar, "-y" of arj; cabextract replaces.
ExistingFiles ExistingFilesOf(std::string_view type, std::string_view switches);

}  // namespace zarvik
