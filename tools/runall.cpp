// Starts a program and returns only when it and every program started from
// it have ended: runall PROGRAM [ARGS...]
// The general menu starts the main program and ends itself, and the main
// program's end dialog starts the general menu again; none of them waits
// for the program it starts. runall becomes their reaper (a process whose
// parent ends is handed to it), so it sees each of them end.
// Exit status: 0 when every program ended normally with status 0;
// otherwise the first failure's status (a program killed by a signal: 128 +
// the signal), with a line on the error output naming the program.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string programName(pid_t pid)
{
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name.empty() ? std::to_string(pid) : name;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: runall PROGRAM [ARGS...]\n");
        return 2;
    }
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        std::fprintf(stderr, "runall: cannot watch the started programs: %s\n", std::strerror(errno));
        return 2;
    }
    const pid_t first = ::fork();
    if (first < 0) {
        std::fprintf(stderr, "runall: %s\n", std::strerror(errno));
        return 2;
    }
    if (first == 0) {
        ::execvp(argv[1], argv + 1);
        std::fprintf(stderr, "runall: cannot start %s: %s\n", argv[1], std::strerror(errno));
        ::_exit(127);
    }
    // Ctrl-C reaches the programs themselves (same process group); runall
    // goes on waiting for them.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGQUIT, SIG_IGN);

    int result = 0;
    for (;;) {
        siginfo_t info;
        std::memset(&info, 0, sizeof info);
        // Look first, reap after, so that the name is still there to read.
        if (::waitid(P_ALL, 0, &info, WEXITED | WNOWAIT) != 0) {
            if (errno == EINTR)
                continue;
            break;  // ECHILD: nothing left running
        }
        const std::string name = programName(info.si_pid);
        int status = 0;
        ::waitpid(info.si_pid, &status, 0);
        int failure = 0;
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
            failure = WEXITSTATUS(status);
            std::fprintf(stderr, "runall: %s ended with status %d\n", name.c_str(), failure);
        } else if (WIFSIGNALED(status)) {
            failure = 128 + WTERMSIG(status);
            std::fprintf(stderr, "runall: %s ended by signal %d (%s)\n", name.c_str(), WTERMSIG(status),
                         strsignal(WTERMSIG(status)));
        }
        if (failure && !result)
            result = failure;
    }
    return result;
}
