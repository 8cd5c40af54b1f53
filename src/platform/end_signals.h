#pragma once
// The system's requests that the program end (SIGTERM, SIGINT, SIGHUP), turned into a
// descriptor that becomes readable: a signal handler may do almost nothing, so it only writes
// a byte, and the event loop that watches the descriptor ends the program on its own thread.
namespace zarvik::platform {

// One at a time: the handlers write to the descriptors of the one that lives.
class EndSignals {
public:
    // Installs the handlers; Descriptor() is -1 when no descriptor could be made (the
    // signals then keep their default effect).
    EndSignals();
    // The signals get their default effect again.
    ~EndSignals();
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // Readable once a signal came; -1 when there is none.
    int Descriptor() const;
    // Takes the byte a signal wrote, so that the descriptor waits for the next one.
    void Take() const;
};

}  // namespace zarvik::platform
