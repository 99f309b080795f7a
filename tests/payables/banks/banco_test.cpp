// The bank list and detail: a new bank's defaults and save, the name brought by a typed code, the
// homologation lock, the ISPB code's keys, the cheque positions, statement mappings and financial
// products, each read back from the database.
#include "framework/U_Erro.h"
#include "globals/U_NORIX.h"
#include "payables/banks/U_Banco_Detalhe_Extrato_Bancario.h"
#include "payables/banks/U_Detalhe_Banco_Cheque.h"
#include "tests/payables/banks/bancos_fixture.h"

namespace bancos {
namespace {

// Adds nothing to BancoTest; it gives these tests a suite name of their own.
class Banco : public BancoTest {};

// Types little more than a code and a name, so that most of the stored row comes from the defaults
// of a new bank.
TEST_F(Banco, ListsTheBanksByCodeAndANewOneIsSavedWithItsDefaults)
{
    // The first call creates and shows the list; later calls, also those made inside novo and
    // altera, return the same window.
    auto& l = lista();
    EXPECT_EQ(l.Caption(), "Banco");
    EXPECT_EQ(l.DBGrid1->Columns()->Items(2)->Title()->Caption(), "Home Page");
    // The cursor stands on the first row, so code 1 here shows the order by code.
    EXPECT_EQ(l.Q_Banco->FieldByName("CODIGO_BANCO")->AsInteger(), 1);
    novo([&](D& d) {
        EXPECT_EQ(d.Caption(), "Detalhes do Banco");
        EXPECT_EQ(d.PageControl1->ActivePage(), d.TabExtratoBancario);
        EXPECT_FALSE(d.DBEdit1->ReadOnly());
        EXPECT_TRUE(d.DBCheckBox1->Enabled());
        EXPECT_EQ(d.DBComboLeiaute->Text(), "CNAB 240");
        // The code goes before the name because leaving it looks the bank up, and an unknown code
        // empties the name.
        gui::typeAndLeave(*d.DBEdit1, "104");
        gui::typeAndLeave(*d.DBEdit2, "Caixa Econômica");
        d.PageControl1->ClickTab(d.TabPagamentoEletronico);
        // A typed zero is not kept: the row below has 1 as the first remittance number.
        gui::typeAndLeave(*d.DBEditNumeroInicial, "0");
        gui::typeAndLeave(*d.DBEditRemessa, "PAGFOR.REM");
        gui::click(*d.B_Grava);
    });
    // The remittance name typed as PAGFOR.REM comes back in lower case, and "BOM PARA " keeps its
    // final space. Among the cheque positions, LINHA_VALOR and COLUNA_ANO_CHEQUE3 start at zero
    // while COLUNA_VENCIMENTO stays null.
    EXPECT_EQ(committed("SELECT NOME, REMESSA_PAGAMENTO_ELETRONICO, LEIAUTE_PAGFOR, ANO_QUANTIDADE_CASAS, DESCRICAO_VENCIMENTO, "
                        "NUMERO_INICIAL_REMESSA_PAGFOR, TIPO_NUMERACAO_BOLETO, NUMERO_DOCUMENTO_BOLETO, BANCO_CORRESPONDENTE, "
                        "LINHA_VALOR, COLUNA_ANO_CHEQUE3, COLUNA_VENCIMENTO FROM NORIX_FIN.BANCO WHERE CODIGO_BANCO = 104"),
              (Rows{{"Caixa Econômica", "pagfor.rem", "CNAB 240", 4, "BOM PARA ", 1, "B", "T", 0, 0, 0, QVariant()}}));
}

// The server refuses the delete of a bank its agencies still name: the error window says so and the
// bank stays with its agencies; the list goes on and deletes a bank without agencies.
TEST_F(Banco, ABankWithAgenciesIsNotDeletedAndOneWithoutIs)
{
    ui::Application->CreateForm(F_Erro);
    // Replaces the handler set by SetUp, which merely collects messages in `erros`, with the one
    // that shows the error window. TearDown clears it.
    ui::Application->OnException = ui::Method(F_Erro, &TF_Erro::Translate);
    QString mostrada, tecnica;
    // The texts are copied into locals so that they can be compared after the window has closed.
    user.onModal(QStringLiteral("TF_Erro"), [&](ui::TForm& f) {
        auto& janela = static_cast<TF_Erro&>(f);
        mostrada = janela.Memo1->Text();
        tecnica = janela.sMensagemTecnica;
        return ui::mrOk;
    });
    auto& l = lista();
    // The delete button acts on the current row, so the cursor must be on the bank first.
    ASSERT_TRUE(l.Q_Banco->Locate(QStringLiteral("CODIGO_BANCO"), 1));
    user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
    gui::click(*l.B_Exclui);
    user.verify();
    // The user reads a plain sentence, while the server's own text, with the constraint's name, is
    // kept apart as the technical message.
    EXPECT_EQ(mostrada, QStringLiteral("Registro possui dependentes e não pode ser excluído."));
    EXPECT_TRUE(tecnica.contains(
        QStringLiteral("ORA-02292: integrity constraint (NORIX_FIN.FK_AGENCIA_BANCO) violated - child record found")))
        << tecnica.toStdString();
    // The join gives one row for each agency, so these two rows show at once that the bank and
    // both its agencies remain.
    EXPECT_EQ(committed("SELECT B.NOME, A.SEQUENCIAL_AGENCIA FROM NORIX_FIN.BANCO B, NORIX_FIN.AGENCIA A "
                        "WHERE A.CODIGO_BANCO = B.CODIGO_BANCO AND B.CODIGO_BANCO = 1 ORDER BY 2"),
              (Rows{{"Banco do Brasil", 3101}, {"Banco do Brasil", 3102}}));
    // The refused delete must not take the row out of the open list or move the cursor off it.
    EXPECT_EQ(l.Q_Banco->FieldByName("CODIGO_BANCO")->AsInteger(), 1);

    ASSERT_TRUE(l.Q_Banco->Locate(QStringLiteral("CODIGO_BANCO"), 356));
    user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
    gui::click(*l.B_Exclui);
    user.verify();
    // One of the two codes is left. The Locate calls below show that it is bank 1, and that the
    // open list agrees with the table.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM NORIX_FIN.BANCO WHERE CODIGO_BANCO IN (1, 356)"), 1);
    EXPECT_FALSE(l.Q_Banco->Locate(QStringLiteral("CODIGO_BANCO"), 356));
    EXPECT_TRUE(l.Q_Banco->Locate(QStringLiteral("CODIGO_BANCO"), 1));
    // Also sets the global pointer to null, so nothing later finds a window that no longer exists.
    core::FreeAndNil(F_Erro);
}

// Empty and zero are different inputs with the same result: the first test types 0, this one
// clears the box, and both store 1.
TEST_F(Banco, AnEmptyFirstRemittanceNumberIsStoredAsOne)
{
    altera(237, [&](D& d) {
        d.PageControl1->ClickTab(d.TabPagamentoEletronico);
        gui::typeAndLeave(*d.DBEditNumeroInicial, "");
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(committed("SELECT NUMERO_INICIAL_REMESSA_PAGFOR FROM NORIX_FIN.BANCO WHERE CODIGO_BANCO = 237"), (Rows{{1}}));
}

TEST_F(Banco, ATypedCodeBringsThatBanksNameAndPageAndAnUnknownOneEmptiesThem)
{
    // The lookup runs as the code box is left, so each step types and leaves before it reads the
    // name and the page.
    novo([&](D& d) {
        gui::typeAndLeave(*d.DBEdit1, "237");
        EXPECT_EQ(d.DBEdit2->Text(), "Bradesco");
        EXPECT_EQ(d.DBEdit3->Text(), "www.bradesco.com.br");
        gui::typeAndLeave(*d.DBEdit2, "Bradesco S.A.");
        // Passing through the code again keeps the typed name; another code brings its own.
        gui::focus(*d.DBEdit1);
        gui::leave(*d.DBEdit1);
        EXPECT_EQ(d.DBEdit2->Text(), "Bradesco S.A.");
        // No bank has this code. The name and page are emptied, so that data from bank 237 does
        // not stay under another code.
        gui::typeAndLeave(*d.DBEdit1, "999");
        EXPECT_EQ(d.DBEdit2->Text(), "");
        EXPECT_EQ(d.DBEdit3->Text(), "");
        saiSemGravar(d);
    });
}

// The lock covers the code, the name and DBCheckBox1. Each case reaches it, or misses it, by
// another link between the bank and an account.
TEST_F(Banco, ABankWithAHomologatedBoletoAccountKeepsItsIdentityLocked)
{
    // Gives bank 41 an agency and an account without homologation data. Having an account must not
    // be enough to lock the bank, which sets it apart from bank 33, which has none.
    exec("INSERT INTO NORIX_FIN.AGENCIA (SEQUENCIAL_AGENCIA, NOME, CODIGO_BANCO) VALUES (41, 'Banrisul', 41)");
    exec("INSERT INTO NORIX_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA) VALUES (41, 41)");
    struct Caso { int banco; bool travado; const char* porque; };
    const Caso casos[] = {
        {341, true, "a homologated account of its agency"},
        {422, true, "the homologated account is its own"},
        {756, true, "its account is the correspondent of a homologated one"},
        {237, true, "its account prints boletos under approval"},
        {33, false, "no account"},
        {41, false, "an account that is not homologated"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.porque);
        altera(c.banco, [&](D& d) {
            // Asks the rule directly, then checks that the controls follow it, so a failure tells
            // whether the rule or the window is wrong.
            EXPECT_EQ(d.PossuiBoletoHomologado(c.banco), c.travado);
            EXPECT_EQ(d.DBEdit1->ReadOnly(), c.travado);
            EXPECT_EQ(d.DBEdit2->ReadOnly(), c.travado);
            EXPECT_EQ(d.DBEdit2->Color(), c.travado ? ui::clMenu : ui::clWindow);
            EXPECT_EQ(d.DBCheckBox1->Enabled(), !c.travado);
            // The home page is not part of the lock and stays open to change in every case.
            EXPECT_FALSE(d.DBEdit3->ReadOnly());
            // Nothing was typed, so no question about saving is expected.
            gui::click(*d.B_Sair);
        });
    }
}

TEST_F(Banco, TheIspbCodeTakesEightDigitsAndNothingElse)
{
    altera(1, [&](D& d) {
        d.PageControl1->ClickTab(d.TabPagamentoEletronico);
        // Eleven digits are typed among a letter, a dash and a dot. The three signs are dropped
        // and the digits after the eighth are ignored, which leaves 12345678.
        gui::type(*d.edtCodigoISPB, "12a-34.5678901");
        EXPECT_EQ(d.edtCodigoISPB->Text(), "12345678");
        gui::click(*d.B_Grava);
    });
    EXPECT_EQ(committed("SELECT CODIGO_ISPB FROM NORIX_FIN.BANCO WHERE CODIGO_BANCO = 1"), (Rows{{"12345678"}}));
}

TEST_F(Banco, TheChequeWindowsSetEachItemsLineAndColumnSavedWithTheBank)
{
    altera(409, [&](D& d) {
        d.PageControl1->ClickTab(d.TabCheque);
        // Pairs each button with the class and caption of its window; the order fixes the numbers
        // typed below.
        struct Caso { ui::TSpeedButton* botao; const char* classe; const char* legenda; };
        const Caso casos[] = {
            {d.b_valor, "TF_Detalhe_Banco_Cheque_Valores", "Detalhes do Valor..."},
            {d.b_extenso1, "TF_Detalhe_Banco_Cheque_Extenso", "Detalhes do Extenso 1..."},
            {d.b_extenso2, "TF_Detalhe_Banco_Cheque_Extenso2", "Detalhes do Extenso 2..."},
            {d.b_nominal, "TF_Detalhe_Banco_Cheque_Nominal", "Detalhes do Nominal..."},
            {d.b_cidade, "TF_Detalhe_Banco_Cheque_Data", "Detalhes da Cidade e Data..."},
            {d.b_ano, "TF_Detalhe_Banco_Cheque_Ano", "Detalhes do Ano..."},
            {d.btVencimento, "TF_Detalhe_Banco_Cheque_Vencimento", "Detalhes Vencimento"},
        };
        int n = 0;
        for (const Caso& c : casos) {
            // The line is n and the column 10 times n, so the fourth window, b_nominal, gets 4 and
            // 40. No two fields share a value within their kind, and a window writing to another's
            // columns would show.
            ++n;
            SCOPED_TRACE(c.classe);
            naJanela<TF_Detalhe_Banco_Cheque>(QString::fromUtf8(c.classe), [&](TF_Detalhe_Banco_Cheque& f) {
                EXPECT_EQ(f.Caption(), QString::fromUtf8(c.legenda));
                gui::type(*f.edtLinha, QString::number(n));
                gui::type(*f.edtColuna, QString::number(10 * n));
                // Just the year and due date windows have a field more than line and column; for
                // the others both casts give null.
                if (auto* ano = dynamic_cast<TF_Detalhe_Banco_Cheque_Ano*>(&f))
                    gui::choose(*ano->cmbCaracteres, "2 - AA");
                if (auto* venc = dynamic_cast<TF_Detalhe_Banco_Cheque_Vencimento*>(&f))
                    gui::type(*venc->edtDescricao, "PAGAVEL EM ");
                // The value being typed reaches the bank as the window closes.
                gui::click(*f.B_Sair);
            });
            // The window opens inside this click, after its handler was registered, and is closed
            // again before the next case.
            gui::click(*c.botao);
        }
        gui::click(*d.B_Grava);
    });
    // The line and column pairs follow the order of the cases. The choice "2 - AA" is stored as 2,
    // and the description keeps its final space.
    EXPECT_EQ(committed("SELECT LINHA_VALOR, COLUNA_VALOR, LINHA_EXTENSO1, COLUNA_EXTENSO1, LINHA_EXTENSO2, COLUNA_EXTENSO2, "
                        "LINHA_NOMINAL, COLUNA_NOMINAL, LINHA_DATA, COLUNA_DATA, LINHA_ANO, COLUNA_ANO, LINHA_VENCIMENTO, "
                        "COLUNA_VENCIMENTO, ANO_QUANTIDADE_CASAS, DESCRICAO_VENCIMENTO FROM NORIX_FIN.BANCO WHERE CODIGO_BANCO = 409"),
              (Rows{{1, 10, 2, 20, 3, 30, 4, 40, 5, 50, 6, 60, 7, 70, 2, "PAGAVEL EM "}}));
}

TEST_F(Banco, StatementMappingsAreCheckedByKindSavedAtOnceAndDeleted)
{
    using E = TF_Banco_Detalhe_Extrato_Bancario;
    altera(341, [&](D& d) {
        EXPECT_EQ(d.Q_HistConcBanco->RecordCount(), 0);
        naJanela<E>("TF_Banco_Detalhe_Extrato_Bancario", [&](E& e) {
            EXPECT_EQ(e.Caption(), "Banco Extrato Bancário");
            EXPECT_EQ(e.DBCheckBox1->State(), ui::cbChecked);
            // An empty description is refused at saving.
            user.expectMessage("Campo descrição precisa ser preenchido.").withType(ui::mtInformation);
            gui::click(*e.B_Grava);
            gui::typeAndLeave(*e.DBEdit1, "ted recebida");
            // Registered before the box is left, because the check runs on leaving. History 20
            // exists but is a debit one, 99 does not exist, and 10 is accepted.
            user.expectMessage("Histórico Bancário não é do tipo 'Crédito'.");
            gui::typeAndLeave(*e.DBEdit2, "20");
            user.expectMessage("Histórico Bancário Inexistente.");
            gui::typeAndLeave(*e.DBEdit2, "99");
            gui::typeAndLeave(*e.DBEdit2, "10");
            EXPECT_EQ(e.DBTextCredito->Caption(), "Depósito");
            user.expectMessage("Histórico Bancário não é do tipo 'Débito'.");
            gui::typeAndLeave(*e.DBEdit3, "11");
            // The debit search lists the debit histories only.
            QVariantList listados;
            // `listados` is filled when the search opens, inside the click, so it can be read only
            // afterwards.
            escolhe("TF_PesquisaGlobal", "Código", 21, &listados);
            gui::click(*e.b_bancoDeb);
            EXPECT_EQ(listados, (QVariantList{21, 20}));
            EXPECT_EQ(e.DBTextDebito->Caption(), "Pagamento a fornecedor");
            gui::click(*e.rgFormaBusca->Buttons(1));
            gui::click(*e.B_Grava);
        });
        gui::click(*d.b_adiciona);
        EXPECT_EQ(d.Q_HistConcBanco->RecordCount(), 1);
        // Saved with the bank's code, although the bank window is left without saving.
        saiSemGravar(d);
    });
    // Typed in small letters, the description is stored in capitals. Histories 10 and 21 are the
    // last accepted ones; the refused 20, 99 and 11 leave no trace.
    EXPECT_EQ(committed("SELECT CODIGO_BANCO, HISTORICO_CORRESPONDENTE, FORMA_BUSCA_HIST_BANCARIO, CODIGO_HISTORICO_BANCARIO, "
                        "CODIGO_HISTORICO_BANCARIO_DEB, ATUALIZA_EXTRATO FROM NORIX_FIN.HISTORICO_CONCILIACAO_EXTRATO "
                        "WHERE ID_HISTOR_CONCILIACAO_EXTRATO = 4"),
              (Rows{{341, "TED RECEBIDA", 1, 10, 21, 1}}));
    // The bank is opened anew, so the mapping deleted here was read back from the database. The
    // delete also holds although the bank is not saved.
    altera(341, [&](D& d) {
        user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
        gui::click(*d.b_exclui);
        EXPECT_TRUE(d.Q_HistConcBanco->IsEmpty());
        saiSemGravar(d);
    });
    EXPECT_EQ(conta("SELECT COUNT(*) FROM NORIX_FIN.HISTORICO_CONCILIACAO_EXTRATO WHERE CODIGO_BANCO = 341"), 0);
}

TEST_F(Banco, AProductIsOfferedOnlyWhileTheBankLacksItAndGoesOnDelete)
{
    altera(237, [&](D& d) {
        d.PageControl1->ClickTab(d.TabProdutoFinanceiro);
        QVariantList oferecidos;
        escolhe("TF_PesquisaGlobal5", "Código", 4, &oferecidos);
        gui::click(*d.SpeedButton2);
        // Sorted because the test is about which products are offered, not in what order the
        // search lists them.
        std::sort(oferecidos.begin(), oferecidos.end(), [](auto& a, auto& b) { return a.toInt() < b.toInt(); });
        EXPECT_EQ(oferecidos, (QVariantList{3, 4}));
        // The bank starts with products 1 and 2; with product 4 it has three, and 3 is the one
        // still on offer.
        EXPECT_EQ(d.Q_ProdutoFinanceiro->RecordCount(), 3);
        // Counted through another login while the window is open, so the product is stored on
        // being chosen, before any save of the bank.
        EXPECT_EQ(conta("SELECT COUNT(*) FROM NORIX_FIN.BANCO_PRODUTO_FINANCEIRO WHERE CODIGO_BANCO = 237 "
                        "AND ID_PRODUTO_FINANCEIRO = 4"), 1);
        // A cancelled search adds nothing.
        escolhe("TF_PesquisaGlobal5", "Código", QVariant(), &oferecidos);
        gui::click(*d.SpeedButton2);
        EXPECT_EQ(oferecidos, (QVariantList{3}));
        ASSERT_TRUE(d.Q_ProdutoFinanceiro->Locate("ID_PRODUTO_FINANCEIRO", 1));
        // After a No the row must still be there and be the current one, since the second click
        // deletes it without a new Locate.
        user.expectMessage("Deseja excluir o registro ?").answer(ui::mrNo);
        gui::click(*d.SpeedButton4);
        user.expectMessage("Deseja excluir o registro ?").answer(ui::mrYes);
        gui::click(*d.SpeedButton4);
        saiSemGravar(d);
    });
    EXPECT_EQ(committed("SELECT ID_PRODUTO_FINANCEIRO FROM NORIX_FIN.BANCO_PRODUTO_FINANCEIRO WHERE CODIGO_BANCO = 237 ORDER BY 1"),
              (Rows{{2}, {4}}));
}

} // namespace
} // namespace bancos
