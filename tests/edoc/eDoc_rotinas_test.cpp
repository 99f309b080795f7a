// The manager window's routines for printing, shipments and MDF-e, and the user's printing
// preference they read: driven through the window, checked in the database.
#include "edoc/U_eDoc.h"
#include "framework/Componentes.h"
#include "platform/data/TDatabase.h"
#include "tests/edoc/nfe_tags_fixture.h"
#include "tests/support/Gui.h"
#include "tests/support/net/ManagerPeer.h"

namespace {

// Each test starts on a fresh database with a local manager peer of its own. The window is opened
// through abre, the test acts on it while it is up, and the rows or the received files are checked
// once it has closed.
class EDocRotinas : public gui::GuiTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first. The company row then gets the peer's port and the same
        // password the peer is told to accept, so a request from the window can reach the peer and
        // pass its check.
        gui::GuiTest::SetUp();
        session_ = support::freshDatabase();
        database_ = support::attachDataBase(*session_);
        nfe_fixture::empresa(*session_, peer.port(), senha);
        peer.setCredenciais("12345678000195", "grupo", "usuario", senha);
        nfe_fixture::venda(*session_);
        // Ties the user name to entity 800, the ID_ENTIDADE expected later on the saved printer
        // preference.
        exec("INSERT INTO NORIX_RH.FUNCIONARIO (ID_FUNCIONARIO, USERNAME, ID_ENTIDADE) VALUES (1, 'NORIX_DEMO', 800)");
        session_->commit();
    }
    void exec(const QString& sql, const QVariantList& binds = {}) { support::rowsOf(*session_, sql, binds); }
    QList<QVariantList> rows(const QString& sql) { return support::rowsOf(*session_, sql); }

    // Runs acao inside the window, opened on note 9101. The handler has to be registered before
    // gerenciarNFe, because the window is shown within that call. Returning mrCancel closes it,
    // and freeing the form makes the next abre build a new one, so whatever it then shows was read
    // again and not left over.
    void abre(const std::function<void(TF_eDoc&)>& acao)
    {
        ui::Application->CreateForm(F_eDoc);
        user.onModal("TF_eDoc", [&](ui::TForm& f) {
            acao(static_cast<TF_eDoc&>(f));
            return ui::mrCancel;
        });
        F_eDoc->gerenciarNFe(9101);
        core::FreeAndNil(F_eDoc);
    }

    // Members are destroyed in reverse order: the database attached to the session goes before the
    // session, and the peer outlives both.
    support::ManagerPeer peer;
    // Built from the clock in milliseconds, so the password changes from run to run and a fixed
    // one in the code could not pass.
    const QString senha = QStringLiteral("segredo-%1").arg(QDateTime::currentMSecsSinceEpoch());
    std::unique_ptr<server::Session> session_;
    core::Owned<db::TDatabase> database_;
};

TEST_F(EDocRotinas, PrinterPreferenceIsKeptPerUserAndReachesTheDocument)
{
    abre([&](TF_eDoc& e) {
        // With no preference stored yet, the box is unticked, the list hidden and the printer
        // empty.
        EXPECT_FALSE(e.CheckUtilizaImpressaoEdoc->Checked());
        EXPECT_FALSE(e.ComboBoxImpressoras->Visible());
        EXPECT_EQ(e.impressoraEdocSelecionada(), "");
        e.CheckUtilizaImpressaoEdoc->SetChecked(true);   // as the user ticking it: its click runs
        EXPECT_TRUE(e.ComboBoxImpressoras->Visible());
        EXPECT_EQ(e.ComboBoxImpressoras->Items()->Text(), "Padrão eDoc\nExpedição\nFaturamento\n");
        EXPECT_EQ(e.impressoraEdocSelecionada(), "");   // the first entry is the manager's default
        e.ComboBoxImpressoras->SetItemIndex(1);
        EXPECT_EQ(e.impressoraEdocSelecionada(), "Expedição");
    });
    // Written when the window closed, and read again the next time.
    EXPECT_EQ(rows("SELECT UTILIZA_IMPRESSAO_EDOC, IMPRESSORA, ID_ENTIDADE FROM NORIX.USUARIO_PREFERENCIAS"),
              QList<QVariantList>({{1, "Expedição", 800}}));
    // A new window: index 1 can come only from the stored "Expedição" being found again in the
    // printer list.
    abre([&](TF_eDoc& e) {
        EXPECT_TRUE(e.CheckUtilizaImpressaoEdoc->Checked());
        EXPECT_EQ(e.ComboBoxImpressoras->ItemIndex(), 1);
        gui::click(*e.btnEnvia);
    });
    // value(0) yields an empty element when nothing arrived, so a failed send fails the check
    // instead of reading past the end. The line breaks on both sides make it match a whole line.
    EXPECT_TRUE(peer.arquivosRecebidos().value(0).contains("\r\nimpressora=Expedição\r\n"));
    abre([&](TF_eDoc& e) { e.CheckUtilizaImpressaoEdoc->SetChecked(false); });
    // Unticking leaves a single row, with the flag at 0 and the printer cleared to null.
    EXPECT_EQ(rows("SELECT UTILIZA_IMPRESSAO_EDOC, IMPRESSORA FROM NORIX.USUARIO_PREFERENCIAS"),
              QList<QVariantList>({{0, QVariant()}}));
}

TEST_F(EDocRotinas, BillingDateOfTheShipmentsNotes)
{
    // The 15th is open ('A') and the 14th closed ('F'). The 13th gets no row, which gives the
    // three refusals below.
    exec("INSERT INTO NORIX_FIS.CONTROLE_DATA_FATURAMENTO (CODIGO_EMPRESA, DATA_FATURAMENTO, SITUACAO) VALUES "
         "(1, TO_DATE('15/12/2026', 'DD/MM/YYYY'), 'A')");
    exec("INSERT INTO NORIX_FIS.CONTROLE_DATA_FATURAMENTO (CODIGO_EMPRESA, DATA_FATURAMENTO, SITUACAO) VALUES "
         "(1, TO_DATE('14/12/2026', 'DD/MM/YYYY'), 'F')");
    session_->commit();
    abre([&](TF_eDoc& e) {
        // The shipment tab's rows: the normal one is checked, the contingency one never.
        db::TQuery* q = e.Q_Romaneio;
        // The query's own text is replaced, so no shipment has to be stored. The second row, dated
        // 2020, would fail the date check if its form 4 were examined.
        q->Close();
        q->SQL.SetText(QStringLiteral("SELECT 1 FORMA_EMISSAO, '16/12/2026' DATA_SAIDA_ENTRADA FROM DUAL UNION ALL "
                                      "SELECT 4 FORMA_EMISSAO, '01/01/2020' DATA_SAIDA_ENTRADA FROM DUAL"));
        q->Open();
        e.vCodigoEmpresa = 1;
        e.vDataFaturamento = "15/12/2026";
        // The 16/12 row is later than the 15/12 billing date, so this call would be refused if the
        // parameter were on.
        e.validarDataFaturamentoRomaneio();   // switched off: nothing examined
        EXPECT_TRUE(user.messages().isEmpty());

        e.vParametroDataFaturamento = 1;
        struct Caso { const char* data; const char* mensagem; };
        // The 16/12 row is later than all three dates, yet only the open 15th gives the "maior
        // que" message. For the 14th and 13th the state of the date decides first.
        for (const Caso& c : {Caso{"15/12/2026", "A Data Movimento 16/12/2026 maior que a Data do Faturamento 15/12/2026"},
                              Caso{"14/12/2026", "Operação não permitida! A Data de Faturamento escolhida está Fechada! "},
                              Caso{"13/12/2026", "Operação não permitida! A Data de Faturamento escolhida não foi aberta! "}}) {
            e.vDataFaturamento = QString::fromUtf8(c.data);
            // The answer must be queued before the call, since the box appears inside it and
            // EAbort follows.
            user.expectMessage(QString::fromUtf8(c.mensagem)).answer(ui::mrOk);
            EXPECT_THROW(e.validarDataFaturamentoRomaneio(), core::EAbort) << c.data;
        }
        exec("INSERT INTO NORIX_FIS.CONTROLE_DATA_FATURAMENTO (CODIGO_EMPRESA, DATA_FATURAMENTO, SITUACAO) VALUES "
             "(1, TO_DATE('16/12/2026', 'DD/MM/YYYY'), 'A')");
        e.vDataFaturamento = "16/12/2026";
        // Billing date and note date are now equal, and that is accepted.
        EXPECT_NO_THROW(e.validarDataFaturamentoRomaneio());
        EXPECT_TRUE(q->Eof());   // left on its last row

        // A note of the day before the open billing date: "Envia" refuses before anything is sent.
        exec("INSERT INTO NORIX_FIS.CONTROLE_DATA_FATURAMENTO (CODIGO_EMPRESA, DATA_FATURAMENTO, SITUACAO) VALUES "
             "(1, TO_DATE('17/12/2026', 'DD/MM/YYYY'), 'A')");
        // The 17th is open too, so the refusal comes from the note's own date, 16/12, being
        // different.
        e.vDataFaturamento = "17/12/2026";
        user.expectMessage("Operação não permitida! A nota selecionada não pertence a mesma data de faturamento "
                           "escolhida na tela principal! (Data Saída Nota: 16/12/2026 Data de Faturamento: 17/12/2026)")
            .withType(ui::mtError)
            .answer(ui::mrOk);
        gui::click(*e.btnEnvia);
        user.verify();
    });
    // Nothing reached the manager and the note kept its situation "D".
    EXPECT_TRUE(peer.arquivosRecebidos().isEmpty());
    EXPECT_EQ(rows("SELECT SITUACAO FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9101"), QList<QVariantList>({{"D"}}));
}

TEST_F(EDocRotinas, ShipmentWithProductAccountBatchesAndMDFeModel)
{
    // Shipments 500 and 501 differ in one thing. Both lead to an order whose item points at
    // account entry 7, but only item 100, of shipment 500, has a batch row.
    exec("INSERT INTO NORIX_FIS.TIPO_ITEM_EFD (ID_TIPO_ITEM_EFD, CODIGO) VALUES (1, '00')");
    exec("INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, NOME, ID_TIPO_ITEM_EFD) VALUES (77, 'Arruela', 1)");
    exec("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL) VALUES (1, 77)");
    exec("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL) VALUES (2, 77)");
    exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO) VALUES (10, 500)");
    exec("INSERT INTO NORIX_VEN.PEDIDO (SEQUENCIAL_PEDIDO, SEQUENCIAL_ROMANEIO) VALUES (11, 501)");
    exec("INSERT INTO NORIX_VEN.CONTA_CORRENTE_PRODUTO (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_PRODUTO) VALUES (7, 1)");
    exec("INSERT INTO NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, "
         "SEQ_CONTA_CORRENTE_ENTRADA) VALUES (100, 10, 1, 7)");
    exec("INSERT INTO NORIX_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, "
         "SEQ_CONTA_CORRENTE_ENTRADA) VALUES (101, 11, 1, 7)");
    exec("INSERT INTO NORIX_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PRODUTO_LOTE) "
         "VALUES (1, 100, 2)");
    // MDF-e 1 has no model and must come back as "58". MDF-e 2 keeps its own "59".
    exec("INSERT INTO NORIX_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, MODELO_CODIGO_DOCUMENTO) VALUES (1, 1, NULL)");
    exec("INSERT INTO NORIX_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, MODELO_CODIGO_DOCUMENTO) VALUES (2, 3, '59')");
    session_->commit();
    abre([&](TF_eDoc& e) {
        EXPECT_TRUE(e.romaneioPossuiPedidoContaCorrente(500));
        EXPECT_FALSE(e.romaneioPossuiPedidoContaCorrente(501));   // no batches on its item
        EXPECT_FALSE(e.romaneioPossuiPedidoContaCorrente(502));
        // Starts at a value no row holds, so reading 1 afterwards proves the call wrote it.
        double empresa = -1;
        QString modelo;
        EXPECT_TRUE(e.buscarEmpresaModeloMDFe(1, empresa, modelo));
        EXPECT_EQ(empresa, 1);
        EXPECT_EQ(modelo, "58");
        EXPECT_TRUE(e.buscarEmpresaModeloMDFe(2, empresa, modelo));
        EXPECT_EQ(empresa, 3);
        EXPECT_EQ(modelo, "59");
        // An id with no row returns false.
        EXPECT_FALSE(e.buscarEmpresaModeloMDFe(3, empresa, modelo));
    });
}

} // namespace

namespace {

// A natural-person issuer takes series 920 to 969 only; a company any series.
TEST(EDocSerie, NaturalPersonSeries)
{
    // Both sides of each limit, 919/920 and 969/970, are tried for a person and for a company.
    struct Caso { int serie; bool pessoaFisica; bool aceita; };
    for (const Caso& c : {Caso{919, true, false}, Caso{920, true, true}, Caso{969, true, true}, Caso{970, true, false},
                          Caso{919, false, true}, Caso{920, false, true}, Caso{969, false, true}, Caso{970, false, true}}) {
        SCOPED_TRACE(c.serie);
        SCOPED_TRACE(c.pessoaFisica);
        if (c.aceita) {
            EXPECT_NO_THROW(TF_eDoc::verificarSerieEmitentePF(c.serie, c.pessoaFisica));
        } else {
            // Caught by hand because the text is checked too. ADD_FAILURE is reached only when
            // nothing was thrown.
            try {
                TF_eDoc::verificarSerieEmitentePF(c.serie, c.pessoaFisica);
                ADD_FAILURE() << "accepted";
            } catch (const core::Exception& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()),
                          QStringLiteral("Atenção! Série %1 não permitida para emitente Pessoa Física. Para este tipo de "
                                         "emitente utilize série entre 920 e 969").arg(c.serie));
            }
        }
    }
}

// The manager's answer reaches the log as it came, quotes, semicolons and line breaks included.
TEST_F(EDocRotinas, AnswerLogKeepsTheTextExactly)
{
    // The quote followed by "');" would end an SQL literal if the text were pasted into the
    // statement, so reading it back unchanged shows that it was stored as plain data.
    const QString resposta = QStringLiteral("Rejeição: 'Duplicidade' de \"NF-e\"; '); DELETE FROM NORIX.LOG_NORIX; --\r\nfim");
    abre([&](TF_eDoc& e) { e.Registra_Log_Retorno("F_eDoc", "insert", resposta); });
    // The list is in parentheses because the macro would otherwise split it at the commas inside
    // the braces.
    EXPECT_EQ(rows("SELECT FORM, ACTION, OBSERVACAO FROM NORIX.LOG_NORIX"),
              (QList<QVariantList>{{"F_eDoc", "insert", resposta}}));
}

} // namespace
