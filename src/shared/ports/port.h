#pragma once
// Every provider that lower floors call upwards answers through one interface derived from
// Port. App holds each interface empty until the wiring connects the real provider, which it
// does at start-up before anything can call one; a test holds the running program to that.
// Null objects that answer in a provider's place exist for tests only: the program never asks
// whether a provider is a real one. What is not built yet is a row of the stand-in ledger
// (shared/stand_ins.h), never a body here.
#include <string>
#include <string_view>

namespace zarvik {

struct App;

class Port {
public:
    explicit Port(std::string_view provider) : provider_(provider) {}
    virtual ~Port() = default;
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    // The provider's name, for messages about it.
    const std::string& Provider() const { return provider_; }

private:
    std::string provider_;
};

}  // namespace zarvik
