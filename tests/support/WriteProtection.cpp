/*
 * The constructor takes the write bits off the files, then drops the capability that would let
 * root write anyway. The destructor undoes both in reverse order. Capabilities belong to a thread,
 * so the object must be destroyed on the thread that made it.
 */
#include "tests/support/WriteProtection.h"

#include <QFile>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace support {

namespace {

// The effective capability CAP_DAC_OVERRIDE of the calling thread (capset acts on one thread).
bool setDacOverride(bool on, bool* had = nullptr)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    const __u32 bit = 1u << CAP_DAC_OVERRIDE;
    if (had)
        *had = (data[0].effective & bit) != 0;
    data[0].effective = on ? (data[0].effective | bit) : (data[0].effective & ~bit);
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

WriteProtection::WriteProtection(const QStringList& files) : files_(files)
{
    for (const QString& f : files_)
        QFile::setPermissions(f, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    bool had = false;
    // Only a capability the thread really had is marked as dropped, so the destructor does not try
    // to raise one it lacked.
    if (setDacOverride(false, &had))
        overrideDropped_ = had;
}

WriteProtection::~WriteProtection()
{
    if (overrideDropped_)
        setDacOverride(true);
    for (const QString& f : files_)
        QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

} // namespace support
