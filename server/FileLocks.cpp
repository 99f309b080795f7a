#include "server/FileLocks.h"

#include <sqlite3.h>

#include <cstdarg>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace server {

namespace {

// The calls as SQLite's unix file system makes them.
using OpenCall = int (*)(const char*, int, int);
using CloseCall = int (*)(int);
using FcntlCall = int (*)(int, int, ...);

OpenCall sqliteOpen = nullptr;
CloseCall sqliteClose = nullptr;
FcntlCall sqliteFcntl = nullptr;

using FileId = std::pair<dev_t, ino_t>;

// The description a file's locks are held on, and how many descriptors SQLite has open on the file:
// SQLite takes every lock of the process on a file through whichever of its descriptors it holds,
// so the process needs one owner per file, as it had with record locks.
struct LockedFile {
    int description = -1;
    int sqliteDescriptors = 0;
};

struct Files {
    std::mutex mutex;
    std::map<FileId, LockedFile> byId;
    std::unordered_map<int, FileId> sqliteDescriptors;
};

Files& files()
{
    static Files* const f = new Files();   // SQLite may close files during exit
    return *f;
}

bool fileIdOf(int descriptor, FileId& id)
{
    struct stat st {};
    if (::fstat(descriptor, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    id = {st.st_dev, st.st_ino};
    return true;
}

// Forgets one of SQLite's descriptors; gives the file's own description when it was the last one.
int forgetDescriptor(Files& f, int descriptor)
{
    const auto known = f.sqliteDescriptors.find(descriptor);
    if (known == f.sqliteDescriptors.end())
        return -1;
    int description = -1;
    const auto file = f.byId.find(known->second);
    if (file != f.byId.end() && --file->second.sqliteDescriptors <= 0) {
        description = file->second.description;
        f.byId.erase(file);
    }
    f.sqliteDescriptors.erase(known);
    return description;
}

int openTracked(const char* path, int flags, int mode)
{
    const int descriptor = sqliteOpen(path, flags, mode);
    FileId id;
    if (descriptor < 0 || !fileIdOf(descriptor, id))
        return descriptor;
    Files& f = files();
    std::lock_guard guard(f.mutex);
    const int stale = forgetDescriptor(f, descriptor);   // closed behind SQLite's back
    if (stale >= 0)
        sqliteClose(stale);
    f.sqliteDescriptors[descriptor] = id;
    ++f.byId[id].sqliteDescriptors;
    return descriptor;
}

int closeTracked(int descriptor)
{
    int description = -1;
    {
        Files& f = files();
        std::lock_guard guard(f.mutex);
        description = forgetDescriptor(f, descriptor);
    }
    // SQLite keeps a descriptor open while it holds locks on the file, so none is left to drop here.
    if (description >= 0)
        sqliteClose(description);
    return sqliteClose(descriptor);
}

// The file's lock description, opened on first use: a description of its own, writable when the
// file allows it, so that write locks work whichever of SQLite's descriptors asks.
int lockDescriptionOf(int descriptor)
{
    Files& f = files();
    std::lock_guard guard(f.mutex);
    // A descriptor SQLite opened is known by its file from then on: each transaction takes and
    // drops several locks, a look-up each rather than a system call.
    FileId id;
    if (const auto known = f.sqliteDescriptors.find(descriptor); known != f.sqliteDescriptors.end())
        id = known->second;
    else if (!fileIdOf(descriptor, id))
        return -1;
    LockedFile& file = f.byId[id];
    if (file.description < 0) {
        const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
        file.description = ::open(self.c_str(), O_RDWR | O_CLOEXEC);
        if (file.description < 0)
            file.description = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    }
    return file.description;
}

int fcntlOnFileDescription(int descriptor, int command, ...)
{
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);   // as the C library reads it
    va_end(arguments);
    const int descriptionCommand = command == F_SETLK    ? F_OFD_SETLK
                                   : command == F_SETLKW ? F_OFD_SETLKW
                                   : command == F_GETLK  ? F_OFD_GETLK
                                                         : 0;
    if (!descriptionCommand)
        return sqliteFcntl(descriptor, command, argument);
    const int description = lockDescriptionOf(descriptor);
    if (description < 0)
        return sqliteFcntl(descriptor, command, argument);
    auto* requested = static_cast<struct flock*>(argument);
    struct flock lock = *requested;
    lock.l_pid = 0;   // required of description locks
    const int result = sqliteFcntl(description, descriptionCommand, &lock);
    if (result == 0 && command == F_GETLK)
        *requested = lock;
    return result;
}

} // namespace

void keepDatabaseLocksAcrossForeignCloses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
        if (!vfs || vfs->iVersion < 3 || !vfs->xSetSystemCall)
            return;
        sqliteOpen = reinterpret_cast<OpenCall>(vfs->xGetSystemCall(vfs, "open"));
        sqliteClose = reinterpret_cast<CloseCall>(vfs->xGetSystemCall(vfs, "close"));
        sqliteFcntl = reinterpret_cast<FcntlCall>(vfs->xGetSystemCall(vfs, "fcntl"));
        if (!sqliteOpen || !sqliteClose || !sqliteFcntl)
            return;
        // Every unix file system of SQLite shares these calls.
        vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&openTracked));
        vfs->xSetSystemCall(vfs, "close", reinterpret_cast<sqlite3_syscall_ptr>(&closeTracked));
        vfs->xSetSystemCall(vfs, "fcntl", reinterpret_cast<sqlite3_syscall_ptr>(&fcntlOnFileDescription));
    });
}

} // namespace server
