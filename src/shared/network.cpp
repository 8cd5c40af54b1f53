/*
 * Splits backslash paths by searching for separators and shortens long ones by measuring them
 * repeatedly. ShortenPath relies on NetworkServer and NetworkShare to choose the part that must
 * stay in front.
 */
#include "shared/network.h"

#include <cmath>

#include "shared/strings.h"
#include "shared/utf8_text.h"

namespace zarvik {

int16_t IsUncPath(std::string_view text) { return text.size() >= 3 && text.starts_with("\\\\") ? -1 : 0; }

std::string NetworkServer(std::string_view path) {
    if (!path.starts_with("\\\\")) return "Local";
    auto rest = path.substr(2);
    // Without another separator find gives npos, and substr then takes the whole rest.
    return std::string(rest.substr(0, rest.find('\\')));
}

std::string NetworkShare(std::string_view path) {
    if (!path.starts_with("\\\\")) return "Local";
    auto server = path.find('\\', 2);
    if (server == std::string_view::npos) return std::string(path);
    auto share = path.find('\\', server + 1);
    return std::string(path.substr(0, share));
}

std::string ShortenPath(const TextWidthFunction& textWidth, std::string_view path, double limit) {
    double unit = textWidth(std::string(15, ' ')) / 15;
    if (unit <= 0) unit = 1;
    double width = textWidth(path);
    auto lastSeparator = path.rfind('\\');
    if (lastSeparator == std::string_view::npos || width <= limit) return std::string(path);

    std::string_view head = path.substr(0, lastSeparator + 1);
    std::string_view last = path.substr(lastSeparator + 1);
    std::string root;
    if (EqualsNoCase(NetworkServer(path), "Local")) {
        root = path.substr(0, Utf8Prefix(path, 3));
    } else {
        // Keep the whole share in front, so the label still says where the path lives.
        root = NetworkShare(path) + "\\";
        // For "\\srv\data" the share plus a separator is longer than the head "\\srv\", so the
        // head becomes the root.
        if (root.size() > head.size()) root = head;
    }
    // A path like "a\b.txt" has a root longer than its head; the min keeps substr in range.
    std::string middle(head.substr(std::min(root.size(), head.size())));
    std::string candidate;
    do {
        // Half the estimated surplus goes per pass, at least one character: 100 pixels over at 4
        // per space drops 13.
        double excess = std::floor((width - limit) / unit / 2) + 1;
        size_t length = Utf8Length(middle);
        size_t drop = excess < 1 ? 1 : excess > static_cast<double>(length) ? length : static_cast<size_t>(excess);
        if (!middle.empty()) middle.erase(0, Utf8Prefix(middle, drop));
        candidate = root + "..." + middle + std::string(last);
        width = textWidth(candidate);
    } while (!middle.empty() && width > limit);
    return candidate.size() > path.size() ? std::string(path) : candidate;
}

}  // namespace zarvik
