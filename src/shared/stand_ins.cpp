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
    Command({.Code = 40, .Name = "*!FileInfo", .Guard = G::NotInArchive, .NeedsSelection = false, .Provider = P::Tools},
            "the file information window"),
    // `BytesOccupiedAndCRCSearch`: 1 bytes occupied, 2 recursive compressed size, 3 CRC search.
    Command({.Code = 75, .Name = "*!BytesOccupied", .Guard = G::NotInArchive, .Provider = P::Tools},
            "bytes occupied and CRC search"),
    // The button index.
    Command({.Code = 83, .Name = "*!ASCIIFileFilter", .ExtractsMembers = true, .Provider = P::Tools},
            "the text filter"),
    // `ShowFileInfoColumn`: 1 version, 2 CRC32, 3 compressed size, 5 MD5.
    Command({.Code = 90, .Name = "*!GetVersion", .Guard = G::NotInArchive, .Provider = P::Tools},
            "file information columns"),
    Command({.Code = 103, .Name = "*!ConvertDMS2ADF", .Provider = P::Tools}, "DMS to ADF conversion"),
    Command({.Code = 104, .Name = "*!ConvertASCII2Bin", .Provider = P::Tools}, "CR-LF conversion"),
    Command({.Code = 108, .Name = "*!CalculateCRC32", .Guard = G::NotInArchive, .Provider = P::Tools},
            "file information columns"),
    Command({.Code = 110, .Name = "*!GetCompressedSize", .Guard = G::NotInArchive, .Provider = P::Tools},
            "file information columns"),
    Command({.Code = 111, .Name = "*!RecursiveGetCompressedSize", .Guard = G::NotInArchive, .Provider = P::Tools},
            "bytes occupied and CRC search"),
    Command({.Code = 112, .Name = "*!CRC32Search", .Guard = G::NotInArchive, .Provider = P::Tools},
            "bytes occupied and CRC search"),
    Command({.Code = 119, .Name = "*!VOBCopy", .Provider = P::Tools}, "VOB stream extraction"),
    Command({.Code = 126, .Name = "*!MD5Checksum", .Guard = G::NotInArchive, .Provider = P::Tools},
            "file information columns"),
    // `CommandArgument`.
    Command({.Code = 135, .Name = "*!SpecialCRC32Check", .Provider = P::Tools}, "the listing CRC check"),

    Row(K::Method, "The pop-up menu", "the pop-up menu window"),
    Row(K::Method, "The pop-up menu editor", "the pop-up menu editor"),
    Row(K::Method, "<CPBACKUP DIR>", "the backup catalogue"),

    // Settings loaded or set push these into windows that are not there; the values stay in
    // the options, where saving finds them.
    Row(K::Step, "The pop-up menu window's labels", "the pop-up menu window"),

    Row(K::MenuEntry, "The file-type editor", "the file-type editor"),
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
