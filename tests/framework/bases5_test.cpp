// The newer list and detail bases: buttons following the rights and the rows, the criteria filter
// (each operator's condition, values that stay values, remembered criteria), the detail's save
// inside a caller's transaction, its delete question and its consultation.
#include <QDir>
#include <QMouseEvent>

#include "framework/C_DetailGrid5.h"
#include "framework/C_EntryGrid5.h"
#include "framework/U_FiltroGlobal2.h"
#include "platform/ui/siLang.h"
#include "tests/framework/bases_fixture.h"

using namespace basestest;

namespace {

// Detail window with two controls for the same field. E_NOME is bound to the data source; C_NOME
// is unbound and writes the field in its exit handler, so a save that skipped this handler would
// lose the choice.
class TF_Detalhe5 : public TF_DetailGrid5 {
    NORIX_CLASS(TF_Detalhe5, TF_DetailGrid5)
public:
    TF_Detalhe5(core::TComponent* owner, db::TDataSource* source) : TF_DetailGrid5(owner)
    {
        SetCaption(QStringLiteral("Item"));
        E_NOME = new ui::TDBEdit(this);
        E_NOME->SetName(QStringLiteral("E_NOME"));
        E_NOME->SetParent(this);
        E_NOME->SetBounds(8, 60, 200, 21);
        E_NOME->SetTabStop(true);
        E_NOME->SetDataSource(source);
        E_NOME->SetDataField(QStringLiteral("NOME"));
        // A plain list that writes the name on leaving, and refuses to be left without a choice.
        C_NOME = new ui::TComboBox(this);
        C_NOME->SetName(QStringLiteral("C_NOME"));
        C_NOME->SetParent(this);
        C_NOME->SetBounds(8, 90, 200, 21);
        C_NOME->SetStyle(ui::csDropDownList);
        C_NOME->SetTabStop(true);
        C_NOME->Items()->Add(QStringLiteral("CARLA"));
        C_NOME->Items()->Add(QStringLiteral("DORA"));
        // With nothing chosen, ItemIndex is -1: the message is shown and Abort() raises, so the
        // line that writes the field is not reached and whoever triggered the exit is stopped too.
        C_NOME->OnExit = [this, source](core::TObject*) {
            if (C_NOME->ItemIndex() < 0) {
                ui::MessageDlg(QStringLiteral("Escolha um nome."), ui::mtWarning, {ui::mbOK});
                core::Abort();
            }
            source->DataSet()->FieldByName(QStringLiteral("NOME"))->SetAsString(C_NOME->Text());
        };
    }
    ui::TDBEdit* E_NOME;
    ui::TComboBox* C_NOME;
};

// List window over NORIX.TESTE_BASE that owns its detail window. Both work on the same MainTable
// through DS_MainTable, so what the detail edits is the row the list stands on.
class TF_Lista5 : public TF_EntryGrid5 {
    NORIX_CLASS(TF_Lista5, TF_EntryGrid5)
public:
    using TF_EntryGrid5::TF_EntryGrid5;
    ui::TDBGrid* Grid1 = nullptr;
    TF_Detalhe5* Detalhe = nullptr;

protected:
    void FormCreate(core::TObject* Sender) override
    {
        // The base runs first, since the query, the data source and the buttons used below are its
        // members.
        TF_EntryGrid5::FormCreate(Sender);
        SetCaption(QStringLiteral("Itens"));
        SetClientWidth(560);
        SetClientHeight(260);
        // The two marker comments show where the filter puts its conditions and where a title
        // click puts its ordering. They must stay in the text, or a later rewrite would not find
        // its place.
        MainTable->SQL.SetText(QStringLiteral("SELECT /*PRG# 9999*/ ID, NOME, VALOR, DATA, OBS FROM NORIX.TESTE_BASE\n"
                                              "/* Clausula WHERE */\n"
                                              "/* Clausula ORDER BY */\n"
                                              "ORDER BY ID"));
        UPD_MainTable->InsertSQL.SetText(QStringLiteral("INSERT INTO NORIX.TESTE_BASE (ID, NOME, VALOR) VALUES (:ID, :NOME, :VALOR)"));
        // Stores NOME and nothing else, finding the row by the ID it had before the edit.
        UPD_MainTable->ModifySQL.SetText(QStringLiteral("UPDATE NORIX.TESTE_BASE SET NOME = :NOME WHERE ID = :OLD_ID"));
        UPD_MainTable->DeleteSQL.SetText(QStringLiteral("DELETE FROM NORIX.TESTE_BASE WHERE ID = :OLD_ID"));
        Grid1 = new ui::TDBGrid(this);
        Grid1->SetName(QStringLiteral("Grid1"));
        Grid1->SetParent(this);
        Grid1->SetAlign(ui::alClient);
        Grid1->SetDataSource(DS_MainTable);
        Grid1->OnTitleClick = [this](ui::TColumn* c) { CliqueTitulo(c); };
        Detalhe = core::Create<TF_Detalhe5>(this, DS_MainTable);
        B_Novo->OnClick = [this](core::TObject*) { Detalhe->NovoRegistro(MainTable); };
    }
    void B_ExcluiClick(core::TObject* Sender) override
    {
        TF_EntryGrid5::B_ExcluiClick(Sender);
        // With true the user is asked; mrNo is the answer for calls that do not ask, so here it
        // has no effect.
        Detalhe->ExcluiRegistro(MainTable, true, ui::mrNo);
    }
};

// Fixture that holds one open list. A test prepares rows and rights, opens the list with abre(),
// drives the filter with filtra(), then compares what the list shows, nomes5(), with what the
// database holds, tabela().
class Bases5 : public BasesTest {
protected:
    // A second call replaces the window held in lista5, so a reference from an earlier call must
    // not be used afterwards. Pending events are processed before returning, so the window has
    // settled after Show().
    TF_Lista5& abre()
    {
        lista5.reset(core::Create<TF_Lista5>(nullptr));
        lista5->Show();
        QCoreApplication::processEvents();
        return *lista5;
    }
    // Returns the names in the order of the open query, which also makes it the check for
    // ordering. It moves the cursor and leaves it at the end.
    QStringList nomes5()
    {
        QStringList out;
        db::TQuery* q = lista5->MainTable;
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName(QStringLiteral("NOME"))->AsString();
        return out;
    }
    // Runs the filter dialog as the user: clears its rows and types `criterios`.
    void filtra(const std::vector<TCriterioFiltro>& criterios, bool confirma = true)
    {
        // Registered before the click, because the dialog runs inside the click and the script
        // must be ready by then.
        user.onModal("TF_FiltroGlobal2", [&, criterios, confirma](ui::TForm& f) {
            auto& d = static_cast<TF_FiltroGlobal2&>(f);
            // Emptied on each run, so vistos describes the latest opening of the dialog, before
            // its rows are changed.
            vistos.clear();
            for (d.Q_Criterio->First(); !d.Q_Criterio->Eof(); d.Q_Criterio->Next())
                vistos << d.Q_Criterio->FieldByName("CAMPO")->AsString().trimmed() + " "
                              + d.Q_Criterio->FieldByName("OPERADOR")->AsString().trimmed() + " "
                              + d.Q_Criterio->FieldByName("VALOR1")->AsString().trimmed();
            // Removes through the button, as a user would, until no remembered criterion is left.
            while (!d.Q_Criterio->IsEmpty())
                gui::click(*d.B_Remove);
            for (const TCriterioFiltro& c : criterios) {
                gui::click(*d.B_Insere);
                d.Q_Criterio->FieldByName("CONECTOR")->SetValue(c.Conector);
                d.Q_Criterio->FieldByName("CAMPO")->SetValue(c.Campo);
                d.Q_Criterio->FieldByName("OPERADOR")->SetValue(c.Operador);
                // The first value is typed and the box is left, so it passes through the control;
                // the other fields are set directly in the row.
                gui::typeAndLeave(*d.DBEdit1, c.Valor1);
                d.Q_Criterio->FieldByName("VALOR2")->SetValue(c.Valor2);
                d.Q_Criterio->Post();
            }
            // The button clicked here decides how the dialog ends, so the script itself returns
            // mrNone.
            gui::click(confirma ? *d.B_OK : *d.B_Cancela);
            return ui::mrNone;
        });
        gui::click(*lista5->B_Filtro);
    }
    // The list goes before the base fixture takes down the database that its query is open on.
    void TearDown() override
    {
        lista5.reset();
        BasesTest::TearDown();
    }
    core::Owned<TF_Lista5> lista5;
    QStringList vistos;   // the criteria the dialog showed when it opened
};

} // namespace

// First an empty list with its first row, then a list opened under restricted rights. The row
// posted in the first part stays in that list: at the end tabela() has just the one row that
// item() stored.
TEST_F(Bases5, ButtonsFollowTheRightsAndTheRows)
{
    auto& vazia = abre();
    for (ui::TControl* b : {static_cast<ui::TControl*>(vazia.B_Altera), static_cast<ui::TControl*>(vazia.B_Exclui),
                            static_cast<ui::TControl*>(vazia.B_Print)})
        EXPECT_FALSE(b->Enabled()) << b->Name().toStdString() << " on an empty list";
    EXPECT_TRUE(vazia.B_Novo->Enabled());
    // The first row posted through the list enables them (AfterPost).
    vazia.MainTable->Append();
    vazia.MainTable->FieldByName("ID")->SetValue(1);
    vazia.MainTable->FieldByName("NOME")->SetValue("ANA");
    vazia.MainTable->Post();
    EXPECT_TRUE(vazia.B_Altera->Enabled());
    EXPECT_TRUE(vazia.Imprime1->Enabled());

    item(1, "ANA", 10);
    // Withholds insert and delete but not change, as the checks below show. Set before abre(), so
    // the new window opens under these rights.
    direitos(1, 0, 1);
    auto& l = abre();
    EXPECT_FALSE(l.B_Novo->Enabled());
    EXPECT_FALSE(l.Novo1->Enabled());
    EXPECT_TRUE(l.B_Altera->Enabled());
    EXPECT_FALSE(l.B_Exclui->Enabled()) << "NO_DELETE never enables delete, with rows too";
    EXPECT_FALSE(l.Exclui1->Enabled());
    gui::pressKey(l, ui::VK_DELETE, ui::ssCtrl);   // nothing asked, nothing deleted
    EXPECT_EQ(tabela().size(), 1);
}

// Calls LinhaCriterio directly, without the dialog. The list is opened for its MainTable, whose
// field types decide how a value is written.
TEST_F(Bases5, EachOperatorBecomesAConditionWithItsValueQuoted)
{
    auto& l = abre();
    struct Caso { TCriterioFiltro c; bool primeira; const char* linha; };
    // Text is quoted and inner quotes are doubled, so O'Brien becomes 'O''Brien%' and typed SQL
    // remains part of the value. Numbers go unquoted with a decimal point, 10,5 as 10.5. ENTRE is
    // the case that uses the second value. In DENTRO, elements may be typed with or without
    // quotes.
    const std::vector<Caso> casos = {
        {{"", "NOME", "IGUAL", "ANA", ""}, true, "  \"NOME\" = 'ANA'"},
        {{"OU", "NOME", "CONTENDO", "ab", ""}, false, "OR  \"NOME\" LIKE '%ab%'"},
        {{"E", "NOME", "INICIADO", "O'Brien", ""}, false, "AND  \"NOME\" LIKE 'O''Brien%'"},
        {{"E", "NOME", "FINALIZADO", "x' OR '1'='1", ""}, false, "AND  \"NOME\" LIKE '%x'' OR ''1''=''1'"},
        {{"E", "VALOR", "MAIOR", "10,5", ""}, false, "AND  \"VALOR\" > 10.5"},
        {{"E", "VALOR", "MENOR IGUAL", "7", ""}, false, "AND  \"VALOR\" <= 7"},
        {{"E", "VALOR", "ENTRE", "1", "20"}, false, "AND  \"VALOR\" BETWEEN 1 AND 20"},
        {{"E", "DATA", "MAIOR IGUAL", "05/03/2024", ""}, false, "AND  \"DATA\" >= TO_DATE('05/03/2024', 'DD-MM-YYYY')"},
        {{"E", "NOME", "DIFERENTE", "BETO", ""}, false, "AND  \"NOME\" <> 'BETO'"},
        {{"E", "OBS", "NULO", "", ""}, false, "AND  \"OBS\" IS NULL "},
        {{"E", "ID", "DENTRO", "1, 3", ""}, false, "AND  \"ID\" IN (1, 3)"},
        {{"E", "NOME", "DENTRO", "'ANA', O'Neil", ""}, false, "AND  \"NOME\" IN ('ANA', 'O''Neil')"},
        {{"E", "NOME", "MAIOR", "B", ""}, false, "AND  \"NOME\" > 'B'"},
    };
    // The third argument marks the first criterion, which gets no connector: its line starts with
    // two blanks, where the others start with AND or OR.
    for (const Caso& c : casos)
        EXPECT_EQ(LinhaCriterio(*l.MainTable, c.c, c.primeira), QString::fromUtf8(c.linha)) << c.linha;
    // A number that is none, an attempted statement in a number or a list, an unknown field or
    // operator: refused before any SQL is written.
    const std::vector<TCriterioFiltro> recusados = {
        {"E", "VALOR", "IGUAL", "1 OR 1=1", ""},
        {"E", "ID", "DENTRO", "1) OR (1=1", ""},
        {"E", "NOME\" OR \"1", "IGUAL", "x", ""},
        {"E", "NOME", "IGUAL; DROP", "x", ""},
        {"X", "NOME", "IGUAL", "x", ""},
    };
    // These go in as later criteria, so the connector is examined too: X is neither E nor OU.
    for (const TCriterioFiltro& r : recusados)
        EXPECT_THROW(LinhaCriterio(*l.MainTable, r, false), core::Exception) << r.Campo.toStdString() << " " << r.Valor1.toStdString();
}

TEST_F(Bases5, FilterRewritesTheWhereBlockKeepsTheOrderingAndRemembersTheCriteria)
{
    item(1, "CARLA", 30, "10/01/2024");
    item(2, "ANA", 10, "05/03/2024");
    item(3, "BETO", 20, "20/02/2024");
    item(4, "O'BRIEN", 5, "01/01/2024");
    auto& l = abre();
    // VALOR above 9 drops O'BRIEN with 5, and the date drops CARLA of 10 January. ANA and BETO
    // remain, in the order of ID.
    filtra({{"", "VALOR", "MAIOR", "9", ""}, {"E", "DATA", "MAIOR IGUAL", "01/02/2024", ""}});
    EXPECT_EQ(nomes5(), (QStringList{"ANA", "BETO"}));
    EXPECT_TRUE(l.MainTable->SQL.Text().endsWith("/* Clausula ORDER BY */\nORDER BY ID\n")) << l.MainTable->SQL.Text().toStdString();
    // The second run shows the first run's criteria.
    filtra({{"", "NOME", "IGUAL", "O'BRIEN", ""}});
    // Read from the dialog's second opening: the criteria of the first run, before filtra()
    // removed them.
    EXPECT_EQ(vistos, (QStringList{"VALOR MAIOR 9", "DATA MAIOR IGUAL 01/02/2024"}));
    EXPECT_EQ(nomes5(), (QStringList{"O'BRIEN"}));
    // A quote typed to break out of the value matches nothing and changes nothing else.
    filtra({{"", "NOME", "IGUAL", "x' OR '1'='1", ""}});
    EXPECT_TRUE(nomes5().isEmpty());
    EXPECT_EQ(tabela().size(), 4);
    // An impossible date: the message, and the list as it was.
    user.expectMessage("Data Inválida!\n\rFormato válido : DD/MM/AAAA").withType(ui::mtError);
    filtra({{"", "DATA", "IGUAL", "31/02/2024", ""}});
    // Empty because the previous filter matched nothing; the refused date must leave that result
    // standing.
    EXPECT_TRUE(nomes5().isEmpty());
    // A value the field cannot hold: the filter's error, and nothing changes.
    user.expectMessage("Erro no Critério de Seleção!").withType(ui::mtError);
    filtra({{"", "VALOR", "IGUAL", "dez", ""}});
    EXPECT_TRUE(nomes5().isEmpty());
    // No rows at all: the whole list again, ordering kept.
    filtra({});
    // Confirming without criteria removes the condition altogether; a bare WHERE left behind would
    // make the statement invalid.
    EXPECT_EQ(nomes5(), (QStringList{"CARLA", "ANA", "BETO", "O'BRIEN"}));
    EXPECT_FALSE(l.MainTable->SQL.Text().contains("WHERE \n")) << l.MainTable->SQL.Text().toStdString();
    // Cancel changes nothing.
    filtra({{"", "NOME", "IGUAL", "ANA", ""}}, false);
    // Four rows, not the one that NOME = ANA would give.
    EXPECT_EQ(nomes5().size(), 4);
}

TEST_F(Bases5, TitleClickOrdersByTheColumnAndKeepsOneWhereMarker)
{
    item(1, "CARLA", 30);
    item(2, "ANA", 10);
    auto& l = abre();
    // Columns count from 0, so 1 is NOME. By ID the order would be CARLA, ANA; the result below is
    // the reverse, so the new ordering was really applied.
    l.CliqueTitulo(l.Grid1->Columns()->Items(1));
    EXPECT_EQ(nomes5(), (QStringList{"ANA", "CARLA"}));
    // The rewrite must leave the marker exactly once: with none, a later filter would have no
    // place for its conditions, and with two the place would be ambiguous.
    EXPECT_EQ(l.MainTable->SQL.Text().count("/* Clausula WHERE */"), 1);
    EXPECT_TRUE(l.MainTable->SQL.Text().endsWith("ORDER BY \"NOME\"\n"));
}

TEST_F(Bases5, DetailSavesInsideTheCallersTransactionWithoutCommittingIt)
{
    item(1, "ANA", 10);
    auto& l = abre();
    // Two halves: with a transaction already open the save must leave ending it to the caller;
    // without one the save starts and commits its own.
    database->StartTransaction();   // a caller's own work in progress
    // Set by hand because Grava() is called directly here, not through one of the calls that take
    // the table as an argument.
    l.Detalhe->MainTable = l.MainTable;
    l.MainTable->Edit();
    l.MainTable->FieldByName("NOME")->SetValue("ANITA");
    l.Detalhe->Grava();
    EXPECT_TRUE(database->InTransaction()) << "the editor committed its caller's transaction";
    database->Rollback();
    // ANA is back after the rollback, which would be impossible if the save had committed.
    EXPECT_EQ(tabela(), (QList<QVariantList>{{1.0, "ANA", 10.0}}));
    // On its own, the save commits.
    l.MainTable->Close();
    // Reopened because the rollback changed the database, not the rows the query had already
    // fetched.
    l.MainTable->Open();
    l.MainTable->Edit();
    l.MainTable->FieldByName("NOME")->SetValue("ANITA");
    l.Detalhe->Grava();
    EXPECT_FALSE(database->InTransaction());
    EXPECT_EQ(tabela(), (QList<QVariantList>{{1.0, "ANITA", 10.0}}));
}

TEST_F(Bases5, DeleteAsksInTheActiveLanguageOrTakesTheCallersAnswer)
{
    item(1, "ANA", 10);
    item(2, "BETO", 20);
    auto& l = abre();
    user.expectMessage("Deseja excluir registro?").withButtons(ui::mbYesNo).answer(ui::mrNo);
    gui::click(*l.B_Exclui);
    EXPECT_EQ(tabela().size(), 2);
    // Without the question the third argument is the answer: mrNo keeps the row, mrYes deletes the
    // current one, which is ID 1.
    l.Detalhe->ExcluiRegistro(l.MainTable, false, ui::mrNo);
    EXPECT_EQ(tabela().size(), 2);
    l.Detalhe->ExcluiRegistro(l.MainTable, false, ui::mrYes);
    EXPECT_EQ(tabela(), (QList<QVariantList>{{2.0, "BETO", 20.0}}));

    ui::TsiLangDispatcher ingles(nullptr);
    ingles.SetActiveLanguage(3);
    l.Detalhe->siLang_F_DetailGrid5->SetLangDispatcher(&ingles);
    user.expectMessage("Do you delete record?").answer(ui::mrYes);
    l.Detalhe->ExcluiRegistro(l.MainTable, true, ui::mrNo);
    EXPECT_TRUE(tabela().isEmpty());
    // The dispatcher is a local of this test while the detail window lives until TearDown, so the
    // window must let go of it first.
    l.Detalhe->siLang_F_DetailGrid5->SetLangDispatcher(nullptr);
}

// Consultation disables the save controls while the window is open and restores them afterwards.
// B_Novo is disabled beforehand to tell restoring each state from simply enabling everything.
TEST_F(Bases5, ConsultationGivesEachButtonBackItsOwnState)
{
    item(1, "ANA", 10);
    auto& l = abre();
    l.Detalhe->B_Novo->SetEnabled(false);
    user.onModal("TF_Detalhe5", [](ui::TForm& f) {
        auto& d = static_cast<TF_Detalhe5&>(f);
        EXPECT_FALSE(d.B_Grava->Enabled());
        EXPECT_FALSE(d.Grava1->Enabled());
        return ui::mrCancel;
    });
    l.Detalhe->ConsultaRegistro(l.MainTable);
    EXPECT_FALSE(l.Detalhe->B_Novo->Enabled()) << "a button the descendant had disabled came back enabled";
    EXPECT_TRUE(l.Detalhe->B_Grava->Enabled());
}

TEST_F(Bases5, SavingFromAControlThatIsNoEditBoxRunsItsExitCheckFirst)
{
    item(1, "ANA", 10);
    auto& l = abre();
    // Noted inside the script, right after the second click, because that is where it can be seen
    // that the save ended the window.
    bool fechou = false;
    user.expectMessage("Escolha um nome.").answer(ui::mrOk);
    user.onModal("TF_Detalhe5", [&](ui::TForm& f) {
        auto& d = static_cast<TF_Detalhe5&>(f);
        // Puts the focus on the list without a choice, so its exit handler refuses when the save
        // asks for it.
        EXPECT_TRUE(gui::focus(*d.C_NOME));
        // The refusing check stops the save; the list keeps the focus and nothing is written.
        gui::click(*d.B_Grava);
        EXPECT_TRUE(d.Visible());
        // Focus still on C_NOME shows that the refused exit was not carried out.
        EXPECT_EQ(d.ActiveControl(), d.C_NOME);
        EXPECT_EQ(tabela(), (QList<QVariantList>{{1.0, "ANA", 10.0}}));
        // Index 1 is DORA. The choice reaches the field when the exit handler runs, so DORA in the
        // table below proves that the save ran it.
        d.C_NOME->SetItemIndex(1);
        gui::click(*d.B_Grava);
        fechou = d.ModalEnded();
        return ui::mrNone;
    });
    l.Detalhe->AlteraRegistro(l.MainTable);
    // Confirms that the announced message and window really appeared; otherwise the script's
    // checks might not have run at all.
    user.verify();
    EXPECT_TRUE(fechou);
    EXPECT_EQ(tabela(), (QList<QVariantList>{{1.0, "DORA", 10.0}}));
}

TEST_F(Bases5, TheCriteriaStandInRowsOfTheSameControlsAndAClickMovesTheLiveOnes)
{
    item(1, "ANA", 10);
    auto& l = abre();
    // Stores three criteria first, so the next opening has three filled rows to click on.
    filtra({{"", "NOME", "IGUAL", "ANA", ""}, {"OU", "VALOR", "MAIOR", "5", ""}, {"E", "ID", "MENOR", "9", ""}});
    user.onModal("TF_FiltroGlobal2", [&](ui::TForm& f) {
        auto& d = static_cast<TF_FiltroGlobal2&>(f);
        ui::TDBCtrlGrid& grade = *d.DBCtrlGrid1;
        EXPECT_EQ(grade.RowCount(), 8);
        EXPECT_EQ(grade.PanelHeight(), 29);
        // The dialog opens on the first criterion: its controls stand in the first row.
        EXPECT_EQ(grade.Panel()->Top(), 0);
        EXPECT_EQ(d.DBEdit1->Text(), "ANA");
        // A click in the third row brings the controls there, on that criterion.
        QWidget* superficie = grade.Widget();
        // Rows are 29 high, so y = 2 * 29 + 10 = 68 lies in the third row, which covers 58 to 86.
        const QPointF ponto(300, 2 * 29 + 10);
        QMouseEvent clique(QEvent::MouseButtonPress, ponto, superficie->mapToGlobal(ponto), Qt::LeftButton,
                           Qt::LeftButton, {});
        // Sent to the grid's own surface, because the live controls still stand in the first row
        // and there is none at this point to click.
        QCoreApplication::sendEvent(superficie, &clique);
        // RecNo counts from 1, so the third row is record 3, while the panel's top counts rows
        // from 0 and is 58.
        EXPECT_EQ(d.Q_Criterio->RecNo(), 3);
        EXPECT_EQ(grade.Panel()->Top(), 2 * 29);
        EXPECT_EQ(d.DBComboBox1->Text(), "ID");
        EXPECT_EQ(d.DBEdit1->Text(), "9");
        // A new criterion takes the fourth row, with the defaults.
        gui::click(*d.B_Insere);
        // The fourth row begins at 3 * 29 = 87: the panel follows the new record without a click.
        EXPECT_EQ(grade.Panel()->Top(), 3 * 29);
        EXPECT_EQ(d.DBComboBox2->Text(), "IGUAL");
        // Leaves a picture in the temporary folder to look at; no check reads it.
        gui::savePicture(f, QDir::tempPath() + "/filtro_criterios.png");
        return ui::mrCancel;
    });
    gui::click(*l.B_Filtro);
}
