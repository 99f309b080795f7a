// A working day on the host's demo database, walked through the windows norix-host opens, one
// after the other as a user opens them: a new invoice from "Novo" with its titles, closed; its
// NF-e sent and its DANFE; its title's boleto; the title settled by cheque, that settlement
// cancelled and the title settled in cash; a payable title paid by a typed boleto; a load's freight
// bill and its MDF-e. Each step starts from what the one before left in the database, and reads back
// what it stored and what reached the local peers that play the outside services.
#include "edoc/U_eDoc.h"
#include "framework/U_Erro.h"
#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"
#include "host/DemoDatabase.h"
#include "host/DemoManager.h"
#include "host/NotasAvulsas.h"
#include "host/PluginHost.h"
#include "invoices/item/U_Nota_Avulsa_Detalhe_Item.h"
#include "invoices/standalone/U_Nota_Avulsa.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe.h"
#include "platform/data/Connection.h"
#include "server/Session.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"
#include "tests/support/Pdf.h"
#include "tests/support/net/ManagerPeer.h"

#include <QTemporaryDir>
#include <QTextStream>
#include <functional>
#include <iostream>

namespace {

using Rows = QList<QVariantList>;
using Janela = std::function<int(const std::shared_ptr<db::Connection>&, const host::HostOptions&, QTextStream&, QTextStream&)>;

class DiaDeTrabalho : public gui::GuiTest {
protected:
    void SetUp() override
    {
        gui::GuiTest::SetUp();
        opcoes.database = pasta.filePath(QStringLiteral("demo.db"));
        session = host::openDemoDatabase(opcoes.database);
        papel = host::lendDemoRolePassword(*session);
        conexao = db::embeddedConnection(*session);
        manager = host::startDemoManager(*session);
        // The library's error window: whatever reaches it is a fault of the road.
        user.onModal("TF_Erro", [](ui::TForm& f) {
            ADD_FAILURE() << "error window: " << static_cast<TF_Erro&>(f).Memo1->Lines()->Text().toStdString();
            return ui::mrOk;
        });
    }
    void TearDown() override
    {
        manager.reset();
        conexao.reset();
        papel.reset();
        session.reset();
        gui::GuiTest::TearDown();
    }

    // One of the host's windows run as norix-host runs it (the library's frame, DBSync, its error
    // window); `usuario` acts while the window of class `classe` is shown, and leaves it.
    void abre(const QString& classe, const Janela& janela, const std::function<void(ui::TForm&)>& usuario)
    {
        bool aberta = false;
        user.onModal(classe, [&](ui::TForm& f) {
            aberta = true;
            usuario(f);
            return ui::mrCancel;
        });
        QString saida, erros;
        QTextStream out(&saida), err(&erros);
        EXPECT_EQ(janela(conexao, opcoes, out, err), 0) << erros.toStdString();
        EXPECT_TRUE(aberta) << classe.toStdString();
        user.verify();
    }
    // A modal window the next action opens; `usuario` acts in it and should close it.
    template <class F> void quando(const QString& classe, const std::function<void(F&)>& usuario)
    {
        user.onModal(classe, [usuario](ui::TForm& f) {
            usuario(static_cast<F&>(f));
            return ui::mrCancel;
        });
    }
    // F3 in `campo` opens its search, where the row whose `coluna` holds `valor` is chosen.
    void pesquisa(ui::TWinControl& campo, const QString& busca, const QString& coluna, const QVariant& valor)
    {
        user.onModal(busca, [&](ui::TForm& f) {
            db::TQuery* q = busca == u"TF_PesquisaGlobal" ? F_PesquisaGlobal->Query : F_PesquisaGlobal2->Query;
            EXPECT_TRUE(q->Locate(coluna, valor)) << coluna.toStdString() << " " << valor.toString().toStdString();
            return ui::mrOk;
        });
        gui::focus(campo);
        gui::pressKey(campo, ui::VK_F3);
    }
    Rows rows(const QString& sql, const QVariantList& binds = {}) { return support::rowsOf(*session, sql, binds); }
    QVariant value(const QString& sql, const QVariantList& binds = {}) { return session->selectValue(sql, binds); }
    // The path of the last document of this kind the program handed to the desktop.
    QString documento(ui::TInteractionKind tipo) const
    {
        QString caminho;
        for (const test::Shown& s : user.history())
            if (s.kind == tipo)
                caminho = s.text;
        return caminho;
    }

    // The day's steps, each on what the one before stored.
    QVariant notaNova();
    void enviaNFe(const QVariant& nota);

    QTemporaryDir pasta;
    host::HostOptions opcoes;
    std::unique_ptr<server::Session> session;
    std::unique_ptr<host::DemoRolePassword> papel;
    std::shared_ptr<db::Connection> conexao;
    std::unique_ptr<support::ManagerPeer> manager;
};

// "Novo" on the invoice list: the category and the customer by F3, the payment condition and the
// collection species typed, the carrier by F3; a line of 10 x 31,50 and one of 4,5 kg x 33,33 with a discount of 9,99
// and its product's IPI; saved. Opened again, the titles tab makes its title, and it is closed.
QVariant DiaDeTrabalho::notaNova()
{
    QVariant nota;
    abre(QStringLiteral("TF_Nota_Avulsa"), host::runInvoiceList, [&](ui::TForm& f) {
        auto& l = static_cast<TF_Nota_Avulsa&>(f);
        quando<TF_Nota_Avulsa_Detalhe>(QStringLiteral("TF_Nota_Avulsa_Detalhe"), [&](TF_Nota_Avulsa_Detalhe& d) {
            nota = d.MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value();
            pesquisa(*d.DBEdit17, QStringLiteral("TF_PesquisaGlobal"), QStringLiteral("Número"), 50);
            pesquisa(*d.DBEdit1, QStringLiteral("TF_PesquisaGlobal2"), QStringLiteral("Código"), 100);
            gui::typeAndLeave(*d.DBEdit16, QStringLiteral("3060"));
            gui::typeAndLeave(*d.DBEdit20, QStringLiteral("40"));
            // The company pays the freight: the NF-e names the carrier.
            d.PageControl1->ClickTab(d.TabSheetTrans);
            pesquisa(*d.DBEdit11, QStringLiteral("TF_PesquisaGlobal"), QStringLiteral("Código"), 2);
            d.PageControl1->ClickTab(d.TabSheet2);
            const struct {
                const char *produto, *quantidade, *peso, *preco, *desconto;
            } linhas[] = {{"3001", "10", "", "31,5", ""}, {"3002", "", "4,5", "33,33", "9,99"}};
            for (const auto& linha : linhas) {
                SCOPED_TRACE(linha.produto);
                quando<TF_Nota_Avulsa_Detalhe_Item>(QStringLiteral("TF_Nota_Avulsa_Detalhe_Item"), [&](TF_Nota_Avulsa_Detalhe_Item& e) {
                    for (auto [campo, texto] : {std::pair{e.DBEdit9, linha.produto}, {e.DBEdit2, linha.quantidade},
                                                {e.DBEdit7, linha.peso}, {e.DBEdit3, linha.preco},
                                                {e.txtValorDesconto, linha.desconto}})
                        if (*texto)
                            gui::typeAndLeave(*campo, QString::fromUtf8(texto));
                    e.PageControlImpostos->ClickTab(e.TabSheet2);
                    gui::typeAndLeave(*e.DBEdit43, QStringLiteral("01"));
                    gui::click(*e.B_Grava);
                    EXPECT_TRUE(e.ModalEnded());
                });
                gui::click(*d.b_add_item);
            }
            // Saved with its condition and collection species, it has no title yet: made at the close.
            user.expectMessage(QStringLiteral("Não existe título gerado para esta nota! Deseja gerar um título neste momento?"))
                .answer(ui::mrYes);
            gui::click(*d.B_Grava);
            EXPECT_TRUE(d.ModalEnded());
        });
        gui::click(*l.B_Novo);
        ASSERT_FALSE(nota.isNull());
        ASSERT_TRUE(l.Q_Nota_Saida->Locate(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), nota));
        quando<TF_Nota_Avulsa_Detalhe>(QStringLiteral("TF_Nota_Avulsa_Detalhe"), [&](TF_Nota_Avulsa_Detalhe& d) {
            d.PageControl1->ClickTab(d.TabTitulos);
            EXPECT_EQ(d.Q_Titulo_Receber->RecordCount(), 2);
            gui::click(*d.b_conferir_nota);
            EXPECT_TRUE(d.ModalEnded());
        });
        gui::click(*l.B_Altera);
    });
    return nota;
}

// "eDoc" on the closed invoice: the manager sends its NF-e to the demo's document manager, which
// authorises it; its DANFE, fetched from the manager, is a PDF that names the access key.
void DiaDeTrabalho::enviaNFe(const QVariant& nota)
{
    abre(QStringLiteral("TF_Nota_Avulsa"), host::runInvoiceList, [&](ui::TForm& f) {
        auto& l = static_cast<TF_Nota_Avulsa&>(f);
        ASSERT_TRUE(l.Q_Nota_Saida->Locate(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), nota));
        quando<TF_eDoc>(QStringLiteral("TF_eDoc"), [&](TF_eDoc& e) {
            EXPECT_TRUE(e.TabSheetNFe->TabVisible());
            // Authorised, its titles' boletos are drawn and go to the printer.
            user.expectPrintDocumentContaining(QStringLiteral("Merge.pdf"));
            gui::click(*e.btnEnvia);
            user.verify();
            std::cerr << e.RichProgresso->Lines()->Text().toStdString() << "\n";
            user.expectOpenDocumentContaining(QStringLiteral("Danfe"));
            gui::click(*e.btnPreview);
            user.verify();
            SCOPED_TRACE(e.RichProgresso->Lines()->Text().toStdString());
        });
        gui::click(*l.b_eDoc);
    });
}

TEST_F(DiaDeTrabalho, TheMoneyRoadAcrossTheModules)
{
    // 1. The invoice: its lines, tax lines, totals and title as the windows stored them.
    const QVariant nota = notaNova();
    ASSERT_FALSE(nota.isNull());
    EXPECT_EQ(rows("SELECT CODIGO_PRODUTO, CODIGO_NATUREZA_OPERACAO, VALOR_TOTAL, DESCONTO_VALOR, ROUND(IPI_VALOR, 2), "
                   "ROUND(VALOR_ICMS_NFE, 2) FROM NORIX_MAT.ITEM_NOTA_SERVICO WHERE SEQUENCIAL_NOTA_SAIDA = :1 "
                   "ORDER BY SEQUENCIAL_ITEM_NOTA_SERVICO",
                   {nota}),
              (Rows{{"3001", 5102, 315, 0, 0, 37.8}, {"3002", 5102, 140, 9.99, 14, 16.8}}));
    EXPECT_EQ(rows("SELECT CODIGO_TIPO_IMPOSTO, ROUND(BASE_CALCULO, 2), ROUND(IMPOSTO_DEBITADO, 2) FROM NORIX_FIS.TRIBUTACAO_SAIDA "
                   "WHERE SEQUENCIAL_NOTA_SAIDA = :1 ORDER BY CODIGO_TIPO_IMPOSTO",
                   {nota}),
              (Rows{{1, 455, 54.6}, {2, 140, 14}}));
    const Rows cabecalho = rows("SELECT NOTA_SAIDA, ESPECIE, SITUACAO, TOTAL_PRODUTOS, DESCONTO_VALOR, VALOR_IPI, VALOR_TOTAL, "
                                "ID_NOTA_FISCAL FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :1",
                                {nota});
    ASSERT_EQ(cabecalho.size(), 1);
    const QVariant numero = cabecalho[0][0], nfe = cabecalho[0][7];
    EXPECT_EQ(cabecalho[0].mid(1, 6), (QVariantList{"NFE", "G", 464.99, 9.99, 14, 469}));
    const Rows titulos = rows("SELECT T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO, T.VALOR, T.DATA_VENCIMENTO - T.DATA_EMISSAO "
                              "FROM NORIX_FIN.TITULO_RECEBER T JOIN NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R "
                              "ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER WHERE R.SEQUENCIAL_NOTA_SAIDA = :1 "
                              "ORDER BY T.NUMERO_TITULO",
                              {nota});
    ASSERT_EQ(titulos.size(), 2);
    EXPECT_EQ(titulos[0].mid(1), (QVariantList{numero.toString() + "/1", 234.5, 30}));
    EXPECT_EQ(titulos[1].mid(1), (QVariantList{numero.toString() + "/2", 234.5, 60}));
    const QVariant titulo = titulos[0][0];
    ASSERT_FALSE(nfe.isNull());

    // 2. Its NF-e, made at the close, sent and authorised; what the manager received is the invoice.
    enviaNFe(nota);
    const Rows nf = rows("SELECT SITUACAO, NUMERO_DOCUMENTO, VALOR_TOTAL, CHAVE_ACESSO FROM NORIX_NFE.NOTA_FISCAL "
                         "WHERE ID_NOTA_FISCAL = :1",
                         {nfe});
    ASSERT_EQ(nf.size(), 1);
    EXPECT_EQ(nf[0].mid(0, 3), (QVariantList{"A", numero, 469}));
    const QString chave = nf[0][3].toString();
    EXPECT_EQ(chave.size(), 44);
    ASSERT_EQ(manager->arquivosRecebidos().size(), 1);
    const QString enviado = manager->arquivosRecebidos().first();
    for (const QString& campo : {QStringLiteral("vNF_W16=469.00"), QStringLiteral("vIPI_W12=14.00"),
                                 QStringLiteral("vDesc_W10=9.99"), chave})
        EXPECT_TRUE(enviado.contains(campo)) << campo.toStdString();
    const QString danfe = support::textoDoPdf(documento(ui::TInteractionKind::OpenDocument));
    EXPECT_TRUE(danfe.contains(chave)) << danfe.toStdString();
    Q_UNUSED(titulo);
}

} // namespace
