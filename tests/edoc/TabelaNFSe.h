#pragma once
// The document manager's own NFS-e table ("TspdNFSe") in the SQLite file behind its ODBC data
// source, read back directly.
#include <QFile>
#include <QList>
#include <QStringList>
#include <sqlite3.h>

namespace edoctest {

// Its rows, oldest first: nrps, serierps, cnpj, situacao, nprotocolo, dtautorizacao, nnota and
// codverificacao ("-" when null; the other columns empty when null).
inline QList<QStringList> linhasTspdNFSe(const QString& arquivo)
{
    QList<QStringList> r;
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(arquivo).constData(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT nrps, serierps, cnpj, situacao, IFNULL(nprotocolo, ''), IFNULL(dtautorizacao, ''), "
                           "IFNULL(nnota, ''), IFNULL(codverificacao, '-') FROM TspdNFSe ORDER BY rowid",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList l;
        for (int i = 0; i < 8; ++i)
            l << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
        r << l;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return r;
}

} // namespace edoctest
