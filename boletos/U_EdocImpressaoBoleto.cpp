/*
 * Issues the boletos of receivable titles. A run opens the title query, checks its first row and
 * walks the rows; each title either gets its stored PDF back or a boleto made by the registration
 * service, by the outside component or by gbBoleto here. The cursor of Q_Impressao_Boleto_Laser is
 * shared state: campo, texto and numero read its current row, and so do the methods that fill a
 * boleto, which work only while it stands on a title. The number travels in NumeroBoletoTitulo and
 * the correspondent bank and account in members set per title, so these must be set before
 * PreencheBoleto or ImprimeBoletoComponente is called. GerarBoleto locks, stores, notifies and
 * merges; B_ImpressaoLaserClick prints or shows straight from the query and stores nothing.
 */
#include "boletos/U_EdocImpressaoBoleto.h"
#include "globals/RotinasTexto.h"

#include "boletos/U_MensagemNossoNumero.h"
#include "boletos/U_PlugBoleto.h"
#include "boletos/U_Rel_DivergenciaHomologacao.h"
#include "boletos/U_ValidacaoHomologacaoBoleto.h"
#include "framework/Componentes.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "core/FormatFloat.h"
#include "platform/data/Transaction.h"
#include "platform/ui/Application.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <optional>

using namespace boletos;

namespace {

// The title query: titles not yet settled, with their species, customer, company, bank, the
// account in use (the title's own, else the bank's default: CC), the title's own account (CT),
// its correspondent account (CTC) and the species' wallet. Block CRITERIO-00 takes the titles of
// key list 10, CRITERIO-01 those of the invoices of key list 9. The {…} marks are where the
// stand-alone invoices' text differs (TextoTitulos).
const char* const SqlTitulos = R"sql(/*PRG# 9070*/
SELECT t.*,
       CASE WHEN t.DIAS_PROTESTO > 0 THEN TO_CHAR(t.DATA_VENCIMENTO + t.DIAS_PROTESTO, 'DD/MM/RRRR') END DATA_PROTESTO,
       ROUND(t.VALOR * NVL(t.DESCONTO, 0) / 100, 2) VALOR_DESCONTO,
       TO_CHAR(t.DATA_VENCIMENTO, 'DDD') || SUBSTR(TO_CHAR(t.DATA_VENCIMENTO, 'YYYY'), 4, 1) VENCIMENTO_JULIANO,
       NORIX_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE(t.CODIGO_BANCO, t.CODIGO_CEDENTE || t.DIGITO_CEDENTE) CODIGO_CEDENTE_FORMATADO
  FROM (SELECT DISTINCT
               TR.SEQUENCIAL_TITULO_RECEBER, TR.DATA_EMISSAO, TR.NUMERO_TITULO_BANCO, TR.DESCONTO, TR.DATA_DESCONTO,
               TR.MORA_DIARIA, TR.SEQ_CONTA_CORRESPONDENTE, TR.BANCO_CORRESPONDENTE, TR.SUPPLIER_CODIGO_AUTORIZACAO,
               B.NUMERO_DOCUMENTO_BOLETO, EC.IMPRESSAO_VENCIMENTO_FAT,
               NVL(CASE B.NUMERO_DOCUMENTO_BOLETO WHEN 'P' THEN PD.NUMERO_PEDIDO WHEN 'N' THEN TO_CHAR(NS.NOTA_SAIDA) END,
                   TR.NUMERO_TITULO) NUMERO_TITULO,
               NVL(CASE B.NUMERO_DOCUMENTO_BOLETO WHEN 'P' THEN PD.NUMERO_PEDIDO WHEN 'N' THEN TO_CHAR(NS.NOTA_SAIDA) END,
                   TR.NUMERO_TITULO) NUMERO_DOCUMENTO,
               CASE WHEN :OPCAO_VALOR = 2 THEN :DATA_BASE
                    WHEN EC.IMPRESSAO_VENCIMENTO_FAT = 'O' THEN TR.DATA_VENCIMENTO_ORIGINAL
                    ELSE TR.DATA_VENCIMENTO END DATA_VENCIMENTO,
               NVL(CASE WHEN :OPCAO_VALOR = 0 THEN TR.VALOR
                        WHEN :OPCAO_VALOR = 1 THEN NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(TR.SEQUENCIAL_TITULO_RECEBER,
                                 CASE WHEN TR.CODIGO_INDICE IS NOT NULL AND TR.CODIGO_INDICE <> 1 THEN :DATA_BASE ELSE SYSDATE END)
                        ELSE NORIX_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO(TR.SEQUENCIAL_TITULO_RECEBER, :DATA_BASE) END, 0) VALOR,
               TR.CODIGO_EMPRESA_LOCAL EMPRESA_LOCAL,
               C.RAZAO_SOCIAL NOME_CLIENTE, C.RAZAO_SOCIAL,
               {CNPJ_CLIENTE} CNPJ_CLIENTE,
               C.TIPO_PESSOA TIPO_INSCRICAO,
               CASE WHEN C.ENDERECO_COBRANCA IS NOT NULL THEN C.ENDERECO_COBRANCA || ' ' || C.NUMERO_COBRANCA
                    ELSE C.ENDERECO || ' ' || C.NUMERO END ENDERECO,
               CASE WHEN C.ENDERECO_COBRANCA IS NOT NULL THEN C.BAIRRO_COBRANCA ELSE C.BAIRRO END BAIRRO,
               NORIX.SO_NUMERO(CASE WHEN C.ENDERECO_COBRANCA IS NOT NULL THEN C.CEP_COBRANCA ELSE C.CEP END) CEP,
               CID.NOME CIDADE, CID.UF,
               TR.CODIGO_CLIENTE || '/' || TR.CODIGO_REPRESENTANTE CODIGO_CLIENTE_REPRESENTANTE,
               TR.CODIGO_EMPRESA, E.CGC CNPJ, E.RAZAO_SOCIAL NOME_EMPRESA, E.EMAIL_FINANCEIRO,
               TR.CODIGO_BANCO,
               CASE WHEN CTC.SEQUENCIAL_CONTA_CORRENTE IS NOT NULL THEN BCOR.LOCAL_PAGAMENTO ELSE B.LOCAL_PAGAMENTO END LOCAL_PAGAMENTO,
               EC.CODIGO_CARTEIRA CARTEIRA, CA.CARTEIRA_IMPRESSAO, CA.ESPECIE_BOLETO, CA.DIAS_PROTESTO,
               NVL(CA.TIPO_COBRANCA, 0) TIPO_COBRANCA_CARTEIRA,
               CC.NOME NOME_CEDENTE, CC.NOME_BENEFICIARIO, CC.IMPRIME_ENDERECO_CEDENTE, CC.USO_BANCO_COBRANCA,
               CC.IMPRIME_DIGITO_VERIFICADOR, CC.NOSSO_NUMERO_REGRA_PADRAO, CC.ACEITE_COBRANCA, CC.CODIGO_EMPRESA_BANCO,
               CC.IDENTIFICACAO_EMPRESA_COBRANCA, CC.UTILIZA_COBREBEMX, CC.LINHA_DIGITAVEL_RECIB_PAGADOR,
               CC.NOSSO_NUMERO_INI, CC.NOSSO_NUMERO_FIM, CC.PREFIXO_BOLETO, CC.QUANTIDADE_RESTA_MSG, CC.FLAG_MENSAGEM,
               CC.TIPO_REMESSA, NVL(C.NUMERO_COBRANCA, C.NUMERO) ENDERECO_NUMERO_PLUGBOLETO,
               CC.SEQUENCIAL_CONTA_CORRENTE SEQ_CONTA_CORRENTE_DEFAULT, CC.NUMERO_CONTA CONTA_CORRENTE_DEFAULT,
               CC.DIGITO DIGITO_CONTA_CORRENTE_DEFAULT, CC.ID_TIPO_CONTA TIPO_CONTA, NVL(CC.CIP, '000') CIP,
               CASE WHEN CC.IMPRIME_ENDERECO_CEDENTE = 1
                    THEN CC.ENDERECO || ',' || CC.NUMERO || ' - ' || CC.BAIRRO || ' - ' || CC.CIDADE || ' - ' || CC.UF
                         || ' - CEP: ' || CC.CEP
                    ELSE NVL(ECT.ENDERECO, E.ENDERECO) || ', ' || NVL2(ECT.ENDERECO, ECT.NUMERO, E.NUMERO) || ' '
                         || NVL2(ECT.ENDERECO, ECT.BAIRRO, E.BAIRRO) END ENDERECO_CEDENTE,
               CASE WHEN ECT.CEP IS NOT NULL THEN ECT.CEP || ' ' || ECT.CIDADE || ' ' || ECT.UF
                    ELSE E.CEP || ' ' || E.CIDADE || ' ' || E.UF END COMPLEMENTO_CEDENTE,
               CASE WHEN NVL(B.TIPO_NUMERACAO_BOLETO, 'B') = 'B' THEN B.CODIGO_EMPRESA_BANCO ELSE CC.CODIGO_CEDENTE END CODIGO_CEDENTE,
               CASE WHEN NVL(B.TIPO_NUMERACAO_BOLETO, 'B') = 'B' THEN B.DIGITO_EMPRESA_BANCO ELSE CC.DIGITO_CEDENTE END DIGITO_CEDENTE,
               NVL2(CTC.SEQUENCIAL_CONTA_CORRENTE, CTC.IMPRIME_SACADOR_AVALISTA, CC.IMPRIME_SACADOR_AVALISTA) IMPRIME_SACADOR_AVALISTA,
               NVL2(CTC.SEQUENCIAL_CONTA_CORRENTE, CTC.SACADOR_AVALISTA, CC.SACADOR_AVALISTA) SACADOR_AVALISTA,
               NVL(NVL2(CTC.SEQUENCIAL_CONTA_CORRENTE, CTC.SACADOR_AVALISTA_CNPJ, CC.SACADOR_AVALISTA_CNPJ), E.CGC) SACADOR_AVALISTA_CNPJ,
               NVL(NVL(CTC.BOLETO_RESPONSABILIDADE, CC.BOLETO_RESPONSABILIDADE), 'B') BOLETO_RESPONSABILIDADE,
               CT.CODIGO_CONVENIO_PAGAMENTO,
               {OPERACAO_DAYCOVAL} OPERACAO_DAYCOVAL,
               {CODIGO_CEDENTE_DAYCOVAL} CODIGO_CEDENTE_DAYCOVAL,
               {DIGITO_CEDENTE_DAYCOVAL} DIGITO_CEDENTE_DAYCOVAL,
               NVL(TR.MULTA, EC.MULTA) MULTA, EC.PERCENTUAL_MORA_DIARIA, EC.ID_ESPECIE_COBRANCA,
               NVL(EC.NAO_EMITE_BOLETO_FATURAMENTO, 0) NAO_EMITE_BOLETO_FATURAMENTO,
               NVL(EC.TIPO_IDENTIFICADOR_BOLETO, 4) TIPO_IDENTIFICADOR_BOLETO, NVL(EC.COBRANCA_REGISTRADA, 1) COBRANCA_REGISTRADA,
               NS.NOTA_SAIDA, NS.SEQUENCIAL_NOTA_SAIDA,
               NVL((SELECT SUM(TO_NUMBER(REPLACE(REPLACE(IT.COMPLEMENTO, ' ', ''), '.', ','))
                               * CASE WHEN IC.TIPO_MODIFICACAO = 'S' THEN -1 ELSE 1 END)
                      FROM NORIX_FIN.INSTRUCAO_TITULO IT
                      JOIN NORIX_FIN.INSTRUCAO_COBRANCA IC ON IC.CODIGO_INSTRUCAO_COBRANCA = IT.CODIGO_INSTRUCAO_COBRANCA
                     WHERE IT.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER
                       AND IC.CAMPO_MODIFICACAO = 'A' AND IC.TIPO_COMPLEMENTO = 'N'{INSTRUCAO_BANCO}), 0) DESCONTO_ABATIMENTO,
               {PARCELA} PARCELA,
               ROUND(TR.VALOR * NVL(TR.MULTA, EC.MULTA) / 100, 2) VALOR_MULTA,
               NVL(TR.SITUACAO_APROVACAO, 'A') SITUACAO_APROVACAO
          FROM NORIX_FIN.TITULO_RECEBER TR
          JOIN NORIX_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = TR.ID_ESPECIE_COBRANCA AND EC.TIPO = 'CO'
          JOIN NORIX_FIN.CLIENTE C ON C.CODIGO_CLIENTE = TR.CODIGO_CLIENTE
          LEFT JOIN NORIX_FIN.CEP CP
                 ON NORIX.SO_NUMERO(CP.CEP) = NORIX.SO_NUMERO(CASE WHEN C.ENDERECO_COBRANCA IS NOT NULL THEN C.CEP_COBRANCA ELSE C.CEP END)
          LEFT JOIN NORIX_FIN.CIDADE CID ON CID.CODIGO_CIDADE = CP.CODIGO_CIDADE
          JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = TR.CODIGO_EMPRESA
          {JUNCAO} NORIX_FIN.BANCO B ON B.CODIGO_BANCO = TR.CODIGO_BANCO
          LEFT JOIN NORIX_FIN.CONTA_CORRENTE CC
                 ON CC.SEQUENCIAL_CONTA_CORRENTE = NVL(TR.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE)
          LEFT JOIN NORIX_FIN.CONTA_CORRENTE CT ON CT.SEQUENCIAL_CONTA_CORRENTE = TR.SEQUENCIAL_CONTA_CORRENTE
          LEFT JOIN NORIX_FIS.EMPRESA ECT ON ECT.CODIGO_EMPRESA = CT.CODIGO_EMPRESA
          LEFT JOIN NORIX_FIN.CONTA_CORRENTE CTC ON CTC.SEQUENCIAL_CONTA_CORRENTE = TR.SEQ_CONTA_CORRESPONDENTE
          LEFT JOIN NORIX_FIN.BANCO BCOR ON BCOR.CODIGO_BANCO = TR.BANCO_CORRESPONDENTE
          LEFT JOIN NORIX_FIN.CARTEIRA CA ON CA.CODIGO_CARTEIRA = EC.CODIGO_CARTEIRA{PARAMETROS_COBRANCA}
          {JUNCAO} NORIX_MAT.NOTA_SAIDA NS
                 ON NS.SEQUENCIAL_NOTA_SAIDA = NVL(TR.SEQUENCIAL_NOTA_SAIDA,
                        (SELECT MIN(RT.SEQUENCIAL_NOTA_SAIDA) FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER RT
                          WHERE RT.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER))
          LEFT JOIN NORIX_VEN.PEDIDO PD ON PD.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO
         WHERE TR.DATA_BAIXA IS NULL
         /*CRITERIO-00(I)*/ AND TR.SEQUENCIAL_TITULO_RECEBER IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 10) /*CRITERIO-00(F)*/
         /*CRITERIO-01(I)*/ AND EXISTS (SELECT 1 FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER RI
                                         WHERE RI.SEQUENCIAL_TITULO_RECEBER = TR.SEQUENCIAL_TITULO_RECEBER
                                           AND RI.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM NORIX.CLAUSULA_IN WHERE CHAVE = 9)) /*CRITERIO-01(F)*/
       ) t)sql";

// The laser text (a title without invoice or bank still comes) or the stand-alone invoices' text,
// which requires both and takes the Daycoval codes from the account in use's collection
// parameters; the laser text also drops the CNPJ's punctuation, leaves out instructions the bank
// is not sent and numbers bank 756's instalment "001".
QString TextoTitulos(bool avulsa)
{
    QString t = QString::fromUtf8(SqlTitulos);
    // Each entry holds a mark, its laser text and its stand-alone text. No replacement contains a
    // mark, so the order of the entries does not matter. An empty text simply takes the mark out:
    // the PC alias is joined only in the stand-alone text, the one whose Daycoval columns read
    // from it, so those entries must change together.
    const std::initializer_list<std::tuple<const char*, const char*, const char*>> partes = {
        {"{CNPJ_CLIENTE}", "REPLACE(REPLACE(REPLACE(C.CGC, '.', ''), '/', ''), '-', '')", "C.CGC"},
        {"{OPERACAO_DAYCOVAL}", "CT.CODIGO_OPERACAO", "PC.CODIGO_OPERACAO"},
        {"{CODIGO_CEDENTE_DAYCOVAL}", "NVL(CT.CODIGO_CEDENTE, CC.CODIGO_CEDENTE)", "PC.CODIGO_CEDENTE"},
        {"{DIGITO_CEDENTE_DAYCOVAL}", "NVL2(CT.CODIGO_CEDENTE, CT.DIGITO_CEDENTE, CC.DIGITO_CEDENTE)", "PC.DIGITO_CEDENTE"},
        {"{INSTRUCAO_BANCO}", R"(
                       AND NOT EXISTS (SELECT 1 FROM NORIX_FIN.INSTRUCAO_BANCO IB
                                        WHERE IB.CODIGO_INSTRUCAO_COBRANCA = IC.CODIGO_INSTRUCAO_COBRANCA
                                          AND IB.CODIGO_BANCO = TR.CODIGO_BANCO AND IB.NAO_ENVIAR = 1))", ""},
        {"{PARCELA}", "CASE WHEN TR.CODIGO_BANCO = 756 THEN '001' ELSE NORIX_FIN.PARCELA(TR.SEQUENCIAL_TITULO_RECEBER) END",
         "NORIX_FIN.PARCELA(TR.SEQUENCIAL_TITULO_RECEBER)"},
        {"{PARAMETROS_COBRANCA}", "", R"(
          LEFT JOIN NORIX_FIN.PARAMETROS_COBRANCA PC ON PC.SEQUENCIAL_CONTA_CORRENTE = CC.SEQUENCIAL_CONTA_CORRENTE)"},
        {"{JUNCAO}", "LEFT JOIN", "JOIN"},
    };
    // Every occurrence of a mark is replaced, and {JUNCAO} stands in the text twice, before the
    // bank and before the invoice. With "JOIN" a title lacking either one drops out of the result;
    // with "LEFT JOIN" it stays, its bank or invoice columns null.
    for (const auto& [marca, laser, avulso] : partes)
        t.replace(QLatin1String(marca), QString::fromUtf8(avulsa ? avulso : laser));
    return t;
}


// One row for the account in use. The correspondent account hangs on a LEFT JOIN by its own
// parameter, so a null parameter leaves its columns null without losing the row. POSTO_AGENCIA is
// the greater of the two as text, a null counting as one blank: "05" at the correspondent and null
// at the account's own agency gives "05", and when both are equal the account's own is taken.
const char* const SqlAgencia = R"sql(SELECT AG.CODIGO_AGENCIA CODIGO_AGENCIA_DEFAULT, AG.DIGITO_AGENCIA DIGITO_AGENCIA_DEFAULT,
       CC.NUMERO_CONTA NUMERO_CONTA_DEFAULT, CC.DIGITO DIGITO_CONTA_DEFAULT, CC.PREFIXO_BOLETO PREFIXO_BOLETO_DEFAULT,
       AGC.CODIGO_AGENCIA CODIGO_AGENCIA_CORRESPONDENTE, AGC.DIGITO_AGENCIA DIGITO_AGENCIA_CORRESPONDENTE,
       CCC.NUMERO_CONTA NUMERO_CONTA_CORRESPONDENTE, CCC.DIGITO DIGITO_CONTA_CORRESPONDENTE,
       CCC.PREFIXO_BOLETO PREFIXO_BOLETO_CORRESPONDENTE,
       CASE WHEN NVL(AGC.POSTO_AGENCIA, ' ') > NVL(AG.POSTO_AGENCIA, ' ') THEN AGC.POSTO_AGENCIA ELSE AG.POSTO_AGENCIA END POSTO_AGENCIA
  FROM NORIX_FIN.CONTA_CORRENTE CC
  LEFT JOIN NORIX_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA
  LEFT JOIN NORIX_FIN.CONTA_CORRENTE CCC ON CCC.SEQUENCIAL_CONTA_CORRENTE = :SEQ_CONTA_CORRESPONDENTE
  LEFT JOIN NORIX_FIN.AGENCIA AGC ON AGC.SEQUENCIAL_AGENCIA = CCC.SEQUENCIAL_AGENCIA
 WHERE CC.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE)sql";

// The account's flag decides which text is used, not whether the text is filled: with
// UTILIZA_OBSERVACAO_BOLETO = 1 an empty account text is returned as null and the bank's is not
// tried. GERAR_OBS_PADRAO_VARIAVEIS counts only along with the account's text; with the bank's
// text it is 0.
const char* const SqlObservacao = R"sql(SELECT CASE WHEN CC.UTILIZA_OBSERVACAO_BOLETO = 1 THEN CC.OBSERVACAO_BOLETO ELSE B.OBSERVACAO_BOLETO END OBSERVACAO_BOLETO,
       CASE WHEN CC.UTILIZA_OBSERVACAO_BOLETO = 1 THEN NVL(CC.GERAR_OBS_PADRAO_VARIAVEIS, 0) ELSE 0 END GERAR_OBS_PADRAO_VARIAVEIS
  FROM NORIX_FIN.BANCO B
  LEFT JOIN NORIX_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE
 WHERE B.CODIGO_BANCO = :BANCO)sql";

const QString NaoHaBoletos = QStringLiteral("Não há boletos a serem impressos!");

QString digitos(const QString& texto)
{
    return Rotinas::SoNumeros(texto);
}

// The digits of a text as a 15-digit number with leading zeros.
QString soNumeros15(const QString& texto)
{
    // A longer text is returned whole, never cut. "11.222.333/0001-81" has 14 digits and becomes
    // "011222333000181"; a text without digits becomes fifteen zeros.
    const QString d = digitos(texto);
    return d.size() >= 15 ? d : d.rightJustified(15, u'0');
}

// The characters a file name may not hold become "-".
QString nomeArquivoValido(QString texto)
{
    // One character goes in for one, so the length stays. PreencheBoleto passes the title's number
    // through here for the document number: "123/1" becomes "123-1".
    for (QChar& c : texto)
        if (QStringLiteral("\"*/:<>?\\|").contains(c))
            c = u'-';
    return texto;
}

// Pads a whole number with zeros up to the width. The text goes through a number first, so its own
// leading zeros do not count: "00123" at width 4 gives "0123", and "12345" at width 9 gives
// "000012345". A number wider than the width is not cut, and a text that is no whole number, the
// empty one included, comes back as it was.
QString formatado(const QString& texto, int largura)
{
    bool ok = false;
    const qlonglong n = texto.trimmed().toLongLong(&ok);
    return ok ? QString::number(n).rightJustified(largura, u'0') : texto;
}

// A number in the general format: no decimals when it has none.
QString geral(double v)
{
    // Whole values go through an integer so that a large number is written out digit by digit: the
    // 'g' format with 15 digits would turn to an exponent beyond that. 12 gives "12" and 12.5
    // gives "12,5".
    return v == std::floor(v) ? QString::number(qlonglong(v)) : QString::number(v, 'g', 15).replace(u'.', u',');
}

} // namespace

namespace boletos {

// With milhares false the points are taken out of the formatted text and the decimal comma stays:
// "1.234,50" becomes "1234,50".
QString TextoValor(double valor, bool milhares)
{
    QString texto = FormatarValor(Currency::FromDouble(valor));
    if (!milhares)
        texto.remove(u'.');
    return texto;
}

// Gives exactly eight lines of at most 70 characters, one for each LINHA_INSTRUCAO column that
// armazenaBoleto writes. An observation with any text is cut into sentences and the instruction
// list is then ignored; the list serves only when the observation is blank. "Pagar R$ 1.234,50
// hoje. Obrigado" gives "Pagar R$ 1.234,50 hoje.", "Obrigado" and six empty lines.
QStringList LinhasInstrucao(const QString& observacaoSubstituida, const core::TStringList& instrucoes)
{
    QStringList linhas;
    if (!observacaoSubstituida.trimmed().isEmpty()) {
        QString texto = observacaoSubstituida;
        // The observation's own line breaks do not count as ends of sentences, so they go before
        // the search. Nothing is put in their place.
        texto.remove(u'\r').remove(u'\n');
        // The loop counts lines, not sentences. Once the text is used up each further turn finds
        // no point and adds an empty line, which fills the list up to eight; sentences beyond the
        // eighth are left out.
        while (linhas.size() < 8) {
            qsizetype fim = -1;
            // A point ends a sentence unless it stands between two digits, which keeps "1.234,50"
            // or "10.5" in one piece. A point after a number at the end of the text, as in "em
            // 10.", has no digit behind it and does end the sentence.
            for (qsizetype i = 0; i < texto.size() && fim < 0; ++i)
                if (texto[i] == u'.'
                    && !(i > 0 && texto[i - 1].isDigit() && i + 1 < texto.size() && texto[i + 1].isDigit()))
                    fim = i;
            const QString frase = fim < 0 ? texto : texto.left(fim + 1);
            texto = fim < 0 ? QString() : texto.mid(fim + 1);
            // The cut comes after the trim, so the blank that followed the previous point takes
            // none of the 70 places. What passes the 70th character is dropped, not carried over
            // to the next line.
            linhas << frase.trimmed().left(70);
        }
        return linhas;
    }
    // Here one entry of the list is one line, with no search for sentences. Entries beyond the
    // eighth are left out and missing ones become empty lines.
    for (int i = 0; i < 8; ++i)
        linhas << (i < instrucoes.Count() ? instrucoes[i].left(70) : QString());
    return linhas;
}

// Warns in a modal window when the account's number range is ending or has ended. It returns true
// only when the next number lies beyond the limit; false also stands for an account not found
// under that bank or one without a limit. GerarBoleto calls it after its commit, so that a window
// waiting for the user does not hold the title's lock.
bool VerificaFaixaNossoNumero(const QVariant& codigoBanco, const QVariant& seqNumeroConta)
{
    bool resultado = false;
    try {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_FaixaNossoNumero"),
                                            QStringLiteral(R"sql(/*PRG# 4405*/
SELECT NVL(B.TIPO_NUMERACAO_BOLETO, 'B') TIPO_NUMERACAO_BOLETO,
       CASE WHEN NVL(B.TIPO_NUMERACAO_BOLETO, 'B') = 'B' THEN NVL(B.NUMERO_BOLETO, 0) ELSE NVL(CC.NUMERO_BOLETO, 0) END NUMERO_BOLETO,
       B.NOME NOME_BANCO, CC.NUMERO_CONTA || '-' || CC.DIGITO || '(' || CC.NOME || ')' NOME_CONTA,
       CC.NOSSO_NUMERO_INI, CC.NOSSO_NUMERO_FIM, CC.FLAG_MENSAGEM, CC.QUANTIDADE_RESTA_MSG
  FROM NORIX_FIN.BANCO B, NORIX_FIN.AGENCIA AG, NORIX_FIN.CONTA_CORRENTE CC
 WHERE B.CODIGO_BANCO = AG.CODIGO_BANCO
   AND AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA
   AND B.CODIGO_BANCO = :CODIGO_BANCO
   AND CC.SEQUENCIAL_CONTA_CORRENTE = :SEQ_NUMERO_CONTA)sql")));
        q->ParamByName(QStringLiteral("CODIGO_BANCO"))->SetValue(codigoBanco);
        q->ParamByName(QStringLiteral("SEQ_NUMERO_CONTA"))->SetValue(seqNumeroConta);
        q->Open();
        if (q->IsEmpty() || q->FieldByName(QStringLiteral("NOSSO_NUMERO_FIM"))->IsNull())
            return false;
        const double usado = q->FieldByName(QStringLiteral("NUMERO_BOLETO"))->AsFloat();
        const double fim = q->FieldByName(QStringLiteral("NOSSO_NUMERO_FIM"))->AsFloat();
        const double resta = q->FieldByName(QStringLiteral("QUANTIDADE_RESTA_MSG"))->AsFloat();
        // NUMERO_BOLETO is the last number given, so the one to compare is the next. With a limit
        // of 100 and a margin of 5: last 98 makes the next 99, and as 98 + 5 reaches 100 the
        // account's flag decides on a warning; last 99 makes the next 100, which always warns;
        // last 100 makes the next 101, and the range is over.
        const double proximo = usado + 1;
        // The counter belongs to the bank for numbering type 'B' (also the meaning of null) and to
        // the account otherwise. The limit comes from the account in both cases; only the
        // account's name is left out of the message when the counter is the bank's.
        const bool doBanco = q->FieldByName(QStringLiteral("TIPO_NUMERACAO_BOLETO"))->AsString() == u"B";
        const QString conta = QStringLiteral("da conta corrente ") + q->FieldByName(QStringLiteral("NOME_CONTA"))->AsString() + u' ';
        const auto mensagem = [&](const QString& inicio) {
            return inicio + u'\r' + QStringLiteral("Nosso-Número: ") + u'\r' + QStringLiteral(" Atual  -> ") + geral(proximo)
                   + u'\r' + QStringLiteral(" Limite -> ") + q->FieldByName(QStringLiteral("NOSSO_NUMERO_FIM"))->AsString()
                   + u'\r' + u'\r' + QStringLiteral("Entre em contato com o Banco ")
                   + q->FieldByName(QStringLiteral("NOME_BANCO"))->AsString() + QStringLiteral(", para obter uma nova faixa.");
        };
        // The next number is still free at the limit itself: only beyond it the range is used up.
        QString texto;
        const QString acabando = mensagem(QStringLiteral("A faixa de nosso-número atual ") + (doBanco ? QString() : conta)
                                          + QStringLiteral("está acabando!!"));
        if (proximo > fim) {
            resultado = true;
            texto = mensagem(QStringLiteral("A faixa de nosso-número ") + (doBanco ? QString() : conta) + QStringLiteral("acabou!"));
        } else if (proximo == fim) {
            texto = acabando;   // whatever the account's option: the last number is being reached
        } else if (usado + resta >= fim && q->FieldByName(QStringLiteral("FLAG_MENSAGEM"))->AsInteger() == 1) {
            texto = acabando;
        }
        if (!texto.isEmpty()) {
            core::Owned<TF_MensagemNossoNumero> janela(core::Create<TF_MensagemNossoNumero>(ui::Application.operator->()));
            janela->lblMensagem->SetCaption(texto);
            janela->SeqNumeroConta = seqNumeroConta;
            janela->ShowModal();
        }
    } catch (const std::exception&) {
        // A warning only: the issue goes on whatever went wrong here.
    }
    return resultado;
}

} // namespace boletos

// Creates the queries once, with fixed texts and parameters still to be given; none is opened
// here. Each user of a query closes it, sets its parameters and opens it again, so a parameter
// left unset would carry over from the title before.
TF_eDocImpressaoBoleto::TF_eDocImpressaoBoleto(core::TComponent* owner) : TFilter(owner)
{
    SetName(QStringLiteral("F_eDocImpressaoBoleto"));
    SetCaption(QStringLiteral("Detalhe Nota Faturada"));
    NovaJanela();
    Q_Impressao_Boleto_Laser = CriaQuery(this, QStringLiteral("Q_Impressao_Boleto_Laser"), TextoTitulos(false));
    Q_Parametros = CriaQuery(this, QStringLiteral("Q_Parametros"),
                             QStringLiteral("/*PRG# 9070*/ SELECT VALOR_MINIMO_BOLETO, TAXA_ADICIONAL, DESCONTO_ABATIMENTO_BOLETO "
                                            "FROM NORIX_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    Q_ParametrosFinanceiro = CriaQuery(this, QStringLiteral("Q_ParametrosFinanceiro"),
                                       QStringLiteral("/*PRG# 9070*/ SELECT IMPRIME_COMPROVANTE_ENTREGA, CAMINHO_IMAGENS_COBREBEMX "
                                                      "FROM NORIX_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    Q_DadosCedente = CriaQuery(this, QStringLiteral("Q_DadosCedente"),
                               QStringLiteral("/*PRG# 9070*/ SELECT RAZAO_SOCIAL CEDENTE, CGC, ENDERECO, CEP, BAIRRO, CIDADE, UF "
                                              "FROM NORIX_FIS.EMPRESA WHERE CODIGO_EMPRESA = :EMPRESA"));
    Q_AgenciaBoleto = CriaQuery(this, QStringLiteral("Q_AgenciaBoleto"), QString::fromUtf8(SqlAgencia));
    Q_Observacao_Banco = CriaQuery(this, QStringLiteral("Q_Observacao_Banco"), QString::fromUtf8(SqlObservacao));
    criaDuplicata();
    B_OK->SetVisible(false);
    B_ImpressaoLaser = CriaBotao(this, ToolBar1, QStringLiteral("B_ImpressaoLaser"), QStringLiteral("&Impressão"), QString(), 67, 25);
    B_ImpressaoLaser->SetVisible(false);
    B_ImpressaoLaser->OnClick = ui::Method(this, &TF_eDocImpressaoBoleto::B_ImpressaoLaserClick);
    // Both base texts are kept apart because every run switches blocks in the query's SQL and
    // appends an ORDER BY. Starting each run from the saved text keeps the blocks and the order of
    // one run out of the next.
    sql_boleto_laser = Q_Impressao_Boleto_Laser->SQL.Text();
    sql_boleto_avulso = TextoTitulos(true);
    // The three settings are read once and hold for the life of the form. Metodo_Faturamento picks
    // among wallets, discounts and instruction texts, Calculo_Mora says whether the daily interest
    // is a percentage, and Calculo_Multa is only handed to the outside component.
    Metodo_Faturamento = U_NORIX::LeConfiguracao(QStringLiteral("calculo_faturamento")).toString();
    Calculo_Mora = U_NORIX::LeConfiguracao(QStringLiteral("calculo_mora")).toString();
    Calculo_Multa = U_NORIX::LeConfiguracao(QStringLiteral("calculo_multa")).toString();
    // Only there so that gbBoleto is never null; PreencheBoleto puts a fresh object in its place
    // for every title.
    gbBoleto = std::make_unique<TgbTitulo>(nullptr);
}

TF_eDocImpressaoBoleto::~TF_eDocImpressaoBoleto() = default;

// Creates the temporary folder at the first call and gives the same one from then on, so all the
// PDFs of this form, stored, new and merged, lie together. The method is const for its callers and
// pasta_ is only a cache, hence the cast. QTemporaryDir fills the XXXXXX with random characters,
// so two forms or two stations do not share a folder.
QString TF_eDocImpressaoBoleto::PastaArquivos() const
{
    if (!pasta_) {
        auto& pasta = const_cast<std::unique_ptr<QTemporaryDir>&>(pasta_);
        pasta = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("norix-boletos-XXXXXX")));
        // Kept after the window: the merged file may still be open in the desktop's viewer.
        pasta->setAutoRemove(false);
        if (!pasta->isValid())
            throw core::Exception(QStringLiteral("Não foi possível criar a pasta dos boletos: ") + pasta->errorString());
    }
    return pasta_->path();
}

// Control must not come back from here: callers such as verificaPrimeiroTitulo go straight on to
// read fields after the call, with no return of their own. When the receivables screen is the
// caller the message travels in the exception; otherwise the user sees it here first and the
// action is then aborted.
void TF_eDocImpressaoBoleto::falha(const QString& mensagem)
{
    if (ImpressaoBoletoPelaTelaTituloReceber)
        throw core::Exception(mensagem);
    ui::Application->MessageBox(mensagem, QStringLiteral("Erro"), ui::MB_OK | ui::MB_ICONERROR);
    core::Abort();
}

// The current row's value as a variant, for the places where null has to be told apart from zero
// or an empty text, as with BANCO_CORRESPONDENTE. Like texto and numero it follows the cursor, so
// a value needed after a Next must be copied first.
QVariant TF_eDocImpressaoBoleto::campo(const QString& nome) const
{
    return Q_Impressao_Boleto_Laser->FieldByName(nome)->Value();
}

QString TF_eDocImpressaoBoleto::texto(const QString& nome) const
{
    return Q_Impressao_Boleto_Laser->FieldByName(nome)->AsString();
}

double TF_eDocImpressaoBoleto::numero(const QString& nome) const
{
    return Q_Impressao_Boleto_Laser->FieldByName(nome)->AsFloat();
}

// Runs GerarBoleto with origin "A", value option 0 (the title's own amount) and no drawing again.
// opVisualizar becomes "I", which brings a stored boleto back without a new notification; any
// other operation becomes "N". The date only fills a parameter that option 0 does not use.
bool TF_eDocImpressaoBoleto::GerenciarGeracaoBoleto(TOperacaoBoleto Operacao, bool Enviar, bool SomenteLinhaDigitavel)
{
    // The manager's runs take the titles of the invoices it sent.
    return GerarBoleto(QStringLiteral("A"), Operacao == opVisualizar ? QStringLiteral("I") : QStringLiteral("N"), 0,
                       core::Date(), QString(), false, Enviar, SomenteLinhaDigitavel);
}

// A hook that tells which page the document manager has open. While nobody sets it, textoTitulos
// keeps to the laser text.
std::function<EstadoGerenciadorDocumentos()> boletos::EstadoGerenciador;

// Chooses between the two title texts by the state of the manager. `mostrando` asks that the
// manager be on display as well, and `nfse` lets its NFS-e page count besides the NF-e one.
QString TF_eDocImpressaoBoleto::textoTitulos(bool mostrando, bool nfse) const
{
    if (!EstadoGerenciador)
        return sql_boleto_laser;
    const EstadoGerenciadorDocumentos estado = EstadoGerenciador();
    // GerarBoleto passes true and true: the stand-alone text needs the manager on display with
    // either page open. B_ImpressaoLaserClick passes false and false: the NF-e page alone decides,
    // on display or not, and an open NFS-e page leaves the laser text.
    const bool avulsa = (!mostrando || estado.mostrando) && (estado.abaNFe || (nfse && estado.abaNFSe));
    return avulsa ? sql_boleto_avulso : sql_boleto_laser;
}

// Asks for a number without looking at the one the title has; tomaNossoNumero is the way in for a
// title that may have been issued already. Through it this runs within GerarBoleto's open
// transaction, while from B_ImpressaoLaserClick the transaction opened here is the only one.
void TF_eDocImpressaoBoleto::geraNossoNumero(double titulo)
{
    // The server gives the title its next number, read back inside the same transaction: what
    // another station commits meanwhile is never taken for this title's number.
    db::Transaction transacao(*Q_Impressao_Boleto_Laser->Database());
    core::Owned<db::TQuery> bloco(CriaQuery(nullptr, QStringLiteral("Q_NossoNumero"),
                                            QStringLiteral("begin norix_fin.pkg_titulo_receber.geranossonumero("
                                                           "p_sequencial_titulo_receber => :p_sequencial_titulo_receber); end;")));
    bloco->ParamByName(QStringLiteral("p_sequencial_titulo_receber"))->SetAsFloat(titulo);
    bloco->ExecSQL();
    // The title query was opened earlier and its row still shows the former number, so the new one
    // has to be read from the table. From NumeroBoletoTitulo it goes on to the boleto drawn here,
    // to the service and to the outside component.
    NumeroBoletoTitulo = U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIN.TITULO_RECEBER"), QStringLiteral("NUMERO_TITULO_BANCO"),
                                                  QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), QString(), titulo)
                             .toString();
    transacao.Commit();
}

// Sets NumeroBoletoTitulo, keeping the title's number once it has been used. A title counts as
// issued when it has an integration id, a registration still pending or a stored boleto. A number
// alone is not enough: without one of those signs a new number is asked for, and "." or a blank is
// treated as no number. GerarBoleto calls it after travaTitulo, so that two stations cannot both
// find the title unissued.
void TF_eDocImpressaoBoleto::tomaNossoNumero(double titulo)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_NossoNumeroAtual"), QStringLiteral(
        R"(SELECT T.NUMERO_TITULO_BANCO,
       CASE WHEN T.ID_INTEGRACAO_PLUGBOLETO IS NOT NULL OR T.NOSSO_NUMERO_REGISTRO_PENDENTE IS NOT NULL
              OR EXISTS (SELECT 1 FROM NORIX_FIN.TITULO_RECEBER_BOLETO B WHERE B.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER)
            THEN 1 ELSE 0 END EMITIDO
  FROM NORIX_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER = :TITULO)")));
    q->ParamByName(QStringLiteral("TITULO"))->SetAsFloat(titulo);
    q->Open();
    const QString atual = q->FieldByName(QStringLiteral("NUMERO_TITULO_BANCO"))->AsString().trimmed();
    // A title whose boleto went out keeps its number: a boleto drawn again is the same payable one.
    if (q->FieldByName(QStringLiteral("EMITIDO"))->AsInteger() == 1 && !atual.isEmpty() && atual != u".") {
        NumeroBoletoTitulo = atual;
        return;
    }
    geraNossoNumero(titulo);
}

// Locks the title's row for one station. FOR UPDATE holds the row until the transaction ends, so a
// transaction must be open already; the query's result itself is of no interest.
void TF_eDocImpressaoBoleto::travaTitulo(double titulo)
{
    try {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_TravaTitulo"), QStringLiteral(
            "SELECT SEQUENCIAL_TITULO_RECEBER FROM NORIX_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO FOR UPDATE")));
        q->ParamByName(QStringLiteral("TITULO"))->SetAsFloat(titulo);
        q->Open();
    } catch (const core::EDatabaseError& e) {
        // Oracle's error 54 says that the row is held by another session, which the user can wait
        // out and so gets a message of its own. Any other database error goes on unchanged.
        if (e.oracleCode() != 54)
            throw;
        falha(QStringLiteral("O boleto do título %1 está sendo emitido por outro usuário neste momento! Tente novamente.")
                  .arg(texto(QStringLiteral("NUMERO_TITULO"))));
    }
}

// The highest id among the title's stored boletos, or 0 when it has none. The ids come from a
// sequence, so a boleto stored later shows up as a different maximum.
double TF_eDocImpressaoBoleto::ultimoBoletoArmazenado(double titulo)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_UltimoBoleto"), QStringLiteral(
        "SELECT NVL(MAX(ID_TITULO_RECEBER_BOLETO), 0) FROM NORIX_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO")));
    q->ParamByName(QStringLiteral("TITULO"))->SetAsFloat(titulo);
    q->Open();
    return q->Fields(0)->AsFloat();
}

// Notes which stored boleto was the last one known for the title. A caller may do this before
// GerarBoleto, which does not overwrite a mark that is already there; a boleto stored between the
// user's look and the run is then seen as another station's.
void TF_eDocImpressaoBoleto::LembraBoletoVisto(double titulo)
{
    boletoVisto_.insert(titulo, ultimoBoletoArmazenado(titulo));
}

// Tells whether a boleto was stored since the mark was set. Mark 0 and 57 now gives true; mark 57
// and 57 now gives false; 0 now gives false whatever the mark. A title without a mark is taken as
// mark 0.
bool TF_eDocImpressaoBoleto::outraEstacaoEmitiu(double titulo)
{
    const double ultimo = ultimoBoletoArmazenado(titulo);
    return ultimo != 0 && ultimo != boletoVisto_.value(titulo);
}

// Any stored row counts here, even one whose PDF carregarBoleto then fails to bring back.
bool TF_eDocImpressaoBoleto::possuiBoletoArmazenado(double titulo)
{
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_BoletoArmazenado"),
                                        QStringLiteral("SELECT COUNT(*) N FROM NORIX_FIN.TITULO_RECEBER_BOLETO "
                                                       "WHERE SEQUENCIAL_TITULO_RECEBER = :T")));
    q->ParamByName(QStringLiteral("T"))->SetAsFloat(titulo);
    q->Open();
    return q->FieldByName(QStringLiteral("N"))->AsInteger() > 0;
}

// Origem "A" takes the titles of the invoices in key list 9, any other value those of key list 10.
// For each title the routes are tried in order: the stored boleto, the registration service, the
// outside component, the drawing here. True comes back only when no title failed and the merged
// file, if one was due, was handed over. SomenteLinhaDigitavel lifts the approval check and
// nothing else. An exception ends the run, but titles already committed stay issued.
bool TF_eDocImpressaoBoleto::GerarBoleto(const QString& Origem, const QString& Operacao, int OpcaoValor,
                                         core::TDateTime DataBase, const QString& Justificativa, bool regerar, bool Enviar,
                                         bool SomenteLinhaDigitavel)
{
    bool resultado = true;
    QStringList arquivos;
    core::TStringList mensagem;
    auto& q = *Q_Impressao_Boleto_Laser;
    q.Close();
    VDivergenciaHomologacao = false;
    q.SQL.SetText(textoTitulos(true, true));
    // The text carries both criteria. Switching both off first leaves exactly the one turned on
    // below; with both active only titles found in both key lists would come.
    U_NORIX::AtivaBlocosSQL(q, {QStringLiteral("CRITERIO-00"), QStringLiteral("CRITERIO-01")}, false);
    if (Origem == u"A") {
        U_NORIX::AtivaBlocosSQL(q, {QStringLiteral("CRITERIO-01")}, true);
        q.SQL.Add(QStringLiteral(" ORDER BY t.nota_saida, t.sequencial_titulo_receber "));
    } else {
        U_NORIX::AtivaBlocosSQL(q, {QStringLiteral("CRITERIO-00")}, true);
        q.SQL.Add(QStringLiteral(" ORDER BY t.sequencial_titulo_receber "));
    }
    q.ParamByName(QStringLiteral("DATA_BASE"))->SetAsDateTime(DataBase);
    // Option 0 takes the title's amount, 1 the amount still open, and 2 the amount updated to
    // DATA_BASE. Option 2 also prints DATA_BASE as the due date, whatever the title says.
    q.ParamByName(QStringLiteral("OPCAO_VALOR"))->SetAsFloat(OpcaoValor);
    q.Open();
    // Only the first title's authorisation code is looked at: when it has one, the bank and
    // account checks are skipped for the run.
    verificaPrimeiroTitulo(!texto(QStringLiteral("SUPPLIER_CODIGO_AUTORIZACAO")).trimmed().isEmpty());

    // What each title's stored boletos were when the run began (or the caller's user looked): a
    // boleto another station stores meanwhile is taken as this run's, never drawn again beside it.
    // What was looked at serves this run only.
    struct Esquece {
        // Held by reference and cleared in the destructor, so the marks also go when falha or a
        // failed drawing leaves by an exception; a mark left behind would be compared in a later
        // run.
        QHash<double, double>& vistos;
        ~Esquece() { vistos.clear(); }
    } esquece{boletoVisto_};
    // All titles are marked in a pass of their own before the first is worked on. Windows, service
    // calls and drawing can take long, and another station may issue a title near the end of the
    // list in the meantime.
    for (q.First(); !q.Eof(); q.Next()) {
        const double titulo = numero(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"));
        if (!boletoVisto_.contains(titulo))
            LembraBoletoVisto(titulo);
    }
    q.First();
    db::TDatabase& base = *q.Database();

    // Printed at the end when any title of the run added its file; a title left out or a
    // notification that could not be queued fails the run all the same.
    bool imprimeUnido = false;
    // `resultado` is set anew by each title and by the final merge, so a failure in the middle
    // would be lost there. This flag is only ever raised and is joined to the result at the end.
    bool algumFalhou = false;
    for (; !q.Eof(); q.Next()) {
        const double titulo = numero(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"));
        // One title that is not approved stops the whole run, not just itself; those before it are
        // already stored. The query gives 'A' for a title with no approval state, so null passes.
        if (VerificaAprovacao && texto(QStringLiteral("SITUACAO_APROVACAO")) != u"A" && !SomenteLinhaDigitavel)
            falha(QStringLiteral("Atenção! Não é permitido gerar Boleto de Títulos a Receber originados de Notas de Saída não "
                                 "autorizada!"));
        // Two separate decisions for each title: whether its notification asks for sending, and
        // whether its PDF joins the file opened or printed at the end.
        bool envia = Enviar;
        bool adiciona = true;
        // On a manager's send, a species that issues no boleto at invoicing still has its boleto
        // made by the routes below, but it is neither sent nor merged. The other case, with
        // FEnviaBoletoApenasSeNaoExistir at 1, only keeps an already stored boleto out of the
        // merged file.
        if (Origem == u"A" && Enviar && numero(QStringLiteral("NAO_EMITE_BOLETO_FATURAMENTO")) == 1) {
            envia = false;
            adiciona = false;
        } else if (FEnviaBoletoApenasSeNaoExistir == 1 && possuiBoletoArmazenado(titulo)) {
            adiciona = false;
        }
        // PreencheBoleto fills these three, but the service and component routes do not call it.
        // Without the clearing, a title on those routes would keep the values of the title before.
        V_DadosAgenciaBoleto.clear();
        V_PostoAgencia.clear();
        V_ObservacaoBoleto.clear();
        // A title authorised outside is not drawn again here; the others of the run still are.
        const bool regeraTitulo = regerar && texto(QStringLiteral("SUPPLIER_CODIGO_AUTORIZACAO")).trimmed().isEmpty();
        // Its stored boleto serves again, sent once more on a send.
        const auto reutiliza = [&] {
            const bool enviado = Operacao != u"N" || GerarNotificacaoEnvioBoleto(titulo, envia);
            algumFalhou = algumFalhou || !enviado;
            resultado = enviado;
        };
        // An empty path is added to the list but does not by itself call for the merged file, and
        // ImprimeBoletosGerados skips it there.
        const auto junta = [&](const QString& caminho) {
            if (adiciona) {
                arquivos << caminho;
                imprimeUnido = imprimeUnido || !caminho.isEmpty();
            }
        };
        QString caminho;
        // A first look without the lock, so that a title already issued takes no lock and no
        // number. An empty path also comes when the stored PDF cannot be brought back; the title
        // then goes on to be issued, and tomaNossoNumero still keeps its number because a stored
        // row exists.
        if (!regeraTitulo)
            caminho = carregarBoleto(titulo);
        if (!caminho.isEmpty()) {
            reutiliza();
            junta(caminho);
            continue;
        }
        Codigo_Banco = numero(QStringLiteral("CODIGO_BANCO"));
        Banco_Correspondente = campo(QStringLiteral("BANCO_CORRESPONDENTE"));
        conta_correspondente = campo(QStringLiteral("SEQ_CONTA_CORRESPONDENTE"));
        // Bank and account are chosen as a pair: the correspondent's when the title has a
        // correspondent bank, otherwise the title's bank and the account in use.
        // VerificaFaixaNossoNumero checks the range of this pair, and ImprimeBoletoComponente
        // reads the observation by this account.
        if (!Banco_Correspondente.isNull()) {
            banco_NN = Banco_Correspondente;
            sequencial_conta = conta_correspondente;
        } else {
            banco_NN = Codigo_Banco;
            sequencial_conta = campo(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT"));
        }
        // When both hold, the service wins, since its branch is tested first below.
        const bool servico = RegistraNoServico(texto(QStringLiteral("TIPO_REMESSA")));
        const bool componenteExterno = numero(QStringLiteral("UTILIZA_COBREBEMX")) == 1;
        // Drawn here: filled and checked first, with the number the title holds, so that a boleto
        // the checks refuse takes no number. From the receivables screens a boleto whose approved
        // configuration changed is not drawn: the title is stopped and the user sees what changed.
        InstrucoesBoleto instrucoes;
        VDivergenciaHomologacao = false;
        if (!servico && !componenteExterno) {
            NumeroBoletoTitulo = texto(QStringLiteral("NUMERO_TITULO_BANCO"));
            instrucoes = PreencheBoleto(OpcaoValor);
            if (ImpressaoBoletoPelaTelaTituloReceber) {
                ValidarHomologacaoBoleto(*this);
                VDivergenciaHomologacao = ExisteDivergenciaHomologacao();
                if (VDivergenciaHomologacao) {
                    core::Owned<TF_Rel_DivergenciaHomologacao> relatorio(
                        core::Create<TF_Rel_DivergenciaHomologacao>(ui::Application.operator->()));
                    relatorio->Pr_ImprimeDivergenciaHomologacao();
                    throw core::Exception(QStringLiteral("Chave inválida! Não é possível gerar o boleto porque a parametrização "
                                                         "homologada foi alterada!"));
                }
            }
        }
        // One station at a time per title: under the title's lock its boleto is looked for again,
        // its nosso número taken (or kept, for a title whose boleto went out already) and the
        // boleto drawn here stored with it, in one transaction. A boleto that fails before it is
        // stored gives its number back.
        std::optional<db::Transaction> transacao(std::in_place, base);
        // The transaction must be open before this call, for the lock lasts just as long as it
        // does. Every path below ends the transaction before a window is shown or a notification
        // made, so that the title is not held meanwhile.
        travaTitulo(titulo);
        // Nothing has been changed yet, so the transaction is dropped without a commit. This holds
        // for a run that draws again as well: a boleto that another station has just stored is
        // used instead of a second new one.
        if (outraEstacaoEmitiu(titulo)) {
            transacao.reset();
            caminho = carregarBoleto(titulo);
            reutiliza();
            junta(caminho);
            continue;
        }
        tomaNossoNumero(titulo);
        if (servico) {
            // The number is kept, pending, before it is posted: an answer that does not come leaves
            // it for the next run to ask the service about instead of registering a second boleto.
            boletos::MarcaRegistroPendente(titulo, NumeroBoletoTitulo);
            // From here on a failure no longer gives the number back. It does not need to:
            // tomaNossoNumero treats the pending mark as issued, so a later run comes to the
            // service with the same number.
            transacao->Commit();
            transacao.reset();
            VerificaFaixaNossoNumero(banco_NN, sequencial_conta);
            // Registered at the service, which draws the boleto: its PDF is the title's boleto.
            caminho = registraNoServico(titulo, Origem, Justificativa);
            // The errors have already been reported by registraNoServico. The title is left out
            // and the run goes on with the next one, unless the receivables screen is the caller,
            // where the report is an exception.
            if (caminho.isEmpty()) {
                resultado = false;
                algumFalhou = true;
                continue;
            }
            const bool enviado = Origem == u"A" ? GerarNotificacaoEnvioBoleto(titulo, envia)
                                                : GerarNotificacaoEnvioBoleto(titulo, caminho, envia);
            algumFalhou = algumFalhou || !enviado;
            resultado = enviado;
            junta(caminho);
            continue;
        }
        if (componenteExterno) {
            // The account's boletos are drawn by the outside component, one per title.
            caminho = ImprimeBoletoComponente(OpcaoValor, PastaArquivos());
            transacao->Commit();
            transacao.reset();
            VerificaFaixaNossoNumero(banco_NN, sequencial_conta);
            resultado = GerarNotificacaoEnvioBoleto(titulo, caminho, envia);
            algumFalhou = algumFalhou || !resultado;
            junta(caminho);
            continue;
        }
        // PreencheBoleto was given the number the title held before. The one just taken must be in
        // place before CodigoBarra and GerarPDF are called, or the typed line stored with the
        // boleto and the PDF would be made with the former number.
        gbBoleto->NossoNumero = NumeroBoletoTitulo;
        const QStringList linhas = LinhasInstrucao(instrucoes.observacaoSubstituida, gbBoleto->Instrucoes);
        const QString linhaDigitavel = gbBoleto->CodigoBarra().LinhaDigitavel();
        const QString localPagamento = gbBoleto->LocalPagamento.left(70);
        try {
            // The order matters: the PDF is written, then stored together with its number, then
            // committed, and only then come the range window and the notification. A failure in
            // the first two steps leaves nothing committed for this title; a notification that
            // fails afterwards leaves the boleto stored and only marks the run as failed.
            caminho = gbBoleto->GerarPDF(QStringLiteral("X"), Origem, mensagem, PastaArquivos());
            armazenaBoleto(caminho, Origem, mensagem, localPagamento, linhas, linhaDigitavel, Justificativa,
                           numero(QStringLiteral("VALOR")), titulo);
            transacao->Commit();
            transacao.reset();
            VerificaFaixaNossoNumero(banco_NN, sequencial_conta);
            resultado = true;
            const bool enviado = Origem == u"A" ? GerarNotificacaoEnvioBoleto(titulo, envia)
                                                : GerarNotificacaoEnvioBoleto(titulo, caminho, envia);
            algumFalhou = algumFalhou || !enviado;
            resultado = enviado;
        } catch (...) {
            resultado = false;
            throw;
        }
        junta(caminho);
    }
    // With Faturamento other than 0 the files stay in the folder and nothing is opened or printed
    // here. The merge replaces `resultado`, which is why the return also looks at algumFalhou.
    if (imprimeUnido && Faturamento == 0)
        resultado = ImprimeBoletosGerados(arquivos);
    return resultado && !algumFalhou;
}

// Must be called right after the query is opened, with the cursor on the first row: its checks and
// all the parameters it loads come from that row alone. It leaves Q_ParametrosFinanceiro,
// Q_Parametros and Q_DadosCedente open, and PreencheBoleto and ImprimeBoletoComponente read them
// for every title of the run.
void TF_eDocImpressaoBoleto::verificaPrimeiroTitulo(bool autorizado)
{
    auto& q = *Q_Impressao_Boleto_Laser;
    // Tested before any other field is used, because an empty result has no row to read them from;
    // falha then ends the action.
    if (q.IsEmpty())
        falha(NaoHaBoletos);
    // An authorised run may come without bank or account. Otherwise both are needed: a null
    // account column means that neither the title nor its bank names an account.
    if (!autorizado) {
        if (campo(QStringLiteral("CODIGO_BANCO")).isNull())
            falha(QStringLiteral("O título referente a nota ") + texto(QStringLiteral("NOTA_SAIDA"))
                  + QStringLiteral(" não esta relacionado a nenhum banco!"));
        if (campo(QStringLiteral("CONTA_CORRENTE_DEFAULT")).isNull())
            falha(QStringLiteral("Não existe Conta Corrente cadastrada no título e nenhuma conta default neste banco!"));
    }
    // The run's parameters come from its first title's company.
    Q_ParametrosFinanceiro->Close();
    Q_ParametrosFinanceiro->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(campo(QStringLiteral("CODIGO_EMPRESA")));
    Q_ParametrosFinanceiro->Open();
    Q_Parametros->Close();
    Q_Parametros->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(campo(QStringLiteral("CODIGO_EMPRESA")));
    Q_Parametros->Open();
    Q_DadosCedente->Close();
    QVariant empresaCedente = campo(QStringLiteral("EMPRESA_LOCAL"));
    // Under METODO_E the beneficiary's data of local companies 1 and 2 are read from companies 3
    // and 4: local company 1 becomes 1 + 2 = 3. Other companies and methods use their own number.
    if (Metodo_Faturamento == u"METODO_E" && (empresaCedente.toInt() == 1 || empresaCedente.toInt() == 2))
        empresaCedente = empresaCedente.toInt() + 2;
    Q_DadosCedente->ParamByName(QStringLiteral("EMPRESA"))->SetValue(empresaCedente);
    Q_DadosCedente->Open();
}

// Prints or shows the boletos of the invoices in key list 9 one by one, without looking for stored
// ones, storing the new ones or queueing notifications. Amounts are the titles' own (option 0), so
// the server's date only fills the parameter.
void TF_eDocImpressaoBoleto::B_ImpressaoLaserClick(core::TObject* Sender)
{
    auto& q = *Q_Impressao_Boleto_Laser;
    q.Close();
    q.SQL.SetText(textoTitulos(false, false));
    U_NORIX::AtivaBlocosSQL(q, {QStringLiteral("CRITERIO-00"), QStringLiteral("CRITERIO-01")}, false);
    U_NORIX::AtivaBlocosSQL(q, {QStringLiteral("CRITERIO-01")}, true);
    q.SQL.Add(QStringLiteral(" ORDER BY t.nota_saida "));
    q.ParamByName(QStringLiteral("DATA_BASE"))->SetAsDateTime(U_NORIX::DataHoraServidor());
    q.ParamByName(QStringLiteral("OPCAO_VALOR"))->SetAsFloat(0);
    q.Open();
    // Here an authorisation code exempts no title from the bank and account checks.
    verificaPrimeiroTitulo(false);
    // The flag switches PreencheBoleto and preencheInstrucoes to the rules of the direct print:
    // the plain beneficiary code, other instruction lines and no V_ fields. The guard lowers it on
    // every way out, exceptions included, since a GerarBoleto run on the same form would otherwise
    // follow these rules.
    impressaoDireta_ = true;
    struct Restaura {
        bool& f;
        ~Restaura() { f = false; }
    } restaura{impressaoDireta_};
    for (; !q.Eof(); q.Next()) {
        const double titulo = numero(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"));
        Codigo_Banco = numero(QStringLiteral("CODIGO_BANCO"));
        Banco_Correspondente = campo(QStringLiteral("BANCO_CORRESPONDENTE"));
        conta_correspondente = campo(QStringLiteral("SEQ_CONTA_CORRESPONDENTE"));
        // Comes before PreencheBoleto and ImprimeBoletoComponente because both copy
        // NumeroBoletoTitulo.
        geraNossoNumero(titulo);
        if (!Banco_Correspondente.isNull()) {
            banco_NN = Banco_Correspondente;
            sequencial_conta = conta_correspondente;
        } else {
            banco_NN = Codigo_Banco;
            sequencial_conta = campo(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT"));
        }
        VerificaFaixaNossoNumero(banco_NN, sequencial_conta);
        if (numero(QStringLiteral("UTILIZA_COBREBEMX")) == 1) {
            // The outside component prints this account's boletos (or writes one to be opened);
            // it ends the action.
            if (Imprimir != 0)
                ImprimeBoletoComponente(0, QString());
            else
                U_NORIX::AbreArquivo(ImprimeBoletoComponente(0, PastaArquivos()));
            return;
        }
        PreencheBoleto(0);
        if (Imprimir != 0)
            gbBoleto->Imprimir();
        else
            gbBoleto->Visualizar();
    }
}

// Registers the current title at the service and returns the path of its PDF, or an empty path
// once the failure has been reported. GerarBoleto must have committed the number and its pending
// mark before. The observation goes out as stored, with its variables still in it, taken from the
// correspondent bank when the title has one.
QString TF_eDocImpressaoBoleto::registraNoServico(double titulo, const QString& Origem, const QString& Justificativa)
{
    Q_Observacao_Banco->Close();
    Q_Observacao_Banco->ParamByName(QStringLiteral("BANCO"))
        ->SetAsFloat(Banco_Correspondente.isNull() ? Codigo_Banco : Banco_Correspondente.toDouble());
    Q_Observacao_Banco->ParamByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"))
        ->SetValue(campo(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT")));
    Q_Observacao_Banco->Open();
    const QString observacao =
        Q_Observacao_Banco->IsEmpty() ? QString() : Q_Observacao_Banco->FieldByName(QStringLiteral("OBSERVACAO_BOLETO"))->AsString();
    Q_Observacao_Banco->Close();
    // Failures go to one of three places: an exception for the receivables screen, red lines in
    // the manager's log when it is set, or a message box. In the first case relata does not
    // return, so the empty path after it is reached only in the other two.
    const auto relata = [&](const QStringList& linhas) {
        if (ImpressaoBoletoPelaTelaTituloReceber)
            throw core::Exception(linhas.join(QString()));
        if (LogGerenciador)
            for (const QString& l : linhas)
                LogGerenciador(l, ui::clRed);
        else
            ui::Application->MessageBox(linhas.join(u'\r'), QStringLiteral("Atenção"), ui::MB_OK | ui::MB_ICONWARNING);
    };
    QStringList erros, sucessos;
    if (!IncluirBoletoAtual(*Q_Impressao_Boleto_Laser, observacao, erros, sucessos, NumeroBoletoTitulo)) {
        relata(erros);
        return QString();
    }
    if (LogGerenciador)
        for (const QString& l : sucessos)
            LogGerenciador(l, ui::clGreen);
    // Read from the table after the registration: the open title query does not select this
    // column, and its rows were read before the service answered.
    const QString id = U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIN.TITULO_RECEBER"), QStringLiteral("ID_INTEGRACAO_PLUGBOLETO"),
                                                QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), QString(), titulo)
                           .toString();
    QString falhou;
    // A failure comes back through the callback, not only as an empty path, so the two can be told
    // apart below.
    const QString caminho = GerarPDFBoletoPlugBoleto(titulo, numero(QStringLiteral("VALOR")), id,
                                                     Origem == u"A" ? QStringLiteral("GESTAO_VENDAS") : QStringLiteral("FINANCEIRO"),
                                                     Origem == u"A" ? QStringLiteral("E-DOC") : QStringLiteral("TITULOS_RECEBER"),
                                                     Justificativa, PastaArquivos(), [&](const QString& m) { falhou = m; });
    if (!falhou.isEmpty()) {
        relata({falhou});
        return QString();
    }
    // No path but no failure either: the title's stored boleto is brought back instead. If that
    // fails too, the path stays empty and GerarBoleto counts the title as failed.
    return caminho.isEmpty() ? carregarBoleto(titulo) : caminho;
}

// Fills gbBoleto from the current row and returns the observation with its replaced form and
// flags. It counts on the queries opened by verificaPrimeiroTitulo and on Codigo_Banco,
// Banco_Correspondente, conta_correspondente and NumeroBoletoTitulo being set for this very title.
// Several later steps read what earlier ones put into the boleto, so the order inside is not free.
InstrucoesBoleto TF_eDocImpressaoBoleto::PreencheBoleto(int OpcaoValor)
{
    // Each title's boleto starts from the initial values.
    gbBoleto = std::make_unique<TgbTitulo>(nullptr);
    TgbTitulo& b = *gbBoleto;
    TgbCedente& ced = b.Cedente;
    TgbContaBancaria& conta = ced.ContaBancaria;
    const int banco = int(Codigo_Banco);
    const auto dinheiro = [](double v) { return Currency::FromDouble(v); };

    if (!campo(QStringLiteral("LOCAL_PAGAMENTO")).isNull())
        b.LocalPagamento = texto(QStringLiteral("LOCAL_PAGAMENTO"));
    else if (banco == 341)
        b.LocalPagamento = QStringLiteral("APÓS O VENCIMENTO PAGUE SOMENTE NO ITAÚ");
    else
        b.LocalPagamento = texto(QStringLiteral("CIDADE"));
    ced.LinhaDigitavelRecibPagador = texto(QStringLiteral("LINHA_DIGITAVEL_RECIB_PAGADOR"));
    b.DataVencimento = Q_Impressao_Boleto_Laser->FieldByName(QStringLiteral("DATA_VENCIMENTO"))->AsDateTime();
    b.DataJuliana = texto(QStringLiteral("VENCIMENTO_JULIANO"));
    b.Parcela = texto(QStringLiteral("PARCELA"));
    b.TipoIdentificadorBoleto = int(numero(QStringLiteral("TIPO_IDENTIFICADOR_BOLETO")));
    b.CobrancaRegistrada = int(numero(QStringLiteral("COBRANCA_REGISTRADA")));
    // Banks 107 and 741 are issued under code 237. Only the boleto's bank changes; the tests on
    // `banco` below go on with the title's own code.
    conta.Banco.SetCodigo(banco == 107 || banco == 741 ? QStringLiteral("237") : QString::number(banco));
    // The beneficiary printed on the boleto is the company, with its tax number; the account's
    // name is only the account's label.
    const QString empresa = Q_DadosCedente->FieldByName(QStringLiteral("CEDENTE"))->AsString();
    // Q_DadosCedente was opened for the company of the run's first title, so the name and tax
    // number are the same for all its titles. The account's name steps in only when the company's
    // is blank.
    ced.Nome = empresa.trimmed().isEmpty() ? texto(QStringLiteral("NOME_CEDENTE")) : empresa;
    ced.NumeroCPFCGC = soNumeros15(Q_DadosCedente->FieldByName(QStringLiteral("CGC"))->AsString());
    // Must stay after the general name above, which it replaces: bank 604 prints the account's
    // beneficiary name, except in the direct print.
    if (banco == 604 && !impressaoDireta_)
        ced.Nome = texto(QStringLiteral("NOME_BENEFICIARIO"));
    if (numero(QStringLiteral("IMPRIME_ENDERECO_CEDENTE")) == 1)
        ced.EnderecoCedente = texto(QStringLiteral("ENDERECO_CEDENTE"));
    ced.IdentificacaoEmpresa = texto(QStringLiteral("IDENTIFICACAO_EMPRESA_COBRANCA"));
    ced.CodigoEmpresaBanco = texto(QStringLiteral("CODIGO_EMPRESA_BANCO"));
    const QString codigoCedente = texto(QStringLiteral("CODIGO_CEDENTE"));
    // The direct print is tested first, so there every bank gets its plain code padded to 9 and
    // the bank's company code as agreement. Otherwise bank 707 takes all three values from the
    // Daycoval columns, and bank 224 only the agreement.
    if (impressaoDireta_) {
        ced.CodigoCedente = formatado(codigoCedente, 9);
        ced.DigitoCodigoCedente = texto(QStringLiteral("DIGITO_CEDENTE"));
        ced.CodigoConvenio = texto(QStringLiteral("CODIGO_EMPRESA_BANCO"));
    } else if (banco == 707) {
        ced.CodigoCedente = formatado(texto(QStringLiteral("CODIGO_CEDENTE_DAYCOVAL")), 9);
        ced.DigitoCodigoCedente = texto(QStringLiteral("DIGITO_CEDENTE_DAYCOVAL"));
        ced.CodigoConvenio = texto(QStringLiteral("OPERACAO_DAYCOVAL"));
    } else {
        // Bank 33 has two widths: a code of up to 7 characters is padded to 7, "12345" to
        // "0012345", and a longer one to 9, "12345678" to "012345678". All other banks here use 9.
        ced.CodigoCedente = formatado(codigoCedente, banco == 33 && codigoCedente.size() <= 7 ? 7 : 9);
        ced.DigitoCodigoCedente = texto(QStringLiteral("DIGITO_CEDENTE"));
        ced.CodigoConvenio = banco == 224 ? texto(QStringLiteral("OPERACAO_DAYCOVAL")) : texto(QStringLiteral("CODIGO_EMPRESA_BANCO"));
    }
    // Judged by the code as it was read. ced.CodigoCedente has been padded to 9 by now and no
    // longer shows that the original had 7 positions.
    ced.Cedente7posicoes = !impressaoDireta_ && banco == 104 && codigoCedente.size() == 7;
    conta.NumeroConta = texto(QStringLiteral("CONTA_CORRENTE_DEFAULT"));
    conta.DigitoConta = texto(QStringLiteral("DIGITO_CONTA_CORRENTE_DEFAULT"));
    conta.TipoConta = texto(QStringLiteral("TIPO_CONTA"));
    // An empty text means no correspondent. The tests for "320" below and the choice of
    // observation in preencheInstrucoes read this field, so it must be set before both.
    conta.BancoCorrespondente = Banco_Correspondente.isNull() ? QString() : QString::number(Banco_Correspondente.toLongLong());
    conta.UsoBanco = texto(QStringLiteral("USO_BANCO_COBRANCA"));
    conta.ImprimirDigitoBoleto = int(numero(QStringLiteral("IMPRIME_DIGITO_VERIFICADOR")));
    conta.CIP = texto(QStringLiteral("CIP"));
    conta.NossoNumeroRegraPadrao = int(numero(QStringLiteral("NOSSO_NUMERO_REGRA_PADRAO")));
    conta.BoletoResponsabilidade = texto(QStringLiteral("BOLETO_RESPONSABILIDADE")).isEmpty()
                                       ? QStringLiteral("B")
                                       : texto(QStringLiteral("BOLETO_RESPONSABILIDADE"));
    b.AceiteDocumento = texto(QStringLiteral("ACEITE_COBRANCA")) == u"S" ? adSim : adNao;
    // Replaces the agreement chosen above for these two banks, so it has to come after it. The
    // column is taken from the title's own account, not from the bank's default one, and is null
    // when the title names no account.
    if (banco == 246 || banco == 643)
        ced.CodigoConvenio = texto(QStringLiteral("CODIGO_CONVENIO_PAGAMENTO"));
    if (banco == 453) {
        // The identification is cut by position. In "ABCD0512345678" the four leading characters
        // are skipped, "05" is the contract type, "1234567" its number and "8" its digit. A text
        // that is too short gives empty parts, not an error.
        const QString id = texto(QStringLiteral("IDENTIFICACAO_EMPRESA_COBRANCA"));
        conta.TipoContrato = id.mid(4, 2);
        conta.NumeroContrato = id.mid(6, 7);
        conta.DigitoContrato = id.mid(13, 1);
    }
    const auto cedente = [&](const QString& nome) { return Q_DadosCedente->FieldByName(nome)->AsString(); };
    // A boleto through correspondent 320 also carries the company's legal name and address; the
    // address parts come from Q_DadosCedente, not from the title's row.
    if (conta.BancoCorrespondente == u"320") {
        ced.RazaoSocial = cedente(QStringLiteral("CEDENTE"));
        ced.NumeroCPFCGC = soNumeros15(cedente(QStringLiteral("CGC")));
        ced.Endereco.Rua = cedente(QStringLiteral("ENDERECO"));
        ced.Endereco.CEP = cedente(QStringLiteral("CEP")).left(8);
        ced.Endereco.Bairro = cedente(QStringLiteral("BAIRRO"));
        ced.Endereco.Cidade = cedente(QStringLiteral("CIDADE"));
        ced.Endereco.Estado = cedente(QStringLiteral("UF")).left(2);
    }
    // Looks at the code set in the boleto, not at `banco`; the two differ only for 107 and 741.
    // The address lines are filled only for unregistered collection.
    if (conta.Banco.Codigo() == u"399" && numero(QStringLiteral("COBRANCA_REGISTRADA")) == 0) {
        ced.Endereco.Rua = texto(QStringLiteral("ENDERECO_CEDENTE"));
        ced.Endereco.Complemento = texto(QStringLiteral("COMPLEMENTO_CEDENTE"));
    }
    // The account in use gives the agency, while conta_correspondente gives the correspondent's
    // columns and may be null, which leaves them empty without losing the row.
    Q_AgenciaBoleto->Close();
    Q_AgenciaBoleto->ParamByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"))->SetValue(campo(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT")));
    Q_AgenciaBoleto->ParamByName(QStringLiteral("SEQ_CONTA_CORRESPONDENTE"))->SetValue(conta_correspondente);
    Q_AgenciaBoleto->Open();
    const auto agencia = [&](const QString& nome) { return Q_AgenciaBoleto->FieldByName(nome)->AsString(); };
    conta.CodigoAgencia = agencia(QStringLiteral("CODIGO_AGENCIA_DEFAULT"));
    conta.DigitoAgencia = agencia(QStringLiteral("DIGITO_AGENCIA_DEFAULT"));
    conta.CodigoAgenciaCorrespondente = agencia(QStringLiteral("CODIGO_AGENCIA_CORRESPONDENTE"));
    conta.DigitoAgenciaCorrespondente = agencia(QStringLiteral("DIGITO_AGENCIA_CORRESPONDENTE"));
    conta.NumeroContaCorrespondente = agencia(QStringLiteral("NUMERO_CONTA_CORRESPONDENTE"));
    conta.DigitoContaCorrespondente = agencia(QStringLiteral("DIGITO_CONTA_CORRESPONDENTE"));
    conta.PostoAgencia = agencia(QStringLiteral("POSTO_AGENCIA"));
    if (!impressaoDireta_) {
        // Kept for the run outside the direct print. The joined text has six fixed places, and
        // empty values keep theirs: agency 1234 with digit 5 and no correspondent gives
        // "1234|5||||".
        V_PostoAgencia = conta.PostoAgencia;
        V_DadosAgenciaBoleto = QStringList({conta.CodigoAgencia, conta.DigitoAgencia, conta.CodigoAgenciaCorrespondente,
                                            conta.DigitoAgenciaCorrespondente, conta.NumeroContaCorrespondente,
                                            conta.DigitoContaCorrespondente})
                                   .join(u'|');
    }
    Q_AgenciaBoleto->Close();
    b.DataDocumento = Q_Impressao_Boleto_Laser->FieldByName(QStringLiteral("DATA_EMISSAO"))->AsDateTime();
    b.NumeroDocumento = nomeArquivoValido(texto(QStringLiteral("NUMERO_TITULO")));
    b.DataProcessamento = core::Now();
    b.NossoNumero = NumeroBoletoTitulo;

    const QString impressao = texto(QStringLiteral("CARTEIRA_IMPRESSAO"));
    const bool registrada = numero(QStringLiteral("COBRANCA_REGISTRADA")) == 1;
    const bool tipoZero = numero(QStringLiteral("TIPO_COBRANCA_CARTEIRA")) == 0;
    // The wallet's printed name goes before all else, with two exceptions: bank 741 prints "19"
    // regardless, and bank 399 with collection type 0 prints "CSB" or "CNR" by registration. With
    // "01" as printed name, bank 399 gives "CSB" for type 0 registered but "01" for type 1.
    // Without a printed name some banks have fixed texts, and the rest show the species' own
    // wallet code. A null collection type comes from the query as 0.
    if (!impressao.isEmpty()) {
        if (banco == 741)
            b.Carteira = QStringLiteral("19");
        else if (banco == 399 && tipoZero)
            b.Carteira = registrada ? QStringLiteral("CSB") : QStringLiteral("CNR");
        else
            b.Carteira = impressao;
    } else if (banco == 453) {
        b.Carteira = QStringLiteral("CS-46");
    } else if (banco == 422 && Metodo_Faturamento == u"METODO_H") {
        b.Carteira = QStringLiteral("02");
    } else if (banco == 399) {
        b.Carteira = registrada ? QStringLiteral("CSB") : QStringLiteral("CNR");
    } else if (banco == 741) {
        b.Carteira = QStringLiteral("19");
    } else {
        b.Carteira = texto(QStringLiteral("CARTEIRA"));
    }
    b.ValorDocumento = dinheiro(numero(QStringLiteral("VALOR")));
    // With option 2 the amount has already been updated to the base date, so discount, allowance
    // and interest stay at their initial values; filling them would apply them to the amount a
    // second time.
    if (OpcaoValor != 2) {
        const double desconto = numero(QStringLiteral("VALOR_DESCONTO"));
        // The same computed discount goes to one of two fields: for METODO_C, METODO_H and
        // METODO_E it is an allowance, with a date only for METODO_E, and for the others a dated
        // discount. Only one of the two is filled.
        if (Metodo_Faturamento == u"METODO_C" || Metodo_Faturamento == u"METODO_H" || Metodo_Faturamento == u"METODO_E") {
            b.ValorAbatimento = dinheiro(desconto);
            if (Metodo_Faturamento == u"METODO_E")
                b.DataAbatimento = Q_Impressao_Boleto_Laser->FieldByName(QStringLiteral("DATA_DESCONTO"))->AsDateTime();
        } else {
            b.DataDesconto = Q_Impressao_Boleto_Laser->FieldByName(QStringLiteral("DATA_DESCONTO"))->AsDateTime();
            b.ValorDesconto = dinheiro(desconto);
        }
        const double mora = numero(QStringLiteral("MORA_DIARIA"));
        // Under METODO_C the daily interest is a percentage of the title's amount: 0.1 on 1000
        // gives 0.1 / 100 * 1000 = 1.00 a day. Otherwise it is already an amount.
        b.ValorMoraJuros = dinheiro(Calculo_Mora == u"METODO_C" ? mora / 100 * numero(QStringLiteral("VALOR")) : mora);
    }
    // Must run after the correspondent bank is set, which it reads to choose the observation, and
    // before DescontoAbatimento below, which needs the ObservacaoValorAbatimento it sets.
    const InstrucoesBoleto instrucoes = preencheInstrucoes(OpcaoValor);

    b.Sacado.Nome = texto(QStringLiteral("NOME_CLIENTE"));
    // Whatever is not "F", a null type included, is treated as a company, with the number brought
    // to fifteen digits. A person's number is passed on as the query gives it.
    if (texto(QStringLiteral("TIPO_INSCRICAO")) != u"F") {
        b.Sacado.TipoInscricao = tiPessoaJuridica;
        b.Sacado.NumeroCPFCGC = soNumeros15(texto(QStringLiteral("CNPJ_CLIENTE")));
    } else {
        b.Sacado.TipoInscricao = tiPessoaFisica;
        b.Sacado.NumeroCPFCGC = texto(QStringLiteral("CNPJ_CLIENTE"));
    }
    b.Sacado.Endereco.Rua = texto(QStringLiteral("ENDERECO"));
    b.Sacado.Endereco.CEP = texto(QStringLiteral("CEP")).left(8);
    b.Sacado.Endereco.Bairro = texto(QStringLiteral("BAIRRO"));
    b.Sacado.Endereco.Cidade = texto(QStringLiteral("CIDADE"));
    b.Sacado.Endereco.Estado = texto(QStringLiteral("UF")).left(2);
    // The allowance field is filled only when the company's parameter asks for it and the
    // observation does not already carry <valor abatimento>; with both, the same allowance would
    // appear twice on one boleto.
    b.DescontoAbatimento =
        !Q_Parametros->IsEmpty() && Q_Parametros->FieldByName(QStringLiteral("DESCONTO_ABATIMENTO_BOLETO"))->AsInteger() == 1
                && ObservacaoValorAbatimento == 0
            ? dinheiro(numero(QStringLiteral("DESCONTO_ABATIMENTO")))
            : Currency();
    if (!Banco_Correspondente.isNull() || numero(QStringLiteral("IMPRIME_SACADOR_AVALISTA")) == 1) {
        b.SacadoAvalista.Nome = texto(QStringLiteral("SACADOR_AVALISTA"));
        const QString d = digitos(texto(QStringLiteral("SACADOR_AVALISTA_CNPJ")));
        // A number without any digit becomes fifteen zeros; any other is brought to at least
        // fourteen digits with leading zeros.
        b.SacadoAvalista.NumeroCPFCGC = d.isEmpty() ? QStringLiteral("000000000000000") : d.rightJustified(14, u'0');
    }
    if (impressaoDireta_) {
        // The direct print takes each title's own company's delivery-receipt option.
        Q_ParametrosFinanceiro->Close();
        Q_ParametrosFinanceiro->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(campo(QStringLiteral("CODIGO_EMPRESA")));
        Q_ParametrosFinanceiro->Open();
    }
    // Without a parameter row the option keeps the value a new boleto starts with.
    if (!Q_ParametrosFinanceiro->IsEmpty())
        b.ImprimeComprovanteEntrega =
            Q_ParametrosFinanceiro->FieldByName(QStringLiteral("IMPRIME_COMPROVANTE_ENTREGA"))->AsInteger() == 1 ? aSim : aNao;
    return instrucoes;
}

// Replaces the observation's variables with the current title's values. Flag 1 turns allowance and
// protest into whole phrases, or into nothing when they do not apply; any other flag gives the
// bare figures. The two references tell the caller whether the text asked for them, and the caller
// uses that to avoid showing the allowance again elsewhere.
QString TF_eDocImpressaoBoleto::substituiVariaveis(QString t, int flagVariaveis, int OpcaoValor, bool& abatimento,
                                                   bool& protesto)
{
    // Looked up before the replacement below, which takes the marks out of the text.
    abatimento = t.contains(QLatin1String("<valor abatimento>"));
    protesto = t.contains(QLatin1String("<dias protesto>"));
    const double titulo = numero(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"));
    // The first column of the first row, for values that are not in the title query. No row and a
    // failed query both give an empty text, so the variable vanishes from the observation and the
    // boleto still goes on.
    const auto primeiro = [&](const QString& sql) {
        try {
            core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_Variavel"), sql));
            q->ParamByName(QStringLiteral("T"))->SetAsFloat(titulo);
            q->Open();
            return q->IsEmpty() ? QString() : q->Fields(0)->AsString();
        } catch (const std::exception&) {
            return QString();
        }
    };
    // The two columns arrive in different forms: DATA_DESCONTO is a date, while DATA_PROTESTO is
    // already text made by the query. Both come out as dd/mm/yyyy; null or a text that is no date
    // gives an empty text.
    const auto data = [&](const QString& nome) {
        const QVariant v = campo(nome);
        if (v.isNull() || v.toString().isEmpty())
            return QString();
        core::TDateTime d;
        if (v.canConvert<core::TDateTime>() && v.userType() == qMetaTypeId<core::TDateTime>())
            return core::FormatDateTime(QStringLiteral("dd/mm/yyyy"), v.value<core::TDateTime>());
        return core::TryStrToDate(v.toString(), d) ? core::FormatDateTime(QStringLiteral("dd/mm/yyyy"), d) : QString();
    };
    const double abat = numero(QStringLiteral("DESCONTO_ABATIMENTO"));
    const double dias = numero(QStringLiteral("DIAS_PROTESTO"));
    // An allowance of 15.50 with flag 1 and option 0 gives " Conceder Abatimento de R$15,50 sobre
    // o Valor do Título", leading blank included. With option 1 or 2, or an allowance of zero, the
    // phrase is left out. With the flag off it is just the figure, even when it is zero.
    const QString textoAbatimento = flagVariaveis == 1
                                        ? (abat > 0 && OpcaoValor == 0 ? QStringLiteral(" Conceder Abatimento de R$") + TextoValor(abat, true)
                                                                               + QStringLiteral(" sobre o Valor do Título")
                                                                       : QString())
                                        : TextoValor(abat, true);
    // With flag 1, 5 days give "Sujeito a Protesto após 5 dias do Vencimento" and 0 days give
    // nothing; with the flag off the texts are "5" and "0". Unlike the allowance, this does not
    // depend on the value option.
    const QString textoProtesto = flagVariaveis == 1 ? (dias > 0 ? QStringLiteral("Sujeito a Protesto após ") + geral(dias)
                                                                           + QStringLiteral(" dias do Vencimento")
                                                                     : QString())
                                                     : geral(dias);
    // Each variable is paired with a function instead of a ready value, as four of them run a
    // query. The angle brackets belong to the name and keep the names apart: "<multa>" is not
    // found inside "<valor multa>". A new variable needs both brackets as well.
    const std::pair<const char*, std::function<QString()>> trocas[] = {
        {"<numero nota>", [&] { return primeiro(QStringLiteral("SELECT NS.NOTA_SAIDA FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER RT "
                                                                "JOIN NORIX_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = RT.SEQUENCIAL_NOTA_SAIDA "
                                                                "WHERE RT.SEQUENCIAL_TITULO_RECEBER = :T ORDER BY NS.SEQUENCIAL_NOTA_SAIDA")); }},
        {"<numero pedido>", [&] { return primeiro(QStringLiteral("SELECT PD.NUMERO_PEDIDO FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER RT "
                                                                  "JOIN NORIX_VEN.PEDIDO PD ON PD.SEQUENCIAL_PEDIDO = RT.SEQUENCIAL_PEDIDO "
                                                                  "WHERE RT.SEQUENCIAL_TITULO_RECEBER = :T ORDER BY PD.SEQUENCIAL_PEDIDO")); }},
        {"<codigo cliente>", [&] { return primeiro(QStringLiteral("SELECT CODIGO_CLIENTE FROM NORIX_FIN.TITULO_RECEBER "
                                                                   "WHERE SEQUENCIAL_TITULO_RECEBER = :T")); }},
        {"<codigo agente>", [&] { return primeiro(QStringLiteral("SELECT CODIGO_REPRESENTANTE FROM NORIX_FIN.TITULO_RECEBER "
                                                                  "WHERE SEQUENCIAL_TITULO_RECEBER = :T")); }},
        {"<valor abatimento>", [&] { return textoAbatimento; }},
        {"<valor_multa>", [&] { return TextoValor(numero(QStringLiteral("VALOR_MULTA")), false); }},
        {"<dias protesto>", [&] { return textoProtesto; }},
        {"<valor multa>", [&] { return TextoValor(numero(QStringLiteral("VALOR_MULTA")), false); }},
        {"<multa>", [&] { return TextoValor(numero(QStringLiteral("MULTA")), false); }},
        {"<percentual multa>", [&] { return TextoValor(numero(QStringLiteral("MULTA")), false); }},
        {"<valor mora diaria>", [&] { return TextoValor(numero(QStringLiteral("MORA_DIARIA")), false); }},
        {"<percentual mora diaria>", [&] { return TextoValor(numero(QStringLiteral("PERCENTUAL_MORA_DIARIA")), false); }},
        {"<valor desconto>", [&] { return TextoValor(numero(QStringLiteral("VALOR_DESCONTO")), false); }},
        {"<percentual desconto>", [&] { return TextoValor(numero(QStringLiteral("DESCONTO")), false); }},
        {"<data desconto>", [&] { return data(QStringLiteral("DATA_DESCONTO")); }},
        {"<data protesto>", [&] { return data(QStringLiteral("DATA_PROTESTO")); }},
    };
    // The value is worked out only when the variable occurs, so an observation without the queried
    // ones costs no database access. All occurrences of a variable get the same value.
    for (const auto& [variavel, valor] : trocas)
        if (t.contains(QLatin1String(variavel)))
            t.replace(QLatin1String(variavel), valor());
    return t;
}

// Fills the instruction list and the document species of the current gbBoleto: first the
// observation, then the lines of the billing method, last the notices of option 2. It returns the
// raw and the replaced observation, from which GerarBoleto makes the eight stored lines.
// BancoCorrespondente must already be set in the boleto.
InstrucoesBoleto TF_eDocImpressaoBoleto::preencheInstrucoes(int OpcaoValor)
{
    TgbTitulo& b = *gbBoleto;
    InstrucoesBoleto r;
    b.GeraObsevacaoPadraoVariaveis = 0;
    b.Instrucoes.Clear();
    const QString correspondente = b.Cedente.ContaBancaria.BancoCorrespondente;
    Q_Observacao_Banco->Close();
    Q_Observacao_Banco->ParamByName(QStringLiteral("BANCO"))->SetAsFloat(correspondente.isEmpty() ? Codigo_Banco
                                                                                                  : correspondente.toDouble());
    Q_Observacao_Banco->ParamByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"))
        ->SetValue(campo(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT")));
    Q_Observacao_Banco->Open();
    // Only null counts as having no observation. Under METODO_E this decides whether the standard
    // instructions further down are printed at all.
    const bool temObservacao = !Q_Observacao_Banco->IsEmpty()
                               && !Q_Observacao_Banco->FieldByName(QStringLiteral("OBSERVACAO_BOLETO"))->IsNull();
    if (temObservacao) {
        // A blank line parts the observation from what is above it, except for correspondent 320.
        if (correspondente != u"320")
            b.Instrucoes.Add(QStringLiteral("  "));
        b.GeraObsevacaoPadraoVariaveis = Q_Observacao_Banco->FieldByName(QStringLiteral("GERAR_OBS_PADRAO_VARIAVEIS"))->AsInteger();
        r.observacao = Q_Observacao_Banco->FieldByName(QStringLiteral("OBSERVACAO_BOLETO"))->AsString();
        r.observacaoSubstituida = substituiVariaveis(r.observacao, b.GeraObsevacaoPadraoVariaveis, OpcaoValor,
                                                     r.valorAbatimento, r.diasProtesto);
        b.Instrucoes.Add(r.observacaoSubstituida);
    }
    // Set for every title, also to 0 when there is no observation, so that the answer of the title
    // before does not decide PreencheBoleto's allowance field.
    ObservacaoValorAbatimento = r.valorAbatimento ? 1 : 0;
    ObservacaoDiasProtesto = r.diasProtesto ? 1 : 0;
    // The text is kept with its variables unreplaced, so it shows the configured wording and not
    // the figures of one title.
    if (!impressaoDireta_)
        V_ObservacaoBoleto = r.observacao;
    Q_Observacao_Banco->Close();

    const QString especie = texto(QStringLiteral("ESPECIE_BOLETO")).trimmed();
    // Any other species code leaves the initial value. The METODO_E and METODO_H branches below
    // may still change the species to an invoice, so this has to come first.
    if (especie == u"DM")
        b.EspecieDocumento = edDuplicataMercantil;
    else if (especie == u"DMI")
        b.EspecieDocumento = edDuplicataMercantialIndicacao;
    const int banco = int(Codigo_Banco);
    const QString multa = texto(QStringLiteral("MULTA"));
    if (Metodo_Faturamento == u"METODO_B" && numero(QStringLiteral("EMPRESA_LOCAL")) == 1) {
        if (!impressaoDireta_) {
            b.Instrucoes.Add(QStringLiteral("  "));
            // The limit itself belongs to the longer term: 300.01 gives 5 days, and exactly 300
            // gives 20.
            b.Instrucoes.Add(numero(QStringLiteral("VALOR")) > 300 ? QStringLiteral("PROTESTAR APOS 05 DIAS CORRIDOS DO VENCIMENTO")
                                                                   : QStringLiteral("PROTESTAR APOS 20 DIAS CORRIDOS DO VENCIMENTO"));
        }
        b.Instrucoes.Add(QStringLiteral("  "));
        b.Instrucoes.Add(QStringLiteral("C.N.P.J./CEDENTE - ") + Q_DadosCedente->FieldByName(QStringLiteral("CGC"))->AsString());
        b.Instrucoes.Add(QStringLiteral("  "));
        // Two blank entries take the place of the blank line and the text that an observation
        // would have added.
        if (!temObservacao) {
            b.Instrucoes.Add(QStringLiteral("  "));
            b.Instrucoes.Add(QStringLiteral("  "));
        }
        // Client and representative followed by the invoice, as in "(123/45) (NF: 6789)".
        b.Instrucoes.Add(QStringLiteral("(") + texto(QStringLiteral("CODIGO_CLIENTE_REPRESENTANTE")) + QStringLiteral(") (NF: ")
                         + geral(numero(QStringLiteral("NOTA_SAIDA"))) + QStringLiteral(")"));
    } else if (Metodo_Faturamento == u"METODO_E" && !temObservacao) {
        // Bank 453 is tested before the correspondent, so it gets its lines even with
        // correspondent 320; any other bank with 320 gets neither lines nor a change of species.
        if (banco == 453) {
            b.EspecieDocumento = edFatura;
            if (OpcaoValor != 2)
                b.Instrucoes.Add(QStringLiteral("Apos o vencimento cobrar ") + multa + QStringLiteral("%"));
            b.Instrucoes.Add(QStringLiteral("Sujeito a protesto apos 05 dias do vencimento"));
        } else if (correspondente != u"320" && impressaoDireta_) {
            b.EspecieDocumento = edFatura;
            b.Instrucoes.Add(QStringLiteral("Apos o vencimento cobrar ") + multa + QStringLiteral("%"));
            b.Instrucoes.Add(QStringLiteral("Sujeito a protesto apos 03 dias do vencimento"));
            b.Instrucoes.Add(QStringLiteral("***Ordem de pagamento nao quita o boleto***"));
        } else if (correspondente != u"320") {
            b.EspecieDocumento = edFatura;
            // Bank 1 gets no penalty line, nor does option 2, whose amount already includes the
            // penalty.
            if (banco != 1 && OpcaoValor != 2)
                b.Instrucoes.Add(QStringLiteral("Apos o vencimento cobrar ") + multa + QStringLiteral("%"));
            b.Instrucoes.Add(QStringLiteral("***Ordem de pagamento nao quita o boleto***"));
            b.Instrucoes.Add(QStringLiteral("Sujeito a protesto apos 03 dias do vencimento"));
        }
    } else if (Metodo_Faturamento == u"METODO_H" && banco == 107) {
        b.EspecieDocumento = edFatura;
        if (OpcaoValor != 2)
            b.Instrucoes.Add(QStringLiteral("Após o vencimento cobrar R$")
                             + TextoValor(numero(QStringLiteral("VALOR")) * numero(QStringLiteral("MULTA")), true)
                             + QStringLiteral(" diários, referentes a mora."));
        b.Instrucoes.Add(QStringLiteral("Crédito empenhado ao banco BBM o pagamento somente pode ser feito por este boleto."));
    }
    // Added last, whatever the billing method. The due date printed with option 2 is the base
    // date, which is why the first notice limits the payment to it.
    if (OpcaoValor == 2) {
        b.Instrucoes.Add(QStringLiteral("ESTE BOLETO DESTINA-SE A PAGAMENTO EXCLUSIVO ATÉ A DATA EXPRESSA NO CAMPO VENCIMENTO."));
        b.Instrucoes.Add(QStringLiteral("VALOR COBRADO ATUALIZADO COM JUROS, MULTA E DEDUÇÕES DEVIDOS."));
    }
    return r;
}

// Stores the drawn PDF with its eight instruction lines in one of two places: the Serasa item when
// ID_SERASA_PEFIN_ITEM is set, otherwise a new row among the title's boletos. GerarBoleto calls it
// inside its own transaction, so the boleto and the number it carries are kept or lost together.
void TF_eDocImpressaoBoleto::armazenaBoleto(const QString& caminho, const QString& origem, const core::TStringList& mensagem,
                                            const QString& localPagamento, const QStringList& linhas,
                                            const QString& linhaDigitavel, const QString& justificativa, double valor,
                                            double titulo)
{
    QFile arquivo(caminho);
    // Throwing here, before anything is written, makes GerarBoleto fail ahead of its commit, so no
    // number is kept for a boleto that was not stored.
    if (!arquivo.open(QIODevice::ReadOnly))
        throw core::Exception(QStringLiteral("Não foi possível ler o boleto gerado: ") + caminho);
    const QByteArray bytes = arquivo.readAll();
    const QString nome = QFileInfo(caminho).fileName();
    db::Transaction transacao(*Q_Impressao_Boleto_Laser->Database());
    // In this case the boleto belongs to the item: the item's row is updated, the method ends, and
    // the title gets neither a row among its boletos nor a typed line.
    if (ID_SERASA_PEFIN_ITEM != 0) {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_GravaBoletoSerasa"), QStringLiteral(
            "UPDATE NORIX_FIN.SERASA_PEFIN_ITEM SET BOLETO_IMPRESSO = :BOLETO, NOME_ARQUIVO = :NOME, LINHA_DIGITAVEL = :LINHA, "
            "LINHA_INSTRUCAO_1 = :L1, LINHA_INSTRUCAO_2 = :L2, LINHA_INSTRUCAO_3 = :L3, LINHA_INSTRUCAO_4 = :L4, "
            "LINHA_INSTRUCAO_5 = :L5, LINHA_INSTRUCAO_6 = :L6, LINHA_INSTRUCAO_7 = :L7, LINHA_INSTRUCAO_8 = :L8, "
            "LOCAL_PAGAMENTO = :LOCAL WHERE ID_SERASA_PEFIN_ITEM = :ITEM")));
        q->ParamByName(QStringLiteral("BOLETO"))->SetAsBlob(bytes);
        q->ParamByName(QStringLiteral("NOME"))->SetAsString(nome);
        q->ParamByName(QStringLiteral("LINHA"))->SetAsString(linhaDigitavel);
        // L1 to L8 take entries 0 to 7. value() gives an empty text for a missing entry, so a
        // shorter list leaves the remaining columns empty instead of failing.
        for (int i = 0; i < 8; ++i)
            q->ParamByName(QStringLiteral("L%1").arg(i + 1))->SetAsString(linhas.value(i));
        q->ParamByName(QStringLiteral("LOCAL"))->SetAsString(localPagamento);
        q->ParamByName(QStringLiteral("ITEM"))->SetAsFloat(ID_SERASA_PEFIN_ITEM);
        q->ExecSQL();
        transacao.Commit();
        return;
    }
    // Always a new row, never an update: earlier boletos stay and carregarBoleto takes the newest.
    // The growing ids from the sequence are what ultimoBoletoArmazenado compares.
    core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_GravaBoleto"), QStringLiteral(
        "INSERT INTO NORIX_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO, "
        "BOLETO_IMPRESSO, USUARIO_CRIACAO, DATA_CRIACAO, ORIGEM, VALOR_BOLETO, LINHA_INSTRUCAO_1, LINHA_INSTRUCAO_2, "
        "LINHA_INSTRUCAO_3, LINHA_INSTRUCAO_4, LINHA_INSTRUCAO_5, LINHA_INSTRUCAO_6, LINHA_INSTRUCAO_7, LINHA_INSTRUCAO_8, "
        "MENSAGEM_COMPLETA, JUSTIFICATIVA) VALUES (NORIX_FIN.SQ_TITULO_RECEBER_BOLETO.NEXTVAL, :TITULO, :NOME, :BOLETO, USER, "
        "SYSDATE, :ORIGEM, :VALOR, :L1, :L2, :L3, :L4, :L5, :L6, :L7, :L8, :MENSAGEM, :JUSTIFICATIVA)")));
    q->ParamByName(QStringLiteral("TITULO"))->SetAsFloat(titulo);
    q->ParamByName(QStringLiteral("NOME"))->SetAsString(nome);
    q->ParamByName(QStringLiteral("BOLETO"))->SetAsBlob(bytes);
    q->ParamByName(QStringLiteral("ORIGEM"))->SetAsString(origem);
    q->ParamByName(QStringLiteral("VALOR"))->SetAsFloat(valor);
    for (int i = 0; i < 8; ++i)
        q->ParamByName(QStringLiteral("L%1").arg(i + 1))->SetAsString(linhas.value(i));
    q->ParamByName(QStringLiteral("MENSAGEM"))->SetAsString(mensagem.Text());
    q->ParamByName(QStringLiteral("JUSTIFICATIVA"))->SetAsString(justificativa);
    q->ExecSQL();
    // The typed line is kept on the title itself. It shares the transaction with the insert, so
    // the title cannot show the line of a boleto that was not stored.
    core::Owned<db::TQuery> linha(CriaQuery(nullptr, QStringLiteral("Q_GravaLinhaDigitavel"), QStringLiteral(
        "UPDATE NORIX_FIN.TITULO_RECEBER SET LINHA_DIGITAVEL_BOLETO = :LINHA WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO")));
    linha->ParamByName(QStringLiteral("LINHA"))->SetAsString(linhaDigitavel);
    linha->ParamByName(QStringLiteral("TITULO"))->SetAsFloat(titulo);
    linha->ExecSQL();
    transacao.Commit();
}

// Writes the title's newest stored PDF to the run's folder and returns its path; among equal
// creation dates the higher id wins. Nothing stored, a query error and a file that cannot be
// written all give the same empty path, so a caller cannot tell them apart.
QString TF_eDocImpressaoBoleto::carregarBoleto(double SequencialTitulo)
{
    try {
        core::Owned<db::TQuery> q(CriaQuery(nullptr, QStringLiteral("Q_CarregaBoleto"), QStringLiteral(
            "/*PRG# 0000*/ SELECT BOLETO_IMPRESSO, NOME_ARQUIVO FROM NORIX_FIN.TITULO_RECEBER_BOLETO "
            "WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO ORDER BY DATA_CRIACAO DESC, ID_TITULO_RECEBER_BOLETO DESC")));
        q->ParamByName(QStringLiteral("TITULO"))->SetAsFloat(SequencialTitulo);
        q->Open();
        if (q->IsEmpty())
            return QString();
        // A row without a name gets "Tit", the title's number, the fourteen digits of the current
        // day and time, and ".pdf".
        QString nome = q->FieldByName(QStringLiteral("NOME_ARQUIVO"))->AsString().trimmed();
        if (nome.isEmpty())
            nome = QStringLiteral("Tit") + geral(SequencialTitulo)
                   + digitos(core::FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), core::Now())) + QStringLiteral(".pdf");
        // The stored name is data: it may not leave the run's folder.
        const QString caminho = QDir(PastaArquivos()).filePath(U_NORIX::NomeArquivoSeguro(nome));
        QFile arquivo(caminho);
        if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        const QByteArray bytes = q->FieldByName(QStringLiteral("BOLETO_IMPRESSO"))->Value().toByteArray();
        // A partial write, as on a full disk, counts as a failure, so that half a PDF is never
        // handed on as the boleto.
        if (arquivo.write(bytes) != bytes.size())
            return QString();
        return caminho;
    } catch (const std::exception&) {
        return QString();
    }
}

// Works only with what is stored: a title without a boleto gives false and none is drawn for it.
bool TF_eDocImpressaoBoleto::ImprimeBoletoGerado(double SequencialTitulo, bool Visualizar)
{
    const QString caminho = carregarBoleto(SequencialTitulo);
    if (caminho.isEmpty())
        return false;
    return Visualizar ? U_NORIX::AbreArquivo(caminho) : U_NORIX::ImprimeArquivo(caminho);
}

// Joins the run's PDFs into Merge.pdf and opens or prints that one file. True means that no step
// threw; what AbreArquivo or ImprimeArquivo answer is not looked at. An exception on the way
// becomes false, which GerarBoleto then returns for the run.
bool TF_eDocImpressaoBoleto::ImprimeBoletosGerados(const QStringList& Boletos)
{
    try {
        core::Owned<db::TQuery> usuario(CriaQuery(nullptr, QStringLiteral("Q_ModoEmissao"), QStringLiteral(
            "SELECT MODO_EMISSAO_DOCUMENTO_EDOC FROM NORIX_RH.FUNCIONARIO WHERE TRIM(USERNAME) = TRIM(:USUARIO)")));
        usuario->ParamByName(QStringLiteral("USUARIO"))->SetAsString(U_NORIX::UsuarioBanco());
        usuario->Open();
        // A database user with no employee row has no mode of its own, so only Imprimir decides
        // for that user.
        const QString modo = usuario->IsEmpty() ? QString() : usuario->Fields(0)->AsString();
        QStringList arquivos;
        // junta lets empty paths into the list; they are sorted out here, before the merge.
        for (const QString& a : Boletos)
            if (!a.isEmpty())
                arquivos << a;
        const QString unido = U_NORIX::UneArquivosPDF(arquivos, QDir(PastaArquivos()).filePath(QStringLiteral("Merge.pdf")));
        arquivoUnido_ = unido;
        // Mode "V" shows the file even when the form is set to print. Any other mode prints,
        // unless Imprimir is 0.
        if (modo == u"V" || Imprimir == 0)
            U_NORIX::AbreArquivo(unido);
        else
            U_NORIX::ImprimeArquivo(unido);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Hands the current title to the outside component and returns the first file it wrote, or an
// empty path when it wrote none. Q_ParametrosFinanceiro and Q_Parametros must be open, and
// sequencial_conta, Banco_Correspondente and NumeroBoletoTitulo set for this title.
// B_ImpressaoLaserClick passes an empty folder when it prints.
QString TF_eDocImpressaoBoleto::ImprimeBoletoComponente(int OpcaoValor, const QString& pastaPDF)
{
    DadosComponenteBoleto dados;
    dados.CaminhoImagens = Q_ParametrosFinanceiro->IsEmpty()
                               ? QVariant()
                               : Q_ParametrosFinanceiro->FieldByName(QStringLiteral("CAMINHO_IMAGENS_COBREBEMX"))->Value();
    Q_AgenciaBoleto->Close();
    Q_AgenciaBoleto->ParamByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"))->SetValue(campo(QStringLiteral("SEQ_CONTA_CORRENTE_DEFAULT")));
    Q_AgenciaBoleto->ParamByName(QStringLiteral("SEQ_CONTA_CORRESPONDENTE"))->SetValue(campo(QStringLiteral("SEQ_CONTA_CORRESPONDENTE")));
    Q_AgenciaBoleto->Open();
    dados.CodigoAgencia = Q_AgenciaBoleto->FieldByName(QStringLiteral("CODIGO_AGENCIA_DEFAULT"))->AsString();
    dados.DigitoAgencia = Q_AgenciaBoleto->FieldByName(QStringLiteral("DIGITO_AGENCIA_DEFAULT"))->AsString();
    Q_AgenciaBoleto->Close();
    dados.CalculoMora = Calculo_Mora;
    dados.CalculoMulta = Calculo_Multa;
    dados.DescontoAbatimentoBoleto =
        !Q_Parametros->IsEmpty() && Q_Parametros->FieldByName(QStringLiteral("DESCONTO_ABATIMENTO_BOLETO"))->AsInteger() == 1;
    // The account is sequencial_conta, which is the correspondent's own when the title has a
    // correspondent bank, and the bank is chosen by the same rule.
    Q_Observacao_Banco->Close();
    Q_Observacao_Banco->ParamByName(QStringLiteral("BANCO"))
        ->SetAsFloat(Banco_Correspondente.isNull() ? Codigo_Banco : Banco_Correspondente.toDouble());
    Q_Observacao_Banco->ParamByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"))->SetValue(sequencial_conta);
    Q_Observacao_Banco->Open();
    if (!Q_Observacao_Banco->IsEmpty() && !Q_Observacao_Banco->FieldByName(QStringLiteral("OBSERVACAO_BOLETO"))->IsNull()) {
        // Flag 0 gives the bare figures instead of phrases. The two answers are required by the
        // signature and not used here; the component gets the allowance option through
        // DescontoAbatimentoBoleto.
        bool abatimento = false, protesto = false;
        dados.InstrucoesCaixa = substituiVariaveis(Q_Observacao_Banco->FieldByName(QStringLiteral("OBSERVACAO_BOLETO"))->AsString(),
                                                   0, OpcaoValor, abatimento, protesto);
    }
    Q_Observacao_Banco->Close();
    dados.HtmlRecibo = U_NORIX::BuscaValorCampo(QStringLiteral("NORIX_FIN.BANCO"), QStringLiteral("HTML_BOLETO_COBREBEMX"),
                                                QStringLiteral("CODIGO_BANCO"), QString(), campo(QStringLiteral("CODIGO_BANCO")))
                           .toString();
    // For bank 104 the component gets the number without its first character: "81234" goes as
    // "1234". Boletos drawn by gbBoleto get the whole number.
    dados.NossoNumero = int(Codigo_Banco) == 104 ? NumeroBoletoTitulo.mid(1) : NumeroBoletoTitulo;
    // A new component for each call, so it holds just this title's document and value(0) at the
    // end is this title's file. The settings go in before the document is added and printed.
    componente = NovoComponenteBoleto();
    componente->PastaPDF = pastaPDF;
    ConfiguraComponenteBoleto(*componente, *Q_Impressao_Boleto_Laser, dados);
    AdicionaDocumentoBoleto(*componente, *Q_Impressao_Boleto_Laser, dados);
    componente->ImprimeBoletosSemPreview();
    return componente->ArquivosGerados.value(0);
}
