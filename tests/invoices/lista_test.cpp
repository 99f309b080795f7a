// The stand-alone invoice list: what its filters list and how rows are coloured, which buttons a
// row's situation frees, the fiscal document manager, the release for a new print, the one invoice
// a caller opens, and the tax lines generated when it closes.
#include <QLineEdit>
#include <QTableView>

#include "edoc/U_eDoc.h"
#include "tests/invoices/nota_avulsa_fixture.h"

using namespace notatest;

namespace {

class Lista : public NotaAvulsaTest {
protected:
    // One invoice in each situation of company 1 inside the default period, one older than it,
    // one of company 2.
    void notasEmCadaSituacao()
    {
        nota(2001);                                         // P
        nota(2002);                                         // D: with a divergence
        exec("INSERT INTO NORIX_MAT.NOTA_SAIDA_DIVERGENCIA (ID_NOTA_SAIDA_DIVERGENCIA, SEQUENCIAL_NOTA_SAIDA, DESCRICAO) "
             "VALUES (1, 2002, 'Destinatário não informado.')");
        nota(2003, QStringLiteral("SITUACAO = 'G'"));
        nota(2004, QStringLiteral("SITUACAO = 'I'"));
        nota(2005, QStringLiteral("SITUACAO = 'C'"));
        nota(2006, QStringLiteral("SITUACAO = 'R'"));
        nota(2007, QStringLiteral("DATA_EMISSAO = TRUNC(SYSDATE) - 45"));
        nota(2008, QStringLiteral("CODIGO_EMPRESA = 2"));
        commit();
    }
    QList<int> listadas()
    {
        QList<int> out;
        db::TQuery* q = lista->Q_Nota_Saida;
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->AsInteger();
        std::sort(out.begin(), out.end());
        return out;
    }
    // The invoices the grid shows after a search (a number is its key less 1000), its current row
    // on the first.
    QList<int> naGrade()
    {
        const auto* vista = qobject_cast<QTableView*>(lista->DBGrid1->Widget());
        QList<int> out;
        for (int r = 0; r < vista->model()->rowCount(); ++r)
            out << vista->model()->index(r, 3).data().toInt() + 1000;
        EXPECT_EQ(vista->currentIndex().row(), out.isEmpty() ? -1 : 0);
        std::sort(out.begin(), out.end());
        return out;
    }
    void marca(std::initializer_list<ui::TCheckBox*> caixas)
    {
        for (ui::TCheckBox* c : {lista->CkbAbertas, lista->CkbDivergentes, lista->CkbEmEmissao, lista->CkbEmitidas,
                                 lista->CkbCanceladas, lista->CkbDenegadas})
            c->SetChecked(std::find(caixas.begin(), caixas.end(), c) != caixas.end());
        gui::click(*lista->B_Localiza);
    }
    void posiciona(int sequencial) { ASSERT_TRUE(lista->Q_Nota_Saida->Locate("SEQUENCIAL_NOTA_SAIDA", sequencial)); }
};

TEST_F(Lista, FiltersBySituationPeriodAndCompanyWithTheScreensCaptions)
{
    notasEmCadaSituacao();
    auto& l = listaAberta();
    EXPECT_EQ(l.Caption(), "Nota Fiscal de Saída Manual");
    const std::pair<ui::TCheckBox*, const char*> legendas[] = {
        {l.CkbAbertas, "Não Emitidas"}, {l.CkbDivergentes, "Divergentes"}, {l.CkbEmEmissao, "Em Emissão"},
        {l.CkbEmitidas, "Emitidas"},    {l.CkbCanceladas, "Canceladas"},    {l.CkbDenegadas, "Denegadas"}};
    for (auto [caixa, legenda] : legendas)
        EXPECT_EQ(caixa->Caption(), QString::fromUtf8(legenda));
    // What the grid shows is what the search read.
    const auto listadasEMostradas = [&](const QList<int>& notas) {
        EXPECT_EQ(naGrade(), notas);
        EXPECT_EQ(listadas(), notas);
    };
    listadasEMostradas({2001, 2002, 2003});
    marca({l.CkbEmitidas, l.CkbCanceladas, l.CkbDenegadas});
    listadasEMostradas({2004, 2005, 2006});
    marca({});
    listadasEMostradas({});
    marca({l.CkbAbertas});
    listadasEMostradas({2001});
    l.ADTDataInicial->SetDate(core::TDateTime(l.ADTDataInicial->Date().value - 30));
    gui::click(*l.B_Localiza);
    listadasEMostradas({2001, 2007});
    l.combo_empresas->SetKeyValue(2);
    gui::click(*l.B_Localiza);
    listadasEMostradas({2008});
}

// Each row takes the colour of its situation's box; the situation text is the server's.
TEST_F(Lista, RowsTakeTheColourOfTheirSituationsBox)
{
    notasEmCadaSituacao();
    exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, FORMA_EMISSAO, USUARIO_CRIACAO, DATA_CRIACAO) "
         "VALUES (9004, 'A', 4, 'NORIX_DEMO', TRUNC(SYSDATE) + 13.5 / 24)");
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET ID_NOTA_FISCAL = 9004 WHERE SEQUENCIAL_NOTA_SAIDA = 2004");
    commit();
    auto& l = listaAberta();
    marca({l.CkbAbertas, l.CkbDivergentes, l.CkbEmEmissao, l.CkbEmitidas, l.CkbCanceladas, l.CkbDenegadas});
    const struct {
        int nota;
        ui::TCheckBox* caixa;
        const char* situacao;
    } casos[] = {{2001, l.CkbAbertas, "Não Emitida"}, {2002, l.CkbDivergentes, "Não Emitida"},
                 {2003, l.CkbEmEmissao, "Em Emissão"}, {2004, l.CkbEmitidas, "Autorizada"},
                 {2005, l.CkbCanceladas, "Cancelada"}, {2006, l.CkbDenegadas, "Denegada"}};
    QSet<ui::TColor> cores;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nota);
        posiciona(c.nota);
        l.DBGrid1DrawColumnCell(l.DBGrid1, QRect(), 0, l.DBGrid1->Columns()->Items(0), 0);
        EXPECT_EQ(l.DBGrid1->Canvas()->Font()->Color(), c.caixa->Font()->Color());
        cores << c.caixa->Font()->Color();
        EXPECT_EQ(l.Q_Nota_Saida->FieldByName("DESC_SITUACAO")->AsString(), QString::fromUtf8(c.situacao));
    }
    EXPECT_EQ(cores.size(), 6);
    posiciona(2004);
    const QString hoje = value("SELECT TO_CHAR(SYSDATE, 'DD/MM/YYYY') FROM DUAL").toString();
    EXPECT_EQ(l.Q_Nota_Saida->FieldByName("CRIACAO")->AsString(), "NORIX_DEMO " + hoje + " 01:30");
    EXPECT_EQ(l.Q_Nota_Saida->FieldByName("DESC_FORMA_EMISSAO")->AsString(), "Contingência EPEC");
    EXPECT_EQ(l.Q_Nota_Saida->FieldByName("MODELO_DOCUMENTO")->AsString(), "55");
    l.DBGrid1->SetFocus();
    gui::savePicture(l, foto(QStringLiteral("nota_avulsa_lista.png")));
}

// The change and delete buttons follow the row's situation and the user's rights.
TEST_F(Lista, ButtonsFollowTheSituationAndTheRights)
{
    notasEmCadaSituacao();
    nota(2009, QStringLiteral("SITUACAO = 'I', NOTA_MANUAL = 1"));
    auto& l = listaAberta();
    marca({l.CkbAbertas, l.CkbDivergentes, l.CkbEmEmissao, l.CkbEmitidas, l.CkbCanceladas, l.CkbDenegadas});
    const struct {
        int nota;
        bool altera, exclui;
    } casos[] = {{2001, true, true},  {2002, true, true},   {2003, true, true}, {2004, true, false},
                 {2009, true, true},  {2005, false, false}, {2006, false, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nota);
        posiciona(c.nota);
        EXPECT_EQ(l.B_Altera->Enabled(), c.altera);
        EXPECT_EQ(l.Altera1->Enabled(), c.altera);
        EXPECT_EQ(l.B_Exclui->Enabled(), c.exclui);
        EXPECT_EQ(l.Exclui1->Enabled(), c.exclui);
    }
    // Without the rights to change and delete: a view, and no delete whatever the situation.
    direitos(0, 1, 1);
    auto& semDireitos = listaAberta();
    EXPECT_EQ(semDireitos.B_Altera->Caption(), "&Visualiza");
    ASSERT_TRUE(semDireitos.Q_Nota_Saida->Locate("SEQUENCIAL_NOTA_SAIDA", 2001));
    EXPECT_FALSE(semDireitos.B_Exclui->Enabled());
}

// The detail window waits hidden behind the list: opened after a search it shows the invoice
// the user is on, on every tab, and after a search that finds the invoice changed, the change.
TEST_F(Lista, TheDetailShowsTheSearchedInvoiceAndItsChangesOfLater)
{
    nota(2001);
    nota(2002, QStringLiteral("TOTAL_PRODUTOS = 250, VALOR_TOTAL = 250, SEQUENCIAL_TRANSPORTADORA = 1"));
    commit();
    auto& l = listaAberta();
    const auto mostrado = [](ui::TDBEdit* e) { return static_cast<QLineEdit*>(e->FocusWidget())->text(); };
    const auto abreDetalhe = [&](const QString& total) {
        bool aberto = false;
        user.onModal("TF_Nota_Avulsa_Detalhe", [&](ui::TForm& f) {
            aberto = true;
            auto& d = static_cast<TF_Nota_Avulsa_Detalhe&>(f);
            // What a handler reads and what the window shows, on the tab in front and on another.
            EXPECT_EQ(d.DBEdit2->Text(), "1002");
            EXPECT_EQ(d.DBEdit8->Text(), total);
            EXPECT_EQ(d.DBEdit11->Text(), "1");
            EXPECT_EQ(mostrado(d.DBEdit2), "1002");
            EXPECT_EQ(mostrado(d.DBEdit1), "100");
            EXPECT_EQ(mostrado(d.DBEdit8), total);
            aba(d, d.TabSheetTrans);
            EXPECT_EQ(mostrado(d.DBEdit11), "1");
            gui::click(*d.B_Sair);
            return ui::mrNone;
        });
        gui::click(*l.B_Altera);
        EXPECT_TRUE(aberto);
    };
    marca({l.CkbAbertas, l.CkbEmitidas});
    posiciona(2001);
    posiciona(2002);
    abreDetalhe(QStringLiteral("250,00"));

    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET VALOR_TOTAL = 1234.5 WHERE SEQUENCIAL_NOTA_SAIDA = 2002");
    commit();
    marca({l.CkbAbertas});
    posiciona(2002);
    abreDetalhe(QStringLiteral("1.234,50"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

TEST_F(Lista, FiscalDocumentManagerOnTheInvoicesNFe)
{
    nota(2001);
    nota(2002, QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO = 16, ID_NOTA_FISCAL = 9002"));
    nota(2003, QStringLiteral("ESPECIE = 'NFe', ID_NOTA_FISCAL = 9003"));
    exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, CODIGO_EMPRESA) VALUES (9002, 'A', 1)");
    exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, CODIGO_EMPRESA) VALUES (9003, 'A', 1)");
    commit();
    auto& l = listaAberta();
    posiciona(2001);
    user.expectMessage("Nenhum Documento Selecionado ou Documento Não Possui Uma NFe Correspondente!")
        .withType(ui::mtInformation);
    gui::click(*l.b_eDoc);
    posiciona(2002);
    user.expectMessage("ATENÇÃO: Essa Nota Fiscal pertence a uma categoria que não transmite pelo Emissor Quorvane (eDoc).")
        .withType(ui::mtInformation);
    gui::click(*l.b_eDoc);
    posiciona(2003);
    int vistas = 0;
    user.onModal("TF_eDoc", [&](ui::TForm& f) {
        auto& edoc = static_cast<TF_eDoc&>(f);
        EXPECT_EQ(edoc.Q_NFe->RecordCount(), 1);
        EXPECT_EQ(edoc.Q_NFe->FieldByName("ID_NOTA_FISCAL")->AsInteger(), 9003);
        ++vistas;
        gui::click(*edoc.B_Sair);
        return ui::mrNone;
    });
    gui::click(*l.b_eDoc);
    EXPECT_EQ(vistas, 1);
    EXPECT_EQ(F_eDoc, nullptr);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Releasing for a new print writes: it needs the update right, and takes only invoices in
// emission or emitted.
TEST_F(Lista, ReleaseForANewPrintChecksRightsAndSituations)
{
    notasEmCadaSituacao();
    auto& l = listaAberta();
    marca({l.CkbAbertas, l.CkbDivergentes, l.CkbEmEmissao, l.CkbEmitidas, l.CkbCanceladas, l.CkbDenegadas});
    const auto seleciona = [&](std::initializer_list<int> notas) {
        l.DBGrid1->SelectedRows().Clear();
        for (int n : notas) {
            posiciona(n);
            l.DBGrid1->SelectedRows().SetCurrentRowSelected(true);
        }
    };
    for (int refusada : {2001, 2005, 2006}) {
        SCOPED_TRACE(refusada);
        seleciona({2004, refusada});
        user.expectMessageContaining("Somente notas em emissão ou emitidas podem ser liberadas para uma nova impressão!")
            .withType(ui::mtWarning);
        l.LiberaImpressao1->Click();
    }
    EXPECT_EQ(coluna(2004, "SITUACAO").toString(), "I");

    seleciona({2003, 2004});
    user.expectMessage("Deseja liberar as Notas Selecionadas para uma nova impressão? ").answer(ui::mrYes);
    user.expectMessage("Processo concluído com sucesso!").withType(ui::mtInformation);
    l.LiberaImpressao1->Click();
    EXPECT_EQ(coluna(2003, "SITUACAO").toString(), "G");
    EXPECT_EQ(coluna(2004, "SITUACAO").toString(), "G");

    direitos(0, 1, 0);
    auto& semDireito = listaAberta();
    ASSERT_TRUE(semDireito.Q_Nota_Saida->Locate("SEQUENCIAL_NOTA_SAIDA", 2003));
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET SITUACAO = 'I' WHERE SEQUENCIAL_NOTA_SAIDA = 2003");
    commit();
    user.expectMessage("Usuário sem permissão para alterar o registro!").withType(ui::mtWarning);
    semDireito.LiberaImpressao1->Click();
    EXPECT_EQ(coluna(2003, "SITUACAO").toString(), "I");
}

// A caller names one invoice: it is found whatever the period and the situation boxes say, and
// the list, never shown, knows the company's NF-e settings (a new NF-e in production locks the
// invoice tables, and the category numbers it as an NF-e).
TEST_F(Lista, HiddenListFindsTheNamedInvoiceAndKnowsTheNFeSettings)
{
    nota(2001, QStringLiteral("SITUACAO = 'C', DATA_EMISSAO = TRUNC(SYSDATE) - 400"));
    nota(2002);
    nota(2003, QStringLiteral("NOTA_SAIDA = 1500, ESPECIE = 'NFE', SERIE = '3'"));
    exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_NFE = 1, IDENTIFICACAO_AMBIENTE_NFE = 1 WHERE CODIGO_EMPRESA = 1");
    commit();
    auto& l = listaOculta();
    EXPECT_EQ(l.utiliza_nfe, 1);
    EXPECT_EQ(l.tipo_ambiente, 1);
    ASSERT_TRUE(l.AbreNota(2001, 1));
    EXPECT_EQ(l.Q_Nota_Saida->RecordCount(), 1);
    EXPECT_FALSE(l.AbreNota(2002, 2));

    abre(2002, [&](TF_Nota_Avulsa_Detalhe& d) {
        // The company's NF-e in production: number and series are the server's, not typed.
        EXPECT_FALSE(d.DBEdit2->Enabled());
        gui::focus(*d.DBEdit17);
        gui::typeAndLeave(*d.DBEdit17, QString::number(Remessa));
        EXPECT_EQ(d.MainTable->FieldByName("NOTA_SAIDA")->AsInteger(), 1501);
        user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
        gui::click(*d.B_Sair);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Closing the list gives an invoice of a Brazilian company its tax lines when it has none.
TEST_F(Lista, ClosingGeneratesTheTaxLinesOfABrazilianCompanysInvoice)
{
    exec("INSERT INTO NORIX_FIS.PAIS (ID_PAIS, CODIGO_PAIS) VALUES (2, 595)");
    exec("UPDATE NORIX_FIS.EMPRESA SET ID_PAIS = 2 WHERE CODIGO_EMPRESA = 2");
    for (int n : {2001, 2002}) {
        nota(n, n == 2002 ? QStringLiteral("CODIGO_EMPRESA = 2") : QString());
        exec("INSERT INTO NORIX_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA, "
             "CODIGO_NATUREZA_OPERACAO, VALOR_TOTAL, BASE_CALCULO_ICMS, ALIQUOTA_ICMS_NFE, VALOR_ICMS_NFE) "
             "VALUES (:1, :1, 5102, 100, 100, 12, 12)",
             {n});
    }
    commit();
    for (int empresa : {1, 2}) {
        SCOPED_TRACE(empresa);
        exec("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(:1); END;", {empresa});
        commit();
        auto& l = listaAberta();
        ASSERT_FALSE(l.Q_Nota_Saida->IsEmpty());
        l.Close();
    }
    EXPECT_EQ(rows("SELECT SEQUENCIAL_NOTA_SAIDA, CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, "
                   "ALIQUOTA, IMPOSTO_DEBITADO FROM NORIX_FIS.TRIBUTACAO_SAIDA"),
              (QList<QVariantList>{{2001, 5102, 1, 100, 12, 12}}));
}

} // namespace
