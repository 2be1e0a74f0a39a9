// Runs the velmira-cli executable as a user would, with no display and in a
// comma locale, and keeps what it printed on each stream and how it exited.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace velmira {

struct Result {
    int code;
    std::string out;
    std::string err;
};

// prefix: shell commands before the tool's, such as a resource limit.
inline Result RunCli(const std::string& args, const std::string& prefix = "")
{
    // one file per test process: CTest runs the tests side by side
    const std::string err_file = testing::TempDir() + "velmira_cli_stderr_" + std::to_string(getpid()) + ".txt";
    // No display and no platform named: the tool must draw on its own, and its
    // output must keep "." in a comma locale.
    const std::string command = prefix + "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL=ru_RU.UTF-8 " +
                                std::string(VELMIRA_CLI_PATH) + " " + args + " 2>" + err_file;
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

}  // namespace velmira
