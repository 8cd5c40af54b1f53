#pragma once
// The one clock of the program: the time of day that rows, clicks and status figures are
// compared by, and a steady count of seconds for waits. Tests put in a clock they step.
namespace zarvik {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since local midnight, with fractions.
    virtual double TimeOfDay() const;
    // The local date and time now, as the program keeps dates (days since 30 December 1899,
    // the time of day the fraction), to the second.
    virtual double LocalNow() const;
    // Seconds from an arbitrary start that never goes back.
    virtual double Seconds() const;
    // Seconds() as the system last stepped it, a few milliseconds behind at most and far
    // cheaper to ask: for the checks made once per block whether a display is due.
    virtual double CoarseSeconds() const;
    // Blocks the calling thread; no window event runs meanwhile.
    virtual void Sleep(int milliseconds);
};

// A clock that stands still until a test moves it.
class ManualClock : public Clock {
public:
    explicit ManualClock(double timeOfDay = 36000) : now_(timeOfDay) {}
    double TimeOfDay() const override { return now_; }
    // 15 March 2023 plus the seconds the clock stands at.
    double LocalNow() const override { return 45000 + now_ / 86400; }
    double Seconds() const override { return now_; }
    double CoarseSeconds() const override { return now_; }
    void Set(double timeOfDay) { now_ = timeOfDay; }
    void Advance(double seconds) { now_ += seconds; }
    void Sleep(int milliseconds) override { now_ += milliseconds / 1000.0; }

private:
    double now_;
};

}  // namespace zarvik
