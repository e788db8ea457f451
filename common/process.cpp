#include "process.h"

#include <atomic>
#include <fcntl.h>
#include <unistd.h>

namespace process {

namespace {

constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<const char*> pathToRemove{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free, "read from a signal handler");

void removeAndEnd(int signal)
{
    if (const char* path = pathToRemove.load())
        ::unlink(path);
    // The handler was reset to the default on entry: the signal raised again
    // is taken on return and ends the process with the usual status.
    ::raise(signal);
}

sigset_t endingSet()
{
    sigset_t set;
    ::sigemptyset(&set);
    for (const int s : endingSignals)
        ::sigaddset(&set, s);
    return set;
}

}  // namespace

void prepare()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) == -1 && ::open("/dev/null", O_RDWR) != fd)
            ::_exit(1);  // with no descriptor to report on, end before any file is opened
    }
    ::signal(SIGXFSZ, SIG_IGN);
    ::signal(SIGPIPE, SIG_IGN);

    struct sigaction action {};
    action.sa_handler = removeAndEnd;
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    action.sa_mask = endingSet();
    for (const int s : endingSignals) {
        struct sigaction old {};
        if (::sigaction(s, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
            ::sigaction(s, &action, nullptr);
    }
}

void removeOnSignal(const char* path) { pathToRemove.store(path); }

EndingSignalsHeld::EndingSignalsHeld()
{
    const sigset_t set = endingSet();
    ::sigprocmask(SIG_BLOCK, &set, &previous_);
}

EndingSignalsHeld::~EndingSignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace process
