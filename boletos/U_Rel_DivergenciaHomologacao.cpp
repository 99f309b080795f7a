/*
 * Builds, entirely in code, the report that lists each boleto setting whose current value differs
 * from the approved one, and previews it. The constructor creates the query, the report and its
 * three bands; the query is opened only when printing is requested.
 * Pr_ImprimeDivergenciaHomologacao then reruns it, fills the user and title captions and gives the
 * report to the preview window. The rows come from the table that ValidarHomologacaoBoleto clears
 * and refills, so that check has to run first for the report to show current differences.
 */
#include "boletos/U_Rel_DivergenciaHomologacao.h"

#include "framework/Componentes.h"
#include "framework/U_Preview.h"
#include "globals/U_NORIX.h"
#include "platform/report/ReportBuilder.h"
#include "platform/ui/Application.h"

namespace {

// All joins are inner, so a divergence whose account, title, company, collection type, agency or
// bank is not found drops out of the report. The descriptions are composed here because the header
// prints them as single fields: company 3 appears as "(03)" followed by its name.
const char* const SqlDivergencias = R"sql(SELECT D.SEQUENCIAL_CONTA_CORRENTE, D.SEQUENCIAL_TITULO_RECEBER,
       EC.ID_ESPECIE_COBRANCA || ' - ' || EC.DESCRICAO ESPECIE_COBRANCA_DESCRICAO,
       '(' || LPAD(E.CODIGO_EMPRESA, 2, '0') || ')' || E.RAZAO_SOCIAL RAZAO_SOCIAL,
       T.CODIGO_BANCO || ' - ' || B.NOME BANCO_DESCRICAO,
       AG.CODIGO_AGENCIA || ' - ' || AG.NOME AGENCIA_DESCRICAO,
       CC.NUMERO_CONTA || '-' || CC.DIGITO || ' - ' || CC.NOME CONTA_DESCRICAO,
       D.CAMPO_ALTERADO, D.VALOR_ANTIGO, D.VALOR_NOVO
  FROM NORIX_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO D
  JOIN NORIX_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = D.SEQUENCIAL_CONTA_CORRENTE
  JOIN NORIX_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = D.SEQUENCIAL_TITULO_RECEBER
  JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA
  JOIN NORIX_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = D.ID_ESPECIE_COBRANCA
  JOIN NORIX_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA
  JOIN NORIX_FIN.BANCO B ON B.CODIGO_BANCO = AG.CODIGO_BANCO
 ORDER BY D.CAMPO_ALTERADO)sql";

// Adds a label of fixed width, 17 high, to the band. AutoSize is turned off before the caption is
// set, so the width given here holds and the columns stay aligned whatever the text.
rpt::TLabel* rotulo(rpt::TBandBuilder& banda, const QString& name, const QString& caption, double left, double top,
                    double width, bool bold = false)
{
    auto* l = banda.Add<rpt::TLabel>(name, left, top, width, 17);
    l->AutoSize = false;
    l->Font.setBold(bold);
    l->SetCaption(caption);
    return l;
}

} // namespace

TF_Rel_DivergenciaHomologacao::TF_Rel_DivergenciaHomologacao(core::TComponent* owner) : TFilter(owner)
{
    SetName(QStringLiteral("F_Rel_DivergenciaHomologacao"));
    SetCaption(QStringLiteral("Divergências Homologação Boleto"));
    Q_DivergenciaHomologacaoBoleto =
        CriaQuery(this, QStringLiteral("Q_DivergenciaHomologacaoBoleto"), QString::fromUtf8(SqlDivergencias));

    ppR_DivergenciaHomologacao = new rpt::TReport(this);
    ppR_DivergenciaHomologacao->SetName(QStringLiteral("ppR_DivergenciaHomologacao"));
    ppR_DivergenciaHomologacao->Title = QStringLiteral("Divergências Homologação Boleto");
    ppR_DivergenciaHomologacao->SetDataSet(Q_DivergenciaHomologacaoBoleto);
    // Runs at print time, after the constructor has assigned ppImageLogo further down, which is
    // why the lambda can use a pointer not yet set here. The flag is raised before the lookup, so
    // the logo is sought once per window even when the company has none; in that case the picture
    // is left as it is.
    ppR_DivergenciaHomologacao->BeforePrint = [this](rpt::TReport&) {
        if (!logoCarregado_ && ppImageLogo->Enabled) {
            logoCarregado_ = true;
            if (const std::optional<QImage> imagem = U_NORIX::LogotipoEmpresa())
                ppImageLogo->Picture = *imagem;
        }
    };

    auto* cabecalho = new rpt::TBand(ppR_DivergenciaHomologacao, rpt::rbPageHeader);
    cabecalho->SetName(QStringLiteral("ppHeaderBand1"));
    cabecalho->Height = 150;
    rpt::TBandBuilder c(ppR_DivergenciaHomologacao, cabecalho);
    ppImageLogo = c.Add<rpt::TImage>(QStringLiteral("ppImageLogo"), 0, 0, 110, 40);
    // Width 0 and the empty caption are placeholders: AlignToBand takes the place of the width,
    // and the caption is set on each print.
    pplbTitulo = rotulo(c, QStringLiteral("pplbTitulo"), QString(), 0, 8, 0, true);
    pplbTitulo->AlignToBand = true;
    pplbTitulo->Alignment = rpt::taCenter;
    pplbTitulo->Font.setPointSizeF(12);
    pplbTitulo->Height = 24;
    const struct { const char* rotulo; const char* campo; } cabecalhos[] = {
        {"Empresa:", "RAZAO_SOCIAL"}, {"Banco:", "BANCO_DESCRICAO"}, {"Agência:", "AGENCIA_DESCRICAO"},
        {"Conta Corrente:", "CONTA_DESCRICAO"}, {"Espécie Cobrança:", "ESPECIE_COBRANCA_DESCRICAO"}};
    // Five lines of 17 starting at 48 end at 133, just above the rule drawn at 134. Another header
    // line would need that rule, the column titles and the band height moved down.
    double topo = 48;
    int n = 1;
    for (const auto& h : cabecalhos) {
        rotulo(c, QStringLiteral("ppLabelCabecalho%1").arg(n), QString::fromUtf8(h.rotulo), 0, topo, 110, true);
        // The counter advances only after the second use, so a label and its field share a number,
        // as in ppLabelCabecalho1 and ppDBTextCabecalho1.
        c.DBText(QStringLiteral("ppDBTextCabecalho%1").arg(n++), QString::fromLatin1(h.campo), 114, topo, 500, 17);
        topo += 17;
    }
    c.BandLine(QStringLiteral("ppLine1"), 134, 4);
    rotulo(c, QStringLiteral("ppLabelCampo"), QStringLiteral("Campo Alterado"), 0, 136, 180, true);
    rotulo(c, QStringLiteral("ppLabelAntigo"), QStringLiteral("Valor Antigo"), 186, 136, 260, true);
    rotulo(c, QStringLiteral("ppLabelNovo"), QStringLiteral("Valor Novo"), 452, 136, 260, true);

    auto* detalhe = new rpt::TBand(ppR_DivergenciaHomologacao, rpt::rbDetail);
    detalhe->SetName(QStringLiteral("ppDetailBand1"));
    detalhe->Height = 20;
    rpt::TBandBuilder d(ppR_DivergenciaHomologacao, detalhe);
    // Left positions and widths repeat those of the column titles in the header (0/180, 186/260,
    // 452/260); change both together.
    d.DBText(QStringLiteral("ppDBTextCampo"), QStringLiteral("CAMPO_ALTERADO"), 0, 2, 180, 17);
    d.Add<rpt::TDBMemo>(QStringLiteral("ppDBMemoAntigo"), 186, 2, 260, 17)->DataField = QStringLiteral("VALOR_ANTIGO");
    d.Add<rpt::TDBMemo>(QStringLiteral("ppDBMemoNovo"), 452, 2, 260, 17)->DataField = QStringLiteral("VALOR_NOVO");

    auto* rodape = new rpt::TBand(ppR_DivergenciaHomologacao, rpt::rbPageFooter);
    rodape->SetName(QStringLiteral("ppFooterBand1"));
    rodape->Height = 30;
    rpt::TBandBuilder r(ppR_DivergenciaHomologacao, rodape);
    r.BandLine(QStringLiteral("ppLine2"), 0, 4);
    rotulo(r, QStringLiteral("ppLabelUsuario"), QStringLiteral("Usuário:"), 0, 8, 50, true);
    // Kept in a member because the user's name is filled in only when the report is printed.
    pplbUsuario = rotulo(r, QStringLiteral("pplbUsuario"), QString(), 52, 8, 200);
    rotulo(r, QStringLiteral("ppLabelEmissao"), QStringLiteral("Emissão:"), 380, 8, 50, true);
    r.Add<rpt::TSysData>(QStringLiteral("ppSystemVariableEmissao"), 432, 8, 120, 17)->Data = rpt::sdDateTime;
    auto* pagina = r.Add<rpt::TSysData>(QStringLiteral("ppSystemVariablePagina"), 600, 8, 112, 17);
    pagina->Data = rpt::sdPageNumber;
    pagina->Alignment = rpt::taRightJustify;
}

void TF_Rel_DivergenciaHomologacao::Pr_ImprimeDivergenciaHomologacao()
{
    // Closing first forces the query to run again, so a second print from the same window shows
    // the rows of the latest check and not those already fetched.
    Q_DivergenciaHomologacaoBoleto->Close();
    Q_DivergenciaHomologacaoBoleto->Open();
    try {
        pplbUsuario->SetCaption(U_NORIX::UsuarioBanco());
        pplbTitulo->SetCaption(QStringLiteral("Divergências Homologação Boleto"));
        // The preview lives only inside the try block, so it is destroyed before the query is
        // closed, both on normal return and when an exception leaves the block.
        core::Owned<TF_Preview> previa(core::Create<TF_Preview>(ui::Application.operator->()));
        previa->Execute(ppR_DivergenciaHomologacao);
    } catch (...) {
        Q_DivergenciaHomologacaoBoleto->Close();
        throw;
    }
    Q_DivergenciaHomologacaoBoleto->Close();
}
