#pragma once
// The VFS of in-memory databases that several sessions share (see MemoryVfs.cpp).

namespace server {

// Registers the VFS on first use and gives its name for "file:/name?vfs=...".
const char* memoryVfsName();

} // namespace server
