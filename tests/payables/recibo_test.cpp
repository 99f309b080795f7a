// Payment receipts and the cheque request of the payables list on the demo database: titles
// picked in the grid with Ctrl+click, "&Recibo" in the configured layout (the date dialog first for
// layouts C and D), the preview's pages and the PDF text read back; the cheque request marking
// titles only after a good print.
#include <QPainter>
#include <QTemporaryDir>

#include "framework/U_Preview.h"
#include "payables/U_Titulo_Pagar_DataPagamento.h"
#include "platform/report/Report.h"
#include "tests/payables/payables_fixture.h"
#include "tests/report/report_fixture.h"

using namespace pagar;

namespace {

// The tests set up payments and a layout in the demo database, mark titles in the grid with
// simulated mouse events, press a print button and compare what came out with the expected wording
// and amounts. The usual path runs from paga, liquida and layout, which write the rows, through
// seleciona, which leaves the marked titles in the list, to recibo, which clicks and hands back
// the preview's contents as a value. Dialog handlers and expected messages must be registered
// before the click, because the windows open and close inside it. The list and its selection stay
// as they are between two calls of recibo in the same test, so a second print can change just the
// layout or the date.
class Recibos : public TituloPagarTest {
protected:
    void SetUp() override
    {
        TituloPagarTest::SetUp();
        // The receipts print this row, so the values are tied to later expectations: the street
        // and number come back as "Av. Colombo 5790" and the registration 9012345678 as
        // "90123456-78" in layout F.
        exec("UPDATE NORIX_FIS.EMPRESA SET ENDERECO = 'Av. Colombo', NUMERO = '5790', CEP = '87013-000', "
             "TELEFONE = '(44) 3220-1000', TIPO_PESSOA = 'J', INSCRICAO_ESTADUAL = '9012345678' WHERE CODIGO_EMPRESA = 1");
        // The company prints receipts: the list shows "&Recibo".
        exec("UPDATE NORIX.CONFIG_NORIX SET RECIBO_TITULO_PAGAR = 1");
    }
    // Ctrl+click on the rows of `chaves`, the last one left current.
    void seleciona(const QList<int>& chaves)
    {
        listaTudo();
        // Ctrl+click toggles a row. Without this reset, a title still marked from an earlier call,
        // as in the loop over the layouts, would be switched off by its own click.
        lista().DBGrid1->SelectedRows().Clear();
        // The cast is unchecked and relies on the grid being built on a Qt item view; scrollTo,
        // visualRect and viewport below come from that class.
        auto* grade = static_cast<QAbstractItemView*>(lista().DBGrid1->Widget());
        for (int chave : chaves) {
            db::TQuery* q = lista().MainTable;
            int linha = 0;
            // The records are walked from the first one while linha counts those passed, so a
            // title in third place gives row 2. This holds as long as the grid shows the records
            // in the order of the dataset.
            for (q->First(); !q->Eof() && q->FieldByName("SEQUENCIAL_TITULO_PAGAR")->AsInteger() != chave; q->Next())
                ++linha;
            // A failed ASSERT returns from this helper only; the calling test goes on with
            // whatever rows were clicked before.
            ASSERT_FALSE(q->Eof()) << chave;
            // visualRect answers in viewport coordinates, so the row has to be scrolled into view
            // before its centre is taken; otherwise the click could fall outside the visible area.
            grade->scrollTo(grade->model()->index(linha, 1));
            QWidget* alvo = grade->viewport();
            const QPoint ponto = grade->visualRect(grade->model()->index(linha, 1)).center();
            for (auto tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                // Qt reports in the second button argument what is held down after the event: the
                // left button on the press, nothing on the release.
                QMouseEvent e(tipo, QPointF(ponto), alvo->mapToGlobal(QPointF(ponto)), Qt::LeftButton,
                              tipo == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::ControlModifier);
                // sendEvent delivers at once and does not take ownership, so the event may live on
                // the stack and the row is handled before the next title is looked up.
                QCoreApplication::sendEvent(alvo, &e);
            }
        }
    }
    // The configuration is read again at each print: the tests switch from layout C to D with the
    // selection untouched, and the next click already follows the new value.
    void layout(const char* nome) { exec("UPDATE NORIX.CONFIG_NORIX SET IMPRIME_RECIBO_PAGAR = :1", {QString::fromLatin1(nome)}); }
    // "&Recibo" clicked: the preview's pages (empty when none showed) and their PDF text.
    struct Impresso {
        bool mostrou = false;
        int paginas = 0;
        QString texto;            // the prepared pages' texts
        QStringList porPagina;    // the same, a page each
        QString pdf;              // what pdftotext reads from the same pages
        rpt::TPreparedReport pages;
    };
    Impresso recibo()
    {
        Impresso out;
        // The handler runs while the click below is in progress, which keeps its reference to the
        // local result valid. If the print is refused it never runs, and mostrou keeps its initial
        // false.
        user.onModal("TF_Preview", [&](ui::TForm& f) {
            rpt::TReport* r = static_cast<TF_Preview&>(f).ppViewer1->Report();
            out.mostrou = true;
            // The pages are kept in the result so that callers can search for single items or draw
            // a page after the preview has gone.
            out.pages = r->Pages();
            out.paginas = int(r->Pages().size());
            // The separator between items matters to the expectations: "Título(s): | LV-3305"
            // demands two neighbouring items, not one running text.
            for (const rpt::TPreparedPage& p : r->Pages())
                out.porPagina << p.Texts().join(" | ");
            out.texto = out.porPagina.join("\n");
            // The directory is deleted with its contents when this object goes out of scope, so
            // the PDF has to be written and read back inside the handler.
            QTemporaryDir dir;
            const QString arquivo = dir.filePath("recibo.pdf");
            r->PrintToPdf(arquivo);
            // Collapsing line breaks and repeated blanks lets a phrase such as "três mil e
            // oitocentos reais" match even where the PDF wraps it.
            out.pdf = reporttest::pdfText(arquivo).simplified();
            return ui::mrCancel;
        });
        gui::click(*lista().B_Recibo);
        return out;
    }
    // A payment of `titulo` dated `dias` before today, as settlement type `tipo` (21 transfer).
    void paga(int id, int titulo, int dias, double valor, int tipo = 21, const QString& obs = {})
    {
        // The bank movement is stored first because the payment row names it. Its key is 80000
        // plus id and its document is "D" plus id: id 11 gives movement 80011 and document D11, so
        // id must not repeat among the stored rows.
        exec("INSERT INTO NORIX_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, DATA, ESPECIE, "
             "DOCUMENTO, VALOR) VALUES (:1, 3101, TRUNC(SYSDATE) - :2, 'TED', :3, :4)",
             {80000 + id, dias, QStringLiteral("D%1").arg(id), valor});
        // Parameter 5 fills both the gross and the net value, so these payments carry no
        // difference between them. An empty note is stored as NULL.
        exec("INSERT INTO NORIX_FIN.PAGAMENTO_TITULO (ID_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_MOVIMENTO_BANCARIO, "
             "CODIGO_INDICE, DATA_PAGAMENTO, VALOR_BRUTO, VALOR_LIQUIDO, CODIGO_TIPO_BAIXA, OBSERVACAO) "
             "VALUES (:1, :2, :3, 1, TRUNC(SYSDATE) - :4, :5, :5, :6, :7)",
             {id, titulo, 80000 + id, dias, valor, tipo, obs.isEmpty() ? QVariant() : QVariant(obs)});
    }
    // Only the settlement date is set here; the payments come from paga. Giving both the same
    // number of days makes that payment fall on the settlement day, which decides the wording of
    // layout C.
    void liquida(int titulo, int dias) { exec("UPDATE NORIX_FIN.TITULO_PAGAR SET DATA_BAIXA = TRUNC(SYSDATE) - :1 WHERE SEQUENCIAL_TITULO_PAGAR = :2", {dias, titulo}); }
    // The date dialog answered with its proposed date.
    void aceitaData(QString* proposta = nullptr)
    {
        // The pointer is captured by value and written while the dialog is open, so the string it
        // points to must still exist when recibo is called.
        user.onModal("TF_Titulo_Pagar_DataPagamento", [proposta](ui::TForm& f) {
            auto& d = static_cast<TF_Titulo_Pagar_DataPagamento&>(f);
            if (proposta)
                *proposta = d.data_pagamento->Text();
            // The dialog's own OK code sets the result, so the handler returns mrNone and leaves
            // the outcome to it.
            gui::click(*d.B_OK);
            return ui::mrNone;
        });
    }
    // A picture of the first page, to be looked at.
    static void salva(const Impresso& r, const QString& nome)
    {
        // There are no pages when the preview did not show, and taking the front of an empty list
        // would be undefined.
        if (r.pages.empty())
            return;
        const rpt::TPreparedPage& p = r.pages.front();
        // The same factor of 1.5 has to be used for the image and for DrawPage, or the page would
        // be cut off or leave a margin. A new QImage holds undefined pixels, hence the white fill.
        QImage img(p.size.toSize() * 1.5, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter painter(&img);
        rpt::DrawPage(painter, p, 1.5);
        // Painting is ended explicitly so that the image is complete and no longer in use by the
        // painter when it is saved.
        painter.end();
        img.save(foto(nome));
    }
    // The argument counts backwards: dia(2) is the day before yesterday, in the format the date
    // dialog shows.
    static QString dia(int dias) { return QDate::currentDate().addDays(-dias).toString("dd/MM/yyyy"); }
};

TEST_F(Recibos, LayoutBPrintsOneReceiptPerPayeeWithItsOwnPaidTotalInFiguresAndWordsInTwoCopies)
{
    // Embalagens Catarinense (6005 paid 3,000.00 and 6006 paid 800.00) and Lubrificantes do Vale
    // (150.00 paid on title 6002): each receipt shows its own payee's total.
    paga(11, 6002, 1, 150);
    layout("LAYOUT_B");
    seleciona({6002, 6005, 6006});
    const Impresso r = recibo();
    ASSERT_TRUE(r.mostrou) << user.messages().join(" / ").toStdString();
    ASSERT_EQ(r.paginas, 2) << r.texto.toStdString();
    // Pages are found by document number, so the order of the payees does not matter. A page that
    // is not found gives an empty string, which fails the checks below instead of reading out of
    // range.
    const QString lubrivale = r.porPagina.filter("LV-3305").value(0), embalagens = r.porPagina.filter("EC-7781").value(0);
    // 150.00 paid and the demo's abatement occurrence of 25.00.
    EXPECT_TRUE(lubrivale.contains("R$ 175,00")) << lubrivale.toStdString();
    EXPECT_TRUE(lubrivale.contains("a importância líquida de R$ 175,00 (cento e setenta e cinco reais)"))
        << lubrivale.toStdString();
    EXPECT_FALSE(lubrivale.contains("3.800,00"));
    EXPECT_TRUE(embalagens.contains("a importância líquida de R$ 3.800,00 (três mil e oitocentos reais)"))
        << embalagens.toStdString();
    EXPECT_TRUE(embalagens.contains("AD-0031, EC-7781")) << embalagens.toStdString();
    // Both copies of a receipt share one page: the declaration appears twice here although the two
    // payees gave just two pages.
    EXPECT_EQ(embalagens.count("DECLARO, para os devidos fins de direito, ter recebido da firma"), 2);
    for (const char* t : {"1ª Via", "2ª Via", "Valor Recebido", "Título(s):", "Emissão(ões):", "Assinatura", "CPF/CNPJ:",
                          "Por ser verdade, firmo o presente recibo, dando ampla, geral e irrevogável quitação"})
        EXPECT_TRUE(embalagens.contains(QString::fromUtf8(t))) << t;
    EXPECT_TRUE(r.pdf.contains("três mil e oitocentos reais")) << r.pdf.toStdString();
    EXPECT_TRUE(r.pdf.contains("Av. Colombo 5790")) << r.pdf.toStdString();
    // The key list held the three titles.
    EXPECT_EQ(rows("SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 0 ORDER BY NUMERO"),
              (Rows{{6002}, {6005}, {6006}}));
    salva(r, "recibo_layout_b.png");
}

TEST_F(Recibos, ASelectionWithoutTheCurrentRowOrWithoutPaymentsPrintsNothing)
{
    layout("LAYOUT_B");
    listaTudo();
    // The title becomes the current row without being marked, which shows that the position of the
    // cursor alone does not count as a selection.
    posiciona(6005);
    user.expectMessage("ATENÇÃO: É necessário selecionar o(s) Título(s) !").withType(ui::mtInformation);
    EXPECT_FALSE(recibo().mostrou);

    // A title never paid: the paid total of its payee is 0.
    seleciona({6009});
    user.expectMessage("Não existe pagamento para o título CONV-9!").withType(ui::mtWarning);
    EXPECT_FALSE(recibo().mostrou);
}

TEST_F(Recibos, EachLayoutPrintsItsOwnTextAndTheAmountInWords)
{
    struct Caso {
        const char* layout;
        int paginas;
        QStringList textos;
    };
    const Caso casos[] = {
        {"LAYOUT_A", 1, {"R E C I B O", "Recebemos de COMERCIAL EXEMPLO LTDA", "A Importância de :", "(três mil reais)", "(dois mil reais)",
                         "Referente a:", "AD-0031", "BANCO", "C/ CORRENTE", "MARINGÁ, "}},
        {"LAYOUT_E", 1, {"Vencimento(s):", "(três mil e oitocentos reais)", "2ª Via"}},
        {"LAYOUT_F", 1, {"ter recebido da empresa", "Data de Emissão:", "Observação:", "Através das formas de Pagamento:",
                         "Tipo: Pagamento em cheque", "Documento: (CH) 000457", "Valor : 800,00", "Valor : 3.000,00",
                         "Inscrição Estadual", "90123456-78", "(três mil e oitocentos reais)", "MARINGÁ - PR"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.layout);
        layout(c.layout);
        seleciona({6005, 6006});
        const Impresso r = recibo();
        ASSERT_TRUE(r.mostrou) << user.messages().join(" / ").toStdString();
        EXPECT_EQ(r.paginas, c.paginas) << r.texto.toStdString();
        for (const QString& t : c.textos)
            EXPECT_TRUE(r.texto.contains(t)) << t.toStdString() << "\n" << r.texto.toStdString();
        // One phrase per layout is also looked for in the PDF: the fifth if there are more than
        // four, else the second. That is "(dois mil reais)" for layout A and "(três mil e
        // oitocentos reais)" for layout E.
        EXPECT_TRUE(r.pdf.contains(c.textos.value(c.textos.size() > 4 ? 4 : 1))) << r.pdf.toStdString();
        salva(r, QStringLiteral("recibo_%1.png").arg(QString::fromLatin1(c.layout).toLower()));
    }
}

TEST_F(Recibos, LayoutsCAndDAskThePaymentDateAndWordTheReceiptByTheHistory)
{
    // LV-3305 (6002, 1,000.00) paid twice: 400 ten days ago, 600 two days ago, settled then.
    paga(11, 6002, 10, 400, 21, "Primeira parcela");
    paga(12, 6002, 2, 600, 29, "Quitação");
    liquida(6002, 2);
    layout("LAYOUT_C");
    seleciona({6002});
    QString proposta;
    aceitaData(&proposta);
    Impresso r = recibo();
    // The latest payment and the settlement are both two days old, so that day is proposed and not
    // the one of the first payment.
    EXPECT_EQ(proposta, dia(2));
    ASSERT_TRUE(r.mostrou) << user.messages().join(" / ").toStdString();
    EXPECT_TRUE(r.texto.contains("referente ao pagamento final do(s):")) << r.texto.toStdString();
    // The amount is that of the payments on the chosen date: 600.00, not the 1,000.00 paid in all.
    EXPECT_TRUE(r.texto.contains("a importância líquida de R$ 600,00 (seiscentos reais)")) << r.texto.toStdString();
    // Type 29 leaves the document number out.
    EXPECT_TRUE(r.texto.contains("Pagamento em dinheiro do Banco 1 - Banco do Brasil")) << r.texto.toStdString();
    EXPECT_TRUE(r.texto.contains("Título No. LV-3305: ")) << r.texto.toStdString();
    EXPECT_TRUE(r.texto.contains("Quitação"));
    salva(r, "recibo_layout_c.png");

    // The earlier payment: partial; its wording and amount.
    user.onModal("TF_Titulo_Pagar_DataPagamento", [](ui::TForm& f) {
        auto& d = static_cast<TF_Titulo_Pagar_DataPagamento&>(f);
        d.data_pagamento->SetDate(core::TDateTime::fromQDateTime(QDateTime(QDate::currentDate().addDays(-10), QTime())));
        gui::click(*d.B_OK);
        return ui::mrNone;
    });
    r = recibo();
    // The title is still settled, but the chosen day is not its settlement day, so the receipt
    // says partial.
    EXPECT_TRUE(r.texto.contains("referente ao pagamento parcial do(s):")) << r.texto.toStdString();
    EXPECT_TRUE(r.texto.contains("R$ 400,00 (quatrocentos reais)")) << r.texto.toStdString();
    EXPECT_TRUE(r.texto.contains("Transferência bancária Nº D11 do Banco 1 - Banco do Brasil"));

    // Layout D: one receipt, every form of payment listed under the header.
    layout("LAYOUT_D");
    aceitaData();
    r = recibo();
    ASSERT_TRUE(r.mostrou);
    EXPECT_EQ(r.paginas, 1);
    EXPECT_TRUE(r.texto.contains("referente ao pagamento final do(s):")) << r.texto.toStdString();
    // A single declaration means a single copy, unlike layout B with its two.
    EXPECT_EQ(r.texto.count("DECLARO"), 1);
    EXPECT_TRUE(r.texto.contains("Título(s): | LV-3305")) << r.texto.toStdString();
    EXPECT_TRUE(r.pdf.contains("seiscentos reais")) << r.pdf.toStdString();
    salva(r, "recibo_layout_d.png");
}

TEST_F(Recibos, TheWordingIsTotalForOnePaymentOnTheSettlementDayAndParcialForAnOpenTitle)
{
    struct Caso {
        const char* nome;
        bool liquidado;
        const char* referente;
    };
    for (const Caso& c : {Caso{"total", true, "referente ao pagamento total do(s):"},
                          Caso{"aberto", false, "referente ao pagamento parcial do(s):"}}) {
        SCOPED_TRACE(c.nome);
        // Both passes use payment id 21, so the rows of the first pass must go before the second
        // inserts them again. The payment is deleted ahead of the movement 80021 it names, and the
        // settlement date is emptied for the open case.
        exec("DELETE FROM NORIX_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = 6009");
        exec("DELETE FROM NORIX_FIN.MOVIMENTO_BANCARIO WHERE SEQUENCIAL_MOVIMENTO_BANCARIO = 80021");
        exec("UPDATE NORIX_FIN.TITULO_PAGAR SET DATA_BAIXA = NULL WHERE SEQUENCIAL_TITULO_PAGAR = 6009");
        // 1,800.00 pays the title in full in one payment, while 500.00 leaves a balance and no
        // settlement date is set.
        paga(21, 6009, 3, c.liquidado ? 1800 : 500);
        if (c.liquidado)
            liquida(6009, 3);
        layout("LAYOUT_C");
        seleciona({6009});
        aceitaData();
        const Impresso r = recibo();
        ASSERT_TRUE(r.mostrou) << user.messages().join(" / ").toStdString();
        EXPECT_TRUE(r.texto.contains(QString::fromUtf8(c.referente))) << r.texto.toStdString();
    }
}

TEST_F(Recibos, LayoutCRefusesATitleWithoutCountedPaymentsAndTheDialogWantsADate)
{
    layout("LAYOUT_C");
    seleciona({6009});
    user.expectMessage("Não existe Pagamento nesta data!").withType(ui::mtWarning);
    EXPECT_FALSE(recibo().mostrou);

    seleciona({6006});
    // Starting from true makes the test fail as well when the date dialog never opens.
    bool fechou = true;
    user.onModal("TF_Titulo_Pagar_DataPagamento", [&](ui::TForm& f) {
        auto& d = static_cast<TF_Titulo_Pagar_DataPagamento&>(f);
        d.data_pagamento->SetDate(core::TDateTime());
        user.expectMessage("Informe uma data válida !").withType(ui::mtError);
        gui::click(*d.B_OK);
        // The result is read straight after the click: a refused OK leaves it at mrNone, which
        // means that the dialog is still open. The mrCancel returned afterwards is what leaves it.
        fechou = d.ModalResult() != ui::mrNone;
        return ui::mrCancel;
    });
    EXPECT_FALSE(recibo().mostrou);
    EXPECT_FALSE(fechou);
}

TEST_F(Recibos, TheChequeRequestMarksItsTitlesOnlyAfterAGoodPrint)
{
    reporttest::RecordingSpooler spooler;
    seleciona({6008, 6009});
    // The toolbar keeps the button hidden; the list's caller presses it.
    EXPECT_FALSE(lista().b_solicitacao->Visible());
    // The cancelled attempt comes first: it must leave no job and no marked title, so the marks
    // found at the end can only come from the second click with the same selection.
    user.expectPrinter().cancel();
    lista().b_solicitacao->Click();
    EXPECT_TRUE(spooler.jobs.empty());
    EXPECT_EQ(committed("SELECT COUNT(*) FROM NORIX_FIN.TITULO_PAGAR WHERE PEDIDO_CHEQUE = 1"), (Rows{{0}}));

    user.expectPrinter().answer("Impressora Financeiro");
    lista().b_solicitacao->Click();
    // The size is asserted because the next line takes the first job; the total expected on it is
    // 750.00 + 1,800.00 = 2,550.00.
    ASSERT_EQ(spooler.jobs.size(), 1u);
    const QString texto = spooler.jobs[0].pages.at(0).Texts().join(" | ");
    for (const char* t : {"Solicitação de Cheque", "PREV-12", "CONV-9", "750,00", "1.800,00", "2.550,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    EXPECT_EQ(committed("SELECT SEQUENCIAL_TITULO_PAGAR FROM NORIX_FIN.TITULO_PAGAR WHERE PEDIDO_CHEQUE = 1 "
                        "ORDER BY 1"),
              (Rows{{6008}, {6009}}));
}

TEST_F(Recibos, LayoutCListsFourFormsOfPaymentAndNotesAndLayoutDListsThemAll)
{
    // Five payments of 100.00 on one day, with ids 31 to 35, are one more than layout C has lines
    // for.
    for (int i = 1; i <= 5; ++i)
        paga(30 + i, 6009, 1, 100, 21, QStringLiteral("Nota %1").arg(i));
    const auto linhas = [](const Impresso& r, const char* memo) {
        // A missing page or item counts as 0 lines; otherwise a text with three line breaks counts
        // as four.
        const rpt::TPageItem* i = r.pages.empty() ? nullptr : r.pages.front().Find(QLatin1String(memo));
        return i ? int(i->text.split('\n').size()) : 0;
    };
    layout("LAYOUT_C");
    seleciona({6009});
    aceitaData();
    Impresso r = recibo();
    ASSERT_TRUE(r.mostrou) << user.messages().join(" / ").toStdString();
    // The fifth payment is left out of the lines but not out of the sum, which stays at 500.00.
    EXPECT_EQ(linhas(r, "ppMemoFormas1"), 4);
    EXPECT_EQ(linhas(r, "ppMemoNotas2"), 4);
    EXPECT_TRUE(r.texto.contains("R$ 500,00 (quinhentos reais)")) << r.texto.toStdString();
    layout("LAYOUT_D");
    aceitaData();
    r = recibo();
    ASSERT_TRUE(r.mostrou);
    EXPECT_EQ(linhas(r, "ppMemoFormas1"), 5);
}

TEST_F(Recibos, TheServerFormatsTaxIdsAndRegistrationsAndGivesTheNetValue)
{
    struct Caso {
        const char* sql;
        QVariant esperado;
    };
    const Caso casos[] = {
        {"SELECT NORIX.FORMATA_CPF('12345678909') FROM DUAL", "123.456.789-09"},
        {"SELECT NORIX.FORMATA_CPF('1234') FROM DUAL", "1234"},
        {"SELECT NORIX.FORMATA_RG_INSCRICAO('9012345678', 'J', 'PR') FROM DUAL", "90123456-78"},
        {"SELECT NORIX.FORMATA_RG_INSCRICAO('110042490114', 'J', 'SP') FROM DUAL", "110.042.490.114"},
        {"SELECT NORIX.FORMATA_RG_INSCRICAO('123456789', 'F', 'PR') FROM DUAL", "12.345.678-9"},
        {"SELECT NORIX.FORMATA_RG_INSCRICAO('ISENTO', 'J', 'PR') FROM DUAL", "ISENTO"},
        // Paid: what its payments paid net; open: the value less the abatement (6002: 1,000 - 25).
        {"SELECT NORIX_FIN.VALOR_LIQUIDO_PAGAR(6006) FROM DUAL", 800},
        {"SELECT NORIX_FIN.VALOR_LIQUIDO_PAGAR(6002) FROM DUAL", 975},
    };
    // Both sides are compared as text, because the number type delivered by the database need not
    // be the int written in the table.
    for (const Caso& c : casos)
        EXPECT_EQ(value(QString::fromLatin1(c.sql)).toString(), c.esperado.toString()) << c.sql;
}

} // namespace
