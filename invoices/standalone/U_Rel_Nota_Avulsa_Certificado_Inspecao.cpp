/*
 * Lets the user complete the transport data of one invoice and prints a transit guide or a
 * sanitary certificate for it. Showing the form loads the company's defaults; the print handler
 * then reads the routine's name from the configuration, opens the report query, sets the page
 * size, opens the document and hands the form to the routine of that name. The footer methods
 * write at fixed positions from the query's current row, the edits and the form's running totals.
 * Those totals and the first consignee must be filled before a footer is printed.
 */
#include "invoices/standalone/U_Rel_Nota_Avulsa_Certificado_Inspecao.h"

#include <exception>
#include <optional>

#include "framework/Componentes.h"
#include "globals/RotinasTexto.h"
#include "globals/U_NORIX.h"
#include "core/FormatFloat.h"
#include "core/Settings.h"

TF_Rel_Nota_Avulsa_Certificado_Inspecao* F_Rel_Nota_Avulsa_Certificado_Inspecao = nullptr;

using namespace U_NORIX;

namespace {

// The report's rows: one per product group of the emitted invoice. The Kestun variant drops the
// issue date and groups by the product code with the company's SIF.
QString SqlRelatorio(bool kestun)
{
    // Each variant changes the select list and the grouping in pairs, because Oracle rejects a
    // selected column that is neither grouped nor aggregated. A column added to one must be added
    // to the other.
    const QString dataEmissao = kestun ? QString() : QStringLiteral("N.DATA_EMISSAO, ");
    const QString produtoSif = kestun ? QStringLiteral("P.CODIGO_PRODUTO || '/' || E.SIF CODIGO_PRODUTO_SIF, ") : QString();
    const QString grupoSif = kestun ? QStringLiteral(", P.CODIGO_PRODUTO || '/' || E.SIF") : QString();
    const QString grupoData = kestun ? QString() : QStringLiteral(", N.DATA_EMISSAO");
    return QStringLiteral(R"(SELECT /*PRG 6005*/ X.*,
       DECODE(X.CONSIGNATARIO_INI, X.CONSIGNATARIO_FIM, X.CONSIGNATARIO_INI, 'DIVERSOS') CONSIGNATARIO,
       DECODE(X.DESTINO_INI, X.DESTINO_FIM, X.DESTINO_INI, 'DIVERSOS') DESTINO,
       DECODE(X.ENDERECO_DESTINO_INI, X.ENDERECO_DESTINO_FIM, X.ENDERECO_DESTINO_INI, 'DIVERSOS') ENDERECO_DESTINO,
       MIN(X.NOTA_SAIDA) OVER () NOTA_INI,
       MAX(X.NOTA_SAIDA) OVER () NOTA_FIM,
       DECODE(MIN(X.NOTA_SAIDA) OVER (), MAX(X.NOTA_SAIDA) OVER (), TO_CHAR(MIN(X.NOTA_SAIDA) OVER ()),
              MIN(X.NOTA_SAIDA) OVER () || ' a ' || MAX(X.NOTA_SAIDA) OVER ()) NOTAS,
       COUNT(*) OVER () QUANTIDADE_TOTAL,
       SUM(X.PESO) OVER () PESO_TOTAL
  FROM (SELECT NVL(P.DESCRICAO_CERTIFICADO, I.DESCRICAO) DESCRICAO,
               I.CODIGO_UNIDADE_MEDIDA VOLUME1, P.ESPECIE_VOLUME VOLUME2,
               DECODE(P.SEQUENCIAL_PRODUTO, NULL, I.CODIGO_UNIDADE_MEDIDA, P.ESPECIE_VOLUME) NATUREZA_VOLUME,
               E.CIDADE || ' - ' || E.UF PONTO_EMBARQUE, E.CIDADE, E.ENDERECO ENDERECO_ORIGEM,
               E.RAZAO_SOCIAL REMETENTE, E.RAZAO_SOCIAL EMBARCADOR, E.ESTABELECIMENTO_ORIGEM, E.SIF,
               MAX(NVL(N.MARCA, ' ')) MARCA,
               MIN(C.RAZAO_SOCIAL) CONSIGNATARIO_INI, MAX(C.RAZAO_SOCIAL) CONSIGNATARIO_FIM,
               MIN(CI.NOME || ' - ' || CI.UF) DESTINO_INI, MAX(CI.NOME || ' - ' || CI.UF) DESTINO_FIM,
               MIN(C.ENDERECO || ' ' || C.NUMERO) ENDERECO_DESTINO_INI,
               MAX(C.ENDERECO || ' ' || C.NUMERO) ENDERECO_DESTINO_FIM,
               SUM(I.QUANTIDADE) QUANTIDADE, SUM(I.PESO) PESO,
               )") + dataEmissao + produtoSif + QStringLiteral(R"(P.CODIGO_PRODUTO PRODUTO, N.NOTA_SAIDA
          FROM NORIX_MAT.NOTA_SAIDA N
          JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE
          LEFT JOIN NORIX_FIN.CEP CE ON CE.CEP = C.CEP
          LEFT JOIN NORIX_FIN.CIDADE CI ON CI.CODIGO_CIDADE = CE.CODIGO_CIDADE
          JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
          JOIN NORIX_MAT.ITEM_NOTA_SERVICO I ON I.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA
          LEFT JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
         WHERE N.SEQUENCIAL_NOTA_SAIDA = :NOTA_SAIDA
           AND N.SITUACAO = 'I'
         GROUP BY NVL(P.DESCRICAO_CERTIFICADO, I.DESCRICAO), I.CODIGO_UNIDADE_MEDIDA, P.ESPECIE_VOLUME,
                  DECODE(P.SEQUENCIAL_PRODUTO, NULL, I.CODIGO_UNIDADE_MEDIDA, P.ESPECIE_VOLUME),
                  E.CIDADE, E.UF, E.ENDERECO, E.RAZAO_SOCIAL, E.ESTABELECIMENTO_ORIGEM, E.SIF,
                  P.CODIGO_PRODUTO, N.NOTA_SAIDA)") + grupoData + grupoSif + QStringLiteral(R"() X
 ORDER BY X.DESCRICAO)");
}

// A page layout row: what it does not name stays as it is.
struct TLayout {
    // An initializer_list only points at its elements. The tables below can hold names because
    // they live as long as the program; a layout built inside a function should leave this list
    // empty.
    std::initializer_list<const char*> nomes;
    // An empty optional means that the printer keeps its present value, which is not the same as
    // zero.
    std::optional<int> linhas, colunas, lpp;
    std::optional<rpt::TTamanhoFonte> cpi;
};

// Copies just the values that the layout gives. The rest remain as the constructor, the caller or
// an earlier print on this form left them, so a short row depends on what was set before it.
void Aplica(rpt::TRDprint& rd, const TLayout& l)
{
    if (l.linhas)
        rd.TamanhoQteLinhas = *l.linhas;
    if (l.colunas)
        rd.TamanhoQteColunas = *l.colunas;
    if (l.lpp)
        rd.TamanhoQteLPP = *l.lpp;
    if (l.cpi)
        rd.FonteTamanhoPadrao = *l.cpi;
}

// The comparison is exact, including case, so a configured name must be spelt as it is in the
// table.
bool Nomeia(const TLayout& l, const QString& nome)
{
    for (const char* n : l.nomes)
        if (nome == QLatin1String(n))
            return true;
    return false;
}

using rpt::S17cpp;
using rpt::S20cpp;

// Guide layouts by routine name, in the order lines, columns, lines per inch and font. A row with
// lines alone, such as 51, gets its 136 columns from layoutGuia, which sets them before searching.
// The first match is used.
const TLayout LayoutsGuia[] = {
    {{"ex_impressao_guia_transito_tamvek_para"}, 51, {}, {}, {}},
    {{"ex_impressao_guia_transito_duvrano", "ex_ImpressaoGuiaTransitoDuvranoKalvu",
      "ex_impressao_guia_transito_duvrano_pastovel"}, 57, 155, 8, S20cpp},
    {{"ex_impressao_guia_transito_kalvu"}, {}, {}, 6, S20cpp},
    {{"ex_impressao_guia_transito_kevormin"}, 64, 160, 8, S17cpp},
    {{"ex_impressao_guia_transito_halvemont"}, 51, 136, 6, S17cpp},
    {{"ex_ImpressaoGuiaTransitoTressik"}, 48, 133, 6, S17cpp},
    {{"ex_impressao_guia_transito_xenotravio"}, 64, 133, 8, S17cpp},
    {{"ex_impressao_guia_transito_kestun_pomberaxtil"}, 48, {}, {}, {}},
    {{"ex_impressao_guia_transito_vqz_alimentos"}, 44, 136, 6, S17cpp},
};

// Certificate layouts, in the same order of values. No columns are preset for this table, so a row
// with lines alone keeps the width that the printer already has.
const TLayout LayoutsCertificado[] = {
    {{"ex_impressao_certificado_sanitario_basquelm", "ex_impressao_certificado_sanitario_tamvek_para"}, 51, {}, {}, {}},
    {{"ex_impressao_certificado_sanitario_duvrano", "ex_impressao_certificado_sanitario_zorvel",
      "ex_impressao_certificado_sanitario_duvrano_pastovel", "ex_ImpressaoCertificadoSanitarioDuvranoKalvu",
      "ex_impressao_certificado_sanitario_duvrano_colmerid"}, 57, 155, 8, S20cpp},
    {{"ex_impressao_certificado_sanitario_kevormin"}, 64, 160, 8, S17cpp},
    {{"ex_ImpressaoCertificadoSanitarioTressik"}, 48, 133, 6, S17cpp},
    {{"ex_impressao_certificado_sanitario_xenotravio"}, 64, 133, 8, S17cpp},
    {{"ex_impressao_certificado_sanitario_kwz_beef"}, 44, 136, 6, S17cpp},
    {{"ex_impressao_certificado_sanitario_vqz_alimentos"}, 48, 136, 6, S17cpp},
};

// This guide has no row in the table, since its page depends on the products of the invoice;
// layoutGuia deals with it by name.
const QString GuiaKwzBeef = QStringLiteral("ex_impressao_guia_transito_kwz_beef");
const QString GuiaVqz = QStringLiteral("ex_impressao_guia_transito_vqz_alimentos");

} // namespace

// The registry is created on the first call. A static inside the function, unlike a global,
// therefore exists even when another unit asks for it during its own start-up.
TRotinasConfiguradas<TF_Rel_Nota_Avulsa_Certificado_Inspecao>& RotinasCertificado()
{
    static TRotinasConfiguradas<TF_Rel_Nota_Avulsa_Certificado_Inspecao> rotinas;
    return rotinas;
}

// Builds the form in code: controls, then queries, then the printer. No query is opened here; the
// values of the company are loaded when the form is shown.
TF_Rel_Nota_Avulsa_Certificado_Inspecao::TF_Rel_Nota_Avulsa_Certificado_Inspecao(
    core::TComponent* owner, const TDocumentoCertificado& documento)
    : TF_Print_Form(owner), documento_(documento)
{
    SetName(QStringLiteral("F_Rel_Nota_Avulsa_Certificado_Inspecao"));
    SetCaption(QStringLiteral("Parâmetros de Impressão do Certificado / Guia"));
    SetClientWidth(520);
    SetClientHeight(372);

    rgTipoDocumento = CriaComponente<ui::TRadioGroup>(this, this, QStringLiteral("rgTipoDocumento"));
    rgTipoDocumento->SetCaption(QStringLiteral("Tipo Documento"));
    rgTipoDocumento->SetBounds(12, 50, 496, 44);
    rgTipoDocumento->SetColumns(2);
    // The order of these two items is a contract: the print handler takes index 0 as the guide and
    // the other as the certificate.
    rgTipoDocumento->Items()->Add(QStringLiteral("Guia Trânsito"));
    rgTipoDocumento->Items()->Add(QStringLiteral("Certificado Sanitário"));

    // Creates an edit with its label 16 pixels above it, so an edit at 118 has its label at 102.
    // Controls made without this helper repeat that distance by hand.
    const auto edit = [this](const QString& nome, const QString& caption, int left, int top, int width,
                             bool maiusculas = false) {
        CriaLabel(this, this, QStringLiteral("Lb_") + nome, caption, left, top - 16);
        auto* e = CriaComponente<ui::TEdit>(this, this, nome);
        e->SetBounds(left, top, width, 21);
        if (maiusculas)
            e->SetCharCase(ui::ecUpperCase);
        return e;
    };
    edSerie = edit(QStringLiteral("edSerie"), QStringLiteral("Série"), 12, 118, 50);
    edGrau1 = edit(QStringLiteral("edGrau1"), QStringLiteral("Graus"), 74, 118, 50);
    // The unit of the temperature is a second edit without a label, under the same caption. The
    // user can change its text, and graus() joins the two.
    edGrau2 = CriaComponente<ui::TEdit>(this, this, QStringLiteral("edGrau2"));
    edGrau2->SetBounds(128, 118, 70, 21);
    edGrau2->SetText(QStringLiteral("GRAUS"));
    edVias = edit(QStringLiteral("edVias"), QStringLiteral("Vias"), 210, 118, 40);
    CriaLabel(this, this, QStringLiteral("Lb_AdrockDateTimeEdit3"), QStringLiteral("Hora Lacre"), 262, 102);
    AdrockDateTimeEdit3 = CriaComponente<ui::TMaskEdit>(this, this, QStringLiteral("AdrockDateTimeEdit3"));
    AdrockDateTimeEdit3->SetBounds(262, 118, 60, 21);
    // The middle part of the mask, 1, keeps the colon in the control's text, so the footers can
    // print the time as it stands.
    AdrockDateTimeEdit3->SetEditMask(QStringLiteral("!90:00;1;_"));
    edNumeroLacre = edit(QStringLiteral("edNumeroLacre"), QStringLiteral("Número Lacre"), 334, 118, 174);
    edMeioTransporte = edit(QStringLiteral("edMeioTransporte"), QStringLiteral("Meio Transporte"), 12, 162, 240, true);
    edPlaca = edit(QStringLiteral("edPlaca"), QStringLiteral("Placa"), 262, 162, 90, true);
    // Created apart from the helper because the form has to keep the label: FormShow hides it
    // together with its edit.
    LblSIF = CriaLabel(this, this, QStringLiteral("LblSIF"), QStringLiteral("SIF"), 364, 146);
    EdtSif = CriaComponente<ui::TEdit>(this, this, QStringLiteral("EdtSif"));
    EdtSif->SetBounds(364, 162, 144, 21);
    edtEstabelecimentoOrigem = edit(QStringLiteral("edtEstabelecimentoOrigem"),
                                    QStringLiteral("Estabelecimento de Origem"), 12, 206, 496, true);
    CriaLabel(this, this, QStringLiteral("Lb_Memo1"), QStringLiteral("Observações"), 12, 234);
    Memo1 = CriaComponente<ui::TMemo>(this, this, QStringLiteral("Memo1"));
    Memo1->SetBounds(12, 250, 496, 110);

    // Columns left null give series 1, 0 degrees and 3 copies. These replacements work on an
    // existing row; a company with no row in the table gets empty edits.
    Q_Parametro_Impressao = CriaQuery(this, QStringLiteral("Q_Parametro_Impressao"), QStringLiteral(R"(SELECT /*PRG 6005*/ NVL(SERIE_CERTIFICADO, 1) SERIE, NVL(GRAUS_CERTIFICADO, 0) GRAUS,
       NVL(VIAS_CERTIFICADO, 3) VIAS, INFORMAR_NUMERO_SIF
  FROM NORIX_VEN.PARAMETROS
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA)"));
    Q_Verifica_Imprime_Dados = CriaQuery(this, QStringLiteral("Q_Verifica_Imprime_Dados"), QStringLiteral(R"(SELECT IMPRIME_DADOS_CERTIFICADO, CODIGO_EMPRESA
  FROM NORIX_VEN.PARAMETROS
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA)"));
    Q_Relatorio = CriaQuery(this, QStringLiteral("Q_Relatorio"), SqlRelatorio(false));
    // This query is not opened here. It holds the alternative text, which the print handler copies
    // into Q_Relatorio when the configuration asks for it.
    Q_RelatorioKestun = CriaQuery(this, QStringLiteral("Q_RelatorioKestun"), SqlRelatorio(true));

    RDprint1 = new rpt::TRDprint(this);
    RDprint1->SetName(QStringLiteral("RDprint1"));
    // Starting page: 44 lines of 142 columns at 6 lines per inch. The layout methods change it
    // before each document, but not every value each time.
    RDprint1->TamanhoQteLinhas = 44;
    RDprint1->TamanhoQteColunas = 142;
    RDprint1->TamanhoQteLPP = 6;
    RDprint1->FonteTamanhoPadrao = rpt::S17cpp;
    RDprint1->RemoveAcentos = true;
    // The preview is decided on each click, by the button that was used.
    RDprint1->MostrarPreview = false;
    RDprint1->Titulo = QStringLiteral("Certificado / Guia");
}

// Reloads the company's settings each time the form is shown, so series, degrees and copies typed
// earlier return to their defaults.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::FormShow(core::TObject* Sender)
{
    TF_Print_Form::FormShow(Sender);
    Q_Verifica_Imprime_Dados->Close();
    Q_Verifica_Imprime_Dados->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(documento_.CodigoEmpresa);
    Q_Verifica_Imprime_Dados->Open();
    // Kept in a field because the footers ask for it many times through imprimeDados().
    imprimeDadosCertificado_ = Q_Verifica_Imprime_Dados->FieldByName(QStringLiteral("IMPRIME_DADOS_CERTIFICADO"))->AsInteger();
    Q_Parametro_Impressao->Close();
    Q_Parametro_Impressao->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(documento_.CodigoEmpresa);
    Q_Parametro_Impressao->Open();
    edSerie->SetText(Q_Parametro_Impressao->FieldByName(QStringLiteral("SERIE"))->AsString());
    edGrau1->SetText(Q_Parametro_Impressao->FieldByName(QStringLiteral("GRAUS"))->AsString());
    edVias->SetText(Q_Parametro_Impressao->FieldByName(QStringLiteral("VIAS"))->AsString());
    const bool informaSif = Q_Parametro_Impressao->FieldByName(QStringLiteral("INFORMAR_NUMERO_SIF"))->AsInteger() == 1;
    // Cleared before the visibility is decided: the footers read this edit even when it is hidden,
    // and an old number must not be printed then.
    EdtSif->SetText(QString());
    EdtSif->SetVisible(informaSif);
    LblSIF->SetVisible(informaSif);
    if (informaSif)
        EdtSif->SetText(Rotinas::SeNulo(BuscaValorCampo(QStringLiteral("NORIX_FIS.EMPRESA"), QStringLiteral("SIF"),
                                               QStringLiteral("CODIGO_EMPRESA"), QString(), EmpresaAtual()),
                               QString())
                            .toString());
    Q_Parametro_Impressao->Close();
}

// Lines and columns are reset to 44 by 136 before the search, so a guide missing from the table
// gets that page. Lines per inch and font are not reset. For two of the guides the invoice's
// products are checked first.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::layoutGuia(const QString& nome)
{
    RDprint1->TamanhoQteLinhas = 44;
    RDprint1->TamanhoQteColunas = 136;
    if (nome == GuiaKwzBeef || nome == GuiaVqz) {
        // The answer is stored in the form, not just used for the page. The check aborts when the
        // invoice has no items, and this happens before the document is opened.
        layout_comestivel = VerificaProdutoComestivelNaoComestivel();
        if (nome == GuiaKwzBeef) {
            // Edible products take a longer page at a tighter line spacing, 63 lines at 8 per
            // inch; the others get 44 lines at 6. The VQZ guide goes on to the table instead.
            Aplica(*RDprint1, layout_comestivel == 1 ? TLayout{{}, 63, 140, 8, S17cpp} : TLayout{{}, 44, 136, 6, S17cpp});
            return;
        }
    }
    for (const TLayout& l : LayoutsGuia)
        if (Nomeia(l, nome)) {
            Aplica(*RDprint1, l);
            return;
        }
}

// Unlike the guides, nothing is reset before the search. A name not found sets 44 lines and leaves
// columns, spacing and font as they are.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::layoutCertificado(const QString& nome)
{
    for (const TLayout& l : LayoutsCertificado)
        if (Nomeia(l, nome)) {
            Aplica(*RDprint1, l);
            return;
        }
    RDprint1->TamanhoQteLinhas = 44;
}

// Serves more than one button: the sender decides between preview and printing. The page must be
// set before Abrir, and the query must be open before the routine runs, since the routine and the
// footers read its current row.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::B_VisualizaClick(core::TObject* Sender)
{
    if (rgTipoDocumento->ItemIndex() < 0) {
        ui::MessageDlg(QStringLiteral("Informe o tipo de Documento para imprimir!"), ui::mtInformation, {ui::mbOK});
        return;
    }
    const bool guia = rgTipoDocumento->ItemIndex() == 0;
    const QString nomeGuia = LeConfiguracao(QStringLiteral("imprime_guia_transito")).toString().trimmed();
    const QString nomeCertificado = LeConfiguracao(QStringLiteral("imprime_certificado_inspecao")).toString().trimmed();
    // The exchange depends on the configured guide alone, so it also applies when a certificate is
    // being printed. It is done once and not undone: from then on Q_Relatorio has no DATA_EMISSAO
    // column.
    if (!trocouConsulta_ && nomeGuia == u"ex_impressao_guia_transito_kalvu") {
        Q_Relatorio->SQL.Assign(Q_RelatorioKestun->SQL);
        trocouConsulta_ = true;
    }
    Q_Relatorio->Close();
    Q_Relatorio->ParamByName(QStringLiteral("NOTA_SAIDA"))->SetValue(documento_.SequencialNota);
    Q_Relatorio->Open();
    // Invoices that are not emitted give no rows. Stopping here means that no document has been
    // opened yet.
    if (Q_Relatorio->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Não há produtos para imprimir!"), ui::mtError, {ui::mbOK});
        core::Abort();
    }
    RDprint1->MostrarPreview = Sender == B_Visualiza;
    if (guia)
        layoutGuia(nomeGuia);
    else
        layoutCertificado(nomeCertificado);
    RDprint1->Abrir();
    // Covers the errors that the catch below lets through: while the exception passes, the open
    // document is discarded. On the normal path no exception is in flight and Fechar ends the
    // document.
    struct Fecha {
        rpt::TRDprint* rd;
        ~Fecha()
        {
            // An error of the routine reaches the error window; the document is dropped unprinted.
            if (rd->Aberto() && std::uncaught_exceptions() > 0)
                rd->Descartar();
        }
    } fecha{RDprint1};
    // Only a failure to load the routine is handled here, with a message suited to the document
    // type. Execution then continues to Fechar as usual.
    try {
        RotinasCertificado().Executa(guia ? nomeGuia : nomeCertificado, *this);
    } catch (const ErroCarregandoDll&) {
        ui::MessageDlg(guia ? QStringLiteral("Não foi possível executar a impressão da(s) guia(s) de transito!")
                            : QStringLiteral("Não foi possível executar a impressão do(s) certificado(s) sanitário!"),
                       ui::mtError, {ui::mbOK});
    }
    RDprint1->Fechar();
}

// The first call decides whether the footer says DIVERSOS, and later calls only refresh the two
// last values. Both consignee and destination must differ from the first ones: two consignees in
// the same city do not count. Consignatario_Ini and Destino_Ini must therefore be set before the
// first call.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::VerificaDiversos()
{
    Consignatario_Fim = Q_Relatorio->FieldByName(QStringLiteral("CONSIGNATARIO"))->AsString();
    Destino_Fim = Q_Relatorio->FieldByName(QStringLiteral("DESTINO"))->AsString();
    if (!ChecouDiversos)
        ImprimeDiversos = Consignatario_Ini != Consignatario_Fim && Destino_Ini != Destino_Fim;
    ChecouDiversos = true;
}

// Reads the edible flag of the invoice's products. An item without a product, or with the flag
// null, counts as 0. The query is private to this call and is released at its end, also when it
// aborts.
int TF_Rel_Nota_Avulsa_Certificado_Inspecao::VerificaProdutoComestivelNaoComestivel()
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Comestivel"), QStringLiteral(R"(SELECT /*PRG#8939*/ DISTINCT NVL(P.COMESTIVEL, 0) COMESTIVEL
  FROM NORIX_MAT.NOTA_SAIDA N
  JOIN NORIX_MAT.ITEM_NOTA_SERVICO I ON I.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA
  LEFT JOIN NORIX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
 WHERE N.NOTA_SAIDA = (SELECT S.NOTA_SAIDA FROM NORIX_MAT.NOTA_SAIDA S WHERE S.SEQUENCIAL_NOTA_SAIDA = :NOTA_SAIDA))")));
    q->ParamByName(QStringLiteral("NOTA_SAIDA"))->SetValue(documento_.SequencialNota);
    q->Open();
    if (q->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Não há produtos para imprimir!"), ui::mtError, {ui::mbOK});
        core::Abort();
    }
    return q->FieldByName(QStringLiteral("COMESTIVEL"))->AsInteger();
}

// Replaces each line break character with one space rather than removing it, so the length does
// not change: "AB", CR, LF, "CD" becomes "AB" and "CD" with two spaces between them.
QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::RemoveChar(const QString& Line)
{
    QString linha = Line;
    const qsizetype n = Line.trimmed().size();
    for (qsizetype i = 0; i < n && i < linha.size(); ++i)
        if (linha.at(i) == u'\r' || linha.at(i) == u'\n')
            linha[i] = u' ';
    return linha;
}

// ---- footer blocks ---------------------------------------------------------------------------

bool TF_Rel_Nota_Avulsa_Certificado_Inspecao::metodoC() const
{
    // METODO_C stands for a different preprinted position of most footer fields, which is why the
    // footers ask for it before they place anything.
    return LeConfiguracao(QStringLiteral("calculo_faturamento")).toString() == u"METODO_C";
}

bool TF_Rel_Nota_Avulsa_Certificado_Inspecao::imprimeDados() const { return imprimeDadosCertificado_ == 1; }

// Reads the row on which the report query stands, so the footer's texts depend on where the
// routine has left the cursor.
QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::campo(const char* nome) const
{
    return Q_Relatorio->FieldByName(QLatin1String(nome))->AsString();
}

// Uses thousands separators and three decimals, in a field of 15 characters so that the figures
// line up. The total is taken as accumulated so far.
QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::pesoTotal() const
{
    return Rotinas::EspacosEsquerda(core::FormatFloat(QStringLiteral(",0.000"), Total_Peso), 15);
}

QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::quantidadeTotal() const
{
    return Rotinas::EspacosEsquerda(core::FormatFloat(QStringLiteral(",0.00"), Total_Quantidade), 10);
}

// With 7 in the first edit and the unit left alone, this gives "7 GRAUS".
QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::graus() const { return edGrau1->Text() + u' ' + edGrau2->Text(); }

// The answer is meaningful only after VerificaDiversos has decided on ImprimeDiversos.
QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::consignatario() const
{
    return ImprimeDiversos ? QStringLiteral("DIVERSOS") : Consignatario_Ini;
}

// Even when ImprimeDiversos is false, the column itself may hold DIVERSOS, because the query puts
// it there when the destinations within a group differ.
QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::destino() const
{
    return ImprimeDiversos ? QStringLiteral("DIVERSOS") : campo("DESTINO");
}

// Prints two digits, so 3 becomes 03. Text that is not a number converts to 0 and prints as 00.
QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::vias() const
{
    return core::FormatFloat(QStringLiteral("00"), edVias->Text().trimmed().toInt());
}

QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::meioTransporte() const
{
    return imprimeDados() ? QStringLiteral("Rodoviário - ") + edMeioTransporte->Text() : edMeioTransporte->Text();
}

QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::registroInspecao() const
{
    // The plant's inspection registration is the installation's text; the SIF number stands in.
    const QString texto = core::InstallationSetting(QStringLiteral("NORIX_REGISTRO_INSPECAO"));
    return texto.isEmpty() ? QStringLiteral("S.I.F. ") + campo("SIF") : texto;
}

// The number comes from the edit, not from the query. When the company does not use that field,
// the edit is empty and the text ends after the label.
QString TF_Rel_Nota_Avulsa_Certificado_Inspecao::origemComSif() const
{
    return campo("ESTABELECIMENTO_ORIGEM") + QStringLiteral("- S.I.F ") + EdtSif->Text();
}

// Columns are counted from Col, so changing Col shifts the whole footer sideways and keeps the
// distances between its fields.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::dado(int linha, int coluna, const QString& texto)
{
    RDprint1->ImpF(linha, Col + coluna, texto, rpt::S17cpp);
}

// Day, month and year go into separate gaps of the form. A city is placed to end just before the
// day: for day column 94 it starts at 68 in a field of 24, which puts the comma at 92, two columns
// before the day. An empty city prints nothing there.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::linhaData(int linha, int dia, int mes, int ano, core::TDateTime data,
                                                        const QString& cidade, bool anoCurto)
{
    const QDate d = data.date();
    if (!cidade.isEmpty())
        RDprint1->ImpF(linha, Col + dia - 26, Rotinas::EspacosEsquerda(cidade, 24) + u',', rpt::S10cpp);
    RDprint1->ImpF(linha, Col + dia, d.toString(QStringLiteral("dd")), rpt::S10cpp);
    RDprint1->ImpF(linha, Col + mes, Rotinas::NomeMes(d.month()), rpt::S10cpp);
    RDprint1->ImpF(linha, Col + ano, d.toString(anoCurto ? QStringLiteral("yy") : QStringLiteral("yyyy")), rpt::S10cpp);
}

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisCertificadoSanitario()
{
    const bool c = metodoC();
    // Picks the column for the billing method in use; the second number belongs to METODO_C. So
    // col(32, 24) is 24 under METODO_C and 32 otherwise.
    const auto col = [c](int outro, int metodoC) { return c ? metodoC : outro; };
    dado(23, col(32, 24), campo("NOTAS"));
    dado(23, col(60, 44), edSerie->Text());
    dado(23, col(76, 66), pesoTotal());
    dado(23, col(97, 87), quantidadeTotal());
    dado(23, col(113, 103), graus());
    if (c) {
        dado(26, 31, campo("PONTO_EMBARQUE"));
        dado(26, 95, campo("REMETENTE"));
        dado(28, 97, campo("EMBARCADOR"));
    }
    if (imprimeDados()) {
        dado(26, 37, documento_.Cidade);
        dado(26, 103, documento_.NomeEmpresa);
    }
    dado(27, col(33, 25), QStringLiteral("KESTUN"));
    if (ImprimeDiversos)
        dado(27, col(103, 89), QStringLiteral("DIVERSOS"));
    else
        dado(c ? 27 : 26, col(95, 99), Consignatario_Ini);
    if (imprimeDados()) {
        dado(28, 47, registroInspecao());
        dado(28, 103, documento_.NomeEmpresa);
        dado(29, 39, meioTransporte());
    } else {
        dado(29, col(35, 28), meioTransporte());
    }
    if (ImprimeDiversos)
        dado(29, 96, QStringLiteral("DIVERSOS"));
    else
        dado(29, col(96, 92), campo("DESTINO"));
    dado(30, col(47, 38), AdrockDateTimeEdit3->Text());
    dado(30, col(100, 89), edNumeroLacre->Text());
    dado(31, col(87, 79), vias());
    // The date printed is the server's at the time of printing, not the issue date of the invoice.
    linhaData(34, col(94, 87), col(106, 97), col(135, 122), DataHoraServidor());
}

// Close to the certificate's footer, but with its own columns: outside METODO_C the notes start at
// 30 here and at 32 there. Corrections to one do not carry over to the other.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoKestun()
{
    const bool c = metodoC();
    const auto col = [c](int outro, int metodoC) { return c ? metodoC : outro; };
    dado(23, col(30, 22), campo("NOTAS"));
    dado(23, col(58, 42), edSerie->Text());
    dado(23, col(74, 64), pesoTotal());
    dado(23, col(95, 85), quantidadeTotal());
    dado(23, col(111, 101), graus());
    if (c)
        dado(25, 31, origemComSif());
    dado(26, col(93, 97), consignatario());
    dado(29, col(35, 28), meioTransporte());
    dado(29, col(94, 90), destino());
    dado(30, col(47, 38), AdrockDateTimeEdit3->Text());
    dado(30, col(100, 89), edNumeroLacre->Text());
    dado(31, col(87, 79), vias());
    // The city is passed only under METODO_C; the empty string makes linhaData leave that part
    // out.
    linhaData(34, col(94, 87), col(106, 97), col(135, 122), DataHoraServidor(), c ? campo("CIDADE") : QString());
}

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoKestunPomberaxtil()
{
    const bool c = metodoC();
    const auto col = [c](int outro, int metodoC) { return c ? metodoC : outro; };
    dado(24, col(30, 22), campo("NOTAS"));
    dado(24, col(58, 42), edSerie->Text());
    dado(24, col(74, 64), pesoTotal());
    dado(24, col(95, 85), quantidadeTotal());
    dado(24, col(111, 101), graus());
    // Names are cut to 35 characters so that a long one does not run past its field.
    dado(27, col(93, 89), campo("EMBARCADOR").left(35));
    if (imprimeDados())
        dado(28, 93, documento_.NomeEmpresa.left(35));
    dado(29, col(93, 89), consignatario());
    dado(30, col(35, 28), meioTransporte());
    dado(30, col(94, 90), destino());
    dado(31, col(47, 38), AdrockDateTimeEdit3->Text());
    dado(31, col(100, 89), edNumeroLacre->Text());
    dado(32, col(87, 79), vias());
    // METODO_C brings in three things at once: other columns, the city and a two-digit year, so
    // that 2031 prints as 31.
    if (c)
        linhaData(34, 87, 97, 122, DataHoraServidor(), campo("CIDADE"), true);
    else
        linhaData(34, 94, 106, 135, DataHoraServidor());
}

// The columns here are the same for every billing method, and weight and quantity are not printed.
// Column positions can be changed without looking at METODO_C.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisCertificadoSanitarioKevormin()
{
    dado(38, 30, campo("NOTAS"));
    dado(38, 58, edSerie->Text());
    dado(38, 80, graus());
    if (imprimeDados()) {
        dado(41, 30, registroInspecao());
        dado(41, 90, documento_.NomeEmpresa);
    } else {
        dado(41, 30, origemComSif());
    }
    dado(43, 30, consignatario());
    dado(45, 30, meioTransporte());
    dado(45, 90, destino());
    dado(47, 30, AdrockDateTimeEdit3->Text());
    dado(47, 90, edNumeroLacre->Text());
    dado(49, 80, vias());
    linhaData(51, 100, 112, 140, DataHoraServidor(), campo("CIDADE"));
}

// The guide shares the certificate's footer, so a position changed there moves on both documents.
void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoKevormin()
{
    ImprimeTotaisCertificadoSanitarioKevormin();
}

void TF_Rel_Nota_Avulsa_Certificado_Inspecao::ImprimeTotaisGuiaTransitoHalvemont()
{
    dado(24, 30, campo("NOTAS"));
    dado(24, 58, edSerie->Text());
    dado(24, 74, pesoTotal());
    dado(24, 95, quantidadeTotal());
    dado(24, 111, graus());
    dado(26, 30, QStringLiteral("HALVEMONT - S.I.F.: ") + campo("SIF"));
    // An origin typed by the user is printed as it is, without a SIF number added. Left blank, it
    // falls back to the establishment from the query with the number from the form.
    dado(27, 30, edtEstabelecimentoOrigem->Text().isEmpty() ? origemComSif() : edtEstabelecimentoOrigem->Text());
    dado(29, 93, consignatario());
    dado(30, 35, meioTransporte());
    dado(30, 94, destino());
    dado(31, 47, AdrockDateTimeEdit3->Text());
    dado(31, 100, edNumeroLacre->Text());
    dado(32, 87, vias());
    // This footer prints the invoice's issue date instead of the server's. It needs the
    // DATA_EMISSAO column, which the Kestun form of the query does not have.
    linhaData(35, 94, 106, 130, core::TDateTime(Q_Relatorio->FieldByName(QStringLiteral("DATA_EMISSAO"))->AsFloat()));
}
