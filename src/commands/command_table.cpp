#include "commands/command_table.h"

#include <algorithm>

#include "commands/dispatcher.h"
#include "dirwindows/listing_access.h"
#include "app/app.h"
#include "shared/strings.h"

namespace zarvik {

const std::array<InternalCommandName, 133> kInternalCommandNames = {{
    {1, "*!Select"},
    {2, "*!ByteCount"},
    {3, "*!MakeDir"},
    {4, "*!Compare"},
    {5, "*!Rename"},
    {6, "*!Copy"},
    {7, "*!Move"},
    {8, "*!Delete"},
    {9, "*!Clone"},
    {10, "*!Attributes"},
    {11, "*!ASCIIView"},
    {12, "*!ASCIIEdit"},
    {13, "*!NewFile"},
    {14, "*!HexView"},
    {15, "*!HexEdit"},
    {16, "*!Archive"},
    {17, "*!VirusScan"},
    {18, "*!DriveChange"},
    {19, "*!ClearBuffers"},
    {20, "*!!CopySide"},
    {21, "*!ReRead"},
    {22, "*!Parent"},
    {23, "*!Root"},
    {24, "*!PreviousBuffer"},
    {25, "*!NextBuffer"},
    {26, "*!ChangeSide"},
    {27, "*!RefreshDriveDir"},
    {28, "*!WindowMax"},
    {29, "*!WindowMin"},
    {30, "*!DirTop"},
    {31, "*!DirBottom"},
    {32, "*!!CopyAs"},
    {33, "*!!MoveAs"},
    {34, "*!HuntPattern"},
    {35, "*!Search"},
    {36, "*!FindMissing"},
    {37, "*!Review"},
    {38, "*!FirstSelected"},
    {39, "*!MultiCopy"},
    {40, "*!FileInfo"},
    {41, "*!Join"},
    {42, "*!Relabel"},
    {43, "*!Split"},
    {44, "*!Reselect"},
    {45, "*!WinStandard"},
    {46, "*!Filter"},
    {47, "*!SortOrder"},
    {48, "*!NetworkConnect"},
    {49, "*!NetworkDisconnect"},
    {50, "*!Touch"},
    {51, "*!SaveOutputList"},
    {52, "*!FCD2ISO"},
    {53, "*!ISO2FCD"},
    {54, "*!ExtractReplace"},
    {55, "*!GotoDir"},
    {56, "*!ASCIISort"},
    {57, "*!ShowBuffers"},
    {58, "*!QuickView"},
    {59, "*!DezHexConversion"},
    {60, "*!DisplayDirInOtherWindow"},
    {61, "*!LoadLanguageFile"},
    {62, "*!!Archive-Extract"},
    {63, "*!!Archive-Add"},
    {64, "*!!Archive-Test"},
    {65, "*!!Archive-View"},
    {66, "*!!Archive-ViewDIZ"},
    {67, "*!Batchselect"},
    {68, "*!!Select-AllFiles"},
    {69, "*!!Select-NoFiles"},
    {70, "*!!Select-ToggleFiles"},
    {71, "*!!Select-SelectFiles"},
    {72, "*!!Select-MissingFiles"},
    {73, "*!EnterCommandline"},
    {74, "*!Tree"},
    {75, "*!BytesOccupied"},
    {76, "*!PathToDrivelist"},
    {77, "*!Message"},
    {78, "*!Requester"},
    {79, "*!DeEnCode"},
    {80, "*!FindLongNames"},
    {81, "*!!!DeleteSecure"},
    {82, "*!!DeleteSecureFast"},
    {83, "*!ASCIIFileFilter"},
    {84, "*!CloseList"},
    {85, "*!!CopyToISO"},
    {86, "*!Set"},
    {87, "*!Tetris"},
    {88, "*!ReDraw"},
    {89, "*!SimulateDoubleClick"},
    {90, "*!GetVersion"},
    {91, "*!LoadConfig"},
    {92, "*!Properties"},
    {93, "*!Recycle"},
    {94, "*!ExtractIcons"},
    {95, "*!CreateLink"},
    {96, "*!ShowNetwork"},
    {97, "*!ExplorerLikeTree"},
    {98, "*!AssociateProgram"},
    {99, "*!!CopyWithSystemcommand"},
    {100, "*!WaitWinStandard"},
    {101, "*!ShowPathLogWindow"},
    {102, "*!!CopyMainExe"},
    {103, "*!ConvertDMS2ADF"},
    {104, "*!ConvertASCII2Bin"},
    {105, "*!Log"},
    {106, "*!ReplacePattern"},
    {107, "*!SpeedTest"},
    {108, "*!CalculateCRC32"},
    {109, "*!QuitZarvik"},
    {110, "*!GetCompressedSize"},
    {111, "*!RecursiveGetCompressedSize"},
    {112, "*!CRC32Search"},
    {113, "*!OpenDrivewindow"},
    {114, "*!NullifyFilesInISO"},
    {115, "*!BringToRoot"},
    {116, "*!DesignRequester"},
    {117, "*!VerifyMameRoms"},
    {118, "*!!CompareDelete"},
    {119, "*!VOBCopy"},
    {120, "*!!DeleteQuick"},
    {123, "*!!CompareCopy"},
    {124, "*!ConvertNeroNRG2ISO"},
    {125, "*!ConvertISO2NeroNRG"},
    {126, "*!MD5Checksum"},
    {127, "*!PDFDestream"},
    {128, "*!CDXAConvert"},
    {129, "*!ClearHD"},
    {130, "*!ReadFiles"},
    {131, "*!ExportArchiveContents"},
    {132, "*!Inflate"},
    {133, "*!DeleteMissing"},
    {134, "*!ClearDriveCache"},
    {135, "*!SpecialCRC32Check"},
}};

void InitInternalCommandNames(CommandNameTable& names) {
    for (auto& n : names) n.clear();
    for (const auto& c : kInternalCommandNames) names[static_cast<size_t>(c.Code)] = std::string(c.Name);
}

void InitInternalCommandNames(App& app) { InitInternalCommandNames(app.CommandNames); }

std::optional<CommandLookup> LookupCommandName(const CommandNameTable& names, int count,
                                               std::string_view text) {
    const int last = std::min(count, kCommandNameSlots - 1);
    int best = -1;
    // The longest name wins: "*!DeleteMissing" must not run "*!Delete" with "Missing".
    for (int i = 0; i <= last; ++i) {
        const std::string& name = names[static_cast<size_t>(i)];
        if (name.empty() || !StartsWithNoCase(text, name)) continue;
        if (best < 0 || name.size() > names[static_cast<size_t>(best)].size()) best = i;
    }
    if (best < 0) return std::nullopt;
    CommandLookup found;
    found.Code = static_cast<int16_t>(best);
    const size_t nameLength = names[static_cast<size_t>(best)].size();
    if (text.size() > nameLength) {
        std::string_view rest = text.substr(nameLength);
        if (rest.front() == ' ') rest.remove_prefix(1);
        found.Argument = std::string(rest);
        found.HasArgument = true;
    }
    return found;
}

void ExecuteInternalCommand(App& app, std::string_view text) {
    app.CommandArgument.clear();
    app.CommandHasArgument = kFalse;
    if (text.empty() || text == "*!*NOCOMMAND") return;

    const auto found = LookupCommandName(app.CommandNames, app.Language.CommandCount, text);
    if (!found) {
        if (app.Host) app.Host->ShowMessage(app.Language.Text(498));
        return;
    }
    if (found->HasArgument) {
        app.CommandArgument = found->Argument;
        if (RemoveSpaces(app.CommandArgument) == "{f}") {
            const int32_t first = FirstSelected(app, 0);
            if (first >= 0) app.CommandArgument = EntryName(app, first);
        }
        app.CommandHasArgument = kTrue;
    }
    ExecuteCommand(app, found->Code, 0);
}

bool CommandNeedsSelection(int code) {
    switch (code) {
        case 1: case 3: case 13: case 17: case 18: case 19: case 20:
        case 22: case 23: case 24: case 25: case 26: case 27: case 28: case 29: case 30: case 31:
        case 38: case 39: case 40: case 41: case 42: case 47: case 86: case 255:
            return false;
        default:
            return true;
    }
}

}  // namespace zarvik
