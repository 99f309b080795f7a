// The parts of the materials-parameters editor written apart from the row: the numeric code ranges
// of the system configuration, the quotation participant bands, the purchase users, the materials
// that need a bar-code reading (picked in the family and group search) and the groups' product lines.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>

#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal5.h"
#include "globals/U_NORIX.h"
#include "materials/U_Parametros_Materiais.h"
#include "materials/U_Parametros_Materiais_Detalhe.h"
#include "materials/U_PesquisaMaterialFamiliaGrupo.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"
#include "tests/materials/materials_fixture.h"

namespace {

using namespace materiais;

using Pesquisa = TF_PesquisaMaterialFamiliaGrupo;

// Adds to the base fixture what the editor's side lists need: the two global search windows,
// companies visible to the user and a configuration row. Most tests run their steps inside edita,
// which opens the editor and hands it over.
class ParametrosListas : public materiais::MateriaisTest {
protected:
    void SetUp() override
    {
        MateriaisTest::SetUp();
        // The searches are reached through global pointers that CreateForm fills. The purchase
        // users are picked in TF_PesquisaGlobal and the product lines in TF_PesquisaGlobal5.
        ui::Application->CreateForm(F_PesquisaGlobal);
        ui::Application->CreateForm(F_PesquisaGlobal5);
        for (auto [codigo, razao] : {std::pair{1, "Comercial Exemplo Ltda"}, {2, "Frigorífico Exemplo S.A."}})
            exec("INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (:1, :2)",
                 {codigo, QString::fromUtf8(razao)});
        exec("INSERT INTO NORIX.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES (USER, 1)");
        exec("INSERT INTO NORIX.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES (USER, 2)");
        // The range test updates this row instead of inserting one, and expects to find exactly
        // one row afterwards. It starts with the control switched off.
        exec("INSERT INTO NORIX.CONFIG_NORIX (FAIXA_NUMERICA_ATIVAR) VALUES (0)");
    }
    void TearDown() override
    {
        // The base is torn down first and the pointers are cleared afterwards. They are globals
        // that outlive the fixture, and the next SetUp fills them again.
        MateriaisTest::TearDown();
        F_PesquisaGlobal = nullptr;
        F_PesquisaGlobal5 = nullptr;
    }
    // A row the save accepts as it is.
    void parametro(int id, int empresa, const QString& colunas = {}, const QString& valores = {})
    {
        // Extra columns and values are appended with their own leading comma, and must be given
        // together and in the same number. For example, "UTILIZA_NORMATIVA_BRC" with "1" ends the
        // column list with that name and the values with 0.5, 1. A column already named here
        // cannot be passed again.
        exec(QStringLiteral("INSERT INTO NORIX_MAT.PARAMETRO_MATERIAIS (ID_PARAMETRO_MATERIAIS, CODIGO_EMPRESA, "
                            "PORTA_IMPRESSAO_ETIQUETAS, DIAS_FUTUROS_ESTOQUE, TIPO_MOV_DEVOLUCAO_ENTRADA, "
                            "TIPO_MOV_CANCEL_DEVOL_ENTRADA, TIPO_MOV_CANCEL_DEVOL_SAIDA, GERAR_OCORRENCIA, "
                            "ID_OCORRENCIA_DEVOLUCAO, TAMANHO_MAXIMO_ANEXO, CANCELAR_REQUISICAO_AUTOMATIC, "
                            "DIAS_REQUISICAO, HR_EXECUCAO_CANCELAMENTO_REQ%1) "
                            "VALUES (%2, %3, 'LPT1', 30, 20, 21, 22, 1, 1, 5, 1, 30, 0.5%4)")
                 .arg(colunas.isEmpty() ? QString() : QStringLiteral(", ") + colunas)
                 .arg(id)
                 .arg(empresa)
                 .arg(valores.isEmpty() ? QString() : QStringLiteral(", ") + valores));
    }
    // Opens the editor on the stored row of `empresa`, as the user does with B_Altera.
    void edita(int empresa, const std::function<void(Detalhe&)>& usuario)
    {
        auto& l = abreLista();
        // ASSERT leaves this helper and not the calling test, so with a missing company the test
        // goes on without the callback having run.
        ASSERT_TRUE(q().Locate("CODIGO_EMPRESA", empresa));
        // Set by the handler, so a click that opens nothing fails here instead of skipping the
        // callback's checks in silence.
        bool abriu = false;
        user.onModal("TF_Parametros_Materiais_Detalhe", [&](ui::TForm& f) {
            abriu = true;
            usuario(static_cast<Detalhe&>(f));
            // Covers a callback that leaves the editor open. Callbacks that end it themselves do
            // so through the save button or sai.
            return ui::mrCancel;
        });
        // The modal runs inside this click, so the references captured by the handler are still
        // valid and abriu can be read on the next line.
        gui::click(*l.B_Altera);
        EXPECT_TRUE(abriu);
    }
    // Leaves the editor without saving. A window whose modal has already ended is left alone, so
    // B_Sair is not clicked on an editor that is closing.
    void sai(Detalhe& d)
    {
        if (!d.ModalEnded())
            gui::click(*d.B_Sair);
    }
    // Codes in key 1 of the key list, as the caller of the material search reads them.
    QVariantList chave1()
    {
        // Read in number order, so the result does not depend on the order in which the materials
        // were marked.
        QVariantList codigos;
        for (const QVariantList& r : rows("SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY NUMERO"))
            codigos << r[0];
        return codigos;
    }
    // Returns the field's values in the dataset's own order, so comparing them checks the sorting
    // too. It leaves the cursor at the end; a test that needs a certain row has to call Locate
    // afterwards.
    static QVariantList coluna(db::TDataSet& ds, const QString& campo)
    {
        QVariantList valores;
        for (ds.First(); !ds.Eof(); ds.Next())
            valores << ds.FieldByName(campo)->Value();
        return valores;
    }
    // Builds two families, three groups and four materials. Parents go in before children, because
    // the last insert for each material reads its names from the rows already there.
    void catalogo()
    {
        exec("INSERT INTO NORIX_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (1, 'Embalagens')");
        exec("INSERT INTO NORIX_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (2, 'Peças')");
        // Group code 2 exists in both families, as Fitas and as Rolamentos, so a group is
        // identified by family and group together. The searches rely on this to tell the two
        // filters apart.
        for (auto [familia, grupo, nome] : {std::tuple{1, 1, "Caixas"}, {1, 2, "Fitas"}, {2, 2, "Rolamentos"}})
            exec("INSERT INTO NORIX_MAT.GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, NOME, ATIVO) VALUES (:1, :2, :3, 1)",
                 {familia, grupo, QString::fromUtf8(nome)});
        struct M {
            int codigo, familia, grupo;
            const char* nome;
        };
        for (const M& m : {M{100, 1, 1, "Caixa papelão"}, {101, 1, 2, "Fita adesiva"}, {201, 2, 2, "Rolamento 6204"},
                           {300, 1, 1, "Caixa madeira"}}) {
            exec("INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO, SITUACAO) "
                 "VALUES (:1, :2, :3, :4, 'D')",
                 {m.codigo, QString::fromUtf8(m.nome), m.familia, m.grupo});
            // V_MATERIAL is filled here as a plain table. The group is joined on the family as
            // well: on the group code alone, material 101 would come out twice, once under Fitas
            // and once under Rolamentos.
            exec("INSERT INTO NORIX_MAT.V_MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, FAMILIA, CODIGO_GRUPO, GRUPO) "
                 "SELECT M.CODIGO_MATERIAL, M.NOME, M.CODIGO_FAMILIA, F.NOME, M.CODIGO_GRUPO, G.NOME "
                 "FROM NORIX_MAT.MATERIAL M, NORIX_MAT.FAMILIA F, NORIX_MAT.GRUPO G "
                 "WHERE F.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_FAMILIA = M.CODIGO_FAMILIA "
                 "AND G.CODIGO_GRUPO = M.CODIGO_GRUPO AND M.CODIGO_MATERIAL = :1",
                 {m.codigo});
        }
        // Another company already reads material 300 by bar code.
        exec("INSERT INTO NORIX_MAT.MATERIAL_SAIDA_CODBARRAS (ID_MATERIAL_SAIDA_CODBARRAS, CODIGO_EMPRESA, "
             "CODIGO_MATERIAL, TIPO_CODIGO_BARRA) VALUES (90, 2, 300, 1)");
    }

};

// ---- numeric code ranges ----------------------------------------------------------------------

TEST_F(ParametrosListas, CodeRangesAreRefusedWhenTheyOverlapAndWrittenAtOnceOtherwise)
{
    parametro(1, 1);
    struct Caso {
        const char* nome;
        QStringList faixas;      // supplies, products and services: start and end ("" left empty)
        bool ativa;
        // Three states matter: 1 is in use, 0 refuses the activation, and NULL does not refuse it.
        // The case with QVariant() gets as far as the range conflict instead of the register
        // message.
        QVariant cadastroNovo;   // ATIVA_CAD_PRODUTO_SUPRIMENTO
        const char* mensagem;    // none: accepted
        const char* foco;
    };
    // Ranges include both ends, so 1 to 1000 against 1000 to 1999 conflicts. The message and the
    // focus name the range that has an end inside the other: with supplies 1 to 5000 and services
    // 2000 to 2999 it is the services. Empty fields compare as 0 to 0, which is why a wholly empty
    // set is reported as a conflict.
    const Caso casos[] = {
        {"apart", {"1", "999", "1000", "1999", "2000", "2999"}, true, 1, nullptr, nullptr},
        {"the newest register not in use", {"1", "999", "1000", "1999", "2000", "2999"}, true, 0,
         "Atenção! para ativar o controle de faixas numéricas é necessario que esteja ativa a utilização da versão "
         "mais recente do cadastro de Produtos, Suprimentos e Serviços.",
         "edtSupIni"},
        {"products start on the supplies end", {"1", "999", "999", "1999", "2000", "2999"}, true, QVariant(),
         "Atenção! A Faixa numérica de Suprimentos 1 a 999 conflita com a Faixa de Produtos.", "edtSupIni"},
        {"touching ends", {"1", "1000", "1000", "1999", "2000", "2999"}, true, 1,
         "Atenção! A Faixa numérica de Suprimentos 1 a 1000 conflita com a Faixa de Produtos.", "edtSupIni"},
        {"supplies end among the services", {"1", "2500", "3000", "3999", "2000", "2999"}, true, 1,
         "Atenção! A Faixa numérica de Suprimentos 1 a 2500 conflita com a Faixa de Serviços.", "edtSupIni"},
        {"services inside the supplies", {"1", "5000", "6000", "6999", "2000", "2999"}, true, 1,
         "Atenção! A Faixa numérica de Serviços 2000 a 2999 conflita com a Faixa de Suprimentos.", "edtServIni"},
        {"services start among the products", {"1", "999", "1000", "1999", "1500", "2999"}, true, 1,
         "Atenção! A Faixa numérica de Serviços 1500 a 2999 conflita com a Faixa de Produtos.", "edtServIni"},
        {"products inside the services", {"1", "999", "3000", "3500", "2000", "3999"}, true, 1,
         "Atenção! A Faixa numérica de Produtos 3000 a 3500 conflita com a Faixa de Serviços.", "edtProdIni"},
        {"nothing entered counts as zero", {"", "", "", "", "", ""}, true, 1,
         "Atenção! A Faixa numérica de Suprimentos  a  conflita com a Faixa de Produtos.", "edtSupIni"},
        {"one end missing", {"1", "999", "1000", "1999", "2000", ""}, true, 1,
         "Atenção! Informe as Faixas Numéricas para Suprimentos, Produtos e Serviços!", "edtSupIni"},
        {"switched off: stored as entered", {"1", "999", "500", "1999", "", ""}, false, 1, nullptr, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // An accepted case leaves its values in the table, so the row is reset before the next.
        // The old user name and a date ten days back are there to show whether a save touched
        // them.
        exec("UPDATE NORIX.CONFIG_NORIX SET FAIXA_NUMERICA_ATIVAR = 0, FAIXA_NUMERICA_SUPRIMENTO_INI = NULL, "
             "FAIXA_NUMERICA_SUPRIMENTO_FIM = NULL, FAIXA_NUMERICA_PRODUTO_INI = NULL, FAIXA_NUMERICA_PRODUTO_FIM = NULL, "
             "FAIXA_NUMERICA_SERVICO_INI = NULL, FAIXA_NUMERICA_SERVICO_FIM = NULL, "
             "FAIXA_NUMERICA_USUARIO = 'ANTERIOR', FAIXA_NUMERICA_DATA_ATIVACAO = SYSDATE - 10, "
             "ATIVA_CAD_PRODUTO_SUPRIMENTO = :1",
             {c.cadastroNovo});
        edita(1, [&](Detalhe& d) {
            // Same order as Caso::faixas, start and end of supplies, products and services, so one
            // index serves both.
            const std::array<ui::TDBEdit*, 6> edits{d.edtSupIni, d.edtSupFim, d.edtProdIni,
                                                    d.edtProdFim, d.edtServIni, d.edtServFim};
            // Locked until the control is switched on; switched off again, they lock and keep their values.
            for (ui::TDBEdit* e : edits)
                EXPECT_TRUE(e->ReadOnly()) << e->Name().toStdString();
            // The same call switches the control on here and off again further down, as it toggles
            // the box. The edits refuse typing before this step.
            marca(*d.cbControleFaixaNumAtiva);
            for (ui::TDBEdit* e : edits)
                EXPECT_FALSE(e->ReadOnly()) << e->Name().toStdString();
            // Empty entries are skipped, so their fields keep the NULL from the reset instead of
            // receiving an empty text.
            for (int i = 0; i < 6; ++i)
                if (!c.faixas[i].isEmpty())
                    gui::typeAndLeave(*edits[std::size_t(i)], c.faixas[i]);
            // The ranges are typed while the control is on, because the edits are locked
            // otherwise, and it is switched off just before the save. Overlaps such as 1 to 999
            // with 500 to 1999 are then accepted.
            if (!c.ativa) {
                marca(*d.cbControleFaixaNumAtiva);
                EXPECT_TRUE(d.edtSupIni->ReadOnly());
            }
            // Announced before the click, since the message box opens inside it. Cases without a
            // text expect no box.
            if (c.mensagem)
                user.expectMessage(QString::fromUtf8(c.mensagem)).withType(ui::mtError).answer(ui::mrOk);
            gui::click(*d.B_Grava);
            // Checked inside the loop, so a message that did not appear is reported under the case
            // that expected it.
            user.verify();
            if (c.mensagem) {
                // Refused: the window stays open on the entered values, the focus on the first range.
                EXPECT_FALSE(d.ModalEnded());
                EXPECT_EQ(d.ActiveControl()->Name(), QLatin1String(c.foco));
                // Still in edit means that what the user typed is pending and can be corrected.
                // The window has to be left through sai, as the refused save did not close it.
                EXPECT_EQ(d.Q_CONFIG_NORIX->State(), db::dsEdit);
                sai(d);
            } else {
                EXPECT_TRUE(d.ModalEnded());
            }
        });
        // The date is reduced to HOJE when it is less than a day old and to NULL otherwise, since
        // its exact value changes with each run.
        const Rows gravado = committed(
            "SELECT FAIXA_NUMERICA_ATIVAR, FAIXA_NUMERICA_SUPRIMENTO_INI, FAIXA_NUMERICA_SUPRIMENTO_FIM, "
            "FAIXA_NUMERICA_PRODUTO_INI, FAIXA_NUMERICA_PRODUTO_FIM, FAIXA_NUMERICA_SERVICO_INI, "
            "FAIXA_NUMERICA_SERVICO_FIM, FAIXA_NUMERICA_USUARIO, "
            "CASE WHEN FAIXA_NUMERICA_DATA_ATIVACAO > SYSDATE - 1 THEN 'HOJE' END FROM NORIX.CONFIG_NORIX");
        ASSERT_EQ(gravado.size(), 1);
        if (c.mensagem) {
            // A refusal must leave the whole row as it was reset, including the switch: still 0,
            // with the previous user in place.
            EXPECT_EQ(gravado[0], (QVariantList{0, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                                                QVariant(), "ANTERIOR", QVariant()}));
            continue;
        }
        // Built in the order of the SELECT: switch, six ends, user, date. The switched-off case
        // gives 0, 1, 999, 500, 1999 and then four NULLs, two for the services left empty and two
        // for the user and date.
        QVariantList esperado{c.ativa ? 1 : 0};
        for (const QString& f : c.faixas)
            esperado << (f.isEmpty() ? QVariant() : QVariant(f.toInt()));
        // Activating records who and when; switching off forgets both.
        esperado << (c.ativa ? QVariant("NORIX_DEMO") : QVariant()) << (c.ativa ? QVariant("HOJE") : QVariant());
        EXPECT_EQ(gravado[0], esperado);
    }
}

// ---- quotation participant bands ---------------------------------------------------------------

TEST_F(ParametrosListas, ParticipantBandsRefuseOverlapsAndAreWrittenAtOnce)
{
    parametro(1, 1);
    // The stored band the cases are measured against: 100 to 200 with 2 participants, attached to
    // the parameter row by its ID and not by the company.
    exec("INSERT INTO NORIX_MAT.PARAMETRO_COTACAO_PARTICIPANTE (ID_PARAM_COTACAO_PARTICIPANTE, ID_PARAMETRO_MATERIAIS, "
         "VALOR_INICIAL, VALOR_FINAL, QUANTIDADE_PARTICIPANTE) VALUES (50, 1, 100, 200, 2)");
    // The text quotes the stored band and not the one being typed, which is why the three conflict
    // cases share it.
    const QString conflito = QStringLiteral("Operação não realizada! Dados conflitante com registros já cadastrados.\r"
                                            "VALOR INICIAL 100,00  -  VALOR FINAL 200,00  -  PARTICIPANTES 2");
    struct Caso {
        const char* nome;
        const char* inicial;
        const char* final_;
        const char* quantidade;
        QString mensagem;        // empty: accepted
        bool advertencia;        // the ".:: Adivertência ::." box instead of the conflict dialog
        int coluna;
    };
    // The column tells what clashed: 0 when the stored start lies in the new band, 1 for the
    // stored end, 2 for the count. 150 to 300 holds just the stored 200, so 1; 50 to 500 holds
    // both ends and gives 0. Order matters: the accepted 300 to 400 takes the count 3, so the last
    // case needs 4.
    const Caso casos[] = {
        {"stored end inside the new band", "150", "300", "3", conflito, false, 1},
        {"same participant count", "300", "400", "2", conflito, false, 2},
        {"new band around the stored one", "50", "500", "3", conflito, false, 0},
        {"no initial value", "", "300", "3", QStringLiteral("Valor inicial deve ser informado."), true, 0},
        {"no final value", "300", "", "3", QStringLiteral("Valor final deve ser informado."), true, 1},
        {"no participants", "300", "400", "", QStringLiteral("Quantidade participantes deve ser informado."), true, 2},
        {"final not above initial", "500", "500", "3",
         QStringLiteral("Valor final deve ser maior que o valor inicial."), true, 0},
        {"apart, another count", "300", "400", "3", QString(), false, 0},
        // Neither end of the stored band lies inside it: the band is taken.
        {"new band inside a stored one", "120", "180", "4", QString(), false, 0},
    };
    edita(1, [&](Detalhe& d) {
        d.PageControl1->ClickTab(d.Compra);
        d.PageControl4->ClickTab(d.TbsParticipantes);
        EXPECT_EQ(d.Q_Participantes->FieldByName("VALOR_INICIAL")->DisplayText(), "100,00");
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            // Starts a new row in the grid's dataset. The previous case must have been posted or
            // dropped by then, or this would act on its leftovers.
            gui::click(*d.B_Adiciona);
            ASSERT_EQ(d.Q_Participantes->State(), db::dsInsert);
            // A new band starts at the initial value whatever column the previous refusal had
            // selected.
            EXPECT_EQ(d.dbgParticipantes->SelectedIndex(), 0);
            // What the user types in the grid's cells; leaving the row posts it.
            for (auto [campo, texto] : {std::pair{"VALOR_INICIAL", c.inicial}, {"VALOR_FINAL", c.final_},
                                        {"QUANTIDADE_PARTICIPANTE", c.quantidade}})
                if (*texto)
                    d.Q_Participantes->FieldByName(campo)->SetText(QLatin1String(texto));
            if (c.mensagem.isEmpty()) {
                d.Q_Participantes->Post();
                continue;
            }
            // The two boxes are told apart by different marks: the warning by its caption, the
            // conflict by its information type.
            auto& esperado = user.expectMessage(c.mensagem).answer(ui::mrOk);
            if (c.advertencia)
                esperado.withCaption(".:: Adivertência ::.");
            else
                esperado.withType(ui::mtInformation);
            // The refusal shows its message and then aborts the Post, so the caller sees EAbort,
            // the exception that raises no second box, and the row stays pending for correction.
            EXPECT_THROW(d.Q_Participantes->Post(), core::EAbort);
            user.verify();
            EXPECT_EQ(d.dbgParticipantes->SelectedIndex(), c.coluna);
            // The delete button drops the refused band.
            gui::click(*d.B_Exclui);
            // On a row that was not yet posted, the delete button cancels the insert without
            // asking. For a stored band it asks first, as the next test shows.
            EXPECT_EQ(d.Q_Participantes->State(), db::dsBrowse);
        }
        // Amounts and counts out of their ranges cannot be entered at all.
        gui::click(*d.B_Adiciona);
        // These texts are tried one after another on the same new row. Counts of 6 and 0, an
        // initial value of 0 and a final value of 1000000000 are refused by the field itself,
        // before a Post is attempted.
        for (auto [campo, texto] : {std::pair{"QUANTIDADE_PARTICIPANTE", "6"}, {"QUANTIDADE_PARTICIPANTE", "0"},
                                    {"VALOR_INICIAL", "0"}, {"VALOR_FINAL", "1000000000"}}) {
            SCOPED_TRACE(texto);
            EXPECT_THROW(d.Q_Participantes->FieldByName(campo)->SetText(QLatin1String(texto)), core::Exception);
            // The refused text must leave no trace, so the field is still NULL for the next
            // attempt.
            EXPECT_TRUE(d.Q_Participantes->FieldByName(campo)->IsNull());
        }
        gui::click(*d.B_Exclui);
        // Band 120 was added after band 300 yet comes before it, so the list is kept in order of
        // the initial value.
        EXPECT_EQ(coluna(*d.Q_Participantes, "VALOR_INICIAL"), (QVariantList{100, 120, 300}));
        // Leaves without saving the parameter row. The bands found in the table afterwards were
        // therefore written by their own Post.
        sai(d);
    });
    // Written at once, with its key from the sequence, though the row was never saved.
    EXPECT_EQ(committed("SELECT ID_PARAMETRO_MATERIAIS, VALOR_INICIAL, VALOR_FINAL, QUANTIDADE_PARTICIPANTE "
                        "FROM NORIX_MAT.PARAMETRO_COTACAO_PARTICIPANTE ORDER BY VALOR_INICIAL"),
              (Rows{{1, 100, 200, 2}, {1, 120, 180, 4}, {1, 300, 400, 3}}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX_MAT.PARAMETRO_COTACAO_PARTICIPANTE "
                   "WHERE ID_PARAM_COTACAO_PARTICIPANTE IS NULL"),
              (Rows{{0}}));
}

TEST_F(ParametrosListas, ABandIsDeletedOnlyFromTheGridAfterConfirmation)
{
    parametro(1, 1);
    for (auto [id, inicial, final_, quantidade] : {std::tuple{50, 100, 200, 2}, {51, 300, 400, 3}})
        exec("INSERT INTO NORIX_MAT.PARAMETRO_COTACAO_PARTICIPANTE (ID_PARAM_COTACAO_PARTICIPANTE, "
             "ID_PARAMETRO_MATERIAIS, VALOR_INICIAL, VALOR_FINAL, QUANTIDADE_PARTICIPANTE) VALUES (:1, 1, :2, :3, :4)",
             {id, inicial, final_, quantidade});
    edita(1, [&](Detalhe& d) {
        d.PageControl1->ClickTab(d.Compra);
        d.PageControl4->ClickTab(d.TbsParticipantes);
        // The second band is made current, so a delete on the wrong row would take band 100 and
        // show in the last check.
        ASSERT_TRUE(d.Q_Participantes->Locate("VALOR_INICIAL", 300));
        // Without the focus in the grid the button asks nothing and deletes nothing.
        gui::click(*d.B_Exclui);
        ASSERT_TRUE(gui::focus(*d.dbgParticipantes));
        // Positioned again after the focus change, so the question and the delete refer to band
        // 300.
        ASSERT_TRUE(d.Q_Participantes->Locate("VALOR_INICIAL", 300));
        // Answering no must keep the band: were it deleted here, the confirmed delete that follows
        // would take band 100 as well.
        user.expectMessage("Deseja excluir registro?").withButtons(ui::mbYesNo).answer(ui::mrNo);
        gui::click(*d.B_Exclui);
        user.expectMessage("Deseja excluir registro?").withButtons(ui::mbYesNo).answer(ui::mrYes);
        gui::click(*d.B_Exclui);
        EXPECT_EQ(coluna(*d.Q_Participantes, "VALOR_INICIAL"), (QVariantList{100}));
        sai(d);
    });
    EXPECT_EQ(committed("SELECT ID_PARAM_COTACAO_PARTICIPANTE FROM NORIX_MAT.PARAMETRO_COTACAO_PARTICIPANTE"),
              (Rows{{50}}));
}

// ---- purchase users ---------------------------------------------------------------------------

TEST_F(ParametrosListas, PurchaseUsersAreChosenAmongTheSystemsUsersAndRemoved)
{
    parametro(1, 1, "PERMITE_BAIXAR_DIVERGENCIA_NE", "1");
    // Users are written straight into the Oracle dictionary tables, the source the search draws
    // on. VISITANTE gets no grant below, so it must not be offered.
    exec("INSERT INTO SYS.USER$ (USER#, NAME, TYPE#) VALUES (501, 'COMPRADOR', 1)");
    exec("INSERT INTO SYS.USER$ (USER#, NAME, TYPE#) VALUES (502, 'ALMOXARIFE', 1)");
    exec("INSERT INTO SYS.USER$ (USER#, NAME, TYPE#) VALUES (503, 'VISITANTE', 1)");
    // The grant links each user to the role NORIX_USER by number. The SELECT finds the role by
    // name, so without that role in USER$ nothing would be granted and neither user would be
    // offered.
    for (int usuario : {501, 502})
        exec("INSERT INTO SYS.SYSAUTH$ (GRANTEE#, PRIVILEGE#) SELECT :1, USER# FROM SYS.USER$ WHERE NAME = 'NORIX_USER'",
             {usuario});
    // ALMOXARIFE holds the role but is already in company 1's list, which is the other reason for
    // not being offered.
    exec("INSERT INTO NORIX_MAT.PARAMETRO_MATERIAIS_USUARIO_CP (ID_PARAMETRO_MATERIAIS_USUARIO, CODIGO_EMPRESA, USUARIO) "
         "VALUES (7, 1, 'ALMOXARIFE')");
    // Another company's list does not hide a user from this one.
    exec("INSERT INTO NORIX_MAT.PARAMETRO_MATERIAIS_USUARIO_CP (ID_PARAMETRO_MATERIAIS_USUARIO, CODIGO_EMPRESA, USUARIO) "
         "VALUES (8, 2, 'COMPRADOR')");
    // Kept outside the callback because it is filled in the search window and compared once the
    // editor is closed.
    QVariantList oferecidos;
    edita(1, [&](Detalhe& d) {
        d.PageControl1->ClickTab(d.Compra);
        // A change of the row, saved before the user is added.
        gui::click(*d.Label26);
        d.PageControl2->ClickTab(d.tsUsuarios);
        EXPECT_EQ(coluna(*d.Q_Compras_Usuarios, "USUARIO"), (QVariantList{"ALMOXARIFE"}));
        // Registered before the button that opens the search. The column is located by its
        // accented heading, so the name goes through fromUtf8 to match.
        user.onModal("TF_PesquisaGlobal", [&](ui::TForm& f) {
            auto& p = static_cast<TF_PesquisaGlobal&>(f);
            oferecidos = coluna(*p.Query, QString::fromUtf8("Usuário"));
            EXPECT_TRUE(p.Query->Locate(QString::fromUtf8("Usuário"), "COMPRADOR"));
            gui::click(*p.B_OK);
            return ui::mrNone;
        });
        gui::click(*d.b_adiciona_usuario);
        // Adding a user saves the parameter row first; the editor must then return to edit state,
        // so the user can go on changing it.
        EXPECT_EQ(q().State(), db::dsEdit);
        EXPECT_EQ(coluna(*d.Q_Compras_Usuarios, "USUARIO"), (QVariantList{"ALMOXARIFE", "COMPRADOR"}));

        ASSERT_TRUE(d.Q_Compras_Usuarios->Locate("USUARIO", "ALMOXARIFE"));
        user.expectMessage("Deseja excluir registro?").withButtons(ui::mbYesNo).answer(ui::mrYes);
        gui::click(*d.b_exclui_usuario);
        EXPECT_EQ(coluna(*d.Q_Compras_Usuarios, "USUARIO"), (QVariantList{"COMPRADOR"}));
        sai(d);
    });
    // Sorted here because the test is about who is offered, not about the order in which the
    // search lists them.
    std::sort(oferecidos.begin(), oferecidos.end(), [](const QVariant& a, const QVariant& b) {
        return a.toString() < b.toString();
    });
    // Only holders of the system's role not yet in the company's list.
    EXPECT_EQ(oferecidos, (QVariantList{"COMPRADOR", "NORIX_DEMO"}));
    // The generated key is checked for presence and not for its number: COM means it was filled
    // in. Company 2's entry must survive the removal made in company 1.
    EXPECT_EQ(committed("SELECT CODIGO_EMPRESA, USUARIO, CASE WHEN ID_PARAMETRO_MATERIAIS_USUARIO IS NULL THEN 'SEM' "
                        "ELSE 'COM' END FROM NORIX_MAT.PARAMETRO_MATERIAIS_USUARIO_CP ORDER BY CODIGO_EMPRESA"),
              (Rows{{1, "COMPRADOR", "COM"}, {2, "COMPRADOR", "COM"}}));
    // The editor was left without saving, so this 1 can only have been stored by the save that
    // goes before adding a user.
    EXPECT_EQ(committed("SELECT COMPRA_ATUALIZA_TABELA_PRECO FROM NORIX_MAT.PARAMETRO_MATERIAIS"), (Rows{{1}}));
}

// ---- bar-code materials ----------------------------------------------------------------------

TEST_F(ParametrosListas, BarCodeMaterialsAreAddedThroughTheFamilyAndGroupSearchAndRemoved)
{
    catalogo();
    parametro(1, 1, "CODIGO_BARRAS_SAIDA_MATERIAL", "1");
    struct Caso {
        const char* nome;
        const char* familia;
        QVariantList listados;
        QVariantList marcados;   // clicked by the user
        ui::TModalResult fim;
        QVariantList naLista;    // the company's bar-code list afterwards
    };
    // The cases build on one another. The first adds 100 and 101, so the later searches, with
    // family 0 for no filter, offer just 201. Cancelling with 201 marked adds nothing, and the
    // third case finds it still on offer.
    const Caso casos[] = {
        // Material 300 already has a row (of another company): never offered.
        {"family 1, two marked", "1", {100, 101}, {100, 101}, ui::mrOk, {100, 101}},
        {"cancelled", "0", {201}, {201}, ui::mrCancel, {100, 101}},
        {"the rest", "0", {201}, {201}, ui::mrOk, {100, 101, 201}},
    };
    edita(1, [&](Detalhe& d) {
        d.PageControl1->ClickTab(d.tbRequisicoes);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            // Registered anew for each case, because each click on the include button opens
            // another search window.
            user.onModal("TF_PesquisaMaterialFamiliaGrupo", [&](ui::TForm& f) {
                auto& p = static_cast<Pesquisa&>(f);
                gui::typeAndLeave(*p.Edit2, QLatin1String(c.familia));
                gui::click(*p.B_Localiza);
                EXPECT_EQ(coluna(*p.Q_Material, "CODIGO_MATERIAL"), c.listados);
                for (const QVariant& codigo : c.marcados) {
                    // The mark is typed into the row as a grid cell would do it, with no explicit
                    // Post. The first case marks two materials, so moving on to the second must
                    // keep the first mark.
                    EXPECT_TRUE(p.Q_Material->Locate("CODIGO_MATERIAL", codigo));
                    p.Q_Material->Edit();
                    p.Q_Material->FieldByName("SELECIONA")->SetText("1");
                }
                gui::click(c.fim == ui::mrOk ? *p.B_OK : *p.B_Cancela);
                return ui::mrNone;
            });
            gui::click(*d.btnIncluiMaterialLeituraCodBarrasObrigatorio);
            // The list is compared in full after each search, so a material added twice or lost
            // would show.
            EXPECT_EQ(coluna(*d.Q_MaterialSaidaCodBarras, "CODIGO_MATERIAL"), c.naLista);
        }
        // The reading type chosen in the grid is written when the row is posted.
        ASSERT_TRUE(d.Q_MaterialSaidaCodBarras->Locate("CODIGO_MATERIAL", 100));
        // Material 100 was added with reading type 0; the change to 1 is stored by this Post, not
        // by the editor's save button.
        d.Q_MaterialSaidaCodBarras->Edit();
        d.Q_MaterialSaidaCodBarras->FieldByName("TIPO_CODIGO_BARRA")->SetText("1");
        d.Q_MaterialSaidaCodBarras->Post();
        ASSERT_TRUE(d.Q_MaterialSaidaCodBarras->Locate("CODIGO_MATERIAL", 101));
        // The question here reads "o registro", unlike the one for bands and users, so the texts
        // are not interchangeable.
        user.expectMessage("Deseja excluir o registro?").withButtons(ui::mbYesNo).answer(ui::mrYes);
        gui::click(*d.btnExcluiMaterialLeituraCodBarrasObrigatorio);
        sai(d);
    });
    // Material 201 keeps the type 0 it was added with, and company 2's row for material 300 is
    // untouched. The editor was left through sai, so these rows were written on their own.
    EXPECT_EQ(committed("SELECT CODIGO_EMPRESA, CODIGO_MATERIAL, TIPO_CODIGO_BARRA FROM NORIX_MAT.MATERIAL_SAIDA_CODBARRAS "
                        "ORDER BY CODIGO_MATERIAL"),
              (Rows{{1, 100, 1}, {1, 201, 0}, {2, 300, 1}}));
    // Each search window is released after its use.
    ui::Application->ProcessMessages();
    // Released forms are destroyed when their message is handled, hence the ProcessMessages before
    // the lookup. A window left behind would still be found under its name.
    EXPECT_EQ(ui::Application->FindComponent("F_PesquisaMaterialFamiliaGrupo"), nullptr);
}

TEST_F(ParametrosListas, TheMaterialSearchFiltersByFamilyAndGroupAndKeepsTheMarksInTheKeyList)
{
    catalogo();
    auto* p = core::Create<Pesquisa>(ui::Application);
    // Leaves a stray number in key 1 beforehand, so the empty list checked on opening proves that
    // the search clears it.
    U_NORIX::InsereClausulaIn(1, 999);
    // The handler is tied to this instance instead of a class name, as the test creates the window
    // itself.
    user.onModal(p, [&](ui::TForm&) {
        // The key list starts empty; the group filter waits for a family.
        EXPECT_EQ(chave1(), QVariantList{});
        EXPECT_EQ(p->Caption(), "Pesquisa Material");
        EXPECT_EQ(p->Label11->Caption(), "< Todas >");
        EXPECT_EQ(p->Label12->Caption(), "< Todos >");
        EXPECT_FALSE(p->Edit3->Enabled());

        // Leaving the family field loads its name, enables the group filter and moves the focus
        // there. The group label goes blank because the filter is now waiting for a code.
        gui::typeAndLeave(*p->Edit2, "1");
        EXPECT_EQ(p->Label11->Caption(), "Embalagens");
        EXPECT_TRUE(p->Edit3->Enabled());
        EXPECT_TRUE(p->SpeedButton3->Enabled());
        EXPECT_EQ(p->Label12->Caption(), "");
        EXPECT_EQ(p->ActiveControl(), p->Edit3);
        // Code 2 must resolve to Fitas, the group of family 1, and not to Rolamentos, which has
        // the same code in family 2.
        gui::typeAndLeave(*p->Edit3, "2");
        EXPECT_EQ(p->Label12->Caption(), "Fitas");
        // A single material found is marked at once.
        gui::click(*p->B_Localiza);
        // Family 1 with group 2 leaves just material 101, and its mark reaches both the SELECIONA
        // column and the key list without a click.
        EXPECT_EQ(coluna(*p->Q_Material, "CODIGO_MATERIAL"), (QVariantList{101}));
        EXPECT_EQ(coluna(*p->Q_Material, "SELECIONA"), (QVariantList{1}));
        EXPECT_EQ(chave1(), (QVariantList{101}));

        // Without a family the group is disabled but still filters.
        gui::typeAndLeave(*p->Edit2, "0");
        // Changing the family closes the previous result, so marks belonging to another filter do
        // not stay on screen.
        EXPECT_FALSE(p->Q_Material->Active());
        EXPECT_EQ(p->Label11->Caption(), "< Todas >");
        EXPECT_EQ(p->Label12->Caption(), "< Todos >");
        EXPECT_FALSE(p->Edit3->Enabled());
        gui::click(*p->B_Localiza);
        // The 2 typed earlier is still in the disabled group field, so the search returns group 2
        // of both families: 101 and 201. With two results nothing is marked, and the new search
        // has emptied the key list.
        EXPECT_EQ(coluna(*p->Q_Material, "CODIGO_MATERIAL"), (QVariantList{101, 201}));
        EXPECT_EQ(chave1(), QVariantList{});

        struct Passo {
            const char* nome;
            std::function<void()> acao;
            QVariantList marcas;
            QVariantList chave;
        };
        // Each step starts from the marks the previous one left, in the order 101, 201: both, then
        // 101, inverted to 201, none, and 101 again. Changing the order means working out the
        // expected values again.
        const Passo passos[] = {
            {"select all", [&] { gui::click(*p->b_SelecionarTodos); }, {1, 1}, {101, 201}},
            {"unmark one", [&] {
                 p->Q_Material->Locate("CODIGO_MATERIAL", 201);
                 p->Q_Material->Edit();
                 p->Q_Material->FieldByName("SELECIONA")->SetText("0");
             }, {1, 0}, {101}},
            {"invert", [&] { gui::click(*p->b_InverterSelecao); }, {0, 1}, {201}},
            {"clear all", [&] { gui::click(*p->b_DesmarcarTodos); }, {0, 0}, {}},
            {"mark one", [&] {
                 p->Q_Material->Locate("CODIGO_MATERIAL", 101);
                 p->Q_Material->Edit();
                 p->Q_Material->FieldByName("SELECIONA")->SetText("1");
             }, {1, 0}, {101}},
        };
        for (const Passo& passo : passos) {
            SCOPED_TRACE(passo.nome);
            passo.acao();
            // The column on screen and the key list are compared after each step, because they
            // must agree at any moment and not just when OK is pressed.
            EXPECT_EQ(coluna(*p->Q_Material, "SELECIONA"), passo.marcas);
            EXPECT_EQ(chave1(), passo.chave);
        }
        gui::click(*p->B_OK);
        return ui::mrNone;
    });
    // The result is the one B_OK set; the mrNone returned by the handler does not replace it.
    EXPECT_EQ(p->ShowModal(), ui::mrOk);
    // The marks never reach a table: only the key list holds them.
    EXPECT_EQ(chave1(), (QVariantList{101}));
    // The single row is the one catalogo inserts for company 2, so the search itself added
    // nothing.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX_MAT.MATERIAL_SAIDA_CODBARRAS"), (Rows{{1}}));
}

// The search shows its materials under their family and group, all open after a search; the
// buttons close and open every group.
TEST_F(ParametrosListas, TheMaterialSearchGroupsByFamilyAndGroup)
{
    catalogo();
    auto* p = core::Create<Pesquisa>(ui::Application);
    // Headings and material codes from top to bottom. Material 300 is absent because it already
    // has a bar-code row, and group code 2 appears once under each family.
    const QStringList abertos = {"[Família : 1 - Embalagens]", "[Grupo : 1 - Caixas]", "100", "[Grupo : 2 - Fitas]",
                                 "101", "[Família : 2 - Peças]", "[Grupo : 2 - Rolamentos]", "201"};
    user.onModal(p, [&](ui::TForm&) {
        EXPECT_TRUE(p->b_Expandir->Enabled());
        EXPECT_TRUE(p->b_Retrair->Enabled());
        gui::click(*p->B_Localiza);
        EXPECT_EQ(mostradas(*p->view_Materiais), abertos);
        gui::click(*p->b_Retrair);
        // Closing goes up to the families: the group headings disappear along with the materials,
        // so expanding has to reopen both levels.
        EXPECT_EQ(mostradas(*p->view_Materiais), (QStringList{"[Família : 1 - Embalagens]", "[Família : 2 - Peças]"}));
        gui::click(*p->b_Expandir);
        EXPECT_EQ(mostradas(*p->view_Materiais), abertos);
        gui::savePicture(*p, QDir::temp().filePath(QStringLiteral("pesquisa_material_grupos.png")));
        // The window was created by the test and still has to be ended; cancelling gives the
        // mrCancel checked below.
        gui::click(*p->B_Cancela);
        return ui::mrNone;
    });
    EXPECT_EQ(p->ShowModal(), ui::mrCancel);
}

// The bar-code list shows its materials under family and group, opened when its tab is.
TEST_F(ParametrosListas, TheBarCodeListIsGroupedAndOpensWithItsTab)
{
    catalogo();
    parametro(1, 1, "CODIGO_BARRAS_SAIDA_MATERIAL", "1");
    // Rows for company 1 with keys apart from the 90 used by catalogo. Material 300 belongs to
    // company 2's list and must not show here.
    for (auto [id, material] : {std::pair{91, 100}, {92, 101}, {93, 201}})
        exec("INSERT INTO NORIX_MAT.MATERIAL_SAIDA_CODBARRAS (ID_MATERIAL_SAIDA_CODBARRAS, CODIGO_EMPRESA, "
             "CODIGO_MATERIAL, TIPO_CODIGO_BARRA) VALUES (:1, 1, :2, 0)",
             {id, material});
    edita(1, [&](Detalhe& d) {
        ui::TcxGridTableView& v = *d.view_MateriaisLeituraCodBarrasObrigatorio;
        // Everything is closed before the tab is shown, so the open groups found afterwards come
        // from opening the tab and not from an earlier load.
        v.ViewData()->Collapse(true);
        d.PageControl1->ClickTab(d.tbRequisicoes);
        EXPECT_EQ(mostradas(v), (QStringList{"[Família : 1 - Embalagens]", "[Grupo : 1 - Caixas]", "100",
                                             "[Grupo : 2 - Fitas]", "101", "[Família : 2 - Peças]",
                                             "[Grupo : 2 - Rolamentos]", "201"}));
        sai(d);
    });
}

// ---- product lines -------------------------------------------------------------------------------

TEST_F(ParametrosListas, AGroupsProductLineIsChangedOnlyToAnExistingLine)
{
    // The lines are configured while the traceability norm is in use.
    parametro(1, 1, "UTILIZA_NORMATIVA_BRC", "1");
    // These inserts form a chain from the company to the group: warehouse 10 belongs to company 1,
    // family 1 points to the warehouse, group 4 to the family and material 100 to the group.
    exec("INSERT INTO NORIX_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (10, 'Central', 1)");
    exec("INSERT INTO NORIX_MAT.FAMILIA (CODIGO_FAMILIA, NOME, CODIGO_ALMOXARIFADO) VALUES (1, 'Embalagens', 10)");
    exec("INSERT INTO NORIX_MAT.GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, NOME, ATIVO, SEQUENCIAL_LINHA) "
         "VALUES (1, 4, 'Caixas', 1, 7)");
    exec("INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_FAMILIA, CODIGO_GRUPO, SITUACAO) "
         "VALUES (100, 'Caixa papelão', 1, 4, 'D')");
    // Key and code differ, 5 with L01 and 7 with L07, so the test can tell that the group stores
    // the key while the user types the code.
    exec("INSERT INTO NORIX_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA, DESCRICAO) VALUES (5, 'L01', 'Linha Leve')");
    exec("INSERT INTO NORIX_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA, DESCRICAO) VALUES (7, 'L07', 'Linha Pesada')");
    struct Caso {
        const char* nome;
        const char* codigo;      // typed in the line column; null: chosen with the line button
        QVariant gravado;        // the group's SEQUENCIAL_LINHA afterwards
        bool recusado;
    };
    // The cases follow one another on the same group: it starts at 7, the typed L01 makes it 5,
    // the unknown code leaves 5, the search brings back 7 and an empty code clears it to NULL.
    const Caso casos[] = {
        {"typed", "L01", 5, false},
        {"unknown code", "XX9", 5, true},
        {"chosen in the search", nullptr, 7, false},
        {"cleared", "", QVariant(), false},
    };
    edita(1, [&](Detalhe& d) {
        d.PageControl1->ClickTab(d.tbNomativaBRC);
        EXPECT_EQ(d.Q_MateriaisBRC->FieldByName("DESCRICAO_LINHA")->AsString(), "Linha Pesada");
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            gui::click(*d.btnAlterarConfiguracoes);
            ASSERT_EQ(d.Q_MateriaisBRC->State(), db::dsEdit);
            // A null pointer selects the search button, while an empty text is typed and clears
            // the line; the two must not be merged into one check.
            if (!c.codigo) {
                user.onModal("TF_PesquisaGlobal5", [&](ui::TForm& f) {
                    auto& p = static_cast<TF_PesquisaGlobal5&>(f);
                    EXPECT_TRUE(p.Query->Locate(QString::fromUtf8("Código"), "L07"));
                    gui::click(*p.B_OK);
                    return ui::mrNone;
                });
                // The column's button event is called directly with the column as sender, which
                // opens the search as a click in the cell would.
                d.grdMateriaisBRCCodigoLinhaPropertiesButtonClick(d.grdMateriaisBRCCodigoLinha);
                d.Q_MateriaisBRC->Cancel();
            } else {
                d.Q_MateriaisBRC->FieldByName("CODIGO_LINHA")->SetText(QLatin1String(c.codigo));
                if (c.recusado) {
                    user.expectMessage("Atenção! Linha de Produto não Encontrada no Sistema! ")
                        .withType(ui::mtError)
                        .answer(ui::mrOk);
                    EXPECT_THROW(d.Q_MateriaisBRC->Post(), core::EAbort);
                    user.verify();
                    // Unlike a refused band, which stays pending in the grid, a refused line is
                    // dropped and the row goes back to browse, so the next case can start from the
                    // button again.
                    EXPECT_EQ(d.Q_MateriaisBRC->State(), db::dsBrowse);
                } else {
                    d.Q_MateriaisBRC->Post();
                }
            }
            // Checked after each case, so the table must already hold the change while the editor
            // is still open.
            EXPECT_EQ(committed("SELECT SEQUENCIAL_LINHA FROM NORIX_MAT.GRUPO"), (Rows{{c.gravado}}));
            // The row must still be the same group after the write, or the next case would edit
            // another one.
            EXPECT_EQ(d.Q_MateriaisBRC->FieldByName("CODIGO_GRUPO")->AsInteger(), 4);
        }
        sai(d);
    });
}

} // namespace
