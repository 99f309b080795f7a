// The duplicata print of outgoing invoices (key list 8): one band per receivable title, the
// document twice in it, previewed on the screen.
#include "boletos/U_EdocImpressaoBoleto.h"

#include "framework/Componentes.h"
#include "framework/U_Preview.h"
#include "globals/U_NORIX.h"
#include "platform/report/ReportBuilder.h"
#include "platform/ui/Application.h"

namespace {

// The inner select D gathers the titles in two branches. The first takes titles linked directly to
// an invoice of the key list, with the title's own value; the second reaches them through the
// invoice's order, with the invoice total as value. NVL(..., 0) = 0 treats a null and a zero link
// alike and keeps a link that names an invoice out of the second branch, so UNION ALL does not
// bring it twice. EMPRESAS_PERMITIDAS is an inner join, so an invoice of a company absent from it
// gives no band. CEP and CIDADE are left joins: a customer whose postal code is not found still
// prints, without a city.
const char* const SqlDuplicata = R"sql(/*PRG# 9070*/
SELECT E.RAZAO_SOCIAL EMPRESA, E.ENDERECO || ' ' || E.NUMERO ENDERECO_EMPRESA, E.BAIRRO BAIRRO_EMPRESA,
       E.CIDADE || '-' || E.UF || '             ' || 'Fone ' || E.TELEFONE CIDADE_FONE_EMPRESA,
       'Insc. CNPJ: ' || E.CGC || '             ' || 'Insc. Est.: ' || E.INSCRICAO_ESTADUAL CNPJ_INSC_EMPRESA,
       D.NUMERO_FATURA, D.VALOR_FATURA, T.NUMERO_TITULO NUMERO_DUPLICATA, D.VALOR_DUPLICATA, T.DATA_EMISSAO,
       T.DATA_VENCIMENTO, T.DESCONTO, T.DATA_DESCONTO, C.RAZAO_SOCIAL SACADO, C.ENDERECO || ' ' || C.NUMERO ENDERECO,
       CID.NOME CIDADE, CID.UF, C.CEP, NORIX.FORMATA_CNPJ(NORIX.SO_NUMERO(C.CGC)) CNPJ, C.INSCRICAO_ESTADUAL,
       '**' || TRIM(NORIX.EXTENSO(D.VALOR_DUPLICATA)) || '**' VALOR_EXTENSO, D.SEQUENCIAL_NOTA_SAIDA,
       'Reconheço (cemos) a exatidão desta DUPLICATA DE VENDA MERCANTIL, na importância acima que pagarei à '
         || E.RAZAO_SOCIAL || '., ou à sua ordem na praça e vencimento acima indicados.' MENSAGEM,
       T.SEQUENCIAL_TITULO_RECEBER
  FROM (SELECT RT.SEQUENCIAL_TITULO_RECEBER, NS.SEQUENCIAL_NOTA_SAIDA, NS.NOTA_SAIDA NUMERO_FATURA,
               NS.VALOR_TOTAL VALOR_FATURA, TR.VALOR VALOR_DUPLICATA, NS.CODIGO_EMPRESA
          FROM NORIX_MAT.NOTA_SAIDA NS
          JOIN NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER RT ON RT.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA
          JOIN NORIX_FIN.TITULO_RECEBER TR ON TR.SEQUENCIAL_TITULO_RECEBER = RT.SEQUENCIAL_TITULO_RECEBER
         WHERE NS.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 8)
        UNION ALL
        SELECT RT.SEQUENCIAL_TITULO_RECEBER, NS.SEQUENCIAL_NOTA_SAIDA, NS.NOTA_SAIDA, NS.VALOR_TOTAL, NS.VALOR_TOTAL,
               NS.CODIGO_EMPRESA
          FROM NORIX_MAT.NOTA_SAIDA NS
          JOIN NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER RT ON RT.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO
                                                        AND NVL(RT.SEQUENCIAL_NOTA_SAIDA, 0) = 0
         WHERE NS.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 8)) D
  JOIN NORIX_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = D.SEQUENCIAL_TITULO_RECEBER
  JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = D.CODIGO_EMPRESA
  JOIN NORIX.EMPRESAS_PERMITIDAS EP ON EP.CODIGO_EMPRESA = D.CODIGO_EMPRESA
  JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE
  LEFT JOIN NORIX_FIN.CEP CP ON NORIX.SO_NUMERO(CP.CEP) = NORIX.SO_NUMERO(C.CEP)
  LEFT JOIN NORIX_FIN.CIDADE CID ON CID.CODIGO_CIDADE = CP.CODIGO_CIDADE
 ORDER BY SACADO, NUMERO_FATURA, DATA_VENCIMENTO)sql";

// Adds one fixed caption to the band. The height is fixed at 14 and AutoSize is turned off before
// the font and the caption are set, so the given width holds whatever the text is; a longer
// caption needs a larger largura from the caller. The defaults are plain 8 point text, and the
// copy number passes 10.
rpt::TLabel* rotuloDuplicata(rpt::TBandBuilder& b, const QString& nome, const QString& texto, double esquerda, double topo, double largura,
                    bool negrito = false, double pontos = 8)
{
    auto* l = b.Add<rpt::TLabel>(nome, esquerda, topo, largura, 14);
    l->AutoSize = false;
    l->Font.setBold(negrito);
    l->Font.setPointSizeF(pontos);
    l->SetCaption(texto);
    return l;
}

} // namespace

// Builds the query and the report layout without opening the query; ImprimeDuplicatas opens it and
// needs both objects, so this must run first. It is meant for one run per form: another run would
// create a second query and report and add two more images to logosDuplicata_.
void TF_eDocImpressaoBoleto::criaDuplicata()
{
    Q_Duplicata = CriaQuery(this, QStringLiteral("Q_Duplicata"), QString::fromUtf8(SqlDuplicata));
    ppRpDuplicata = new rpt::TReport(this);
    ppRpDuplicata->SetName(QStringLiteral("ppRpDuplicata"));
    ppRpDuplicata->Title = QStringLiteral("Duplicata");
    ppRpDuplicata->SetDataSet(Q_Duplicata);
    // The logo is fetched at the first print, not while the form is built. The flag is set before
    // the fetch, so a company without a logo is asked about once and the images then stay as they
    // are for the life of the form. One fetched picture serves both copies.
    ppRpDuplicata->BeforePrint = [this](rpt::TReport&) {
        if (logoCarregado_)
            return;
        logoCarregado_ = true;
        if (const std::optional<QImage> imagem = U_NORIX::LogotipoEmpresa())
            for (rpt::TImage* logo : logosDuplicata_)
                logo->Picture = *imagem;
    };
    auto* detalhe = new rpt::TBand(ppRpDuplicata, rpt::rbDetail);
    detalhe->SetName(QStringLiteral("ppDetailBand1"));
    // Two copies of 520 units each make 1040. A change to the step in the loop below has to be
    // made here too, or the second copy no longer fits the band.
    detalhe->Height = 1040;
    rpt::TBandBuilder b(ppRpDuplicata, detalhe);
    for (int via = 0; via < 2; ++via) {
        // Vertical origin of the copy: 0 for the first, 520 for the second. Every position below
        // is relative to it, so a field placed at t + 84 sits at 84 and again at 604.
        const double t = via * 520;
        // The suffix "1" or "2" keeps component names apart, as both copies put the same set of
        // components on one band.
        const QString s = QString::number(via + 1);
        // Kept in a list because the picture arrives later, in BeforePrint, which has to reach the
        // images of both copies.
        logosDuplicata_.push_back(b.Add<rpt::TImage>(QStringLiteral("ppImageLogo") + s, 0, t, 100, 50));
        b.DBText(QStringLiteral("ppDBEmpresa") + s, QStringLiteral("EMPRESA"), 110, t, 420, 16, 10, true);
        b.DBText(QStringLiteral("ppDBEnderecoEmpresa") + s, QStringLiteral("ENDERECO_EMPRESA"), 110, t + 16, 420, 14);
        b.DBText(QStringLiteral("ppDBCidadeFone") + s, QStringLiteral("CIDADE_FONE_EMPRESA"), 110, t + 30, 420, 14);
        b.DBText(QStringLiteral("ppDBCnpjInsc") + s, QStringLiteral("CNPJ_INSC_EMPRESA"), 110, t + 44, 420, 14);
        rotuloDuplicata(b, QStringLiteral("ppLabelVia") + s, via == 0 ? QStringLiteral("1ª Via") : QStringLiteral("2ª Via"), 640, t, 80, true, 10);
        rotuloDuplicata(b, QStringLiteral("ppLabelEmissao") + s, QStringLiteral("DATA DE EMISSÃO:"), 520, t + 20, 116, true);
        b.DBText(QStringLiteral("ppDBDataEmissao") + s, QStringLiteral("DATA_EMISSAO"), 640, t + 20, 80, 14);
        rotuloDuplicata(b, QStringLiteral("ppLabelInstituicao") + s, QStringLiteral("Para uso da Instituição Financeira"), 540, t + 40, 180);
        b.BandLine(QStringLiteral("ppLine1_") + s, t + 62, 4);
        rotuloDuplicata(b, QStringLiteral("ppLabelFatura") + s, QStringLiteral("F A T U R A"), 0, t + 68, 170, true);
        rotuloDuplicata(b, QStringLiteral("ppLabelValorFatura") + s, QStringLiteral("Valor R$"), 0, t + 84, 60);
        b.DBText(QStringLiteral("ppDBValorFatura") + s, QStringLiteral("VALOR_FATURA"), 60, t + 84, 110, 14);
        rotuloDuplicata(b, QStringLiteral("ppLabelNumeroFatura") + s, QStringLiteral("Número"), 0, t + 100, 60);
        b.DBText(QStringLiteral("ppDBNumeroFatura") + s, QStringLiteral("NUMERO_FATURA"), 60, t + 100, 110, 14);
        rotuloDuplicata(b, QStringLiteral("ppLabelDuplicata") + s, QStringLiteral("D U P L I C A T A"), 190, t + 68, 250, true);
        rotuloDuplicata(b, QStringLiteral("ppLabelValorDuplicata") + s, QStringLiteral("Valor R$"), 190, t + 84, 60);
        b.DBText(QStringLiteral("ppDBValorDuplicata") + s, QStringLiteral("VALOR_DUPLICATA"), 250, t + 84, 110, 14);
        rotuloDuplicata(b, QStringLiteral("ppLabelOrdem") + s, QStringLiteral("N° Ordem"), 190, t + 100, 60);
        b.DBText(QStringLiteral("ppDBNumeroDuplicata") + s, QStringLiteral("NUMERO_DUPLICATA"), 250, t + 100, 110, 14);
        rotuloDuplicata(b, QStringLiteral("ppLabelVencimento") + s, QStringLiteral("VENCIMENTO"), 460, t + 68, 100, true);
        b.DBText(QStringLiteral("ppDBVencimento") + s, QStringLiteral("DATA_VENCIMENTO"), 460, t + 84, 100, 14);
        rotuloDuplicata(b, QStringLiteral("ppLabelDesconto") + s, QStringLiteral("Desconto de"), 0, t + 124, 70);
        b.DBText(QStringLiteral("ppDBDesconto") + s, QStringLiteral("DESCONTO"), 70, t + 124, 60, 14);
        rotuloDuplicata(b, QStringLiteral("ppLabelAte") + s, QStringLiteral("até"), 134, t + 124, 24);
        b.DBText(QStringLiteral("ppDBDataDesconto") + s, QStringLiteral("DATA_DESCONTO"), 160, t + 124, 80, 14);
        b.BandLine(QStringLiteral("ppLine2_") + s, t + 142, 4);
        // The customer block as a table: caption, query column, left edge and top within the copy.
        // Entries with the same top share a line, such as Município, Estado and Cep at 180. CIDADE
        // appears twice on purpose of the form: the customer's city is also printed as the place
        // of payment.
        const struct { const char* rotulo; const char* campo; double esquerda, topo; } sacado[] = {
            {"Nome Sacado:", "SACADO", 0, 148},       {"Endereço:", "ENDERECO", 0, 164},
            {"Município:", "CIDADE", 0, 180},         {"Estado:", "UF", 300, 180},
            {"Cep:", "CEP", 420, 180},                {"Praça Pagto.:", "CIDADE", 0, 196},
            {"Insc. CNPJ N°:", "CNPJ", 0, 212},       {"Inscr. Est. N°:", "INSCRICAO_ESTADUAL", 300, 212}};
        int n = 0;
        for (const auto& c : sacado) {
            // n restarts in each copy, so the copy number is appended: the third entry is 3_1 in
            // the first copy and 3_2 in the second.
            const QString k = QString::number(++n) + QStringLiteral("_") + s;
            // The captions hold accented letters and are read as UTF-8; the column names are plain
            // ASCII, for which Latin-1 gives the same text.
            rotuloDuplicata(b, QStringLiteral("ppLabelSacado") + k, QString::fromUtf8(c.rotulo), c.esquerda, t + c.topo, 80, true);
            // The value starts 84 units after its caption, which is 80 wide, leaving a gap of 4.
            // An entry at left 0 has its value from 84 to 294, just short of the next column at
            // 300.
            b.DBText(QStringLiteral("ppDBSacado") + k, QString::fromLatin1(c.campo), c.esquerda + 84, t + c.topo, 210, 14);
        }
        b.BandLine(QStringLiteral("ppLine3_") + s, t + 232, 4);
        rotuloDuplicata(b, QStringLiteral("ppLabelValorPor") + s, QStringLiteral("VALOR POR"), 0, t + 238, 70, true);
        rotuloDuplicata(b, QStringLiteral("ppLabelExtenso") + s, QStringLiteral("EXTENSO"), 0, t + 252, 70, true);
        // The amount in words and the declaration below can be long, so they use memo components
        // 30 units high instead of the 14 unit text fields. Add returns the new component, which
        // lets the column be assigned in the same statement.
        b.Add<rpt::TDBMemo>(QStringLiteral("ppDBExtenso") + s, 74, t + 238, 640, 30)->DataField = QStringLiteral("VALOR_EXTENSO");
        b.Add<rpt::TDBMemo>(QStringLiteral("ppDBMensagem") + s, 0, t + 280, 720, 30)->DataField = QStringLiteral("MENSAGEM");
        rotuloDuplicata(b, QStringLiteral("ppLabelEm") + s, QStringLiteral("Em ______/_______/_______"), 0, t + 330, 200);
        rotuloDuplicata(b, QStringLiteral("ppLabelDataAceite") + s, QStringLiteral("Data do Aceite"), 40, t + 346, 120);
        rotuloDuplicata(b, QStringLiteral("ppLabelLinhaSacado") + s, QStringLiteral("______________________________"), 260, t + 330, 200);
        rotuloDuplicata(b, QStringLiteral("ppLabelAssinaturaSacado") + s, QStringLiteral("Assinatura do Sacado"), 290, t + 346, 160);
        rotuloDuplicata(b, QStringLiteral("ppLabelLinhaEmitente") + s, QStringLiteral("______________________________"), 500, t + 330, 220);
        rotuloDuplicata(b, QStringLiteral("ppLabelAssinaturaEmitente") + s, QStringLiteral("Assinatura do emitente"), 530, t + 346, 160);
        b.DBText(QStringLiteral("ppDBEmitente") + s, QStringLiteral("EMPRESA"), 500, t + 360, 220, 14);
        // The cutting line is drawn once, at 500, between the last field of the first copy, which
        // ends at 374, and the start of the second at 520. Its name therefore needs no suffix.
        if (via == 0)
            b.BandLine(QStringLiteral("ppLineCorte"), t + 500, 4);
    }
}

// Previews the duplicatas of the invoices in key list 8, which must be filled before the call, and
// returns whether there was a title to show. With no rows no window opens and the answer is false.
// The query is closed again on the normal path and when the formats or the preview throw.
bool TF_eDocImpressaoBoleto::ImprimeDuplicatas()
{
    // Closing first makes Open run the select again, so a dataset left open cannot show the titles
    // of an earlier key list.
    Q_Duplicata->Close();
    Q_Duplicata->Open();
    // Read while the dataset is open, because the answer is returned after it has been closed.
    const bool tem = !Q_Duplicata->IsEmpty();
    try {
        // The formats are set after Open, when the fields of the result can be looked up by name.
        // The part after the semicolon is for negative amounts: 1234.5 shows with a thousands
        // separator and two decimals, and -3 keeps its minus sign.
        for (const char* campo : {"VALOR_FATURA", "VALOR_DUPLICATA", "DESCONTO"})
            Q_Duplicata->FieldByName(QString::fromLatin1(campo))->DisplayFormat = QStringLiteral("#,0.00;-#,0.00");
        for (const char* campo : {"DATA_EMISSAO", "DATA_VENCIMENTO", "DATA_DESCONTO"})
            Q_Duplicata->FieldByName(QString::fromLatin1(campo))->DisplayFormat = QStringLiteral("dd/mm/yyyy");
        if (tem) {
            core::Owned<TF_Preview> previa(core::Create<TF_Preview>(ui::Application.operator->()));
            // The report reads its rows from Q_Duplicata while the preview runs, so the query may
            // be closed only after Execute has returned.
            previa->Execute(ppRpDuplicata);
        }
    } catch (...) {
        Q_Duplicata->Close();
        throw;
    }
    Q_Duplicata->Close();
    return tem;
}
