// The referenced documents of the return's invoice on the demo database: NF-e of the system ticked
// in the picker, another issuer's NF-e by its key (refused unless 44 digits with the right check
// digit, not yet referenced), and a delete; each row read back.
#include "invoices/standalone/U_Nota_Avulsa_Detalhe_Documentos_Referenciados.h"
#include "tests/invoices/devolucao_demo_fixture.h"

namespace {

using Rows = QList<QVariantList>;
using Picker = TF_Nota_Avulsa_Detalhe_Documentos_Referenciados;

const QString ChaveTerceiro = QStringLiteral("35261298765432000110550010000045671000012349");

class Documentos : public notatest::DevolucaoDemoTest {
protected:
    void preparaNota(TF_Nota_Avulsa_Detalhe& d)
    {
        gui::typeAndLeave(*d.DBEdit17, QStringLiteral("60"));
        gui::typeAndLeave(*d.DBEdit1, QStringLiteral("800"));
        ASSERT_TRUE(d.TabDocumentosReferenciados->TabVisible());
        d.PageControl1->ClickTab(d.TabDocumentosReferenciados);
        // The save on the way keeps the user on the tab chosen.
        EXPECT_EQ(d.PageControl1->ActivePage(), d.TabDocumentosReferenciados);
    }
    // The picker the tab's add button opens; `age` acts in it.
    void adiciona(TF_Nota_Avulsa_Detalhe& d, const std::function<void(Picker&)>& age)
    {
        bool aberta = false;
        user.onModal("TF_Nota_Avulsa_Detalhe_Documentos_Referenciados", [&](ui::TForm& f) {
            aberta = true;
            age(static_cast<Picker&>(f));
            return ui::mrNone;
        });
        gui::click(*d.bAdicionaDocumentosReferenciados);
        EXPECT_TRUE(aberta);
    }
    Rows documentos()
    {
        return rows("SELECT ID_NOTA_FISCAL_REFERENCIADA, CHAVE_ACESSO FROM NORIX_MAT.NOTA_SAIDA_DOCUMENTOS "
                    "WHERE SEQUENCIAL_NOTA_SAIDA = 7003 ORDER BY ID_NOTA_SAIDA_DOCUMENTOS");
    }
    static QList<int> listadas(Picker& p)
    {
        QList<int> ids;
        for (p.Q_Documentos->First(); !p.Q_Documentos->Eof(); p.Q_Documentos->Next())
            ids << p.Q_Documentos->FieldByName("ID_NOTA_FISCAL")->AsInteger();
        return ids;
    }
};

TEST_F(Documentos, NFeOfTheSystemAndAnotherIssuersKeyAreReferencedAndDeleted)
{
    abreNotaDaDevolucao([&](TF_Nota_Avulsa_Detalhe& d) {
        preparaNota(d);
        EXPECT_FALSE(d.bExcluiDocumentosReferenciados->Enabled());
        adiciona(d, [&](Picker& p) {
            EXPECT_EQ(p.Caption(), "Detalhes da Nota Fiscal de Saída Manual - Documentos Referenciados");
            EXPECT_EQ(p.EdtEntidade->Text(), "500");   // the customer's entity
            EXPECT_EQ(p.LblEntidade->Caption(), "Metalúrgica Santa Rita Ltda");
            EXPECT_EQ(p.LblCategoria->Caption(), "<Todas>");
            gui::typeAndLeave(*p.EdtCategora, QStringLiteral("60"));
            EXPECT_EQ(p.LblCategoria->Caption(), "Remessa para conserto");
            gui::click(*p.blocaliza);
            EXPECT_EQ(listadas(p), (QList<int>{9401, 9402}));
            // A type chosen (as the mouse checks it) clears the category and searches at once.
            p.RBNotaEntrada->SetChecked(true);
            EXPECT_EQ(p.EdtCategora->Text(), "0");
            EXPECT_EQ(p.LblCategoria->Caption(), "<Todas>");
            EXPECT_EQ(listadas(p), (QList<int>{9403}));
            p.RBNotaSaida->SetChecked(true);
            // Nothing ticked: refused, nothing stored, the window stays.
            user.expectMessage("Selecione ao menos um documento para Confirmar a Inserção de Documentos Referenciados");
            gui::click(*p.bConfirmar);
            EXPECT_FALSE(p.ModalEnded());
            ASSERT_TRUE(p.Q_Documentos->Locate("ID_NOTA_FISCAL", 9402));
            p.Q_Documentos->Edit();
            p.Q_Documentos->FieldByName("SELECIONAR")->SetAsInteger(1);
            p.Q_Documentos->Post();
            gui::savePicture(p, notatest::foto(QStringLiteral("nota_avulsa_documentos_picker.png")));
            gui::click(*p.bConfirmar);
            EXPECT_TRUE(p.ModalEnded());
        });
        EXPECT_EQ(d.Q_NotaSaidaDocumentos->RecordCount(), 1);
        EXPECT_TRUE(d.bExcluiDocumentosReferenciados->Enabled());

        // Another issuer's key: wrong lengths, a letter, a wrong digit and the key of a note
        // already referenced are refused; the right key alone is stored, whatever was ticked.
        adiciona(d, [&](Picker& p) {
            gui::typeAndLeave(*p.EdtCategora, QStringLiteral("60"));
            gui::click(*p.blocaliza);
            ASSERT_TRUE(p.Q_Documentos->Locate("ID_NOTA_FISCAL", 9401));
            p.Q_Documentos->Edit();
            p.Q_Documentos->FieldByName("SELECIONAR")->SetAsInteger(1);
            p.Q_Documentos->Post();
            p.rdbTerceiro->SetChecked(true);
            EXPECT_TRUE(p.pnlChave->Visible());
            EXPECT_FALSE(p.PnlFiltros->Visible());
            QString digitoErrado = ChaveTerceiro;
            digitoErrado[43] = u'8';
            const struct {
                QString chave;
                const char* mensagem;
            } recusas[] = {
                {QString(), "Informe uma chave de acesso para Confirmar a Inserção de Documentos Referenciados"},
                {ChaveTerceiro.left(43), "Chave de Acesso deve possuir 44 dígitos"},
                {ChaveTerceiro + QLatin1Char('1'), "Chave de Acesso deve possuir 44 dígitos"},
                {ChaveTerceiro.left(20) + QLatin1Char('X') + ChaveTerceiro.mid(21), "Chave de Acesso deve conter somente números"},
                {digitoErrado, "Chave de Acesso inválida: dígito verificador não confere"},
                {QStringLiteral("41261212345678000190550010000014911000094023"), "Chave de Acesso já referenciada nesta nota"},
            };
            for (const auto& r : recusas) {
                SCOPED_TRACE(r.chave.toStdString());
                gui::typeAndLeave(*p.edtChaveAcesso, r.chave);
                user.expectMessage(QString::fromUtf8(r.mensagem)).withType(ui::mtWarning);
                gui::click(*p.bConfirmar);
                EXPECT_FALSE(p.ModalEnded());
                EXPECT_EQ(documentos().size(), 1);
            }
            gui::typeAndLeave(*p.edtChaveAcesso, ChaveTerceiro);
            gui::click(*p.bConfirmar);
            EXPECT_TRUE(p.ModalEnded());
        });
        ASSERT_EQ(d.Q_NotaSaidaDocumentos->RecordCount(), 2);
        ASSERT_TRUE(d.Q_NotaSaidaDocumentos->Locate("TIPO_DOCUMENTO", "Terceiro"));
        // The other issuer's model, series and number come from their places in the key.
        EXPECT_EQ(d.Q_NotaSaidaDocumentos->FieldByName("CODIGO")->AsString(), "55");
        EXPECT_EQ(d.Q_NotaSaidaDocumentos->FieldByName("SERIE")->AsString(), "001");
        EXPECT_EQ(d.Q_NotaSaidaDocumentos->FieldByName("NUMERO_DOCUMENTO")->AsInteger(), 4567);
        gui::savePicture(d, notatest::foto(QStringLiteral("nota_avulsa_documentos.png")));

        // A referenced note is listed no more.
        adiciona(d, [&](Picker& p) {
            gui::typeAndLeave(*p.EdtCategora, QStringLiteral("60"));
            gui::click(*p.blocaliza);
            EXPECT_EQ(listadas(p), (QList<int>{9401}));
            gui::click(*p.bCancelar);
        });

        ASSERT_TRUE(d.Q_NotaSaidaDocumentos->Locate("TIPO_DOCUMENTO", "Saída"));
        user.expectMessage("Deseja excluir registro?").answer(ui::mrYes);
        gui::click(*d.bExcluiDocumentosReferenciados);
        EXPECT_EQ(d.Q_NotaSaidaDocumentos->RecordCount(), 1);
        gui::click(*d.B_Sair);
    });
    EXPECT_EQ(documentos(), (Rows{{QVariant(), ChaveTerceiro}}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

} // namespace
