#pragma once
// The settings file as one table: a row per line, per run of lines of one array member, or
// per block of lines whose number the values decide, in file order. The reader and the
// writer walk the same rows, so a field is declared once; an options editor can walk them
// too, reaching each value through its row. The rows, and the block readers and writers
// beside them, are in settings_file.cpp.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace zarvik {

struct App;
struct SettingsReadResult;
struct FieldReading;  // the reader's state, as the hooks of a row see it
class LineWriter;

enum class FieldKind : uint8_t {
    Marker,    // a fixed line, the key: written as it stands, passed over when read
    Trailer,   // a fixed line written last; the reading is complete before it
    Int16,     // number lines
    Int32,
    Single,
    Double,
    Text,
    CheckBox,  // 16-bit, 0, 1 or 2 (greyed); any other value is a reading error
    OnOff,     // "1" or "0"; any number but 0 reads as on (-1)
    Block,     // lines whose number the values decide: the row's own reader and writer
};

// How the reader takes a number line, in this order: a value outside the accepted range
// stops the reading; a 0 stands for `Zero` when given; the value is divided by `Scale`;
// a value outside Min..Max becomes `Outside` when given, else the nearest bound.
// The writer writes the value as it stands, times `Scale`.
struct FieldLimits {
    static constexpr double kNoBound = std::numeric_limits<double>::infinity();

    double AcceptMin = -kNoBound;
    double AcceptMax = kNoBound;
    std::string_view Refusal;  // what the reading error says the line is not
    std::optional<double> Zero;
    double Scale = 1;  // Double lines only
    double Min = -kNoBound;
    double Max = kNoBound;
    std::optional<double> Outside;
};

// Where a row's values live: element `index` of an array member, the member itself otherwise.
template <typename T>
struct FieldAccess {
    T& (*Ref)(App&, size_t index) = nullptr;                 // the value the file holds
    const T& (*View)(const App&, size_t index) = nullptr;    // the same, to read it
    T& (*ReadInto)(App&, size_t index) = nullptr;  // where a load puts it, when not in `Ref`
};
using FieldValue = std::variant<std::monostate, FieldAccess<int16_t>, FieldAccess<int32_t>, FieldAccess<float>,
                                FieldAccess<double>, FieldAccess<std::string>>;

struct SettingsField {
    FieldKind Kind = FieldKind::Marker;
    // The member of `Options` (or of `SideState` for per-side values; one element per
    // side) a value row reaches, the text of a marker, the name of a block.
    std::string_view Key;
    FieldValue Value;
    // A value row stands for elements First to First + lines - 1 of an array member.
    size_t First = 0;
    int Count = 1;
    int (*CountOf)(int version) = nullptr;  // the number of lines when the version decides it
    FieldLimits Limits;
    std::span<const std::string_view> Choices;  // a text line outside them leaves the value as it was
    uint32_t Effect = 0;  // the SettingsEffect reached once the value is taken
    // When set, a load keeps the line's text there for the apply step instead of a value.
    void (*Keep)(SettingsReadResult&, std::string_view line) = nullptr;
    // Sees a number within its limits before it is stored: may refuse it through the
    // reader, or hold it for a later row that stores it (false), so that values which are
    // only valid together are taken together or not at all.
    bool (*Before)(FieldReading&, size_t index, double value) = nullptr;
    // What taking the value also does (a start directory sets the side's path ...).
    void (*Then)(FieldReading&, size_t index) = nullptr;
    void (*ReadBlock)(FieldReading&) = nullptr;
    void (*WriteBlock)(LineWriter&, const App&) = nullptr;

    // The number of lines of a value row in a file of that version (1 to 4).
    int LinesIn(int version) const { return CountOf ? CountOf(version) : Count; }
    bool HoldsValues() const {
        return Kind != FieldKind::Marker && Kind != FieldKind::Trailer && Kind != FieldKind::Block;
    }
};

// The rows of "Zarvik.cfg" after the header line, in file order.
std::span<const SettingsField> SettingsFields();

}  // namespace zarvik
