#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "settings_sample.h"
#include "shared/settings_fields.h"
#include "shared/strings.h"
#include "support/test_app.h"

namespace zarvik {
namespace {

using test::FreshApp;
using test::Join;
using test::Lines;
using test::SampleApp;
using test::SampleContext;

// One value of a value row: element `Index` of the row's member.
struct Element {
    const SettingsField* Field;
    size_t Index;
};

std::vector<Element> ValueElements() {
    std::vector<Element> out;
    for (const SettingsField& f : SettingsFields()) {
        if (!f.HoldsValues()) continue;
        for (int k = 0; k < f.LinesIn(4); ++k) out.push_back(Element{&f, f.First + static_cast<size_t>(k)});
    }
    return out;
}

std::string Name(const Element& e) { return std::string(e.Field->Key) + "[" + std::to_string(e.Index) + "]"; }

template <typename T>
std::string AsText(const T& v) {
    if constexpr (std::is_same_v<T, std::string>)
        return v;
    else
        return NumberText(static_cast<double>(v));
}

// Calls `f` with the access of a value row.
template <typename F>
void WithAccess(const SettingsField& field, F f) {
    std::visit(
        [&](const auto& access) {
            if constexpr (!std::is_same_v<std::decay_t<decltype(access)>, std::monostate>) f(access);
        },
        field.Value);
}

// The element as a load leaves it (where the reader puts it), as text for comparisons.
std::string LoadedText(const Element& e, App& app) {
    std::string text;
    WithAccess(*e.Field, [&](const auto& access) { text = AsText((access.ReadInto ? access.ReadInto : access.Ref)(app, e.Index)); });
    return text;
}

// A value the reader takes back as it stands: inside the row's limits, unlike `unlike`,
// and, where the range allows, unlike the values of the neighbouring elements.
template <typename T>
T ProbeValue(const SettingsField& f, const T& unlike, int n) {
    if constexpr (std::is_same_v<T, std::string>) {
        for (std::string_view c : f.Choices)
            if (c != unlike) return std::string(c);
        return "C:\\Probe " + std::to_string(n);  // under C:\, which the sample context reaches
    } else {
        if (f.Kind == FieldKind::OnOff) return static_cast<T>(unlike ? 0 : -1);
        const FieldLimits& l = f.Limits;
        const double lo = std::max({l.Min, l.AcceptMin, static_cast<double>(std::numeric_limits<T>::lowest())});
        const double hi = std::min({l.Max, l.AcceptMax, static_cast<double>(std::numeric_limits<T>::max())});
        auto fits = [&](double v) { return v >= lo && v <= hi && v != static_cast<double>(unlike) && !(l.Zero && v == 0); };
        // Small enough that the bank grid of two such values stays within the bank's size.
        const double wanted = 11 + n % 50 + (std::is_floating_point_v<T> ? 0.25 : 0);
        if (fits(wanted)) return static_cast<T>(wanted);
        for (double v = std::isfinite(lo) ? lo : -5; v <= hi; ++v)
            if (fits(v)) return static_cast<T>(v);
        ADD_FAILURE() << f.Key << ": no value fits its limits";
        return unlike;
    }
}

// Gives every element of every value row its own value in `app`, unlike what a fresh load
// target holds; returns the line each element is written as, for the kept-text rows.
std::vector<std::string> SetProbeValues(App& app, const std::vector<Element>& elements) {
    auto fresh = FreshApp();
    std::vector<std::string> written;
    int n = 0;
    for (const Element& e : elements) {
        WithAccess(*e.Field, [&](const auto& access) {
            auto& target = access.Ref(app, e.Index);
            target = ProbeValue(*e.Field, (access.ReadInto ? access.ReadInto : access.Ref)(*fresh, e.Index), n);
            if constexpr (std::is_same_v<std::decay_t<decltype(target)>, float>)
                written.push_back(SingleLine(target));
            else
                written.push_back(AsText(target));
        });
        ++n;
    }
    return written;
}

TEST(SettingsFields, EveryValueRowComesBackFromTheFileWrittenOfIt) {
    const std::vector<Element> elements = ValueElements();
    auto a = SampleApp();
    const std::vector<std::string> written = SetProbeValues(*a, elements);
    // Reading raises the button count to the cells of the grid; a bank that fills its grid
    // keeps its count.
    Options& o = a->Opt;
    o.ButtonCount = static_cast<int16_t>(std::max(int{o.ButtonCount}, o.ButtonRows * o.ButtonColumns));
    auto b = FreshApp();
    const SettingsReadResult r = ReadSettings(WriteSettings(*a), *b, SampleContext());
    ASSERT_TRUE(r.Complete) << r.Error;
    for (size_t k = 0; k < elements.size(); ++k) {
        const Element& e = elements[k];
        if (e.Field->Keep) {
            // Keeping the written line again must leave the kept texts as the load left them.
            SettingsReadResult again = r;
            e.Field->Keep(again, written[k]);
            EXPECT_EQ(again.WidthText, r.WidthText) << Name(e);
            EXPECT_EQ(again.HeightText, r.HeightText) << Name(e);
            continue;
        }
        WithAccess(*e.Field, [&](const auto& access) { EXPECT_EQ(AsText(access.Ref(*a, e.Index)), LoadedText(e, *b)) << Name(e); });
    }
}

// Two rows reaching one member would let the later line overwrite the earlier one.
TEST(SettingsFields, EachValueHasOneRowAndOneKey) {
    test::TestApp app;
    std::set<const void*> places;
    std::set<std::pair<std::string_view, size_t>> keys;
    for (const Element& e : ValueElements()) {
        EXPECT_TRUE(keys.emplace(e.Field->Key, e.Index).second) << Name(e);
        WithAccess(*e.Field, [&](const auto& access) {
            EXPECT_EQ(&access.Ref(app, e.Index), &access.View(app, e.Index)) << Name(e);
            EXPECT_TRUE(places.insert(&access.Ref(app, e.Index)).second) << Name(e);
            if (access.ReadInto) {
                EXPECT_TRUE(places.insert(&access.ReadInto(app, e.Index)).second) << Name(e);
            }
        });
    }
}

// Cut after every line but the last (the closing line is never read): the reading stops
// right at the cut, every value is either the whole file's or the one it had, and a value
// once taken stays taken in every longer file.
TEST(SettingsFields, AFileCutShortKeepsWhatWasReadBeforeTheCut) {
    const std::vector<std::string> all = Lines(WriteSettings(*SampleApp()));
    const std::vector<Element> elements = ValueElements();
    auto whole = FreshApp();
    ASSERT_TRUE(ReadSettings(Join(all), *whole, SampleContext()).Complete);
    auto fresh = FreshApp();
    std::vector<std::string> full, before;
    for (const Element& e : elements) {
        full.push_back(LoadedText(e, *whole));
        before.push_back(LoadedText(e, *fresh));
    }
    std::vector<bool> taken(elements.size(), false);
    for (size_t cut = 1; cut + 1 < all.size(); ++cut) {
        auto b = FreshApp();
        const SettingsReadResult r =
            ReadSettings(Join(std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(cut))), *b, SampleContext());
        ASSERT_FALSE(r.Complete) << "cut after line " << cut;
        ASSERT_EQ(r.Error, "the file ends early at line " + std::to_string(cut + 1));
        for (size_t k = 0; k < elements.size(); ++k) {
            const std::string now = LoadedText(elements[k], *b);
            ASSERT_TRUE(now == full[k] || now == before[k]) << Name(elements[k]) << " after line " << cut << ": " << now;
            const bool has = now == full[k] && full[k] != before[k];
            ASSERT_TRUE(has || !taken[k]) << Name(elements[k]) << " lost after line " << cut;
            taken[k] = has;
        }
    }
    for (size_t k = 0; k < elements.size(); ++k)
        EXPECT_TRUE(taken[k] || full[k] == before[k]) << Name(elements[k]) << " not taken before the last line";
}

// A value outside the range a row accepts stops the reading at its line, saying what the
// line is not, and the row's effect is not reached.
TEST(SettingsFields, ValuesARowRefusesStopTheReading) {
    for (const Element& e : ValueElements()) {
        const FieldLimits& l = e.Field->Limits;
        if (l.Refusal.empty()) continue;
        const double bad = std::isfinite(l.AcceptMin) ? l.AcceptMin - 1 : l.AcceptMax + 1;
        auto a = SampleApp();
        WithAccess(*e.Field, [&](const auto& access) {
            using T = std::decay_t<decltype(access.Ref(*a, 0))>;
            if constexpr (std::is_arithmetic_v<T>) access.Ref(*a, e.Index) = static_cast<T>(bad);
        });
        auto b = FreshApp();
        const SettingsReadResult r = ReadSettings(WriteSettings(*a), *b, SampleContext());
        EXPECT_FALSE(r.Complete) << Name(e);
        EXPECT_TRUE(r.Error.ends_with("(\"" + IntegerLine(static_cast<int64_t>(bad)) + "\") is not " + std::string(l.Refusal)))
            << Name(e) << ": " << r.Error;
        if (e.Field->Effect != 0) {
            EXPECT_EQ(r.Effects & e.Field->Effect, 0u) << Name(e);
        }
    }
}

}  // namespace
}  // namespace zarvik
