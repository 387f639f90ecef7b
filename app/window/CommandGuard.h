// Every command of the window runs through a guard: a failure ends the command, its message is
// shown, and the window goes on. State the command already changed stays as it is.
#pragma once

#include <QString>
#include <functional>

namespace vexa {

class TCommandGuard {
  public:
    using TReporter = std::function<void(const QString& message)>;

    explicit TCommandGuard(TReporter reporter) : reporter_(std::move(reporter)) {}

    void SetReporter(TReporter reporter) { reporter_ = std::move(reporter); }

    // Runs the body; an exception becomes a report. True when the body finished.
    bool Run(const std::function<void()>& body) const;

  private:
    TReporter reporter_;
};

}  // namespace vexa
