// The conference print of the NF-e export: an A4 report in the shape of a DANFE, one block per
// note of key list 2 (recipient, taxes, transport, instalments, additional data, then the items).
#include "edoc/export/U_NFe.h"

#include "edoc/export/U_NFe_Sql.h"
#include "framework/U_Preview.h"
#include "globals/U_NORIX.h"
#include "core/FormatFloat.h"
#include "platform/data/TQuery.h"
#include "platform/report/ReportBuilder.h"

namespace {

// A table of rows of another data set inside a band: a title row, then one line per record. The
// band grows with the rows, as a sub-report does.
class TSubRelatorio : public rpt::TPrintable {
    NORIX_CLASS(TSubRelatorio, rpt::TPrintable)
public:
    using rpt::TPrintable::TPrintable;

    // A column's captions and cells are laid out in list order, so its place in a row comes from
    // the widths of the columns before it. The field is looked up by name for each record, and the
    // widths use the same unit as the band coordinates.
    struct Coluna {
        QString titulo;
        QString campo;
        double largura;
        rpt::TAlignment alinhamento = rpt::taLeftJustify;
        QString mascara = {};   // FormatFloat mask for numbers; empty: as the field shows itself
    };
    // Set from outside and never freed here. It must already be open when the band is measured and
    // drawn: a null or closed data set counts as zero records, so just the title row appears.
    db::TDataSet* DataSet = nullptr;
    std::vector<Coluna> Colunas;
    double AlturaLinha = 13;

    // One row for the titles plus one per record: with AlturaLinha 13, three records need 13 * (1
    // + 3) = 52. The object's Top within the band is not included.
    double NeededHeight() const override { return AlturaLinha * (1 + linhas()); }

    // Walks the same records that linhas() counted, so what is drawn fits the height
    // NeededHeight() asked for. The titles sit at y 0, the first record at 13, the second at 26,
    // and so on. The data set is left at its end.
    void Generate(double bandTop, double bandLeft, int, std::vector<rpt::TPageItem>& out) override
    {
        double y = 0;
        linha(bandTop, bandLeft, y, true, out);
        if (DataSet && DataSet->Active()) {
            for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
                y += AlturaLinha;
                linha(bandTop, bandLeft, y, false, out);
            }
        }
    }

private:
    // Counts by scanning, which moves the cursor of the shared data set even though the method is
    // const. Generate() is unaffected because it starts again from First(), but other code must
    // not rely on the current record afterwards.
    int linhas() const
    {
        if (!DataSet || !DataSet->Active())
            return 0;
        int n = 0;
        for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
            ++n;
        return n;
    }

    // Draws one row, as captions when titulo is true and as cell values otherwise. For a title row
    // celula() is not evaluated, which is why the titles can be drawn without a data set; a value
    // row needs an open one on the wanted record.
    void linha(double bandTop, double bandLeft, double y, bool titulo, std::vector<rpt::TPageItem>& out) const
    {
        double x = 0;
        for (const Coluna& c : Colunas) {
            rpt::TPageItem item = TextItem(bandTop, bandLeft, titulo ? c.titulo : celula(c), false);
            // The text gets two units less than the column, leaving a gap before the next one: a
            // first column of 60 is drawn 58 wide and its neighbour still starts at 60.
            item.rect = QRectF(bandLeft + Left + x, bandTop + Top + y, c.largura - 2, AlturaLinha);
            const int horizontal = c.alinhamento == rpt::taRightJustify ? Qt::AlignRight
                                   : c.alinhamento == rpt::taCenter   ? Qt::AlignHCenter
                                                                      : Qt::AlignLeft;
            item.flags = horizontal | Qt::AlignVCenter;
            item.font.setBold(titulo);
            out.push_back(item);
            x += c.largura;
        }
    }

    // A missing field or a null gives an empty cell, so an absent amount prints blank and not as
    // zero. The mask takes precedence over the field's own display format, and it is applied to
    // the value read as a floating-point number.
    QString celula(const Coluna& c) const
    {
        const db::TField* f = DataSet->FindField(c.campo);
        if (!f || f->IsNull())
            return {};
        if (!c.mascara.isEmpty())
            return core::FormatFloat(c.mascara, f->AsFloat());
        return f->DisplayText();
    }
};

// In FormatFloat notation the leading comma asks for thousands grouping, and the zeros force one
// integer digit and two decimals, so 0.5 keeps its leading zero and gains a second decimal.
const QString mascaraValor = QStringLiteral(",0.00");

// The main query's fields shown in the two tax rows of CriaRelatorio(). A new money box there also
// needs its field here, otherwise it keeps the field's default display format.
const char* const camposValor[] = {"BASE_ICMS", "VALOR_ICMS", "BASE_ICMS_ST", "VALOR_ICMS_ST", "VALOR_PRODUTOS",
                                   "VALOR_FRETE", "VALOR_SEGURO", "VALOR_DESCONTO", "OUTRAS_DESPESAS", "VALOR_IPI",
                                   "VALOR_TOTAL"};

} // namespace

// Builds the two detail queries and the whole report layout in code. Q_Relatorio must exist
// beforehand, and this must run before ConferenciaDanfe(), which uses the report, the logo image
// and the title labels created here. The layout is filled later, through the BeforePrint handlers,
// so no data is read while building.
void TF_NFe::CriaRelatorio()
{
    Q_RelatorioItens = new db::TQuery(this);
    Q_RelatorioItens->SetName(QStringLiteral("Q_RelatorioItens"));
    Q_RelatorioItens->SetDatabaseName(QStringLiteral("Data_Base"));
    Q_RelatorioItens->SQL.SetText(QString::fromUtf8(nfe_sql::RelatorioItens));
    Q_RelatorioFatura = new db::TQuery(this);
    Q_RelatorioFatura->SetName(QStringLiteral("Q_RelatorioFatura"));
    Q_RelatorioFatura->SetDatabaseName(QStringLiteral("Data_Base"));
    Q_RelatorioFatura->SQL.SetText(QString::fromUtf8(nfe_sql::RelatorioFatura));
    // The formats are applied after each opening, because the report closes and reopens this query
    // on each run. A field the query does not deliver is skipped.
    Q_Relatorio->AfterOpen = [](db::TDataSet& ds) {
        for (const char* campo : camposValor) {
            if (db::TField* f = ds.FindField(QString::fromLatin1(campo)))
                f->DisplayFormat = mascaraValor;
        }
        for (const char* campo : {"PESO_BRUTO", "PESO_LIQUIDO"}) {
            if (db::TField* f = ds.FindField(QString::fromLatin1(campo)))
                f->DisplayFormat = QStringLiteral(",0.000");
        }
    };

    Relatorio = new rpt::TReport(this);
    Relatorio->SetName(QStringLiteral("Relatorio"));
    Relatorio->Title = QStringLiteral("NF-e - Conferência");
    Relatorio->LeftMargin = Relatorio->TopMargin = Relatorio->RightMargin = Relatorio->BottomMargin = rpt::mm(6.35);
    Relatorio->SetDataSet(Q_Relatorio);
    Relatorio->PrintIfEmpty = false;
    // ConferenciaDanfe() only closes the query and sets its key list; the opening happens here, so
    // each run of the report reads the notes again.
    Relatorio->BeforePrint = [this](rpt::TReport&) {
        Q_Relatorio->Close();
        Q_Relatorio->Open();
    };

    rpt::TBandBuilder b(Relatorio, nullptr);
    // One counter serves both labels and lines, so their generated names do not repeat. Inserting
    // a label early in the layout renumbers the ones after it, so code should hold a pointer, as
    // for the title labels, and not look one up by number.
    int contador = 0;
    auto rotulo = [&](rpt::TBand* banda, const QString& texto, double left, double top, double tamanho = 6,
                      bool negrito = false) {
        b.SetBand(banda);
        return b.Label(QStringLiteral("ppLabel%1").arg(++contador), texto, left, top, tamanho, negrito);
    };
    // The component name is built from the field name, so showing the same field in a second place
    // would repeat a name.
    auto dado = [&](rpt::TBand* banda, const QString& campo, double left, double top, double width,
                    rpt::TAlignment alinhamento = rpt::taLeftJustify, double tamanho = 8, bool negrito = false) {
        b.SetBand(banda);
        return b.DBText(QStringLiteral("ppDB") + campo, campo, left, top, width, 14, tamanho, negrito, alinhamento);
    };
    // A DANFE box: its caption above, the value below.
    auto caixa = [&](rpt::TBand* banda, const QString& titulo, const QString& campo, double left, double top,
                     double width, rpt::TAlignment alinhamento = rpt::taLeftJustify) {
        // The value starts 11 below the caption and is cut to 12 high, so a box takes 23 in all.
        // That fits the 26 between the recipient rows at 14, 40, 66 and 92.
        rotulo(banda, titulo, left, top);
        auto* valor = dado(banda, campo, left, top + 11, width, alinhamento);
        valor->Height = 12;
    };
    auto linha = [&](rpt::TBand* banda, double top) {
        b.SetBand(banda);
        b.BandLine(QStringLiteral("ppLine%1").arg(++contador), top, 2);
    };

    // Page header: the issuer and the note's number.
    auto* cabecalho = new rpt::TBand(Relatorio, rpt::rbPageHeader);
    cabecalho->SetName(QStringLiteral("ppHeaderBand1"));
    cabecalho->Height = 104;
    b.SetBand(cabecalho);
    // Left empty here and kept in a member, because ConferenciaDanfe() loads the logo on first
    // use.
    ppImage1 = b.Add<rpt::TImage>(QStringLiteral("ppImage1"), 0, 0, 90, 60);
    dado(cabecalho, QStringLiteral("NOME_EMITENTE"), 100, 0, 350, rpt::taLeftJustify, 10, true);
    dado(cabecalho, QStringLiteral("FANTASIA_EMITENTE"), 100, 16, 350);
    dado(cabecalho, QStringLiteral("ENDERECO_REMETENTE"), 100, 32, 350);
    dado(cabecalho, QStringLiteral("ENDERECO_MUNICIPIO"), 100, 48, 350);
    dado(cabecalho, QStringLiteral("FONE_EMITENTE"), 100, 64, 350);
    rotulo(cabecalho, QStringLiteral("CNPJ:"), 100, 82, 7);
    dado(cabecalho, QStringLiteral("CNPJ_EMITENTE"), 130, 80, 140);
    rotulo(cabecalho, QStringLiteral("Inscrição Estadual:"), 280, 82, 7);
    dado(cabecalho, QStringLiteral("IE_EMITENTE"), 360, 80, 120);
    rotulo(cabecalho, QStringLiteral("Saída: 1"), 480, 8, 7);
    rotulo(cabecalho, QStringLiteral("Entrada: 2"), 480, 22, 7);
    // The query delivers 2 for a TIPO_DOCUMENTO of 0 and 1 for other values, which is what the
    // legend beside this box explains.
    dado(cabecalho, QStringLiteral("TIPO_NOTA"), 540, 14, 20, rpt::taCenter, 12, true);
    rotulo(cabecalho, QStringLiteral("No."), 590, 44, 9, true);
    dado(cabecalho, QStringLiteral("NUMERO_DOCUMENTO"), 620, 42, 120, rpt::taLeftJustify, 9, true);
    rotulo(cabecalho, QStringLiteral("Série:"), 590, 62, 9, true);
    dado(cabecalho, QStringLiteral("SERIE"), 630, 60, 60, rpt::taLeftJustify, 9, true);
    // The three title labels are kept in members so that ConferenciaDanfe() can reword the second
    // and third for a cancelled note.
    ppLabelTitulo1 = rotulo(cabecalho, QStringLiteral("Documento"), 620, 0, 9, true);
    ppLabelTitulo2 = rotulo(cabecalho, QStringLiteral("para"), 620, 13, 9, true);
    ppLabelTitulo3 = rotulo(cabecalho, QStringLiteral("Conferência"), 620, 26, 9, true);
    linha(cabecalho, 100);

    // Group header of each note: recipient, taxes and transport.
    auto* grupo = new rpt::TBand(Relatorio, rpt::rbDetail);
    // Despite its name this is a detail band, like the instalment, additional data and item bands
    // after it. Its last row of boxes starts at 254 and ends at 277, inside the height of 290.
    grupo->SetName(QStringLiteral("ppGroupHeaderBand1"));
    grupo->Height = 290;
    rotulo(grupo, QStringLiteral("Destinatário/Remetente"), 0, 0, 8, true);
    caixa(grupo, QStringLiteral("Nome/Razão Social"), QStringLiteral("NOME_DEST"), 0, 14, 430);
    caixa(grupo, QStringLiteral("CNPJ/CPF"), QStringLiteral("CNPJ_CPF_DESTINATARIO"), 440, 14, 150);
    caixa(grupo, QStringLiteral("Data da Emissão"), QStringLiteral("DATA_EMISSAO_NOTA"), 600, 14, 140);
    caixa(grupo, QStringLiteral("Endereço"), QStringLiteral("ENDERECO_DESTINATARIO"), 0, 40, 300);
    caixa(grupo, QStringLiteral("Bairro/Distrito"), QStringLiteral("BAIRRO_DEST"), 310, 40, 160);
    caixa(grupo, QStringLiteral("CEP"), QStringLiteral("CEP_DEST"), 480, 40, 110);
    caixa(grupo, QStringLiteral("Data da Saída/Entrada"), QStringLiteral("DATA_SAIDA_ENTRADA_NOTA"), 600, 40, 140);
    caixa(grupo, QStringLiteral("Município"), QStringLiteral("MUNICIPIO_DEST"), 0, 66, 250);
    caixa(grupo, QStringLiteral("Fone/Fax"), QStringLiteral("TELEFONE_DEST"), 260, 66, 120);
    caixa(grupo, QStringLiteral("UF"), QStringLiteral("UF_DEST"), 390, 66, 30);
    caixa(grupo, QStringLiteral("Inscrição Estadual"), QStringLiteral("IE_DEST"), 430, 66, 160);
    caixa(grupo, QStringLiteral("Hora da Saída"), QStringLiteral("HORA_SAIDA"), 600, 66, 140);
    caixa(grupo, QStringLiteral("Faturamento"), QStringLiteral("DESCRICAO_FATURAMENTO"), 0, 92, 300);

    rotulo(grupo, QStringLiteral("Cálculo do Imposto"), 0, 120, 8, true);
    const std::pair<const char*, const char*> impostos1[] = {
        {"Base de Cálculo do ICMS", "BASE_ICMS"},       {"Valor do ICMS", "VALOR_ICMS"},
        {"Base de Cálculo ICMS Subst.", "BASE_ICMS_ST"}, {"Valor do ICMS Subst.", "VALOR_ICMS_ST"},
        {"Valor Total dos Produtos", "VALOR_PRODUTOS"},
    };
    double x = 0;
    // Five boxes of 140, one every 149, so the last runs from 596 to 736.
    for (const auto& [titulo, campo] : impostos1) {
        caixa(grupo, QString::fromUtf8(titulo), QString::fromLatin1(campo), x, 134, 140, rpt::taRightJustify);
        x += 149;
    }
    const std::pair<const char*, const char*> impostos2[] = {
        {"Valor do Frete", "VALOR_FRETE"},       {"Valor do Seguro", "VALOR_SEGURO"},
        {"Desconto", "VALOR_DESCONTO"},          {"Outras Despesas Acessórias", "OUTRAS_DESPESAS"},
        {"Valor do IPI", "VALOR_IPI"},           {"Valor Total da Nota", "VALOR_TOTAL"},
    };
    x = 0;
    // Six boxes of 115, one every 124, so the last runs from 620 to 735 and the row ends almost
    // level with the one above.
    for (const auto& [titulo, campo] : impostos2) {
        caixa(grupo, QString::fromUtf8(titulo), QString::fromLatin1(campo), x, 160, 115, rpt::taRightJustify);
        x += 124;
    }

    rotulo(grupo, QStringLiteral("Transportador / Volumes Transportados"), 0, 188, 8, true);
    caixa(grupo, QStringLiteral("Razão Social"), QStringLiteral("XNOME_TRANS"), 0, 202, 260);
    // The query has already shifted the freight code, 0 to 1 and 1 to 2, to match the legend
    // printed next to it; another code leaves the box empty.
    caixa(grupo, QStringLiteral("Frete por Conta"), QStringLiteral("MODALIDADE_FRETES"), 270, 202, 20);
    rotulo(grupo, QStringLiteral("1-Emitente"), 300, 210);
    rotulo(grupo, QStringLiteral("2-Destinatario"), 300, 218);
    caixa(grupo, QStringLiteral("Placa do Veículo"), QStringLiteral("PLACA_VEICULO"), 360, 202, 90);
    caixa(grupo, QStringLiteral("UF"), QStringLiteral("UF_VEICULO"), 460, 202, 30);
    caixa(grupo, QStringLiteral("CNPJ/CPF"), QStringLiteral("CPF_CNPJ_TRANSPORTADORA"), 500, 202, 240);
    caixa(grupo, QStringLiteral("Endereço"), QStringLiteral("ENDERECO_TRANS"), 0, 228, 300);
    caixa(grupo, QStringLiteral("Município"), QStringLiteral("MUNICIPIO_TRANS"), 310, 228, 140);
    caixa(grupo, QStringLiteral("UF"), QStringLiteral("UF_TRANS"), 460, 228, 30);
    caixa(grupo, QStringLiteral("Inscrição Estadual"), QStringLiteral("IE_TRANS"), 500, 228, 240);
    caixa(grupo, QStringLiteral("Quantidade"), QStringLiteral("QUANTIDADE_VOLUME"), 0, 254, 90, rpt::taRightJustify);
    caixa(grupo, QStringLiteral("Espécie"), QStringLiteral("ESPECIE_VOLUME"), 100, 254, 120);
    caixa(grupo, QStringLiteral("Marca"), QStringLiteral("MARCA_VOLUME"), 230, 254, 120);
    caixa(grupo, QStringLiteral("Numeração"), QStringLiteral("NUMERACAO_VOLUME"), 360, 254, 120);
    caixa(grupo, QStringLiteral("Peso Bruto"), QStringLiteral("PESO_BRUTO"), 490, 254, 120, rpt::taRightJustify);
    caixa(grupo, QStringLiteral("Peso Líquido"), QStringLiteral("PESO_LIQUIDO"), 620, 254, 120, rpt::taRightJustify);
    // The instalments are fetched here, one band ahead of the one that shows them, so that the
    // sub-report there finds its rows when it is measured. The query is closed before its
    // parameter changes to the current note.
    grupo->BeforePrint = [this](rpt::TBand&, bool&) {
        Q_RelatorioFatura->Close();
        Q_RelatorioFatura->ParamByName(QStringLiteral("nota"))->SetValue(
            Q_Relatorio->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->Value());
        Q_RelatorioFatura->Open();
    };

    // Instalments of the note.
    auto* fatura = new rpt::TBand(Relatorio, rpt::rbDetail);
    fatura->SetName(QStringLiteral("ppGroupHeaderBand1Fatura"));
    fatura->Height = 30;
    rotulo(fatura, QStringLiteral("Fatura"), 0, 0, 8, true);
    auto* subFatura = new TSubRelatorio(Relatorio);
    subFatura->SetName(QStringLiteral("ppSubReportFatura"));
    subFatura->SetParent(fatura);
    subFatura->Top = 14;
    subFatura->Width = 400;
    subFatura->DataSet = Q_RelatorioFatura;
    subFatura->Colunas = {{QStringLiteral("Número"), QStringLiteral("NDUP"), 200},
                          {QStringLiteral("Data Vencimento"), QStringLiteral("DATA_VENCIMENTO"), 120},
                          {QStringLiteral("Valor"), QStringLiteral("VDUP"), 100, rpt::taRightJustify, mascaraValor}};
    subFatura->Height = subFatura->AlturaLinha;

    // Additional data.
    auto* adicionais = new rpt::TBand(Relatorio, rpt::rbDetail);
    adicionais->SetName(QStringLiteral("ppGroupHeaderBand1Adicionais"));
    adicionais->Height = 92;
    rotulo(adicionais, QStringLiteral("Dados Adicionais"), 0, 0, 8, true);
    rotulo(adicionais, QStringLiteral("INFORMAÇÔES COMPLEMENTARES"), 0, 14);
    // b.Add() takes no band and places the object on the builder's current one, so the band has to
    // be selected before the memos.
    b.SetBand(adicionais);
    b.Add<rpt::TDBMemo>(QStringLiteral("ppDBINFORMACOES_COMPLEMENTARES"), 0, 24, 480, 40)->DataField =
        QStringLiteral("INFORMACOES_COMPLEMENTARES");
    rotulo(adicionais, QStringLiteral("RESERVADO AO FISCO"), 490, 14);
    b.SetBand(adicionais);
    b.Add<rpt::TDBMemo>(QStringLiteral("ppDBINFORMACOES_FISCO"), 490, 24, 250, 40)->DataField = QStringLiteral("INFORMACOES_FISCO");
    caixa(adicionais, QStringLiteral("Inscrição Estadual do Subst. Tributário"), QStringLiteral("IEST_EMITENTE"), 0, 68, 200);

    // Detail of each note: its items.
    auto* detalhe = new rpt::TBand(Relatorio, rpt::rbDetail);
    detalhe->SetName(QStringLiteral("ppDetailBand1"));
    detalhe->Height = 34;
    rotulo(detalhe, QStringLiteral("Dados do Produto/Serviço"), 0, 0, 8, true);
    auto* itens = new TSubRelatorio(Relatorio);
    itens->SetName(QStringLiteral("ppSubReportItens"));
    itens->SetParent(detalhe);
    itens->Top = 14;
    itens->Width = 746;
    itens->Font.setPointSizeF(6);
    itens->DataSet = Q_RelatorioItens;
    // The fourteen widths add up to 746, the Width set above. Widening one column means narrowing
    // another.
    itens->Colunas = {
        {QStringLiteral("Código"), QStringLiteral("CODIGO_PRODUTO"), 60},
        {QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), 166},
        {QStringLiteral("NCM/SH"), QStringLiteral("NCM"), 50},
        {QStringLiteral("CST"), QStringLiteral("CST"), 30},
        {QStringLiteral("CFOP"), QStringLiteral("CFOP"), 35},
        {QStringLiteral("Unid."), QStringLiteral("UNIDADE"), 35},
        {QStringLiteral("Quant."), QStringLiteral("QUANTIDADE"), 55, rpt::taRightJustify, QStringLiteral(",0.0000")},
        {QStringLiteral("Valor Unit."), QStringLiteral("VALOR_UNITARIO_NUMERICO"), 60, rpt::taRightJustify,
         QStringLiteral("#,####0.0000")},
        {QStringLiteral("Valor Total"), QStringLiteral("VALOR_TOTAL"), 60, rpt::taRightJustify, mascaraValor},
        {QStringLiteral("BC ICMS"), QStringLiteral("BASE_ICMS"), 55, rpt::taRightJustify, mascaraValor},
        {QStringLiteral("V. ICMS"), QStringLiteral("VALOR_ICMS"), 45, rpt::taRightJustify, mascaraValor},
        {QStringLiteral("V. IPI"), QStringLiteral("VALOR_IPI"), 45, rpt::taRightJustify, mascaraValor},
        {QStringLiteral("% ICMS"), QStringLiteral("ALIQUOTA_ICMS"), 25, rpt::taRightJustify, mascaraValor},
        {QStringLiteral("% IPI"), QStringLiteral("ALIQUOTA_IPI"), 25, rpt::taRightJustify, mascaraValor},
    };
    // Only the starting height, one title row; the rows of the current note come in through
    // NeededHeight().
    itens->Height = itens->AlturaLinha;
    // Reopens the items for the note the main query stands on. Without this the band would repeat
    // the rows of the note before it.
    detalhe->BeforePrint = [this](rpt::TBand&, bool&) {
        Q_RelatorioItens->Close();
        Q_RelatorioItens->ParamByName(QStringLiteral("nota"))->SetValue(
            Q_Relatorio->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->Value());
        Q_RelatorioItens->Open();
    };
}

// Previews the notes of key list 2 as a conference document. The list has to be filled before the
// call.
void TF_NFe::ImprimeConferencia()
{
    ConferenciaDanfe(2, false, false);
}

// Points the report at a key list, words its title, and then prints it or shows the preview.
// CriaRelatorio() must have run. The main query is left closed here, since the report's
// BeforePrint opens it with the new parameter.
void TF_NFe::ConferenciaDanfe(int chaveLista, bool cancelado, bool naImpressora)
{
    Q_Relatorio->Close();
    Q_Relatorio->ParamByName(QStringLiteral("CHAVE_LISTA"))->SetValue(chaveLista);
    // Both labels are set on each call, because the report object is reused: a normal print after
    // a cancelled one has to get its wording back. A cancelled note reads "Documento", a blank
    // line, "Cancelado".
    ppLabelTitulo2->SetCaption(cancelado ? QStringLiteral(" ") : QStringLiteral("para"));
    ppLabelTitulo3->SetCaption(cancelado ? QStringLiteral("Cancelado") : QStringLiteral("Conferência"));
    // The logo goes in once per window, and only when the header shows an image at all.
    if (!logoCarregado_ && ppImage1->Enabled) {
        // Set before the logo is fetched, so a company without one is not asked again on later
        // prints.
        logoCarregado_ = true;
        if (const std::optional<QImage> logo = U_NORIX::LogotipoEmpresa())
            ppImage1->Picture = *logo;
    }
    if (naImpressora) {
        Relatorio->Print();
        return;
    }
    // The preview form lives only for this call and is released on leaving the method; the report
    // itself stays with the export form and is used again.
    core::Owned<TF_Preview> previa(core::Create<TF_Preview>(this));
    previa->Execute(Relatorio);
}
