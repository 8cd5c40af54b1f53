/*
 * Changes the Selected flags of the active side's entries in place, in passes from entry 0 to
 * LastOf. CutSelectLine splits a line into tokens; SelectByPattern takes one token, works out its
 * form and number from the leading signs, and then goes through the entries by that form, reading
 * the other side without changing it. Flags are not cleared beforehand, so tokens applied in turn
 * build on each other and their order matters. A pass ends with one call of MarkSelectionChanged,
 * after the last flag.
 */
#include "dirwindows/select_pattern.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <unordered_map>

#include "app/app.h"
#include "dirwindows/display_line.h"
#include "dirwindows/listing_access.h"
#include "shared/strings.h"
#include "shared/wildcard.h"

namespace zarvik {

namespace {

// TakeOver, EqualSize and the Other forms need an entry of the same name on the other side; the
// Fixed forms need only the number. The doubled forms also look at whether a directory's size is
// known.
enum class TokenForm { Name, Deselect, TakeOver, EqualSize, OtherSingle, OtherDoubled, FixedSingle, FixedDoubled };

// Entries 0..LastEntry of a side that its storage holds; none when the side is empty.
int32_t LastOf(const SideState& s) {
    if (IsSet(s.SideEmpty)) return -1;
    // The smaller bound keeps indexes inside the stored entries; with nothing stored it is -1 and
    // loops up to it do nothing.
    return std::min<int32_t>(s.LastEntry, static_cast<int32_t>(s.DirEntries.size()) - 1);
}

// The number at the start of text: sign, digits, decimal point with digits, exponent; 0
// when there is none.
double LeadingNumber(std::string_view text) {
    // n is the end of the part accepted so far. Only that part goes to strtod, so "12abc" reads as
    // 12 and "0x10" as 0.
    size_t n = 0;
    auto digits = [&] {
        const size_t from = n;
        while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
        return n > from;
    };
    if (n < text.size() && (text[n] == '+' || text[n] == '-')) ++n;
    bool any = digits();
    if (n < text.size() && text[n] == '.') {
        const size_t dot = n++;
        if (digits()) any = true;
        else if (!any) n = dot;
    }
    if (!any) return 0;
    if (n < text.size() && (text[n] == 'e' || text[n] == 'E')) {
        size_t e = n + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        const size_t expDigits = e;
        while (e < text.size() && text[e] >= '0' && text[e] <= '9') ++e;
        // An exponent counts only with a digit in it: "5e+2" is 500, while "5e+" stays 5.
        if (e > expDigits) n = e;
    }
    return std::strtod(std::string(text.substr(0, n)).c_str(), nullptr);
}

bool IsComputed(const DirEntry& e) { return !EntrySizeText(e).starts_with('<'); }

bool Compare(char c, double size, double limit) { return c == '>' ? size > limit : size < limit; }

}  // namespace

std::vector<std::string> CutSelectLine(std::string_view line) {
    std::vector<std::string> tokens;
    std::string_view rest = line;
    // A single blank at the very end adds no token, since nothing is left after it: "a " gives
    // just "a".
    do {
        if (rest.starts_with('"')) {
            rest.remove_prefix(1);
            const size_t quote = rest.find('"');
            tokens.emplace_back(rest.substr(0, quote));
            rest = quote == std::string_view::npos ? std::string_view{} : rest.substr(quote + 1);
        } else {
            const size_t blank = rest.find(' ');
            tokens.emplace_back(rest.substr(0, blank));
            rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
        }
    } while (!rest.empty());
    return tokens;
}

void SelectByPattern(App& app, std::string_view token) {
    // Read on, a bare ">" would get the limit 0 and select every file larger than that.
    if (token == ">" || token == "<") return;
    std::string_view t = token;
    TokenForm form = TokenForm::Name;
    char c = 0;
    auto startsWithAny = [&t](std::initializer_list<std::string_view> heads) {
        for (std::string_view h : heads)
            if (t.starts_with(h)) return true;
        return false;
    };
    // Heads with a plus or minus must be tried before the plain ones, or ">>+100" would become a
    // comparison with the fixed number 100. The sign stays in t for LeadingNumber, so ">-100"
    // gives x = -100.
    if (startsWithAny({"<<-", ">>-", ">>+", "<<+"})) {
        c = t[0];
        t.remove_prefix(2);
        form = TokenForm::OtherDoubled;
    } else if (t == "==") {
        form = TokenForm::EqualSize;
    } else if (startsWithAny({"<-", ">-", ">+", "<+"})) {
        c = t[0];
        t.remove_prefix(1);
        form = TokenForm::OtherSingle;
    } else {
        if (startsWithAny({"<<", ">>"})) {
            c = t[0];
            t.remove_prefix(2);
            form = TokenForm::FixedDoubled;
        }
        if (startsWithAny({"<", ">"})) {
            c = t[0];
            t.remove_prefix(1);
            if (form != TokenForm::FixedDoubled) form = TokenForm::FixedSingle;
        }
        if (form == TokenForm::Name) {
            if (t == "=") form = TokenForm::TakeOver;
            else if (t.starts_with('!')) form = TokenForm::Deselect;
        }
    }
    const double x = LeadingNumber(t);

    SideState& s = app.Sides[static_cast<size_t>(app.ActiveSide)];
    const SideState& o = app.Sides[static_cast<size_t>(1 - app.ActiveSide)];
    const int32_t last = LastOf(s);
    const bool paired = form == TokenForm::TakeOver || form == TokenForm::EqualSize || form == TokenForm::OtherSingle ||
                        form == TokenForm::OtherDoubled;
    // The partner of a name is the first entry of the other window that has it.
    std::unordered_map<std::string, const DirEntry*> partners;
    if (paired) {
        const int32_t otherLast = LastOf(o);
        // Runs backwards so that a lower entry overwrites a later one with the same upper-case
        // name.
        for (int32_t j = otherLast; j >= 0; --j) {
            const DirEntry& p = o.DirEntries[static_cast<size_t>(j)];
            partners[UpperCase(p.Name)] = &p;
        }
    }
    const std::string_view pattern = form == TokenForm::Deselect ? t.substr(1) : t;
    for (int32_t i = 0; i <= last; ++i) {
        DirEntry& e = s.DirEntries[static_cast<size_t>(i)];
        bool select = false;
        if (paired) {
            const auto found = partners.find(UpperCase(e.Name));
            // An entry without a partner keeps the flag it had.
            if (found == partners.end()) continue;
            const DirEntry& p = *found->second;
            switch (form) {
                case TokenForm::TakeOver: select = p.Selected == kTrue; break;
                case TokenForm::EqualSize: select = IsComputed(e) && IsComputed(p) && e.Size == p.Size; break;
                // With ">>+100" and a partner of 500 the limit is 600: an entry of 601 is
                // selected, one of 600 is not.
                case TokenForm::OtherDoubled: select = IsComputed(p) && Compare(c, e.Size, p.Size + x); break;
                default: select = Compare(c, e.Size, p.Size + x); break;
            }
        } else if (form == TokenForm::FixedSingle) {
            select = !IsSet(e.IsDir) && Compare(c, e.Size, x);
        } else if (form == TokenForm::FixedDoubled) {
            // A directory takes part only when its size text shows a size; a file always does.
            select = (!IsSet(e.IsDir) || IsComputed(e)) && Compare(c, e.Size, x);
        } else if (MatchesWildcard(EntryName(app, i), pattern)) {
            // Clears the flag at once and leaves select false, so the common step below does not
            // set it again.
            if (form == TokenForm::Deselect) e.Selected = kFalse;
            else select = true;
        }
        if (select) e.Selected = kTrue;
    }
    MarkSelectionChanged(app);
}

// SelectByPattern tests a partner's flag against kTrue for "=", so another nonzero value stored
// here would not be taken over.
void SetAllSelected(App& app, int16_t value) {
    SideState& s = app.Sides[static_cast<size_t>(app.ActiveSide)];
    for (int32_t i = 0; i <= LastOf(s); ++i) s.DirEntries[static_cast<size_t>(i)].Selected = value;
    MarkSelectionChanged(app);
}

void ToggleSelection(App& app) {
    SideState& s = app.Sides[static_cast<size_t>(app.ActiveSide)];
    for (int32_t i = 0; i <= LastOf(s); ++i) {
        DirEntry& e = s.DirEntries[static_cast<size_t>(i)];
        e.Selected = InvertFlag(e.Selected);
    }
    MarkSelectionChanged(app);
}

void SelectMissing(App& app) {
    SideState& s = app.Sides[static_cast<size_t>(app.ActiveSide)];
    const SideState& o = app.Sides[static_cast<size_t>(1 - app.ActiveSide)];
    const int32_t otherLast = LastOf(o);
    const bool byName = s.SortKey == kSortByName && o.SortKey == kSortByName;
    int32_t p = 0;
    for (int32_t i = 0; i <= LastOf(s); ++i) {
        DirEntry& e = s.DirEntries[static_cast<size_t>(i)];
        int32_t j = p;
        while (j <= otherLast && !EqualsNoCase(o.DirEntries[static_cast<size_t>(j)].Name, e.Name)) ++j;
        if (j > otherLast) {
            e.Selected = kTrue;
            continue;
        }
        // Both sorted by name: the next name cannot stand before this match.
        p = byName && o.DirEntries[static_cast<size_t>(j)].IsDir == e.IsDir ? j : 0;
    }
    MarkSelectionChanged(app);
}

}  // namespace zarvik
