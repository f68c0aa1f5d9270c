// The look at the D-Bus buses before SDL and the tray start: a connect (to a
// Unix socket or over TCP), the handshake and the first call, non-blocking and
// with a deadline, in POSIX calls only. sdl_session's sessionGuardBuses calls
// guardBuses (at the session's start, or alone for --help); the tests call all.
#include "platform/sdl/sdl_bus.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Nothing connects to an address of a kind libdbus does not know, and it says
// so at once, with no socket opened and no bus started for us.
const char NO_BUS[] = "disabled:";
const char DEFAULT_SYSTEM_BUS[] = "unix:path=/var/run/dbus/system_bus_socket";
// Where libdbus looks for dbus-launch before the PATH.
const char BUS_LAUNCHER_FOLDER[] = "/usr/bin";

long long nowMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// Undoes the %XX escapes of a D-Bus address value.
bool unescape(const char *from, size_t length, char *out, size_t capacity)
{
    size_t n = 0;
    for (size_t i = 0; i < length; i++) {
        char c = from[i];
        if (c == '%' && i + 2 < length) {
            char hex[3] = {from[i + 1], from[i + 2], 0};
            char *end = nullptr;
            long value = strtol(hex, &end, 16);
            if (end != hex + 2)
                return false;
            c = (char)value;
            i += 2;
        }
        if (n + 1 >= capacity)
            return false;
        out[n++] = c;
    }
    out[n] = 0;
    return true;
}

// The value of `key` in "unix:key=value,key=value"; false when absent.
bool addressValue(const char *entry, size_t length, const char *key, char *out, size_t capacity)
{
    size_t keyLength = strlen(key);
    const char *colon = (const char *)memchr(entry, ':', length);
    if (!colon)
        return false;
    const char *cursor = colon + 1;
    const char *end = entry + length;
    while (cursor < end) {
        const char *comma = (const char *)memchr(cursor, ',', (size_t)(end - cursor));
        const char *pairEnd = comma ? comma : end;
        if ((size_t)(pairEnd - cursor) > keyLength && strncmp(cursor, key, keyLength) == 0 && cursor[keyLength] == '=')
            return unescape(cursor + keyLength + 1, (size_t)(pairEnd - cursor) - keyLength - 1, out, capacity);
        cursor = pairEnd + 1;
    }
    return false;
}

enum Probe {
    PROBE_NO_SOCKET,
    PROBE_REFUSED,
    PROBE_SILENT,
    PROBE_ANSWERED
};

// A non-blocking socket whose connect to a "unix:" entry (a path or an
// abstract name) has started; -1 with *result saying why there is none:
// PROBE_NO_SOCKET for an entry of a form not looked at here.
int connectUnix(const char *entry, size_t length, Probe *result)
{
    sockaddr_un where;
    memset(&where, 0, sizeof where);
    where.sun_family = AF_UNIX;
    char value[sizeof where.sun_path];
    socklen_t size;
    *result = PROBE_NO_SOCKET;
    if (addressValue(entry, length, "path", value, sizeof value)) {
        memcpy(where.sun_path, value, strlen(value));
        size = (socklen_t)(offsetof(sockaddr_un, sun_path) + strlen(value) + 1);
    } else if (addressValue(entry, length, "abstract", value, sizeof value - 1)) {
        memcpy(where.sun_path + 1, value, strlen(value));
        size = (socklen_t)(offsetof(sockaddr_un, sun_path) + 1 + strlen(value));
    } else {
        return -1;
    }
    *result = PROBE_REFUSED;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, (sockaddr *)&where, size) != 0 && errno != EINPROGRESS && errno != EAGAIN) {
        close(fd);
        return -1;
    }
    return fd;
}

// The same for a "tcp:" or "nonce-tcp:" entry: its host (localhost when none
// is named, as for libdbus) and port, the first address the host has. The
// name is looked up as libdbus would look it up next, so that costs the
// same; the connect itself is the wait the deadline bounds.
int connectTcp(const char *entry, size_t length, Probe *result)
{
    char host[256] = "localhost";
    char port[16];
    char family[8] = "";
    *result = PROBE_NO_SOCKET;
    if (!addressValue(entry, length, "port", port, sizeof port))
        return -1;
    if (addressValue(entry, length, "host", host, sizeof host) && !host[0])
        strcpy(host, "localhost");
    addressValue(entry, length, "family", family, sizeof family);
    addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = strcmp(family, "ipv4") == 0 ? AF_INET : strcmp(family, "ipv6") == 0 ? AF_INET6 : AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    *result = PROBE_REFUSED;
    if (getaddrinfo(host, port, &hints, &found) != 0 || !found)
        return -1;
    int fd = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, found->ai_addr, found->ai_addrlen) != 0 && errno != EINPROGRESS) {
        close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    return fd;
}

// The bus daemon's Hello, the first call every client makes once it is in,
// in its wire form: a little-endian method call with four header fields
// (path, destination, interface, member), each on an 8-byte boundary, and no
// body. Returns its length; `out` has room for 128 bytes.
size_t helloMessage(unsigned char *out)
{
    size_t n = 0;
    const auto align = [&](size_t to) {
        while (n % to)
            out[n++] = 0;
    };
    const auto put32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; i++)
            out[at + i] = (unsigned char)(value >> (8 * i));
    };
    const unsigned char start[] = {'l', 1 /* method call */, 0 /* flags */, 1 /* protocol */};
    memcpy(out, start, sizeof start);
    put32(4, 0);  // body length
    put32(8, 1);  // serial
    n = 16;       // the fields' length is at 12, filled in below
    struct Field {
        unsigned char code;
        char type;
        const char *value;
    };
    const Field fields[] = {{1, 'o', "/org/freedesktop/DBus"},
                            {6, 's', "org.freedesktop.DBus"},
                            {2, 's', "org.freedesktop.DBus"},
                            {3, 's', "Hello"}};
    for (const Field &field : fields) {
        align(8);
        const unsigned char head[] = {field.code, 1, (unsigned char)field.type, 0};
        memcpy(out + n, head, sizeof head);
        const size_t length = strlen(field.value);
        put32(n + 4, (uint32_t)length);
        memcpy(out + n + 8, field.value, length + 1);
        n += 8 + length + 1;
    }
    put32(12, (uint32_t)(n - 16));
    align(8);
    return n;
}

// Connects to one entry and goes as far as a client does before it is of
// any use: the answer to AUTH, then, when that lets us in, the answer to
// Hello; SDL's libdbus waits 25 s for that one. A refused connect shows in
// the poll, as an error on the socket.
Probe probeEntry(const char *entry, size_t length, long long deadline)
{
    Probe result;
    int fd = -1;
    if (length >= 5 && strncmp(entry, "unix:", 5) == 0)
        fd = connectUnix(entry, length, &result);
    else if ((length >= 4 && strncmp(entry, "tcp:", 4) == 0) || (length >= 10 && strncmp(entry, "nonce-tcp:", 10) == 0))
        fd = connectTcp(entry, length, &result);
    else
        return PROBE_NO_SOCKET;
    if (fd < 0)
        return result;
    result = PROBE_SILENT;
    // The client speaks first: a NUL byte, then the authentication request.
    unsigned char request[256];
    char uid[16];
    snprintf(uid, sizeof uid, "%u", (unsigned)geteuid());
    int n = snprintf((char *)request, sizeof request, "%cAUTH EXTERNAL ", 0);
    for (const char *c = uid; *c; c++)
        n += snprintf((char *)request + n, sizeof request - (size_t)n, "%02x", (unsigned char)*c);
    n += snprintf((char *)request + n, sizeof request - (size_t)n, "\r\n");
    size_t toSend = (size_t)n;
    size_t sent = 0;
    bool helloSent = false;
    char answer[256];
    size_t answered = 0;
    while (result == PROBE_SILENT) {
        long long left = deadline - nowMs();
        if (left <= 0)
            break;
        pollfd wait = {fd, (short)(sent < toSend ? POLLOUT : POLLIN), 0};
        int ready = poll(&wait, 1, (int)left);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        if (wait.revents & (POLLERR | POLLNVAL)) {
            result = PROBE_REFUSED;
            break;
        }
        if (sent < toSend) {
            ssize_t put = send(fd, request + sent, toSend - sent, MSG_NOSIGNAL);
            if (put < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (put <= 0) {
                result = PROBE_REFUSED;
                break;
            }
            sent += (size_t)put;
            continue;
        }
        ssize_t got = recv(fd, answer + answered, sizeof answer - 1 - answered, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // A hang-up is no bus; libdbus meets it at once too.
        if (got <= 0) {
            result = PROBE_REFUSED;
            break;
        }
        // Any answer to Hello, even an error, is a bus that talks.
        if (helloSent) {
            result = PROBE_ANSWERED;
            break;
        }
        answered += (size_t)got;
        answer[answered] = 0;
        if (!strstr(answer, "\r\n")) {
            if (answered + 1 >= sizeof answer)
                result = PROBE_ANSWERED;  // a long line is an answer, if not one of D-Bus
            continue;
        }
        // Anything but OK (a refusal, an offer of other ways in) is an answer
        // too: libdbus goes on in ways of its own, which are not looked at here.
        if (strncmp(answer, "OK ", 3) != 0) {
            result = PROBE_ANSWERED;
            break;
        }
        memcpy(request, "BEGIN\r\n", 7);
        toSend = 7 + helloMessage(request + 7);
        sent = 0;
        helloSent = true;
        answered = 0;
    }
    close(fd);
    return result;
}

// What libdbus would meet: it tries the entries in order and keeps the first
// that connects, so the first entry that is not refused decides.
Probe probeAddress(const char *address, int deadlineMs)
{
    long long deadline = nowMs() + deadlineMs;
    const char *entry = address;
    while (*entry) {
        const char *semicolon = strchr(entry, ';');
        size_t length = semicolon ? (size_t)(semicolon - entry) : strlen(entry);
        Probe probe = length > 0 ? probeEntry(entry, length, deadline) : PROBE_REFUSED;
        if (probe != PROBE_REFUSED)
            return probe;
        if (!semicolon)
            break;
        entry = semicolon + 1;
    }
    return PROBE_REFUSED;
}

// Only a bus that took the connection and then kept silent is replaced: a
// refused one already fails at once everywhere.
bool guardOne(const char *variable, const char *fallback, int deadlineMs)
{
    const char *address = getenv(variable);
    if (!address || !address[0])
        address = fallback;
    if (!address || probeAddress(address, deadlineMs) != PROBE_SILENT)
        return false;
    fprintf(stderr, "orbels: the D-Bus bus at %s does not answer; going on without it\n", address);
    setenv(variable, NO_BUS, 1);
    return true;
}

}  // namespace

bool busLauncherFound(const char *searchPath)
{
    const char *folder = searchPath;
    while (folder && *folder) {
        const char *colon = strchr(folder, ':');
        const size_t length = colon ? (size_t)(colon - folder) : strlen(folder);
        char path[4096];
        // An empty entry is the current folder, as for the shell.
        if (length + sizeof "/dbus-launch" <= sizeof path) {
            snprintf(path, sizeof path, "%.*s/dbus-launch", (int)length, length > 0 ? folder : ".");
            if (access(path, X_OK) == 0)
                return true;
        }
        folder = colon ? colon + 1 : nullptr;
    }
    return false;
}

bool busAnswers(const char *address, int deadlineMs)
{
    if (!address)
        return false;
    Probe probe = probeAddress(address, deadlineMs);
    return probe == PROBE_ANSWERED || probe == PROBE_NO_SOCKET;
}

int guardBuses(int deadlineMs)
{
    int replaced = 0;
    // The session bus as libdbus finds it without the variable.
    char runtimeBus[512] = "";
    const char *runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        snprintf(runtimeBus, sizeof runtimeBus, "unix:path=%s/bus", runtime);
    if (!getenv("DBUS_SESSION_BUS_ADDRESS") && runtimeBus[0] && access(runtimeBus + 10, F_OK) != 0)
        runtimeBus[0] = 0;
    // With no session bus to be found, libdbus asks dbus-launch (where it was
    // installed, then on the PATH) for the display's; SDL, the sound server's
    // library and the tray each fork the game for it. Without the program
    // none of them can find one, and the forks only cost the start-up time.
    if (!getenv("DBUS_SESSION_BUS_ADDRESS") && !runtimeBus[0]) {
        char search[8192];
        const char *path = getenv("PATH");
        snprintf(search, sizeof search, "%s:%s", BUS_LAUNCHER_FOLDER, path ? path : "");
        if (!busLauncherFound(search)) {
            setenv("DBUS_SESSION_BUS_ADDRESS", NO_BUS, 1);
            replaced++;
        }
    }
    replaced += guardOne("DBUS_SESSION_BUS_ADDRESS", runtimeBus[0] ? runtimeBus : nullptr, deadlineMs);
    replaced += guardOne("DBUS_SYSTEM_BUS_ADDRESS", DEFAULT_SYSTEM_BUS, deadlineMs);
    return replaced;
}
