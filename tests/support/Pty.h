#pragma once
// A pseudo-terminal pair standing in for a serial line: the code under test opens `path` (the
// slave) as its port, and the simulated terminal or the test works the master side.
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace corvane::test {

struct Pty {
    int master = -1, slave = -1;
    std::string path;
    Pty() {
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0) path = name;
    }
    ~Pty() {
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    // The line settings the port under test gave the slave side.
    termios seen() const {
        termios t{};
        tcgetattr(master, &t);
        return t;
    }
};

} // namespace corvane::test
