#pragma once
// What one requester control holds: the elements of a scripted requester, one array per
// element type, the requester-wide values, and the state that loading, running and
// editing share. The reader fills it; the run-time events, the state file, the writer and
// the editor read and change it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zarvik::requesters {

// The type numbers the design operations and the editor use; the names are the editor's.
enum class ElementType : int16_t {
    Button = 1,
    Check = 2,
    Label = 3,
    Text = 4,
    Combo = 5,
    Geometry = 6,
    Variable = 7,
};
inline constexpr int kElementTypeCount = 7;

// "Button", "Check", ... for ElementType 1 to 7; empty for any other number.
std::string_view ElementTypeName(int type);

// Colours are r + 256 g + 65536 b.
inline constexpr int32_t RGB(int r, int g, int b) { return r + 256 * g + 65536 * b; }
inline constexpr int32_t kElementGrey = RGB(192, 192, 192);
inline constexpr int32_t kComboWhite = RGB(255, 255, 255);
inline constexpr int32_t kGeometryLine = -1;       // Min of a Geometry element
inline constexpr int32_t kGeometryRectangle = -2;  // Min of a Geometry element

// One element; which fields a type uses is listed beside each field.
struct RequesterElement {
    double Left = 0;    // twips; Geometry: x of the first point
    double Top = 0;     // twips; Geometry: y of the first point
    double Width = 0;   // twips; Geometry: x of the second point
    double Height = 0;  // twips; Geometry: y of the second point
    std::string Caption;   // Button: caption or CYCLE item list; Check, Label; Text: initial text; Variable: value
    std::string Function;  // Button: command template of a COMMAND button
    std::string Type;      // Button: "COMMAND", "CYCLE" (upper-cased); anything else is inert
    int16_t ID = 0;        // 0: no number
    std::string Picture;   // Button: picture file; Check: the EXCLUDE list
    std::string Default;   // Button: CYCLE index; Check: initial value; Combo: initial text
    int32_t Min = 0;       // Text: MIN; Geometry: kGeometryLine or kGeometryRectangle
    int32_t Max = 0;       // Text: MAX; Geometry: drawing colour
    std::string ToolTip;
    std::string Shortcut;  // key name
    int32_t ForeColor = 0;
    int32_t BackColor = 0;
    int16_t UseBackColor = 0;  // 1: a label drawn opaque
    int16_t Deleted = 0;       // -1: deleted in the editor, left out by the writer
    // Variable: the ASSIGN text as the file gave it, before its placeholder was expanded
    // into Caption; the writer writes it back while Caption still holds its expansion.
    std::string Assigned;

    bool operator==(const RequesterElement&) const = default;
};

// The defaults of a new element of a visible type at index `index`, which inherits from
// `previous` (the element at index - 1; ignored for index 0). Geometry and Variable
// elements start as empty records.
RequesterElement NewElement(ElementType type, int index, const RequesterElement& previous);

// Horizontal and vertical coordinates as the position lines name them.
enum class Coordinate : int { Left = 0, Width = 1, Top = 2, Height = 3 };

// The control's requester: element arrays and requester-wide values.
struct RequesterModel {
    // Indexes 0 to count - 1 are in use; the slot at index count always exists, and for
    // the visible types it holds the defaults of the next element.
    std::vector<RequesterElement> ButtonElements, CheckElements, LabelElements, TextElements,
        ComboElements, GeometryElements, VariableElements;
    int16_t NumButtons = 0, NumChecks = 0, NumLabels = 0, NumTexts = 0, NumCombos = 0,
            NumGeometry = 0, NumVariables = 0;

    // Requester-wide values.
    int32_t DrawColor = 0;  // colour of the following LINE and RECTANGLE statements
    std::string BGPicturePath;
    int16_t StretchBGPic = 0;
    int16_t NoResize = 0;
    int16_t CenterUnderMouse = 0;
    int16_t NoTypePosMix = -1;  // -1: relative positions follow the previous element of the type
    // -1 once the file (or the editor) gave the requester its own back colour, black included;
    // only then does the writer write a BACKGROUND line.
    int16_t HasBackColor = 0;
    std::string StateFile;
    // Twips per requester pixel. The host sets the screen's twips per pixel when it creates
    // the control, so that a file without SIZE is laid out one screen pixel per pixel.
    float ScaleX = 15;
    float ScaleY = 15;

    // Load and host state.
    std::string LoadedPath;
    std::string StampPath;
    int16_t Valid = 0;
    int16_t HostIndex = 0;
    int16_t FormHosted = 0;
    int16_t DesignMode = 0;
    int16_t Loading = 0;
    int16_t ClearComboLists = 0;
    float LastLeft = 0, LastTop = 0, LastWidth = 0, LastHeight = 0;
    int32_t PrevWidth = 0, PrevHeight = 0;

    // The current element of the design operations.
    int32_t CurrentType = 0;
    int32_t CurrentIndex = -1;

    std::vector<RequesterElement>& Elements(ElementType type);
    const std::vector<RequesterElement>& Elements(ElementType type) const;
    int16_t& Count(ElementType type);
    int16_t Count(ElementType type) const;

    // Forgets the loaded requester so that the next load rebuilds even the same file.
    void Init() {
        LoadedPath.clear();
        Valid = 0;
    }
    int16_t IsValid() const { return Valid; }

    // The start of a load: all seven arrays afresh (room for indexes 0 to 10, slot 0 of
    // the visible types with its defaults), counts 0, and the values a load resets.
    void ResetForLoad();

    // Completes the element in the slot at index count of a type: the count grows, the
    // array grows when the count passes its highest index, and the next slot of a visible
    // type gets its defaults. False when the 16-bit count is full (nothing changes).
    bool CompleteElement(ElementType type);
    // Appends a Geometry element (AddGeometry). False when the count is full.
    bool AddGeometry(const RequesterElement& element);
};

// One item of a CYCLE item list as text: the display form ("@Yes" for Yes/1) with
// `display` set, else the value form ("/1"; "@item" for an item without "/"). The index
// is read with the leading-number conversion; an index that names no item gives "".
std::string CycleItemText(std::string_view list, std::string_view index, bool display);

}  // namespace zarvik::requesters
