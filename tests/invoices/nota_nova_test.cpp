// New stand-alone invoices made from the list's "Novo" on the demo database: the header chosen in
// its searches, the lines typed in the item editor, and what reaches the database read back.
#include "tests/edoc/CancelamentoNFe.h"
#include "tests/invoices/nota_nova_fixture.h"

namespace {

using NotaNova = notatest::NotaNovaDemoTest;
using notatest::LinhaDigitada;

// The company is in Paraná: a customer of the state takes the in-state nature its product's ICMS
// group proposes, one of São Paulo the interstate one, and each is saved with its tax line; the
// other kind is refused with the message of the state rule, and the search offers only the kind
// that fits.
TEST_F(NotaNova, EachLineTakesTheNatureOfItsCustomersState)
{
    const struct {
        int cliente;
        int proposta;
        const char* outra;
        const char* recusa;
        double icms;
    } casos[] = {
        {100, 5102, "6102", "Não pode utilizar esta Natureza de Operação, pois não é de Dentro do Estado!", 37.8},
        {101, 6102, "5102", "Não pode utilizar esta Natureza de Operação, pois não é Fora do Estado!", 22.05},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cliente);
        novaNota([&](TF_Nota_Avulsa_Detalhe& d) {
            cabecalho(d, 50, c.cliente);
            d.PageControl1->ClickTab(d.TabSheet2);
            linha(d, {.produto = "3001", .quantidade = "10", .preco = "31,5"}, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
                EXPECT_EQ(e.DBEdit15->Text(), QString::number(c.proposta));
                e.PageControlImpostos->ClickTab(e.Tab_ICMS);
                QStringList oferecidas;
                user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) {
                    db::TQuery* q = F_PesquisaGlobal->Query;
                    for (q->First(); !q->Eof(); q->Next())
                        oferecidas << q->Fields(0)->AsString();
                    return ui::mrCancel;
                });
                gui::focus(*e.DBEdit15);
                gui::pressKey(*e.DBEdit15, ui::VK_F3);
                EXPECT_TRUE(oferecidas.contains(QString::number(c.proposta))) << oferecidas.join(u' ').toStdString();
                EXPECT_FALSE(oferecidas.contains(QString::fromLatin1(c.outra))) << oferecidas.join(u' ').toStdString();
                user.expectMessage(QString::fromUtf8(c.recusa)).withType(ui::mtError);
                gui::typeAndLeave(*e.DBEdit15, QString::fromLatin1(c.outra));
                gui::typeAndLeave(*e.DBEdit15, QString::number(c.proposta));
                gui::click(*e.B_Grava);
                EXPECT_TRUE(e.ModalEnded());
            });
            gui::click(*d.B_Grava);
            EXPECT_TRUE(d.ModalEnded());
        });
        const QVariant nota = ultimaNota();
        EXPECT_EQ(itens(nota), (QList<QVariantList>{{"3001", c.proposta, 315, 0, 0, 0, c.icms}}));
        EXPECT_EQ(tributos(nota), (QList<QVariantList>{{c.proposta, 1, 315, c.icms}}));
        EXPECT_EQ(rows("SELECT CODIGO_CLIENTE, TOTAL_PRODUTOS, VALOR_TOTAL FROM NORIX_MAT.NOTA_SAIDA "
                       "WHERE SEQUENCIAL_NOTA_SAIDA = :1",
                       {nota}),
                  (QList<QVariantList>{{c.cliente, 315, 315}}));
    }
    semErros();
}

// A blocked customer is refused where he is chosen; a line without its PIS/COFINS situation is
// refused with that page in front and its edit focused.
TEST_F(NotaNova, TheEditorSaysWhatIsMissingWhereItIsTyped)
{
    novaNota([&](TF_Nota_Avulsa_Detalhe& d) {
        cabecalho(d, 50, 100);
        user.expectMessage("Não é possível realizar esta operação com um cliente bloqueado.").withCaption("Cliente bloqueado");
        gui::typeAndLeave(*d.DBEdit1, QStringLiteral("102"));
        EXPECT_EQ(d.ActiveControl(), d.DBEdit1);
        gui::typeAndLeave(*d.DBEdit1, QStringLiteral("100"));
        d.PageControl1->ClickTab(d.TabSheet2);
        linha(d, {.produto = "3001", .quantidade = "2", .preco = "31,5", .pis = ""}, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            e.PageControlImpostos->ClickTab(e.Tab_ICMS);
            user.expectMessage("É necessário informar a situação tributária de PIS/COFINS!").withType(ui::mtError);
            gui::click(*e.B_Grava);
            EXPECT_FALSE(e.ModalEnded());
            EXPECT_EQ(e.PageControl1->ActivePage(), e.tsImpostos);
            EXPECT_EQ(e.PageControlImpostos->ActivePage(), e.TabSheet2);
            EXPECT_EQ(e.ActiveControl(), e.DBEdit43);
            gui::typeAndLeave(*e.DBEdit43, QStringLiteral("01"));
            gui::click(*e.B_Grava);
        });
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(itens(ultimaNota()), (QList<QVariantList>{{"3001", 5102, 63, 0, 0, 0, 7.56}}));
    semErros();
}

} // namespace

namespace {

// Two lines, one by weight with a discount and IPI, then the header's accessory expenses: the IPI of
// the header is the lines' (taken on their net value), the expenses are spread over the lines and
// reach their IPI and ICMS and the tax lines, and the invoice closes without divergences.
TEST_F(NotaNova, TheTotalsAreTheLinesAndTheInvoiceCloses)
{
    QVariant nota;
    novaNota([&](TF_Nota_Avulsa_Detalhe& d) {
        cabecalho(d, 50, 100);
        d.PageControl1->ClickTab(d.TabSheet2);
        linha(d, {.produto = "3001", .quantidade = "10", .preco = "31,5"});
        linha(d, {.produto = "3002", .peso = "4,5", .preco = "33,33", .desconto = "9,99"});
        nota = d.MainTable->FieldByName("SEQUENCIAL_NOTA_SAIDA")->Value();
        EXPECT_EQ(rows("SELECT TOTAL_PRODUTOS, DESCONTO_VALOR, VALOR_IPI, VALOR_TOTAL FROM NORIX_MAT.NOTA_SAIDA "
                       "WHERE SEQUENCIAL_NOTA_SAIDA = :1",
                       {nota}),
                  (QList<QVariantList>{{464.99, 9.99, 14, 469}}));
        d.PageControl1->ClickTab(d.TabSheet1);
        gui::typeAndLeave(*d.DBEdit24, QStringLiteral("13"));
        EXPECT_EQ(d.MainTable->FieldByName("VALOR_TOTAL")->AsFloat(), 482.4);
        gui::click(*d.b_conferir_nota);
        EXPECT_TRUE(d.ModalEnded());
    });
    EXPECT_EQ(itens(nota), (QList<QVariantList>{{"3001", 5102, 315, 0, 9, 0, 38.88}, {"3002", 5102, 140, 9.99, 4, 14.4, 17.28}}));
    EXPECT_EQ(tributos(nota), (QList<QVariantList>{{5102, 1, 468, 56.16}, {5102, 2, 144, 14.4}}));
    EXPECT_EQ(rows("SELECT TOTAL_PRODUTOS, DESCONTO_VALOR, DESPESAS_ACESSORIAS, VALOR_IPI, VALOR_TOTAL, SITUACAO "
                   "FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :1",
                   {nota}),
              (QList<QVariantList>{{464.99, 9.99, 13, 14.4, 482.4, "G"}}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.NOTA_SAIDA_DIVERGENCIA WHERE SEQUENCIAL_NOTA_SAIDA = :1", {nota}).toInt(), 0);
    semErros();
}

// A line saved and the window left without saving the header again: the stored header already
// carries the line's totals.
TEST_F(NotaNova, TheHeaderIsStoredWithItsLines)
{
    const QVariant nota = novaNota([&](TF_Nota_Avulsa_Detalhe& d) {
        cabecalho(d, 50, 100);
        d.PageControl1->ClickTab(d.TabSheet2);
        linha(d, {.produto = "3001", .quantidade = "10", .preco = "25"});
        user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
        gui::click(*d.B_Sair);
    });
    EXPECT_EQ(rows("SELECT TOTAL_PRODUTOS, VALOR_TOTAL, QUANTIDADE_VOLUMES FROM NORIX_MAT.NOTA_SAIDA "
                   "WHERE SEQUENCIAL_NOTA_SAIDA = :1",
                   {nota}),
              (QList<QVariantList>{{250, 250, 10}}));
    semErros();
}

} // namespace

namespace {

// The new invoice closed, then sent from the list's "eDoc" through the manager to the demo's
// document manager: it is an NF-e (species "NFE" as numbering writes it), its record was made at the
// close with the invoice's lines, and it comes back authorised.
TEST_F(NotaNova, AClosedInvoiceIsSentAndAuthorised)
{
    auto manager = host::startDemoManager(session());
    QVariant nota;
    QString log;
    novaNota([&](TF_Nota_Avulsa_Detalhe& d) {
        cabecalho(d, 50, 100);
        // The issuer pays the freight: the NF-e names the carrier.
        transportadora(d, 2);
        d.PageControl1->ClickTab(d.TabSheet2);
        linha(d, {.produto = "3001", .quantidade = "10", .preco = "31,5"});
        nota = d.MainTable->FieldByName("SEQUENCIAL_NOTA_SAIDA")->Value();
        gui::click(*d.b_conferir_nota);
        EXPECT_TRUE(d.ModalEnded());
    });
    auto& l = *lista;
    ASSERT_TRUE(l.Q_Nota_Saida->Locate("SEQUENCIAL_NOTA_SAIDA", nota));
    EXPECT_EQ(l.Q_Nota_Saida->FieldByName("ESPECIE")->AsString(), "NFE");
    const QVariant id = l.Q_Nota_Saida->FieldByName("ID_NOTA_FISCAL")->Value();
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(rows("SELECT SITUACAO, NUMERO_DOCUMENTO, SERIE, VALOR_TOTAL, VALOR_PRODUTOS, LENGTH(CHAVE_ACESSO) "
                   "FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :1",
                   {id}),
              (QList<QVariantList>{{"D", l.Q_Nota_Saida->FieldByName("NOTA_SAIDA")->Value(), "1", 315, 315, 44}}));
    EXPECT_EQ(rows("SELECT CFOP, QUANTIDADE, VALOR_TOTAL, VALOR_ICMS FROM NORIX_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = :1", {id}),
              (QList<QVariantList>{{"5102", 10, 315, 37.8}}));
    user.onModal("TF_eDoc", [&](ui::TForm& f) {
        auto& e = static_cast<TF_eDoc&>(f);
        EXPECT_TRUE(e.TabSheetNFe->TabVisible());
        EXPECT_FALSE(e.TabSheetNFSe->TabVisible());
        gui::click(*e.btnEnvia);
        log = e.RichProgresso->Lines()->Text();
        return ui::mrCancel;
    });
    gui::click(*l.b_eDoc);
    EXPECT_EQ(value("SELECT SITUACAO FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :1", {id}).toString(), "A");
    ASSERT_EQ(manager->arquivosRecebidos().size(), 1) << log.toStdString();
    EXPECT_TRUE(manager->arquivosRecebidos().first().contains("\r\nCFOP_I08=5102\r\n"));
    semErros();
}

} // namespace

namespace {

// An invoice with its payment condition and collection species gets its title on the "Títulos"
// tab, is closed and then cancelled from the list: the invoice is cancelled by its user and its
// open title is written off with the company's cancellation settlement type.
TEST_F(NotaNova, ACancelledInvoiceCancelsItsOpenTitles)
{
    const QVariant nota = novaNota([&](TF_Nota_Avulsa_Detalhe& d) {
        cabecalho(d, 50, 100);
        gui::typeAndLeave(*d.DBEdit16, QStringLiteral("28"));
        gui::typeAndLeave(*d.DBEdit20, QStringLiteral("1"));
        d.PageControl1->ClickTab(d.TabSheet2);
        linha(d, {.produto = "3001", .quantidade = "10", .preco = "31,5"});
        d.PageControl1->ClickTab(d.TabTitulos);
        gui::click(*d.b_conferir_nota);
        EXPECT_TRUE(d.ModalEnded());
    });
    const QString numero = coluna(nota.toInt(), "NOTA_SAIDA").toString();
    ASSERT_EQ(titulos(nota), (QList<QVariantList>{{numero + "/1", 315, 30}}));

    auto& l = *lista;
    ASSERT_TRUE(l.Q_Nota_Saida->Locate("SEQUENCIAL_NOTA_SAIDA", nota));
    user.onModal("TF_Nota_Avulsa_Cancela", [&](ui::TForm& f) {
        gui::typeAndLeave(gui::find<ui::TEdit>(f, "Edit1"), QStringLiteral("Pedido desistido"));
        user.expectMessage("Confirma o cancelamento da Nota de Saida!").answer(ui::mrYes);
        gui::click(gui::find<ui::TControl>(f, "B_OK"));
        return ui::mrNone;
    });
    gui::find<ui::TMenuItem>(l, "Cancela1").Click();
    EXPECT_EQ(rows("SELECT SITUACAO, OBSERVACOES_LIVROS_FISCAIS, USUARIO_CANCELAMENTO, TRUNC(DATA_CANCELAMENTO) - TRUNC(SYSDATE) "
                   "FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :1",
                   {nota}),
              (QList<QVariantList>{{"C", "Pedido desistido", "NORIX_DEMO", 0}}));
    EXPECT_EQ(rows("SELECT T.CODIGO_TIPO_BAIXA, TRUNC(T.DATA_BAIXA) - TRUNC(SYSDATE), NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO("
                   "T.SEQUENCIAL_TITULO_RECEBER) FROM NORIX_FIN.TITULO_RECEBER T "
                   "JOIN NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER "
                   "WHERE R.SEQUENCIAL_NOTA_SAIDA = :1",
                   {nota}),
              (QList<QVariantList>{{3, 0, 0}}));
    semErros();
}

} // namespace

namespace {

// The title of a new invoice, sent to the bank whose account prints through the outside boleto
// component: once the invoice's NF-e is authorised its boleto is drawn through the component with
// the bank's next nosso número, by the manager and again by the list's boleto print.
TEST_F(NotaNova, TheBoletosOfANewInvoicePrintThroughTheComponent)
{
    exec("UPDATE NORIX_FIN.CONTA_CORRENTE SET UTILIZA_COBREBEMX = 1 WHERE SEQUENCIAL_CONTA_CORRENTE = 2370");
    if (value("SELECT COUNT(*) FROM NORIX_FIN.PARAMETROS WHERE CODIGO_EMPRESA = 1").toInt() == 0)
        exec("INSERT INTO NORIX_FIN.PARAMETROS (CODIGO_EMPRESA) VALUES (1)");
    exec("UPDATE NORIX_FIN.PARAMETROS SET IMPRIME_BOLETO_LASER = 1, CAMINHO_IMAGENS_COBREBEMX = 'C:\\Boletos' "
         "WHERE CODIGO_EMPRESA = 1");
    // The demo's Bradesco account, under approval, approved for boletos of species 1.
    exec("UPDATE NORIX_FIN.HOMOLOGACAO_BOLETO SET VERSAO_PATCH = '1', HOMOLOGADO = 1 "
         "WHERE ID_ESPECIE_COBRANCA = 1 AND SEQUENCIAL_CONTA_CORRENTE = 2370");
    commit();
    auto manager = host::startDemoManager(session());
    const QVariant nota = novaNota([&](TF_Nota_Avulsa_Detalhe& d) {
        cabecalho(d, 50, 100);
        gui::typeAndLeave(*d.DBEdit20, QStringLiteral("1"));
        transportadora(d, 2);
        d.PageControl1->ClickTab(d.TabSheet2);
        linha(d, {.produto = "3001", .quantidade = "10", .preco = "31,5"});
        // The tab gives the invoice its title; the user sends it to the bank.
        d.PageControl1->ClickTab(d.TabTitulos);
        ASSERT_EQ(d.Q_Titulo_Receber->RecordCount(), 1);
        user.onModal("TF_Titulo_Receber_Novo_Detalhe", [&](ui::TForm& f) {
            auto& t = static_cast<TF_Titulo_Receber_Novo_Detalhe&>(f);
            gui::typeAndLeave(*t.DBEdit_Banco, QStringLiteral("237"));
            gui::click(*t.B_Grava);
            EXPECT_TRUE(t.ModalEnded());
            return ui::mrNone;
        });
        gui::click(*d.b_modifica_titulo);
        gui::click(*d.b_conferir_nota);
    });
    auto& l = *lista;
    ASSERT_TRUE(l.Q_Nota_Saida->Locate("SEQUENCIAL_NOTA_SAIDA", nota));
    const QString numero = l.Q_Nota_Saida->FieldByName("NOTA_SAIDA")->AsString();
    // Authorised, the manager prints the invoice's boletos at once.
    user.onModal("TF_eDoc", [&](ui::TForm& f) {
        user.expectPrintDocumentContaining("Merge.pdf");
        gui::click(*static_cast<TF_eDoc&>(f).btnEnvia);
        return ui::mrCancel;
    });
    gui::click(*l.b_eDoc);
    EXPECT_EQ(value("SELECT N.SITUACAO FROM NORIX_NFE.NOTA_FISCAL N JOIN NORIX_MAT.NOTA_SAIDA S "
                    "ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL WHERE S.SEQUENCIAL_NOTA_SAIDA = :1",
                    {nota}).toString(),
              "A");
    // And the list prints them again when asked.
    ASSERT_TRUE(l.Q_Nota_Saida->Locate("SEQUENCIAL_NOTA_SAIDA", nota));
    QString unido;
    user.onModal("TF_Nota_Faturada_Detalhe_Impressao", [&](ui::TForm& f) {
        auto& w = static_cast<TF_Nota_Faturada_Detalhe_Impressao&>(f);
        EXPECT_TRUE(w.B_ImpressaoLaser->Visible());
        gui::typeAndLeave(*w.CurrencyEdit1, QStringLiteral("237"));
        user.expectPrintDocumentContaining("Merge.pdf");
        gui::click(*w.B_ImpressaoLaser);
        if (w.Motor())
            unido = support::textoDoPdf(w.Motor()->ArquivoUnido());
        gui::click(*w.b_Sair);
        return ui::mrNone;
    });
    l.Boletos1->Click();
    EXPECT_EQ(rows("SELECT T.NUMERO_TITULO, T.VALOR, T.NUMERO_TITULO_BANCO IS NOT NULL FROM NORIX_FIN.TITULO_RECEBER T "
                   "JOIN NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER "
                   "WHERE R.SEQUENCIAL_NOTA_SAIDA = :1 ORDER BY T.NUMERO_TITULO",
                   {nota}),
              (QList<QVariantList>{{numero + "/1", 315, 1}}));
    EXPECT_TRUE(unido.contains("315,00")) << unido.toStdString();
    semErros();
}

} // namespace

namespace {

// A tax line typed by hand on a new invoice takes the in-state nature its search offers.
TEST_F(NotaNova, ATaxLineTypedByHandTakesTheNatureOfTheState)
{
    const QVariant nota = novaNota([&](TF_Nota_Avulsa_Detalhe& d) {
        cabecalho(d, 50, 100);
        d.PageControl1->ClickTab(d.TabSheet4);
        user.onModal("TF_Nota_Avulsa_Detalhe_Tributacao", [&](ui::TForm& f) {
            auto& t = static_cast<TF_Nota_Avulsa_Detalhe_Tributacao&>(f);
            QStringList oferecidas;
            user.onModal("TF_PesquisaGlobal2", [&](ui::TForm&) {
                db::TQuery* q = F_PesquisaGlobal2->Query;
                for (q->First(); !q->Eof(); q->Next())
                    oferecidas << q->FieldByName(QStringLiteral("Código"))->AsString();
                return ui::mrCancel;
            });
            gui::click(*t.b_nop);
            EXPECT_TRUE(oferecidas.contains(QStringLiteral("5102"))) << oferecidas.join(u' ').toStdString();
            EXPECT_FALSE(oferecidas.contains(QStringLiteral("6102")));
            gui::typeAndLeave(*t.DBEdit1, QStringLiteral("5102"));
            gui::typeAndLeave(*t.DBEdit3, QStringLiteral("8"));
            t.AdrockDBRadioGroup2->SetItemIndex(1);
            gui::typeAndLeave(*t.DBEdit4, QStringLiteral("40"));
            gui::click(*t.B_Grava);
            EXPECT_TRUE(t.ModalEnded());
            return ui::mrNone;
        });
        gui::click(*d.B_Adiciona_Trib);
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(rows("SELECT CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO "
                   "FROM NORIX_FIS.TRIBUTACAO_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :1",
                   {nota}),
              (QList<QVariantList>{{5102, 8, 2, 40}}));
    semErros();
}

} // namespace

namespace {

// The whole road of a new invoice, for a customer of the company's state and one of another: two
// lines, one by weight with a discount and IPI, the header's accessory expenses and its title; saved,
// closed, sent from "eDoc" and authorised, then cancelled there: the NF-e, the invoice and its open
// title are cancelled together.
TEST_F(NotaNova, ANewInvoiceGoesFromNovoToAuthorisedAndCancelled)
{
    const struct {
        int cliente;
        int natureza;
        double icms1, icms2, icms;
    } casos[] = {
        {100, 5102, 38.88, 17.28, 56.16},   // 12 % of each line with its share of the expenses
        {101, 6102, 22.68, 10.08, 32.76},   // 7 % to São Paulo
    };
    auto manager = host::startDemoManager(session());
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cliente);
        lista.reset();
        const QVariant nota = novaNota([&](TF_Nota_Avulsa_Detalhe& d) {
            cabecalho(d, 50, c.cliente);
            gui::typeAndLeave(*d.DBEdit16, QStringLiteral("28"));
            gui::typeAndLeave(*d.DBEdit20, QStringLiteral("2"));
            transportadora(d, 2);
            d.PageControl1->ClickTab(d.TabSheet2);
            linha(d, {.produto = "3001", .quantidade = "10", .preco = "31,5"});
            linha(d, {.produto = "3002", .peso = "4,5", .preco = "33,33", .desconto = "9,99"});
            d.PageControl1->ClickTab(d.TabSheet1);
            gui::typeAndLeave(*d.DBEdit24, QStringLiteral("13"));
            user.expectMessage("Não existe título gerado para esta nota! Deseja gerar um título neste momento?")
                .answer(ui::mrYes);
            gui::click(*d.B_Grava);
            EXPECT_TRUE(d.ModalEnded());
        });
        EXPECT_EQ(itens(nota), (QList<QVariantList>{{"3001", c.natureza, 315, 0, 9, 0, c.icms1},
                                                    {"3002", c.natureza, 140, 9.99, 4, 14.4, c.icms2}}));
        EXPECT_EQ(tributos(nota), (QList<QVariantList>{{c.natureza, 1, 468, c.icms}, {c.natureza, 2, 144, 14.4}}));

        // Opened again from the list and closed.
        auto& l = *lista;
        ASSERT_TRUE(l.Q_Nota_Saida->Locate("SEQUENCIAL_NOTA_SAIDA", nota));
        user.onModal("TF_Nota_Avulsa_Detalhe", [&](ui::TForm& f) {
            auto& d = static_cast<TF_Nota_Avulsa_Detalhe&>(f);
            gui::click(*d.b_conferir_nota);
            EXPECT_TRUE(d.ModalEnded());
            return ui::mrNone;
        });
        gui::click(*l.B_Altera);
        EXPECT_EQ(rows("SELECT TOTAL_PRODUTOS, DESCONTO_VALOR, DESPESAS_ACESSORIAS, VALOR_IPI, VALOR_TOTAL, SITUACAO, ESPECIE "
                       "FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :1",
                       {nota}),
                  (QList<QVariantList>{{464.99, 9.99, 13, 14.4, 482.4, "G", "NFE"}}));
        const QString numero = coluna(nota.toInt(), "NOTA_SAIDA").toString();
        EXPECT_EQ(titulos(nota), (QList<QVariantList>{{numero + "/1", 482.4, 30}}));
        const QVariant id = coluna(nota.toInt(), "ID_NOTA_FISCAL");
        ASSERT_FALSE(id.isNull());
        EXPECT_EQ(rows("SELECT VALOR_TOTAL, VALOR_PRODUTOS, VALOR_DESCONTO, VALOR_IPI FROM NORIX_NFE.NOTA_FISCAL "
                       "WHERE ID_NOTA_FISCAL = :1",
                       {id}),
                  (QList<QVariantList>{{482.4, 464.99, 9.99, 14.4}}));

        // Sent and authorised, then cancelled in the manager.
        ASSERT_TRUE(l.Q_Nota_Saida->Locate("SEQUENCIAL_NOTA_SAIDA", nota));
        user.onModal("TF_eDoc", [&](ui::TForm& f) {
            auto& e = static_cast<TF_eDoc&>(f);
            gui::click(*e.btnEnvia);
            EXPECT_EQ(value("SELECT SITUACAO FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :1", {id}).toString(), "A")
                << e.RichProgresso->Lines()->Text().toStdString();
            edoctest::confirmaCancelamentoNFe(user, QStringLiteral("Pedido desistido pelo cliente"));
            gui::click(*e.btnCancela);
            return ui::mrCancel;
        });
        gui::click(*l.b_eDoc);
        EXPECT_EQ(value("SELECT SITUACAO FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :1", {id}).toString(), "C");
        EXPECT_EQ(rows("SELECT SITUACAO, USUARIO_CANCELAMENTO, TRUNC(DATA_CANCELAMENTO) - TRUNC(SYSDATE) "
                       "FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :1",
                       {nota}),
                  (QList<QVariantList>{{"C", "NORIX_DEMO", 0}}));
        EXPECT_EQ(rows("SELECT T.CODIGO_TIPO_BAIXA, NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER) "
                       "FROM NORIX_FIN.TITULO_RECEBER T JOIN NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R "
                       "ON R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER WHERE R.SEQUENCIAL_NOTA_SAIDA = :1",
                       {nota}),
                  (QList<QVariantList>{{3, 0}}));
    }
    semErros();
}

} // namespace

namespace {

// Two stations have the same new invoice open; the other closes or cancels it first. This station's
// close, or a line it adds, is refused naming what the invoice is now, and nothing of the other's is
// overwritten: a cancelled invoice gets no NF-e record, a closed one keeps its one, and the lines
// and totals stay as they were.
TEST_F(NotaNova, AnInvoiceClosedOrCancelledAtAnotherStationIsNotChangedOverIt)
{
    const struct {
        const char* outra;
        const char* situacao;
        const char* descricao;
        int nfe;
    } casos[] = {
        {"VALIDAR_NOTA_AVULSA", "G", "Em Emissão", 1},
        {"CANCELA_NOTA_SAIDA_AVULSA", "C", "Cancelada", 0},
    };
    auto outra = session().openSibling();
    for (const auto& c : casos) {
        for (const bool fecha : {true, false}) {
            SCOPED_TRACE(std::string(c.outra) + (fecha ? ", closed here" : ", a line added here"));
            QVariant nota;
            novaNota([&](TF_Nota_Avulsa_Detalhe& d) {
                cabecalho(d, 50, 100);
                d.PageControl1->ClickTab(d.TabSheet2);
                linha(d, {.produto = "3001", .quantidade = "10", .preco = "31,5"});
                nota = d.MainTable->FieldByName("SEQUENCIAL_NOTA_SAIDA")->Value();
                outra->execute(QStringLiteral("BEGIN NORIX_MAT.PKG_NOTA_SAIDA.%1(:1); END;").arg(QLatin1String(c.outra)),
                               {nota});
                outra->execute(QStringLiteral("UPDATE NORIX_MAT.NOTA_SAIDA SET SITUACAO = :1 WHERE SEQUENCIAL_NOTA_SAIDA = :2"),
                               {QString::fromLatin1(c.situacao), nota});
                outra->commit();
                const QString recusa = QStringLiteral("A nota foi alterada por outro usuário e agora está \"%1\"! Nada foi "
                                                      "gravado; saia da nota e abra-a novamente.")
                                           .arg(QString::fromUtf8(c.descricao));
                if (fecha) {
                    user.expectMessage(recusa).withType(ui::mtError);
                    gui::click(*d.b_conferir_nota);
                    EXPECT_FALSE(d.ModalEnded());
                } else {
                    linha(d, {.produto = "3002", .peso = "4,5", .preco = "33,33"}, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
                        user.expectMessage(recusa).withType(ui::mtError);
                        gui::click(*e.B_Grava);
                        EXPECT_FALSE(e.ModalEnded());
                    });
                }
            });
            EXPECT_EQ(rows("SELECT N.SITUACAO, N.VALOR_TOTAL, (SELECT COUNT(*) FROM NORIX_MAT.ITEM_NOTA_SERVICO I "
                           "WHERE I.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA), (SELECT COUNT(*) FROM NORIX_NFE.NOTA_FISCAL F "
                           "WHERE F.SEQUENCIAL_NOTA = N.SEQUENCIAL_NOTA_SAIDA AND F.ORIGEM = 'S') "
                           "FROM NORIX_MAT.NOTA_SAIDA N WHERE N.SEQUENCIAL_NOTA_SAIDA = :1",
                           {nota}),
                      (QList<QVariantList>{{c.situacao, 315, 1, c.nfe}}));
        }
    }
    semErros();
}

} // namespace
