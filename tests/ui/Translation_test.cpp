// The translation dispatcher: one language switch re-translates every attached window.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>

#include "platform/ui/Ui.h"
#include "tests/support/Gui.h"

using namespace ui;

namespace {

// Checks that translators follow their dispatcher. The sample window carries a button, a menu item
// and a translator loaded with Spanish and English texts; its built-in Portuguese is language 1,
// and the two sections answer to 2 and 3. The tests switch the dispatcher's language and read the
// captions back, for windows made before and after the switch, for a translator that finds its
// dispatcher by itself, and for Qt's folder dialog. Each test creates its own dispatcher before
// any window.
class TF_Traduzida : public TForm {
    NORIX_CLASS(TF_Traduzida, TForm)
public:
    TF_Traduzida(TComponent* owner, TsiLangDispatcher* dispatcher) : TForm(owner)
    {
        // The translation keys below address the components by these names, so a renamed component
        // needs its keys renamed too.
        SetName("F_Traduzida");
        SetCaption("Parâmetros");
        B_Sair = new TSpeedButton(this);
        B_Sair->SetName("B_Sair");
        B_Sair->SetParent(this);
        B_Sair->SetCaption("&Sair");
        B_Sair->SetHint("Fechar a tela");
        Sair1 = new TMenuItem(this);
        Sair1->SetName("Sair1");
        Sair1->SetCaption("&Sair");
        siLang = new TsiLang(this);
        if (dispatcher)   // none: the translator keeps the dispatcher it found on creation
            siLang->SetLangDispatcher(dispatcher);
        // The Spanish section calls the form Self and the English one uses its name, so both
        // spellings are exercised. English leaves out the hint and the menu item on purpose of the
        // test: those must show the built-in text.
        siLang->AddTranslations(QStringLiteral(
            "[Spanish]\n"
            "Self.Caption=Parámetros\n"
            "B_Sair.Caption=&Salir\n"
            "B_Sair.Hint=Cierra la pantalla\n"
            "Sair1.Caption=&Salir\n"
            "[English]\n"
            "F_Traduzida.Caption=Parameters\n"
            "B_Sair.Caption=E&xit\n"));
    }
    TSpeedButton* B_Sair;
    TMenuItem* Sair1;
    TsiLang* siLang;
};

// A window with no translation of its own.
class TF_SemTraducao : public TForm {
    NORIX_CLASS(TF_SemTraducao, TForm)
public:
    TF_SemTraducao(TComponent* owner, TsiLangDispatcher* dispatcher) : TForm(owner)
    {
        // This window's translator is attached but gets no texts, so every switch must leave the
        // caption as it is.
        SetCaption("Mensagem");
        (new TsiLang(this))->SetLangDispatcher(dispatcher);
    }
};

} // namespace

TEST(Translation, ActiveLanguageTranslatesEveryAttachedWindow)
{
    // Declared first and so destroyed last: both windows go while their dispatcher still exists.
    core::Owned<TsiLangDispatcher> dispatcher(new TsiLangDispatcher(nullptr));
    core::Owned<TF_Traduzida> form(core::Create<TF_Traduzida>(nullptr, dispatcher.get()));
    core::Owned<TF_SemTraducao> plain(core::Create<TF_SemTraducao>(nullptr, dispatcher.get()));

    struct Case { int language; const char* caption; const char* button; const char* hint; const char* item; };
    const std::vector<Case> cases = {
        {2, "Parámetros", "&Salir", "Cierra la pantalla", "&Salir"},
        {3, "Parameters", "E&xit", "Fechar a tela", "&Sair"},   // no English hint: the built-in one
        {1, "Parâmetros", "&Sair", "Fechar a tela", "&Sair"},
        {4, "Parâmetros", "&Sair", "Fechar a tela", "&Sair"},   // no such language: unchanged
    };
    // The cases run in order on the same windows. Going from 2 to 3 shows that a missing English
    // hint returns to "Fechar a tela" instead of keeping the Spanish one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        dispatcher->SetActiveLanguage(c.language);
        EXPECT_EQ(form->Caption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(form->B_Sair->Caption(), QString::fromUtf8(c.button));
        EXPECT_EQ(form->B_Sair->Hint(), QString::fromUtf8(c.hint));
        EXPECT_EQ(form->Sair1->Caption(), QString::fromUtf8(c.item));
        EXPECT_EQ(plain->Caption(), "Mensagem");
    }
}

TEST(Translation, WindowCreatedLaterStartsInTheActiveLanguage)
{
    core::Owned<TsiLangDispatcher> dispatcher(new TsiLangDispatcher(nullptr));
    // Chosen before the window exists, so the window has to pick the language up while it is being
    // created.
    dispatcher->SetActiveLanguage(2);
    core::Owned<TF_Traduzida> form(core::Create<TF_Traduzida>(nullptr, dispatcher.get()));
    EXPECT_EQ(form->B_Sair->Caption(), "&Salir");
    // Freeing a window detaches its translator.
    form.reset();
    // With the window gone, this switch would reach a freed translator if it were still attached.
    dispatcher->SetActiveLanguage(3);
    EXPECT_EQ(dispatcher->ActiveLanguage(), 3);
}

TEST(Translation, TranslatorWithoutDispatcherFollowsTheActiveOne)
{
    core::Owned<TsiLangDispatcher> dispatcher(new TsiLangDispatcher(nullptr));
    // Creating a dispatcher is enough to make it the active one.
    EXPECT_EQ(TsiLangDispatcher::Active(), dispatcher.get());
    dispatcher->SetActiveLanguage(3);
    // The window names no dispatcher: it attaches to the active one and starts in its language.
    core::Owned<TF_Traduzida> form(core::Create<TF_Traduzida>(nullptr, nullptr));
    EXPECT_EQ(form->siLang->LangDispatcher(), dispatcher.get());
    EXPECT_EQ(form->Caption(), "Parameters");
    dispatcher->SetActiveLanguage(2);
    EXPECT_EQ(form->B_Sair->Caption(), "&Salir");
    // Here the dispatcher goes before the window, so the surviving translator must drop its
    // pointer to it.
    dispatcher.reset();
    EXPECT_EQ(TsiLangDispatcher::Active(), nullptr);
    EXPECT_EQ(form->siLang->LangDispatcher(), nullptr);
}

// Qt's own dialogs speak the active language: a folder chooser as the program shows it, its
// buttons and labels read while it is open.
TEST(Translation, QtsOwnDialogsFollowTheActiveLanguage)
{
    core::Owned<TsiLangDispatcher> dispatcher(new TsiLangDispatcher(nullptr));
    QtUserInteraction live(true);
    // The previous interaction is kept so that it can be put back after the dialogs.
    TUserInteraction* scripted = Application->SetInteraction(&live);
    const auto textos = [&] {
        QStringList vistos;
        // SelectDirectory blocks while its dialog is open, so the reading is queued beforehand and
        // runs inside the dialog's own event loop. The list captured by reference is still alive
        // then.
        QTimer::singleShot(0, [&] {
            auto* dialogo = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialogo, nullptr);
            for (auto* b : dialogo->findChildren<QAbstractButton*>())
                if (!b->text().isEmpty())
                    vistos << b->text();
            for (auto* l : dialogo->findChildren<QLabel*>())
                if (!l->text().isEmpty())
                    vistos << l->text();
            // Closes the dialog so that SelectDirectory returns; the chosen folder is not used.
            dialogo->reject();
        });
        QString pasta;
        SelectDirectory(QStringLiteral("Selecione a pasta"), QString(), pasta);
        return vistos;
    };
    dispatcher->SetActiveLanguage(1);
    const QStringList portugues = textos();
    dispatcher->SetActiveLanguage(3);
    const QStringList ingles = textos();
    // The live interaction is a local of this test, so the application must not keep pointing to
    // it afterwards.
    Application->SetInteraction(scripted);
    // The button may or may not carry an accelerator mark, so both spellings count; a failure
    // prints all the texts read.
    EXPECT_TRUE(portugues.contains("&Cancelar") || portugues.contains("Cancelar")) << portugues.join('|').toStdString();
    EXPECT_TRUE(ingles.contains("&Cancel") || ingles.contains("Cancel")) << ingles.join('|').toStdString();
}
