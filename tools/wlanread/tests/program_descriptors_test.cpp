// The ostrel program with its most supported clients (512), started under the usual soft limit of
// 1,024 descriptors: with every place taken it still has room for as many connections that end
// and drain, and it serves every terminal. Where the hard limit is 1,024 too, it says once on
// stderr how many ending connections it holds instead, and has room for them.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "TempDir.h"
#include "tools/wlanread/tests/OstrelProgram.h"

namespace {

using namespace std::chrono_literals;
using namespace ostrel::test;
namespace fs = std::filesystem;

// The soft limit of descriptors of process `pid` and how many it holds now; -1 when unknown.
std::pair<long long, long long> descriptorsOf(int pid) {
    long long soft = -1, held = 0;
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(limits, line);)
        if (line.rfind("Max open files", 0) == 0) soft = std::atoll(line.c_str() + 14);
    std::error_code ec;
    for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        ++held;
    return {soft, ec ? -1 : held};
}

struct LimitCase {
    const char* name;
    bool hardToo;   // the hard limit is 1,024 as well: nothing to raise
};

class OstrelProgramDescriptors : public ::testing::TestWithParam<LimitCase> {};

TEST_P(OstrelProgramDescriptors, AllPlacesTakenLeaveRoomForAsManyEndingConnections) {
    const LimitCase c = GetParam();
    constexpr int kPlaces = ostrel::kMaxClients;
    rlimit own{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    if (!c.hardToo && own.rlim_max != RLIM_INFINITY && own.rlim_max < 2 * kPlaces + 64) GTEST_SKIP() << "the hard limit has no room";
    corvane::test::TempDir dir;
    corvane::test::ScopedEnv user("CORVANE_USER_DIR", dir.str());
    ostrel::Settings s = quietSettings(dir.path());
    s.supportedClients = kPlaces;
    ASSERT_TRUE(ostrel::saveIni(dir / ostrel::kIniName, s));
    const fs::path out = dir / "many.TXT";
    const fs::path errors = dir / "errors.txt";
    const rlimit limit{1024, c.hardToo ? 1024 : own.rlim_max};
    Program program({out.string()}, errors, limit);
    ASSERT_TRUE(program.started());

    const std::string answer = peers::readingAnswer('1', true);
    std::vector<std::unique_ptr<peers::WirelessTerminal>> terminals;
    for (int i = 0; i < kPlaces; ++i) {
        terminals.push_back(std::make_unique<peers::WirelessTerminal>(60s));
        ASSERT_TRUE(connectWhenListening(*terminals.back(), s.localPort)) << "terminal " << i + 1;
        ASSERT_EQ(terminals.back()->transact('1', "R" + std::to_string(i)), std::optional<std::string>(answer)) << "terminal " << i + 1;
    }
    const auto [soft, held] = descriptorsOf(program.pid());
    ASSERT_GT(soft, 0);
    ASSERT_GT(held, kPlaces);
    std::vector<std::string> said;   // the program's lines about its descriptors
    {
        std::istringstream lines(slurp(errors));
        for (std::string l; std::getline(lines, l);)
            if (l.find("descriptor") != std::string::npos) said.push_back(l);
    }
    if (c.hardToo) {
        ASSERT_EQ(said.size(), 1u) << "not said once";
        std::smatch m;
        ASSERT_TRUE(std::regex_search(said[0], m, std::regex("^ostrel: the descriptor limit of 1024 holds 512 clients and ([0-9]+) ending connections")))
            << said[0];
        const long long lingering = std::stoll(m[1].str());
        EXPECT_GE(soft - held, lingering + 1) << "no room for the ending connections it holds";
    } else {
        EXPECT_TRUE(said.empty()) << said.front();
        EXPECT_GE(soft - held, kPlaces + 1) << "no room for as many connections to end as there are places";
    }
    for (auto& t : terminals) t->close();
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitExit(60s), std::optional<int>(0));
}

INSTANTIATE_TEST_SUITE_P(Limits, OstrelProgramDescriptors,
                         ::testing::Values(LimitCase{"SoftLimitOnly", false}, LimitCase{"HardLimitToo", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
