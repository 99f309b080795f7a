#pragma once
// A shown form on a fresh database with the shared connection "Data_Base" and one table of the
// column kinds data-aware controls show, for the tests of the data-aware controls and grids.
#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>

#include "platform/data/TDatabase.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/data/TUpdateSQL.h"
#include "platform/ui/TForm.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"

namespace dbtest {

class DBTest : public gui::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        session_ = support::freshDatabase();
        database = support::attachDataBase(*session_);
        exec("CREATE TABLE NORIX.TESTE_DB (ID NUMBER NOT NULL PRIMARY KEY, NOME VARCHAR2(30), "
             "VALOR NUMBER(15,2), DATA DATE, ATIVO VARCHAR2(1), FLAG NUMBER(1), TIPO VARCHAR2(1), "
             "CODIGO_EMPRESA NUMBER)");
        form.reset(core::Create<ui::TForm>(nullptr));
        form->SetName(QStringLiteral("F_Teste"));
        form->SetClientWidth(640);
        form->SetClientHeight(400);
        source = new db::TDataSource(form.get());
    }

    void TearDown() override
    {
        form.reset();
        database.reset();
        GuiTest::TearDown();
    }

    void exec(const QString& sql, const QVariantList& binds = {}) { session_->execute(sql, binds); }
    QList<QVariantList> rows(const QString& sql) { return support::rowsOf(*session_, sql); }
    server::Session& session() { return *session_; }

    // id, nome, valor, data (day number), ativo, flag, tipo, empresa
    void addRow(int id, const QString& nome, double valor, double data = 45000, const QString& ativo = "S",
                int flag = 1, const QString& tipo = "P", int empresa = 1)
    {
        exec("INSERT INTO NORIX.TESTE_DB (ID, NOME, VALOR, DATA, ATIVO, FLAG, TIPO, CODIGO_EMPRESA) "
             "VALUES (:1, :2, :3, TO_DATE('30/12/1899','DD/MM/YYYY') + :4, :5, :6, :7, :8)",
             {id, nome, valor, data, ativo, flag, tipo, empresa});
    }

    // The table's rows through a query that writes each post straight back (an update object, no
    // cache), bound to `source`.
    db::TQuery* openItems(const QString& sql = "SELECT * FROM NORIX.TESTE_DB ORDER BY ID")
    {
        auto* q = new db::TQuery(form.get());
        q->SetName(QStringLiteral("Q_Teste"));
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        q->SQL.SetText(sql);
        auto* upd = new db::TUpdateSQL(form.get());
        upd->ModifySQL.SetText(
            "UPDATE NORIX.TESTE_DB SET NOME = :NOME, VALOR = :VALOR, DATA = :DATA, ATIVO = :ATIVO, FLAG = :FLAG, "
            "TIPO = :TIPO, CODIGO_EMPRESA = :CODIGO_EMPRESA WHERE ID = :OLD_ID");
        q->SetUpdateObject(upd);
        q->Open();
        source->SetDataSet(q);
        return q;
    }

    template <class T> T* control(const QString& name, int left, int top)
    {
        auto* c = new T(form.get());
        c->SetName(name);
        c->SetParent(form.get());
        c->SetLeft(left);
        c->SetTop(top);
        return c;
    }

    // Shown and active, as the window the user types in is: a view hands the focus back from a
    // closed cell editor only in the active window, on a real display as offscreen.
    void show()
    {
        form->Show();
        QApplication::setActiveWindow(form->Widget());
        QCoreApplication::processEvents();
    }

    // A mouse click on a grid cell or title, as the user makes it.
    static void clickAt(QWidget* target, QPoint pos, Qt::KeyboardModifiers mods = {})
    {
        const QPointF local(pos);
        const QPointF global(target->mapToGlobal(pos));
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, mods);
        QCoreApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, mods);
        QCoreApplication::sendEvent(target, &release);
    }
    static void clickCell(QAbstractItemView* view, int row, int column, Qt::KeyboardModifiers mods = {})
    {
        clickAt(view->viewport(), view->visualRect(view->model()->index(row, column)).center(), mods);
    }

    core::Owned<ui::TForm> form;
    db::TDataSource* source = nullptr;
    core::Owned<db::TDatabase> database;

private:
    std::unique_ptr<server::Session> session_;
};

} // namespace dbtest
