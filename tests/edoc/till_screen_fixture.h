#pragma once
// The host's coupon screen driven as the till's user: a fresh database with the point-of-sale
// company and sales of nfce_fixture, the till's own session on it, and the screen shown modally.
#include "host/PontoDeVenda.h"
#include "platform/data/TDatabase.h"
#include "tests/edoc/nfce_fixture.h"
#include "tests/support/Gui.h"

#include <functional>

class TillScreenTest : public gui::GuiTest {
protected:
    void SetUp() override
    {
        gui::GuiTest::SetUp();
        session_ = support::freshDatabase();
        database_ = support::attachDataBase(*session_);
        nfce_fixture::empresa(*session_);
        nfce_fixture::vendas(*session_);
    }
    // Commits what SetUp wrote and opens the till's own session on the same database, handed to
    // the screen as its connection.
    void abreConexaoDoCaixa()
    {
        session_->commit();
        tillSession_ = session_->openSibling();
        till_.reset(new db::TDatabase());
        till_->SetDatabaseName(QStringLiteral("PDV_Conexao"));
        till_->SetHandle(tillSession_.get());
    }
    void TearDown() override
    {
        till_.reset();
        tillSession_.reset();
        gui::GuiTest::TearDown();
    }

    void exec(const QString& sql, const QVariantList& binds = {}) { support::rowsOf(*session_, sql, binds); }
    QList<QVariantList> rows(const QString& sql, const QVariantList& binds = {})
    {
        return support::rowsOf(*session_, sql, binds);
    }
    QVariantList cupom(int id, const QString& colunas)
    {
        return rows("SELECT " + colunas + " FROM NORIX_PDV.CUPOM WHERE ID_CUPOM = :1", {id}).value(0);
    }

    // The coupon screen shown modally and configured; `acao` acts as the till's user while it is
    // shown; the till's log box is kept in `log`.
    void naTela(const std::function<void(TF_PontoDeVenda&)>& acao, bool compartilhada = false)
    {
        core::Owned<TF_PontoDeVenda> tela(new TF_PontoDeVenda(nullptr, 1, 1));
        tela->ConexaoPDV = till_.get();
        user.onModal("TF_PontoDeVenda", [&](ui::TForm& f) {
            auto& t = static_cast<TF_PontoDeVenda&>(f);
            t.ComboConexao->SetItemIndex(compartilhada ? 1 : 0);
            gui::click(*t.BtnConfigurar);
            acao(t);
            log = t.mmFita->Lines()->Text();
            return ui::mrCancel;
        });
        tela->ShowModal();
    }
    static void seleciona(TF_PontoDeVenda& t, int id) { ASSERT_TRUE(t.Q_Cupons->Locate("ID_CUPOM", id)); }

    std::unique_ptr<server::Session> session_;
    core::Owned<db::TDatabase> database_;
    std::unique_ptr<server::Session> tillSession_;
    core::Owned<db::TDatabase> till_;
    QString log;
};
