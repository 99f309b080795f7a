// Stored report templates: a report written to its text and read back prints the same pages; a
// text the engine cannot read names its line; a paper form of the printer settings gives the
// pages its size and is registered once per name.
#include <QBuffer>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>

#include "platform/report/ReportBuilder.h"
#include "platform/report/ReportTemplate.h"
#include "tests/report/report_fixture.h"
#include "tests/support/FuzzCorpus.h"

namespace {

using reporttest::ReportTest;

class TemplateTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        exec(QStringLiteral("CREATE TABLE NORIX.TESTE_NOTA (NUMERO NUMBER, NOME VARCHAR2(40), TOTAL NUMBER)"));
        exec(QStringLiteral("INSERT INTO NORIX.TESTE_NOTA VALUES (41, 'Metalúrgica Santa Rita Ltda', 3200.5)"));
        exec(QStringLiteral("CREATE TABLE NORIX.TESTE_ITEM (DESCRICAO VARCHAR2(40), VALOR NUMBER)"));
        for (const char* d : {"Manutenção", "Calibração", "Peças"})
            exec(QStringLiteral("INSERT INTO NORIX.TESTE_ITEM VALUES (:1, 10)"), {QString::fromUtf8(d)});
        dono.reset(new core::TComponent(nullptr));
        nota = query(dono.get(), QStringLiteral("SELECT * FROM NORIX.TESTE_NOTA"));
        itens = query(dono.get(), QStringLiteral("SELECT * FROM NORIX.TESTE_ITEM ORDER BY DESCRICAO"));
        pipelines = {{QStringLiteral("RBpp_NotaFiscal"), nota}, {QStringLiteral("RBpp_ItemNota"), itens}};
    }

    // A pre-printed form: a caption, fields of the note, a line and the items in a sub-report.
    void desenha(rpt::TReport& r)
    {
        r.SetName(QStringLiteral("Nota"));
        r.SetDataSet(nota);
        r.PaperSize = QSizeF(rpt::mm(180), rpt::mm(180));
        r.LeftMargin = r.TopMargin = rpt::mm(5);
        auto* detalhe = new rpt::TBand(&r, rpt::rbDetail);
        detalhe->Height = rpt::mm(150);
        auto* titulo = new rpt::TLabel(&r);
        titulo->SetName(QStringLiteral("Titulo"));
        titulo->SetParent(detalhe);
        titulo->SetCaption(QStringLiteral("Nota 'fiscal' de venda"));
        titulo->Font = QFont(QStringLiteral("Courier New"), 12);
        titulo->Font.setBold(true);
        auto* numero = new rpt::TDBText(&r);
        numero->SetName(QStringLiteral("Numero"));
        numero->SetParent(detalhe);
        numero->Left = rpt::mm(140);
        numero->DataField = QStringLiteral("NUMERO");
        auto* nome = new rpt::TDBText(&r);
        nome->SetName(QStringLiteral("Nome"));
        nome->SetParent(detalhe);
        nome->Top = rpt::mm(20);
        nome->Width = rpt::mm(100);
        nome->DataSet = nota;
        nome->DataField = QStringLiteral("NOME");
        auto* linha = new rpt::TShape(&r);
        linha->SetName(QStringLiteral("Linha"));
        linha->SetParent(detalhe);
        linha->Top = rpt::mm(30);
        linha->Width = rpt::mm(170);
        auto* sub = new rpt::TSubReport(&r);
        sub->SetName(QStringLiteral("Itens"));
        sub->SetParent(detalhe);
        sub->Top = rpt::mm(40);
        sub->Width = rpt::mm(170);
        sub->ChildReport()->SetDataSet(itens);
        auto* linhaItem = new rpt::TBand(sub->ChildReport(), rpt::rbDetail);
        linhaItem->Height = rpt::mm(5);
        auto* descricao = new rpt::TDBText(&r);
        descricao->SetName(QStringLiteral("Descricao"));
        descricao->SetParent(linhaItem);
        descricao->DataSet = itens;
        descricao->DataField = QStringLiteral("DESCRICAO");
        descricao->Alignment = rpt::taRightJustify;
    }

    static QStringList itensDe(const rpt::TPreparedReport& pages)
    {
        QStringList out;
        for (const rpt::TPreparedPage& p : pages)
            for (const rpt::TPageItem& i : p.items)
                out << QStringLiteral("%1 %2 %3,%4 %5x%6 %7 %8")
                           .arg(i.name, i.text)
                           .arg(i.rect.left(), 0, 'f', 1)
                           .arg(i.rect.top(), 0, 'f', 1)
                           .arg(i.rect.width(), 0, 'f', 1)
                           .arg(i.rect.height(), 0, 'f', 1)
                           .arg(i.font.family())
                           .arg(i.font.bold());
        return out;
    }

    core::Owned<core::TComponent> dono;
    db::TQuery* nota = nullptr;
    db::TQuery* itens = nullptr;
    rpt::TPipelines pipelines;
};

TEST_F(TemplateTest, ASavedTemplateReloadedPrintsTheSamePages)
{
    rpt::TReport original(nullptr);
    desenha(original);
    const QString texto = rpt::SaveTemplate(original, pipelines);
    EXPECT_TRUE(texto.startsWith("object TReport Nota\n  DataPipeline = 'RBpp_NotaFiscal'\n  PaperWidth = 180\n"))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains("Caption = 'Nota ''fiscal'' de venda'"));

    rpt::TReport lido(nullptr);
    lido.SetName(QStringLiteral("Nota"));
    rpt::LoadTemplate(lido, texto, pipelines);
    EXPECT_EQ(rpt::SaveTemplate(lido, pipelines), texto);
    const QStringList esperado = itensDe(original.Prepare());
    EXPECT_EQ(itensDe(lido.Prepare()), esperado);
    ASSERT_EQ(lido.Pages().size(), 1u);
    EXPECT_NEAR(lido.Pages()[0].size.width(), rpt::mm(180), 0.01);
    EXPECT_TRUE(lido.Pages()[0].Texts().contains(QStringLiteral("Calibração")));
    EXPECT_TRUE(lido.Pages()[0].Texts().contains(QStringLiteral("41")));
}

// Groups of records in a stored layout (a sub-report's items by nature, then by unit): a header
// before the first record of each group, a footer after its last with that record still current,
// an outer change closing and opening the inner group; a picture and a boleto's bars come back the
// same after the text is saved and read.
TEST_F(TemplateTest, GroupsPicturesAndBarsSurviveTheTemplate)
{
    exec(QStringLiteral("CREATE TABLE NORIX.TESTE_GRUPO (CFOP VARCHAR2(4), UN VARCHAR2(2), DESCRICAO VARCHAR2(20), "
                        "CODIGO VARCHAR2(44))"));
    for (const auto& [cfop, un, d] : {std::tuple{"5101", "KG", "Milho"}, std::tuple{"5101", "KG", "Soja"},
                                      std::tuple{"5101", "SC", "Adubo"}, std::tuple{"5102", "SC", "Semente"},
                                      std::tuple{"5405", "SC", "Calcário"}})
        exec(QStringLiteral("INSERT INTO NORIX.TESTE_GRUPO VALUES (:1, :2, :3, :4)"),
             {QString::fromUtf8(cfop), QString::fromUtf8(un), QString::fromUtf8(d),
              QStringLiteral("23790000100000123450000000000000000000000000")});
    db::TQuery* linhas = query(dono.get(), QStringLiteral("SELECT * FROM NORIX.TESTE_GRUPO ORDER BY CFOP, UN, DESCRICAO"));
    pipelines.insert(QStringLiteral("RBpp_ItemNota"), linhas);
    const QString texto = QStringLiteral(R"(object TReport Nota
  DataPipeline = 'RBpp_NotaFiscal'
  object TBand Detail
    Height = 20
    object TImage Logo
      Left = 0
      Top = 0
      Width = 20
      Height = 10
      Font = 'Arial' 8
      Picture = '%1'
      Smooth = False
    end
    object TDBBarCode Barras
      Left = 30
      Top = 0
      Width = 103
      Height = 13
      Font = 'Arial' 8
      DataPipeline = 'RBpp_ItemNota'
      DataField = 'CODIGO'
      BarCodeType = 'Int2of5'
    end
    object TSubReport Itens
      Left = 0
      Top = 15
      Width = 180
      Height = 5
      Font = 'Arial' 8
      DataPipeline = 'RBpp_ItemNota'
      object TBand Detail
        Height = 5
        object TDBText Descricao
          Left = 10
          Top = 0
          Width = 40
          Height = 4
          Font = 'Arial' 8
          DataPipeline = 'RBpp_ItemNota'
          DataField = 'DESCRICAO'
        end
      end
      object TGroup PorCfop
        BreakField = 'CFOP'
        object TBand GroupHeader
          Height = 5
          object TDBText Cfop
            Left = 0
            Top = 0
            Width = 20
            Height = 4
            Font = 'Arial' 8 Bold
            DataPipeline = 'RBpp_ItemNota'
            DataField = 'CFOP'
          end
        end
        object TBand GroupFooter
          Height = 5
          object TDBText FimCfop
            Left = 0
            Top = 0
            Width = 20
            Height = 4
            Font = 'Arial' 8
            DataPipeline = 'RBpp_ItemNota'
            DataField = 'DESCRICAO'
          end
        end
      end
      object TGroup PorUnidade
        BreakField = 'UN'
        object TBand GroupHeader
          Height = 5
          object TDBText Unidade
            Left = 5
            Top = 0
            Width = 20
            Height = 4
            Font = 'Arial' 8
            DataPipeline = 'RBpp_ItemNota'
            DataField = 'UN'
          end
        end
      end
    end
  end
end
)");
    QImage logo(8, 4, QImage::Format_ARGB32);
    logo.fill(Qt::red);
    logo.setPixel(0, 0, qRgb(0, 0, 255));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");

    rpt::TReport r(nullptr);
    r.SetName(QStringLiteral("Nota"));
    rpt::LoadTemplate(r, texto.arg(QString::fromLatin1(png.toBase64())), pipelines);
    ASSERT_EQ(r.Bands().front()->Printables().size(), 3u);
    const rpt::TPreparedPage& pagina = r.Prepare().front();
    // Headers, lines and footers in print order (the footer shows its group's last line).
    QStringList ordem;
    for (const rpt::TPageItem& i : pagina.items)
        if (i.kind == rpt::TPageItem::Text)
            ordem << i.name + u':' + i.text;
    EXPECT_EQ(ordem.join(u' '), QString::fromUtf8(
        "Cfop:5101 Unidade:KG Descricao:Milho Descricao:Soja Unidade:SC Descricao:Adubo FimCfop:Adubo "
        "Cfop:5102 Unidade:SC Descricao:Semente FimCfop:Semente "
        "Cfop:5405 Unidade:SC Descricao:Calcário FimCfop:Calcário"));
    // The bands stack: each group band takes its own height below the one before.
    const auto cabecas = pagina.FindAll(QStringLiteral("Cfop"));
    ASSERT_EQ(cabecas.size(), 3u);
    EXPECT_NEAR(cabecas[1]->rect.top() - cabecas[0]->rect.top(), rpt::mm(5) * 7, 0.01);
    const rpt::TPageItem* imagem = pagina.Find(QStringLiteral("Logo"));
    ASSERT_NE(imagem, nullptr);
    EXPECT_EQ(imagem->image.pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(imagem->image.pixel(7, 3), qRgb(255, 0, 0));
    EXPECT_FALSE(imagem->smooth);
    const rpt::TPageItem* barras = pagina.Find(QStringLiteral("Barras"));
    ASSERT_NE(barras, nullptr);
    EXPECT_EQ(barras->bars.size(), 114u);   // 2 of the start, 5 for each of the 22 pairs, 2 of the stop
    EXPECT_NEAR(barras->rect.width(), rpt::mm(103), 0.01);
    // Kept before the pages are laid out again below.
    const QImage logoImpresso = imagem->image;
    const std::vector<QRectF> barrasImpressas = barras->bars;

    // Saved and read again: the same text and the same page.
    const QString salvo = rpt::SaveTemplate(r, pipelines);
    rpt::TReport relido(nullptr);
    relido.SetName(QStringLiteral("Nota"));
    rpt::LoadTemplate(relido, salvo, pipelines);
    EXPECT_EQ(rpt::SaveTemplate(relido, pipelines), salvo);
    EXPECT_EQ(itensDe(relido.Prepare()), itensDe(r.Prepare()));
    EXPECT_EQ(relido.Pages().front().Find(QStringLiteral("Logo"))->image, logoImpresso);
    EXPECT_EQ(relido.Pages().front().Find(QStringLiteral("Barras"))->bars, barrasImpressas);

    // A group breaking on a column the data lack stops the print, naming both.
    rpt::TReport errado(nullptr);
    QString semCampo = salvo;
    rpt::LoadTemplate(errado, semCampo.replace(QStringLiteral("BreakField = 'UN'"), QStringLiteral("BreakField = 'UNIDADE'")),
                      pipelines);
    try {
        errado.Prepare();
        ADD_FAILURE() << "printed";
    } catch (const core::Exception& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("O grupo PorUnidade quebra por um campo que os dados não têm: UNIDADE"));
    }
}

// Each fault names its line; the report keeps no half-read band.
TEST_F(TemplateTest, AnUnreadableTemplateNamesItsLine)
{
    const std::pair<const char*, const char*> casos[] = {
        {"object TReport X\n  object TBand Meio\n  end\nend\n", "Linha 2: banda desconhecida: Meio"},
        {"object TReport X\n  object TBand Detail\n    object TLabel A\n      Caption = 'sem fim\n", "Linha 4: texto sem aspas de fim"},
        {"object TReport X\n  DataPipeline = 'RBpp_Outro'\nend\n", "Linha 2: fonte de dados desconhecida: RBpp_Outro"},
        {"object TReport X\n  object TBand Detail\n    Height = muito\n  end\nend\n",
         "Linha 3: Height espera um número de milímetros"},
        {"object TReport X\n  object TBand Detail\n", "Linha 3: fim do texto antes de \"end\""},
        {"", "Linha 1: fim do texto antes de \"end\""},
        {"PK\x03\x04 binario", "Linha 1: esperado \"object TReport\""},
        {"object TReport X\n  object TGroup G\n  end\nend\n", "Linha 3: o grupo G precisa de BreakField"},
        {"object TReport X\n  object TGroup G\n    object TBand Detail\n", "Linha 3: um grupo tem as bandas GroupHeader e GroupFooter"},
        {"object TReport X\n  object TGroup G\n    object TBand GroupHeader\n    end\n    object TBand GroupHeader\n",
         "Linha 5: banda repetida no grupo: GroupHeader"},
        {"object TReport X\n  object TBand Detail\n    object TImage I\n      Picture = 'nao e base64!'\n",
         "Linha 4: Picture espera uma imagem PNG em base 64"},
        {"object TReport X\n  object TBand Detail\n    object TImage I\n      Picture = 'AAAA'\n",
         "Linha 4: imagem ilegível ou maior que 4000 pontos"},
        {"object TReport X\n  object TBand Detail\n    object TDBBarCode B\n      BarCodeType = 'QR'\n",
         "Linha 4: código de barras desconhecido: QR"},
    };
    for (const auto& [texto, erro] : casos) {
        SCOPED_TRACE(texto);
        rpt::TReport r(nullptr);
        try {
            rpt::LoadTemplate(r, QString::fromUtf8(texto), pipelines);
            ADD_FAILURE() << "read";
        } catch (const rpt::ETemplateError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(erro));
        }
        EXPECT_TRUE(r.Bands().empty());
    }
}

// The paper form of the printer settings: the job goes out on it, its pages of its size, and the
// form is registered once per name (the newer size kept).
TEST_F(TemplateTest, APaperFormOfThePrinterSettings)
{
    spooler.AddForm(QStringLiteral("Matricial"), {QStringLiteral("Custom"), QSizeF(100, 100)});
    spooler.AddForm(QStringLiteral("Matricial"), {QStringLiteral("Custom"), QSizeF(180, 180)});
    ASSERT_EQ(spooler.Forms(QStringLiteral("Matricial")).size(), 1);
    EXPECT_EQ(spooler.Forms(QStringLiteral("Matricial"))[0].sizeMm, QSizeF(180, 180));
    rpt::PrinterSettings() = {QStringLiteral("Matricial"), {QStringLiteral("Custom"), QSizeF(180, 180)}};
    rpt::TReport r(nullptr);
    desenha(r);
    r.PaperSize = QSizeF();
    r.PrintTo(QString());
    rpt::PrinterSettings() = {};
    ASSERT_EQ(spooler.jobs.size(), 1u);
    EXPECT_EQ(spooler.jobs[0].target.printerName, "Matricial");
    EXPECT_EQ(spooler.jobs[0].target.paperName, "Custom");
    EXPECT_NEAR(spooler.jobs[0].pages[0].size.height(), rpt::mm(180), 0.01);
    EXPECT_FALSE(r.PaperSize.isValid());
}

} // namespace

#include "tests/fuzz/report_template/ReportTemplateFuzz.h"

#include <QDir>

namespace {

// The fuzz corpus of stored templates, replayed.
TEST(ReportTemplateFuzz, CorpusReplays)
{
    support::replayFuzzCorpus(QStringLiteral(NORIX_FUZZ_CORPUS_DIR "/report_template/corpus"), fuzz::reportTemplate);
}

} // namespace

namespace {

// What a scanner reads from the bars as the page draws them (zbar, the reader of the shop floor's
// scanners' symbologies), the empty text when it reads nothing.
QString lidoPeloLeitor(const std::vector<QRectF>& barras, double modulo, const QString& arquivo)
{
    const double margem = 12 * modulo;
    double direita = 0;
    for (const QRectF& b : barras)
        direita = std::max(direita, b.right());
    QImage imagem(int(std::ceil(direita + 2 * margem)), 80, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    QPainter pintor(&imagem);
    for (const QRectF& b : barras)
        pintor.fillRect(QRectF(b.left() + margem, 10, b.width(), 60), Qt::black);
    pintor.end();
    imagem.save(arquivo, "PNG");
    QProcess leitor;
    leitor.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), arquivo});
    leitor.waitForFinished(30000);
    return QString::fromUtf8(leitor.readAllStandardOutput()).trimmed();
}

// Code 128 of an access key (all digits: set C), of texts mixing letters and digit runs (sets B
// and C switched), drawn from a layout's barcode field and read back by a scanner; a text with a
// character outside the code draws nothing. The layout keeps the code's type.
TEST_F(TemplateTest, Code128BarsAreReadBackByAScanner)
{
    exec(QStringLiteral("CREATE TABLE NORIX.TESTE_CHAVE (CHAVE VARCHAR2(60))"));
    const QStringList textos = {QStringLiteral("35201212345678000190570010000001231000001234"),
                                QStringLiteral("CTe 35201212345678000190570010000001231000001234"),
                                QStringLiteral("NF 12345 serie 1"), QStringLiteral("A1"), QStringLiteral("123456789"),
                                QStringLiteral("Lote-0042/B")};
    for (const QString& t : textos)
        exec(QStringLiteral("INSERT INTO NORIX.TESTE_CHAVE VALUES (:1)"), {t});
    exec(QStringLiteral("INSERT INTO NORIX.TESTE_CHAVE VALUES (:1)"), {QString::fromUtf8("Ação")});
    db::TQuery* chaves = query(dono.get(), QStringLiteral("SELECT * FROM NORIX.TESTE_CHAVE"));
    pipelines.insert(QStringLiteral("RBpp_Chave"), chaves);
    const QString modelo = QStringLiteral(R"(object TReport Dacte
  DataPipeline = 'RBpp_Chave'
  object TBand Detail
    Height = 20
    object TDBBarCode Chave
      Left = 0
      Top = 0
      Width = 190
      Height = 15
      Font = 'Arial' 8
      DataField = 'CHAVE'
      BarCodeType = 'Code128'
    end
  end
end
)");
    rpt::TReport r(nullptr);
    r.SetName(QStringLiteral("Dacte"));
    rpt::LoadTemplate(r, modelo, pipelines);
    EXPECT_TRUE(rpt::SaveTemplate(r, pipelines).contains("BarCodeType = 'Code128'"));
    const auto itens = r.Prepare().front().FindAll(QStringLiteral("Chave"));
    ASSERT_EQ(itens.size(), size_t(textos.size()));   // none for the text the code cannot hold
    QTemporaryDir pasta;
    for (qsizetype i = 0; i < textos.size(); ++i) {
        SCOPED_TRACE(textos[i].toStdString());
        int modulos = 0;
        rpt::Code128Bars(textos[i], modulos);
        const double escala = 3.0 / (itens[size_t(i)]->rect.width() / modulos);   // three pixels a module
        std::vector<QRectF> barras;
        for (const QRectF& b : itens[size_t(i)]->bars)
            barras.emplace_back((b.left() - itens[size_t(i)]->rect.left()) * escala, 0, b.width() * escala, 1);
        EXPECT_EQ(lidoPeloLeitor(barras, 3, pasta.filePath(QStringLiteral("c%1.png").arg(i))), textos[i]);
    }
    // The key is in set C, two digits a symbol: start, 22 pairs, check and stop.
    EXPECT_EQ(rpt::Code128Symbols(textos[0]).size(), 25u);
    EXPECT_EQ(rpt::Code128Symbols(textos[0]).front(), 105);
    EXPECT_TRUE(rpt::Code128Symbols(QString()).empty());
    EXPECT_TRUE(rpt::Code128Symbols(QStringLiteral("tab\there")).empty());
}

} // namespace
