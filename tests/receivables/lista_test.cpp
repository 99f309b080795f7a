// The receivable titles list on the demo's titles: the status boxes and the caller's keys, the quick
// search on each kind of field, the own-titles rule, sorting in the database, the company box, the
// insert defaults and the marks.
#include "tests/receivables/receivables_fixture.h"

#include "core/TDateTime.h"
#include "receivables/U_Titulo_Receber_Inconsistencias.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe_Boleto.h"

using namespace receber;

namespace {

// Demo titles: open and due from today on, open and overdue, settled.
const QList<int> Futuros = {8301, 8302, 8303, 8304, 8306, 8309, 8310, 8601, 8602, 9101, 9102, 9160};
const QList<int> Vencidos = {8305, 8307};
const QList<int> Liquidados = {8308};
// Futuros without 8302, the one title among them whose boleto is stored. The overdue and settled
// titles are left out because the quick search that uses this list runs with the boxes as they
// stand at the start.
const QList<int> SemBoleto = {8301, 8303, 8304, 8306, 8309, 8310, 8601, 8602, 9101, 9102, 9160};

using support::Une;

// Two ways into the same query: status() and the search controls act as the user does, while
// abrePorChave() sets the parameters directly, as another window would. Tests compare with
// listados() when the keys matter and read the query row by row when the order does.
class Lista : public TituloReceberTest {
protected:
    // The boxes as the user leaves them: those to check first, then those to uncheck.
    void status(bool abertos, bool liquidados, bool vencidos)
    {
        auto& l = lista();
        const std::pair<ui::TCheckBox*, bool> caixas[] = {{l.CheckBox1, abertos}, {l.CheckBox2, liquidados},
                                                           {l.CheckBox3, vencidos}};
        // Checking comes before unchecking because the window does not let the last box go:
        // unchecking it checks another one. Going from "Abertos" alone to "Vencidos" alone,
        // unchecking first would turn "Liquidados" on by itself.
        for (const auto& [c, v] : caixas)
            if (v && !c->Checked())
                gui::toggle(*c);
        for (const auto& [c, v] : caixas)
            if (!v && c->Checked())
                gui::toggle(*c);
    }
    // What a caller does: the query's parameters, then open.
    void abrePorChave(double chave, const char* flags)
    {
        db::TQuery* q = lista().Q_Titulo_Receber;
        // Open does nothing on a query that is already open, so without Close the new parameters
        // would not be read.
        q->Close();
        q->ParamByName("EMPRESA")->SetAsFloat(0);
        q->ParamByName("CHAVE")->SetAsFloat(chave);
        // The flags come in the order open, settled, overdue, each 'S' or 'N'; the string needs at
        // least three characters.
        q->ParamByName("ABERTO")->SetAsString(QString(QLatin1Char(flags[0])));
        q->ParamByName("LIQUIDADO")->SetAsString(QString(QLatin1Char(flags[1])));
        q->ParamByName("VENCIDO")->SetAsString(QString(QLatin1Char(flags[2])));
        q->Open();
    }
};

TEST_F(Lista, StatusBoxesAndTheCallersKeys)
{
    struct Caso {
        bool abertos, liquidados, vencidos;
        QList<int> chaves;
    };
    // These are the seven combinations with at least one box checked. The eighth, with none,
    // cannot be reached through the boxes, as the end of the test shows.
    const Caso casos[] = {
        {true, false, false, Futuros},
        {true, true, false, Une({Futuros, Liquidados})},
        {true, false, true, Une({Futuros, Vencidos})},
        {false, true, false, Liquidados},
        {false, true, true, Vencidos},   // due before today: the settled one is due later
        {false, false, true, Vencidos},
        {true, true, true, Une({Futuros, Vencidos, Liquidados})},
    };
    auto& l = lista();
    EXPECT_EQ(l.Combo_Empresa->Text(), "<Todas>");
    // Before any click the list is already open, with the open titles due from today on.
    EXPECT_EQ(listados(), Futuros);
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1%2%3").arg(c.abertos).arg(c.liquidados).arg(c.vencidos).toStdString());
        status(c.abertos, c.liquidados, c.vencidos);
        gui::click(*l.B_Pesquisa);
        EXPECT_EQ(listados(), c.chaves);
    }
    // The last box stays checked: unchecking "Abertos" alone checks "Liquidados".
    status(true, false, false);
    // "Abertos" is the one box checked at this point, so this click asks for the state with none.
    gui::toggle(*l.CheckBox1);
    EXPECT_FALSE(l.CheckBox1->Checked());
    EXPECT_TRUE(l.CheckBox2->Checked());
    // A caller's key -1 gives an empty list whatever the boxes; a real key its title, also settled.
    abrePorChave(-1, "SSS");
    EXPECT_EQ(listados(), QList<int>{});
    abrePorChave(8308, "SNN");
    EXPECT_EQ(listados(), QList<int>{8308});
    // 8305 is overdue and every flag is 'N', yet it is found: a real key overrides the status
    // flags.
    abrePorChave(8305, "NNN");
    EXPECT_EQ(listados(), QList<int>{8305});
}

TEST_F(Lista, QuickSearchByFieldOperatorCaseAndBinding)
{
    // `parametro` and `valor` give the query parameter and the value it must hold after the
    // search; an empty `valor` leaves that check out. `chaves` are the titles expected.
    struct Caso {
        const char* campo;
        const char* operador;
        QString texto;
        int caixa;   // 0 upper case, 1 lower case, 2 as typed
        const char* parametro;
        QVariant valor;
        QList<int> chaves;
    };
    const auto dia = Dia;
    // The case box acts on the text before the operator adds its wildcards: "man" becomes %MAN%,
    // prev becomes PREV% and /1 becomes %/1, while "=" adds none. The comparison is
    // case-sensitive, so %man% misses numbers stored in upper case and "financ" is found only as
    // typed. Numeric fields bind a number, "99,9" as 99.9, but the client code binds text. For
    // "Borderô" the text "abc" becomes 0, whereas "Valor" refuses it in the next test. "sim" and
    // "nao" are bound in the stored spelling, "Sim" and "Não".
    const Caso casos[] = {
        {"Numero Titulo", "Contendo", "man", 0, "NUMERO_TITULO", "%MAN%", {8301, 8302, 8303, 8310}},
        {"Numero Titulo", "Contendo", "MAN", 1, "NUMERO_TITULO", "%man%", {}},
        {"Numero Titulo", "Iniciado", "prev", 0, "NUMERO_TITULO", "PREV%", {8304}},
        {"Numero Titulo", "Finalizado", "/1", 2, "NUMERO_TITULO", "%/1", {8601, 9101, 9102, 9160}},
        {"Chave", "=", "8303", 0, "CHAVE", 8303.0, {8303}},
        {"Codigo Especie", "=", "rec", 0, "CODIGO_ESPECIE", "REC", {8306}},
        {"Favorecido", "Contendo", "Vale", 2, "FAVORECIDO", "%Vale%", {8302, 8304, 8306}},
        {"Favorecido", "Contendo", "Vale", 1, "FAVORECIDO", "%vale%", {}},
        {"Nome Fantasia Cliente", "=", "mercado central", 0, "NOME_FANTAZIA", "MERCADO CENTRAL", {8301, 8303, 8309, 8310}},
        {"Nota Saida", "=", "7101", 0, "NOTA_SAIDA", 7101.0, {9101}},
        {"Data Vencimento", "=", dia(20), 0, "DATA_VENCIMENTO", {}, {8301}},
        {"Data Emissao", "<", dia(-5), 0, "DATA_EMISSAO", {}, {8303, 8310, 9101}},
        {"Valor", ">", "1000", 0, "VALOR", 1000.0, {8301, 8304, 8601, 8602, 9160}},
        {"Valor", "<=", "99,9", 0, "VALOR", 99.9, {8310}},
        {"Agente", "Iniciado", "repr", 0, "AGENTE", "REPR%", {}},
        {"Conta Contabil - Empenho", "Contendo", "financ", 0, "EMPENHO", "%FINANC%", {}},
        {"Conta Contabil - Empenho", "Contendo", "financ", 2, "EMPENHO", "%financ%", {8301, 8302, 8303, 8310}},
        {"Borderô", "=", "abc", 0, "BORDERO", 0.0, {}},
        {"Código Cliente", "=", "111", 0, "CODIGO_CLIENTE", "111", {8302, 8304, 8306}},
        // The demo's 8302 has its boleto stored.
        {"Boleto Gerado", "=", "sim", 0, "GERADO", "Sim", {8302}},
        {"Boleto Gerado", "=", "nao", 0, "GERADO", "Não", SemBoleto},
    };
    auto& l = lista();
    // The order must match the numbers in `caixa`: 0 upper case, 1 lower case, 2 as typed.
    ui::TRadioButton* caixas[] = {l.RadioMaiuscula, l.RadioMinuscula, l.RadioIdentico};
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(c.campo), QString::fromUtf8(c.operador), c.texto)
                         .toStdString());
        pesquisa(QString::fromUtf8(c.campo), QString::fromUtf8(c.operador), c.texto, caixas[c.caixa]);
        ASSERT_TRUE(l.Q_Titulo_Receber->Active()) << erros.join(" ").toStdString();
        QList<int> esperadas = c.chaves;
        // listados() is compared in key order, so the table above may list its keys in any order.
        std::sort(esperadas.begin(), esperadas.end());
        EXPECT_EQ(listados(), esperadas);
        // The date rows carry no value, and for them the titles found are the whole check.
        if (c.valor.isValid()) {
            EXPECT_EQ(l.Q_Titulo_Receber->ParamByName(QLatin1String(c.parametro))->Value(), c.valor);
        }
        // The field's block carries the operator; a likeness is a LIKE.
        const QString bloco = QStringLiteral("CRITERIO-%1(I)").arg(l.ComboBox1->ItemIndex(), 2, 10, QLatin1Char('0'));
        const QString operador = QString::fromUtf8(c.operador);
        // The blanks and the colon are part of the match, so " < :" is not satisfied by a line
        // that holds " <= :".
        const QString esperado = operador == "Contendo" || operador == "Iniciado" || operador == "Finalizado"
                                     ? QStringLiteral(" LIKE :") : QLatin1Char(' ') + operador + QStringLiteral(" :");
        bool achou = false;
        // Label and operator must stand on the same line; the operator of another field's line
        // does not count.
        for (const QString& linha : l.Q_Titulo_Receber->SQL.Text().split('\n'))
            achou = achou || (linha.contains(bloco) && linha.contains(esperado));
        EXPECT_TRUE(achou);
    }
    // The period: due dates between the two dates.
    escolhe(*l.ComboBox1, "Data Vencimento (Período)");
    // The period has a single operator, and its panel with the two dates takes the place of the
    // search text.
    EXPECT_EQ(l.ComboBox2->Items()->CommaText(), "Entre");
    EXPECT_TRUE(l.Panel_Periodo->Visible());
    EXPECT_FALSE(l.Word_Search->Visible());
    gui::typeAndLeave(*l.DataInicial, dia(0));
    gui::typeAndLeave(*l.DataFinal, dia(12));
    gui::click(*l.B_Pesquisa);
    EXPECT_EQ(listados(), (QList<int>{8303, 8306, 8310, 9101}));
}

TEST_F(Lista, OperatorsFollowTheFieldAndAnInvalidNumberOrDateLeavesTheListClosed)
{
    auto& l = lista();
    escolhe(*l.ComboBox1, "Data Baixa");
    // A date offers the six comparisons and no likeness. A text field puts the three likeness
    // operators first and starts on "Contendo".
    EXPECT_EQ(l.ComboBox2->Items()->CommaText(), "=,<,<=,>,>=,<>");
    escolhe(*l.ComboBox1, "Favorecido");
    EXPECT_EQ(l.ComboBox2->Items()->CommaText(), "Contendo,Iniciado,Finalizado,=,<,<=,>,>=,<>");
    EXPECT_EQ(l.ComboBox2->Text(), "Contendo");
    // "12x" must be refused as a whole and not read as 12; the date fails on both its day and its
    // month.
    const std::pair<const char*, const char*> ruins[] = {{"Valor", "abc"}, {"Chave", "12x"}, {"Data Vencimento", "32/13/2026"}};
    for (const auto& [campo, texto] : ruins) {
        SCOPED_TRACE(campo);
        // Cleared in each round so that the count of one below belongs to this search alone.
        erros.clear();
        pesquisa(QString::fromUtf8(campo), "=", QString::fromUtf8(texto));
        EXPECT_EQ(erros.size(), 1);
        // A refused search leaves the list closed, so the rows of the search before it cannot pass
        // for its result.
        EXPECT_FALSE(l.Q_Titulo_Receber->Active());
    }
}

TEST_F(Lista, UsersWithoutTheRightSeeOnlyTheirOwnTitlesWhateverTheCallerSets)
{
    // Hands two titles to another user. While the session's user still has the right to see them
    // all, the list does not change.
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET USUARIO_CRIACAO = 'GERENTE' WHERE SEQUENCIAL_TITULO_RECEBER IN (8301, 8304)");
    EXPECT_EQ(listados(), Futuros);
    exec("UPDATE NORIX_RH.FUNCIONARIO SET VISUALIZAR_TITULO_RECEBER = 0 WHERE USERNAME = 'NORIX_DEMO'");
    gui::click(*lista().B_Pesquisa);
    const QList<int> proprios = {8302, 8303, 8306, 8309, 8310, 8601, 8602, 9101, 9102, 9160};
    EXPECT_EQ(listados(), proprios);
    // A user without an employee row is treated like one whose right is 0: the restriction is the
    // default and the right has to be granted.
    exec("DELETE FROM NORIX_RH.FUNCIONARIO WHERE USERNAME = 'NORIX_DEMO'");
    gui::click(*lista().B_Pesquisa);
    EXPECT_EQ(listados(), proprios);
    // A caller's key of another user's title finds nothing either.
    abrePorChave(8301, "SSS");
    EXPECT_EQ(listados(), QList<int>{});
}

TEST_F(Lista, SortingGoesToTheDatabaseAndSurvivesANewSearch)
{
    auto& l = lista();
    ui::TcxGridDBBandedTableView* v = l.cxGrid1DBBandedTableView1;
    // Reads the keys in the order the query delivers them, which listados() would not show.
    const auto ordem = [&] {
        QList<int> out;
        db::TQuery* q = l.Q_Titulo_Receber;
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName("CHAVE")->AsInteger();
        return out;
    };
    // The second argument says whether the column joins the current sort (true) or replaces it
    // (false). Naming a column that is already in the sort turns its direction, so these three
    // calls end as client ascending, value descending.
    l.OrdenaPorColuna(v->GetColumnByFieldName("CODIGO_CLIENTE"), false);
    l.OrdenaPorColuna(v->GetColumnByFieldName("VALOR"), true);
    l.OrdenaPorColuna(v->GetColumnByFieldName("VALOR"), true);   // the second click turns it
    EXPECT_TRUE(l.Q_Titulo_Receber->SQL.Text().contains("/*ORDENACAO*/ ORDER BY CODIGO_CLIENTE ASC,VALOR DESC \n"))
        << l.Q_Titulo_Receber->SQL.Text().right(80).toStdString();
    // The client decides first and the value falls within each client. Client 111 has 8304, 8302
    // and 8306 in that order, and 8304 is the one of them worth more than 1000.
    const QList<int> esperada = {9101, 9102, 9160, 8301, 8309, 8303, 8310, 8304, 8302, 8306, 8601, 8602};
    EXPECT_EQ(ordem(), esperada);
    EXPECT_EQ(v->GetColumnByFieldName("VALOR")->Caption(), "Valor ▼");
    gui::click(*l.B_Pesquisa);
    // The search builds its text again, and the sort must be put back into it with both columns.
    EXPECT_TRUE(l.Q_Titulo_Receber->SQL.Text().contains("/*ORDENACAO*/ ORDER BY CODIGO_CLIENTE ASC,VALOR DESC \n"));
    EXPECT_EQ(ordem(), esperada);
    // A click alone sorts by that column only.
    l.OrdenaPorColuna(v->GetColumnByFieldName("DATA_VENCIMENTO"), false);
    // The match runs from the marker to the end of the line, so a column left over from the
    // earlier sort would make it fail.
    EXPECT_TRUE(l.Q_Titulo_Receber->SQL.Text().contains("/*ORDENACAO*/ ORDER BY DATA_VENCIMENTO ASC\n"));
    EXPECT_EQ(ordem().first(), 8303);
    // A column the server computes sorts by its computation: the open amounts come down, every
    // title still listed once.
    const QList<int> todos = ordem();
    // The first call sorts ascending; the second names the same single column and turns it, so the
    // amounts are expected to fall.
    l.OrdenaPorColuna(v->GetColumnByFieldName("VALOR_ATUALIZADO"), false);
    l.OrdenaPorColuna(v->GetColumnByFieldName("VALOR_ATUALIZADO"), false);
    QList<double> atualizados;
    db::TQuery* q = l.Q_Titulo_Receber;
    for (q->First(); !q->Eof(); q->Next())
        atualizados << q->FieldByName("VALOR_ATUALIZADO")->AsFloat();
    // Reading the list backwards must give rising amounts; equal neighbours are allowed. The next
    // check rules out a list where every amount is the same, which would count as sorted in any
    // order.
    EXPECT_TRUE(std::is_sorted(atualizados.rbegin(), atualizados.rend())) << ::testing::PrintToString(atualizados);
    EXPECT_NE(atualizados.first(), atualizados.last());
    QList<int> chaves = ordem(), antes = todos;
    std::sort(chaves.begin(), chaves.end());
    std::sort(antes.begin(), antes.end());
    EXPECT_EQ(chaves, antes);
    // Only column names reach the text.
    const int titulos = value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER").toInt();
    // Sets the sort list directly, past OrdenaPorColuna, with a text that is no column name. The
    // search must end in one error with the list closed, and the number of titles, counted
    // beforehand, must stay the same.
    l.Ordenacao = {{"VALOR; DELETE FROM NORIX_FIN.TITULO_RECEBER", false}};
    erros.clear();
    gui::click(*l.B_Pesquisa);
    EXPECT_EQ(erros.size(), 1);
    EXPECT_FALSE(l.Q_Titulo_Receber->Active());
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER").toInt(), titulos);
}

TEST_F(Lista, TheCompanyBoxListsEveryCompanyAfterTheLeadingBlankAndFilters)
{
    auto& l = lista();
    QStringList empresas;
    for (l.Q_Empresa->First(); !l.Q_Empresa->Eof(); l.Q_Empresa->Next())
        empresas << l.Q_Empresa->FieldByName("RAZAO_SOCIAL")->AsString();
    EXPECT_TRUE(empresas.contains("<Todas>"));
    // The entries carry the company code in front of the name, so filtering on "( 01) " finds one
    // company whatever it is called. The startsWith check makes sure the code really leads.
    const QStringList primeira = empresas.filter("( 01) ");
    ASSERT_EQ(primeira.size(), 1) << empresas.join(" | ").toStdString();
    EXPECT_TRUE(primeira.at(0).startsWith("( 01) "));
    const QStringList segunda = empresas.filter("( 02) ");
    ASSERT_EQ(segunda.size(), 1);
    // Choosing a company reads the list again by itself; B_Pesquisa is not clicked.
    gui::choose(*l.Combo_Empresa, segunda.at(0));
    EXPECT_EQ(listados(), QList<int>{8309});
}

TEST_F(Lista, ANewTitleTakesTheDefaultsAndTheSessionsCompanyUnderTodas)
{
    // Set inside the handler and checked at the end. If the detail window did not open, the checks
    // in the lambda would be skipped and the test would otherwise pass.
    bool viu = false;
    novo([&](D& d) {
        viu = true;
        // The detail works on the list's own query, which is why the new row and its defaults can
        // be read here while the window is open.
        db::TQuery* q = lista().Q_Titulo_Receber;
        EXPECT_EQ(q->State(), db::dsInsert);
        // The key is already given while the row is being inserted. Leaving without saving must
        // not write it, which the count after the window confirms.
        EXPECT_EQ(q->FieldByName("CHAVE")->AsInteger(), 9200);
        EXPECT_EQ(q->FieldByName("CODIGO_EMPRESA")->AsInteger(), 1);
        EXPECT_EQ(q->FieldByName("CODIGO_EMPRESA_LOCAL")->AsInteger(), 1);
        EXPECT_EQ(d.DBEdit_NomeEmpresaLocal->Text(), q->FieldByName("RAZAO_SOCIAL_EMPRESA_ORIGEM")->AsString());
        EXPECT_FALSE(d.DBEdit_NomeEmpresaLocal->Text().isEmpty());
        EXPECT_EQ(q->FieldByName("ORIGEM")->AsString(), "D");
        EXPECT_EQ(q->FieldByName("MANUAL")->AsInteger(), 1);
        EXPECT_EQ(q->FieldByName("SITUACAO_APROVACAO")->AsString(), "P");
        EXPECT_EQ(d.DBText_Situacao->Caption(), "Pendente");
        EXPECT_EQ(q->FieldByName("CODIGO_INDICE")->AsInteger(), 1);
        EXPECT_EQ(q->FieldByName("DATA_EMISSAO")->AsDateTime().value, core::Date().value);
        EXPECT_EQ(q->FieldByName("CODIGO_ESPECIE")->AsString(), "TIT");   // the greatest code
        EXPECT_EQ(q->FieldByName("DESCRICAO_ESPECIE_TITULO")->AsString(), "Título");
        EXPECT_EQ(q->FieldByName("NUMERO_TITULO_BANCO")->AsString(), ".");
        EXPECT_EQ(q->FieldByName("CIFRA_MOEDA_NACIONAL")->AsString(), "R$");
        // Only "Diversos" and "Previsões" for a new title.
        EXPECT_TRUE(d.AdrockDBRadioGroup1->Buttons(0)->Enabled());
        EXPECT_TRUE(d.AdrockDBRadioGroup1->Buttons(1)->Enabled());
        EXPECT_FALSE(d.AdrockDBRadioGroup1->Buttons(2)->Enabled());
        saiSemGravar(d);
    });
    EXPECT_TRUE(viu);
    EXPECT_EQ(value("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 9200").toInt(), 0);
}

TEST_F(Lista, MarksRunNoSaveRuleAndWriteNothing)
{
    // A title that would fail the save rules: its account is not a revenue account.
    exec("UPDATE NORIX_FIN.TITULO_RECEBER SET CODIGO_EMPENHO = '3.1.01' WHERE SEQUENCIAL_TITULO_RECEBER = 8301");
    auto& l = lista();
    // Collects the marked keys in ascending order, to compare with Futuros. It walks the whole
    // query, so the current row is lost.
    const auto marcas = [&] {
        QList<int> out;
        db::TQuery* q = l.Q_Titulo_Receber;
        for (q->First(); !q->Eof(); q->Next())
            if (q->FieldByName("CHECK")->AsInteger() == 1)
                out << q->FieldByName("CHAVE")->AsInteger();
        std::sort(out.begin(), out.end());
        return out;
    };
    // The grid's check box: a mark changed alone.
    ASSERT_TRUE(l.Q_Titulo_Receber->Locate("CHAVE", 8301));
    // An edit that changes CHECK alone goes through the same Edit and Post as a real change. Post
    // has to tell the two apart, or 8301 would run into the save rules with the account set above.
    l.Q_Titulo_Receber->Edit();
    l.Q_Titulo_Receber->FieldByName("CHECK")->SetAsInteger(1);
    l.Q_Titulo_Receber->Post();
    EXPECT_EQ(marcas(), QList<int>{8301});
    gui::click(*l.b_InverterSelecao);
    QList<int> outros = Futuros;
    outros.removeOne(8301);
    EXPECT_EQ(marcas(), outros);
    gui::click(*l.b_DesmarcarTodos);
    EXPECT_EQ(marcas(), QList<int>{});
    gui::click(*l.b_SelecionarTodos);
    EXPECT_EQ(marcas(), Futuros);
    // Had a Post above run the save rules, the account of 8301 would have left an error here.
    EXPECT_TRUE(erros.isEmpty()) << erros.join(" ").toStdString();
    EXPECT_EQ(value("SELECT CODIGO_EMPENHO FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 8301").toString(),
              "3.1.01");
}

} // namespace

namespace {

// The list's boleto run over three marked titles: a plural question; the bank-collection title
// without a boleto gets one made through the print window (shown once); the portfolio title is
// recorded as the one inconsistency behind its cell, its older rows replaced; the titles not
// marked are left alone.
TEST_F(Lista, TheBoletoRunMakesTheMissingBoletosAndRecordsWhatStopsATitle)
{
    // A row from an earlier run for 8303. The run must replace it, not add to it.
    exec("INSERT INTO NORIX_FIN.TITULO_RECEB_INCONSISTENCIA (ID_TITULO_RECEB_INCONSISTENCIA, SEQUENCIAL_TITULO_RECEBER, MENSAGEM) "
         "VALUES (990, 8303, 'de uma corrida anterior')");
    // The run takes the approval fingerprint of the account under approval.
    qputenv("NORIX_CHAVE_CODIFICACAO", "chave-de-teste-da-corrida-de-boletos");
    // The destructor takes the variable away on every way out of the test, a failed ASSERT
    // included, so it does not reach the tests that follow.
    struct Chave {
        ~Chave() { qunsetenv("NORIX_CHAVE_CODIFICACAO"); }
    } chave;
    auto& l = lista();
    listaTudo();
    // No title marked: nothing runs.
    user.expectMessage("Nenhum título foi selecionado.");
    gui::click(*l.b_Boleto);
    user.verify();
    // Marks one title as the grid's check box does. The ASSERT leaves this lambda only: if the
    // title is not in the list it stays unmarked and the test goes on.
    const auto marca = [&](int chave) {
        ASSERT_TRUE(l.Q_Titulo_Receber->Locate("CHAVE", chave));
        l.Q_Titulo_Receber->Edit();
        l.Q_Titulo_Receber->FieldByName("CHECK")->SetAsInteger(1);
        l.Q_Titulo_Receber->Post();
    };
    marca(8601);
    marca(8303);
    marca(8310);
    // Three titles are marked, but the print window may open once, for 8601. The two others are
    // stopped before it.
    int janelas = 0;
    user.onModal("TF_Titulo_Receber_Novo_Detalhe_Boleto", [&](ui::TForm& f) {
        ++janelas;
        auto& b = static_cast<TF_Titulo_Receber_Novo_Detalhe_Boleto&>(f);
        b.mmJustificativa->Lines()->SetText("Boletos do fechamento do mês");
        // These belong to the click on B_Visualiza: the notice about the account under approval,
        // then the opening of the finished PDF. The justification typed above must end up in the
        // stored boleto.
        user.expectMessage("ATENÇÃO! Conta Corrente em Homologação!");
        user.expectOpenDocumentContaining(".pdf");
        gui::click(*b.B_Visualiza);
        return ui::mrNone;
    });
    user.expectMessage("Confirma a geração dos boletos dos Títulos selecionados?").answer(ui::mrYes);
    gui::click(*l.b_Boleto);
    user.verify();
    EXPECT_EQ(janelas, 1);
    EXPECT_EQ(committed("SELECT SEQUENCIAL_TITULO_RECEBER, ORIGEM, JUSTIFICATIVA FROM NORIX_FIN.TITULO_RECEBER_BOLETO "
                        "WHERE SEQUENCIAL_TITULO_RECEBER IN (8601, 8303, 8310)"),
              (Rows{{8601, "M", "Boletos do fechamento do mês"}}));
    const QString carteira = "Somente é permitido gerar boletos para títulos de Espécie Cobrança do Tipo Cobrança!";
    // Reads the table without a filter, so it must hold exactly these two rows. That also proves
    // the older row of 8303 is gone.
    EXPECT_EQ(committed("SELECT SEQUENCIAL_TITULO_RECEBER, MENSAGEM FROM NORIX_FIN.TITULO_RECEB_INCONSISTENCIA "
                   "ORDER BY SEQUENCIAL_TITULO_RECEBER"),
              (Rows{{8303, carteira}, {8310, carteira}}));
    // The list was read again: the boleto state shows it.
    ASSERT_TRUE(l.Q_Titulo_Receber->Locate("CHAVE", 8601));
    // The state of 8601 changes to "Sim" without a new search by the test: the run itself read the
    // list again.
    EXPECT_EQ(l.Q_Titulo_Receber->FieldByName("GERADO")->AsString(), "Sim");
    ASSERT_TRUE(l.Q_Titulo_Receber->Locate("CHAVE", 8303));
    EXPECT_EQ(l.Q_Titulo_Receber->FieldByName("GERADO")->AsString(), "Não");
    // The boleto state of a stopped title carries a button to its inconsistencies; a title with
    // its boleto has none.
    ui::TcxGridDBBandedTableView* v = l.cxGrid1DBBandedTableView1;
    ui::TcxGridColumn* estado = v->GetColumnByFieldName("GERADO");
    // Finds a title's row in the grid by its key and returns -1 when it is not there. The same
    // number serves the button check and the model index used for the click further down.
    const auto linhaDe = [&](int chave) {
        const int coluna = v->GetColumnByFieldName("CHAVE")->Index();
        for (int r = 0; r < v->DataController()->RecordCount(); ++r)
            if (v->DataController()->Values(r, coluna).toInt() == chave)
                return r;
        return -1;
    };
    EXPECT_FALSE(estado->ButtonProperties()->ShownIn(linhaDe(8601)));
    ASSERT_TRUE(estado->ButtonProperties()->ShownIn(linhaDe(8303)));
    QStringList vistas;
    user.onModal("TF_Titulo_Receber_Inconsistencias", [&](ui::TForm& f) {
        auto& janela = static_cast<TF_Titulo_Receber_Inconsistencias&>(f);
        EXPECT_FALSE(janela.B_Grava->Visible());
        for (janela.Q_Inconsistencia->First(); !janela.Q_Inconsistencia->Eof(); janela.Q_Inconsistencia->Next())
            vistas << janela.Q_Inconsistencia->FieldByName("MENSAGEM")->AsString();
        gui::click(*janela.B_Sair);
        return ui::mrNone;
    });
    // The user's first click makes the row current, the second presses its button.
    ASSERT_TRUE(l.Q_Titulo_Receber->Locate("CHAVE", 8303));
    QAbstractItemView* grade = v->View();
    const QModelIndex indice = grade->model()->index(linhaDe(8303), estado->Index());
    // Scrolls first, because visualRect gives a position in the visible part of the grid and a
    // click on a row out of view would miss. The click below goes to the centre of the cell's
    // first button.
    grade->scrollTo(indice);
    const QRect celula = grade->visualRect(indice);
    support::clicaEm(grade, estado->ButtonProperties()->ButtonRects(celula).at(0).center());
    user.verify();
    EXPECT_EQ(vistas, QStringList{carteira});
    // One title marked: the question is singular.
    marca(8310);
    // Only 8310 is marked by now. The three marks of the run went when the list was read again,
    // otherwise the question would still be in the plural. Answering no ends it without another
    // run.
    user.expectMessage("Confirma a geração do boleto do Título selecionado?").answer(ui::mrNo);
    gui::click(*l.b_Boleto);
    user.verify();
}

// The database keeps a title's rows with it: a title a bank movement received is not deleted and
// keeps every row; once the receipt is gone the title goes with its instruction, boleto,
// attachment, comment, observation line, inconsistency and invoice relation, and no row anywhere
// names it any more.
TEST_F(Lista, ADeletedTitleLeavesNoRowBehindAndARefusedOneKeepsThemAll)
{
    // One row in each of eight tables that refer to title 8303. Seven are expected to go with the
    // title; the last, the bank receipt, is the one that must stop the deletion.
    for (const char* filho :
         {"INSERT INTO NORIX_FIN.INSTRUCAO_TITULO (SEQUENCIAL_INSTRUCAO_RECEBER, SEQUENCIAL_TITULO_RECEBER, ORIGEM) "
          "VALUES (NORIX_FIN.SQ_INSTRUCAO_TITULO.NEXTVAL, 8303, 'M')",
          "INSERT INTO NORIX_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, VALOR_BOLETO) "
          "VALUES (NORIX_FIN.SQ_TITULO_RECEBER_BOLETO.NEXTVAL, 8303, 300)",
          "INSERT INTO NORIX_FIN.TITULO_RECEBER_ANEXO (ID_TITULO_RECEBER_ANEXO, SEQUENCIAL_TITULO_RECEBER, NOME_RELATORIO) "
          "VALUES (NORIX_FIN.SQ_TITULO_RECEBER_ANEXO.NEXTVAL, 8303, 'aprovacao.pdf')",
          "INSERT INTO NORIX_FIN.COMENTARIO_TITULO_RECEBER (ID_COMENTARIO_TITULO_RECEBER, SEQUENCIAL_TITULO_RECEBER, "
          "COMENTARIO) VALUES (7001, 8303, 'Cliente pediu prazo')",
          "INSERT INTO NORIX_FIN.TITULO_RECEBER_OBSERVACAO (ID_TITULO_RECEBER_OBSERVACAO, SEQUENCIAL_TITULO_RECEBER, "
          "OBSERVACAO1) VALUES (7001, 8303, TRUNC(SYSDATE))",
          "INSERT INTO NORIX_FIN.TITULO_RECEB_INCONSISTENCIA (ID_TITULO_RECEB_INCONSISTENCIA, SEQUENCIAL_TITULO_RECEBER, "
          "MENSAGEM) VALUES (NORIX_FIN.SQ_TITULO_RECEB_INCONSISTENCIA.NEXTVAL, 8303, 'Sem conta')",
          "INSERT INTO NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER (ID_RELACIONAMENTO_TITULO_RECEB, SEQUENCIAL_TITULO_RECEBER, "
          "SEQUENCIAL_NOTA_SAIDA) VALUES (NORIX_FIN.SQ_RELACIONAMENTO_TITULO_RECEB.NEXTVAL, 8303, 7101)",
          "INSERT INTO NORIX_FIN.RECEBIMENTO_TITULO (ID_RECEBIMENTO_TITULO, SEQUENCIAL_MOVIMENTO_BANCARIO, "
          "SEQUENCIAL_TITULO_RECEBER, VALOR_BRUTO) VALUES (7001, 7001, 8303, 300)"})
        exec(QString::fromUtf8(filho));
    // One entry per table that names the title, with its number of rows, in alphabetical order.
    // The list is exact, so a further table holding a row for 8303 would make the comparison fail.
    const QStringList filhos = {"NORIX_FIN.COMENTARIO_TITULO_RECEBER=1", "NORIX_FIN.INSTRUCAO_TITULO=1",
                                "NORIX_FIN.RECEBIMENTO_TITULO=1", "NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER=1",
                                "NORIX_FIN.TITULO_RECEBER_ANEXO=1", "NORIX_FIN.TITULO_RECEBER_BOLETO=1",
                                "NORIX_FIN.TITULO_RECEBER_OBSERVACAO=1", "NORIX_FIN.TITULO_RECEB_INCONSISTENCIA=1"};
    // Looks from a second session, which sees only what was committed. The titles table is passed
    // as the last argument and left out of the answer, though 8303 is still in it.
    const auto restam = [&] {
        auto outra = session().openSibling();
        return support::rowsNaming(*outra, "SEQUENCIAL_TITULO_RECEBER", 8303, "NORIX_FIN.TITULO_RECEBER");
    };
    ASSERT_EQ(restam(), filhos);
    // All three boxes are checked so that 8303 is listed whatever its state. Nothing is checked
    // about the outcome here; the callers look at `erros` and the database.
    const auto exclui = [&] {
        status(true, true, true);
        gui::click(*lista().B_Pesquisa);
        posiciona(8303);
        user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
        gui::click(*lista().B_Exclui);
        user.verify();
    };

    exclui();
    ASSERT_EQ(erros.size(), 1);
    // ORA-02292 is Oracle's refusal to delete a row that others still refer to. The constraint
    // name shows that the receipt caused it and not one of the other seven tables.
    EXPECT_TRUE(erros[0].contains("ORA-02292") && erros[0].contains("FK_RECEBIMENTO_TITULO_TITULO")) << erros[0].toStdString();
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 8303"), (Rows{{1}}));
    // The refusal must undo the whole deletion: the seven rows that would have gone with the title
    // are all still there.
    EXPECT_EQ(restam(), filhos);
    EXPECT_TRUE(listados().contains(8303));

    // The receipt was undone.
    exec("DELETE FROM NORIX_FIN.RECEBIMENTO_TITULO WHERE ID_RECEBIMENTO_TITULO = 7001");
    // Drops the refusal recorded by the first attempt, so that the empty list below speaks for the
    // second one.
    erros.clear();
    exclui();
    EXPECT_TRUE(erros.isEmpty()) << erros.join(" | ").toStdString();
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 8303"), (Rows{{0}}));
    EXPECT_EQ(restam(), QStringList());
    EXPECT_FALSE(listados().contains(8303));
}

} // namespace
