// U_NORIX: control states over a real window tree (nested panels, exact classes and descendants).
#include "tests/globals/U_NORIX_fixture.h"

#include "platform/data/TDataSource.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Mask.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/cxControls.h"
#include "platform/ui/db/DBCtrls.h"
#include "platform/ui/db/RxDBCtrls.h"
#include "platform/ui/db/cxDBEdits.h"
#include "platform/ui/db/cxGrid.h"

using namespace U_NORIX;

namespace {

// An edit of the window's own, derived from TEdit: the look of a single control ignores it.
class TEditCodigo : public ui::TEdit {
    // Having a class of its own, derived from TEdit, separates the two kinds of rule:
    // HabilitaControles also covers descendants, while ProtegeControles goes by the exact class
    // and passes this edit by.
    NORIX_CLASS(TEditCodigo, ui::TEdit)
public:
    using ui::TEdit::TEdit;
};

// The tree has two branches below the form: Panel1, with a mix of controls and Panel2 nested in
// it, and PanelUnico with a single edit. Every control is a field, so the tests can check each one
// directly after a call on the whole form.
class Controles : public unorixtest::NorixTest {
protected:
    void SetUp() override
    {
        // The base class goes first, then the form, then parents before their children, as novo()
        // needs the parent to exist.
        NorixTest::SetUp();
        form.reset(core::Create<ui::TForm>(nullptr));
        form->SetName("F_Teste");
        Panel1 = novo<ui::TPanel>("Panel1", form.get());
        Edit1 = novo<ui::TEdit>("Edit1", Panel1);
        Button1 = novo<ui::TButton>("Button1", Panel1);
        Memo1 = novo<ui::TMemo>("Memo1", Panel1);
        EditCodigo = novo<TEditCodigo>("EditCodigo", Panel1);
        cxData = novo<ui::TcxDateEdit>("cxData", Panel1);
        Label1 = novo<ui::TLabel>("Label1", Panel1);
        RadioGroup1 = novo<ui::TRadioGroup>("RadioGroup1", Panel1);
        RadioGroup1->Items()->SetText("Sim\nNão");
        Panel2 = novo<ui::TPanel>("Panel2", Panel1);
        CheckBox1 = novo<ui::TCheckBox>("CheckBox1", Panel2);
        DBEdit1 = novo<ui::TDBEdit>("DBEdit1", Panel2);
        MaskEdit1 = novo<ui::TMaskEdit>("MaskEdit1", Panel2);
        SpeedButton1 = novo<ui::TSpeedButton>("SpeedButton1", Panel2);
        // A panel with exactly one control is a case of its own: HabilitaControles reaches
        // EditUnico inside it, ProtegeControles does not enter. Adding a second control here would
        // change what the tests below check.
        PanelUnico = novo<ui::TPanel>("PanelUnico", form.get());
        EditUnico = novo<ui::TEdit>("EditUnico", PanelUnico);
    }

    void TearDown() override
    {
        // Freeing the form also frees all that it owns, including the query and data source that
        // one test creates. This happens before the base class takes down what they work with.
        form.reset();
        NorixTest::TearDown();
    }

    // Owner and parent differ: the form owns every control and frees it, while the parent places
    // it in the tree that the functions under test walk through.
    template <class T> T* novo(const QString& nome, ui::TWinControl* pai)
    {
        auto* c = new T(form.get());
        c->SetName(nome);
        c->SetParent(pai);
        return c;
    }

    core::Owned<ui::TForm> form;
    // None of these pointers owns its control; they hold good only until TearDown resets the form.
    ui::TPanel *Panel1, *Panel2, *PanelUnico;
    ui::TEdit *Edit1, *EditUnico;
    TEditCodigo* EditCodigo;
    ui::TButton* Button1;
    ui::TMemo* Memo1;
    ui::TcxDateEdit* cxData;
    ui::TLabel* Label1;
    ui::TRadioGroup* RadioGroup1;
    ui::TCheckBox* CheckBox1;
    ui::TDBEdit* DBEdit1;
    ui::TMaskEdit* MaskEdit1;
    ui::TSpeedButton* SpeedButton1;
};

TEST_F(Controles, EnablingEverythingBelowAContainer)
{
    // Called on the form, it must work its way down through Panel1 to Panel2. The panels
    // themselves stay enabled, as does the label.
    HabilitaControles(*form, false);
    // Plain and data-aware edits (and their descendants) stay enabled, but read-only.
    for (ui::TCustomEdit* edit : std::initializer_list<ui::TCustomEdit*>{Edit1, DBEdit1, EditCodigo, EditUnico}) {
        EXPECT_TRUE(edit->Enabled()) << edit->Name().toStdString();
        EXPECT_TRUE(edit->ReadOnly()) << edit->Name().toStdString();
    }
    // Other edits, buttons, check boxes and radio groups are disabled, also in nested panels.
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{MaskEdit1, Memo1, Button1, CheckBox1, SpeedButton1,
                                                                RadioGroup1, cxData, cxData->InnerEdit()})
        EXPECT_FALSE(c->Enabled()) << c->Name().toStdString();
    // A control gets one treatment or the other: the mask edit is disabled, so its ReadOnly is
    // left alone.
    EXPECT_FALSE(MaskEdit1->ReadOnly());
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{Panel1, Panel2, Label1})
        EXPECT_TRUE(c->Enabled()) << c->Name().toStdString();

    HabilitaControles(*form, true);
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{MaskEdit1, Memo1, Button1, CheckBox1, SpeedButton1,
                                                                RadioGroup1, cxData})
        EXPECT_TRUE(c->Enabled()) << c->Name().toStdString();
    // Enabling again has to clear ReadOnly too, since for these edits that flag, not Enabled, was
    // what locked them.
    EXPECT_FALSE(Edit1->ReadOnly());
    EXPECT_FALSE(DBEdit1->ReadOnly());
}

TEST_F(Controles, ReadOnlyLookBelowAContainer)
{
    // With flag 0 both rules lock: edits turn read-only and buttons are disabled.
    ProtegeControles(*form, 0);
    for (ui::TCustomEdit* edit : std::initializer_list<ui::TCustomEdit*>{Edit1, DBEdit1}) {
        EXPECT_TRUE(edit->ReadOnly()) << edit->Name().toStdString();
        EXPECT_TRUE(edit->Enabled()) << edit->Name().toStdString();   // still readable
        EXPECT_FALSE(edit->TabStop()) << edit->Name().toStdString();
        EXPECT_EQ(edit->Color(), ui::clMenu) << edit->Name().toStdString();
    }
    EXPECT_TRUE(Memo1->ReadOnly());
    EXPECT_TRUE(Memo1->TabStop());   // a read-only memo keeps its tab stop
    EXPECT_EQ(Memo1->Color(), ui::clMenu);
    // The component library's editor keeps these settings elsewhere: ReadOnly sits in its
    // Properties and the colour in its Style, while TabStop stays on the control.
    EXPECT_TRUE(cxData->Properties()->ReadOnly());
    EXPECT_FALSE(cxData->TabStop());
    EXPECT_EQ(cxData->Style()->Color(), ui::clMenu);
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{Button1, CheckBox1, SpeedButton1})
        EXPECT_FALSE(c->Enabled()) << c->Name().toStdString();
    // Not the exact classes of the look, and a panel with one control is not entered.
    for (ui::TCustomEdit* edit : std::initializer_list<ui::TCustomEdit*>{EditCodigo, MaskEdit1, EditUnico}) {
        // EditUnico is a plain TEdit like Edit1, so only its place, alone on its panel, keeps it
        // unchanged; the other two are left out by their class.
        EXPECT_FALSE(edit->ReadOnly()) << edit->Name().toStdString();
        EXPECT_TRUE(edit->TabStop()) << edit->Name().toStdString();
        EXPECT_NE(edit->Color(), ui::clMenu) << edit->Name().toStdString();
    }

    // Flag 2: edits editable (flag not 0), buttons disabled (flag not 1).
    ProtegeControles(*form, 2);
    EXPECT_FALSE(Edit1->ReadOnly());
    EXPECT_TRUE(Edit1->TabStop());
    // Making an edit editable undoes all three marks of the locked look: ReadOnly, the missing tab
    // stop and the menu colour.
    EXPECT_EQ(Edit1->Color(), ui::clWhite);
    EXPECT_FALSE(cxData->Properties()->ReadOnly());
    EXPECT_EQ(cxData->Style()->Color(), ui::clWhite);
    EXPECT_FALSE(Button1->Enabled());
    EXPECT_FALSE(CheckBox1->Enabled());

    // Flag 1 is the only one of the three that enables buttons; 0 and 2 both leave them disabled.
    ProtegeControles(*form, 1);
    EXPECT_TRUE(Button1->Enabled());
    EXPECT_TRUE(SpeedButton1->Enabled());
}

TEST_F(Controles, LookOfOneControl)
{
    // Disabled beforehand, so that the next call has something to undo; locking, further down,
    // leaves Enabled as it is.
    Edit1->SetEnabled(false);
    ProtegeControle(*Edit1, true);   // editable enables
    EXPECT_TRUE(Edit1->Enabled());
    EXPECT_FALSE(Edit1->ReadOnly());
    EXPECT_EQ(Edit1->Color(), ui::clWhite);
    ProtegeControle(*Edit1, false);
    EXPECT_TRUE(Edit1->Enabled());
    EXPECT_TRUE(Edit1->ReadOnly());
    EXPECT_EQ(Edit1->Color(), ui::clMenu);

    ProtegeControle(*EditCodigo, 0);
    // The call for a single control has no rule for buttons and leaves this one enabled, although
    // ProtegeControles with the same flag disables it.
    ProtegeControle(*Button1, 0);
    EXPECT_FALSE(EditCodigo->ReadOnly());
    EXPECT_TRUE(EditCodigo->TabStop());
    EXPECT_TRUE(Button1->Enabled());
}

TEST_F(Controles, TaxDeferralField)
{
    exec("INSERT INTO NORIX_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DIFERIMENTO) VALUES ('051', 1)");
    exec("INSERT INTO NORIX_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DIFERIMENTO) VALUES ('000', 0)");
    exec("CREATE TABLE NORIX.TESTE_ITEM (ID NUMBER, DIFERIMENTO NUMBER)");
    exec("INSERT INTO NORIX.TESTE_ITEM VALUES (1, 7)");
    auto* q = new db::TQuery(form.get());
    q->SetDatabaseName("Data_Base");
    q->SQL.SetText("SELECT ID, DIFERIMENTO FROM NORIX.TESTE_ITEM");
    // With cached updates the changes made to the field stay in the query's own buffer instead of
    // going to the table at once.
    q->CachedUpdates = true;
    q->Open();
    auto* source = new db::TDataSource(form.get());
    source->SetDataSet(q);
    // The function receives only the edit and gets to the field through it: edit, data source,
    // query, then the column DIFERIMENTO.
    DBEdit1->SetDataSource(source);
    DBEdit1->SetDataField("DIFERIMENTO");
    db::TField* campo = q->FieldByName("DIFERIMENTO");

    // Browse state: locking needs to write the field, and the dataset refuses.
    EXPECT_THROW(AjustaCampoDiferimento("000", *DBEdit1), core::EDatabaseError);

    // The query must be in edit state for the cases below, because each one that locks the edit
    // also writes 0 to the field.
    q->Edit();
    struct Caso { QString cst; int diferimento; bool habilitado; double valor; };
    // With -1 the deferral is read from the tax situation of the code; 0 or 1 is taken as given
    // and the code does not matter. So "051", stored with 1, unlocks when read but locks when the
    // caller passes 0.
    const std::vector<Caso> casos = {
        {"051", -1, true, 7},    // read: deferral
        {"000", -1, false, 0},   // read: none, the field is zeroed
        {"", -1, false, 0},      // no code to read
        {"", 1, true, 7},
        {"051", 0, false, 0},    // what the caller passes wins
    };
    for (const Caso& c : casos) {
        // Put back to 7 for each case, since a locking case leaves 0 behind and the next could not
        // show whether its value was kept or zeroed.
        campo->SetAsInteger(7);
        AjustaCampoDiferimento(c.cst, *DBEdit1, c.diferimento);
        EXPECT_EQ(DBEdit1->Enabled(), c.habilitado) << c.cst.toStdString() << " " << c.diferimento;
        EXPECT_EQ(DBEdit1->Color(), c.habilitado ? ui::clWhite : ui::clMenu);
        EXPECT_EQ(campo->AsFloat(), c.valor) << c.cst.toStdString() << " " << c.diferimento;
    }
    // An unknown code is not treated like an empty one: the empty code locks the field, this one
    // raises a conversion error.
    EXPECT_THROW(AjustaCampoDiferimento("999", *DBEdit1), core::EConvertError);   // no tax situation
}

// The data-aware editors of the component library and RxLib, side by side on one panel.
TEST_F(Controles, DataAwareEditorsOfTheOtherLibraries)
{
    auto* painel = novo<ui::TPanel>("PanelDB", form.get());
    auto* memo = novo<ui::TcxDBMemo>("cxMemo", painel);
    auto* radio = novo<ui::TcxDBRadioGroup>("cxRadio", painel);
    auto* calc = novo<ui::TcxDBCalcEdit>("cxCalc", painel);
    auto* check = novo<ui::TcxDBCheckBox>("cxCheck", painel);
    auto* spin = novo<ui::TcxDBSpinEdit>("cxSpin", painel);
    auto* grid = novo<ui::TcxGrid>("cxGrid", painel);
    auto* data = novo<ui::TDBDateEdit>("DBData", painel);
    auto* combo = novo<ui::TDBComboBox>("DBCombo", painel);
    auto* lookup = novo<ui::TDBLookupComboBox>("DBLookup", painel);

    HabilitaControles(*painel, false);
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{radio, check, spin, grid, data, lookup})
        EXPECT_FALSE(c->Enabled()) << c->Name().toStdString();
    // Enabled again, so that the Enabled checks that follow show what ProtegeControles does and
    // not what this first step left behind.
    HabilitaControles(*painel, true);

    ProtegeControles(*painel, 0);
    EXPECT_TRUE(radio->Properties()->ReadOnly());
    // The radio group is locked through its Properties and stays enabled, unlike under
    // HabilitaControles, which disabled it above.
    EXPECT_TRUE(radio->Enabled());
    EXPECT_TRUE(calc->Properties()->ReadOnly());
    EXPECT_FALSE(calc->TabStop());
    EXPECT_EQ(calc->Style()->Color(), ui::clMenu);
    EXPECT_TRUE(data->ReadOnly());
    EXPECT_FALSE(data->TabStop());
    EXPECT_EQ(data->Color(), ui::clMenu);
    EXPECT_TRUE(combo->ReadOnly());
    EXPECT_EQ(combo->Color(), ui::clMenu);
    EXPECT_TRUE(lookup->ReadOnly());
    EXPECT_EQ(lookup->Color(), ui::clMenu);
    EXPECT_TRUE(check->Enabled());   // not among the rules of the look
    // Going through the panel leaves this memo untouched; only the call for a single control,
    // tested next, has a rule for it.
    EXPECT_FALSE(memo->Properties()->ReadOnly());

    // The data-aware memo of the component library changes only ReadOnly and its style colour.
    memo->SetEnabled(false);
    memo->SetTabStop(true);
    ProtegeControle(*memo, 0);
    EXPECT_TRUE(memo->Properties()->ReadOnly());
    EXPECT_EQ(memo->Style()->Color(), ui::clMenu);
    EXPECT_TRUE(memo->TabStop());
    ProtegeControle(*memo, 1);
    EXPECT_FALSE(memo->Properties()->ReadOnly());
    EXPECT_EQ(memo->Style()->Color(), ui::clWhite);
    EXPECT_FALSE(memo->Enabled());

    // Flag 1 must bring each of these editors back from the locked look, the tab stop and white
    // colour of the date edit included.
    ProtegeControles(*painel, 1);
    EXPECT_FALSE(radio->Properties()->ReadOnly());
    EXPECT_FALSE(data->ReadOnly());
    EXPECT_TRUE(data->TabStop());
    EXPECT_EQ(data->Color(), ui::clWhite);
}

} // namespace
