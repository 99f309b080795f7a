#pragma once
// What the engine knows of the database's objects: Oracle schemas, tables with their Oracle column
// types, sequences and session-private tables. A table NORIX_MAT.NOTA_DEVOLUCAO lives in SQLite as
// the quoted name "NORIX_MAT.NOTA_DEVOLUCAO"; its columns keep their Oracle declared types
// ("VARCHAR2(60)", "NUMBER(15,2)", "DATE") so the catalog can read them back.
#include "server/Session.h"

#include <QHash>
#include <QStringList>
#include <vector>

struct sqlite3;

namespace server::sql {

struct CatalogColumn {
    QString name;               // upper case
    ColumnInfo info;            // name, Oracle type, size, precision, scale
    bool notNull = false;
};

struct CatalogTable {
    QString schema;             // "NORIX_MAT"
    QString name;               // "NOTA_DEVOLUCAO"
    QString sqliteName;         // "NORIX_MAT.NOTA_DEVOLUCAO" (to be quoted in SQLite text)
    bool sessionPrivate = false;// a global temporary table: each session sees only its own rows
    bool isView = false;
    std::vector<CatalogColumn> columns;
    const CatalogColumn* column(const QString& name) const;  // any case
};

class Catalog {
public:
    static const QStringList& schemas();               // the 16 schemas of the system
    static bool isSchema(const QString& name);         // any case

    void load(sqlite3* db);                            // (re)reads everything from the database
    // A table or view by schema and name (any case). Without a schema, the name is looked up in
    // NORIX first and then in the only schema that has it.
    const CatalogTable* findTable(const QString& schema, const QString& name) const;
    bool hasSequence(const QString& qualifiedName) const;
    std::vector<const CatalogTable*> tables() const;
    quint64 version() const { return version_; }       // bumped by each load, so caches can tell

private:
    QHash<QString, CatalogTable> tables_;              // by sqliteName
    QStringList sequences_;
    quint64 version_ = 0;
};

} // namespace server::sql
