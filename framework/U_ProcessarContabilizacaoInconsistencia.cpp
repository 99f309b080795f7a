/*
 * Lists the rows of norix_fis.inconsistencia_contabilizacao in a grid and prints the same rows as
 * a report. One query feeds both: the grid reaches it through a data source, the report directly.
 * The constructor builds everything in code and makes the query first, because the grid and the
 * report are bound to it. FormCreate then prepares two strings, the company and the period, which
 * reach the page header only when the report fires BeforePrint.
 */
#include "framework/U_ProcessarContabilizacaoInconsistencia.h"

#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "platform/data/TDataSource.h"
#include "platform/data/TQuery.h"
#include "platform/report/ReportBuilder.h"
#include "platform/ui/db/cxGrid.h"

namespace {

// A caption of fixed width.
rpt::TLabel* rotulo(rpt::TBandBuilder& banda, const QString& name, const QString& caption, double left, double top,
                    double width, bool bold = false)
{
    // AutoSize goes off before the caption is set, so the text does not change the given width and
    // a heading stays over its column. The height of 17 matches the detail fields. The label is
    // returned for callers that adjust it further or fill it later.
    auto* l = banda.Add<rpt::TLabel>(name, left, top, width, 17);
    l->AutoSize = false;
    l->Font.setBold(bold);
    l->SetCaption(caption);
    return l;
}

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(core::TComponent* owner)
    : TF_Single_Form5(owner)
{
    SetName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    SetCaption(QStringLiteral("Inconsistências Contábeis"));
    SetClientWidth(760);
    SetClientHeight(380);

    // The substr gives the grid a description of at most 250 characters, while i.* also brings the
    // whole descricao_erro, which the report prints. The order by puts the rows by date and then
    // by species, on screen and on paper alike.
    Q_Inconsistencia = new db::TQuery(this);
    Q_Inconsistencia->SetName(QStringLiteral("Q_Inconsistencia"));
    Q_Inconsistencia->SetDatabaseName(QStringLiteral("Data_Base"));
    for (const char* linha : {"select i.*,", "       substr(i.descricao_erro, 1, 250) descricao",
                              "  from norix_fis.inconsistencia_contabilizacao i", "order by i.data,",
                              "         i.especie"})
        Q_Inconsistencia->SQL.Add(QLatin1String(linha));
    DS_Inconsistencia = new db::TDataSource(this);
    DS_Inconsistencia->SetName(QStringLiteral("DS_Inconsistencia"));
    DS_Inconsistencia->SetDataSet(Q_Inconsistencia);

    B_Imprime = CriaBotao(this, ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                          QStringLiteral("Imprimir o relatório"), 65, 26);
    B_Imprime->OnClick = ui::Method(this, &TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick);

    cxGrid1 = new ui::TcxGrid(this);
    cxGrid1->SetName(QStringLiteral("cxGrid1"));
    cxGrid1->SetParent(this);
    cxGrid1->SetAlign(ui::alClient);
    cxGrid1DBTableView1 = new ui::TcxGridDBTableView(this);
    cxGrid1DBTableView1->SetName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1Level1 = cxGrid1->AddLevel();
    cxGrid1Level1->SetName(QStringLiteral("cxGrid1Level1"));
    // The view appears in the grid through this level, so the two must be joined even though there
    // is just one view.
    cxGrid1Level1->SetGridView(cxGrid1DBTableView1);
    cxGrid1DBTableView1->DataController()->SetDataSource(DS_Inconsistencia);
    cxGrid1DBTableView1->SetEditing(false);
    ui::TcxGridDBColumn* empresa = nullptr;
    // Each entry is a field name, a heading and a width; the field name also completes the
    // component's name, as in cxGrid1DBTableView1CHAVE. The headings go through fromUtf8 because
    // some carry accents. The first column made is remembered for the footer below.
    for (auto [nome, titulo, largura] : {std::tuple{"CODIGO_EMPRESA", "Empresa", 70}, {"DATA", "Data", 80},
                                         {"CHAVE", "Chave", 80}, {"ESPECIE", "Espécie", 90},
                                         {"DOCUMENTO", "Documento", 100}, {"DESCRICAO", "Descrição", 320}}) {
        ui::TcxGridDBColumn* c = CriaColunaVisao(cxGrid1DBTableView1, QStringLiteral("cxGrid1DBTableView1") + QLatin1String(nome),
                                                 QLatin1String(nome), QString::fromUtf8(titulo), largura);
        c->SetHeaderAlignmentHorz(ui::taCenter);
        if (!empresa)
            empresa = c;
    }
    // The row count sits under the first column, so this has to come after the loop that sets
    // empresa.
    cxGrid1DBTableView1->DataController()->AddFooterSummaryItem(ui::skCount, empresa, QStringLiteral("Total:,0"));
    cxGrid1DBTableView1->SetFooterVisible(true);

    // Called last because the report takes Q_Inconsistencia as its data set, which must exist by
    // then.
    CriaRelatorio();
}

// Builds the page header, the detail band and the page footer. Coordinates are fixed, so a column
// is moved by changing both its heading and its detail field.
void TF_ProcessarContabilizacaoInconsistencia::CriaRelatorio()
{
    Relatorio = new rpt::TReport(this);
    Relatorio->SetName(QStringLiteral("Relatorio"));
    Relatorio->Title = QStringLiteral("Relação Inconsistências Contabilização");
    Relatorio->SetDataSet(Q_Inconsistencia);
    // The form owns the report, so the captured pointer stays valid for as long as the report can
    // call back.
    Relatorio->BeforePrint = [this](rpt::TReport& r) { RelatorioBeforePrint(r); };

    auto* cabecalho = new rpt::TBand(Relatorio, rpt::rbPageHeader);
    cabecalho->SetName(QStringLiteral("ppHeaderBand1"));
    cabecalho->Height = 96;
    rpt::TBandBuilder c(Relatorio, cabecalho);
    // The width of 0 does not matter: AlignToBand places the title across the band, where it is
    // centred.
    rpt::TLabel* titulo = rotulo(c, QStringLiteral("pplbTitulo"), QStringLiteral("Relação Inconsistências Contabilização"), 0, 0, 0, true);
    titulo->AlignToBand = true;
    titulo->Alignment = rpt::taCenter;
    titulo->Font.setPointSizeF(12);
    titulo->Height = 24;
    rotulo(c, QStringLiteral("ppLabelEmpresa"), QStringLiteral("Empresa:"), 0, 32, 60, true);
    // Left empty here and kept in a member, as is pplbPeriodo, so that RelatorioBeforePrint can
    // fill it.
    pplbEmpresa = rotulo(c, QStringLiteral("pplbEmpresa"), QString(), 64, 32, 400);
    rotulo(c, QStringLiteral("ppLabelPeriodo"), QStringLiteral("Período:"), 0, 50, 60, true);
    pplbPeriodo = rotulo(c, QStringLiteral("pplbPeriodo"), QString(), 64, 50, 400);
    c.BandLine(QStringLiteral("ppLine1"), 70, 4);
    // Column headings, over the detail fields below them.
    const struct { const char* nome; const char* titulo; double esquerda, largura; } colunas[] = {
        {"ppLabelColEmpresa", "Empresa", 0, 50},   {"ppLabelColEspecie", "Espécie", 54, 80},
        {"ppLabelColDocumento", "Documento", 138, 80}, {"ppLabelColDescricao", "Descrição", 222, 330},
        {"ppLabelColData", "Data", 556, 70},       {"ppLabelColChave", "Chave", 630, 88}};
    // Left edges and widths repeat those of the detail fields, with 4 between columns: 0 + 50 + 4
    // = 54, 54 + 80 + 4 = 138, and so on up to 630 + 88 = 718.
    for (const auto& col : colunas)
        rotulo(c, QLatin1String(col.nome), QString::fromUtf8(col.titulo), col.esquerda, 76, col.largura, true);
    c.BandLine(QStringLiteral("ppLine2"), 92, 4);

    auto* detalhe = new rpt::TBand(Relatorio, rpt::rbDetail);
    detalhe->SetName(QStringLiteral("ppDetailBand1"));
    detalhe->Height = 20;
    rpt::TBandBuilder d(Relatorio, detalhe);
    d.DBText(QStringLiteral("ppDBTextEmpresa"), QStringLiteral("CODIGO_EMPRESA"), 0, 2, 50, 17);
    d.DBText(QStringLiteral("ppDBTextEspecie"), QStringLiteral("ESPECIE"), 54, 2, 80, 17);
    d.DBText(QStringLiteral("ppDBTextData"), QStringLiteral("DATA"), 556, 2, 70, 17);
    d.DBText(QStringLiteral("ppDBTextChave"), QStringLiteral("CHAVE"), 630, 2, 88, 17);
    d.DBText(QStringLiteral("ppDBTextDocumento"), QStringLiteral("DOCUMENTO"), 138, 2, 80, 17);
    // The memo reads the full text, not the shortened DESCRICAO of the grid.
    d.Add<rpt::TDBMemo>(QStringLiteral("ppDBMemoDescricao"), 222, 2, 330, 17)->DataField = QStringLiteral("DESCRICAO_ERRO");

    auto* rodape = new rpt::TBand(Relatorio, rpt::rbPageFooter);
    rodape->SetName(QStringLiteral("ppFooterBand1"));
    rodape->Height = 30;
    rpt::TBandBuilder r(Relatorio, rodape);
    r.BandLine(QStringLiteral("ppLine3"), 0, 4);
    rotulo(r, QStringLiteral("ppLabelSistema"), QStringLiteral("NORIX - Sistemas Corporativos"), 0, 8, 250);
    rotulo(r, QStringLiteral("ppLabelEmissao"), QStringLiteral("Emissão:"), 440, 8, 50);
    r.Add<rpt::TSysData>(QStringLiteral("ppSystemVariableData"), 492, 8, 80, 17)->Data = rpt::sdDate;
    rotulo(r, QStringLiteral("ppLabelPagina"), QStringLiteral("Pag.:"), 636, 8, 36);
    // Ends at 672 + 46 = 718, flush with the right edge of the last column.
    auto* pagina = r.Add<rpt::TSysData>(QStringLiteral("ppSystemVariablePagina"), 672, 8, 46, 17);
    pagina->Data = rpt::sdPageNumber;
    pagina->Alignment = rpt::taRightJustify;
}

// The base class is set up first. The date comes from the server, so the workstation's clock has
// no influence, and the period starts and ends on that same day.
void TF_ProcessarContabilizacaoInconsistencia::FormCreate(core::TObject* Sender)
{
    TF_Single_Form5::FormCreate(Sender);
    sEmpresaContabil = U_NORIX::NomeEmpresa(U_NORIX::EmpresaAtual().toDouble());
    const QString hoje = core::DateToStr(U_NORIX::DataHoraServidor());
    sPeriodoContabil = hoje + QStringLiteral(" a ") + hoje;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(core::TObject* Sender) { Relatorio->Print(); }

// Runs when the report starts printing, so the labels take whatever the two strings hold at that
// moment, not what they held when the report was built.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(rpt::TReport& Sender)
{
    pplbEmpresa->SetCaption(sEmpresaContabil);
    pplbPeriodo->SetCaption(sPeriodoContabil);
}
