// The bank registry from the host (norix-host --banks) on the demo database: a bank changed, a
// barcode type with both layouts added and copied to another bank, read back after the list closed;
// pictures of the windows on the way, to be looked at.
#include "host/Bancos.h"
#include "host/DemoDatabase.h"
#include "host/PluginHost.h"
#include "payables/banks/U_Banco.h"
#include "payables/banks/U_Banco_Detalhe.h"
#include "payables/banks/U_Config_Boleto.h"
#include "payables/banks/U_Copia_Config_Boleto.h"
#include "payables/banks/U_Detalhe_Banco_Cheque.h"
#include "payables/banks/U_TipoCodBar.h"
#include "platform/data/Connection.h"
#include "tests/support/Database.h"
#include "tests/support/Gui.h"

#include <QDir>
#include <QTemporaryDir>

namespace bancos {
namespace {

// Built on GuiTest and not on BancoTest, because here the host opens the database and the list by
// itself.
class BancosHost : public gui::GuiTest {};

// Returns a path in a fixed folder under the temporary one, so the pictures are still there after
// the test. mkpath does nothing when the folder exists.
QString foto(const QString& nome)
{
    const QString pasta = QDir::temp().filePath(QStringLiteral("norix_banks_pictures"));
    QDir().mkpath(pasta);
    return QDir(pasta).filePath(nome);
}

// One layout row typed into the field dialog and saved; a typed-line row gets its own order (a
// new row's is the barcode's next).
void campo(test::ScriptedUser& user, TF_TipoCodBar& t, const char* nome, const char* posicao, const char* tamanho,
           int tipo, const char* ordem = nullptr)
{
    // The arguments are captured by value, since the handler runs later, inside the click that
    // ends this function.
    user.onModal("TF_Config_Boleto", [=](ui::TForm& f) {
        auto& c = static_cast<TF_Config_Boleto&>(f);
        // Without an order the dialog's own proposal stays.
        if (ordem)
            gui::typeAndLeave(*c.DBEdit1, ordem);
        gui::typeAndLeave(*c.DBEdit2, nome);
        gui::typeAndLeave(*c.DBEdit4, posicao);
        gui::typeAndLeave(*c.DBEdit5, tamanho);
        // The button's index is also the value stored in TIPO: 0 for the barcode, 1 for the typed
        // line.
        gui::click(*c.rgTipo->Buttons(tipo));
        if (tipo == 1)
            gui::savePicture(c, foto("config_boleto.png"));
        gui::click(*c.B_Grava);
        return ui::mrNone;
    });
    gui::click(*t.bt_Adiciona);
}

// The script is nested like the windows: each handler registers the next one before the click that
// opens it. Nothing of it runs until runBanks shows the list, and the locals captured by reference
// live until that call returns.
TEST_F(BancosHost, ABankChangedAndABarcodeTypeWithBothLayoutsAddedAndCopied)
{
    // Declared before the session so that it is destroyed after it: the database is closed before
    // its folder is removed.
    QTemporaryDir pasta;
    host::HostOptions opcoes;
    opcoes.database = pasta.filePath("demo.db");
    auto session = host::openDemoDatabase(opcoes.database);
    user.onModal("TF_Banco", [&](ui::TForm& f) {
        auto& l = static_cast<TF_Banco&>(f);
        EXPECT_EQ(l.Q_Banco->RecordCount(), 12);
        gui::savePicture(l, foto("banco_lista.png"));
        EXPECT_TRUE(l.Q_Banco->Locate("CODIGO_BANCO", 41));
        user.onModal("TF_Banco_Detalhe", [&](ui::TForm& df) {
            auto& d = static_cast<TF_Banco_Detalhe&>(df);
            gui::savePicture(d, foto("banco_extrato.png"));
            gui::typeAndLeave(*d.DBEdit3, "www.banrisul.com.br/empresas");
            for (ui::TTabSheet* aba : {d.TabPagamentoEletronico, d.TabCheque, d.TabProdutoFinanceiro}) {
                d.PageControl1->ClickTab(aba);
                gui::savePicture(d, foto(QStringLiteral("banco_%1.png").arg(aba->Name())));
            }
            d.PageControl1->ClickTab(d.TabCheque);
            user.onModal("TF_Detalhe_Banco_Cheque_Ano", [&](ui::TForm& cf) {
                auto& c = static_cast<TF_Detalhe_Banco_Cheque_Ano&>(cf);
                // The line alone is typed here; it comes back as LINHA_ANO 12 in the check at the
                // end.
                gui::type(*c.edtLinha, "12");
                gui::savePicture(c, foto("cheque_ano.png"));
                gui::click(*c.B_Sair);
                return ui::mrNone;
            });
            gui::click(*d.b_ano);
            d.PageControl1->ClickTab(d.TabTipoCodBar);
            user.onModal("TF_TipoCodBar", [&](ui::TForm& tf) {
                auto& t = static_cast<TF_TipoCodBar&>(tf);
                gui::typeAndLeave(*t.dbDescricaoTipo, "Convênio 17 posições");
                // The first two rows take the proposed orders 1 and 2. The typed-line rows give
                // theirs, because the proposal would go on from the barcode's.
                campo(user, t, "CODIGO_BANCO", "1", "3", 0);
                campo(user, t, "NOSSO_NUMERO", "26", "17", 0);
                campo(user, t, "CODIGO_BANCO", "1", "3", 1, "1");
                campo(user, t, "FATOR_VENCIMENTO", "34", "4", 1, "2");
                gui::savePicture(t, foto("tipo_codbar.png"));
                gui::click(*t.B_Grava);
                return ui::mrNone;
            });
            gui::click(*d.bt_AdicionaTpCodBar);
            gui::savePicture(d, foto("banco_tipos.png"));
            // The demo types end at 12, so the new one has key 13. The cursor must be on it, as
            // the copy button takes the current type.
            EXPECT_TRUE(d.Q_TipoCodBar->Locate("ID_TIPO_CODBAR", 13));
            user.onModal("TF_Copia_Config_Boleto", [&](ui::TForm& kf) {
                auto& k = static_cast<TF_Copia_Config_Boleto&>(kf);
                gui::typeAndLeave(*k.edtBanco, "399");
                gui::savePicture(k, foto("copia_config_boleto.png"));
                gui::click(*k.B_OK);
                return ui::mrNone;
            });
            gui::click(*d.b_copiaTpCodBar);
            gui::click(*d.B_Grava);
            return ui::mrNone;
        });
        gui::click(*l.B_Altera);
        // The result closes the list, which lets runBanks return.
        return ui::mrCancel;
    });
    QString saida, erros;
    QTextStream out(&saida), err(&erros);
    // Everything scripted above happens inside this call; what the host wrote to `err` is shown if
    // the code is not 0.
    EXPECT_EQ(host::runBanks(db::embeddedConnection(*session), opcoes, out, err), 0) << erros.toStdString();
    user.verify();

    const auto rows = [&](const char* sql) { return support::rowsOf(*session, QString::fromUtf8(sql)); };
    EXPECT_EQ(rows("SELECT HOME_PAGE, LINHA_ANO FROM NORIX_FIN.BANCO WHERE CODIGO_BANCO = 41"),
              (QList<QVariantList>{{"www.banrisul.com.br/empresas", 12}}));
    // The filter leaves out the demo's own types. The copy gets key 14 and the same description,
    // but its CODIGO_BARRA_PADRAO is null where the original has 0.
    EXPECT_EQ(rows("SELECT ID_TIPO_CODBAR, CODIGO_BANCO, DESCRICAO, CODIGO_BARRA_PADRAO FROM NORIX_FIN.TIPO_CODBAR "
                   "WHERE ID_TIPO_CODBAR > 12 ORDER BY 1"),
              (QList<QVariantList>{{13, 41, "Convênio 17 posições", 0}, {14, 399, "Convênio 17 posições", QVariant()}}));
    // The columns are type, order, field, position and size. The order starts again at 1 for the
    // second type.
    const QList<QVariantList> layout{{0, 1, "CODIGO_BANCO", 1, 3}, {0, 2, "NOSSO_NUMERO", 26, 17},
                                     {1, 1, "CODIGO_BANCO", 1, 3}, {1, 2, "FATOR_VENCIMENTO", 34, 4}};
    // Comparing both types with the same list shows that the copy took the two layouts whole and
    // left the original as it was.
    for (int tipo : {13, 14})
        EXPECT_EQ(support::rowsOf(*session, "SELECT TIPO, ORDEM, NOME_CAMPO, POSICAO, TAMANHO FROM NORIX_FIN.CONFIG_BOLETO "
                                            "WHERE ID_TIPO_CODBAR = :1 ORDER BY TIPO, ORDEM", {tipo}),
                  layout) << tipo;
}

} // namespace
} // namespace bancos
