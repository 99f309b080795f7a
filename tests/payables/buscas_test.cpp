// The payable title detail's code fields and linked documents on the demo database: the exits that
// refuse a contract, a payee or a supplier with their messages, the payee's account and document
// mask, the incoming invoices behind a title from its three sources, and the window of an
// invoice's due dates.
#include "tests/payables/payables_fixture.h"

#include "payables/U_Titulo_Pagar_Vencimentos_Notas_Entrada.h"

using namespace pagar;

namespace {

class Buscas : public TituloPagarTest {
protected:
    // The grid's rows as text, one list per row, in the columns named.
    static Rows linhas(db::TDataSet& q, const QStringList& campos)
    {
        Rows out;
        for (q.First(); !q.Eof(); q.Next()) {
            QVariantList linha;
            for (const QString& c : campos)
                linha << q.FieldByName(c)->DisplayText();
            out << linha;
        }
        return out;
    }
};

TEST_F(Buscas, EachExitRefusesWithItsMessage)
{
    struct Caso {
        const char* nome;
        int titulo;
        std::function<void(D&)> acao;
        QString mensagem;
    };
    const Caso casos[] = {
        {"another supplier's contract on a contract's title", 6004,
         [](D& d) {
             // Contract 1 is the title's supplier's; contract 2 another's.
             gui::typeAndLeave(*d.DBEdit18, "1");
             gui::typeAndLeave(*d.DBEdit18, "2");
         },
         "Este contrato não pertence a este fornecedor !"},
        {"a payee that is not one of the supplier's accounts", 6001,
         [](D& d) {
             d.PageControl1->ClickTab(d.tbFavorecido);
             gui::typeAndLeave(*d.edtFavorecido, "501");
         },
         "Favorecido inválido, ou não ativo no Sistema!"},
    };
    exec("INSERT INTO NORIX_FIN.CONTRATO (ID_CONTRATO, CODIGO_EMPRESA, ID_TIPO_CONTRATO, CODIGO_FORNECEDOR, DESCRICAO) "
         "VALUES (2, 1, 1, 500, 'Aço')");
    exec("DELETE FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE WHERE SEQUENCIAL_TITULO_PAGAR = 6001");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        altera(c.titulo, [&](D& d) {
            user.expectMessage(c.mensagem);
            c.acao(d);
            EXPECT_FALSE(d.ModalEnded());
            saiSemGravar(d);
        });
    }
    // A supplier found inactive and blocked: the inactivation is told first.
    exec("UPDATE NORIX_VEN.ENTIDADE SET ATIVA = 0 WHERE ID_ENTIDADE = 902");
    exec("UPDATE NORIX_MAT.FORNECEDOR SET BLOQUEADO = 1 WHERE CODIGO_FORNECEDOR = 502");
    novo([&](D& d) {
        user.expectMessage("Espécie de título não permitida para o usuário! Por favor, verifique!");
        gui::typeAndLeave(*d.DBEdit15, "");
        EXPECT_TRUE(d.DBEdit15->Focused());
        gui::typeAndLeave(*d.DBEdit15, "DUP");
        user.expectMessage("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
        gui::typeAndLeave(*d.DBEdit2, "502");
        exec("UPDATE NORIX_VEN.ENTIDADE SET ATIVA = 1 WHERE ID_ENTIDADE = 902");
        user.expectMessage("Não é possível realizar esta operação com um fornecedor bloqueado").withCaption("Fornecedor bloqueado");
        gui::leave(*d.DBEdit2);
        // The payee's search asks for a supplier first.
        gui::type(*d.DBEdit2, "");
        d.MainTable->FieldByName("CODIGO_FORNECEDOR")->Clear();
        d.PageControl1->ClickTab(d.tbFavorecido);
        user.expectMessage("Informe o Fornecedor!").withType(ui::mtError);
        gui::click(*d.btnFavorecido);
        saiSemGravar(d);
    });
    EXPECT_EQ(erros, QStringList());
}

TEST_F(Buscas, APayeeBringsItsAccountAndTheMaskOfItsDocument)
{
    exec("DELETE FROM NORIX_FIN.TITULO_PAGAR_MODALIDADE WHERE SEQUENCIAL_TITULO_PAGAR = 6001");
    exec("UPDATE NORIX_FIN.TITULO_PAGAR SET CODIGO_FAVORECIDO = NULL, ID_CONTA_CORRENTE_ENTIDADE = NULL "
         "WHERE SEQUENCIAL_TITULO_PAGAR = 6001");
    // Santa Rita also pays a person, Jorge, through his own account.
    exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, ATIVA) VALUES (904, 520, 'Jorge Lima', 1)");
    exec("INSERT INTO NORIX_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, ID_ENTIDADE, TIPO_PESSOA, SITUACAO) "
         "VALUES (520, 'Jorge Lima', '12345678909', 904, 'F', 'A')");
    exec("INSERT INTO NORIX_FIN.CONTA_CORRENTE_ENTIDADE (ID_CONTA_CORRENTE_ENTIDADE, ID_ENTIDADE, ID_ENTIDADE_FAVORECIDO, "
         "CODIGO_BANCO, AGENCIA, DIGITO_AGENCIA, CONTA, DIGITO_CONTA, TIPO_PESSOA_FAVORECIDO, ATIVA) "
         "VALUES (3, 900, 904, 237, '0101', '2', '33445', '6', 'F', 1)");
    altera(6001, [&](D& d) {
        d.PageControl1->ClickTab(d.tbFavorecido);
        EXPECT_TRUE(d.btnFavorecido->Enabled());
        gui::typeAndLeave(*d.edtFavorecido, "520");
        EXPECT_EQ(gui::find<ui::TDBEdit>(d, "DBEdit_RazaoFavorecido").Text(), "Jorge Lima");
        EXPECT_EQ(gui::find<ui::TDBEdit>(d, "DBEdit_BancoFav").Text(), "237-Bradesco");
        EXPECT_EQ(gui::find<ui::TDBEdit>(d, "DBEdit_ContaFav").Text(), "33445-6");
        EXPECT_EQ(d.lblCNPJ->Caption(), "CPF");
        EXPECT_EQ(d.MainTable->FieldByName("CGC_FAVORECIDO")->EditMask, "999.999.999-99;0;_");
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(committed("SELECT CODIGO_FAVORECIDO, ID_CONTA_CORRENTE_ENTIDADE FROM NORIX_FIN.TITULO_PAGAR "
                        "WHERE SEQUENCIAL_TITULO_PAGAR = 6001"),
              (Rows{{520, 3}}));
    // With a payment modality the payee is the modality's.
    exec("INSERT INTO NORIX_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, VALOR) "
         "VALUES (900, 6001, 1500)");
    altera(6001, [&](D& d) {
        EXPECT_FALSE(d.edtFavorecido->Enabled());
        EXPECT_FALSE(d.btnFavorecido->Enabled());
        saiSemGravar(d);
    });
}

TEST_F(Buscas, TheIncomingInvoicesBehindATitleAndTheDueDatesOfOne)
{
    const QStringList colunas = {"NOTA_ENTRADA", "VALOR_TOTAL", "VALOR_PAGO", "ADIANTAMENTO", "ORDEM_COMPRA"};
    exec("INSERT INTO NORIX_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, NUMERO_ORDEM_COMPRA) VALUES (8901, 4410)");
    exec("INSERT INTO NORIX_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, NUMERO_ORDEM_COMPRA) VALUES (8901, 4402)");
    // The invoice a title carries.
    altera(6003, [&](D& d) {
        EXPECT_EQ(linhas(*d.Q_NotaEntrada, colunas), (Rows{{"51020", "2.400,00", "2.400,00", "0,00", "4402, 4410"}}));
        EXPECT_TRUE(d.B_AnexosNotaEntrada->Enabled());
        saiSemGravar(d);
    });
    // A due date of an invoice, whose window lists every title of the invoice.
    altera(6012, [&](D& d) {
        EXPECT_EQ(linhas(*d.Q_NotaEntrada, colunas), (Rows{{"51077", "3.000,00", "1.500,00", "0,00", ""}}));
        d.PageControl1->ClickTab(d.TabSheet6);
        user.onModal("TF_Titulo_Pagar_Vencimentos_Notas_Entrada", [&](ui::TForm& f) {
            auto& v = static_cast<TF_Titulo_Pagar_Vencimentos_Notas_Entrada&>(f);
            EXPECT_EQ(v.Caption(), "Vencimentos da Nota de Entrada");
            EXPECT_EQ(linhas(*v.Q_VencimentosNotaEntrada,
                             {"ORIGEM", "SEQUENCIAL_TITULO_PAGAR", "NUMERO_TITULO", "VALOR", "VALOR_ABERTO", "VALOR_LIQUIDADO"}),
                      (Rows{{"Notas de Entradas", "6012", "51077/1", "1.500,00", "1.500,00", "0,00"},
                            {"Notas de Entradas", "6013", "51077/2", "1.500,00", "1.500,00", "0,00"}}));
            gui::click(*v.B_Sair);
            return ui::mrNone;
        });
        gui::click(*d.SpeedButton6);
        saiSemGravar(d);
    });
    // The invoices of the cattle settlement a title pays, with the advances of the settlement.
    exec("INSERT INTO NORIX_PEC.ACERTO (ID_ACERTO, ID_ORDEM_COMPRA_GADO, SITUACAO, DATA) "
         "VALUES (70, 312, 'F', TO_DATE('05/12/2026', 'DD/MM/YYYY'))");
    exec("INSERT INTO NORIX_PEC.ACERTO_NOTA_FISCAL (ID_ACERTO, SEQUENCIAL_NOTA_ENTRADA, VALOR_ADIANTAMENTO) VALUES (70, 8901, 300)");
    exec("INSERT INTO NORIX_PEC.ACERTO_NOTA_FISCAL (ID_ACERTO, SEQUENCIAL_NOTA_ENTRADA, VALOR_ADIANTAMENTO) VALUES (70, 8902, 200)");
    exec("INSERT INTO NORIX_PEC.ACERTO_FORMA_PAGAMENTO (ID_ACERTO, SEQUENCIAL_TITULO_PAGAR, VALOR) VALUES (70, 6012, 1500)");
    altera(6012, [&](D& d) {
        EXPECT_EQ(linhas(*d.Q_NotaEntrada, colunas),
                  (Rows{{"51020", "2.400,00", "2.400,00", "500,00", "312 - 05/12/2026"},
                        {"51077", "3.000,00", "3.000,00", "500,00", "312 - 05/12/2026"}}));
        saiSemGravar(d);
    });
    // A title without invoices: nothing to attach from. The list passing over titles of other
    // origins after the details closed asks nothing about their invoices.
    altera(6001, [&](D& d) {
        EXPECT_TRUE(d.Q_NotaEntrada->IsEmpty());
        EXPECT_FALSE(d.B_AnexosNotaEntrada->Enabled());
        saiSemGravar(d);
    });
    EXPECT_EQ(erros, QStringList());
}

} // namespace
