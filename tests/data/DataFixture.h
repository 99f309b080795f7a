#pragma once
// A fresh database with the shared connection "Data_Base" attached to it, and one table of each
// column kind the system reads.
#include "platform/data/TDatabase.h"
#include "platform/data/TQuery.h"
#include "platform/data/TUpdateSQL.h"
#include "tests/support/Database.h"

namespace datatest {

class DataTest : public support::DatabaseTest {
protected:
    void SetUp() override
    {
        database.reset(new db::TDatabase());
        database->SetDatabaseName(QStringLiteral("Data_Base"));
        database->Params.SetText(QStringLiteral("SERVER NAME=TESTE\nUSER NAME=NORIX_DEMO\n"));
        database->SetHandle(&session());
        exec(QStringLiteral("CREATE TABLE NORIX.TESTE_ITEM (ID NUMBER NOT NULL PRIMARY KEY, "
                            "NOME VARCHAR2(30), VALOR NUMBER(15,2), DATA DATE, OBS CLOB)"));
    }

    void TearDown() override { database.reset(); }

    void addItem(int id, const QString& nome, double valor)
    {
        exec(QStringLiteral("INSERT INTO NORIX.TESTE_ITEM (ID, NOME, VALOR) VALUES (:1, :2, :3)"),
             {id, nome, valor});
    }

    // A query on the shared connection, owned by the test.
    db::TQuery* query(const QString& sql)
    {
        auto* q = new db::TQuery(&owner);
        q->SetName(QStringLiteral("Q_Teste"));
        q->SetDatabaseName(QStringLiteral("data_base"));
        q->SQL.SetText(sql);
        return q;
    }

    // The list query of a detail window: cached updates through an update object.
    db::TQuery* cachedItems()
    {
        auto* q = query(QStringLiteral("SELECT ID, NOME, VALOR, VALOR * 2 DOBRO FROM NORIX.TESTE_ITEM ORDER BY ID"));
        auto* upd = new db::TUpdateSQL(&owner);
        upd->InsertSQL.SetText(QStringLiteral(
            "INSERT INTO NORIX.TESTE_ITEM (ID, NOME, VALOR) VALUES (:ID, :NOME, :VALOR)"));
        upd->ModifySQL.SetText(QStringLiteral(
            "UPDATE NORIX.TESTE_ITEM SET ID = :ID, NOME = :NOME, VALOR = :VALOR WHERE ID = :OLD_ID"));
        upd->DeleteSQL.SetText(QStringLiteral("DELETE FROM NORIX.TESTE_ITEM WHERE ID = :OLD_ID"));
        q->CachedUpdates = true;
        q->SetUpdateObject(upd);
        return q;
    }

    QList<QVariantList> table()
    {
        return rows(QStringLiteral("SELECT ID, NOME, VALOR FROM NORIX.TESTE_ITEM ORDER BY ID"));
    }

    core::TComponent owner{nullptr};
    core::Owned<db::TDatabase> database;
};

} // namespace datatest
