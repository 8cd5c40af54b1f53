/*
 * Keeps the element arrays of a requester ready for filling in place. ResetForLoad must run before
 * elements are added, because it creates the slots. A caller then writes into the slot at index
 * count and calls CompleteElement, which counts that slot and prepares the one after it, with
 * defaults partly inherited from the element just completed. The file also turns type numbers into
 * names and picks single items out of a CYCLE list.
 */
#include "requesters/requester_model.h"

#include <limits>

#include "shared/strings.h"

namespace zarvik::requesters {

namespace {

// The order follows the ElementType numbers: the name of type n stands at index n - 1, so the two
// must change together.
constexpr std::array<std::string_view, kElementTypeCount> kElementTypeNames = {
    "Button", "Check", "Label", "Text", "Combo", "Geometry", "Variable"};

// These 11 slots are enough until the eleventh element of a type is completed; CompleteElement
// then enlarges the array.
constexpr size_t kInitialSlots = 11;  // indexes 0 to 10
constexpr int kGrowth = 10;

// Decides which types get NewElement defaults in their next slot; slots of the other two stay the
// empty records that assign or resize made.
bool IsVisibleType(ElementType type) { return type != ElementType::Geometry && type != ElementType::Variable; }

// Without the height, the target keeps the height it already had, which for a fresh element is 0.
void CopyGeometry(RequesterElement& to, const RequesterElement& from, bool withHeight) {
    to.Left = from.Left;
    to.Top = from.Top;
    to.Width = from.Width;
    if (withHeight) to.Height = from.Height;
}

}  // namespace

std::string_view ElementTypeName(int type) {
    if (type < 1 || type > kElementTypeCount) return {};
    return kElementTypeNames[static_cast<size_t>(type - 1)];
}

// A button at index 0 keeps an empty Type and Picture, while a later one starts with Type "none"
// and the previous button's picture. The result is built in a local record and returned by value,
// so the caller may assign it into the array that also holds `previous`.
RequesterElement NewElement(ElementType type, int index, const RequesterElement& previous) {
    RequesterElement e;
    const bool later = index > 0;
    switch (type) {
        case ElementType::Button:
            e.Caption = "none";
            e.Function = "none";
            e.Default = "0";
            e.BackColor = kElementGrey;
            if (later) {
                CopyGeometry(e, previous, true);
                e.Picture = previous.Picture;
                e.Type = "none";
            }
            break;
        case ElementType::Label:
            e.Caption = "none";
            e.BackColor = kElementGrey;
            if (later) CopyGeometry(e, previous, true);
            break;
        case ElementType::Text:
            if (later) CopyGeometry(e, previous, true);
            break;
        case ElementType::Check:
            e.BackColor = kElementGrey;
            if (later) CopyGeometry(e, previous, true);
            break;
        case ElementType::Combo:
            e.BackColor = kComboWhite;
            // A combo box keeps its own height, so it never takes the previous one's.
            if (later) CopyGeometry(e, previous, false);
            break;
        case ElementType::Geometry:
        case ElementType::Variable:
            break;
    }
    return e;
}

// Variable leaves the switch by break, so the final return serves it and gives every path a
// result.
std::vector<RequesterElement>& RequesterModel::Elements(ElementType type) {
    switch (type) {
        case ElementType::Button: return ButtonElements;
        case ElementType::Check: return CheckElements;
        case ElementType::Label: return LabelElements;
        case ElementType::Text: return TextElements;
        case ElementType::Combo: return ComboElements;
        case ElementType::Geometry: return GeometryElements;
        case ElementType::Variable: break;
    }
    return VariableElements;
}

// The non-const overload only selects a member and changes nothing, so both overloads can share
// one switch.
const std::vector<RequesterElement>& RequesterModel::Elements(ElementType type) const {
    return const_cast<RequesterModel*>(this)->Elements(type);
}

int16_t& RequesterModel::Count(ElementType type) {
    switch (type) {
        case ElementType::Button: return NumButtons;
        case ElementType::Check: return NumChecks;
        case ElementType::Label: return NumLabels;
        case ElementType::Text: return NumTexts;
        case ElementType::Combo: return NumCombos;
        case ElementType::Geometry: return NumGeometry;
        case ElementType::Variable: break;
    }
    return NumVariables;
}

int16_t RequesterModel::Count(ElementType type) const { return const_cast<RequesterModel*>(this)->Count(type); }

// ScaleX, ScaleY and LoadedPath are left alone: the reader needs them during the load, for scaling
// positions and for comparing the state file with the requester file.
void RequesterModel::ResetForLoad() {
    for (int t = 1; t <= kElementTypeCount; ++t) {
        const auto type = static_cast<ElementType>(t);
        auto& elements = Elements(type);
        elements.assign(kInitialSlots, RequesterElement{});
        Count(type) = 0;
        if (IsVisibleType(type)) elements[0] = NewElement(type, 0, RequesterElement{});
    }
    StretchBGPic = 0;
    NoResize = 0;
    ClearComboLists = -1;
    NoTypePosMix = -1;
    LastLeft = LastTop = LastWidth = LastHeight = 0;
    DrawColor = 0;
    HasBackColor = 0;
    StateFile.clear();
}

// Growing may reallocate the array, so references to its elements must not be used after this
// call. With 11 slots the highest index is 10; when the count reaches 11, the highest index
// becomes 20, or 21 for Geometry.
bool RequesterModel::CompleteElement(ElementType type) {
    auto& count = Count(type);
    // Tested before anything is touched, so a full count of 32767 neither overflows nor leaves a
    // half-made change.
    if (count == std::numeric_limits<int16_t>::max()) return false;
    auto& elements = Elements(type);
    ++count;
    const auto highest = static_cast<int>(elements.size()) - 1;
    if (count > highest) {
        const int newHighest = type == ElementType::Geometry ? count + kGrowth : highest + kGrowth;
        elements.resize(static_cast<size_t>(newHighest) + 1);
    }
    if (IsVisibleType(type)) {
        // The slot at count - 1 is the element just completed, so its final geometry is what the
        // next one inherits.
        elements[static_cast<size_t>(count)] = NewElement(type, count, elements[static_cast<size_t>(count) - 1]);
    }
    return true;
}

bool RequesterModel::AddGeometry(const RequesterElement& element) {
    // CompleteElement makes the same test, but only after the slot would have been overwritten.
    if (NumGeometry == std::numeric_limits<int16_t>::max()) return false;
    GeometryElements[static_cast<size_t>(NumGeometry)] = element;
    return CompleteElement(ElementType::Geometry);
}

std::string CycleItemText(std::string_view list, std::string_view index, bool display) {
    double k = NumberValue(index);
    // Each step drops one item and its comma. For "Yes/1,No/0" and index 1, one step leaves
    // "No/0", which gives "@No" for display and "/0" as value.
    while (k > 0) {
        const auto comma = list.find(',');
        if (comma == std::string_view::npos) break;
        k -= 1;
        list.remove_prefix(comma + 1);
    }
    // A remainder means that no item was named: the list ended too early, the index was negative,
    // or it had a fraction, as 1.5 ends at -0.5 in a list of three items.
    if (k != 0) return {};
    const std::string_view item = list.substr(0, list.find(','));
    if (item.empty()) return {};
    std::string text = "@" + std::string(item);
    const auto slash = text.find('/');
    if (slash == std::string::npos) return text;
    return display ? text.substr(0, slash) : text.substr(slash);
}

}  // namespace zarvik::requesters
