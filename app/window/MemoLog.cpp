/*
 * Implements the log sink over a QPlainTextEdit by queuing lines in pending_ and appending them to
 * the document's end in one edit block when a flush runs. Add and AddLines only queue and
 * schedule. ScheduleFlush posts at most one queued Flush to context_ until that flush clears
 * flushScheduled_. Count, LastLines and Lines flush first, so they see every line added so far.
 * emptyFirstLine_ is kept by Flush and by the document's change signal, so that Count can report
 * one empty line that an empty document cannot show.
 */
#include "app/window/MemoLog.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace vexa {

namespace {

std::string ToUtf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // The explicit length keeps any embedded zero bytes, which a copy from constData alone would
    // cut off.
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

TMemoLog::TMemoLog(QPlainTextEdit* memo) : memo_(memo), context_(std::make_unique<QObject>()) {
    QTextDocument* document = memo_->document();
    // Runs write millions of characters; an undo history of them would only cost memory.
    document->setUndoRedoEnabled(false);
    // Any change that leaves text in the document, including typing into the pane, ends the
    // lone-empty-line case, because the document then counts its own blocks.
    QObject::connect(document, &QTextDocument::contentsChanged, context_.get(), [this, document] {
        if (!document->isEmpty()) emptyFirstLine_ = false;
    });
}

TMemoLog::~TMemoLog() = default;

void TMemoLog::Add(std::string_view line) {
    pending_.emplace_back(line);
    ScheduleFlush();
}

void TMemoLog::AddLines(const std::vector<std::string>& lines) {
    pending_.insert(pending_.end(), lines.begin(), lines.end());
    ScheduleFlush();
}

void TMemoLog::ScheduleFlush() {
    // However many Adds come before the event loop runs, they share one queued Flush.
    if (flushScheduled_) return;
    flushScheduled_ = true;
    QMetaObject::invokeMethod(
        context_.get(), [this] { Flush(); }, Qt::QueuedConnection);
}

void TMemoLog::Flush() const {
    // Cleared first because Count may flush directly while a queued call is still pending; that
    // later call then finds pending_ empty and returns.
    flushScheduled_ = false;
    if (pending_.empty()) return;
    QTextDocument* document = memo_->document();
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    for (const std::string& line : pending_) {
        // The first line into an empty document fills its existing block, and each later line
        // opens a new block. Adding "" and then "a" to an empty pane inserts nothing but sets
        // emptyFirstLine_, so "a" still opens a second block, giving 2 lines.
        const bool hasLines = !document->isEmpty() || emptyFirstLine_;
        if (hasLines) cursor.insertBlock();
        cursor.insertText(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
        if (!hasLines) emptyFirstLine_ = line.empty();
    }
    cursor.endEditBlock();
    pending_.clear();
    // Follow the last line, as a memo does when lines are added, but keep the start of the
    // lines in view: long listings would otherwise show only their tails.
    memo_->moveCursor(QTextCursor::End);
    memo_->moveCursor(QTextCursor::StartOfBlock);
    memo_->ensureCursorVisible();
    if (QScrollBar* horizontal = memo_->horizontalScrollBar()) horizontal->setValue(0);
}

std::size_t TMemoLog::Count() const {
    Flush();
    const QTextDocument* document = memo_->document();
    // An empty document counts as 0 lines, or 1 line when a single empty line was added.
    if (document->isEmpty()) return emptyFirstLine_ ? 1 : 0;
    return static_cast<std::size_t>(document->blockCount());
}

std::vector<std::string> TMemoLog::LastLines(std::size_t n) const {
    // A larger n is clamped to the line count. The vector is filled backwards from the last block,
    // so the lines come out in document order.
    const std::size_t count = std::min(n, Count());
    std::vector<std::string> lines(count);
    QTextBlock block = memo_->document()->lastBlock();
    for (std::size_t i = count; i > 0 && block.isValid(); --i, block = block.previous())
        lines[i - 1] = ToUtf8(block.text());
    return lines;
}

std::vector<std::string> TMemoLog::Lines() const {
    return LastLines(Count());
}

void TMemoLog::Clear() {
    // The queue is dropped so that a flush already scheduled cannot write old lines after the
    // clear. The flag is reset because the change signal keeps it when the document ends up empty.
    pending_.clear();
    memo_->clear();
    emptyFirstLine_ = false;
}

}  // namespace vexa
