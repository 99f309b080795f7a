/*
 * Builds the windows, the table and the session that the tests of the window bases run on. The
 * list window owns a query with cached updates and hands it to the editor, whose controls share
 * the list's data source, so both show the same current row. Tests fill the table first, open the
 * list with abreLista(), act on it as the user, and then compare the window with what tabela()
 * reads back. Helper statements and the windows work on one session, so uncommitted changes of
 * either side are visible to the other. Errors that reach the application's handler are collected
 * as text.
 */
#pragma once
// A small list window and its record editor, built on the base windows as the system's windows
// are, over one table of a fresh database with the shared connection "Data_Base".
#include <QCoreApplication>

#include "framework/C_DetailGrid2.h"
#include "framework/C_EntryGrid2.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TUpdateSQL.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/DBGrids.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"

namespace basestest {

// The editor under test: three edits, a memo and a grid bound to the data source given by its
// creator. The control pointers have no initial value and are set in the constructor, before any
// event handler uses them.
class TF_Teste_Detalhe : public TF_DetailGrid2 {
    NORIX_CLASS(TF_Teste_Detalhe, TF_DetailGrid2)
public:
    TF_Teste_Detalhe(core::TComponent* owner, db::TDataSource* source) : TF_DetailGrid2(owner)
    {
        SetName(QStringLiteral("F_Teste_Detalhe"));
        SetCaption(QStringLiteral("Detalhes do Item"));
        E_ID = edit(QStringLiteral("E_ID"), QStringLiteral("ID"), source, 48, 70);
        E_NOME = edit(QStringLiteral("E_NOME"), QStringLiteral("NOME"), source, 48, 96);
        E_VALOR = edit(QStringLiteral("E_VALOR"), QStringLiteral("VALOR"), source, 48, 122);
        M_OBS = new ui::TDBMemo(this);
        M_OBS->SetName(QStringLiteral("M_OBS"));
        M_OBS->SetParent(this);
        M_OBS->SetBounds(300, 70, 220, 74);
        M_OBS->SetDataSource(source);
        M_OBS->SetDataField(QStringLiteral("OBS"));
        G_Itens = new ui::TDBGrid(this);
        G_Itens->SetName(QStringLiteral("G_Itens"));
        G_Itens->SetParent(this);
        G_Itens->SetBounds(8, 152, 518, 86);
        G_Itens->SetDataSource(source);
        // The column order matters to the keyboard test, which takes index 2 for the last column
        // and expects Enter to wrap from there to 0.
        for (const char* campo : {"ID", "NOME", "VALOR"})
            G_Itens->Columns()->Add()->SetFieldName(QLatin1String(campo));
        // The first entry spells out std::tuple so that the element type can be deduced from it;
        // the plain braced entries then convert to that type. The captions hold accented letters
        // and are read as UTF-8, while the component names are plain Latin-1.
        for (auto [nome, texto, top] : {std::tuple{"L_ID", "Código", 72}, {"L_NOME", "Nome", 98},
                                        {"L_VALOR", "Valor", 124}, {"L_OBS", "Observação", 52}}) {
            auto* l = new ui::TLabel(this);
            l->SetName(QLatin1String(nome));
            l->SetParent(this);
            l->SetCaption(QString::fromUtf8(texto));
            l->SetLeft(QLatin1String(nome) == QLatin1String("L_OBS") ? 300 : 8);
            l->SetTop(top);
        }
    }
    ui::TDBEdit* E_ID;
    ui::TDBEdit* E_NOME;
    ui::TDBEdit* E_VALOR;
    ui::TDBMemo* M_OBS;
    ui::TDBGrid* G_Itens;
    int mostrada = 0;   // how often the descendant's show logic ran

protected:
    void FormCreate(core::TObject* Sender) override
    {
        // Makes the editor open on the name and not on the key field that comes first in the
        // window.
        FirstTabField = E_NOME;
        TF_DetailGrid2::FormCreate(Sender);
    }
    void FormShow(core::TObject* Sender) override
    {
        TF_DetailGrid2::FormShow(Sender);
        // Counted after the base has finished, so a base that raises is not counted. Starting a
        // new row in an open window runs this again, without the window being reopened.
        ++mostrada;
    }

private:
    ui::TDBEdit* edit(const QString& nome, const QString& campo, db::TDataSource* source, int left, int top)
    {
        auto* e = new ui::TDBEdit(this);
        e->SetName(nome);
        e->SetParent(this);
        e->SetBounds(left, top, 200, 21);
        e->SetTabStop(true);
        e->SetDataSource(source);
        e->SetDataField(campo);
        return e;
    }
};

// The list under test. Its data components are created in FormCreate and not in the constructor,
// so the pointers below are null until then.
class TF_Teste_Lista : public TF_EntryGrid2 {
    NORIX_CLASS(TF_Teste_Lista, TF_EntryGrid2)
public:
    using TF_EntryGrid2::TF_EntryGrid2;
    db::TQuery* Q_Teste = nullptr;
    db::TDataSource* DS_Teste = nullptr;
    ui::TDBGrid* Grid1 = nullptr;
    TF_Teste_Detalhe* Detalhe = nullptr;

protected:
    void FormCreate(core::TObject* Sender) override
    {
        TF_EntryGrid2::FormCreate(Sender);
        SetCaption(QStringLiteral("Itens"));
        SetClientWidth(520);
        SetClientHeight(260);
        // Builds the chain from query to data source to grid and editor in that order, because
        // each later part is given the earlier one. The query is configured here but not opened by
        // this method.
        Q_Teste = new db::TQuery(this);
        Q_Teste->SetName(QStringLiteral("Q_Teste"));
        Q_Teste->SetDatabaseName(QStringLiteral("Data_Base"));
        Q_Teste->SQL.SetText(QStringLiteral(
            "SELECT /*PRG# 9999*/ ID, NOME, VALOR, DATA, OBS FROM NORIX.TESTE_BASE ORDER BY ID"));
        auto* upd = new db::TUpdateSQL(this);
        // DATA is selected by the query but written by neither this statement nor the update, so a
        // row entered through the editor gets a null date and an existing one keeps its date.
        upd->InsertSQL.SetText(QStringLiteral("INSERT INTO NORIX.TESTE_BASE (ID, NOME, VALOR, OBS) "
                                              "VALUES (:ID, :NOME, :VALOR, :OBS)"));
        // OLD_ID is the key as it was read, which finds the row even if the key field was edited.
        // ID is not in the SET list, so an existing row keeps its key.
        upd->ModifySQL.SetText(QStringLiteral("UPDATE NORIX.TESTE_BASE SET NOME = :NOME, VALOR = :VALOR, "
                                              "OBS = :OBS WHERE ID = :OLD_ID"));
        upd->DeleteSQL.SetText(QStringLiteral("DELETE FROM NORIX.TESTE_BASE WHERE ID = :OLD_ID"));
        // Posted edits stay in the dataset's cache until they are applied, which lets the editor
        // apply, run its hook and commit as one step, or keep the values after a failure.
        Q_Teste->CachedUpdates = true;
        Q_Teste->SetUpdateObject(upd);
        MainTable = Q_Teste;
        DS_Teste = new db::TDataSource(this);
        DS_Teste->SetDataSet(Q_Teste);
        Grid1 = new ui::TDBGrid(this);
        Grid1->SetName(QStringLiteral("Grid1"));
        Grid1->SetParent(this);
        Grid1->SetAlign(ui::alClient);
        Grid1->SetTabStop(true);
        Grid1->SetDataSource(DS_Teste);
        Grid1->OnTitleClick = [this](ui::TColumn* c) { OnCliqueTitulo(c); };
        // The editor's constructor binds its controls to DS_Teste, so the data source has to exist
        // by now. The list becomes its owner.
        Detalhe = core::Create<TF_Teste_Detalhe>(this, DS_Teste);
        B_Novo->OnClick = [this](core::TObject*) { Detalhe->NovoRegistro(MainTable); };
    }
    // The base handler runs first; if it raises, the editor is not opened. The delete handler
    // below keeps the same order.
    void B_AlteraClick(core::TObject* Sender) override
    {
        TF_EntryGrid2::B_AlteraClick(Sender);
        Detalhe->AlteraRegistro(MainTable);
    }
    void B_ExcluiClick(core::TObject* Sender) override
    {
        TF_EntryGrid2::B_ExcluiClick(Sender);
        Detalhe->ExcluiRegistro(MainTable);
    }
};

// Common ground of the tests: a fresh database, the shared connection, an empty table and an error
// handler that collects messages.
class BasesTest : public gui::GuiTest {
protected:
    void SetUp() override
    {
        gui::GuiTest::SetUp();
        session_ = support::freshDatabase();
        database = support::attachDataBase(*session_);
        exec(QStringLiteral("CREATE TABLE NORIX.TESTE_BASE (ID NUMBER NOT NULL PRIMARY KEY, "
                            "NOME VARCHAR2(30), VALOR NUMBER(15,2), DATA DATE, OBS VARCHAR2(200))"));
        ui::Application->OnException = [this](core::TObject*, const std::exception& e) {
            // The library's own exceptions carry a QString message; other standard exceptions
            // offer what() as bytes, read here as UTF-8.
            auto* ours = dynamic_cast<const core::Exception*>(&e);
            erros << (ours ? ours->message() : QString::fromUtf8(e.what()));
        };
    }
    void TearDown() override
    {
        // The order counts: the list's query uses the database, so the list goes first, and the
        // handler is cleared because it captures this. Since session_ is the last member declared,
        // it would be destroyed first if these were left to the destructor.
        lista.reset();
        ui::Application->OnException = nullptr;
        database.reset();
        gui::GuiTest::TearDown();
    }
    // Does not commit. A caller that needs the change to survive a rollback commits it itself or
    // lets item() or direitos() do so.
    void exec(const QString& sql, const QVariantList& binds = {}) { session_->execute(sql, binds); }
    QList<QVariantList> rows(const QString& sql) { return support::rowsOf(*session_, sql); }
    server::Session& session() { return *session_; }

    void item(int id, const QString& nome, double valor, const QString& data = QStringLiteral("01/01/2024"))
    {
        exec(QStringLiteral("INSERT INTO NORIX.TESTE_BASE (ID, NOME, VALOR, DATA) "
                            "VALUES (:1, :2, :3, TO_DATE(:4, 'DD/MM/YYYY'))"),
             {id, nome, valor, data});
        // Commits everything pending in the session, not just this row; some tests count on that
        // to close their clean-up deletes.
        session().commit();
    }
    void direitos(const QVariant& noInsert, const QVariant& noUpdate, const QVariant& noDelete)
    {
        // USER is resolved by the server to the session's user. An empty QVariant stores a null,
        // and each call adds a row, so a test that changes rights deletes the earlier row first.
        exec(QStringLiteral("INSERT INTO NORIX.USUARIO_PERMISSAO (USUARIO, NO_INSERT, NO_UPDATE, NO_DELETE) "
                            "VALUES (USER, :1, :2, :3)"),
             {noInsert, noUpdate, noDelete});
        session().commit();
    }
    QList<QVariantList> tabela()
    {
        QList<QVariantList> out = rows(QStringLiteral("SELECT ID, NOME, VALOR FROM NORIX.TESTE_BASE ORDER BY ID"));
        // Whole numbers may arrive as either integer type. Turning them into doubles gives one
        // form to compare with, so an ID of 1 is expected as 1.0.
        for (auto& r : out)
            for (auto& v : r)
                if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
                    v = v.toDouble();
        return out;
    }
    // The list, created and shown as the plug-in shows it.
    TF_Teste_Lista& abreLista()
    {
        // The new list is created before the earlier one is released, and references to the
        // earlier list or its editor are invalid from then on.
        lista.reset(core::Create<TF_Teste_Lista>(nullptr));
        lista->Show();
        QCoreApplication::processEvents();
        return *lista;
    }
    // The NOME column of the list's rows, in grid order.
    QStringList nomes()
    {
        QStringList out;
        // Walks the dataset itself, so the caller's current row is lost; the list is left on its
        // first row.
        db::TQuery* q = lista->MainTableFiltro;
        q->First();
        while (!q->Eof()) {
            out << q->FieldByName(QStringLiteral("NOME"))->AsString();
            q->Next();
        }
        q->First();
        return out;
    }

    core::Owned<db::TDatabase> database;
    core::Owned<TF_Teste_Lista> lista;
    QStringList erros;   // what reached the application's error handler

private:
    std::unique_ptr<server::Session> session_;
};

} // namespace basestest
