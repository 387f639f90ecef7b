// Files written beside their target and put in place whole: what a failure leaves, whose
// permissions the file gets, saves through links, and files that are put in place together.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "numerics/Error.h"
#include "numerics/TextFile.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

namespace vexa {
namespace {

namespace fs = std::filesystem;

// The names in the folder, folders and links included.
std::set<std::string> Names(const test::TempDir& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        names.insert(entry.path().filename().string());
    return names;
}

fs::perms Permissions(const std::string& path) {
    return fs::status(path).permissions();
}

// A second file system to link to, where the test may write; empty when there is none.
fs::path OtherFileSystem() {
    const fs::path shm = "/dev/shm";
    std::error_code error;
    if (!fs::is_directory(shm, error) || ::access(shm.c_str(), W_OK) != 0) return {};
    return shm;
}

TEST(AtomicFileTest, CommitReplacesAndAbandonKeepsTheOldFile) {
    test::TempDir dir;
    const std::string path = dir.Write("out.csv", "old");
    {
        AtomicFileWriter writer(path);
        writer.Write("half");
        // destroyed without Commit
    }
    EXPECT_EQ(dir.Read("out.csv"), "old");
    WriteTextLines(path, {"a;b", "1;2"});
    EXPECT_EQ(dir.Read("out.csv"), "a;b\r\n1;2\r\n");
    // Nothing but the target is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(AtomicFileTest, LargeWritesArriveWhole) {
    test::TempDir dir;
    std::string big(3 << 20, 'x');
    for (std::size_t i = 0; i < big.size(); i += 4096)
        big[i] = static_cast<char>('a' + i % 26);
    AtomicFileWriter writer(dir.File("big"));
    writer.Write("head");
    writer.Write(big);
    writer.Write("tail");
    writer.Commit();
    EXPECT_EQ(dir.Read("big"), "head" + big + "tail");
}

// A save to a symbolic link writes the file the link names, through a chain of links, relative
// or absolute, to a file that may not exist yet, and the links stay links.
TEST(AtomicFileTest, ASaveThroughALinkWritesTheFileItNames) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // link name, what it names
        const char* saved;                                       // the name saved to
        const char* written;                                     // the file that must change
    };
    const std::vector<Case> cases = {
        {"a relative link", {{"out.csv", "data/real.csv"}}, "out.csv", "data/real.csv"},
        {"an absolute link", {{"out.csv", "<dir>/data/real.csv"}}, "out.csv", "data/real.csv"},
        {"a link to a link",
         {{"data/inner.csv", "real.csv"}, {"out.csv", "data/inner.csv"}},
         "out.csv",
         "data/real.csv"},
        {"a link to a file not there yet",
         {{"out.csv", "data/new.csv"}},
         "out.csv",
         "data/new.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        fs::create_directory(dir.Path() / "data");
        dir.Write("data/real.csv", "old");
        fs::permissions(dir.Path() / "data/real.csv", fs::perms(0640));
        for (const auto& [link, named] : c.links) {
            std::string to = named;
            if (to.starts_with("<dir>")) to = dir.Path().string() + to.substr(5);
            fs::create_symlink(to, dir.Path() / link);
        }
        WriteTextLines(dir.File(c.saved), {"new"});
        EXPECT_EQ(dir.Read(c.written), "new\r\n");
        for (const auto& [link, named] : c.links)
            EXPECT_TRUE(fs::is_symlink(dir.Path() / link)) << link << " is no longer a link";
        if (std::string(c.written) == "data/real.csv") {
            EXPECT_EQ(fs::status(dir.Path() / c.written).permissions(), fs::perms(0640));
        }
        // Nothing but the links and the files is left: no temporary file.
        std::set<std::string> expected = {"data", "data/real.csv", c.written};
        for (const auto& link : c.links)
            expected.insert(link.first);
        std::set<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(dir.Path()))
            found.insert(entry.path().lexically_relative(dir.Path()).string());
        EXPECT_EQ(found, expected);
    }
}

TEST(AtomicFileTest, LinksInALoopAreReported) {
    test::TempDir dir;
    fs::create_symlink("b.csv", dir.Path() / "a.csv");
    fs::create_symlink("a.csv", dir.Path() / "b.csv");
    const std::string path = dir.File("a.csv");
    try {
        WriteFileAtomic(path, "x");
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 2);
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "a.csv"));
}

// A file named only once it is complete: written under one name, put in place under another,
// through a link as a save would be, also where the link leads to another file system.
TEST(AtomicFileTest, CommitAsPutsTheFileInPlaceUnderItsFinalName) {
    test::TempDir dir;
    {
        AtomicFileWriter writer(dir.File("draft.csv"));
        writer.Write("a;b\r\n");
        writer.Flush();
        writer.Write("1;2\r\n");
        writer.CommitAs(dir.File("final.csv"));
    }
    EXPECT_EQ(dir.Read("final.csv"), "a;b\r\n1;2\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 1);

    const fs::path elsewhere = OtherFileSystem();
    if (elsewhere.empty()) GTEST_SKIP() << "no second file system to link to";
    const fs::path far = elsewhere / ("vexa-test-" + std::to_string(::getpid()) + ".csv");
    fs::create_symlink(far, dir.Path() / "linked.csv");
    const std::string big(3 << 20, 'x');
    {
        AtomicFileWriter writer(dir.File("draft.csv"));
        writer.Write(big);
        writer.CommitAs(dir.File("linked.csv"));
    }
    std::string written;
    {
        std::ifstream in(far, std::ios::binary);
        written.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::error_code error;
    fs::remove(far, error);
    EXPECT_TRUE(written == big);
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "linked.csv"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 2);
}

TEST(AtomicFileTest, UnwritableFolderIsReported) {
    test::TempDir dir;
    const std::string path = dir.File("no/such/folder/out.csv");
    try {
        WriteFileAtomic(path, "x");
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
    }
}

// A file written under a drafted name and put in place under another gets the permissions of the
// file it replaces there, or, where there is none, those of a new file: not those of the file that
// held the drafted name.
TEST(AtomicFileTest, AFileTakesThePermissionsOfTheFileItReplaces) {
    test::TempDir dir;
    const fs::perms usual = [&] {
        WriteFileAtomic(dir.File("fresh"), "x");
        return Permissions(dir.File("fresh"));
    }();
    const struct {
        const char* what;
        fs::perms drafted;                  // of the file at the drafted name
        std::optional<fs::perms> replaced;  // of the file at the final name, if there is one
        fs::perms expected;
    } cases[] = {
        {"a read-only file at the drafted name, none at the final", fs::perms(0444), {}, usual},
        {"a private file at the drafted name, none at the final", fs::perms(0600), {}, usual},
        {"a file at the final name", fs::perms(0444), fs::perms(0640), fs::perms(0640)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir here;
        const std::string drafted = here.Write("X.csv", "earlier run");
        fs::permissions(drafted, c.drafted);
        if (c.replaced) fs::permissions(here.Write("X_2.csv", "older"), *c.replaced);
        AtomicFileWriter writer(drafted);
        writer.Write("new");
        writer.CommitAs(here.File("X_2.csv"));
        EXPECT_EQ(here.Read("X_2.csv"), "new");
        EXPECT_EQ(Permissions(here.File("X_2.csv")), c.expected);
        EXPECT_EQ(here.Read("X.csv"), "earlier run");
        EXPECT_EQ(Permissions(drafted), c.drafted);
    }
    // Saved over in place, a file keeps its own.
    fs::permissions(dir.File("fresh"), fs::perms(0600));
    WriteFileAtomic(dir.File("fresh"), "y");
    EXPECT_EQ(Permissions(dir.File("fresh")), fs::perms(0600));
}

// What a failure leaves: nothing of a file the program can write again; the file itself, beside
// the target, of one that has no other copy: cut back to what the last Flush put there when
// writing failed (nothing, and no file, before the first), whole when only putting it in place
// failed. The target is never touched.
TEST(AtomicFileTest, AFailureRemovesTheFileOrKeepsItAsAsked) {
    const std::string flushed = "header\r\n" + std::string(3000, 'a') + "\r\n";
    const std::string later = std::string(3000, 'b') + "\r\n";
    struct Case {
        const char* what;
        // Writes and puts the file in place, failing, in a folder holding out.csv.
        std::function<void(const test::TempDir&, AtomicFileWriter&)> fail;
        std::string kept;  // what a kept file holds; empty: no file is kept
    };
    const std::vector<Case> cases = {
        {"the disk fills before the first flush",
         [&](const test::TempDir&, AtomicFileWriter& writer) {
             const test::FileSizeLimit full(1000);
             writer.Write(flushed);
             writer.Flush();
         },
         ""},
        {"the disk fills while writing",
         [&](const test::TempDir&, AtomicFileWriter& writer) {
             writer.Write(flushed);
             writer.Flush();
             const test::FileSizeLimit full(flushed.size() + 1000);
             writer.Write(later);
             writer.Flush();
         },
         flushed},
        {"the folder of the final name is gone",
         [&](const test::TempDir& dir, AtomicFileWriter& writer) {
             writer.Write(flushed);
             writer.Flush();
             writer.Write(later);
             writer.CommitAs(dir.File("gone/out.csv"));
         },
         flushed + later},
        {"the final name is a link into a folder that is gone",
         [&](const test::TempDir& dir, AtomicFileWriter& writer) {
             fs::create_symlink(dir.File("gone/out.csv"), dir.Path() / "link.csv");
             writer.Write(flushed);
             writer.CommitAs(dir.File("link.csv"));
         },
         flushed},
    };
    for (const Case& c : cases) {
        for (const auto onFailure :
             {AtomicFileWriter::TOnFailure::Remove, AtomicFileWriter::TOnFailure::Keep}) {
            const bool keep = onFailure == AtomicFileWriter::TOnFailure::Keep;
            SCOPED_TRACE(std::string(c.what) + (keep ? ", kept" : ", removed"));
            test::TempDir dir;
            dir.Write("out.csv", "earlier");
            std::set<std::string> before = Names(dir);
            std::string work;
            {
                AtomicFileWriter writer(dir.File("out.csv"), onFailure);
                work = fs::path(writer.WorkPath()).filename().string();
                try {
                    c.fail(dir, writer);
                    ADD_FAILURE() << "nothing failed";
                } catch (const Error& e) {
                    EXPECT_NE(std::string(e.what()).find("Cannot write file"), std::string::npos)
                        << e.what();
                }
                // Written no further.
                EXPECT_THROW(writer.Write("more"), Error);
            }
            EXPECT_EQ(dir.Read("out.csv"), "earlier");
            if (fs::is_symlink(dir.Path() / "link.csv")) before.insert("link.csv");
            if (keep && !c.kept.empty()) {
                before.insert(work);
                EXPECT_TRUE(dir.Read(work) == c.kept) << dir.Read(work).size() << " bytes";
            }
            EXPECT_EQ(Names(dir), before);
        }
    }
}

// The copy to another file system fails (that file system is full): a kept file stays whole
// here, and nothing is left there.
TEST(AtomicFileTest, AFailedCopyToAnotherFileSystemKeepsTheFileHere) {
    const fs::path elsewhere = OtherFileSystem();
    if (elsewhere.empty()) GTEST_SKIP() << "no second file system to link to";
    const std::string content(5000, 'x');
    for (const auto onFailure :
         {AtomicFileWriter::TOnFailure::Remove, AtomicFileWriter::TOnFailure::Keep}) {
        const bool keep = onFailure == AtomicFileWriter::TOnFailure::Keep;
        SCOPED_TRACE(keep ? "kept" : "removed");
        test::TempDir dir;
        const std::string stem = "vexa-test-" + std::to_string(::getpid());
        fs::create_symlink(elsewhere / (stem + ".csv"), dir.Path() / "linked.csv");
        std::string work;
        {
            AtomicFileWriter writer(dir.File("draft.csv"), onFailure);
            work = fs::path(writer.WorkPath()).filename().string();
            writer.Write(content);
            writer.Flush();
            const test::FileSizeLimit full(1000);
            EXPECT_THROW(writer.CommitAs(dir.File("linked.csv")), Error);
        }
        for (const auto& entry : fs::directory_iterator(elsewhere))
            EXPECT_FALSE(entry.path().filename().string().starts_with(stem)) << entry.path();
        std::set<std::string> expected = {"linked.csv"};
        if (keep) {
            expected.insert(work);
            EXPECT_TRUE(dir.Read(work) == content);
        }
        EXPECT_EQ(Names(dir), expected);
    }
}

// A file the caller gives up on is closed and stays where it is, whole.
TEST(AtomicFileTest, AKeptFileStaysWhole) {
    test::TempDir dir;
    std::string work;
    {
        AtomicFileWriter writer(dir.File("out.csv"));
        work = fs::path(writer.WorkPath()).filename().string();
        writer.Write("a;b\r\n");
        writer.Flush();
        writer.Write("1;2\r\n");
        writer.Keep();
        EXPECT_THROW(writer.Commit(), Error);
    }
    EXPECT_EQ(Names(dir), (std::set<std::string>{work}));
    EXPECT_EQ(dir.Read(work), "a;b\r\n1;2\r\n");
}

// Files that belong together are put in place together or not at all: when one cannot be written
// or put in place, every target keeps what it held, and no work file is left.
TEST(AtomicFileTest, FilesPutInPlaceTogetherReplaceAllOrNone) {
    const std::string first(600, '1');
    const std::string second(3000, '2');
    struct Case {
        const char* what;
        std::function<void(const test::TempDir&)> prepare;  // before the writers are made
        std::size_t limit;                                  // on file size while writing; 0: none
        bool replaced;
    };
    const std::vector<Case> cases = {
        {"both can be written", [](const test::TempDir&) {}, 0, true},
        {"the disk fills while the second is written", [](const test::TempDir&) {}, 1000, false},
        {"a folder stands at the second name",
         [](const test::TempDir& dir) {
             fs::remove(dir.Path() / "b.csv");
             fs::create_directories(dir.Path() / "b.csv" / "inside");
         },
         0, false},
        {"a folder stands at the first name",
         [](const test::TempDir& dir) {
             fs::remove(dir.Path() / "a.csv");
             fs::create_directories(dir.Path() / "a.csv" / "inside");
         },
         0, false},
    };
    for (const Case& c : cases) {
        for (const bool firstExists : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (firstExists ? "" : ", the first file is new"));
            test::TempDir dir;
            dir.Write("a.csv", "old a");
            dir.Write("b.csv", "old b");
            if (!firstExists) fs::remove(dir.Path() / "a.csv");
            c.prepare(dir);
            const std::set<std::string> before = Names(dir);
            const std::string a =
                fs::is_regular_file(dir.Path() / "a.csv") ? dir.Read("a.csv") : "";
            const std::string b =
                fs::is_regular_file(dir.Path() / "b.csv") ? dir.Read("b.csv") : "";
            try {
                AtomicFileWriter writeA(dir.File("a.csv"));
                AtomicFileWriter writeB(dir.File("b.csv"));
                writeA.Write(first);
                writeB.Write(second);
                std::optional<test::FileSizeLimit> full;
                if (c.limit > 0) full.emplace(c.limit);
                AtomicFileWriter* const both[] = {&writeA, &writeB};
                AtomicFileWriter::CommitTogether(both);
                EXPECT_TRUE(c.replaced) << "no failure";
            } catch (const Error& e) {
                EXPECT_FALSE(c.replaced) << e.what();
            }
            if (c.replaced) {
                EXPECT_TRUE(dir.Read("a.csv") == first);
                EXPECT_TRUE(dir.Read("b.csv") == second);
                EXPECT_EQ(Names(dir), (std::set<std::string>{"a.csv", "b.csv"}));
            } else {
                EXPECT_EQ(Names(dir), before);
                for (const auto& [name, held] : {std::pair{"a.csv", a}, {"b.csv", b}})
                    if (fs::is_regular_file(dir.Path() / name)) {
                        EXPECT_EQ(dir.Read(name), held) << name;
                    }
            }
        }
    }
}

}  // namespace
}  // namespace vexa
