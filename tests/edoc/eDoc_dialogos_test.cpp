// The manager's small dialogs: the NFS-e key written into the manager's own table through an
// ODBC data source (a local SQLite database behind the SQLite ODBC driver), the note-number
// confirmation and the receipt choice.
#include "edoc/dialogs/U_eDocSetaChaveNFSe.h"
#include "edoc/dialogs/U_eDocValidaNumeroNota.h"
#include "edoc/dialogs/U_eDoc_Impressao_Comprovantes.h"
#include "tests/edoc/EDocWindow.h"
#include "tests/edoc/TabelaNFSe.h"

#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

using edoctest::EDocWindow;

// The manager's NFS-e table in a SQLite file, reached as the ODBC data source "EdocNFSeTeste"
// through configuration files of a temporary folder (nothing of the machine's own ODBC set-up).
class ManagerNFSeOdbc {
public:
    // The database and both ini files are complete before the environment variables point at them,
    // so a connection opened after construction finds a usable source.
    ManagerNFSeOdbc()
    {
        arquivo_ = pasta_.filePath("edoc.db");
        executa("CREATE TABLE TspdNFSe (nrps TEXT, serierps TEXT, cnpj TEXT, situacao TEXT, nprotocolo TEXT, "
                "dtautorizacao DATE, nnota TEXT, codverificacao TEXT)");
        QFile ini(pasta_.filePath("odbcinst.ini"));
        ini.open(QIODevice::WriteOnly);
        // The section name SQLite3 is what the Driver entry of odbc.ini below refers to; renaming
        // one without the other breaks the lookup.
        ini.write("[SQLite3]\nDriver=libsqlite3odbc.so\n");
        ini.close();
        QFile dsn(pasta_.filePath("odbc.ini"));
        dsn.open(QIODevice::WriteOnly);
        dsn.write("[EdocNFSeTeste]\nDriver=SQLite3\nDatabase=" + arquivo_.toUtf8() + "\n");
        dsn.close();
        // ODBCSYSINI names the folder in which odbcinst.ini is looked up, while ODBCINI names the
        // odbc.ini file itself, hence a path in one and a file path in the other.
        qputenv("ODBCSYSINI", pasta_.path().toUtf8());
        qputenv("ODBCINI", pasta_.filePath("odbc.ini").toUtf8());
        qputenv("NORIX_EDOC_NFSE_DSN", "EdocNFSeTeste");
    }
    // The variables belong to the whole process, so they are removed here. The folder they point
    // to goes right afterwards, when pasta_ is destroyed.
    ~ManagerNFSeOdbc()
    {
        for (const char* v : {"ODBCSYSINI", "ODBCINI", "NORIX_EDOC_NFSE_DSN"})
            qunsetenv(v);
    }

    // Each call opens and closes its own connection, so the test holds no lock on the file when
    // the dialog writes to it through ODBC. The error text is allocated by SQLite and must go back
    // through sqlite3_free, which accepts null.
    void executa(const QString& sql)
    {
        sqlite3* db = nullptr;
        sqlite3_open(arquivo_.toUtf8().constData(), &db);
        char* erro = nullptr;
        sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &erro);
        EXPECT_EQ(erro, nullptr) << erro;
        sqlite3_free(erro);
        sqlite3_close(db);
    }

    QList<QStringList> linhas() { return edoctest::linhasTspdNFSe(arquivo_); }

private:
    // Owns the folder: the database and both ini files are deleted with it.
    QTemporaryDir pasta_;
    QString arquivo_;
};

class EDocDialogos : public EDocWindow {
protected:
    // Types the key for RPS 123, series 1, of the company's CNPJ and presses OK.
    void informaChave(const QString& chave)
    {
        core::Owned<TF_eDocSetaChaveNFSe> d(new TF_eDocSetaChaveNFSe(nullptr));
        d->setarRPS("123", "1", "12345678000195");
        // The handler is registered before ShowModal, which does not return until the dialog ends.
        // It answers mrOk only if the dialog itself accepted the key; after a refusal it answers
        // mrCancel, so the same helper serves both outcomes.
        user.onModal("TF_eDocSetaChaveNFSe", [chave](ui::TForm& f) {
            auto& dlg = static_cast<TF_eDocSetaChaveNFSe&>(f);
            EXPECT_EQ(dlg.edNFSe->GetText(), "123");
            dlg.edChave->SetText(chave);
            gui::click(*dlg.B_OK);
            return dlg.ModalResult() == ui::mrOk ? ui::mrOk : ui::mrCancel;
        });
        d->ShowModal();
    }
};

TEST_F(EDocDialogos, NFSeKeyMarksOnlyTheMatchingRejectedRpsAndIsAudited)
{
    ManagerNFSeOdbc edoc;
    // Only the first row matches RPS 123, series 1 and the company's CNPJ. Each of the other three
    // differs in exactly one of these: series 2, another CNPJ, number 124. An update that drops
    // one condition therefore touches a row it should not.
    edoc.executa("INSERT INTO TspdNFSe (nrps, serierps, cnpj, situacao) VALUES "
                 "('123', '1', '12345678000195', 'REJEITADA'), ('123', '2', '12345678000195', 'REJEITADA'), "
                 "('123', '1', '99999999000199', 'REJEITADA'), ('124', '1', '12345678000195', 'REJEITADA')");
    const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");

    // A key too short, and one of the wrong shape, change nothing.
    user.expectMessage("Informe a chave!");
    // Seven characters, against the nine of the accepted ABCD-XYZW.
    informaChave("ABCD-XY");
    user.expectMessageContaining("não está no formato da prefeitura").withType(ui::mtWarning);
    // Nine characters, but a quote stands where the hyphen belongs, so this key gets past the
    // length message and is refused for its shape.
    informaChave("ABCD'XYZW");
    EXPECT_EQ(edoc.linhas().value(0).value(3), "REJEITADA");

    user.expectMessage("Ok, chave aplicada!");
    informaChave("ABCD-XYZW");
    const QList<QStringList> l = edoc.linhas();
    ASSERT_EQ(l.size(), 4);
    // The protocol joins the key, today's date at midnight and two fixed parts with underscores.
    // The note number takes the RPS number, and the verification code stays empty.
    EXPECT_EQ(l[0], (QStringList{"123", "1", "12345678000195", "ENVIADA", "ABCD-XYZW_" + hoje + " 00:00:00_1_2705101",
                                 QDate::currentDate().toString("yyyy-MM-dd"), "123", ""}));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(l[i][3], "REJEITADA") << i;
    // Comparing the whole result also proves that the two refused keys left no audit line. USUARIO
    // is compared with USER inside the query, so the test does not depend on the account it runs
    // under.
    EXPECT_EQ(rows("SELECT FORM, ACTION, OBSERVACAO, CASE WHEN USUARIO = USER THEN 1 END FROM NORIX.LOG_NORIX"),
              (QList<QVariantList>{{"TF_eDocSetaChaveNFSe", "CHAVE NFSE",
                                    "RPS 123 série 1 CNPJ 12345678000195 marcada como ENVIADA com a chave ABCD-XYZW", 1}}));

    // Nothing rejected any more: the user is told that nothing was found.
    user.expectMessageContaining("Nenhuma RPS rejeitada foi encontrada").withType(ui::mtWarning);
    // The key is well formed; it finds nothing because the only matching row is already ENVIADA.
    informaChave("ZZZZ-1234");
    EXPECT_EQ(edoc.linhas()[0][4], "ABCD-XYZW_" + hoje + " 00:00:00_1_2705101");

    // Without the right to change documents nothing reaches the manager's table.
    edoc.executa("UPDATE TspdNFSe SET situacao = 'REJEITADA'");
    // All rows are REJEITADA again, so the missing permission is the only thing left to stop the
    // next key.
    exec("INSERT INTO NORIX.USUARIO_PERMISSAO (USUARIO, NO_UPDATE) SELECT USER, 1 FROM DUAL");
    session_->commit();
    user.expectMessageContaining("não tem permissão para informar a chave de documentos fiscais");
    informaChave("QQQQ-9999");
    EXPECT_EQ(edoc.linhas()[0][3], "REJEITADA");
    // Still the single line of the applied key: neither the search without result nor the refused
    // user was logged.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX.LOG_NORIX"), (QList<QVariantList>{{1}}));
}

TEST_F(EDocDialogos, NFSeKeyWithoutTheDataSourceRaisesAndWritesNothing)
{
    qputenv("NORIX_EDOC_NFSE_DSN", "FonteQueNaoExiste");
    core::Owned<TF_eDocSetaChaveNFSe> d(new TF_eDocSetaChaveNFSe(nullptr));
    d->setarRPS("123", "1", "12345678000195");
    // A key of the accepted shape, so the click gets as far as the connection.
    d->edChave->SetText("ABCD-XYZW");
    user.expectMessageContaining("Não foi possível conectar à fonte de dados ODBC \"FonteQueNaoExiste\"");
    gui::click(*d->B_OK);
    // With mrNone the dialog is not finished, and the key can be tried again.
    EXPECT_EQ(d->ModalResult(), ui::mrNone);
    qunsetenv("NORIX_EDOC_NFSE_DSN");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX.LOG_NORIX"), (QList<QVariantList>{{0}}));
}

TEST_F(EDocDialogos, NoteNumberConfirmationComparesNumbers)
{
    // A null mensagem marks the case that is accepted without any message.
    struct Caso { const char* digitado; const char* mensagem; ui::TModalResult resultado; };
    // With 125 expected, "0125" is accepted although the texts differ, because the comparison is
    // between numbers; "124" is refused with both numbers in the message.
    for (const Caso& c : {Caso{"", "É necessário informar o número da Nota!", ui::mrNone},
                          Caso{"124", "O Número de Documento informado (124) não corresponde com a Sequencia correta de "
                                      "Numeração das Notas (125). Por favor, verifique!", ui::mrNone},
                          Caso{"0125", nullptr, ui::mrOk}}) {
        SCOPED_TRACE(c.digitado);
        core::Owned<TF_eDocValidaNumeroNota> d(new TF_eDocValidaNumeroNota(nullptr));
        d->v_numero_nota = 125;
        if (c.mensagem)
            user.expectMessage(QString::fromUtf8(c.mensagem)).withType(ui::mtError);
        d->Edit1->SetText(QString::fromUtf8(c.digitado));
        // The button is clicked without ShowModal, so ModalResult can be read directly after it.
        gui::click(*d->SpeedButton2);
        EXPECT_EQ(d->ModalResult(), c.resultado);
    }
}

TEST_F(EDocDialogos, ReceiptChoiceNeedsAnOptionAndTellsPreviewFromPrint)
{
    core::Owned<TF_eDoc_Impressao_Comprovantes> d(new TF_eDoc_Impressao_Comprovantes(nullptr));
    user.onModal("TF_eDoc_Impressao_Comprovantes", [&](ui::TForm&) {
        EXPECT_EQ(d->B_Imprime->Caption(), "Im&prime");
        EXPECT_TRUE(d->cbxComprovanteEntrega->Checked());
        EXPECT_TRUE(d->cbxRelacaoCanhotos->Checked());
        // Both options start ticked, so they have to be cleared to reach the warning.
        d->cbxComprovanteEntrega->SetChecked(false);
        d->cbxRelacaoCanhotos->SetChecked(false);
        user.expectMessage("Não foi selecionado uma opção para impressão!").withType(ui::mtWarning);
        gui::click(*d->B_Imprime);
        EXPECT_EQ(d->ModalResult(), ui::mrNone);
        // One ticked option is enough to go on.
        d->cbxRelacaoCanhotos->SetChecked(true);
        gui::click(*d->B_Visualiza);
        return d->ModalResult();
    });
    // The preview button also ends in mrOk; the caller tells it from printing by vVisualiza, and
    // the check boxes can still be read after the dialog has closed.
    EXPECT_EQ(d->ShowModal(), ui::mrOk);
    EXPECT_TRUE(d->vVisualiza);
    EXPECT_FALSE(d->cbxComprovanteEntrega->Checked());
}

} // namespace
