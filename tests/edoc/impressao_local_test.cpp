// The print panel of a company without NF-e: the ticked invoices printed on their category's
// stored layout on the custom paper form, each then printed ('A'); a missing or unreadable layout
// stops the run with its message; printed invoices cancelled; the layout list and its designer.
// Rows read back after the windows closed; pages as the test spooler received them.
#include "edoc/layouts/U_LayoutNotaFiscal.h"
#include "edoc/dialogs/U_eDocCancelamento.h"
#include "edoc/dialogs/U_eDocValidaNumeroNota.h"
#include "tests/edoc/EDocWindow.h"
#include "tests/report/report_fixture.h"

namespace {

using edoctest::EDocWindow;

// The system's printers are the one matrix printer of the shop floor.
class Impressoras : public reporttest::RecordingSpooler {
public:
    QStringList PrinterNames() const override { return {QStringLiteral("Matricial")}; }
};

const char* const kModelo = R"(object TReport NotaFormulario
  DataPipeline = 'RBpp_NotaFiscal'
  LeftMargin = 5
  TopMargin = 5
  RightMargin = 5
  BottomMargin = 5
  object TBand Detail
    Height = 160
    NewPageEachRecord = True
    object TDBText Numero
      Left = 140
      Top = 4
      Width = 30
      Height = 5
      Font = 'Courier New' 10 Bold
      DataField = 'NUMERO_DOCUMENTO'
    end
    object TDBText Destinatario
      Left = 10
      Top = 20
      Width = 120
      Height = 5
      Font = 'Courier New' 10
      DataField = 'NOME_DEST'
    end
    object TSubReport Itens
      Left = 10
      Top = 40
      Width = 160
      Height = 5
      Font = 'Courier New' 10
      DataPipeline = 'RBpp_ItemNota'
      object TBand Detail
        Height = 5
        object TDBText Descricao
          Left = 0
          Top = 0
          Width = 100
          Height = 5
          Font = 'Courier New' 9
          DataPipeline = 'RBpp_ItemNota'
          DataField = 'DESCRICAO'
        end
        object TDBText Valor
          Left = 130
          Top = 0
          Width = 30
          Height = 5
          Alignment = Right
          Font = 'Courier New' 9
          DataPipeline = 'RBpp_ItemNota'
          DataField = 'VALOR_TOTAL'
        end
      end
    end
    object TDBText Total
      Left = 130
      Top = 140
      Width = 40
      Height = 5
      Alignment = Right
      Font = 'Courier New' 10 Bold
      DataField = 'VALOR_TOTAL'
    end
    object TDBText Extenso
      Left = 10
      Top = 148
      Width = 160
      Height = 5
      Font = 'Courier New' 8
      DataField = 'VALOR_EXTENSO'
    end
  end
end
)";

class ImpressaoLocal : public EDocWindow {
protected:
    void SetUp() override
    {
        EDocWindow::SetUp();
        exec("BEGIN NORIX.PKG_NORIX.SET_EMPRESA(1); END;");
        exec("UPDATE NORIX_VEN.PARAMETROS SET UTILIZA_NFE = 0");
        exec("INSERT INTO NORIX_FIS.LAYOUT_NOTA_FISCAL (ID_LAYOUT_NOTA_FISCAL, DESCRICAO, LAYOUT) VALUES (1, "
             "'Formulário A', :1)",
             {QString::fromUtf8(kModelo)});
        exec("INSERT INTO NORIX_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO, ID_LAYOUT_NOTA_FISCAL) "
             "VALUES (70, 'VENDA BALCÃO', 1)");
        exec("INSERT INTO NORIX_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO) VALUES (71, 'BRINDES')");
        nota(9701, 301, 70);
        nota(9702, 302, 70);
        nota(9703, 303, 71);
        session_->commit();
    }

    void nota(int id, int numero, int categoria)
    {
        exec("INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, FORMA_EMISSAO, CODIGO_EMPRESA, TIPO_DOCUMENTO, "
             "NUMERO_DOCUMENTO, SERIE, ESPECIE, DATA_EMISSAO, VALOR_TOTAL, NOME_DEST, DATA_CRIACAO) VALUES (:1, 'D', 1, 1, "
             "1, :2, '1', 'NF', TRUNC(SYSDATE), 3200.5, 'Metalúrgica Santa Rita Ltda', SYSDATE + :2 / 86400)",
             {id, numero});
        exec("INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, NOTA_SAIDA, SERIE, "
             "SEQUENCIAL_CATEGORIA_PEDIDO) VALUES (:1, 1, :1, :2, '1', :3)",
             {id, numero, categoria});
        for (int i = 1; i <= 2; ++i)
            exec("INSERT INTO NORIX_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, DESCRICAO, QUANTIDADE, "
                 "VALOR_UNITARIO, VALOR_TOTAL) VALUES (:1, :2, :3, :4, 1, 1600.25, 1600.25)",
                 {id * 10 + i, id, i, QStringLiteral("Peça %1 da nota %2").arg(i).arg(numero)});
    }

    QString situacao(int id)
    {
        return rows(QStringLiteral("SELECT SITUACAO FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = %1").arg(id))
            .value(0).value(0).toString();
    }

    // The panel's window on the notes (key list 10, as the invoice list hands them over).
    void abre(const QList<int>& notas, const std::function<void(TF_eDoc&)>& acao)
    {
        exec("DELETE FROM NORIX.CLAUSULA_IN WHERE CHAVE = 10");
        for (int id : notas)
            exec("INSERT INTO NORIX.CLAUSULA_IN (CHAVE, NUMERO) VALUES (10, :1)", {id});
        session_->commit();
        abreCom([](TF_eDoc& e) { e.gerenciarNFSe(10); }, acao);
    }

    // The form number typed as the user reads it on the paper in the printer.
    void digitaFormulario(const QString& numero)
    {
        user.onModal(QStringLiteral("TF_eDocValidaNumeroNota"), [numero](ui::TForm& f) {
            auto& d = static_cast<TF_eDocValidaNumeroNota&>(f);
            d.Edit1->SetText(numero);
            gui::click(*d.SpeedButton2);
            return d.ModalResult();
        });
    }
    // The same, and the shop floor's printer chosen: the user has no printer of preference.
    void confirmaFormulario(const QString& numero)
    {
        digitaFormulario(numero);
        user.expectPrinter().answer(QStringLiteral("Matricial"));
    }

    QStringList marcadas(TF_eDoc& e)
    {
        QStringList out;
        for (e.Q_NFSe->First(); !e.Q_NFSe->Eof(); e.Q_NFSe->Next())
            if (e.Q_NFSe->FieldByName("SEL")->AsInteger() == 1)
                out << e.Q_NFSe->FieldByName("ID_NOTA_FISCAL")->AsString();
        return out;
    }

    void TearDown() override
    {
        rpt::PrinterSettings() = {};
        EDocWindow::TearDown();
    }

    Impressoras spooler;
};

// Three ticked notes: the first two print on their category's form, one job each on the custom
// 18 × 18 cm paper, and are printed ('A'); the third's category has no layout: its message stops
// the run, it stays in typing and the ticks come back.
TEST_F(ImpressaoLocal, PrintsOnTheCategorysLayoutUntilOneHasNone)
{
    confirmaFormulario(QStringLiteral("301"));
    user.expectMessage(QStringLiteral("Layout não cadastrado na Categoria BRINDES! Por favor, verifique!"))
        .withType(ui::mtError);
    QStringList marcas;
    abre({9701, 9702, 9703}, [&](TF_eDoc& e) {
        EXPECT_TRUE(e.Pnl_Impressao->Visible());
        EXPECT_FALSE(e.Panel1->Visible());
        EXPECT_TRUE(e.btnImprimeNota->Enabled());
        EXPECT_FALSE(e.BtnCancelaFormulario->Enabled());
        gui::click(*e.btnImprimeNota);
        marcas = marcadas(e);
        gui::savePicture(e, picturePath("edoc_impressao_local.png"));
    });
    user.verify();
    EXPECT_EQ(situacao(9701), "A");
    EXPECT_EQ(situacao(9702), "A");
    EXPECT_EQ(situacao(9703), "D");
    EXPECT_EQ(marcas, (QStringList{"9701", "9702", "9703"}));
    ASSERT_EQ(spooler.jobs.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const reporttest::PrintJob& job = spooler.jobs[i];
        EXPECT_EQ(job.target.printerName, "Matricial");
        EXPECT_EQ(job.target.paperName, "Custom");
        ASSERT_EQ(job.pages.size(), 1u);
        EXPECT_NEAR(job.pages[0].size.width(), rpt::mm(180), 0.01);
        EXPECT_NEAR(job.pages[0].size.height(), rpt::mm(180), 0.01);
        const QString numero = QString::number(301 + int(i));
        const QStringList textos = job.pages[0].Texts();
        for (const QString& t : {numero, QStringLiteral("Metalúrgica Santa Rita Ltda"),
                                 QStringLiteral("Peça 1 da nota ") + numero, QStringLiteral("Peça 2 da nota ") + numero,
                                 QStringLiteral("1.600,25"), QStringLiteral("3.200,50"),
                                 QStringLiteral("três mil e duzentos reais e cinquenta centavos")})
            EXPECT_TRUE(textos.contains(t)) << t.toStdString() << "\n" << textos.join(u'|').toStdString();
    }
    // The form was registered once, at the print's start, however often it is set.
    ASSERT_EQ(spooler.Forms("Matricial").size(), 1);
    EXPECT_EQ(spooler.Forms("Matricial")[0].sizeMm, QSizeF(180, 180));
    core::Owned<TF_LayoutNotaFiscal> lista(core::Create<TF_LayoutNotaFiscal>(nullptr));
    lista->SetCustomForm("Custom", 18, 18);
    EXPECT_EQ(spooler.Forms("Matricial").size(), 1);
}

// A station without a printer: the print dialog answered with a PDF file writes one page per note
// into it, and only then are the notes printed; the dialog cancelled prints nothing.
TEST_F(ImpressaoLocal, WithoutAPrinterTheNotesPrintToAFile)
{
    class SemImpressora : public reporttest::RecordingSpooler {
    public:
        QStringList PrinterNames() const override { return {}; }
        void PrintPages(const rpt::TPreparedReport& pages, const rpt::TPrintTarget& target, const QString& title) override
        {
            RecordingSpooler::PrintPages(pages, target, title);
            if (!target.outputFile.isEmpty())
                rpt::WritePdf(pages, target.outputFile, title);
        }
    } semImpressora;
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("notas.pdf"));

    digitaFormulario(QStringLiteral("301"));
    user.expectPrinter().cancel();
    abre({9701, 9702}, [&](TF_eDoc& e) { gui::click(*e.btnImprimeNota); });
    user.verify();
    EXPECT_TRUE(semImpressora.jobs.empty());
    EXPECT_FALSE(QFile::exists(arquivo));
    EXPECT_EQ(situacao(9701), "D");
    EXPECT_EQ(situacao(9702), "D");

    digitaFormulario(QStringLiteral("301"));
    user.expectPrinter().toFile(arquivo);
    user.expectMessage(QStringLiteral("Arquivo PDF gerado em: ") + arquivo);
    abre({9701, 9702}, [&](TF_eDoc& e) { gui::click(*e.btnImprimeNota); });
    user.verify();
    ASSERT_EQ(semImpressora.jobs.size(), 1u);
    EXPECT_EQ(reporttest::pdfPages(arquivo), 2);
    const QString texto = reporttest::pdfText(arquivo);
    for (const char* t : {"301", "302", "Peça 1 da nota 301", "Peça 2 da nota 302"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    EXPECT_EQ(situacao(9701), "A");
    EXPECT_EQ(situacao(9702), "A");
}

// A wrong form number prints nothing; a layout the engine cannot read names its row and line;
// notes not in typing are refused.
TEST_F(ImpressaoLocal, RefusalsBeforeAndDuringThePrint)
{
    exec("UPDATE NORIX_FIS.LAYOUT_NOTA_FISCAL SET LAYOUT = 'object TReport X' || CHR(10) || '  Fonte = 1'");
    session_->commit();
    user.onModal(QStringLiteral("TF_eDocValidaNumeroNota"), [](ui::TForm& f) {
        auto& d = static_cast<TF_eDocValidaNumeroNota&>(f);
        d.Edit1->SetText("302");
        gui::click(*d.SpeedButton2);   // refused: the paper in the printer is not the next form
        EXPECT_EQ(d.ModalResult(), ui::mrNone);
        d.Edit1->SetText("301");
        gui::click(*d.SpeedButton2);
        return d.ModalResult();
    });
    user.expectMessage(QStringLiteral("O Número de Documento informado (302) não corresponde com a Sequencia correta de "
                                      "Numeração das Notas (301). Por favor, verifique!"));
    user.expectPrinter().answer(QStringLiteral("Matricial"));
    user.expectMessage(QStringLiteral("O layout \"Formulário A\" (1) não pôde ser lido: Linha 2: propriedade desconhecida "
                                      "do relatório: Fonte"))
        .withType(ui::mtError);
    abre({9701, 9702}, [&](TF_eDoc& e) { gui::click(*e.btnImprimeNota); });
    user.verify();
    EXPECT_TRUE(spooler.jobs.empty());
    EXPECT_EQ(situacao(9701), "D");

    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 9702");
    session_->commit();
    user.expectMessage(QStringLiteral("Atenção! Somente é permitido imprimir Notas em Digitação!")).withType(ui::mtWarning);
    abre({9701, 9702}, [&](TF_eDoc& e) {
        gui::click(*e.b_SelecionarTodos);
        gui::click(*e.btnImprimeNota);
    });
    user.verify();
    EXPECT_TRUE(spooler.jobs.empty());
}

// A printed invoice cancelled whole: asked, justified, cancelled in the database only.
TEST_F(ImpressaoLocal, APrintedInvoiceIsCancelled)
{
    exec("UPDATE NORIX_NFE.NOTA_FISCAL SET SITUACAO = 'A' WHERE ID_NOTA_FISCAL = 9701");
    session_->commit();
    user.expectMessage(QStringLiteral("Deseja realmente Cancelar esta(s) Nota(s)?")).answer(ui::mrYes);
    user.onModal("TF_eDocCancelamento", [](ui::TForm& d) {
        auto& dialogo = static_cast<TF_eDocCancelamento&>(d);
        EXPECT_EQ(dialogo.imprime, 0);
        dialogo.MemoJustificativaCancelamento->SetText("Nota impressa com o destinatário errado");
        gui::click(*dialogo.B_OK);
        return ui::mrOk;
    });
    bool integral = false;
    abre({9701}, [&](TF_eDoc& e) {
        gui::click(*e.b_SelecionarTodos);   // a printed note is not ticked by itself
        gui::click(*e.BtnCancelaIntegral);
        integral = e.BtnCancelaIntegral->Enabled();
        EXPECT_FALSE(e.BtnCancelaFormulario->Enabled());
        EXPECT_TRUE(e.btnComprovanteImpressao->Enabled());
    });
    user.verify();
    EXPECT_TRUE(integral);
    EXPECT_EQ(rows("SELECT SITUACAO, JUSTIFICATIVA_CANCELAMENTO FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9701"),
              (QList<QVariantList>{{"C", "Nota impressa com o destinatário errado"}}));
}

// The layout list: a new layout named and its template designed, saved, reloaded and printed
// gives the same pages the designer laid out.
TEST_F(ImpressaoLocal, ALayoutDesignedSavedAndPrinted)
{
    exec("UPDATE NORIX_VEN.CATEGORIA_PEDIDO SET ID_LAYOUT_NOTA_FISCAL = 2 WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 71");
    exec("DROP SEQUENCE NORIX_FIS.SQ_LAYOUT_NOTA_FISCAL");
    exec("CREATE SEQUENCE NORIX_FIS.SQ_LAYOUT_NOTA_FISCAL START WITH 2 INCREMENT BY 1 NOCACHE");
    session_->commit();
    QStringList paginasDoDesigner;
    bool perguntouSemMudanca = false;
    user.onModal("TF_LayoutNotaFiscalDetalhe", [&](ui::TForm& f) {
        auto& d = static_cast<TF_LayoutNotaFiscalDetalhe&>(f);
        // Without a name there is nothing to design, and nothing is stored.
        user.expectMessage(QStringLiteral("É necessário preencher o campo Descrição! Por favor, verifique!"));
        gui::click(*d.B_AbrirArquivo);
        EXPECT_EQ(rows("SELECT COUNT(*) FROM NORIX_FIS.LAYOUT_NOTA_FISCAL"), (QList<QVariantList>{{1}}));
        gui::type(*d.DBEditDescricao, QStringLiteral("Formulário Brindes"));
        user.onModal("TF_GeradorRelatorios", [&](ui::TForm& g) {
            auto& designer = static_cast<TF_GeradorRelatorios&>(g);
            // A new layout opens an empty form bound to the note.
            designer.Paginas->ClickTab(designer.AbaTexto);
            EXPECT_TRUE(designer.MemoModelo->GetText().contains("DataPipeline = 'RBpp_NotaFiscal'"));
            designer.MemoModelo->SetText(QString::fromUtf8(kModelo));
            gui::click(*designer.B_Visualizar);
            paginasDoDesigner = designer.LblPaginas->Caption().split(u' ');
            user.expectMessage(QStringLiteral("Deseja salvar as alterações?")).answer(ui::mrYes);
            gui::click(*designer.B_Fechar);
            gui::savePicture(g, picturePath("edoc_layout_designer.png"));
            return g.ModalResult();
        });
        gui::click(*d.B_AbrirArquivo);
        EXPECT_EQ(d.EditCodigo->GetText(), "2");
        // Opened again without changes, it closes without asking.
        user.onModal("TF_GeradorRelatorios", [&](ui::TForm& g) {
            auto& designer = static_cast<TF_GeradorRelatorios&>(g);
            perguntouSemMudanca = designer.modificado();
            gui::click(*designer.B_Fechar);
            return g.ModalResult();
        });
        gui::click(*d.B_AbrirArquivo);
        gui::click(*d.B_Grava);
        return d.ModalResult();
    });
    {
        core::Owned<TF_LayoutNotaFiscal> lista(core::Create<TF_LayoutNotaFiscal>(nullptr));
        lista->Show();
        gui::click(*lista->B_Novo);
        EXPECT_EQ(lista->MainTable->RecordCount(), 2);
        gui::savePicture(*lista, picturePath("edoc_layout_lista.png"));
    }
    user.verify();
    EXPECT_FALSE(perguntouSemMudanca);
    EXPECT_EQ(paginasDoDesigner.value(0), "1");
    const QList<QVariantList> row = rows("SELECT ID_LAYOUT_NOTA_FISCAL, DESCRICAO, LAYOUT FROM NORIX_FIS.LAYOUT_NOTA_FISCAL "
                                         "WHERE ID_LAYOUT_NOTA_FISCAL = 2");
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0][1].toString(), QStringLiteral("Formulário Brindes"));
    EXPECT_TRUE(row[0][2].toString().contains("object TDBText Extenso")) << row[0][2].toString().toStdString();

    // The note of that category prints with the stored layout, as the one written by hand.
    confirmaFormulario(QStringLiteral("301"));
    abre({9701, 9703}, [&](TF_eDoc& e) { gui::click(*e.btnImprimeNota); });
    ASSERT_EQ(spooler.jobs.size(), 2u);
    EXPECT_EQ(situacao(9703), "A");
    EXPECT_EQ(spooler.jobs[1].pages[0].Texts(), QStringList(spooler.jobs[0].pages[0].Texts()).replaceInStrings("301", "303"));
}

} // namespace

namespace {

// The designer's drawing surface driven with the mouse on the stored "Formulário A": a field
// moved, another widened by its corner, the band made shorter by its edge, a caption and a barcode
// placed with their tools and named in the property fields, a field deleted. The row holds the
// drawing in the stored format, and a note printed with it shows what was drawn.
TEST_F(ImpressaoLocal, ALayoutDrawnWithTheMouseIsStoredAndPrintedAsDrawn)
{
    auto px = [](double milimetros) { return int(std::lround(rpt::mm(milimetros))); };
    user.onModal("TF_LayoutNotaFiscalDetalhe", [&](ui::TForm& f) {
        auto& d = static_cast<TF_LayoutNotaFiscalDetalhe&>(f);
        EXPECT_EQ(d.EditCodigo->GetText(), "1");
        user.onModal("TF_GeradorRelatorios", [&](ui::TForm& g) {
            auto& designer = static_cast<TF_GeradorRelatorios&>(g);
            EXPECT_EQ(designer.Paginas->ActivePage(), designer.AbaDesenho);
            rpt::TReportDesigner& s = *designer.Designer;
            QWidget& tela = *s.Surface();
            rpt::TReport& r = *s.Report();
            auto* numero = r.Find<rpt::TPrintable>(QStringLiteral("Numero"));
            auto* destinatario = r.Find<rpt::TPrintable>(QStringLiteral("Destinatario"));
            if (!numero || !destinatario)
                return ADD_FAILURE() << "no fields", int(ui::mrCancel);
            // Nothing picked: nothing to delete or to edit.
            EXPECT_FALSE(designer.B_Excluir->Enabled());
            EXPECT_FALSE(designer.EditEsquerda->Enabled());

            // The number 10 mm lower; its fields show where it went.
            const QPoint centro = s.ItemRect(numero).center();
            gui::drag(tela, centro, centro + QPoint(0, px(10)));
            EXPECT_EQ(s.Selected(), numero);
            EXPECT_EQ(designer.EditTopo->GetText(), "14");
            EXPECT_EQ(designer.EditEsquerda->GetText(), "140");
            // The recipient 20 mm wider by its corner.
            gui::drag(tela, s.ItemRect(destinatario).center(), s.ItemRect(destinatario).center());
            const QPoint canto = s.ItemRect(destinatario).bottomRight();
            gui::drag(tela, canto, canto + QPoint(px(20), 0));
            EXPECT_EQ(designer.EditLargura->GetText(), "140");
            // The band 10 mm shorter by its lower edge.
            rpt::TBand* detalhe = r.Band(rpt::rbDetail);
            const QRect faixa = s.BandArea(detalhe);
            gui::drag(tela, QPoint(faixa.left() + px(100), faixa.bottom()), QPoint(faixa.left() + px(100), faixa.bottom() - px(10)));
            EXPECT_NEAR(detalhe->Height, rpt::mm(150), 0.01);
            // A caption placed with its tool and worded in the property field.
            gui::click(*designer.B_Texto);
            gui::drag(tela, faixa.topLeft() + QPoint(px(10), px(100)), faixa.topLeft() + QPoint(px(10), px(100)));
            EXPECT_EQ(s.Selected() ? s.Selected()->Name() : QString(), "Texto1");
            gui::typeAndLeave(*designer.EditTexto, QStringLiteral("Obrigado pela preferência"));
            gui::typeAndLeave(*designer.EditLargura, QStringLiteral("80,5"));
            // A barcode of the note's number.
            gui::click(*designer.B_Barras);
            gui::drag(tela, faixa.topLeft() + QPoint(px(10), px(120)), faixa.topLeft() + QPoint(px(10), px(120)));
            EXPECT_EQ(designer.LblTexto->Caption(), "Campo");
            gui::typeAndLeave(*designer.EditTexto, QStringLiteral("numero_documento"));
            EXPECT_EQ(designer.ComboTipoBarras->ItemIndex(), 0);
            gui::choose(*designer.ComboTipoBarras, QStringLiteral("Code 128"));
            // The amount in words picked and deleted.
            auto* extenso = r.Find<rpt::TPrintable>(QStringLiteral("Extenso"));
            if (!extenso)
                return ADD_FAILURE() << "no Extenso", int(ui::mrCancel);
            gui::drag(tela, s.ItemRect(extenso).center(), s.ItemRect(extenso).center());
            EXPECT_EQ(s.Selected(), extenso);
            gui::click(*designer.B_Excluir);
            EXPECT_EQ(r.FindComponent(QStringLiteral("Extenso")), nullptr);
            gui::savePicture(g, picturePath("edoc_layout_desenho.png"));
            EXPECT_TRUE(designer.modificado());
            user.expectMessage(QStringLiteral("Deseja salvar as alterações?")).answer(ui::mrYes);
            gui::click(*designer.B_Fechar);
            return g.ModalResult();
        });
        gui::click(*d.B_AbrirArquivo);
        gui::click(*d.B_Sair);
        return d.ModalResult();
    });
    {
        core::Owned<TF_LayoutNotaFiscal> lista(core::Create<TF_LayoutNotaFiscal>(nullptr));
        lista->Show();
        gui::click(*lista->B_Altera);
    }
    user.verify();

    // The row holds the drawing in the stored format.
    const QString guardado = rows("SELECT LAYOUT FROM NORIX_FIS.LAYOUT_NOTA_FISCAL WHERE ID_LAYOUT_NOTA_FISCAL = 1")
                                 .value(0).value(0).toString();
    for (const char* trecho : {"object TLabel Texto1", "Caption = 'Obrigado pela preferência'", "Width = 80.5",
                               "object TDBBarCode Barras1", "DataField = 'NUMERO_DOCUMENTO'", "BarCodeType = 'Code128'"})
        EXPECT_TRUE(guardado.contains(QString::fromUtf8(trecho))) << trecho << "\n" << guardado.toStdString();
    EXPECT_FALSE(guardado.contains("Extenso"));

    // Printed with it, the note shows what was drawn, where it was drawn.
    confirmaFormulario(QStringLiteral("301"));
    abre({9701}, [&](TF_eDoc& e) { gui::click(*e.btnImprimeNota); });
    ASSERT_EQ(spooler.jobs.size(), 1u);
    const rpt::TPreparedPage& pagina = spooler.jobs[0].pages.at(0);
    const rpt::TPageItem* numero = pagina.Find(QStringLiteral("Numero"));
    ASSERT_NE(numero, nullptr);
    EXPECT_EQ(numero->text, "301");
    EXPECT_NEAR(numero->rect.top(), rpt::mm(5 + 14), 0.5);
    EXPECT_NEAR(numero->rect.left(), rpt::mm(5 + 140), 0.5);
    EXPECT_NEAR(pagina.Find(QStringLiteral("Destinatario"))->rect.width(), rpt::mm(140), 0.5);
    const rpt::TPageItem* texto = pagina.Find(QStringLiteral("Texto1"));
    ASSERT_NE(texto, nullptr);
    EXPECT_EQ(texto->text, QString::fromUtf8("Obrigado pela preferência"));
    EXPECT_NEAR(texto->rect.top(), rpt::mm(5 + 100), 0.5);
    EXPECT_NEAR(texto->rect.width(), rpt::mm(80.5), 0.5);
    const rpt::TPageItem* barras = pagina.Find(QStringLiteral("Barras1"));
    ASSERT_NE(barras, nullptr);
    int modulos = 0;
    EXPECT_EQ(barras->bars.size(), rpt::Code128Bars(QStringLiteral("301"), modulos).size());
    EXPECT_EQ(pagina.Find(QStringLiteral("Extenso")), nullptr);
    EXPECT_EQ(situacao(9701), "A");
}

} // namespace
