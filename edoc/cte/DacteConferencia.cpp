/*
 * Previews a checking copy of selected CT-es, as a DACTE or, for the manual ones, as an RCT.
 * Visualizar opens the main query over the numbers held in NORIX.CLAUSULA_IN, which must be filled
 * beforehand, and shows one of two reports built once by the same layout function. While a report
 * prints, its bands reopen the queries of documents, price components and vehicles for the current
 * CT-e, just before the parts that show them. Both reports share these four queries, so only one
 * of them can be run at a time.
 */
#include "edoc/cte/DacteConferencia.h"

#include "framework/Componentes.h"
#include "framework/U_Preview.h"
#include "globals/U_NORIX.h"
#include "platform/data/TQuery.h"
#include "platform/report/ReportBuilder.h"

#include <tuple>

namespace edoc {

namespace {

// The CT-es come from NORIX.CLAUSULA_IN: the rows under key 25 when :MANUAL is 1, under key 5
// otherwise. The parties are outer joined, so a CT-e without a sender, shipper, receiver or
// consignee is still printed; the issuing company is an inner join and has to exist. The payer's
// name is picked by TOMADOR_PAPEL: 3 gives the consignee's name and 4 the payer's own column,
// while a value outside 0 to 4 gives none. The aliases are the names that the report's fields and
// kCamposValor look up.
const char* const kSqlDacte = R"(/*PRG# 2101*/
SELECT C.ID_CTE, C.MODELO, C.SERIE, C.NUMERO_DOCUMENTO, TO_CHAR(C.DATA_EMISSAO, 'DD/MM/YYYY') DATA_EMISSAO,
       C.CHAVE_ACESSO, C.CFOP || ' - ' || C.NATUREZA_OPERACAO CFOP_NATUREZA,
       C.CIDADE_INI_XMUN || ' - ' || C.CIDADE_INI_UF INICIO_PRESTACAO,
       C.CIDADE_FIM_XMUN || ' - ' || C.CIDADE_FIM_UF FIM_PRESTACAO,
       E.RAZAO_SOCIAL EMITENTE_NOME, E.ENDERECO || ', ' || E.NUMERO || ' - ' || E.BAIRRO EMITENTE_ENDERECO,
       E.CIDADE || ' - ' || E.UF || ' CEP ' || E.CEP EMITENTE_CIDADE, E.CGC EMITENTE_CNPJ,
       E.INSCRICAO_ESTADUAL EMITENTE_IE, E.TELEFONE EMITENTE_FONE,
       C.REMETENTE_RAZAO_SOCIAL, REM.CPF_CNPJ REMETENTE_CNPJ, REM.UF REMETENTE_UF,
       C.DESTINATARIO_RAZAO_SOCIAL, DES.CPF_CNPJ DESTINATARIO_CNPJ, DES.UF DESTINATARIO_UF,
       C.EXPEDIDOR_RAZAO_SOCIAL, EXP.CPF_CNPJ EXPEDIDOR_CNPJ, C.RECEBEDOR_RAZAO_SOCIAL, REC.CPF_CNPJ RECEBEDOR_CNPJ,
       DECODE(C.TOMADOR_PAPEL, 0, C.REMETENTE_RAZAO_SOCIAL, 1, C.EXPEDIDOR_RAZAO_SOCIAL, 2, C.RECEBEDOR_RAZAO_SOCIAL,
              3, C.DESTINATARIO_RAZAO_SOCIAL, 4, C.TOMADOR_RAZAO_SOCIAL) TOMADOR_NOME,
       C.PRODUTO_PREDOMINANTE, C.VALOR_TOTAL_CARGA, C.VALOR_PRESTACAO_SERVICO_TOTAL VALOR_PREST_SERVICO_TOTAL,
       C.VALOR_PRESTACAO_SERV_RECEBER, C.ICMS_CST, C.ICMS_BASE_CALCULO, C.ICMS_ALIQUOTA, C.ICMS_ALIQUOTA_REDUCAO,
       C.ICMS_VALOR, C.CTESUB_VALOR_DOCUMENTO, C.MRODO_RNTRC, C.OBSERVACOES_GERAIS
  FROM NORIX_FIS.CTE C
  JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA
  LEFT JOIN NORIX_VEN.ENTIDADE REM ON REM.ID_ENTIDADE = C.REMETENTE_ID_ENTIDADE
  LEFT JOIN NORIX_VEN.ENTIDADE DES ON DES.ID_ENTIDADE = C.DESTINATARIO_ID_ENTIDADE
  LEFT JOIN NORIX_VEN.ENTIDADE EXP ON EXP.ID_ENTIDADE = C.EXPEDIDOR_ID_ENTIDADE
  LEFT JOIN NORIX_VEN.ENTIDADE REC ON REC.ID_ENTIDADE = C.RECEBEDOR_ID_ENTIDADE
 WHERE C.ID_CTE IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = DECODE(:MANUAL, 1, 25, 5))
 ORDER BY C.SERIE, C.NUMERO_DOCUMENTO)";

// An NF-e is shown by its key and the number inside it; a paper note by series and number, with
// its issuer (the sender).
const char* const kSqlDocumentos = R"(/*PRG# 2101*/
SELECT D.ID_CTE_DOCUMENTO, NVL2(D.CHAVE_ACESSO_NFE, 'NFe', 'NF') TIPO_DOCUMENTO,
       NVL2(D.CHAVE_ACESSO_NFE, 'CHAVE: ' || D.CHAVE_ACESSO_NFE || ' NF ' || SUBSTR(D.CHAVE_ACESSO_NFE, 26, 9), NULL) CHAVE,
       D.SERIE || '/' || D.NUMERO_DOCUMENTO SERIE_NUMERO, 'CPF/CNPJ: ' || R.CPF_CNPJ CPF_CNPJ_EMITENTE
  FROM NORIX_FIS.CTE_DOCUMENTO D
  JOIN NORIX_FIS.CTE C ON C.ID_CTE = D.ID_CTE
  LEFT JOIN NORIX_VEN.ENTIDADE R ON R.ID_ENTIDADE = C.REMETENTE_ID_ENTIDADE
 WHERE D.ID_CTE = :ID_CTE
 ORDER BY D.ID_CTE_DOCUMENTO)";

// The rate: each component's value per ton of the cargo weighed in kilograms ('01') or tons ('02').
const char* const kSqlServicos = R"(/*PRG# 2101*/
SELECT M.NOME NOME_COMPONENTE, S.VALOR VALOR_COMPONENTE, 1 ORDEM, S.ID_CTE_SERVICO_COMPONENTE SEQUENCIA
  FROM NORIX_FIS.CTE_SERVICO_COMPONENTE S
  LEFT JOIN NORIX_MAT.MATERIAL M ON M.CODIGO_MATERIAL = S.CODIGO_MATERIAL
 WHERE S.ID_CTE = :ID_CTE
UNION ALL
SELECT 'TARIFA', SUM(S.VALOR / DECODE(G.QUANTIDADE, 0, NULL, DECODE(G.UNIDADE, '01', G.QUANTIDADE / 1000, G.QUANTIDADE))),
       2, 0
  FROM NORIX_FIS.CTE_SERVICO_COMPONENTE S, NORIX_FIS.CTE_CARGA G
 WHERE S.ID_CTE = :ID_CTE AND G.ID_CTE = S.ID_CTE AND G.UNIDADE IN ('01', '02')
 ORDER BY 3, 4)";

// Any TIPO_RODADO other than '00', an empty one included, is shown as 'Tração'; the second DECODE
// has no default, so an unlisted code leaves the description empty. '03' thus gives 'Tração' with
// 'Cavalo Mecânico', and '00' gives 'Reboque' with 'Não aplicável'.
const char* const kSqlVeiculos = R"(/*PRG# 2101*/
SELECT V.ID_CTE_VEICULO, DECODE(V.TIPO_RODADO, '00', 'Reboque', 'Tração') TIPO_VEICULO,
       DECODE(V.TIPO_RODADO, '00', 'Não aplicável', '01', 'Truck', '02', 'Toco', '03', 'Cavalo Mecânico', '04', 'VAN',
              '05', 'Utilitário', '06', 'Outros') TIPO_RODADO,
       V.PLACA, V.UF, V.RENAVAM
  FROM NORIX_FIS.CTE_VEICULO V
 WHERE V.ID_CTE = :ID_CTE
 ORDER BY V.ID_CTE_VEICULO)";

// Names as kSqlDacte returns them, aliases included: VALOR_PREST_SERVICO_TOTAL is the alias of
// VALOR_PRESTACAO_SERVICO_TOTAL. Renaming a column there means renaming it here and in the
// report's boxes.
const char* const kCamposValor[] = {"ICMS_BASE_CALCULO",      "ICMS_ALIQUOTA",
                                    "ICMS_ALIQUOTA_REDUCAO",  "ICMS_VALOR",
                                    "VALOR_TOTAL_CARGA",      "CTESUB_VALOR_DOCUMENTO",
                                    "VALOR_PRESTACAO_SERV_RECEBER", "VALOR_PREST_SERVICO_TOTAL"};

// Grouped thousands and two decimals: 1234.5 is shown with a thousands separator and as 50
// hundredths, and 0.5 keeps its leading zero.
const QString kFormatoValor = QStringLiteral("#,0.00");

} // namespace

// The queries are created before the reports because criaRelatorio hands their pointers to the
// report, its tables and its subreport while building the layout. The queries and reports have
// this component as owner and serve every later preview.
TDacteConferencia::TDacteConferencia(core::TComponent* owner) : core::TComponent(owner)
{
    SetName(QStringLiteral("DacteConferenciaCTe"));
    Q_DacteConferencia = CriaQuery(this, QStringLiteral("Q_DacteConferencia"), QString::fromUtf8(kSqlDacte));
    Q_DacteConferencia->AfterOpen = [this](db::TDataSet& ds) { Q_DacteConferenciaAfterOpen(ds); };
    // For a note with an access key, nine characters of the key from position 26 give the number
    // shown after it. Without a key NVL2 leaves CHAVE null, which the document band uses to choose
    // its layout.
    Q_DocDacte = CriaQuery(this, QStringLiteral("Q_DocDacte"), QString::fromUtf8(kSqlDocumentos));
    // The components come first and the 'TARIFA' row last, through the ORDEM column. A component
    // of 500 on a cargo of 20000 in unit '01' adds 500 / (20000 / 1000) = 25 to the rate. A
    // quantity of 0 is turned into NULL, which avoids a division by zero. The aggregate has no
    // GROUP BY, so the row is there even when no cargo matches, with an empty value.
    Q_ServicoDacte = CriaQuery(this, QStringLiteral("Q_ServicoDacte"), QString::fromUtf8(kSqlServicos));
    Q_ServicoDacte->AfterOpen = [](db::TDataSet& ds) {
        ds.FieldByName(QStringLiteral("VALOR_COMPONENTE"))->DisplayFormat = kFormatoValor;
    };
    Q_DacteTransportador = CriaQuery(this, QStringLiteral("Q_DacteTransportador"), QString::fromUtf8(kSqlVeiculos));
    DacteConferencia = criaRelatorio(QStringLiteral("DacteConferencia"),
                                     QStringLiteral("Documento Auxiliar do Conhecimento de Transporte Eletrônico"), false);
    ppRCT = criaRelatorio(QStringLiteral("ppRCT"), QStringLiteral("Conhecimento de Transporte Rodoviário de Cargas"), true);
}

void TDacteConferencia::Q_DacteConferenciaAfterOpen(db::TDataSet& DataSet)
{
    // Done after opening, when the result's fields are there to be found, and repeated for each
    // preview since Visualizar reopens the query.
    for (const char* campo : kCamposValor)
        DataSet.FieldByName(QString::fromLatin1(campo))->DisplayFormat = kFormatoValor;
}

// Serves the three child queries, which name their parameter ID_CTE alike. The query is closed
// first because a new parameter value takes effect only when it is opened again; without this the
// rows of the previous CT-e would be printed.
void TDacteConferencia::reabre(db::TQuery* q, const QVariant& id_cte)
{
    q->Close();
    q->ParamByName(QStringLiteral("ID_CTE"))->SetValue(id_cte);
    q->Open();
}

void TDacteConferencia::ppHeaderBand1BeforePrint(rpt::TImage* logo, rpt::TLabel* pagina)
{
    // The logo is read once for the window's life (the image's tag marks it), and only when the
    // report shows it; a company without one prints none.
    if (logo->Enabled && logo->Tag() == 0) {
        // Marked before reading, so a company without a logo is not asked for it again on later
        // pages. Each report has its own image and tag, so the DACTE and the RCT load the logo
        // separately.
        logo->SetTag(1);
        if (const std::optional<QImage> imagem = U_NORIX::LogotipoEmpresa())
            logo->Picture = *imagem;
    }
    // The page header prints ahead of the detail bands, so the documents and components of the
    // current CT-e are loaded before the bands that list them.
    const QVariant id = Q_DacteConferencia->FieldByName(QStringLiteral("ID_CTE"))->Value();
    reabre(Q_DocDacte, id);
    reabre(Q_ServicoDacte, id);
    pagina->SetCaption(QStringLiteral("1/") + QString::number(++vContadorPaginas));
}

void TDacteConferencia::ppDetailBand4BeforePrint()
{
    // The vehicles are loaded only when the road transport band is reached, as no earlier band
    // needs them.
    reabre(Q_DacteTransportador, Q_DacteConferencia->FieldByName(QStringLiteral("ID_CTE"))->Value());
}

// Lays out either report from the same code. manual changes only the preview title, the logo's
// component name, the large heading and the access key box, which the RCT does not have; a change
// anywhere else affects both reports. Positions run across a width of 740 units.
rpt::TReport* TDacteConferencia::criaRelatorio(const QString& nome, const QString& titulo, bool manual)
{
    auto* r = new rpt::TReport(this);
    r->SetName(nome);
    r->Title = manual ? QStringLiteral("RCT - Conferência") : QStringLiteral("DACTE - Conferência");
    r->LeftMargin = r->TopMargin = r->RightMargin = r->BottomMargin = rpt::mm(6.35);
    r->SetDataSet(Q_DacteConferencia);
    r->PrintIfEmpty = false;

    // The builder starts without a band. The helpers below select theirs before placing anything,
    // but a direct call on b goes to the band selected last, so it needs a SetBand to its own band
    // before it.
    rpt::TBandBuilder b(r, nullptr);
    // Shared by labels and lines, so their numbers have gaps within each kind but no name is used
    // twice in the report.
    int contador = 0;
    auto rotulo = [&](rpt::TBand* banda, const QString& texto, double left, double top, double pontos = 6,
                      bool negrito = false) {
        b.SetBand(banda);
        rpt::TLabel* l = b.Label(QStringLiteral("ppLabel%1").arg(++contador), texto, left, top, pontos, negrito);
        l->Height = pontos * 1.8;   // as tall as its type, so what is placed below does not overlap it
        return l;
    };
    auto caixa = [&](rpt::TBand* banda, const QString& legenda, const QString& campo, double left, double top,
                     double largura, rpt::TAlignment alinhamento = rpt::taLeftJustify) {
        b.SetBand(banda);
        return b.CaptionedField(legenda, campo, left, top, largura, alinhamento);
    };
    auto linha = [&](rpt::TBand* banda, double top) {
        b.SetBand(banda);
        b.BandLine(QStringLiteral("ppLine%1").arg(++contador), top, 2);
    };
    // Page header: issuer, title, identification and route of the CT-e.
    auto* cabecalho = new rpt::TBand(r, rpt::rbPageHeader);
    cabecalho->SetName(QStringLiteral("ppHeaderBand1"));
    cabecalho->Height = 124;
    b.SetBand(cabecalho);
    auto* logo = b.Add<rpt::TImage>(manual ? QStringLiteral("ppImageRCT") : QStringLiteral("ppImageDacte"), 0, 0, 90, 60);
    b.DBText(QStringLiteral("ppDBEMITENTE_NOME"), QStringLiteral("EMITENTE_NOME"), 96, 0, 300, 14, 9, true);
    b.DBText(QStringLiteral("ppDBEMITENTE_ENDERECO"), QStringLiteral("EMITENTE_ENDERECO"), 96, 16, 300, 12, 7);
    b.DBText(QStringLiteral("ppDBEMITENTE_CIDADE"), QStringLiteral("EMITENTE_CIDADE"), 96, 29, 300, 12, 7);
    rotulo(cabecalho, QStringLiteral("CNPJ:"), 96, 42, 7);
    b.SetBand(cabecalho);
    b.DBText(QStringLiteral("ppDBEMITENTE_CNPJ"), QStringLiteral("EMITENTE_CNPJ"), 124, 42, 110, 12, 7);
    rotulo(cabecalho, QStringLiteral("IE:"), 238, 42, 7);
    b.SetBand(cabecalho);
    b.DBText(QStringLiteral("ppDBEMITENTE_IE"), QStringLiteral("EMITENTE_IE"), 254, 42, 90, 12, 7);
    rotulo(cabecalho, QStringLiteral("Fone:"), 96, 56, 7);
    b.SetBand(cabecalho);
    b.DBText(QStringLiteral("ppDBEMITENTE_FONE"), QStringLiteral("EMITENTE_FONE"), 124, 56, 120, 12, 7);
    rotulo(cabecalho, manual ? QStringLiteral("RCT") : QStringLiteral("DACTE"), 410, 0, 12, true);
    rotulo(cabecalho, titulo, 410, 18, 6);
    rotulo(cabecalho, QStringLiteral("Documento para Conferência"), 410, 30, 9, true);
    caixa(cabecalho, QStringLiteral("Modelo"), QStringLiteral("MODELO"), 410, 46, 40);
    caixa(cabecalho, QStringLiteral("Série"), QStringLiteral("SERIE"), 455, 46, 40);
    caixa(cabecalho, QStringLiteral("Número"), QStringLiteral("NUMERO_DOCUMENTO"), 500, 46, 80);
    rotulo(cabecalho, QStringLiteral("Folha"), 585, 46);
    // Kept in a variable because the header's handler rewrites this caption on each page; "1/1" is
    // only its initial text.
    auto* pagina = rotulo(cabecalho, QStringLiteral("1/1"), 585, 56, 8);
    pagina->SetName(QStringLiteral("ppLabelPagina"));
    caixa(cabecalho, QStringLiteral("Data de Emissão"), QStringLiteral("DATA_EMISSAO"), 630, 46, 110);
    if (!manual)
        caixa(cabecalho, QStringLiteral("Chave de Acesso"), QStringLiteral("CHAVE_ACESSO"), 410, 72, 330);
    caixa(cabecalho, QStringLiteral("CFOP - Natureza da Prestação"), QStringLiteral("CFOP_NATUREZA"), 0, 96, 370);
    caixa(cabecalho, QStringLiteral("Início da Prestação"), QStringLiteral("INICIO_PRESTACAO"), 380, 96, 175);
    caixa(cabecalho, QStringLiteral("Término da Prestação"), QStringLiteral("FIM_PRESTACAO"), 565, 96, 175);
    linha(cabecalho, 121);
    // The logo and page label are captured as pointers because each report has its own pair. The
    // pointers are copied, as the local variables are gone when the handler runs; the builder and
    // the helper lambdas are local too and must not be captured by reference.
    cabecalho->BeforePrint = [this, logo, pagina](rpt::TBand&, bool&) { ppHeaderBand1BeforePrint(logo, pagina); };

    // Parties and cargo; each CT-e starts its own page.
    auto* partes = new rpt::TBand(r, rpt::rbDetail);
    partes->SetName(QStringLiteral("ppDetailBand1"));
    // Only this band asks for a new page, so the detail bands after it follow on the same CT-e's
    // page.
    partes->NewPageEachRecord = true;
    partes->Height = 116;
    // Two columns, at 0 and 375. The name takes 250 units and the tax number starts 255 after the
    // column's left, so the boxes on the right run from 630 to 740, the full width.
    const std::tuple<const char*, const char*, const char*, double, double> pessoas[] = {
        {"Remetente", "REMETENTE_RAZAO_SOCIAL", "REMETENTE_CNPJ", 0, 0},
        {"Destinatário", "DESTINATARIO_RAZAO_SOCIAL", "DESTINATARIO_CNPJ", 375, 0},
        {"Expedidor", "EXPEDIDOR_RAZAO_SOCIAL", "EXPEDIDOR_CNPJ", 0, 26},
        {"Recebedor", "RECEBEDOR_RAZAO_SOCIAL", "RECEBEDOR_CNPJ", 375, 26},
    };
    for (const auto& [legenda, nomeCampo, cnpj, left, top] : pessoas) {
        caixa(partes, QString::fromUtf8(legenda), QString::fromLatin1(nomeCampo), left, top, 250);
        caixa(partes, QStringLiteral("CNPJ/CPF"), QString::fromLatin1(cnpj), left + 255, top, 110);
    }
    caixa(partes, QStringLiteral("Tomador do Serviço"), QStringLiteral("TOMADOR_NOME"), 0, 52, 365);
    caixa(partes, QStringLiteral("Produto Predominante"), QStringLiteral("PRODUTO_PREDOMINANTE"), 0, 78, 365);
    caixa(partes, QStringLiteral("Valor Total da Carga"), QStringLiteral("VALOR_TOTAL_CARGA"), 375, 78, 120, rpt::taRightJustify);
    linha(partes, 112);

    // Price components with the rate, the totals, and the ICMS of the service.
    auto* valores = new rpt::TBand(r, rpt::rbDetail);
    valores->SetName(QStringLiteral("ppDetailBand2"));
    valores->Height = 36;
    rotulo(valores, QStringLiteral("Componentes do Valor da Prestação do Serviço"), 0, 0, 7, true);
    b.SetBand(valores);
    // The list grows downwards with the number of components and ends with the rate. Its columns
    // take 310 units, so it stays clear of the totals and tax boxes, which start at 375.
    b.Table(QStringLiteral("ppSubReportServico"), Q_ServicoDacte, 0, 12,
            {{QStringLiteral("Nome"), QStringLiteral("NOME_COMPONENTE"), 220},
             {QStringLiteral("Valor"), QStringLiteral("VALOR_COMPONENTE"), 90, rpt::taRightJustify}});
    caixa(valores, QStringLiteral("Valor Total do Serviço"), QStringLiteral("VALOR_PREST_SERVICO_TOTAL"), 375, 12, 120,
          rpt::taRightJustify);
    caixa(valores, QStringLiteral("Valor a Receber"), QStringLiteral("VALOR_PRESTACAO_SERV_RECEBER"), 510, 12, 120,
          rpt::taRightJustify);
    rotulo(valores, QStringLiteral("Informações Relativas ao Imposto"), 375, 36, 7, true);
    // Caption, field, left and width of each tax box; they share one row, and the last ends at 665
    // + 75 = 740.
    const std::tuple<const char*, const char*, double, double> impostos[] = {
        {"Sit. Trib.", "ICMS_CST", 375, 30}, {"Base de Cálculo", "ICMS_BASE_CALCULO", 410, 75},
        {"Alíq. ICMS", "ICMS_ALIQUOTA", 490, 45}, {"Valor ICMS", "ICMS_VALOR", 540, 70},
        {"% Red. BC", "ICMS_ALIQUOTA_REDUCAO", 615, 45}, {"Valor Doc. Subst.", "CTESUB_VALOR_DOCUMENTO", 665, 75},
    };
    for (const auto& [legenda, campo, left, largura] : impostos)
        caixa(valores, QString::fromUtf8(legenda), QString::fromLatin1(campo), left, 50, largura, rpt::taRightJustify);

    // The transported documents: an NF-e by its key, a paper note by its description and issuer.
    auto* documentos = new rpt::TBand(r, rpt::rbDetail);
    documentos->SetName(QStringLiteral("ppDetailBand5"));
    documentos->Height = 16;
    linha(documentos, 0);
    rotulo(documentos, QStringLiteral("Documentos Originários"), 0, 3, 7, true);
    b.SetBand(documentos);
    // Placed with no height of its own, right under the band's 16 units; its length comes from the
    // child report, which prints one 12-unit band per document.
    auto* sub = b.Add<rpt::TSubReport>(QStringLiteral("ppSubReportDocumentos"), 0, 16, 740, 0);
    sub->ChildReport()->SetDataSet(Q_DocDacte);
    auto* documento = new rpt::TBand(sub->ChildReport(), rpt::rbDetail);
    documento->SetName(QStringLiteral("ppDetailBand6"));
    documento->Height = 12;
    // A second builder for the child report, so that the first one keeps working on the main
    // report's bands.
    rpt::TBandBuilder d(sub->ChildReport(), documento);
    d.DBText(QStringLiteral("ppDBTIPO_DOCUMENTO"), QStringLiteral("TIPO_DOCUMENTO"), 0, 0, 30, 12, 7);
    // The key and the series with number start at the same place, 34 units in, so the two must
    // never be enabled together; the handler below sees to that.
    auto* chave = d.DBText(QStringLiteral("ppDBCHAVE"), QStringLiteral("CHAVE"), 34, 0, 420, 12, 7);
    auto* descricao = d.DBText(QStringLiteral("ppDBSERIE_NUMERO"), QStringLiteral("SERIE_NUMERO"), 34, 0, 150, 12, 7);
    auto* emitente = d.DBText(QStringLiteral("ppDBCPF_CNPJ_EMITENTE"), QStringLiteral("CPF_CNPJ_EMITENTE"), 190, 0, 200, 12, 7);
    // Runs for each document and sets all three fields every time, because a note with a key and
    // one without may follow each other in the same CT-e. With a key only the key is shown;
    // without one, the series with number and the issuer.
    documento->BeforePrint = [this, chave, descricao, emitente](rpt::TBand&, bool&) {
        const bool temChave = !Q_DocDacte->FieldByName(QStringLiteral("CHAVE"))->IsNull();
        chave->Enabled = temChave;
        descricao->Enabled = !temChave;
        emitente->Enabled = !temChave;
    };

    // Road transport: the carrier's RNTRC and the vehicles.
    auto* transporte = new rpt::TBand(r, rpt::rbDetail);
    transporte->SetName(QStringLiteral("ppDetailBand4"));
    transporte->Height = 44;
    linha(transporte, 2);
    rotulo(transporte, QStringLiteral("Informações Específicas do Modal Rodoviário"), 0, 5, 7, true);
    caixa(transporte, QStringLiteral("RNTRC"), QStringLiteral("MRODO_RNTRC"), 600, 5, 140);
    b.SetBand(transporte);
    // Prints from the query that this band's own handler reopens, so the rows are already those of
    // the current CT-e.
    b.Table(QStringLiteral("ppSubReportVeiculos"), Q_DacteTransportador, 0, 20,
            {{QStringLiteral("Tipo"), QStringLiteral("TIPO_VEICULO"), 60},
             {QStringLiteral("Rodado"), QStringLiteral("TIPO_RODADO"), 110},
             {QStringLiteral("Placa"), QStringLiteral("PLACA"), 80},
             {QStringLiteral("UF"), QStringLiteral("UF"), 30},
             {QStringLiteral("RENAVAM"), QStringLiteral("RENAVAM"), 100}});
    transporte->BeforePrint = [this](rpt::TBand&, bool&) { ppDetailBand4BeforePrint(); };

    auto* observacoes = new rpt::TBand(r, rpt::rbDetail);
    observacoes->SetName(QStringLiteral("ppDetailBand7"));
    observacoes->Height = 40;
    linha(observacoes, 2);
    rotulo(observacoes, QStringLiteral("Observações"), 0, 5, 7, true);
    b.SetBand(observacoes);
    // A memo rather than a plain field, since the remarks may run over several lines.
    b.Add<rpt::TDBMemo>(QStringLiteral("ppDBOBSERVACOES_GERAIS"), 0, 18, 740, 20)->DataField =
        QStringLiteral("OBSERVACOES_GERAIS");
    return r;
}

// The caller puts the wanted CT-e numbers in NORIX.CLAUSULA_IN before this call, under the key
// that kSqlDacte reads for the same value of manual; with rows under the other key only, nothing
// would be found.
void TDacteConferencia::Visualizar(bool manual)
{
    // The page header counts on from this value, so the first page of each preview gets 1 instead
    // of continuing from the last preview.
    vContadorPaginas = 0;
    Q_DacteConferencia->Close();
    Q_DacteConferencia->ParamByName(QStringLiteral("MANUAL"))->SetValue(manual ? 1 : 0);
    Q_DacteConferencia->Open();
    // With no CT-e selected the method ends quietly, without opening the preview window; the
    // caller is not told.
    if (Q_DacteConferencia->IsEmpty())
        return;
    core::Owned<TF_Preview> previa(core::Create<TF_Preview>(Owner()));
    // The report picked here has to agree with the MANUAL parameter above, because both reports
    // read the same main query.
    previa->Execute(manual ? ppRCT : DacteConferencia);
}

} // namespace edoc
