#pragma once
// The title windows (payable and receivable) on the host's demo database, company 1 the session's,
// with the shared connection "Data_Base": the list `Lista` shown as a user opens it and its detail
// `Detalhe` reached through its buttons. `Lista` is a TF_EntryGrid2 whose MainTable carries the
// title's key in `chave` and whose boxes CheckBox1 to CheckBox3 choose open, settled and overdue.
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

#include "globals/U_NORIX.h"
#include "host/DemoDatabase.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"

namespace support {

using Rows = QList<QVariantList>;

// Where the tests leave the pictures of the windows, to be looked at: a temporary folder, or the
// folder NORIX_FOTOS names, which outlives the run.
inline QString pastaFotos(const QString& pasta, const QString& nome)
{
    const QString raiz = qEnvironmentVariable("NORIX_FOTOS");
    const QString caminho = (raiz.isEmpty() ? QDir::temp() : QDir(raiz)).filePath(pasta);
    QDir().mkpath(caminho);
    return QDir(caminho).filePath(nome);
}

// A click of the left button at `ponto` of a grid's rows, as the user's mouse makes it.
inline void clicaEm(QAbstractItemView* grade, const QPoint& ponto)
{
    QWidget* alvo = grade->viewport();
    const QPointF global = alvo->mapToGlobal(QPointF(ponto));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(ponto), global, Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(alvo, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(ponto), global, Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(alvo, &release);
}
inline void clicaCelula(QAbstractItemView* grade, int linha, int coluna)
{
    clicaEm(grade, grade->visualRect(grade->model()->index(linha, coluna)).center());
}

// The keys of several lists in one, ascending.
inline QList<int> Une(std::initializer_list<QList<int>> partes)
{
    QList<int> out;
    for (const QList<int>& p : partes)
        out += p;
    std::sort(out.begin(), out.end());
    return out;
}

template <class Lista, class Detalhe>
class TitulosTest : public gui::GuiTest {
protected:
    // The key column of the list's query and the detail's class name.
    TitulosTest(QString chave, QString classeDetalhe) : chave_(std::move(chave)), classeDetalhe_(std::move(classeDetalhe)) {}

    void SetUp() override
    {
        gui::GuiTest::SetUp();
        if (emArquivo_) {
            pasta_ = std::make_unique<QTemporaryDir>();
            session_ = server::Session::openFile(pasta_->filePath(QStringLiteral("demo.db")));
            // Joined to a master database, as the host's demo is: the files keep a rollback journal,
            // where a read left open by one station holds every other station's writes.
            master_ = std::make_unique<LinkedDatabase>(*session_);
        } else {
            session_ = freshDatabase();
        }
        host::loadDemoRows(*session_);
        session_->execute(QStringLiteral("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;"));
        session_->commit();
        database = attachDataBase(*session_);
        ui::Application->OnException = [this](core::TObject*, const std::exception& e) {
            auto* ours = dynamic_cast<const core::Exception*>(&e);
            erros << (ours ? ours->message() : QString::fromUtf8(e.what()));
        };
    }
    void TearDown() override
    {
        lista_.reset();
        core::setClockForTesting(QDateTime());
        ui::Application->OnException = nullptr;
        database.reset();
        outraBase_.reset();
        outra_.reset();
        master_.reset();
        session_.reset();
        pasta_.reset();
        gui::GuiTest::TearDown();
    }
    // The database in a file, as workstations share it; set before SetUp.
    void emArquivo() { emArquivo_ = true; }

public:
    // What a second workstation does meanwhile: while `estacao` runs, the shared connection
    // "Data_Base" that new statements find is that station's own (its own login on the same
    // database, the same user and company, its own transaction and work tables); this station's
    // datasets stay open on their own connection, and it is the shared one again afterwards.
    void outraEstacao(const std::function<void()>& estacao)
    {
        if (!outra_) {
            outra_ = session_->openSibling();
            outra_->execute(QStringLiteral("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;"));
            outra_->commit();
            outraBase_ = attachDataBase(*outra_);
        }
        struct Volta {
            db::TDatabase& esta;
            db::TDatabase& outra;
            ~Volta()
            {
                outra.SetDatabaseName(QStringLiteral("Data_Base da outra estação"));
                esta.SetDatabaseName(QStringLiteral("Data_Base"));
            }
        } volta{*database, *outraBase_};
        database->SetDatabaseName(QStringLiteral("Data_Base desta estação"));
        outraBase_->SetDatabaseName(QStringLiteral("Data_Base"));
        estacao();
    }
    // That station's login itself, for what it does between its windows' statements.
    server::Session& outraSessao()
    {
        if (!outra_)
            outraEstacao([] {});
        return *outra_;
    }

public:
    // Also for the cases' own preparations.
    void exec(const QString& sql, const QVariantList& binds = {})
    {
        session_->execute(sql, binds);
        session_->commit();
    }
    QVariant value(const QString& sql, const QVariantList& binds = {}) { return session_->selectValue(sql, binds); }
    Rows rows(const QString& sql, const QVariantList& binds = {}) { return rowsOf(*session_, sql, binds); }
    // What another login sees: only what was committed.
    Rows committed(const QString& sql, const QVariantList& binds = {})
    {
        auto outra = session_->openSibling();
        return rowsOf(*outra, sql, binds);
    }
    server::Session& session() { return *session_; }

protected:
    // Picks `texto` in a drop-down list as the user does.
    static void escolhe(ui::TComboBox& combo, const QString& texto)
    {
        const int i = combo.Items()->IndexOf(texto);
        ASSERT_GE(i, 0) << texto.toStdString();
        combo.PickFromList(i);
    }
    // A quick search on `campo` as the user types it; `caixa` the case chosen.
    void pesquisa(const QString& campo, const QString& operador, const QString& texto, ui::TRadioButton* caixa = nullptr)
    {
        auto& l = lista();
        escolhe(*l.ComboBox1, campo);
        escolhe(*l.ComboBox2, operador);
        gui::type(*l.Word_Search, texto);
        if (caixa)
            caixa->SetChecked(true);
        gui::click(*l.B_Pesquisa);
    }
    // The list as the user opens it.
    Lista& lista()
    {
        if (!lista_) {
            lista_.reset(core::Create<Lista>(nullptr));
            lista_->Show();
            QCoreApplication::processEvents();
        }
        return *lista_;
    }
    // The keys the list shows, in ascending order.
    QList<int> listados()
    {
        QList<int> out;
        db::TQuery* q = lista().MainTable;
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName(chave_)->AsInteger();
        q->First();
        std::sort(out.begin(), out.end());
        return out;
    }
    // Every title of the list, whatever its status.
    void listaTudo()
    {
        auto& l = lista();
        l.CheckBox1->SetChecked(true);
        l.CheckBox2->SetChecked(true);
        l.CheckBox3->SetChecked(true);
        gui::click(*l.B_Pesquisa);
    }
    void posiciona(int chave) { ASSERT_TRUE(lista().MainTable->Locate(chave_, chave)) << chave; }
    // The detail of `chave`, opened by the list's change button; `usuario` acts in it and closes it.
    void altera(int chave, std::function<void(Detalhe&)> usuario)
    {
        listaTudo();
        posiciona(chave);
        user.onModal(classeDetalhe_, [usuario](ui::TForm& f) {
            usuario(static_cast<Detalhe&>(f));
            return ui::mrNone;
        });
        gui::click(*lista().B_Altera);
    }
    // A new title through the list's new button.
    void novo(std::function<void(Detalhe&)> usuario)
    {
        user.onModal(classeDetalhe_, [usuario](ui::TForm& f) {
            usuario(static_cast<Detalhe&>(f));
            return ui::mrNone;
        });
        gui::click(*lista().B_Novo);
    }
    // Leaves the detail without saving what changed.
    void saiSemGravar(Detalhe& d)
    {
        if (d.MainTable->UpdatesPending() || U_NORIX::DataSetAlterado(d.MainTable))
            user.expectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?")).answer(ui::mrNo);
        gui::click(*d.B_Sair);
    }

    core::Owned<db::TDatabase> database;
    QStringList erros;

private:
    QString chave_, classeDetalhe_;
    bool emArquivo_ = false;
    std::unique_ptr<QTemporaryDir> pasta_;
    std::unique_ptr<server::Session> session_;
    std::unique_ptr<LinkedDatabase> master_;
    std::unique_ptr<server::Session> outra_;
    core::Owned<db::TDatabase> outraBase_;
    core::Owned<Lista> lista_;
};

} // namespace support
