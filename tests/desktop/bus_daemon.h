// A private session bus for the tray and bus probe tests: dbus-daemon as a
// child of the test process that goes when the test process goes.
#pragma once

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts the daemon; its address and pid, or false when it did not start.
// A daemon that forks itself away outlives a test that crashes or that CTest
// kills at its timeout, so this one stays in the foreground as our child and
// is told to end when its parent does.
inline bool startBusDaemon(std::string *address, pid_t *pid)
{
    int out[2];
    if (pipe(out) != 0)
        return false;
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        close(out[0]);
        close(out[1]);
        return false;
    }
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);  // the parent was already gone before the line above
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
               (char *)nullptr);
        _exit(127);
    }
    close(out[1]);
    FILE *printed = fdopen(out[0], "r");
    char line[512] = "";
    const bool started = printed && fgets(line, sizeof line, printed) && line[0] != '\n';
    if (printed)
        fclose(printed);
    else
        close(out[0]);
    if (!started) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
        return false;
    }
    line[strcspn(line, "\n")] = '\0';
    *address = line;
    *pid = child;
    return true;
}

// Ends a daemon of startBusDaemon and waits until it has gone.
inline void stopBusDaemon(pid_t *pid)
{
    if (*pid > 0) {
        kill(*pid, SIGTERM);
        waitpid(*pid, nullptr, 0);
    }
    *pid = -1;
}
