/*
 * Keeps the codes, names, guards and providers of commands that have no handler, and hands them to
 * the registry in one call. The whole table goes in together, so the codes have to be unique here
 * and must not have a row in the registry yet. The rows stand in ascending order of code, which
 * makes a duplicate easy to spot. A field left out of a row takes the default of `CommandRow`, and
 * the fields that are given must follow its declaration order, as designated initializers require.
 * The array takes its length from the rows, so adding or removing one needs no count.
 */
#include "commands/pending_commands.h"

#include <array>

namespace zarvik {

namespace {

using G = CommandGuard;
using P = CommandProvider;

// Every row here has no handler: the dispatcher says that the command is not available.
// A provider, once built, registers its rows itself and they leave this table. The notes
// say what each handler is given, so that the provider's row passes it on.
constexpr std::array kRows = {
    CommandRow{.Code = 3, .Name = "*!MakeDir", .Guard = G::NotInArchive, .NeedsSelection = false,
               .Provider = P::FileOperations},
    CommandRow{.Code = 10, .Name = "*!Attributes", .Guard = G::NotInArchive, .Provider = P::FileOperations},
    CommandRow{.Code = 13, .Name = "*!NewFile", .Guard = G::NotInArchive, .NeedsSelection = false,
               .Provider = P::FileOperations},
    CommandRow{.Code = 34, .Name = "*!HuntPattern", .Provider = P::Tools},
    CommandRow{.Code = 35, .Name = "*!Search", .ExtractsMembers = true, .Provider = P::FileOperations},
    CommandRow{.Code = 36, .Name = "*!FindMissing", .Guard = G::NeitherSide, .Provider = P::FileOperations},
    CommandRow{.Code = 40, .Name = "*!FileInfo", .Guard = G::NotInArchive, .NeedsSelection = false,
               .Provider = P::Tools},
    CommandRow{.Code = 41, .Name = "*!Join", .Guard = G::OtherNotArchive, .NeedsSelection = false,
               .ExtractsMembers = true, .Provider = P::FileOperations},
    CommandRow{.Code = 43, .Name = "*!Split", .Guard = G::NeitherSide, .Provider = P::FileOperations},
    // `InternalWinStandard` with the button index: 45 plain, 98 associate, 100 wait.
    CommandRow{.Code = 45, .Name = "*!WinStandard", .ExtractsMembers = true, .Provider = P::FileOperations},
    CommandRow{.Code = 50, .Name = "*!Touch", .Guard = G::NotInArchive, .Provider = P::FileOperations},
    CommandRow{.Code = 54, .Name = "*!ExtractReplace", .Guard = G::NotInArchive, .Provider = P::Tools},
    CommandRow{.Code = 59, .Name = "*!DezHexConversion", .Provider = P::Tools},
    // `BytesOccupiedAndCRCSearch`: 1 bytes occupied, 2 recursive compressed size, 3 CRC search.
    CommandRow{.Code = 75, .Name = "*!BytesOccupied", .Guard = G::NotInArchive, .Provider = P::Tools},
    CommandRow{.Code = 79, .Name = "*!DeEnCode", .Provider = P::FileOperations},
    CommandRow{.Code = 80, .Name = "*!FindLongNames", .Provider = P::Tools},
    CommandRow{.Code = 83, .Name = "*!ASCIIFileFilter", .ExtractsMembers = true, .Provider = P::Tools},  // the button index
    CommandRow{.Code = 87, .Name = "*!Tetris", .Provider = P::Tools},
    // `ShowFileInfoColumn`: 1 version, 2 CRC32, 3 compressed size, 5 MD5.
    CommandRow{.Code = 90, .Name = "*!GetVersion", .Guard = G::NotInArchive, .Provider = P::Tools},
    CommandRow{.Code = 92, .Name = "*!Properties", .Provider = P::FileOperations},
    CommandRow{.Code = 93, .Name = "*!Recycle", .Provider = P::FileOperations},
    CommandRow{.Code = 94, .Name = "*!ExtractIcons", .Provider = P::Tools},
    CommandRow{.Code = 95, .Name = "*!CreateLink", .Provider = P::FileOperations},
    CommandRow{.Code = 98, .Name = "*!AssociateProgram", .Provider = P::FileOperations},
    CommandRow{.Code = 99, .Name = "*!!CopyWithSystemcommand", .Guard = G::NoArchiveNorNetwork,
               .Provider = P::FileOperations},
    CommandRow{.Code = 100, .Name = "*!WaitWinStandard", .Provider = P::FileOperations},
    CommandRow{.Code = 103, .Name = "*!ConvertDMS2ADF", .Provider = P::Tools},
    CommandRow{.Code = 104, .Name = "*!ConvertASCII2Bin", .Provider = P::Tools},
    CommandRow{.Code = 106, .Name = "*!ReplacePattern", .Provider = P::FileOperations},
    CommandRow{.Code = 107, .Name = "*!SpeedTest", .Provider = P::FileOperations},
    CommandRow{.Code = 108, .Name = "*!CalculateCRC32", .Guard = G::NotInArchive, .Provider = P::Tools},
    CommandRow{.Code = 110, .Name = "*!GetCompressedSize", .Guard = G::NotInArchive, .Provider = P::Tools},
    CommandRow{.Code = 111, .Name = "*!RecursiveGetCompressedSize", .Guard = G::NotInArchive, .Provider = P::Tools},
    CommandRow{.Code = 112, .Name = "*!CRC32Search", .Guard = G::NotInArchive, .Provider = P::Tools},
    CommandRow{.Code = 115, .Name = "*!BringToRoot", .Provider = P::FileOperations},  // `CommandArgument`
    CommandRow{.Code = 117, .Name = "*!VerifyMameRoms", .Provider = P::Tools},
    CommandRow{.Code = 118, .Name = "*!!CompareDelete", .Provider = P::FileOperations},
    CommandRow{.Code = 119, .Name = "*!VOBCopy", .Provider = P::Tools},
    CommandRow{.Code = 123, .Name = "*!!CompareCopy", .Provider = P::FileOperations},
    CommandRow{.Code = 126, .Name = "*!MD5Checksum", .Guard = G::NotInArchive, .Provider = P::Tools},
    CommandRow{.Code = 127, .Name = "*!PDFDestream", .Guard = G::NeitherSide, .Provider = P::Tools},
    CommandRow{.Code = 128, .Name = "*!CDXAConvert", .Guard = G::NeitherSide, .Provider = P::Tools},
    CommandRow{.Code = 129, .Name = "*!ClearHD", .Provider = P::FileOperations},
    CommandRow{.Code = 130, .Name = "*!ReadFiles", .Provider = P::FileOperations},
    CommandRow{.Code = 132, .Name = "*!Inflate", .Provider = P::FileOperations},
    CommandRow{.Code = 133, .Name = "*!DeleteMissing", .Guard = G::NeitherSide, .Provider = P::FileOperations},
    CommandRow{.Code = 135, .Name = "*!SpecialCRC32Check", .Provider = P::Tools},  // `CommandArgument`
};

}  // namespace

// One code that is already taken costs the whole table its registration, so the result matters to
// the caller. If a provider had registered code 45 before this call while its row still stood
// above, the call would return false and code 3, which has nothing to do with it, would have no
// row either. A provider's own row therefore has to go in together with the removal of the row
// here. The table is a constant at namespace scope and lives as long as the program, so the
// registry can refer to the rows at any time after this call.
bool RegisterPendingCommands(CommandRegistry& rows) { return rows.Register(kRows); }

}  // namespace zarvik
