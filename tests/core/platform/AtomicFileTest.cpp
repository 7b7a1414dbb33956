// The atomic writer against what users keep in their folders: links to files elsewhere,
// read-only files, files with their own modes, and a process with several threads.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/platform/AtomicFile.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace zr::platform {
namespace {

namespace fs = std::filesystem;

std::string contentOf(const fs::path& file) {
    std::string text;
    EXPECT_TRUE(readWholeFile(file, text)) << file;
    return text;
}

void put(const fs::path& file, const std::string& text, mode_t mode = 0644) {
    ASSERT_TRUE(writeFileAtomically(file, text));
    ::chmod(file.c_str(), mode);
}

mode_t modeOf(const fs::path& file) {
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
    return st.st_mode & 07777;
}

std::size_t entriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {}));
}

TEST(AtomicFile, WritesThroughSymbolicLinksToTheirTarget) {
    test::TempDir dir;
    const fs::path root(dir.path());
    fs::create_directories(root / "real");
    fs::create_directories(root / "links");
    put(root / "real" / "CR.ini", "old");
    // An absolute link, a relative one, and a link to that link.
    fs::create_symlink(root / "real" / "CR.ini", root / "links" / "absolute.ini");
    fs::create_symlink("../real/CR.ini", root / "links" / "relative.ini");
    fs::create_symlink("relative.ini", root / "links" / "chained.ini");
    for (const char* name : {"absolute.ini", "relative.ini", "chained.ini"}) {
        SCOPED_TRACE(name);
        const fs::path link = root / "links" / name;
        ASSERT_TRUE(writeFileAtomically(link, name));
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(contentOf(root / "real" / "CR.ini"), name);
        EXPECT_EQ(contentOf(link), name);
    }
    // Neither folder keeps a temporary file.
    EXPECT_EQ(entriesIn(root / "real"), 1u);
    EXPECT_EQ(entriesIn(root / "links"), 3u);

    // A link to a file that does not exist yet creates that file.
    fs::create_symlink(root / "real" / "new.csv", root / "links" / "dangling.csv");
    ASSERT_TRUE(writeFileAtomically(root / "links" / "dangling.csv", "new"));
    EXPECT_EQ(contentOf(root / "real" / "new.csv"), "new");
    EXPECT_TRUE(fs::is_symlink(root / "links" / "dangling.csv"));

    // A loop of links is refused, and says so.
    fs::create_symlink("loop-b", root / "links" / "loop-a");
    fs::create_symlink("loop-a", root / "links" / "loop-b");
    std::string error;
    EXPECT_FALSE(writeFileAtomically(root / "links" / "loop-a", "x", &error));
    EXPECT_NE(error.find("loop-a"), std::string::npos) << error;
    EXPECT_FALSE(canWriteFile(root / "links" / "loop-a"));
}

TEST(AtomicFile, AReplacedFileKeepsItsModeAndASecretStaysPrivate) {
    test::TempDir dir;
    const fs::path root(dir.path());
    const struct {
        const char* name;
        mode_t before;
        FileAccess access;
        mode_t after;
    } cases[] = {
        {"group-readable.ini", 0640, FileAccess::Shared, 0640},
        {"world-writable.csv", 0666, FileAccess::Shared, 0666},
        // The superuser may write a read-only file; it stays read-only.
        {"read-only.ini", 0444, FileAccess::Shared, 0444},
        {"123456pass.txt", 0644, FileAccess::OwnerOnly, 0600},
    };
    for (const auto& c : cases) {
        if (c.before == 0444 && ::geteuid() != 0) continue;  // refused: see below
        SCOPED_TRACE(c.name);
        put(root / c.name, "old", c.before);
        ASSERT_TRUE(writeFileAtomically(root / c.name, "new", nullptr, c.access));
        EXPECT_EQ(contentOf(root / c.name), "new");
        EXPECT_EQ(modeOf(root / c.name), c.after);
    }
}

TEST(AtomicFile, RefusesWhatCannotBeWrittenInPlace) {
    test::TempDir dir;
    const fs::path root(dir.path());
    ::chmod(root.c_str(), 0777);  // the unprivileged child works here too
    put(root / "read-only.ini", "kept", 0444);
    const int refused = test::runUnprivileged([&] {
        std::string error;
        const bool written = writeFileAtomically(root / "read-only.ini", "new", &error);
        const bool named = error.find("read-only.ini") != std::string::npos;
        return !written && named && !canWriteFile(root / "read-only.ini") ? 0 : 1;
    });
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(contentOf(root / "read-only.ini"), "kept");
    EXPECT_EQ(modeOf(root / "read-only.ini"), 0444);

    fs::create_directories(root / "CR.ini");  // a folder where the file should be
    std::string error;
    EXPECT_FALSE(writeFileAtomically(root / "CR.ini", "x", &error));
    EXPECT_NE(error.find("CR.ini"), std::string::npos) << error;
    EXPECT_FALSE(canWriteFile(root / "CR.ini", &error));
    EXPECT_TRUE(fs::is_directory(root / "CR.ini"));
    EXPECT_TRUE(canWriteFile(root / "fresh.ini"));
    EXPECT_FALSE(canWriteFile(root / "missing" / "fresh.ini"));
    EXPECT_EQ(entriesIn(root), 2u);
}

// A new file takes the mode the process's umask gives, and the umask is never changed on
// the way: another thread creating files meanwhile must get the same mode every time.
TEST(AtomicFile, NewFilesFollowTheUmaskWithoutChangingIt) {
    test::TempDir dir;
    const fs::path root(dir.path());
    const mode_t before = ::umask(027);
    std::atomic<bool> done{false};
    std::atomic<int> wrongModes{0};
    std::thread other([&] {
        for (int i = 0; !done; ++i) {
            const fs::path file = root / ("other-" + std::to_string(i % 50));
            ::unlink(file.c_str());
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
            if (fd < 0) continue;
            struct stat st {};
            if (::fstat(fd, &st) == 0 && (st.st_mode & 0777) != 0640) ++wrongModes;
            ::close(fd);
        }
    });
    int failedWrites = 0;
    for (int i = 0; i < 100; ++i)
        failedWrites +=
            !writeFileAtomically(root / ("list-" + std::to_string(i % 10) + ".csv"), "x");
    done = true;
    other.join();
    EXPECT_EQ(::umask(before), 027);
    EXPECT_EQ(failedWrites, 0);
    EXPECT_EQ(wrongModes, 0);
    EXPECT_EQ(modeOf(root / "list-0.csv"), 0640);
}

TEST(AtomicFile, AFailedFlushStillClosesTheDescriptor) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);  // a pipe cannot be flushed to a disk
    errno = 0;
    EXPECT_FALSE(syncAndClose(ends[1]));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(::fcntl(ends[1], F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
    ::close(ends[0]);
}

}  // namespace
}  // namespace zr::platform
