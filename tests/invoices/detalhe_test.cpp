// The invoice detail window's frame: how an invoice opens by its situation and the user's rights,
// the tab changes, the close, the category's panels and tabs, the freight modalities, and a
// picture of each tab.
#include "tests/invoices/nota_avulsa_fixture.h"

using namespace notatest;

namespace {

class Detalhe : public NotaAvulsaTest {
protected:
    int titulos(int nota)
    {
        return value("SELECT COUNT(*) FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER WHERE SEQUENCIAL_NOTA_SAIDA = :1", {nota})
            .toInt();
    }
};

// An invoice in emission, emitted, cancelled or denied opens protected, with "Reabrir"; an open
// one opens free, with "Fechar".
TEST_F(Detalhe, TheSituationDecidesWhatTheWindowFrees)
{
    const struct {
        const char* situacao;
        bool livre;
    } casos[] = {{nullptr, true}, {"G", false}, {"I", false}, {"C", false}, {"R", false}};
    int sequencial = 2001;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.situacao ? c.situacao : "open");
        nota(sequencial, c.situacao ? QStringLiteral("SITUACAO = '%1'").arg(QLatin1String(c.situacao)) : QString());
        abre(sequencial, [&](TF_Nota_Avulsa_Detalhe& d) {
            EXPECT_EQ(d.Caption(), "Detalhes da Nota Fiscal de Saída Manual");
            EXPECT_EQ(d.b_conferir_nota->Caption(), c.livre ? "Fec&har" : "&Reabrir");
            EXPECT_EQ(d.Fechar1->Caption(), c.livre ? "Fecha&r" : "&Reabrir");
            for (ui::TDBEdit* e : {d.DBEdit1, d.DBEdit17, d.DBEdit16, d.DBEdit11})
                EXPECT_EQ(e->ReadOnly(), !c.livre) << e->Name().toStdString();
            for (ui::TSpeedButton* b : {d.b_cliente, d.b_categoria, d.b_transportadora})
                EXPECT_EQ(b->Enabled(), c.livre) << b->Name().toStdString();
            for (ui::TDBGrid* g : {d.DBGrid1, d.DBGrid2, d.DBGrid3, d.cxGrid1})
                EXPECT_EQ(g->Enabled(), c.livre) << g->Name().toStdString();
            gui::click(*d.B_Sair);
        });
        ++sequencial;
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Without the update right an open invoice is only looked at: nothing in the window writes, not
// the titles the titles tab would generate, not the title asked for on closing.
TEST_F(Detalhe, AViewWritesNothing)
{
    nota(2001, QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO = 70, ID_ESPECIE_COBRANCA = 3"));
    direitos(0, 1, 0);
    auto& l = listaAberta();
    ASSERT_TRUE(l.Q_Nota_Saida->Locate("SEQUENCIAL_NOTA_SAIDA", 2001));
    user.onModal("TF_Nota_Avulsa_Detalhe", [&](ui::TForm& f) {
        auto& d = static_cast<TF_Nota_Avulsa_Detalhe&>(f);
        EXPECT_EQ(d.b_conferir_nota->Caption(), "Fec&har");
        EXPECT_FALSE(d.b_conferir_nota->Enabled());
        EXPECT_FALSE(d.Fechar1->Enabled());
        EXPECT_FALSE(d.B_Grava->Enabled());
        EXPECT_TRUE(d.DBEdit1->ReadOnly());
        EXPECT_FALSE(d.b_categoria->Enabled());
        aba(d, d.TabTitulos);
        EXPECT_TRUE(d.Q_Titulo_Receber->IsEmpty());
        aba(d, d.TabSheet5);
        gui::click(*d.B_Sair);
        return ui::mrNone;
    });
    gui::click(*l.B_Altera);
    EXPECT_EQ(titulos(2001), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER").toInt(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Changing tabs saves the invoice first, and the titles tab gives an invoice its title unless its
// category forbids titles; without a customer no tab opens.
TEST_F(Detalhe, TabChangesSaveAndGenerateTitles)
{
    nota(2001);
    nota(2002);
    exec("UPDATE NORIX_VEN.CATEGORIA_PEDIDO SET OBRIGATORIO_TITULO_RECEBER = 2 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 11");
    nota(2003, QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO = 11"));
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        gui::typeAndLeave(*d.DBMemo2, QStringLiteral("Frete por conta do cliente"));
        aba(d, d.TabSheet2);
        EXPECT_EQ(coluna(2001, "OBSERVACOES_ADICIONAIS").toString(), "Frete por conta do cliente");
        EXPECT_EQ(d.MainTable->State(), db::dsEdit);
        aba(d, d.TabTitulos);
        EXPECT_EQ(d.Q_Titulo_Receber->RecordCount(), 1);
        EXPECT_EQ(d.Q_Titulo_Receber->FieldByName("VALOR")->AsFloat(), 100);
        gui::click(*d.B_Sair);
    });
    EXPECT_EQ(titulos(2001), 1);
    abre(2003, [&](TF_Nota_Avulsa_Detalhe& d) {
        aba(d, d.TabTitulos);
        EXPECT_TRUE(d.Q_Titulo_Receber->IsEmpty());
        gui::click(*d.B_Sair);
    });
    EXPECT_EQ(titulos(2003), 0);
    abre(2002, [&](TF_Nota_Avulsa_Detalhe& d) {
        gui::typeAndLeave(*d.DBMemo1, QStringLiteral("sem cliente"));
        d.MainTable->FieldByName("CODIGO_CLIENTE")->Clear();
        user.expectMessage("Cliente não informado, não é permitido mudar de aba antes de informar o cliente!")
            .withType(ui::mtInformation);
        aba(d, d.TabSheetTrans);
        EXPECT_EQ(d.PageControl1->ActivePage(), d.TabSheet1);
        user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
        gui::click(*d.B_Sair);
    });
    EXPECT_TRUE(coluna(2002, "OBSERVACOES_CORPO").isNull());
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Closing asks for a title when the invoice has a payment condition and a collection species but
// no title; a close the user cancels asks nothing and keeps what was typed.
TEST_F(Detalhe, CloseAsksForTheTitleUnlessTheUserKeepsTheWindow)
{
    nota(2001, QStringLiteral("SEQUENCIAL_CONDICAO_PAGAMENTO = 70, ID_ESPECIE_COBRANCA = 3"));
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        gui::typeAndLeave(*d.DBMemo1, QStringLiteral("conferida"));
        user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrCancel);
        gui::click(*d.B_Sair);
        EXPECT_FALSE(d.ModalEnded());
        EXPECT_EQ(d.MainTable->FieldByName("OBSERVACOES_CORPO")->AsString(), "conferida");
        EXPECT_EQ(titulos(2001), 0);
        user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrYes);
        user.expectMessage("Não existe título gerado para esta nota! Deseja gerar um título neste momento?")
            .withType(ui::mtConfirmation)
            .answer(ui::mrYes);
        gui::click(*d.B_Sair);
    });
    EXPECT_EQ(coluna(2001, "OBSERVACOES_CORPO").toString(), "conferida");
    EXPECT_EQ(titulos(2001), 1);
    EXPECT_EQ(lista->Q_Nota_Saida->FieldByName("OBSERVACOES_CORPO")->AsString(), "conferida");
}

// The category decides the reference panels, the optional panels and the tabs.
TEST_F(Detalhe, TheCategoryShowsItsPanelsAndTabs)
{
    const struct {
        int categoria;
        bool nota, cupom, documentos, atividade, embarque, container;
        int altura;
    } casos[] = {
        {Venda, false, false, false, false, false, false, 660},
        {Complemento, true, false, false, false, false, false, 700},
        {Cupom, false, true, false, false, false, false, 700},
        {ComplementoECupom, true, false, false, false, false, false, 700},
        {ReferenciaNFe, false, false, true, false, false, false, 660},
        {Servico, false, false, false, true, false, false, 660},
        {Exportacao, false, false, false, false, true, false, 660},
        {InformaOS, false, false, false, false, false, true, 660},
    };
    nota(2001);
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        for (const auto& c : casos) {
            SCOPED_TRACE(c.categoria);
            gui::typeAndLeave(*d.DBEdit17, QString::number(c.categoria));
            EXPECT_EQ(d.PainelNotaReferencia->Visible(), c.nota);
            EXPECT_EQ(d.PainelCupomFiscal->Visible(), c.cupom);
            EXPECT_EQ(d.TabDocumentosReferenciados->TabVisible(), c.documentos);
            EXPECT_EQ(d.pnlAtividadeServico->Visible(), c.atividade);
            EXPECT_EQ(d.pnlEmbarque->Visible(), c.embarque);
            EXPECT_EQ(d.tbsContainer->TabVisible(), c.container);
            EXPECT_EQ(d.ClientHeight(), c.altura);
        }
        // A complement proposes its own species and series for the referenced note and the
        // purpose "2", and an adjustment ("3") stays.
        gui::typeAndLeave(*d.DBEdit17, QString::number(Venda));
        d.MainTable->FieldByName("FINALIDADE_EMISSAO")->SetValue(QStringLiteral("3"));
        gui::typeAndLeave(*d.DBEdit17, QString::number(Complemento));
        EXPECT_EQ(d.MainTable->FieldByName("FINALIDADE_EMISSAO")->AsString(), "3");
        gui::typeAndLeave(*d.DBEdit17, QString::number(Venda));
        d.MainTable->FieldByName("FINALIDADE_EMISSAO")->SetValue(QStringLiteral("1"));
        gui::typeAndLeave(*d.DBEdit17, QString::number(Complemento));
        EXPECT_EQ(d.MainTable->FieldByName("FINALIDADE_EMISSAO")->AsString(), "2");
        EXPECT_EQ(d.MainTable->FieldByName("ESPECIE_REFERENCIADA")->AsString(), "NF");
        EXPECT_EQ(d.MainTable->FieldByName("SERIE_REFERENCIADA")->AsString(), "1");
        user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
        gui::click(*d.B_Sair);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

// Freight modalities beyond those of layout 3.10 appear only for a later layout; the complement
// number shows only when the configuration asks for it.
TEST_F(Detalhe, FreightModalitiesFollowTheLayoutVersion)
{
    nota(2001, QStringLiteral("TIPO_FRETE = 'F'"));
    for (const char* versao : {static_cast<const char*>(nullptr), "4.00"}) {
        SCOPED_TRACE(versao ? versao : "none");
        exec("UPDATE NORIX_VEN.PARAMETROS SET VERSAO_XML_NFE = :1 WHERE CODIGO_EMPRESA = 1",
             {versao ? QVariant(QString::fromLatin1(versao)) : QVariant()});
        commit();
        abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
            EXPECT_EQ(d.Q_ModalidadeFrete->RecordCount(), versao ? 4 : 3);
            EXPECT_EQ(d.DBLookupComboBox2->Text(), "1 - Destinatário");
            EXPECT_FALSE(d.DBEdit21->Visible());
            gui::click(*d.B_Sair);
        });
    }
    exec("UPDATE NORIX.CONFIG_NORIX SET VISUALIZA_NUMERO_COMPLEMENTO = 1");
    commit();
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        EXPECT_TRUE(d.DBEdit21->Visible());
        gui::click(*d.B_Sair);
    });
}

// A picture of each tab of an invoice with its rows, written beside the tests for a look.
TEST_F(Detalhe, PictureOfEachTab)
{
    nota(2001, QStringLiteral("SEQUENCIAL_CATEGORIA_PEDIDO = 14, SEQUENCIAL_TRANSPORTADORA = 1, SEQUENCIAL_PORTO = 1, "
                              "SEQUENCIAL_CONDICAO_PAGAMENTO = 70, ID_ESPECIE_COBRANCA = 3, "
                              "OBSERVACOES_CORPO = 'Mercadoria para exportação', QUANTIDADE_VOLUMES = 12, "
                              "ESPECIE_VOLUMES = 'Caixa', PESO_LIQUIDO = 340, PESO_BRUTO = 352.5, PLACA_VEICULO = 'ABC1D23', "
                              "UF_PLACA = 'PR'"));
    exec("INSERT INTO NORIX_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA, CODIGO_MATERIAL, "
         "DESCRICAO, CODIGO_NATUREZA_OPERACAO, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL) "
         "VALUES (1, 2001, 77, 'Arruela de pressão', 7101, 40, 2.5, 100)");
    exec("INSERT INTO NORIX_MAT.NOTA_SAIDA_DIVERGENCIA (ID_NOTA_SAIDA_DIVERGENCIA, SEQUENCIAL_NOTA_SAIDA, DESCRICAO, "
         "VALOR_A, VALOR_B) VALUES (1, 2001, 'Valor dos produtos da nota difere da soma dos itens.', '100.00', '98.00')");
    exec("INSERT INTO NORIX_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_TRIBUTACAO_SAIDA, SEQUENCIAL_NOTA_SAIDA, "
         "CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_DEBITADO) "
         "VALUES (1, 2001, 7101, 1, 3, 100, 0, 0)");
    commit();
    abre(2001, [&](TF_Nota_Avulsa_Detalhe& d) {
        for (ui::TTabSheet* t : {d.TabSheet1, d.TabSheetTrans, d.TabSheet2, d.TabTitulos, d.TabSheet4, d.TabSheet5}) {
            aba(d, t);
            EXPECT_EQ(d.PageControl1->ActivePage(), t);
            gui::savePicture(d, foto(QStringLiteral("nota_avulsa_%1.png").arg(t->Name())));
        }
        EXPECT_EQ(d.Q_Divergencias->RecordCount(), 1);
        EXPECT_EQ(d.Q_Titulo_Receber->RecordCount(), 1);
        gui::click(*d.B_Sair);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

} // namespace
