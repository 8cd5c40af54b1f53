#pragma once
// The language of a requester button's FUNCTION text: "{C n}", "{T n}", "{L n}", "{B n}" and
// "{V n}" take the value of an element, "{Xn:value}" ... "{EXn}" keeps its content only
// while element Xn has that value; every other brace group is left for the command-line
// interpreter.
#include <functional>
#include <string>
#include <string_view>

namespace zarvik::requesters {

struct FunctionExpansion {
    std::string Answer;
    // The end marker ("{EC1}") of a section that has none; empty when the text was complete.
    // The answer then holds the expansion up to that section and the rest unexpanded.
    std::string MissingEndMarker;
};

// `value` gives the value of an element name ("C1", "T12").
FunctionExpansion ExpandFunction(std::string_view text, const std::function<std::string(std::string_view)>& value);

// A number as decimal text, without the blank the number text puts in front.
std::string DecimalText(double value);

}  // namespace zarvik::requesters
