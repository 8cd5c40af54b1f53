#pragma once
// Every provider that lower floors call upwards answers through one interface derived from
// Port. Until a provider's windows and commands are built, a null object stands in: an
// action the user asked for says in the status line that it is not available and writes the
// debug log; a step of a larger action is left out and a question gets the neutral answer
// (nothing found, nothing chosen), so that the defined status line and log stay as they are.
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
    // True for the stand-in of a provider that is not built yet.
    bool IsNull() const { return null_; }

protected:
    // A user's action reached a provider that is not built yet.
    void NotAvailable(App& app, std::string_view what) const;

private:
    std::string provider_;
    bool null_;
};

// "<what> is not available in this version" in the status line, and the debug log.
void ShowNotAvailable(App& app, std::string_view what);

}  // namespace zarvik
