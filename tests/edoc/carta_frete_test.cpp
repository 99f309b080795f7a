// The freight letters and fuelling orders of the manager's CT-e, from "Impressão de Documentos"
// as the user reaches them: new letters registered, printed ones again valid or "Sem Valor", the
// contract form of a letter with a CIOT, the entry notes that book them, the rows read back; and
// the letter's company logos, loaded into its three copies once per window.
#include "edoc/cte/CartaFrete.h"
#include "edoc/templates/U_eDocImpressaoDocumentos.h"
#include "tests/edoc/cte_fixture.h"
#include "tests/edoc/ManagerOnNote.h"
#include "tests/report/report_fixture.h"

#include <QAbstractButton>
#include <QRegularExpression>
#include "framework/Componentes.h"
#include "platform/data/TDatabase.h"
#include "platform/data/TQuery.h"
#include "platform/report/Report.h"
#include "tests/edoc/nfe_tags_fixture.h"
#include "tests/support/Imagens.h"

#include <gtest/gtest.h>

namespace {

QByteArray png(Qt::GlobalColor cor) { return support::pngDeCor({8, 4}, cor); }

class CartaFreteLogo : public ::testing::Test {
protected:
    void SetUp() override
    {
        session_ = support::freshDatabase();
        database_ = support::attachDataBase(*session_);
        nfe_fixture::empresa(*session_, 1, QStringLiteral("x"));
        support::rowsOf(*session_, "BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;");
        session_->commit();
        letras_.reset(CriaQuery(nullptr, QStringLiteral("Q_CartaFrete"),
                                QStringLiteral("SELECT 1 SEQUENCIAL_CARTA_FRETE FROM DUAL UNION ALL "
                                               "SELECT 2 FROM DUAL")));
        carta_.ppCartaFrete->SetDataSet(letras_.get());
    }
    void logo(const QVariant& bytes)
    {
        support::rowsOf(*session_, "UPDATE NORIX_FIS.EMPRESA SET LOGOTIPO = :1 WHERE CODIGO_EMPRESA = 1", {bytes});
        session_->commit();
    }
    // The colour of each copy's logo on the first page of a fresh print.
    QList<QRgb> imprime()
    {
        letras_->Close();
        letras_->Open();
        carta_.ppCartaFrete->Prepare();
        QList<QRgb> cores;
        for (const char* nome : {"ppLogoEmpresa", "ppLogoEmpresa1", "ppLogoEmpresa2"}) {
            const rpt::TPageItem* item = carta_.ppCartaFrete->Pages().at(0).Find(QLatin1String(nome));
            cores << (item && !item->image.isNull() ? item->image.pixel(0, 0) : QRgb(0));
        }
        return cores;
    }

    std::unique_ptr<server::Session> session_;
    core::Owned<db::TDatabase> database_;
    core::Owned<core::TComponent> dono_{new core::TComponent(nullptr)};
    edoc::CartaFrete carta_{dono_.get()};
    core::Owned<db::TQuery> letras_;
};

TEST_F(CartaFreteLogo, LoadedOnceIntoTheThreeCopies)
{
    logo(png(Qt::red));
    const QRgb vermelho = QColor(Qt::red).rgb();
    EXPECT_EQ(imprime(), QList<QRgb>({vermelho, vermelho, vermelho}));
    // A second print in the same window keeps the logo it has, even when the company's changed.
    logo(png(Qt::blue));
    EXPECT_EQ(imprime(), QList<QRgb>({vermelho, vermelho, vermelho}));
}

TEST_F(CartaFreteLogo, AFailedLoadIsNotRetried)
{
    logo(QByteArray("not a picture"));
    EXPECT_EQ(imprime(), QList<QRgb>({0, 0, 0}));
    logo(png(Qt::red));
    EXPECT_EQ(imprime(), QList<QRgb>({0, 0, 0}));
}


// CT-e 971 (a letter, no CIOT), 972 (a letter with a CIOT, printed once before, its entry note
// made), carried by carrier entity 600 on trip 8, and 973 (typed, no trip, no letter); 971 also has an
// own-fleet letter, which never prints. Trip 8 has four fuelling orders, one cancelled and one
// already booked.
class CartasFrete : public ctetest::CTeWindow {
protected:
    void SetUp() override
    {
        CTeWindow::SetUp();
        for (int n : {971, 972, 973}) {
            cte(n, n, QStringLiteral("3.00"));
            exec("UPDATE NORIX_FIS.CTE SET SITUACAO = 'A', ID_CTE_VIAGEM = 8, SUBCONTRATADO_ID_ENTIDADE = 600 WHERE ID_CTE = :1",
                 {n});
        }
        exec("UPDATE NORIX_FIS.CTE SET SITUACAO = 'D', ID_CTE_VIAGEM = NULL WHERE ID_CTE = 973");
        exec("UPDATE NORIX_FIS.CTE SET REGISTRO_CIOT = '123456789012' WHERE ID_CTE = 972");
        exec("INSERT INTO NORIX_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, SUBCONTRATACAO) VALUES (8, 1)");
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, CPF_CNPJ, RG_INSCRICAO, ENDERECO, NUMERO, UF) "
             "VALUES (600, 6000, 'Transportes Silva & Filhos', '98.765.432/0001-10', '9031234567', 'Rua do Porto', '45', 'PR')");
        exec("INSERT INTO NORIX_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, CODIGO_CIDADE, UF) "
             "VALUES (610, 6100, 'Posto Estrela', 41, 'PR')");
        exec("INSERT INTO NORIX_FIN.CIDADE (CODIGO_CIDADE, NOME, UF) VALUES (41, 'Paranavaí', 'PR')");
        exec("INSERT INTO NORIX_RH.FUNCIONARIO (ID_FUNCIONARIO, NOME) VALUES (3, 'Carla Expedição')");
        motorista(9711, 971, QStringLiteral("João Carreteiro"), QStringLiteral("12345678909"));
        exec("UPDATE NORIX_FIS.CTE_MOTORISTA SET CNH = '04512345678', PIS = '12074423578' WHERE ID_CTE_MOTORISTA = 9711");
        veiculo(9711, 971, QStringLiteral("ABC1D23"), QStringLiteral("03"));
        carta(9711, 971, 501, 0);
        carta(9719, 971, 509, 1);
        carta(9721, 972, 502, 0);
        exec("INSERT INTO NORIX_FIS.CTE_CARTA_FRETE_EMISSAO (ID_CTE_CARTA_FRETE_EMISSAO, ID_CTE_CARTA_FRETE, USUARIO, DATA) "
             "VALUES (900, 9721, 'JOANA', TRUNC(SYSDATE) - 1)");
        exec("INSERT INTO NORIX_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, ESPECIE, "
             "SEQUENCIAL_CARTA_FRETE) VALUES (70, 1, 502, 'CF', 9721)");
        exec("INSERT INTO NORIX_MAT.MATERIAL (CODIGO_MATERIAL, NOME) VALUES (8001, 'Óleo Diesel S10')");
        abastecimento(1, 3003, 0, 150, 0, QVariant());
        abastecimento(2, 3001, 1, QVariant(), 0, QVariant());
        abastecimento(3, 3002, 0, 80, 1, QVariant());
        abastecimento(4, 3004, 0, 60, 0, 70);
        abastecimento(5, 3005, 0, 90.5, 0, QVariant());
        session_->commit();
    }
    void carta(int id, int cte, int numero, int frotaPropria)
    {
        exec("INSERT INTO NORIX_FIS.CTE_CARTA_FRETE (SEQUENCIAL_CARTA_FRETE, ID_CTE, NUMERO_CARTA_FRETE, DATA_EMISSAO, "
             "SUBCONTRATADO_FROTA_PROPRIA, VALOR_TOTAL_SUBCONTRATACAO, VALOR_COMBINADO, VALOR_PEDAGIO, VALOR_ADIANTAMENTO, "
             "ID_FUNCIONARIO) VALUES (:1, :2, :3, TRUNC(SYSDATE), :4, 1000, 1000, 45.5, 300, 3)",
             {id, cte, numero, frotaPropria});
    }
    void abastecimento(int id, int ordem, int completa, const QVariant& litros, int cancelado, const QVariant& nota)
    {
        exec("INSERT INTO NORIX_FIS.CTE_VIAGEM_ABASTECIMENTO (ID_CTE_VIAGEM_ABASTECIMENTO, ID_CTE_VIAGEM, CODIGO_ORDEM, "
             "ID_FORNECEDOR, CODIGO_MATERIAL, QUANTIDADE, COMPLETAR_TANQUE, CANCELADO, SEQUENCIAL_NOTA_ENTRADA, NOME_GERENTE) "
             "VALUES (:1, 8, :2, 610, 8001, :3, :4, :5, :6, 'Rui Gerente')",
             {id, ordem, litros, completa, cancelado, nota});
    }
    void direitoSegundaVia() { exec("INSERT INTO NORIX_FIS.PARAMETROS_USUARIO_2VIA (USUARIO) VALUES ('NORIX_DEMO')"); }
    static void alterna(ui::TCheckBox& caixa)
    {
        ASSERT_TRUE(caixa.Enabled()) << caixa.Name().toStdString();
        static_cast<QAbstractButton*>(caixa.Widget())->click();
    }
    // From the CT-e tab with the CT-e `ids` ticked: "Documentos", then in "Impressão de Documentos"
    // `caixas` acts on the boxes before the click on Imprime (or Visualiza).
    void imprime(const QList<int>& ids, bool imprimir, const std::function<void(TF_eDocImpressaoDocumentos&)>& caixas)
    {
        user.onModal("TF_eDocImpressaoDocumentos", [&](ui::TForm& f) {
            auto& j = static_cast<TF_eDocImpressaoDocumentos&>(f);
            caixas(j);
            gui::click(*(imprimir ? j.B_Imprime : j.B_Visualiza));
            return ui::mrCancel;
        });
        abreCom([](TF_eDoc& e) { e.gerenciarCTe(); }, [&](TF_eDoc& e) {
            gui::click(*e.b_DesmarcarTodos);
            for (int id : ids) {
                ASSERT_TRUE(e.Q_Cte->Locate("ID_CTE", id));
                e.Q_Cte->Edit();
                e.Q_Cte->FieldByName("SEL")->SetValue(1);
                e.Q_Cte->Post();
            }
            gui::click(*e.btnDocumentos);
        });
    }
    // The texts of every page printed, job by job.
    QList<QStringList> impressos()
    {
        QList<QStringList> r;
        for (const reporttest::PrintJob& j : spooler_.jobs) {
            QStringList t;
            for (const rpt::TPreparedPage& p : j.pages)
                t << p.Texts();
            r << t;
        }
        return r;
    }
    QList<QVariantList> emissoes() { return rows("SELECT ID_CTE_CARTA_FRETE, USUARIO FROM NORIX_FIS.CTE_CARTA_FRETE_EMISSAO ORDER BY 1, 2"); }
    reporttest::RecordingSpooler spooler_;
};

TEST_F(CartasFrete, NewLettersAreRegisteredPrintedOnesAskAndEveryLetterGetsItsEntryNote)
{
    direitoSegundaVia();
    session_->commit();
    user.expectMessage(QStringLiteral("O CT-e 973 Não esta com situação Autorizada! Por favor Verifique."));
    user.expectMessage(QStringLiteral("Carta Frete  Nº [502] já impressa.\nDeseja reimprimir?"))
        .withCaption(QStringLiteral("Reimpressão de Carta frete"))
        .withButtons(ui::mbYesNo)
        .withCheckBox(QStringLiteral("Modo Rascunho."), true, true)
        .answer(ui::mrYes);
    user.expectMessage(QStringLiteral("Processo Concluído!"));
    imprime({971, 972, 973}, true, [](TF_eDocImpressaoDocumentos& j) {
        EXPECT_FALSE(j.chkContrato->Enabled());
        EXPECT_TRUE(j.chkCartaFrete->Enabled() && j.chkCartaFrete->Checked());
        EXPECT_TRUE(j.chkAbastecimento->Enabled());
        alterna(*j.chkAbastecimento);
    });
    EXPECT_FALSE(session_->inTransaction()) << "work left uncommitted";
    const QList<QStringList> jobs = impressos();
    ASSERT_EQ(jobs.size(), 2);
    // The new letter first, as a freight letter valid for fuel, the own-fleet letter left out.
    const QStringList nova = jobs[0];
    const QString avisos = nova.join('\n');
    for (const char* t : {"VALIDO PARA TROCA EM POSTOS DE COMBUSTÍVEIS", "NÃO VALE PARA RECEBIMENTO DE FRETE",
                          "NO PAGAMENTO DE ADIANTAMENTO CHECAR NOTA FISCAL,"})
        EXPECT_TRUE(avisos.contains(QString::fromUtf8(t))) << t;
    for (const char* t : {"CARTA FRETE", "501", "João Carreteiro", "Transportes Silva & Filhos", "ABC1D23", "Peças de metal",
                          "Metalúrgica Santa Rita Ltda", "MOTORISTA", "ADIANTAMENTO DE FRETE", "Norix Transportes Ltda",
                          "1.000,00", "654,50", "Carla Expedição", "1234"})
        EXPECT_EQ(nova.count(QString::fromUtf8(t)) >= 1, true) << t << " | " << nova.join('|').toStdString();
    EXPECT_EQ(nova.count("CARTA FRETE"), 3);
    EXPECT_FALSE(nova.contains("Sem Valor"));
    EXPECT_FALSE(nova.contains("509"));
    // The printed one, in draft mode: a contract with its CIOT, without value.
    const QStringList reimpressa = jobs[1];
    EXPECT_EQ(reimpressa.count("CONTRATO DE TRANSPORTES"), 3);
    EXPECT_EQ(reimpressa.join('\n').count("REGISTRO NO CIOT: 123456789012"), 3);
    EXPECT_TRUE(reimpressa.contains("RODOVIÁRIO DE BENS"));
    EXPECT_EQ(reimpressa.count("Sem Valor"), 3);
    // One emission for the new letter by this user; the draft registered nothing.
    EXPECT_EQ(emissoes(), (QList<QVariantList>{{9711, "NORIX_DEMO"}, {9721, "JOANA"}}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX_FIS.CTE_CARTA_FRETE_EMISSAO WHERE DATA >= TRUNC(SYSDATE)"), (QList<QVariantList>{{1}}));
    // The new letter booked by an entry note; the printed one keeps the note it had.
    EXPECT_EQ(rows("SELECT SEQUENCIAL_CARTA_FRETE, NOTA_ENTRADA, ESPECIE, CODIGO_FORNECEDOR, VALOR_TOTAL FROM NORIX_MAT.NOTA_ENTRADA "
                   "WHERE SEQUENCIAL_CARTA_FRETE IS NOT NULL ORDER BY 1"),
              (QList<QVariantList>{{9711, 501, "CF", 600, 1000}, {9721, 502, "CF", QVariant(), QVariant()}}));
}

// A letter printed before: without the second-copy right it comes out "Sem Valor" with no question;
// with it the user decides, and only a valid reprint is registered.
TEST_F(CartasFrete, ReprintByRightAndAnswer)
{
    exec("INSERT INTO NORIX_FIS.CTE_CARTA_FRETE_EMISSAO (ID_CTE_CARTA_FRETE_EMISSAO, ID_CTE_CARTA_FRETE, USUARIO, DATA) "
         "VALUES (901, 9711, 'JOANA', TRUNC(SYSDATE) - 1)");
    session_->commit();
    const struct {
        const char* caso;
        bool direito;
        std::optional<ui::TModalResult> resposta;
        bool rascunho;
        int semValor;          // stamps printed, -1: nothing printed
        int novasEmissoes;
    } casos[] = {
        {"no right", false, std::nullopt, false, 3, 0},
        {"right, draft", true, ui::mrYes, true, 3, 0},
        {"right, valid copy", true, ui::mrYes, false, 0, 1},
        {"right, no", true, ui::mrNo, true, -1, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        exec("DELETE FROM NORIX_FIS.PARAMETROS_USUARIO_2VIA");
        if (c.direito)
            direitoSegundaVia();
        session_->commit();
        spooler_.jobs.clear();
        const int antes = int(emissoes().size());
        if (c.resposta)
            user.expectMessage(QStringLiteral("Carta Frete  Nº [501] já impressa.\nDeseja reimprimir?"))
                .withCheckBox(QStringLiteral("Modo Rascunho."), true, c.rascunho)
                .answer(*c.resposta);
        user.expectMessage(QStringLiteral("Processo Concluído!"));
        imprime({971}, true, [](TF_eDocImpressaoDocumentos& j) { alterna(*j.chkAbastecimento); });
        const QList<QStringList> jobs = impressos();
        if (c.semValor < 0) {
            EXPECT_TRUE(jobs.isEmpty());
        } else {
            ASSERT_EQ(jobs.size(), 1);
            EXPECT_EQ(jobs[0].count("Sem Valor"), c.semValor);
            EXPECT_TRUE(jobs[0].contains("501"));
        }
        EXPECT_EQ(int(emissoes().size()) - antes, c.novasEmissoes);
        user.verify();
    }
}

// A carrier that removes the header: the issuer's block shows on a contract (CIOT) only, and no
// copy shows the contract title.
TEST_F(CartasFrete, TheCarriersHeaderSwitchKeepsTheIssuerForContractsOnly)
{
    exec("UPDATE NORIX_VEN.PARAMETROS SET SEQUENCIAL_TRANSPORTADORA = 70, RETIRAR_CABECALHO_CARTA_FRETE = 1");
    exec("DELETE FROM NORIX_FIS.CTE_CARTA_FRETE_EMISSAO");
    session_->commit();
    QList<QStringList> paginas;
    user.onModal("TF_Preview", [&](ui::TForm& f) {
        for (const rpt::TPreparedPage& p : edoctest::relatorioDaPrevia(f)->Pages())
            paginas << p.Texts();
        return ui::mrCancel;
    });
    user.expectMessage(QStringLiteral("Processo Concluído!"));
    imprime({971, 972}, false, [](TF_eDocImpressaoDocumentos& j) { alterna(*j.chkAbastecimento); });
    ASSERT_EQ(paginas.size(), 2);
    EXPECT_TRUE(paginas[0].contains("501"));
    EXPECT_FALSE(paginas[0].contains("Norix Transportes Ltda"));
    EXPECT_FALSE(paginas[0].contains("MOTORISTA"));
    EXPECT_FALSE(paginas[0].contains("CARTA FRETE"));
    EXPECT_TRUE(paginas[0].join('\n').contains("VALIDO PARA TROCA EM POSTOS DE COMBUSTÍVEIS"));
    EXPECT_TRUE(paginas[1].contains("502"));
    EXPECT_EQ(paginas[1].count("Norix Transportes Ltda"), 3);
    EXPECT_TRUE(paginas[1].contains("RODOVIÁRIO DE BENS"));
    EXPECT_FALSE(paginas[1].contains("CONTRATO DE TRANSPORTES"));
    // A preview registers the new letters as a print does.
    EXPECT_EQ(emissoes(), (QList<QVariantList>{{9711, "NORIX_DEMO"}, {9721, "NORIX_DEMO"}}));
}

// The fuelling orders of the trip, neither cancelled nor booked, in order of their code, a dividing
// line after every odd one; a trip with none left says so.
TEST_F(CartasFrete, FuellingOrdersOfTheTrip)
{
    QList<QStringList> paginas;
    int divisas = 0;
    user.onModal("TF_Preview", [&](ui::TForm& f) {
        rpt::TReport* r = edoctest::relatorioDaPrevia(f);
        EXPECT_EQ(r->Name(), "ppRViagemAbastecimento");
        for (const rpt::TPreparedPage& p : r->Pages()) {
            paginas << p.Texts();
            divisas += int(p.FindAll("ppLineDivisaAbastecimento").size());
        }
        gui::savePicture(f, picturePath("abastecimento.png"));
        return ui::mrCancel;
    });
    user.expectMessage(QStringLiteral("Processo Concluído!"));
    imprime({971}, false, [](TF_eDocImpressaoDocumentos& j) { alterna(*j.chkCartaFrete); });
    QStringList todas;
    for (const QStringList& p : paginas)
        todas << p;
    EXPECT_EQ(todas.filter(QRegularExpression("^Nº \\d+$")), QStringList({"Nº 3001", "Nº 3003", "Nº 3005"}));
    for (const char* t : {"ORDEM DE ABASTECIMENTO", "COMPLETAR O TANQUE", "150 LITROS", "90,5 LITROS", "Posto Estrela",
                          "Paranavaí - PR", "Óleo Diesel S10", "João Carreteiro", "Motorista: João Carreteiro",
                          "CPF: 12345678909", "Rui Gerente", "CNPJ: 12.345.678/0001-95", "ABC1D23"})
        EXPECT_TRUE(todas.contains(QString::fromUtf8(t))) << t << " | " << todas.join('|').toStdString();
    EXPECT_EQ(divisas, 2);   // after the first and the third
    EXPECT_TRUE(spooler_.jobs.empty());
    // Nothing left to fuel: the window still lists the trip, the manager says there is nothing.
    exec("UPDATE NORIX_FIS.CTE_VIAGEM_ABASTECIMENTO SET CANCELADO = 1");
    session_->commit();
    paginas.clear();
    user.expectMessage(QStringLiteral("Não foi Encontrado Dados para a Impressão!"));
    user.expectMessage(QStringLiteral("Processo Concluído!"));
    imprime({971}, true, [](TF_eDocImpressaoDocumentos& j) { alterna(*j.chkCartaFrete); });
    EXPECT_TRUE(paginas.isEmpty());
    EXPECT_TRUE(spooler_.jobs.empty());
}

} // namespace
