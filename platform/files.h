// Opening the files the game and its tools read and write: never blocking on a
// FIFO or a device, only ever using a regular file of a sane size, and saving
// through a fresh temporary so no planted name or link is ever written through.
// Used by the settings, the sounds, the window preferences, the pads' mappings,
// scripts and recordings, the outputs of the tools, and by the programs that
// clear away the folder a replay ran in.
#pragma once

#include <cstddef>
#include <cstdio>

enum FileProblem {
    FILE_OK,
    FILE_MISSING,      // no such file, or a path that cannot name one
    FILE_NOT_REGULAR,  // a folder, a FIFO, a device, a socket
    FILE_TOO_LARGE,    // larger than the caller's limit
    FILE_UNREADABLE    // permission denied or a read error
};

// Opens a regular file for reading without ever blocking (a FIFO or a tape
// would block in a plain open), following links. Returns the descriptor, or -1
// with *problem saying why; *size gets the file's length. maxBytes < 0: no limit.
int openRegularFile(const char *path, long long maxBytes, long long *size, FileProblem *problem);

// Reads a whole regular file of at most `capacity` bytes into `buffer`.
// False (nothing kept) for anything else, with *problem saying why.
bool readRegularFile(const char *path, void *buffer, size_t capacity, size_t *length, FileProblem *problem);

// A short phrase for the messages of the tools, such as "is a folder, a FIFO or a
// device, not a file".
const char *fileProblemText(FileProblem problem);

// Replaces the file at `path` with `length` bytes, all or nothing: a temporary
// made new and exclusive beside the real file, synced, then renamed over it. A
// link at `path` is followed and its target replaced, so the link stays. False,
// with nothing changed, when the file exists but may not be written (protected,
// not a regular file, a read-only folder) or the write fails.
bool replaceFileSafely(const char *path, const void *bytes, size_t length);

// Whether replaceFileSafely could write there: the folder of the (resolved) file
// is writable and the file, when it exists, is a writable regular file.
bool fileReplaceable(const char *path);

// Opens an output a tool was told to write (a picture, a dump, a list of
// hashes), created or emptied, for buffered writing. A FIFO nobody reads
// fails at once instead of waiting for a reader for ever; one with a reader,
// a device such as /dev/full and a regular file are written as usual. Null
// with errno set when it cannot be opened.
std::FILE *openOutputFile(const char *path);
// The same output opened as it is, not emptied, for a run that must check it
// can write there before it knows it will: *made says whether the file was
// created now (the caller removes it again if the run does not go ahead).
std::FILE *openOutputFileUnemptied(const char *path, bool *made);

// First thing in main: each of the standard input, output and error that the
// process was started without is opened on /dev/null. Otherwise the next file
// opened takes its number, and every message meant for the terminal is
// written into it (a recording, the display's connection). It is opened for
// reading only, so a write there still fails (EBADF) as on the closed
// stream: the help or the figures printed into nothing are no success.
void keepStandardStreamsOpen();

// Also at the start of main: a file size limit (ulimit -f) ends the process
// with SIGXFSZ at the first write past it, the game and the end of its
// recording lost at once. Ignored, that write fails (EFBIG) as on a full
// disk, and whoever wrote it says so.
void failWritesPastTheSizeLimit();

// Whether everything printed to the standard output so far reached it: the
// help, the version or figures printed into a full disk or device are no
// success. Leaves errno as the failed write set it.
bool standardOutputWritten();

// Makes a folder of the program's own where the user keeps temporary files
// (TMPDIR when it is an absolute path, else /tmp), named NAME-XXXXXX, puts
// its path in out and enters it. On failure it gives false with out empty
// and nothing left behind; *where names the folder it was to be made in,
// and errno says why.
bool enterTemporaryFolder(const char *name, char *out, size_t size, const char **where);

// Removes a folder the program made for itself and the files directly in it
// (a replay's own folder); whatever cannot be removed is left.
void removeFolderAndFiles(const char *path);
