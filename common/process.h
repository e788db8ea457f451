// Process setup the three programs share, done first thing in main: standard
// descriptors that exist, write errors in place of the file-size and
// broken-pipe signals, and no temporary file left by Ctrl-C, SIGTERM or SIGHUP.
#pragma once

#include <signal.h>

namespace process {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so no
// file opened later takes its place; ignores SIGXFSZ and SIGPIPE, so a
// file-size limit or a closed pipe makes the write fail instead; and has
// SIGINT, SIGTERM and SIGHUP remove the file named by removeOnSignal() before
// the process ends by the signal as it would have. A signal that was ignored
// at start stays ignored.
void prepare();

// The file that an ending signal removes, or nullptr for none. The text must
// stay unchanged until it is replaced.
void removeOnSignal(const char* path);

// Holds SIGINT, SIGTERM and SIGHUP back while it lives; one that came in the
// meantime is taken when it ends.
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t previous_;
};

}  // namespace process
