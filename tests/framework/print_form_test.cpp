// TF_Print_Form: the report dialog shell, and the guard that keeps a report from being built twice
// at once while letting the next click through once the first is over, also after an error.
#include <QCoreApplication>

#include "framework/C_Print_Form.h"
#include "core/Exceptions.h"
#include "tests/support/Gui.h"

namespace {

// A report dialog as the system's are: preview by overriding the handler, print by binding one.
class TF_Teste_Relatorio : public TF_Print_Form {
    NORIX_CLASS(TF_Teste_Relatorio, TF_Print_Form)
public:
    // The owner is passed straight to the base; the two fields then have this form as both owner
    // and parent, so they go away with it.
    explicit TF_Teste_Relatorio(core::TComponent* owner) : TF_Print_Form(owner)
    {
        SetName(QStringLiteral("F_Teste_Relatorio"));
        E_Inicio = edit(QStringLiteral("E_Inicio"), 60);
        E_Fim = edit(QStringLiteral("E_Fim"), 90);
        // A field that refuses "x" when left, as a numeric field refuses letters.
        E_Inicio->OnExit = [this](core::TObject*) {
            if (E_Inicio->Text() == QLatin1String("x"))
                throw core::Exception(QStringLiteral("Valor inválido"));
        };
        // Print arrives through an event bound to the button, while preview arrives through the
        // virtual B_VisualizaClick, so the tests reach the handlers by both routes.
        B_Imprime->OnClick = [this](core::TObject* s) { Imprime(s); };
    }
    ui::TEdit* E_Inicio;
    ui::TEdit* E_Fim;
    // visualizacoes counts entries and visualizacoesConcluidas counts normal ends, so a preview
    // that throws leaves a gap: one failure and then one success give 2 and 1.
    int visualizacoes = 0, visualizacoesConcluidas = 0, impressoes = 0;
    bool repeteClique = false;   // the user clicks again while the report is still being built
    bool falha = false;

protected:
    // The order matters: the entry is counted first, then the nested click is made, then the
    // failure is raised, and the end is counted last. A throw therefore never reaches the second
    // counter.
    void B_VisualizaClick(core::TObject* Sender) override
    {
        ++visualizacoes;
        // The click is made from inside the handler it triggers. As repeteClique stays true, an
        // unguarded button would come back here without end.
        if (repeteClique)
            B_Visualiza->Click();
        if (falha)
            throw core::Exception(QStringLiteral("Relatório sem dados"));
        ++visualizacoesConcluidas;
    }

private:
    void Imprime(core::TObject*)
    {
        // Counted before the nested click, so a click that got past the guard would show as a
        // second print.
        ++impressoes;
        if (repeteClique)
            B_Imprime->Click();
    }
    ui::TEdit* edit(const QString& nome, int top)
    {
        auto* e = new ui::TEdit(this);
        e->SetName(nome);
        e->SetParent(this);
        e->SetBounds(20, top, 120, 21);
        // Both fields are tab stops, which the Enter test relies on when it expects focus to pass
        // from E_Inicio to E_Fim.
        e->SetTabStop(true);
        return e;
    }
};

class PrintForm : public gui::GuiTest {
protected:
    void SetUp() override
    {
        gui::GuiTest::SetUp();
        // Errors raised inside handlers end up in erros, where a test can compare them as text
        // instead of having them break out of the simulated click.
        ui::Application->OnException = [this](core::TObject*, const std::exception& e) {
            // The program's own exceptions carry a QString message; what() of the others is read
            // as UTF-8.
            auto* ours = dynamic_cast<const core::Exception*>(&e);
            erros << (ours ? ours->message() : QString::fromUtf8(e.what()));
        };
        form.reset(core::Create<TF_Teste_Relatorio>(nullptr));
        form->Show();
        // Lets the events queued by Show run before a test starts to click and type.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The form goes first, while the handler and the GUI set up by the base class are still
        // there.
        form.reset();
        // The lambda captures this fixture, so it must be unhooked before the fixture is
        // destroyed.
        ui::Application->OnException = nullptr;
        gui::GuiTest::TearDown();
    }
    core::Owned<TF_Teste_Relatorio> form;
    QStringList erros;
};

TEST_F(PrintForm, ToolbarAndMenuAsTheReportDialogsShowThem)
{
    EXPECT_EQ(form->Caption(), "Relatorio");
    EXPECT_EQ(form->BorderIcons(), ui::biSystemMenu);
    struct Botao { ui::TSpeedButton* botao; const char* caption; const char* hint; };
    for (const Botao& b : {Botao{form->B_Visualiza, "&Visualiza", "Exibe o relatório no vídeo"},
                           Botao{form->B_Imprime, "&Imprime", "Imprime o relatório"},
                           Botao{form->B_Sair, "&Sair", "Fecha a tela"}}) {
        SCOPED_TRACE(b.caption);
        EXPECT_EQ(b.botao->Caption(), QString::fromUtf8(b.caption));
        EXPECT_EQ(b.botao->Hint(), QString::fromUtf8(b.hint));
        EXPECT_TRUE(b.botao->Enabled());   // every action is allowed
    }
    EXPECT_EQ(form->ToolButton7->Style(), ui::tbsSeparator);
    struct Item { ui::TMenuItem* item; const char* caption; const char* atalho; };
    for (const Item& i : {Item{form->Visualiza1, "&Visualiza", "Ctrl+L"}, Item{form->Imprime1, "&Imprime", "Ctrl+P"},
                          Item{form->Sair1, "&Sair", "Esc"}}) {
        SCOPED_TRACE(i.caption);
        EXPECT_EQ(i.item->Caption(), QString::fromUtf8(i.caption));
        // The expected shortcut goes through TextToShortCut, so the table can hold readable text
        // while the comparison is made on the converted value.
        EXPECT_EQ(i.item->ShortCut(), ui::TextToShortCut(QString::fromUtf8(i.atalho)));
    }
    EXPECT_TRUE(form->N1->IsLine());
    EXPECT_EQ(form->PopupMenu(), form->PopupMenu1);

    gui::focus(*form->E_Inicio);
    // Enter is sent to the form, not to the field. It must move on to the next field and leave the
    // dialog open.
    gui::pressKey(*form, ui::VK_RETURN);
    EXPECT_EQ(form->ActiveControl(), form->E_Fim);
    EXPECT_TRUE(form->Visible());
}

TEST_F(PrintForm, AClickWhileTheReportIsBeingBuiltIsIgnored)
{
    form->repeteClique = true;
    gui::click(*form->B_Visualiza);
    EXPECT_EQ(form->visualizacoes, 1);
    EXPECT_EQ(form->visualizacoesConcluidas, 1);   // the dropped click did not end the first one
    // The preview has ended by now, so this print click gets through; only its nested repeat is
    // dropped.
    gui::click(*form->B_Imprime);
    EXPECT_EQ(form->impressoes, 1);

    // With the repeats turned off, one more click on each button must raise each count from 1 to
    // 2, which shows that a dropped click does not leave the guard on.
    form->repeteClique = false;
    gui::click(*form->B_Visualiza);
    gui::click(*form->B_Imprime);
    EXPECT_EQ(form->visualizacoes, 2);
    EXPECT_EQ(form->impressoes, 2);
    EXPECT_TRUE(erros.isEmpty()) << erros.join("\n").toStdString();
}

TEST_F(PrintForm, AfterAFailedReportTheNextClickWorks)
{
    form->falha = true;
    gui::click(*form->B_Visualiza);
    EXPECT_EQ(erros, QStringList{"Relatório sem dados"});
    form->falha = false;
    // This click works only if the guard was let go when the exception passed through it. Entries
    // go to 2, but only this second run is counted as completed.
    gui::click(*form->B_Visualiza);
    EXPECT_EQ(form->visualizacoes, 2);
    EXPECT_EQ(form->visualizacoesConcluidas, 1);
}

TEST_F(PrintForm, APendingFieldThatRefusesItsValueStopsTheReport)
{
    gui::type(*form->E_Inicio, "x");
    // Clicking the button first leaves E_Inicio, whose OnExit throws. The print handler must not
    // run, and focus stays on the refused field.
    gui::click(*form->B_Imprime);
    EXPECT_EQ(form->impressoes, 0);
    EXPECT_EQ(erros, QStringList{"Valor inválido"});
    EXPECT_EQ(form->ActiveControl(), form->E_Inicio);

    // OnExit refuses only the exact text "x", so the field can now be left. The print that follows
    // shows that the refusal did not block later clicks.
    gui::type(*form->E_Inicio, "10");
    gui::click(*form->B_Imprime);
    EXPECT_EQ(form->impressoes, 1);
}

} // namespace
