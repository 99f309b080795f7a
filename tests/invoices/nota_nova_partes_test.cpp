// The invoice's other panels and item pages, each walked from the list's "Novo" on the demo
// database: containers, the fiscal coupon, asset data, the ICMS relief, the warehouse and the
// product check, a complementary invoice, a service invoice's ISS and an export line's references.
#include "invoices/item/U_Nota_Avulsa_Detalhe_Item_Exportacao.h"
#include "invoices/standalone/U_Nota_Avulsa_Detalhe_Container.h"
#include "tests/invoices/nota_nova_fixture.h"

namespace {

using Partes = notatest::NotaNovaDemoTest;
using notatest::LinhaDigitada;
using Rows = QList<QVariantList>;

// A category that asks for outside service orders shows the "Container" tab: a container is
// refused until its three fields are filled, then stored with the invoice.
TEST_F(Partes, AContainerIsAddedOnItsTab)
{
    const QVariant nota = novaNota([&](TF_Nota_Avulsa_Detalhe& d) {
        cabecalho(d, 76, 100);
        ASSERT_TRUE(d.tbsContainer->TabVisible());
        d.PageControl1->ClickTab(d.tbsContainer);
        user.onModal("TF_Nota_Avulsa_Detalhe_Container", [&](ui::TForm& f) {
            auto& e = static_cast<TF_Nota_Avulsa_Detalhe_Container&>(f);
            gui::typeAndLeave(*e.DBEdit1, QStringLiteral("OS-2026-0077"));
            user.expectMessage("O Número Container deve ser informado!").withType(ui::mtInformation);
            gui::click(*e.B_Grava);
            EXPECT_FALSE(e.ModalEnded());
            gui::typeAndLeave(*e.DBEdit2, QStringLiteral("MSKU7654321"));
            gui::choose(*e.DBLookupComboBox1, QStringLiteral("40' Reefer High Cube"));
            gui::click(*e.B_Grava);
            EXPECT_TRUE(e.ModalEnded());
            return ui::mrNone;
        });
        gui::click(*d.b_AddContainer);
        EXPECT_TRUE(d.b_ModificaContainer->Enabled());
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(rows("SELECT NUMERO_OS, NUMERO_CONTAINER, TIPO_CONTAINER FROM NORIX_MAT.NOTA_SAIDA_ORDEM_SERVICO "
                   "WHERE SEQUENCIAL_NOTA_SAIDA = :1",
                   {nota}),
              (Rows{{"OS-2026-0077", "MSKU7654321", "45R1"}}));
    semErros();
}

// A sale of the coupon category refers to a coupon of the store's second terminal: the terminal,
// the date from which coupons are searched and the number typed fill the reference, which is saved.
TEST_F(Partes, ACouponSaleRefersToItsCoupon)
{
    const QVariant nota = novaNota([&](TF_Nota_Avulsa_Detalhe& d) {
        cabecalho(d, 62, 100);
        ASSERT_TRUE(d.PainelCupomFiscal->Visible());
        gui::typeAndLeave(*d.DBEdit26, QStringLiteral("6"));
        EXPECT_EQ(d.DBText7->Caption(), "Caixa 2 da loja");
        gui::typeAndLeave(*d.cxDBDateEdit1, core::DateToStr(core::TDateTime(core::Date().value - 3)));
        gui::typeAndLeave(*d.DBEdit25, QStringLiteral("9712"));
        gui::click(*d.B_Grava);
        EXPECT_TRUE(d.ModalEnded());
    });
    EXPECT_EQ(rows("SELECT SEQUENCIAL_PDV, NUMERO_CUPOM_FISCAL, ID_NOTA_FISCAL_REFERENCIA FROM NORIX_MAT.NOTA_SAIDA "
                   "WHERE SEQUENCIAL_NOTA_SAIDA = :1",
                   {nota}),
              (Rows{{2, 9712, 9264}}));
    semErros();
}

// An asset transfer between branches: the line's asset page takes the transfer's write-off type,
// the receiving cost object, location and responsible, and the good the line carries (one per
// unit), stored with the line.
TEST_F(Partes, AnAssetTransferCarriesItsGood)
{
    const QVariant nota = novaNota([&](TF_Nota_Avulsa_Detalhe& d) {
        cabecalho(d, 75, 100);
        d.PageControl1->ClickTab(d.TabSheet2);
        linha(d, {.produto = "3001", .quantidade = "1", .preco = "5000"}, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            ASSERT_TRUE(e.tsPatrimonio->TabVisible());
            e.PageControl1->ClickTab(e.tsPatrimonio);
            e.PageControlPatrimonio->ClickTab(e.tsBaixa);
            gui::typeAndLeave(*e.DBEdit26, QStringLiteral("1"));
            EXPECT_EQ(e.DBText1->Caption(), "");   // a sale of assets, no transfer type
            gui::typeAndLeave(*e.DBEdit26, QStringLiteral("2"));
            EXPECT_EQ(e.DBText1->Caption(), "Transferência entre filiais");
            e.PageControlPatrimonio->ClickTab(e.tsLocalizacao);
            gui::typeAndLeave(*e.DBEdit27, QStringLiteral("1"));
            gui::typeAndLeave(*e.DBEdit28, QStringLiteral("1"));
            EXPECT_EQ(e.DBText11->Caption(), "Depósito de compras");
            gui::typeAndLeave(*e.DBEdit8, QStringLiteral("Almoxarife da filial"));
            e.PageControlPatrimonio->ClickTab(e.tbBens);
            user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) {
                EXPECT_TRUE(F_PesquisaGlobal->Query->Locate(QStringLiteral("ID"), 9501));
                return ui::mrOk;
            });
            gui::click(*e.B_AdicionaAdiantamento);
            EXPECT_EQ(e.Q_Bens->RecordCount(), 1);
            user.expectMessage("A quantidade de bens não pode ser maior que a quantidade total de itens!");
            gui::click(*e.B_AdicionaAdiantamento);
            gui::click(*e.B_Grava);
            EXPECT_TRUE(e.ModalEnded());
        });
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(rows("SELECT I.ID_TIPO_BAIXA_BEM, I.CODIGO_OBJETO_CUSTO_BEM, I.ID_LOCAL_BEM, I.RESPONSAVEL_BEM, B.ID_BEM "
                   "FROM NORIX_MAT.ITEM_NOTA_SERVICO I JOIN NORIX_MAT.ITEM_NOTA_SERVICO_BEM B "
                   "ON B.SEQUENCIAL_ITEM_NOTA_SERVICO = I.SEQUENCIAL_ITEM_NOTA_SERVICO WHERE I.SEQUENCIAL_NOTA_SAIDA = :1",
                   {nota}),
              (Rows{{2, 1, 1, "Almoxarife da filial", 9501}}));
    semErros();
}

// The company requires the ICMS benefit: an exempt line of the sales category relieves its ICMS
// by the benefit's formula (the tax in its own base), with the reason and the adjustment code.
TEST_F(Partes, AnExemptLineCarriesItsRelievedIcms)
{
    const QVariant nota = novaNota([&](TF_Nota_Avulsa_Detalhe& d) {
        cabecalho(d, 50, 100);
        d.PageControl1->ClickTab(d.TabSheet2);
        linha(d, {.produto = "3001", .quantidade = "10", .preco = "31,5"}, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            e.PageControlImpostos->ClickTab(e.Tab_ICMS);
            ASSERT_TRUE(e.DBEditaliqdeson->Visible());
            gui::typeAndLeave(*e.DBEdit25, QStringLiteral("040"));
            gui::typeAndLeave(*e.DBEditaliqdeson, QStringLiteral("18"));
            EXPECT_EQ(e.DBEditvldeson->Text(), "69,15");
            gui::click(*e.B_Grava);
            EXPECT_TRUE(e.ModalEnded());
        });
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(rows("SELECT CODIGO_SITUACAO_TRIBUTARIA, VALOR_DESONERACAO, MOTIVO_DESONERACAO_ICMS, COD_AJUSTE_ICMS_DESONERADO, "
                   "VALOR_ICMS_NFE FROM NORIX_MAT.ITEM_NOTA_SERVICO WHERE SEQUENCIAL_NOTA_SAIDA = :1",
                   {nota}),
              (Rows{{"040", 69.15, 9, "PR810001", 0}}));
    semErros();
}

// The line's warehouse is one of the company's that holds the material, found by its search; an
// unknown product code is refused where it is typed.
TEST_F(Partes, TheWarehouseIsOneThatHoldsTheMaterial)
{
    const QVariant nota = novaNota([&](TF_Nota_Avulsa_Detalhe& d) {
        cabecalho(d, 50, 100);
        d.PageControl1->ClickTab(d.TabSheet2);
        editaItem(d, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            user.expectMessage("Código de produto inexistente. Por favor informe um produto válido!").withType(ui::mtError);
            gui::typeAndLeave(*e.DBEdit9, QStringLiteral("3999"));
            EXPECT_EQ(e.ActiveControl(), e.DBEdit9);
            digitaLinha(e, {.produto = "3001", .quantidade = "2", .preco = "31,5"});
            QStringList oferecidos;
            user.onModal("TF_PesquisaGlobal", [&](ui::TForm&) {
                db::TQuery* q = F_PesquisaGlobal->Query;
                for (q->First(); !q->Eof(); q->Next())
                    oferecidos << q->Fields(0)->AsString();
                return ui::mrCancel;
            });
            gui::focus(*e.edtAlmoxarifado);
            gui::pressKey(*e.edtAlmoxarifado, ui::VK_F3);
            EXPECT_EQ(oferecidos, QStringList{"1"});
            gui::typeAndLeave(*e.edtAlmoxarifado, QStringLiteral("1"));
            EXPECT_FALSE(e.txtAlmoxarifadoEstoque->Caption().isEmpty());
            gui::click(*e.B_Grava);
            EXPECT_TRUE(e.ModalEnded());
        });
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(rows("SELECT CODIGO_PRODUTO, SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO FROM NORIX_MAT.ITEM_NOTA_SERVICO "
                   "WHERE SEQUENCIAL_NOTA_SAIDA = :1",
                   {nota}),
              (Rows{{"3001", 101, 1}}));
    semErros();
}

// A price complement of issued invoice 1604: the referenced note is typed on the body, and the new
// line copies the referenced line's nature, situations and rates.
TEST_F(Partes, AComplementCopiesTheReferencedLinesTaxes)
{
    const QVariant nota = novaNota([&](TF_Nota_Avulsa_Detalhe& d) {
        cabecalho(d, 61, 100);
        ASSERT_TRUE(d.PainelNotaReferencia->Visible());
        gui::typeAndLeave(*d.DBEdtNotaRef, QStringLiteral("1604"));
        d.PageControl1->ClickTab(d.TabSheet2);
        editaItem(d, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            EXPECT_TRUE(e.TabSheetComplemento->TabVisible());
            gui::typeAndLeave(*e.DBEdit9, QStringLiteral("3001"));
            gui::typeAndLeave(*e.DBEdit2, QStringLiteral("20"));
            gui::typeAndLeave(*e.DBEdit3, QStringLiteral("1,5"));
            EXPECT_EQ(e.DBEdit46->Text(), "5102");
            gui::click(*e.B_Grava);
            EXPECT_TRUE(e.ModalEnded());
        });
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(rows("SELECT ID_NOTA_FISCAL_REFERENCIA, FINALIDADE_EMISSAO FROM NORIX_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :1",
                   {nota}),
              (Rows{{9204, "2"}}));
    EXPECT_EQ(rows("SELECT CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, ICMS, SITUACAO_TRIBUTARIA_IPI, IPI, "
                   "SITUACAO_TRIBUTARIA_PIS, VALOR_TOTAL FROM NORIX_MAT.ITEM_NOTA_SERVICO WHERE SEQUENCIAL_NOTA_SAIDA = :1",
                   {nota}),
              (Rows{{5102, "000", 12, "50", 10, "01", 30}}));
    semErros();
}

// A service of an electronic service invoice carries its ISS on the service page.
TEST_F(Partes, AServiceCarriesItsIss)
{
    const QVariant nota = novaNota([&](TF_Nota_Avulsa_Detalhe& d) {
        cabecalho(d, 67, 100);
        EXPECT_EQ(d.MainTable->FieldByName("ESPECIE")->AsString(), "NFSE");
        d.PageControl1->ClickTab(d.TabSheet2);
        editaItem(d, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            EXPECT_TRUE(e.TabSheetNFSE->TabVisible());
            e.AdrockDBRadioGroup1->SetItemIndex(1);
            gui::typeAndLeave(*e.DBEdit9, QStringLiteral("9103"));
            gui::typeAndLeave(*e.DBEdit2, QStringLiteral("2"));
            gui::typeAndLeave(*e.DBEdit3, QStringLiteral("120"));
            gui::typeAndLeave(*e.DBEditBaseISS, QStringLiteral("5"));
            EXPECT_EQ(e.DBEdiVALORiss->Text(), "12,00");
            gui::click(*e.B_Grava);
            EXPECT_TRUE(e.ModalEnded());
        });
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(rows("SELECT TIPO, VALOR_TOTAL, ISS, BASE_CALCULO_ISS, VALOR_ISS FROM NORIX_MAT.ITEM_NOTA_SERVICO "
                   "WHERE SEQUENCIAL_NOTA_SAIDA = :1",
                   {nota}),
              (Rows{{"S", 240, 5, 240, 12}}));
    semErros();
}

// An installation of country 5860 types its lines on the one IVA page: the rubro, the rate, and the
// tax left out of its own base in whole units.
TEST_F(Partes, ACompanyOfCountry5860TypesItsIva)
{
    exec("UPDATE NORIX.CONFIG_NORIX SET CODIGO_PAIS_EMPRESA = 5860");
    commit();
    const QVariant nota = novaNota([&](TF_Nota_Avulsa_Detalhe& d) {
        cabecalho(d, 50, 100);
        d.PageControl1->ClickTab(d.TabSheet2);
        editaItem(d, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            EXPECT_TRUE(e.tsIVA->TabVisible());
            EXPECT_FALSE(e.tsImpostos->TabVisible());
            gui::typeAndLeave(*e.DBEdit9, QStringLiteral("3001"));
            gui::typeAndLeave(*e.DBEdit2, QStringLiteral("1"));
            gui::typeAndLeave(*e.DBEdit3, QStringLiteral("1234,5"));
            e.pcImpostosComplemento->ClickTab(e.tsIVA);
            gui::typeAndLeave(*e.edtRubro, QStringLiteral("000"));
            gui::typeAndLeave(*e.edtAliquota, QStringLiteral("12"));
            EXPECT_EQ(e.edtValorImposto->Text(), "148,00");
            gui::click(*e.B_Grava);
            EXPECT_TRUE(e.ModalEnded());
        });
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(rows("SELECT CODIGO_SITUACAO_TRIBUTARIA, ICMS, BASE_CALCULO_ICMS, VALOR_ICMS_NFE FROM NORIX_MAT.ITEM_NOTA_SERVICO "
                   "WHERE SEQUENCIAL_NOTA_SAIDA = :1",
                   {nota}),
              (Rows{{"000", 12, 1087, 148}}));
    semErros();
}

// An export sale: the port is asked for on the way to its tab, and the line names the incoming
// invoice received for export its goods came from, with its R.E., up to the line's quantity; the
// demo's only batch remittance, already named by another export line, is refused.
TEST_F(Partes, AnExportLineNamesWhereItsGoodsCameFrom)
{
    QVariant nota;
    novaNota([&](TF_Nota_Avulsa_Detalhe& d) {
        cabecalho(d, 63, 100);
        nota = d.MainTable->FieldByName("SEQUENCIAL_NOTA_SAIDA")->Value();
        user.expectMessage("Categoria informada define que se trata de uma nota de Exportação, portanto é obrigatório "
                           "informar o Porto Embarque da aba transportes! Por favor verifique!");
        d.PageControl1->ClickTab(d.TabSheetTrans);
        gui::typeAndLeave(*d.DBEditporto, QStringLiteral("1"));
        d.PageControl1->ClickTab(d.TabSheet2);
        linha(d, {.produto = "3001", .quantidade = "5", .preco = "31,5"}, [&](TF_Nota_Avulsa_Detalhe_Item& e) {
            ASSERT_TRUE(e.TabSheetExport->TabVisible());
            e.PageControl1->ClickTab(e.TabSheetExport);
            gui::typeAndLeave(*e.DBEditdrAWN, QStringLiteral("AC-2026/0077"));
            user.onModal("TF_Nota_Avulsa_Detalhe_item_exportacao", [&](ui::TForm& w) {
                auto& r = static_cast<TF_Nota_Avulsa_Detalhe_item_exportacao&>(w);
                gui::typeAndLeave(*r.DBEditnota, QStringLiteral("9281"));
                EXPECT_EQ(r.DBTextnfe->Caption(), "4810");
                gui::typeAndLeave(*r.DBEditqtd, QStringLiteral("5"));
                gui::typeAndLeave(*r.DBEditRE, QStringLiteral("26/0007700-001"));
                gui::click(*r.B_Grava);
                EXPECT_TRUE(r.ModalEnded());
                return ui::mrNone;
            });
            gui::click(*e.btnincluiNEEXP);
            e.pgExportacao->ClickTab(e.tbNotaSaidaRef);
            user.onModal("TF_NotaAvulsaDetalheItemExportacaoRemessa", [&](ui::TForm& w) {
                auto& r = static_cast<TF_NotaAvulsaDetalheItemExportacaoRemessa&>(w);
                user.expectMessage("Atenção, nota não encontrada no sistema ou já foi exportado todo o saldo deste item! "
                                   "Por favor verifique!");
                gui::typeAndLeave(*r.DBEditnota, QStringLiteral("7282"));
                user.verify();
                gui::typeAndLeave(*r.DBEditnota, QString());
                user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
                gui::click(*r.B_Sair);
                return ui::mrNone;
            });
            gui::click(*e.btnAddNFRemessaLote);
            gui::click(*e.B_Grava);
            EXPECT_TRUE(e.ModalEnded());
        });
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(rows("SELECT X.SEQUENCIAL_NOTA_ENTRADA, X.SEQUENCIAL_NOTA_SAIDA, X.QUANTIDADE_EXPORTADA, X.NUMERO_RE, "
                   "I.NUMERO_DRAWNBACK FROM NORIX_MAT.ITEM_NOTA_EXPORTACAO X JOIN NORIX_MAT.ITEM_NOTA_SERVICO I "
                   "ON I.SEQUENCIAL_ITEM_NOTA_SERVICO = X.SEQUENCIAL_ITEM_NOTA_SERVICO WHERE I.SEQUENCIAL_NOTA_SAIDA = :1",
                   {nota}),
              (Rows{{9281, QVariant(), 5, "26/0007700-001", "AC-2026/0077"}}));
    EXPECT_EQ(coluna(nota.toInt(), "SEQUENCIAL_PORTO").toInt(), 1);
    semErros();
}

} // namespace
