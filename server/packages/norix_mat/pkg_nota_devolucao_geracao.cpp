// The return invoice of a purchase return, as the server builds it.
// GERAR_DEVOLUCAO(return, company[, invoice 0, IPI, returned IPI]): creates the outgoing invoice of a
// material return on its first call (next sequence and NF-e number of the company, status 'D', a
// stand-alone invoice in the national currency, so the invoice windows open it) and
// on every call brings its amounts up to date from the items and the header: products, expenses,
// discount, IPI, freight and ICMS ST. The return row gets the invoice's keys, the expenses and
// discount it carries and the items' ICMS ST. For a company that issues NF-e the invoice has its
// NF-e too, made typed ('D') with its access key, which follows the invoice's recipient, items and
// totals while it stays typed.
// GERAR_DEVOLUCAO_GADO(return, company): the same for a livestock return, from its livestock items.
// VALIDAR_NOTA_DEVOLUCAO(invoice): refuses a return invoice whose items add up to nothing; an
// accepted one's typed NF-e is brought up to date.
#include "server/packages/norix_mat/nota_devolucao.h"

namespace server::packages {

namespace {

// Turns a purchase return into its outgoing invoice and, where the company issues them, into the
// electronic document. The steps hand on the invoice's sequence: notaDaDevolucao finds or inserts
// the row, atualizaNotaDevolucao writes its amounts, and nfeDaDevolucao copies row, return and
// items into the NF-e. That order matters, because the NF-e reads its totals from the stored
// invoice. The livestock routine writes its own totals and makes no NF-e, and validation refreshes
// the NF-e without recalculating the amounts. State lives in the tables, with
// NOTA_DEVOLUCAO.SEQUENCIAL_NOTA_SAIDA as the link between return and invoice.
double numero(const QVariant& v)
{
    // Invalid and null both count as 0, so a missing amount can go straight into a sum.
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

// Creates the invoice when the return has none; returns its sequence.
QVariant notaDaDevolucao(Session& s, const QVariant& devolucao, const QVariant& empresa)
{
    // Checked apart because the next query also comes back empty for a return that exists but has
    // no invoice yet.
    const QVariant existe = s.selectValue(QStringLiteral("SELECT COUNT(*) FROM NORIX_MAT.NOTA_DEVOLUCAO "
                                                         "WHERE ID_NOTA_DEVOLUCAO = :ID"), {devolucao});
    if (existe.toInt() == 0)
        raiseApplicationError(-20011, QStringLiteral("Devolução não encontrada."));
    // The join to NOTA_SAIDA makes a return that still holds the key of a deleted invoice count as
    // having none, so a new invoice is made for it.
    QVariant sequencial = s.selectValue(QStringLiteral(
        "SELECT D.SEQUENCIAL_NOTA_SAIDA FROM NORIX_MAT.NOTA_DEVOLUCAO D, NORIX_MAT.NOTA_SAIDA N "
        "WHERE D.ID_NOTA_DEVOLUCAO = :ID AND N.SEQUENCIAL_NOTA_SAIDA = D.SEQUENCIAL_NOTA_SAIDA"), {devolucao});
    if (sequencial.isValid() && !sequencial.isNull())
        return sequencial;
    // Takes whichever is higher, the sequence or the table's maximum plus one, so a sequence that
    // lags behind the rows does not hand out a used key. With NEXTVAL 120 and a maximum of 150 the
    // result is 151; with NEXTVAL 160 it is 160. An empty table counts as maximum 0.
    sequencial = s.selectValue(QStringLiteral("SELECT GREATEST(NORIX_MAT.SQ_NOTA_SAIDA.NEXTVAL, NVL(MAX(SEQUENCIAL_NOTA_SAIDA), 0) + 1) FROM NORIX_MAT.NOTA_SAIDA"));
    // A number already stored on the return wins over a new one, so an invoice that has to be made
    // again keeps its number.
    const QVariant numero = s.selectValue(QStringLiteral(
        "SELECT NVL(D.NUMERO_NOTA_SAIDA, NORIX_MAT.GERAR_NUMERO_NFE(:EMPRESA, 'DE')) FROM NORIX_MAT.NOTA_DEVOLUCAO D "
        "WHERE D.ID_NOTA_DEVOLUCAO = :ID"), {empresa, devolucao});
    // Totals start at 0 and are filled in by the caller. A missing issue date becomes today and a
    // missing departure date becomes the issue date. The supplier is left joined, so a return
    // without one still gets its row, with a null UF; an inner join would insert nothing and raise
    // no error.
    s.execute(QStringLiteral(
        "INSERT INTO NORIX_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, ESPECIE, SERIE, SITUACAO, "
        " DATA_EMISSAO, DATA_SAIDA, CODIGO_FORNECEDOR, SEQUENCIAL_CATEGORIA_PEDIDO, UF, VALOR_TOTAL, TOTAL_PRODUTOS, "
        " ORIGEM, CODIGO_INDICE, TIPO_FRETE, FINALIDADE_EMISSAO, NOTA_MANUAL) "
        "SELECT :SEQ, :EMPRESA, :NUMERO, D.ESPECIE, D.SERIE, 'D', NVL(D.DATA_EMISSAO, TRUNC(SYSDATE)), "
        "       NVL(D.DATA_SAIDA, NVL(D.DATA_EMISSAO, TRUNC(SYSDATE))), D.CODIGO_FORNECEDOR, "
        "       D.SEQUENCIAL_CATEGORIA_PEDIDO, F.UF, 0, 0, 'M', (SELECT MAX(MOEDA_NACIONAL) FROM NORIX.CONFIG_NORIX), "
        "       NVL(D.TIPO_FRETE, 'C'), '1', 0 "
        "  FROM NORIX_MAT.NOTA_DEVOLUCAO D LEFT JOIN NORIX_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = D.CODIGO_FORNECEDOR "
        " WHERE D.ID_NOTA_DEVOLUCAO = :ID"),
              {sequencial, empresa, numero, devolucao});
    // The next call finds the invoice through this key. Without it each call would insert another
    // invoice.
    s.execute(QStringLiteral("UPDATE NORIX_MAT.NOTA_DEVOLUCAO SET SEQUENCIAL_NOTA_SAIDA = :SEQ, NUMERO_NOTA_SAIDA = :NUMERO "
                             "WHERE ID_NOTA_DEVOLUCAO = :ID"),
              {sequencial, numero, devolucao});
    return sequencial;
}

// The access key: state, year and month, issuer, model, series, number, emission form, code and
// its modulo-11 check digit.
QString chaveAcesso(const QString& uf, const QString& anoMes, const QString& cnpj, const QString& serie, qint64 numero,
                    const QString& codigo)
{
    // Each part has a fixed width: 2 + 4 + 14 + 2 + 3 + 9 + 1 + 8 = 43 digits, 44 with the check
    // digit. Short values are padded with zeros on the left, so series 1 becomes 001 and number
    // 1234 becomes 000001234. anoMes and codigo are taken as they come, so the caller must pass
    // exactly 4 and 8 digits.
    const QString corpo = uf.left(2).rightJustified(2, u'0') + anoMes + cnpj.rightJustified(14, u'0').right(14)
                          + QStringLiteral("55") + serie.rightJustified(3, u'0').right(3)
                          + QString::number(numero).rightJustified(9, u'0').right(9) + u'1' + codigo;
    // Weights run from the rightmost digit leftwards, so a key ending in 21 starts the sum with 1
    // * 2 + 2 * 3 = 8. digitValue gives -1 for anything but a digit, so corpo has to be all
    // digits.
    int soma = 0, peso = 2;
    for (qsizetype i = corpo.size() - 1; i >= 0; --i) {
        soma += corpo.at(i).digitValue() * peso;
        // The weights cycle through 2 to 9, so the ninth digit from the right is back at weight 2.
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    // Remainders 0 and 1 would give 11 and 10, which do not fit in one digit, so both become 0. A
    // remainder of 4 gives 7.
    return corpo + QString::number(resto < 2 ? 0 : 11 - resto);
}

// Makes the invoice's NF-e if it has none, then rewrites header, items, ICMS totals and access key
// from the current data. It can be repeated while the document is in status 'D', since each part
// is replaced and not added to.
void nfeDaDevolucao(Session& s, const QVariant& sequencial)
{
    auto nota = s.prepare(QStringLiteral(
        "SELECT N.ID_NOTA_FISCAL, N.CODIGO_EMPRESA FROM NORIX_MAT.NOTA_SAIDA N "
        "  JOIN NORIX_VEN.PARAMETROS P ON P.CODIGO_EMPRESA = N.CODIGO_EMPRESA "
        " WHERE N.SEQUENCIAL_NOTA_SAIDA = :SEQ AND N.ESPECIE = 'NFE' AND NVL(P.UTILIZA_NFE, 0) = 1"));
    nota->bind(QStringLiteral("SEQ"), sequencial);
    nota->execute();
    // No row means the invoice is of another kind than 'NFE', or its company has no parameters or
    // has NF-e switched off. That is a normal case, so the caller gets no error.
    if (!nota->next())
        return;
    QVariant id = nota->value(0);
    // The new row holds just the identifying columns. Its status 'D' lets it pass the check below,
    // and the same update that refreshes an old document then fills in the rest.
    if (id.isNull()) {
        id = s.selectValue(QStringLiteral("SELECT NVL(MAX(ID_NOTA_FISCAL), 0) + 1 FROM NORIX_NFE.NOTA_FISCAL"));
        s.execute(QStringLiteral(
            "INSERT INTO NORIX_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, FORMA_EMISSAO, ID_MODELO_DOCUMENTO_EFD, "
            " USUARIO_CRIACAO, DATA_CRIACAO, CODIGO_EMPRESA, TIPO_DOCUMENTO, ORIGEM, SEQUENCIAL_NOTA, FINALIDADE) "
            "SELECT :ID, 'D', 1, (SELECT MIN(ID_MODELO_DOCUMENTO_EFD) FROM NORIX_FIS.MODELO_DOCUMENTO_EFD WHERE CODIGO = '55'), "
            "       USER, SYSDATE, :EMPRESA, 1, 'S', :SEQ, 4 FROM DUAL"),
                  {id, nota->value(1), sequencial});
        // Links the invoice to its document, so the next call refreshes this NF-e and does not
        // create a second one.
        s.execute(QStringLiteral("UPDATE NORIX_MAT.NOTA_SAIDA SET ID_NOTA_FISCAL = :ID WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"),
                  {id, sequencial});
    }
    // Status is read again from the document itself. A null status or a missing row reads as an
    // empty string and stops here as well.
    if (s.selectValue(QStringLiteral("SELECT SITUACAO FROM NORIX_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID"), {id})
            .toString() != QLatin1String("D"))
        return;   // sent: the document is the authority's now
    // All columns are set from one subquery: more than one row makes the statement fail, and no
    // row would set them all to null. Supplier, postcode, city, nature and carrier are left
    // joined, so a gap there empties its own columns and keeps the rest. The recipient's state is
    // the city's, else the supplier's; equal to the company's it gives destination 1, otherwise 2.
    // Freight 'C' becomes 0, 'F' 1 and null 9, and any other text must be numeric for TO_NUMBER.
    s.execute(QStringLiteral(R"(UPDATE NORIX_NFE.NOTA_FISCAL NF SET
  (ESPECIE, SERIE, NUMERO_DOCUMENTO, DATA_EMISSAO, DATA_SAIDA_ENTRADA, VALOR_TOTAL, VALOR_PRODUTOS, VALOR_FRETE,
   VALOR_DESCONTO, OUTRAS_DESPESAS, VALOR_ICMS_ST, ID_DESTINATARIO, NOME_DESTINATARIO, ID_ENTIDADE_DEST, CNPJ_CPF_DEST,
   NOME_DEST, LOGRADOURO_DEST, NUMERO_DEST, COMPLEMENTO_DEST, BAIRRO_DEST, CODIGO_MUNICIPIO_DEST, MUNICIPIO_DEST,
   UF_DEST, CEP_DEST, TELEFONE_DEST, IE_DEST, INDICADOR_IE_DEST, ID_DESTINO, MODALIDADE_FRETE,
   SEQUENCIAL_TRANSPORTADORA, CPF_CNPJ_TRANS, XNOME_TRANS, IE_TRANS, ENDERECO_TRANS, PLACA_VEICULO, UF_VEICULO,
   QUANTIDADE_VOLUME, ESPECIE_VOLUME, PESO_LIQUIDO, PESO_BRUTO, INFORMACOES_COMPLEMENTARES, NATUREZA_OPERACAO) =
  (SELECT N.ESPECIE, N.SERIE, N.NOTA_SAIDA, N.DATA_EMISSAO, D.DATA_SAIDA, N.VALOR_TOTAL, N.TOTAL_PRODUTOS, D.VALOR_FRETE,
          N.DESCONTO_VALOR, N.DESPESAS_ACESSORIAS, D.VALOR_ICMS_ST, F.ID_ENTIDADE, F.RAZAO_SOCIAL,
          F.ID_ENTIDADE, F.CGC, F.RAZAO_SOCIAL, F.ENDERECO, F.NUMERO, F.COMPLEMENTO, F.BAIRRO,
          TO_CHAR(C.CODIGO_IBGE), C.NOME, NVL(C.UF, F.UF), F.CEP, F.TELEFONE, F.INSCRICAO_ESTADUAL,
          NVL2(F.INSCRICAO_ESTADUAL, 1, 9), DECODE(NVL(C.UF, F.UF), E.UF, 1, 2),
          DECODE(D.TIPO_FRETE, 'C', 0, 'F', 1, NULL, 9, TO_NUMBER(D.TIPO_FRETE)), T.SEQUENCIAL_TRANSPORTADORA,
          NORIX.SO_NUMERO(NVL(T.CGC, T.CPF)), T.RAZAO_SOCIAL, T.INSCRICAO_ESTADUAL,
          SUBSTR(T.ENDERECO || NVL2(T.NUMERO, ', ' || T.NUMERO, NULL), 1, 120), D.PLACA_VEICULO, D.UF_PLACA,
          D.QUANTIDADE_VOLUME, D.ESPECIE_VOLUME, D.PESO_LIQUIDO, D.PESO_BRUTO,
          D.OBSERVACAO, SUBSTR(NVL(NO.NOME, NO.DESCRICAO), 1, 60)
     FROM NORIX_MAT.NOTA_SAIDA N
     JOIN NORIX_MAT.NOTA_DEVOLUCAO D ON D.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA
     JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA
     LEFT JOIN NORIX_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = D.CODIGO_FORNECEDOR
     LEFT JOIN NORIX_FIN.CEP CE ON CE.CEP = F.CEP
     LEFT JOIN NORIX_FIN.CIDADE C ON C.CODIGO_CIDADE = CE.CODIGO_CIDADE
     LEFT JOIN NORIX_MAT.NATUREZA_OPERACAO NO ON NO.CODIGO_NATUREZA_OPERACAO = D.CODIGO_NATUREZA_OPERACAO
     LEFT JOIN NORIX_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = D.SEQUENCIAL_TRANSPORTADORA
    WHERE N.SEQUENCIAL_NOTA_SAIDA = :SEQ)
 WHERE NF.ID_NOTA_FISCAL = :ID)"),
              {sequencial, id});
    // Items are replaced as a whole, so lines removed from the return leave nothing behind. Their
    // ID_ITEM_NOTA values can therefore change from one call to the next.
    s.execute(QStringLiteral("DELETE FROM NORIX_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = :ID"), {id});
    // Items of all the linked entries are numbered together from 1, in key order, and the number
    // is added to the table's highest id: with a maximum of 500, three items get 501 to 503. The
    // line total is rounded per item, as atualizaNotaDevolucao does, so the lines add up to the
    // invoice's products. A blank typed unit trims to null in Oracle and gives way to the
    // material's unit.
    s.execute(QStringLiteral(R"(INSERT INTO NORIX_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, CODIGO_PRODUTO,
  DESCRICAO, NCM, CFOP, UNIDADE, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, VALOR_FRETE, VALOR_DESCONTO, CST_ICMS,
  MODALIDADE_BC, BASE_ICMS, ALIQUOTA_ICMS, VALOR_ICMS, CST_PIS, CST_COFINS, PERCENTUAL_DEVOLUCAO)
SELECT (SELECT NVL(MAX(ID_ITEM_NOTA), 0) FROM NORIX_NFE.ITEM_NOTA) + X.NUMERO_ITEM, :ID, X.NUMERO_ITEM, X.CODIGO,
       X.NOME, X.NCM, X.CFOP, X.UNIDADE, X.QTD, X.VALOR_UNITARIO, X.VALOR_TOTAL, X.VALOR_FRETE, X.VALOR_DESCONTO,
       X.CST, 3, X.BASE_ICMS, X.ALIQUOTA_ICMS, X.VALOR_ICMS, X.CST_PIS, X.CST_COFINS, 100
  FROM (SELECT ROW_NUMBER() OVER (ORDER BY I.ID_ITEM_NOTA_DEVOLUCAO) NUMERO_ITEM, TO_CHAR(I.CODIGO_MATERIAL) CODIGO,
               M.NOME, NORIX.SO_NUMERO(CF.CODIGO_CLASSIFICACAO) NCM, TO_CHAR(I.CODIGO_NATUREZA_OPERACAO) CFOP,
               NVL(TRIM(I.CODIGO_UNIDADE_DIGITADA), M.CODIGO_UNIDADE_MEDIDA) UNIDADE, I.QUANTIDADE_DIGITADA QTD,
               I.VALOR_UNITARIO, ROUND(I.QUANTIDADE_DIGITADA * I.VALOR_UNITARIO, 2) VALOR_TOTAL, I.VALOR_FRETE,
               I.VALOR_DESCONTO, I.SITUACAO_TRIBUTARIA_ICMS CST, I.BASE_CALCULO_ICMS BASE_ICMS,
               I.ALIQUOTA_ICMS_NFE ALIQUOTA_ICMS, I.VALOR_ICMS_NFE VALOR_ICMS, I.SITUACAO_TRIBUTARIA_PIS CST_PIS,
               I.SITUACAO_TRIBUTARIA_COFINS CST_COFINS
          FROM NORIX_MAT.NOTA_DEVOLUCAO D
          JOIN NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E ON E.ID_NOTA_DEVOLUCAO = D.ID_NOTA_DEVOLUCAO
          JOIN NORIX_MAT.ITEM_NOTA_DEVOLUCAO I ON I.ID_ENTRADA_NOTA_DEVOLUCAO = E.ID_ENTRADA_NOTA_DEVOLUCAO
          LEFT JOIN NORIX_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL
          LEFT JOIN NORIX_FIS.CLASSIFICACAO_FISCAL CF ON CF.ID_CLASSIFICACAO_FISCAL = M.ID_CLASSIFICACAO_FISCAL
         WHERE D.SEQUENCIAL_NOTA_SAIDA = :SEQ) X)"),
              {id, sequencial});
    // Has to follow the insert, because it sums the new lines; a return without items gets 0. The
    // name :ID stands three times but takes one value.
    s.execute(QStringLiteral("UPDATE NORIX_NFE.NOTA_FISCAL SET "
                             " BASE_ICMS = (SELECT NVL(SUM(BASE_ICMS), 0) FROM NORIX_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = :ID), "
                             " VALOR_ICMS = (SELECT NVL(SUM(VALOR_ICMS), 0) FROM NORIX_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = :ID) "
                             "WHERE ID_NOTA_FISCAL = :ID"),
              {id});
    // Reads back the date, series and number the header update has just written, so the key
    // matches the document. The state is the first two digits of the company's municipality code.
    auto chave = s.prepare(QStringLiteral(
        "SELECT SUBSTR(E.CODIGO_MUNICIPIO, 1, 2), TO_CHAR(NF.DATA_EMISSAO, 'YYMM'), NORIX.SO_NUMERO(E.CGC), NF.SERIE, "
        "       NF.NUMERO_DOCUMENTO FROM NORIX_NFE.NOTA_FISCAL NF JOIN NORIX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = NF.CODIGO_EMPRESA "
        " WHERE NF.ID_NOTA_FISCAL = :ID"));
    chave->bind(QStringLiteral("ID"), id);
    chave->execute();
    if (!chave->next())
        return;
    // The code comes from the document's id alone, so refreshing does not change it: 4711 gives
    // 00004711, and 123456789 keeps its last eight digits, 23456789. The key itself still changes
    // with the date, series or number.
    const QString codigo = QString::number(id.toLongLong()).rightJustified(8, u'0').right(8);
    s.execute(QStringLiteral("UPDATE NORIX_NFE.NOTA_FISCAL SET CHAVE_ACESSO = :CHAVE, SENHA_CHAVE_ACESSO = :CODIGO "
                             "WHERE ID_NOTA_FISCAL = :ID"),
              {chaveAcesso(chave->value(0).toString(), chave->value(1).toString(), chave->value(2).toString(),
                           chave->value(3).toString(), chave->value(4).toLongLong(), codigo),
               codigo, id});
}

// Amounts are written before the NF-e is touched, because the document copies its totals from the
// invoice row.
QVariant gerarDevolucao(RoutineCall& call)
{
    const QVariant sequencial = notaDaDevolucao(call.session, call.arg(0), call.arg(1));
    // Trailing arguments may be left out, so the size is checked before reading. Missing and null
    // both become an invalid value, which atualizaNotaDevolucao takes as not given; a 0 that is
    // passed stays a real 0.
    const auto dado = [&](int i) {
        return call.args.size() > std::size_t(i) && call.arg(i).isValid() && !call.arg(i).isNull() ? call.arg(i) : QVariant();
    };
    atualizaNotaDevolucao(call.session, call.arg(0), sequencial, dado(3), dado(4));
    nfeDaDevolucao(call.session, sequencial);
    return {};
}

} // namespace

// Works everything out again from items and header, so repeated calls with the same data give the
// same amounts. It stands outside the unnamed namespace because the tax reprocessing calls it too,
// without IPI values, and then the items' IPI counts.
void atualizaNotaDevolucao(Session& s, const QVariant& devolucao, const QVariant& sequencial, const QVariant& valorIpi,
                           const QVariant& valorIpiDevolvido)
{
    // Shared tail of the sums below. Items belong to a linked entry, not directly to the return,
    // hence the join.
    const QString itens = QStringLiteral(
        "  FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO I, NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E "
        " WHERE E.ID_NOTA_DEVOLUCAO = :ID AND I.ID_ENTRADA_NOTA_DEVOLUCAO = E.ID_ENTRADA_NOTA_DEVOLUCAO");
    // The expression goes into the SQL text as it stands, so pass fixed column expressions and no
    // outside value. The same holds for cabecalho.
    const auto soma = [&](const char* expressao) {
        return numero(s.selectValue(QStringLiteral("SELECT NVL(SUM(%1), 0)").arg(QLatin1String(expressao)) + itens,
                                    {devolucao}));
    };
    // Rounds each item before adding. Two items of 1.5 at 0.33 come to 0.50 each and 1.00
    // together, where rounding the sum would give 0.99.
    const double produtos = soma("ROUND(I.QUANTIDADE_DIGITADA * I.VALOR_UNITARIO, 2)");
    const double frete = soma("I.VALOR_FRETE");
    const double st = soma("I.VALOR_ICMS_ST");
    // The caller's sums win; without them (no items on the screen) the items' own.
    const double ipi = valorIpi.isValid() ? numero(valorIpi) : soma("I.VALOR_IPI");
    // Chosen separately from the IPI above, so one can come from the caller and the other from the
    // items.
    const double ipiDevolvido = valorIpiDevolvido.isValid() ? numero(valorIpiDevolvido) : soma("I.VALOR_IPI_DEVOLVIDO");
    const auto cabecalho = [&](const char* coluna) {
        return numero(s.selectValue(QStringLiteral("SELECT NVL(%1, 0) FROM NORIX_MAT.NOTA_DEVOLUCAO WHERE ID_NOTA_DEVOLUCAO = :ID")
                                        .arg(QLatin1String(coluna)), {devolucao}));
    };
    const double despesas = cabecalho("DESPESAS_ACESSORIAS");
    const double descontos = cabecalho("DESCONTOS");
    // Discounts are the one amount taken off. Products 100, IPI 5, returned IPI 0, freight 10,
    // expenses 3, discounts 8 and ST 2 make 112.
    const double total = produtos + ipi + ipiDevolvido + frete + despesas - descontos + st;
    // The sums are doubles, so ROUND also removes binary remainders before the totals are stored.
    s.execute(QStringLiteral(
        "UPDATE NORIX_MAT.NOTA_SAIDA SET TOTAL_PRODUTOS = ROUND(:PRODUTOS, 2), VALOR_TOTAL = ROUND(:TOTAL, 2), "
        " DESPESAS_ACESSORIAS = :DESPESAS, DESCONTO_VALOR = :DESCONTOS WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"),
              {produtos, total, despesas, descontos, sequencial});
    // The results go to columns of their own. The header's DESPESAS_ACESSORIAS and DESCONTOS stay
    // as they are, so the next call starts from the same figures.
    s.execute(QStringLiteral(
        "UPDATE NORIX_MAT.NOTA_DEVOLUCAO SET DESP_ACESSORIAS_NOTA_ENTRADA = :DESPESAS, DESCONTOS_NOTA_ENTRADA = :DESCONTOS, "
        " VALOR_ICMS_ST = ROUND(:ST, 2) WHERE ID_NOTA_DEVOLUCAO = :ID"),
              {despesas, descontos, st, devolucao});
}

namespace {

// Shares the find-or-create step with the material return, but sums the items' stored VALOR_TOTAL
// from the NORIX_PEC table and writes that sum as both products and total.
QVariant gerarDevolucaoGado(RoutineCall& call)
{
    Session& s = call.session;
    const QVariant devolucao = call.arg(0);
    const QVariant sequencial = notaDaDevolucao(s, devolucao, call.arg(1));
    const double produtos = numero(s.selectValue(QStringLiteral(
        "SELECT NVL(SUM(I.VALOR_TOTAL), 0) FROM NORIX_PEC.ITEM_NOTA_DEVOLUCAO I, NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E "
        " WHERE E.ID_NOTA_DEVOLUCAO = :ID AND I.ID_ENTRADA_NOTA_DEVOLUCAO = E.ID_ENTRADA_NOTA_DEVOLUCAO"), {devolucao}));
    s.execute(QStringLiteral("UPDATE NORIX_MAT.NOTA_SAIDA SET TOTAL_PRODUTOS = :P, VALOR_TOTAL = :T "
                             "WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"),
              {produtos, produtos, sequencial});
    return {};
}

// Starts from the invoice and looks up its return. The NF-e takes the totals stored on the
// invoice, so changed items need their amounts updated first.
QVariant validarNotaDevolucao(RoutineCall& call)
{
    Session& s = call.session;
    const QVariant sequencial = call.arg(0);
    // MAX makes the query return one row even when nothing matches, so an unknown invoice shows up
    // as null.
    const QVariant devolucao = s.selectValue(QStringLiteral(
        "SELECT MAX(ID_NOTA_DEVOLUCAO) FROM NORIX_MAT.NOTA_DEVOLUCAO WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"), {sequencial});
    if (!devolucao.isValid() || devolucao.isNull())
        raiseApplicationError(-20012, QStringLiteral("Nota de devolução não encontrada para a nota fiscal informada."));
    // Items that add up to nothing make no invoice; a return still without items is only a header.
    const QVariant valorItens = s.selectValue(QStringLiteral(
        "SELECT SUM(I.QUANTIDADE_DIGITADA * I.VALOR_UNITARIO) FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO I,"
        " NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E WHERE E.ID_NOTA_DEVOLUCAO = :ID"
        " AND I.ID_ENTRADA_NOTA_DEVOLUCAO = E.ID_ENTRADA_NOTA_DEVOLUCAO"), {devolucao});
    // The sum has no NVL, which keeps the two cases apart: no items give null and pass, while
    // items worth 0 give 0 and are refused.
    if (valorItens.isValid() && !valorItens.isNull() && valorItens.toDouble() <= 0)
        raiseApplicationError(-20014, QStringLiteral("Valor total da nota de devolução deve ser maior que zero."));
    nfeDaDevolucao(s, sequencial);   // a typed NF-e takes what the return's header says now
    return {};
}

// Parameters are required unless marked optional; dado in gerarDevolucao copes with the optional
// ones left out.
RoutineParameter numeroEntrada(const char* nome, bool opcional = false)
{
    return {QLatin1String(nome), BindDirection::In, OracleType::Number, opcional, {}};
}

} // namespace

// The order of the parameters is what call.arg counts on: argument 0 is the return in both GERAR
// routines but the invoice in VALIDAR_NOTA_DEVOLUCAO.
void register_norix_mat_pkg_nota_devolucao_geracao(Routines& routines)
{
    routines.add({QStringLiteral("NORIX_MAT.PKG_NOTA_DEVOLUCAO.GERAR_DEVOLUCAO"),
                  {numeroEntrada("P_ID_NOTA_DEVOLUCAO"), numeroEntrada("P_CODIGO_EMPRESA"),
                   numeroEntrada("P_SEQUENCIAL_NOTA_SAIDA", true), numeroEntrada("P_VALOR_IPI", true),
                   numeroEntrada("P_VALOR_IPI_DEVOLVIDO", true)},
                  std::nullopt, gerarDevolucao});
    routines.add({QStringLiteral("NORIX_MAT.PKG_NOTA_DEVOLUCAO.GERAR_DEVOLUCAO_GADO"),
                  {numeroEntrada("P_ID_NOTA_DEVOLUCAO"), numeroEntrada("P_CODIGO_EMPRESA")}, std::nullopt,
                  gerarDevolucaoGado});
    routines.add({QStringLiteral("NORIX_MAT.PKG_NOTA_DEVOLUCAO.VALIDAR_NOTA_DEVOLUCAO"),
                  {numeroEntrada("P_SEQUENCIAL_NOTA")}, std::nullopt, validarNotaDevolucao});
}

} // namespace server::packages
