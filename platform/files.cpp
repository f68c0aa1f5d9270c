// Safe opening and replacing of the game's files, in POSIX calls only: the
// settings, the sounds, the window preferences, the runner's scripts and the
// recordings all come through here, so none can hang on a FIFO or write
// through a link that someone planted beside them.
#include "platform/files.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static FileProblem problemFromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return FILE_MISSING;
    case ENXIO:  // a socket, or a FIFO opened for writing with no reader
    case ENODEV:
    case EISDIR:
        return FILE_NOT_REGULAR;
    default:
        return FILE_UNREADABLE;
    }
}

int openRegularFile(const char *path, long long maxBytes, long long *size, FileProblem *problem)
{
    FileProblem ignored;
    if (!problem)
        problem = &ignored;
    if (size)
        *size = 0;
    if (!path || !path[0]) {
        *problem = FILE_MISSING;
        return -1;
    }
    // Looked at before it is opened, so no device is ever opened (a tape
    // rewinds, a terminal may become ours); the open itself cannot block on a
    // FIFO put there in between, and the fstat after it has the last word.
    struct stat info;
    if (stat(path, &info) != 0) {
        *problem = problemFromErrno(errno);
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        *problem = FILE_NOT_REGULAR;
        return -1;
    }
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *problem = problemFromErrno(errno);
        return -1;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        *problem = FILE_NOT_REGULAR;
        return -1;
    }
    if (maxBytes >= 0 && (long long)info.st_size > maxBytes) {
        close(fd);
        *problem = FILE_TOO_LARGE;
        return -1;
    }
    if (size)
        *size = (long long)info.st_size;
    *problem = FILE_OK;
    return fd;
}

bool readRegularFile(const char *path, void *buffer, size_t capacity, size_t *length, FileProblem *problem)
{
    FileProblem ignored;
    if (!problem)
        problem = &ignored;
    *length = 0;
    int fd = openRegularFile(path, (long long)(capacity > (size_t)LLONG_MAX ? LLONG_MAX : capacity), nullptr, problem);
    if (fd < 0)
        return false;
    // Read to the end, not to the size fstat gave: a file that grows in
    // between is still refused rather than cut short.
    size_t total = 0;
    unsigned char *bytes = (unsigned char *)buffer;
    for (;;) {
        unsigned char spare;
        unsigned char *into = total < capacity ? bytes + total : &spare;
        size_t room = total < capacity ? capacity - total : 1;
        ssize_t got = read(fd, into, room);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            close(fd);
            *problem = FILE_UNREADABLE;
            return false;
        }
        if (got == 0)
            break;
        if (total >= capacity) {
            close(fd);
            *problem = FILE_TOO_LARGE;
            return false;
        }
        total += (size_t)got;
    }
    close(fd);
    *length = total;
    *problem = FILE_OK;
    return true;
}

const char *fileProblemText(FileProblem problem)
{
    switch (problem) {
    case FILE_OK:
        return "can be read";
    case FILE_MISSING:
        return "does not exist";
    case FILE_NOT_REGULAR:
        return "is a folder, a FIFO or a device, not a file";
    case FILE_TOO_LARGE:
        return "is far too large";
    case FILE_UNREADABLE:
    default:
        return "cannot be read";
    }
}

// The file a save at `path` really writes: the target of a link, or the path
// itself. False for a link that leads nowhere, which a save would only guess at.
static bool resolveTarget(const char *path, char *out, size_t capacity)
{
    struct stat info;
    if (lstat(path, &info) != 0 || !S_ISLNK(info.st_mode)) {
        if (strlen(path) >= capacity)
            return false;
        strcpy(out, path);
        return true;
    }
    char resolved[PATH_MAX];
    if (!realpath(path, resolved) || strlen(resolved) >= capacity)
        return false;
    strcpy(out, resolved);
    return true;
}

// "dir/name" splits into "dir" and "name"; a bare name lives in ".".
static void splitPath(const char *path, char *folder, size_t capacity, const char **name)
{
    const char *slash = strrchr(path, '/');
    if (!slash) {
        snprintf(folder, capacity, ".");
        *name = path;
    } else if (slash == path) {
        snprintf(folder, capacity, "/");
        *name = slash + 1;
    } else {
        snprintf(folder, capacity, "%.*s", (int)(slash - path), path);
        *name = slash + 1;
    }
}

// Where the file exists it must be a regular file we may write (a protected
// file is the player's way of saying "leave it"); its folder must take a new name.
static bool targetWritable(const char *target, struct stat *existing, bool *exists)
{
    *exists = false;
    if (stat(target, existing) == 0) {
        if (!S_ISREG(existing->st_mode) || access(target, W_OK) != 0)
            return false;
        *exists = true;
    } else if (errno != ENOENT) {
        return false;
    }
    char folder[PATH_MAX];
    const char *name;
    splitPath(target, folder, sizeof folder, &name);
    return name[0] != '\0' && access(folder, W_OK | X_OK) == 0;
}

bool fileReplaceable(const char *path)
{
    char target[PATH_MAX];
    struct stat existing;
    bool exists;
    return resolveTarget(path, target, sizeof target) && targetWritable(target, &existing, &exists);
}

// Opens a new file ".NAME.PID.TAG" in the folder, exclusive, for writing.
static int createTemporary(const char *folder, const char *name, mode_t mode, char *out, size_t capacity)
{
    static unsigned counter;
    for (int attempt = 0; attempt < 100; attempt++) {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        unsigned tag = (unsigned)now.tv_nsec ^ (++counter * 2654435761u);
        int written = snprintf(out, capacity, "%s/.%s.%d.%08x", folder, name, (int)getpid(), tag);
        if (written <= 0 || written >= (int)capacity)
            return -1;
        int fd = open(out, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool replaceFileSafely(const char *path, const void *bytes, size_t length)
{
    char target[PATH_MAX];
    struct stat existing;
    bool exists;
    if (!resolveTarget(path, target, sizeof target) || !targetWritable(target, &existing, &exists))
        return false;
    char folder[PATH_MAX];
    const char *name;
    splitPath(target, folder, sizeof folder, &name);
    // A name of our own making, created new: whatever sits under an older
    // temporary's name (a link, a folder, a FIFO) is never opened. The open's
    // mode goes through the umask, as any new file's does.
    char temporary[PATH_MAX];
    int fd = createTemporary(folder, name, exists ? (existing.st_mode & 0777) : 0666, temporary, sizeof temporary);
    if (fd < 0)
        return false;
    // A file that existed keeps its permissions exactly, umask or not.
    bool ok = true;
    struct stat created;
    if (exists && fstat(fd, &created) == 0 && (created.st_mode & 07777) != (existing.st_mode & 07777))
        ok = fchmod(fd, existing.st_mode & 07777) == 0;
    const unsigned char *cursor = (const unsigned char *)bytes;
    size_t left = length;
    while (ok && left > 0) {
        ssize_t put = write(fd, cursor, left);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            ok = false;
            break;
        }
        cursor += put;
        left -= (size_t)put;
    }
    // A file system that cannot sync (EINVAL) still gets the rename.
    ok = ok && (fsync(fd) == 0 || errno == EINVAL);
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temporary, target) != 0) {
        unlink(temporary);
        return false;
    }
    return true;
}

namespace {

// Without O_NONBLOCK the open of a FIFO waits for a reader; with it the open
// fails (ENXIO) when there is none. The writes then block as usual, so a
// slow reader gets everything.
int openWritable(const char *path, int flags)
{
    return open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags, 0666);
}

// The opened output for buffered writing, its writes blocking again; on
// failure the descriptor is closed and errno says why.
std::FILE *bufferedWriter(int fd)
{
    int flags = fcntl(fd, F_GETFL);
    std::FILE *file = flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? nullptr : fdopen(fd, "wb");
    if (!file) {
        int error = errno;
        close(fd);
        errno = error;
    }
    return file;
}

}  // namespace

std::FILE *openOutputFile(const char *path)
{
    int fd = openWritable(path, O_CREAT | O_TRUNC);
    return fd < 0 ? nullptr : bufferedWriter(fd);
}

std::FILE *openOutputFileUnemptied(const char *path, bool *made)
{
    *made = false;
    int fd = openWritable(path, 0);
    if (fd < 0 && errno == ENOENT) {
        fd = openWritable(path, O_CREAT | O_EXCL);
        *made = fd >= 0;
        // A link to a file not there yet: made through the link, as ever.
        if (fd < 0 && errno == EEXIST)
            fd = openWritable(path, O_CREAT);
    }
    std::FILE *file = fd < 0 ? nullptr : bufferedWriter(fd);
    if (!file && *made) {
        int error = errno;
        unlink(path);
        errno = error;
        *made = false;
    }
    return file;
}

void keepStandardStreamsOpen()
{
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number is this one: those below it are open by now.
        // Read-only, so that nothing written there counts as written.
        int opened = open("/dev/null", O_RDONLY | O_NOCTTY);
        if (opened >= 0 && opened != fd)
            close(opened);
    }
}

void failWritesPastTheSizeLimit()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

bool standardOutputWritten()
{
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

bool enterTemporaryFolder(const char *name, char *out, size_t size, const char **where)
{
    const char *tmp = getenv("TMPDIR");
    if (!tmp || tmp[0] != '/')
        tmp = "/tmp";
    *where = tmp;
    int written = snprintf(out, size, "%s/%s-XXXXXX", tmp, name);
    bool fits = written > 0 && (size_t)written < size;
    bool made = fits && mkdtemp(out) != nullptr;
    if (made && chdir(out) == 0)
        return true;
    int error = fits ? errno : ENAMETOOLONG;
    if (made)
        rmdir(out);
    if (size > 0)
        out[0] = '\0';
    errno = error;
    return false;
}

void removeFolderAndFiles(const char *path)
{
    if (DIR *folder = opendir(path)) {
        while (dirent *entry = readdir(folder)) {
            if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
                continue;
            char file[PATH_MAX + 256];
            snprintf(file, sizeof file, "%s/%s", path, entry->d_name);
            unlink(file);
        }
        closedir(folder);
    }
    rmdir(path);
}
