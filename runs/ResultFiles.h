// Names of the runs' result files. The names carry the minute a run started or wrote them, so
// two runs in one minute would give the same names; a result file never replaces one that is
// already there: the new file gets "_2", "_3", ... before its extension, and the log says so.
// Files written together under one stem (a network's model and its log) move together, so
// that a line naming the stem names the files actually written.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace vexa {

class TLogSink;
class TRunHost;

// Whether something is at the path; a lookup that fails says why in the error code.
using TPathLookup = std::function<bool(const std::filesystem::path&, std::error_code&)>;
// The file system's own lookup.
bool PathExists(const std::filesystem::path& path, std::error_code& error);

// Result names are numbered up to this; a folder with every one of them taken ends the search.
inline constexpr int kMaxStemNumber = 10000;

// The first of stem, stem_2, stem_3, ... for which no file stem + extension exists in dir, for
// any of the extensions. A lookup that fails ends the search: when none of the stem's own names
// is known to exist, the stem is given, so that writing it fails with its usual message naming
// the file; when one of them exists and a later name cannot be looked up, or when the names up
// to kMaxStemNumber are all taken, the search throws Error naming the folder.
std::string FreeStem(const std::filesystem::path& dir, const std::string& stem,
                     std::span<const std::string_view> extensions,
                     const TPathLookup& lookup = PathExists);

// FreeStem in the host's output directory. When the stem had to change, the log gets a line
// for each extension: "File <name> exists: written as <new name>", or, for a name that is
// free itself but must follow its pair, "File <name> written as <new name> to keep the name of
// its pair".
std::string ResultStem(const TRunHost& host, TLogSink& log, const std::string& stem,
                       std::initializer_list<std::string_view> extensions);

// The path a result file of the given name (stem and extension) is written to, found and
// logged as ResultStem finds it.
std::filesystem::path ResultPath(const TRunHost& host, TLogSink& log, const std::string& name);

}  // namespace vexa
