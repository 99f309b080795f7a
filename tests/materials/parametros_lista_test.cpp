// The materials-parameters list: a row per visible company with every lookup filled, the
// defaults a NULL column shows and writes, the outside service's password kept on the server,
// and the delete refused while the company has purchase users.
#include <QCoreApplication>

#include "materials/U_Parametros_Materiais.h"
#include "materials/U_Parametros_Materiais_Detalhe.h"
#include "platform/data/TDatabase.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"
#include "tests/materials/materials_fixture.h"

namespace {

using namespace materiais;

// Both example companies and the list helpers come from here. The tests open the list with
// abreLista first, since q() is the dataset behind that list and vaiPara and alteraPeloEditor act
// on its current row.
class ParametrosMateriais : public materiais::MateriaisTest {
protected:
    // The base fixture is set up first, so the example companies are added on top of what it
    // prepares.
    void SetUp() override
    {
        MateriaisTest::SetUp();
        empresasDeExemplo();
    }
    // Moves the list to the company's row and returns false when the list does not hold it.
    // Callers assert the result, because the checks that follow read whatever row is current.
    bool vaiPara(int empresa)
    {
        return q().Locate(QStringLiteral("CODIGO_EMPRESA"), empresa);
    }
    // Saves the current row as the user would: edit in the record editor, which `edita` fills.
    void alteraPeloEditor(const std::function<void()>& edita)
    {
        // The handler is registered before the click that opens the editor, because the modal runs
        // inside that click. It returns mrNone since B_Grava has already ended the window with its
        // own result.
        user.onModal("TF_Parametros_Materiais_Detalhe", [&](ui::TForm& f) {
            edita();
            gui::click(*static_cast<TF_Parametros_Materiais_Detalhe&>(f).B_Grava);
            return ui::mrNone;
        });
        // The editor opens on the list's current row, so the caller has to position it with
        // vaiPara first.
        gui::click(*lista->B_Altera);
    }

};

TEST_F(ParametrosMateriais, ListsARowPerVisibleCompanyWithItsLookups)
{
    // Two movement types with different texts, so a requisition lookup that picked up the
    // direct-application code, or the reverse, would show.
    exec("INSERT INTO NORIX_MAT.TIPO_MOVIMENTACAO (CODIGO_TIPO_MOVIMENTACAO, DESCRICAO) VALUES (10, 'Requisição')");
    exec("INSERT INTO NORIX_MAT.TIPO_MOVIMENTACAO (CODIGO_TIPO_MOVIMENTACAO, DESCRICAO) VALUES (11, 'Aplicação direta')");
    exec("INSERT INTO NORIX.AUTO_TEXTO (ID_AUTO_TEXTO, NOME) VALUES (7, 'Cotação')");
    exec("INSERT INTO NORIX_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO) VALUES (5, 'DP', 'Duplicata')");
    exec("INSERT INTO NORIX_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CONTA, DESCRICAO, POSSUI_CENTRO_CUSTO) "
         "VALUES (9, '1.1.2', 'Adiantamentos', 1)");
    exec("INSERT INTO NORIX_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (4, 'Boleto', 'B')");
    exec("INSERT INTO NORIX_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME) VALUES (2, 'Manutenção')");
    exec("INSERT INTO NORIX.DBA_JOBS (JOB, LAST_DATE, NEXT_DATE) "
         "VALUES (300, TO_DATE('01/03/2024 06:00', 'DD/MM/YYYY HH24:MI'), TO_DATE('02/03/2024 06:00', 'DD/MM/YYYY HH24:MI'))");
    // The ID and the code differ on purpose of the check: the parameter row holds 77, so the
    // buyer's name has to be found by CODIGO_FUNCIONARIO and not by the ID, 1.
    exec("INSERT INTO NORIX_RH.FUNCIONARIO (ID_FUNCIONARIO, CODIGO_FUNCIONARIO, NOME) VALUES (1, 77, 'Comprador')");
    exec("INSERT INTO NORIX_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES (500, 'Metalúrgica Rita')");
    exec("INSERT INTO NORIX_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, NUMERO_CONTA) VALUES (6, '1234-5')");
    // Here it is the other way round: the parameter row holds the ID, 8, while the list shows the
    // sector's code, 80.
    exec("INSERT INTO NORIX_PCP.SETOR_INDUSTRIA (ID_SETOR_INDUSTRIA, CODIGO_SETOR, DESCRICAO) VALUES (8, 80, 'Recepção')");
    // Shared by both rows below. The values are matched by position, so a column added here needs
    // a value at the same place in both calls.
    const QString codigos = QStringLiteral(
        "REQUISICAO_SAIDA, APLICACAO_DIRETA, ID_AUTO_TEXTO_COTACAO, SEQUENCIAL_ESPECIE_DEFAULT, CODIGO_EMPRESA_LOCAL_TIT, "
        "CODIGO_CONTA_CONTABIL_ADTO, ID_ESPECIE_COBRANCA, ALMOXARIFADO_RESERVA, NUMERO_JOB_RESERVA, HR_EXECUCAO_RESERVA, "
        "USUARIO_SOLICITACAO_AUTOMATICA, CODIGO_FORNECEDOR_DIFAL, SEQUENCIAL_CONTA_CORRENTE, CODIGO_TIPO_LIGACAO, "
        "CODIGO_GRUPO_TENSAO, BRC_BLOQUEIO_RECEPCAO_SETOR");
    // The execution hour is stored as a fraction of a day: 0.25 × 24 gives 6 hours, which the list
    // shows as 06:00.
    parametro(1, 1, codigos, "10, 11, 7, 5, 2, 9, 4, 2, 300, 0.25, 77, 500, 6, 3, 'A', 8");
    // The hour is NULL rather than a wrong code, because its text is worked out from the value
    // itself: a number there would give a description even with no row to look up.
    parametro(2, 2, codigos, "90, 91, 97, 95, 99, 99, 94, 92, 399, NULL, 97, 599, 96, 9, 'Z', 98");   // nowhere
    // Company 3 has parameters too, yet the expected list below holds just 1 and 2, so a row is
    // not enough to be listed: the company must be visible to the user.
    parametro(3, 3);

    auto& l = abreLista();
    EXPECT_EQ(l.Caption(), "Parâmetros do Módulo Suprimentos");
    EXPECT_TRUE(l.B_Print->Enabled());
    EXPECT_FALSE(l.ToolButton5->Visible());
    EXPECT_FALSE(l.ToolButton6->Visible());
    ASSERT_EQ(l.DBGrid1->Columns()->Count(), 2);
    EXPECT_EQ(l.DBGrid1->Columns()->Items(0)->Title()->Caption(), "Empresa");
    EXPECT_EQ(l.DBGrid1->Columns()->Items(1)->Title()->Caption(), "Razão Social");
    EXPECT_EQ(l.DBGrid1->Columns()->Items(1)->Width(), 520);

    // Collected in dataset order, so the comparison checks the order by company as well as the
    // content. The loop leaves the cursor past the last row, hence the vaiPara before the fields
    // are read.
    QList<QPair<int, QString>> listadas;
    for (q().First(); !q().Eof(); q().Next())
        listadas << qMakePair(q().FieldByName("CODIGO_EMPRESA")->AsInteger(), q().FieldByName("RAZAO_SOCIAL")->AsString());
    EXPECT_EQ(listadas, (QList<QPair<int, QString>>{{1, "Comercial Exemplo Ltda"}, {2, "Frigorífico Exemplo S.A."}}));

    // Field name and expected text. The same table serves company 2, where the fields must be
    // NULL, so a lookup added here is checked both ways.
    const std::pair<const char*, const char*> descricoes[] = {
        {"DESCRICAO_REQUISICAO", "Requisição"},
        {"DESCRICAO_APLICACAO", "Aplicação direta"},
        {"DESC_AUTO_TEXTO_COTACAO", "Cotação"},
        {"CODIGO_ESPECIE", "DP"},
        {"DESCRICAO", "Duplicata"},
        {"EMPRESA_LOCAL_TIT", "Frigorífico Exemplo S.A."},
        {"CONTA_CONTABIL_ADTO", "1.1.2"},
        {"POSSUI_CENTRO_CUSTO_ADTO", "1"},
        {"DESC_CONTA_CONTABIL_ADTO", "Adiantamentos"},
        {"DESCRICAO_ESPECIE_COBRANCA", "Boleto"},
        {"TIPO_ESPECIE_COBRANCA", "B"},
        {"DESCRICAO_ALMOXARIFADO_RESERVA", "Manutenção"},
        {"ULTIMA_EXEC_JOB_RESERVA", "01/03/2024 06:00:00"},
        {"PROXIMA_EXEC_JOB_RESERVA", "02/03/2024 06:00:00"},
        {"DESC_HR_EXECUCAO_JOB_RESERVA", "06:00"},
        {"NOME_FUNCIONARIO_SOLIC_AUTOM", "Comprador"},
        {"RAZAO_SOCIAL_FORNECEDOR_DIFAL", "Metalúrgica Rita"},
        {"NUMERO_CONTA_CORRENTE", "1234-5"},
        {"DESC_TIPO_LIGACAO", "Trifásico"},
        {"DESC_GRUPO_TENSAO", "Grupo A - Alta Tensão"},
        {"CODIGO_BRC_BLOQ_REC_SETOR", "80"},
        {"DESCRICAO_BRC_BLOQ_REC_SETOR", "Recepção"},
    };
    ASSERT_TRUE(vaiPara(1));
    // DisplayText is compared because it is what the grid shows, with dates and hours already
    // formatted. The field name is printed on failure, as the loop shares one line.
    for (auto [campo, texto] : descricoes)
        EXPECT_EQ(q().FieldByName(QLatin1String(campo))->DisplayText(), QString::fromUtf8(texto)) << campo;
    // Codes that point nowhere still list the company, with empty descriptions.
    ASSERT_TRUE(vaiPara(2));
    // A lookup without a match must give NULL and keep the row; an inner join on one of these
    // tables would drop company 2, and the vaiPara above would fail.
    for (auto [campo, texto] : descricoes)
        EXPECT_TRUE(q().FieldByName(QLatin1String(campo))->IsNull()) << campo;
}

TEST_F(ParametrosMateriais, NullColumnsShowTheirDefaultsAndTheSaveWritesThem)
{
    parametro(1, 1);
    abreLista();
    ASSERT_TRUE(vaiPara(1));
    // Numbers and texts share one table because both sides are compared as strings: the due day 10
    // is expected as "10".
    const std::pair<const char*, QVariant> padroes[] = {
        {"FORMATO_CONDICAO_PAGAMENTO", 0}, {"MARCAR_AUTO_NOTA_ENTRADA_DIFAL", 0},
        {"GERAR_TITULO_PAGAR_DIFAL", 0}, {"BUSCA_TIPO_IMPOSTO_DIFAL", "N"},
        {"PREFIXO_DOCUMENTO_DIFAL", "DIFAL NF:"}, {"DIA_VENCIMENTO_DIFAL", 10},
        {"FATO_GERADOR_VENCIMENTO_DIFAL", "C"}, {"VENCIMENTO_PROXIMO_MES_DIFAL", 1},
        {"ANTECIPA_VENCIMENTO_DIFAL", 0}, {"CODIGO_BARRAS_SAIDA_MATERIAL", 0},
        {"BLOQUEAR_REQUISI_ERRO_LEITURA", 0}, {"RESSARCIMENTO_AUTOMATICO", "N"},
        {"DIAS_VENCIMENTO_RESSARCIMENTO", 0}, {"VENCIMENTO_PROXIMO_MES", 1},
        {"ATIVAR_ALCADAS_COMPRAS", 0}, {"DEVOLUCAO_ENTRADA_BOLETO", 0},
        {"PERC_TOLERANCIA_PRAZO_PAGTO", 0}, {"DIAS_TOLERANCIA_PRAZO_PAGTO", 0},
    };
    for (auto [campo, valor] : padroes)
        EXPECT_EQ(q().FieldByName(QLatin1String(campo))->AsString(), valor.toString()) << campo;
    // This column is the exception: its NULL stays visible as NULL, and a value appears in it only
    // once the row is saved.
    EXPECT_TRUE(q().FieldByName("ATIVA_VALIDACAO_PAGAMENTO_OC")->IsNull());

    // An unrelated field is changed, so the defaults found in the table afterwards come from the
    // save and not from the user's typing.
    alteraPeloEditor([&] { q().FieldByName("COMPLEMENTO_TITULO")->SetAsString("Compras"); });
    // Shown defaults are written; ATIVA_VALIDACAO_PAGAMENTO_OC, still NULL in the row, is written as 0.
    EXPECT_EQ(rows("SELECT COMPLEMENTO_TITULO, PREFIXO_DOCUMENTO_DIFAL, DIA_VENCIMENTO_DIFAL, RESSARCIMENTO_AUTOMATICO, "
                   "VENCIMENTO_PROXIMO_MES, ATIVA_VALIDACAO_PAGAMENTO_OC, ATIVAR_ALCADAS_COMPRAS "
                   "FROM NORIX_MAT.PARAMETRO_MATERIAIS"),
              (Rows{{"Compras", "DIFAL NF:", 10, "N", 1, 0, 0}}));
}

TEST_F(ParametrosMateriais, ThePasswordOfTheOutsideServiceNeverReachesTheClientAndStaysStored)
{
    parametro(1, 1, "USUARIO_INVOICECARE, SENHA_INVOICECARE, EMAIL_INVOICECARE, URL_INVOICECARE",
              "'compras', 's3gr3d0', 'compras@exemplo.com.br', 'https://127.0.0.1/ic'");
    abreLista();
    // FindField gives a null pointer for an absent field, where FieldByName would raise, so it
    // suits a check that the field does not exist.
    EXPECT_EQ(q().FindField("SENHA_INVOICECARE"), nullptr);
    // A missing field could still be fetched by the statement, so the SQL text is searched as
    // well, whatever the case of the letters.
    EXPECT_FALSE(q().SQL.Text().contains("SENHA_INVOICECARE", Qt::CaseInsensitive));
    ASSERT_TRUE(vaiPara(1));
    EXPECT_EQ(q().FieldByName("USUARIO_INVOICECARE")->AsString(), "compras");

    // The dataset knows nothing of the password column, so saving another field must leave it out
    // of the update. An update that wrote it as NULL would show in the query below.
    alteraPeloEditor([&] { q().FieldByName("DIAS_REQUISICAO")->SetAsInteger(15); });
    EXPECT_EQ(rows("SELECT DIAS_REQUISICAO, USUARIO_INVOICECARE, SENHA_INVOICECARE, EMAIL_INVOICECARE, URL_INVOICECARE "
                   "FROM NORIX_MAT.PARAMETRO_MATERIAIS"),
              (Rows{{15, "compras", "s3gr3d0", "compras@exemplo.com.br", "https://127.0.0.1/ic"}}));
}

TEST_F(ParametrosMateriais, ANewRowIsInsertedWithTheWrittenDefaults)
{
    // The new row gets key 1 from the sequence; an existing row with that key would make the
    // insert collide.
    parametro(100, 1);   // apart from the keys the sequence gives
    auto& l = abreLista();
    // The editor must already be in insert state when it opens, so the handler fills the fields
    // without calling Insert itself.
    user.onModal("TF_Parametros_Materiais_Detalhe", [&](ui::TForm& f) {
        EXPECT_EQ(f.Caption(), "Detalhes de Parâmetros do Módulo Suprimentos");
        EXPECT_EQ(q().State(), db::dsInsert);
        q().FieldByName("CODIGO_EMPRESA")->SetAsInteger(2);
        q().FieldByName("PORTA_IMPRESSAO_ETIQUETAS")->SetAsString("LPT1");
        for (const char* campo : {"DIAS_FUTUROS_ESTOQUE", "TIPO_MOV_DEVOLUCAO_ENTRADA", "TIPO_MOV_CANCEL_DEVOL_ENTRADA",
                                  "TIPO_MOV_CANCEL_DEVOL_SAIDA", "GERAR_OCORRENCIA", "ID_OCORRENCIA_DEVOLUCAO"})
            q().FieldByName(QLatin1String(campo))->SetAsInteger(1);
        gui::click(*static_cast<TF_Parametros_Materiais_Detalhe&>(f).B_Grava);
        return ui::mrNone;
    });
    gui::click(*l.B_Novo);
    // The password column is expected NULL: the insert has no value to give it, and the
    // default-filling leaves it alone.
    EXPECT_EQ(rows("SELECT ID_PARAMETRO_MATERIAIS, CODIGO_EMPRESA, ATIVA_VALIDACAO_PAGAMENTO_OC, RESSARCIMENTO_AUTOMATICO, "
                   "DIAS_VENCIMENTO_RESSARCIMENTO, VENCIMENTO_PROXIMO_MES, ATIVAR_ALCADAS_COMPRAS, "
                   "DEVOLUCAO_ENTRADA_BOLETO, SENHA_INVOICECARE "
                   "FROM NORIX_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = 2"),
              // The key comes from the sequence; the next-month due date is the 1 a NULL reads as.
              (Rows{{1, 2, 0, "N", 0, 1, 0, 0, QVariant()}}));
}

TEST_F(ParametrosMateriais, ACompanyWithPurchaseUsersCannotBeDeleted)
{
    parametro(1, 1);
    parametro(2, 2);
    // The user is tied to the parameters by company code, so company 1 is blocked and company 2
    // stays free to be deleted.
    exec("INSERT INTO NORIX_MAT.PARAMETRO_MATERIAIS_USUARIO_CP (CODIGO_EMPRESA, USUARIO) VALUES (1, 'COMPRADOR')");
    auto& l = abreLista();

    ASSERT_TRUE(vaiPara(1));
    // The warning is the one message expected here, so the refusal comes before the delete
    // question. The \r splits the text into two lines and is part of the comparison.
    user.expectMessage("Não foi possível excluir! O Parâmetro desta empresa possui itens!\r"
                       "Por favor, verifique na aba compras, sub-aba Usuários.")
        .withType(ui::mtWarning)
        .withButtons({ui::mbOK})
        .answer(ui::mrOk);
    gui::click(*l.B_Exclui);
    // The refusal must not leave a transaction open behind it, or later work in the session would
    // join it.
    EXPECT_FALSE(database->InTransaction());

    ASSERT_TRUE(vaiPara(2));
    user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
    gui::click(*l.B_Exclui);
    EXPECT_EQ(rows("SELECT CODIGO_EMPRESA FROM NORIX_MAT.PARAMETRO_MATERIAIS"), (Rows{{1}}));

    // Once its users are gone, the company can go too.
    exec("DELETE FROM NORIX_MAT.PARAMETRO_MATERIAIS_USUARIO_CP");
    // The list was not reopened after the users were removed, so the delete has to look them up at
    // the click and not rely on what it knew before.
    ASSERT_TRUE(vaiPara(1));
    user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
    gui::click(*l.B_Exclui);
    EXPECT_TRUE(rows("SELECT CODIGO_EMPRESA FROM NORIX_MAT.PARAMETRO_MATERIAIS").isEmpty());
}

TEST_F(ParametrosMateriais, TitleClickSortsDoubleClickEditsAndAPictureOfTheList)
{
    // A company needs both rows: EMPRESA gives its name and USUARIO_EMPRESA makes it visible to
    // the connected user.
    for (auto [codigo, razao] : {std::pair{4, "Indústria Exemplo Norte Ltda"}, {5, "Agropecuária Exemplo Oeste S.A."}}) {
        exec("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (:1, :2)", {codigo, QString::fromUtf8(razao)});
        exec("INSERT INTO NORIX.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES (USER, :1)", {codigo});
    }
    for (int empresa : {1, 2, 4, 5})
        parametro(empresa, empresa);
    auto& l = abreLista();
    EXPECT_EQ(q().RecordCount(), 4);
    // A title click sorts the whole statement, lookups and all, by the column.
    l.DBGrid1->OnTitleClick(l.DBGrid1->Columns()->Items(1));
    // The names sort as Agropecuária, Comercial, Frigorífico, Indústria, which gives 5, 1, 2, 4.
    // Sorted by code it would be 1, 2, 4, 5, so the two orders cannot be confused.
    QList<int> ordem;
    for (q().First(); !q().Eof(); q().Next())
        ordem << q().FieldByName("CODIGO_EMPRESA")->AsInteger();
    EXPECT_EQ(ordem, (QList<int>{5, 1, 2, 4}));
    // The loop above ended past the last row, and the double click edits the current one. Going
    // back to the first makes company 5 the row expected in the editor.
    q().First();
    // Stays false if the editor never opens, so the check after the double click covers the
    // opening, the edit state and the right row together.
    bool abriu = false;
    user.onModal("TF_Parametros_Materiais_Detalhe", [&](ui::TForm&) {
        abriu = q().State() == db::dsEdit && q().FieldByName("CODIGO_EMPRESA")->AsInteger() == 5;
        return ui::mrCancel;
    });
    l.DBGrid1->OnDblClick(l.DBGrid1);
    EXPECT_TRUE(abriu);
    const QImage imagem = gui::picture(l);
    EXPECT_EQ(imagem.pixelColor(imagem.width() - 5, 10), QColor(Qt::white));   // the tool bar strip
    // Saved one folder above the executable for a person to look at; the pixel above is what the
    // test itself checks.
    gui::savePicture(l, QCoreApplication::applicationDirPath() + "/../parametros_materiais.png");
}

} // namespace
