#pragma once
// Files made read-only as a user would find them: mode 0444 and, where this thread runs as root
// (whose override of file modes would ignore that), the override dropped for this thread while
// the object lives.
#include <QStringList>

namespace support {

class WriteProtection {
public:
    explicit WriteProtection(const QStringList& files);
    ~WriteProtection();
    WriteProtection(const WriteProtection&) = delete;
    WriteProtection& operator=(const WriteProtection&) = delete;

private:
    QStringList files_;
    bool overrideDropped_ = false;
};

} // namespace support
