// Reading whole text files as lines, and writing files so that a failed save never leaves a
// half-written file in place of a good one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexa {

// The whole file as bytes. Throws Error("File <path> not found") when there is no such file and
// Error("Cannot read file <path>: <reason>") when it cannot be read.
std::string ReadFileBytes(const std::string& path);

// Text bytes to UTF-8: a byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE (and is
// dropped); otherwise text that is valid UTF-8 stays as it is and anything else is read as
// Windows-1251, the code page the recordings and word lists come from.
std::string DecodeText(std::string_view bytes);

bool IsValidUtf8(std::string_view text);
std::string Cp1251ToUtf8(std::string_view text);

// Lines end at CR, LF or CR LF; a final line break adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);

// ReadFileBytes + DecodeText + SplitLines.
std::vector<std::string> ReadTextLines(const std::string& path);

// Writes to a new file beside the target and renames it into place on Commit(); a writer that
// is destroyed without Commit() removes its file and leaves the target untouched. A path that is
// a symbolic link has the file it names written, and stays a link. A file that replaces another
// keeps that file's permissions; a new one gets the usual permissions. Every failure throws Error
// naming the path.
class AtomicFileWriter {
  public:
    // What a failure leaves of the file being written.
    enum class TOnFailure {
        // Nothing: for content the program still holds and can write again.
        Remove,
        // The file itself, beside the target under WorkPath(), for content that has no other
        // copy: what the last Flush put there when writing failed (nothing, and no file, before
        // the first), all of it when only putting it in place failed.
        Keep,
    };

    explicit AtomicFileWriter(std::string path, TOnFailure onFailure = TOnFailure::Remove);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void Write(const void* data, std::size_t size);
    void Write(std::string_view text) { Write(text.data(), text.size()); }
    // What was written so far goes from memory to the file, which still waits beside the target.
    void Flush();
    void Commit();
    // Commit, but into place at path instead of the path the writer was made for, for a file
    // whose name is settled only once it is complete. path is followed through a link as the
    // writer's own would be.
    void CommitAs(const std::string& path);
    // Commits every writer's file, or, when one of them cannot be written or put in place, none:
    // each target keeps what it held. For files that belong together.
    static void CommitTogether(std::span<AtomicFileWriter* const> writers);
    // Closes the file and leaves it under WorkPath(), as a failure of a Keep writer would: for a
    // failure outside the writer that keeps its file from being put in place.
    void Keep();

    const std::string& Path() const { return path_; }
    // The file being written, beside the target.
    const std::string& WorkPath() const { return tempPath_; }

  private:
    // What became of the file: still written, renamed into place, or gone or kept after a
    // failure.
    enum class TState { Open, Closed, Done };

    // Straight to the file.
    void WriteOut(const char* data, std::size_t size);
    // Writes the buffer to the file.
    void Drain();
    // Drains, syncs and closes the file; it waits under tempPath_ to be renamed.
    void Close();
    // The target's permissions, or the usual ones for a new file, go to the file before it is
    // put in place at target.
    void TakePermissionsOf(const std::string& target) const;
    // After a failure: the file is removed, or kept as TOnFailure::Keep says; cut: back to what
    // the last Flush put there, for a failure while writing.
    void Abandon(bool cut);
    [[noreturn]] void Fail(const std::string& path, int error, bool cut);
    // Throws "the file is already closed" when the file is not in that state.
    void Require(TState state) const;

    std::string path_;
    std::string tempPath_;
    TOnFailure onFailure_;
    TState state_ = TState::Open;
    int fd_ = -1;
    std::string buffer_;
    // Bytes in the file, and where it ended at the last Flush.
    std::uint64_t written_ = 0;
    std::uint64_t flushed_ = 0;
    // The permissions the file was created with: what a new file gets.
    unsigned createdMode_ = 0;
};

void WriteFileAtomic(const std::string& path, std::string_view content);

// Writes the lines with CR LF after each one, atomically.
void WriteTextLines(const std::string& path, const std::vector<std::string>& lines);
// The same lines to a writer, to be committed by the caller.
void WriteTextLines(AtomicFileWriter& writer, const std::vector<std::string>& lines);

}  // namespace vexa
