#include "platform/odbc/Driver.h"

#include "core/Exceptions.h"

#include <dlfcn.h>
#include <sqlext.h>

namespace odbc {

namespace {
// Some drivers load the driver manager's installer library to read their data source's settings
// and unload it at disconnect, dropping the settings cache it built: every connection then leaks
// that cache. Loaded here for good, it stays one cache for the process.
void keepInstallerLoaded()
{
    static void* const installer = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
    (void)installer;
}
} // namespace

SQLHENV environment()
{
    static const SQLHENV env = [] {
        keepInstallerLoaded();
        SQLHENV e = SQL_NULL_HENV;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &e))
            || !SQL_SUCCEEDED(SQLSetEnvAttr(e, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)))
            throw core::Exception(QStringLiteral("Falha ao iniciar o ODBC"));
        return e;
    }();
    return env;
}

std::vector<Diagnostic> diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    std::vector<Diagnostic> all;
    if (!handle)
        return all;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR text[2048];
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(type, handle, i, state, &native, text, SQLSMALLINT(std::size(text)), &length)))
            break;
        all.push_back({QString::fromUtf16(reinterpret_cast<const char16_t*>(state), 5), int(native),
                       QString::fromUtf16(reinterpret_cast<const char16_t*>(text),
                                          std::min<qsizetype>(length, qsizetype(std::size(text)) - 1))});
    }
    return all;
}

} // namespace odbc
