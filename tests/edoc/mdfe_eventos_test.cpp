// The events of an authorised MDF-e from the manager window, against the local manager peer:
// closing and a driver included, each value of their forms its own field; and the observations of
// manifests in typing. What the peer received and what the rows hold afterwards.
#include "edoc/dialogs/U_eDocObservacao.h"
#include "edoc/mdfe/GerenciadorMDFe.h"
#include "framework/U_PesquisaGlobal5.h"
#include "tests/edoc/mdfe_fixture.h"

#include <QRegularExpression>

namespace {

using mdfetest::chaveMDFe;
using mdfetest::MDFeWindow;

// A protocol holding a form's separators: it must arrive as the one value it is (19 characters:
// the column holds 20).
const QString kProtocolo = QStringLiteral("941260000012345&X=9");

// Starts from the three manifests of MDFeWindow and turns 703 into an authorised one, leaving 701
// and 702 in typing, so a test picks the accepted or the refused case by manifest id. In
// SITUACAO_MDFE these tests meet 'D' for typing, 'A' for authorised and 'E' for closed.
class MDFeEventos : public MDFeWindow {
protected:
    void SetUp() override
    {
        // The base goes first because it inserts 703; an UPDATE run before it would match no row
        // and leave the manifest unauthorised without an error.
        MDFeWindow::SetUp();
        ui::Application->CreateForm(F_PesquisaGlobal5);
        // The protocol is bound, not written into the SQL text, and the same constant is later
        // compared with the NumProtocolo field the peer received.
        exec("UPDATE NORIX_FIS.MDFE SET SITUACAO_MDFE = 'A', NUMERO_PROTOCOLO = :1, DATA_AUTORIZACAO = "
             "TO_DATE('15/12/2026 16:10:00', 'DD/MM/YYYY HH24:MI:SS') WHERE ID_MDFE = 703",
             {kProtocolo});
        session_->commit();
    }

    void TearDown() override
    {
        // The search form was created after the base set itself up, so it goes before the base is
        // torn down; the pointer is also cleared, so the next test's CreateForm starts from null.
        core::FreeAndNil(F_PesquisaGlobal5);
        MDFeWindow::TearDown();
    }

    // Keeps the order and any repeated name, so comparing the result with a list proves that the
    // form held exactly these fields in this sequence, with no extra one split off from a value.
    static QStringList nomes(const net::Fields& campos)
    {
        QStringList n;
        for (const auto& [nome, valor] : campos)
            n << nome;
        return n;
    }

    // Returns the first field of that name. A missing name gives a null string, which compares
    // equal to an empty one; the nomes() check is what tells an absent field from a blank one.
    static QString valor(const net::Fields& campos, const QString& nome)
    {
        for (const auto& [n, v] : campos)
            if (n == nome)
                return v;
        return {};
    }

    // Filled inside the abreMDFe callback, where the window is at hand, and examined after the
    // call has returned.
    QString log;
};

TEST_F(MDFeEventos, ClosingAnAuthorisedManifest)
{
    listaMDFe({703});
    // The question is expected before the window opens, since the click inside the callback raises
    // it while abreMDFe is still running.
    user.expectMessage("Deseja realmente Encerrar esta(s) MDFe(s)?").answer(ui::mrYes);
    abreMDFe([&](TF_eDoc& e) {
        EXPECT_TRUE(e.btnEncerra->Visible() && e.btnEncerra->Enabled());
        gui::click(*e.btnEncerra);
        log = e.RichProgresso->Lines()->Text();
    });
    const QList<support::ManagerPeer::EventoMDFe> eventos = peer.eventosMDFe();
    // ASSERT, not EXPECT: with no event received the test must stop here, or eventos[0] below
    // would index an empty list.
    ASSERT_EQ(eventos.size(), 1);
    EXPECT_EQ(eventos[0].verbo, "encerra");
    const net::Fields& f = eventos[0].campos;
    EXPECT_EQ(nomes(f), (QStringList{"ChaveNota", "DHEvento", "NumProtocolo", "SequenciaEvento", "DataEncerramento",
                                     "CodUfEncerramento", "CodMunicipioEncerramento"}));
    EXPECT_EQ(valor(f, "ChaveNota"), chaveMDFe(43));
    EXPECT_EQ(valor(f, "NumProtocolo"), kProtocolo);
    EXPECT_EQ(valor(f, "SequenciaEvento"), "1");
    // Local time with seconds and a numeric offset, such as 2026-12-15T16:10:00-03:00; a plain Z
    // or fractions of a second would fail the match.
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$").match(valor(f, "DHEvento")).hasMatch())
        << valor(f, "DHEvento").toStdString();
    EXPECT_EQ(valor(f, "DataEncerramento"), QDate::currentDate().toString("yyyy-MM-dd"));
    // 41 and 4115200 are the state and city codes that mdfe() stores for the issuer.
    EXPECT_EQ(valor(f, "CodUfEncerramento"), "41");
    EXPECT_EQ(valor(f, "CodMunicipioEncerramento"), "4115200");
    // The closing has a protocol of its own, kept in another column, so NUMERO_PROTOCOLO of the
    // authorisation is left out of this comparison.
    EXPECT_EQ(mdfeRow(703, "SITUACAO_MDFE, NUMERO_PROTOCOLO_ENCERRAMENTO, TO_CHAR(DATA_ENCERRAMENTO, 'DD/MM/YYYY'), "
                           "USUARIO_ENCERRAMENTO"),
              (QVariantList{"E", "941260000022222", QDate::currentDate().toString("dd/MM/yyyy"), "NORIX_DEMO"}));
    EXPECT_TRUE(log.contains("MDFe: 43 : Resultado: 132  Encerramento de MDF-e homologado")) << log.toStdString();
    EXPECT_FALSE(session_->inTransaction());
}

// Only an authorised manifest is closed; the manager's refusal is shown and changes nothing.
TEST_F(MDFeEventos, ClosingRefusals)
{
    // 701 is still in typing. The confirmation comes before the check of the situation, so both
    // messages are expected, in that order.
    listaMDFe({701});
    user.expectMessage("Deseja realmente Encerrar esta(s) MDFe(s)?").answer(ui::mrYes);
    user.expectMessage("Atenção! Somente é permitido encerrar uma MDFe na situação \"Autorizada\"!").withType(ui::mtWarning);
    abreMDFe([](TF_eDoc& e) { gui::click(*e.btnEncerra); });
    user.verify();

    // The failure is tied to the key of number 43, which is manifest 703, so this second half gets
    // past the check of the situation and is refused by the manager instead.
    peer.setFalhaEvento(chaveMDFe(43), "Rejeição: Encerramento em data anterior à autorização");
    listaMDFe({703});
    user.expectMessage("Deseja realmente Encerrar esta(s) MDFe(s)?").answer(ui::mrYes);
    user.expectMessage("Ocorreu um erro durante o Encerramento da MDFe.\rVerifique a mensagem destacada em vermelho no "
                       "campo \"Progresso\" !")
        .withType(ui::mtError);
    abreMDFe([&](TF_eDoc& e) {
        gui::click(*e.btnEncerra);
        log = e.RichProgresso->Lines()->Text();
        // After a refusal the button must stay usable, so that the user can try again from the
        // same window.
        EXPECT_TRUE(e.btnEncerra->Enabled());
    });
    // Covers both halves: nothing was sent for 701, and the event refused for 703 is not expected
    // in the peer's list either.
    EXPECT_TRUE(peer.eventosMDFe().isEmpty());
    EXPECT_TRUE(log.contains("EManagerEvento Rejeição: Encerramento em data anterior à autorização")) << log.toStdString();
    EXPECT_EQ(mdfeRow(701, "SITUACAO_MDFE").value(0), "D");
    // The invalid QVariant stands for a NULL closing date: the refusal must not leave a
    // half-written closing behind.
    EXPECT_EQ(mdfeRow(703, "SITUACAO_MDFE, DATA_ENCERRAMENTO"), (QVariantList{"A", QVariant()}));
    EXPECT_FALSE(session_->inTransaction());
}

// A driver among the company's drivers joins the authorised manifest; one no longer there, or a
// manifest not authorised, sends nothing. The button stays hidden: the entry is public.
TEST_F(MDFeEventos, DriverIncludedThroughItsPublicEntry)
{
    exec("UPDATE NORIX.CONFIG_NORIX SET CODIGO_FUNCAO_MOTORISTA = 3");
    // Inserts when the UPDATE above found no row to change; either way the configuration ends up
    // naming function 3 as the drivers' one.
    exec("INSERT INTO NORIX.CONFIG_NORIX (CODIGO_FUNCAO_MOTORISTA) SELECT 3 FROM DUAL "
         "WHERE NOT EXISTS (SELECT 1 FROM NORIX.CONFIG_NORIX)");
    // Values follow the column list: id, code, name, entity, function. 55 and 56 have function 3
    // and are offered; 57 has function 1 and must not be. The ampersand in the first name tests
    // the encoding of the form, as the protocol does.
    for (const QVariantList& f : QList<QVariantList>{{90, 55, "Zé & Filhos Transportes", 81, 3},
                                                     {91, 56, "Pedro Motorista", 80, 3},
                                                     {92, 57, "Ana do Escritório", 80, 1}})
        exec("INSERT INTO NORIX_RH.FUNCIONARIO (ID_FUNCIONARIO, CODIGO_FUNCIONARIO, NOME, ID_ENTIDADE, CODIGO_FUNCAO) "
             "VALUES (:1, :2, :3, :4, :5)",
             f);
    session_->commit();
    // Prepares the answer to the next search dialog, so it is called before inserirCondutorMDFe.
    // The inner lambda copies codigo and saiAntes because it runs after escolhe has returned.
    const auto escolhe = [&](int codigo, bool saiAntes) {
        user.onModal("TF_PesquisaGlobal5", [this, codigo, saiAntes](ui::TForm&) {
            db::TQuery* q = F_PesquisaGlobal5->Query;
            QStringList listados;
            for (q->First(); !q->Eof(); q->Next())
                listados << q->FieldByName("Código")->AsString();
            // The list is compared just in the first use: that call then deletes 56, so later
            // dialogs would show 55 alone.
            if (saiAntes) {
                EXPECT_EQ(listados, (QStringList{"55", "56"}));
            }
            // The loop above ended past the last record; Locate moves the cursor back to the one
            // the user is taken to have picked.
            EXPECT_TRUE(q->Locate("Código", codigo));
            if (saiAntes) {   // the employee leaves while the user picks him
                exec("DELETE FROM NORIX_RH.FUNCIONARIO WHERE CODIGO_FUNCIONARIO = :1", {codigo});
                session_->commit();
            }
            return ui::mrOk;
        });
    };
    const auto motoristas = [&] {
        return rows("SELECT ID_ENTIDADE, NOME, CPF FROM NORIX_FIS.MDFE_MOTORISTA WHERE ID_MDFE = 703 "
                    "AND ID_MDFE_MOTORISTA <> 900");
    };

    listaMDFe({703});
    abreMDFe([&](TF_eDoc& e) {
        EXPECT_FALSE(e.btnInserirCondutor->Visible());
        escolhe(56, true);
        e.selecionarMDFe();
        e.mdfe().inserirCondutorMDFe();
        EXPECT_TRUE(e.RichProgresso->Lines()->Text().contains("Condutor 56não localizado..."));
        EXPECT_TRUE(peer.eventosMDFe().isEmpty());
        EXPECT_TRUE(motoristas().isEmpty());

        escolhe(55, false);
        e.selecionarMDFe();
        e.mdfe().inserirCondutorMDFe();
    });
    const QList<support::ManagerPeer::EventoMDFe> eventos = peer.eventosMDFe();
    // One event from two attempts: the pass with driver 56 sent nothing, the pass with 55 sent
    // this one.
    ASSERT_EQ(eventos.size(), 1);
    EXPECT_EQ(eventos[0].verbo, "inccond");
    EXPECT_EQ(nomes(eventos[0].campos), (QStringList{"ChaveNota", "DHEvento", "NumProtocolo", "SequenciaEvento",
                                                     "Documento", "NomeCondutor", "CPFCondutor"}));
    EXPECT_EQ(valor(eventos[0].campos, "NomeCondutor"), "Zé & Filhos Transportes");
    // The employee row carries no CPF. It comes from entity 81, stored there as 123.456.789-09,
    // and must arrive as digits alone.
    EXPECT_EQ(valor(eventos[0].campos, "CPFCondutor"), "12345678909");
    EXPECT_EQ(valor(eventos[0].campos, "NumProtocolo"), kProtocolo);
    EXPECT_EQ(valor(eventos[0].campos, "Documento"), "ICO");
    // The name is the employee's, not the different one that entity 81 has, while id and CPF are
    // the entity's.
    EXPECT_EQ(motoristas(), (QList<QVariantList>{{81, "Zé & Filhos Transportes", "12345678909"}}));
    EXPECT_EQ(mdfeRow(703, "SITUACAO_MDFE").value(0), "A");

    // A manifest in typing takes no driver.
    listaMDFe({701});
    user.expectMessage("Atenção! Somente é permitido inserir um novo condutor para uma MDFe na situação \"Autorizada\"!")
        .withType(ui::mtWarning);
    abreMDFe([&](TF_eDoc& e) {
        escolhe(55, false);
        e.selecionarMDFe();
        e.mdfe().inserirCondutorMDFe();
    });
    // Still the single event of 703: the peer's list keeps growing through the test, so an
    // unchanged size means that nothing was sent for 701.
    EXPECT_EQ(peer.eventosMDFe().size(), 1);
    // The one driver is row 900, which the fixture gave to 701.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX_FIS.MDFE_MOTORISTA WHERE ID_MDFE = 701"), (QList<QVariantList>{{1}}));
    EXPECT_FALSE(session_->inTransaction());
}

// Observations are written only to manifests in typing, to each ticked one.
TEST_F(MDFeEventos, ObservationsOfManifestsInTyping)
{
    // Sorted by id, so index 2 is manifest 703 in the checks that use value(2).
    const auto observacoes = [&] {
        return rows("SELECT ID_MDFE, INFORMACAO_COMPLEMENTAR FROM NORIX_FIS.MDFE ORDER BY ID_MDFE");
    };
    listaMDFe({701, 702});
    user.onModal("TF_eDocObservacao", [](ui::TForm& f) {
        auto& d = static_cast<TF_eDocObservacao&>(f);
        EXPECT_EQ(d.MemoObservacoes->GetText(), "Carga paletizada");
        d.MemoObservacoes->SetText("Entregar na doca 3");
        gui::click(*d.B_Grava);
        return ui::mrOk;
    });
    user.expectMessageContaining("Atenção! Existe mais de uma MDFe selecionada.").answer(ui::mrYes);
    abreMDFe([](TF_eDoc& e) { gui::click(*e.btnObservacaoMDFe); });
    user.verify();
    // 703 was not in the key list and keeps the text it was created with.
    EXPECT_EQ(observacoes(), (QList<QVariantList>{{701, "Entregar na doca 3"}, {702, "Entregar na doca 3"},
                                                  {703, "Carga paletizada"}}));

    // With an authorised manifest among them nothing is opened; nor with none ticked.
    listaMDFe({701, 703});
    user.expectMessage("Somente é permitido alterar observações de MDFe em digitaçao!").withType(ui::mtWarning);
    abreMDFe([](TF_eDoc& e) { gui::click(*e.btnObservacaoMDFe); });
    user.verify();
    user.expectMessage("Selecione um mdfe para prosseguir!").withType(ui::mtWarning);
    // The key list still holds 701 and 703; unticking them all is what makes the selection empty
    // here.
    abreMDFe([](TF_eDoc& e) {
        gui::click(*e.b_DesmarcarTodos);
        gui::click(*e.btnObservacaoMDFe);
    });
    EXPECT_EQ(observacoes().value(2), (QVariantList{703, "Carga paletizada"}));

    // The extras' "Observações" shown beside the tab's own edits the same manifests.
    listaMDFe({703});
    // SetUp authorised 703, which would block the edit, so it is put back in typing before the
    // window opens.
    exec("UPDATE NORIX_FIS.MDFE SET SITUACAO_MDFE = 'D' WHERE ID_MDFE = 703");
    session_->commit();
    user.onModal("TF_eDocObservacao", [](ui::TForm& f) {
        auto& d = static_cast<TF_eDocObservacao&>(f);
        d.MemoObservacoes->SetText("Conferir lacres");
        gui::click(*d.B_Grava);
        return ui::mrOk;
    });
    int visiveis = 0;
    abreMDFe([&](TF_eDoc& e) {
        // Both buttons are tried, but the count below requires exactly one to be visible and
        // enabled; with none, the dialog would never open and the stored text would not change.
        for (ui::TButton* b : {e.btnObservacoesRomaneio, e.btnObservacoesCompraGado})
            if (b->Visible() && b->Enabled()) {
                ++visiveis;
                gui::click(*b);
            }
    });
    user.verify();
    EXPECT_EQ(visiveis, 1);
    EXPECT_EQ(observacoes().value(2), (QVariantList{703, "Conferir lacres"}));
}

} // namespace
