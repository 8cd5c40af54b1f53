#include "shared/stand_ins.h"

#include <algorithm>
#include <array>
#include <string>

#include "app/app.h"
#include "shared/debuglog.h"

namespace zarvik {

namespace {

using G = CommandGuard;
using K = StandInKind;
using P = CommandProvider;

constexpr StandIn Command(CommandRow row, std::string_view waitsFor) {
    return {.Kind = K::Command, .Name = row.Name, .WaitsFor = waitsFor, .Row = row};
}

constexpr StandIn Row(K kind, std::string_view name, std::string_view waitsFor) {
    return {.Kind = kind, .Name = name, .WaitsFor = waitsFor};
}

// Commands first, in code order: the dispatcher keeps their rows and says that they are not
// available when one is run. The notes say what the handler is given, so that the provider's
// row, once built, passes it on.
constexpr std::array kLedger = {
    Command({.Code = 3,
             .Name = "*!MakeDir",
             .Guard = G::NotInArchive,
             .NeedsSelection = false,
             .Provider = P::FileOperations},
            "shell and in-place commands"),
    Command({.Code = 13,
             .Name = "*!NewFile",
             .Guard = G::NotInArchive,
             .NeedsSelection = false,
             .Provider = P::FileOperations},
            "shell and in-place commands"),
    Command({.Code = 40, .Name = "*!FileInfo", .Guard = G::NotInArchive, .NeedsSelection = false, .Provider = P::Tools},
            "the file information window"),
    Command({.Code = 41,
             .Name = "*!Join",
             .Guard = G::OtherNotArchive,
             .NeedsSelection = false,
             .ExtractsMembers = true,
             .Provider = P::FileOperations},
            "split and join"),
    Command({.Code = 43, .Name = "*!Split", .Guard = G::NeitherSide, .Provider = P::FileOperations}, "split and join"),
    // `InternalWinStandard` with the button index: 45 plain, 98 associate, 100 wait.
    Command({.Code = 45, .Name = "*!WinStandard", .ExtractsMembers = true, .Provider = P::FileOperations},
            "shell and in-place commands"),
    // `ConvertISOFCDCommand` with the target extension ".iso" or ".fcd".
    Command({.Code = 52, .Name = "*!FCD2ISO", .Guard = G::NeitherSide, .Provider = P::Archives}, "image conversions"),
    Command({.Code = 53, .Name = "*!ISO2FCD", .Guard = G::NeitherSide, .Provider = P::Archives}, "image conversions"),
    // `BytesOccupiedAndCRCSearch`: 1 bytes occupied, 2 recursive compressed size, 3 CRC search.
    Command({.Code = 75, .Name = "*!BytesOccupied", .Guard = G::NotInArchive, .Provider = P::Tools},
            "bytes occupied and CRC search"),
    // The button index.
    Command({.Code = 83, .Name = "*!ASCIIFileFilter", .ExtractsMembers = true, .Provider = P::Tools},
            "the text filter"),
    Command({.Code = 85, .Name = "*!!CopyToISO", .Provider = P::Archives}, "copying into images"),
    // `ShowFileInfoColumn`: 1 version, 2 CRC32, 3 compressed size, 5 MD5.
    Command({.Code = 90, .Name = "*!GetVersion", .Guard = G::NotInArchive, .Provider = P::Tools},
            "file information columns"),
    Command({.Code = 92, .Name = "*!Properties", .Provider = P::FileOperations}, "shell and in-place commands"),
    Command({.Code = 93, .Name = "*!Recycle", .Provider = P::FileOperations}, "shell and in-place commands"),
    Command({.Code = 95, .Name = "*!CreateLink", .Provider = P::FileOperations}, "shell and in-place commands"),
    Command({.Code = 98, .Name = "*!AssociateProgram", .Provider = P::FileOperations}, "shell and in-place commands"),
    Command({.Code = 99,
             .Name = "*!!CopyWithSystemcommand",
             .Guard = G::NoArchiveNorNetwork,
             .Provider = P::FileOperations},
            "shell and in-place commands"),
    Command({.Code = 100, .Name = "*!WaitWinStandard", .Provider = P::FileOperations}, "shell and in-place commands"),
    Command({.Code = 103, .Name = "*!ConvertDMS2ADF", .Provider = P::Tools}, "DMS to ADF conversion"),
    Command({.Code = 104, .Name = "*!ConvertASCII2Bin", .Provider = P::Tools}, "CR-LF conversion"),
    Command({.Code = 106, .Name = "*!ReplacePattern", .Provider = P::FileOperations}, "renaming commands"),
    Command({.Code = 108, .Name = "*!CalculateCRC32", .Guard = G::NotInArchive, .Provider = P::Tools},
            "file information columns"),
    Command({.Code = 110, .Name = "*!GetCompressedSize", .Guard = G::NotInArchive, .Provider = P::Tools},
            "file information columns"),
    Command({.Code = 111, .Name = "*!RecursiveGetCompressedSize", .Guard = G::NotInArchive, .Provider = P::Tools},
            "bytes occupied and CRC search"),
    Command({.Code = 112, .Name = "*!CRC32Search", .Guard = G::NotInArchive, .Provider = P::Tools},
            "bytes occupied and CRC search"),
    // `CommandArgument`.
    Command({.Code = 115, .Name = "*!BringToRoot", .Provider = P::FileOperations}, "renaming commands"),
    Command({.Code = 118, .Name = "*!!CompareDelete", .Provider = P::FileOperations}, "compare then delete or copy"),
    Command({.Code = 119, .Name = "*!VOBCopy", .Provider = P::Tools}, "VOB stream extraction"),
    Command({.Code = 123, .Name = "*!!CompareCopy", .Provider = P::FileOperations}, "compare then delete or copy"),
    // `ConvertISONRGCommand` with the target extension ".iso" or ".nrg".
    Command({.Code = 124, .Name = "*!ConvertNeroNRG2ISO", .Guard = G::NeitherSide, .Provider = P::Archives},
            "image conversions"),
    Command({.Code = 125, .Name = "*!ConvertISO2NeroNRG", .Guard = G::NeitherSide, .Provider = P::Archives},
            "image conversions"),
    Command({.Code = 126, .Name = "*!MD5Checksum", .Guard = G::NotInArchive, .Provider = P::Tools},
            "file information columns"),
    Command({.Code = 127, .Name = "*!PDFDestream", .Guard = G::NeitherSide, .Provider = P::Tools},
            "PDF stream extraction"),
    Command({.Code = 128, .Name = "*!CDXAConvert", .Guard = G::NeitherSide, .Provider = P::Tools}, "CD-XA conversion"),
    Command({.Code = 131, .Name = "*!ExportArchiveContents", .Provider = P::Archives}, "archive export and adding"),
    Command({.Code = 133, .Name = "*!DeleteMissing", .Guard = G::NeitherSide, .Provider = P::FileOperations},
            "compare then delete or copy"),
    // `CommandArgument`.
    Command({.Code = 135, .Name = "*!SpecialCRC32Check", .Provider = P::Tools}, "the listing CRC check"),

    Row(K::Method, "Extracting archive members", "extracting selected members"),
    Row(K::Method, "Image members", "copying out of images"),
    Row(K::Method, "Renaming archive members", "renaming inside archives and images"),
    Row(K::Method, "Adding to an archive", "archive export and adding"),
    Row(K::Method, "Container entries", "container extraction by offset"),
    Row(K::Method, "*!Archive", "the archive requester"),
    Row(K::Method, "*!NullifyFilesInISO", "clearing files inside images"),
    Row(K::Method, "Raw image sectors", "raw sectors and copying into images"),
    Row(K::Method, "*!Rename", "renaming commands"),
    Row(K::Method, "The pop-up menu", "the pop-up menu window"),
    Row(K::Method, "The pop-up menu editor", "the pop-up menu editor"),
    Row(K::Method, "<CPBACKUP DIR>", "the backup catalogue"),

    // Settings loaded or set push these into windows that are not there; the values stay in
    // the options, where saving finds them.
    Row(K::Step, "The archive requester's boxes", "the archive requester"),
    Row(K::Step, "The pop-up menu window's labels", "the pop-up menu window"),

    Row(K::MenuEntry, "The file-type editor", "the file-type editor"),

    Row(K::Operation, "The operation \"ISOCOPY\"", "copying out of images"),
    Row(K::Operation, "The operation \"JOIN\"", "split and join"),
    Row(K::Operation, "The operation \"SPLIT\"", "split and join"),
    Row(K::Operation, "The operation \"FCDTOISO\"", "image conversions"),
    Row(K::Operation, "The operation \"ISOTOFCD\"", "image conversions"),
    Row(K::Operation, "The operation \"EXTRACT\"", "container extraction by offset"),
    Row(K::Operation, "The operation \"COPYTOISO\"", "copying into images"),
    Row(K::Operation, "The operation \"CLEARINISO\"", "clearing files inside images"),
    Row(K::Operation, "The operation \"CLEARINWAD\"", "clearing files inside images"),
    Row(K::Operation, "The operation \"COMPAREDELETE\"", "compare then delete or copy"),
    Row(K::Operation, "The operation \"COMPARECOPY\"", "compare then delete or copy"),
    Row(K::Operation, "The operation \"NRGTOISO\"", "image conversions"),
    Row(K::Operation, "The operation \"ISOTONRG\"", "image conversions"),
    Row(K::Operation, "The operation \"CDXACONVERT\"", "CD-XA conversion"),
    Row(K::Operation, "The operation \"FINDMISSINGDELETE\"", "compare then delete or copy"),

    Row(K::Reader, "The WAD reader", "game data containers"),
    Row(K::Reader, "The VFS1 reader", "game data containers"),
    Row(K::Reader, "The VFS2 reader", "game data containers"),
};

}  // namespace

std::span<const StandIn> StandIns() { return kLedger; }

const StandIn* FindStandIn(std::string_view name) {
    const auto it = std::find_if(kLedger.begin(), kLedger.end(), [&](const StandIn& s) { return s.Name == name; });
    return it != kLedger.end() ? &*it : nullptr;
}

std::string OperationStandInName(std::string_view operation) {
    return "The operation \"" + std::string(operation) + "\"";
}

std::string ReaderStandInName(std::string_view type) { return "The " + std::string(type) + " reader"; }

void NotBuiltYet(App& app, std::string_view name) {
    const StandIn* row = FindStandIn(name);
    const std::string text = std::string(name) + " is not available in this version";
    if (row == nullptr || row->Kind != StandInKind::Step) app.Main->SetStatusText(text);
    if (IsSet(app.Opt.TestMode)) DebugLog(app, text, 0);
}

bool RegisterStandInCommands(CommandRegistry& rows) {
    std::vector<CommandRow> commands;
    for (const StandIn& s : kLedger)
        if (s.Kind == StandInKind::Command) commands.push_back(s.Row);
    return rows.Register(commands);
}

}  // namespace zarvik
