// The certificate and transit-guide print dialog: its proposed parameters, its refusals, the page
// each configured layout name sets, the rows a print routine reads, and the footer block of the
// sanitary certificate on the matrix page, as text, in both positions of the billing method.
#include <QDate>

#include "edoc/U_eDoc.h"
#include "invoices/standalone/U_Rel_Nota_Avulsa_Certificado_Inspecao.h"
#include "core/TDateTime.h"
#include "tests/invoices/nota_avulsa_fixture.h"
#include "tests/support/MatrixQueue.h"
#include "tests/support/net/ManagerPeer.h"

using namespace notatest;

namespace {

using Janela = TF_Rel_Nota_Avulsa_Certificado_Inspecao;

// Drives the print dialog as a user would, over a database seeded with one emitted invoice (5001)
// and one that is not (5002), and checks what reaches the print routine and the printer queue. A
// test usually stores layout names with configura, puts its own lambda under one of them with
// registra, opens the dialog with mostra and prints with imprime. The lambda runs inside the print
// click, so it copies the page, query row or text it sees into locals that are checked afterwards.
// Name and routine must be in place before the click, and expected messages queued before it.
class Certificado : public NotaAvulsaTest {
protected:
    void SetUp() override
    {
        // Set before the base SetUp so the whole fixture runs under one day. The footer test
        // depends on it: 5 March 2026 is printed as "05", "Marco" and "2026".
        core::setClockForTesting(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
        NotaAvulsaTest::SetUp();
    }
    void TearDown() override
    {
        // The registry is reached through a function and outlives the test, while the lambdas in
        // it capture locals of the test by reference. A routine left behind could be called by a
        // later test after those locals are gone.
        for (const QString& n : registradas)
            RotinasCertificado().Remove(n);
        core::setClockForTesting(QDateTime());
        NotaAvulsaTest::TearDown();
    }
    void preenche() override
    {
        // The base rows must come first: the updates below change company 1 and client 100, and an
        // UPDATE that matches no row would pass without an error.
        NotaAvulsaTest::preenche();
        exec("UPDATE NORIX_FIS.EMPRESA SET CIDADE = 'Toledo', ENDERECO = 'Rua A', SIF = '1234', "
             "ESTABELECIMENTO_ORIGEM = 'FRIGORIFICO OESTE' WHERE CODIGO_EMPRESA = 1");
        // Each value differs from what the dialog proposes when the parameter is null (series 1, 0
        // degrees, 3 copies), so a test can tell a stored value from a fallback.
        exec("UPDATE NORIX_VEN.PARAMETROS SET SERIE_CERTIFICADO = 'B', GRAUS_CERTIFICADO = 4, VIAS_CERTIFICADO = 2, "
             "INFORMAR_NUMERO_SIF = 1 WHERE CODIGO_EMPRESA = 1");
        // The client's destination is found through its CEP: 80000-000 leads to city 41, which
        // gives "Curitiba - PR" in the rows and the footer.
        exec("INSERT INTO NORIX_FIN.CIDADE (CODIGO_CIDADE, NOME, UF) VALUES (41, 'Curitiba', 'PR')");
        exec("INSERT INTO NORIX_FIN.CEP (CEP, CODIGO_CIDADE) VALUES ('80000-000', 41)");
        exec("UPDATE NORIX_FIN.CLIENTE SET CEP = '80000-000', ENDERECO = 'Av. Sete', NUMERO = '70' "
             "WHERE CODIGO_CLIENTE = 100");
        // Product 1 has a certificate description and a volume kind; product 2 has neither, so its
        // row shows the plain description "Sebo" and an empty NATUREZA_VOLUME. One is edible and
        // the other is not, which the layout test needs.
        exec("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, DESCRICAO_CERTIFICADO, "
             "ESPECIE_VOLUME, COMESTIVEL) VALUES (1, 'P10', 'Dianteiro', 'CARNE BOVINA RESFRIADA', 'CX', 1)");
        exec("INSERT INTO NORIX_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, COMESTIVEL) "
             "VALUES (2, 'P20', 'Sebo', 0)");
        // Two lines share product 1 so that grouping has something to add up. The invoice's number
        // is 4001, the text looked for in the rows, the footer and the print job.
        nota(5001, "SITUACAO = 'I'");
        item(5001, 1, 1, "Dianteiro", 10, 250.5);
        item(5001, 2, 1, "Dianteiro", 5, 120);
        item(5001, 3, 2, "Sebo", 2, 40.25);
        // This invoice has a line too, so the "no products" refusal comes from its situation and
        // not from an empty invoice.
        nota(5002, "SITUACAO = 'G'");
        item(5002, 4, 1, "Dianteiro", 1, 10);
        commit();
    }
    void item(int nota, int seq, int produto, const char* descricao, double quantidade, double peso)
    {
        exec("INSERT INTO NORIX_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA, "
             "SEQUENCIAL_PRODUTO, DESCRICAO, CODIGO_UNIDADE_MEDIDA, QUANTIDADE, PESO, VALOR_TOTAL) "
             "VALUES (:1, :2, :3, :4, 'KG', :5, :6, 10)",
             {seq, nota, produto, QString::fromUtf8(descricao), quantidade, peso});
    }
    // The UPDATE has no WHERE and so sets every configuration row. The commit also takes in
    // whatever the test executed before the call, so a test can change other tables first and let
    // this commit them.
    void configura(const QString& guia, const QString& certificado, const QString& metodo = QStringLiteral("METODO_A"))
    {
        exec("UPDATE NORIX.CONFIG_NORIX SET IMPRIME_GUIA_TRANSITO = :1, IMPRIME_CERTIFICADO_INSPECAO = :2, "
             "CALCULO_FATURAMENTO = :3",
             {guia, certificado, metodo});
        commit();
    }
    void registra(const QString& nome, std::function<void(Janela&)> rotina)
    {
        RotinasCertificado().Registra(nome, std::move(rotina));
        // A name registered several times in one test is listed several times, so TearDown may
        // call Remove again for a name already gone.
        registradas << nome;
    }
    // The dialog for the invoice, shown modally; `age` acts as the user.
    void mostra(int nota, const std::function<void(Janela&)>& age)
    {
        const TDocumentoCertificado documento{nota, 1, QStringLiteral("Toledo - PR"), QStringLiteral("Comercial Exemplo")};
        // Each call builds a new dialog and frees it on return. Page settings therefore start
        // afresh from one call to the next, and anything a test wants from the dialog must be
        // copied out within `age`.
        core::Owned<Janela> janela(core::Create<Janela>(nullptr, documento));
        bool mostrou = false;
        // ShowModal does not return until the dialog is closed, so the handler has to be set
        // first. The flag matters because the expectations inside `age` would be skipped silently
        // if the dialog never opened.
        user.onModal("TF_Rel_Nota_Avulsa_Certificado_Inspecao", [&](ui::TForm& f) {
            mostrou = true;
            age(static_cast<Janela&>(f));
            return ui::mrCancel;
        });
        janela->ShowModal();
        EXPECT_TRUE(mostrou);
    }
    // Type 0 is the transit guide and 1 the sanitary certificate. The routine and any message come
    // up during the click, before this returns.
    static void imprime(Janela& j, int tipo)
    {
        j.rgTipoDocumento->SetItemIndex(tipo);
        gui::click(*j.B_Imprime);
    }
    // Collects the matrix jobs of the whole test, across all the dialogs it opens, so job counts
    // are cumulative.
    support::RecordingMatrixQueue fila;
    QStringList registradas;
};

TEST_F(Certificado, TheParametersAreProposedAndTheSifAskedOnlyWhenTheCompanySaysSo)
{
    // The stored parameters are proposed as they are. The type starts at -1, nothing chosen, which
    // is the state that makes the first print of the next test a refusal.
    mostra(5001, [](Janela& j) {
        EXPECT_EQ(j.edSerie->Text(), "B");
        EXPECT_EQ(j.edGrau1->Text(), "4");
        EXPECT_EQ(j.edGrau2->Text(), "GRAUS");
        EXPECT_EQ(j.edVias->Text(), "2");
        EXPECT_TRUE(j.EdtSif->Visible());
        EXPECT_TRUE(j.LblSIF->Visible());
        EXPECT_EQ(j.EdtSif->Text(), "1234");
        EXPECT_EQ(j.rgTipoDocumento->ItemIndex(), -1);
    });
    // Only the parameters are cleared; the company keeps its SIF 1234. The empty field below shows
    // that the flag hides the number and also keeps it from being filled in.
    exec("UPDATE NORIX_VEN.PARAMETROS SET SERIE_CERTIFICADO = NULL, GRAUS_CERTIFICADO = NULL, VIAS_CERTIFICADO = NULL, "
         "INFORMAR_NUMERO_SIF = 0 WHERE CODIGO_EMPRESA = 1");
    commit();
    mostra(5001, [](Janela& j) {
        EXPECT_EQ(j.edSerie->Text(), "1");
        EXPECT_EQ(j.edGrau1->Text(), "0");
        EXPECT_EQ(j.edVias->Text(), "3");
        EXPECT_FALSE(j.EdtSif->Visible());
        EXPECT_FALSE(j.LblSIF->Visible());
        EXPECT_EQ(j.EdtSif->Text(), "");
    });
}

TEST_F(Certificado, NothingIsPrintedWithoutATypeForAnInvoiceNotEmittedOrWithoutItsRoutine)
{
    // Both names are configured but never registered here, so the dialog gets as far as looking
    // for the routine and fails there.
    configura(QStringLiteral("ex_impressao_guia_transito_halvemont"), QStringLiteral("ex_impressao_certificado_sanitario_kwz_beef"));
    mostra(5001, [&](Janela& j) {
        user.expectMessage("Informe o tipo de Documento para imprimir!").withType(ui::mtInformation);
        gui::click(*j.B_Imprime);
        // The plug-in ships no routine: each kind ends in its own message and nothing reaches the printer.
        user.expectMessage("Não foi possível executar a impressão da(s) guia(s) de transito!").withType(ui::mtError);
        imprime(j, 0);
        user.expectMessage("Não foi possível executar a impressão do(s) certificado(s) sanitário!").withType(ui::mtError);
        imprime(j, 1);
        EXPECT_FALSE(j.RDprint1->Aberto());
    });
    // The certificate is still without a routine, yet the message is the one about products: the
    // check for rows comes before the search for the routine.
    mostra(5002, [&](Janela& j) {
        user.expectMessage("Não há produtos para imprimir!").withType(ui::mtError);
        imprime(j, 1);
    });
    EXPECT_TRUE(fila.jobs.empty());
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

TEST_F(Certificado, EachConfiguredLayoutNameSetsItsPage)
{
    struct Caso {
        int tipo;
        const char* nome;
        int linhas, colunas, lpp, cpi;
    };
    // From the dialog's own start (44 x 142, 6 lpi, 17 cpi); a guide starts from 44 x 136.
    const Caso casos[] = {
        {0, "ex_impressao_guia_transito_tamvek_para", 51, 136, 6, 17},
        {0, "ex_impressao_guia_transito_duvrano_pastovel", 57, 155, 8, 20},
        {0, "ex_impressao_guia_transito_kalvu", 44, 136, 6, 20},
        {0, "ex_impressao_guia_transito_kevormin", 64, 160, 8, 17},
        {0, "ex_ImpressaoGuiaTransitoTressik", 48, 133, 6, 17},
        {0, "ex_impressao_guia_transito_kwz_beef", 63, 140, 8, 17},     // the invoice has edible goods
        {0, "ex_impressao_guia_transito_vqz_alimentos", 44, 136, 6, 17},
        {0, "ex_nenhuma_guia", 44, 136, 6, 17},
        {1, "ex_impressao_certificado_sanitario_basquelm", 51, 142, 6, 17},
        {1, "ex_impressao_certificado_sanitario_duvrano_colmerid", 57, 155, 8, 20},
        {1, "ex_impressao_certificado_sanitario_xenotravio", 64, 133, 8, 17},
        {1, "ex_impressao_certificado_sanitario_vqz_alimentos", 48, 136, 6, 17},
        {1, "ex_outro_certificado", 44, 142, 6, 17},
    };
    for (const Caso& c : casos) {
        const QString nome = QString::fromLatin1(c.nome);
        // Only the kind under test gets a name, so the other kind's layout cannot influence the
        // page.
        configura(c.tipo == 0 ? nome : QString(), c.tipo == 1 ? nome : QString());
        // No expected page has a zero, so a routine that never ran fails the comparison instead of
        // passing on leftovers of the previous case.
        int linhas = 0, colunas = 0, lpp = 0, cpi = 0, comestivel = -1;
        // The routine is called after the layout name has been applied, so what it reads is the
        // final page.
        registra(nome, [&](Janela& j) {
            linhas = j.RDprint1->TamanhoQteLinhas;
            colunas = j.RDprint1->TamanhoQteColunas;
            lpp = j.RDprint1->TamanhoQteLPP;
            cpi = j.RDprint1->FonteTamanhoPadrao;
            comestivel = j.layout_comestivel;
        });
        mostra(5001, [&](Janela& j) { imprime(j, c.tipo); });
        EXPECT_EQ(std::tuple(linhas, colunas, lpp, cpi), std::tuple(c.linhas, c.colunas, c.lpp, c.cpi)) << c.nome;
        // The edible flag is checked just for the layouts named here. Invoice 5001 has edible
        // goods, and yet the flag is 1 for the guides and 0 for the certificate.
        if (nome.contains(QLatin1String("kwz")) || nome.contains(QLatin1String("vqz_alimentos"))) {
            EXPECT_EQ(comestivel, c.tipo == 0 ? 1 : 0) << c.nome;
        }
    }
    // Inedible goods only: the other beef layout.
    exec("UPDATE NORIX_VEN.PRODUTO SET COMESTIVEL = 0");
    // Commits the update above as well. The same layout name gave 63 lines while the invoice had
    // edible goods and gives 44 now, so the page depends on the goods and not on the name alone.
    configura(QStringLiteral("ex_impressao_guia_transito_kwz_beef"), QString());
    int linhas = 0;
    registra(QStringLiteral("ex_impressao_guia_transito_kwz_beef"), [&](Janela& j) { linhas = j.RDprint1->TamanhoQteLinhas; });
    mostra(5001, [&](Janela& j) { imprime(j, 0); });
    EXPECT_EQ(linhas, 44);

    // One dialog: a guide first, then a certificate of an unlisted name keeps the guide's columns.
    configura(QStringLiteral("ex_impressao_guia_transito_halvemont"), QStringLiteral("ex_outro_certificado"));
    int colunas = 0;
    registra(QStringLiteral("ex_outro_certificado"), [&](Janela& j) {
        linhas = j.RDprint1->TamanhoQteLinhas;
        colunas = j.RDprint1->TamanhoQteColunas;
    });
    mostra(5001, [&](Janela& j) {
        // The guide has no routine and ends in an error, but its page has already been applied by
        // then. The certificate printed next in the same dialog gets 136 columns, where the table
        // above expects 142 for this name in a new dialog.
        user.expectMessage("Não foi possível executar a impressão da(s) guia(s) de transito!");
        imprime(j, 0);
        imprime(j, 1);
    });
    EXPECT_EQ(std::pair(linhas, colunas), std::pair(44, 136));
}

TEST_F(Certificado, TheRoutineReadsOneRowPerProductGroupOfTheEmittedInvoice)
{
    // Only the certificate is printed, but the guide's name matters as well: it decides which
    // variant of the query the dialog opens.
    configura(QStringLiteral("ex_impressao_guia_transito_kalvu"), QStringLiteral("ex_certificado_teste"));
    QList<QStringList> linhas;
    bool temProdutoSif = false;
    registra(QStringLiteral("ex_certificado_teste"), [&](Janela& j) {
        db::TQuery* q = j.Q_Relatorio;
        temProdutoSif = q->FindField(QStringLiteral("CODIGO_PRODUTO_SIF")) != nullptr;
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList l;
            for (const char* c : {"DESCRICAO", "NATUREZA_VOLUME", "PONTO_EMBARQUE", "CONSIGNATARIO", "DESTINO",
                                  "ENDERECO_DESTINO", "NOTAS", "QUANTIDADE", "PESO", "QUANTIDADE_TOTAL", "PESO_TOTAL"})
                l << q->FieldByName(QLatin1String(c))->AsString();
            // CODIGO_PRODUTO_SIF exists in one variant of the query only. FieldByName raises an
            // error for a missing field, so the result of FindField is asked first.
            if (temProdutoSif)
                l << q->FieldByName(QStringLiteral("CODIGO_PRODUTO_SIF"))->AsString();
            linhas << l;
        }
    });
    mostra(5001, [&](Janela& j) { imprime(j, 1); });
    // The configured guide routine switches the dialog to the variant grouped by product and SIF.
    EXPECT_TRUE(temProdutoSif);
    const QList<QStringList> esperado = {
        {"CARNE BOVINA RESFRIADA", "CX", "Toledo - PR", "Atacado Paranaense Ltda", "Curitiba - PR", "Av. Sete 70",
         "4001", "15", "370,5", "2", "410,75", "P10/1234"},
        {"Sebo", "", "Toledo - PR", "Atacado Paranaense Ltda", "Curitiba - PR", "Av. Sete 70", "4001", "2", "40,25", "2",
         "410,75", "P20/1234"},
    };
    EXPECT_EQ(linhas, esperado);
}

// A matrix line with texts starting at the columns given, in order.
QString linha(std::initializer_list<std::pair<int, const char*>> partes)
{
    QString l;
    // Columns count from 1: for {34, "4001"} the line is padded to 33 characters and the text
    // fills 34 to 37. Padding never shortens, so a text whose column is already passed is simply
    // appended at the end; parts must come in ascending order and not overlap.
    for (const auto& [coluna, texto] : partes)
        l = l.leftJustified(coluna - 1, u' ') + QString::fromUtf8(texto);
    return l;
}

TEST_F(Certificado, TheSanitaryCertificateFooterLandsWhereEachBillingMethodPutsIt)
{
    // Prints one certificate whose routine writes nothing but the footer, and returns the first
    // page as text. `itens`, when given, receives the single texts with their row, column and
    // font, which the text form loses where they overlap.
    const auto rodape = [&](const QString& metodo, int imprimeDados, std::vector<rpt::TTextoMatricial>* itens = nullptr) {
        exec("UPDATE NORIX_VEN.PARAMETROS SET IMPRIME_DADOS_CERTIFICADO = :1 WHERE CODIGO_EMPRESA = 1", {imprimeDados});
        configura(QString(), QStringLiteral("ex_certificado_teste"), metodo);
        registra(QStringLiteral("ex_certificado_teste"), [](Janela& j) {
            // The footer is built from these members, which the routine has to fill before calling
            // it. Expected results: 1234.5 becomes "1.234,500" right-aligned in 15 characters, and
            // 17 becomes "17,00" in 10.
            j.Col = 2;
            j.Total_Peso = 1234.5;
            j.Total_Quantidade = 17;
            j.Consignatario_Ini = QStringLiteral("Atacado Paranaense Ltda");
            j.ImprimeTotaisCertificadoSanitario();
        });
        QStringList texto;
        mostra(5001, [&](Janela& j) {
            // The typed values are not printed as entered: "caminhão" comes out in capitals
            // without the accent, and 0830 as 08:30.
            gui::typeAndLeave(*j.edMeioTransporte, QStringLiteral("caminhão"));
            gui::typeAndLeave(*j.AdrockDateTimeEdit3, QStringLiteral("0830"));
            gui::typeAndLeave(*j.edNumeroLacre, QStringLiteral("L-77"));
            imprime(j, 1);
            // Copied while the dialog is still open, since mostra frees it together with its
            // printer component.
            texto = j.RDprint1->Texto(1);
            if (itens)
                *itens = j.RDprint1->Paginas().at(0);
        });
        return texto;
    };
    // Columns are the layout's plus the routine's margin of 2; rows 23 to 34, nothing elsewhere.
    QStringList metodoA(44);
    // The index is the row less one, so [22] is row 23. Rows not assigned stay empty, and
    // comparing whole lists also proves that nothing is printed on them.
    metodoA[22] = linha({{34, "4001"}, {62, "B"}, {78, "      1.234,500"}, {99, "     17,00"}, {115, "4 GRAUS"}});
    metodoA[25] = linha({{97, "Atacado Paranaense Ltda"}});
    metodoA[26] = linha({{35, "KESTUN"}});
    metodoA[28] = linha({{37, "CAMINHAO"}, {98, "Curitiba - PR"}});
    metodoA[29] = linha({{49, "08:30"}, {102, "L-77"}});
    metodoA[30] = linha({{89, "02"}});
    metodoA[33] = linha({{96, "05"}, {108, "Marco"}, {137, "2026"}});
    EXPECT_EQ(rodape(QStringLiteral("METODO_A"), 0), metodoA);

    QStringList metodoC(44);
    // Besides moving the columns, this method prints the issuer's city and the company name, which
    // the METODO_A page does not have.
    metodoC[22] = linha({{26, "4001"}, {46, "B"}, {68, "      1.234,500"}, {89, "     17,00"}, {105, "4 GRAUS"}});
    metodoC[25] = linha({{33, "Toledo - PR"}, {97, "Comercial Exemplo"}});
    metodoC[26] = linha({{27, "KESTUN"}, {101, "Atacado Paranaense Ltda"}});
    metodoC[27] = linha({{99, "Comercial Exemplo"}});
    metodoC[28] = linha({{30, "CAMINHAO"}, {94, "Curitiba - PR"}});
    metodoC[29] = linha({{40, "08:30"}, {91, "L-77"}});
    metodoC[30] = linha({{81, "02"}});
    metodoC[33] = linha({{89, "05"}, {99, "Marco"}, {124, "2026"}});
    EXPECT_EQ(rodape(QStringLiteral("METODO_C"), 0), metodoC);

    // With the issuer's data: its city, name and registration, and the road prefix on the transport
    // (these overlap other texts on the form, so they are read as the items written).
    std::vector<rpt::TTextoMatricial> itens;
    rodape(QStringLiteral("METODO_C"), 1, &itens);
    // True only if the first item with this row, column and text is in the 17 cpi font. A false
    // result can therefore mean a missing item or one in another font.
    const auto escrito = [&](int l, int c, const char* t) {
        for (const auto& i : itens)
            if (i.linha == l && i.coluna == c && i.texto == QString::fromUtf8(t))
                return i.fonte == rpt::S17cpp;
        return false;
    };
    // The issuer's data also shifts texts: the city moves from column 33 to 39 and the company
    // name from 97 to 105 on the same row.
    EXPECT_TRUE(escrito(26, 39, "Toledo - PR"));
    EXPECT_TRUE(escrito(26, 105, "Comercial Exemplo"));
    EXPECT_TRUE(escrito(28, 49, "S.I.F. 1234"));
    EXPECT_TRUE(escrito(28, 105, "Comercial Exemplo"));
    EXPECT_TRUE(escrito(29, 41, "Rodoviario - CAMINHAO"));
    // The transport with the prefix, at column 41, takes the place of the plain one at column 30;
    // the two are not both written.
    EXPECT_FALSE(escrito(29, 30, "CAMINHAO"));
    // One job for each call of rodape. The third is the one with the issuer's data, so the prefix
    // is looked for in jobs[2].
    ASSERT_EQ(fila.jobs.size(), 3u);
    EXPECT_TRUE(fila.jobs[2].escp.contains("Rodoviario - CAMINHAO"));
}

TEST_F(Certificado, TheConsigneeCheckAndTheLineCleanerServeTheRoutines)
{
    configura(QString(), QStringLiteral("ex_certificado_teste"));
    QList<bool> diversos;
    registra(QStringLiteral("ex_certificado_teste"), [&](Janela& j) {
        // Both starting values differ from the current row, so the first call turns
        // ImprimeDiversos on and fills the final consignee and destination from the row.
        j.Consignatario_Ini = QStringLiteral("Outro Cliente");
        j.Destino_Ini = QStringLiteral("Londrina - PR");
        j.VerificaDiversos();
        diversos << j.ImprimeDiversos << (j.Consignatario_Fim == u"Atacado Paranaense Ltda")
                 << (j.Destino_Fim == u"Curitiba - PR");
        // Only the first call decides.
        j.Destino_Ini = QStringLiteral("Curitiba - PR");
        j.VerificaDiversos();
        diversos << j.ImprimeDiversos;
    });
    mostra(5001, [&](Janela& j) { imprime(j, 1); });
    EXPECT_EQ(diversos, QList<bool>({true, true, true, true}));

    // Each CR or LF becomes one space, so the length stays the same and later columns do not move.
    // The scan covers as many positions as the trimmed text has, counted from the start of the
    // untrimmed one: "  x\ny  " trims to 3 characters, so indexes 0 to 2 are scanned and the line
    // feed at 3 stays.
    const std::pair<const char*, const char*> linhas[] = {
        {"a\r\nb", "a  b"},
        {"  x\ny  ", "  x\ny  "},   // only the first trimmed-length positions are looked at
        {"abc\n", "abc\n"},        // past the trimmed length it stays
        {"", ""},
    };
    for (const auto& [entrada, saida] : linhas)
        EXPECT_EQ(Janela::RemoveChar(QString::fromLatin1(entrada)), QString::fromLatin1(saida)) << entrada;
}

TEST_F(Certificado, TheManagersCertificatesButtonPrintsTheInvoiceOpenedFromTheList)
{
    exec("UPDATE NORIX_MAT.NOTA_SAIDA SET ESPECIE = 'NFe', ID_NOTA_FISCAL = 9501 WHERE SEQUENCIAL_NOTA_SAIDA = 5001");
    exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, ORIGEM, CODIGO_EMPRESA, SEQUENCIAL_NOTA) "
         "VALUES (9501, 'A', 'A', 1, 5001)");
    // The company issues NF-e: the manager's operations show, talking to the local stand-in.
    support::ManagerPeer peer;
    // Made anew on each run; the peer and the parameter row must get the same value or the
    // manager's login would not match.
    const QString senha = QStringLiteral("segredo-%1").arg(QDateTime::currentMSecsSinceEpoch());
    // The peer is given the company's registration as digits only, while the company row holds it
    // with punctuation.
    peer.setCredenciais("12345678000195", "grupo", "usuario", senha);
    exec("UPDATE NORIX_FIS.EMPRESA SET CGC = '12.345.678/0001-95' WHERE CODIGO_EMPRESA = 1");
    exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_NFE = 1 WHERE CODIGO_EMPRESA = 1");
    // The port is the one the peer is listening on, so the peer has to exist before this row is
    // written.
    exec("INSERT INTO NORIX_NFE.PARAMETROS (CODIGO_EMPRESA, EDOC_USUARIO, EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, EDOC_SENHA, "
         "EDOC_DELIMITADOR, IDENTIFICACAO_AMBIENTE_NFE) VALUES (1, 'usuario', '127.0.0.1', :1, 'grupo', :2, '|', 2)",
         {QString::number(peer.port()), senha});
    configura(QString(), QStringLiteral("ex_certificado_teste"));
    QStringList impresso;
    registra(QStringLiteral("ex_certificado_teste"), [&](Janela& j) {
        // Writes the invoice number so that the job has content to search for. The document is
        // read here because this dialog is created by the program and not by mostra.
        j.RDprint1->Imp(1, 1, j.Q_Relatorio->FieldByName(QStringLiteral("NOTAS"))->AsString());
        impresso << j.Documento().Cidade << j.Documento().NomeEmpresa;
    });
    auto& l = listaAberta();
    for (ui::TCheckBox* c : {l.CkbAbertas, l.CkbDivergentes, l.CkbEmEmissao, l.CkbEmitidas, l.CkbCanceladas, l.CkbDenegadas})
        c->SetChecked(c == l.CkbEmitidas);
    gui::click(*l.B_Localiza);
    ASSERT_TRUE(l.Q_Nota_Saida->Locate("SEQUENCIAL_NOTA_SAIDA", 5001));
    int certificados = 0;
    // Both handlers are set before the first click because the dialogs nest: the certificate opens
    // and closes within the click on BtnCertificados, while the manager is still open.
    user.onModal("TF_Rel_Nota_Avulsa_Certificado_Inspecao", [&](ui::TForm& f) {
        ++certificados;
        imprime(static_cast<Janela&>(f), 1);
        return ui::mrCancel;
    });
    user.onModal("TF_eDoc", [&](ui::TForm& f) {
        auto& edoc = static_cast<TF_eDoc&>(f);
        EXPECT_TRUE(edoc.BtnCertificados->Visible());
        gui::click(*edoc.BtnCertificados);
        // The manager is closed by its own button, so its handler returns mrNone, while the
        // certificate's handler closes its dialog by returning mrCancel.
        gui::click(*edoc.B_Sair);
        return ui::mrNone;
    });
    gui::click(*l.b_eDoc);
    EXPECT_EQ(certificados, 1);
    // City and company name come from the list and the manager here, and must equal the values
    // that mostra passes by hand in the other tests.
    EXPECT_EQ(impresso, QStringList({QStringLiteral("Toledo - PR"), QStringLiteral("Comercial Exemplo")}));
    ASSERT_EQ(fila.jobs.size(), 1u);
    EXPECT_TRUE(fila.jobs[0].escp.contains("4001"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join(u'\n').toStdString();
}

} // namespace
