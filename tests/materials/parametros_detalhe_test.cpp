// The materials-parameters record editor: opened from the list on the current row, with its company
// box and tabs; the choice of a company that already has parameters refused; the save writing the
// row with the checks and conversions the editor makes before it.
#include <QComboBox>
#include <QCoreApplication>

#include "materials/U_Parametros_Materiais.h"
#include "materials/U_Parametros_Materiais_Detalhe.h"
#include "platform/data/TDatabase.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"
#include "tests/materials/materials_fixture.h"

namespace {

using namespace materiais;

// The example companies are loaded for every test, while each test inserts the parameter rows it
// needs through parametro. The helpers wrap opening, choosing and leaving, so a test body holds
// only what the user does inside the editor.
class ParametrosDetalhe : public materiais::MateriaisTest {
protected:
    void SetUp() override
    {
        MateriaisTest::SetUp();
        empresasDeExemplo();
    }
    // Opens the editor as the user does, on the current row (B_Altera) or on a new one (B_Novo).
    void abreEditor(ui::TControl& botao, const std::function<void(Detalhe&)>& usuario)
    {
        // The handler has to be in place before the click, which returns only when the window has
        // closed. Results set inside usuario can therefore be checked right after abreEditor.
        user.onModal("TF_Parametros_Materiais_Detalhe", [&](ui::TForm& f) {
            usuario(static_cast<Detalhe&>(f));
            return ui::mrCancel;
        });
        gui::click(botao);
    }
    // Leaves the editor, dropping what was entered (a new row always asks).
    void sai(Detalhe& d, bool alterado)
    {
        // The question must be expected before the click that raises it. The flag has to agree
        // with the editor's own view of the row, which can count as changed even when nothing was
        // typed. Answering No keeps the database as it was.
        if (alterado)
            user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
        gui::click(*d.B_Sair);
    }
    // Picks a company in the box by its text, as a click in the drop-down list does.
    static void escolheEmpresa(Detalhe& d, const QString& razaoSocial)
    {
        auto* combo = qobject_cast<QComboBox*>(d.DBLookupComboBox1->Widget());
        ASSERT_NE(combo, nullptr);
        // The entries carry the code in front, as in "( 01) Comercial Exemplo Ltda", so the name
        // is matched at the end of the text.
        const int i = combo->findText(razaoSocial, Qt::MatchEndsWith);
        // A failed ASSERT returns from this helper only, and it can be used here because the
        // helper returns void.
        ASSERT_GE(i, 0) << razaoSocial.toStdString();
        // Only the signal of a user's choice is sent, and the editor's handling of it runs before
        // this line returns. A message it may raise must be expected before the call.
        Q_EMIT combo->activated(i);
    }

};

// Joins name and caption, as in "TabSheet1=Geral", in page order, so one comparison of lists
// covers the presence, order and titles of the tabs.
QStringList captions(const ui::TPageControl& pc)
{
    QStringList c;
    for (int i = 0; i < pc.PageCount(); ++i)
        c << pc.Pages(i)->Name() + QLatin1Char('=') + pc.Pages(i)->Caption();
    return c;
}

TEST_F(ParametrosDetalhe, OpensTheListRowWithTheCompanyFixedAndItsTabsInOrder)
{
    // The arguments are the row's key, its company, a list of columns and their values as SQL
    // text, which is why the string brings its own quotes.
    parametro(1, 1, "PORTA_IMPRESSAO_ETIQUETAS, CANCELAR_REQUISICAO_AUTOMATIC, PERMITE_BAIXAR_DIVERGENCIA_NE",
              "'LPT2', 0, 1");
    // With a second row, opening company 1 depends on the Locate below. Both companies now have
    // parameters, yet the box of a new row still offers the two: a taken company is refused when
    // chosen, not hidden.
    parametro(2, 2);
    auto& l = abreLista();
    ASSERT_TRUE(q().Locate("CODIGO_EMPRESA", 1));

    // The checks run inside the handler, so without this flag a window that never opened would let
    // them all be skipped unnoticed.
    bool abriu = false;
    abreEditor(*l.B_Altera, [&](Detalhe& d) {
        abriu = true;
        EXPECT_EQ(d.Caption(), "Detalhes de Parâmetros do Módulo Suprimentos");
        // The editor works on the list's own dataset, so its state can be read from q() while the
        // window is open.
        EXPECT_EQ(q().State(), db::dsEdit);
        // The company of a stored row is shown but cannot change; the focus starts on the printer port.
        EXPECT_EQ(d.Label1->Caption(), "Empresa");
        EXPECT_FALSE(d.DBLookupComboBox1->Enabled());
        EXPECT_EQ(d.DBLookupComboBox1->Text(), "( 01) Comercial Exemplo Ltda");
        EXPECT_EQ(d.ActiveControl(), d.DBComboBox1);
        EXPECT_EQ(d.DBComboBox1->Text(), "LPT2");
        // Pending requisitions are not cancelled: no days to enter. Purchase users may be kept.
        EXPECT_FALSE(d.DBEdit20->Enabled());
        EXPECT_TRUE(d.b_adiciona_usuario->Enabled());
        EXPECT_TRUE(d.MenuItem3->Enabled());

        // Each page control is paired with its expected tabs in order, so a tab that is added,
        // moved or renamed must be changed here too.
        const std::pair<const ui::TPageControl*, QStringList> paginas[] = {
            {d.PageControl1,
             {"TabSheet1=Geral", "TabSheet2=Tipo Movimentação Estoque", "TabSheet3=Custo Médio", "TabSheet4=Alçada",
              "tbRequisicoes=Requisições", "tbNotaEnergia=Nota Energia Elétrica", "tbNomativaBRC=Normativa BRC",
              "Compra=Compras", "tabDevolucao=Devolução", "TbS_DIFAL=DIFAL", "TabS_Ressarcimento=Ressarcimento"}},
            {d.PageControl6, {"TabSheet10=Geral", "tsCancelaAutoRequisicoes=Cancelamento Automático de Requisições"}},
            {d.PageControl5,
             {"tabConfiguracaoConversaoMaterialProduto=Configuração conversão Material para Produto",
              "tabRecepcaoMateriaisReastreados=Recepção de Materiais Rastreados"}},
            {d.PageControl2, {"tsGeral=Geral", "tsMonitoramento=Monitoramento", "tsUsuarios=Usuários"}},
            {d.PageControl3,
             {"TabSheetSolicitacao=Solicitação", "TabSheet5=Cotação", "TabSheet7=Ordem Compra", "TabSheet9=Follow-Up",
              "TabSheetAdiantamento=Adiantamento"}},
            {d.PageControl4, {"TabSheet6=Formato E-Mail / Web", "TbsParticipantes=Participantes", "TabSheet8=Processo Web"}},
            {d.PageControl7,
             {"tbsGerarTituloReceber=Gerar Título a Receber", "tbsGerarAdiantamento=Gerar Adiantamento",
              "tbsGerarOcorrencia=Gerar Ocorrência"}},
        };
        for (const auto& [pc, esperadas] : paginas)
            EXPECT_EQ(captions(*pc), esperadas) << pc->Name().toStdString();
        EXPECT_EQ(d.PageControl1->ActivePage(), d.TabSheet1);
        EXPECT_EQ(d.PageControl2->ActivePage(), d.tsGeral);
        // The quotation tab is second in its page control and still the one that opens first,
        // unlike the two page controls checked above, which start on their first tab.
        EXPECT_EQ(d.PageControl3->ActivePage(), d.TabSheet5);

        // The purchasing tab shows the direct-purchase choice in the regular font.
        EXPECT_TRUE(d.DistribUtilCDireta->Font()->Bold());
        d.PageControl1->ClickTab(d.Compra);
        EXPECT_FALSE(d.DistribUtilCDireta->Font()->Bold());
        // Reaching the traceability tab always starts on its first sub-tab.
        d.PageControl5->SetActivePage(d.tabRecepcaoMateriaisReastreados);
        d.PageControl1->ClickTab(d.tbNomativaBRC);
        EXPECT_EQ(d.PageControl5->ActivePage(), d.tabConfiguracaoConversaoMaterialProduto);
        // Moving between tabs must not count as a change, so no question is expected on leaving.
        sai(d, false);
    });
    EXPECT_TRUE(abriu);

    // A new row starts on the company box, empty and open to a choice.
    abreEditor(*l.B_Novo, [&](Detalhe& d) {
        EXPECT_EQ(q().State(), db::dsInsert);
        EXPECT_TRUE(d.DBLookupComboBox1->Enabled());
        EXPECT_EQ(d.ActiveControl(), d.DBLookupComboBox1);
        // An empty box has the key -1, not null, and the refusal of a taken company brings it back
        // to the same value.
        EXPECT_EQ(d.DBLookupComboBox1->KeyValue(), QVariant(-1));
        EXPECT_EQ(d.DBLookupComboBox1->Text(), "");
        EXPECT_EQ(d.PageControl1->ActivePage(), d.TabSheet1);
        // Only the companies the user may see are offered.
        EXPECT_EQ(d.DBLookupComboBox1->ItemCount(), 2);
        EXPECT_FALSE(d.b_adiciona_usuario->Enabled());
        sai(d, true);
    });
}

TEST_F(ParametrosDetalhe, ACompanyThatAlreadyHasParametersCannotBeChosen)
{
    // Company 1 is thereby taken and company 2 stays free, which gives the two outcomes in the
    // table below.
    parametro(1, 1);
    // A material group in a warehouse of company 2 only: its product-line list follows the choice.
    exec("INSERT INTO NORIX_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (20, 'Central', 2)");
    // The rows build one chain: warehouse 20 of company 2, family 1 in it, group 4 of that family
    // and material 100 in the group. It is complete before the editor opens, so choosing company 2
    // can list the group.
    exec("INSERT INTO NORIX_MAT.FAMILIA (CODIGO_FAMILIA, NOME, CODIGO_ALMOXARIFADO) VALUES (1, 'Embalagens', 20)");
    exec("INSERT INTO NORIX_MAT.GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, NOME, ATIVO) VALUES (1, 4, 'Caixas', 1)");
    exec("INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO, SITUACAO) "
         "VALUES (100, 'Caixa papelão', 1, 4, 'D')");
    auto& l = abreLista();

    struct Caso {
        const char* nome;
        QVariant id;           // the new row's key when the company is chosen
        const char* empresa;
        bool recusada;
    };
    // A taken company is refused whether the new row has no key yet or has 9, which differs from
    // the stored row's key 1. The last case shows that a free company passes.
    const Caso casos[] = {
        {"taken, new row without key", QVariant(), "Comercial Exemplo Ltda", true},
        {"taken, new row with key", 9, "Comercial Exemplo Ltda", true},
        {"free", QVariant(), "Frigorífico Exemplo S.A.", false},
    };
    for (const Caso& c : casos) {
        // Adds the case's name to a failure, also to one raised inside the handler, since the
        // handler runs within this scope.
        SCOPED_TRACE(c.nome);
        abreEditor(*l.B_Novo, [&](Detalhe& d) {
            // The key is set before the company is chosen, because the check for an existing row
            // runs during the choice.
            q().FieldByName("ID_PARAMETRO_MATERIAIS")->SetValue(c.id);
            if (c.recusada)
                user.expectMessage("Já existe cadastro de Parâmetros Materiais para esta empresa !")
                    .withType(ui::mtError)
                    .answer(ui::mrOk);
            escolheEmpresa(d, QString::fromUtf8(c.empresa));
            user.verify();
            if (c.recusada) {
                // A refusal has to undo the whole choice: the field is null again, the box is
                // empty and the focus is back on it, ready for another company.
                EXPECT_TRUE(q().FieldByName("CODIGO_EMPRESA")->IsNull());
                EXPECT_EQ(d.DBLookupComboBox1->KeyValue(), QVariant(-1));
                EXPECT_EQ(d.DBLookupComboBox1->Text(), "");
                EXPECT_EQ(d.ActiveControl(), d.DBLookupComboBox1);
            } else {
                EXPECT_EQ(q().FieldByName("CODIGO_EMPRESA")->AsInteger(), 2);
                EXPECT_EQ(d.DBLookupComboBox1->Text(), "( 02) Frigorífico Exemplo S.A.");
                // The count is checked first, so that the field is read only when there is exactly
                // one row, the group inserted above.
                ASSERT_EQ(d.Q_MateriaisBRC->RecordCount(), 1);
                EXPECT_EQ(d.Q_MateriaisBRC->FieldByName("DESCRICAO_GRUPO")->AsString(), "Caixas");
            }
            sai(d, true);
        });
    }
    // Nothing was saved by choosing.
    EXPECT_EQ(rows("SELECT CODIGO_EMPRESA FROM NORIX_MAT.PARAMETRO_MATERIAIS"), (Rows{{1}}));
}

TEST_F(ParametrosDetalhe, EachOpeningSwitchesTheGroupsByTheRowsOptions)
{
    // The two charge kinds differ in TIPO, which together with RESSARCIMENTO_AUTOMATICO decides in
    // the cases below whether the bank fields are open.
    exec("INSERT INTO NORIX_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (4, 'Cobrança', 'CO')");
    exec("INSERT INTO NORIX_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (5, 'Carteira', 'CA')");
    exec("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (4, 'Indústria Exemplo Norte Ltda')");
    // The editor deals only with companies linked to the user, so the third company needs this
    // row; USER is the database's name for the current session's user.
    exec("INSERT INTO NORIX.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES (USER, 4)");
    // All three rows use the same column list, so they differ only in the values given next to
    // their keys.
    const QString opcoes = QStringLiteral(
        "CANCELAR_REQUISICAO_AUTOMATIC, PERMITE_BAIXAR_DIVERGENCIA_NE, UNICA_SOLICITACAO_COMPRA_MAT, "
        "GERAR_TITULO_PAGAR_DIFAL, CODIGO_BARRAS_SAIDA_MATERIAL, RESSARCIMENTO_AUTOMATICO, ID_ESPECIE_COBRANCA");
    parametro(1, 1, opcoes, "1, 1, 1, 1, 1, 'P', 4");
    parametro(2, 2, opcoes, "0, 0, 0, 0, 0, 'N', 4");
    // With G and a charge kind of type CA, the reimbursement fields open but the bank fields stay
    // closed. Company 2 has the CO kind with N and gets neither, so the kind alone is not enough.
    parametro(3, 4, opcoes, "0, 0, 0, 0, 0, 'G', 5");
    auto& l = abreLista();

    struct Caso {
        int empresa;
        bool requisicoes, usuarios, unica, difal, codigoBarras, ressarcimento, banco;
    };
    // Opened one after the other in the same editor, so a state left by the previous row shows.
    const Caso casos[] = {
        {1, true, true, true, true, true, true, true},
        {2, false, false, false, false, false, false, false},
        {4, false, false, false, false, false, true, false},
        {1, true, true, true, true, true, true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.empresa);
        ASSERT_TRUE(q().Locate("CODIGO_EMPRESA", c.empresa));
        abreEditor(*l.B_Altera, [&](Detalhe& d) {
            // Each control stands beside the option that governs it. A group is sampled by several
            // controls where its option must switch more than one.
            const std::pair<ui::TControl*, bool> estados[] = {
                {d.DBEdit20, c.requisicoes},
                {d.b_adiciona_usuario, c.usuarios}, {d.b_exclui_usuario, c.usuarios}, {d.cxGrid1, c.usuarios},
                {d.rdgUnicaSolicitacao, c.unica},
                {d.Edt_CodigoFornecedorDifal, c.difal}, {d.Edt_ContaContabilDifal, c.difal},
                {d.CkB_AntecipaVencimentoDifal, c.difal},
                {d.cbBloquearRequisicaoCodBarras, c.codigoBarras},
                {d.btnIncluiMaterialLeituraCodBarrasObrigatorio, c.codigoBarras},
                {d.Edt_CodigoEmpresaLocal, c.ressarcimento}, {d.Ckb_VencimentoProximoMes, c.ressarcimento},
                {d.Edt_CodigoBanco, c.banco}, {d.Spb_ContaCorrente, c.banco},
            };
            for (auto [controle, habilitado] : estados)
                EXPECT_EQ(controle->Enabled(), habilitado) << controle->Name().toStdString();
            // A menu item and a grid column are not controls in the VCL sense, so they are checked
            // outside the table.
            EXPECT_EQ(d.MenuItem1->Enabled(), c.usuarios);
            EXPECT_EQ(d.view_MateriaisLeituraCodBarrasObrigatorioTIPO_CODIGO_BARRA->Editing, c.codigoBarras);
            // Switching controls on or off must leave the row's data alone, so leaving asks
            // nothing.
            sai(d, false);
        });
    }
}

TEST_F(ParametrosDetalhe, TheStoredToleranceIsEnteredAsAPercentageOrAsDays)
{
    struct Caso {
        const char* tipo;
        const char* valor;
        QVariant percentual;
        QVariant dias;
    };
    // P puts the stored value in the percentage and 0 in the days, and D does the reverse. A row
    // without a type is read as days, so 3 gives 0 percent and 3 days.
    const Caso casos[] = {
        {"'P'", "2.5", 2.5, 0},
        {"'D'", "5", 0, 5},
        {"NULL", "3", 0, 3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        // Every case inserts the row again with the same key and company, so the previous one has
        // to go first.
        exec("DELETE FROM NORIX_MAT.PARAMETRO_MATERIAIS");
        // The type is pasted in as SQL text: the letters bring their quotes, while NULL has none
        // and stays a real null.
        parametro(1, 1, "TIPO_TOLERANCIA_PRAZO_PAGTO, VALOR_TOLERANCIA_PRAZO_PAGTO",
                  QLatin1String(c.tipo) + QStringLiteral(", ") + QLatin1String(c.valor));
        auto& l = abreLista();
        ASSERT_TRUE(q().Locate("CODIGO_EMPRESA", 1));
        abreEditor(*l.B_Altera, [&](Detalhe& d) {
            EXPECT_EQ(q().FieldByName("PERC_TOLERANCIA_PRAZO_PAGTO")->AsFloat(), c.percentual.toDouble());
            EXPECT_EQ(q().FieldByName("DIAS_TOLERANCIA_PRAZO_PAGTO")->AsFloat(), c.dias.toDouble());
            // Splitting the stored value over the two fields already counts as a change, so the
            // question comes even though nothing was typed.
            sai(d, true);
        });
    }
}

TEST_F(ParametrosDetalhe, TheSaveWritesTheRowWithItsHourAndPriceTableSwitch)
{
    struct Caso {
        const char* nome;
        const char* hora;        // typed in the cancellation hour
        int cliquesEstoque;      // clicks on "Fator Estoque Segurança"
        QVariant horaGravada;
        QVariant atualizaTabela;
    };
    // The hour is stored as a fraction of a day: 07:30 is 7.5 / 24 = 0.3125. Each click on the
    // label flips the price table switch, so one click leaves it at 1.
    const Caso casos[] = {
        {"an hour and one click", "0730", 1, 0.3125, 1},
        // Without an hour the cancellation cannot be scheduled: the save is refused, the row stays as stored.
        {"no hour and two clicks", "", 2, QVariant(), 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("DELETE FROM NORIX_MAT.PARAMETRO_MATERIAIS");
        parametro(1, 1, "CANCELAR_REQUISICAO_AUTOMATIC, DIAS_REQUISICAO, HR_EXECUCAO_CANCELAMENTO_REQ",
                  "1, 10, 0.5");
        auto& l = abreLista();
        ASSERT_TRUE(q().Locate("CODIGO_EMPRESA", 1));
        abreEditor(*l.B_Altera, [&](Detalhe& d) {
            // The stored 0.5 is half a day and shows as 12:00, which confirms the conversion in
            // the reading direction before the save tests the other one.
            EXPECT_EQ(d.edtHoraExecCancelaRequisicoes->Text(), "12:00");
            d.PageControl1->ClickTab(d.tbRequisicoes);
            d.PageControl6->ClickTab(d.tsCancelaAutoRequisicoes);
            gui::typeAndLeave(*d.DBEdit20, "15");
            // An empty text clears the 12:00 that was there, and that is what makes the save
            // refuse the second case.
            gui::typeAndLeave(*d.edtHoraExecCancelaRequisicoes, QString::fromUtf8(c.hora));
            d.PageControl1->ClickTab(d.Compra);
            for (int i = 0; i < c.cliquesEstoque; ++i)
                gui::click(*d.Label26);
            // A case without a stored hour is the refused one, so the warning and the extra step
            // of leaving both depend on it.
            const bool recusado = c.horaGravada.isNull();
            if (recusado)
                user.expectMessage("Ao marcar opção \"Cancelar Requisições Pendentes\", o Horário Execução torna-se obrigatório!")
                    .withType(ui::mtWarning)
                    .answer(ui::mrOk);
            gui::click(*d.B_Grava);
            // After a refusal the window is still open and has to be left; after a save it has
            // already closed.
            if (recusado)
                sai(d, true);
        });
        // On a refusal nothing typed may reach the table: the days stay at 10 and not 15, the hour
        // at 0.5, and the price table switch remains null in spite of the two clicks.
        if (c.horaGravada.isNull())
            EXPECT_EQ(rows("SELECT CODIGO_EMPRESA, DIAS_REQUISICAO, HR_EXECUCAO_CANCELAMENTO_REQ, COMPRA_ATUALIZA_TABELA_PRECO "
                           "FROM NORIX_MAT.PARAMETRO_MATERIAIS"),
                      (Rows{{1, 10, 0.5, QVariant()}}));
        else
            EXPECT_EQ(rows("SELECT CODIGO_EMPRESA, DIAS_REQUISICAO, HR_EXECUCAO_CANCELAMENTO_REQ, COMPRA_ATUALIZA_TABELA_PRECO "
                           "FROM NORIX_MAT.PARAMETRO_MATERIAIS"),
                      (Rows{{1, 15, c.horaGravada, c.atualizaTabela}}));
    }
}

TEST_F(ParametrosDetalhe, ARejectionNotificationWithoutItsAutoTextIsNotSaved)
{
    // The third case refers to this text by its key 7, so it exists before the row is inserted.
    exec("INSERT INTO NORIX.AUTO_TEXTO (ID_AUTO_TEXTO, NOME) VALUES (7, 'Reprovação')");
    struct Caso {
        const char* nome;
        const char* colunas;
        const char* valores;
        bool recusado;
    };
    // Either notification alone is enough for a refusal. Giving the text, or having the
    // notification switched off, lets the row through.
    const Caso casos[] = {
        {"request rejected, no auto text", "NOTIF_SOLICITACAO_REPROVADA", "1", true},
        {"order rejected, no auto text", "NOTIF_COMPRA_REPROVADA", "1", true},
        {"request rejected with its auto text", "NOTIF_SOLICITACAO_REPROVADA, ID_AUTO_TEXTO_SOL_REPROVADA", "1, 7", false},
        {"no notification", "NOTIF_COMPRA_REPROVADA", "0", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("DELETE FROM NORIX_MAT.PARAMETRO_MATERIAIS");
        // The cancellation is stored with a valid hour, so the check on that hour cannot refuse
        // the save and only the notification columns decide.
        parametro(1, 1, QStringLiteral("CANCELAR_REQUISICAO_AUTOMATIC, HR_EXECUCAO_CANCELAMENTO_REQ, ") + QLatin1String(c.colunas),
                  QStringLiteral("1, 0.5, ") + QLatin1String(c.valores));
        auto& l = abreLista();
        ASSERT_TRUE(q().Locate("CODIGO_EMPRESA", 1));
        abreEditor(*l.B_Altera, [&](Detalhe& d) {
            d.PageControl1->ClickTab(d.tbRequisicoes);
            d.PageControl6->ClickTab(d.tsCancelaAutoRequisicoes);
            // The row is inserted without days, so a stored 30 can come only from this entry and
            // tells a saved case from a refused one.
            gui::typeAndLeave(*d.DBEdit20, "30");
            if (c.recusado)
                user.expectMessage("Ao marcar a opção de envio de notificação, o auto texto se torna obrigatório!")
                    .withType(ui::mtWarning)
                    .answer(ui::mrOk);
            gui::click(*d.B_Grava);
            // Checked before leaving, so that the warning is tied to the save and not to the
            // question that follows.
            user.verify();
            // Refused, the window stays open with the entered value; leaving it drops the change.
            EXPECT_EQ(d.ModalEnded(), !c.recusado);
            if (c.recusado) {
                EXPECT_EQ(q().FieldByName("DIAS_REQUISICAO")->AsInteger(), 30);
                sai(d, true);
            }
        });
        EXPECT_EQ(rows("SELECT DIAS_REQUISICAO FROM NORIX_MAT.PARAMETRO_MATERIAIS"),
                  (Rows{{c.recusado ? QVariant() : QVariant(30)}}));
        // Neither outcome may leave a transaction open: the save has to finish its own, and a
        // refusal must not keep one started.
        EXPECT_FALSE(database->InTransaction());
    }
}

TEST_F(ParametrosDetalhe, APictureOfTheEditor)
{
    parametro(1, 1, "PORTA_IMPRESSAO_ETIQUETAS, ID_LAYOUT_ETQ_MATERIAL, UTILIZA_WORKFLOW_PRODUTOS", "'COM1', 3, 1");
    // The layout has the key 3 that the parameter row refers to. It must be there before the list
    // opens, as the description is looked up by the list.
    exec("INSERT INTO NORIX_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO) VALUES (3, 'Etiqueta 10x5', 1)");
    auto& l = abreLista();
    ASSERT_TRUE(q().Locate("CODIGO_EMPRESA", 1));
    // The pictures go one folder above the test binary.
    const QString pasta = QCoreApplication::applicationDirPath() + "/../";
    abreEditor(*l.B_Altera, [&](Detalhe& d) {
        // Code fields show the description the list looked up beside them.
        EXPECT_EQ(gui::find<ui::TDBText>(d, "txtLayoutEtiquetaMaterial").Caption(), "Etiqueta 10x5");
        EXPECT_TRUE(d.ckbUtilizaWorkflowProduto->Checked());
        gui::savePicture(d, pasta + "parametros_materiais_detalhe.png");
        d.PageControl1->ClickTab(d.Compra);
        // The inner tab is chosen after its outer one, so that the picture shows the request page
        // and not the quotation page that opens by default.
        d.PageControl3->ClickTab(d.TabSheetSolicitacao);
        gui::savePicture(d, pasta + "parametros_materiais_detalhe_compras.png");
        d.PageControl1->ClickTab(d.TabSheet2);
        gui::savePicture(d, pasta + "parametros_materiais_detalhe_movimentacao.png");
        // Looking through the tabs changed nothing, so the window closes without a question.
        sai(d, false);
    });
}

} // namespace
