#pragma once
// The bank windows on the host's demo database (the twelve paying banks of the modality tabs,
// each with a default barcode type 1 to 12 and its two layouts; Itaú 341 locked by a homologated
// account, Sicoob 756 as the correspondent of Safra 422's), the list shown as a user opens it.
#include <QCoreApplication>
#include <functional>

#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal5.h"
#include "host/DemoDatabase.h"
#include "payables/banks/U_Banco.h"
#include "payables/banks/U_Banco_Detalhe.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"

namespace bancos {

using Rows = QList<QVariantList>;
using D = TF_Banco_Detalhe;

class BancoTest : public gui::GuiTest {
protected:
    void SetUp() override
    {
        gui::GuiTest::SetUp();
        session_ = support::freshDatabase();
        host::loadDemoRows(*session_);
        session_->execute(QStringLiteral("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;"));
        session_->commit();
        database = support::attachDataBase(*session_);
        ui::Application->CreateForm(F_PesquisaGlobal);
        ui::Application->CreateForm(F_PesquisaGlobal5);
        ui::Application->OnException = [this](core::TObject*, const std::exception& e) {
            auto* ours = dynamic_cast<const core::Exception*>(&e);
            erros << (ours ? ours->message() : QString::fromUtf8(e.what()));
        };
    }
    void TearDown() override
    {
        lista_.reset();
        ui::Application->OnException = nullptr;
        database.reset();
        gui::GuiTest::TearDown();
        F_PesquisaGlobal = nullptr;
        F_PesquisaGlobal5 = nullptr;
    }

    void exec(const QString& sql, const QVariantList& binds = {})
    {
        session_->execute(sql, binds);
        session_->commit();
    }
    // What another login sees: only what was committed.
    Rows committed(const QString& sql, const QVariantList& binds = {})
    {
        auto outra = session_->openSibling();
        return support::rowsOf(*outra, sql, binds);
    }
    int conta(const QString& sql, const QVariantList& binds = {}) { return committed(sql, binds).at(0).at(0).toInt(); }

    TF_Banco& lista()
    {
        if (!lista_) {
            lista_.reset(core::Create<TF_Banco>(nullptr));
            lista_->Show();
            QCoreApplication::processEvents();
        }
        return *lista_;
    }
    // The detail of bank `codigo`, opened by the list's change button; `usuario` acts and closes it.
    void altera(int codigo, const std::function<void(D&)>& usuario)
    {
        ASSERT_TRUE(lista().Q_Banco->Locate(QStringLiteral("CODIGO_BANCO"), codigo)) << codigo;
        int vistas = 0;
        user.onModal(QStringLiteral("TF_Banco_Detalhe"), [&](ui::TForm& f) {
            ++vistas;
            usuario(static_cast<D&>(f));
            return ui::mrNone;
        });
        gui::click(*lista().B_Altera);
        EXPECT_EQ(vistas, 1);
    }
    void novo(const std::function<void(D&)>& usuario)
    {
        int vistas = 0;
        user.onModal(QStringLiteral("TF_Banco_Detalhe"), [&](ui::TForm& f) {
            ++vistas;
            usuario(static_cast<D&>(f));
            return ui::mrNone;
        });
        gui::click(*lista().B_Novo);
        EXPECT_EQ(vistas, 1);
    }
    // A modal window of class `classe`, handled by `acao` (which closes it).
    template <class F>
    void naJanela(const QString& classe, const std::function<void(F&)>& acao)
    {
        user.onModal(classe, [acao](ui::TForm& f) {
            acao(static_cast<F&>(f));
            return ui::mrNone;
        });
    }
    // In the next search dialog of class `classe`: the listed values of `coluna` into `listados`,
    // and the row whose `coluna` is `valor` chosen (cancelled when `valor` is null).
    void escolhe(const QString& classe, const QString& coluna, const QVariant& valor, QVariantList* listados = nullptr)
    {
        user.onModal(classe, [=](ui::TForm& f) {
            auto& p = static_cast<TF_PesquisaBase&>(f);
            if (listados) {
                listados->clear();
                for (p.Query->First(); !p.Query->Eof(); p.Query->Next())
                    *listados << p.Query->FieldByName(coluna)->Value();
            }
            if (valor.isNull())
                return ui::mrCancel;
            EXPECT_TRUE(p.Query->Locate(coluna, valor)) << valor.toString().toStdString();
            gui::click(*p.B_OK);
            return ui::mrNone;
        });
    }
    // Leaves the detail without saving the bank.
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
    core::Owned<TF_Banco> lista_;
};

} // namespace bancos
