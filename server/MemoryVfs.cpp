/*
 * Registers a SQLite VFS whose files pass their storage calls to memdb and keep main-database
 * locks in a table of their own. memoryVfsName copies memdb's VFS and swaps in shimOpen, which
 * opens memdb's file behind a ShimFile and ties a named main database to the LockState its openers
 * share. SQLite then works through the shim methods: shimLock and shimUnlock change that state
 * under one mutex, and shimClose drops it with the last opener. Files without a LockState keep
 * memdb's own locking.
 */
#include "server/MemoryVfs.h"

#include <sqlite3.h>

#include <map>
#include <mutex>
#include <string>

// SQLite's "memdb" VFS shares an in-memory database between connections, but a writer there locks
// out every reader until it commits. Oracle lets other sessions read committed data meanwhile, so
// this thin layer over memdb keeps memdb's storage and replaces only its locking with the classic
// rollback-journal rules: readers share, one writer reserves, and the committer waits only for the
// readers that are reading at that moment.

namespace server {

namespace {

// One per database name, read and changed under locksMutex(). SQLite takes SHARED before any
// higher level, so the writer is counted in `shared` too.
struct LockState {
    int shared = 0;                    // connections holding at least SHARED
    sqlite3_file* writer = nullptr;    // the one holding RESERVED or more
    bool exclusive = false;
    int files = 0;
};

std::mutex& locksMutex()
{
    static std::mutex m;
    return m;
}

// Open files hold raw pointers to these entries; a std::map keeps an entry's address while others
// come and go, which a hash with moving storage would not.
std::map<std::string, LockState>& lockStates()
{
    static std::map<std::string, LockState> states;
    return states;
}

// `base` has to stay first, because SQLite's sqlite3_file pointer is cast to this type. SQLite
// supplies raw memory, so shimOpen constructs `name` in place and shimClose destroys it by hand.
struct ShimFile {
    sqlite3_file base;
    sqlite3_file* inner;                // memdb's own file object, right after this one
    LockState* lock;                    // main database files only
    std::string name;
    int level;
};

sqlite3_vfs* memdb()
{
    static sqlite3_vfs* vfs = sqlite3_vfs_find("memdb");
    return vfs;
}

sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->inner; }

int shimClose(sqlite3_file* f)
{
    auto* s = reinterpret_cast<ShimFile*>(f);
    const int rc = s->inner->pMethods ? s->inner->pMethods->xClose(s->inner) : SQLITE_OK;
    // The name is the key of the entry to erase, so it is destroyed only after this.
    if (s->lock) {
        std::lock_guard guard(locksMutex());
        if (--s->lock->files == 0)
            lockStates().erase(s->name);
    }
    s->name.~basic_string();
    return rc;
}

// memdb's methods expect their own file object, so the inner file is passed on, never the shim.
int shimRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 off) { return inner(f)->pMethods->xRead(inner(f), buf, n, off); }
int shimWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) { return inner(f)->pMethods->xWrite(inner(f), buf, n, off); }
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) { return inner(f)->pMethods->xTruncate(inner(f), size); }
int shimSync(sqlite3_file* f, int flags) { return inner(f)->pMethods->xSync(inner(f), flags); }
int shimFileSize(sqlite3_file* f, sqlite3_int64* size) { return inner(f)->pMethods->xFileSize(inner(f), size); }

int shimLock(sqlite3_file* f, int level)
{
    auto* s = reinterpret_cast<ShimFile*>(f);
    if (!s->lock)
        return s->inner->pMethods->xLock(s->inner, level);
    if (level <= s->level)
        return SQLITE_OK;
    std::lock_guard guard(locksMutex());
    LockState& st = *s->lock;
    if (level == SQLITE_LOCK_SHARED) {
        if (st.exclusive)
            return SQLITE_BUSY;
        ++st.shared;
    } else if (level == SQLITE_LOCK_RESERVED) {
        if (st.writer && st.writer != f)
            return SQLITE_BUSY;
        st.writer = f;
    } else {   // PENDING or EXCLUSIVE: the commit writes pages, no one else may be reading
        if (st.writer && st.writer != f)
            return SQLITE_BUSY;
        st.writer = f;
        // The caller's own SHARED is one of these. With a writer at RESERVED and one reader,
        // shared is 2 and the commit gets SQLITE_BUSY; its level stays RESERVED, so it can try
        // again, and succeeds once the reader's unlock brings shared to 1.
        if (st.shared > 1)
            return SQLITE_BUSY;
        st.exclusive = level == SQLITE_LOCK_EXCLUSIVE;
    }
    s->level = level;
    return SQLITE_OK;
}

int shimUnlock(sqlite3_file* f, int level)
{
    auto* s = reinterpret_cast<ShimFile*>(f);
    if (!s->lock)
        return s->inner->pMethods->xUnlock(s->inner, level);
    if (level >= s->level)
        return SQLITE_OK;
    std::lock_guard guard(locksMutex());
    LockState& st = *s->lock;
    // Going from EXCLUSIVE to SHARED ends the write but leaves the connection counted as a reader;
    // only going to NONE lowers the count below.
    if (s->level >= SQLITE_LOCK_RESERVED && st.writer == f) {
        st.writer = nullptr;
        st.exclusive = false;
    }
    if (level == SQLITE_LOCK_NONE && s->level >= SQLITE_LOCK_SHARED)
        --st.shared;
    s->level = level;
    return SQLITE_OK;
}

int shimCheckReservedLock(sqlite3_file* f, int* out)
{
    auto* s = reinterpret_cast<ShimFile*>(f);
    if (!s->lock) {
        if (s->inner->pMethods->xCheckReservedLock)
            return s->inner->pMethods->xCheckReservedLock(s->inner, out);
        *out = 0;
        return SQLITE_OK;
    }
    std::lock_guard guard(locksMutex());
    *out = s->lock->writer != nullptr;
    return SQLITE_OK;
}

int shimFileControl(sqlite3_file* f, int op, void* arg) { return inner(f)->pMethods->xFileControl(inner(f), op, arg); }
int shimSectorSize(sqlite3_file* f)
{
    return inner(f)->pMethods->xSectorSize ? inner(f)->pMethods->xSectorSize(inner(f)) : 4096;
}
int shimDeviceCharacteristics(sqlite3_file* f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); }
int shimShmMap(sqlite3_file* f, int pg, int sz, int extend, void volatile** p)
{
    auto m = inner(f)->pMethods;
    return m->iVersion >= 2 && m->xShmMap ? m->xShmMap(inner(f), pg, sz, extend, p) : SQLITE_IOERR;
}
int shimShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    auto m = inner(f)->pMethods;
    return m->iVersion >= 2 && m->xShmLock ? m->xShmLock(inner(f), offset, n, flags) : SQLITE_IOERR;
}
void shimShmBarrier(sqlite3_file* f)
{
    auto m = inner(f)->pMethods;
    if (m->iVersion >= 2 && m->xShmBarrier)
        m->xShmBarrier(inner(f));
}
int shimShmUnmap(sqlite3_file* f, int del)
{
    auto m = inner(f)->pMethods;
    return m->iVersion >= 2 && m->xShmUnmap ? m->xShmUnmap(inner(f), del) : SQLITE_OK;
}
int shimFetch(sqlite3_file* f, sqlite3_int64 off, int n, void** p)
{
    auto m = inner(f)->pMethods;
    // A null pointer with SQLITE_OK tells SQLite that nothing is mapped, and it reads the page
    // through xRead instead.
    if (m->iVersion >= 3 && m->xFetch)
        return m->xFetch(inner(f), off, n, p);
    *p = nullptr;
    return SQLITE_OK;
}
int shimUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p)
{
    auto m = inner(f)->pMethods;
    return m->iVersion >= 3 && m->xUnfetch ? m->xUnfetch(inner(f), off, p) : SQLITE_OK;
}

// Version 3 lets SQLite call the shared-memory and fetch methods, so those wrappers check the
// inner file's version and pointers themselves.
const sqlite3_io_methods shimMethods = {
    3, shimClose, shimRead, shimWrite, shimTruncate, shimSync, shimFileSize, shimLock, shimUnlock,
    shimCheckReservedLock, shimFileControl, shimSectorSize, shimDeviceCharacteristics,
    shimShmMap, shimShmLock, shimShmBarrier, shimShmUnmap, shimFetch, shimUnfetch};

int shimOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* s = reinterpret_cast<ShimFile*>(f);
    // SQLite calls xClose only when pMethods is set. It stays null until the open has succeeded,
    // so a failed open must destroy the name itself.
    s->base.pMethods = nullptr;
    s->inner = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(ShimFile));
    s->lock = nullptr;
    s->level = SQLITE_LOCK_NONE;
    new (&s->name) std::string();
    const int rc = memdb()->xOpen(memdb(), name, s->inner, flags, outFlags);
    if (rc != SQLITE_OK || !s->inner->pMethods) {
        s->name.~basic_string();
        return rc;
    }
    // Journals, temporary files and unnamed databases get no LockState. The first opener of a name
    // creates the entry, and later ones find it and share its locks.
    if ((flags & SQLITE_OPEN_MAIN_DB) && name) {
        s->name = name;
        std::lock_guard guard(locksMutex());
        s->lock = &lockStates()[s->name];
        ++s->lock->files;
    }
    s->base.pMethods = &shimMethods;
    return SQLITE_OK;
}

} // namespace

const char* memoryVfsName()
{
    static const char* const name = [] {
        // Static because SQLite keeps the pointer after registration. The copy retains memdb's
        // other methods and its pAppData.
        static sqlite3_vfs vfs = *memdb();
        vfs.zName = "norix_memory";
        // SQLite allocates this many bytes per file: were the sizes 64 and 24, it would allocate
        // 88, with memdb's object starting at byte 64.
        vfs.szOsFile = int(sizeof(ShimFile)) + memdb()->szOsFile;
        vfs.pNext = nullptr;
        vfs.xOpen = shimOpen;
        sqlite3_vfs_register(&vfs, 0);
        return vfs.zName;
    }();
    return name;
}

} // namespace server
