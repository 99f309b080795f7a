/*
 * Builds the tag text of a service invoice from the note's rows in the database and keeps a copy
 * of it in the note's own row. The constructor prepares the queries once; gerarNFSe then reads the
 * print data of the receivable titles, binds it into the tag query of the layout chosen by city,
 * and turns the result into lines. The standard layout is one block with the items summed, while
 * the Birigui layout adds a group for each instalment and each item. The e-mail lines are shared
 * by both layouts but stand at different places. Queries are reused between notes, so each is
 * closed before its parameters change.
 */
#include "edoc/nfse/TagsNFSe.h"

#include "edoc/nfe/TagsNFe.h"
#include "framework/Componentes.h"
#include "platform/data/TQuery.h"

namespace edoc {

namespace {

#define DINHEIRO(x) "REPLACE(TO_CHAR(" x ", 'FM99999999990.00'), ',', '.')"
// The same with four decimals, for quantities: 1.5 gives 1.5000.
#define QUANTIDADE(x) "REPLACE(TO_CHAR(" x ", 'FM99999999990.0000'), ',', '.')"

// The note's service items summed as one service: the taxes rounded item by item.
const char* const kItensSomados = R"((SELECT I.SEQUENCIAL_NOTA_SAIDA,
               SUM(ROUND(NVL(I.BASE_CALCULO_PIS, I.VALOR_TOTAL) * NVL(I.ALIQUOTA_PERCENTUAL_PIS, 0) / 100, 2)) PIS,
               SUM(ROUND(NVL(I.BASE_CALCULO_COFINS, I.VALOR_TOTAL) * NVL(I.ALIQUOTA_PERCENTUAL_COFINS, 0) / 100, 2)) COFINS,
               SUM(ROUND(I.VALOR_TOTAL * NVL(I.ALIQUOTA_CSLL, 0) / 100, 2)) CSLL,
               SUM(ROUND(I.VALOR_TOTAL * NVL(I.IRRF, 0) / 100, 2)) IR,
               SUM(ROUND(I.VALOR_TOTAL * NVL(I.INSS, 0) / 100, 2)) INSS,
               SUM(I.QUANTIDADE) QUANTIDADE, MAX(I.DESCRICAO) DESCRICAO, MAX(I.VALOR_UNITARIO) VALOR_UNITARIO,
               MAX(I.ISS) ALIQUOTA_ISSQN, MAX(I.CODIGO_NATUREZA_OPERACAO) NATUREZA
          FROM NORIX_MAT.ITEM_NOTA_SERVICO I
         GROUP BY I.SEQUENCIAL_NOTA_SAIDA) I)";

// The standard layout, one row for the note. The taxes come from kItensSomados, which rounds
// before it sums: two items of 10.10 at 0.65% give 0.07 + 0.07 = 0.14, where rounding the total of
// 20.20 would give 0.13. The join to the items is an outer one, so a note without items still
// yields its row, with NULL taxes.
QString sqlTags()
{
    // The quoted aliases keep their mixed case, which Oracle would otherwise fold to capitals. The
    // city code falls back to the company's own when the postal code finds no city. The NVL around
    // EM.CIDADE matters: a NULL city compared with <> would be unknown and the row would vanish.
    // Environment 2 replaces the municipal registration by a fixed number; another value, or no
    // parameter row, keeps the company's.
    return QStringLiteral(R"(/*PRG# 2101*/
SELECT S.NOTA_SAIDA "NumeroRps", S.SERIE "SerieRps", TO_CHAR(N.DATA_EMISSAO, 'YYYY-MM-DD') "DataEmissao",
       6 "TipoTributacao", NVL(TO_CHAR(CI.CODIGO_IBGE), EM.CODIGO_MUNICIPIO) "CodigoCidadePrestacao",
       N.NOME_DEST "RazaoSocialTomador", N.LOGRADOURO_DEST "EnderecoTomador", N.NUMERO_DEST "NumeroTomador",
       N.MUNICIPIO_DEST "DescricaoCidadeTomador", N.CODIGO_MUNICIPIO_DEST "CodigoCidadeTomador", N.UF_DEST "UfTomador",
       N.CODIGO_PAIS_DEST "PaisTomador", N.TELEFONE_DEST "TelefoneTomador", N.CEP_DEST "CepTomador",
       N.BAIRRO_DEST "BairroTomador", N.CNPJ_CPF_DEST "CpfCnpjTomador", N.IE_DEST "InscricaoEstadualTomador",
       DECODE(P.IDENTIFICACAO_AMBIENTE_NFE, 2, '555555', EM.INSCRICAO_MUNICIPAL) "InscricaoMunicipalPrestador",
       EM.RAZAO_SOCIAL "razaoSocialPrestador", S.CODIGO_ATIVIDADE_SERVICO "CodigoTributacaoMunicipio",
       C.INSCRICAO_MUNICIPAL "InscricaoMunicipalTomador",
       )" DINHEIRO("I.PIS") R"( "ValorPis", )" DINHEIRO("I.COFINS") R"( "ValorCofins",
       )" DINHEIRO("I.CSLL") R"( "ValorCsll", )" DINHEIRO("I.IR") R"( "ValorIr", )" DINHEIRO("I.INSS") R"( "ValorInss",
       )" QUANTIDADE("I.QUANTIDADE") R"( "QuantidadeServicos", I.DESCRICAO "DiscriminacaoServico",
       )" DINHEIRO("I.VALOR_UNITARIO") R"( "ValorUnitarioServico", )" DINHEIRO("I.ALIQUOTA_ISSQN") R"( "AliquotaISS",
       2 "IssRetido", N.ID_NOTA_FISCAL "idIntegracao",
       :DADOS_IMPRESSAO || '|Observacao=' || S.OBSERVACOES_CORPO "dadosimpressao", N.ID_NOTA_FISCAL
  FROM NORIX_NFE.NOTA_FISCAL N, NORIX_MAT.NOTA_SAIDA S, NORIX_FIS.EMPRESA EM, NORIX_NFE.PARAMETROS P,
       NORIX_FIN.CEP CE, NORIX_FIN.CIDADE CI, NORIX_FIN.CLIENTE C, )") + QLatin1String(kItensSomados) + QStringLiteral(R"(
 WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
   AND EM.CODIGO_EMPRESA = N.CODIGO_EMPRESA
   AND P.CODIGO_EMPRESA(+) = N.CODIGO_EMPRESA
   AND CE.CEP(+) = EM.CEP
   AND CI.CODIGO_CIDADE(+) = CE.CODIGO_CIDADE
   AND C.CODIGO_CLIENTE(+) = S.CODIGO_CLIENTE
   AND I.SEQUENCIAL_NOTA_SAIDA(+) = S.SEQUENCIAL_NOTA_SAIDA
   AND NVL(EM.CIDADE, ' ') <> 'BIRIGUI'
   AND N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL)");
}

// The Birigui layout's header row. It differs from sqlTags in its date format, in taking the
// nature of the operation from the items, and in giving the remarks a field of their own instead
// of adding them to the print data. Quantity and unit price are absent because itensBirigui_ lists
// them item by item.
QString sqlTagsBirigui()
{
    // MIN over the 'FA' addresses keeps the subquery to a single value, since several addresses
    // would otherwise raise an error; with none it gives NULL. A document of 11 characters is
    // marked 'F' and any other length 'J'.
    return QStringLiteral(R"(/*PRG# 2101*/
SELECT S.NOTA_SAIDA "Numerort", S.SERIE "codigoseriert", TO_CHAR(N.DATA_EMISSAO, 'DD/MM/YYYY') "DataEmissaoRT",
       0 "NumeroNfd", S.SERIE "CodSerieDocumento", I.NATUREZA "CodNaturezaOperacao",
       NVL(TO_CHAR(CI.CODIGO_IBGE), EM.CODIGO_MUNICIPIO) "CodigoCidade",
       DECODE(P.IDENTIFICACAO_AMBIENTE_NFE, 2, '555555', EM.INSCRICAO_MUNICIPAL) "InscricaoMunicipalEmissor",
       TO_CHAR(N.DATA_EMISSAO, 'DD/MM/YYYY') "DataEmissao", N.NOME_DEST "RazaoTomador",
       N.NOME_DEST "NomeFantasiaTomador", N.LOGRADOURO_DEST "EnderecoTomador", N.NUMERO_DEST "NumeroEnderecoTomador",
       N.MUNICIPIO_DEST "CidadeTomador", N.UF_DEST "EstadoTomador", N.PAIS_DEST "PaisTomador",
       N.TELEFONE_DEST "FoneTomador", N.TELEFONE_DEST "FaxTomador", N.CEP_DEST "CepTomador",
       N.BAIRRO_DEST "BairroTomador",
       (SELECT MIN(M.EMAIL) FROM NORIX_VEN.ENTIDADE_EMAIL M
         WHERE M.ID_ENTIDADE = N.ID_ENTIDADE_DEST AND M.TIPO_MAIL = 'FA') "EmailTomador",
       DECODE(LENGTH(N.CNPJ_CPF_DEST), 11, 'F', 'J') "tppessoa", N.CNPJ_CPF_DEST "CpfCnpjTomador",
       N.IE_DEST "InscricaoEstadualTomador", C.INSCRICAO_MUNICIPAL "InscricaoMunicipalTomador",
       S.OBSERVACOES_CORPO "Observacao", N.XNOME_TRANS "RazaoTransportadora", N.CPF_CNPJ_TRANS "CpfCnpjTransportadora",
       '' "EnderecoTransportadora",
       )" DINHEIRO("I.PIS") R"( "Pis", )" DINHEIRO("I.COFINS") R"( "Cofins", )" DINHEIRO("I.CSLL") R"( "Csll",
       )" DINHEIRO("I.IR") R"( "Irrf", )" DINHEIRO("I.INSS") R"( "Inss", '' "DescDeducoesConstrucao",
       0 "TotalDeducoesConstrucao", 'True' "TributadoNoMunicipio", :DADOS_IMPRESSAO "DADOSIMPRESSAO",
       N.ID_NOTA_FISCAL "idIntegracao", N.ID_NOTA_FISCAL
  FROM NORIX_NFE.NOTA_FISCAL N, NORIX_MAT.NOTA_SAIDA S, NORIX_FIS.EMPRESA EM, NORIX_NFE.PARAMETROS P,
       NORIX_FIN.CEP CE, NORIX_FIN.CIDADE CI, NORIX_FIN.CLIENTE C, )") + QLatin1String(kItensSomados) + QStringLiteral(R"(
 WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL
   AND EM.CODIGO_EMPRESA = N.CODIGO_EMPRESA
   AND P.CODIGO_EMPRESA(+) = N.CODIGO_EMPRESA
   AND CE.CEP(+) = EM.CEP
   AND CI.CODIGO_CIDADE(+) = CE.CODIGO_CIDADE
   AND C.CODIGO_CLIENTE(+) = S.CODIGO_CLIENTE
   AND I.SEQUENCIAL_NOTA_SAIDA(+) = S.SEQUENCIAL_NOTA_SAIDA
   AND N.ID_NOTA_FISCAL = :ID_NOTA_FISCAL)");
}

} // namespace

// The query members are plain pointers: the queries are created under dono_, the one owning
// member.
TagsNFSe::TagsNFSe() : dono_(new core::TComponent(nullptr))
{
    core::TComponent* d = dono_.get();
    // An aggregate without GROUP BY returns one row even when nothing matches, so the CASE without
    // ELSE is what turns "no titles" into NULL. Titles of 100 and 50.5 give
    // ValorTotalLiquido=150.50 and DataVencimentoFatura=Parcelado; a single title gives its own
    // due date instead.
    dadosImpressao_ = CriaQuery(d, QStringLiteral("Q_DadosImpressaoNFSe"), QStringLiteral(R"(/*PRG# 2101*/
SELECT CASE WHEN COUNT(T.SEQUENCIAL_TITULO_RECEBER) > 0 THEN
         'NumeroFatura=' || MAX(T.NUMERO_TITULO) || '|ValorTotalLiquido=' || )" DINHEIRO("SUM(T.VALOR)") R"(
         || '|DataVencimentoFatura=' || DECODE(COUNT(T.SEQUENCIAL_TITULO_RECEBER), 1,
                                               TO_CHAR(MAX(T.DATA_VENCIMENTO), 'DD/MM/YYYY'), 'Parcelado')
         || '|PrestacaoServ=xxxxx' || '|ValorExtenso=' || TRIM(NORIX.EXTENSO(SUM(T.VALOR)))
         || '|EndCobranca=' || NVL(MAX(C.ENDERECO_COBRANCA), MAX(C.ENDERECO)) END DADOSIMPRESSAO
  FROM NORIX_MAT.NOTA_SAIDA S, NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R, NORIX_FIN.TITULO_RECEBER T,
       NORIX_FIN.CLIENTE C
 WHERE S.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
   AND R.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA
   AND T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER
   AND C.CODIGO_CLIENTE(+) = S.CODIGO_CLIENTE)"));
    tags_ = CriaQuery(d, QStringLiteral("Q_TagsNFSe"), sqlTags());
    tagsBirigui_ = CriaQuery(d, QStringLiteral("Q_TagsNFSeBirigui"), sqlTagsBirigui());
    // One row per title in order of due date. CONT repeats the note's number of linked titles on
    // each row, so gerarNFSe can decide from the first row whether to write any instalments.
    fatura_ = CriaQuery(d, QStringLiteral("Q_FaturaNFSe"), QStringLiteral(R"(/*PRG# 2101*/
SELECT )" DINHEIRO("T.VALOR") R"( VALOR, T.NUMERO_TITULO, TO_CHAR(T.DATA_VENCIMENTO, 'DD/MM/YYYY') DATA_VENCIMENTO,
       (SELECT COUNT(*) FROM NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R2
         WHERE R2.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA) CONT
  FROM NORIX_MAT.NOTA_SAIDA S, NORIX_FIN.RELACIONAMENTO_TITULO_RECEBER R, NORIX_FIN.TITULO_RECEBER T
 WHERE S.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
   AND R.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA
   AND T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER
 ORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO)"));
    // One row per service item with its own rate and price, in the order of the items' sequence
    // number, so repeated runs list them alike.
    itensBirigui_ = CriaQuery(d, QStringLiteral("Q_ItensNFSeBirigui"), QStringLiteral(R"(/*PRG# 2101*/
SELECT )" QUANTIDADE("I.QUANTIDADE") R"( "Quantidade", I.DESCRICAO "Descricao", S.CODIGO_ATIVIDADE_SERVICO "Codatividade",
       )" DINHEIRO("I.VALOR_UNITARIO") R"( "ValorUnitario", )" DINHEIRO("I.ISS") R"( "Aliquota",
       'False' "ImpostoRetido", I.SEQUENCIAL_ITEM_NOTA_SERVICO
  FROM NORIX_MAT.NOTA_SAIDA S, NORIX_MAT.ITEM_NOTA_SERVICO I
 WHERE S.ID_NOTA_FISCAL = :ID_NOTA_FISCAL
   AND I.SEQUENCIAL_NOTA_SAIDA = S.SEQUENCIAL_NOTA_SAIDA
 ORDER BY I.SEQUENCIAL_ITEM_NOTA_SERVICO)"));
    email_ = CriaQuery(d, QStringLiteral("Q_DestinatariosEmailNFSe"), sqlDestinatariosEmail());
    // The block commits by itself, so the stored text does not wait for a commit by the caller,
    // and anything else pending on the same session is committed with it.
    grava_ = CriaQuery(d, QStringLiteral("Q_GravaTX2NFSe"), QStringLiteral(
        "begin\n  update norix_nfe.nota_fiscal set arquivo_tx2 = :tx2 where id_nota_fiscal = :id_nota_fiscal;\n"
        "  commit;\nend;"));
}

TagsNFSe::~TagsNFSe() = default;

// Runs the aggregate query and reduces both NULL and empty text to an invalid QVariant, so callers
// need only test isValid.
QVariant TagsNFSe::dadosImpressao(int id_nota)
{
    dadosImpressao_->Close();
    dadosImpressao_->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetValue(id_nota);
    dadosImpressao_->Open();
    // The value is copied out before the query is closed.
    const QVariant v = dadosImpressao_->IsEmpty() ? QVariant() : dadosImpressao_->FieldByName(QStringLiteral("DADOSIMPRESSAO"))->Value();
    dadosImpressao_->Close();
    return v.isNull() || v.toString().isEmpty() ? QVariant() : v;
}

// Collects the lines in the order the text needs them, stores them, and returns them whether or
// not the storing worked.
QStringList TagsNFSe::gerarNFSe(int id_nota, const QString& cidade, const QString& impressora)
{
    QStringList lista{QStringLiteral("INCLUIRRPS")};
    const QVariant dados = dadosImpressao(id_nota);
    // An exact, case-sensitive match; another spelling takes the standard layout, whose query
    // leaves out companies registered in BIRIGUI.
    const bool birigui = cidade == kCidadeBirigui;
    // Blank only decides whether the line is written; the printer name itself goes in untrimmed.
    auto linhaImpressora = [&] {
        if (!impressora.trimmed().isEmpty())
            lista << QStringLiteral("IMPRESSORA=") + impressora;
    };
    // Sets only the note's id. A query with a second parameter must have it bound before this
    // call, because the query is opened here.
    auto abre = [&](db::TQuery* q) {
        q->Close();
        q->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetValue(id_nota);
        q->Open();
    };
    // In this layout the e-mail lines belong inside the block, so they come before SALVARRPS.
    if (!birigui) {
        tags_->Close();
        // The other cities' print parameter is one blank when the note has no titles.
        tags_->ParamByName(QStringLiteral("DADOS_IMPRESSAO"))->SetValue(dados.isValid() ? dados : QVariant(QStringLiteral(" ")));
        abre(tags_);
        adicionarCampos(lista, tags_);
        tags_->Close();
        linhaImpressora();
        emailNFSe(lista, id_nota);
        lista << QStringLiteral("SALVARRPS");
    } else {
        tagsBirigui_->Close();
        // With no titles this parameter is bound as NULL, not as the blank of the standard layout.
        tagsBirigui_->ParamByName(QStringLiteral("DADOS_IMPRESSAO"))->SetValue(dados);
        abre(tagsBirigui_);
        adicionarCampos(lista, tagsBirigui_);
        tagsBirigui_->Close();
        linhaImpressora();
        // The header block ends here; the instalments and services follow as groups with their own
        // opening and closing lines, and the e-mail lines come last.
        lista << QStringLiteral("SALVARRPS");
        // A single title is no invoice of instalments.
        abre(fatura_);
        // Three titles give three groups of five lines, one title gives none. Amounts and dates
        // are already formatted by the query, so they are taken as text.
        if (!fatura_->IsEmpty() && fatura_->FieldByName(QStringLiteral("CONT"))->AsInteger() > 1)
            for (fatura_->First(); !fatura_->Eof(); fatura_->Next())
                lista << QStringLiteral("INCLUIRFATURA")
                      << QStringLiteral("NumFatura=") + fatura_->FieldByName(QStringLiteral("NUMERO_TITULO"))->AsString()
                      << QStringLiteral("VencimentoFatura=") + fatura_->FieldByName(QStringLiteral("DATA_VENCIMENTO"))->AsString()
                      << QStringLiteral("ValorFatura=") + fatura_->FieldByName(QStringLiteral("VALOR"))->AsString()
                      << QStringLiteral("SALVARFATURA");
        fatura_->Close();
        abre(itensBirigui_);
        // Each item is enclosed by its own pair of lines, with the fields of the current row
        // between them.
        for (itensBirigui_->First(); !itensBirigui_->Eof(); itensBirigui_->Next()) {
            lista << QStringLiteral("INCLUIRSERVICO");
            adicionarCampos(lista, itensBirigui_);
            lista << QStringLiteral("SALVARSERVICO");
        }
        itensBirigui_->Close();
        emailNFSe(lista, id_nota);
    }
    try {
        // The stored copy has its lines joined by CR LF, while the caller receives them as a list.
        grava_->ParamByName(QStringLiteral("tx2"))->SetValue(lista.join(QStringLiteral("\r\n")));
        grava_->ParamByName(QStringLiteral("id_nota_fiscal"))->SetValue(id_nota);
        // An abort passes on to the caller; other standard exceptions from these three lines are
        // dropped.
        grava_->ExecSQL();
    } catch (const core::EAbort&) {
        throw;
    } catch (const std::exception&) {
        // The stored copy is for reading back only: the send goes on without it.
    }
    // The list is complete before the update is tried, so a failure there cannot shorten it.
    return lista;
}

// Adds the recipients, subject and body, or nothing at all when neither the customer nor the
// carrier has an address.
void TagsNFSe::emailNFSe(QStringList& lista, int id_nota)
{
    const DestinatariosEmail d = destinatariosEmail(email_, id_nota);
    // Joining with commas and then replacing them also splits entries that hold several addresses:
    // "a,b" and "c" become "a;b;c".
    const QString clientes = d.destinatario.join(u',').replace(u',', u';');
    const QString transportadoras = d.transportadora.join(u',').replace(u',', u';');
    // With both kinds present the carriers go in copy. With only one kind, that one becomes the
    // main recipient, so a carrier alone is never left as a copy without an addressee.
    if (!clientes.isEmpty() && !transportadoras.isEmpty())
        lista << QStringLiteral("EmailDestinatario=") + clientes << QStringLiteral("EmailCCo=") + transportadoras;
    else if (!clientes.isEmpty() || !transportadoras.isEmpty())
        lista << QStringLiteral("EmailDestinatario=") + (clientes.isEmpty() ? transportadoras : clientes);
    else
        return;
    // Reached only when a recipient line was written.
    lista << QStringLiteral("Assunto=NOTA FISCAL DE SERVICO ELETRONICA : ") + d.numero
          << QStringLiteral("Texto=Segue em anexo o XML e o PDF da Nota Fiscal de Serviço Eletrônica ");
}

} // namespace edoc
