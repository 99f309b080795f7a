// A write-protected copy of the host's demo database: the host opens it, the parameters list shows
// its rows, the editor shows a stored row, and a save is refused with the read-only message; the
// row is as it was.
#include <QTemporaryDir>

#include "host/DemoDatabase.h"
#include "materials/U_Parametros_Materiais.h"
#include "materials/U_Parametros_Materiais_Detalhe.h"
#include "platform/data/TDatabase.h"
#include "server/Session.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"
#include "tests/support/WriteProtection.h"

namespace {

using Detalhe = TF_Parametros_Materiais_Detalhe;

TEST(ParametrosSomenteLeitura, ListsShowAndASaveIsRefusedWithTheReadOnlyMessage)
{
    QTemporaryDir pasta;
    const QString demo = pasta.filePath("demo.db");
    const auto dias = [&] {
        return host::openDemoDatabase(demo)->selectValue(
            "SELECT DIAS_FUTUROS_ESTOQUE FROM NORIX_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = 1");
    };
    const QVariant antes = dias();
    ASSERT_TRUE(antes.isValid());

    test::ScriptedUser user;
    {
        support::WriteProtection protegido({demo});
        auto session = host::openDemoDatabase(demo);
        EXPECT_TRUE(session->readOnly());
        core::Owned<db::TDatabase> database = support::attachDataBase(*session);
        core::Owned<TF_Parametros_Materiais> lista(core::Create<TF_Parametros_Materiais>(nullptr));
        lista->Show();
        QCoreApplication::processEvents();
        EXPECT_GE(lista->Q_Parametros->RecordCount(), 1);
        ASSERT_TRUE(lista->Q_Parametros->Locate("CODIGO_EMPRESA", 1));

        bool fechou = true;
        user.onModal("TF_Parametros_Materiais_Detalhe", [&](ui::TForm& f) {
            auto& d = static_cast<Detalhe&>(f);
            d.PageControl1->ClickTab(d.TabSheet2);
            auto& edit = gui::find<ui::TDBEdit>(d, "DBEdit7");
            EXPECT_EQ(edit.Text(), antes.toString());
            EXPECT_TRUE(gui::focus(edit));
            gui::type(edit, "77");
            gui::leave(edit);
            user.expectMessage(QStringLiteral("ORA-16000: database open for read-only access: %1 cannot be written.")
                                   .arg(QFileInfo(demo).absoluteFilePath()))
                .answer(ui::mrOk);
            gui::click(*d.B_Grava);
            fechou = d.ModalEnded();
            user.expectMessage("Dados alterados. Deseja gravar o registro?").answer(ui::mrNo);
            gui::click(*d.B_Sair);
            return ui::mrNone;
        });
        gui::click(*lista->B_Altera);
        user.verify();
        EXPECT_FALSE(fechou);
    }
    EXPECT_EQ(dias(), antes);
}

} // namespace
