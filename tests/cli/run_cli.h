// Runs the velmira-cli executable as a user would, with no display and in a
// comma locale, and keeps what it printed on each stream and how it exited.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace velmira {

// A folder of this test process's own for what its runs write, made when
// first asked for and removed with all it holds when the tests end, so that
// nothing is left in the temporary folder.
inline const std::string& ProcessScratch()
{
    static const std::string folder = [] {
        std::string pattern = testing::TempDir() + "velmira_cli_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        return pattern + "/";
    }();
    return folder;
}

class RemoveProcessScratch : public testing::Environment {
public:
    void TearDown() override
    {
        std::error_code ignored;
        if (made_) std::filesystem::remove_all(ProcessScratch(), ignored);
    }
    bool made_ = true;
};

inline testing::Environment* const kRemoveProcessScratch = testing::AddGlobalTestEnvironment(new RemoveProcessScratch);

// A path in that folder.
inline std::string ScratchPath(const std::string& name) { return ProcessScratch() + name; }

// An edge list of a side x side grid, every link at 2E-4, for runs that take
// a while: its nodes 0 to side * side - 1, row by row.
inline std::string GridFile(int side)
{
    const std::string path = ScratchPath("grid" + std::to_string(side) + ".edges");
    std::ofstream out(path);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            const int v = r * side + c;
            if (c + 1 < side) out << v << " " << v + 1 << " 2e-4\n";
            if (r + 1 < side) out << v << " " << v + side << " 2e-4\n";
        }
    return path;
}

struct Result {
    int code;
    std::string out;
    std::string err;
};

// A shell command line, its standard error kept apart from its output.
inline Result RunShell(const std::string& command_line)
{
    const std::string err_file = ScratchPath("stderr.txt");
    const std::string command = "(" + command_line + ") 2>" + err_file;
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    const int status = pclose(pipe);
    std::ifstream err_in(err_file);
    std::string err((std::istreambuf_iterator<char>(err_in)), std::istreambuf_iterator<char>());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, err};
}

// prefix: shell commands before the tool's, such as a resource limit.
inline Result RunCli(const std::string& args, const std::string& prefix = "")
{
    // No display and no platform named: the tool must draw on its own, and its
    // output must keep "." in a comma locale.
    return RunShell(prefix + "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL=ru_RU.UTF-8 " +
                    std::string(VELMIRA_CLI_PATH) + " " + args);
}

}  // namespace velmira
