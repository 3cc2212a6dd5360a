// Running a check on a network of its own: in a child process with a new
// network namespace that has only its loopback interface (up), and a new
// mount namespace in which a hosts file of the test's stands in for
// /etc/hosts. Whatever the check sends or looks up cannot leave the machine,
// and the names it resolves are the test's own.
//
// Where namespaces cannot be made (no privilege, no user namespaces) the test
// is skipped with the reason.
#ifndef QUORVELLA_TEST_NET_PRIVATENET_H
#define QUORVELLA_TEST_NET_PRIVATENET_H

#include <gtest/gtest.h>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace privatenet {

constexpr int EXIT_UNAVAILABLE = 77;

// In the child: the reason namespaces cannot be made goes to fdReason.
inline void Unavailable(int fdReason, const char* pszStep)
{
    std::string strReason = std::string(pszStep) + ": " + strerror(errno);
    (void)!write(fdReason, strReason.data(), strReason.size());
    _exit(EXIT_UNAVAILABLE);
}

inline bool WriteProcFile(const char* pszPath, const std::string& strText)
{
    int fd = open(pszPath, O_WRONLY);
    if (fd < 0)
        return false;
    bool fOk = write(fd, strText.data(), strText.size()) == static_cast<ssize_t>(strText.size());
    close(fd);
    return fOk;
}

// Enters new network and mount namespaces (with a user namespace of its own
// where the process is not privileged), puts strHostsPath over /etc/hosts
// when given, and brings the loopback interface up.
inline void EnterPrivateNetwork(int fdReason, const std::string& strHostsPath)
{
    if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) {
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET | CLONE_NEWNS) != 0)
            Unavailable(fdReason, "unshare");
        WriteProcFile("/proc/self/setgroups", "deny");
        if (!WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            Unavailable(fdReason, "user namespace map");
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        Unavailable(fdReason, "private mounts");
    if (!strHostsPath.empty() && mount(strHostsPath.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0)
        Unavailable(fdReason, "hosts file");
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    struct ifreq ifr;
    memset(&ifr, 0, sizeof(ifr));
    strcpy(ifr.ifr_name, "lo");
    if (fd < 0 || ioctl(fd, SIOCGIFFLAGS, &ifr) != 0)
        Unavailable(fdReason, "loopback flags");
    ifr.ifr_flags |= IFF_UP;
    if (ioctl(fd, SIOCSIFFLAGS, &ifr) != 0)
        Unavailable(fdReason, "loopback up");
    close(fd);
}

// Runs the check in the child; *pstrUnavailable gets the reason when the
// namespaces could not be made. The check reports its own failures on
// standard error (CHILD_CHECK of test/testlog.h) and returns false.
inline bool Run(const std::function<bool()>& check, const std::string& strHosts, std::string* pstrUnavailable)
{
    std::string strHostsPath;
    if (!strHosts.empty()) {
        char szPath[] = "/tmp/quorvella-hosts-XXXXXX";
        int fd = mkstemp(szPath);
        if (fd < 0 || write(fd, strHosts.data(), strHosts.size()) != static_cast<ssize_t>(strHosts.size())) {
            ADD_FAILURE() << "cannot write the hosts file";
            return false;
        }
        fchmod(fd, 0644);
        close(fd);
        strHostsPath = szPath;
    }
    int fds[2];
    if (pipe(fds) != 0) {
        ADD_FAILURE() << "pipe";
        return false;
    }
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        EnterPrivateNetwork(fds[1], strHostsPath);
        const bool fPassed = check();
        fflush(nullptr);
        _exit(fPassed ? 0 : 1);
    }
    close(fds[1]);
    std::string strReason;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof(buf))) > 0)
        strReason.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int nStatus = 0;
    waitpid(pid, &nStatus, 0);
    if (!strHostsPath.empty())
        unlink(strHostsPath.c_str());
    if (WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == EXIT_UNAVAILABLE && !strReason.empty()) {
        *pstrUnavailable = strReason;
        return false;
    }
    return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
}

}  // namespace privatenet

// Runs the check (a callable returning bool) on a private network with the
// hosts file's text as /etc/hosts (none when empty); passes when it returns
// true, skips the test when the namespaces cannot be made.
#define EXPECT_IN_PRIVATE_NETWORK(strHosts, ...)                                                  \
    do {                                                                                          \
        std::string strUnavailable_;                                                              \
        bool fPassed_ = privatenet::Run((__VA_ARGS__), (strHosts), &strUnavailable_);              \
        if (!strUnavailable_.empty())                                                             \
            GTEST_SKIP() << "no private network namespace can be made here (" << strUnavailable_ << ")"; \
        EXPECT_TRUE(fPassed_) << "the check in the private network failed (see its lines above)"; \
    } while (0)

#endif  // QUORVELLA_TEST_NET_PRIVATENET_H
