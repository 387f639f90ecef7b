// The log pane as the commands and runs see it: lines appended at the end of a QPlainTextEdit.
// The pane stays editable; what it shows is what Save Text writes.
//
// Lines are collected and go into the pane together when events next run (or when the log is
// read): a document takes a batch of lines about ten times faster than the same lines one by
// one, and a run adds its lines between two yields.
#pragma once

#include <QObject>
#include <QPlainTextEdit>
#include <memory>

#include "runs/LogSink.h"

namespace vexa {

class TMemoLog final : public TLogSink {
  public:
    explicit TMemoLog(QPlainTextEdit* memo);
    ~TMemoLog() override;
    TMemoLog(const TMemoLog&) = delete;
    TMemoLog& operator=(const TMemoLog&) = delete;

    void Add(std::string_view line) override;
    void AddLines(const std::vector<std::string>& lines) override;
    std::size_t Count() const override;
    std::vector<std::string> LastLines(std::size_t n) const override;
    std::vector<std::string> Lines() const override;
    void Clear() override;

    // Puts the collected lines into the pane now.
    void Flush() const;

  private:
    void ScheduleFlush();

    QPlainTextEdit* memo_;
    mutable std::vector<std::string> pending_;
    // An empty document shows no line, but an empty line added to it is one; the document
    // cannot tell the two apart.
    mutable bool emptyFirstLine_ = false;
    mutable bool flushScheduled_ = false;
    // Receives the scheduled flushes and the document's signals; going with the log, it takes
    // them along.
    std::unique_ptr<QObject> context_;
};

}  // namespace vexa
