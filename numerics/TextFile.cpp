/*
 * Reads a file's bytes, turns them into UTF-8 and splits them into lines, and writes files through
 * a work file that is renamed over the target only when it is complete. DecodeText picks a decoder
 * by byte-order mark, then by whether the bytes already validate as UTF-8. AtomicFileWriter moves
 * from Open to Closed to Done: Write buffers, Flush drains, Close syncs, and Commit, CommitAs or
 * CommitTogether rename the file into place. SaveTarget resolves links both for where the work
 * file goes and for the final rename.
 */
#include "numerics/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <tuple>
#include <vector>

#include "numerics/Error.h"

namespace vexa {

namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

// Encodes one code point in one to four bytes; U+00E9 gives 0xC3 (0xC0 | 0xE9 >> 6), then 0xA9
// (0x80 | 0x29). Callers here pass nothing above U+10FFFF.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Reads two bytes per code unit and drops an odd final byte. A high surrogate followed by a low
// one joins into a single code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
// Any unpaired surrogate becomes U+FFFD, and the unit after an unpaired high surrogate is decoded
// on its own.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    const auto unit = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (char32_t(a) << 8 | b) : (char32_t(b) << 8 | a);
    };
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t u = unit(i);
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            } else {
                u = 0xFFFD;
            }
        } else if (u >= 0xD800 && u < 0xE000) {
            u = 0xFFFD;
        }
        AppendUtf8(out, u);
    }
    return out;
}

// Windows-1251, 0x80..0xFF.
constexpr char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457,
    // 0xC0..0xFF: А..я
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
    0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433,
    0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B,
    0x044C, 0x044D, 0x044E, 0x044F};

std::atomic<unsigned> tempCounter{0};

// Links followed before a save gives up, as the kernel's own limit for a path.
constexpr int kMaxLinks = 40;

// The file a save to path writes: path itself, or, where path is a symbolic link, the file the
// link names (through every further link), so that the save changes that file and keeps the
// link. The file need not exist yet. Throws Error naming path when a link cannot be read or the
// links go round in a loop.
std::string SaveTarget(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path target = path;
    // The loop runs kMaxLinks + 1 times; a walk that is still on a link after the last pass throws
    // ELOOP.
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat st {};
        // Any lstat failure ends the walk and returns the path as reached.
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target.string();
        std::error_code error;
        const fs::path named = fs::read_symlink(target, error);
        if (error)
            throw Error("Cannot write file " + path + ": the link " + target.string() +
                        " cannot be read (" + error.message() + ")");
        target = named.is_absolute() ? named : target.parent_path() / named;
    }
    throw Error("Cannot write file " + path + ": " + Reason(ELOOP));
}

}  // namespace

std::string ReadFileBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) throw Error("File " + path + " not found");
        throw Error("Cannot read file " + path + ": " + Reason(errno));
    }
    std::string bytes;
    struct stat st {};
    // Reserves only for a regular file, whose size is known up front; a failed fstat just skips
    // the reserve.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            throw Error("Cannot read file " + path + ": " + Reason(error));
        }
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            // Stray continuation bytes 0x80-0xBF and leads 0xF8-0xFF land here; leads 0xF5-0xF7
            // pass the mask but fail the range check below.
            return false;
        }
        // The sequence needs bytes i to i + extra, so a lead byte too near the end, such as a
        // two-byte lead as the last byte, fails.
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        // C0 80, for one, decodes to 0, which is below the two-byte minimum of 0x80, so it is
        // rejected.
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return false;
        i += extra + 1;
    }
    return true;
}

std::string Cp1251ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out.push_back(ch);
        else
            AppendUtf8(out, kCp1251High[c - 0x80]);
    }
    return out;
}

std::string DecodeText(std::string_view bytes) {
    // The UTF-8 mark is tested first because it is itself valid UTF-8 and would otherwise stay in
    // the text.
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return std::string(bytes.substr(3));
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE")
        return Utf16ToUtf8(bytes.substr(2), false);
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF")
        return Utf16ToUtf8(bytes.substr(2), true);
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return Cp1251ToUtf8(bytes);
}

// CR LF counts as one break and CR CR as two. So a, CR, LF, b, LF gives lines a and b; a, LF, LF,
// b gives a, an empty line and b; and empty text gives no lines.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::vector<std::string> ReadTextLines(const std::string& path) {
    return SplitLines(DecodeText(ReadFileBytes(path)));
}

AtomicFileWriter::AtomicFileWriter(std::string path, TOnFailure onFailure)
    : path_(std::move(path)), onFailure_(onFailure) {
    // Beside the file a link names, so that the rename stays on its file system.
    const std::string target = SaveTarget(path_);
    // O_EXCL never reuses a leftover file of the same name; on EEXIST the next counter value is
    // tried, up to 100 names.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        tempPath_ = target + ".tmp" + std::to_string(::getpid()) + "-" +
                    std::to_string(tempCounter.fetch_add(1));
        fd_ = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST)
            throw Error("Cannot create file " + path_ + ": " + Reason(errno));
    }
    if (fd_ < 0) throw Error("Cannot create file " + path_ + ": " + Reason(EEXIST));
    struct stat st {};
    // Mode 0666 was applied after the umask, and the result is what a new target gets; 0644 is
    // used when fstat fails.
    createdMode_ = ::fstat(fd_, &st) == 0 ? st.st_mode & 07777 : 0644;
    // No more open to others while it is written than the file it replaces.
    if (::stat(target.c_str(), &st) == 0) ::fchmod(fd_, st.st_mode & 07777);
}

AtomicFileWriter::~AtomicFileWriter() {
    // Done means the file was placed, removed or deliberately kept. An Open or Closed writer still
    // owns its work file and removes it, closing it first if it is Open.
    if (state_ == TState::Done) return;
    if (fd_ >= 0) ::close(fd_);
    ::unlink(tempPath_.c_str());
}

void AtomicFileWriter::Require(TState state) const {
    if (state_ != state) throw Error("Cannot write file " + path_ + ": the file is already closed");
}

void AtomicFileWriter::Abandon(bool cut) {
    // Cut back to nothing, there is nothing to keep.
    const bool keep = onFailure_ == TOnFailure::Keep && !(cut && flushed_ == 0);
    const auto size = static_cast<off_t>(flushed_);
    // A kept file that cannot be cut back keeps the part written after the last Flush too.
    if (fd_ >= 0) {
        if (keep && cut) std::ignore = ::ftruncate(fd_, size);
        ::close(fd_);
        fd_ = -1;
    } else if (keep && cut) {
        std::ignore = ::truncate(tempPath_.c_str(), size);
    }
    if (!keep) ::unlink(tempPath_.c_str());
    state_ = TState::Done;
}

void AtomicFileWriter::Fail(const std::string& path, int error, bool cut) {
    Abandon(cut);
    throw Error("Cannot write file " + path + ": " + Reason(error));
}

void AtomicFileWriter::Write(const void* data, std::size_t size) {
    Require(TState::Open);
    constexpr std::size_t kBuffer = 1 << 20;
    // Data that fits the 1 MiB buffer is only appended. Otherwise the buffer drains first. For
    // example, 300 KiB on top of 800 KiB drains the 800 and buffers the 300, while a 2 MiB write
    // goes straight out.
    if (buffer_.size() + size <= kBuffer) {
        buffer_.append(static_cast<const char*>(data), size);
        return;
    }
    Drain();
    if (size < kBuffer) {
        buffer_.append(static_cast<const char*>(data), size);
        return;
    }
    WriteOut(static_cast<const char*>(data), size);
}

void AtomicFileWriter::WriteOut(const char* data, std::size_t size) {
    while (size > 0) {
        // write may take only part of the data, so the loop advances by what it took. written_
        // counts the bytes now in the file, and Flush records that count for a later cut.
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(path_, errno, true);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        written_ += static_cast<std::uint64_t>(n);
    }
}

void AtomicFileWriter::Drain() {
    WriteOut(buffer_.data(), buffer_.size());
    buffer_.clear();
}

void AtomicFileWriter::Flush() {
    Require(TState::Open);
    Drain();
    // Drains without syncing; flushed_ marks the length that a failed Keep writer is cut back to.
    flushed_ = written_;
}

void AtomicFileWriter::Close() {
    Require(TState::Open);
    Drain();
    if (::fsync(fd_) != 0 && errno != EINVAL) Fail(path_, errno, true);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail(path_, errno, true);
    state_ = TState::Closed;
}

void AtomicFileWriter::TakePermissionsOf(const std::string& target) const {
    struct stat st {};
    // A missing target falls back to the mode the work file was created with.
    const auto mode = ::stat(target.c_str(), &st) == 0 ? st.st_mode & 07777 : createdMode_;
    ::chmod(tempPath_.c_str(), mode);
}

void AtomicFileWriter::Keep() {
    if (state_ == TState::Done) return;
    // Set first so that a failing Close keeps the file, cut back to the last Flush, through
    // Abandon.
    onFailure_ = TOnFailure::Keep;
    if (state_ == TState::Open) {
        try {
            Close();
        } catch (const Error&) {
            // Its failure kept the file as far as it was written.
            return;
        }
    }
    state_ = TState::Done;
}

void AtomicFileWriter::Commit() {
    CommitAs(path_);
}

void AtomicFileWriter::CommitAs(const std::string& path) {
    // A writer that is already Done fails Require below.
    if (state_ == TState::Open) Close();
    Require(TState::Closed);
    std::string target;
    try {
        target = SaveTarget(path);
    } catch (const Error&) {
        Abandon(false);
        throw;
    }
    TakePermissionsOf(target);
    if (::rename(tempPath_.c_str(), target.c_str()) == 0) {
        state_ = TState::Done;
        return;
    }
    // EXDEV comes when the resolved target lies on a different file system from the work file, as
    // CommitAs with a path other than the writer's own can produce.
    if (errno != EXDEV) Fail(path, errno, false);
    // A link to another file system: the content is copied there, a piece at a time, and the
    // file here goes only once the copy is in place.
    const int from = ::open(tempPath_.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) Fail(path, errno, false);
    try {
        // The copy is written beside its own target, so its rename stays on one file system; as a
        // Remove writer, its file does not outlive a throw.
        AtomicFileWriter copy(path);
        std::string piece(1 << 20, '\0');
        for (;;) {
            const ssize_t n = ::read(from, piece.data(), piece.size());
            if (n == 0) break;
            if (n < 0) {
                if (errno == EINTR) continue;
                throw Error("Cannot write file " + path + ": " + Reason(errno));
            }
            copy.Write(piece.data(), static_cast<std::size_t>(n));
        }
        copy.Commit();
    } catch (...) {
        ::close(from);
        Abandon(false);
        throw;
    }
    ::close(from);
    ::unlink(tempPath_.c_str());
    state_ = TState::Done;
}

void AtomicFileWriter::CommitTogether(std::span<AtomicFileWriter* const> writers) {
    for (AtomicFileWriter* writer : writers) {
        // A Close failure throws from here before anything is placed; that writer is abandoned and
        // the others stay Closed.
        if (writer->state_ == TState::Open) writer->Close();
        writer->Require(TState::Closed);
    }
    // Every file is complete. Each but the last swaps names with the file it replaces, which
    // then waits under the work name until the last is in place, so that a failure can put it
    // back.
    struct TPlaced {
        AtomicFileWriter* Writer;
        std::string Target;
        bool Swapped;  // the replaced file waits under the writer's work name
        bool Created;  // nothing was there before
    };
    std::vector<TPlaced> placed;
    // Undoes placements newest first: a swap is exchanged back, and a file created where none was
    // is removed.
    const auto putBack = [&placed] {
        for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
            const char* work = it->Writer->tempPath_.c_str();
            if (it->Swapped)
                ::renameat2(AT_FDCWD, work, AT_FDCWD, it->Target.c_str(), RENAME_EXCHANGE);
            else if (it->Created)
                ::unlink(it->Target.c_str());
        }
    };
    for (std::size_t i = 0; i < writers.size(); ++i) {
        AtomicFileWriter& writer = *writers[i];
        std::string target;
        try {
            target = SaveTarget(writer.path_);
        } catch (const Error&) {
            putBack();
            throw;
        }
        writer.TakePermissionsOf(target);
        struct stat st {};
        const bool exists = ::lstat(target.c_str(), &st) == 0;
        const char* work = writer.tempPath_.c_str();
        // Only a file is swapped: a folder in the way must make the rename fail, not move.
        if (i + 1 < writers.size() && exists && S_ISREG(st.st_mode) &&
            ::renameat2(AT_FDCWD, work, AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
            placed.push_back({&writer, target, true, false});
            continue;
        }
        // The last file, a new one, or a file system that cannot swap two names (where a file
        // replaced before a failure stays replaced).
        if (::rename(work, target.c_str()) != 0) {
            const int error = errno;
            putBack();
            throw Error("Cannot write file " + writer.path_ + ": " + Reason(error));
        }
        placed.push_back({&writer, target, false, !exists});
    }
    // Reached only when every file is in place, so the old files waiting under work names are
    // deleted now. On a throw above, the writers stay Closed and their destructors remove their
    // work files.
    for (const TPlaced& done : placed) {
        if (done.Swapped) ::unlink(done.Writer->tempPath_.c_str());
        done.Writer->state_ = TState::Done;
    }
}

void WriteFileAtomic(const std::string& path, std::string_view content) {
    AtomicFileWriter writer(path);
    writer.Write(content);
    writer.Commit();
}

void WriteTextLines(const std::string& path, const std::vector<std::string>& lines) {
    AtomicFileWriter writer(path);
    WriteTextLines(writer, lines);
    writer.Commit();
}

void WriteTextLines(AtomicFileWriter& writer, const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
        writer.Write(line);
        // CR LF follows every line, including the last, which SplitLines reads back without an
        // extra empty line.
        writer.Write("\r\n");
    }
}

}  // namespace vexa
