// The return's record editor: what it shows and enables when it opens, the search and the exit
// check of each header field, the fiscal stamp and the return type switch.
#include "tests/returns/returns_fixture.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "framework/U_PesquisaGlobal.h"
#include "framework/U_PesquisaGlobal2.h"

using namespace returnstest;

namespace {

// Base of the tests below. altera() and novo() register a handler with user.onModal and then click
// a button of the list window, so a test's lambda runs inside that click, while the editor is open
// as a modal. The lambda gets the editor and the list's own Q_Devolucao, the query that holds the
// record being edited, so what is typed in the editor can be read back from its fields before
// anything is stored.
class Detalhe : public DevolucaoTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last; the two search windows live between
        // those points, so they are freed before the base cleans up.
        DevolucaoTest::SetUp();
        ui::Application->CreateForm(F_PesquisaGlobal);
        ui::Application->CreateForm(F_PesquisaGlobal2);
        // "AT" is missing from the option list of a new return but present for an existing one
        // opened through altera(). Two tests below depend on this row.
        exec("INSERT INTO NORIX_MAT.V_DEVOLUCAO_FINANCEIRA_DEFAULT (CODIGO, DESCRICAO) VALUES ('AT', 'Antiga')");
        // Seven modes, 0 to 5 and 9. Mode 5 is the one that comes and goes with the layout version
        // in the freight mode test.
        for (int m : {0, 1, 2, 3, 4, 5, 9})
            exec("INSERT INTO NORIX_FIS.MODALIDADE_FRETE_NFE (CODIGO_MODALIDADE_FRETE, DESCRICAO) VALUES (:1, :2)",
                 {m, QStringLiteral("Modalidade %1").arg(m)});
        // Committed so that a rollback during a test can't take these rows away.
        session().commit();
    }
    void TearDown() override
    {
        core::FreeAndNil(F_PesquisaGlobal);
        core::FreeAndNil(F_PesquisaGlobal2);
        DevolucaoTest::TearDown();
    }
    // Opens return `id` (created when missing) through "Altera" and acts in the editor; the edit is
    // discarded afterwards.
    void altera(int id, const std::function<void(TF_Devolucao_Nota_Entrada_Detalhe&, db::TQuery&)>& age)
    {
        // Only a missing return is created, with situation "D". A test that needs another
        // situation, supplier or link inserts the return itself first, and altera() then opens it
        // as it stands.
        if (!value("SELECT COUNT(*) FROM NORIX_MAT.NOTA_DEVOLUCAO WHERE ID_NOTA_DEVOLUCAO = :1", {id}).toInt())
            devolucao(id, 1, "D");
        // The list window is opened once per test and reused, so a loop of cases goes through the
        // same window each time.
        if (!lista)
            abreLista();
        // Ticked before the search runs, because some cases open a return in situation "C", and
        // posiciona() needs the row to be in the result.
        lista->CkbCanceladas->SetChecked(true);
        // Searching again on each call brings in the returns inserted or updated since the
        // previous case.
        gui::click(*lista->b_executa);
        posiciona(id);
        // Without this flag a button that opened nothing would let the test pass, since all the
        // expectations sit in the lambda that would never have run.
        bool aberto = false;
        // Registered before the click because the click returns only after the modal has closed.
        user.onModal("TF_Devolucao_Nota_Entrada_Detalhe", [&](ui::TForm& f) {
            aberto = true;
            age(static_cast<TF_Devolucao_Nota_Entrada_Detalhe&>(f), *lista->Q_Devolucao);
            // Drops the unsaved changes so that the query, shared with the next case, doesn't stay
            // in edit. The test is on the state because the lambda may have ended the edit itself.
            if (lista->Q_Devolucao->State() == db::dsEdit)
                lista->Q_Devolucao->Cancel();
            return ui::mrCancel;
        });
        gui::click(*lista->B_Altera);
        EXPECT_TRUE(aberto);
    }
    // Like altera() but for a record that doesn't exist yet, so there is no row to create or find
    // beforehand.
    void novo(const std::function<void(TF_Devolucao_Nota_Entrada_Detalhe&, db::TQuery&)>& age)
    {
        if (!lista)
            abreLista();
        user.onModal("TF_Devolucao_Nota_Entrada_Detalhe", [&](ui::TForm& f) {
            age(static_cast<TF_Devolucao_Nota_Entrada_Detalhe&>(f), *lista->Q_Devolucao);
            // Anything but browse is cancelled, since the record may be still being inserted or,
            // once the items tab has stored the header, in edit.
            if (lista->Q_Devolucao->State() != db::dsBrowse)
                lista->Q_Devolucao->Cancel();
            return ui::mrCancel;
        });
        gui::click(*lista->B_Novo);
    }
    // Links an entry invoice to return `id`. The keys derive from the id: return 1 gets invoice
    // 701, link 1 and, with comItem, item 1. A second call for the same return would therefore
    // repeat keys. Without comItem the link stays empty, which is the state the editor refuses to
    // close on.
    void vinculaNota(int id, bool comItem)
    {
        exec("INSERT INTO NORIX_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, CODIGO_FORNECEDOR) "
             "VALUES (:1, 1, 4321, 500)", {700 + id});
        // Values are matched to the placeholders by number, so the single `id` fills both places
        // marked :1 and 700 + id fills :2.
        exec("INSERT INTO NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO (ID_ENTRADA_NOTA_DEVOLUCAO, ID_NOTA_DEVOLUCAO, "
             "SEQUENCIAL_NOTA_ENTRADA) VALUES (:1, :1, :2)", {id, 700 + id});
        if (comItem)
            exec("INSERT INTO NORIX_MAT.ITEM_NOTA_DEVOLUCAO (ID_ITEM_NOTA_DEVOLUCAO, ID_ENTRADA_NOTA_DEVOLUCAO, "
                 "CODIGO_MATERIAL, QUANTIDADE) VALUES (:1, :1, 10, 1)", {id});
        session().commit();
    }
    // Types in an edit and leaves it, which runs the field's exit check. A failed ASSERT returns
    // from this helper only, so the calling test goes on and its own expectations still run.
    static void sai(ui::TWinControl& edit, const QString& texto)
    {
        ASSERT_TRUE(gui::focus(edit));
        gui::typeAndLeave(edit, texto);
    }
};

// Numbering: who decides the number, series and species, and whether the stamp panel shows.
TEST_F(Detalhe, OpeningShowsTheNumberingOfTheCompany)
{
    // The company points at a country by ID_PAIS, not by its code, so the last case uses idPais 2
    // to reach country code 5860.
    exec("INSERT INTO NORIX_FIS.PAIS (ID_PAIS, CODIGO_PAIS) VALUES (2, 5860)");
    // numeroLivre is expected of four things at once: the three edits are enabled and the stamp
    // panel is visible together, or none of them is. The third and fourth cases differ in the
    // country as well as the environment, and there the same NF-e setting gives opposite results.
    const struct {
        const char* nome;
        int controla, nfe, idPais, ambiente;
        bool numeroLivre;
        const char* observacao;
    } casos[] = {
        {"free numbering", 0, 0, 1, 1, true, "Observações do Corpo"},
        {"controlled in Brazil, whatever NF-e says", 1, 0, 1, 2, false, "Observações do Corpo"},
        {"NF-e in Brazil, production", 0, 1, 1, 1, false, "Informações Complementares"},
        {"NF-e in country 5860 keeps the number and the stamp", 0, 1, 2, 2, true, "Observações do Corpo"},
    };
    int id = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The list window stays open over the four cases, so they pass only if the editor follows
        // the settings as they are at each opening, not as they were at the first.
        exec("UPDATE NORIX_VEN.PARAMETROS SET CONTROLA_NUMERACAO_NOTA = :1, UTILIZA_NFE = :2, "
             "IDENTIFICACAO_AMBIENTE_NFE = :3 WHERE CODIGO_EMPRESA = 1",
             {c.controla, c.nfe, c.ambiente});
        exec("UPDATE NORIX_FIS.EMPRESA SET ID_PAIS = :1 WHERE CODIGO_EMPRESA = 1", {c.idPais});
        session().commit();
        // Each case gets a return of its own, 1 to 4, which altera() creates on the spot.
        altera(++id, [&](TF_Devolucao_Nota_Entrada_Detalhe& d, db::TQuery&) {
            EXPECT_EQ(d.DBEdit2->Enabled(), c.numeroLivre);
            EXPECT_EQ(d.DBEdit3->Enabled(), c.numeroLivre);
            EXPECT_EQ(d.DBEdit4->Enabled(), c.numeroLivre);
            EXPECT_EQ(d.PnlControleTimbrado->Visible(), c.numeroLivre);
            EXPECT_EQ(d.lblObservacao->Caption(), QString::fromUtf8(c.observacao));
        });
    }
}

TEST_F(Detalhe, OpeningAReturnShowsWhatItsInvoiceAndLinksAllow)
{
    // The top panel and the pages lock for different reasons: a link locks the top panel, while a
    // situation other than "D" locks the pages and saving. Hence the issued and cancelled returns,
    // which have no links here, keep the top panel free.
    const struct {
        const char* nome;
        const char* situacao;
        bool vinculada;
        bool paginasEditaveis, grava, topoEditavel;
    } casos[] = {
        {"open invoice, nothing linked", "D", false, true, true, true},
        {"linked invoices lock the top panel", "D", true, true, true, false},
        {"issued invoice: pages read-only, no save, top panel free", "I", false, false, false, true},
        {"cancelled invoice", "C", false, false, false, true},
    };
    int id = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Inserted here rather than by altera(), which would give every return situation "D".
        devolucao(++id, 1, c.situacao);
        if (c.vinculada)
            vinculaNota(id, true);
        altera(id, [&](TF_Devolucao_Nota_Entrada_Detalhe& d, db::TQuery& q) {
            EXPECT_EQ(d.DBEObjetoCusto->ReadOnly(), !c.paginasEditaveis);
            EXPECT_EQ(d.DBETransportadora->ReadOnly(), !c.paginasEditaveis);
            EXPECT_TRUE(d.DBEDescObjetoCusto->ReadOnly());   // descriptions stay the lookups'
            EXPECT_EQ(d.B_Grava->Enabled(), c.grava);
            EXPECT_EQ(d.DBEdit1->ReadOnly(), !c.topoEditavel);
            // Adding an invoice needs both conditions, an open situation and no link yet, so only
            // the first of the four cases enables the button.
            EXPECT_EQ(d.b_add_nota->Enabled(), !c.vinculada && c.paginasEditaveis);
            // This lock is on the dataset field, not on an edit, and like the combo below it
            // follows the link alone: the issued return without links still leaves it writable.
            EXPECT_EQ(q.FieldByName("DESPESAS_ACESSORIAS")->ReadOnly, c.vinculada);
            EXPECT_EQ(d.cmbDevolucaoFinanceiraDefault->ReadOnly(), c.vinculada);
            // From here on the expectations don't depend on the case: date locked, first page
            // active, and the livestock side (Panel8 and TabSheet4) hidden.
            EXPECT_FALSE(d.DBEData->Enabled());
            EXPECT_EQ(d.PageControl1->ActivePage(), d.TabSheet1);
            EXPECT_FALSE(d.Panel8->Visible());
            EXPECT_FALSE(d.GroupTipoDevolucao->Visible());
            EXPECT_TRUE(d.TabSheet3->TabVisible());
            EXPECT_FALSE(d.TabSheet4->TabVisible());
        });
    }
}

TEST_F(Detalhe, ANewReturnOpensUnlockedOnTheMaterialTab)
{
    novo([&](TF_Devolucao_Nota_Entrada_Detalhe& d, db::TQuery& q) {
        EXPECT_EQ(d.Caption(), QStringLiteral("Detalhes Devolução Nota Entrada"));
        EXPECT_FALSE(d.DBEdit1->ReadOnly());
        EXPECT_TRUE(d.b_fornecedor->Enabled());
        EXPECT_TRUE(d.B_Grava->Enabled());
        EXPECT_TRUE(d.TabSheet3->TabVisible());
        EXPECT_FALSE(d.TabSheet4->TabVisible());
        EXPECT_EQ(d.lblObservacao->Caption(), QStringLiteral("Observações do Corpo"));
        // Decimal comma: the total is compared as formatted text, not as a number.
        EXPECT_EQ(d.lblValorTotal->Caption(), QStringLiteral("0,00"));
        EXPECT_EQ(d.PageControl2->ActivePage(), d.TabDadosTransporte);
        // The option list holds "SD" and what the company enables ("AB"), not "TR".
        QStringList opcoes;
        // The list is read row by row, so the comparison below fixes the order as well as the
        // content: "AB" before "SD". It also proves that "AT", inserted in SetUp, is left out when
        // the return doesn't hold it.
        for (d.Q_DevolucaoFinanceiraDefault->First(); !d.Q_DevolucaoFinanceiraDefault->Eof();
             d.Q_DevolucaoFinanceiraDefault->Next())
            opcoes << d.Q_DevolucaoFinanceiraDefault->FieldByName("CODIGO")->AsString();
        EXPECT_EQ(opcoes, (QStringList{"AB", "SD"}));
        // The freight type is preset when the record is created; the test sets nothing before
        // reading it.
        EXPECT_EQ(q.FieldByName("TIPO_FRETE")->AsString(), "C");
        gui::savePicture(d, returnstest::foto(QStringLiteral("devolucao_detalhe.png")));
    });
}

TEST_F(Detalhe, AnOptionNoLongerEnabledStaysListedWhileTheReturnHoldsIt)
{
    altera(1, [&](TF_Devolucao_Nota_Entrada_Detalhe& d, db::TQuery&) {
        // The counterpart of the new return's list, which is exactly "AB" and "SD": here "AT" is
        // added for the opened return, while "TR", neither held nor enabled, stays out.
        EXPECT_TRUE(d.Q_DevolucaoFinanceiraDefault->Locate("CODIGO", QStringLiteral("AT")));
        EXPECT_TRUE(d.Q_DevolucaoFinanceiraDefault->Locate("CODIGO", QStringLiteral("SD")));
        EXPECT_FALSE(d.Q_DevolucaoFinanceiraDefault->Locate("CODIGO", QStringLiteral("TR")));
    });
}

TEST_F(Detalhe, FreightModesFollowTheNFeLayoutVersion)
{
    // With no version or "3.10" the list has 0, 1, 2, 3, 4 and 9, six modes; "4.00" adds mode 5
    // and makes seven.
    const struct { QVariant versao; int modos; } casos[] = {{QVariant(), 6}, {"3.10", 6}, {"4.00", 7}};
    int id = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.versao.toString().toStdString());
        exec("UPDATE NORIX_VEN.PARAMETROS SET VERSAO_XML_NFE = :1 WHERE CODIGO_EMPRESA = 1", {c.versao});
        session().commit();
        altera(++id, [&](TF_Devolucao_Nota_Entrada_Detalhe& d, db::TQuery&) {
            EXPECT_EQ(d.Q_ModalidadeFrete->RecordCount(), c.modos);
            // The count alone could hide a wrong mode, so the presence of mode 5 is tied to it:
            // found when seven are expected, absent when six are.
            EXPECT_EQ(d.Q_ModalidadeFrete->Locate("CODIGO_MODALIDADE_FRETE", 5), c.modos == 7);
            EXPECT_TRUE(d.Q_ModalidadeFrete->Locate("CODIGO", QStringLiteral("F")));
        });
    }
}

// Each search fills its code and, through the exit check, its description.
TEST_F(Detalhe, EachHeaderSearchFillsItsFields)
{
    // 600 and 601 differ in SITUACAO: the supplier search has to offer the first and leave out the
    // second, marked 'I'. Entity 60 ties supplier 600 to rural property 30 below.
    exec("INSERT INTO NORIX_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, UF, ID_ENTIDADE) VALUES (600, 'Laticínios Serra', 'PR', 60)");
    exec("INSERT INTO NORIX_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, UF, SITUACAO) VALUES (601, 'Inativa Ltda', 'PR', 'I')");
    // OPERACAO is 'O' here, not 'D', and REMESSA_ARMAZENAGEM is 1. The category search has to
    // offer this row, and the exit check has to accept it, for the case to pass.
    exec("INSERT INTO NORIX_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, ATIVA, OPERACAO, REMESSA_ARMAZENAGEM) "
         "VALUES (43, 'Remessa armazém', 1, 'O', 1)");
    exec("INSERT INTO NORIX_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO) VALUES (2, 'Manutenção')");
    exec("INSERT INTO NORIX_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL) VALUES (7, 'Rápido Sul')");
    exec("INSERT INTO NORIX_MAT.MOTIVO_DEVOLUCAO_COMPRA (CODIGO_MOTIVO_DEVOLUCAO_COMPRA, DESCRICAO) VALUES (2, 'Fora do pedido')");
    exec("INSERT INTO NORIX_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, DESCRICAO, ID_ENTIDADE) VALUES (30, 'Sítio Alegre', 60)");
    // Belongs to entity 61, so it must not be listed while the return's supplier is 600, whose
    // entity is 60.
    exec("INSERT INTO NORIX_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, DESCRICAO, ID_ENTIDADE) VALUES (31, 'De outro', 61)");
    session().commit();
    // One search: the window that opens, the row to choose in it, and the code and description
    // expected in the return afterwards. botao is a pointer to a member of the editor, so the
    // table can be built before an editor exists and is applied with d.*c.botao.
    struct Caso {
        const char* nome;
        const char* dialogo;
        const char* coluna;    // the column whose value the user looks for
        QVariant escolha;
        ui::TSpeedButton* TF_Devolucao_Nota_Entrada_Detalhe::*botao;
        const char* campo;
        QVariant codigo;
        const char* descricao;
        QString textoDescricao;
    };
    const Caso casos[] = {
        {"supplier", "TF_PesquisaGlobal2", "Código", 600, &TF_Devolucao_Nota_Entrada_Detalhe::b_fornecedor,
         "CODIGO_FORNECEDOR", 600, "RAZAO_SOCIAL_FORNECEDOR", "Laticínios Serra"},
        {"category", "TF_PesquisaGlobal", "Código", 43, &TF_Devolucao_Nota_Entrada_Detalhe::b_categoria,
         "SEQUENCIAL_CATEGORIA_PEDIDO", 43, "DESC_CATEGORIA", "Remessa armazém"},
        {"cost object", "TF_PesquisaGlobal", "Código", 2, &TF_Devolucao_Nota_Entrada_Detalhe::b_objeto_custo,
         "CODIGO_OBJETO_CUSTO", 2, "DESCRICAO_OBJETO_CUSTO", "Manutenção"},
        {"carrier", "TF_PesquisaGlobal", "Código", 7, &TF_Devolucao_Nota_Entrada_Detalhe::b_transportadora,
         "SEQUENCIAL_TRANSPORTADORA", 7, "RAZAO_SOCIAL_TRANSPORTADORA", "Rápido Sul"},
        {"motive", "TF_PesquisaGlobal", "Código", 2, &TF_Devolucao_Nota_Entrada_Detalhe::b_motivo,
         "CODIGO_MOTIVO_DEVOLUCAO_COMPRA", 2, "DESCRICAO_MOTIVO_DEVOLUCAO", "Fora do pedido"},
        {"rural property of the supplier", "TF_PesquisaGlobal", "Propriedade Rural", 30,
         &TF_Devolucao_Nota_Entrada_Detalhe::b_propriedade_rural, "ID_PROPRIEDADE_RURAL", 30, "DESC_PROPRIEDADE_RURAL",
         "Sítio Alegre"},
    };
    exec("UPDATE NORIX_MAT.NOTA_DEVOLUCAO SET CODIGO_FORNECEDOR = 600");
    devolucao(1, 1, "D");
    // The return needs supplier 600 in place before it is opened: its entity 60 is what selects
    // property 30 and excludes 31.
    exec("UPDATE NORIX_MAT.NOTA_DEVOLUCAO SET CODIGO_FORNECEDOR = 600");
    session().commit();
    altera(1, [&](TF_Devolucao_Nota_Entrada_Detalhe& d, db::TQuery& q) {
        // Panel8 is hidden when a return opens; it is shown directly here rather than by switching
        // the return type, which would also change tabs, series and number.
        d.Panel8->SetVisible(true);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            QStringList listados;
            // Registered before the key or click that opens the search, and run within it; by the
            // time that call returns, the choice has been taken over into the return.
            user.onModal(c.dialogo, [&](ui::TForm& f) {
                // This `lista` hides the fixture's list window of the same name: inside the
                // handler it is the search window's query, taken from whichever of the two search
                // forms the case names.
                db::TQuery* lista = QString::fromUtf8(c.dialogo) == "TF_PesquisaGlobal2" ? F_PesquisaGlobal2->Query
                                                                                        : F_PesquisaGlobal->Query;
                EXPECT_TRUE(lista->Locate(QString::fromUtf8(c.coluna), c.escolha));
                for (lista->First(); !lista->Eof(); lista->Next())
                    listados << lista->FieldByName(QString::fromUtf8(c.coluna))->AsString();
                // The loop above leaves the query past its last row, so the wanted row is located
                // again. The current row is what the search hands back on mrOk.
                lista->Locate(QString::fromUtf8(c.coluna), c.escolha);
                (void)f;
                return ui::mrOk;
            });
            if (c.botao == &TF_Devolucao_Nota_Entrada_Detalhe::b_fornecedor) {
                ASSERT_TRUE(gui::focus(*d.DBEdit1));
                gui::pressKey(*d.DBEdit1, ui::VK_F3);   // F3 in the code edit searches too
            } else {
                gui::click(*(d.*c.botao));
            }
            // The code comes from the search and the description from the exit check, so reading
            // both shows that the two steps ran.
            EXPECT_EQ(q.FieldByName(c.campo)->Value().toInt(), c.codigo.toInt());
            EXPECT_EQ(q.FieldByName(c.descricao)->AsString(), c.textoDescricao);
            // Both exclusions are checked in every round, but they only tell something where the
            // column holds such codes: 601 in the supplier search, 31 in the rural property
            // search.
            EXPECT_FALSE(listados.contains("601"));   // inactive supplier
            EXPECT_FALSE(listados.contains("31"));    // another supplier's property
        }
    });
}

// Leaving a code edit: a lookup that finds nothing clears the description; the category and an
// inactive cost object refuse and keep the focus.
TEST_F(Detalhe, ExitChecksOfTheHeaderFields)
{
    exec("INSERT INTO NORIX_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, UF, SITUACAO) VALUES (601, 'Inativa Ltda', 'PR', 'I')");
    // Operation 'V' makes this category unfit for a return, although it is active; category 40,
    // from the fixture, is the accepted one.
    exec("INSERT INTO NORIX_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, ATIVA, OPERACAO) VALUES (41, 'Venda', 1, 'V')");
    exec("INSERT INTO NORIX_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (3, 'Desativado', 0)");
    session().commit();
    // mensagem drives the whole case: when set, a box of type `tipo` is expected, the focus must
    // stay, and `valido` is typed afterwards. The accepted cases leave `valido` out, which makes
    // it nullptr; it is read only when there is a message.
    struct Caso {
        const char* nome;
        ui::TDBEdit* TF_Devolucao_Nota_Entrada_Detalhe::*edit;
        const char* texto;
        const char* descricao;
        const char* esperada;
        const char* mensagem;   // nullptr: accepted
        ui::TMsgDlgType tipo;
        const char* valido;     // what the user types next to go on
    };
    const Caso casos[] = {
        {"inactive supplier clears the name", &TF_Devolucao_Nota_Entrada_Detalhe::DBEdit1, "601",
         "RAZAO_SOCIAL_FORNECEDOR", "", nullptr, ui::mtInformation},
        {"not a return category", &TF_Devolucao_Nota_Entrada_Detalhe::DBEdit7, "41", "DESC_CATEGORIA", "",
         "A categoria informada não é uma categoria de devolução!", ui::mtError, "40"},
        {"inactive cost object", &TF_Devolucao_Nota_Entrada_Detalhe::DBEObjetoCusto, "3", "DESCRICAO_OBJETO_CUSTO", "",
         "Objeto de Custo não esta Ativo!!", ui::mtWarning, "1"},
        {"no carrier for 0", &TF_Devolucao_Nota_Entrada_Detalhe::DBETransportadora, "0", "RAZAO_SOCIAL_TRANSPORTADORA",
         "", nullptr, ui::mtInformation},
        {"unknown motive", &TF_Devolucao_Nota_Entrada_Detalhe::DBEMotivo, "77", "DESCRICAO_MOTIVO_DEVOLUCAO", "", nullptr,
         ui::mtInformation},
        {"a return category is accepted", &TF_Devolucao_Nota_Entrada_Detalhe::DBEdit7, "40", "DESC_CATEGORIA",
         "Devolução de compra", nullptr, ui::mtInformation},
    };
    altera(1, [&](TF_Devolucao_Nota_Entrada_Detalhe& d, db::TQuery& q) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            ui::TDBEdit& edit = *(d.*c.edit);
            // Announced before the field is left, because the box comes up during gui::leave().
            if (c.mensagem)
                user.expectMessage(QString::fromUtf8(c.mensagem)).withType(c.tipo);
            ASSERT_TRUE(gui::focus(edit));
            gui::type(edit, QString::fromUtf8(c.texto));
            gui::leave(edit);
            // Holds for refused codes too: the description is emptied even though the focus stays
            // on the edit.
            EXPECT_EQ(q.FieldByName(c.descricao)->AsString(), QString::fromUtf8(c.esperada));
            // One comparison covers both outcomes: the edit is still the active control exactly
            // when the code was refused.
            EXPECT_EQ(d.ActiveControl() == &edit, c.mensagem != nullptr);
            // Zero means that the announced box did appear; a check that refused silently would
            // leave one pending.
            EXPECT_EQ(user.pendingExpectations(), 0);
            if (c.mensagem) {
                gui::type(edit, QString::fromUtf8(c.valido));   // a valid code lets the focus go
                // Moving on runs the exit check a second time, now with a valid code and no box
                // announced. If the refused code stayed, the check would hold the focus and the
                // next case couldn't reach its own field.
                EXPECT_TRUE(gui::focus(*d.DBEMotivo));
            }
        }
    });
}

TEST_F(Detalhe, ACategoryRefusalIsABoxTitledWithTheWindowsSubject)
{
    exec("INSERT INTO NORIX_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, ATIVA, OPERACAO) VALUES (41, 'Venda', 1, 'V')");
    session().commit();
    altera(1, [&](TF_Devolucao_Nota_Entrada_Detalhe& d, db::TQuery& q) {
        user.expectMessage("A categoria informada não é uma categoria de devolução!").withCaption("Devolução Nota Entrada");
        ASSERT_TRUE(gui::focus(*d.DBEdit7));
        gui::type(*d.DBEdit7, "41");
        // gui::focus() reports whether the focus arrived. False here means that the exit check of
        // DBEdit7 kept it.
        EXPECT_FALSE(gui::focus(*d.DBEMotivo));
        // After the refusal the description is null, so no name of an earlier category remains
        // beside the wrong code.
        EXPECT_TRUE(q.FieldByName("DESC_CATEGORIA")->IsNull());
        gui::type(*d.DBEdit7, "40");
        EXPECT_TRUE(gui::focus(*d.DBEMotivo));
    });
}

// A slaughterhouse's livestock supplier brings the sales parameters' return category.
TEST_F(Detalhe, ASlaughterhousesLivestockSupplierBringsTheReturnCategory)
{
    // Category 44 is deliberately not the 40 that the other case expects, so the result shows
    // whether the parameter was applied.
    exec("INSERT INTO NORIX_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, ATIVA, OPERACAO) "
         "VALUES (44, 'Devolução de gado', 1, 'D')");
    exec("UPDATE NORIX_VEN.PARAMETROS SET CATEGORIA_DEVOLUCAO = 44");
    exec("INSERT INTO NORIX_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, UF, ID_ENTIDADE) VALUES (600, 'Pecuarista', 'PR', 60)");
    // The supplier counts as livestock through a chain: supplier 600, entity 60, relationship 1,
    // entity type 1, whose code is 5. The type's id and code differ, so matching 5 against the id
    // would find nothing.
    exec("INSERT INTO NORIX_VEN.TIPO_ENTIDADE (ID_TIPO_ENTIDADE, CODIGO_TIPO_ENTIDADE) VALUES (1, 5)");
    exec("INSERT INTO NORIX_VEN.RELACIONAMENTO_ENTIDADE (ID_RELACIONAMENTO_ENTIDADE, ID_ENTIDADE, ID_TIPO_ENTIDADE) VALUES (1, 60, 1)");
    session().commit();
    // Supplier, entity type and parameter are the same in both cases; only the company's line of
    // business changes. "FRIG" ends with 44, "IND" with 40.
    const struct { const char* ramo; int categoria; } casos[] = {{"FRIG", 44}, {"IND", 40}};
    int id = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ramo);
        exec("UPDATE NORIX_FIS.EMPRESA SET RAMO_ATIVIDADE = :1", {c.ramo});
        session().commit();
        altera(++id, [&](TF_Devolucao_Nota_Entrada_Detalhe& d, db::TQuery& q) {
            // The category is brought by the exit check of the supplier code, so the code has to
            // be typed and left, not set on the query.
            sai(*d.DBEdit1, "600");
            EXPECT_EQ(q.FieldByName("RAZAO_SOCIAL_FORNECEDOR")->AsString(), "Pecuarista");
            EXPECT_EQ(q.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO")->AsInteger(), c.categoria);
        });
    }
}

TEST_F(Detalhe, FiscalStampNumber)
{
    // Stamp 9 belongs to supplier 500 and stamp 10 to supplier 501: the number 777 exists, but not
    // for the supplier of the return that tries it.
    exec("INSERT INTO NORIX_FIS.CONTROLE_TIMBRADO (ID_CONTROLE_TIMBRADO, NUMERO_TIMBRADO, DATA_VALIDADE, CODIGO_FORNECEDOR) "
         "VALUES (9, '12345', TO_DATE('31/12/2030', 'DD/MM/YYYY'), 500)");
    exec("INSERT INTO NORIX_FIS.CONTROLE_TIMBRADO (ID_CONTROLE_TIMBRADO, NUMERO_TIMBRADO, DATA_VALIDADE, CODIGO_FORNECEDOR) "
         "VALUES (10, '777', TO_DATE('31/12/2030', 'DD/MM/YYYY'), 501)");
    exec("INSERT INTO NORIX_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, UF, ID_ENTIDADE) VALUES (502, 'Estatal', 'PR', 70)");
    // Supplier 502 is tied by entity 70 to kind 'E'. No stamp is registered for it, so its number
    // 999 can only be accepted because of that kind.
    exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, TIPO_ENTIDADE) VALUES (70, 'E')");
    exec("UPDATE NORIX.CONFIG_NORIX SET CODIGO_PAIS_EMPRESA = 5860");
    session().commit();
    // An empty `id` means that the return must end without a registered stamp. This happens both
    // when a number is refused and when it is accepted without registration, as with 999.
    const struct {
        const char* nome;
        int fornecedor;
        const char* numero;
        QVariant id;
        const char* mensagem;
    } casos[] = {
        {"a registered stamp of the supplier", 500, "12345", 9, nullptr},
        {"another supplier's stamp", 500, "777", {}, "Número Timbrado inválido ou não cadastrado! Por favor, verifique!"},
        {"an empty number clears it", 500, "", {}, nullptr},
        {"an entity of kind E needs no registered stamp", 502, "999", {}, nullptr},
    };
    int id = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        devolucao(++id, 1, "D");
        // The return starts with stamp 9, so a null at the end of the refused and the empty case
        // shows that the link was cleared, not that it was never there.
        exec("UPDATE NORIX_MAT.NOTA_DEVOLUCAO SET CODIGO_FORNECEDOR = :1, ID_CONTROLE_TIMBRADO = 9 WHERE ID_NOTA_DEVOLUCAO = :2",
             {c.fornecedor, id});
        // Stamp 9 is supplier 500's, so a return of supplier 502 starts without one.
        if (c.fornecedor == 502)
            exec("UPDATE NORIX_MAT.NOTA_DEVOLUCAO SET ID_CONTROLE_TIMBRADO = NULL WHERE ID_NOTA_DEVOLUCAO = :1", {id});
        session().commit();
        altera(id, [&](TF_Devolucao_Nota_Entrada_Detalhe& d, db::TQuery& q) {
            EXPECT_TRUE(d.DBETimbrado->Visible());
            if (c.mensagem)
                user.expectMessage(QString::fromUtf8(c.mensagem)).withType(ui::mtError);
            ASSERT_TRUE(gui::focus(*d.DBETimbrado));
            gui::type(*d.DBETimbrado, QString::fromUtf8(c.numero));
            // The attempt to move away triggers the check; it succeeds exactly in the cases
            // without a message.
            EXPECT_EQ(gui::focus(*d.DBEMotivo), c.mensagem == nullptr);
            EXPECT_EQ(q.FieldByName("ID_CONTROLE_TIMBRADO")->Value().toInt(), c.id.toInt());
            // Needed besides the comparison above, where a null and a stored 0 would both read as
            // 0.
            EXPECT_EQ(q.FieldByName("ID_CONTROLE_TIMBRADO")->IsNull(), c.id.isNull());
            // The validity date comes from the registered stamp, so it is compared only where one
            // is found: stamp 9, valid until 31/12/2030.
            if (c.id.isValid()) {
                EXPECT_EQ(q.FieldByName("DATA_VALIDADE")->AsDateTime(), core::TDateTime::fromDate(2030, 12, 31));
            }
            EXPECT_EQ(user.pendingExpectations(), 0);
            // A refused number would be refused again whenever the field loses the focus. The
            // empty one is accepted, as the third case shows, and lets the editor close without
            // another box.
            if (c.mensagem)
                gui::type(*d.DBETimbrado, "");
        });
    }
}

TEST_F(Detalhe, TheReturnTypeSwitchesTabsSeriesAndNumber)
{
    // Series and species of the raw material return are set apart from the usual "1" and "NF", so
    // each switch shows in the fields.
    exec("UPDATE NORIX_VEN.PARAMETROS SET SERIE_DEV_MATERIA_PRIMA = '2', ESPECIE_DEV_MATERIA_PRIMA = 'NFP', UTILIZA_NFE = 1");
    // With 4000 as the last number used, the next one is 4001. Nothing is stored between the two
    // cases, so both get the same number.
    exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, ESPECIE, SITUACAO) "
         "VALUES (90, 1, 4000, 'NF', 'I')");
    session().commit();
    abreLista();
    novo([&](TF_Devolucao_Nota_Entrada_Detalhe& d, db::TQuery& q) {
        // Index 1 comes first because a new return opens on the material side; starting with index
        // 0 might change nothing. The second case then shows that the switch also goes back.
        const struct { int indice; bool gado; const char* serie; const char* especie; const char* tipo; } casos[] = {
            {1, true, "2", "NFP", "DEM"}, {0, false, "1", "NF", "DE"}};
        for (const auto& c : casos) {
            SCOPED_TRACE(c.tipo);
            // Emptied before each switch; otherwise the 4001 left by the first case would satisfy
            // the second without a new request.
            q.FieldByName("NUMERO_NOTA_SAIDA")->Clear();
            d.GroupTipoDevolucao->SetItemIndex(c.indice);
            // Lets queued events run before the results are read.
            QCoreApplication::processEvents();
            EXPECT_EQ(d.TabSheet4->TabVisible(), c.gado);
            EXPECT_EQ(d.Panel8->Visible(), c.gado);
            EXPECT_EQ(d.TabSheet3->TabVisible(), !c.gado);
            EXPECT_EQ(q.FieldByName("SERIE")->AsString(), c.serie);
            EXPECT_EQ(q.FieldByName("ESPECIE")->AsString(), c.especie);
            // The parameter keeps its last value after the query is closed, so it still tells
            // which type the number was asked for: "DEM" for livestock, "DE" for material.
            EXPECT_EQ(lista->Q_NumeroNFe->ParamByName("TIPO")->AsString(), c.tipo);
            EXPECT_EQ(q.FieldByName("NUMERO_NOTA_SAIDA")->AsInteger(), 4001);   // from the server, NF-e in Brazil
            EXPECT_FALSE(lista->Q_NumeroNFe->Active());
        }
    });
}

TEST_F(Detalhe, ClosingWithALinkedInvoiceWithoutItemsIsRefusedFirst)
{
    // altera() isn't used here: it would cancel the edit and force the dialog shut, while this
    // test is about how B_Sair itself closes.
    devolucao(1, 1, "D");
    vinculaNota(1, false);
    abreLista();
    posiciona(1);
    int fechamentos = 0;
    user.onModal("TF_Devolucao_Nota_Entrada_Detalhe", [&](ui::TForm& f) {
        auto& d = static_cast<TF_Devolucao_Nota_Entrada_Detalhe&>(f);
        // A real change is pending, so the question about saving would be due. Only the warning is
        // announced for the first click, which proves that the check for items comes before the
        // question.
        lista->Q_Devolucao->FieldByName("OBSERVACAO")->SetValue(QStringLiteral("alterada"));
        user.expectMessage("Atenção! Existem notas vinculadas que não contem nenhum item devolvido. Por favor, verifique.")
            .withType(ui::mtWarning);
        gui::click(*d.B_Sair);
        ++fechamentos;
        EXPECT_EQ(d.ModalResult(), ui::mrNone);   // still open, nothing asked about the change
        EXPECT_EQ(lista->Q_Devolucao->State(), db::dsEdit);
        // Gives link 1 its item from outside the editor, so the second click gets past the same
        // check and reaches the question.
        exec("INSERT INTO NORIX_MAT.ITEM_NOTA_DEVOLUCAO (ID_ITEM_NOTA_DEVOLUCAO, ID_ENTRADA_NOTA_DEVOLUCAO, "
             "CODIGO_MATERIAL, QUANTIDADE) VALUES (1, 1, 10, 1)");
        session().commit();
        // "No" drops the change; the last expectation of the test reads the table to confirm it.
        user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
        gui::click(*d.B_Sair);
        // mrNone instead of mrCancel: the closing is left to the second click on B_Sair.
        return ui::mrNone;
    });
    gui::click(*lista->B_Altera);
    // Counted after the first click, so 1 shows that the editor opened once and that the handler
    // got past the refusal.
    EXPECT_EQ(fechamentos, 1);
    // NVL turns the null observation into "-", so the comparison shows that "alterada" never
    // reached the table.
    EXPECT_EQ(value("SELECT NVL(OBSERVACAO, '-') FROM NORIX_MAT.NOTA_DEVOLUCAO").toString(), "-");
}

// Entering the items tab stores the header; a return closed with no invoice and nothing linked
// is removed again.
TEST_F(Detalhe, AReturnSavedByTheItemsTabAndLeftEmptyIsDeletedOnClose)
{
    abreLista();
    // A count can't be -1, so finding 1 after novo() also proves that the lambda ran as far as the
    // items tab.
    int gravadas = -1;
    novo([&](TF_Devolucao_Nota_Entrada_Detalhe& d, db::TQuery& q) {
        // The header is filled straight on the query, which skips the exit checks of the edits;
        // storing it on the change of tab is what matters here.
        q.FieldByName("CODIGO_FORNECEDOR")->SetValue(500);
        q.FieldByName("RAZAO_SOCIAL_FORNECEDOR")->SetValue(QStringLiteral("Metalúrgica Rita"));
        q.FieldByName("CODIGO_MOTIVO_DEVOLUCAO_COMPRA")->SetValue(1);
        q.FieldByName("SEQUENCIAL_CATEGORIA_PEDIDO")->SetValue(40);
        q.FieldByName("CODIGO_OBJETO_CUSTO")->SetValue(1);
        d.PageControl1->ClickTab(d.TabSheet3);
        // Read while the editor is still open, because the row is gone once it closes: 1 here, 0
        // after novo().
        gravadas = value("SELECT COUNT(*) FROM NORIX_MAT.NOTA_DEVOLUCAO").toInt();
        // The record began as an insert; edit now means that it was stored and taken up again for
        // further changes.
        EXPECT_EQ(q.State(), db::dsEdit);
        EXPECT_FALSE(d.B_ModificaItem->Enabled());   // no items
        // The removal has to come from this click. The Cancel in novo() only discards unsaved
        // changes and couldn't delete a row that is already stored.
        gui::click(*d.B_Sair);
    });
    EXPECT_EQ(gravadas, 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_MAT.NOTA_DEVOLUCAO").toInt(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join("\n").toStdString();
}

// "TR" with boleto returns shows the collection species, preset to the company's default.
TEST_F(Detalhe, TheCollectionSpeciesFollowsTheFinancialOption)
{
    // Species 6 is the company's default, and it is the second of the two inserted below, so a
    // preset that merely took the first one would show up as 5.
    exec("UPDATE NORIX_MAT.PARAMETRO_MATERIAIS SET GERAR_TITULO_RECEBER = 1, DEVOLUCAO_ENTRADA_BOLETO = 1, "
         "ID_ESPECIE_COBRANCA_TIT = 6 WHERE CODIGO_EMPRESA = 1");
    exec("INSERT INTO NORIX_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO) VALUES (5, 'Carteira')");
    exec("INSERT INTO NORIX_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO) VALUES (6, 'Boleto')");
    session().commit();
    novo([&](TF_Devolucao_Nota_Entrada_Detalhe& d, db::TQuery& q) {
        EXPECT_FALSE(d.pnlEspecieCobranca->Visible());
        // Going from "TR" to "SD" hides the panel but leaves species 6 in the record: the panel's
        // visibility and the stored value are separate.
        const struct { const char* opcao; bool painel; QVariant especie; } casos[] = {
            {"TR", true, 6}, {"SD", false, 6}};
        for (const auto& c : casos) {
            SCOPED_TRACE(c.opcao);
            // The combo is driven by position, not by code, so the option's row number is counted
            // along with the query's rows.
            int indice = -1;
            int i = 0;
            for (d.Q_DevolucaoFinanceiraDefault->First(); !d.Q_DevolucaoFinanceiraDefault->Eof();
                 d.Q_DevolucaoFinanceiraDefault->Next(), ++i)
                if (d.Q_DevolucaoFinanceiraDefault->FieldByName("CODIGO")->AsString() == c.opcao)
                    indice = i;
            // An option that isn't listed leaves -1; the lambda stops here instead of selecting an
            // invalid position.
            ASSERT_GE(indice, 0);
            d.cmbDevolucaoFinanceiraDefault->SelectItem(indice);
            QCoreApplication::processEvents();
            EXPECT_EQ(q.FieldByName("DEVOLUCAO_FINANCEIRA_DEFAULT")->AsString(), c.opcao);
            EXPECT_EQ(d.pnlEspecieCobranca->Visible(), c.painel);
            EXPECT_EQ(q.FieldByName("ID_ESPECIE_COBRANCA")->Value().toInt(), c.especie.toInt());
        }
        // The first row of the species list is the empty one.
        d.Q_EspecieCobranca->First();
        // The empty row lets the user choose no species at all, so its key has to be null.
        EXPECT_TRUE(d.Q_EspecieCobranca->FieldByName("ID_ESPECIE_COBRANCA")->IsNull());
    });
}

} // namespace

// Tab from the supplier goes on to the tab's own fields; the reason at the bottom comes after them.
TEST_F(Detalhe, TabGoesFromTheSupplierToTheTabsFieldsBeforeTheReason)
{
    altera(1, [&](TF_Devolucao_Nota_Entrada_Detalhe& d, db::TQuery&) {
        // Tab as the keyboard sends it: to the widget that has the focus.
        const auto tab = [&] {
            // Falls back to the form's own widget when nothing in it has the focus, so there is
            // always a receiver.
            QWidget* alvo = d.Widget()->focusWidget() ? d.Widget()->focusWidget() : d.Widget();
            // The event can live on the stack because sendEvent() delivers it before returning and
            // doesn't take ownership; postEvent() would need one made with new.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
            QCoreApplication::sendEvent(alvo, &press);
        };
        ASSERT_TRUE(gui::focus(*d.DBEdit1));
        QStringList ordem;
        for (int i = 0; i < 3; ++i) {
            tab();
            // With no active control an empty name is recorded, so the comparison of the order
            // fails readably instead of the test crashing on a null pointer.
            ordem << (d.ActiveControl() ? d.ActiveControl()->Name() : QString());
        }
        EXPECT_EQ(ordem, (QStringList{"PageControl1", "DBEdit3", "DBEdit4"}));
        // The way through all the fields isn't walked: the test jumps to the stamp seal edit and
        // checks that a single Tab from there reaches the reason.
        ASSERT_TRUE(gui::focus(*d.DBESeloFiscal));
        tab();
        EXPECT_EQ(d.ActiveControl(), d.DBEMotivo);
    });
}
