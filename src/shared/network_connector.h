#pragma once
// Connecting network paths goes through this one object, so that a test can answer as a
// server would. The program's own connects through the mount directory (see network.h).
#include <cstdint>
#include <string_view>

namespace zarvik {

class NetworkConnector {
public:
    virtual ~NetworkConnector() = default;
    // Answers as the system's network calls do (0 connected, 5 access denied ...).
    virtual uint32_t Connect(std::string_view remote, std::string_view user, std::string_view password);
};

}  // namespace zarvik
