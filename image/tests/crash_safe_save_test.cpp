#include "base/file_io.hpp"
#include "base/tests/temp_folder.hpp"
#include "base/xml_io.hpp"
#include "image/image_build.hpp"
#include "image/tests/save_loop_versions.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vellicor {
namespace {

namespace fs = std::filesystem;
using testing::Entry_Names;
using testing::Temp_Folder;

const fs::path Fixtures = fs::path(VELLICOR_TEST_DATA_DIR) / "image_build";

// Kills per kind; a sanitizer build starts each save loop several times slower and runs a
// quarter of them.
constexpr int Kill_Scale = VELLICOR_KILL_SCALE;

// Starts the save loop (through `launcher`, a program that runs the command line after it,
// when not empty) and returns once it saves.
pid_t Start_Save_Loop(const std::vector<std::string>& args,
                      const std::vector<std::string>& launcher = {}) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    ::posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
    std::vector<std::string> all = launcher;
    all.push_back(VELLICOR_SAVE_LOOP);
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid = -1;
    }
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    char ready = 0;
    if (pid > 0 && ::read(pipe_fds[0], &ready, 1) != 1) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ::close(pipe_fds[0]);
    return pid;
}

// Kills a save loop `kills` times, each at a random moment of its saving, and hands what is on
// the disk to `check` after each kill; `check` returns true when it found a save cut off (litter
// of the dead writer). The delays spread over about two saves, measured with
// `one_save`.
template <class Save, class Check>
void Kill_Repeatedly(int kills, const std::vector<std::string>& args, Save one_save, Check check) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) {
        one_save();
    }
    const auto save_us = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count() /
                         5;
    std::mt19937 random(12345);
    std::uniform_int_distribution<long> delay_us(0, 2 * save_us + 50);
    int cut_off = 0;
    for (int kill = 0; kill < kills; ++kill) {
        const pid_t pid = Start_Save_Loop(args);
        ASSERT_GT(pid, 0);
        ::usleep(static_cast<useconds_t>(delay_us(random)));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0); // reaped: its leftovers now belong to a dead writer
        SCOPED_TRACE("kill " + std::to_string(kill));
        bool found_litter = false;
        ASSERT_NO_FATAL_FAILURE(found_litter = check());
        cut_off += found_litter ? 1 : 0;
    }
    // Proof that the kills met saves under way, not only the pauses between them.
    EXPECT_GT(cut_off, kills / 20) << cut_off << " of " << kills << " kills cut a save off";
}

TEST(CrashSafeSave, KilledSettingsSaveLeavesTheOldOrTheNewFileWhole) {
    Temp_Folder temp;
    const fs::path file = temp.path() / "Vellicor.xml";
    std::array<pugi::xml_document, 2> documents;
    std::array<std::string, 2> texts;
    for (std::size_t v = 0; v < 2; ++v) {
        ASSERT_TRUE(Load_Xml_Text(testing::Settings_Version(v), "version", documents[v]));
        texts[v] = Xml_Text(documents[v]);
    }
    Kill_Repeatedly(
        400 / Kill_Scale, {"xml", file.string()},
        [&] { ASSERT_TRUE(Save_Xml_File(documents[0], file)); },
        [&] {
            const Result<std::string> text = Read_File(file);
            EXPECT_TRUE(text && (text.value() == texts[0] || text.value() == texts[1]));
            const std::size_t entries = Entry_Names(temp.path()).size();
            // The file and at most the dead writer's temporary: earlier ones were removed.
            EXPECT_LE(entries, 2u);
            return entries == 2;
        });
    ASSERT_TRUE(Save_Xml_File(documents[1], file));
    EXPECT_EQ(Entry_Names(temp.path()), std::vector<std::string>{"Vellicor.xml"});
}

class CrashSafeBanks : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(conf_);
        ASSERT_TRUE(versions_.Build(Fixtures));
        ASSERT_NE(versions_.sets[0][1], versions_.sets[1][1])
            << "the versions differ in every bank";
        ASSERT_TRUE(versions_.builds[0].Write_Bank_Files(bin_));
    }

    bool Whole_Set() const { return versions_.Whole_Set(bin_); }

    void Kill_Repeatedly_And_Check(int kills, bool journal) {
        const std::size_t bin_entries = Entry_Names(bin_).size();
        int mixed_before_completion = 0;
        Kill_Repeatedly(
            kills, {"banks", bin_.string(), Fixtures.string()},
            [&] { ASSERT_TRUE(versions_.builds[0].Write_Bank_Files(bin_)); },
            [&] {
                if (!journal) {
                    // An exchanged folder: the set is whole even before anyone completes it.
                    EXPECT_TRUE(Whole_Set());
                } else if (!Whole_Set()) {
                    ++mixed_before_completion;
                }
                const std::size_t entries = Entry_Names(conf_).size() + Entry_Names(bin_).size();
                // What the next build does first.
                EXPECT_TRUE(Complete_File_Set(bin_));
                EXPECT_TRUE(Whole_Set());
                // The lock file, "bin", its files and at most the dead writer's set folder or
                // temporary (with the journal: the set folder, the one the old files stepped
                // aside into, and the journal or its temporary).
                EXPECT_LE(entries, (journal ? 5 : 3) + bin_entries);
                return entries > 2 + bin_entries;
            });
        if (journal) {
            std::cout << mixed_before_completion << " of " << kills
                      << " kills left the journal to complete\n";
        }
        ASSERT_TRUE(versions_.builds[1].Write_Bank_Files(bin_));
        EXPECT_EQ(Entry_Names(conf_), (std::vector<std::string>{".vlc-set.lock", "bin"}));
        EXPECT_EQ(Entry_Names(bin_).size(), bin_entries);
    }

    Temp_Folder temp_;
    const fs::path conf_ = temp_.path() / "line1";
    const fs::path bin_ = conf_ / "bin";
    testing::Bank_Set_Versions versions_;
};

// Builds of one configuration at once (two configurator windows, a command-line loop beside
// one), by processes of one process-id namespace or of two that share the folder (when this
// machine lets this user make them): every build succeeds, whoever holds the set's lock finds
// the set whole, and nothing is left behind.
TEST_F(CrashSafeBanks, ConcurrentBuildsAllSucceedAndKeepTheSetWhole) {
    constexpr int Writers = 4;
    const std::string builds = std::to_string(60 / Kill_Scale);
    const std::vector<std::string> own_namespace;
    const std::vector<std::string> new_namespace{"unshare", "--user", "--map-root-user", "--pid",
                                                 "--fork"};
    const bool namespaces = std::system("unshare --user --map-root-user --pid --fork true "
                                        ">/dev/null 2>&1") == 0;
    for (const bool journal : {false, true}) {
        for (const bool separate : {false, true}) {
            if (separate && !namespaces) {
                std::cout << "no process-id namespaces here: that case is skipped\n";
                continue;
            }
            SCOPED_TRACE(std::string(journal ? "journal" : "exchange") +
                         (separate ? ", a process-id namespace per writer" : ""));
            if (journal) {
                testing::Write_Text(bin_ / "notes.txt", "the user's own file");
            } else if (!separate) {
                fs::remove_all(bin_); // the first builds of all race to make the folder
            }
            std::vector<pid_t> writers;
            for (int w = 0; w < Writers; ++w) {
                writers.push_back(
                    Start_Save_Loop({"banks", bin_.string(), Fixtures.string(), builds},
                                    separate ? new_namespace : own_namespace));
                ASSERT_GT(writers.back(), 0);
            }
            int looks = 0;
            for (std::size_t done = 0; done < writers.size();) {
                {
                    File_Lock reader;
                    std::string reason;
                    ASSERT_EQ(reader.Take(File_Set_Lock_Path(bin_), File_Set_Lock_Wait, reason),
                              File_Lock::Outcome::Taken);
                    EXPECT_TRUE(!fs::exists(bin_) || Whole_Set());
                    ++looks;
                }
                int status = 0;
                const pid_t ended = ::waitpid(-1, &status, WNOHANG);
                if (ended > 0) {
                    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                        << "a writer's build failed (its reasons are above)";
                    ++done;
                }
                ::usleep(1000);
            }
            std::cout << looks << " looks at the set while its writers ran\n";
            EXPECT_GT(looks, 1);
            EXPECT_TRUE(Whole_Set());
            EXPECT_EQ(Entry_Names(conf_), (std::vector<std::string>{".vlc-set.lock", "bin"}));
            std::vector<std::string> bin_names{"bank1.bin", "bank2.bin", "bank3.bin"};
            if (journal) {
                bin_names.push_back("notes.txt");
            }
            EXPECT_EQ(Entry_Names(bin_), bin_names);
        }
    }
}

TEST_F(CrashSafeBanks, KilledBuildsNeverLeaveAMixedSet) {
    Kill_Repeatedly_And_Check(1200 / Kill_Scale, false);
}

TEST_F(CrashSafeBanks, KilledBuildsBesideOtherFilesAreCompletedByTheJournal) {
    testing::Write_Text(bin_ / "notes.txt", "the user's own file");
    Kill_Repeatedly_And_Check(800 / Kill_Scale, true);
    EXPECT_EQ(Read_File(bin_ / "notes.txt").value(), "the user's own file");
}

} // namespace
} // namespace vellicor
