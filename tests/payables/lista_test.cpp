// The payable titles list on the demo's titles: what the status boxes, the quick search and the
// company list, how rows are coloured, the user's and species' filters, the reference numbers of
// the sales orders, the audit row, and the list a caller drives without showing it.
#include "tests/payables/payables_fixture.h"

#include "core/TDateTime.h"

using namespace pagar;

namespace {

// Demo titles: open and due from today on, open and overdue, settled.
const QList<int> Futuros = {6001, 6003, 6004, 6007, 6008, 6009, 6011, 6012, 6013};
// The one demo title still open with a due date before today. The boxes as the list opens leave it
// out, so a test on the shown list has to widen the search before it can expect this key.
const QList<int> Vencidos = {6002};
const QList<int> Liquidados = {6005, 6006, 6010};

using support::Une;

class Lista : public TituloPagarTest {};

// The cases share one window, but each sets all three boxes before searching, so the order of the
// rows does not matter. The keys are compared as a QList, which is sensitive to order: Une has to
// return them in the order in which the list shows them.
TEST_F(Lista, StatusBoxesListOpenSettledAndOverdueTitles)
{
    struct Caso {
        bool abertos, liquidados, vencidos;
        QList<int> chaves;
    };
    // Each row gives open, settled and overdue, then the expected keys. With no box checked the
    // list is expected to hold what it holds with all three checked, 9 + 1 + 3 = 13 titles, and
    // not to be empty.
    const Caso casos[] = {
        {true, false, false, Futuros},
        {true, true, false, Une({Futuros, Liquidados})},
        {true, false, true, Une({Futuros, Vencidos})},
        {false, true, false, Liquidados},
        // Due before today, open or settled.
        {false, true, true, Une({Vencidos, Liquidados})},
        {false, false, true, Vencidos},
        {true, true, true, Une({Futuros, Vencidos, Liquidados})},
        {false, false, false, Une({Futuros, Vencidos, Liquidados})},
    };
    auto& l = lista();
    // Opening: "<Todas>", only "Abertos": open titles due from today on.
    EXPECT_EQ(l.Combo_Empresa->Text(), "<Todas>");
    EXPECT_EQ(listados(), Futuros);
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1%2%3").arg(c.abertos).arg(c.liquidados).arg(c.vencidos).toStdString());
        l.CheckBox1->SetChecked(c.abertos);
        l.CheckBox2->SetChecked(c.liquidados);
        l.CheckBox3->SetChecked(c.vencidos);
        // Changing a box does not reopen the query; the rows change only with this click.
        gui::click(*l.B_Pesquisa);
        EXPECT_EQ(listados(), c.chaves);
    }
}

// Each case runs one quick search and checks three things: the keys listed, the value bound to the
// query parameter and the operator written into the SQL block of the chosen field.
TEST_F(Lista, QuickSearchByFieldOperatorAndCase)
{
    struct Caso {
        const char* campo;
        const char* operador;
        QString texto;
        int caixa;   // 0 upper case, 1 lower case, 2 as typed
        const char* parametro;
        // Left invalid where the bound value is not compared, as in the due-date case; the listed
        // keys still are.
        QVariant valor;
        QList<int> chaves;
    };
    const QString hoje = core::DateToStr(core::Date());
    // Likeness compares with case: "lv" bound as typed gives %lv% and finds nothing, while "LV"
    // gives %LV% and finds 6002 and 6010. The wildcard follows the operator: CT% for a beginning,
    // %/1 for an ending. Amounts are bound as numbers and accept a decimal comma, so "1500,00"
    // becomes 1500.0, and "<>" then leaves out 6001, 6012 and 6013.
    const Caso casos[] = {
        {"Numero_Titulo", "Contendo", "fr", 0, "NUMERO_TITULO", "%FR%", {6001}},
        {"Numero_Titulo", "Iniciado", "ct", 0, "NUMERO_TITULO", "CT%", {6004}},
        {"Numero_Titulo", "Finalizado", "/1", 0, "NUMERO_TITULO", "%/1", {6012}},
        {"Numero_Titulo", "Contendo", "lv", 2, "NUMERO_TITULO", "%lv%", {}},
        {"Numero_Titulo", "Contendo", "LV", 1, "NUMERO_TITULO", "%lv%", {}},
        {"Numero_Titulo", "Contendo", "LV", 2, "NUMERO_TITULO", "%LV%", {6002, 6010}},
        {"Sequencial_Titulo_Pagar", "=", "6005", 0, "CHAVE", 6005.0, {6005}},
        {"Codigo_Especie", "=", "dup", 0, "CODIGO_ESPECIE", "DUP", {6001, 6002, 6006, 6009, 6010}},
        {"Favorecido", "Iniciado", "emb", 0, "FAVORECIDO", "EMB%", {}},
        {"Favorecido", "Iniciado", "Emb", 2, "FAVORECIDO", "Emb%", {6003, 6005, 6006, 6012, 6013}},
        {"Nome_Fantasia_Fornecedor", "=", "LUBRIVALE", 2, "NOME_FANTASIA", "LUBRIVALE", {}},
        {"Nome_Fantasia_Fornecedor", "=", "Lubrivale", 2, "NOME_FANTASIA", "Lubrivale", {6002, 6004, 6009, 6010}},
        {"Data_Vencimento", "<", hoje, 0, "DATA_VENCIMENTO", {}, {6002, 6005, 6006, 6010}},
        {"Valor", ">=", "2000", 0, "VALOR", 2000.0, {6003, 6005, 6006, 6007, 6011}},
        {"Valor", "<>", "1500,00", 0, "VALOR", 1500.0, {6002, 6003, 6004, 6005, 6006, 6007, 6008, 6009, 6010, 6011}},
        {"Código Fornecedor", "=", "502", 0, "CODIGO_FORNECEDOR", "502", {6003, 6005, 6006, 6012, 6013}},
        {"No. Ordem Venda", "=", "1", 0, "NUMERO_ORDEM_VENDA", "1", {6003}},
        {"No. Referência Frigorifico", "Contendo", "frg", 0, "NUMERO_REFERENCIA_FRIGORIFICO", "%FRG%", {6003}},
        {"No. Referência Cliente", "Finalizado", "7712", 0, "NUMERO_REFERENCIA_CLIENTE", "%7712", {6003}},
    };
    // Overdue and settled titles such as 6002 and 6005 are expected below, so the status boxes
    // must not hold them back.
    listaTudo();
    auto& l = lista();
    // Indexed by the case's caixa, so the order has to stay upper, lower, as typed.
    ui::TRadioButton* caixas[] = {l.RadioMaiuscula, l.RadioMinuscula, l.RadioIdentico};
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(c.campo), QString::fromUtf8(c.operador), c.texto)
                         .toStdString());
        pesquisa(QString::fromUtf8(c.campo), QString::fromUtf8(c.operador), c.texto, caixas[c.caixa]);
        // With the query closed the key and parameter checks would mean nothing, so the test stops
        // here and prints the collected errors.
        ASSERT_TRUE(l.Q_TituloPagar->Active()) << erros.join(" ").toStdString();
        EXPECT_EQ(listados(), c.chaves);
        const db::TParam* p = l.Q_TituloPagar->ParamByName(QLatin1String(c.parametro));
        if (c.valor.isValid()) {
            EXPECT_EQ(p->Value(), c.valor);
        }
        // The block of the field carries the operator; a likeness is a LIKE.
        const QString bloco = QStringLiteral("CRITERIO-%1").arg(l.ComboBox1->ItemIndex(), 2, 10, QLatin1Char('0'));
        const QString operador = QString::fromUtf8(c.operador);
        // The spaces and the colon belong to the pattern: " < :" is not found in a line that holds
        // " <= :" or " <> :", so a wrong operator cannot pass as a longer one.
        const QString esperado = operador == "Contendo" || operador == "Iniciado" || operador == "Finalizado"
                                     ? QStringLiteral(" LIKE :") : QLatin1Char(' ') + operador + QStringLiteral(" :");
        bool achou = false;
        for (const QString& linha : l.Q_TituloPagar->SQL.Text().split('\n'))
            if (linha.contains(bloco + "(I)"))
                achou = achou || linha.contains(esperado);
        EXPECT_TRUE(achou) << l.Q_TituloPagar->SQL.Text().toStdString();
    }
}

// A date field offers the six comparisons and presets "="; a text field adds the three kinds of
// likeness in front and presets "Contendo". Text that is no number in an amount field must end in
// one reported error and a closed query.
TEST_F(Lista, OperatorsFollowTheFieldAndBadTextFailsTheOpening)
{
    auto& l = lista();
    escolhe(*l.ComboBox1, "Data_Vencimento");
    EXPECT_EQ(l.ComboBox2->Items()->CommaText(), "=,<,<=,>,>=,<>");
    EXPECT_EQ(l.ComboBox2->Text(), "=");
    escolhe(*l.ComboBox1, "Favorecido");
    EXPECT_EQ(l.ComboBox2->Items()->CommaText(), "Contendo,Iniciado,Finalizado,=,<,<=,>,>=,<>");
    EXPECT_EQ(l.ComboBox2->Text(), "Contendo");
    escolhe(*l.ComboBox1, "Valor");
    gui::type(*l.Word_Search, "abc");
    gui::click(*l.B_Pesquisa);
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros.at(0).contains("abc", Qt::CaseInsensitive)) << erros.at(0).toStdString();
    EXPECT_FALSE(l.Q_TituloPagar->Active());
}

// Choosing a company reopens the list without a click on the search and keeps the last criterion:
// the four titles of supplier 500 split into 6007 for company 2 and 6001, 6008 and 6011 for
// company 1.
TEST_F(Lista, ChangingTheCompanyKeepsTheLastSearch)
{
    listaTudo();
    pesquisa("Código Fornecedor", "=", "500");
    EXPECT_EQ(listados(), (QList<int>{6001, 6007, 6008, 6011}));
    auto& l = lista();
    gui::choose(*l.Combo_Empresa, "( 02) Frigorífico Exemplo S.A.");
    EXPECT_EQ(listados(), (QList<int>{6007}));
    gui::choose(*l.Combo_Empresa, "( 01) Comercial Exemplo Ltda");
    EXPECT_EQ(listados(), (QList<int>{6001, 6008, 6011}));
}

TEST_F(Lista, PagForChecksOpenAndOverdueAndListsTitlesAwaitingTheBanksReturn)
{
    auto& l = lista();
    // Settled is checked first so that the next toggle can show PagFor clearing it while it checks
    // open and overdue.
    gui::toggle(*l.CheckBox2);
    gui::toggle(*l.CheckBox4);
    EXPECT_TRUE(l.CheckBox1->Checked());
    EXPECT_FALSE(l.CheckBox2->Checked());
    EXPECT_TRUE(l.CheckBox3->Checked());
    EXPECT_TRUE(l.CheckBox4->Checked());
    EXPECT_EQ(listados(), Futuros);   // nothing reopens until the user searches
    gui::click(*l.B_Pesquisa);
    EXPECT_EQ(listados(), (QList<int>{6001}));
    // The exclusion works both ways: checking settled drops PagFor. The toggle after it unchecks
    // settled again before PagFor is tried twice.
    gui::toggle(*l.CheckBox2);
    EXPECT_FALSE(l.CheckBox4->Checked());
    gui::toggle(*l.CheckBox2);
    gui::toggle(*l.CheckBox4);
    gui::toggle(*l.CheckBox4);   // unchecking PagFor changes nothing else
    EXPECT_TRUE(l.CheckBox1->Checked());
    EXPECT_TRUE(l.CheckBox3->Checked());
}

TEST_F(Lista, UsersSeeTheirOwnTitlesAndTheirSpecies)
{
    // Two of the user's titles go to another user. They stay listed as long as the employee's flag
    // allows titles of others to be seen.
    exec("UPDATE NORIX_FIN.TITULO_PAGAR SET USUARIO_CRIACAO = 'GERENTE' WHERE SEQUENCIAL_TITULO_PAGAR IN (6001, 6004)");
    EXPECT_EQ(listados(), Futuros);
    exec("UPDATE NORIX_RH.FUNCIONARIO SET VISUALIZAR_TITULO_PAGAR = 0 WHERE USERNAME = 'NORIX_DEMO'");
    gui::click(*lista().B_Pesquisa);
    EXPECT_EQ(listados(), (QList<int>{6003, 6007, 6008, 6009, 6011, 6012, 6013}));
    // A user without an employee row is treated like one whose flag is 0: the same seven titles
    // remain.
    exec("DELETE FROM NORIX_RH.FUNCIONARIO WHERE USERNAME = 'NORIX_DEMO'");
    gui::click(*lista().B_Pesquisa);
    EXPECT_EQ(listados(), (QList<int>{6003, 6007, 6008, 6009, 6011, 6012, 6013}));
    // Species 4 ("TIT") taken away: its titles leave the list too.
    exec("DELETE FROM NORIX_FIN.ESPECIE_TITULO_USUARIO WHERE ID_ESPECIE_TITULO = 4");
    gui::click(*lista().B_Pesquisa);
    EXPECT_EQ(listados(), (QList<int>{6003, 6009, 6012, 6013}));
}

TEST_F(Lista, OverdueOpenTitlesDrawRedOpenOnesBlueSettledOnesPlain)
{
    // Puts 6008 on the boundary: a title due today is not overdue yet and has to be drawn blue.
    exec("UPDATE NORIX_FIN.TITULO_PAGAR SET DATA_VENCIMENTO = TRUNC(SYSDATE) WHERE SEQUENCIAL_TITULO_PAGAR = 6008");
    listaTudo();
    auto& l = lista();
    QMap<int, ui::TColor> cores;
    const auto desenha = l.DBGrid1->OnDrawColumnCell;
    // The wrapper sets a known colour before it calls the form's own handler, so a row the handler
    // leaves alone reads clWindowText; the check on settled titles depends on that. Selected cells
    // are not recorded. The query stands on the row being drawn, which is why its key can serve as
    // the map key.
    l.DBGrid1->OnDrawColumnCell = [&](core::TObject* s, const QRect& r, int dc, ui::TColumn* c, ui::TGridDrawState st) {
        l.DBGrid1->Canvas()->Font()->SetColor(ui::clWindowText);
        desenha(s, r, dc, c, st);
        if (!(st & ui::gdSelected))
            cores[l.Q_TituloPagar->FieldByName("SEQUENCIAL_TITULO_PAGAR")->AsInteger()] = l.DBGrid1->Canvas()->Font()->Color();
    };
    gui::picture(l);
    // A title that was not drawn yields the default -1 and fails here instead of passing
    // unnoticed.
    EXPECT_EQ(cores.value(6002, -1), ui::clRed);
    EXPECT_EQ(cores.value(6008, -1), ui::clBlue);   // due today
    EXPECT_EQ(cores.value(6011, -1), ui::clBlue);
    EXPECT_EQ(cores.value(6006, -1), ui::clWindowText);
    EXPECT_EQ(cores.value(6010, -1), ui::clWindowText);
}

TEST_F(Lista, ReferenceNumbersOfTheSalesOrdersAreJoinedAndCutTo100)
{
    // Invoice 8901 (title 6003) belongs to 29 more export invoices of orders with long references.
    for (int i = 2; i <= 30; ++i) {
        // Orders 1002 to 1030 get the references FRG-0002 to FRG-0030 and one common customer
        // reference, so one column has many different values to join and the other a single
        // repeated one.
        exec("INSERT INTO NORIX_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, DESCRICAO, NUMERO_REFERENCIA_FRIGORIFICO, "
             "NUMERO_REFERENCIA_CLIENTE) VALUES (:1, 'Ordem', :2, 'CLI-7712')",
             {1000 + i, QStringLiteral("FRG-%1").arg(i, 4, 10, QLatin1Char('0'))});
        exec("INSERT INTO NORIX_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA) VALUES (:1, :2)", {i, 1000 + i});
        exec("INSERT INTO NORIX_MAT.NOTA_ENTRADA_INVOICE (SEQUENCIAL_NOTA_ENTRADA, ID_INVOICE) VALUES (8901, :1)", {i});
    }
    // Title 6012 reaches invoice 8902 through its due dates; 8902 belongs to order 1002 as well.
    exec("INSERT INTO NORIX_MAT.NOTA_ENTRADA_INVOICE (SEQUENCIAL_NOTA_ENTRADA, ID_INVOICE) VALUES (8902, 2)");
    listaTudo();
    posiciona(6003);
    auto* q = lista().Q_TituloPagar;
    const QString frigorifico = q->FieldByName("NUMERO_REFERENCIA_FRIGORIFICO")->AsString();
    // Thirty references of eight characters with commas between them make 269 characters. The
    // first 100 hold eleven whole ones with their commas, 99 characters, and one letter of the
    // twelfth; that remnant is dropped before the parts are compared.
    EXPECT_EQ(frigorifico.size(), 100);
    QStringList esperado{"FRG-2291"};
    for (int i = 2; i <= 30; ++i)
        esperado << QStringLiteral("FRG-%1").arg(i, 4, 10, QLatin1Char('0'));
    QStringList partes = frigorifico.split(',');
    partes.removeLast();   // the one the cut went through
    for (const QString& p : partes)
        EXPECT_TRUE(esperado.contains(p)) << p.toStdString();
    // A set drops duplicates, so equal sizes prove that no reference was joined twice.
    EXPECT_EQ(QSet<QString>(partes.begin(), partes.end()).size(), partes.size());
    // The customer's reference is the same in every order: once.
    EXPECT_EQ(q->FieldByName("NUMERO_REFERENCIA_CLIENTE")->AsString(), "CLI-7712");
    EXPECT_EQ(q->FieldByName("NUMERO_ORDEM_VENDA")->AsString().size(), 100);
    posiciona(6012);
    EXPECT_EQ(q->FieldByName("NUMERO_REFERENCIA_FRIGORIFICO")->AsString(), "FRG-0002");
    posiciona(6001);
    // A title without sales orders shows a null, not an empty text.
    EXPECT_TRUE(q->FieldByName("NUMERO_ORDEM_VENDA")->IsNull());
}

TEST_F(Lista, TheAuditRowIsWrittenOnlyWithTheAuditOn)
{
    struct Caso {
        QVariant ativa;
        bool grava;
    };
    // The value 0 is the one that writes a row; 1 and NULL both write nothing and leave the
    // caller's text as it was.
    const Caso casos[] = {{1, false}, {QVariant(), false}, {0, true}};
    auto& l = lista();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ativa.toString().toStdString());
        exec("DELETE FROM NORIX.LOG_NORIX");
        exec("UPDATE NORIX.CONFIG_NORIX SET ATIVA_LOG_AUDITORIA = :1", {c.ativa});
        // Passed by reference: the call empties the text once the row is written, and the check
        // below uses this to tell the two outcomes apart.
        QString log = QStringLiteral("Chave: 6001");
        l.Registra_Log_Norix(log, QStringLiteral("Alteração"), QStringLiteral("F_Titulo_Pagar"));
        EXPECT_EQ(log.isEmpty(), c.grava);
        EXPECT_EQ(committed("SELECT USUARIO, FORM, ACTION, OBSERVACAO FROM NORIX.LOG_NORIX"),
                  (c.grava ? Rows{{"NORIX_DEMO", "F_Titulo_Pagar", "Alteração", "Chave: 6001"}} : Rows{}));
    }
}

// "Recibo" only where the company prints receipts; the cheque request stays out of the toolbar.
TEST_F(Lista, TheReceiptButtonFollowsItsSetting)
{
    // Only the exact value 1 shows the button; 0, 2 and NULL keep it hidden.
    const std::pair<QVariant, bool> casos[] = {{QVariant(), false}, {0, false}, {2, false}, {1, true}};
    for (const auto& [recibo, mostra] : casos) {
        SCOPED_TRACE(recibo.toString().toStdString());
        exec("UPDATE NORIX.CONFIG_NORIX SET RECIBO_TITULO_PAGAR = :1", {recibo});
        // A fresh window for each value, so that the setting is met as at an opening and not
        // carried over from the previous case.
        core::Owned<TF_Titulo_Pagar> l(core::Create<TF_Titulo_Pagar>(nullptr));
        l->Show();
        EXPECT_EQ(l->B_Recibo->Visible(), mostra);
        EXPECT_FALSE(l->b_solicitacao->Visible());
        l->Close();
    }
}

// The window is never shown, so the caller opens the company query and fills EMPRESA and CHAVE
// itself. Key 0 matches nothing. Key 6002 is found although it is overdue, a title the boxes of a
// shown list leave out at first.
TEST_F(Lista, ACallerThatDoesNotShowTheListSeesOnlyTheTitleItAsksFor)
{
    core::Owned<TF_Titulo_Pagar> oculta(core::Create<TF_Titulo_Pagar>(nullptr));
    oculta->Q_Empresa->Open();
    oculta->Q_TituloPagar->ParamByName("EMPRESA")->SetAsFloat(oculta->Q_Empresa->FieldByName("CODIGO_EMPRESA")->AsFloat());
    oculta->Q_TituloPagar->ParamByName("CHAVE")->SetAsFloat(0);
    oculta->Q_TituloPagar->Open();
    EXPECT_TRUE(oculta->Q_TituloPagar->IsEmpty());
    // The query is closed before the key changes, so that the second opening runs with the new
    // value.
    oculta->Q_TituloPagar->Close();
    oculta->Q_TituloPagar->ParamByName("CHAVE")->SetAsFloat(6002);
    oculta->Q_TituloPagar->Open();
    EXPECT_EQ(oculta->Q_TituloPagar->RecordCount(), 1);
    EXPECT_EQ(oculta->Q_TituloPagar->FieldByName("SITUACAO")->AsString(), "Aprovado");
    EXPECT_EQ(oculta->Q_TituloPagar->FieldByName("USUARIO_APROVACAO")->AsString(), "GERENTE");
    EXPECT_EQ(oculta->Q_TituloPagar->FieldByName("EXISTE_VISTO")->AsInteger(), 1);
}

} // namespace
