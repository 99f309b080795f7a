#pragma once
// The receivable titles windows on the host's demo database (titles 8301 to 8310 of every origin,
// currency and approval state, company 1 the session's) with the shared connection "Data_Base": the
// list shown as a user opens it, the detail reached through its buttons.
#include <QCoreApplication>
#include <QDir>
#include <algorithm>

#include "globals/U_NORIX.h"
#include "host/DemoDatabase.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"
#include "platform/core/Exceptions.h"
#include "platform/core/TDateTime.h"
#include "platform/data/TDatabase.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"

namespace receber {

using Rows = QList<QVariantList>;
using D = TF_Titulo_Receber_Novo_Detalhe;

// Where the tests leave the pictures of the windows, to be looked at: a temporary folder.
inline QString foto(const QString& nome)
{
    const QString pasta = QDir::temp().filePath(QStringLiteral("norix_receivables_pictures"));
    QDir().mkpath(pasta);
    return QDir(pasta).filePath(nome);
}

// Today's date moved by `dias`, as the windows write it.
inline QString Dia(int dias)
{
    return core::DateToStr(core::TDateTime(core::Date().value + dias));
}

class TituloReceberTest : public gui::GuiTest {
protected:
    void SetUp() override
    {
        gui::GuiTest::SetUp();
        session_ = support::freshDatabase();
        host::loadDemoRows(*session_);
        session_->execute(QStringLiteral("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;"));
        session_->commit();
        database = support::attachDataBase(*session_);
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
        gui::GuiTest::TearDown();
    }

public:
    // Also for the cases' own preparations.
    void exec(const QString& sql, const QVariantList& binds = {})
    {
        session_->execute(sql, binds);
        session_->commit();
    }
    QVariant value(const QString& sql, const QVariantList& binds = {}) { return session_->selectValue(sql, binds); }
    Rows rows(const QString& sql, const QVariantList& binds = {}) { return support::rowsOf(*session_, sql, binds); }
    // What another login sees: only what was committed.
    Rows committed(const QString& sql, const QVariantList& binds = {})
    {
        auto outra = session_->openSibling();
        return support::rowsOf(*outra, sql, binds);
    }
    server::Session& session() { return *session_; }

protected:

    // The list as the user opens it.
    TF_Titulo_Receber_Novo& lista()
    {
        if (!lista_) {
            lista_.reset(core::Create<TF_Titulo_Receber_Novo>(nullptr));
            lista_->Show();
            QCoreApplication::processEvents();
        }
        return *lista_;
    }
    // The keys the list shows, in ascending order.
    QList<int> listados()
    {
        QList<int> out;
        db::TQuery* q = lista().Q_Titulo_Receber;
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName(QStringLiteral("CHAVE"))->AsInteger();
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
    void posiciona(int chave)
    {
        ASSERT_TRUE(lista().Q_Titulo_Receber->Locate(QStringLiteral("CHAVE"), chave)) << chave;
    }
    // The detail of `chave`, opened by the list's change button; `usuario` acts in it and closes it.
    void altera(int chave, std::function<void(D&)> usuario)
    {
        listaTudo();
        posiciona(chave);
        user.onModal(QStringLiteral("TF_Titulo_Receber_Novo_Detalhe"), [usuario](ui::TForm& f) {
            usuario(static_cast<D&>(f));
            return ui::mrNone;
        });
        gui::click(*lista().B_Altera);
    }
    // A new title through the list's new button.
    void novo(std::function<void(D&)> usuario)
    {
        user.onModal(QStringLiteral("TF_Titulo_Receber_Novo_Detalhe"), [usuario](ui::TForm& f) {
            usuario(static_cast<D&>(f));
            return ui::mrNone;
        });
        gui::click(*lista().B_Novo);
    }
    // Leaves the detail without saving what changed.
    void saiSemGravar(D& d)
    {
        if (d.MainTable->UpdatesPending() || U_NORIX::DataSetAlterado(d.MainTable))
            user.expectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?")).answer(ui::mrNo);
        gui::click(*d.B_Sair);
    }

    core::Owned<db::TDatabase> database;
    QStringList erros;

private:
    std::unique_ptr<server::Session> session_;
    core::Owned<TF_Titulo_Receber_Novo> lista_;
};

} // namespace receber
