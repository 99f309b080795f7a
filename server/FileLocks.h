#pragma once
// Database file locks that no other descriptor of the process can release.
//
// SQLite locks its files with POSIX record locks, which belong to the process: closing any
// descriptor of a locked file drops them all, even one that a file dialog opened only to read the
// file's type. Another program then finds the database unused and removes its journal while this
// one still writes to it. Once installed, every lock SQLite takes in this process is an open file
// description lock on one description per file, kept until SQLite closes its last descriptor of
// that file; other programs see the same locks as before, as both kinds conflict with each other.

namespace server {

// Installs the locking for every database file the process opens afterwards; idempotent.
void keepDatabaseLocksAcrossForeignCloses();

} // namespace server
