// Reading whole text files as lines, and writing files so that a failed save never leaves a
// half-written file in place of a good one.
#pragma once

#include <cstddef>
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
// a symbolic link has the file it names written, and stays a link. Every failure throws Error
// naming the path.
class AtomicFileWriter {
  public:
    explicit AtomicFileWriter(std::string path);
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

    const std::string& Path() const { return path_; }

  private:
    // Flushes, syncs and closes the file; it waits under tempPath_ to be renamed.
    void Close();
    [[noreturn]] void Fail(const std::string& what, int error);

    std::string path_;
    std::string tempPath_;
    int fd_ = -1;
    std::string buffer_;
};

void WriteFileAtomic(const std::string& path, std::string_view content);

// Writes the lines with CR LF after each one, atomically.
void WriteTextLines(const std::string& path, const std::vector<std::string>& lines);

}  // namespace vexa
