// The tray icon's D-Bus protocol (platform/sdl/sdl_tray) on a private session bus:
// a test watcher on its own thread takes the registration, and the test itself
// plays the panel that reads the icon and menu and clicks them.
#include "platform/sdl/sdl_tray.h"

#include <gtest/gtest.h>

#ifdef ORBELS_HAVE_DBUS

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dbus/dbus.h>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "bus_daemon.h"

namespace {

// The bus the watcher and the panel use: the suite's own, or a test's.
std::string busAddress;
// Kept apart from busAddress because a test with its own daemon overwrites that one; TearDown
// copies this back so the next test finds the shared bus again.
std::string suiteBusAddress;
pid_t busPid = -1;

// Everything the watcher saw, read by the test under the lock.
struct WatcherRecord {
    // Guards both lists: the watcher thread appends to them while the test thread reads. Entries
    // stay in order of arrival, so back() is the latest registration.
    std::mutex lock;
    std::vector<std::string> registered;  // services given to RegisterStatusNotifierItem
    std::vector<std::string> vanished;    // names that lost their owner
};

// Shared by the test thread and the thread running serveWatcher. hostRegistered can be a plain
// bool because startWatcher writes it before the thread starts and nothing changes it afterwards.
struct Watcher {
    std::atomic<bool> stop{false};
    std::atomic<bool> ready{false};
    bool hostRegistered = true;
    WatcherRecord record;
    std::thread thread;
};

// Opens a private connection, which is shared with no other libdbus user in the process, so
// whoever opens it must end it with closeBus. On failure it records a test failure and returns
// null, so callers have to check.
DBusConnection *openBus()
{
    DBusError error;
    dbus_error_init(&error);
    DBusConnection *bus = dbus_connection_open_private(busAddress.c_str(), &error);
    // Registering performs the Hello exchange that gives the connection its unique name; the
    // daemon accepts no other traffic before it. Either step failing leaves its reason in the same
    // error.
    if (!bus || !dbus_bus_register(bus, &error)) {
        ADD_FAILURE() << "cannot reach the test bus: " << (error.message ? error.message : "?");
        dbus_error_free(&error);
        return nullptr;
    }
    // Losing the daemon must not end the process: one test here stops a daemon on purpose while
    // the test program runs on.
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    return bus;
}

// A private connection has to be closed explicitly before its last reference is dropped; unref
// alone is not enough for libdbus.
void closeBus(DBusConnection *bus)
{
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
}

// Body of the watcher thread. It takes messages off the queue by hand instead of registering
// handlers, answers the two calls a tray item makes, notes names that vanish and drops the rest.
// If the bus cannot be opened it returns with ready still false, which startWatcher reports.
void serveWatcher(Watcher *watcher)
{
    DBusConnection *bus = openBus();
    if (!bus)
        return;
    DBusError error;
    dbus_error_init(&error);
    dbus_bus_request_name(bus, "org.kde.StatusNotifierWatcher", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
    // The daemon delivers broadcast signals only to connections that asked for them, so without
    // this match the vanished list would stay empty.
    dbus_bus_add_match(bus, "type='signal',interface='org.freedesktop.DBus',member='NameOwnerChanged'", &error);
    dbus_error_free(&error);
    // Both requests above wait for the daemon's answer because they are given an error to fill.
    // Raising the flag only now keeps a test from calling trayShow before the watcher's name has
    // been requested.
    watcher->ready = true;
    while (!watcher->stop) {
        // Waits at most 5 ms for traffic, so a stop request is noticed soon even on a quiet bus.
        dbus_connection_read_write(bus, 5);
        DBusMessage *message;
        // Popping hands the message over to this loop, which must release it; one unref at the end
        // of the body serves every branch.
        while ((message = dbus_connection_pop_message(bus)) != nullptr) {
            if (dbus_message_is_method_call(message, "org.freedesktop.DBus.Properties", "Get")) {
                const char *interface = "", *property = "";
                dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property,
                                      DBUS_TYPE_INVALID);
                DBusMessage *reply = dbus_message_new_method_return(message);
                DBusMessageIter iter, variant;
                dbus_message_iter_init_append(reply, &iter);
                // D-Bus booleans are read through a pointer to a 32-bit dbus_bool_t, so the
                // one-byte C++ bool has to be widened first.
                dbus_bool_t value = watcher->hostRegistered;
                dbus_message_iter_open_container(&iter, DBUS_TYPE_VARIANT, "b", &variant);
                dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &value);
                dbus_message_iter_close_container(&iter, &variant);
                // The good answer is built first and swapped for an error when another property
                // was asked for, so exactly one reply goes out either way.
                if (strcmp(property, "IsStatusNotifierHostRegistered") != 0) {
                    dbus_message_unref(reply);
                    reply = dbus_message_new_error(message, DBUS_ERROR_UNKNOWN_PROPERTY, "no");
                }
                // Sending queues the message with a reference of its own, so the local one can be
                // dropped at once.
                dbus_connection_send(bus, reply, nullptr);
                dbus_message_unref(reply);
            } else if (dbus_message_is_method_call(message, "org.kde.StatusNotifierWatcher",
                                                   "RegisterStatusNotifierItem")) {
                const char *service = "";
                dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &service, DBUS_TYPE_INVALID);
                {
                    std::lock_guard<std::mutex> guard(watcher->record.lock);
                    // The text belongs to the message, which is released below; storing it as a
                    // std::string makes the copy that the test reads later.
                    watcher->record.registered.push_back(service);
                }
                // A caller may flag its call as wanting no reply, and then none is sent.
                if (!dbus_message_get_no_reply(message)) {
                    DBusMessage *reply = dbus_message_new_method_return(message);
                    dbus_connection_send(bus, reply, nullptr);
                    dbus_message_unref(reply);
                }
            } else if (dbus_message_is_signal(message, "org.freedesktop.DBus", "NameOwnerChanged")) {
                const char *name = "", *before = "", *after = "";
                dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &before,
                                      DBUS_TYPE_STRING, &after, DBUS_TYPE_INVALID);
                // The signal carries the name, its old owner and its new one. An empty new owner
                // means the name is gone; a name just taken has an empty old owner instead and is
                // not recorded.
                if (after[0] == '\0') {
                    std::lock_guard<std::mutex> guard(watcher->record.lock);
                    watcher->record.vanished.push_back(name);
                }
            }
            dbus_message_unref(message);
        }
        // Writes out the queued replies now rather than leaving them for a later round, and before
        // the connection is closed when the loop ends.
        dbus_connection_flush(bus);
    }
    closeBus(bus);
}

// One event as trayPoll delivered it. The tests look at command only when kind is
// TRAY_EVENT_COMMAND.
struct SeenEvent {
    int kind;
    int command;
};

// The daemon is shared by the suite, while the watcher, the panel connection and the seen events
// are new for each test. The test thread plays both the game and the panel, so any wait for the
// tray must keep calling trayPoll or the tray never gets to answer.
class Tray : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The watcher thread and the test thread both use libdbus, so its locking is set up before
        // the first connection is made.
        dbus_threads_init_default();
        ASSERT_TRUE(startBusDaemon(&busAddress, &busPid)) << "dbus-daemon did not start";
        suiteBusAddress = busAddress;
    }
    static void TearDownTestSuite()
    {
        stopBusDaemon(&busPid);
    }

    Watcher *watcher = nullptr;
    // Opened by the first call() and reused until TearDown closes it.
    DBusConnection *panel = nullptr;
    pid_t ownBus = -1;  // a bus of the test's own, which it lets die
    std::vector<SeenEvent> seen;

    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so without a bus address
        // no test runs against some other session bus.
        ASSERT_FALSE(busAddress.empty());
        // Set anew for each test, since some tests point the variable elsewhere.
        setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
    }
    void TearDown() override
    {
        // The order matters: the tray stops while its watcher and bus are still there, then the
        // watcher and panel close their connections, and only then does a test's own daemon go. A
        // test may have called trayStop already.
        trayStop();
        stopWatcher();
        if (panel)
            closeBus(panel);
        panel = nullptr;
        // A test's own bus goes here too when the test stopped half-way.
        stopBusDaemon(&ownBus);
        busAddress = suiteBusAddress;
    }
    void startWatcher(bool hostRegistered)
    {
        // The pointer is stored in the fixture before the wait below, so TearDown still joins the
        // thread and frees the watcher if it never becomes ready.
        watcher = new Watcher;
        watcher->hostRegistered = hostRegistered;
        watcher->thread = std::thread(serveWatcher, watcher);
        // Gives the thread about two seconds: up to 2000 rounds of 1 ms.
        for (int i = 0; i < 2000 && !watcher->ready; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(watcher->ready);
    }
    // Does nothing without a watcher, so a test may stop it half-way and TearDown can call this
    // again. The record is deleted too, so anything a test needs from it must be copied out
    // before.
    void stopWatcher()
    {
        if (!watcher)
            return;
        watcher->stop = true;
        // The thread uses the watcher until it returns, so it must be joined before the delete. By
        // then it has also closed its connection, which makes the daemon release the watcher's
        // name.
        watcher->thread.join();
        delete watcher;
        watcher = nullptr;
    }
    // Takes events until none is left and appends them to seen. Since call() and pumpUntil pump as
    // well, events pile up there over a whole test, in order, until a test clears the list.
    void pumpTray()
    {
        int command = 0;
        int kind;
        while ((kind = trayPoll(&command)) != TRAY_EVENT_NONE)
            seen.push_back({kind, command});
    }
    // Waits, serving the tray the way the game's pump does, until the test's
    // condition holds or five seconds have gone.
    template <typename Condition>
    bool pumpUntil(Condition condition)
    {
        // The pump comes before the check, so a condition that one poll can satisfy returns
        // without sleeping.
        for (int i = 0; i < 5000; i++) {
            pumpTray();
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // A panel's call to the game: sent without blocking, answered by trayPoll.
    DBusMessage *call(DBusMessage *message)
    {
        // call() uses up the message given to it and returns a reply the caller must unref. An
        // error answer is a reply too, so callers check its type or error name; null means that no
        // answer came.
        if (!panel)
            panel = openBus();
        DBusPendingCall *pending = nullptr;
        EXPECT_TRUE(dbus_connection_send_with_reply(panel, message, &pending, 5000));
        dbus_message_unref(message);
        // A blocking call would hang here, because the tray answers only from trayPoll on this
        // same thread. Each round therefore polls the tray first and then collects whatever has
        // reached the panel.
        bool done = pumpUntil([&] {
            dbus_connection_read_write(panel, 0);
            // Reading only queues the incoming messages; dispatching is what matches a reply to
            // its pending call and marks it completed.
            while (dbus_connection_dispatch(panel) == DBUS_DISPATCH_DATA_REMAINS) {}
            return dbus_pending_call_get_completed(pending) != 0;
        });
        EXPECT_TRUE(done) << "no answer from the tray";
        DBusMessage *reply = done ? dbus_pending_call_steal_reply(pending) : nullptr;
        dbus_pending_call_unref(pending);
        return reply;
    }
    // Waits for at least one registration and returns the latest, or an empty string after the
    // time-out. It needs a running watcher, and after a second trayShow it may still return the
    // first name.
    std::string registeredService()
    {
        std::string service;
        pumpUntil([&] {
            std::lock_guard<std::mutex> guard(watcher->record.lock);
            if (watcher->record.registered.empty())
                return false;
            service = watcher->record.registered.back();
            return true;
        });
        return service;
    }
};

// Finds a{sv} entry `key` in a dictionary and points `value` into its variant.
bool findEntry(DBusMessageIter *dict, const char *key, DBusMessageIter *value)
{
    // Recursing makes a separate iterator, so dict itself does not move and the same dictionary
    // can be searched for one key after another.
    DBusMessageIter array;
    dbus_message_iter_recurse(dict, &array);
    while (dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_DICT_ENTRY) {
        DBusMessageIter entry;
        const char *name;
        dbus_message_iter_recurse(&array, &entry);
        dbus_message_iter_get_basic(&entry, &name);
        if (strcmp(name, key) == 0) {
            dbus_message_iter_next(&entry);
            // Steps through the variant, so the caller reads the value's own type directly. The
            // output is set only when the key is found.
            dbus_message_iter_recurse(&entry, value);
            return true;
        }
        dbus_message_iter_next(&array);
    }
    return false;
}

// The two marker texts turn a missing or mistyped entry into an ordinary mismatch that names its
// cause, instead of a bad read. The result is a copy and outlives the message.
std::string stringEntry(DBusMessageIter *dict, const char *key)
{
    DBusMessageIter value;
    if (!findEntry(dict, key, &value))
        return "<missing>";
    // Object paths are accepted because the Menu property is one; libdbus hands out both types as
    // a C string.
    if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_STRING &&
        dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_OBJECT_PATH)
        return "<not a string>";
    const char *text;
    dbus_message_iter_get_basic(&value, &text);
    return text;
}

// The caller owns the new message, normally passing it straight to call(), which releases it.
DBusMessage *itemCall(const std::string &service, const char *interface, const char *member)
{
    return dbus_message_new_method_call(service.c_str(), "/StatusNotifierItem", interface, member);
}

// The bus is there, so starting succeeds; only showing fails, since nobody owns the watcher's
// name.
TEST_F(Tray, WithoutAWatcherTheIconIsRefused)
{
    ASSERT_TRUE(trayStart());
    EXPECT_FALSE(trayShow("Orbels"));
    EXPECT_FALSE(trayShown());
    int command = 0;
    EXPECT_EQ(trayPoll(&command), TRAY_EVENT_NONE);
    trayHide();  // harmless when nothing is shown
}

// Here the watcher exists but answers false to IsStatusNotifierHostRegistered, meaning no panel
// would draw the icon. The tray must give up before registering anything.
TEST_F(Tray, AWatcherWithoutAHostIsNoTray)
{
    startWatcher(false);
    ASSERT_TRUE(trayStart());
    EXPECT_FALSE(trayShow("Orbels"));
    // The watcher thread is still running, so even this last read takes the lock.
    std::lock_guard<std::mutex> guard(watcher->record.lock);
    EXPECT_TRUE(watcher->record.registered.empty());
}

TEST_F(Tray, NoSessionBusMeansNoTray)
{
    // Two ways to have no bus: no address given, and an address whose socket does not exist.
    static const char *const ADDRESSES[] = {"", "unix:path=/nonexistent/orbels-bus"};
    for (const char *address : ADDRESSES) {
        setenv("DBUS_SESSION_BUS_ADDRESS", address, 1);
        // An empty address falls back to the runtime folder's socket, which is not there either.
        setenv("XDG_RUNTIME_DIR", "/nonexistent", 1);
        EXPECT_FALSE(trayStart()) << address;
        EXPECT_FALSE(trayShow("Orbels"));
        int command = 0;
        EXPECT_EQ(trayPoll(&command), TRAY_EVENT_NONE);
    }
}

TEST_F(Tray, RegistersAndServesItsProperties)
{
    startWatcher(true);
    ASSERT_TRUE(trayStart());
    ASSERT_TRUE(trayShow("Orbels"));
    EXPECT_TRUE(trayShown());
    std::string service = registeredService();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: 0 when it matches, npos otherwise.
    ASSERT_EQ(service.rfind("org.kde.StatusNotifierItem-", 0), 0u) << service;

    DBusMessage *getAll = itemCall(service, "org.freedesktop.DBus.Properties", "GetAll");
    const char *interface = "org.kde.StatusNotifierItem";
    dbus_message_append_args(getAll, DBUS_TYPE_STRING, &interface, DBUS_TYPE_INVALID);
    DBusMessage *reply = call(getAll);
    ASSERT_NE(reply, nullptr);
    ASSERT_EQ(dbus_message_get_type(reply), DBUS_MESSAGE_TYPE_METHOD_RETURN);
    DBusMessageIter dict;
    // The iterator stands on the dictionary itself, the reply's only argument, which is where
    // findEntry expects it.
    dbus_message_iter_init(reply, &dict);
    EXPECT_EQ(stringEntry(&dict, "Category"), "ApplicationStatus");
    EXPECT_EQ(stringEntry(&dict, "Id"), "orbels");
    EXPECT_EQ(stringEntry(&dict, "Title"), "Orbels");
    EXPECT_EQ(stringEntry(&dict, "Status"), "Active");
    EXPECT_EQ(stringEntry(&dict, "Menu"), "/MenuBar");

    DBusMessageIter value;
    ASSERT_TRUE(findEntry(&dict, "ItemIsMenu", &value));
    // Starts as TRUE so that the check below fails unless a false value was really read.
    dbus_bool_t isMenu = TRUE;
    dbus_message_iter_get_basic(&value, &isMenu);
    EXPECT_FALSE(isMenu);

    // The tip: (icon name, pixmaps, title, description).
    ASSERT_TRUE(findEntry(&dict, "ToolTip", &value));
    ASSERT_EQ(dbus_message_iter_get_arg_type(&value), DBUS_TYPE_STRUCT);
    DBusMessageIter tip;
    dbus_message_iter_recurse(&value, &tip);
    // Two steps pass the icon name and the pixmaps and land on the title.
    dbus_message_iter_next(&tip);
    dbus_message_iter_next(&tip);
    const char *title = "";
    dbus_message_iter_get_basic(&tip, &title);
    EXPECT_STREQ(title, "Orbels");

    // Both pixmaps, ARGB in network order: transparent corners, an opaque
    // yellow ship low on the left, the red ball high on the right.
    ASSERT_TRUE(findEntry(&dict, "IconPixmap", &value));
    DBusMessageIter pixmaps;
    dbus_message_iter_recurse(&value, &pixmaps);
    int sizes[2] = {0, 0};
    for (int i = 0; i < 2; i++) {
        ASSERT_EQ(dbus_message_iter_get_arg_type(&pixmaps), DBUS_TYPE_STRUCT);
        DBusMessageIter pixmap, bytes;
        int32_t width = 0, height = 0;
        dbus_message_iter_recurse(&pixmaps, &pixmap);
        dbus_message_iter_get_basic(&pixmap, &width);
        dbus_message_iter_next(&pixmap);
        dbus_message_iter_get_basic(&pixmap, &height);
        dbus_message_iter_next(&pixmap);
        dbus_message_iter_recurse(&pixmap, &bytes);
        const unsigned char *data = nullptr;
        int length = 0;
        dbus_message_iter_get_fixed_array(&bytes, &data, &length);
        sizes[i] = width;
        EXPECT_EQ(width, height);
        // Must be fatal: the samples below index into data and rely on a full square of four-byte
        // pixels.
        ASSERT_EQ(length, width * height * 4);
        // Points at a pixel's four bytes: alpha, red, green, blue. At width 16, pixel (4, 12)
        // starts at byte (12 * 16 + 4) * 4 = 784.
        auto at = [&](int x, int y) { return data + (y * width + x) * 4; };
        EXPECT_EQ(at(0, 0)[0], 0) << "corner alpha";
        EXPECT_EQ(at(width - 1, height - 1)[0], 0);
        // The sample points scale with the icon. The ship is read at (4, 12) in the 16-pixel image
        // and at (9, 24) in the 32-pixel one.
        const unsigned char *ship = at(width * 3 / 10, width * 3 / 4);
        EXPECT_EQ(ship[0], 255);
        EXPECT_GT(ship[1], 120);
        EXPECT_GT(ship[2], 120);
        EXPECT_LT(ship[3], 80) << "yellow: red and green, little blue";
        // This gives (12, 4) at width 16 and (25, 8) at width 32.
        const unsigned char *ball = at(width * 25 / 32, width / 4);
        EXPECT_EQ(ball[0], 255);
        EXPECT_GT(ball[1], 120);
        EXPECT_LT(ball[2], 80);
        dbus_message_iter_next(&pixmaps);
    }
    // The order is checked as well: the small image comes first.
    EXPECT_EQ(sizes[0], 16);
    EXPECT_EQ(sizes[1], 32);
    // The pixel data and strings read above point into the reply, so it is released only after the
    // last check on them.
    dbus_message_unref(reply);

    // Single properties, and the errors for what is not there.
    DBusMessage *get = itemCall(service, "org.freedesktop.DBus.Properties", "Get");
    const char *property = "Id";
    dbus_message_append_args(get, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property, DBUS_TYPE_INVALID);
    reply = call(get);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(dbus_message_get_type(reply), DBUS_MESSAGE_TYPE_METHOD_RETURN);
    dbus_message_unref(reply);
    get = itemCall(service, "org.freedesktop.DBus.Properties", "Get");
    property = "NoSuchThing";
    dbus_message_append_args(get, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property, DBUS_TYPE_INVALID);
    reply = call(get);
    ASSERT_NE(reply, nullptr);
    EXPECT_STREQ(dbus_message_get_error_name(reply), DBUS_ERROR_UNKNOWN_PROPERTY);
    dbus_message_unref(reply);

    reply = call(itemCall(service, "org.freedesktop.DBus.Introspectable", "Introspect"));
    ASSERT_NE(reply, nullptr);
    const char *xml = "";
    dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &xml, DBUS_TYPE_INVALID);
    EXPECT_NE(strstr(xml, "org.kde.StatusNotifierItem"), nullptr);
    dbus_message_unref(reply);
}

TEST_F(Tray, MenuLayoutHasUniconifyThenExit)
{
    startWatcher(true);
    ASSERT_TRUE(trayStart());
    ASSERT_TRUE(trayShow("Orbels"));
    std::string service = registeredService();
    DBusMessage *layout =
        dbus_message_new_method_call(service.c_str(), "/MenuBar", "com.canonical.dbusmenu", "GetLayout");
    DBusMessageIter args, names;
    // Parent 0 is the menu's root, and depth -1 asks for all levels below it.
    int32_t parent = 0, depth = -1;
    dbus_message_iter_init_append(layout, &args);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &parent);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &depth);
    // An empty list of names asks for every property.
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &names);
    dbus_message_iter_close_container(&args, &names);
    DBusMessage *reply = call(layout);
    ASSERT_NE(reply, nullptr);
    ASSERT_EQ(dbus_message_get_type(reply), DBUS_MESSAGE_TYPE_METHOD_RETURN) << dbus_message_get_error_name(reply);
    // The signature is a revision number, then a node made of its id, its properties and an array
    // of children. Each child is a node of the same shape wrapped in a variant, which is why the
    // loop below recurses twice for each item.
    EXPECT_STREQ(dbus_message_get_signature(reply), "u(ia{sv}av)");
    DBusMessageIter iter, root, children;
    dbus_message_iter_init(reply, &iter);
    dbus_message_iter_next(&iter);
    dbus_message_iter_recurse(&iter, &root);
    int32_t rootId = -1;
    dbus_message_iter_get_basic(&root, &rootId);
    EXPECT_EQ(rootId, 0);
    dbus_message_iter_next(&root);
    EXPECT_EQ(stringEntry(&root, "children-display"), "submenu");
    dbus_message_iter_next(&root);
    dbus_message_iter_recurse(&root, &children);
    struct Item {
        int id;
        const char *label;
    };
    static const Item ITEMS[] = {{40002, "Uniconify"}, {40003, "Exit"}};
    for (const Item &item : ITEMS) {
        ASSERT_EQ(dbus_message_iter_get_arg_type(&children), DBUS_TYPE_VARIANT);
        DBusMessageIter variant, node;
        dbus_message_iter_recurse(&children, &variant);
        dbus_message_iter_recurse(&variant, &node);
        int32_t id = 0;
        dbus_message_iter_get_basic(&node, &id);
        EXPECT_EQ(id, item.id);
        dbus_message_iter_next(&node);
        EXPECT_EQ(stringEntry(&node, "label"), item.label);
        dbus_message_iter_next(&children);
    }
    // An iterator that has run past the last element reports the invalid type.
    EXPECT_EQ(dbus_message_iter_get_arg_type(&children), DBUS_TYPE_INVALID) << "exactly two items";
    dbus_message_unref(reply);

    // The items' properties by id, as a panel reads them before it draws the
    // menu: no id at all asks for every item, an id that is no item is left out.
    struct Group {
        std::vector<int32_t> asked;
        std::vector<std::pair<int32_t, std::string>> answered;  // id and label ("" for the root)
    };
    const Group groups[] = {
        {{}, {{0, ""}, {40002, "Uniconify"}, {40003, "Exit"}}},
        {{40003, 777, 40002}, {{40003, "Exit"}, {40002, "Uniconify"}}},
    };
    // The second group also fixes the order: asking for 40003, 777, 40002 must give 40003 and then
    // 40002, as asked, with 777 dropped and no error for the whole call.
    for (const Group &group : groups) {
        SCOPED_TRACE(group.asked.size());
        DBusMessage *properties =
            dbus_message_new_method_call(service.c_str(), "/MenuBar", "com.canonical.dbusmenu", "GetGroupProperties");
        DBusMessageIter groupArgs, ids, wantedNames;
        dbus_message_iter_init_append(properties, &groupArgs);
        dbus_message_iter_open_container(&groupArgs, DBUS_TYPE_ARRAY, "i", &ids);
        for (int32_t id : group.asked)
            dbus_message_iter_append_basic(&ids, DBUS_TYPE_INT32, &id);
        dbus_message_iter_close_container(&groupArgs, &ids);
        dbus_message_iter_open_container(&groupArgs, DBUS_TYPE_ARRAY, "s", &wantedNames);
        dbus_message_iter_close_container(&groupArgs, &wantedNames);
        reply = call(properties);
        ASSERT_NE(reply, nullptr);
        ASSERT_EQ(dbus_message_get_type(reply), DBUS_MESSAGE_TYPE_METHOD_RETURN) << dbus_message_get_error_name(reply);
        DBusMessageIter answer, entries;
        dbus_message_iter_init(reply, &answer);
        dbus_message_iter_recurse(&answer, &entries);
        for (const auto &expected : group.answered) {
            ASSERT_EQ(dbus_message_iter_get_arg_type(&entries), DBUS_TYPE_STRUCT) << "item " << expected.first;
            DBusMessageIter entry;
            dbus_message_iter_recurse(&entries, &entry);
            int32_t id = -1;
            dbus_message_iter_get_basic(&entry, &id);
            EXPECT_EQ(id, expected.first);
            dbus_message_iter_next(&entry);
            // The root is expected without a label, so only its id is compared.
            if (!expected.second.empty()) {
                EXPECT_EQ(stringEntry(&entry, "label"), expected.second);
            }
            dbus_message_iter_next(&entries);
        }
        EXPECT_EQ(dbus_message_iter_get_arg_type(&entries), DBUS_TYPE_INVALID) << "no more items";
        dbus_message_unref(reply);
    }

    DBusMessage *version =
        dbus_message_new_method_call(service.c_str(), "/MenuBar", "org.freedesktop.DBus.Properties", "Get");
    const char *interface = "com.canonical.dbusmenu", *property = "Version";
    dbus_message_append_args(version, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property, DBUS_TYPE_INVALID);
    reply = call(version);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(dbus_message_get_type(reply), DBUS_MESSAGE_TYPE_METHOD_RETURN);
    dbus_message_unref(reply);
}

// Builds the menu protocol's Event call: item id, event type, a variant of data and a timestamp.
// The last two are required by the signature, so they are filled with an empty string and zero.
DBusMessage *menuEvent(const std::string &service, int32_t id, const char *eventId)
{
    DBusMessage *event = dbus_message_new_method_call(service.c_str(), "/MenuBar", "com.canonical.dbusmenu", "Event");
    DBusMessageIter args, variant;
    const char *empty = "";
    uint32_t timestamp = 0;
    dbus_message_iter_init_append(event, &args);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &id);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &eventId);
    dbus_message_iter_open_container(&args, DBUS_TYPE_VARIANT, "s", &variant);
    dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &empty);
    dbus_message_iter_close_container(&args, &variant);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &timestamp);
    return event;
}

DBusMessage *activate(const std::string &service)
{
    DBusMessage *message = itemCall(service, "org.kde.StatusNotifierItem", "Activate");
    int32_t x = 100, y = 200;
    dbus_message_append_args(message, DBUS_TYPE_INT32, &x, DBUS_TYPE_INT32, &y, DBUS_TYPE_INVALID);
    return message;
}

TEST_F(Tray, ActivationAndMenuClicksBecomeTheGamesEvents)
{
    startWatcher(true);
    ASSERT_TRUE(trayStart());
    ASSERT_TRUE(trayShow("Orbels"));
    std::string service = registeredService();

    struct Step {
        DBusMessage *message;
        const char *error;  // the error the call must give, or null
    };
    // Of these seven calls only the activation and the clicks on 40002 and 40003 may produce
    // events. Hovering and a click on the root are answered but ignored, while an unknown id or
    // method gets an error.
    Step steps[] = {
        {activate(service), nullptr},
        {menuEvent(service, 40002, "hovered"), nullptr},
        {menuEvent(service, 40002, "clicked"), nullptr},
        {menuEvent(service, 0, "clicked"), nullptr},
        {menuEvent(service, 40003, "clicked"), nullptr},
        {menuEvent(service, 777, "clicked"), DBUS_ERROR_INVALID_ARGS},
        {itemCall(service, "org.kde.StatusNotifierItem", "NoSuchMethod"), DBUS_ERROR_UNKNOWN_METHOD},
    };
    for (const Step &step : steps) {
        DBusMessage *reply = call(step.message);
        ASSERT_NE(reply, nullptr);
        if (step.error)
            EXPECT_STREQ(dbus_message_get_error_name(reply), step.error);
        else
            EXPECT_EQ(dbus_message_get_type(reply), DBUS_MESSAGE_TYPE_METHOD_RETURN)
                << dbus_message_get_error_name(reply);
        dbus_message_unref(reply);
    }
    // call() has been gathering events in seen all along; this takes any that the last step left
    // behind.
    pumpTray();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].kind, TRAY_EVENT_ACTIVATE);
    EXPECT_EQ(seen[1].kind, TRAY_EVENT_COMMAND);
    EXPECT_EQ(seen[1].command, TRAY_UNICONIFY_COMMAND);
    EXPECT_EQ(seen[2].kind, TRAY_EVENT_COMMAND);
    EXPECT_EQ(seen[2].command, TRAY_EXIT_COMMAND);
}

TEST_F(Tray, HidingDropsTheNameAndLateClicks)
{
    startWatcher(true);
    ASSERT_TRUE(trayStart());
    ASSERT_TRUE(trayShow("Orbels"));
    std::string first = registeredService();
    const char *unique = nullptr;
    {
        // The panel may still know the game by its unique name after the icon went.
        DBusMessage *owner = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                          "org.freedesktop.DBus", "GetNameOwner");
        const char *name = first.c_str();
        dbus_message_append_args(owner, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
        DBusMessage *reply = call(owner);
        ASSERT_NE(reply, nullptr);
        dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &unique, DBUS_TYPE_INVALID);
        static std::string keep;
        // The unique name points into the reply, which is released just below, so it is copied
        // into a string that lasts for the rest of the test.
        keep = unique ? unique : "";
        unique = keep.c_str();
        dbus_message_unref(reply);
    }
    trayHide();
    EXPECT_FALSE(trayShown());
    EXPECT_TRUE(pumpUntil([&] {
        std::lock_guard<std::mutex> guard(watcher->record.lock);
        for (const std::string &name : watcher->record.vanished)
            if (name == first)
                return true;
        return false;
    })) << "the watcher sees the item's name go";

    // The connection outlives the name, so this call still reaches the game. Any kind of reply
    // will do, but it has to come, and it must leave no event.
    DBusMessage *reply = call(activate(unique));
    ASSERT_NE(reply, nullptr);
    dbus_message_unref(reply);
    pumpTray();
    EXPECT_TRUE(seen.empty()) << "an activation after hiding must not restore the window";

    // Shown again under a new name, and working.
    ASSERT_TRUE(trayShow("Orbels"));
    std::string second;
    // registeredService() would be satisfied by the first registration, so this waits until there
    // are two.
    EXPECT_TRUE(pumpUntil([&] {
        std::lock_guard<std::mutex> guard(watcher->record.lock);
        if (watcher->record.registered.size() < 2)
            return false;
        second = watcher->record.registered.back();
        return true;
    }));
    EXPECT_NE(second, first);
    reply = call(activate(second));
    ASSERT_NE(reply, nullptr);
    dbus_message_unref(reply);
    pumpTray();
    // Nothing had been seen before this activation, so exactly one event shows that the new icon
    // works and the late click was not merely delayed.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, TRAY_EVENT_ACTIVATE);
}

// The session bus dies while the game sits behind its icon: the window is
// hidden and the icon was the only way back, so its loss must bring the game
// back as a click would, once; a bus that goes while no icon is up brings
// nothing.
TEST_F(Tray, ABusThatDiesUnderTheIconBringsTheGameBack)
{
    for (bool iconUp : {true, false}) {
        SCOPED_TRACE(iconUp ? "icon up" : "icon hidden");
        // This replaces busAddress, so it must come before the watcher starts and before the tray
        // reads the variable set on the next line.
        ASSERT_TRUE(startBusDaemon(&busAddress, &ownBus)) << "dbus-daemon did not start";
        setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
        startWatcher(true);
        ASSERT_TRUE(trayStart());
        ASSERT_TRUE(trayShow("Orbels"));
        if (!iconUp)
            trayHide();
        // The tray is not polled between these two stops, so it finds the watcher and the bus gone
        // together, and with the icon up that must still add up to one event.
        stopWatcher();
        stopBusDaemon(&ownBus);
        seen.clear();
        // The loss shows at the first poll after the daemon has gone; a short
        // while more would show a second event.
        if (iconUp)
            pumpUntil([&] { return !seen.empty(); });
        // Polls for about 0.3 seconds more; the sleep sits in the loop's step and so follows each
        // pump.
        for (int i = 0; i < 300; i++, std::this_thread::sleep_for(std::chrono::milliseconds(1)))
            pumpTray();
        EXPECT_FALSE(trayShown());
        if (iconUp) {
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].kind, TRAY_EVENT_ACTIVATE);
        } else {
            EXPECT_TRUE(seen.empty());
        }
        // Ends this pass's tray so that the next one starts afresh on a new daemon. If an
        // assertion leaves the loop early, TearDown does this clean-up instead.
        trayStop();
        busAddress = suiteBusAddress;
        setenv("DBUS_SESSION_BUS_ADDRESS", suiteBusAddress.c_str(), 1);
    }
}

// The panel ends under the icon (it crashed, or is being restarted) while
// the bus stays: the icon went with it, and with it the only way back to the
// hidden window, so the watcher's going brings the game back as a click
// would, once; once back, a hide takes the name off the bus as usual.
TEST_F(Tray, AWatcherThatGoesUnderTheIconBringsTheGameBack)
{
    startWatcher(true);
    ASSERT_TRUE(trayStart());
    ASSERT_TRUE(trayShow("Orbels"));
    std::string service = registeredService();
    ASSERT_FALSE(service.empty());
    stopWatcher();
    // Drops whatever came before, so the single event counted below can only come from the
    // watcher's going.
    seen.clear();
    pumpUntil([&] { return !seen.empty(); });
    for (int i = 0; i < 300; i++, std::this_thread::sleep_for(std::chrono::milliseconds(1)))
        pumpTray();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, TRAY_EVENT_ACTIVATE);
    trayHide();
    EXPECT_FALSE(trayShown());
    // No call() has been made in this test, so the panel connection is opened here.
    if (!panel)
        panel = openBus();
    ASSERT_NE(panel, nullptr);
    // This call may block, since the daemon answers it and not the tray.
    EXPECT_FALSE(dbus_bus_name_has_owner(panel, service.c_str(), nullptr));
}

}  // namespace

#else

// A plain test without the fixture, which is compiled only with D-Bus. The tray functions still
// exist in such a build and must refuse quietly.
TEST(Tray, BuiltWithoutDBusThereIsNoTray)
{
    EXPECT_FALSE(trayStart());
    EXPECT_FALSE(trayShow("Orbels"));
    int command = 0;
    EXPECT_EQ(trayPoll(&command), TRAY_EVENT_NONE);
}

#endif
