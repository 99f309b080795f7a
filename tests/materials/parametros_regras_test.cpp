// The rules of a materials-parameters row: the defaults a new row is saved with, the checks that
// refuse a save (message, focus, nothing written) and the server jobs a save creates, moves and drops.
#include <QCoreApplication>

#include "materials/U_Parametros_Materiais.h"
#include "materials/U_Parametros_Materiais_Detalhe.h"
#include "core/TDateTime.h"
#include "platform/data/TDatabase.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"
#include "tests/materials/materials_fixture.h"

namespace {

using namespace materiais;

// Fixture for rules that run when a row is saved. A test seeds tables by SQL, opens the list and
// its modal editor, sets dataset fields, clicks the save button and then reads the tables back.
// Expected messages are queued on `user` before the click that raises them, because the click does
// not return until the dialogs are answered. The clock is fixed, so a job's first run can be
// compared as an exact date.
class ParametrosRegras : public materiais::MateriaisTest {
protected:
    // The clock is set before the base fixture starts, so whatever that start-up reads from it
    // already sees the fixed time. Job tests depend on 10:00: an earlier hour is expected to run
    // first on 11/03, a later one on 10/03.
    void SetUp() override
    {
        // Server and workstation agree: 10/03/2026 at 10:00.
        core::setClockForTesting(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        MateriaisTest::SetUp();
        for (int codigo : {1, 2})
            exec("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (:1, :2)",
                 {codigo, QStringLiteral("Empresa Exemplo %1 Ltda").arg(codigo)});
        // Both companies are linked to the session's own user, so a test can work with either one,
        // or with both where a job is shared.
        exec("INSERT INTO NORIX.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES (USER, 1)");
        exec("INSERT INTO NORIX.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES (USER, 2)");
        // Key 7 is the auto text that the delivery-notice and monitoring rows refer to. With it in
        // place, those cases get past the auto text check and reach the check they are about.
        exec("INSERT INTO NORIX.AUTO_TEXTO (ID_AUTO_TEXTO, NOME) VALUES (7, 'Aviso ao fornecedor')");
    }
    // Undoes SetUp in reverse order. The clock is set through a free function and would outlive
    // the fixture, so it gets a null date-time back once the base fixture is finished with it.
    void TearDown() override
    {
        MateriaisTest::TearDown();
        core::setClockForTesting(QDateTime());
    }
    // Reaches the field through the list's dataset, which the editor shares. Setting a value here
    // changes the row being edited without going through a control, so a rule tied to typing needs
    // the control itself, as in the requisition test.
    db::TField* campo(const char* nome) { return q().FieldByName(QLatin1String(nome)); }
    // Opens the company's row in the editor, lets `usuario` act and leaves by the window's result.
    void editaEmpresa(int empresa, const std::function<void(Detalhe&)>& usuario)
    {
        auto& l = abreLista();
        // A fatal assertion leaves only this helper, not the calling test. If the company is
        // missing, the editor is never opened and the caller carries on with its own checks.
        ASSERT_TRUE(q().Locate("CODIGO_EMPRESA", empresa));
        // The handler has to be registered before the click, since the click opens the modal
        // window and runs it. `usuario` is captured by reference, which holds because it runs
        // while this helper is still on the stack.
        user.onModal("TF_Parametros_Materiais_Detalhe", [&](ui::TForm& f) {
            usuario(static_cast<Detalhe&>(f));
            return ui::mrCancel;
        });
        gui::click(*l.B_Altera);
    }
    // Saves the company's row with `altera` applied, answering nothing: the save must go through.
    void salva(int empresa, const std::function<void()>& altera)
    {
        // The check on ModalEnded sits inside the editor, right after the click, so a refused save
        // is told apart from a window that closed only because the handler returned mrCancel.
        editaEmpresa(empresa, [&](Detalhe& d) {
            altera();
            gui::click(*d.B_Grava);
            EXPECT_TRUE(d.ModalEnded());
        });
        user.verify();
    }
    // Reads the queue in job number order, so `last()` is the highest number. Dates are cut to the
    // minute and a null INTERVAL comes back as a null QVariant.
    Rows jobs()
    {
        return rows("SELECT JOB, TO_CHAR(NEXT_DATE, 'DD/MM/YYYY HH24:MI'), INTERVAL FROM NORIX.DBA_JOBS ORDER BY JOB");
    }
    // Puts an unrelated job in the queue. NEXT_DATE is one day after the fixed clock, 11/03/2026
    // 10:00, and INTERVAL stays null, which makes the row easy to tell from the jobs a save
    // creates. It also raises the number the next created job gets.
    void job(int numero)
    {
        exec("INSERT INTO NORIX.DBA_JOBS (JOB, WHAT, NEXT_DATE) VALUES (:1, 'begin null; end;', SYSDATE + 1)", {numero});
    }

};

// ---- New row -------------------------------------------------------------------------------------

TEST_F(ParametrosRegras, ANewRowIsSavedWithItsKeyDefaultsAndMessageTexts)
{
    auto& l = abreLista();
    user.onModal("TF_Parametros_Materiais_Detalhe", [&](ui::TForm& f) {
        auto& d = static_cast<Detalhe&>(f);
        EXPECT_EQ(q().State(), db::dsInsert);
        // What the user must enter; the rest stays as the new row came.
        campo("CODIGO_EMPRESA")->SetAsInteger(2);
        campo("PORTA_IMPRESSAO_ETIQUETAS")->SetAsString("COM1");
        // GERAR_OCORRENCIA is the one financial return option switched on. It satisfies the rule
        // that at least one must be marked, and it is the source of the "OC" expected below in
        // both default columns.
        for (const char* c : {"DIAS_FUTUROS_ESTOQUE", "TIPO_MOV_DEVOLUCAO_ENTRADA", "TIPO_MOV_CANCEL_DEVOL_ENTRADA",
                              "TIPO_MOV_CANCEL_DEVOL_SAIDA", "GERAR_OCORRENCIA", "ID_OCORRENCIA_DEVOLUCAO"})
            campo(c)->SetAsInteger(1);
        gui::click(*d.B_Grava);
        EXPECT_TRUE(d.ModalEnded());
        return ui::mrNone;
    });
    gui::click(*l.B_Novo);

    // Pairs of column and expected value, where a null QVariant means that the column must be NULL
    // in the table and not merely zero or blank.
    const std::pair<const char*, QVariant> esperados[] = {
        {"ID_PARAMETRO_MATERIAIS", 1}, {"IMPRIME_ETIQUETA_COD_BARRA", 0}, {"PERCENTUAL_DESCONTO_CUSTO", 0},
        {"COMPRA_ATUALIZA_TABELA_PRECO", 0}, {"EMPENHO_OBJETO_COMPRA_DIRETA", "U"}, {"FORMA_GERA_SOLICITACAO_COMPRA", "O"},
        {"DEVOLUCAO_CONSIDERA_DESCONTO", 0}, {"TAMANHO_MAXIMO_ANEXO", 5}, {"TIPO_TOLERANCIA_PRAZO_PAGTO", "P"},
        {"METODO_CALC_PRAZO_ENTREGA_OC", "E"}, {"IMPRIME_PRAZO_PGTO_OC", "D"}, {"DIAS_EXECUCAO_RESERVA", 0},
        {"BUSCA_TIPO_IMPOSTO_DIFAL", "N"}, {"PREFIXO_DOCUMENTO_DIFAL", "DIFAL NF:"}, {"DIA_VENCIMENTO_DIFAL", 10},
        {"FATO_GERADOR_VENCIMENTO_DIFAL", "C"}, {"VENCIMENTO_PROXIMO_MES_DIFAL", 1}, {"RESSARCIMENTO_AUTOMATICO", "N"},
        {"DIAS_VENCIMENTO_RESSARCIMENTO", 0}, {"VENCIMENTO_PROXIMO_MES", 1}, {"ATIVA_VALIDACAO_PAGAMENTO_OC", 0},
        // Left to the user: no default.
        {"NOTIF_SOLICITACAO_REPROVADA", QVariant()}, {"ESTOQUE_SEGURANCA", QVariant()}, {"DIAS_REQUISICAO", QVariant()},
        {"CANCELAR_REQUISICAO_AUTOMATIC", QVariant()},
        // Derived on save from the one financial option on.
        {"DEVOLUCAO_FINANCEIRA_DEFAULT", "OC"}, {"DEVOLUCAO_MT_PRIMA_DEFAULT", "OC"},
        {"FORMATO_ASSUNTO_MAIL", "Referente ao Pedido de Cotação do Processo de Compra <numero_processo>"},
        {"FORMATO_MENSAGEM_MAIL", "\r\nPrezado Fornecedor\r\n\r\nSegue e-mail com o arquivo COTACAO.XLS anexado referente ao\r\n"
                                  "Pedido de Cotação do Processo de Compra <numero_processo>\r\n"},
        {"FORMATO_ASSUNTO_WEB", "Referente ao Convite de Cotação do Processo de Compra <numero_processo>"},
        {"ASSUNTO_MAIL_ORDEM_COMPRA", "Referente ao Processo de Compra <numero_processo>"},
        {"MENSAGEM_MAIL_ORDEM_COMPRA", "\r\nPrezado Fornecedor\r\n\r\nSegue e-mail com o arquivo ORDEM_COMPRA.PDF anexado referente a\r\n"
                                       "Ordem de Compra <numero_ordem_compra>\r\n"},
    };
    // Each column is read by its own query, so a failure names the column. The name is pasted into
    // the SQL because an identifier cannot be a bind variable.
    for (auto [coluna, valor] : esperados) {
        const Rows r = rows(QStringLiteral("SELECT %1 FROM NORIX_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = 2").arg(coluna));
        ASSERT_EQ(r.size(), 1);
        // Comparing as text ignores the numeric type the driver returns. A null also converts to
        // an empty string, so the next check is needed to separate a missing value from an empty
        // one.
        EXPECT_EQ(r[0][0].toString(), valor.toString()) << coluna;
        EXPECT_EQ(r[0][0].isNull(), valor.isNull()) << coluna;
    }
    // No WHERE is needed: the row just saved is the only one in the table.
    const QString web = rows("SELECT FORMATO_MENSAGEM_WEB FROM NORIX_MAT.PARAMETRO_MATERIAIS")[0][0].toString();
    const QStringList linhas = web.split(QStringLiteral("\r\n"));
    ASSERT_EQ(linhas.size(), 18);   // seventeen lines, each ended by CR LF
    EXPECT_TRUE(linhas.last().isEmpty());
    EXPECT_EQ(linhas[3], "Você foi convidado a participar da cotação No. <numero_processo>");
    EXPECT_EQ(linhas[10], "Atenciosamente, ");
    // Indexes 11 to 16 are the last six real lines. Index 17 is the empty piece that `split`
    // leaves after the final CR LF.
    EXPECT_EQ(linhas.mid(11, 6), (QStringList{"", "", "<nome_comprador>", "<razao_social_empresa>", "<e_mail_comprador>",
                                              "<fone_empresa>"}));
    // The list shows the new company with its name.
    EXPECT_TRUE(q().Locate("CODIGO_EMPRESA", 2));
    // The test never set RAZAO_SOCIAL. The name comes from the EMPRESA row made in SetUp, so
    // finding it here shows that the list was read again after the save.
    EXPECT_EQ(campo("RAZAO_SOCIAL")->AsString(), "Empresa Exemplo 2 Ltda");
}

// ---- Refused saves -------------------------------------------------------------------------------

TEST_F(ParametrosRegras, ARefusedSaveShowsItsMessageFocusesTheFieldAndWritesNothing)
{
    exec("INSERT INTO NORIX_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO) VALUES (3, 'Etiqueta antiga', 0)");
    // The species does count towards cost, so movement 41 meets that half of the
    // referenced-invoice rule and is refused only because its operation is 'S'.
    exec("INSERT INTO NORIX_MAT.ESPECIE (CODIGO_ESPECIE, INCIDE_VALOR_CUSTO) VALUES (1, 1)");
    exec("INSERT INTO NORIX_MAT.TIPO_MOVIMENTACAO (CODIGO_TIPO_MOVIMENTACAO, DESCRICAO, OPERACAO, CODIGO_ESPECIE, CLASSIFICACAO) "
         "VALUES (40, 'Entrada balanço', 'E', 1, 'E')");
    exec("INSERT INTO NORIX_MAT.TIPO_MOVIMENTACAO (CODIGO_TIPO_MOVIMENTACAO, DESCRICAO, OPERACAO, CODIGO_ESPECIE, CLASSIFICACAO) "
         "VALUES (41, 'Saída consumo', 'S', 1, 'S')");
    exec("INSERT INTO NORIX_VEN.TABELA_PRECO (SEQUENCIAL_TABELA_PRECO, NUMERO_TABELA, DESCRICAO) VALUES (8, 800, 'Tabela 800')");
    // The agent is inactive through its entity: ATIVA is 0 on entity 60, and representative 6
    // merely points to it.
    exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, ATIVA) VALUES (60, 0)");
    exec("INSERT INTO NORIX_FIN.REPRESENTANTE (CODIGO_REPRESENTANTE, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (6, 'Agente inativo', 60)");
    // The reason exists but has ATIVO 0. The workflow case expects the "não localizado" message
    // for it, so an inactive reason counts as not found.
    exec("INSERT INTO NORIX_MAT.MOTIVO_BLOQUEIO_MATERIAL (ID_MOTIVO_BLOQUEIO_MATERIAL, DESCRICAO, ATIVO, TIPO) "
         "VALUES (5, 'Revisão', 0, 'B')");

    const QString reservaObrigatoria =
        QStringLiteral("Ao marcar a opção \"Gerar Reserva Materiais para Execução Preventivas\", ");
    const QString difal = QStringLiteral("Atenção! Ao marcar a opção \"Gerar Titulo a Pagar para o Diferencial de Alíquota\"");
    // One refused save. `colunas` and `valores` describe the row as stored before the editor
    // opens, and `digita` is what the user changes afterwards. A case may use either or both,
    // depending on whether the bad value is already saved or newly entered.
    struct Caso {
        const char* nome;
        const char* colunas;     // of the stored row
        const char* valores;
        // Left empty when the stored row alone breaks the rule. The loop tests it first, since
        // calling an empty std::function throws.
        std::function<void(Detalhe&)> digita;
        QString mensagem;
        ui::TMsgDlgType tipo;
        // Null means that the focus is not checked for this case.
        const char* foco;        // control with the focus afterwards, when the check names one
    };
    // Takes a pointer to a page member and returns an action that shows that page in whichever
    // editor it is given. The member pointer is needed because the table is built before any
    // editor exists. Every case that opens a page also checks the focus.
    const auto aba = [](ui::TTabSheet* Detalhe::*pagina) {
        return [pagina](Detalhe& d) { d.PageControl1->ClickTab(d.*pagina); };
    };
    // Each case fills in what the earlier checks ask for, so the save stops at the one rule it
    // names. The two delivery-notice cases show the order: with nothing filled in the auto text is
    // reported, and with auto text 7 given the missing hour is. In the monitoring cases a
    // recipient made only of blanks counts as missing.
    const Caso casos[] = {
        {"inactive label layout", "ID_LAYOUT_ETQ_MATERIAL", "3", {},
         "O Layout (3) encontra-se inativo! Por favor, verifique! ", ui::mtError, "DBEdit18"},
        {"no printer port", "", "", [&](Detalhe&) { campo("PORTA_IMPRESSAO_ETIQUETAS")->Clear(); },
         "Porta Impressão Etiquetas Deve Ser Informado !", ui::mtInformation, "DBComboBox1"},
        {"no days of future stock", "", "",
         [&](Detalhe& d) { aba(&Detalhe::TabSheet2)(d); campo("DIAS_FUTUROS_ESTOQUE")->Clear(); },
         "Dias Futuros Estoque Deve Ser Informado !", ui::mtInformation, "DBEdit7"},
        {"no cancel of an outgoing return", "", "",
         [&](Detalhe& d) { aba(&Detalhe::TabSheet2)(d); campo("TIPO_MOV_CANCEL_DEVOL_SAIDA")->Clear(); },
         "Cancelamento Dev. N. Saída Deve Ser Informado !", ui::mtInformation, "DBEdit12"},
        {"all financial return options off", "", "", [&](Detalhe&) { campo("GERAR_OCORRENCIA")->SetAsInteger(0); },
         "Atenção! É obrigatório marcar ao menos uma opção para Devolução Financeira. Por favor verifique.", ui::mtError,
         nullptr},
        {"changeable financial return without its default", "PERMITE_ALTERAR_DEV_FINANCEIRA", "1", {},
         "Atenção! É obrigatório informar a Devolução Financeira Default Suprimentos. Por favor verifique.", ui::mtError,
         nullptr},
        {"unknown settlement type", "", "",
         [&](Detalhe& d) {
             // Code 99 matches no settlement type and is refused as invalid. The next case leaves
             // the code empty and gets the "Deve Ser Informado" message instead, so unknown and
             // missing are separate outcomes.
             aba(&Detalhe::tabDevolucao)(d);
             campo("ABATIMENTO_TITULO_DEVOLUCAO")->SetAsInteger(1);
             campo("CODIGO_BAIXA_DEVOLUCAO")->SetAsInteger(99);
         },
         "Tipo Baixa Inválido !", ui::mtInformation, "edtTipoBaixa"},
        {"abatement without settlement type", "", "",
         [&](Detalhe& d) { aba(&Detalhe::tabDevolucao)(d); campo("ABATIMENTO_TITULO_DEVOLUCAO")->SetAsInteger(1); },
         "Tipo Baixa Deve Ser Informado !", ui::mtInformation, "edtTipoBaixa"},
        {"requisitions cancelled after zero days", "CANCELAR_REQUISICAO_AUTOMATIC, DIAS_REQUISICAO, HR_EXECUCAO_CANCELAMENTO_REQ",
         "1, 0, 0.5",
         [&](Detalhe& d) {
             // The field lies on an inner page, so the outer page is shown first and then the one
             // inside PageControl6. The stored row already has the option on and an hour of 0.5
             // (12:00), which leaves the zero days as the only fault.
             aba(&Detalhe::tbRequisicoes)(d);
             d.PageControl6->ClickTab(d.tsCancelaAutoRequisicoes);
         },
         "Informe os dados corretamente ! Informe o campo \"Dias\" maior que zero \"0\" !", ui::mtInformation, "DBEdit20"},
        {"referenced invoice with an exit movement", "", "", [&](Detalhe&) { campo("TIPO_MOV_NOTA_REFERENCIADA")->SetAsInteger(41); },
         "É necessário informar um tipo de movimentação que na Espécie incida valor no custo e a \"Operação\" seja de \"Entrada\" !",
         ui::mtError, nullptr},
        {"web process without auto text", "", "", [&](Detalhe&) { campo("UTILIZA_PROCESSO_WEB")->SetAsInteger(1); },
         "Auto Texto para Processo WEB não foi informado!", ui::mtWarning, nullptr},
        {"monitoring with no hours for the purchase process",
         "MONITORAR_PROCESSA_COMPRA, ID_AUTO_TEXTO_MONITORAR, QTD_HORAS_SOLICITACAO_URGENTE, QTD_HORAS_SOLICITACAO_NORMAL, "
         "QTD_HORAS_PROCESSO_COMPRA, QTD_HORAS_REQUISICAO_MATERIAL, EMAIL_DESTINATARIO",
         "1, 7, 2, 24, 0, 8, 'compras@exemplo.com.br'", {},
         "O campo Qtde. Horas Processo Compra não pode ser menor que 1. Por favor, verifique.", ui::mtWarning, nullptr},
        {"monitoring without recipient",
         "MONITORAR_PROCESSA_COMPRA, ID_AUTO_TEXTO_MONITORAR, QTD_HORAS_SOLICITACAO_URGENTE, QTD_HORAS_SOLICITACAO_NORMAL, "
         "QTD_HORAS_PROCESSO_COMPRA, QTD_HORAS_REQUISICAO_MATERIAL, EMAIL_DESTINATARIO",
         "1, 7, 2, 24, 4, 8, '  '", {},
         "O campo e-mail Destinatário deve estar preenchido. Por favor, verifique.", ui::mtWarning, nullptr},
        {"attachment of 0 Mb", "", "",
         [&](Detalhe& d) {
             aba(&Detalhe::Compra)(d);
             campo("TAMANHO_MAXIMO_ANEXO")->SetAsInteger(0);
         },
         "Tamanho do anexo não pode ser menor ou igual a 0 Mb!", ui::mtWarning, "edtTamanhoAnexo"},
        {"attachment over 100 Mb", "", "",
         [&](Detalhe& d) {
             // The smallest step over the limit with two decimals. Together with the 0 Mb case and
             // the accepted 100 in a later test, this fixes the range as above 0 and up to 100
             // inclusive.
             aba(&Detalhe::Compra)(d);
             campo("TAMANHO_MAXIMO_ANEXO")->SetAsFloat(100.01);
         },
         "Tamanho do anexo não pode ser maior que 100 Mb!", ui::mtWarning, "edtTamanhoAnexo"},
        {"inactive agent of the return", "", "", [&](Detalhe&) { campo("CODIGO_REPRESENTANTE_DEV")->SetAsInteger(6); },
         "Atenção! Esse Agente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ", ui::mtError, nullptr},
        {"receivable title without local company", "", "", [&](Detalhe&) { campo("GERAR_TITULO_RECEBER")->SetAsInteger(1); },
         "Atenção! Ao marcar o campo Gerar Título Receber deve ser preenchido o campo Empresa Local. Verifique!", ui::mtError,
         nullptr},
        {"delivery notice without auto text", "", "", [&](Detalhe&) { campo("ENVIA_NOTIF_PRAZO_ENTREGA")->SetAsInteger(1); },
         "Ao marcar opção de envio de notificação, o auto texto se torna obrigatório!", ui::mtWarning, nullptr},
        {"delivery notice without hour", "", "",
         [&](Detalhe&) {
             // The option and the auto text are both given so that the check on the hour is the
             // one that answers.
             campo("ENVIA_NOTIF_PRAZO_ENTREGA")->SetAsInteger(1);
             campo("ID_AUTO_TEXTO_PRAZO_ENTREGA")->SetAsInteger(7);
         },
         "Ao marcar opção de envio de \"Enviar Notificação Prazo Entrega\", o Horário Execução torna-se obrigatório!",
         ui::mtWarning, nullptr},
        {"reserve with negative days", "GERA_RESERVA_PREVENTIVA, ALMOXARIFADO_RESERVA, DIAS_EXECUCAO_RESERVA, HR_EXECUCAO_RESERVA",
         "1, 2, -1, 0.25", {}, reservaObrigatoria + "o campo de Dias para Reservas torna-se obrigatório!", ui::mtWarning,
         nullptr},
        {"workflow with an inactive block reason", "", "",
         [&](Detalhe&) {
             campo("UTILIZA_WORKFLOW_PRODUTOS")->SetAsInteger(1);
             campo("ID_MOTIVO_INATIVAR_INCLUSAO")->SetAsInteger(5);
         },
         "Atenção! Motivo Bloqueio Inclusão não localizado. Por favor verifique!", ui::mtWarning, nullptr},
        {"quality control without sector", "", "", [&](Detalhe&) { campo("BRC_CONTROLE_QUALIDADE")->SetAsInteger(1); },
         "Atenção! É obrigatório informar o Setor Responsável, aba Normativa BRC -> Recepção de Materiais Rastreados. "
         "Por favor verifique!",
         ui::mtWarning, nullptr},
        {"DIFAL payable without supplier", "GERAR_TITULO_PAGAR_DIFAL", "1", {},
         difal + ", o Fornecedor torna-se obrigatório!", ui::mtWarning, "Edt_CodigoFornecedorDifal"},
        {"DIFAL payable without next-month due date",
         "GERAR_TITULO_PAGAR_DIFAL, CODIGO_FORNECEDOR_DIFAL, BUSCA_TIPO_IMPOSTO_DIFAL, VENCIMENTO_PROXIMO_MES_DIFAL",
         "1, 500, 'P', 0",
         [&](Detalhe&) { campo("CODIGO_CONTA_CONTABIL_DIFAL")->SetAsString("2.1.01"); },
         difal + ", o Vencimento no Próximo Mês torna-se obrigatório!", ui::mtWarning, "CkB_VencimentoProximoMesDifal"},
        // Asked reimbursement needs the same data as the automatic one.
        {"reimbursement asked without local company", "RESSARCIMENTO_AUTOMATICO", "'P'", {},
         "É necessário informar a Empresa Local do Ressarcimento!", ui::mtInformation, "Edt_CodigoEmpresaLocal"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Every case starts from a single fresh row with key 1, so nothing left by an earlier case
        // can cause or hide a refusal.
        exec("DELETE FROM NORIX_MAT.PARAMETRO_MATERIAIS");
        // Both strings pass through QLatin1String, so the column and value texts of a case must
        // stay plain ASCII, while messages can carry accents because they are QStrings.
        parametro(1, 1, QLatin1String(c.colunas), QLatin1String(c.valores));
        editaEmpresa(1, [&](Detalhe& d) {
            // This edit breaks no rule and serves as a marker. It must still be in the editor
            // after the refusal and must never reach the table.
            campo("COMPLEMENTO_TITULO")->SetAsString("alterado");
            if (c.digita)
                c.digita(d);
            user.expectMessage(c.mensagem).withType(c.tipo).answer(ui::mrOk);
            gui::click(*d.B_Grava);
            // Checked here, before the question on leaving is queued, so a message that did not
            // appear is reported against the save and not against the exit.
            user.verify();
            EXPECT_FALSE(d.ModalEnded());
            EXPECT_EQ(q().State(), db::dsEdit);
            EXPECT_EQ(campo("COMPLEMENTO_TITULO")->AsString(), "alterado");
            if (c.foco) {
                // With no active control the name becomes an empty string, so the case fails with
                // a readable comparison instead of following a null pointer.
                EXPECT_EQ(d.ActiveControl() ? d.ActiveControl()->Name() : QString(), QLatin1String(c.foco));
            }
            // A refusal must not leave a transaction open, or the locks and partial writes of the
            // failed save would carry over into the next one.
            EXPECT_FALSE(database->InTransaction());
            // The refused row is still modified, so leaving asks whether to save it. Answering No
            // drops the edits and lets the loop go on to the next case.
            user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
            gui::click(*d.B_Sair);
        });
        // One row whose marker column is still NULL: the row exists as seeded, and neither the
        // refused save nor the exit wrote to it.
        EXPECT_EQ(rows("SELECT COMPLEMENTO_TITULO FROM NORIX_MAT.PARAMETRO_MATERIAIS"), (Rows{{QVariant()}}));
    }
}

TEST_F(ParametrosRegras, LookupsThatFindNothingAreClearedAndAnExitOnlyMovementIsAsked)
{
    // Key and visible number differ on purpose, 8 and 800, so a lookup that confused them would be
    // noticed.
    exec("INSERT INTO NORIX_VEN.TABELA_PRECO (SEQUENCIAL_TABELA_PRECO, NUMERO_TABELA, DESCRICAO) VALUES (8, 800, 'Tabela 800')");
    exec("INSERT INTO NORIX_MAT.TIPO_MOVIMENTACAO (CODIGO_TIPO_MOVIMENTACAO, DESCRICAO, OPERACAO) VALUES (40, 'Entrada', 'E')");
    parametro(1, 1);
    editaEmpresa(1, [&](Detalhe& d) {
        // A number that exists only as a table's key is not a table number.
        campo("NUMERO_TABELA_DEV")->SetAsInteger(8);
        // Key and description are filled as if an earlier lookup had succeeded. The failed lookup
        // of number 8 must clear both, or the row would keep pointing to a table that does not
        // match the number shown.
        campo("SEQUENCIAL_TABELA_PRECO_DEV")->SetAsInteger(8);
        campo("DESC_TABELA_DEV")->SetAsString("Tabela 800");
        user.expectMessage("ATENÇÃO! Tabela Preço não localizada. Por favor verifique.").withType(ui::mtWarning).answer(ui::mrOk);
        gui::click(*d.B_Grava);
        EXPECT_TRUE(campo("SEQUENCIAL_TABELA_PRECO_DEV")->IsNull());
        EXPECT_TRUE(campo("DESC_TABELA_DEV")->IsNull());

        // An agent of the receivable title that matches none cannot be checked: the save stops
        // with the conversion's error.
        campo("NUMERO_TABELA_DEV")->SetAsInteger(800);
        campo("CODIGO_REPRESENTANTE_TIT")->SetAsInteger(99);
        user.expectMessageContaining("is not a valid floating point value").answer(ui::mrOk);
        gui::click(*d.B_Grava);
        EXPECT_FALSE(d.ModalEnded());
        EXPECT_FALSE(database->InTransaction());
        // The bad agent is removed so that the next save can get as far as the movement check.
        campo("CODIGO_REPRESENTANTE_TIT")->Clear();

        // The typed number is looked up and its key kept.
        campo("SAIDA_BALANCO")->SetAsInteger(40);
        user.expectMessage("Tipo de movimentação não permitido! Informe um tipo de movimentação de saída!")
            .withCaption("Atenção")
            .answer(ui::mrOk);
        gui::click(*d.B_Grava);
        EXPECT_FALSE(d.ModalEnded());

        // An empty movement is accepted; the rule applies only when one is given.
        campo("SAIDA_BALANCO")->Clear();
        gui::click(*d.B_Grava);
        EXPECT_TRUE(d.ModalEnded());
    });
    user.verify();
    // The typed 800 was turned into key 8 on save, and the cleared movement is stored as NULL.
    EXPECT_EQ(rows("SELECT SEQUENCIAL_TABELA_PRECO_DEV, SAIDA_BALANCO FROM NORIX_MAT.PARAMETRO_MATERIAIS"), (Rows{{8, QVariant()}}));
}

TEST_F(ParametrosRegras, AcceptedSavesDeriveAndClearWhatTheOptionsLeaveOpen)
{
    exec("INSERT INTO NORIX_FIN.TIPO_BAIXA (CODIGO_TIPO_BAIXA, DESCRICAO) VALUES (3, 'Abatimento')");
    // Sector 8 really exists, so when the reception block is cleared below, the cause is the
    // switched-off option and not a failed lookup.
    exec("INSERT INTO NORIX_PCP.SETOR_INDUSTRIA (ID_SETOR_INDUSTRIA, CODIGO_SETOR, DESCRICAO) VALUES (8, 80, 'Recepção')");
    struct Caso {
        const char* nome;
        const char* colunas;
        const char* valores;
        const char* lidas;   // columns read back
        // One value for each column in `lidas`, in the same order.
        QVariantList gravadas;
    };
    // In the abatement case both defaults become "AB", where the new-row test, with only the
    // occurrence marked, gets "OC". The two cases with an option at 0 show that values depending
    // on it are emptied on save and not kept for later.
    const Caso casos[] = {
        {"attachment of exactly 100 Mb", "TAMANHO_MAXIMO_ANEXO", "100", "TAMANHO_MAXIMO_ANEXO", {100}},
        {"abatement comes before the occurrence", "ABATIMENTO_TITULO_DEVOLUCAO, CODIGO_BAIXA_DEVOLUCAO", "1, 3",
         "DEVOLUCAO_FINANCEIRA_DEFAULT, DEVOLUCAO_MT_PRIMA_DEFAULT", {"AB", "AB"}},
        {"without quality control no reception block", "BRC_CONTROLE_QUALIDADE, BRC_BLOQUEIO_RECEPCAO_SETOR", "0, 8",
         "BRC_BLOQUEIO_RECEPCAO_SETOR", {QVariant()}},
        {"without workflow no block reasons", "UTILIZA_WORKFLOW_PRODUTOS, ID_MOTIVO_INATIVAR_INCLUSAO", "0, 5",
         "ID_MOTIVO_INATIVAR_INCLUSAO", {QVariant()}},
        {"the tolerance in days is stored", "TIPO_TOLERANCIA_PRAZO_PAGTO, VALOR_TOLERANCIA_PRAZO_PAGTO", "'D', 12",
         "VALOR_TOLERANCIA_PRAZO_PAGTO", {12}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("DELETE FROM NORIX_MAT.PARAMETRO_MATERIAIS");
        parametro(1, 1, QLatin1String(c.colunas), QLatin1String(c.valores));
        // The marker gives the save something to write, and reading it back proves that the row
        // was really stored, not just that the window closed.
        salva(1, [&] { campo("COMPLEMENTO_TITULO")->SetAsString("gravado"); });
        const Rows r = rows(QStringLiteral("SELECT COMPLEMENTO_TITULO, %1 FROM NORIX_MAT.PARAMETRO_MATERIAIS").arg(c.lidas));
        // The marker is joined to the expected values to form one row, for example {"gravado",
        // "AB", "AB"} for the abatement case.
        EXPECT_EQ(r, (Rows{QVariantList{"gravado"} + c.gravadas}));
    }
}

// ---- Server jobs ---------------------------------------------------------------------------------

TEST_F(ParametrosRegras, TheDeliveryNoticeJobFollowsItsOptionAndHour)
{
    const QString avisoPrazo = QStringLiteral("ENVIA_NOTIF_PRAZO_ENTREGA, ID_AUTO_TEXTO_PRAZO_ENTREGA");
    // The option starts off but the auto text is already there, so the first save has to supply
    // only the option and the hour.
    parametro(1, 1, avisoPrazo, "0, 7");
    job(50);   // someone else's job

    // An hour already past today runs first tomorrow.
    salva(1, [&] {
        campo("ENVIA_NOTIF_PRAZO_ENTREGA")->SetAsInteger(1);
        campo("HR_EXECUCAO_PRAZO_ENTREGA")->SetAsString("07:30");
    });
    // 07:30 is before the fixed 10:00, so the first run falls on 11/03. The new job takes 51, one
    // above the highest number in the queue, and job 50 is untouched.
    EXPECT_EQ(jobs(), (Rows{{50, "11/03/2026 10:00", QVariant()}, {51, "11/03/2026 07:30", " sysdate + 1"}}));
    // The company code is written into the job's text as the argument, here 1, so every company
    // needs a delivery-notice job of its own.
    EXPECT_EQ(rows("SELECT WHAT FROM NORIX.DBA_JOBS WHERE JOB = 51"),
              (Rows{{" begin   norix.set_nls_parameters;     norix_mat.pkg_ordem_compra.notificar_prazo_oc(1);    COMMIT;       "
                     " end;             "}}));
    EXPECT_EQ(rows("SELECT NUMERO_JOB_PRAZO_ENTREGA, HR_EXECUCAO_PRAZO_ENTREGA FROM NORIX_MAT.PARAMETRO_MATERIAIS"),
              (Rows{{51, "07:30"}}));

    // Neither option nor hour changed: the job stays as it is.
    exec("UPDATE NORIX.DBA_JOBS SET INTERVAL = 'intocado' WHERE JOB = 51");
    salva(1, [&] { campo("COMPLEMENTO_TITULO")->SetAsString("outro"); });
    // The altered interval is still there, so the job was neither dropped and created again nor
    // rewritten by a save that changed only another column.
    EXPECT_EQ(jobs().last(), (QVariantList{51, "11/03/2026 07:30", "intocado"}));

    // A later hour runs first today, under the next number after the drop.
    salva(1, [&] { campo("HR_EXECUCAO_PRAZO_ENTREGA")->SetAsString("16:45"); });
    // 16:45 is still to come on 10/03. The interval is back to its normal text, which shows a new
    // job; it gets 51 again because dropping the old one left 50 as the highest.
    EXPECT_EQ(jobs(), (Rows{{50, "11/03/2026 10:00", QVariant()}, {51, "10/03/2026 16:45", " sysdate + 1"}}));

    // A stored number whose job was removed on the server is used again.
    exec("DELETE FROM NORIX.DBA_JOBS WHERE JOB = 51");
    // With job 60 in the queue a fresh number would be 61. Seeing 51 in the next result therefore
    // proves that the number stored in the row was used.
    job(60);
    salva(1, [&] { campo("HR_EXECUCAO_PRAZO_ENTREGA")->SetAsString("08:00"); });
    EXPECT_EQ(jobs(), (Rows{{50, "11/03/2026 10:00", QVariant()}, {51, "11/03/2026 08:00", " sysdate + 1"},
                            {60, "11/03/2026 10:00", QVariant()}}));

    // Midnight goes in as the date alone, which the server's mask reads as midnight.
    salva(1, [&] { campo("HR_EXECUCAO_PRAZO_ENTREGA")->SetAsString("00:00"); });
    // This time job 51 did exist, so it was dropped and the replacement took the next free number
    // after 60.
    EXPECT_EQ(jobs().last(), (QVariantList{61, "11/03/2026 00:00", " sysdate + 1"}));

    // Off: the job goes and its number with it; the hour stays.
    salva(1, [&] { campo("ENVIA_NOTIF_PRAZO_ENTREGA")->SetAsInteger(0); });
    // The two that remain are the unrelated jobs 50 and 60.
    EXPECT_EQ(jobs().size(), 2);
    EXPECT_EQ(rows("SELECT NUMERO_JOB_PRAZO_ENTREGA, HR_EXECUCAO_PRAZO_ENTREGA FROM NORIX_MAT.PARAMETRO_MATERIAIS"),
              (Rows{{QVariant(), "00:00"}}));
}

TEST_F(ParametrosRegras, TheRequisitionCancelJobRunsDailyAtTheStoredHour)
{
    // Row key 1 and company 2 are different, so the 2 expected in the job's text can only be the
    // company code.
    parametro(1, 2, "CANCELAR_REQUISICAO_AUTOMATIC, DIAS_REQUISICAO", "1, 5");
    editaEmpresa(2, [&](Detalhe& d) {
        d.PageControl1->ClickTab(d.tbRequisicoes);
        d.PageControl6->ClickTab(d.tsCancelaAutoRequisicoes);
        // Typed into the control, not set on the field, so the entry itself is covered: "2100"
        // must become 21:00, which is stored as 21 / 24 = 0.875 of a day. The delivery-notice
        // hour, by contrast, is kept as text.
        gui::typeAndLeave(*d.edtHoraExecCancelaRequisicoes, "2100");
        gui::click(*d.B_Grava);
        EXPECT_TRUE(d.ModalEnded());
    });
    user.verify();
    // 21:00 is after the fixed 10:00, so the first run is the same day, and an empty queue gives
    // number 1.
    EXPECT_EQ(jobs(), (Rows{{1, "10/03/2026 21:00", " sysdate + 1"}}));
    EXPECT_EQ(rows("SELECT WHAT FROM NORIX.DBA_JOBS"),
              (Rows{{" begin   norix.set_nls_parameters;     norix_mat.pkg_requisicao.cancelar_requisicao_automatica(2);"
                     "    COMMIT;        end;             "}}));
    EXPECT_EQ(rows("SELECT NUMERO_JOB_CANCELAMENTO_REQ, HR_EXECUCAO_CANCELAMENTO_REQ FROM NORIX_MAT.PARAMETRO_MATERIAIS"),
              (Rows{{1, 0.875}}));
}

TEST_F(ParametrosRegras, ASaveRefusedAfterTheJobStepsLeavesTheJobsAndTheRowAsTheyWere)
{
    parametro(1, 1, "ENVIA_NOTIF_PRAZO_ENTREGA, ID_AUTO_TEXTO_PRAZO_ENTREGA, HR_EXECUCAO_PRAZO_ENTREGA, NUMERO_JOB_PRAZO_ENTREGA",
              "1, 7, '07:30', 9");
    // The job has to exist under the number stored in the row, otherwise there would be nothing to
    // drop and nothing to bring back.
    job(9);
    editaEmpresa(1, [&](Detalhe& d) {
        // Switched off, the job is dropped ... then the workflow check refuses the row.
        campo("ENVIA_NOTIF_PRAZO_ENTREGA")->SetAsInteger(0);
        campo("UTILIZA_WORKFLOW_PRODUTOS")->SetAsInteger(1);
        user.expectMessage("Ao marcar a opção \"Utiliza Workflow para Produtos\", o Motivo Inativar Inclusão torna-se obrigatório")
            .answer(ui::mrOk);
        gui::click(*d.B_Grava);
        EXPECT_FALSE(d.ModalEnded());
        // ... so the job is back on the server and the row still knows its number.
        EXPECT_EQ(jobs().size(), 1);
        // The rollback restores the server side only; the field in the open editor has to be put
        // back as well. Without its 9, the corrected save would not know which job to drop.
        EXPECT_EQ(campo("NUMERO_JOB_PRAZO_ENTREGA")->AsInteger(), 9);

        // Corrected, the save drops the job for good.
        campo("UTILIZA_WORKFLOW_PRODUTOS")->SetAsInteger(0);
        gui::click(*d.B_Grava);
        EXPECT_TRUE(d.ModalEnded());
    });
    user.verify();
    EXPECT_TRUE(jobs().isEmpty());
    EXPECT_EQ(rows("SELECT NUMERO_JOB_PRAZO_ENTREGA FROM NORIX_MAT.PARAMETRO_MATERIAIS"), (Rows{{QVariant()}}));
}

TEST_F(ParametrosRegras, TheReserveJobIsSharedByTheCompaniesThatUseIt)
{
    const QString reserva = QStringLiteral("GERA_RESERVA_PREVENTIVA, ALMOXARIFADO_RESERVA, DIAS_EXECUCAO_RESERVA, HR_EXECUCAO_RESERVA");
    // Company 1 already uses job 7 at 0.25 of a day, which is 06:00, the hour quoted in the
    // question below.
    parametro(1, 1, reserva + ", NUMERO_JOB_RESERVA", "1, 2, 0, 0.25, 7");
    // Company 2 has the warehouse and the days but neither the option nor an hour; those come from
    // the edit.
    parametro(2, 2, "ALMOXARIFADO_RESERVA, DIAS_EXECUCAO_RESERVA", "2, 3");
    exec("INSERT INTO NORIX.DBA_JOBS (JOB, WHAT, NEXT_DATE, INTERVAL) VALUES (7, 'reserva', SYSDATE, 'trunc(SYSDATE) + 1 +  0.25')");
    const QString pergunta =
        QStringLiteral("Atenção! Já existe um outro JOB cadastrado no horário: 06:00  , deseja realmente alterar o horário do JOB?");

    // Another hour: the user is asked; No leaves everything as it was.
    editaEmpresa(2, [&](Detalhe& d) {
        campo("GERA_RESERVA_PREVENTIVA")->SetAsInteger(1);
        // 0.375 of a day is 09:00. It differs from the 06:00 of the existing job, and that
        // difference is what raises the question.
        campo("HR_EXECUCAO_RESERVA")->SetAsFloat(0.375);
        user.expectMessage(pergunta).withType(ui::mtConfirmation).withButtons({ui::mbYes, ui::mbNo}).answer(ui::mrNo);
        gui::click(*d.B_Grava);
        EXPECT_FALSE(d.ModalEnded());
        // After No the company is not tied to the shared job either. The window stays open with
        // the edits in place, so a second click asks again.
        EXPECT_TRUE(campo("NUMERO_JOB_RESERVA")->IsNull());

        // Yes moves the one job to the new hour and gives the first company the same hour.
        user.expectMessage(pergunta).answer(ui::mrYes);
        gui::click(*d.B_Grava);
        EXPECT_TRUE(d.ModalEnded());
    });
    user.verify();
    // Dropped first, so the new number is the first of an empty queue.
    EXPECT_EQ(jobs(), (Rows{{1, "11/03/2026 09:00", "trunc(SYSDATE) + 1 +  0.375"}}));
    EXPECT_EQ(rows("SELECT WHAT FROM NORIX.DBA_JOBS"),
              (Rows{{" begin      NORIX_MAN.PKG_PREVENTIVA_EQUIPAMENTO.GERA_REQUISICAO_RESERVADO;     COMMIT;        end;             "}}));
    // Company 1 was not open in the editor, yet its hour and job number must follow. If they did
    // not, it would still point to job 7, which is gone.
    EXPECT_EQ(rows("SELECT CODIGO_EMPRESA, HR_EXECUCAO_RESERVA, NUMERO_JOB_RESERVA FROM NORIX_MAT.PARAMETRO_MATERIAIS "
                   "ORDER BY CODIGO_EMPRESA"),
              (Rows{{1, 0.375, 1}, {2, 0.375, 1}}));

    // Off in one company: the other still uses the job.
    salva(1, [&] { campo("GERA_RESERVA_PREVENTIVA")->SetAsInteger(0); });
    // Company 2 still has the option on, so the job may not be dropped yet.
    EXPECT_EQ(jobs().size(), 1);
    // Off in the last one: the job goes.
    salva(2, [&] { campo("GERA_RESERVA_PREVENTIVA")->SetAsInteger(0); });
    EXPECT_TRUE(jobs().isEmpty());
    EXPECT_EQ(rows("SELECT NUMERO_JOB_RESERVA FROM NORIX_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = 2"), (Rows{{QVariant()}}));
}

TEST_F(ParametrosRegras, ANewCompanyThatMovesTheReserveJobMovesTheJobItself)
{
    // Key 100, company 1 and job 7 are all different numbers, so a mix-up between them would show
    // in the result.
    parametro(100, 1, "GERA_RESERVA_PREVENTIVA, ALMOXARIFADO_RESERVA, DIAS_EXECUCAO_RESERVA, HR_EXECUCAO_RESERVA, NUMERO_JOB_RESERVA",
              "1, 2, 0, 0.25, 7");
    exec("INSERT INTO NORIX.DBA_JOBS (JOB, WHAT, NEXT_DATE, INTERVAL) VALUES (7, 'reserva', SYSDATE, 'trunc(SYSDATE) + 1 +  0.25')");
    auto& l = abreLista();
    user.onModal("TF_Parametros_Materiais_Detalhe", [&](ui::TForm& f) {
        auto& d = static_cast<Detalhe&>(f);
        campo("CODIGO_EMPRESA")->SetAsInteger(2);
        campo("PORTA_IMPRESSAO_ETIQUETAS")->SetAsString("LPT1");
        // DIAS_EXECUCAO_RESERVA is not listed because a new row already comes with 0, and only a
        // negative value is refused.
        for (const char* c : {"DIAS_FUTUROS_ESTOQUE", "TIPO_MOV_DEVOLUCAO_ENTRADA", "TIPO_MOV_CANCEL_DEVOL_ENTRADA",
                              "TIPO_MOV_CANCEL_DEVOL_SAIDA", "GERAR_OCORRENCIA", "ID_OCORRENCIA_DEVOLUCAO",
                              "GERA_RESERVA_PREVENTIVA", "ALMOXARIFADO_RESERVA"})
            campo(c)->SetAsInteger(1);
        campo("HR_EXECUCAO_RESERVA")->SetAsFloat(0.375);
        user.expectMessage("Atenção! Já existe um outro JOB cadastrado no horário: 06:00  , deseja realmente alterar o "
                           "horário do JOB?")
            .answer(ui::mrYes);
        gui::click(*d.B_Grava);
        EXPECT_TRUE(d.ModalEnded());
        return ui::mrNone;
    });
    gui::click(*l.B_Novo);
    user.verify();
    // There is one job, at the new hour: job 7 was replaced, not joined by a second one.
    EXPECT_EQ(jobs(), (Rows{{1, "11/03/2026 09:00", "trunc(SYSDATE) + 1 +  0.375"}}));
    EXPECT_EQ(rows("SELECT CODIGO_EMPRESA, HR_EXECUCAO_RESERVA, NUMERO_JOB_RESERVA FROM NORIX_MAT.PARAMETRO_MATERIAIS "
                   "ORDER BY CODIGO_EMPRESA"),
              (Rows{{1, 0.375, 1}, {2, 0.375, 1}}));
}

TEST_F(ParametrosRegras, TheMonitoringJobIsCreatedByTheFirstCompanyAndDroppedByTheLast)
{
    const QString monitora = QStringLiteral(
        "ID_AUTO_TEXTO_MONITORAR, QTD_HORAS_SOLICITACAO_URGENTE, QTD_HORAS_SOLICITACAO_NORMAL, QTD_HORAS_PROCESSO_COMPRA, "
        "QTD_HORAS_REQUISICAO_MATERIAL, EMAIL_DESTINATARIO");
    // Everything monitoring requires is stored in advance, so from here on each save only has to
    // switch MONITORAR_PROCESSA_COMPRA.
    parametro(1, 1, monitora, "7, 2, 24, 4, 8, 'compras@exemplo.com.br'");
    parametro(2, 2, monitora, "7, 2, 24, 4, 8, 'compras@exemplo.com.br'");
    // A save that fails when the row is written tells of no job, and leaves none.
    editaEmpresa(1, [&](Detalhe& d) {
        campo("MONITORAR_PROCESSA_COMPRA")->SetAsInteger(1);
        // Company 2's key: the update of the row breaks the primary key.
        campo("ID_PARAMETRO_MATERIAIS")->SetAsInteger(2);
        // The error from the database is the one message expected. A notice that a job was created
        // would be wrong here, because the row that needs it was not written.
        user.expectMessageContaining("ORA-00001").answer(ui::mrOk);
        gui::click(*d.B_Grava);
        EXPECT_FALSE(d.ModalEnded());
        user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
        gui::click(*d.B_Sair);
    });
    user.verify();
    EXPECT_TRUE(jobs().isEmpty());
    // Nor does a save whose commit fails after the job was made: the news waits for the commit.
    editaEmpresa(1, [&](Detalhe& d) {
        campo("MONITORAR_PROCESSA_COMPRA")->SetAsInteger(1);
        // The original handler is kept so it can be called from the wrapper and put back
        // afterwards. The wrapper holds its own copy, since reading d.OnCommit from inside would
        // call the wrapper itself again.
        const auto confirma = d.OnCommit;
        d.OnCommit = [confirma](bool exclusao) {
            // The real handler runs first and the failure comes after it, so the job has already
            // been made when the save breaks off. Success may therefore be announced only once the
            // commit has gone through.
            confirma(exclusao);
            throw core::Exception(QStringLiteral("Falha ao confirmar a gravação"));
        };
        user.expectMessageContaining("Falha ao confirmar a gravação").answer(ui::mrOk);
        gui::click(*d.B_Grava);
        EXPECT_FALSE(d.ModalEnded());
        // Restored before leaving, so the simulated failure cannot affect the rest of the editor's
        // life.
        d.OnCommit = confirma;
        user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
        gui::click(*d.B_Sair);
    });
    user.verify();
    EXPECT_TRUE(jobs().isEmpty());

    // Saves one company with monitoring on (1) or off (0) and returns the job numbers left in the
    // queue. A null `mensagem` means that the save must stay silent, which `salva` checks through
    // `user.verify()`.
    const auto monitoramento = [&](int empresa, int ligado, const char* mensagem) {
        SCOPED_TRACE(empresa);
        if (mensagem)
            user.expectMessage(QString::fromUtf8(mensagem)).withType(ui::mtInformation).answer(ui::mrOk);
        salva(empresa, [&] { campo("MONITORAR_PROCESSA_COMPRA")->SetAsInteger(ligado); });
        return rows("SELECT JOB FROM NORIX.DBA_JOBS");
    };
    // The first company to switch it on creates the job and is told its number, 200000. This job
    // is not numbered from the highest in the queue, which would have given 1.
    EXPECT_EQ(monitoramento(1, 1, "Serviço de monitoramento CRIADO com sucesso! (Job 200000)"), (Rows{{200000}}));
    EXPECT_EQ(monitoramento(2, 1, nullptr), (Rows{{200000}}));
    // Company 1 leaves while company 2 still monitors, so the job stays and nothing is said. Only
    // the next call, which switches off the last user, drops it and reports that.
    EXPECT_EQ(monitoramento(1, 0, nullptr), (Rows{{200000}}));
    EXPECT_EQ(monitoramento(2, 0, "Serviço de monitoramento EXCLUÍDO com sucesso! (Job 200000)"), Rows{});
    // Unchanged and off: no statement, no message.
    EXPECT_EQ(monitoramento(2, 0, nullptr), Rows{});
}

} // namespace
