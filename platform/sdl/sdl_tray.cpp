// The StatusNotifierItem tray icon over libdbus: the item object, its dbusmenu,
// registration with org.kde.StatusNotifierWatcher and the watcher's going. The
// SDL backend calls it. No threads: only the answers to our own calls to the
// bus and the watcher are waited for, a second at most each; everything else
// is read in trayPoll.
#include "platform/sdl/sdl_tray.h"

#ifndef ORBELS_HAVE_DBUS

// Puts an icon with a two-entry menu into the desktop's tray and turns clicks on it into queued
// events; without ORBELS_HAVE_DBUS, stubs report that there is no tray. trayStart comes first and
// opens the bus, trayShow then takes a bus name and registers it, and trayHide gives the name
// back. trayPoll reads the bus and runs the handlers, which answer from static state and push
// events, and it hands out one event a call. Losing the bus or the watcher is reported as an
// activation too. The handlers and the tray calls share one connection, the `shown` flag and the
// event ring.
bool trayStart()
{
    return false;
}
bool trayShow(const char *)
{
    return false;
}
void trayHide() {}
bool trayShown()
{
    return false;
}
// The command's target is left as it was, so a caller must look at the returned kind first.
int trayPoll(int *)
{
    return TRAY_EVENT_NONE;
}
void trayStop() {}

#else

#include "platform/sdl/sdl_icon.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dbus/dbus.h>
#include <sys/stat.h>
#include <unistd.h>

// Registration passes only a bus name, and a watcher then looks for the item at this conventional
// path, so the path cannot be changed freely.
static const char ITEM_PATH[] = "/StatusNotifierItem";
// Hosts learn this path from the item's "Menu" property, so the registration and that property
// must both use this constant.
static const char MENU_PATH[] = "/MenuBar";
static const char ITEM_INTERFACE[] = "org.kde.StatusNotifierItem";
static const char MENU_INTERFACE[] = "com.canonical.dbusmenu";
// Serves as the watcher's bus name and as its interface name; the match rule in trayStart spells
// it out once more and must agree with it.
static const char WATCHER_NAME[] = "org.kde.StatusNotifierWatcher";
static const char WATCHER_PATH[] = "/StatusNotifierWatcher";
static const char PROPERTIES_INTERFACE[] = "org.freedesktop.DBus.Properties";
static const char INTROSPECTABLE_INTERFACE[] = "org.freedesktop.DBus.Introspectable";

// The watcher answers at once or not at all; a second is plenty on a loaded desktop.
static const int WATCHER_TIMEOUT_MS = 1000;
static const int EVENT_CAPACITY = 16;
static const int TIP_CAPACITY = 64;

// One click waiting for trayPoll. `command` is a menu entry's number for TRAY_EVENT_COMMAND and 0
// for TRAY_EVENT_ACTIVATE.
struct TrayEvent {
    int kind;
    int command;
};

// Null until trayStart succeeds and again after trayStop. It is a private connection that this
// code owns, so it is closed as well as unreferenced.
static DBusConnection *connection;
// True from a sent registration until trayHide, trayStop or the loss of the bus. It gates
// pushEvent and picks the "Status" that hosts read.
static bool shown;
static int registrationCount;
// Kept after trayShow because trayHide has to release exactly the name that was requested.
static char serviceName[96];
// Holds a copy, since hosts ask for the tooltip at some later poll, when the caller's string may
// be gone.
static char tipText[TIP_CAPACITY] = "Orbels";
// A ring: `eventHead` is the oldest entry and `eventCount` the number waiting, so empty and full
// are told apart by the count.
static TrayEvent events[EVENT_CAPACITY];
static int eventHead, eventCount;
// Stays 1, because the menu's entries and labels are fixed; a menu that could change would have to
// raise it for hosts to fetch the layout again.
static uint32_t menuRevision = 1;

// The icon as the protocol wants it: ARGB32, each pixel's bytes in network order.
static const int PIXMAP_SIZES[2] = {16, 32};
// Four bytes a pixel: 1024 bytes here and 4096 for the larger one. trayStart fills both once and
// property reads only copy from them.
static unsigned char pixmap16[16 * 16 * 4];
static unsigned char pixmap32[32 * 32 * 4];

// Draws the icon and splits each pixel by shifts, which gives the same byte order on any host:
// 0xFF102030 becomes FF 10 20 30. `bytes` must hold size * size * 4 bytes.
static void fillPixmap(int size, unsigned char *bytes)
{
    // Room for 32 x 32 pixels, so a larger `size` would overrun it. Being static it keeps 4 KB off
    // the stack and is overwritten by the next call.
    static uint32_t argb[32 * 32];
    drawIcon(size, argb);
    for (int i = 0; i < size * size; i++) {
        bytes[i * 4 + 0] = (unsigned char)(argb[i] >> 24);
        bytes[i * 4 + 1] = (unsigned char)(argb[i] >> 16);
        bytes[i * 4 + 2] = (unsigned char)(argb[i] >> 8);
        bytes[i * 4 + 3] = (unsigned char)argb[i];
    }
}

static void pushEvent(int kind, int command)
{
    // Only an icon that is up may act: a late click after trayHide must not
    // restore or end a game that is already back in its window.
    if (!shown || eventCount == EVENT_CAPACITY)
        return;
    // The slot after the newest entry, wrapped: with head 14 and 3 waiting it is (14 + 3) % 16 =
    // 1. When 16 are waiting the new event is dropped and the older ones stay.
    TrayEvent *event = &events[(eventHead + eventCount) % EVENT_CAPACITY];
    event->kind = kind;
    event->command = command;
    eventCount++;
}

// ---- Marshalling helpers -------------------------------------------------

static void appendBasicVariant(DBusMessageIter *iter, int type, const char *signature, const void *value)
{
    // `value` is the address of the value, as libdbus wants it, and `signature` must name the same
    // type as `type`. The variant has to be closed before anything more is appended to `iter`.
    DBusMessageIter variant;
    dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, signature, &variant);
    dbus_message_iter_append_basic(&variant, type, value);
    dbus_message_iter_close_container(iter, &variant);
}

static void appendStringVariant(DBusMessageIter *iter, const char *text)
{
    // For a string libdbus takes the address of the char pointer, not the pointer itself.
    appendBasicVariant(iter, DBUS_TYPE_STRING, "s", &text);
}

// Writes an a(iiay) array: width, height and pixel bytes for each image. Without the icon the
// array is still opened and closed, so the value keeps its type and is simply empty.
static void appendPixmaps(DBusMessageIter *iter, bool withIcon)
{
    DBusMessageIter array;
    dbus_message_iter_open_container(iter, DBUS_TYPE_ARRAY, "(iiay)", &array);
    for (int i = 0; withIcon && i < 2; i++) {
        int32_t size = PIXMAP_SIZES[i];
        const unsigned char *bytes = size == 16 ? pixmap16 : pixmap32;
        DBusMessageIter entry, data;
        // A struct's signature follows from what is put in it, so null is passed here, while
        // arrays and variants must name theirs up front.
        dbus_message_iter_open_container(&array, DBUS_TYPE_STRUCT, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_INT32, &size);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_INT32, &size);
        dbus_message_iter_open_container(&entry, DBUS_TYPE_ARRAY, "y", &data);
        // Takes the address of the pointer to the bytes, and the element count, which for bytes
        // equals the length: 16 * 16 * 4 = 1024.
        dbus_message_iter_append_fixed_array(&data, DBUS_TYPE_BYTE, &bytes, size * size * 4);
        dbus_message_iter_close_container(&entry, &data);
        dbus_message_iter_close_container(&array, &entry);
    }
    dbus_message_iter_close_container(iter, &array);
}

// ---- The item's properties -----------------------------------------------

static const char *const ITEM_PROPERTIES[] = {"Category",
                                              "Id",
                                              "Title",
                                              "Status",
                                              "WindowId",
                                              "IconName",
                                              "IconPixmap",
                                              "OverlayIconName",
                                              "OverlayIconPixmap",
                                              "AttentionIconName",
                                              "AttentionIconPixmap",
                                              "AttentionMovieName",
                                              "ToolTip",
                                              "ItemIsMenu",
                                              "Menu"};

// Appends the property's value as a variant; false for a name we do not have.
static bool appendItemProperty(DBusMessageIter *iter, const char *name)
{
    // Each name in ITEM_PROPERTIES needs a branch below: GetAll writes the key first and ignores
    // the result, so a name without one would leave a dictionary entry with no value. The value
    // types must also match ITEM_INTROSPECTION.
    if (strcmp(name, "Category") == 0) {
        appendStringVariant(iter, "ApplicationStatus");
    } else if (strcmp(name, "Id") == 0) {
        appendStringVariant(iter, "orbels");
    } else if (strcmp(name, "Title") == 0) {
        appendStringVariant(iter, "Orbels");
    } else if (strcmp(name, "Status") == 0) {
        // A watcher may ask as soon as trayShow has sent the registration, yet it reads "Active":
        // the question is answered in a later trayPoll, when `shown` is already set.
        appendStringVariant(iter, shown ? "Active" : "Passive");
    } else if (strcmp(name, "WindowId") == 0) {
        int32_t none = 0;
        appendBasicVariant(iter, DBUS_TYPE_INT32, "i", &none);
    } else if (strcmp(name, "IconName") == 0 || strcmp(name, "OverlayIconName") == 0 ||
               strcmp(name, "AttentionIconName") == 0 || strcmp(name, "AttentionMovieName") == 0) {
        appendStringVariant(iter, "");
    } else if (strcmp(name, "IconPixmap") == 0 || strcmp(name, "OverlayIconPixmap") == 0 ||
               strcmp(name, "AttentionIconPixmap") == 0) {
        DBusMessageIter variant;
        dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, "a(iiay)", &variant);
        // The overlay and attention icons get an empty array of the same type, so a host finds the
        // property but no image.
        appendPixmaps(&variant, strcmp(name, "IconPixmap") == 0);
        dbus_message_iter_close_container(iter, &variant);
    } else if (strcmp(name, "ToolTip") == 0) {
        DBusMessageIter variant, tip;
        const char *iconName = "";
        const char *title = tipText;
        const char *description = "";
        // The struct's fields are positional: icon name, pixmaps, title, description. Their order
        // below must follow the signature, and the inner container is closed before the outer one.
        dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, "(sa(iiay)ss)", &variant);
        dbus_message_iter_open_container(&variant, DBUS_TYPE_STRUCT, nullptr, &tip);
        dbus_message_iter_append_basic(&tip, DBUS_TYPE_STRING, &iconName);
        appendPixmaps(&tip, false);
        dbus_message_iter_append_basic(&tip, DBUS_TYPE_STRING, &title);
        dbus_message_iter_append_basic(&tip, DBUS_TYPE_STRING, &description);
        dbus_message_iter_close_container(&variant, &tip);
        dbus_message_iter_close_container(iter, &variant);
    } else if (strcmp(name, "ItemIsMenu") == 0) {
        // libdbus reads a boolean through a four-byte dbus_bool_t; the address of a C++ bool would
        // make it read past the variable.
        dbus_bool_t no = FALSE;
        appendBasicVariant(iter, DBUS_TYPE_BOOLEAN, "b", &no);
    } else if (strcmp(name, "Menu") == 0) {
        // A pointer variable is needed because the helper takes the address of a char pointer,
        // which the array MENU_PATH cannot give.
        const char *path = MENU_PATH;
        appendBasicVariant(iter, DBUS_TYPE_OBJECT_PATH, "o", &path);
    } else {
        return false;
    }
    return true;
}

// ---- The menu's properties and layout ------------------------------------

static const char *const MENU_PROPERTIES[] = {"Version", "TextDirection", "Status", "IconThemePath"};

// Follows the same contract as appendItemProperty: one variant and true, or nothing appended and
// false, with a branch for each name in MENU_PROPERTIES.
static bool appendMenuProperty(DBusMessageIter *iter, const char *name)
{
    if (strcmp(name, "Version") == 0) {
        uint32_t version = 3;
        appendBasicVariant(iter, DBUS_TYPE_UINT32, "u", &version);
    } else if (strcmp(name, "TextDirection") == 0) {
        appendStringVariant(iter, "ltr");
    } else if (strcmp(name, "Status") == 0) {
        appendStringVariant(iter, "normal");
    } else if (strcmp(name, "IconThemePath") == 0) {
        DBusMessageIter variant, array;
        dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, "as", &variant);
        // An empty string array still has to be opened and closed, or the variant would lack the
        // value that its "as" signature promises.
        dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "s", &array);
        dbus_message_iter_close_container(&variant, &array);
        dbus_message_iter_close_container(iter, &variant);
    } else {
        return false;
    }
    return true;
}

// The menu: item 0 is the root, the two entries carry the command numbers.
static const int MENU_ITEM_IDS[2] = {TRAY_UNICONIFY_COMMAND, TRAY_EXIT_COMMAND};

// The menu handlers ask this before using a caller's id. Since 0 is the root, a command number of
// 0 could never be clicked.
static bool menuItemExists(int32_t id)
{
    return id == 0 || id == TRAY_UNICONIFY_COMMAND || id == TRAY_EXIT_COMMAND;
}

// The property names a caller asked for. The pointers lead into the message being answered, so a
// filter must not outlive that message.
struct NameFilter {
    const char *names[16];
    int count;
};

static bool wanted(const NameFilter *filter, const char *name)
{
    // dbusmenu takes an empty list of names as a request for all properties.
    if (filter->count == 0)
        return true;
    for (int i = 0; i < filter->count; i++) {
        if (strcmp(filter->names[i], name) == 0)
            return true;
    }
    return false;
}

static void appendStringEntry(DBusMessageIter *dict, const char *key, const char *value)
{
    DBusMessageIter entry;
    // A dictionary entry is a container of its own holding exactly one key and one value, in that
    // order.
    dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
    appendStringVariant(&entry, value);
    dbus_message_iter_close_container(dict, &entry);
}

// The item's a{sv}. "Uniconify" comes first: dbusmenu has no default-item mark,
// and the first item is where a menu's reader looks for the main action.
static void appendMenuItemProperties(DBusMessageIter *iter, int32_t id, const NameFilter *filter)
{
    DBusMessageIter dict;
    // The dictionary is written even if the filter leaves nothing to put in it, because the layout
    // and group replies have a fixed place for it.
    dbus_message_iter_open_container(iter, DBUS_TYPE_ARRAY, "{sv}", &dict);
    if (id == 0) {
        if (wanted(filter, "children-display"))
            appendStringEntry(&dict, "children-display", "submenu");
    } else if (wanted(filter, "label")) {
        // Whatever is neither the root nor the uniconify command gets the label "Exit", so callers
        // must have checked the id or taken it from the menu's own list.
        appendStringEntry(&dict, "label", id == TRAY_UNICONIFY_COMMAND ? "Uniconify" : "Exit");
    }
    dbus_message_iter_close_container(iter, &dict);
}

// Writes one node as (id, properties, children) and calls itself for the root's entries. Depth 0
// means the node alone and a negative depth means no limit: the root at depth 1 lists both
// entries, each with an empty child array.
static void appendLayout(DBusMessageIter *iter, int32_t id, int depth, const NameFilter *filter)
{
    DBusMessageIter node, children;
    dbus_message_iter_open_container(iter, DBUS_TYPE_STRUCT, nullptr, &node);
    dbus_message_iter_append_basic(&node, DBUS_TYPE_INT32, &id);
    appendMenuItemProperties(&node, id, filter);
    dbus_message_iter_open_container(&node, DBUS_TYPE_ARRAY, "v", &children);
    if (id == 0 && depth != 0) {
        for (int32_t child : MENU_ITEM_IDS) {
            DBusMessageIter variant;
            // Children travel as variants, each wrapping a whole node, because a D-Bus signature
            // cannot refer to itself.
            dbus_message_iter_open_container(&children, DBUS_TYPE_VARIANT, "(ia{sv}av)", &variant);
            // A limit counts down by one a level, 1 becoming 0, while a negative depth stays -1.
            // The entries have no children, so the recursion ends one level below the root.
            appendLayout(&variant, child, depth < 0 ? -1 : depth - 1, filter);
            dbus_message_iter_close_container(&children, &variant);
        }
    }
    dbus_message_iter_close_container(&node, &children);
    dbus_message_iter_close_container(iter, &node);
}

// Reads the array at `iter` into the filter and returns false when something else is there. The
// names are borrowed from the message, not copied.
static bool readNameFilter(DBusMessageIter *iter, NameFilter *filter)
{
    filter->count = 0;
    if (dbus_message_iter_get_arg_type(iter) != DBUS_TYPE_ARRAY)
        return false;
    DBusMessageIter array;
    dbus_message_iter_recurse(iter, &array);
    while (dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_STRING) {
        const char *name;
        dbus_message_iter_get_basic(&array, &name);
        // Names beyond the sixteenth are passed over, which keeps the fixed array from overflowing
        // however long the caller's list is.
        if (filter->count < 16)
            filter->names[filter->count++] = name;
        dbus_message_iter_next(&array);
    }
    return true;
}

static void menuClicked(int32_t id, const char *eventId)
{
    // Hosts also report events such as hovering or opening, and these are ignored, as is a click
    // on the root. The entry's id is passed on directly as the command.
    if (strcmp(eventId, "clicked") == 0 && id != 0 && menuItemExists(id))
        pushEvent(TRAY_EVENT_COMMAND, id);
}

// ---- Method dispatch -----------------------------------------------------

// Both objects answer property reads and introspection the same way.
#define STANDARD_INTERFACES_XML                                                                                        \
    " <interface name=\"org.freedesktop.DBus.Properties\">\n"                                                          \
    "  <method name=\"Get\"><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/><arg type=\"v\" "      \
    "direction=\"out\"/></method>\n"                                                                                   \
    "  <method name=\"GetAll\"><arg type=\"s\" direction=\"in\"/><arg type=\"a{sv}\" direction=\"out\"/></method>\n"   \
    " </interface>\n"                                                                                                  \
    " <interface name=\"org.freedesktop.DBus.Introspectable\">\n"                                                      \
    "  <method name=\"Introspect\"><arg type=\"s\" direction=\"out\"/></method>\n"                                     \
    " </interface>\n"                                                                                                  \
    "</node>\n"

// Must agree with ITEM_PROPERTIES, with the types written by appendItemProperty and with the
// methods that itemMessage answers. The shared part at the end also closes the node, so nothing
// can follow it.
static const char ITEM_INTROSPECTION[] = DBUS_INTROSPECT_1_0_XML_DOCTYPE_DECL_NODE
    "<node>\n"
    " <interface name=\"org.kde.StatusNotifierItem\">\n"
    "  <property name=\"Category\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"Id\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"Title\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"Status\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"WindowId\" type=\"i\" access=\"read\"/>\n"
    "  <property name=\"IconName\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"IconPixmap\" type=\"a(iiay)\" access=\"read\"/>\n"
    "  <property name=\"OverlayIconName\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"OverlayIconPixmap\" type=\"a(iiay)\" access=\"read\"/>\n"
    "  <property name=\"AttentionIconName\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"AttentionIconPixmap\" type=\"a(iiay)\" access=\"read\"/>\n"
    "  <property name=\"AttentionMovieName\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\"/>\n"
    "  <property name=\"ItemIsMenu\" type=\"b\" access=\"read\"/>\n"
    "  <property name=\"Menu\" type=\"o\" access=\"read\"/>\n"
    "  <method name=\"ContextMenu\"><arg name=\"x\" type=\"i\" direction=\"in\"/><arg name=\"y\" type=\"i\" "
    "direction=\"in\"/></method>\n"
    "  <method name=\"Activate\"><arg name=\"x\" type=\"i\" direction=\"in\"/><arg name=\"y\" type=\"i\" "
    "direction=\"in\"/></method>\n"
    "  <method name=\"SecondaryActivate\"><arg name=\"x\" type=\"i\" direction=\"in\"/><arg name=\"y\" type=\"i\" "
    "direction=\"in\"/></method>\n"
    "  <method name=\"Scroll\"><arg name=\"delta\" type=\"i\" direction=\"in\"/><arg name=\"orientation\" type=\"s\" "
    "direction=\"in\"/></method>\n"
    "  <signal name=\"NewTitle\"/>\n"
    "  <signal name=\"NewIcon\"/>\n"
    "  <signal name=\"NewAttentionIcon\"/>\n"
    "  <signal name=\"NewOverlayIcon\"/>\n"
    "  <signal name=\"NewToolTip\"/>\n"
    "  <signal name=\"NewStatus\"><arg name=\"status\" type=\"s\"/></signal>\n"
    " </interface>\n" STANDARD_INTERFACES_XML;

// The argument types here are those that the menu handlers check and write; a changed handler
// needs its line here changed as well.
static const char MENU_INTROSPECTION[] = DBUS_INTROSPECT_1_0_XML_DOCTYPE_DECL_NODE
    "<node>\n"
    " <interface name=\"com.canonical.dbusmenu\">\n"
    "  <property name=\"Version\" type=\"u\" access=\"read\"/>\n"
    "  <property name=\"TextDirection\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"Status\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"IconThemePath\" type=\"as\" access=\"read\"/>\n"
    "  <method name=\"GetLayout\"><arg type=\"i\" name=\"parentId\" direction=\"in\"/><arg type=\"i\" "
    "name=\"recursionDepth\" direction=\"in\"/><arg type=\"as\" name=\"propertyNames\" direction=\"in\"/><arg "
    "type=\"u\" name=\"revision\" direction=\"out\"/><arg type=\"(ia{sv}av)\" name=\"layout\" "
    "direction=\"out\"/></method>\n"
    "  <method name=\"GetGroupProperties\"><arg type=\"ai\" name=\"ids\" direction=\"in\"/><arg type=\"as\" "
    "name=\"propertyNames\" direction=\"in\"/><arg type=\"a(ia{sv})\" name=\"properties\" "
    "direction=\"out\"/></method>\n"
    "  <method name=\"GetProperty\"><arg type=\"i\" name=\"id\" direction=\"in\"/><arg type=\"s\" name=\"name\" "
    "direction=\"in\"/><arg type=\"v\" name=\"value\" direction=\"out\"/></method>\n"
    "  <method name=\"Event\"><arg type=\"i\" name=\"id\" direction=\"in\"/><arg type=\"s\" name=\"eventId\" "
    "direction=\"in\"/><arg type=\"v\" name=\"data\" direction=\"in\"/><arg type=\"u\" name=\"timestamp\" "
    "direction=\"in\"/></method>\n"
    "  <method name=\"EventGroup\"><arg type=\"a(isvu)\" name=\"events\" direction=\"in\"/><arg type=\"ai\" "
    "name=\"idErrors\" direction=\"out\"/></method>\n"
    "  <method name=\"AboutToShow\"><arg type=\"i\" name=\"id\" direction=\"in\"/><arg type=\"b\" name=\"needUpdate\" "
    "direction=\"out\"/></method>\n"
    "  <method name=\"AboutToShowGroup\"><arg type=\"ai\" name=\"ids\" direction=\"in\"/><arg type=\"ai\" "
    "name=\"updatesNeeded\" direction=\"out\"/><arg type=\"ai\" name=\"idErrors\" direction=\"out\"/></method>\n"
    "  <signal name=\"ItemsPropertiesUpdated\"><arg type=\"a(ia{sv})\"/><arg type=\"a(ias)\"/></signal>\n"
    "  <signal name=\"LayoutUpdated\"><arg type=\"u\"/><arg type=\"i\"/></signal>\n"
    "  <signal name=\"ItemActivationRequested\"><arg type=\"i\"/><arg type=\"u\"/></signal>\n"
    " </interface>\n" STANDARD_INTERFACES_XML;

// Takes over the caller's reference. Sending only queues the message with a reference of libdbus's
// own, so ours is dropped right away; a null reply, which libdbus gives when memory runs out, is
// skipped.
static void sendAndUnref(DBusMessage *reply)
{
    if (!reply)
        return;
    dbus_connection_send(connection, reply, nullptr);
    dbus_message_unref(reply);
}

static void replyError(DBusMessage *message, const char *name, const char *text)
{
    sendAndUnref(dbus_message_new_error(message, name, text));
}

static bool isMethod(DBusMessage *message, const char *interface, const char *member)
{
    // A caller may leave the interface out; the member name alone then decides.
    const char *given = dbus_message_get_interface(message);
    return (given == nullptr || strcmp(given, interface) == 0) && strcmp(dbus_message_get_member(message), member) == 0;
}

// Appends one property's value as a variant, or appends nothing and returns false for an unknown
// name. The "Get" branch relies on that to throw away the reply it has begun.
typedef bool (*PropertyAppender)(DBusMessageIter *, const char *);

// Properties.Get and GetAll for one object: its interface, names and values.
static bool handleProperties(DBusMessage *message, const char *interface, const char *const *names, int nameCount,
                             PropertyAppender append)
{
    // A true result means that the message has been answered, if only with an error, so the caller
    // must not reply again. False leaves it to the object's own methods.
    if (isMethod(message, PROPERTIES_INTERFACE, "Get")) {
        const char *asked = nullptr;
        const char *property = nullptr;
        // The order matters: `asked` is compared only once the arguments have been read, as it is
        // still null when reading them fails.
        if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &asked, DBUS_TYPE_STRING, &property,
                                   DBUS_TYPE_INVALID) ||
            strcmp(asked, interface) != 0) {
            replyError(message, DBUS_ERROR_UNKNOWN_INTERFACE, "No such interface");
            return true;
        }
        DBusMessage *reply = dbus_message_new_method_return(message);
        DBusMessageIter iter;
        dbus_message_iter_init_append(reply, &iter);
        if (!append(&iter, property)) {
            // The reply was begun before the name was known to exist, so it is dropped unsent and
            // an error goes out in its place; a call gets one answer.
            dbus_message_unref(reply);
            replyError(message, DBUS_ERROR_UNKNOWN_PROPERTY, "No such property");
            return true;
        }
        sendAndUnref(reply);
        return true;
    }
    if (isMethod(message, PROPERTIES_INTERFACE, "GetAll")) {
        const char *asked = nullptr;
        if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &asked, DBUS_TYPE_INVALID)) {
            replyError(message, DBUS_ERROR_INVALID_ARGS, "Expected an interface name");
            return true;
        }
        DBusMessage *reply = dbus_message_new_method_return(message);
        DBusMessageIter iter, dict;
        dbus_message_iter_init_append(reply, &iter);
        dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "{sv}", &dict);
        // Another interface of ours has no properties: an empty dictionary.
        for (int i = 0; strcmp(asked, interface) == 0 && i < nameCount; i++) {
            DBusMessageIter entry;
            dbus_message_iter_open_container(&dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
            // The key goes in before the value, and the address of the table's element serves as
            // the pointer to a char pointer that libdbus expects.
            dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &names[i]);
            append(&entry, names[i]);
            dbus_message_iter_close_container(&dict, &entry);
        }
        dbus_message_iter_close_container(&iter, &dict);
        sendAndUnref(reply);
        return true;
    }
    // Refused without reading the arguments, since neither object has a property that can be
    // written.
    if (isMethod(message, PROPERTIES_INTERFACE, "Set")) {
        replyError(message, DBUS_ERROR_PROPERTY_READ_ONLY, "Read-only property");
        return true;
    }
    return false;
}

static bool handleIntrospect(DBusMessage *message, const char *xml)
{
    // False means that it was some other method and nothing was sent, so the caller can go on
    // trying.
    if (!isMethod(message, INTROSPECTABLE_INTERFACE, "Introspect"))
        return false;
    DBusMessage *reply = dbus_message_new_method_return(message);
    dbus_message_append_args(reply, DBUS_TYPE_STRING, &xml, DBUS_TYPE_INVALID);
    sendAndUnref(reply);
    return true;
}

static void replyEmpty(DBusMessage *message)
{
    // A method without results still needs its empty return, or a caller that waits for one would
    // run into its timeout.
    sendAndUnref(dbus_message_new_method_return(message));
}

static DBusHandlerResult itemMessage(DBusConnection *, DBusMessage *message, void *)
{
    // Signals and replies are not for this object and may not be answered; libdbus is left to pass
    // them on.
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL)
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    // The standard interfaces are tried first, so a "Get" that names no interface is taken as a
    // property read. Each helper that returns true has already replied.
    if (handleIntrospect(message, ITEM_INTROSPECTION) ||
        handleProperties(message, ITEM_INTERFACE, ITEM_PROPERTIES,
                         (int)(sizeof ITEM_PROPERTIES / sizeof ITEM_PROPERTIES[0]), appendItemProperty))
        return DBUS_HANDLER_RESULT_HANDLED;
    if (isMethod(message, ITEM_INTERFACE, "Activate")) {
        // A host's activation is the tray icon's activate event.
        pushEvent(TRAY_EVENT_ACTIVATE, 0);
        replyEmpty(message);
    } else if (isMethod(message, ITEM_INTERFACE, "ContextMenu") ||
               isMethod(message, ITEM_INTERFACE, "SecondaryActivate") || isMethod(message, ITEM_INTERFACE, "Scroll")) {
        // The host draws our menu itself from the dbusmenu; nothing else to do.
        replyEmpty(message);
    } else {
        // The error is an answer too, so the result below is still "handled" and libdbus does not
        // add an error of its own.
        replyError(message, DBUS_ERROR_UNKNOWN_METHOD, "No such method");
    }
    return DBUS_HANDLER_RESULT_HANDLED;
}

// Answers with the revision and the tree under `parent`. The arguments are read one by one, and
// `ok` stops the chain at the first missing or wrong one, so `filter` is used only after
// readNameFilter has set it.
static void handleGetLayout(DBusMessage *message)
{
    DBusMessageIter args;
    int32_t parent = 0, depth = -1;
    NameFilter filter;
    bool ok = dbus_message_iter_init(message, &args) && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_INT32;
    if (ok) {
        dbus_message_iter_get_basic(&args, &parent);
        ok = dbus_message_iter_next(&args) && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_INT32;
    }
    if (ok) {
        dbus_message_iter_get_basic(&args, &depth);
        ok = dbus_message_iter_next(&args) && readNameFilter(&args, &filter);
    }
    if (!ok) {
        replyError(message, DBUS_ERROR_INVALID_ARGS, "Expected (i, i, as)");
        return;
    }
    // appendLayout does not check ids itself, so an unknown parent has to be turned away here.
    if (!menuItemExists(parent)) {
        replyError(message, DBUS_ERROR_INVALID_ARGS, "No such menu item");
        return;
    }
    DBusMessage *reply = dbus_message_new_method_return(message);
    DBusMessageIter iter;
    dbus_message_iter_init_append(reply, &iter);
    dbus_message_iter_append_basic(&iter, DBUS_TYPE_UINT32, &menuRevision);
    appendLayout(&iter, parent, depth, &filter);
    sendAndUnref(reply);
}

static void handleGetGroupProperties(DBusMessage *message)
{
    // Two readers of one message: `ids` stays inside the first array while `args` moves on to the
    // names, so the ids can be walked after the filter has been read.
    DBusMessageIter args, ids;
    NameFilter filter;
    if (!dbus_message_iter_init(message, &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_ARRAY) {
        replyError(message, DBUS_ERROR_INVALID_ARGS, "Expected (ai, as)");
        return;
    }
    dbus_message_iter_recurse(&args, &ids);
    if (!dbus_message_iter_next(&args) || !readNameFilter(&args, &filter)) {
        replyError(message, DBUS_ERROR_INVALID_ARGS, "Expected (ai, as)");
        return;
    }
    DBusMessage *reply = dbus_message_new_method_return(message);
    DBusMessageIter iter, array;
    dbus_message_iter_init_append(reply, &iter);
    dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "(ia{sv})", &array);
    // An empty id list asks for every item.
    bool all = dbus_message_iter_get_arg_type(&ids) != DBUS_TYPE_INT32;
    int32_t everyId[3] = {0, TRAY_UNICONIFY_COMMAND, TRAY_EXIT_COMMAND};
    for (int i = 0; all && i < 3; i++) {
        DBusMessageIter entry;
        dbus_message_iter_open_container(&array, DBUS_TYPE_STRUCT, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_INT32, &everyId[i]);
        appendMenuItemProperties(&entry, everyId[i], &filter);
        dbus_message_iter_close_container(&array, &entry);
    }
    // Ids not in the menu are left out of the reply without an error, so the answer may hold fewer
    // entries than were asked for.
    while (!all && dbus_message_iter_get_arg_type(&ids) == DBUS_TYPE_INT32) {
        int32_t id;
        dbus_message_iter_get_basic(&ids, &id);
        if (menuItemExists(id)) {
            DBusMessageIter entry;
            dbus_message_iter_open_container(&array, DBUS_TYPE_STRUCT, nullptr, &entry);
            dbus_message_iter_append_basic(&entry, DBUS_TYPE_INT32, &id);
            appendMenuItemProperties(&entry, id, &filter);
            dbus_message_iter_close_container(&array, &entry);
        }
        dbus_message_iter_next(&ids);
    }
    dbus_message_iter_close_container(&iter, &array);
    sendAndUnref(reply);
}

static void handleGetProperty(DBusMessage *message)
{
    int32_t id = 0;
    const char *name = nullptr;
    if (!dbus_message_get_args(message, nullptr, DBUS_TYPE_INT32, &id, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID) ||
        !menuItemExists(id)) {
        replyError(message, DBUS_ERROR_INVALID_ARGS, "No such menu item");
        return;
    }
    // Stays null for a property the item does not have, such as "label" on the root or
    // "children-display" on an entry, and that becomes an error. The values must match those in
    // appendMenuItemProperties.
    const char *value = nullptr;
    if (id == 0 && strcmp(name, "children-display") == 0)
        value = "submenu";
    else if (id != 0 && strcmp(name, "label") == 0)
        value = id == TRAY_UNICONIFY_COMMAND ? "Uniconify" : "Exit";
    if (!value) {
        replyError(message, DBUS_ERROR_INVALID_ARGS, "No such property");
        return;
    }
    DBusMessage *reply = dbus_message_new_method_return(message);
    DBusMessageIter iter;
    dbus_message_iter_init_append(reply, &iter);
    appendStringVariant(&iter, value);
    sendAndUnref(reply);
}

// Reads only the id and the event's name; the data and timestamp that follow are neither checked
// nor used.
static void handleEvent(DBusMessage *message)
{
    DBusMessageIter args;
    int32_t id = 0;
    const char *eventId = nullptr;
    if (!dbus_message_iter_init(message, &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_INT32) {
        replyError(message, DBUS_ERROR_INVALID_ARGS, "Expected (i, s, v, u)");
        return;
    }
    dbus_message_iter_get_basic(&args, &id);
    if (!dbus_message_iter_next(&args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING) {
        replyError(message, DBUS_ERROR_INVALID_ARGS, "Expected (i, s, v, u)");
        return;
    }
    dbus_message_iter_get_basic(&args, &eventId);
    if (!menuItemExists(id)) {
        replyError(message, DBUS_ERROR_INVALID_ARGS, "No such menu item");
        return;
    }
    // The click is only queued here and the game acts on it after trayPoll returns it. The host
    // gets its empty reply even if pushEvent dropped the event.
    menuClicked(id, eventId);
    replyEmpty(message);
}

// The batched form of handleEvent: known ids go to menuClicked, unknown ones are collected in the
// reply, and one bad id does not stop the rest.
static void handleEventGroup(DBusMessage *message)
{
    DBusMessageIter args, array;
    if (!dbus_message_iter_init(message, &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_ARRAY) {
        replyError(message, DBUS_ERROR_INVALID_ARGS, "Expected a(isvu)");
        return;
    }
    DBusMessage *reply = dbus_message_new_method_return(message);
    DBusMessageIter iter, errors;
    dbus_message_iter_init_append(reply, &iter);
    dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "i", &errors);
    dbus_message_iter_recurse(&args, &array);
    while (dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_STRUCT) {
        DBusMessageIter event;
        // An entry that does not begin with an int32 keeps id 0. The root exists but cannot be
        // clicked, so such an entry causes neither a click nor an error id.
        int32_t id = 0;
        const char *eventId = "";
        dbus_message_iter_recurse(&array, &event);
        if (dbus_message_iter_get_arg_type(&event) == DBUS_TYPE_INT32) {
            dbus_message_iter_get_basic(&event, &id);
            if (dbus_message_iter_next(&event) && dbus_message_iter_get_arg_type(&event) == DBUS_TYPE_STRING)
                dbus_message_iter_get_basic(&event, &eventId);
        }
        if (menuItemExists(id))
            menuClicked(id, eventId);
        else
            dbus_message_iter_append_basic(&errors, DBUS_TYPE_INT32, &id);
        dbus_message_iter_next(&array);
    }
    dbus_message_iter_close_container(&iter, &errors);
    sendAndUnref(reply);
}

static DBusHandlerResult menuMessage(DBusConnection *, DBusMessage *message, void *)
{
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL)
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    // As with the item, the standard interfaces come first and the menu's own methods are matched
    // only when neither helper took the message.
    if (handleIntrospect(message, MENU_INTROSPECTION) ||
        handleProperties(message, MENU_INTERFACE, MENU_PROPERTIES,
                         (int)(sizeof MENU_PROPERTIES / sizeof MENU_PROPERTIES[0]), appendMenuProperty))
        return DBUS_HANDLER_RESULT_HANDLED;
    if (isMethod(message, MENU_INTERFACE, "GetLayout")) {
        handleGetLayout(message);
    } else if (isMethod(message, MENU_INTERFACE, "GetGroupProperties")) {
        handleGetGroupProperties(message);
    } else if (isMethod(message, MENU_INTERFACE, "GetProperty")) {
        handleGetProperty(message);
    } else if (isMethod(message, MENU_INTERFACE, "Event")) {
        handleEvent(message);
    } else if (isMethod(message, MENU_INTERFACE, "EventGroup")) {
        handleEventGroup(message);
    } else if (isMethod(message, MENU_INTERFACE, "AboutToShow")) {
        DBusMessage *reply = dbus_message_new_method_return(message);
        // Tells the host that the layout it has is still good, which holds because the menu never
        // changes.
        dbus_bool_t noUpdate = FALSE;
        dbus_message_append_args(reply, DBUS_TYPE_BOOLEAN, &noUpdate, DBUS_TYPE_INVALID);
        sendAndUnref(reply);
    } else if (isMethod(message, MENU_INTERFACE, "AboutToShowGroup")) {
        DBusMessage *reply = dbus_message_new_method_return(message);
        DBusMessageIter iter, updates, errors;
        dbus_message_iter_init_append(reply, &iter);
        // Both result arrays are empty but must be present, and the first has to be closed before
        // the second is opened on the same iterator.
        dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "i", &updates);
        dbus_message_iter_close_container(&iter, &updates);
        dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "i", &errors);
        dbus_message_iter_close_container(&iter, &errors);
        sendAndUnref(reply);
    } else {
        replyError(message, DBUS_ERROR_UNKNOWN_METHOD, "No such method");
    }
    return DBUS_HANDLER_RESULT_HANDLED;
}

// ---- Connection and registration -----------------------------------------

// A call to the bus daemon itself that waits at most WATCHER_TIMEOUT_MS, where
// libdbus's own dbus_bus_* calls would wait 25 seconds on a bus that is silent.
static DBusMessage *callBusDaemon(DBusConnection *bus, DBusMessage *call)
{
    // Uses up the caller's reference to `call` and returns a reply that the caller must
    // unreference, or null on an error or timeout. The error's text is freed unread, so null is
    // all a caller learns.
    DBusError error;
    dbus_error_init(&error);
    DBusMessage *reply = dbus_connection_send_with_reply_and_block(bus, call, WATCHER_TIMEOUT_MS, &error);
    dbus_message_unref(call);
    dbus_error_free(&error);
    return reply;
}

// The Hello that dbus_bus_register would send, with our own timeout.
static bool registerOnBus(DBusConnection *bus)
{
    // The daemon accepts no other request before Hello, so this has to run before names are
    // requested or match rules added.
    DBusMessage *reply = callBusDaemon(
        bus, dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, "Hello"));
    if (!reply)
        return false;
    const char *name = nullptr;
    DBusError error;
    dbus_error_init(&error);
    // `name` points into the reply, so libdbus is given the unique name before the reply is
    // released.
    bool ok = dbus_message_get_args(reply, &error, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID) && name &&
              dbus_bus_set_unique_name(bus, name);
    dbus_error_free(&error);
    dbus_message_unref(reply);
    return ok;
}

// RequestName or ReleaseName; the daemon's numeric answer, or 0 when none came.
static dbus_uint32_t nameCall(const char *member, const char *name, bool withFlags)
{
    DBusMessage *call = dbus_message_new_method_call(DBUS_SERVICE_DBUS, DBUS_PATH_DBUS, DBUS_INTERFACE_DBUS, member);
    // If another connection owns the name, the daemon says so at once and does not put us in a
    // queue for it. ReleaseName takes no flags, and an extra argument would not fit its signature.
    dbus_uint32_t flags = DBUS_NAME_FLAG_DO_NOT_QUEUE;
    if (withFlags)
        dbus_message_append_args(call, DBUS_TYPE_STRING, &name, DBUS_TYPE_UINT32, &flags, DBUS_TYPE_INVALID);
    else
        dbus_message_append_args(call, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    DBusMessage *reply = callBusDaemon(connection, call);
    if (!reply)
        return 0;
    // 0 can stand for "no answer" because the daemon's result codes for both calls start at 1.
    dbus_uint32_t result = 0;
    if (!dbus_message_get_args(reply, nullptr, DBUS_TYPE_UINT32, &result, DBUS_TYPE_INVALID))
        result = 0;
    dbus_message_unref(reply);
    return result;
}

// The session bus from DBUS_SESSION_BUS_ADDRESS, or the per-user bus socket.
// Never libdbus's autolaunch, which would start a bus of its own for the game.
static DBusConnection *openSessionBus()
{
    const char *address = getenv("DBUS_SESSION_BUS_ADDRESS");
    char fallback[512];
    // A variable that is set but empty is treated like a missing one.
    if (!address || !address[0]) {
        const char *runtime = getenv("XDG_RUNTIME_DIR");
        struct stat info;
        if (!runtime || !runtime[0])
            return nullptr;
        // The buffer is used twice: first as a file path for stat, then as a bus address. With a
        // runtime directory of /run/user/1000 it holds "/run/user/1000/bus" and after that
        // "unix:path=/run/user/1000/bus".
        snprintf(fallback, sizeof fallback, "%s/bus", runtime);
        // Checked beforehand so that a desktop without a bus socket, or with some other file
        // there, simply has no tray.
        if (stat(fallback, &info) != 0 || !S_ISSOCK(info.st_mode))
            return nullptr;
        snprintf(fallback, sizeof fallback, "unix:path=%s/bus", runtime);
        address = fallback;
    }
    DBusError error;
    dbus_error_init(&error);
    // A private connection is not shared with other users of libdbus in the process, which is why
    // it may be closed here and in trayStop.
    DBusConnection *bus = dbus_connection_open_private(address, &error);
    if (!bus) {
        dbus_error_free(&error);
        return nullptr;
    }
    if (!registerOnBus(bus)) {
        // A private connection must be closed before its last reference is dropped.
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
        return nullptr;
    }
    // With this on, libdbus would end the process when the bus goes away; trayPoll has to survive
    // that to bring a hidden game back.
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    return bus;
}

// The watcher's name losing its owner: the panel ended (a crash, a restart)
// and took our icon with it while the bus stayed; a watcher that takes the
// name over knows nothing of the icon either. As with the bus's loss, a game
// hidden behind the icon would have no way back, so it counts as a click.
static DBusHandlerResult watcherMessage(DBusConnection *, DBusMessage *message, void *)
{
    if (dbus_message_is_signal(message, DBUS_INTERFACE_DBUS, "NameOwnerChanged")) {
        // The signal carries the name, its old owner and its new one. An empty old owner means
        // that a watcher has just appeared, so there was no icon to lose and no event is pushed.
        const char *name = "", *before = "", *after = "";
        if (dbus_message_get_args(message, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &before,
                                  DBUS_TYPE_STRING, &after, DBUS_TYPE_INVALID) &&
            strcmp(name, WATCHER_NAME) == 0 && before[0] != '\0')
            pushEvent(TRAY_EVENT_ACTIVATE, 0);
    }
    // A filter sees messages before the object handlers do, so it has to pass on even the signal
    // it has used.
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

// Sets up the connection and the handlers and shows nothing yet. Calling it again while a
// connection exists does nothing and returns true; after a failure it can be tried again.
bool trayStart()
{
    if (connection)
        return true;
    connection = openSessionBus();
    if (!connection)
        return false;
    static const DBusObjectPathVTable itemTable = {nullptr, itemMessage, nullptr, nullptr, nullptr, nullptr};
    static const DBusObjectPathVTable menuTable = {nullptr, menuMessage, nullptr, nullptr, nullptr, nullptr};
    if (!dbus_connection_register_object_path(connection, ITEM_PATH, &itemTable, nullptr) ||
        !dbus_connection_register_object_path(connection, MENU_PATH, &menuTable, nullptr) ||
        !dbus_connection_add_filter(connection, watcherMessage, nullptr, nullptr)) {
        // Closing the connection also discards whatever was registered before the failing step,
        // and the pointer goes back to null.
        trayStop();
        return false;
    }
    // Without an error to fill the rule is only sent, not waited for.
    dbus_bus_add_match(connection,
                       "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
                       "member='NameOwnerChanged',arg0='org.kde.StatusNotifierWatcher'",
                       nullptr);
    // Drawn before the first trayPoll can answer a property read, so a host does not get blank
    // pixmaps.
    fillPixmap(16, pixmap16);
    fillPixmap(32, pixmap32);
    return true;
}

// Asks the watcher whether a host (a panel that draws the icons) is there.
static bool hostRegistered()
{
    // True only for a reply holding a variant with a true boolean. An error, a timeout or any
    // other reply counts as no host.
    DBusMessage *call = dbus_message_new_method_call(WATCHER_NAME, WATCHER_PATH, PROPERTIES_INTERFACE, "Get");
    const char *interface = WATCHER_NAME;
    const char *property = "IsStatusNotifierHostRegistered";
    dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property, DBUS_TYPE_INVALID);
    DBusError error;
    dbus_error_init(&error);
    // With no watcher on the bus the daemon answers at once with an error.
    DBusMessage *reply = dbus_connection_send_with_reply_and_block(connection, call, WATCHER_TIMEOUT_MS, &error);
    dbus_message_unref(call);
    if (!reply) {
        dbus_error_free(&error);
        return false;
    }
    bool registered = false;
    DBusMessageIter iter, variant;
    if (dbus_message_iter_init(reply, &iter) && dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_VARIANT) {
        dbus_message_iter_recurse(&iter, &variant);
        if (dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_BOOLEAN) {
            dbus_bool_t value = FALSE;
            dbus_message_iter_get_basic(&variant, &value);
            registered = value;
        }
    }
    dbus_message_unref(reply);
    return registered;
}

// Returns true once the icon is registered or if it is already up, in which case the new tip is
// not taken. On false nothing is shown, so a caller must not hide its window behind the icon.
bool trayShow(const char *tip)
{
    if (!connection)
        return false;
    if (shown)
        return true;
    snprintf(tipText, sizeof tipText, "%s", tip ? tip : "Orbels");
    // A watcher can run with no panel to draw icons; registering then would succeed and still
    // leave nothing to click on.
    if (!hostRegistered())
        return false;
    // A fresh name for every showing: the watcher drops an item when its name
    // goes, and a reused name could race with the removal of the last one.
    registrationCount++;
    // Process id and count keep names apart between running games and between showings: process
    // 4242 uses ...-4242-1 and then ...-4242-2. A failed attempt uses up its number as well.
    snprintf(serviceName, sizeof serviceName, "org.kde.StatusNotifierItem-%d-%d", (int)getpid(), registrationCount);
    // The watcher knows the item by this name, so it must be ours before it is registered.
    if (nameCall("RequestName", serviceName, true) != DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER)
        return false;
    // Not waited for: a watcher may read our properties before it answers, and
    // only trayPoll answers them.
    DBusMessage *call =
        dbus_message_new_method_call(WATCHER_NAME, WATCHER_PATH, WATCHER_NAME, "RegisterStatusNotifierItem");
    const char *service = serviceName;
    dbus_message_append_args(call, DBUS_TYPE_STRING, &service, DBUS_TYPE_INVALID);
    // Tells the watcher not to answer, as nobody would read the reply; a refused registration
    // therefore goes unnoticed here.
    dbus_message_set_no_reply(call, TRUE);
    dbus_connection_send(connection, call, nullptr);
    dbus_message_unref(call);
    // Pushes the queued registration out now, so that the icon does not wait for the next poll.
    dbus_connection_flush(connection);
    shown = true;
    eventHead = eventCount = 0;
    return true;
}

// Does nothing when no icon is up, so it can be called at any time. The connection stays open for
// another trayShow.
void trayHide()
{
    if (!connection || !shown)
        return;
    // Cleared before the name is given back, so that events read from here on are dropped; those
    // already queued go with the next line.
    shown = false;
    eventHead = eventCount = 0;
    // Giving up the name is what makes the watcher remove the icon. The daemon's answer is not
    // looked at, since the icon counts as hidden either way.
    nameCall("ReleaseName", serviceName, false);
    serviceName[0] = '\0';
}

bool trayShown()
{
    return shown;
}

int trayPoll(int *command)
{
    if (connection) {
        // A timeout of 0 takes what has arrived without holding up the frame. False means that the
        // connection is lost.
        if (!dbus_connection_read_write(connection, 0)) {
            // The bus went away (the session ended or the daemon died): no tray any
            // more. A game hidden behind the icon would have no way back to its
            // window, so the icon's loss counts as a click on it.
            if (shown)
                pushEvent(TRAY_EVENT_ACTIVATE, 0);
            // Must come after the push, because pushEvent drops events once `shown` is false. It
            // also makes the loss count once, though later polls find the bus gone again.
            shown = false;
        }
        // One dispatch handles one message, hence the loop. The filter and both object handlers
        // run inside it, so a click that has just arrived can be returned by this same call.
        while (dbus_connection_get_dispatch_status(connection) == DBUS_DISPATCH_DATA_REMAINS)
            dbus_connection_dispatch(connection);
        // The answers just made go out now rather than with the next frame's poll.
        dbus_connection_read_write(connection, 0);
    }
    // Hands out one event a call, oldest first, so a caller that wants them all goes on until it
    // gets TRAY_EVENT_NONE. `command` is written only when there is an event.
    if (eventCount == 0)
        return TRAY_EVENT_NONE;
    TrayEvent event = events[eventHead];
    // Wraps from slot 15 to 0, matching the place where pushEvent writes.
    eventHead = (eventHead + 1) % EVENT_CAPACITY;
    eventCount--;
    if (command)
        *command = event.command;
    return event.kind;
}

// Can be called twice or without a start, as the null pointer marks that there is nothing to end.
void trayStop()
{
    if (!connection)
        return;
    // Comes before the close, because releasing the name needs a working connection.
    trayHide();
    dbus_connection_close(connection);
    dbus_connection_unref(connection);
    // Lets trayStart open a new connection later and turns trayShow, trayHide and the reading in
    // trayPoll into no-ops until then.
    connection = nullptr;
    shown = false;
    eventHead = eventCount = 0;
}

#endif
