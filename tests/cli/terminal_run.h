// Runs the velmira-cli executable as on a terminal, for the tests of Ctrl+C:
// its standard error is a pseudo-terminal, so that it draws the progress
// line that names the stage it runs, and its standard output a pipe of one
// page, which the test reads only when it chooses to. What the test waits
// for is the tool's own output and the kernel's record of a signal still
// pending, never a span of time.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace velmira {

class TerminalRun {
public:
    struct Finished {
        bool exited = false;  // false: ended by a signal
        int code = -1;
        std::string out;       // standard output, whole
        std::string terminal;  // standard error as the terminal showed it
    };

    explicit TerminalRun(const std::vector<std::string>& args)
    {
        int output[2];
        if (::pipe(output) != 0) std::abort();
        pid_ = ::forkpty(&terminal_fd_, nullptr, nullptr, nullptr);
        if (pid_ < 0) std::abort();
        if (pid_ == 0) {
            ::dup2(output[1], STDOUT_FILENO);
            ::close(output[0]);
            ::close(output[1]);
            // No display: the tool draws its files on its own.
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            ::unsetenv("QT_QPA_PLATFORM");
            std::vector<char*> argv{const_cast<char*>(VELMIRA_CLI_PATH)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(VELMIRA_CLI_PATH, argv.data());
            ::_exit(127);
        }
        ::close(output[1]);
        output_fd_ = output[0];
        // One page: an output longer than that holds the tool in its write until it is read.
        ::fcntl(output_fd_, F_SETPIPE_SZ, 4096);
        ::fcntl(output_fd_, F_SETFL, O_NONBLOCK);
        ::fcntl(terminal_fd_, F_SETFL, O_NONBLOCK);
    }

    ~TerminalRun()
    {
        if (!ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(output_fd_);
        ::close(terminal_fd_);
    }

    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    // Reads until text shows on the terminal; false where the tool ended first.
    bool WaitForTerminal(const std::string& text)
    {
        while (terminal_.find(text) == std::string::npos)
            if (!Pump(reading_output_)) return terminal_.find(text) != std::string::npos;
        return true;
    }

    // Reads the terminal alone until the output pipe is full: the tool is held
    // in the write of its output. False where it ended first.
    bool WaitUntilOutputBlocks()
    {
        for (;;) {
            int queued = 0;
            if (::ioctl(output_fd_, FIONREAD, &queued) == 0 && queued >= ::fcntl(output_fd_, F_GETPIPE_SZ)) return true;
            if (!Pump(false)) return false;
        }
    }

    // Sends Ctrl+C's signal and returns once the tool has taken it, so that
    // a second one is a second delivery, not merged into the first.
    void Interrupt()
    {
        ::kill(pid_, SIGINT);
        while (Pending(SIGINT))
            if (!Pump(reading_output_)) return;
    }

    // Reads both to their ends and waits for the tool to end.
    Finished Finish()
    {
        reading_output_ = true;
        while (Pump(true)) {
        }
        Finished f;
        f.exited = WIFEXITED(status_);
        f.code = f.exited ? WEXITSTATUS(status_) : -1;
        f.out = out_;
        f.terminal = terminal_;
        return f;
    }

    // Whether the output is read while the test waits (it is, unless it waits for it to block).
    void HoldOutput() { reading_output_ = false; }

    const std::string& Terminal() const { return terminal_; }

private:
    // Whether signal is pending for the whole process (kill's kind): the
    // kernel's "ShdPnd" mask in /proc.
    bool Pending(int signal) const
    {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("ShdPnd:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
        return false;
    }

    // One round of reading what is ready (the output too, with output);
    // false once the tool has ended and what it wrote is read.
    bool Pump(bool output)
    {
        pollfd fds[2] = {{terminal_fd_, POLLIN, 0}, {output_fd_, POLLIN, 0}};
        ::poll(fds, output && output_open_ ? 2 : 1, 50);
        Drain(terminal_fd_, terminal_);
        if (output && output_open_) output_open_ = Drain(output_fd_, out_);
        if (!ended_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
        if (!ended_) return true;
        Drain(terminal_fd_, terminal_);
        return output && output_open_;
    }

    // Reads what fd holds into text; false at its end.
    static bool Drain(int fd, std::string& text)
    {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got > 0) {
                text.append(buffer, size_t(got));
                continue;
            }
            // A terminal whose other side is closed reads as an error, not as the end.
            return got < 0 && errno == EAGAIN;
        }
    }

    pid_t pid_ = -1;
    int terminal_fd_ = -1;
    int output_fd_ = -1;
    bool ended_ = false;
    bool output_open_ = true;
    bool reading_output_ = true;
    int status_ = 0;
    std::string terminal_;
    std::string out_;
};

}  // namespace velmira
