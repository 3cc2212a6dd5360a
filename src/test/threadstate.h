// What the kernel says of a thread of this process (Linux /proc), so that a
// test can wait until another thread is blocked, for instance on a lock the
// test holds, instead of sleeping and hoping it got there.
//
//     std::atomic<pid_t> tidWorker{0};
//     std::atomic<bool> fDone{false};
//     std::thread worker([&] { tidWorker = KernelThreadId(); Work(); fDone = true; });
//     WaitUntilBlockedOrDone(tidWorker, fDone);
#ifndef QUORVELLA_TEST_THREADSTATE_H
#define QUORVELLA_TEST_THREADSTATE_H

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// The calling thread's id as the kernel knows it.
inline pid_t KernelThreadId()
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}

// The fields of /proc/self/task/<task>/stat from the third on (the state
// first): those after the parenthesised name, which may hold spaces. Empty
// when the thread is gone.
inline std::vector<std::string> ThreadStatFields(const std::string& strTask)
{
    std::ifstream file("/proc/self/task/" + strTask + "/stat");
    const std::string strStat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> vFields;
    const size_t nEnd = strStat.rfind(')');
    if (nEnd == std::string::npos)
        return vFields;
    std::istringstream fields(strStat.substr(nEnd + 1));
    for (std::string strField; fields >> strField;)
        vFields.push_back(strField);
    return vFields;
}

// Whether the thread sleeps in the kernel: waiting for a lock, a condition
// or the disk ("S" or "D").
inline bool ThreadIsBlocked(pid_t tid)
{
    const std::vector<std::string> vFields = ThreadStatFields(std::to_string(tid));
    return !vFields.empty() && (vFields[0] == "S" || vFields[0] == "D");
}

// Waits until the thread, once it has told its id, blocks in the kernel, or
// until fDone says it finished without blocking.
inline void WaitUntilBlockedOrDone(const std::atomic<pid_t>& tid, const std::atomic<bool>& fDone)
{
    while (!fDone && (tid == 0 || !ThreadIsBlocked(tid)))
        std::this_thread::yield();
}

#endif  // QUORVELLA_TEST_THREADSTATE_H
