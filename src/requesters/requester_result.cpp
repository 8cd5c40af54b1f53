/*
 * Expands the text in one pass from left to right: plain text moves from the unread rest to the
 * answer, and a brace group is copied, replaced by a value or used to decide on the section after
 * it. Inserted values go straight to the answer, so braces inside them are not expanded again.
 */
#include "requesters/requester_result.h"

#include <array>

#include "shared/strings.h"

namespace zarvik::requesters {

namespace {

// The brace groups that belong to the requester; the others are the interpreter's.
constexpr std::array<std::string_view, 6> kRequesterGroups = {"{C", "{T", "{L", "{B", "{V", "{E"};

bool IsRequesterGroup(std::string_view group) {
    for (std::string_view start : kRequesterGroups)
        if (group.starts_with(start)) return true;
    return false;
}

}  // namespace

FunctionExpansion ExpandFunction(std::string_view text, const std::function<std::string(std::string_view)>& value) {
    FunctionExpansion result;
    std::string& out = result.Answer;
    std::string_view rest = text;
    for (;;) {
        const size_t open = rest.find('{');
        if (open == std::string_view::npos) break;
        out.append(rest.substr(0, open));
        rest.remove_prefix(open);
        const size_t close = rest.find('}');
        if (close == std::string_view::npos) break;
        // The group ends at the first closing brace, so "{a{C1}" is one foreign group and the
        // "{C1" inside it is copied unexpanded.
        const std::string_view group = rest.substr(0, close + 1);
        if (!IsRequesterGroup(group)) {
            out.append(group);
            rest.remove_prefix(group.size());
            continue;
        }
        const size_t colon = group.find(':');
        if (colon == std::string_view::npos) {
            const std::string_view name = group.substr(1, group.size() - 2);
            // An end marker whose section was kept simply vanishes.
            if (!name.starts_with('E')) out.append(value(name));
            rest.remove_prefix(group.size());
            continue;
        }
        const std::string_view name = group.substr(1, colon - 1);
        const std::string_view compared = group.substr(colon + 1, group.size() - colon - 2);
        // For "{C1:2}" the name is "C1" and the compared text "2". On a match just the opening
        // marker goes; the content stays in the rest, so groups inside it are still expanded.
        if (EqualsNoCase(compared, value(name))) {
            rest.remove_prefix(group.size());
            continue;
        }
        const std::string endMarker = "{E" + std::string(name) + "}";
        const size_t end = rest.find(endMarker);
        // The rest still begins with the opening group here, so the tail appended after the loop
        // includes it.
        if (end == std::string_view::npos) {
            result.MissingEndMarker = endMarker;
            break;
        }
        rest.remove_prefix(end + endMarker.size());
    }
    out.append(rest);
    return result;
}

std::string DecimalText(double value) { return std::string(TrimBlanks(NumberText(value))); }

}  // namespace zarvik::requesters
