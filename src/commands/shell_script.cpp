#include "commands/shell_script.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <map>
#include <optional>

#include "commands/placeholders.h"
#include "platform/filesystem.h"
#include "platform/host_names.h"
#include "platform/process.h"
#include "shared/strings.h"

namespace zarvik {

namespace {

// Clears the marker's hidden attribute; where no attribute can be cleared the marker goes,
// which ends a wait as well. However the batch ends, it takes itself and its marker with it
// (a waiting program takes a missing marker for the end too). The marker and the pause keep
// the exit status of the line before them, so that the batch ends with its last command's.
constexpr std::string_view kPreamble =
    "#!/bin/sh\n"
    "zarvik_unhide() { zarvik_status=$?; setfattr -n user.DOSATTRIB -v 0x20 -- \"$1\" 2>/dev/null || rm -f -- \"$1\"; "
    "return $zarvik_status; }\n"
    "zarvik_pause() { zarvik_status=$?; printf '%s' 'Press Enter to continue . . . '; read zarvik_answer; "
    "return $zarvik_status; }\n"
    "zarvik_done() { rm -f -- \"${0%.bat}.ind\" \"${0%.bat}.pif\" \"${0%.bat}.run\" \"$0\"; }\n";
constexpr std::string_view kPauseLine = "zarvik_pause";
static_assert(kPreamble.find(kPausePrompt) != std::string_view::npos, "the pause asks in the words others look for");
// Characters after a backslash that make it the user's escape rather than a path separator.
constexpr std::string_view kEscapedAfterValue = "\"'\\$`";

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Where a character of the script stands for the shell.
enum class Context { Command, Substitution, Backquote, Double, Single };

struct Frame {
    Context Kind = Context::Command;
    int Parens = 0;  // open parentheses inside a command substitution
};

struct HereDocument {
    std::string Delimiter;  // as the closing line reads it
    std::string Renamed;    // the script's own delimiter for a quoted one, whose body is escaped
    bool StripTabs = false;
};

class ScriptWriter {
public:
    std::string Write(const std::vector<std::string>& lines) {
        // A marker is un-hidden at the end whatever the lines before its own did, a quote
        // they left open included.
        for (const std::string& line : lines) {
            if (const auto marker = MarkerOf(line)) Marker(Reference(*marker));
        }
        for (const std::string& line : lines) Line(line);
        std::string script(kPreamble);
        for (const std::string& value : values_) script += Variable(value) + "=" + platform::ShellQuote(value) + "\n";
        std::string atExit;
        for (const std::string& marker : markers_) atExit += std::string("zarvik_unhide \"${") + marker + "}\"; ";
        script += "trap '" + atExit + "zarvik_done' EXIT\n";
        script += "trap 'exit 129' HUP\ntrap 'exit 130' INT\ntrap 'exit 143' TERM\n";
        return script + body_;
    }

private:
    // ---- values

    std::string Variable(const std::string& value) const { return "zarvik_" + std::to_string(names_.at(value)); }
    std::string Reference(std::string_view raw, bool afterOptions = false) {
        const std::string value = HostValue(raw, afterOptions);
        if (names_.try_emplace(value, names_.size() + 1).second) values_.push_back(value);
        return "${" + Variable(value) + "}";
    }

    void Marker(const std::string& reference) {
        const std::string name = reference.substr(2, reference.size() - 3);
        if (std::find(markers_.begin(), markers_.end(), name) == markers_.end()) markers_.push_back(name);
    }

    Context Top() const { return stack_.empty() ? Context::Command : stack_.back().Kind; }
    bool Fresh() const { return stack_.empty() && !continued_ && !body_open_; }

    // ---- lines

    void Line(std::string_view marked) {
        const bool broken = marked.ends_with(kLineBroken);
        if (broken) marked.remove_suffix(1);
        std::string out;
        if (body_open_) {
            BodyLine(marked, out);
        } else if (!Fresh() || !ProgramLine(marked, out)) {
            CodeLine(marked, out, broken);
        }
        body_ += out + "\n";
    }

    // The lines the batch scheme writes itself, in their shell form; false for any other.
    bool ProgramLine(std::string_view marked, std::string& out) {
        const std::string plain = UnmarkedText(marked);
        const std::string_view line = Trim(plain);
        const std::string upper = UpperCase(line);
        if (upper == "ECHO OFF" || upper == "@ECHO OFF") return true;
        if (line.size() == 2 && line[1] == ':' && std::isalpha(static_cast<unsigned char>(line[0]))) return true;
        if (upper == "PAUSE") {
            out = kPauseLine;
            return true;
        }
        if (StartsWithNoCase(line, "CD ")) {
            out = "cd -- \"" + Reference(PathOf(marked, "CD", line.substr(3))) + "\"";
            return true;
        }
        if (const auto marker = MarkerOf(marked)) {
            out = "zarvik_unhide \"" + Reference(*marker) + "\"";
            return true;
        }
        return false;
    }

    // The path of a "CD" or "attrib -h" line: its value exactly as the placeholder gave it
    // when the line holds one (a name may end in a blank or a carriage return), else the
    // text after the keyword.
    static std::string PathOf(std::string_view marked, std::string_view keyword, std::string_view after) {
        std::string value, plain;
        int values = 0;
        ForEachSegment(marked, [&](std::string_view text, bool argument) {
            if (!argument) {
                plain += text;
                return;
            }
            value = text;
            ++values;
        });
        return values == 1 && UpperCase(Trim(plain)) == keyword ? value : std::string(Trim(after));
    }

    // The marker of an "attrib -h" line: only a batch marker ("ZRV", digits, ".ind") is
    // un-hidden, so that a line that names another file leaves it alone.
    static std::optional<std::string> MarkerOf(std::string_view marked) {
        const std::string plain = UnmarkedText(marked);
        const std::string_view line = Trim(plain);
        if (!StartsWithNoCase(line, "ATTRIB -H ")) return std::nullopt;
        const std::string path = PathOf(marked, "ATTRIB -H", line.substr(10));
        const size_t slash = path.find_last_of("\\/");
        const std::string name = UpperCase(slash == std::string::npos ? path : path.substr(slash + 1));
        if (name.size() <= 7 || !name.starts_with("ZRV") || !name.ends_with(".IND")) return std::nullopt;
        for (size_t i = 3; i + 4 < name.size(); ++i)
            if (!std::isdigit(static_cast<unsigned char>(name[i]))) return std::nullopt;
        return path;
    }

    void CodeLine(std::string_view marked, std::string& out, bool broken) {
        const size_t depth = stack_.size();
        continued_ = false;
        wordStart_ = true;
        optionsEnded_ = false;
        bool afterValue = false;
        ForEachSegment(marked, [&](std::string_view text, bool argument) {
            if (argument) {
                Value(text, out);
                afterValue = true;
                return;
            }
            if (afterValue) text = PathGoesOn(text, out);
            afterValue = false;
            Code(text, out);
        });
        comment_ = false;
        if (escaped_) {  // a backslash at the end joins the next line
            escaped_ = false;
            continued_ = true;
        }
        if (broken) {
            // A long name list was broken here: what the line opened is closed, as the
            // command interpreter ends a line.
            while (stack_.size() > depth) {
                const Frame f = stack_.back();
                stack_.pop_back();
                if (f.Kind == Context::Single) out += '\'';
                if (f.Kind == Context::Double) out += '"';
                if (f.Kind == Context::Backquote) out += '`';
                if (f.Kind == Context::Substitution) out += std::string(static_cast<size_t>(f.Parens) + 1, ')');
            }
            continued_ = false;
        }
        if (!pending_.empty() && !continued_ && Top() != Context::Single && Top() != Context::Double) {
            body_open_ = true;
        }
    }

    // "{d}\pack.zip": a backslash right after a value goes on with that path, as it did on
    // Windows, where the shell would only escape the next letter. A backslash before a quote,
    // a dollar, a backquote or another backslash stays the user's escape.
    std::string_view PathGoesOn(std::string_view text, std::string& out) {
        if (Top() == Context::Single || !text.starts_with('\\')) return text;
        if (text.size() > 1 && kEscapedAfterValue.find(text[1]) != std::string_view::npos) return text;
        // Unquoted the path ends at a blank or shell syntax, quoted at the closing quote.
        const std::string_view ends = Top() == Context::Double ? "\"" : " \t;|&<>()\"'`";
        size_t i = 0;
        for (; i < text.size() && ends.find(text[i]) == std::string_view::npos; ++i) out += text[i] == '\\' ? '/' : text[i];
        return text.substr(i);
    }

    void Value(std::string_view value, std::string& out) {
        const std::string reference = Reference(value, optionsEnded_);
        wordStart_ = false;
        if (comment_) {
            out += "\"" + reference + "\"";
            return;
        }
        const Context where = Top();
        if (escaped_) {
            // The user's backslash before a value stays a backslash.
            escaped_ = false;
            out.pop_back();
            out += where == Context::Backquote ? "\\\\\\\\" : "\\\\";
        }
        if (where == Context::Double)
            out += reference;
        else if (where == Context::Single)
            out += "'\"" + reference + "\"'";
        else
            out += "\"" + reference + "\"";
    }

    void Code(std::string_view text, std::string& out) {
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            const char next = i + 1 < text.size() ? text[i + 1] : '\0';
            if (comment_) {
                out += c;
                continue;
            }
            if (escaped_) {
                out += c;
                escaped_ = false;
                wordStart_ = false;
                continue;
            }
            const Context where = Top();
            if (where == Context::Single) {
                out += c;
                if (c == '\'') stack_.pop_back();
                continue;
            }
            if (c == '\\') {
                out += c;
                escaped_ = true;
                continue;
            }
            // A command inside or after a substitution has options of its own.
            if ((c == '$' && next == '(') || c == '`') optionsEnded_ = false;
            if (c == '$' && next == '(') {
                out += "$(";
                ++i;
                stack_.push_back({Context::Substitution});
                wordStart_ = true;
                continue;
            }
            if (c == '`') {
                out += c;
                if (where == Context::Backquote) {
                    stack_.pop_back();
                    wordStart_ = false;
                } else {
                    stack_.push_back({Context::Backquote});
                    wordStart_ = true;
                }
                continue;
            }
            if (where == Context::Double) {
                out += c;
                if (c == '"') stack_.pop_back();
                continue;
            }
            // A command: top level, inside $( ) or inside backquotes.
            if (c == '#' && wordStart_) {
                comment_ = true;
                out += c;
                continue;
            }
            // A "--" word ends the options of its command: a name after it needs no "./". (A
            // value right after the dashes would make one word with them.)
            if (c == '-' && next == '-' && wordStart_ && i + 2 < text.size() && IsBlank(text[i + 2])) {
                out += "--";
                ++i;
                optionsEnded_ = true;
                wordStart_ = false;
                continue;
            }
            if (std::string_view(";&|()").find(c) != std::string_view::npos) optionsEnded_ = false;
            if (c == '<' && next == '<' && (i + 2 >= text.size() || text[i + 2] != '<')) {
                i = HereDocumentOperator(text, i, out);
                wordStart_ = false;
                continue;
            }
            out += c;
            if (c == '\'') stack_.push_back({Context::Single});
            if (c == '"') stack_.push_back({Context::Double});
            if (where == Context::Substitution && c == '(') ++stack_.back().Parens;
            if (where == Context::Substitution && c == ')') {
                if (stack_.back().Parens == 0)
                    stack_.pop_back();
                else
                    --stack_.back().Parens;
            }
            wordStart_ = IsBlank(c) || std::string_view(";&|()<>").find(c) != std::string_view::npos;
        }
    }

    // "<<" or "<<-" and its word at text[at]; returns the index of the word's last character.
    // A quoted delimiter (no expansion in the body) is given a name of the script's own and its
    // body escaped instead, so that the body can refer to values.
    size_t HereDocumentOperator(std::string_view text, size_t at, std::string& out) {
        size_t i = at + 2;
        HereDocument doc;
        if (i < text.size() && text[i] == '-') {
            doc.StripTabs = true;
            ++i;
        }
        const size_t wordAt = i;
        while (i < text.size() && IsBlank(text[i])) ++i;
        bool quoted = false;
        for (; i < text.size() && !IsBlank(text[i]) && std::string_view(";&|<>()").find(text[i]) == std::string_view::npos; ++i) {
            const char c = text[i];
            if (c == '\'' || c == '"') {
                const size_t close = text.find(c, i + 1);
                if (close == std::string_view::npos) break;
                doc.Delimiter += text.substr(i + 1, close - i - 1);
                quoted = true;
                i = close;
            } else if (c == '\\' && i + 1 < text.size()) {
                doc.Delimiter += text[++i];
                quoted = true;
            } else {
                doc.Delimiter += c;
            }
        }
        if (doc.Delimiter.empty()) {  // no word here: not a here-document this writer knows
            out += text.substr(at, wordAt - at);
            return wordAt - 1;
        }
        if (quoted) {
            doc.Renamed = "zarvik_end_" + std::to_string(++hereDocuments_);
            out += doc.StripTabs ? "<<-" : "<<";
            out += doc.Renamed;
        } else {
            out += text.substr(at, i - at);
        }
        pending_.push_back(std::move(doc));
        return i - 1;
    }

    void BodyLine(std::string_view marked, std::string& out) {
        HereDocument& doc = pending_.front();
        const std::string plain = UnmarkedText(marked);
        std::string_view rest = plain;
        size_t tabs = 0;
        if (doc.StripTabs)
            while (tabs < rest.size() && rest[tabs] == '\t') ++tabs;
        if (marked.find(kArgumentBegin) == std::string_view::npos && rest.substr(tabs) == doc.Delimiter) {
            out = plain.substr(0, tabs) + (doc.Renamed.empty() ? doc.Delimiter : doc.Renamed);
            pending_.pop_front();
            body_open_ = !pending_.empty();
            return;
        }
        const bool escape = !doc.Renamed.empty();
        bool afterValue = false;
        ForEachSegment(marked, [&](std::string_view text, bool argument) {
            if (argument) {
                const std::string reference = Reference(text);
                if (escaped_) {
                    escaped_ = false;
                    out.pop_back();
                    out += "\\\\";
                }
                out += reference;
                afterValue = true;
                return;
            }
            if (afterValue && text.starts_with('\\') &&
                (text.size() == 1 || kEscapedAfterValue.find(text[1]) == std::string_view::npos)) {
                size_t i = 0;
                for (; i < text.size() && !IsBlank(text[i]); ++i) out += text[i] == '\\' ? '/' : text[i];
                text.remove_prefix(i);
            }
            afterValue = false;
            for (const char c : text) {
                if (escape && (c == '\\' || c == '$' || c == '`')) {
                    out += '\\';
                    out += c;
                    continue;
                }
                out += c;
                escaped_ = !escape && !escaped_ && c == '\\';
            }
        });
        escaped_ = false;
    }

    std::map<std::string, size_t> names_;
    std::vector<std::string> values_;    // in the order of their first use
    std::vector<std::string> markers_;   // the variables of the markers to un-hide
    std::string body_;
    std::vector<Frame> stack_;
    std::deque<HereDocument> pending_;  // announced here-documents; the front one is read
    bool body_open_ = false;            // the lines are the front here-document's body
    bool escaped_ = false;
    bool continued_ = false;  // the line before ended in a backslash
    bool comment_ = false;
    bool wordStart_ = true;
    bool optionsEnded_ = false;  // the command has had its "--"
    int hereDocuments_ = 0;
};

}  // namespace

std::string HostValue(std::string_view value, bool afterOptions) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if ((value.size() > 1 && value[1] == ':') || value.starts_with("\\\\")) {
        if (const auto host = platform::ToHostPath(value)) return *host;
    }
    std::string host;
    size_t start = 0;
    for (;;) {
        const size_t slash = value.find('\\', start);
        host += platform::ProgramNameToHost(value.substr(start, slash - start));
        if (slash == std::string_view::npos) break;
        host += '/';
        start = slash + 1;
    }
    if (host.starts_with('-') && !afterOptions) host.insert(0, "./");
    return host;
}

std::string BatchScriptOf(const std::vector<std::string>& markedLines) { return ScriptWriter().Write(markedLines); }

}  // namespace zarvik
