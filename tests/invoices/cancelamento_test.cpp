// Cancelling a stand-alone invoice from its list: the reason and situation, the assets given back,
// the titles with an instruction settled, all or nothing; a stock transfer the destination company
// has received (looked up through its database link) is refused, and so is a link the
// installation does not configure.
#include <QTemporaryDir>

#include "invoices/standalone/U_Nota_Avulsa_Cancela.h"
#include "tests/invoices/nota_avulsa_fixture.h"

using namespace notatest;

namespace {

using Rows = QList<QVariantList>;

class Cancelamento : public NotaAvulsaTest {
protected:
    void TearDown() override
    {
        qunsetenv("NORIX_DBLINK_DESTINO");
        NotaAvulsaTest::TearDown();
    }
    // The invoice chosen in the list and cancelled with `motivo`; `confirma` answers the question.
    // `recusa` is the refusal expected after the question.
    void cancela(int sequencial, const QString& motivo, bool confirma = true, const QString& recusa = {})
    {
        auto& l = lista ? *lista : listaAberta();
        l.Q_Nota_Saida->Close();
        l.Q_Nota_Saida->Open();
        ASSERT_TRUE(l.Q_Nota_Saida->Locate("SEQUENCIAL_NOTA_SAIDA", sequencial));
        ASSERT_TRUE(l.Cancela1->Enabled());
        bool aberta = false;
        user.onModal("TF_Nota_Avulsa_Cancela", [&](ui::TForm& f) {
            aberta = true;
            auto& c = static_cast<TF_Nota_Avulsa_Cancela&>(f);
            EXPECT_EQ(c.Caption(), "Cancelamento de Nota Fiscal de Saída Avulsa");
            gui::typeAndLeave(*c.Edit1, motivo);
            user.expectMessage("Confirma o cancelamento da Nota de Saida!").answer(confirma ? ui::mrYes : ui::mrNo);
            if (!recusa.isEmpty())
                user.expectMessage(recusa).withType(ui::mtError);
            gui::click(*c.B_OK);
            return ui::mrNone;
        });
        l.Cancela1->Click();
        EXPECT_TRUE(aberta);
    }
    Rows estado(int sequencial)
    {
        return rows("SELECT SITUACAO, OBSERVACOES_LIVROS_FISCAIS, CASE WHEN DATA_CANCELAMENTO IS NULL THEN 0 ELSE 1 END "
                    "FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :1",
                    {sequencial});
    }
    void titulo(int titulo, int nota, double valor, bool instrucao)
    {
        exec("INSERT INTO NORIX_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, CODIGO_EMPRESA, SEQUENCIAL_NOTA_SAIDA, VALOR) "
             "VALUES (:1, 1, :2, :3)",
             {titulo, nota, valor});
        exec("INSERT INTO NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_NOTA_SAIDA) "
             "VALUES (:1, :2)",
             {titulo, nota});
        if (instrucao)
            exec("INSERT INTO NORIX_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
                 "CODIGO_INSTRUCAO_COBRANCA, ORIGEM) VALUES (NORIX_FIN.SQ_INSTRUCAO_TITULO.NEXTVAL, :1, 1, 'A')",
                 {titulo});
    }
    // An asset moved by a line of the invoice, remembering where it was.
    void bem(int nota, int idBem, bool existe = true)
    {
        if (existe)
            exec("INSERT INTO NORIX_FIS.BEM (ID_BEM, DESCRICAO, CODIGO_OBJETO_CUSTO, ID_LOCAL, RESPONSAVEL, SITUACAO, "
                 "DATA_BAIXA) VALUES (:1, 'Trator', 77, 8, 'Oficina', 'B', TRUNC(SYSDATE))",
                 {idBem});
        exec("INSERT INTO NORIX_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA, ID_BEM, "
             "OBJETO_CUSTO_BEM_ANTERIOR, ID_LOCAL_BEM_ANTERIOR, RESPONSAVEL_BEM_ANTERIOR, SITUACAO_ANTERIOR, "
             "OBSERVACAO_LOCAL_BEM_ANTERIOR, VALOR_TOTAL) VALUES (:1, :2, :3, 12, 3, 'Almoxarife', 'A', 'Galpão 2', 100)",
             {nota * 10 + idBem % 10, nota, idBem});
    }
};

TEST_F(Cancelamento, TheInvoiceIsCancelledWithItsAssetsGivenBackAndItsTitlesSettled)
{
    exec("UPDATE NORIX_VEN.PARAMETROS SET CODIGO_BAIXA_CANCELAMENTO_NOTA = 9, CODIGO_INSTRUCAO_CANCELAMENTO = 44 "
         "WHERE CODIGO_EMPRESA = 1");
    exec("UPDATE NORIX_VEN.CATEGORIA_PEDIDO SET CONTROLE_PATRIMONIAL = 1 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 10");
    nota(2001);
    titulo(1, 2001, 60, true);
    titulo(2, 2001, 40, false);   // no instruction: the server's part of the cancellation settles it
    bem(2001, 501);
    commit();
    cancela(2001, QStringLiteral("pedido desistido"), false);   // No: nothing changes
    EXPECT_EQ(estado(2001), (Rows{{QVariant(), QVariant(), 0}}));

    lista->CkbCanceladas->SetChecked(true);   // the list shows cancelled invoices too
    cancela(2001, QStringLiteral("pedido desistido"));
    EXPECT_EQ(estado(2001), (Rows{{"C", "pedido desistido", 1}}));
    EXPECT_EQ(rows("SELECT CODIGO_OBJETO_CUSTO, ID_LOCAL, RESPONSAVEL, SITUACAO, OBSERVACAO_LOCAL, DATA_BAIXA "
                   "FROM NORIX_FIS.BEM WHERE ID_BEM = 501"),
              (Rows{{12, 3, "Almoxarife", "A", "Galpão 2", QVariant()}}));
    EXPECT_EQ(rows("SELECT T.SEQUENCIAL_TITULO_RECEBER, T.CODIGO_TIPO_BAIXA, "
                   "CASE WHEN T.DATA_BAIXA = TRUNC(SYSDATE) THEN 1 ELSE 0 END, "
                   "(SELECT SUM(L.VALOR_BRUTO) FROM NORIX_FIN.LIQUIDACAO_TITULO_RECEBER L "
                   "  WHERE L.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER), "
                   "(SELECT COUNT(*) FROM NORIX_FIN.INSTRUCAO_TITULO I WHERE I.SEQUENCIAL_TITULO_RECEBER = "
                   " T.SEQUENCIAL_TITULO_RECEBER AND I.CODIGO_INSTRUCAO_COBRANCA = 44) "
                   "FROM NORIX_FIN.TITULO_RECEBER T ORDER BY 1"),
              (Rows{{1, 9, 1, 60, 1}, {2, 9, 1, 40, 1}}));
    // The list shows it cancelled, and it cannot be cancelled again.
    EXPECT_EQ(lista->Q_Nota_Saida->FieldByName("SEQUENCIAL_NOTA_SAIDA")->AsInteger(), 2001);
    EXPECT_FALSE(lista->Cancela1->Enabled());
    EXPECT_FALSE(lista->B_Altera->Enabled());
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A step that fails undoes every step before it: the invoice, its reason and its date stay as
// they were. A category without asset control leaves assets alone.
TEST_F(Cancelamento, AFailingStepUndoesTheWholeCancellation)
{
    exec("UPDATE NORIX_VEN.CATEGORIA_PEDIDO SET CONTROLE_PATRIMONIAL = 1 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 10");
    nota(2001);
    titulo(1, 2001, 100, true);
    bem(2001, 502, false);   // the line names an asset that is not there
    commit();
    cancela(2001, QStringLiteral("erro"));
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].contains("Bem não encontrado")) << erros[0].toStdString();
    EXPECT_EQ(estado(2001), (Rows{{QVariant(), QVariant(), 0}}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.LIQUIDACAO_TITULO_RECEBER").toInt(), 0);

    erros.clear();
    exec("UPDATE NORIX_VEN.CATEGORIA_PEDIDO SET CONTROLE_PATRIMONIAL = 0 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 10");
    commit();
    cancela(2001, QString());   // an empty reason is stored empty
    EXPECT_EQ(estado(2001), (Rows{{"C", QVariant(), 1}}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// A transfer invoice: refused when the destination company's database already holds its incoming
// invoice, and when the company's link is not a plain name the installation configures; cancelled
// when the company keeps no link or the destination has no such invoice.
TEST_F(Cancelamento, AReceivedTransferIsRefusedThroughTheDestinationsLink)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("destino.db"));
    {
        auto destino = server::Session::openFile(arquivo);
        destino->execute("INSERT INTO NORIX_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, CODIGO_FORNECEDOR, "
                         "DATA_EMISSAO, DATA_ENTRADA) VALUES (1, 1001, 300, TRUNC(SYSDATE) - 1, TRUNC(SYSDATE))");
        destino->commit();
    }
    session().attachLink(QStringLiteral("DESTINO"), arquivo);
    qputenv("NORIX_DBLINK_DESTINO", arquivo.toUtf8());
    exec("INSERT INTO NORIX_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (300, 'Filial', 900)");
    exec("INSERT INTO NORIX_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (70, 'Depósito', 2)");
    for (int n : {2001, 2002}) {
        nota(n);
        exec("INSERT INTO NORIX_MAT.TRANSFERENCIA (SEQUENCIAL_TRANSFERENCIA, SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA_ORIGEM, "
             "CODIGO_EMPRESA_DESTINO, CODIGO_ALMOXARIFADO_DESTINO) VALUES (:1, :1, 1, 2, 70)",
             {n});
    }
    commit();
    const auto recusa = [&](const char* link, const QString& mensagem) {
        SCOPED_TRACE(link);
        exec("UPDATE NORIX_FIS.EMPRESA SET DBLINK = :1 WHERE CODIGO_EMPRESA = 2", {QString::fromUtf8(link)});
        commit();
        cancela(2001, QStringLiteral("transferência"), true, mensagem);
        EXPECT_EQ(estado(2001), (Rows{{QVariant(), QVariant(), 0}}));
    };
    recusa("destino", "Não é possível cancelar a Nota de Saída porque já existe uma Nota de Entrada de mesmo número "
                      "ligada à ela! ");
    for (const char* link : {"OUTRO", "DESTINO X", "DESTINO--", "DESTINO@MASTER"})
        recusa(link, QStringLiteral("O link de banco de dados \"%1\" da empresa de destino não está configurado nesta "
                                    "instalação! Cancelamento não realizado.")
                         .arg(QString::fromUtf8(link)));
    // Invoice 2002 has number 1002: the destination has no incoming invoice of it.
    exec("UPDATE NORIX_FIS.EMPRESA SET DBLINK = 'DESTINO' WHERE CODIGO_EMPRESA = 2");
    commit();
    cancela(2002, QStringLiteral("transferência"));
    EXPECT_EQ(estado(2002), (Rows{{"C", "transferência", 1}}));
    exec("UPDATE NORIX_FIS.EMPRESA SET DBLINK = NULL WHERE CODIGO_EMPRESA = 2");
    commit();
    cancela(2001, QStringLiteral("sem link"));
    EXPECT_EQ(estado(2001), (Rows{{"C", "sem link", 1}}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

} // namespace
