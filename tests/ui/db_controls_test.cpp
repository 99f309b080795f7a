// The data-aware edits: what they show, when they write, what they refuse.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "core/Exceptions.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/RxDBCtrls.h"
#include "platform/ui/db/cxDBEdits.h"
#include "tests/ui/db_fixture.h"

using namespace ui;

namespace {

class DBControls : public dbtest::DBTest {
protected:
    template <class C> void bind(C* control, const char* field)
    {
        control->SetDataSource(source);
        control->SetDataField(field);
    }
    // A page control with two pages, and `C` named `name` on the second.
    template <class C> std::pair<TPageControl*, C*> onSecondPage(const char* name, int top)
    {
        auto* paginas = control<TPageControl>("PageControl1", 8, top);
        for (const char* pagina : {"TabSheet1", "TabSheet2"}) {
            auto* p = new TTabSheet(form.get());
            p->SetName(pagina);
            p->SetPageControl(paginas);
        }
        auto* c = new C(form.get());
        c->SetName(name);
        c->SetParent(paginas->Pages(1));
        return {paginas, c};
    }
};

QString shown(TDBEdit* e)
{
    return static_cast<QLineEdit*>(e->FocusWidget())->text();
}

} // namespace

TEST_F(DBControls, EditShowsFormattedTextAndFollowsTheRecord)
{
    addRow(1, "parafuso", 1234.5, 45000);
    addRow(2, "porca", 7, 45001);
    db::TQuery* q = openItems();
    q->FieldByName("VALOR")->DisplayFormat = "#,##0.00";
    q->FieldByName("VALOR")->EditFormat = "0.00";
    q->FieldByName("NOME")->OnGetText = [](db::TField& f, QString& text, bool) { text = text.toUpper(); };
    auto* nome = control<TDBEdit>("DBEdit1", 8, 8);
    auto* valor = control<TDBEdit>("DBEdit2", 8, 40);
    auto* texto = control<TDBText>("DBText1", 8, 72);
    for (auto* e : {nome, valor})
        e->SetDataSource(source);
    nome->SetDataField("NOME");
    valor->SetDataField("VALOR");
    bind(texto, "VALOR");
    show();

    EXPECT_EQ(shown(nome), "PARAFUSO");
    EXPECT_EQ(shown(valor), "1.234,50");
    EXPECT_EQ(texto->Caption(), "1.234,50");
    EXPECT_EQ(static_cast<QLineEdit*>(valor->FocusWidget())->alignment() & Qt::AlignRight, Qt::AlignRight);

    // With the focus the edit shows the value to edit, without the display format.
    ASSERT_TRUE(gui::focus(*valor));
    EXPECT_EQ(shown(valor), "1234,50");

    q->Next();
    EXPECT_EQ(shown(nome), "PORCA");
    EXPECT_EQ(texto->Caption(), "7,00");
    q->Close();
    EXPECT_EQ(shown(nome), "");
    EXPECT_TRUE(static_cast<QLineEdit*>(nome->FocusWidget())->isReadOnly());
}

// A window not on screen (a list's detail window before it opens) follows its records without
// laying out its edits at every close, open and scroll; what it shows when it opens, and what its
// edits give a handler before that, is the current record's.
TEST_F(DBControls, AHiddenWindowsEditsGiveAndShowTheCurrentRecord)
{
    addRow(1, "parafuso", 10, 45000);
    addRow(2, "porca", 7, 45001);
    addRow(3, "arruela", 3, 45002);
    db::TQuery* q = openItems();
    auto* nome = control<TDBEdit>("DBEdit1", 8, 8);
    auto* memo = control<TDBMemo>("DBMemo1", 8, 40);
    auto* data = control<TDBDateEdit>("DBDateEdit1", 8, 140);
    auto* cxData = control<TcxDBDateEdit>("cxDBDateEdit1", 8, 170);
    auto* vigiado = control<TDBEdit>("DBEdit2", 8, 200);
    auto* rotulo = control<TDBText>("DBText1", 8, 230);
    auto* valor = control<TRxDBCalcEdit>("RxDBCalcEdit1", 8, 260);
    bind(rotulo, "VALOR");
    bind(valor, "VALOR");
    auto* rotuloWidget = static_cast<QLabel*>(rotulo->Widget());
    auto* valorWidget = static_cast<QLineEdit*>(valor->FocusWidget());
    for (auto* e : {nome, vigiado}) {
        bind(e, "NOME");
    }
    bind(memo, "NOME");
    bind(data, "DATA");
    cxData->DataBinding()->SetDataSource(source);
    cxData->DataBinding()->SetDataField("DATA");
    QStringList mudancas;
    vigiado->OnChange = [&](TObject*) { mudancas << vigiado->Text(); };
    int layouts = 0;
    QObject::connect(static_cast<QLineEdit*>(nome->FocusWidget()), &QLineEdit::textChanged, [&] { ++layouts; });
    auto* memoWidget = static_cast<QPlainTextEdit*>(memo->FocusWidget());

    // A search reopens the list and the user moves to the second row: the edits wait, but one
    // with a change handler runs it for each record, as it always did.
    q->Close();
    q->Open();
    q->Next();
    EXPECT_EQ(layouts, 0);
    EXPECT_EQ(mudancas, (QStringList{"parafuso", "porca"}));
    EXPECT_EQ(rotulo->Caption(), "7");
    EXPECT_EQ(valor->Value(), 7);

    show();
    EXPECT_EQ(layouts, 1);
    EXPECT_EQ(shown(nome), "porca");
    EXPECT_EQ(rotuloWidget->text(), "7");
    EXPECT_EQ(valorWidget->text(), "7,00");
    EXPECT_EQ(memoWidget->toPlainText(), "porca");
    EXPECT_EQ(static_cast<QLineEdit*>(data->FocusWidget())->text(), core::DateToStr(core::TDateTime(45001)));
    EXPECT_EQ(static_cast<QLineEdit*>(cxData->FocusWidget())->text(), core::DateToStr(core::TDateTime(45001)));
    EXPECT_FALSE(static_cast<QLineEdit*>(nome->FocusWidget())->isReadOnly());

    // A number the program gave the edit is replaced by the field's as the list is read again,
    // though the field's value is the same.
    valor->SetValue(99);
    q->Close();
    q->Open();
    q->Next();
    EXPECT_EQ(valorWidget->text(), "7,00");

    // Hidden again, a record changed by the program is what the edits give and then show.
    form->Hide();
    q->Next();
    q->Edit();
    q->FieldByName("NOME")->SetAsString("arruela sextavada");
    q->FieldByName("DATA")->SetAsDateTime(core::TDateTime(45100));
    EXPECT_EQ(nome->Text(), "arruela sextavada");
    EXPECT_EQ(memo->Lines()->Strings(0), "arruela sextavada");
    EXPECT_EQ(data->Date().value, 45100);
    EXPECT_EQ(cxData->Date().value, 45100);
    EXPECT_EQ(cxData->EditValue().value<core::TDateTime>().value, 45100);
    EXPECT_EQ(rotulo->Caption(), "3");
    q->Post();

    // A value the program gives an edit while it waits is not undone when the window opens.
    q->First();
    memo->Lines()->Add("segunda linha");   // the user's change would be: the record goes into edit
    cxData->SetDate(core::TDateTime(45200));
    nome->SetText("sem nome");
    show();
    EXPECT_EQ(shown(nome), "sem nome");
    EXPECT_EQ(memoWidget->toPlainText(), "parafuso\nsegunda linha");
    EXPECT_EQ(static_cast<QLineEdit*>(cxData->FocusWidget())->text(), core::DateToStr(core::TDateTime(45200)));
    EXPECT_EQ(static_cast<QLineEdit*>(data->FocusWidget())->text(), core::DateToStr(core::TDateTime(45000)));

    // Closed while hidden, the window opens with its edits empty and read-only.
    form->Hide();
    q->Close();
    show();
    EXPECT_EQ(shown(nome), "");
    EXPECT_EQ(rotuloWidget->text(), "");
    EXPECT_TRUE(static_cast<QLineEdit*>(nome->FocusWidget())->isReadOnly());
    EXPECT_EQ(rows("SELECT NOME, TO_CHAR(DATA, 'DD/MM/YYYY') FROM NORIX.TESTE_DB WHERE ID = 3"),
              (QList<QVariantList>{{"arruela sextavada", core::DateToStr(core::TDateTime(45100))}}));
}

TEST_F(DBControls, AnEditOnAPageNotChosenShowsTheCurrentRecordEachTimeItsPageIs)
{
    addRow(1, "parafuso", 10);
    addRow(2, "porca", 7);
    addRow(3, "arruela", 3);
    db::TQuery* q = openItems();
    auto [paginas, nome] = onSecondPage<TDBEdit>("DBEdit1", 8);
    bind(nome, "NOME");
    int layouts = 0;
    QObject::connect(static_cast<QLineEdit*>(nome->FocusWidget()), &QLineEdit::textChanged, [&] { ++layouts; });
    paginas->SetActivePageIndex(1);
    show();
    EXPECT_EQ(shown(nome), "parafuso");

    // Each time the page is left: a search, a move and a change by the program wait for it.
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        paginas->SetActivePageIndex(0);
        layouts = 0;
        q->Close();
        q->Open();
        q->MoveBy(1 + vez);
        q->Edit();
        q->FieldByName("NOME")->SetAsString(QStringLiteral("mudado %1").arg(vez));
        EXPECT_EQ(layouts, 0);
        paginas->SetActivePageIndex(1);
        EXPECT_EQ(shown(nome), QStringLiteral("mudado %1").arg(vez));
        q->Cancel();
        // In front again, the edit follows the list at once.
        EXPECT_EQ(shown(nome), vez == 0 ? "porca" : "arruela");
        q->First();
        EXPECT_EQ(shown(nome), "parafuso");
    }
}

TEST_F(DBControls, TypingAndLeavingWritesTheFieldAndPostReachesTheTable)
{
    addRow(1, "parafuso", 10);
    db::TQuery* q = openItems();
    auto* nome = control<TDBEdit>("DBEdit1", 8, 8);
    auto* valor = control<TDBEdit>("DBEdit2", 8, 40);
    bind(nome, "NOME");
    bind(valor, "VALOR");
    show();

    gui::type(*nome, "arruela");
    EXPECT_EQ(q->State(), db::dsEdit);           // the first key put the record into edit
    EXPECT_EQ(q->FieldByName("NOME")->AsString(), "parafuso");   // not written while typing
    gui::leave(*nome);
    EXPECT_EQ(q->FieldByName("NOME")->AsString(), "arruela");

    // A post writes what is still being typed in another edit.
    gui::type(*valor, "12,5");
    q->Post();
    EXPECT_EQ(rows("SELECT NOME, VALOR FROM NORIX.TESTE_DB"), (QList<QVariantList>{{"arruela", 12.5}}));
}

TEST_F(DBControls, EscGivesTheFieldsValueBack)
{
    addRow(1, "parafuso", 10);
    db::TQuery* q = openItems();
    auto* nome = control<TDBEdit>("DBEdit1", 8, 8);
    bind(nome, "NOME");
    show();

    gui::type(*nome, "arruela");
    gui::pressKey(*nome, VK_ESCAPE);
    EXPECT_EQ(shown(nome), "parafuso");
    gui::leave(*nome);
    EXPECT_EQ(q->FieldByName("NOME")->AsString(), "parafuso");
}

TEST_F(DBControls, ReadOnlyEditsTakeNoTyping)
{
    struct Case {
        const char* what;
        bool controlReadOnly, fieldReadOnly, autoEdit;
    };
    const Case cases[] = {
        {"control read-only", true, false, true},
        {"field read-only", false, true, true},
        {"data source without AutoEdit", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM NORIX.TESTE_DB");
        addRow(1, "parafuso", 10);
        db::TQuery* q = openItems();
        source->AutoEdit = c.autoEdit;
        q->FieldByName("NOME")->ReadOnly = c.fieldReadOnly;
        auto* nome = control<TDBEdit>("", 8, 8);
        auto* other = control<TEdit>("", 8, 40);
        nome->SetReadOnly(c.controlReadOnly);
        bind(nome, "NOME");
        show();

        gui::type(*nome, "x");
        gui::focus(*other);
        EXPECT_EQ(shown(nome), "parafuso");
        EXPECT_EQ(q->State(), db::dsBrowse);
        EXPECT_EQ(q->FieldByName("NOME")->AsString(), "parafuso");
        nome->Free();
        other->Free();
        q->Free();
        source->AutoEdit = true;
    }
}

TEST_F(DBControls, RefusedValueKeepsTheFocusAndReachesTheErrorHandler)
{
    struct Case {
        const char* typed;
        const char* message;   // nullptr: silent
    };
    const Case cases[] = {
        {"-5", "O valor deve ser positivo."},
        {"+-", nullptr},       // conversion error: its own message, checked below
        {"999", nullptr},      // EAbort: silent
    };
    addRow(1, "parafuso", 10);
    db::TQuery* q = openItems();
    q->FieldByName("VALOR")->OnValidate = [](db::TField& f) {
        if (f.AsFloat() < 0)
            throw core::Exception("O valor deve ser positivo");
        if (f.AsFloat() == 999)
            core::Abort();
    };
    auto* valor = control<TDBEdit>("DBEdit1", 8, 8);
    auto* nome = control<TEdit>("Edit1", 8, 40);
    bind(valor, "VALOR");
    show();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        if (c.message)
            user.expectMessage(c.message);
        else if (QString(c.typed) == "+-")
            user.expectMessageContaining("'+-' is not a valid");
        gui::type(*valor, c.typed);
        EXPECT_FALSE(gui::focus(*nome));
        EXPECT_EQ(form->ActiveControl(), valor);
        EXPECT_EQ(q->FieldByName("VALOR")->AsFloat(), 10);
        user.verify();
    }
    gui::type(*valor, "11");
    EXPECT_TRUE(gui::focus(*nome));
    EXPECT_EQ(q->FieldByName("VALOR")->AsFloat(), 11);
}

// Without an edit format a number is edited without the display format's grouping: a digit added
// to the shown text is read back, instead of failing as "'1.234,507' is not a valid ...".
TEST_F(DBControls, NumberWithOnlyADisplayFormatEditsWithoutGrouping)
{
    addRow(1, "parafuso", 1234.5);
    db::TQuery* q = openItems();
    q->FieldByName("VALOR")->DisplayFormat = ",0.00";
    auto* valor = control<TDBEdit>("DBEdit1", 8, 8);
    auto* nome = control<TDBEdit>("DBEdit2", 8, 40);
    bind(valor, "VALOR");
    bind(nome, "NOME");
    show();

    ASSERT_TRUE(gui::focus(*nome));
    EXPECT_EQ(shown(valor), "1.234,50");
    ASSERT_TRUE(gui::focus(*valor));
    EXPECT_EQ(shown(valor), "1234,50");
    auto* line = static_cast<QLineEdit*>(valor->FocusWidget());
    line->end(false);
    QKeyEvent sete(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    QCoreApplication::sendEvent(line, &sete);
    EXPECT_EQ(line->text(), "1234,507");
    EXPECT_TRUE(gui::focus(*nome));
    user.verify();
    EXPECT_EQ(shown(valor), "1.234,51");
    q->Post();
    EXPECT_EQ(rows("SELECT VALOR FROM NORIX.TESTE_DB"), (QList<QVariantList>{{1234.51}}));   // the column keeps two decimals
}

// A number field's edit refuses, as they are typed, the keys that cannot be part of a number, so
// letters never reach the field's conversion; a text field takes them all.
TEST_F(DBControls, NumberEditsRefuseLettersAsTheyAreTyped)
{
    addRow(1, "parafuso", 10);
    db::TQuery* q = openItems();
    auto* valor = control<TDBEdit>("DBEdit1", 8, 8);
    auto* flag = control<TDBEdit>("DBEdit2", 8, 40);
    auto* nome = control<TDBEdit>("DBEdit3", 8, 72);
    const std::pair<TDBEdit*, const char*> campos[] = {{valor, "VALOR"}, {flag, "FLAG"}, {nome, "NOME"}};
    for (auto [e, campo] : campos) {
        e->SetDataSource(source);
        e->SetDataField(QString::fromLatin1(campo));
    }
    show();

    const struct {
        TDBEdit* edit;
        const char* typed;
        const char* shows;
    } cases[] = {
        {valor, "1x2,5abc", "12,5"},
        {valor, "-1000,25", "-1000,25"},
        {flag, "a1b", "1"},
        {nome, "a1,b", "a1,b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        gui::type(*c.edit, c.typed);
        EXPECT_EQ(shown(c.edit), c.shows);
        user.verify();   // no message: nothing was refused on leaving
    }
    gui::leave(*nome);
    q->Post();
    EXPECT_EQ(rows("SELECT VALOR, FLAG, NOME FROM NORIX.TESTE_DB"), (QList<QVariantList>{{-1000.25, 1, "a1,b"}}));
}

TEST_F(DBControls, CheckBoxReadsAndWritesItsValues)
{
    struct Case {
        const char* field;
        const char* checked;
        const char* unchecked;
        QVariant stored;   // what a click on the checked box of row 1 writes
    };
    const Case cases[] = {{"ATIVO", "S", "N", "N"}, {"FLAG", "1", "0", 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        exec("DELETE FROM NORIX.TESTE_DB");
        addRow(1, "a", 1, 45000, "S", 1);
        addRow(2, "b", 1, 45000, "N", 0);
        db::TQuery* q = openItems();
        auto* box = control<TDBCheckBox>("", 8, 8);
        box->SetValueChecked(c.checked);
        box->SetValueUnchecked(c.unchecked);
        box->SetDataSource(source);
        box->SetDataField(c.field);
        show();

        EXPECT_TRUE(box->Checked());
        q->Next();
        EXPECT_FALSE(box->Checked());
        q->First();
        bool editingInClick = false;
        box->OnClick = [&](TObject*) { editingInClick = q->State() == db::dsEdit; };
        gui::focus(*box);
        static_cast<QAbstractButton*>(box->Widget())->click();
        EXPECT_FALSE(box->Checked());
        EXPECT_TRUE(editingInClick);   // the record is in edit when the box's handler runs
        q->Post();
        EXPECT_EQ(rows(QString("SELECT %1 FROM NORIX.TESTE_DB WHERE ID = 1").arg(c.field)).value(0).value(0),
                  c.stored);
        box->Free();
        q->Free();
    }
}

TEST_F(DBControls, RadioGroupStoresTheValueOfTheChosenItem)
{
    addRow(1, "a", 1, 45000, "S", 1, "D");
    db::TQuery* q = openItems();
    auto* group = control<TDBRadioGroup>("rdgPercentual", 8, 8);
    group->SetBounds(8, 8, 200, 60);
    group->Items()->SetText("Percentual\nDias");
    group->Values()->SetText("P\nD");
    bind(group, "TIPO");
    show();

    EXPECT_EQ(group->ItemIndex(), 1);
    static_cast<QAbstractButton*>(group->Buttons(0)->Widget())->click();
    EXPECT_EQ(group->ItemIndex(), 0);
    EXPECT_EQ(q->State(), db::dsEdit);
    q->Post();
    EXPECT_EQ(rows("SELECT TIPO FROM NORIX.TESTE_DB").value(0).value(0), "P");
}

TEST_F(DBControls, LookupComboShowsTheListFieldAndWritesTheKey)
{
    exec("CREATE TABLE NORIX.TESTE_EMPRESA (CODIGO_EMPRESA NUMBER, RAZAO_SOCIAL VARCHAR2(40))");
    exec("INSERT INTO NORIX.TESTE_EMPRESA VALUES (1, 'Matriz Ltda')");
    exec("INSERT INTO NORIX.TESTE_EMPRESA VALUES (2, 'Filial Sul')");
    addRow(1, "a", 1, 45000, "S", 1, "P", 2);
    db::TQuery* q = openItems();
    auto* empresas = new db::TQuery(form.get());
    empresas->SetDatabaseName("Data_Base");
    empresas->SQL.SetText("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL FROM NORIX.TESTE_EMPRESA ORDER BY 1");
    empresas->Open();
    auto* listSource = new db::TDataSource(form.get());
    listSource->SetDataSet(empresas);
    auto* combo = control<TDBLookupComboBox>("DBLookupComboBox1", 8, 8);
    combo->SetListSource(listSource);
    combo->SetKeyField("CODIGO_EMPRESA");
    combo->SetListField("RAZAO_SOCIAL;CODIGO_EMPRESA");
    bind(combo, "CODIGO_EMPRESA");
    show();

    EXPECT_EQ(combo->ItemCount(), 2);
    EXPECT_EQ(combo->Text(), "Filial Sul");
    EXPECT_EQ(combo->KeyValue().toInt(), 2);
    EXPECT_EQ(empresas->FieldByName("CODIGO_EMPRESA")->AsInteger(), 2);   // the list follows

    combo->SelectItem(0);
    EXPECT_EQ(q->FieldByName("CODIGO_EMPRESA")->AsInteger(), 1);
    EXPECT_EQ(combo->Text(), "Matriz Ltda");
    EXPECT_EQ(empresas->FieldByName("RAZAO_SOCIAL")->AsString(), "Matriz Ltda");
    q->Post();
    EXPECT_EQ(rows("SELECT CODIGO_EMPRESA FROM NORIX.TESTE_DB").value(0).value(0), 1.0);
}

TEST_F(DBControls, ClassNamesAreThePlatformsOwn)
{
    auto* edit = control<TDBEdit>("DBEdit1", 0, 0);
    auto* combo = control<TDBLookupComboBox>("DBLookupComboBox1", 0, 0);
    EXPECT_EQ(edit->ClassName(), "TDBEdit");
    EXPECT_TRUE(edit->InheritsFrom("TCustomEdit"));
    EXPECT_FALSE(edit->InheritsFrom("TEdit"));
    EXPECT_TRUE(edit->IsExactly<TDBEdit>());
    EXPECT_EQ(combo->ClassName(), "TDBLookupComboBox");
    EXPECT_FALSE(combo->InheritsFrom("TCustomComboBox"));
}

TEST_F(DBControls, AltWithAMarkedKeyPressesItsButtonAndTypesNothingIntoTheField)
{
    addRow(1, "parafuso", 1);
    db::TQuery* q = openItems();
    auto* valor = control<TDBEdit>("DBEdit1", 8, 8);
    bind(valor, "VALOR");
    auto* empresa = control<TcxDBCalcEdit>("cxDBCalcEdit1", 8, 40);
    empresa->DataBinding()->SetDataSource(source);
    empresa->DataBinding()->SetDataField("CODIGO_EMPRESA");
    auto* adiciona = control<TSpeedButton>("B_Adiciona", 200, 8);
    adiciona->SetCaption("A&diciona");
    int adicionados = 0;
    adiciona->OnClick = [&](TObject*) { ++adicionados; };
    // A button on a page that is not shown takes no key, as on the desktop.
    auto [paginas, exclui] = onSecondPage<TSpeedButton>("B_Exclui", 100);
    exclui->SetCaption("&Exclui");
    int excluidos = 0;
    exclui->OnClick = [&](TObject*) { ++excluidos; };
    show();

    const struct {
        TWinControl* edit;
        int key;
        int adicionados;
    } cases[] = {{valor, 'D', 1}, {empresa, 'D', 1}, {valor, 'E', 0}, {empresa, 'Z', 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit->Name().toStdString() + " Alt+" + char(c.key));
        adicionados = 0;
        ASSERT_TRUE(gui::focus(*c.edit));
        auto* line = qobject_cast<QLineEdit*>(c.edit->FocusWidget());
        ASSERT_NE(line, nullptr);
        const QString before = line->text();
        gui::pressKey(*c.edit, c.key, ssAlt);
        EXPECT_EQ(adicionados, c.adicionados);
        EXPECT_EQ(line->text(), before);
        EXPECT_EQ(q->State(), db::dsBrowse);   // the field was not edited
    }
    EXPECT_EQ(excluidos, 0);
    paginas->SetActivePageIndex(1);
    gui::pressKey(*valor, 'E', ssAlt);
    EXPECT_EQ(excluidos, 1);
    EXPECT_EQ(rows("SELECT VALOR, CODIGO_EMPRESA FROM NORIX.TESTE_DB"), (QList<QVariantList>{{1, 1}}));
}
