// The parameters editor on the host's demo rows, through the buttons a user presses: a stored row
// changed on several tabs and saved, and a new company's row filled tab by tab and created; each
// read back from the database. Pictures of every tab are kept beside the test binary.
#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>

#include "framework/U_PesquisaGlobal5.h"
#include "globals/U_NORIX.h"
#include "materials/U_Parametros_Materiais.h"
#include "materials/U_Parametros_Materiais_Detalhe.h"
#include "materials/U_PesquisaMaterialFamiliaGrupo.h"
#include "core/TDateTime.h"
#include "tests/materials/materials_fixture.h"

namespace {

using namespace materiais;

// Each test gets its own load of the demo rows and its own search form, with the clock held at one
// moment, so that a test which saves cannot change what the next one finds.
class ParametrosDemo : public materiais::MateriaisTest {
protected:
    void SetUp() override
    {
        // The clock is set before the base set-up and the demo load, so whatever they read from it
        // already falls on 10 March 2026 at 10:00.
        core::setClockForTesting(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        MateriaisTest::SetUp();
        carregaDemo();
        ui::Application->CreateForm(F_PesquisaGlobal5);
    }
    void TearDown() override
    {
        // The list goes first, before the search form and the base tear-down, so that it never
        // outlives what was set up before it.
        lista.reset();
        core::FreeAndNil(F_PesquisaGlobal5);
        MateriaisTest::TearDown();
        // A default QDateTime is null and names no moment, so the fixed date is not carried into
        // the tests that follow.
        core::setClockForTesting(QDateTime());
    }
};

// Finds the edit by its component name, types the text and leaves the field, since the editor
// takes the value on leaving. The edit must be on a visible tab to get the focus, so callers click
// its tab first. A focus failure is reported with the edit's name and does not stop the test.
void digita(Detalhe& d, const char* edit, const QString& texto)
{
    auto& e = gui::find<ui::TDBEdit>(d, QLatin1String(edit));
    EXPECT_TRUE(gui::focus(e)) << edit;
    gui::type(e, texto);
    gui::leave(e);
}

TEST_F(ParametrosDemo, AStoredRowIsChangedOnItsTabsAndSaved)
{
    auto& l = abreLista();
    // B_Altera opens the list's current row, so the test stops here if company 1 is not found and
    // never edits another row.
    ASSERT_TRUE(q().Locate("CODIGO_EMPRESA", 1));
    const QString pasta = QCoreApplication::applicationDirPath() + "/../";
    bool salvou = false;
    // The steps are registered before the click on B_Altera, because that click returns only after
    // the window has closed. They may therefore use the test's locals by reference.
    user.onModal("TF_Parametros_Materiais_Detalhe", [&](ui::TForm& f) {
        auto& d = static_cast<Detalhe&>(f);
        // Every tab and inner tab as the user sees it: the tabs that hold a page control are opened first.
        for (int c = 0; c < d.ComponentCount(); ++c) {
            // Page controls are picked out of all the form's components by type, so nested ones
            // are visited too and no names need listing.
            auto* paginas = dynamic_cast<ui::TPageControl*>(d.Components(c));
            if (!paginas)
                continue;
            // The walk goes from the page control outwards and prepends, which leaves the
            // outermost tab first. For a page control on tab B, whose own page control lies on tab
            // A, B is found first and then A, giving A, B.
            QList<ui::TTabSheet*> caminho;
            for (ui::TWinControl* p = paginas->Parent(); p; p = p->Parent())
                if (auto* aba = dynamic_cast<ui::TTabSheet*>(p))
                    caminho.prepend(aba);
            // An inner tab can be clicked only when the tab around it is showing, hence this
            // order. A page control that lies on no tab has an empty path and goes straight to its
            // own pages.
            for (ui::TTabSheet* aba : caminho)
                aba->PageControl()->ClickTab(aba);
            for (int i = 0; i < paginas->PageCount(); ++i) {
                ui::TTabSheet* aba = paginas->Pages(i);
                paginas->ClickTab(aba);
                // The page control's name is part of the picture's name, as in
                // parametros_demo_PageControl1_TabSheet1.png, so that no two tabs share a file.
                gui::savePicture(d, pasta + "parametros_demo_" + paginas->Name() + "_" + aba->Name() + ".png");
            }
        }
        // The stored settlement option shows with its default; the list offers it.
        d.PageControl1->ClickTab(d.tabDevolucao);
        EXPECT_TRUE(d.ckUtilizaAbatimentotTitulo->Checked());
        EXPECT_EQ(d.cmbDevolucaoFinanceiraDefault->Text(), "Abatimento de Título");
        EXPECT_EQ(gui::find<ui::TDBText>(d, "txtTabelaPreco").Caption(), "Tabela de devolução");

        // The round of pictures leaves other tabs open, so each group of entries opens its own tab
        // first.
        d.PageControl1->ClickTab(d.TabSheet2);
        digita(d, "DBEdit7", "45");
        d.PageControl1->ClickTab(d.TabSheet3);
        marca(*d.DBCheckBox3);
        digita(d, "DBEdit5", "3");
        d.PageControl1->ClickTab(d.TabSheet4);
        marca(gui::find<ui::TDBCheckBox>(d, "ckbAtivarAlcadasCompras"));
        d.PageControl1->ClickTab(d.Compra);
        // A click on this label switches COMPRA_ATUALIZA_TABELA_PRECO, which the query below
        // expects to be 1.
        gui::click(*d.Label26);
        gui::click(*d.B_Grava);
        // Read straight after the click, this tells that the save itself ended the window. The
        // handler returns mrNone and so gives no closing answer of its own.
        salvou = d.ModalEnded();
        return ui::mrNone;
    });
    gui::click(*l.B_Altera);
    user.verify();
    // The flag starts false, so a window that never opened fails here as well as a refused save.
    EXPECT_TRUE(salvou);
    // The 45, the 1 and 3 of the cost discount, the price table switch and the final 1 were
    // entered above. The settlement option, its two AB defaults and type 18 were not, so they show
    // what the save must leave in place.
    EXPECT_EQ(committed("SELECT DIAS_FUTUROS_ESTOQUE, DESCONTO_AUTOMATICO_CUSTO, PERCENTUAL_DESCONTO_CUSTO, "
                        "COMPRA_ATUALIZA_TABELA_PRECO, ABATIMENTO_TITULO_DEVOLUCAO, DEVOLUCAO_FINANCEIRA_DEFAULT, "
                        "DEVOLUCAO_MT_PRIMA_DEFAULT, TIPO_MOV_CANCEL_DEVOL_ENTRADA, ATIVAR_ALCADAS_COMPRAS "
                        "FROM NORIX_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = 1"),
              (Rows{{45, 1, 3, 1, 1, "AB", "AB", 18, 1}}));
}

// With the product workflow on, the blocking reasons of inclusion and change are required: the
// demo offers them, so the row saves with them.
TEST_F(ParametrosDemo, TheProductWorkflowSavesWithTheDemosBlockingReasons)
{
    auto& l = abreLista();
    ASSERT_TRUE(q().Locate("CODIGO_EMPRESA", 1));
    bool salvou = false;
    user.onModal("TF_Parametros_Materiais_Detalhe", [&](ui::TForm& f) {
        auto& d = static_cast<Detalhe&>(f);
        d.PageControl1->ClickTab(d.TabSheet1);
        marca(*d.ckbUtilizaWorkflowProduto);
        digita(d, "edtMotivoInativarInclusao", "1");
        digita(d, "edtMotivoInativarAlteracao", "2");
        // The description is already there once the code's edit has been left, before anything is
        // saved.
        EXPECT_EQ(gui::find<ui::TDBText>(d, "txtMotivoInativarInclusao").Caption(), "Aguardando aprovação do cadastro");
        gui::click(*d.B_Grava);
        salvou = d.ModalEnded();
        return ui::mrNone;
    });
    gui::click(*l.B_Altera);
    user.verify();
    EXPECT_TRUE(salvou);
    // The two reasons have different codes, 1 and 2, so a swap between the columns would show.
    EXPECT_EQ(committed("SELECT UTILIZA_WORKFLOW_PRODUTOS, ID_MOTIVO_INATIVAR_INCLUSAO, ID_MOTIVO_INATIVAR_ALTERACAO "
                        "FROM NORIX_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = 1"),
              (Rows{{1, 1, 2}}));
}

TEST_F(ParametrosDemo, ANewCompanysRowIsFilledOnEveryTabAndCreated)
{
    auto& l = abreLista();
    bool salvou = false;
    user.onModal("TF_Parametros_Materiais_Detalhe", [&](ui::TForm& f) {
        auto& d = static_cast<Detalhe&>(f);
        // The company without parameters.
        const int empresas = d.DBLookupComboBox1->ItemCount();
        bool escolheu = false;
        // The loop stops at the first match, which leaves that company selected. Only the end of
        // the text is compared, because the entries begin with the company's code in brackets.
        for (int i = 0; i < empresas && !escolheu; ++i) {
            d.DBLookupComboBox1->SelectItem(i);
            escolheu = d.DBLookupComboBox1->Text().endsWith("Distribuidora Exemplo Ltda");
        }
        EXPECT_TRUE(escolheu);
        gui::leave(*d.DBLookupComboBox1);

        // Geral: the label port and the code ranges of the system, switched on.
        {
            gui::focus(*d.DBComboBox1);
            auto* porta = qobject_cast<QComboBox*>(d.DBComboBox1->Widget());
            EXPECT_NE(porta, nullptr);
            const int i = porta->findText("LPT2");
            porta->setCurrentIndex(i);
            // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so
            // the test emits it to stand in for the click.
            Q_EMIT porta->activated(i);
        }
        // This switch is not among the row's columns read at the end; its effect is looked up in
        // NORIX.CONFIG_NORIX.
        marca(*d.cbControleFaixaNumAtiva);
        // Movement types, each of the kind its field demands.
        d.PageControl1->ClickTab(d.TabSheet2);
        // Only the first pair spells out its type, and the others take it from there. The four
        // codes all differ, so a value stored in the wrong column would be noticed.
        for (auto [edit, codigo] : {std::pair{"DBEdit7", "20"}, {"DBEdit10", "15"}, {"DBEdit11", "18"}, {"DBEdit12", "19"}})
            digita(d, edit, codigo);
        // Average cost.
        d.PageControl1->ClickTab(d.TabSheet3);
        marca(*d.DBCheckBox3);
        digita(d, "DBEdit5", "1.5");
        // Requisitions: the preventive reserve at 06:00.
        d.PageControl1->ClickTab(d.tbRequisicoes);
        marca(*d.ckbGerarReservaMateriaisExecucaoPreventivas);
        digita(d, "edtAlmoxarifadoReserva", "3");
        digita(d, "edtDiasExecucaoReserva", "2");
        // The hour is typed without a separator and stored as a fraction of a day: 6 / 24 = 0.25.
        digita(d, "edtHoraExecucaoJobReserva", "0600");
        // Purchasing: the quotation text, the follow-up and the monitoring of purchases.
        d.PageControl1->ClickTab(d.Compra);
        d.PageControl3->ClickTab(d.TabSheet5);
        d.PageControl4->ClickTab(d.TabSheet6);
        digita(d, "edtAutoTextoCotacao", "4701");
        d.PageControl3->ClickTab(d.TabSheet9);
        marca(*d.chbUtilizaNotifyFollowUP);
        digita(d, "edtAutoTextoFollowUP", "4703");
        d.PageControl2->ClickTab(d.tsMonitoramento);
        marca(*d.dbcMonitorarProcessoCompra);
        digita(d, "DBEAutoTextoMonitorar", "4704");
        for (const char* horas : {"dbeQtdHrSolicitaUrgente", "dbeQtdHrSolicitaNormal", "dbeQtdHrProcessoCompra",
                                  "dbeQtdHrRequisicaoMaterial"})
            digita(d, horas, "4");
        digita(d, "dbeMonitorarEmailDest", "compras@exemplo.com.br");
        // Return: the physical return's sales data and the occurrence as settlement.
        d.PageControl1->ClickTab(d.tabDevolucao);
        // Codes typed here are not always what is stored: price table 100 and payment condition 28
        // both end up as the sequence number 1 in their columns.
        for (auto [edit, codigo] : {std::pair{"edtCategoriaSaida", "40"}, {"edtAgente", "1"}, {"edtTabelaPreco", "100"},
                                    {"edtCondicaoPagamento", "28"}, {"edtEspecieCobranca", "1"}})
            digita(d, edit, codigo);
        // Neither default is entered anywhere in this test, yet both are expected as OC in the
        // saved row.
        marca(*d.ckbGeraOcorrencia);
        d.PageControl7->ClickTab(d.tbsGerarOcorrencia);
        digita(d, "edtOcorrencia", "1");
        EXPECT_EQ(gui::find<ui::TDBText>(d, "txtOcorrencia").Caption(), "Devolução de mercadoria");

        // Told once the row and the job are committed.
        user.expectMessage("Serviço de monitoramento CRIADO com sucesso! (Job 200000)").answer(ui::mrOk);
        gui::click(*d.B_Grava);
        salvou = d.ModalEnded();
        return ui::mrNone;
    });
    gui::click(*l.B_Novo);
    user.verify();
    EXPECT_TRUE(salvou);
    // Company 4 is the one picked in the box, so finding its row also proves that the choice
    // reached the database.
    EXPECT_EQ(committed("SELECT PORTA_IMPRESSAO_ETIQUETAS, DIAS_FUTUROS_ESTOQUE, TIPO_MOV_DEVOLUCAO_ENTRADA, "
                        "TIPO_MOV_CANCEL_DEVOL_ENTRADA, TIPO_MOV_CANCEL_DEVOL_SAIDA, DESCONTO_AUTOMATICO_CUSTO, "
                        "PERCENTUAL_DESCONTO_CUSTO, GERA_RESERVA_PREVENTIVA, ALMOXARIFADO_RESERVA, DIAS_EXECUCAO_RESERVA, "
                        "HR_EXECUCAO_RESERVA, NUMERO_JOB_RESERVA, ID_AUTO_TEXTO_COTACAO, UTILIZA_NOTIFY_FOLLOW_UP, "
                        "ID_AUTO_TEXTO_FOLLOW_UP, MONITORAR_PROCESSA_COMPRA, ID_AUTO_TEXTO_MONITORAR, "
                        "QTD_HORAS_PROCESSO_COMPRA, EMAIL_DESTINATARIO, SEQUENCIAL_CATEGORIA_DEV, "
                        "CODIGO_REPRESENTANTE_DEV, SEQUENCIAL_TABELA_PRECO_DEV, SEQUENCIAL_CONDICAO_PAGTO_DEV, "
                        "ID_ESPECIE_COBRANCA_DEV, GERAR_OCORRENCIA, ID_OCORRENCIA_DEVOLUCAO, "
                        "DEVOLUCAO_FINANCEIRA_DEFAULT, DEVOLUCAO_MT_PRIMA_DEFAULT "
                        "FROM NORIX_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = 4"),
              (Rows{{"LPT2", 20, 15, 18, 19, 1, 1.5, 1, 3, 2, 0.25, 1, 4701, 1, 4703, 1, 4704, 4,
                     "compras@exemplo.com.br", 40, 1, 1, 1, 1, 1, 1, "OC", "OC"}}));
    // Job 1 is the number kept in NUMERO_JOB_RESERVA, and 200000 is the one named in the message.
    EXPECT_EQ(committed("SELECT JOB FROM NORIX.DBA_JOBS ORDER BY JOB"), (Rows{{1}, {200000}}));
    EXPECT_EQ(committed("SELECT FAIXA_NUMERICA_ATIVAR, FAIXA_NUMERICA_USUARIO FROM NORIX.CONFIG_NORIX"),
              (Rows{{1, "NORIX_DEMO"}}));
}

// On the demo rows: the bar-code exits of company 1 take materials from the search, which shows
// the catalogue under its families and groups, all open; the marked material joins the list,
// under its group too, and is stored for the company.
TEST_F(ParametrosDemo, BarCodeMaterialsComeFromTheSearchByFamilyAndGroup)
{
    auto& l = abreLista();
    ASSERT_TRUE(q().Locate("CODIGO_EMPRESA", 1));
    // Filled while the search is open and compared after both windows have closed, so it is
    // declared outside the two handlers.
    QStringList naPesquisa;
    user.onModal("TF_Parametros_Materiais_Detalhe", [&](ui::TForm& f) {
        auto& d = static_cast<Detalhe&>(f);
        d.PageControl1->ClickTab(d.tbRequisicoes);
        marca(*d.cbUtilizaSaidaMateriaisLeituraCodBarras);
        // The search opens on top of the editor while the editor's own handler is still running,
        // so its steps are registered inside that handler.
        user.onModal("TF_PesquisaMaterialFamiliaGrupo", [&](ui::TForm& fp) {
            auto& p = static_cast<TF_PesquisaMaterialFamiliaGrupo&>(fp);
            gui::click(*p.B_Localiza);
            naPesquisa = mostradas(*p.view_Materiais);
            gui::savePicture(p, QCoreApplication::applicationDirPath() + "/../pesquisa_material_demo.png");
            EXPECT_TRUE(p.Q_Material->Locate("CODIGO_MATERIAL", 9014));
            p.Q_Material->Edit();
            // The mark is written to the field as text, after Edit has put the dataset in a state
            // that accepts it.
            p.Q_Material->FieldByName("SELECIONA")->SetText("1");
            gui::click(*p.B_OK);
            return ui::mrNone;
        });
        // The click returns once the search has closed, so the list can be checked on the next
        // line.
        gui::click(*d.btnIncluiMaterialLeituraCodBarrasObrigatorio);
        EXPECT_EQ(mostradas(*d.view_MateriaisLeituraCodBarrasObrigatorio),
                  (QStringList{"[Família : 1 - Fixadores]", "[Grupo : 2 - Arruelas]", "9014"}));
        gui::savePicture(d, QCoreApplication::applicationDirPath() + "/../parametros_demo_codigo_barras.png");
        gui::click(*d.B_Grava);
        return ui::mrNone;
    });
    gui::click(*l.B_Altera);
    // Materials come in the order of their groups and not of their codes: 9014 stands before 9012,
    // which belongs to the second family.
    EXPECT_EQ(naPesquisa, (QStringList{"[Família : 1 - Fixadores]", "[Grupo : 1 - Parafusos]", "9011", "9013",
                                      "[Grupo : 2 - Arruelas]", "9014", "[Família : 2 - Lubrificantes]",
                                      "[Grupo : 1 - Óleos]", "9012"}));
    // There is no WHERE clause, so this also shows that no other material was stored, for this or
    // another company.
    EXPECT_EQ(committed("SELECT CODIGO_EMPRESA, CODIGO_MATERIAL, TIPO_CODIGO_BARRA FROM NORIX_MAT.MATERIAL_SAIDA_CODBARRAS"),
              (Rows{{1, 9014, 0}}));
    EXPECT_EQ(committed("SELECT CODIGO_BARRAS_SAIDA_MATERIAL FROM NORIX_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = 1"),
              (Rows{{1}}));
}

} // namespace
