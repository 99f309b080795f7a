/*
 * Lays out and previews a checking copy of service invoices, with the whole report built in code
 * by the constructor. The notes are those whose ids stand in NORIX.CLAUSULA_IN under key 5, so
 * that list must be filled before Abre runs the main query, and Visualizar comes after it. The
 * main query drives the report, one record per note. The instalments and the items have their own
 * queries, which the bands reopen for the current note just before printing.
 */
#include "edoc/nfe/ConferenciaNFSe.h"

#include "framework/Componentes.h"
#include "framework/U_Preview.h"
#include "globals/U_NORIX.h"
#include "platform/data/TQuery.h"
#include "platform/report/ReportBuilder.h"

namespace edoc {

namespace {

// The column aliases are the names the report's fields ask for, so renaming one here breaks its
// field. The issue date is already text when it arrives. The inner join drops a note whose company
// has no row in EMPRESA. A null part of an address vanishes but its separators stay: with no
// number, "RUA A" and "CENTRO" give "RUA A,  - CENTRO".
const char* const kSqlNotas = R"(/*PRG# 2101*/
SELECT N.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO, N.SERIE, TO_CHAR(N.DATA_EMISSAO, 'DD/MM/YYYY') DATA_EMISSAO,
       N.NATUREZA_OPERACAO, N.VALOR_TOTAL, N.INFORMACOES_COMPLEMENTARES,
       E.RAZAO_SOCIAL PRESTADOR_NOME, E.CGC PRESTADOR_CNPJ, E.INSCRICAO_MUNICIPAL PRESTADOR_IM,
       E.ENDERECO || ', ' || E.NUMERO || ' - ' || E.BAIRRO PRESTADOR_ENDERECO, E.CIDADE || ' - ' || E.UF PRESTADOR_CIDADE,
       N.NOME_DEST TOMADOR_NOME, N.CNPJ_CPF_DEST TOMADOR_CNPJ,
       N.LOGRADOURO_DEST || ', ' || N.NUMERO_DEST || ' - ' || N.BAIRRO_DEST TOMADOR_ENDERECO,
       N.MUNICIPIO_DEST || ' - ' || N.UF_DEST TOMADOR_CIDADE, N.EMAIL_DEST TOMADOR_EMAIL
  FROM NORIX_NFE.NOTA_FISCAL N
  JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
 WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 5)
 ORDER BY N.SERIE, N.NUMERO_DOCUMENTO)";

const char* const kSqlItens = R"(/*PRG# 2101*/
SELECT I.NUMERO_ITEM, I.CODIGO_PRODUTO, I.DESCRICAO, I.UNIDADE, I.QUANTIDADE, I.VALOR_UNITARIO_NUMERICO, I.VALOR_TOTAL
  FROM NORIX_NFE.VW_ITEM_NFE2 I
 WHERE I.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
 ORDER BY I.NUMERO_ITEM)";

// DVENC is text in year-month-day order, so sorting it as text is also sorting by date; the report
// gets it converted. The condition on VDUP leaves out instalments whose value is zero or null.
const char* const kSqlFatura = R"(/*PRG# 2101*/
select F.NDUP, F.VDUP, TO_DATE(F.DVENC,'YYYY-MM-DD') DATA_VENCIMENTO
  from norix_nfe.vw_fatura2 F
 where F.ID_NOTA_FISCAL = :ID_NOTA_FISCAL and F.VDUP > 0
 order by F.DVENC, F.NDUP)";

// Grouped thousands, at least one whole digit and two decimals: 1234.5 shows as 1,234.50, with the
// separators of the locale in use.
const QString kFormatoValor = QStringLiteral("#,0.00");

void formata(db::TQuery* q, const QString& formato, std::initializer_list<const char*> campos)
{
    // The format is set after each opening because the fields belong to the open query, and two of
    // these queries are reopened for every note. The names are copied into a vector since the list
    // passed in ends with the call, while the literals it points to last. A second call for the
    // same query would replace the first one's fields.
    q->AfterOpen = [formato, campos = std::vector<const char*>(campos)](db::TDataSet& ds) {
        for (const char* campo : campos)
            ds.FieldByName(QString::fromLatin1(campo))->DisplayFormat = formato;
    };
}

} // namespace

TConferenciaNFSe::TConferenciaNFSe(core::TComponent* owner) : core::TComponent(owner)
{
    SetName(QStringLiteral("ConferenciaNFSe"));
    Q_DanfeConferenciaNFSe = CriaQuery(this, QStringLiteral("Q_DanfeConferenciaNFSe"), QString::fromUtf8(kSqlNotas));
    formata(Q_DanfeConferenciaNFSe, kFormatoValor, {"VALOR_TOTAL"});
    Q_DanfeConferenciaItem = CriaQuery(this, QStringLiteral("Q_DanfeConferenciaItem"), QString::fromUtf8(kSqlItens));
    formata(Q_DanfeConferenciaItem, kFormatoValor, {"VALOR_UNITARIO_NUMERICO", "VALOR_TOTAL"});
    Q_DanfeConferenciaFatura = CriaQuery(this, QStringLiteral("Q_DanfeConferenciaFatura"), QString::fromUtf8(kSqlFatura));
    formata(Q_DanfeConferenciaFatura, kFormatoValor, {"VDUP"});

    auto* r = RelatorioNFSe = new rpt::TReport(this);
    r->SetName(QStringLiteral("RelatorioNFSe"));
    r->Title = QStringLiteral("NFS-e - Conferência");
    // 6.35 mm is a quarter of an inch, the same on all four sides.
    r->LeftMargin = r->TopMargin = r->RightMargin = r->BottomMargin = rpt::mm(6.35);
    r->SetDataSet(Q_DanfeConferenciaNFSe);
    r->PrintIfEmpty = false;
    r->BeforePrint = [this](rpt::TReport&) { RelatorioNFSeBeforePrint(); };

    rpt::TBandBuilder b(r, nullptr);
    // One counter numbers both labels and lines, which keeps their names apart: the header gets
    // ppLabel1, ppLabel2 and then ppLine3. Adding one in the middle renumbers those after it.
    int contador = 0;
    auto rotulo = [&](const QString& texto, double left, double top, double pontos = 7, bool negrito = false) {
        rpt::TLabel* l = b.Label(QStringLiteral("ppLabel%1").arg(++contador), texto, left, top, pontos, negrito);
        // A title of 10 points becomes 18 high, so the one placed at 18 in the page header starts
        // right where it ends.
        l->Height = pontos * 1.8;   // as tall as its type, so what is placed below does not overlap it
        return l;
    };
    auto linha = [&](double top) { b.BandLine(QStringLiteral("ppLine%1").arg(++contador), top, 2); };

    // Page header: the provider and the title.
    auto* cabecalho = new rpt::TBand(r, rpt::rbPageHeader);
    cabecalho->SetName(QStringLiteral("ppHeaderBand9"));
    cabecalho->Height = 80;
    // The builder puts what follows into the band set here, so each band must be set before its
    // own labels, fields and tables are added.
    b.SetBand(cabecalho);
    ppImage5 = b.Add<rpt::TImage>(QStringLiteral("ppImage5"), 0, 0, 90, 60);
    b.DBText(QStringLiteral("ppDBPRESTADOR_NOME"), QStringLiteral("PRESTADOR_NOME"), 96, 0, 330, 14, 9, true);
    b.DBText(QStringLiteral("ppDBPRESTADOR_ENDERECO"), QStringLiteral("PRESTADOR_ENDERECO"), 96, 16, 330, 12, 7);
    b.DBText(QStringLiteral("ppDBPRESTADOR_CIDADE"), QStringLiteral("PRESTADOR_CIDADE"), 96, 29, 330, 12, 7);
    b.CaptionedField(QStringLiteral("CNPJ"), QStringLiteral("PRESTADOR_CNPJ"), 96, 44, 120);
    b.CaptionedField(QStringLiteral("Inscrição Municipal"), QStringLiteral("PRESTADOR_IM"), 226, 44, 110);
    rotulo(QStringLiteral("Nota Fiscal de Serviço Eletrônica"), 440, 0, 10, true);
    rotulo(QStringLiteral("Documento para Conferência"), 440, 18, 9, true);
    b.CaptionedField(QStringLiteral("Número do RPS"), QStringLiteral("NUMERO_DOCUMENTO"), 440, 36, 90);
    b.CaptionedField(QStringLiteral("Série"), QStringLiteral("SERIE"), 540, 36, 50);
    b.CaptionedField(QStringLiteral("Data de Emissão"), QStringLiteral("DATA_EMISSAO"), 600, 36, 100);
    linha(76);

    // Each note on its own page: the taker, the value and the instalments.
    auto* grupo = new rpt::TBand(r, rpt::rbDetail);
    grupo->SetName(QStringLiteral("ppGroupHeaderBand9"));
    // Only the first of the note's bands asks for a new page; the instalments, services and
    // further information follow it without a forced break.
    grupo->NewPageEachRecord = true;
    grupo->Height = 104;
    b.SetBand(grupo);
    rotulo(QStringLiteral("Tomador de Serviços"), 0, 0, 8, true);
    b.CaptionedField(QStringLiteral("Nome/Razão Social"), QStringLiteral("TOMADOR_NOME"), 0, 14, 430);
    b.CaptionedField(QStringLiteral("CNPJ/CPF"), QStringLiteral("TOMADOR_CNPJ"), 440, 14, 150);
    b.CaptionedField(QStringLiteral("Endereço"), QStringLiteral("TOMADOR_ENDERECO"), 0, 40, 430);
    b.CaptionedField(QStringLiteral("Município"), QStringLiteral("TOMADOR_CIDADE"), 440, 40, 150);
    b.CaptionedField(QStringLiteral("E-mail"), QStringLiteral("TOMADOR_EMAIL"), 600, 40, 140);
    b.CaptionedField(QStringLiteral("Natureza da Operação"), QStringLiteral("NATUREZA_OPERACAO"), 0, 66, 430);
    b.CaptionedField(QStringLiteral("Valor Total da Nota"), QStringLiteral("VALOR_TOTAL"), 600, 66, 140, rpt::taRightJustify);
    // The instalments are fetched while this band is about to print, so they are ready when the
    // next band prints their table.
    grupo->BeforePrint = [this](rpt::TBand&, bool&) { ppGroupHeaderBand9BeforePrint(); };

    auto* fatura = new rpt::TBand(r, rpt::rbDetail);
    fatura->SetName(QStringLiteral("ppGroupHeaderBand9Fatura"));
    fatura->Height = 16;
    b.SetBand(fatura);
    rotulo(QStringLiteral("Fatura"), 0, 0, 8, true);
    b.Table(QStringLiteral("ppSubReportFatura"), Q_DanfeConferenciaFatura, 0, 14,
            {{QStringLiteral("Número"), QStringLiteral("NDUP"), 120},
             {QStringLiteral("Vencimento"), QStringLiteral("DATA_VENCIMENTO"), 90},
             {QStringLiteral("Valor"), QStringLiteral("VDUP"), 90, rpt::taRightJustify}});

    // The services of the note.
    auto* detalhe = new rpt::TBand(r, rpt::rbDetail);
    detalhe->SetName(QStringLiteral("ppDetailBand19"));
    detalhe->Height = 20;
    b.SetBand(detalhe);
    linha(2);
    rotulo(QStringLiteral("Discriminação dos Serviços"), 0, 5, 8, true);
    // The column names must match those selected in kSqlItens, and the two values take their
    // format from formata.
    b.Table(QStringLiteral("ppSubReportItens"), Q_DanfeConferenciaItem, 0, 20,
            {{QStringLiteral("Item"), QStringLiteral("NUMERO_ITEM"), 40},
             {QStringLiteral("Código"), QStringLiteral("CODIGO_PRODUTO"), 80},
             {QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), 330},
             {QStringLiteral("Unid."), QStringLiteral("UNIDADE"), 40},
             {QStringLiteral("Quant."), QStringLiteral("QUANTIDADE"), 60, rpt::taRightJustify},
             {QStringLiteral("Valor Unit."), QStringLiteral("VALOR_UNITARIO_NUMERICO"), 90, rpt::taRightJustify},
             {QStringLiteral("Valor Total"), QStringLiteral("VALOR_TOTAL"), 100, rpt::taRightJustify}});
    // The items are reopened before this band prints, since its table would otherwise still hold
    // those of the previous note.
    detalhe->BeforePrint = [this](rpt::TBand&, bool&) { ppDetailBand19BeforePrint(); };

    auto* adicionais = new rpt::TBand(r, rpt::rbDetail);
    adicionais->SetName(QStringLiteral("ppDetailBand19Adicionais"));
    adicionais->Height = 40;
    b.SetBand(adicionais);
    linha(2);
    rotulo(QStringLiteral("Outras Informações"), 0, 5, 8, true);
    b.Add<rpt::TDBMemo>(QStringLiteral("ppDBINFORMACOES_COMPLEMENTARES"), 0, 18, 740, 20)->DataField =
        QStringLiteral("INFORMACOES_COMPLEMENTARES");
}

// Once per run (the image's tag marks it), and only when the report shows the image.
void TConferenciaNFSe::RelatorioNFSeBeforePrint()
{
    if (!ppImage5->Enabled || ppImage5->Tag() != 0)
        return;
    // Marked before the logo is looked for, so when there is none the search is not repeated and
    // the image just stays empty.
    ppImage5->SetTag(1);
    if (const std::optional<QImage> logo = U_NORIX::LogotipoEmpresa())
        ppImage5->Picture = *logo;
}

namespace {

// Points a dependent query at the note on which the main query stands. It relies on the report
// having moved to that record already. The id is set between closing and opening so that the new
// rows are fetched, and the opening applies the display formats again.
void reabreDaNota(db::TQuery* q, db::TQuery* notas)
{
    q->Close();
    q->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetValue(notas->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->Value());
    q->Open();
}

} // namespace

void TConferenciaNFSe::ppGroupHeaderBand9BeforePrint()
{
    reabreDaNota(Q_DanfeConferenciaFatura, Q_DanfeConferenciaNFSe);
}

void TConferenciaNFSe::ppDetailBand19BeforePrint()
{
    reabreDaNota(Q_DanfeConferenciaItem, Q_DanfeConferenciaNFSe);
}

// Closing first makes the query run again, so ids stored since the last call are taken into
// account. False means that no note was found, which lets the caller leave out the preview.
bool TConferenciaNFSe::Abre()
{
    Q_DanfeConferenciaNFSe->Close();
    Q_DanfeConferenciaNFSe->Open();
    return !Q_DanfeConferenciaNFSe->IsEmpty();
}

void TConferenciaNFSe::Visualizar(core::TComponent* janela)
{
    // The preview form belongs to this call and is freed when Execute returns or throws; the
    // report stays with this object and can be shown again.
    core::Owned<TF_Preview> previa(core::Create<TF_Preview>(janela));
    previa->Execute(RelatorioNFSe);
}

} // namespace edoc
