// The payable title detail window on the demo database: a title added through the list and the
// detail, saved, changed and read back with its audit row; the close prompt and the close checks;
// the field exits of the header and the dates; the reload after an occurrence; the removal of the
// incoming invoices when the origin changes; the company check and the cheque notice.
#include "tests/payables/payables_fixture.h"

#include <QAbstractButton>

#include "core/TDateTime.h"

using namespace pagar;

namespace {

QString Data(int dias)
{
    return core::DateToStr(core::TDateTime(core::Date().value + dias));
}

class Detalhe : public TituloPagarTest {};

TEST_F(Detalhe, EndToEndATitleAddedThroughTheListSavedChangedAndReadBack)
{
    exec("UPDATE NORIX.CONFIG_NORIX SET ATIVA_LOG_AUDITORIA = 0");
    novo([&](D& d) {
        EXPECT_EQ(d.Caption(), "Título Pagar Detalhe");
        gui::typeAndLeave(*d.DBEdit1, "NF-900");
        gui::typeAndLeave(*d.DBEdit2, "501");
        EXPECT_EQ(d.DBEdit_RazaoSocial->Text(), "Lubrificantes do Vale S.A.");
        EXPECT_EQ(d.DBEdit_Cnpj->Text(), "98765432000110");
        gui::typeAndLeave(*d.DBDateEdit2, Data(20));
        EXPECT_EQ(d.DBDateEdit3->Text(), Data(20));   // the due date takes the original one
        gui::typeAndLeave(*d.DBEdit7, "1234,56");
        gui::typeAndLeave(*d.dbMultaPerc, "2");
        EXPECT_EQ(d.DBEdit8->Text(), "24,69");
        gui::typeAndLeave(*d.DBEdit10, "237");
        EXPECT_EQ(d.DBEdit_NomeBanco->Text(), "Bradesco");
        gui::typeAndLeave(*d.dbEdtTaxaBoleto, "3,50");
        EXPECT_EQ(d.DBEdit_ValorLiquido->Text(), "1.238,06");
        gui::type(*d.edmObservacao, "Compra de óleo.");
        gui::click(*d.B_Grava);
        EXPECT_TRUE(d.ModalEnded());
    });
    EXPECT_EQ(erros, QStringList());
    EXPECT_EQ(committed("SELECT CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_FORNECEDOR, SEQUENCIAL_ESPECIE_TITULO, NUMERO_TITULO, "
                        "ORIGEM, CODIGO_INDICE, VALOR, MULTA, JUROS_MULTA, TAXA_BOLETO, CODIGO_BANCO, NUMERO_TITULO_BANCO, "
                        "TRUNC(SYSDATE) - DATA_EMISSAO, DATA_VENCIMENTO - TRUNC(SYSDATE), "
                        "DATA_VENCIMENTO_ORIGINAL - TRUNC(SYSDATE), VALOR_PAGO, MODALIDADE_PAGAMENTO, TIPO_DESCONTO, "
                        "USUARIO_CRIACAO, OBSERVACAO FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6100"),
              (Rows{{1, 1, 501, 3, "NF-900", "D", 1, 1234.56, 24.69, 2, 3.5, 237, ".", 0, 20, 20, 0, "00", "P",
                     "NORIX_DEMO", "Compra de óleo."}}));
    // The new title is the list's current row, with what the server works out for it; changing it
    // from the list.
    EXPECT_EQ(lista().Q_TituloPagar->FieldByName("SEQUENCIAL_TITULO_PAGAR")->AsInteger(), 6100);
    EXPECT_EQ(lista().Q_TituloPagar->FieldByName("CIFRA")->AsString(), "R$");
    EXPECT_DOUBLE_EQ(lista().Q_TituloPagar->FieldByName("VALOR_ATUALIZADO")->AsFloat(), 1234.56);
    gui::click(*lista().B_Pesquisa);
    posiciona(6100);
    user.onModal("TF_Titulo_Pagar_Detalhe", [&](ui::TForm& f) {
        auto& d = static_cast<D&>(f);
        EXPECT_EQ(d.DBEdit1->Text(), "NF-900");
        EXPECT_FALSE(d.DBEdit1->Enabled());   // changed from the shown list: the header stays
        gui::typeAndLeave(*d.DBEdit9, "1,25");
        gui::typeAndLeave(*d.DBEdit14, "10");
        gui::click(*d.B_Grava);
        return ui::mrNone;
    });
    gui::click(*lista().B_Altera);
    EXPECT_EQ(committed("SELECT NUMERO_TITULO, MORA_DIARIA, DESPESAS, OBSERVACAO FROM NORIX_FIN.TITULO_PAGAR "
                        "WHERE SEQUENCIAL_TITULO_PAGAR = 6100"),
              (Rows{{"NF-900", 1.25, 10, "Compra de óleo."}}));
    EXPECT_EQ(committed("SELECT FORM, ACTION, OBSERVACAO FROM NORIX.LOG_NORIX"),
              (Rows{{"F_Titulo_Pagar", "Alteração",
                     "Chave: 6100; Emissao: " + Data(0) + "; Vencimento: " + Data(20)
                         + "; Valor: 1.234,56; Baixa: ; Valor Pago: 0,00; Local de cobrança: 1"}}));
}

// An approved title of a company that forbids changing it opens to be looked at: no edit of the
// title takes what is typed (the company neither, whatever the replication setting), "Grava" is
// off and its shortcut saves nothing, and leaving asks nothing; the stored row stays as it was.
TEST_F(Detalhe, ATitleOpenedToBeLookedAtTakesNothingAndStoresNothing)
{
    const QString linha = QStringLiteral("SELECT * FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6006");
    const Rows antes = committed(linha);
    altera(6006, [&](D& d) {
        ASSERT_FALSE(d.AtivaOuDesativa);
        EXPECT_FALSE(d.DBEdit20->Enabled());
        EXPECT_FALSE(d.b_Empresa->Enabled());
        EXPECT_FALSE(d.B_Grava->Enabled());
        EXPECT_FALSE(d.Grava1->Enabled());
        // Every edit of the title that takes the focus, on every page, is typed into.
        QStringList tentados;
        for (int i = 0; i < d.PageControl1->PageCount(); ++i) {
            ui::TTabSheet* pagina = d.PageControl1->Pages(i);
            if (!pagina->TabVisible())
                continue;
            d.PageControl1->ClickTab(pagina);
            for (core::TComponent* c : d.ComponentList()) {
                auto* e = dynamic_cast<ui::TDBEdit*>(c);
                if (!e || e->DataSource() != lista().DS_TituloPagar || !e->Enabled() || !e->CanFocus() || e->ReadOnly()
                    || tentados.contains(e->Name()))
                    continue;
                tentados << e->Name();
                gui::typeAndLeave(*e, "2");
            }
        }
        EXPECT_EQ(d.MainTable->State(), db::dsBrowse) << tentados.join(' ').toStdString();
        EXPECT_FALSE(U_NORIX::DataSetAlterado(d.MainTable));
        gui::pressKey(d, 'S', ui::ssCtrl);
        gui::pressKey(d, 'G', ui::ssAlt);
        gui::click(*d.B_Sair);   // nothing to save, nothing asked
    });
    EXPECT_EQ(committed(linha), antes);
    EXPECT_TRUE(erros.isEmpty()) << erros.join(" | ").toStdString();

    // The next new title has its "Novo" again.
    novo([&](D& d) {
        EXPECT_TRUE(d.B_Novo->Enabled());
        EXPECT_TRUE(d.B_Grava->Enabled());
        saiSemGravar(d);
    });

    // The same title where the company may change approved titles opens for a change again.
    exec("UPDATE NORIX_FIN.PARAMETROS SET ALTERA_TITULO_PAGAR = 1 WHERE CODIGO_EMPRESA = 1");
    altera(6006, [&](D& d) {
        EXPECT_TRUE(d.AtivaOuDesativa);
        EXPECT_TRUE(d.B_Grava->Enabled());
        saiSemGravar(d);
    });
}

TEST_F(Detalhe, ClosingAChangedTitleAsksWhetherToSave)
{
    struct Caso {
        ui::TModalResult resposta;
        bool fecha;
        QVariant multa;
    };
    const Caso casos[] = {{ui::mrCancel, false, 30}, {ui::mrNo, true, 30}, {ui::mrYes, true, 45}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(int(c.resposta));
        altera(6001, [&](D& d) {
            gui::typeAndLeave(*d.DBEdit8, "45");
            user.expectMessage("Dados alterados. Deseja gravar o registro?").withButtons(ui::mbYesNoCancel).answer(c.resposta);
            gui::click(*d.B_Sair);
            EXPECT_EQ(d.ModalEnded(), c.fecha);
            // The flag lives as long as the window: a later save does not clear it.
            if (c.resposta != ui::mrYes) {
                EXPECT_EQ(d.nao_gravou, c.resposta == ui::mrNo);
            }
            if (!c.fecha) {
                EXPECT_EQ(d.DBEdit8->Text(), "45,00");
                saiSemGravar(d);
            }
        });
        EXPECT_EQ(committed("SELECT MULTA FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6001"),
                  (Rows{{c.multa}}));
    }
}

// Two stations change the fine of title 6001 at once: the second save is told the row changed and
// stores nothing over the first; typed again on the row read anew, it is stored.
TEST_F(Detalhe, TwoStationsChangingOneTitleOverwriteNothingSilently)
{
    altera(6001, [&](D& d) {
        gui::typeAndLeave(*d.DBEdit8, "45");
        naOutraEstacao([&](TF_Titulo_Pagar& outra) {
            for (ui::TCheckBox* caixa : {outra.CheckBox1, outra.CheckBox2, outra.CheckBox3})
                caixa->SetChecked(true);
            gui::click(*outra.B_Pesquisa);
            ASSERT_TRUE(outra.MainTable->Locate(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), 6001));
            user.onModal(QStringLiteral("TF_Titulo_Pagar_Detalhe"), [&](ui::TForm& f) {
                auto& d2 = static_cast<D&>(f);
                gui::typeAndLeave(*d2.DBEdit8, "50");
                gui::click(*d2.B_Grava);
                EXPECT_TRUE(d2.ModalEnded());
                return ui::mrNone;
            });
            gui::click(*outra.B_Altera);
        });
        EXPECT_EQ(committed("SELECT MULTA FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6001"), (Rows{{50}}));
        gui::click(*d.B_Grava);
        EXPECT_FALSE(d.ModalEnded());
        ASSERT_EQ(erros.size(), 1);
        EXPECT_TRUE(erros[0].startsWith("O registro foi alterado por outro usuário.")) << erros[0].toStdString();
        EXPECT_EQ(committed("SELECT MULTA FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6001"), (Rows{{50}}));
        EXPECT_EQ(d.DBEdit8->Text(), "50,00");
        erros.clear();
        gui::typeAndLeave(*d.DBEdit8, "45");
        gui::click(*d.B_Grava);
        EXPECT_TRUE(d.ModalEnded());
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join(" | ").toStdString();
    EXPECT_EQ(committed("SELECT MULTA FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6001"), (Rows{{45}}));
}

TEST_F(Detalhe, ATermShorterThanTheCompanysMinimumKeepsTheWindowOpenUnlessAConversionMadeIt)
{
    exec("UPDATE NORIX_FIN.PARAMETROS SET DIAS_MINIMO_VENCIMENTO = 5 WHERE CODIGO_EMPRESA = 1");
    exec("UPDATE NORIX_FIN.TITULO_PAGAR SET DATA_EMISSAO = TRUNC(SYSDATE), DATA_VENCIMENTO = TRUNC(SYSDATE) + 3 "
         "WHERE SEQUENCIAL_TITULO_PAGAR IN (6008, 6009)");
    altera(6008, [&](D& d) {
        d.PageControl1->ClickTab(d.TabSheet3);
        user.expectMessage("O prazo de vencimento deve ser maior que 5 dias!").withCaption(".:: Informação ::.");
        gui::click(*d.B_Sair);
        EXPECT_FALSE(d.ModalEnded());
        EXPECT_EQ(d.PageControl1->ActivePage(), d.TabSheet1);
        exec("UPDATE NORIX_FIN.PARAMETROS SET DIAS_MINIMO_VENCIMENTO = 3 WHERE CODIGO_EMPRESA = 1");
        gui::click(*d.B_Sair);
        EXPECT_TRUE(d.ModalEnded());
    });
    // Title 6009 is the destination of a conversion: no minimum.
    exec("UPDATE NORIX_FIN.PARAMETROS SET DIAS_MINIMO_VENCIMENTO = 5 WHERE CODIGO_EMPRESA = 1");
    altera(6009, [&](D& d) {
        gui::click(*d.B_Sair);
        EXPECT_TRUE(d.ModalEnded());
    });
}

TEST_F(Detalhe, TheTitleNumberLosesItsSymbolsAndAccents)
{
    novo([&](D& d) {
        gui::typeAndLeave(*d.DBEdit1, "Pé$Ç~1 Àúº");
        EXPECT_EQ(d.DBEdit1->Text(), "Pe.Ç.1 Au.");
        saiSemGravar(d);
    });
}

TEST_F(Detalhe, TheDueDateIsAskedForAndNeverBeforeTheDiscountsLastDay)
{
    novo([&](D& d) {
        gui::typeAndLeave(*d.DBDateEdit3, Data(10));
        gui::typeAndLeave(*d.DBDateEdit2, Data(5));
        EXPECT_EQ(d.DBDateEdit3->Text(), Data(10));   // a due date already there stays
        gui::typeAndLeave(*d.AdrockDBCalcEdit4, "10");
        const QString limite = "ATENÇÃO: A Data Limite para o Desconto não pode ser maior que a Data de Vencimento do Título!";
        user.expectMessage(limite);
        gui::typeAndLeave(*d.DBDateEdit4, Data(12));
        EXPECT_TRUE(d.MainTable->FieldByName("DATA_DESCONTO")->IsNull());
        gui::typeAndLeave(*d.DBDateEdit4, Data(8));
        EXPECT_FALSE(d.MainTable->FieldByName("DATA_DESCONTO")->IsNull());
        // The due date moved before the discount's last day: that day is cleared and asked for again.
        user.expectMessage(limite);
        gui::typeAndLeave(*d.DBDateEdit3, Data(6));
        EXPECT_TRUE(d.MainTable->FieldByName("DATA_DESCONTO")->IsNull());
        EXPECT_TRUE(d.DBDateEdit4->Focused());
        gui::typeAndLeave(*d.DBEdit1, "X-1");
        gui::type(*d.DBDateEdit3, "");
        user.expectMessage("Atenção! Informe a data de vencimento! ");
        gui::leave(*d.DBDateEdit3);
        EXPECT_TRUE(d.DBDateEdit3->Focused());
        saiSemGravar(d);
    });
}

TEST_F(Detalhe, ATitleWithoutNumberOrSpeciesIsNotSaved)
{
    novo([&](D& d) {
        gui::typeAndLeave(*d.DBEdit2, "501");
        gui::typeAndLeave(*d.DBDateEdit3, Data(10));
        user.expectMessage("Numero do Titulo Precisa Ser Preenchido !").withType(ui::mtError);
        gui::click(*d.B_Grava);
        gui::typeAndLeave(*d.DBEdit1, "X-1");
        // Leaving the species empty is refused at once.
        user.expectMessage("Espécie de título não permitida para o usuário! Por favor, verifique!")
            .withType(ui::mtInformation);
        gui::typeAndLeave(*d.DBEdit15, "");
        EXPECT_TRUE(d.DBEdit15->Focused());
        saiSemGravar(d);
    });
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR >= 6100").toInt(), 0);
}

TEST_F(Detalhe, ACompanyTheUserMayNotUseIsRefusedAsTheFieldIsLeft)
{
    exec("DELETE FROM NORIX.USUARIO_EMPRESA WHERE CODIGO_EMPRESA = 3");
    novo([&](D& d) {
        gui::typeAndLeave(*d.DBEdit20, "3");
        ASSERT_EQ(erros, QStringList{"Empresa não permitida!"});
        EXPECT_TRUE(d.DBEdit20->Focused());
        gui::typeAndLeave(*d.DBEdit20, "2");
        EXPECT_EQ(d.DBEdit_RazaoEmpresa->Text(), "Frigorífico Exemplo S.A.");
        saiSemGravar(d);
    });
}

TEST_F(Detalhe, AChequeRequestIsNoticedOnOpening)
{
    struct Caso {
        QVariant pedido;
        bool avisa;
    };
    const Caso casos[] = {{1, true}, {0, false}, {2, false}, {QVariant(), false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pedido.toString().toStdString());
        exec("UPDATE NORIX_FIN.TITULO_PAGAR SET PEDIDO_CHEQUE = :1 WHERE SEQUENCIAL_TITULO_PAGAR = 6001", {c.pedido});
        if (c.avisa)
            user.expectMessage("ATENÇÃO: Já foi efetuado um pedido de cheque para este título !")
                .withCaption(".:: Informação ::.");
        altera(6001, [&](D& d) { saiSemGravar(d); });
    }
}

TEST_F(Detalhe, AReloadShowsTheStoredTitleWithoutWritingAnything)
{
    altera(6001, [&](D& d) {
        gui::typeAndLeave(*d.DBEdit8, "99");
        // An occurrence changed the title on the server.
        exec("UPDATE NORIX_FIN.TITULO_PAGAR SET ABATIMENTO = 40, DESPESAS = 7 WHERE SEQUENCIAL_TITULO_PAGAR = 6001");
        d.RecarregaTitulo();
        EXPECT_EQ(d.DBEdit8->Text(), "30,00");
        EXPECT_EQ(d.DBEdit_Abatimento->Text(), "40,00");
        EXPECT_EQ(d.DBEdit14->Text(), "7,00");
        EXPECT_EQ(d.MainTable->FieldByName("VALOR_ATUALIZADO")->AsFloat(),
                  value("SELECT NORIX_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(6001, TRUNC(SYSDATE)) FROM DUAL").toDouble());
        EXPECT_FALSE(d.MainTable->UpdatesPending());
        EXPECT_FALSE(U_NORIX::DataSetAlterado(d.MainTable));
        for (ui::TControl* c : std::initializer_list<ui::TControl*>{d.RG_Origem, d.DBEdit20, d.DBEdit15, d.DBEdit1,
                                                                     d.DBDateEdit2, d.DBDateEdit3, d.DBEdit4, d.DBEdit7,
                                                                     d.DBEdit2})
            EXPECT_FALSE(c->Enabled()) << c->Name().toStdString();
        gui::click(*d.B_Sair);
        EXPECT_TRUE(d.ModalEnded());
    });
    // No key-list row was written on the way.
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX.CLAUSULA_IN").toInt(), 0);
    EXPECT_EQ(committed("SELECT MULTA, ABATIMENTO, DESPESAS FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6001"),
              (Rows{{30, 40, 7}}));
}

// A title of incoming invoices opened by a caller that does not show the list: the origin group is
// open there.
class DetalheNotas : public Detalhe {
protected:
    void abre(std::function<void(D&)> usuario)
    {
        oculta.reset(core::Create<TF_Titulo_Pagar>(nullptr));
        oculta->Q_TituloPagar->ParamByName("CHAVE")->SetAsFloat(6012);
        oculta->Q_TituloPagar->Open();
        user.onModal("TF_Titulo_Pagar_Detalhe", [usuario](ui::TForm& f) {
            usuario(static_cast<D&>(f));
            return ui::mrNone;
        });
        oculta->B_Altera->Click();
    }
    // A button of the group clicked with the mouse.
    static void escolhe(ui::TDBRadioGroup& grupo, int botao)
    {
        static_cast<QAbstractButton*>(grupo.Buttons(botao)->Widget())->click();
    }
    int vinculos() { return value("SELECT COUNT(*) FROM NORIX_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_TITULO_PAGAR = 6012").toInt(); }
    core::Owned<TF_Titulo_Pagar> oculta;
};

TEST_F(DetalheNotas, ChangingTheOriginRemovesTheInvoicesOnlyWithTheTitlesSave)
{
    const QString pergunta = QStringLiteral("As notas relacionadas ao título serão excluidas!\rConfirma a exclusão?");
    abre([&](D& d) {
        EXPECT_EQ(d.DBGrid6->DataSource()->DataSet()->RecordCount(), 1);
        EXPECT_EQ(d.RG_Origem->ItemIndex(), 0);
        gui::focus(*d.RG_Origem);
        user.expectMessage(pergunta).withButtons(ui::mbYesNo).answer(ui::mrNo);
        escolhe(*d.RG_Origem, 3);
        EXPECT_EQ(d.RG_Origem->ItemIndex(), 0);   // back to what it was
        user.expectMessage(pergunta).answer(ui::mrYes);
        escolhe(*d.RG_Origem, 3);
        EXPECT_EQ(vinculos(), 1);                  // nothing changes before the save
        saiSemGravar(d);
    });
    EXPECT_EQ(vinculos(), 1);
    EXPECT_EQ(committed("SELECT ORIGEM FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6012"), (Rows{{"M"}}));
    abre([&](D& d) {
        gui::focus(*d.RG_Origem);
        user.expectMessage(pergunta).answer(ui::mrYes);
        escolhe(*d.RG_Origem, 3);
        gui::click(*d.B_Grava);
        EXPECT_TRUE(d.ModalEnded());
    });
    EXPECT_EQ(vinculos(), 0);
    EXPECT_EQ(committed("SELECT ORIGEM, SEQUENCIAL_NOTA_ENTRADA FROM NORIX_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 6012"),
              (Rows{{"D", QVariant()}}));
}

TEST_F(Detalhe, ThePagesOfATitleShowWhatItHas)
{
    struct Caso {
        int chave;
        QStringList mostradas;   // of the pages shown only with rows
        QString notaEntrada;     // the caption of the incoming invoices' page, empty when hidden
    };
    const Caso casos[] = {
        {6001, {"TabSheet7", "tbsHistoricoAprovacao"}, {}},
        {6003, {"tbsHistoricoAprovacao"}, "Nota Entrada"},
        {6005, {"tbsHistoricoAprovacao"}, "Compensação"},
        {6006, {"tabTitulosAdiantamento", "tbsHistoricoAprovacao"}, "Nota Entrada"},
        {6009, {"tbs_Conversao", "tbsHistoricoAprovacao"}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        altera(c.chave, [&](D& d) {
            for (ui::TTabSheet* t : {d.TabSheet7, d.tbs_Conversao, d.tabTitulosAdiantamento, d.tbsHistoricoAprovacao})
                EXPECT_EQ(t->TabVisible(), c.mostradas.contains(t->Name())) << t->Name().toStdString();
            EXPECT_EQ(d.TabSheet6->TabVisible(), !c.notaEntrada.isEmpty());
            if (!c.notaEntrada.isEmpty()) {
                EXPECT_EQ(d.TabSheet6->Caption(), c.notaEntrada);
            }
            if (c.chave == 6009) {
                EXPECT_EQ(gui::find<ui::TDBEdit>(d, QStringLiteral("DBEdit_Conversao_VALOR_CONVERSAO")).Text(), "1.800,00");
            }
            saiSemGravar(d);
        });
    }
    // With one approval a company keeps no approval history.
    exec("UPDATE NORIX_FIN.PARAMETROS SET QTDE_APROVACAO_FINANCEIRA = 1");
    altera(6001, [&](D& d) {
        EXPECT_FALSE(d.tbsHistoricoAprovacao->TabVisible());
        saiSemGravar(d);
    });
}

} // namespace
