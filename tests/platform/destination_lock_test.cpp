// The lock of an upload destination: where it lives, that a second taker waits for the first,
// and that the wait ends at its limit.
#include "platform/destination_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "support/environment_scope.h"
#include "support/temporary_directory.h"

namespace {

using namespace std::chrono_literals;
using Outcome = CDestinationLock::Outcome;

// Members are built in declaration order, so runtime's folder exists before runtimeScope sets
// XDG_RUNTIME_DIR to its path for the test.
class DestinationLockTest : public testing::Test {
protected:
    TemporaryDirectory runtime;
    EnvironmentVariableScope runtimeScope{"XDG_RUNTIME_DIR", runtime.path().c_str()};
};

TEST_F(DestinationLockTest, LivesInAnOwnerOnlyFolderOfTheRuntimeFolder) {
    CDestinationLock lock("page");
    // A zero wait still takes a free lock. Problem() is printed if it does not.
    ASSERT_EQ(lock.Acquire(0ms), Outcome::Held) << lock.Problem();
    EXPECT_EQ(lock.Path(), runtime / "tidewell/locks/page.lock");
    struct stat folder {};
    ASSERT_EQ(::stat((runtime / "tidewell/locks").c_str(), &folder), 0);
    // Only the owner's permission bits may be set on the locks folder.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(lock.Waited(), 0ms);
}

TEST_F(DestinationLockTest, WithoutARuntimeFolderTheLocksGoToTheUsersOwnFolders) {
    TemporaryDirectory state;
    const EnvironmentVariableScope noRuntime("XDG_RUNTIME_DIR", nullptr);
    const EnvironmentVariableScope stateScope("XDG_STATE_HOME", state.path().c_str());
    // Both outcomes are accepted: the per-user folder under /run/user or the one under
    // XDG_STATE_HOME.
    const std::string systemd = "/run/user/" + std::to_string(::geteuid()) + "/tidewell/locks";
    const std::string folder = DestinationLockFolder();
    EXPECT_TRUE(folder == systemd || folder == state / "tidewell/locks") << folder;
}

TEST_F(DestinationLockTest, ASecondTakerWaitsUntilTheFirstLetsGo) {
    auto first = std::make_unique<CDestinationLock>("page");
    ASSERT_EQ(first->Acquire(0ms), Outcome::Held);
    // Another destination is never held up.
    CDestinationLock other("other-page");
    EXPECT_EQ(other.Acquire(0ms), Outcome::Held);

    // The first holder is destroyed from another thread after 300 ms, and that destruction is what
    // must let the lock go.
    std::thread release([&first] {
        std::this_thread::sleep_for(300ms);
        first.reset();
    });
    CDestinationLock second("page");
    // The 60 s limit is far beyond the 300 ms hold, so Held is expected and Waited must be above
    // zero.
    const Outcome outcome = second.Acquire(60s);
    release.join();
    EXPECT_EQ(outcome, Outcome::Held);
    EXPECT_TRUE(second.Held());
    EXPECT_GT(second.Waited(), 0ms);
}

TEST_F(DestinationLockTest, TheWaitEndsAtItsLimitWhileTheLockIsHeld) {
    CDestinationLock first("page");
    ASSERT_EQ(first.Acquire(0ms), Outcome::Held);
    CDestinationLock second("page");
    // Two objects of one process contend for the same name just as separate takers would.
    EXPECT_EQ(second.Acquire(250ms), Outcome::TimedOut);
    EXPECT_FALSE(second.Held());
    // On a timeout, Waited covers at least the whole limit.
    EXPECT_GE(second.Waited(), 250ms);
    // The holder still has it.
    CDestinationLock third("page");
    // A zero wait on a held lock reports TimedOut, not Unavailable.
    EXPECT_EQ(third.Acquire(0ms), Outcome::TimedOut);
}

TEST_F(DestinationLockTest, AFolderOthersMayWriteIsRefused) {
    ASSERT_EQ(::mkdir((runtime / "tidewell").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((runtime / "tidewell/locks").c_str(), 0777), 0);
    // mkdir's mode is reduced by the umask, so chmod makes sure 0777 really reaches the folder.
    ASSERT_EQ(::chmod((runtime / "tidewell/locks").c_str(), 0777), 0);
    CDestinationLock lock("page");
    // A folder that is refused gives Unavailable, with the reason in Problem().
    EXPECT_EQ(lock.Acquire(0ms), Outcome::Unavailable);
    EXPECT_NE(lock.Problem().find("not a folder of this user's alone"), std::string::npos)
        << lock.Problem();
}

TEST_F(DestinationLockTest, ARuntimeFolderNotTheUsersAloneIsPassedOver) {
    TemporaryDirectory state;
    const EnvironmentVariableScope stateScope("XDG_STATE_HOME", state.path().c_str());
    const std::string systemd = "/run/user/" + std::to_string(::geteuid()) + "/tidewell/locks";
    struct Case {
        const char* name;
        unsigned mode;
        bool otherOwner;
    };
    const Case cases[] = {
        {"readable by others", 0755, false},
        {"writable by everyone", 0777, false},
        {"another user's", 0700, true},
    };
    for (const Case& c : cases) {
        TemporaryDirectory shared;
        // Each case sets its own mode on a fresh folder rather than relying on the mode the
        // temporary folder was made with.
        ASSERT_EQ(::chmod(shared.path().c_str(), c.mode), 0);
        if (c.otherOwner) {
            if (::geteuid() != 0) {
                continue;  // giving a folder away needs root
            }
            // Hands the folder to uid 65534, a user other than root here; a gid of -1 leaves the
            // group unchanged.
            ASSERT_EQ(::chown(shared.path().c_str(), 65534, static_cast<gid_t>(-1)), 0);
        }
        const EnvironmentVariableScope sharedRuntime("XDG_RUNTIME_DIR", shared.path().c_str());
        const std::string folder = DestinationLockFolder();
        EXPECT_TRUE(folder == systemd || folder == state / "tidewell/locks")
            << c.name << ": " << folder;
        CDestinationLock lock("page");
        EXPECT_EQ(lock.Acquire(0ms), Outcome::Held) << c.name << ": " << lock.Problem();
        // The refused runtime folder must not get a tidewell folder made inside it.
        EXPECT_FALSE(std::filesystem::exists(shared / "tidewell")) << c.name;
    }
}

TEST_F(DestinationLockTest, ALinkInPlaceOfTheLockFolderOrFileIsNotFollowed) {
    TemporaryDirectory elsewhere;
    ASSERT_EQ(::mkdir((runtime / "tidewell").c_str(), 0700), 0);
    // The locks folder is a symlink to elsewhere: Acquire must refuse it and create nothing in
    // elsewhere.
    std::filesystem::create_symlink(elsewhere.path(), runtime / "tidewell/locks");
    CDestinationLock throughFolder("page");
    EXPECT_EQ(throughFolder.Acquire(0ms), Outcome::Unavailable);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));

    std::filesystem::remove(runtime / "tidewell/locks");
    ASSERT_EQ(::mkdir((runtime / "tidewell/locks").c_str(), 0700), 0);
    // A dangling link named page.lock points at elsewhere/taken. Opening it must fail rather than
    // create the link's target.
    std::filesystem::create_symlink(elsewhere / "taken", runtime / "tidewell/locks/page.lock");
    CDestinationLock throughFile("page");
    EXPECT_EQ(throughFile.Acquire(0ms), Outcome::Unavailable);
    EXPECT_NE(throughFile.Problem().find("cannot be opened"), std::string::npos)
        << throughFile.Problem();
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "taken"));
}

}  // namespace
