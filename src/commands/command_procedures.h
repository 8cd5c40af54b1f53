#pragma once
// The procedures the dispatcher runs for its command codes. Each belongs to the subsystem
// that owns the command (file operations, archives, tools, the directory windows, the main
// window ...) and is registered here by that subsystem. A command whose procedure is not
// registered shows so in the status line and does nothing else.
#include <cstdint>
#include <functional>
#include <string>

namespace zarvik {

struct App;

struct CommandProcedures {
    using Plain = std::function<void(App&)>;
    using WithIndex = std::function<void(App&, int16_t index)>;  // the button index
    using WithSide = std::function<void(App&, int side)>;
    using WithMode = std::function<void(App&, int mode)>;
    using WithText = std::function<void(App&, const std::string& text)>;

    // ---- directory windows ---------------------------------------------------------
    Plain ShowSelectDialog;   // runs `PresetAction` at once when it is set
    Plain ByteCount;
    Plain DriveChange;
    Plain ClearBuffers;
    WithSide PreviousBuffer;
    WithSide NextBuffer;
    Plain ChangeSide;
    Plain RefreshDriveDir;
    Plain DirTop;
    Plain DirBottom;
    Plain GotoFirstSelected;
    Plain RelabelDrive;
    WithIndex FilterDisplay;
    Plain NetworkConnect;
    Plain NetworkDisconnect;
    WithIndex GotoDir;
    Plain ShowBuffers;
    Plain DisplayDirInOtherWindow;
    WithIndex BatchSelect;
    Plain ShowTree;
    Plain PathToDrivelist;
    WithMode ShowNetwork;
    WithText ToggleExplorerTreeNode;  // the path of the node
    std::function<void(App&, const std::string& path, bool quiet)> ClearDriveCacheOfPath;
    // Helpers the dispatcher calls around the commands (the row drawing is
    // `ListingHooks::RedrawSide`).
    Plain ReReadCurrentWindow;
    Plain ReReadOtherWindow;
    Plain ReselectRememberedNames;

    // ---- main window control handlers ("free": they run with `CommandBusy` clear) ----
    Plain CommandSideCopy;
    WithSide CommandReRead;
    WithSide CommandRoot;
    std::function<void(App&, int side, int button, int shift, float x, float y)> LabelParentMouseUp;
    std::function<void(App&, int button)> CommandMenuLine;
    Plain CopyMainExe;

    // ---- shared services ------------------------------------------------------------

    // ---- command execution ----------------------------------------------------------
    WithMode ViewOrEditFile;  // 0 ASCII editor, 1 ASCII viewer, 2 hex editor, 3 hex viewer
    Plain VirusScan;
    Plain EnterCommandline;
    Plain MessageCommand;
    Plain SimulateDoubleClick;
    Plain ReviewList;
    WithIndex SaveOutputList;
    Plain AsciiSort;
    Plain QuickView;
    Plain InternalLoggg;
    WithIndex ExecuteExternalCommand;
    Plain RunFileTypeProgram;

    // ---- file operations ------------------------------------------------------------
    Plain InternalMakeDir;
    Plain InternalCompare;
    Plain InternalRename;
    Plain InternalCopy;
    Plain InternalMove;
    Plain InternalDelete;
    Plain InternalClone;
    Plain InternalAttributes;
    Plain InternalNewFile;
    Plain InternalCopyAs;
    Plain InternalMoveAs;
    Plain InternalSearch;
    Plain InternalFindMissing;
    Plain InternalMultiCopy;
    Plain InternalJoin;
    Plain InternalSplit;
    std::function<void(App&, int16_t index, bool associate, bool wait)> InternalWinStandard;
    Plain InternalTouch;
    Plain InternalDeEnCode;
    Plain InternalDeleteSecure;
    Plain InternalDeleteSecureFast;
    Plain InternalProperty;
    Plain InternalRecycle;
    Plain InternalCreateLink;
    Plain InternalCopyWithSystemcommand;
    Plain InternalReplacePattern;
    Plain InternalSpeedTest;
    WithText InternalBringToRoot;
    Plain InternalCompareDelete;
    Plain InternalDeleteQuick;
    Plain InternalCompareCopy;
    Plain InternalClearHD;
    Plain InternalReadFiles;
    Plain InternalInflate;
    Plain InternalDeleteMissing;
    Plain ShowCopyForm;         // runs the operation named by `CopyCommand` over `CopyList`
    Plain ShowOperationErrors;  // reports the operation that `ShowCopyForm` ran

    // ---- archives and images --------------------------------------------------------
    // Extracts the selected members of the active side's archive listing below `base` and
    // points the side's path at the extracted copy (keeping the former path in `SavedPath`).
    WithText ExtractSelectedFromArchive;
    // Puts the selection of an image listing into the work list against the path.
    std::function<void(App&, const std::string& path, bool checkSpace)> CollectImageSelection;
    Plain RenameInsideArchive;
    Plain AddToArchiveOnOtherSide;
    std::function<void(App&, bool clear)> ExtractContainerEntries;
    Plain InvokeArchiveRequester;
    WithText ConvertISOFCDCommand;  // the target extension, ".iso" or ".fcd"
    WithText ConvertISONRGCommand;  // ".iso" or ".nrg"
    Plain CopyToISOCommand;
    Plain InternalNullifyFilesInISO;
    Plain ExportArchiveContents;

    // ---- scripted requesters --------------------------------------------------------
    WithIndex RunRequester;
    Plain ShowRequesterDesign;  // modal; edits the file named by `RequestText`

    // ---- tools ----------------------------------------------------------------------
    Plain HuntPattern;
    Plain ShowFileInfo;
    Plain ExtractReplace;
    Plain ShowDezHex;
    WithMode BytesOccupiedAndCRCSearch;  // 1 bytes occupied, 2 recursive compressed size, 3 CRC search
    Plain FindLongNames;
    WithIndex ASCIIFileFilter;
    Plain ToggleTetris;
    WithMode ShowFileInfoColumn;  // 1 version, 2 CRC32, 3 compressed size, 5 MD5
    Plain ExtractIcons;
    Plain ConvertDMS2ADF;
    Plain ConvertASCII2Bin;
    Plain VerifyMameRoms;
    Plain VOBCopy;
    Plain PDFDestream;
    Plain CDXAConvert;
    WithText SpecialCRC32Check;
};

}  // namespace zarvik
