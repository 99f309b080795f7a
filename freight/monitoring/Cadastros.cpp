/*
 * Finds a vehicle by its plate and adds up an order's boxes and weight by product, both through
 * the window's query methods. An unknown plate goes on the window's pending list, is written at
 * once or left for GravaInconsistencias depending on whether a transaction is open, and the search
 * then aborts. The weight sum applies one of three rules to each item and totals the results by
 * product code.
 */
#include "freight/monitoring/Cadastros.h"

#include "freight/monitoring/MonitoramentoViagens.h"
#include "globals/U_NORIX.h"
#include "core/Exceptions.h"
#include "platform/data/TDatabase.h"

#include <QMap>
#include <utility>
#include <cmath>

namespace freight {

namespace {

// Both sides lose dashes and blanks, so "ABC-1234" and "ABC 1234" meet as "ABC1234". If active
// vehicles share a plate, the ordering makes the lowest code the one taken.
const QString SqlVeiculoPlaca = QStringLiteral(R"(SELECT E.CODIGO_EQUIPAMENTO
  FROM NORIX_FRO.EQUIPAMENTO E
 WHERE REPLACE(TRIM(REPLACE(E.NUMERO_PLACA, '-', ' ')), ' ', '') = REPLACE(TRIM(REPLACE(:PLACA, '-', ' ')), ' ', '')
   AND E.ATIVO_INATIVO = 'A'
 ORDER BY E.CODIGO_EQUIPAMENTO)");

const QString SqlInconsistencia = QStringLiteral(R"(INSERT INTO NORIX_VEN.RETORNO_ROTEIRIZADOR_INCONSIS
  (ID_INCONSISTENCIA, SEQUENCIAL_ROMANEIO, DESCRICAO_INCONSISTENCIA, CODIGO_EMPRESA, DATA_IMPORTACAO, SEQUENCIAL_PEDIDO, PLACA)
VALUES (NORIX_VEN.SQ_RETORNO_ROTEIRIZADOR_INCON.NEXTVAL, :SEQUENCIAL_ROMANEIO, 'Veículo não cadastrado.', :CODIGO_EMPRESA,
        SYSDATE, 0, :PLACA))");

// The unit weight falls back from the average stock weight to the product's net weight and then to
// 0, which PesoPedido refuses when it has to divide by it.
const QString SqlItensPeso = QStringLiteral(R"(SELECT P.CODIGO_PRODUTO, NVL(I.EXPEDIDO, 0) EXPEDIDO, I.MODO_EMBARQUE,
       I.QUANTIDADE_EXPEDIDO, I.QUANTIDADE, I.QUANTIDADE_PESO, I.TIPO_UNIDADE_MEDIDA,
       NVL(NVL(I.PESO_MEDIO_ESTOQUE, P.PESO_LIQUIDO), 0) PESO_UNITARIO
  FROM NORIX_VEN.ITEM_PEDIDO I
  LEFT JOIN NORIX_VEN.PRODUTO P ON (P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO)
 WHERE I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
   AND EXISTS (SELECT 1 FROM NORIX_VEN.PEDIDO PE
                WHERE PE.SEQUENCIAL_PEDIDO = I.SEQUENCIAL_PEDIDO
                  AND PE.CODIGO_EMPRESA = :CODIGO_EMPRESA)
 ORDER BY P.CODIGO_PRODUTO)");

double numero(const QString& texto)
{
    return TMonitoramentoViagens::decimalPonto(texto).toDouble();
}

} // namespace

int LocalizaVeiculoPlaca(TMonitoramentoViagens& m, const QString& placa, double empresa, double romaneio)
{
    const QList<Linha> veiculos = m.LeLinhas(SqlVeiculoPlaca, {{QStringLiteral("PLACA"), placa}});
    if (!veiculos.isEmpty())
        return int(numero(veiculos.first()["CODIGO_EQUIPAMENTO"]));
    m.inconsistenciasPendentes.append({{QStringLiteral("SEQUENCIAL_ROMANEIO"), romaneio},
                                       {QStringLiteral("CODIGO_EMPRESA"), empresa},
                                       {QStringLiteral("PLACA"), placa}});
    // Written at once when nothing is open; inside the caller's import, once that has ended, so
    // that the row stays without committing half an import.
    if (!m.Base().InTransaction())
        GravaInconsistencias(m);
    m.exibirLog(QStringLiteral("Atenção! Veículo não cadastrado, verifique no console de integração"), CorLog::Vermelho);
    core::Abort();
}

void GravaInconsistencias(TMonitoramentoViagens& m)
{
    // The list is emptied before the first insert, so a later call does not write the same rows
    // again.
    const auto pendentes = std::exchange(m.inconsistenciasPendentes, {});
    for (const auto& valores : pendentes)
        m.Executa(SqlInconsistencia, valores);
}

QList<PesoProduto> PesoPedido(TMonitoramentoViagens& m, double empresa, double pedido)
{
    struct Soma {
        double caixas = 0, peso = 0;
    };
    QMap<QString, Soma> produtos;
    for (const Linha& i : m.LeLinhas(SqlItensPeso, {{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido},
                                                    {QStringLiteral("CODIGO_EMPRESA"), empresa}})) {
        const bool expedido = i["EXPEDIDO"] == u"1" && i["MODO_EMBARQUE"] != u"b";
        const double quantidade = numero(i["QUANTIDADE"]);
        const double unitario = numero(i["PESO_UNITARIO"]);
        double caixas = 0, peso = 0;
        if (expedido) {
            const double expedidas = numero(i["QUANTIDADE_EXPEDIDO"]), pesadas = numero(i["QUANTIDADE_PESO"]);
            // A shipped figure of 0 counts as not filled in and the ordered quantity stands in: 12
            // boxes shipped, 0 weighed and 100 ordered give 12 boxes and a weight of 100.
            caixas = expedidas != 0 ? expedidas : quantidade;
            peso = pesadas != 0 ? pesadas : quantidade;
        } else if (i["TIPO_UNIDADE_MEDIDA"] == u"u") {
            // Here the quantity counts boxes and the weight is derived: 10 at 2.5 each give 10
            // boxes and 25.
            caixas = i["QUANTIDADE"].isEmpty() ? 1 : quantidade;
            peso = quantidade * unitario;
        } else {
            if (unitario == 0)
                throw core::Exception(QStringLiteral("Atenção, o produto ") + i["CODIGO_PRODUTO"]
                                      + QStringLiteral(" do pedido ") + QString::number(qint64(pedido))
                                      + QStringLiteral(" não possui peso médio nem peso líquido: não é possível contar "
                                                       "as suas caixas"));
            // Here the quantity is a weight: 250 at 20 a box give 12.5 boxes, and 5 at 20 give
            // 0.25, raised to 1.
            caixas = std::max(1.0, quantidade / unitario);
            peso = quantidade;
        }
        Soma& s = produtos[i["CODIGO_PRODUTO"]];
        s.caixas += caixas;
        s.peso += peso;
    }
    QList<PesoProduto> r;
    // Rounding comes after the sum: two items of 12.4 boxes total 24.8 and go out as "25.00",
    // where rounding each first would give 24.
    for (auto p = produtos.cbegin(); p != produtos.cend(); ++p)
        r.append({p.key(), QString::number(std::round(p->caixas), 'f', 2), QString::number(p->peso, 'f', 2),
                  QStringLiteral("0")});
    return r;
}

} // namespace freight
