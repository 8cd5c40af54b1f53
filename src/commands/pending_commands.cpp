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
    CommandRow{.Code = 1, .Name = "*!Select", .NeedsSelection = false, .Provider = P::Selection},
    CommandRow{.Code = 3, .Name = "*!MakeDir", .Guard = G::NotInArchive, .NeedsSelection = false,
               .Provider = P::FileOperations},
    CommandRow{.Code = 8, .Name = "*!Delete", .Guard = G::NotInArchive, .Provider = P::FileOperations},
    CommandRow{.Code = 9, .Name = "*!Clone", .Guard = G::NotInArchive, .Provider = P::FileOperations},
    CommandRow{.Code = 10, .Name = "*!Attributes", .Guard = G::NotInArchive, .Provider = P::FileOperations},
    CommandRow{.Code = 13, .Name = "*!NewFile", .Guard = G::NotInArchive, .NeedsSelection = false,
               .Provider = P::FileOperations},
    CommandRow{.Code = 16, .Name = "*!Archive", .ExtractsMembers = true, .Provider = P::Archives},
    // The menu line's buttons: 28 button 1, 29 button 2, 44 button 6, 47 button 4, 88 button
    // 3 and 109 button 8; after 88 and 109 `CommandBusy` is set again.
    CommandRow{.Code = 28, .Name = "*!WindowMax", .NeedsSelection = false, .RunsFree = true, .Provider = P::Histories},
    CommandRow{.Code = 29, .Name = "*!WindowMin", .NeedsSelection = false, .RunsFree = true, .Provider = P::Histories},
    CommandRow{.Code = 32, .Name = "*!!CopyAs", .Guard = G::OtherNotArchive, .ExtractsMembers = true,
               .Provider = P::FileOperations},
    CommandRow{.Code = 33, .Name = "*!!MoveAs", .Guard = G::NeitherSide, .Provider = P::FileOperations},
    CommandRow{.Code = 34, .Name = "*!HuntPattern", .Provider = P::Tools},
    CommandRow{.Code = 35, .Name = "*!Search", .ExtractsMembers = true, .Provider = P::FileOperations},
    CommandRow{.Code = 36, .Name = "*!FindMissing", .Guard = G::NeitherSide, .Provider = P::FileOperations},
    CommandRow{.Code = 39, .Name = "*!MultiCopy", .Guard = G::NeitherSide, .NeedsSelection = false,
               .Provider = P::FileOperations},
    CommandRow{.Code = 40, .Name = "*!FileInfo", .Guard = G::NotInArchive, .NeedsSelection = false,
               .Provider = P::Tools},
    CommandRow{.Code = 41, .Name = "*!Join", .Guard = G::OtherNotArchive, .NeedsSelection = false,
               .ExtractsMembers = true, .Provider = P::FileOperations},
    CommandRow{.Code = 43, .Name = "*!Split", .Guard = G::NeitherSide, .Provider = P::FileOperations},
    CommandRow{.Code = 44, .Name = "*!Reselect", .RunsFree = true, .Provider = P::Histories},
    // `InternalWinStandard` with the button index: 45 plain, 98 associate, 100 wait.
    CommandRow{.Code = 45, .Name = "*!WinStandard", .ExtractsMembers = true, .Provider = P::FileOperations},
    CommandRow{.Code = 46, .Name = "*!Filter", .Provider = P::Selection},  // the button index
    CommandRow{.Code = 47, .Name = "*!SortOrder", .NeedsSelection = false, .RunsFree = true, .Provider = P::Histories},
    CommandRow{.Code = 50, .Name = "*!Touch", .Guard = G::NotInArchive, .Provider = P::FileOperations},
    // `ConvertISOFCDCommand` with the target extension ".iso" or ".fcd".
    CommandRow{.Code = 52, .Name = "*!FCD2ISO", .Guard = G::NeitherSide, .Provider = P::Archives},
    CommandRow{.Code = 53, .Name = "*!ISO2FCD", .Guard = G::NeitherSide, .Provider = P::Archives},
    CommandRow{.Code = 54, .Name = "*!ExtractReplace", .Guard = G::NotInArchive, .Provider = P::Tools},
    CommandRow{.Code = 59, .Name = "*!DezHexConversion", .Provider = P::Tools},
    CommandRow{.Code = 67, .Name = "*!Batchselect", .Guard = G::NotInArchive, .Provider = P::Selection},  // the button index
    CommandRow{.Code = 74, .Name = "*!Tree", .Guard = G::PlainDirectory, .Provider = P::Trees},
    // `BytesOccupiedAndCRCSearch`: 1 bytes occupied, 2 recursive compressed size, 3 CRC search.
    CommandRow{.Code = 75, .Name = "*!BytesOccupied", .Guard = G::NotInArchive, .Provider = P::Tools},
    CommandRow{.Code = 78, .Name = "*!Requester", .Provider = P::RequesterDialogs},  // the button index
    CommandRow{.Code = 79, .Name = "*!DeEnCode", .Provider = P::FileOperations},
    CommandRow{.Code = 80, .Name = "*!FindLongNames", .Provider = P::Tools},
    CommandRow{.Code = 81, .Name = "*!!!DeleteSecure", .Provider = P::FileOperations},
    CommandRow{.Code = 82, .Name = "*!!DeleteSecureFast", .Provider = P::FileOperations},
    CommandRow{.Code = 83, .Name = "*!ASCIIFileFilter", .ExtractsMembers = true, .Provider = P::Tools},  // the button index
    CommandRow{.Code = 85, .Name = "*!!CopyToISO", .Provider = P::Archives},
    CommandRow{.Code = 87, .Name = "*!Tetris", .Provider = P::Tools},
    CommandRow{.Code = 88, .Name = "*!ReDraw", .RunsFree = true, .Provider = P::Histories},
    // `ShowFileInfoColumn`: 1 version, 2 CRC32, 3 compressed size, 5 MD5.
    CommandRow{.Code = 90, .Name = "*!GetVersion", .Guard = G::NotInArchive, .Provider = P::Tools},
    CommandRow{.Code = 92, .Name = "*!Properties", .Provider = P::FileOperations},
    CommandRow{.Code = 93, .Name = "*!Recycle", .Provider = P::FileOperations},
    CommandRow{.Code = 94, .Name = "*!ExtractIcons", .Provider = P::Tools},
    CommandRow{.Code = 95, .Name = "*!CreateLink", .Provider = P::FileOperations},
    CommandRow{.Code = 97, .Name = "*!ExplorerLikeTree", .Guard = G::PlainDirectory, .Provider = P::Trees},  // the active path
    CommandRow{.Code = 98, .Name = "*!AssociateProgram", .Provider = P::FileOperations},
    CommandRow{.Code = 99, .Name = "*!!CopyWithSystemcommand", .Guard = G::NoArchiveNorNetwork,
               .Provider = P::FileOperations},
    CommandRow{.Code = 100, .Name = "*!WaitWinStandard", .Provider = P::FileOperations},
    CommandRow{.Code = 102, .Name = "*!!CopyMainExe", .Guard = G::NotInArchive, .Provider = P::WindowOrder},
    CommandRow{.Code = 103, .Name = "*!ConvertDMS2ADF", .Provider = P::Tools},
    CommandRow{.Code = 104, .Name = "*!ConvertASCII2Bin", .Provider = P::Tools},
    CommandRow{.Code = 106, .Name = "*!ReplacePattern", .Provider = P::FileOperations},
    CommandRow{.Code = 107, .Name = "*!SpeedTest", .Provider = P::FileOperations},
    CommandRow{.Code = 108, .Name = "*!CalculateCRC32", .Guard = G::NotInArchive, .Provider = P::Tools},
    CommandRow{.Code = 109, .Name = "*!QuitZarvik", .RunsFree = true, .Provider = P::Histories},
    CommandRow{.Code = 110, .Name = "*!GetCompressedSize", .Guard = G::NotInArchive, .Provider = P::Tools},
    CommandRow{.Code = 111, .Name = "*!RecursiveGetCompressedSize", .Guard = G::NotInArchive, .Provider = P::Tools},
    CommandRow{.Code = 112, .Name = "*!CRC32Search", .Guard = G::NotInArchive, .Provider = P::Tools},
    CommandRow{.Code = 115, .Name = "*!BringToRoot", .Provider = P::FileOperations},  // `CommandArgument`
    CommandRow{.Code = 117, .Name = "*!VerifyMameRoms", .Provider = P::Tools},
    CommandRow{.Code = 118, .Name = "*!!CompareDelete", .Provider = P::FileOperations},
    CommandRow{.Code = 119, .Name = "*!VOBCopy", .Provider = P::Tools},
    CommandRow{.Code = 120, .Name = "*!!DeleteQuick", .Provider = P::FileOperations},
    CommandRow{.Code = 123, .Name = "*!!CompareCopy", .Provider = P::FileOperations},
    // `ConvertISONRGCommand` with the target extension ".iso" or ".nrg".
    CommandRow{.Code = 124, .Name = "*!ConvertNeroNRG2ISO", .Guard = G::NeitherSide, .Provider = P::Archives},
    CommandRow{.Code = 125, .Name = "*!ConvertISO2NeroNRG", .Guard = G::NeitherSide, .Provider = P::Archives},
    CommandRow{.Code = 126, .Name = "*!MD5Checksum", .Guard = G::NotInArchive, .Provider = P::Tools},
    CommandRow{.Code = 127, .Name = "*!PDFDestream", .Guard = G::NeitherSide, .Provider = P::Tools},
    CommandRow{.Code = 128, .Name = "*!CDXAConvert", .Guard = G::NeitherSide, .Provider = P::Tools},
    CommandRow{.Code = 129, .Name = "*!ClearHD", .Provider = P::FileOperations},
    CommandRow{.Code = 130, .Name = "*!ReadFiles", .Provider = P::FileOperations},
    CommandRow{.Code = 131, .Name = "*!ExportArchiveContents", .Provider = P::Archives},
    CommandRow{.Code = 132, .Name = "*!Inflate", .Provider = P::FileOperations},
    CommandRow{.Code = 133, .Name = "*!DeleteMissing", .Guard = G::NeitherSide, .Provider = P::FileOperations},
    CommandRow{.Code = 135, .Name = "*!SpecialCRC32Check", .Provider = P::Tools},  // `CommandArgument`
    CommandRow{.Code = kFileTypeActionCode, .Name = "Filetype", .ExtractsMembers = true, .Provider = P::ButtonBank},
};

}  // namespace

bool RegisterPendingCommands(CommandRegistry& rows) { return rows.Register(kRows); }

}  // namespace zarvik
