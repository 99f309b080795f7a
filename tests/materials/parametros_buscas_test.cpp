// The lookup fields of the materials-parameters editor: each search puts the chosen code and its
// description into the row; each exit check refuses an unknown or unfit code with its message and
// keeps the focus; the accounting-account, cost-object and DIFAL rules.
#include <QAbstractButton>
#include <QCoreApplication>

#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal5.h"
#include "globals/U_NORIX.h"
#include "materials/U_Parametros_Materiais.h"
#include "materials/U_Parametros_Materiais_Detalhe.h"
#include "platform/data/TDatabase.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"
#include "tests/materials/materials_fixture.h"

namespace {

using namespace materiais;

// Shared fixture of the lookup tests. SetUp seeds the lookup tables with records a field accepts
// next to ones it must refuse, a test stores its row with parametro(), and altera() runs the test
// body inside the modal editor. Searches are scripted beforehand with escolhe().
class ParametrosBuscas : public materiais::MateriaisTest {
protected:
    void SetUp() override
    {
        MateriaisTest::SetUp();
        // The two search dialogs are reached through their global pointers, both here and in
        // escolhe(), so they have to exist before a search button is clicked. TearDown frees them
        // again.
        ui::Application->CreateForm(F_PesquisaGlobal);
        ui::Application->CreateForm(F_PesquisaGlobal5);
        // Rows that others refer to come first: companies before branches, species before movement
        // types, entities before employees. Unfit partners are planted on purpose: layout 6,
        // reason 4, sector 8, entity 51 and cost object 13 are inactive, and warehouse 9 belongs
        // to company 2. Movement type 10 is an entry, 20 a return that leaves stock, 30 a sale.
        // Sector code 7 has the internal key 70, so a mix-up of code and key shows in the tests.
        for (const char* sql : {
                 "INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Comercial Exemplo Ltda')",
                 "INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (2, 'Outra Empresa S.A.')",
                 "INSERT INTO NORIX_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (5, 'Filial Norte Ltda')",
                 "INSERT INTO NORIX_FIS.FILIAL (CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL) VALUES (5, 1)",
                 "INSERT INTO NORIX.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES (USER, 1)",
                 "INSERT INTO NORIX_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO) VALUES (5, 'BOL', 'Boleto')",
                 "INSERT INTO NORIX_FIN.ESPECIE_TITULO (SEQUENCIAL_ESPECIE_TITULO, CODIGO_ESPECIE, DESCRICAO) VALUES (6, 'DUP', 'Duplicata')",
                 "INSERT INTO NORIX_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO) VALUES (4, 'Etiqueta 10x5', 1)",
                 "INSERT INTO NORIX_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO) VALUES (6, 'Etiqueta antiga', 0)",
                 "INSERT INTO NORIX_MAT.MOTIVO_BLOQUEIO_MATERIAL (ID_MOTIVO_BLOQUEIO_MATERIAL, DESCRICAO, ATIVO, TIPO) VALUES (3, 'Cadastro incompleto', 1, 'B')",
                 "INSERT INTO NORIX_MAT.MOTIVO_BLOQUEIO_MATERIAL (ID_MOTIVO_BLOQUEIO_MATERIAL, DESCRICAO, ATIVO, TIPO) VALUES (4, 'Motivo inativo', 0, 'B')",
                 "INSERT INTO NORIX_MAT.ESPECIE (CODIGO_ESPECIE, DESCRICAO, INCIDE_VALOR_CUSTO, ATRIBUIR_VALOR_ZERO) VALUES (1, 'Custo', 1, 1)",
                 "INSERT INTO NORIX_MAT.TIPO_MOVIMENTACAO (CODIGO_TIPO_MOVIMENTACAO, DESCRICAO, OPERACAO, CLASSIFICACAO, CODIGO_ESPECIE) VALUES (10, 'Entrada ajuste', 'E', 'E', 1)",
                 "INSERT INTO NORIX_MAT.TIPO_MOVIMENTACAO (CODIGO_TIPO_MOVIMENTACAO, DESCRICAO, OPERACAO, CLASSIFICACAO, CODIGO_ESPECIE) VALUES (20, 'Devolução compra', 'S', 'D', 1)",
                 "INSERT INTO NORIX_MAT.TIPO_MOVIMENTACAO (CODIGO_TIPO_MOVIMENTACAO, DESCRICAO, OPERACAO, CLASSIFICACAO, CODIGO_ESPECIE) VALUES (30, 'Venda', 'S', 'V', 1)",
                 "INSERT INTO NORIX_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (8, 'Central', 1)",
                 "INSERT INTO NORIX_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (9, 'De outra empresa', 2)",
                 "INSERT INTO NORIX_PCP.SETOR_INDUSTRIA (ID_SETOR_INDUSTRIA, CODIGO_SETOR, DESCRICAO, ATIVO) VALUES (70, 7, 'Qualidade', 1)",
                 "INSERT INTO NORIX_PCP.SETOR_INDUSTRIA (ID_SETOR_INDUSTRIA, CODIGO_SETOR, DESCRICAO, ATIVO) VALUES (80, 8, 'Setor extinto', 0)",
                 "INSERT INTO NORIX_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES (600, 'Laticínios Serra')",
                 "INSERT INTO NORIX_FIN.INDICE (CODIGO_INDICE, DESCRICAO) VALUES (2, 'Dólar')",
                 "INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME, ATIVA) VALUES (50, 'Maria Souza', 1)",
                 "INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, NOME, ATIVA) VALUES (51, 'João Lima', 0)",
                 "INSERT INTO NORIX_RH.FUNCIONARIO (ID_FUNCIONARIO, CODIGO_FUNCIONARIO, NOME, ID_ENTIDADE) VALUES (1, 15, 'Maria Souza', 50)",
                 "INSERT INTO NORIX_RH.FUNCIONARIO (ID_FUNCIONARIO, CODIGO_FUNCIONARIO, NOME, ID_ENTIDADE) VALUES (2, 16, 'João Lima', 51)",
                 "INSERT INTO NORIX_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (11, 'Fábrica', 1)",
                 "INSERT INTO NORIX_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (12, 'Escritório', 1)",
                 "INSERT INTO NORIX_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (13, 'Desativado', 0)",
             })
            exec(QString::fromUtf8(sql));
    }
    void TearDown() override
    {
        // The list form goes before the search dialogs, and the base class cleans up last, in the
        // reverse order of SetUp.
        lista.reset();
        // FreeAndNil also resets the global pointer, so nothing can reach the deleted dialog
        // through it before the next SetUp creates a new one.
        core::FreeAndNil(F_PesquisaGlobal);
        core::FreeAndNil(F_PesquisaGlobal5);
        MateriaisTest::TearDown();
    }
    // A stored row of company 1 with the reimbursement, DIFAL, reserve and quality-control groups switched on.
    void parametro(const QString& colunas = {}, const QString& valores = {})
    {
        // Both arguments are SQL text and must name the same number of items in the same order;
        // text values need their own quotes. The comma is added here, so
        // parametro("REQUISICAO_SAIDA", "10") appends ", REQUISICAO_SAIDA" and ", 10", while empty
        // arguments leave the statement complete. Passing both strings to one arg() call replaces
        // %1 and %2 in a single pass, so a percent sign in the values is not expanded again.
        exec(QStringLiteral("INSERT INTO NORIX_MAT.PARAMETRO_MATERIAIS (ID_PARAMETRO_MATERIAIS, CODIGO_EMPRESA, "
                            "RESSARCIMENTO_AUTOMATICO, GERAR_TITULO_PAGAR_DIFAL, BUSCA_TIPO_IMPOSTO_DIFAL, "
                            "GERA_RESERVA_PREVENTIVA, UTILIZA_NORMATIVA_BRC, BRC_CONTROLE_QUALIDADE%1) "
                            "VALUES (1, 1, 'G', 1, 'N', 1, 1, 1%2)")
                 .arg(colunas.isEmpty() ? QString() : QStringLiteral(", ") + colunas,
                      valores.isEmpty() ? QString() : QStringLiteral(", ") + valores));
    }
    // Opens the stored row in the editor and hands it to `usuario`; the row is left unsaved.
    void altera(const std::function<void(Detalhe&, db::TQuery&)>& usuario)
    {
        // The form is created without an owner, so `lista` alone is responsible for it; reset()
        // also destroys a list left from an earlier call.
        lista.reset(core::Create<TF_Parametros_Materiais>(nullptr));
        lista->Show();
        // Lets the events queued by Show() run before the query is positioned.
        QCoreApplication::processEvents();
        // A failed ASSERT returns from altera() alone, not from the calling test. The test body is
        // then skipped, because it would run inside the dialog, but the failure is recorded.
        ASSERT_TRUE(lista->Q_Parametros->Locate("CODIGO_EMPRESA", 1));
        // Guards against an empty success: the checks of a test live in `usuario`, which runs only
        // if the editor really opens. Without this flag, a button that did nothing would let the
        // test pass with no check made.
        bool abriu = false;
        // The handler is registered before the click because the modal dialog blocks until it is
        // closed. Capturing by reference works here, since the click below returns after the
        // handler has run and the locals are still alive.
        user.onModal("TF_Parametros_Materiais_Detalhe", [&](ui::TForm& f) {
            abriu = true;
            // The cast is unchecked and relies on the class name given to onModal().
            auto& d = static_cast<Detalhe&>(f);
            usuario(d, *lista->Q_Parametros);
            // Leaves without saving what the test entered.
            if (U_NORIX::DataSetAlterado(lista->Q_Parametros))
                user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
            // Leaving goes through the editor's own exit button, so its question about unsaved
            // data is part of the path. The answer to it has to be scripted before this click, and
            // a test must not leave a refused code in an edit that holds the focus.
            gui::click(*d.B_Sair);
            return ui::mrCancel;
        });
        gui::click(*lista->B_Altera);
        EXPECT_TRUE(abriu);
    }
    // Brings the pages holding `c` to the front, as the user's clicks on the tabs do.
    static void mostra(ui::TControl& c)
    {
        // The walk goes up to the top-level parent instead of stopping at the first tab sheet,
        // because page controls can be nested: a control on an inner page is visible only when the
        // outer page is in front too.
        for (ui::TWinControl* p = c.Parent(); p; p = p->Parent())
            if (auto* aba = dynamic_cast<ui::TTabSheet*>(p))
                aba->PageControl()->SetActivePage(aba);
    }
    // The scripted user picks, in the search dialog, the row whose `coluna` holds `valor`; the
    // values of that column over all listed rows go to `listados`.
    void escolhe(const QString& dialogo, const QString& coluna, const QVariant& valor, QStringList* listados = nullptr)
    {
        // Captured by value, because escolhe() returns before the dialog opens and references to
        // its parameters would then dangle. `listados` is copied as a pointer, so the caller's
        // list must live until the search has been clicked.
        user.onModal(dialogo, [=](ui::TForm&) {
            // The dialog's class name decides which global form holds the result query; a name
            // other than TF_PesquisaGlobal is taken as the second dialog.
            db::TQuery* q = dialogo == QLatin1String("TF_PesquisaGlobal") ? F_PesquisaGlobal->Query : F_PesquisaGlobal5->Query;
            // The pass over the rows leaves the query at its end, so Locate() has to come
            // afterwards to make the chosen row current again before the dialog is accepted.
            if (listados)
                for (q->First(); !q->Eof(); q->Next())
                    *listados << q->FieldByName(coluna)->AsString();
            // EXPECT and not ASSERT, since the handler must return a value and a fatal assertion
            // can only be used in a function returning void. After a failed Locate the dialog is
            // still accepted, so later checks of the same case may fail as well.
            EXPECT_TRUE(q->Locate(coluna, valor)) << coluna.toStdString();
            return ui::mrOk;
        });
    }

};

// Lets the case tables name a control as plain text; the caller supplies the control class as T.
template <class T> T& componente(Detalhe& d, const char* nome)
{
    return gui::find<T>(d, QString::fromUtf8(nome));
}

// Each search fills its code and, through its exit check, its description; some store the record's
// internal key as well.
TEST_F(ParametrosBuscas, EachSearchPutsTheChosenCodeAndItsDescriptionIntoTheRow)
{
    // The switched-on groups matter here: several of the buttons belong to groups whose controls
    // are disabled while their switch is off.
    parametro();
    struct Caso {
        const char* botao;
        const char* dialogo;
        const char* coluna;       // the dialog's column the user looks in
        QVariant escolha;
        const char* campo;
        // Held as text for numeric codes as well, because the row's field is compared through
        // AsString().
        QString codigo;
        const char* descricao;
        QString textoDescricao;
        const char* chave;        // the internal key the row keeps, or nullptr
        QVariant valorChave;
        const char* naoListado;   // a code the search must not offer, or nullptr
    };
    // For the first case the user picks "DUP", and the row must then hold DUP, "Duplicata" and the
    // internal key 6. Spb_EspecieTitulo and b_especietituloAdto_OC search the same table but pick
    // BOL with key 5, and write to columns of their own. The codes in the last column exist in the
    // tables and fail the search's filter: layout 6 is inactive, movement type 30 is no return,
    // and warehouse 9 is of another company.
    const Caso casos[] = {
        {"b_EspecieTitulo", "TF_PesquisaGlobal5", "Código", "DUP", "CODIGO_ESPECIE", "DUP", "DESCRICAO", "Duplicata",
         "SEQUENCIAL_ESPECIE_DEFAULT", 6, nullptr},
        {"b_LayoutEtiquetaMaterial", "TF_PesquisaGlobal5", "Código", 4, "ID_LAYOUT_ETQ_MATERIAL", "4",
         "DESCRICAO_LAYOUT_EXP", "Etiqueta 10x5", nullptr, {}, "6"},
        {"btnMotivoInativarInclusao", "TF_PesquisaGlobal5", "Código", 3, "ID_MOTIVO_INATIVAR_INCLUSAO", "3",
         "DESC_MOTIVO_INATIVAR_INCLUSAO", "Cadastro incompleto", nullptr, {}, "4"},
        {"b_dev_entrada", "TF_PesquisaGlobal5", "Código", 20, "TIPO_MOV_DEVOLUCAO_ENTRADA", "20",
         "DESCRICAO_DEVOL_ENTRADA", "Devolução compra", nullptr, {}, "30"},
        {"b_Requisicao", "TF_PesquisaGlobal5", "Código", 30, "REQUISICAO_SAIDA", "30", "DESCRICAO_REQUISICAO", "Venda",
         nullptr, {}, nullptr},
        {"btnAjusteEntrada", "TF_PesquisaGlobal5", "Código", 10, "TIPO_MOV_AJUSTE_ENTRADA", "10",
         "DESCRICAO_AJUSTE_ENTRADA", "Entrada ajuste", nullptr, {}, "20"},
        {"btnAlmoxarifadoReserva", "TF_PesquisaGlobal5", "Código", 8, "ALMOXARIFADO_RESERVA", "8",
         "DESCRICAO_ALMOXARIFADO_RESERVA", "Central", nullptr, {}, "9"},
        {"btnSetorResponsavelBRC", "TF_PesquisaGlobal5", "Código", 7, "CODIGO_BRC_BLOQ_REC_SETOR", "7",
         "DESCRICAO_BRC_BLOQ_REC_SETOR", "Qualidade", "BRC_BLOQUEIO_RECEPCAO_SETOR", 70, "8"},
        {"sbPesquisaUserName", "TF_PesquisaGlobal", "Código", 15, "USUARIO_SOLICITACAO_AUTOMATICA", "15",
         "NOME_FUNCIONARIO_SOLIC_AUTOM", "Maria Souza", nullptr, {}, nullptr},
        {"Spb_EspecieTitulo", "TF_PesquisaGlobal5", "Código", "BOL", "CODIGO_ESPECIE_RESSARCIMENTO", "BOL",
         "DESCRICAO_ESPECIE_RESSARC", "Boleto", "SEQUENCIAL_ESPECIE_TITULO", 5, nullptr},
        {"Spb_Moeda", "TF_PesquisaGlobal5", "Código", 2, "CODIGO_INDICE", "2", "DESCRICAO_MOEDA", "Dólar", nullptr, {},
         nullptr},
        {"SpB_FornecedorDifal", "TF_PesquisaGlobal5", "Código", 600, "CODIGO_FORNECEDOR_DIFAL", "600",
         "RAZAO_SOCIAL_FORNECEDOR_DIFAL", "Laticínios Serra", nullptr, {}, nullptr},
        {"b_especietituloAdto_OC", "TF_PesquisaGlobal5", "Código", "BOL", "CODIGO_ESPECIE_ADTO_OC", "BOL",
         "DESC_ESPECIE_ADTO_OC", "Boleto", "ESPECIE_TITULO_ADTO_OC", 5, nullptr},
        {"b_objetocustoAdto_OC", "TF_PesquisaGlobal5", "Código", 12, "OBJETO_CUSTO_ADTO_OC", "12",
         "DESC_OBJTO_CUSTO_ADTO_OC", "Escritório", nullptr, {}, "13"},
    };
    altera([&](Detalhe& d, db::TQuery& q) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.botao);
            auto& botao = componente<ui::TSpeedButton>(d, c.botao);
            // A button on a hidden page could not be clicked by a user, so its page is brought
            // forward first.
            mostra(botao);
            // Declared inside the loop so that codes listed by the previous search cannot satisfy
            // or spoil this case.
            QStringList listados;
            // The choice is scripted before the click, which does not return until the dialog is
            // closed.
            escolhe(QString::fromUtf8(c.dialogo), QString::fromUtf8(c.coluna), c.escolha, &listados);
            gui::click(botao);
            EXPECT_EQ(q.FieldByName(c.campo)->AsString(), c.codigo);
            EXPECT_EQ(q.FieldByName(c.descricao)->AsString(), c.textoDescricao);
            // Both sides are converted to int, so the check does not depend on the numeric type
            // the database driver returns for the key.
            if (c.chave) {
                EXPECT_EQ(q.FieldByName(c.chave)->Value().toInt(), c.valorChave.toInt());
            }
            // Gives the next check its meaning: an empty list would also not contain the forbidden
            // code.
            EXPECT_FALSE(listados.isEmpty());
            if (c.naoListado) {
                // QStringList::contains compares whole entries, so a forbidden "6" is not confused
                // with a listed "16".
                EXPECT_FALSE(listados.contains(QString::fromUtf8(c.naoListado))) << listados.join(',').toStdString();
            }
            // A dialog that did not open would leave its script waiting and be picked up by a
            // later case; checking here ties the failure to the right button.
            EXPECT_EQ(user.pendingExpectations(), 0);
        }
    });
}

// F3 in a code edit opens that field's search; a closed dialog changes nothing.
TEST_F(ParametrosBuscas, F3OpensTheSearchAndACancelledSearchChangesNothing)
{
    // Only the code is stored. The description "Entrada ajuste" expected below comes from movement
    // type 10, so the comparison covers a code and a description that were both filled before the
    // search.
    parametro("REQUISICAO_SAIDA", "10");
    altera([&](Detalhe& d, db::TQuery& q) {
        auto& edit = componente<ui::TDBEdit>(d, "DBEdit2");
        mostra(edit);
        // Inside the lambda a failed ASSERT leaves the lambda alone; altera() still closes the
        // editor afterwards.
        ASSERT_TRUE(gui::focus(edit));
        bool abriu = false;
        user.onModal("TF_PesquisaGlobal5", [&](ui::TForm&) {
            abriu = true;
            return ui::mrCancel;
        });
        // The key is sent with Ctrl held down. The call returns once the dialog has closed, so
        // `abriu` is settled on the next line.
        gui::pressKey(edit, ui::VK_F3, ui::ssCtrl);
        EXPECT_TRUE(abriu);
        // Both values are checked because a cancelled search could keep the code and still lose
        // its description.
        EXPECT_EQ(q.FieldByName("REQUISICAO_SAIDA")->AsInteger(), 10);
        EXPECT_EQ(q.FieldByName("DESCRICAO_REQUISICAO")->AsString(), "Entrada ajuste");
    });
}

// Leaving a code edit with an unknown or unfit code shows the field's message and keeps the focus
// there, the code as typed; an empty code then lets the user go.
TEST_F(ParametrosBuscas, ExitChecksRefuseUnknownOrUnfitCodesWithTheirMessage)
{
    parametro();
    struct Caso {
        const char* edit;
        const char* texto;
        const char* mensagem;
        // The kind of message is part of the contract: some refusals are warnings, others errors.
        ui::TMsgDlgType tipo;
        const char* descricao;      // cleared by the refusal
        const char* campoLimpo;     // a code column the refusal also clears, or nullptr
    };
    // Codes 99, 77, 999, 3 and XX do not exist. The others exist but are unfit: reason 4, layout
    // 6, sector 8 and cost object 13 are inactive, warehouse 9 belongs to company 2, and employee
    // 16 is tied to the inactive entity 51. Movement type 30 leaves stock but is a sale, so
    // DBEdit10 refuses it as no return and DBEditRetMatREq as no entry; type 20 fails
    // edtNotasReferenciadas because it is an exit.
    const Caso casos[] = {
        {"edtMotivoInativarInclusao", "99", "Atenção! Motivo Bloqueio Inclusão não localizado. Por favor verifique!",
         ui::mtWarning, "DESC_MOTIVO_INATIVAR_INCLUSAO", nullptr},
        {"edtMotivoInativarAlteracao", "4", "Atenção! Motivo Bloqueio Alteração não localizado. Por favor verifique!",
         ui::mtWarning, "DESC_MOTIVO_INATIVAR_ALTERACAO", nullptr},
        {"DBEdit18", "6", "O Layout (6) encontra-se inativo! Por favor, verifique! ", ui::mtError, nullptr, nullptr},
        {"DBEdit10", "30",
         "É necessário informar um tipo de movimentação que a \"Classificação\" seja \"Devolução\" e a \"Operação\" de "
         "\"Saída\" !",
         ui::mtError, nullptr, nullptr},
        {"DBEdit11", "77", "É necessário informar um tipo de movimentação!", ui::mtError, nullptr, nullptr},
        {"edtNotasReferenciadas", "20",
         "É necessário informar um tipo de movimentação que na Espécie incida valor no custo e a \"Operação\" seja de "
         "\"Entrada\" !",
         ui::mtError, nullptr, nullptr},
        {"DBEditRetMatREq", "30",
         "Tipo de movimentação informado para o Retorno dos materiais da requisição inválido! Por favor verifique se o "
         "Tipo de Movimentação Informado é de Entrada!",
         ui::mtError, nullptr, nullptr},
        {"edtAlmoxarifadoReserva", "9", "Atenção! Almoxarifado não localizado. Por favor verifique!", ui::mtWarning,
         "DESCRICAO_ALMOXARIFADO_RESERVA", "ALMOXARIFADO_RESERVA"},
        {"edtSetorResponsavelBRC", "8", "Atenção! Setor Responsável não localizado. Por favor verifique!",
         ui::mtWarning, "DESCRICAO_BRC_BLOQ_REC_SETOR", "BRC_BLOQUEIO_RECEPCAO_SETOR"},
        {"DBEUsuarioSolicitacaoAutomatica", "16",
         "Atenção! Esse Funcionário encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ", ui::mtError,
         nullptr, nullptr},
        {"Edt_CodigoFornecedorDifal", "999", "ATENÇÃO! Fornecedor não encontrado.", ui::mtWarning,
         "RAZAO_SOCIAL_FORNECEDOR_DIFAL", nullptr},
        {"DBEditEmpresaLocalAdto_OC", "3", "ATENÇÃO! Empresa Local não encontrada. Por favor verifique.", ui::mtWarning,
         "DESC_EMPRESA_LOCAL_ADTO_OC", nullptr},
        {"DBEditEspecieTituloAdto_OC", "XX", "ATENÇÃO! Espécie Título não encontrada. Por favor verifique.",
         ui::mtWarning, "DESC_ESPECIE_ADTO_OC", "ESPECIE_TITULO_ADTO_OC"},
        {"DBEditObjetoCustoAdto_OC", "13", "ATENÇÃO! Objeto Custo não encontrado. Por favor verifique.", ui::mtWarning,
         "DESC_OBJTO_CUSTO_ADTO_OC", nullptr},
    };
    altera([&](Detalhe& d, db::TQuery& q) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.edit);
            auto& edit = componente<ui::TDBEdit>(d, c.edit);
            mostra(edit);
            // Focus is required, since the exit check is set off by leaving the edit.
            ASSERT_TRUE(gui::focus(edit));
            gui::type(edit, QString::fromUtf8(c.texto));
            // Must be scripted before leave(), because the message box appears while the exit
            // check runs.
            user.expectMessage(QString::fromUtf8(c.mensagem)).withType(c.tipo);
            gui::leave(edit);
            EXPECT_EQ(user.pendingExpectations(), 0);
            // The refusal has to bring the focus back to the same edit, not merely show its
            // message.
            EXPECT_EQ(d.ActiveControl(), &edit);
            if (c.descricao) {
                EXPECT_TRUE(q.FieldByName(c.descricao)->IsNull());
            }
            // The column cleared can be the typed code itself, as with the warehouse, or an
            // internal key, as with the sector. The typed text is therefore compared only for
            // cases that name no cleared column.
            if (c.campoLimpo) {
                EXPECT_TRUE(q.FieldByName(c.campoLimpo)->IsNull());
            } else {
                EXPECT_EQ(edit.Text(), QString::fromUtf8(c.texto));
            }
            // type() replaces the whole text, so an empty string clears the edit. Without this the
            // refused code would keep holding the focus and disturb the next case.
            gui::type(edit, QString());
            gui::leave(edit);
            // Also shows that an empty code is accepted: no message is scripted for this second
            // exit.
            EXPECT_NE(d.ActiveControl(), &edit);
        }
    });
}

// The quiet checks never complain: an unfit code just leaves the description empty. The reimbursement
// checks report a missing code but let the user leave.
TEST_F(ParametrosBuscas, QuietAndReimbursementChecksLetTheUserLeave)
{
    // The row starts with movement type 10 in SAIDA_BALANCO, an entry, so the first case types a
    // code that the row already holds.
    parametro("SAIDA_BALANCO", "10");
    struct Caso {
        const char* edit;
        const char* texto;
        const char* mensagem;   // nullptr: none
        const char* descricao;
        const char* esperada;
    };
    // The order counts, because the cases share one open row. The third case expects the "Venda"
    // that the second one filled, and company 2 comes after the unknown 77, so its name must be
    // filled in again from an empty description.
    const Caso casos[] = {
        {"DBEdit21", "10", nullptr, "DESCRICAO_SAIDA", ""},           // an entry type in "Saída Balanço"
        {"DBEdit2", "30", nullptr, "DESCRICAO_REQUISICAO", "Venda"},
        {"DBEdit2", "", nullptr, "DESCRICAO_REQUISICAO", "Venda"},   // no code: the description stays
        {"Edt_Moeda", "99", "Moeda informada não cadastrada!", "DESCRICAO_MOEDA", ""},
        {"Edt_CodigoEmpresaLocal", "77", "Empresa Local informada não cadastrada!", "DESCRICAO_EMPRESA_LOCAL", ""},
        {"Edt_CodigoEmpresaLocal", "2", nullptr, "DESCRICAO_EMPRESA_LOCAL", "Outra Empresa S.A."},
        {"DBEUsuarioSolicitacaoAutomatica", "99", "Funcionário Inexistente !", "NOME_FUNCIONARIO_SOLIC_AUTOM", ""},
    };
    altera([&](Detalhe& d, db::TQuery& q) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.edit);
            auto& edit = componente<ui::TDBEdit>(d, c.edit);
            mostra(edit);
            ASSERT_TRUE(gui::focus(edit));
            gui::type(edit, QString::fromUtf8(c.texto));
            if (c.mensagem)
                user.expectMessage(QString::fromUtf8(c.mensagem)).withType(ui::mtError);
            gui::leave(edit);
            // Catches a scripted message that did not appear before the next case could use it up.
            EXPECT_EQ(user.pendingExpectations(), 0);
            EXPECT_EQ(q.FieldByName(c.descricao)->AsString(), QString::fromUtf8(c.esperada));
            // A refused reimbursement or employee code brings the focus back, but does not hold it.
            if (d.ActiveControl() == &edit)
                gui::leave(edit);
            // The second exit is made with the same bad code and no further message scripted,
            // which is the difference from the checks that hold the focus until the code is
            // corrected.
            EXPECT_NE(d.ActiveControl(), &edit);
        }
    });
}

// Adds a small chart of accounts to the lookup data, for the checks that turn a typed account
// number into the internal account key.
class ParametrosContas : public ParametrosBuscas {
protected:
    void SetUp() override
    {
        // Has to run first: the accounts belong to companies 1, 2 and 5, and the links further
        // down refer to cost objects 11 to 13, all inserted by the base fixture.
        ParametrosBuscas::SetUp();
        // `numero` is what the user types and `chave` what the row stores, so typing 3.3 must
        // store 104. The number is bound twice in the insert, as the account and as its
        // classification. In the list below the first element spells out the type, from which the
        // type of the whole list is deduced.
        struct Conta {
            int chave;
            const char* numero;
            const char* descricao;
            int centroCusto;
            int ativa;
            int empresa;
        };
        // 1.1 is a summary account above 1.1.01; 3.3 is of a branch, 9.9 of another company.
        for (const Conta& c : {Conta{100, "1.1", "Ativo", 0, 1, 1}, {101, "1.1.01", "Caixa", 0, 1, 1},
                               {102, "1.1.02", "Conta inativa", 0, 0, 1}, {103, "2.1", "Impostos a pagar", 1, 1, 1},
                               {104, "3.3", "Conta da filial", 0, 1, 5}, {105, "9.9", "De outra empresa", 0, 1, 2},
                               {106, "4.1", "Adiantamentos", 1, 1, 1}, {107, "4.2", "Adiantamentos diversos", 1, 1, 1}})
            exec("INSERT INTO NORIX_FIS.CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CONTA, DESCRICAO, POSSUI_CENTRO_CUSTO, "
                 "ATIVA, VISIVEL_FINANCEIRO, CODIGO_EMPRESA, CLASSIFICACAO) VALUES (:1, :2, :3, :4, :5, 1, :6, :7)",
                 {c.chave, c.numero, QString::fromUtf8(c.descricao), c.centroCusto, c.ativa, c.empresa, c.numero});
        // The links set up three situations: account 103 has one active object, 11, and one
        // inactive, 13; account 106 has 11 alone; account 107 has 11 and 12, both active. The
        // EMPENHO rows repeat the account numbers except 2.1 and 9.9.
        for (const char* sql : {
                 "INSERT INTO NORIX_FIS.CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (103, 11)",
                 "INSERT INTO NORIX_FIS.CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (103, 13)",
                 "INSERT INTO NORIX_FIS.CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (106, 11)",
                 "INSERT INTO NORIX_FIS.CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (107, 11)",
                 "INSERT INTO NORIX_FIS.CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (107, 12)",
                 "INSERT INTO NORIX_GER.GRUPO_EMPENHO (CODIGO_GRUPO_EMPENHO, DESCRICAO, TIPO) VALUES (1, 'Receitas', 'R')",
                 "INSERT INTO NORIX_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, CODIGO_GRUPO_EMPENHO, ATIVO, TIPO_EMPENHO_FINANCEIRO) VALUES ('1.1', 'Ativo', 1, 1, 1)",
                 "INSERT INTO NORIX_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, CODIGO_GRUPO_EMPENHO, ATIVO, TIPO_EMPENHO_FINANCEIRO) VALUES ('1.1.01', 'Caixa', 1, 1, 1)",
                 "INSERT INTO NORIX_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, CODIGO_GRUPO_EMPENHO, ATIVO, TIPO_EMPENHO_FINANCEIRO) VALUES ('1.1.02', 'Conta inativa', 1, 1, 1)",
                 "INSERT INTO NORIX_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, CODIGO_GRUPO_EMPENHO, ATIVO, TIPO_EMPENHO_FINANCEIRO) VALUES ('3.3', 'Conta da filial', 1, 1, 1)",
                 "INSERT INTO NORIX_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, CODIGO_GRUPO_EMPENHO, ATIVO, TIPO_EMPENHO_FINANCEIRO) VALUES ('4.1', 'Adiantamentos', 1, 1, 1)",
                 "INSERT INTO NORIX_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, CODIGO_GRUPO_EMPENHO, ATIVO, TIPO_EMPENHO_FINANCEIRO) VALUES ('4.2', 'Adiantamentos diversos', 1, 1, 1)",
             })
            exec(QString::fromUtf8(sql));
    }
};

// The reimbursement and DIFAL accounts: last level, active, of the company or its branches. A typed
// account number is data, never SQL.
TEST_F(ParametrosContas, AccountChecksRefuseSummaryInactiveAndForeignAccounts)
{
    parametro();
    struct Caso {
        const char* edit;
        const char* texto;
        const char* mensagem;   // nullptr: accepted
        // Read only when a message is expected; the accepted cases carry a filler value.
        ui::TMsgDlgType tipo;
        bool fica;              // the focus stays in the edit
        const char* chave;
        QVariant valorChave;    // null: cleared or untouched
        const char* descricao;
        const char* textoDescricao;
    };
    // Both edits see similar numbers but answer differently. For 1.1, which has 1.1.01 below it,
    // the reimbursement check names the level problem while the DIFAL check reports the account as
    // not found. For 9.9, of company 2, the first lets the user go and the second holds the focus.
    // 3.3 is accepted because company 5 is registered as a branch of company 1. The text with
    // quotes must be looked up as one literal number: spliced into a statement, its OR condition
    // would be true and an account would be found.
    const Caso casos[] = {
        {"Edt_CodigoContaContabil", "1.1",
         "Não pode haver lançamentos para conta 1.1 porque ela não é do Ultimo Nível", ui::mtWarning, true,
         "CODIGO_CONTA_CONTABIL", {}, "DESCRICAO_CONTA_CONTABIL", ""},
        {"Edt_CodigoContaContabil", "1.1.02", "Conta Contábil Desativada!!", ui::mtWarning, true,
         "CODIGO_CONTA_CONTABIL", {}, "DESCRICAO_CONTA_CONTABIL", ""},
        {"Edt_CodigoContaContabil", "9.9", "Conta Contábil informada não cadastrada!", ui::mtError, false,
         "CODIGO_CONTA_CONTABIL", {}, "DESCRICAO_CONTA_CONTABIL", ""},
        {"Edt_CodigoContaContabil", "3.3", nullptr, ui::mtInformation, false, "CODIGO_CONTA_CONTABIL", 104,
         "DESCRICAO_CONTA_CONTABIL", "Conta da filial"},
        {"Edt_ContaContabilDifal", "1.1.02", "ATENÇÃO! Conta Contábil Desativada!", ui::mtWarning, true,
         "CONTA_CONTABIL_DIFAL", {}, "DESC_CONTA_CONTABIL_DIFAL", ""},
        {"Edt_ContaContabilDifal", "9.9", "ATENÇÃO! Conta Contabil não encontrada!", ui::mtWarning, true,
         "CONTA_CONTABIL_DIFAL", {}, "DESC_CONTA_CONTABIL_DIFAL", ""},
        {"Edt_ContaContabilDifal", "1.1", "ATENÇÃO! Conta Contabil não encontrada!", ui::mtWarning, true,
         "CONTA_CONTABIL_DIFAL", {}, "DESC_CONTA_CONTABIL_DIFAL", ""},
        {"Edt_ContaContabilDifal", "x' OR '1'='1", "ATENÇÃO! Conta Contabil não encontrada!", ui::mtWarning, true,
         "CONTA_CONTABIL_DIFAL", {}, "DESC_CONTA_CONTABIL_DIFAL", ""},
        {"Edt_ContaContabilDifal", "2.1", nullptr, ui::mtInformation, false, "CONTA_CONTABIL_DIFAL", 103,
         "DESC_CONTA_CONTABIL_DIFAL", "Impostos a pagar"},
    };
    altera([&](Detalhe& d, db::TQuery& q) {
        for (const Caso& c : casos) {
            // The number is part of the trace because the same edit appears in several cases.
            SCOPED_TRACE(std::string(c.edit) + " " + c.texto);
            auto& edit = componente<ui::TDBEdit>(d, c.edit);
            mostra(edit);
            ASSERT_TRUE(gui::focus(edit));
            gui::type(edit, QString::fromUtf8(c.texto));
            if (c.mensagem)
                user.expectMessage(QString::fromUtf8(c.mensagem)).withType(c.tipo);
            gui::leave(edit);
            EXPECT_EQ(user.pendingExpectations(), 0);
            // Compares the two truth values, so a focus that stays when it should move fails as
            // well as the opposite.
            EXPECT_EQ(d.ActiveControl() == &edit, c.fica);
            // An empty QVariant is not valid, which marks the cases that expect no key. Their key
            // is checked only when the user was let go.
            if (c.valorChave.isValid()) {
                EXPECT_EQ(q.FieldByName(c.chave)->Value().toInt(), c.valorChave.toInt());
            } else if (!c.fica) {
                EXPECT_TRUE(q.FieldByName(c.chave)->IsNull());
            }
            // While a refusal holds the focus the description is not compared; it is checked for
            // accepted accounts and for refusals that let the user leave.
            if (c.mensagem == nullptr || !c.fica) {
                EXPECT_EQ(q.FieldByName(c.descricao)->AsString(), QString::fromUtf8(c.textoDescricao));
            }
            // Empties the refused number so that the edit releases the focus before the next case.
            if (c.fica) {
                gui::type(edit, QString());
                gui::leave(edit);
            }
        }
    });
}

// With the unified chart, an account that needs a cost centre and has linked cost objects limits
// the DIFAL cost object to those; one chosen from that list is taken without a second check.
TEST_F(ParametrosContas, DifalCostObjectIsLimitedToTheAccountsLinkedObjects)
{
    // Stored before altera() creates the forms, so the unified chart is in force from the start of
    // the editing session.
    exec("INSERT INTO NORIX.CONFIG_NORIX (PLANO_CONTAS_UNIFICADO) VALUES (1)");
    // 103 is the internal key of account 2.1, which needs a cost centre and is linked to cost
    // objects 11 and 13.
    parametro("CONTA_CONTABIL_DIFAL", "103");
    altera([&](Detalhe& d, db::TQuery& q) {
        // The row stores the key, and the editor has to show the account number for it. The rest
        // of the test depends on this account, hence the fatal check.
        ASSERT_EQ(q.FieldByName("CODIGO_CONTA_CONTABIL_DIFAL")->AsString(), "2.1");
        mostra(*d.Edt_CodigoObjetoCustoDifal);
        QStringList listados;
        // Cost object 11 is the single one that is both linked to account 103 and active.
        escolhe("TF_PesquisaGlobal5", "Código", 11, &listados);
        gui::click(*d.SpB_ObjetoCustoDifal);
        EXPECT_EQ(listados, QStringList({"11"}));   // 12 is not linked, 13 is inactive
        EXPECT_EQ(q.FieldByName("CODIGO_OBJETO_CUSTO_DIFAL")->AsInteger(), 11);
        EXPECT_EQ(q.FieldByName("DESCRICAO_OBJETO_CUSTO_DIFAL")->AsString(), "Fábrica");

        // Two kinds of refusal are told apart: 12 is active but not linked, so it counts as not
        // found, while 13 is linked but inactive and gets its own message.
        struct Caso {
            const char* texto;
            const char* mensagem;
        };
        for (const Caso& c : {Caso{"12", "ATENÇÃO! Objeto de Custo não encontrado."},
                              Caso{"13", "Objeto de Custo não esta Ativo!!"}}) {
            SCOPED_TRACE(c.texto);
            ASSERT_TRUE(gui::focus(*d.Edt_CodigoObjetoCustoDifal));
            gui::type(*d.Edt_CodigoObjetoCustoDifal, c.texto);
            user.expectMessage(QString::fromUtf8(c.mensagem)).withType(ui::mtWarning);
            gui::leave(*d.Edt_CodigoObjetoCustoDifal);
            EXPECT_EQ(user.pendingExpectations(), 0);
            // The focus is still in the edit when the next code is typed, so the second case
            // starts from a refused first one.
            EXPECT_EQ(d.ActiveControl(), d.Edt_CodigoObjetoCustoDifal);
        }
        // Clears the refused 13, which both frees the focus and must leave no description behind.
        gui::type(*d.Edt_CodigoObjetoCustoDifal, QString());
        gui::leave(*d.Edt_CodigoObjetoCustoDifal);
        EXPECT_TRUE(q.FieldByName("DESCRICAO_OBJETO_CUSTO_DIFAL")->IsNull());

        // Emptying the supplier also empties the account number.
        exec("INSERT INTO NORIX_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL) VALUES (601, 'Outro')");
        ASSERT_TRUE(gui::focus(*d.Edt_CodigoFornecedorDifal));
        // A supplier is entered first so that emptying the edit afterwards is a real change; the
        // stored row has none.
        gui::type(*d.Edt_CodigoFornecedorDifal, "601");
        gui::leave(*d.Edt_CodigoFornecedorDifal);
        ASSERT_TRUE(gui::focus(*d.Edt_CodigoFornecedorDifal));
        gui::type(*d.Edt_CodigoFornecedorDifal, QString());
        gui::leave(*d.Edt_CodigoFornecedorDifal);
        // This column has held 2.1 since the editor opened, so a null here can come from the
        // emptied supplier.
        EXPECT_TRUE(q.FieldByName("CODIGO_CONTA_CONTABIL_DIFAL")->IsNull());
        EXPECT_TRUE(q.FieldByName("RAZAO_SOCIAL_FORNECEDOR_DIFAL")->IsNull());
    });
}

// The purchase-order advance account: one linked cost object fills and locks it; two leave it open.
TEST_F(ParametrosContas, AdvanceAccountFillsOrOpensTheCostObject)
{
    parametro();
    altera([&](Detalhe& d, db::TQuery& q) {
        auto& conta = componente<ui::TDBEdit>(d, "DBEditContaContabilAdto_OC");
        auto& objeto = componente<ui::TDBEdit>(d, "DBEditObjetoCustoAdto_OC");
        auto& botao = componente<ui::TSpeedButton>(d, "b_objetocustoAdto_OC");
        mostra(conta);

        ASSERT_TRUE(gui::focus(conta));
        // Account 4.1 has the key 106 and is linked to cost object 11 alone, so there is nothing
        // to choose: code and description are filled in without the user touching that edit.
        gui::type(conta, "4.1");
        gui::leave(conta);
        EXPECT_EQ(q.FieldByName("CONTA_CONTABIL_ADTO_OC")->AsInteger(), 106);
        EXPECT_EQ(q.FieldByName("DESC_CONTA_CONTABIL_ADTO_OC")->AsString(), "Adiantamentos");
        EXPECT_EQ(q.FieldByName("OBJETO_CUSTO_ADTO_OC")->AsInteger(), 11);
        EXPECT_EQ(q.FieldByName("DESC_OBJTO_CUSTO_ADTO_OC")->AsString(), "Fábrica");
        // The lock has two halves: the search button is disabled and the edit turns read-only.
        EXPECT_FALSE(botao.Enabled());
        EXPECT_TRUE(objeto.ReadOnly());

        ASSERT_TRUE(gui::focus(conta));
        // Account 4.2 has the key 107 and two linked objects, 11 and 12. Coming straight after
        // 4.1, it also shows that the lock is taken off again.
        gui::type(conta, "4.2");
        gui::leave(conta);
        EXPECT_EQ(q.FieldByName("CONTA_CONTABIL_ADTO_OC")->AsInteger(), 107);
        EXPECT_TRUE(botao.Enabled());
        EXPECT_FALSE(objeto.ReadOnly());

        ASSERT_TRUE(gui::focus(conta));
        // 9.9 exists but belongs to company 2, so it is refused like an unknown number, and the
        // key 107 from the previous step must be cleared.
        gui::type(conta, "9.9");
        user.expectMessage("ATENÇÃO! Conta Contabil não encontrada. Por favor verifique.").withType(ui::mtWarning);
        gui::leave(conta);
        EXPECT_EQ(d.ActiveControl(), &conta);
        EXPECT_TRUE(q.FieldByName("CONTA_CONTABIL_ADTO_OC")->IsNull());
        // Empties the refused number, as it would otherwise hold the focus when altera() clicks
        // the exit button.
        gui::type(conta, QString());
        gui::leave(conta);
    });
}

// A collection species of type "CA" clears the bank and current account and leaves them disabled;
// one of type "CO" opens them.
TEST_F(ParametrosBuscas, CollectionSpeciesSwitchesTheBankGroup)
{
    exec("INSERT INTO NORIX_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (1, 'Carteira', 'CA')");
    exec("INSERT INTO NORIX_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO) VALUES (2, 'Boleto bancário', 'CO')");
    exec("INSERT INTO NORIX_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, NUMERO_CONTA, NOME) VALUES (40, '1234-5', 'Movimento')");
    // The bank points to current account 40, inserted just before; the last part of the test
    // relies on this link.
    exec("INSERT INTO NORIX_FIN.BANCO (CODIGO_BANCO, NOME, SEQUENCIAL_CONTA_CORRENTE) VALUES (341, 'Banco Exemplo', 40)");
    // The row starts with species 2, of type CO, and with bank and account filled, so there is
    // something for the change to species 1 to clear.
    parametro("ID_ESPECIE_COBRANCA, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE", "2, 341, 40");
    altera([&](Detalhe& d, db::TQuery& q) {
        mostra(*d.Edt_IdEspecieCobranca);
        // Confirms that the group is open on entry; otherwise the disabled state checked later
        // would prove nothing.
        EXPECT_TRUE(d.Edt_CodigoBanco->Enabled());
        ASSERT_TRUE(gui::focus(*d.Edt_IdEspecieCobranca));
        // Species 1 is of type CA. The codes are cleared along with the bank's description, so no
        // stale name stays beside an empty code.
        gui::type(*d.Edt_IdEspecieCobranca, "1");
        gui::leave(*d.Edt_IdEspecieCobranca);
        EXPECT_EQ(q.FieldByName("DESCRICAO_ESPECIE_COBRANCA")->AsString(), "Carteira");
        EXPECT_TRUE(q.FieldByName("CODIGO_BANCO")->IsNull());
        EXPECT_TRUE(q.FieldByName("SEQUENCIAL_CONTA_CORRENTE")->IsNull());
        EXPECT_TRUE(q.FieldByName("DESCRICAO_BANCO")->IsNull());
        EXPECT_FALSE(d.Edt_CodigoBanco->Enabled());
        EXPECT_FALSE(d.Spb_ContaCorrente->Enabled());

        ASSERT_TRUE(gui::focus(*d.Edt_IdEspecieCobranca));
        // Back to type CO: the controls must open again before the bank edit can take the focus
        // below.
        gui::type(*d.Edt_IdEspecieCobranca, "2");
        gui::leave(*d.Edt_IdEspecieCobranca);
        EXPECT_TRUE(d.Edt_CodigoBanco->Enabled());
        EXPECT_TRUE(d.Spb_ContaCorrente->Enabled());

        ASSERT_TRUE(gui::focus(*d.Edt_CodigoBanco));
        // Typing the bank alone is enough for the current account: 341 leads to account 40, whose
        // number 1234-5 is shown as well.
        gui::type(*d.Edt_CodigoBanco, "341");
        gui::leave(*d.Edt_CodigoBanco);
        EXPECT_EQ(q.FieldByName("DESCRICAO_BANCO")->AsString(), "Banco Exemplo");
        EXPECT_EQ(q.FieldByName("SEQUENCIAL_CONTA_CORRENTE")->AsInteger(), 40);
        EXPECT_EQ(q.FieldByName("NUMERO_CONTA_CORRENTE")->AsString(), "1234-5");
    });
}

// The reimbursement switch disables its fields but keeps their values, and switched on fills the
// defaults of an empty row; the DIFAL switches carry the whole group and the cost object with the tax source.
TEST_F(ParametrosBuscas, ReimbursementAndDifalSwitchesCarryTheirGroups)
{
    // CODIGO_INDICE is there to show that a value survives the switch, and DIAS_VENCIMENTO is 0 to
    // show that zero counts as not filled in.
    parametro("CODIGO_INDICE, DIAS_VENCIMENTO", "2, 0");
    altera([&](Detalhe& d, db::TQuery& q) {
        mostra(*d.RdG_RessarcimentoAutomatico);
        d.RdG_RessarcimentoAutomatico->SetItemIndex(0);   // "Não Gerar"
        // The casts give the list one element type, since the controls are of different classes
        // and share TControl as base.
        for (ui::TControl* c : {static_cast<ui::TControl*>(d.Edt_Moeda), static_cast<ui::TControl*>(d.Spb_Moeda),
                                static_cast<ui::TControl*>(d.Edt_PrefixoDocumento),
                                static_cast<ui::TControl*>(d.Ckb_VencimentoProximoMes)})
            EXPECT_FALSE(c->Enabled()) << c->Name().toStdString();
        // Switching off keeps currency 2, and the prefix is still null, so the defaults have not
        // been filled in at this point.
        EXPECT_EQ(q.FieldByName("CODIGO_INDICE")->AsInteger(), 2);
        EXPECT_TRUE(q.FieldByName("PREFIXO_DOCUMENTO")->IsNull());

        // Now the defaults arrive: the null prefix gets its text, the due days go from 0 to 20 and
        // the next-month flag becomes 1.
        d.RdG_RessarcimentoAutomatico->SetItemIndex(1);   // "Perguntar"
        EXPECT_TRUE(d.Edt_Moeda->Enabled());
        EXPECT_TRUE(d.Spb_Moeda->Enabled());
        EXPECT_EQ(q.FieldByName("PREFIXO_DOCUMENTO")->AsString(), "RESSARCIMENTO / ");
        EXPECT_EQ(q.FieldByName("DIAS_VENCIMENTO")->AsInteger(), 20);
        EXPECT_EQ(q.FieldByName("VENCIMENTO_PROXIMO_MES")->AsInteger(), 1);

        mostra(*d.RdG_BuscaTipoImpostoDifal);
        // The tax source governs whether the cost object is visible, while the switch tested below
        // governs whether it is enabled. The two are checked through separate properties.
        d.RdG_BuscaTipoImpostoDifal->SetItemIndex(1);     // "Parametrizado"
        EXPECT_FALSE(d.Edt_CodigoObjetoCustoDifal->Visible());
        EXPECT_FALSE(d.SpB_ObjetoCustoDifal->Visible());
        // Returns to the source that shows the cost object, so the rest of the test works with a
        // visible edit.
        d.RdG_BuscaTipoImpostoDifal->SetItemIndex(0);     // "Nota Entrada"
        EXPECT_TRUE(d.Edt_CodigoObjetoCustoDifal->Visible());

        // The stored row has this box ticked, so the first call of marca() clears it and the
        // second, further down, ticks it again. The ASSERT in between confirms the direction
        // before the disabled state is checked.
        marca(*d.Ckb_GerarTituloPagarDifal);
        ASSERT_FALSE(d.Ckb_GerarTituloPagarDifal->Checked());
        // A sample across the group: two edits, a search button and a check box.
        for (ui::TControl* c : {static_cast<ui::TControl*>(d.Edt_CodigoFornecedorDifal),
                                static_cast<ui::TControl*>(d.SpB_ContaContabilDifal),
                                static_cast<ui::TControl*>(d.Edt_CodigoObjetoCustoDifal),
                                static_cast<ui::TControl*>(d.CkB_AntecipaVencimentoDifal)})
            EXPECT_FALSE(c->Enabled()) << c->Name().toStdString();
        // Ticking the box again must reopen the group, including the cost object, whose edit was
        // hidden and shown again in the meantime.
        marca(*d.Ckb_GerarTituloPagarDifal);
        EXPECT_TRUE(d.Edt_ContaContabilDifal->Enabled());
        EXPECT_TRUE(d.Edt_CodigoObjetoCustoDifal->Enabled());
    });
}

} // namespace
