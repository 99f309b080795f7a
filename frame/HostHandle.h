#ifndef NORIX_FRAME_HOST_HANDLE_H
#define NORIX_FRAME_HOST_HANDLE_H
/*
 * What crosses between the host and a plug-in: the database handle the host lends through DBSync
 * and the signatures of the plug-in's three exports. Plain C, so that any host can call them.
 *
 * The handle points at the host's open database connection, of the kind `kind` names: a session
 * of the embedded engine, or an ODBC connection handle (SQLHDBC) on the company's server, in
 * manual-commit mode (the plug-in ends its transactions itself and never disconnects it). A
 * plug-in carries its own copy of the system's code: it only uses the connection through this
 * pointer and trusts a handle only when `magic` and `version` are the ones below.
 *
 * Failures: no C++ exception crosses an export.
 *  - DBSync returns NORIX_OK, or NORIX_FAILED with the reason in `error` (UTF-8, NUL-terminated;
 *    it never holds a connection parameter's value). A library whose start procedure failed while
 *    it was being loaded answers every DBSync with NORIX_FAILED and that reason.
 *    NORIX_FOREIGN_HANDLE: the handle is none of ours (nothing was written to it).
 *  - The module export returns NORIX_OK once its window was shown (or refused by the clock check),
 *    NORIX_FAILED when the window could not be opened; the user has seen the error by then.
 */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define NORIX_HOST_HANDLE_MAGIC 0x4E4F5258u /* "NORX" */
#define NORIX_HOST_HANDLE_VERSION 2u
#define NORIX_ERROR_SIZE 1024

enum { NORIX_OK = 0, NORIX_FAILED = 1, NORIX_FOREIGN_HANDLE = 2 };
enum { NORIX_SESSION_EMBEDDED = 0, NORIX_SESSION_ODBC = 1 };

typedef struct NorixHostHandle {
    uint32_t magic;   /* NORIX_HOST_HANDLE_MAGIC */
    uint32_t version; /* NORIX_HOST_HANDLE_VERSION */
    void* session;    /* the host's open connection: a server::Session, or an SQLHDBC */
    uint32_t kind;    /* NORIX_SESSION_EMBEDDED or NORIX_SESSION_ODBC */
    char error[NORIX_ERROR_SIZE];
} NorixHostHandle;

/* DBSync(unused, handle, unused) */
typedef int (*NorixDBSync)(void*, NorixHostHandle*, void*);
/* ex_devolucao_nota_entrada / ex_F_Parametros_Materiais (unused, modal) */
typedef int (*NorixModuleExport)(void*, int);
/* LibExit() */
typedef void (*NorixLibExit)(void);

#ifdef __cplusplus
}
#endif

#endif
