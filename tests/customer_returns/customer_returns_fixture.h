#pragma once
// The customer goods-return windows on the host's demo database (a customer with a shipped,
// invoiced order and its boxes, reasons, instruction codes) with the shared connection "Data_Base".
#include <QCoreApplication>

#include "customer_returns/U_DevolucaoMercadoriaAssistente.h"
#include "host/DemoDatabase.h"
#include "receivables/U_Instrucao_Titulo.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"

namespace vendas {

using Rows = QList<QVariantList>;

class DevolucaoVendaTest : public gui::GuiTest {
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
        ui::Application->OnException = nullptr;
        database.reset();
        gui::GuiTest::TearDown();
    }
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

    core::Owned<db::TDatabase> database;
    QStringList erros;

private:
    std::unique_ptr<server::Session> session_;
};

// The assistant on demo order 5001 (invoice 7101, client 100), run as its caller runs it.
class AssistenteTest : public DevolucaoVendaTest {
protected:
    using A = TF_DevolucaoMercadoriaAssistente;
    void SetUp() override
    {
        DevolucaoVendaTest::SetUp();
        ctx.Empresa = 1;
        ctx.PedidoDevolvido = 5001;
        ctx.NotaSaida = 7101;
        ctx.Cliente = 100;
    }
    void item(int produto, double quantidade, double desconto)
    {
        session().execute(QStringLiteral("INSERT INTO NORIX_VEN.TEMP_ITEM_PEDIDO (SEQUENCIAL_PRODUTO, QUANTIDADE, DESCONTO, "
                                         "TIPO_UNIDADE_MEDIDA) VALUES (:1, :2, :3, 'U')"),
                          {produto, quantidade, desconto});
    }
    // Runs the assistant modally; `usuario` acts in it and may leave it open (then it is closed).
    bool executa(const std::function<void(A&)>& usuario)
    {
        int vistas = 0;
        user.onModal(QStringLiteral("TF_DevolucaoMercadoriaAssistente"), [&](ui::TForm& f) {
            ++vistas;
            usuario(static_cast<A&>(f));
            return ui::mrCancel;
        });
        const bool finalizado = ExecutaAssistenteDevolucao(ctx);
        EXPECT_EQ(vistas, 1);
        return finalizado;
    }
    // The reason, forward to page 0 and a confirmed registration.
    void registra(A& a, int motivo = 1)
    {
        gui::typeAndLeave(*a.CurrencyEdit1, QString::number(motivo));
        gui::click(*a.SpeedButton14);
        if (a.PaginaAtual() != 0)
            return;
        user.expectMessage(QStringLiteral("Confirma atualização do pedido? ")).withButtons(ui::mbYesNo).answer(ui::mrYes);
        user.expectMessage(QStringLiteral("Processamento Concluído!"));
        gui::click(*a.B_GerarPedido);
    }

    // The instruction window's road in return mode: the current title added (the detail dialog
    // takes `complemento` when given), the work list confirmed and the window left.
    void instrui(TF_Instrucao_Titulo& i, const QString& complemento = {})
    {
        user.onModal(QStringLiteral("TF_Instrucao_Titulo_Detalhe"), [&](ui::TForm& f) {
            auto& d = static_cast<TF_Instrucao_Titulo_Detalhe&>(f);
            if (!complemento.isNull())
                gui::typeAndLeave(*d.DBEdit_Complemento, complemento);
            gui::click(*d.B_OK);
            return ui::mrNone;
        });
        gui::click(*i.b_adiciona);
        user.expectMessage(QStringLiteral("Operação confirmada !"));
        gui::click(*i.b_confirmar);
        gui::click(*i.B_Sair);
    }

    TContextoDevolucaoMercadoria ctx;
};

} // namespace vendas
