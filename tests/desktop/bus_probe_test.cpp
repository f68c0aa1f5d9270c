// The first look at a D-Bus address (platform/sdl/sdl_bus): a socket that
// answers, one that accepts and keeps silent, one that lets us in and then
// keeps silent, one that refuses, a real bus daemon, and the address forms
// libdbus takes (lists, abstract names, escapes, other kinds); and a session
// bus nobody names, with or without dbus-launch to find one.
#include "platform/sdl/sdl_bus.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "bus_daemon.h"

namespace {

using Clock = std::chrono::steady_clock;

// How a fake bus meets each connection, which it keeps open either way.
enum Manner {
    KEEPS_SILENT,  // not a word
    LETS_IN_ONLY,  // "OK" to the first request, then nothing
    TALKS,         // "OK", then a byte for whatever comes next
};

// A listening socket (Unix, or TCP on the loopback address) whose thread
// accepts and answers in its manner.
struct FakeBus {
    int listener = -1;
    Manner manner;
    std::atomic<bool> stop{false};
    std::thread thread;

    FakeBus(const sockaddr_un &where, socklen_t size, Manner how) : manner(how)
    {
        start((const sockaddr *)&where, size);
    }
    // On 127.0.0.1, at a port of the system's choosing.
    explicit FakeBus(Manner how) : manner(how)
    {
        sockaddr_in where;
        std::memset(&where, 0, sizeof where);
        where.sin_family = AF_INET;
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        start((const sockaddr *)&where, sizeof where);
    }
    int port() const
    {
        sockaddr_in where;
        socklen_t size = sizeof where;
        if (getsockname(listener, (sockaddr *)&where, &size) != 0)
            return -1;
        return ntohs(where.sin_port);
    }

    void start(const sockaddr *where, socklen_t size)
    {
        listener = socket(where->sa_family, SOCK_STREAM, 0);
        if (bind(listener, where, size) != 0 || listen(listener, 8) != 0) {
            close(listener);
            listener = -1;
            return;
        }
        thread = std::thread([this] {
            int held[16];
            int count = 0;
            while (!stop) {
                int client = accept(listener, nullptr, nullptr);
                if (client < 0)
                    break;
                char request[256];
                if (manner != KEEPS_SILENT && recv(client, request, sizeof request, 0) > 0) {
                    send(client, "OK 0123\r\n", 9, MSG_NOSIGNAL);
                    if (manner == TALKS && recv(client, request, sizeof request, 0) > 0)
                        send(client, "l", 1, MSG_NOSIGNAL);
                }
                if (count < 16)
                    held[count++] = client;
                else
                    close(client);
            }
            for (int i = 0; i < count; i++)
                close(held[i]);
        });
    }
    ~FakeBus()
    {
        stop = true;
        if (listener >= 0)
            shutdown(listener, SHUT_RDWR);
        if (thread.joinable())
            thread.join();
        if (listener >= 0)
            close(listener);
    }
};

class busProbe : public ::testing::Test
{
protected:
    std::string folder;
    void SetUp() override
    {
        char pattern[] = "/tmp/orbels-bus-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        std::string command = "rm -rf '" + folder + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }
    static sockaddr_un pathAddress(const std::string &path, socklen_t *size)
    {
        sockaddr_un where;
        std::memset(&where, 0, sizeof where);
        where.sun_family = AF_UNIX;
        std::strncpy(where.sun_path, path.c_str(), sizeof where.sun_path - 1);
        *size = (socklen_t)sizeof where;
        return where;
    }
    static sockaddr_un abstractAddress(const std::string &name, socklen_t *size)
    {
        sockaddr_un where;
        std::memset(&where, 0, sizeof where);
        where.sun_family = AF_UNIX;
        std::memcpy(where.sun_path + 1, name.data(), name.size());
        *size = (socklen_t)(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        return where;
    }
};

TEST_F(busProbe, AnsweringSilentAndRefusedSockets)
{
    socklen_t talkingSize, silentSize, abstractSize;
    const sockaddr_un talkingAt = pathAddress(folder + "/talking", &talkingSize);
    const sockaddr_un silentAt = pathAddress(folder + "/silent socket", &silentSize);
    std::string abstractName = "orbels-test-" + std::to_string(getpid());
    const sockaddr_un abstractAt = abstractAddress(abstractName, &abstractSize);
    FakeBus talking(talkingAt, talkingSize, TALKS);
    FakeBus silent(silentAt, silentSize, KEEPS_SILENT);
    FakeBus abstractTalking(abstractAt, abstractSize, TALKS);
    socklen_t inOnlySize;
    const sockaddr_un inOnlyAt = pathAddress(folder + "/in-only", &inOnlySize);
    FakeBus inOnly(inOnlyAt, inOnlySize, LETS_IN_ONLY);
    ASSERT_GE(inOnly.listener, 0);
    ASSERT_GE(talking.listener, 0);
    ASSERT_GE(silent.listener, 0);
    ASSERT_GE(abstractTalking.listener, 0);
    FakeBus tcpTalking(TALKS);
    FakeBus tcpSilent(KEEPS_SILENT);
    ASSERT_GE(tcpTalking.port(), 0);
    ASSERT_GE(tcpSilent.port(), 0);

    struct Case {
        std::string address;
        bool answers;
    };
    const Case cases[] = {
        {"unix:path=" + folder + "/talking", true},
        {"unix:path=" + folder + "/talking,guid=0123", true},
        {"unix:abstract=" + abstractName, true},
        {"unix:path=" + folder + "/silent%20socket", false},
        {"unix:path=" + folder + "/in-only", false},
        {"unix:path=" + folder + "/nothing-here", false},
        // libdbus keeps the first entry that connects: a refused one is passed over.
        {"unix:path=" + folder + "/nothing-here;unix:path=" + folder + "/talking", true},
        {"unix:path=" + folder + "/nothing-here;unix:path=" + folder + "/silent%20socket", false},
        {"unix:path=" + folder + "/silent%20socket;unix:path=" + folder + "/talking", false},
        // Over TCP the same, with the host libdbus takes when none is named.
        {"tcp:host=127.0.0.1,port=" + std::to_string(tcpTalking.port()), true},
        {"tcp:host=localhost,port=" + std::to_string(tcpTalking.port()) + ",family=ipv4", true},
        {"tcp:host=127.0.0.1,port=" + std::to_string(tcpSilent.port()), false},
        {"nonce-tcp:host=127.0.0.1,port=" + std::to_string(tcpSilent.port()) + ",noncefile=/tmp/none", false},
        {"tcp:host=127.0.0.1,port=" + std::to_string(tcpTalking.port() == 1 ? 2 : 1), false},
        // Neither kind of socket: not ours to judge.
        {"launchd:env=SOME_VARIABLE", true},
        {"", false},
    };
    for (const Case &c : cases) {
        auto start = Clock::now();
        EXPECT_EQ(busAnswers(c.address.c_str(), 300), c.answers) << c.address;
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_LT(seconds, 1.0) << c.address << ": the deadline holds";
    }
}

// The whole look, Hello and all, as a real bus daemon meets it: one that
// took our Hello for nonsense would hang up, and the bus would count as none.
TEST_F(busProbe, ARealBusDaemonAnswers)
{
    std::string address;
    pid_t daemon = -1;
    ASSERT_TRUE(startBusDaemon(&address, &daemon)) << "dbus-daemon did not start (scripts/install-deps installs it)";
    EXPECT_TRUE(busAnswers(address.c_str(), 300)) << address;
    stopBusDaemon(&daemon);
}

TEST_F(busProbe, OnlyASilentBusIsTakenOutOfTheEnvironment)
{
    socklen_t silentSize, talkingSize;
    const sockaddr_un silentAt = pathAddress(folder + "/silent", &silentSize);
    const sockaddr_un talkingAt = pathAddress(folder + "/talking", &talkingSize);
    FakeBus silent(silentAt, silentSize, KEEPS_SILENT);
    FakeBus talking(talkingAt, talkingSize, TALKS);
    const char *savedSession = getenv("DBUS_SESSION_BUS_ADDRESS");
    const char *savedSystem = getenv("DBUS_SYSTEM_BUS_ADDRESS");
    std::string session = savedSession ? savedSession : "", system = savedSystem ? savedSystem : "";

    std::string silentAddress = "unix:path=" + folder + "/silent";
    std::string talkingAddress = "unix:path=" + folder + "/talking";
    std::string missingAddress = "unix:path=" + folder + "/missing";
    setenv("DBUS_SESSION_BUS_ADDRESS", silentAddress.c_str(), 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", talkingAddress.c_str(), 1);
    EXPECT_EQ(guardBuses(300), 1);
    EXPECT_STREQ(getenv("DBUS_SESSION_BUS_ADDRESS"), "disabled:");
    EXPECT_EQ(std::string(getenv("DBUS_SYSTEM_BUS_ADDRESS")), talkingAddress);

    // A refused bus already fails at once everywhere: it is left alone.
    setenv("DBUS_SESSION_BUS_ADDRESS", missingAddress.c_str(), 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", silentAddress.c_str(), 1);
    EXPECT_EQ(guardBuses(300), 1);
    EXPECT_EQ(std::string(getenv("DBUS_SESSION_BUS_ADDRESS")), missingAddress);
    EXPECT_STREQ(getenv("DBUS_SYSTEM_BUS_ADDRESS"), "disabled:");

    if (savedSession)
        setenv("DBUS_SESSION_BUS_ADDRESS", session.c_str(), 1);
    else
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (savedSystem)
        setenv("DBUS_SYSTEM_BUS_ADDRESS", system.c_str(), 1);
    else
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

// The variables guardBuses reads, put back as they were when a test ends.
struct SavedVariables {
    static constexpr const char *NAMES[] = {"DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS", "XDG_RUNTIME_DIR",
                                            "PATH"};
    std::string values[4];
    bool set[4];
    SavedVariables()
    {
        for (int i = 0; i < 4; i++) {
            const char *value = getenv(NAMES[i]);
            set[i] = value != nullptr;
            values[i] = value ? value : "";
        }
    }
    ~SavedVariables()
    {
        for (int i = 0; i < 4; i++) {
            if (set[i])
                setenv(NAMES[i], values[i].c_str(), 1);
            else
                unsetenv(NAMES[i]);
        }
    }
};

void writeFile(const std::string &path, mode_t mode)
{
    FILE *file = fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr) << path;
    fputs("#!/bin/sh\nexit 1\n", file);
    fclose(file);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

TEST_F(busProbe, TheLauncherIsLookedForInEveryFolderOfTheSearch)
{
    const std::string with = folder + "/with", without = folder + "/without", unrunnable = folder + "/unrunnable";
    for (const std::string &f : {with, without, unrunnable})
        ASSERT_EQ(mkdir(f.c_str(), 0700), 0);
    writeFile(with + "/dbus-launch", 0700);
    writeFile(unrunnable + "/dbus-launch", 0600);
    struct {
        std::string search;
        bool found;
    } cases[] = {
        {with, true},
        {without, false},
        {unrunnable, false},
        {without + ":" + unrunnable + ":" + with, true},
        {without + "::" + unrunnable, false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(busLauncherFound(c.search.c_str()), c.found) << "'" << c.search << "'";
}

TEST_F(busProbe, ASessionBusNobodyNamesIsTakenOutWhenNoLauncherCanFindOne)
{
    if (access("/usr/bin/dbus-launch", X_OK) == 0)
        GTEST_SKIP() << "dbus-launch is installed where libdbus looks first";
    SavedVariables saved;
    const std::string launcher = folder + "/bin";
    ASSERT_EQ(mkdir(launcher.c_str(), 0700), 0);
    // No variable, and no bus in the runtime folder either.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "disabled:", 1);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    setenv("PATH", launcher.c_str(), 1);
    EXPECT_EQ(guardBuses(300), 1);
    EXPECT_STREQ(getenv("DBUS_SESSION_BUS_ADDRESS"), "disabled:");

    // With dbus-launch there, libdbus may yet find the display's bus.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    writeFile(launcher + "/dbus-launch", 0700);
    EXPECT_EQ(guardBuses(300), 0);
    EXPECT_EQ(getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);

    // A bus in the runtime folder is libdbus's to find, launcher or not.
    unlink((launcher + "/dbus-launch").c_str());
    socklen_t size;
    const sockaddr_un busAt = pathAddress(folder + "/bus", &size);
    FakeBus talking(busAt, size, TALKS);
    EXPECT_EQ(guardBuses(300), 0);
    EXPECT_EQ(getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
}

}  // namespace
