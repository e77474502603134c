#pragma once
// A throwaway PostgreSQL cluster for the database tests: started once per test program (initdb into
// a temporary folder, the server on a Unix socket in it, no TCP port), one database per test, stop
// and start in the middle of a test, stopped and removed at the end of the program. Where no server
// can run here, available() is false and whyNot() says why; the tests skip then.
#include "platform/core/process.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace dbm::test {

class PgCluster {
public:
    static PgCluster& instance() {
        static PgCluster cluster;
        return cluster;
    }

    bool available() const { return running_; }
    const std::string& whyNot() const { return why_; }
    const std::string& socketDir() const { return dir_; }
    int port() const { return 5432; }
    const std::string& superuser() const { return superuser_; }

    // A fresh database; its name.
    std::string newDatabaseName() {
        static std::atomic<int> n{0};
        return "t" + std::to_string(::getpid()) + "_" + std::to_string(++n);
    }

    bool stop() {
        if (!running_) return false;
        running_ = !run({bin_ + "/pg_ctl", "-D", data_, "-m", "immediate", "-w", "stop"});
        return !running_;
    }
    bool start() {
        if (running_) return true;
        running_ = run({bin_ + "/pg_ctl", "-D", data_, "-l", dir_ + "/log", "-w", "-o",
                        "-k " + dir_ + " -c listen_addresses= -p 5432 -c fsync=off", "start"});
        if (!running_) why_ = "the PostgreSQL server did not start (see " + dir_ + "/log)";
        return running_;
    }

    ~PgCluster() {
        if (running_) stop();
        if (!dir_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
        }
    }

private:
    PgCluster() {
        namespace fs = std::filesystem;
        std::vector<fs::path> bins;
        std::error_code ec;
        for (auto& e : fs::directory_iterator("/usr/lib/postgresql", ec))
            if (fs::exists(e.path() / "bin" / "initdb")) bins.push_back(e.path() / "bin");
        if (bins.empty()) {
            why_ = "no PostgreSQL server binaries under /usr/lib/postgresql (Debian package postgresql)";
            return;
        }
        std::sort(bins.begin(), bins.end(), [](const fs::path& a, const fs::path& b) {
            return std::atoi(a.parent_path().filename().c_str()) < std::atoi(b.parent_path().filename().c_str());
        });
        bin_ = bins.back().string();
        if (::geteuid() == 0) {
            struct passwd* pw = ::getpwnam("postgres");
            if (!pw) {
                why_ = "running as root and there is no postgres user to run the server as";
                return;
            }
            uid_ = pw->pw_uid;
            gid_ = pw->pw_gid;
            asRoot_ = true;
            superuser_ = "postgres";
        } else {
            struct passwd* pw = ::getpwuid(::geteuid());
            superuser_ = pw ? pw->pw_name : "postgres";
        }
        std::string tmpl = (fs::temp_directory_path() / "corvane-pg-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) {
            why_ = "no temporary folder";
            return;
        }
        dir_ = tmpl;
        data_ = dir_ + "/data";
        if (asRoot_ && ::chown(dir_.c_str(), uid_, gid_) != 0) {
            why_ = "cannot give the cluster folder to the postgres user";
            return;
        }
        // initdb runs once per machine and user into a template that each test program copies.
        const std::string version = bins.back().parent_path().filename().string();
        const std::string templ = (fs::temp_directory_path() / ("corvane-pg-template-" + version + "-" + superuser_)).string();
        {
            const int lock = ::open((templ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (lock >= 0) ::flock(lock, LOCK_EX);
            if (!fs::exists(templ + "/PG_VERSION")) {
                const std::string fresh = dir_ + "/template";
                std::error_code gone;
                fs::remove_all(templ, gone); // a template left half made
                if (!run({bin_ + "/initdb", "-D", fresh, "-A", "trust", "-U", superuser_, "--no-sync", "-E", "UTF8",
                          "--locale=C"}) ||
                    !run({"mv", fresh, templ})) {
                    why_ = "initdb failed";
                    if (lock >= 0) ::close(lock);
                    return;
                }
            }
            if (lock >= 0) ::close(lock);
        }
        if (!run({"cp", "-a", templ, data_})) {
            why_ = "cannot copy the cluster template " + templ;
            return;
        }
        start();
    }

    bool run(std::vector<std::string> argv) {
        if (asRoot_) argv.insert(argv.begin(), {runuser(), "-u", "postgres", "--"});
        platform::process::Child child;
        if (!child.start(argv)) return false;
        return child.wait() == 0;
    }

    // runuser lives in an sbin folder that a root PATH may lack.
    static std::string runuser() {
        for (const char* p : {"/usr/sbin/runuser", "/sbin/runuser", "/usr/bin/runuser"})
            if (::access(p, X_OK) == 0) return p;
        return "runuser";
    }

    std::string bin_, dir_, data_, why_, superuser_ = "postgres";
    bool running_ = false, asRoot_ = false;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

} // namespace dbm::test
