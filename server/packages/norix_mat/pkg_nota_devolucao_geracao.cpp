// The return invoice of a purchase return, as the server builds it.
// GERAR_DEVOLUCAO(return, company[, invoice 0, IPI, returned IPI]): creates the outgoing invoice of a
// material return on its first call (next sequence and NF-e number of the company, status 'D', a
// stand-alone invoice in the national currency, so the invoice windows open it) and
// on every call brings its amounts up to date from the items and the header: products, expenses,
// discount, IPI, freight and ICMS ST. The return row gets the invoice's keys, the expenses and
// discount it carries and the items' ICMS ST.
// GERAR_DEVOLUCAO_GADO(return, company): the same for a livestock return, from its livestock items.
// VALIDAR_NOTA_DEVOLUCAO(invoice): refuses a return invoice whose items add up to nothing.
#include "server/packages/norix_mat/nota_devolucao.h"

namespace server::packages {

namespace {

double numero(const QVariant& v)
{
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

// Creates the invoice when the return has none; returns its sequence.
QVariant notaDaDevolucao(Session& s, const QVariant& devolucao, const QVariant& empresa)
{
    const QVariant existe = s.selectValue(QStringLiteral("SELECT COUNT(*) FROM NORIX_MAT.NOTA_DEVOLUCAO "
                                                         "WHERE ID_NOTA_DEVOLUCAO = :ID"), {devolucao});
    if (existe.toInt() == 0)
        raiseApplicationError(-20011, QStringLiteral("Devolução não encontrada."));
    QVariant sequencial = s.selectValue(QStringLiteral(
        "SELECT D.SEQUENCIAL_NOTA_SAIDA FROM NORIX_MAT.NOTA_DEVOLUCAO D, NORIX_MAT.NOTA_SAIDA N "
        "WHERE D.ID_NOTA_DEVOLUCAO = :ID AND N.SEQUENCIAL_NOTA_SAIDA = D.SEQUENCIAL_NOTA_SAIDA"), {devolucao});
    if (sequencial.isValid() && !sequencial.isNull())
        return sequencial;
    sequencial = s.selectValue(QStringLiteral("SELECT GREATEST(NORIX_MAT.SQ_NOTA_SAIDA.NEXTVAL, NVL(MAX(SEQUENCIAL_NOTA_SAIDA), 0) + 1) FROM NORIX_MAT.NOTA_SAIDA"));
    const QVariant numero = s.selectValue(QStringLiteral(
        "SELECT NVL(D.NUMERO_NOTA_SAIDA, NORIX_MAT.GERAR_NUMERO_NFE(:EMPRESA, 'DE')) FROM NORIX_MAT.NOTA_DEVOLUCAO D "
        "WHERE D.ID_NOTA_DEVOLUCAO = :ID"), {empresa, devolucao});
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
    s.execute(QStringLiteral("UPDATE NORIX_MAT.NOTA_DEVOLUCAO SET SEQUENCIAL_NOTA_SAIDA = :SEQ, NUMERO_NOTA_SAIDA = :NUMERO "
                             "WHERE ID_NOTA_DEVOLUCAO = :ID"),
              {sequencial, numero, devolucao});
    return sequencial;
}

QVariant gerarDevolucao(RoutineCall& call)
{
    const QVariant sequencial = notaDaDevolucao(call.session, call.arg(0), call.arg(1));
    const auto dado = [&](int i) {
        return call.args.size() > std::size_t(i) && call.arg(i).isValid() && !call.arg(i).isNull() ? call.arg(i) : QVariant();
    };
    atualizaNotaDevolucao(call.session, call.arg(0), sequencial, dado(3), dado(4));
    return {};
}

} // namespace

void atualizaNotaDevolucao(Session& s, const QVariant& devolucao, const QVariant& sequencial, const QVariant& valorIpi,
                           const QVariant& valorIpiDevolvido)
{
    const QString itens = QStringLiteral(
        "  FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO I, NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E "
        " WHERE E.ID_NOTA_DEVOLUCAO = :ID AND I.ID_ENTRADA_NOTA_DEVOLUCAO = E.ID_ENTRADA_NOTA_DEVOLUCAO");
    const auto soma = [&](const char* expressao) {
        return numero(s.selectValue(QStringLiteral("SELECT NVL(SUM(%1), 0)").arg(QLatin1String(expressao)) + itens,
                                    {devolucao}));
    };
    const double produtos = soma("ROUND(I.QUANTIDADE_DIGITADA * I.VALOR_UNITARIO, 2)");
    const double frete = soma("I.VALOR_FRETE");
    const double st = soma("I.VALOR_ICMS_ST");
    // The caller's sums win; without them (no items on the screen) the items' own.
    const double ipi = valorIpi.isValid() ? numero(valorIpi) : soma("I.VALOR_IPI");
    const double ipiDevolvido = valorIpiDevolvido.isValid() ? numero(valorIpiDevolvido) : soma("I.VALOR_IPI_DEVOLVIDO");
    const auto cabecalho = [&](const char* coluna) {
        return numero(s.selectValue(QStringLiteral("SELECT NVL(%1, 0) FROM NORIX_MAT.NOTA_DEVOLUCAO WHERE ID_NOTA_DEVOLUCAO = :ID")
                                        .arg(QLatin1String(coluna)), {devolucao}));
    };
    const double despesas = cabecalho("DESPESAS_ACESSORIAS");
    const double descontos = cabecalho("DESCONTOS");
    const double total = produtos + ipi + ipiDevolvido + frete + despesas - descontos + st;
    s.execute(QStringLiteral(
        "UPDATE NORIX_MAT.NOTA_SAIDA SET TOTAL_PRODUTOS = ROUND(:PRODUTOS, 2), VALOR_TOTAL = ROUND(:TOTAL, 2), "
        " DESPESAS_ACESSORIAS = :DESPESAS, DESCONTO_VALOR = :DESCONTOS WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"),
              {produtos, total, despesas, descontos, sequencial});
    s.execute(QStringLiteral(
        "UPDATE NORIX_MAT.NOTA_DEVOLUCAO SET DESP_ACESSORIAS_NOTA_ENTRADA = :DESPESAS, DESCONTOS_NOTA_ENTRADA = :DESCONTOS, "
        " VALOR_ICMS_ST = ROUND(:ST, 2) WHERE ID_NOTA_DEVOLUCAO = :ID"),
              {despesas, descontos, st, devolucao});
}

namespace {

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

QVariant validarNotaDevolucao(RoutineCall& call)
{
    Session& s = call.session;
    const QVariant sequencial = call.arg(0);
    const QVariant devolucao = s.selectValue(QStringLiteral(
        "SELECT MAX(ID_NOTA_DEVOLUCAO) FROM NORIX_MAT.NOTA_DEVOLUCAO WHERE SEQUENCIAL_NOTA_SAIDA = :SEQ"), {sequencial});
    if (!devolucao.isValid() || devolucao.isNull())
        raiseApplicationError(-20012, QStringLiteral("Nota de devolução não encontrada para a nota fiscal informada."));
    // Items that add up to nothing make no invoice; a return still without items is only a header.
    const QVariant valorItens = s.selectValue(QStringLiteral(
        "SELECT SUM(I.QUANTIDADE_DIGITADA * I.VALOR_UNITARIO) FROM NORIX_MAT.ITEM_NOTA_DEVOLUCAO I,"
        " NORIX_MAT.ENTRADA_NOTA_DEVOLUCAO E WHERE E.ID_NOTA_DEVOLUCAO = :ID"
        " AND I.ID_ENTRADA_NOTA_DEVOLUCAO = E.ID_ENTRADA_NOTA_DEVOLUCAO"), {devolucao});
    if (valorItens.isValid() && !valorItens.isNull() && valorItens.toDouble() <= 0)
        raiseApplicationError(-20014, QStringLiteral("Valor total da nota de devolução deve ser maior que zero."));
    return {};
}

RoutineParameter numeroEntrada(const char* nome, bool opcional = false)
{
    return {QLatin1String(nome), BindDirection::In, OracleType::Number, opcional, {}};
}

} // namespace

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
