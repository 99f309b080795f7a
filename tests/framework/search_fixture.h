/*
 * Prepares a database, an error log and mouse helpers for tests of modal search dialogs. SetUp
 * opens a fresh session, attaches the database object to it, fills a five-row table and redirects
 * the application's error handler into a list. A test then creates a dialog, scripts the user and
 * opens it; the helpers read the listed rows or send mouse events straight to the grid's viewport.
 * TearDown undoes this in a fixed order: handler, dialogs, the global dialog pointers, then the
 * database object.
 */
#pragma once
// The search dialogs over a small materials table of a fresh database, driven by the scripted user.
#include <QCoreApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>

#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "framework/U_PesquisaGlobal5.h"
#include "framework/U_PesquisaGlobal5Report.h"
#include "platform/data/TDatabase.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"

namespace searchtest {

class SearchTest : public gui::GuiTest {
protected:
    void SetUp() override
    {
        gui::GuiTest::SetUp();
        session_ = support::freshDatabase();
        database = support::attachDataBase(*session_);
        exec("CREATE TABLE NORIX.TESTE_MATERIAL (CODIGO NUMBER NOT NULL PRIMARY KEY, "
             "NOME VARCHAR2(40), CIDADE VARCHAR2(30), ATIVO NUMBER(1))");
        // The rows differ on purpose: row 2 is in mixed case, row 3 is the one inactive record,
        // row 5 holds a quote and an accented letter, and two names end in M8. Expected lists in
        // the tests depend on these values.
        const QVariantList linhas[] = {
            {1, "PARAFUSO SEXTAVADO M8", "CURITIBA", 1},
            {2, "Porca sextavada M8", "LONDRINA", 1},
            {3, "ARRUELA LISA", "CURITIBA", 0},
            {4, "PARAFUSO ALLEN M6", "MARINGÁ", 1},
            {5, "REGISTRO D'ÁGUA", "LONDRINA", 1},
        };
        for (const QVariantList& l : linhas)
            exec("INSERT INTO NORIX.TESTE_MATERIAL (CODIGO, NOME, CIDADE, ATIVO) VALUES (:1, :2, :3, :4)", l);
        session_->commit();
        ui::Application->OnException = [this](core::TObject*, const std::exception& e) {
            // The library's own exceptions carry a QString message; others are read from what() as
            // UTF-8.
            auto* ours = dynamic_cast<const core::Exception*>(&e);
            erros << (ours ? ours->message() : QString::fromUtf8(e.what()));
        };
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it must be gone before the fixture is.
        ui::Application->OnException = nullptr;
        gui::GuiTest::TearDown();   // frees the dialogs, owned by the application
        // These globals still hold the addresses of the dialogs just freed; clearing them keeps a
        // later test from reaching a dead dialog.
        F_PesquisaGlobal = nullptr;
        F_PesquisaGlobal2 = nullptr;
        F_PesquisaGlobal5 = nullptr;
        F_PesquisaGlobal5Report = nullptr;
        // Released while session_, to which it was attached, is still alive.
        database.reset();
    }
    void exec(const char* sql, const QVariantList& binds = {}) { session_->execute(QString::fromUtf8(sql), binds); }
    QList<QVariantList> rows(const char* sql) { return support::rowsOf(*session_, QString::fromUtf8(sql)); }

    // The first column of every row the dialog's query lists, in grid order, as text.
    static QStringList listados(db::TDataSet& q)
    {
        QStringList out;
        // The current row is remembered and put back, so a test can list rows in the middle of a
        // script and still check or confirm the row it was on. With no rows the result is an empty
        // list.
        const db::TBookmark atual = q.GetBookmark();
        for (int row = 0; row < q.RecordCount(); ++row)
            out << q.RowDisplayText(row, q.Fields(0));
        if (atual.isValid())
            q.GotoBookmark(atual);
        return out;
    }
    // Clicks the title of the column showing `campo`, as the user clicks the grid's header.
    static void clicaTitulo(ui::TDBGrid& grid, const QString& campo)
    {
        for (int i = 0; i < grid.Columns()->Count(); ++i)
            if (grid.Columns()->Items(i)->FieldName() == campo) {
                auto* view = qobject_cast<QTableView*>(grid.FocusWidget());
                // ASSERT leaves just this helper, not the calling test, and compiles because the
                // helper returns void.
                ASSERT_TRUE(view);
                QHeaderView* titulos = view->horizontalHeader();
                // A point a few pixels inside the section and halfway down the title. Column i of
                // the grid is taken to be section i of the header.
                const QPoint ponto(titulos->sectionViewportPosition(i) + 4, titulos->height() / 2);
                for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                    // The last button argument is the state after the event: the left button is
                    // down at the press and no longer at the release.
                    QMouseEvent e(t, QPointF(ponto), QPointF(titulos->viewport()->mapToGlobal(ponto)),
                                  Qt::LeftButton, t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                  Qt::NoModifier);
                    QCoreApplication::sendEvent(titulos->viewport(), &e);
                }
                return;
            }
        ADD_FAILURE() << "no column " << campo.toStdString();
    }
    // Double-clicks row `row` (from 0) of a grid view.
    static void clicaDuasVezes(QTableView* view, int row)
    {
        const QRect celula = view->visualRect(view->model()->index(row, 0));
        const QPointF ponto(celula.center());
        // The order in which Qt delivers a double click: the second press arrives as a
        // MouseButtonDblClick event.
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                               QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, ponto, view->viewport()->mapToGlobal(ponto), Qt::LeftButton,
                          t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view->viewport(), &e);
        }
    }
    // Saves a picture of the dialog beside the test program, to be looked at.
    static void retrata(ui::TForm& f, const QString& nome)
    {
        gui::savePicture(f, QCoreApplication::applicationDirPath() + QLatin1Char('/') + nome + QStringLiteral(".png"));
    }

    core::Owned<db::TDatabase> database;
    QStringList erros;   // what reached the application's error handler

private:
    std::unique_ptr<server::Session> session_;
};

} // namespace searchtest
