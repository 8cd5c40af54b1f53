#pragma once
// Every provider that lower floors call upwards answers through one interface derived from
// Port. Until the wiring connects the provider, its null object answers: an action the user
// asked for says in the status line that the provider is not connected and writes the debug
// log; a step of a larger action is left out and a question gets the neutral answer (nothing
// found, nothing chosen). The running program connects every provider that is built, and a
// test holds it to that; what is not built yet is a row of the stand-in ledger
// (shared/stand_ins.h), never a body here.
#include <string>
#include <string_view>

namespace zarvik {

struct App;

class Port {
public:
    explicit Port(std::string_view provider, bool null = false) : provider_(provider), null_(null) {}
    virtual ~Port() = default;
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    // The provider's name, as the status line and the debug log name it.
    const std::string& Provider() const { return provider_; }
    // True for the null object that answers until the provider is connected.
    bool IsNull() const { return null_; }

    // A user's action reached this interface while its provider is not connected:
    // "<what>: <provider> is not connected" in the status line, and the debug log.
    void NotConnected(App& app, std::string_view what) const;

private:
    std::string provider_;
    bool null_;
};

}  // namespace zarvik
