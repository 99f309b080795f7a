/*
 * Registers orders and vehicles with Ravex, together with the records they depend on, and keeps
 * the id Ravex answers for each in the system's own tables. An operation reads the order or
 * vehicle into a CadastroRavex, sends what still has no id, and reads the row again so that the
 * next step sees the ids just stored. The order of the steps therefore follows the dependencies:
 * customer type, state, city, customer, products, order, items; or fleet type, carrier, vehicle. A
 * failed step ends the operation, while ids already stored stay and let a later run skip those
 * steps.
 */
#include "freight/monitoring/CadastrosRavex.h"

#include "freight/monitoring/Cadastros.h"
#include "freight/monitoring/ChamadaRavex.h"
#include "globals/U_NORIX.h"

#include <QJsonObject>
#include <QSet>
#include <functional>

namespace freight {

namespace {

using ravex::Chamada;
using ravex::Resultado;

// The order with the customer the goods go to, its type (none: no row) and its delivery place.
// The point's state, city and their Ravex ids are the delivery place's when it has a state.
const QString SqlPedido = QStringLiteral(R"(SELECT PE.SEQUENCIAL_PEDIDO, PE.DATA_ENTREGA, PE.DATA_EMISSAO, PE.OBSERVACAO,
       (SELECT SUM(NVL(I.QUANTIDADE, 0) * NVL(I.VALOR_UNITARIO, 0)) FROM NORIX_VEN.ITEM_PEDIDO I
         WHERE I.SEQUENCIAL_PEDIDO = PE.SEQUENCIAL_PEDIDO) VALOR,
       C.CODIGO_CLIENTE, C.CGC, C.INSCRICAO_ESTADUAL, C.RAZAO_SOCIAL, EN.EMAIL E_MAIL, EN.EMAIL CONTATO, C.TELEFONE,
       CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.ENDERECO ELSE LE.ENDERECO END ENDERECO_PONTO,
       CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.NUMERO ELSE LE.NUMERO END NUMERO_PONTO,
       CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.BAIRRO ELSE LE.BAIRRO END BAIRRO_PONTO,
       CASE WHEN LE.SEQUENCIAL_LOCAL_ENTREGA IS NULL THEN C.CEP ELSE LE.CEP END CEP_PONTO,
       NVL(LE.LATITUDE, NVL(C.LATITUDE, '0')) LATITUDE, NVL(LE.LONGITUDE, NVL(C.LONGITUDE, '0')) LONGITUDE,
       CASE WHEN LE.UF IS NULL THEN C.UF ELSE LE.UF END UF,
       CASE WHEN LE.UF IS NULL THEN C.CIDADE ELSE LE.CIDADE END CIDADE,
       CASE WHEN LE.UF IS NULL THEN C.ID_CIDADE_RAVEX ELSE LE.ID_CIDADE_RAVEX END ID_CIDADE_RAVEX,
       CASE WHEN LE.UF IS NULL THEN C.ID_UF_RAVEX ELSE LE.ID_UF_RAVEX END ID_UF_RAVEX,
       CASE WHEN LE.UF IS NULL THEN 'cliente' ELSE 'localEntrega' END IDENTIFICAUF,
       LE.SEQUENCIAL_LOCAL_ENTREGA, TC.ID_INTEGRACAO_RAVEX GRUPOREFERENCIAID, C.ID_INTEGRACAO_RAVEX PONTOREFERENCIAID,
       PE.ID_INTEGRACAO_RAVEX PED_INTEGRACAO_RAVEX
  FROM NORIX_VEN.PEDIDO PE
 INNER JOIN NORIX_FIN.CLIENTE C ON (C.CODIGO_CLIENTE = NVL(PE.CODIGO_CLIENTE_REMESSA, PE.CODIGO_CLIENTE))
 INNER JOIN NORIX_FIN.TIPO_CLIENTE TC ON (TC.SEQUENCIAL_TIPO_CLIENTE = C.SEQUENCIAL_TIPO_CLIENTE)
  LEFT JOIN NORIX_VEN.ENTIDADE EN ON (EN.ID_ENTIDADE = C.ID_ENTIDADE)
  LEFT JOIN NORIX_VEN.LOCAL_ENTREGA LE ON (LE.SEQUENCIAL_LOCAL_ENTREGA = PE.SEQUENCIAL_LOCAL_ENTREGA)
 WHERE PE.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND PE.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO)");

// Gives the customer's and the customer type's Ravex ids under names of their own; enviaPedido
// tests these for emptiness to decide whether the type and the customer still have to be sent. The
// inner join means a customer without a type yields no row.
const QString SqlValidaCliente = QStringLiteral(R"(SELECT C.CODIGO_CLIENTE, C.SEQUENCIAL_TIPO_CLIENTE,
       C.ID_INTEGRACAO_RAVEX CLIENTE_INTEGRACAO_RAVEX, TC.ID_INTEGRACAO_RAVEX TIPO_CLIENTE_INTEGRACAO_RAVEX,
       TC.DESCRICAO DESCRICAO_TIPO_CLIENTE
  FROM NORIX_FIN.CLIENTE C
 INNER JOIN NORIX_FIN.TIPO_CLIENTE TC ON (TC.SEQUENCIAL_TIPO_CLIENTE = C.SEQUENCIAL_TIPO_CLIENTE)
 WHERE C.CODIGO_CLIENTE = :CODIGO_CLIENTE)");

// Each item comes with three Ravex ids: its own, its order's and its product's. The last two are
// filled in by earlier steps of the same run, so rows read before those steps are out of date for
// sending items.
const QString SqlItemPedido = QStringLiteral(R"(SELECT I.QUANTIDADE, I.VALOR_UNITARIO, I.SEQUENCIAL_ITEM_PEDIDO,
       I.ID_INTEGRACAO_RAVEX ITEM_INTEGRACAO_RAVEX, PE.ID_INTEGRACAO_RAVEX PED_INTEGRACAO_RAVEX,
       P.ID_INTEGRACAO_RAVEX PROD_INTEGRACAO_RAVEX, P.CODIGO_PRODUTO, P.SEQUENCIAL_PRODUTO, P.DESCRICAO,
       P.UNIDADE_MEDIDA_INDEA, P.PESO_BRUTO, P.PESO_LIQUIDO
  FROM NORIX_VEN.ITEM_PEDIDO I
 INNER JOIN NORIX_VEN.PEDIDO PE ON (PE.SEQUENCIAL_PEDIDO = I.SEQUENCIAL_PEDIDO)
 INNER JOIN NORIX_VEN.PRODUTO P ON (P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO)
 WHERE PE.CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND I.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO
 ORDER BY I.SEQUENCIAL_ITEM_PEDIDO)");

// The equipment with its owner (the carrier) and its fleet type; the type's tare is the greatest
// of its equipment.
const QString SqlVeiculo = QStringLiteral(R"(SELECT E.CODIGO_EQUIPAMENTO, E.NUMERO_PLACA, E.NUMERO_PATRIMONIO FROTA, E.TARA_KG,
       CASE WHEN E.TIPO_RODADO IN ('02', '05') THEN 2 ELSE 3 END TIPO_RODADO, E.ID_INTEGRACAO_RAVEX EQUIPAMENTOID,
       PR.CODIGO_PROPRIETARIO, PR.CNPJ_CPF, PR.DESCRICAO NOME, PR.ID_INTEGRACAO_RAVEX TRANSPORTADORID,
       TF.CODIGO_TIPO, TF.ID_INTEGRACAO_RAVEX TIPOVEICULOID, TF.CAPACIDADE_M3, TF.CAPACIDADE_KG,
       (SELECT MAX(E2.TARA_KG) FROM NORIX_FRO.V_EQUIPAMENTO E2 WHERE E2.CODIGO_TIPO = TF.CODIGO_TIPO) TARA_TIPO
  FROM NORIX_FRO.V_EQUIPAMENTO E
 INNER JOIN NORIX_FRO.PROPRIETARIO PR ON (PR.CODIGO_PROPRIETARIO = E.CODIGO_PROPRIETARIO)
 INNER JOIN NORIX_FRO.TIPO_FROTA TF ON (TF.CODIGO_TIPO = E.CODIGO_TIPO)
 WHERE E.CODIGO_EQUIPAMENTO = :CODIGO_EQUIPAMENTO)");

// The orders to send are those listed in CLAUSULA_IN under key 1, so that list must be filled
// before the operation starts. With no matching row there, the operation ends without sending
// anything.
const QString SqlPedidosChave = QStringLiteral(R"(SELECT SEQUENCIAL_PEDIDO FROM NORIX_VEN.PEDIDO
 WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA
   AND EXISTS (SELECT 1 FROM NORIX.CLAUSULA_IN CI WHERE CI.CHAVE = 1 AND CI.NUMERO = PEDIDO.SEQUENCIAL_PEDIDO)
 ORDER BY SEQUENCIAL_PEDIDO)");

// Keeps the digits and cuts the result to the given length, counting from the left: "78.000-000"
// becomes "78000000". A text without digits gives an empty one.
QString digitos(const QString& texto, int maximo)
{
    QString r;
    for (QChar ch : texto)
        if (ch.isDigit())
            r += ch;
    return r.left(maximo);
}

QString ponto(const QString& texto)
{
    return TMonitoramentoViagens::decimalPonto(texto);
}

// Goes through an integer because QString::number on a double keeps six significant digits by
// default: 1234567 would come out as "1.23457e+06". Any fraction is dropped.
QString chave(double valor)
{
    return QString::number(qint64(valor));
}

// An empty date goes out as a JSON null, not as an empty text or an invented date.
QJsonValue dataOuNulo(const Linha& l, const char* campo)
{
    const std::optional<core::TDateTime> d = l.momento(campo);
    if (!d)
        return QJsonValue::Null;
    return TMonitoramentoViagens::dataIso(*d);
}

// Writes the log row of a registration or look-up that succeeded, with operation 0; changes of
// existing records are logged by altera with operation 1. The identifier and the key differ from
// step to step, so the caller chooses them.
void logSucesso(TMonitoramentoViagens& m, const Chamada& c, const Resultado& r, const QString& identificador,
                const QString& chaveLog)
{
    m.GravarLogIntegracao(c.recurso, 0, identificador, r.texto, QString::fromUtf8(c.corpo), chaveLog, r.status, m.vIdApi);
}

QString falhaPadrao()
{
    return QStringLiteral(", verifique no console de integração");
}

} // namespace

// Loads the order and then its customer into the shared record. It returns false when either query
// finds nothing, which also covers an order of another company or a customer without a type, since
// the queries join on these. It shows no message itself: enviaPedido does that, and ObterCidade
// just passes the false on. Calling it again is how the steps pick up ids stored meanwhile, and it
// replaces c.pedido and c.cliente as a whole.
bool AbrePedidoRavex(TMonitoramentoViagens& m, CadastroRavex& c)
{
    const QList<Linha> pedidos = m.LeLinhas(SqlPedido, {{QStringLiteral("SEQUENCIAL_PEDIDO"), c.vSequencialPedido}});
    if (pedidos.isEmpty())
        return false;
    c.pedido = pedidos.first();
    // What the service reads of the point: the address with its number, a blank district at least,
    // the CEP's and the telephone's digits.
    Linha& p = c.pedido;
    const QString numero = p["NUMERO_PONTO"].trimmed();
    // Street and number become one text: "Rua A" with "12" gives "Rua A, 12", and without a number
    // the street stands alone with no trailing comma.
    p.define("ENDERECO", numero.isEmpty() ? p["ENDERECO_PONTO"] : p["ENDERECO_PONTO"] + QStringLiteral(", ") + numero);
    p.define("BAIRRO", p["BAIRRO_PONTO"].isEmpty() ? QStringLiteral(" ") : p["BAIRRO_PONTO"]);
    p.define("CEP", digitos(p["CEP_PONTO"], 10));
    p.define("TELEFONE", digitos(p["TELEFONE"], 20));
    // Asked with the customer code from the order row, which is the consignee's when the order has
    // one, so the ids checked belong to the customer the goods go to.
    const QList<Linha> clientes = m.LeLinhas(SqlValidaCliente, {{QStringLiteral("CODIGO_CLIENTE"), p["CODIGO_CLIENTE"].toDouble()}});
    if (clientes.isEmpty())
        return false;
    c.cliente = clientes.first();
    c.vCodigoCliente = c.cliente["CODIGO_CLIENTE"].toDouble();
    c.vSequencialTipoCliente = c.cliente["SEQUENCIAL_TIPO_CLIENTE"].toDouble();
    return true;
}

// Reads the items anew at each call; enviaPedido relies on this to see the product and order ids
// stored between its two passes.
QList<Linha> ItensPedidoRavex(TMonitoramentoViagens& m, double pedido)
{
    return m.LeLinhas(SqlItemPedido, {{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido}});
}

// False when the vehicle has no row, which includes one without an owner or a fleet type, because
// the query joins both. In that case c.veiculo keeps what it held before.
bool AbreVeiculoRavex(TMonitoramentoViagens& m, CadastroRavex& c)
{
    const QList<Linha> v = m.LeLinhas(SqlVeiculo, {{QStringLiteral("CODIGO_EQUIPAMENTO"), c.vCodigoEquipamento}});
    if (v.isEmpty())
        return false;
    c.veiculo = v.first();
    return true;
}

// Follows the pattern shared by the registrations here: build the call, send it, store the id
// answered in r.dado, and then show the green line and log. The type read by AbrePedidoRavex must
// already be in the record. The id is stored on the customer type, so other customers of that type
// find it there and the group is not sent again for them.
bool enviarGrupoReferencia(TMonitoramentoViagens& m, CadastroRavex& c, double, const QString& ARecurso)
{
    m.exibirLog(QStringLiteral("Enviando Tipo de Cliente..."));
    // The order's own customer type names the group.
    const Chamada ch{ARecurso, "POST", {}, QString(),
                     ravex::corpo(QJsonObject{{"nome", c.cliente["DESCRICAO_TIPO_CLIENTE"]}}),
                     QStringLiteral("Envio de Grupo de Referência Pendente"),
                     QStringLiteral("Atenção! Falha no Envio do Grupo de Referência - "), falhaPadrao()};
    const QString chaveAntes = c.cliente["TIPO_CLIENTE_INTEGRACAO_RAVEX"];
    const Resultado r = ravex::chama(m, ch);
    // The store runs only after a successful call, and both must succeed before the step counts as
    // done. Returning early keeps the success line and log row from being written for an id that
    // was not kept.
    if (!r.sucesso
        || !ravex::grava(m, QStringLiteral("UPDATE NORIX_FIN.TIPO_CLIENTE SET ID_INTEGRACAO_RAVEX = :ID "
                                           "WHERE SEQUENCIAL_TIPO_CLIENTE = :CHAVE"),
                         r.dado, c.vSequencialTipoCliente))
        return false;
    m.exibirLog(QStringLiteral("Tipo de Cliente enviado com sucesso..."), CorLog::Verde);
    logSucesso(m, ch, r, QStringLiteral("Confirmação de Envio do Grupo de Referência Concluído"), chaveAntes);
    return true;
}

namespace {

// The state or city id goes on the delivery place when the point's state is the place's.
bool gravaLocal(TMonitoramentoViagens& m, const CadastroRavex& c, const QString& coluna, const QString& id)
{
    // This must mirror the CASE expressions of SqlPedido. An id written on the other table would
    // not be read back by the next AbrePedidoRavex, and the point would still look as if it had no
    // state or city.
    const bool local = c.pedido["IDENTIFICAUF"] == u"localEntrega" && !c.pedido["SEQUENCIAL_LOCAL_ENTREGA"].isEmpty();
    // The column name is joined into the text because a bind variable can carry a value but not a
    // name. Callers pass one of two fixed column names; the id and the key stay bound.
    const QString sql = local ? QStringLiteral("UPDATE NORIX_VEN.LOCAL_ENTREGA SET ") + coluna
                                    + QStringLiteral(" = :ID WHERE SEQUENCIAL_LOCAL_ENTREGA = :CHAVE")
                              : QStringLiteral("UPDATE NORIX_FIN.CLIENTE SET ") + coluna
                                    + QStringLiteral(" = :ID WHERE CODIGO_CLIENTE = :CHAVE");
    return ravex::grava(m, sql, id, local ? c.pedido["SEQUENCIAL_LOCAL_ENTREGA"].toDouble() : c.vCodigoCliente);
}

// Shared by the state and city look-ups: asks, stores the id on the record the point's address
// comes from, and logs under the order's number. False stops the order; true means that the id was
// stored or that the service has no such place.
bool obtemLocal(TMonitoramentoViagens& m, CadastroRavex& c, const QString& ARecurso, const Chamada& ch,
                const QString& coluna, const QString& sucesso, const QString& identificador)
{
    // A step before that failed in this run leaves the look-up undone.
    if (m.vErro)
        return false;
    const Resultado r = ravex::chama(m, ch);
    // A place that is not found is no failure here and leaves its id empty. For a city, the gap is
    // caught later by enviarPontoReferencia, which refuses to register a customer without a city
    // id.
    if (r.ausente)
        return true;
    if (!r.sucesso || !gravaLocal(m, c, coluna, r.dado))
        return false;
    m.exibirLog(sucesso, CorLog::Verde);
    logSucesso(m, ch, r, identificador, chave(c.vSequencialPedido));
    return true;
}

} // namespace

// Looks the state up by its abbreviation, with the country fixed to Brazil. The order must already
// be loaded, since the abbreviation is the delivery place's when that has one and the customer's
// otherwise.
bool ObterEstado(TMonitoramentoViagens& m, CadastroRavex& c, double, const QString& ARecurso)
{
    m.exibirLog(QStringLiteral("Buscando Estado..."));
    Chamada ch{ARecurso, "GET", {{QStringLiteral(":sigla"), c.pedido["UF"]}, {QStringLiteral(":pais"), QStringLiteral("Brasil")}},
               QString(), "{}", QStringLiteral("Localiza ObterEstado Pendente"), QStringLiteral("Atenção! Falha no ObterEstado - "),
               falhaPadrao()};
    ch.campoId = QStringLiteral("id");
    // The look-up can end as "not there", which obtemLocal treats as a finished step with nothing
    // to store.
    ch.ausente = QStringLiteral("Estado não encontrada");
    return obtemLocal(m, c, ARecurso, ch, QStringLiteral("ID_UF_RAVEX"), QStringLiteral("Estado encontrado com sucesso..."),
                      QStringLiteral("ObterEstado"));
}

// Searches the city by its name within a state id, so it has to run after ObterEstado whenever the
// state id was missing. The name and the state id come from the same record, delivery place or
// customer, so they belong together.
bool ObterCidade(TMonitoramentoViagens& m, CadastroRavex& c, double, const QString& ARecurso)
{
    m.exibirLog(QStringLiteral("Buscando Cidade..."));
    // The order read again: a state id stored just before must be the one asked with.
    if (!AbrePedidoRavex(m, c))
        return false;
    Chamada ch{ARecurso, "GET",
               {{QStringLiteral(":estadoId"), c.pedido["ID_UF_RAVEX"]}, {QStringLiteral(":nome"), c.pedido["CIDADE"]}},
               QString(), "{}", QStringLiteral("Localiza ObterCidade Pendente"), QStringLiteral("Atenção! Falha no ObterCidade - "),
               falhaPadrao()};
    ch.campoId = QStringLiteral("id");
    ch.ausente = QStringLiteral("Cidade não encontrada");
    return obtemLocal(m, c, ARecurso, ch, QStringLiteral("ID_CIDADE_RAVEX"), QStringLiteral("Cidade encontrado com sucesso..."),
                      QStringLiteral("ObterCidade"));
}

namespace {

// The order's customer as a reference point, as it is registered and changed.
QJsonObject pontoReferencia(const Linha& p)
{
    // The row must have gone through AbrePedidoRavex, which composes the address and reduces the
    // CEP and telephone to digits. The city id is not part of this object: the registration adds
    // it itself, and the change goes without it.
    return QJsonObject{
        {"codigo", SemDecimais(p["CODIGO_CLIENTE"])},
        {"tipoPessoa", QStringLiteral("F")},
        {"cnPjCpf", p["CGC"]},
        {"numeroIdentificacao", p["INSCRICAO_ESTADUAL"]},
        {"nome", p["RAZAO_SOCIAL"]},
        {"telefone", p["TELEFONE"]},
        {"email", p["E_MAIL"]},
        {"contato", p["E_MAIL"]},
        {"endereco", p["ENDERECO"]},
        {"complemento", QString()},
        {"bairro", p["BAIRRO"]},
        {"cep", p["CEP"]},
        {"latitude", p["LATITUDE"]},
        {"longitude", p["LONGITUDE"]},
        {"grupoReferenciaId", p["GRUPOREFERENCIAID"]},
    };
}

// A change of a record Ravex holds, sent to the record's own id (the call's key): without the id
// there is no address, and nothing is sent. On success the id answered is stored through `sql` and
// an alteration row written with the identifier and key `registro` gives.
bool altera(TMonitoramentoViagens& m, Chamada ch, const QString& semId, const QString& sql, double chaveRegistro,
            const QString& sucesso, const std::function<QPair<QString, QString>(const Resultado&)>& registro)
{
    // No call is made in this case, so the error flag and the red line have to be set here.
    if (ch.sufixo.isEmpty()) {
        m.vErro = true;
        m.exibirLog(semId, CorLog::Vermelho);
        return false;
    }
    // Marks the call as a change, matching the 1 written in the log row below. The call was taken
    // by value, so the caller's copy is not touched.
    ch.operacao = 1;
    const Resultado r = ravex::chama(m, ch);
    if (!r.sucesso || !ravex::grava(m, sql, r.dado, chaveRegistro))
        return false;
    m.exibirLog(sucesso, CorLog::Verde);
    // Asked for only now because the identifier or the key may be the id just answered: the
    // customer's change logs it as the key, the vehicle's as the identifier.
    const auto [identificador, chaveLog] = registro(r);
    m.GravarLogIntegracao(ch.recurso, 1, identificador, r.texto, QString::fromUtf8(ch.corpo), chaveLog, r.status, m.vIdApi);
    return true;
}

} // namespace

// Registers the order's customer as a reference point and keeps the id on the customer. It needs
// the group id and the city id in c.pedido, so the order has to be read again after the steps that
// store them.
bool enviarPontoReferencia(TMonitoramentoViagens& m, CadastroRavex& c, double, const QString& ARecurso)
{
    m.exibirLog(QStringLiteral("Enviando Ponto de Referencia..."));
    const Linha& p = c.pedido;
    // Reached when the city look-up ended without finding the place. The check comes before the
    // call, so nothing is sent for such a customer, and the flag marks the run as failed.
    if (p["ID_CIDADE_RAVEX"].isEmpty()) {
        m.vErro = true;
        m.exibirLog(QStringLiteral("cidadeId não encontrada, verifique se a cidade informada do cliente possui cadastro na "
                                   "plataforma Ravex e envie novamente."),
                    CorLog::Vermelho);
        return false;
    }
    QJsonObject o = pontoReferencia(p);
    o.insert("cidadeId", p["ID_CIDADE_RAVEX"]);
    const Chamada ch{ARecurso, "POST", {}, QString(), ravex::corpo(o), QStringLiteral("Envio de Ponto de Referência Pendente"),
                     QStringLiteral("Atenção! Falha no Envio do Ponto de Referência - "), falhaPadrao()};
    const Resultado r = ravex::chama(m, ch);
    if (!r.sucesso
        || !ravex::grava(m, QStringLiteral("UPDATE NORIX_FIN.CLIENTE SET ID_INTEGRACAO_RAVEX = :ID WHERE CODIGO_CLIENTE = :CHAVE"),
                         r.dado, c.vCodigoCliente))
        return false;
    m.exibirLog(QStringLiteral("Ponto de Referência enviado com sucesso..."), CorLog::Verde);
    logSucesso(m, ch, r, QStringLiteral("Envio de Ponto de Referência Concluído"), r.dado);
    return true;
}

// Changes a customer Ravex already holds, using its stored id as the call's suffix; when that is
// empty, altera sends nothing and asks for the order to be sent first. The caller must have loaded
// c.pedido and c.vCodigoCliente through AbrePedidoRavex.
bool alterarPontoReferencia(TMonitoramentoViagens& m, CadastroRavex& c, double, const QString& ARecurso)
{
    m.exibirLog(QStringLiteral("Alterando Ponto de Referência..."));
    const Linha& p = c.pedido;
    // A refusal's failure record names the load, as this change's own pending row does.
    Chamada ch{ARecurso, "PUT", {}, p["PONTOREFERENCIAID"], ravex::corpo(pontoReferencia(p)), m.chaveRomaneio(),
               QStringLiteral("Atenção! Falha na Alteração do Ponto de Referência - "), QString()};
    ch.campoId = QStringLiteral("id");
    return altera(m, ch, QStringLiteral("Atenção! O cliente não é ponto de referência na Ravex: envie o pedido primeiro"),
                  QStringLiteral("UPDATE NORIX_FIN.CLIENTE SET ID_INTEGRACAO_RAVEX = :ID WHERE CODIGO_CLIENTE = :CHAVE"),
                  c.vCodigoCliente, QStringLiteral("Ponto de Referência alterado com sucesso..."),
                  [](const Resultado& r) { return qMakePair(QStringLiteral("Update de Ponto de Referência Concluído"), r.dado); });
}

// The caller sets c.item and c.vSequencialProduto together. The data sent comes from the first and
// the row updated is chosen by the second, so if they named different products the id would be
// stored on the wrong one.
bool enviarProdutos(TMonitoramentoViagens& m, CadastroRavex& c, double, const QString& ARecurso)
{
    const QString produto = chave(c.vSequencialProduto);
    m.exibirLog(QStringLiteral("Enviando Produto: ") + produto);
    const Linha& i = c.item;
    const QJsonObject o{
        {"codigo", i["CODIGO_PRODUTO"]},
        {"descricao", i["DESCRICAO"]},
        {"unidade", i["UNIDADE_MEDIDA_INDEA"]},
        {"pesoLiquido", ponto(i["PESO_LIQUIDO"])},
        {"pesoBruto", ponto(i["PESO_BRUTO"])},
    };
    const Chamada ch{ARecurso, "POST", {}, QString(), ravex::corpo(o), QStringLiteral("Envio de Produto Pendente"),
                     QStringLiteral("Atenção! Falha no Envio do Produto - "), falhaPadrao()};
    const Resultado r = ravex::chama(m, ch);
    if (!r.sucesso
        || !ravex::grava(m, QStringLiteral("UPDATE NORIX_VEN.PRODUTO SET ID_INTEGRACAO_RAVEX = :ID WHERE SEQUENCIAL_PRODUTO = :CHAVE"),
                         r.dado, c.vSequencialProduto))
        return false;
    m.exibirLog(QStringLiteral("Produto: ") + produto + QStringLiteral(" enviado com sucesso!"), CorLog::Verde);
    logSucesso(m, ch, r, QStringLiteral("Envio de Produto Concluído"), produto);
    return true;
}

// Sends the order's header; the items follow one by one in enviarItensPedido. The customer's Ravex
// id must already be in c.pedido, and the id answered goes on the order, where the items' query
// reads it as their parent.
bool enviarPedido(TMonitoramentoViagens& m, CadastroRavex& c, double, const QString& ARecurso)
{
    m.exibirLog(QStringLiteral("Enviando Pedido"));
    // The order's weight is that of all its products; the weight query has no net weight.
    double peso = 0;
    // Adds up the texts PesoPedido returns: "120.50" and "30.25" give "150.75", sent as gross and
    // as net weight. PesoPedido throws when an item's boxes cannot be counted, and as this happens
    // before the call, no order header is sent then.
    for (const PesoProduto& p : PesoPedido(m, m.vCodigoEmpresa, c.vSequencialPedido))
        peso += p.pesoBruto.toDouble();
    const QString pesoTexto = QString::number(peso, 'f', 2);
    const Linha& p = c.pedido;
    const QJsonObject o{
        {"numero", SemDecimais(p["SEQUENCIAL_PEDIDO"])},
        {"estimativaEntrega", dataOuNulo(p, "DATA_ENTREGA")},
        {"dataPedido", dataOuNulo(p, "DATA_EMISSAO")},
        {"pesoBruto", pesoTexto},
        {"pesoLiquido", pesoTexto},
        {"valorPedido", ponto(p["VALOR"])},
        {"observacoes", p["OBSERVACAO"]},
        {"unidadeId", m.idEmpresaRavex},
        {"pontoReferenciaId", p["PONTOREFERENCIAID"]},
    };
    const Chamada ch{ARecurso, "POST", {}, QString(), ravex::corpo(o), QStringLiteral("Envio de Pedido Pendente"),
                     QStringLiteral("Atenção! Falha no Envio do Pedido - ")};
    const Resultado r = ravex::chama(m, ch);
    if (!r.sucesso
        || !ravex::grava(m, QStringLiteral("UPDATE NORIX_VEN.PEDIDO SET ID_INTEGRACAO_RAVEX = :ID WHERE SEQUENCIAL_PEDIDO = :CHAVE"),
                         r.dado, c.vSequencialPedido))
        return false;
    logSucesso(m, ch, r, QStringLiteral("Confirmação de Envio do Pedido Concluído"), r.dado);
    return true;
}

// Adds one item to an order Ravex already holds. The item row must have been read after the
// products and the order were registered, since their ids are taken from it. As with products,
// c.item and c.vSequencialItemPedido have to name the same item.
bool enviarItensPedido(TMonitoramentoViagens& m, CadastroRavex& c, double, const QString& ARecurso)
{
    const QString item = chave(c.vSequencialItemPedido);
    m.exibirLog(QStringLiteral("Enviando Item: ") + item);
    const Linha& i = c.item;
    const QJsonObject o{
        {"quantidade", ponto(i["QUANTIDADE"])},
        {"valorUnitario", ponto(i["VALOR_UNITARIO"])},
        {"produtoId", i["PROD_INTEGRACAO_RAVEX"]},
    };
    // The parent order is named in the address through :id_pedido and not in the body, which
    // carries quantity, unit value and product.
    const Chamada ch{ARecurso, "POST", {{QStringLiteral(":id_pedido"), i["PED_INTEGRACAO_RAVEX"]}}, QString(), ravex::corpo(o),
                     QStringLiteral("Envio de Itens do Pedido Pendente"),
                     QStringLiteral("Atenção! Falha no Envio de Itens do Pedido - "), falhaPadrao()};
    const Resultado r = ravex::chama(m, ch);
    if (!r.sucesso
        || !ravex::grava(m, QStringLiteral("UPDATE NORIX_VEN.ITEM_PEDIDO SET ID_INTEGRACAO_RAVEX = :ID "
                                           "WHERE SEQUENCIAL_ITEM_PEDIDO = :CHAVE"),
                         r.dado, c.vSequencialItemPedido))
        return false;
    m.exibirLog(QStringLiteral("Itens do Pedido: ") + item + QStringLiteral(" enviado com sucesso..."), CorLog::Verde);
    logSucesso(m, ch, r, QStringLiteral("Confirmação de Envio de Itens do Pedido Concluído"), item);
    return true;
}

// Registers the fleet type of the vehicle in c.veiculo. The id is stored on the type and not on
// the vehicle, so other vehicles of the same type find it filled in and skip this step. The tare
// sent is the greatest among the type's vehicles: with 7000, 7400 and 7200 it is 7400.
bool enviarTipoVeiculo(TMonitoramentoViagens& m, CadastroRavex& c, double, const QString& ARecurso)
{
    m.exibirLog(QStringLiteral("Enviando Tipo Veículo..."));
    const Linha& v = c.veiculo;
    // "peso" carries the type's capacity in kilograms, "cubagem" in cubic metres.
    const QJsonObject o{
        {"nome", v["NOME"]},
        {"peso", ponto(v["CAPACIDADE_KG"])},
        {"cubagem", ponto(v["CAPACIDADE_M3"])},
        {"tara", ponto(v["TARA_TIPO"])},
        {"descricao", QString()},
        {"ehCavalo", false},
    };
    const Chamada ch{ARecurso, "POST", {}, QString(), ravex::corpo(o), QStringLiteral("Envio de Tipo Veículo Pendente"),
                     QStringLiteral("Atenção! Falha no Envio do Tipo Veículo - "), falhaPadrao()};
    const Resultado r = ravex::chama(m, ch);
    if (!r.sucesso
        || !ravex::grava(m, QStringLiteral("UPDATE NORIX_FRO.TIPO_FROTA SET ID_INTEGRACAO_RAVEX = :ID WHERE CODIGO_TIPO = :CHAVE"),
                         r.dado, v["CODIGO_TIPO"].toDouble()))
        return false;
    m.exibirLog(QStringLiteral("Tipo Veículo enviado com sucesso..."), CorLog::Verde);
    logSucesso(m, ch, r, QStringLiteral("Envio de Tipo Veículo Concluído"), SemDecimais(v["CODIGO_TIPO"]));
    return true;
}

// Looks the carrier up by its document number, sent as the call's suffix, and refreshes the id
// kept on the owner. It does not register a carrier: one that Ravex lacks returns true with
// c.vExisteTransportadora false. The caller has to make sure the document is not empty.
bool localizarTransportadora(TMonitoramentoViagens& m, CadastroRavex& c, double, const QString& ARecurso)
{
    m.exibirLog(QStringLiteral("Localizando Transportadora..."));
    const Linha& v = c.veiculo;
    Chamada ch{ARecurso, "GET", {}, v["CNPJ_CPF"], "{}", QStringLiteral("Consulta de Transportadora Pendente"),
               QStringLiteral("Atenção! Falha na Consulta da Transportadora - "), falhaPadrao()};
    ch.campoId = QStringLiteral("id");
    ch.ausente = QStringLiteral("Transportadora não localizada");
    // Cleared before the call so that an absent carrier or a failed call cannot leave the true of
    // an earlier look-up. It turns true again only once the id is stored.
    c.vExisteTransportadora = false;
    const Resultado r = ravex::chama(m, ch);
    if (r.ausente)
        return true;
    if (!r.sucesso
        || !ravex::grava(m, QStringLiteral("UPDATE NORIX_FRO.PROPRIETARIO SET ID_INTEGRACAO_RAVEX = :ID "
                                           "WHERE CODIGO_PROPRIETARIO = :CHAVE"),
                         r.dado, v["CODIGO_PROPRIETARIO"].toDouble()))
        return false;
    c.vExisteTransportadora = true;
    m.exibirLog(QStringLiteral("Atualização Transportadora enviado com sucesso..."), CorLog::Verde);
    logSucesso(m, ch, r, r.dado, SemDecimais(v["CODIGO_PROPRIETARIO"]));
    return true;
}

// Registers the vehicle under its carrier and type, whose Ravex ids must both be in c.veiculo by
// now. The axles come from the query: 2 for TIPO_RODADO '02' or '05', 3 for anything else, an
// empty value included.
bool enviarVeiculoRavex(TMonitoramentoViagens& m, CadastroRavex& c, double, const QString& ARecurso)
{
    m.exibirLog(QStringLiteral("Enviando Veículo"));
    const Linha& v = c.veiculo;
    const QJsonObject o{
        {"transportadoraId", v["TRANSPORTADORID"]},
        {"tipoVeiculoId", v["TIPOVEICULOID"]},
        {"frota", v["FROTA"]},
        {"placa", v["NUMERO_PLACA"]},
        {"peso", ponto(v["CAPACIDADE_KG"])},
        {"cubagem", ponto(v["CAPACIDADE_M3"])},
        {"tara", ponto(v["TARA_KG"])},
        {"eixos", v["TIPO_RODADO"]},
        {"spot", false},
        {"estrangeiro", false},
    };
    const Chamada ch{ARecurso, "POST", {}, QString(), ravex::corpo(o), QStringLiteral("Envio de Veículo Pendente"),
                     QStringLiteral("Atenção! Falha no Envio do Veículo - "), falhaPadrao()};
    const Resultado r = ravex::chama(m, ch);
    if (!r.sucesso
        || !ravex::grava(m, QStringLiteral("UPDATE NORIX_FRO.EQUIPAMENTO SET ID_INTEGRACAO_RAVEX = :ID "
                                           "WHERE CODIGO_EQUIPAMENTO = :CHAVE"),
                         r.dado, c.vCodigoEquipamento))
        return false;
    m.exibirLog(QStringLiteral("Veículo enviado com sucesso..."), CorLog::Verde);
    logSucesso(m, ch, r, r.dado, chave(c.vCodigoEquipamento));
    return true;
}

// Updates a vehicle that already has a Ravex id. Plate, carrier and axles are not sent, so a
// change to one of these in the system does not reach Ravex this way.
bool alterarVeiculoRavex(TMonitoramentoViagens& m, CadastroRavex& c, double, const QString& ARecurso)
{
    m.exibirLog(QStringLiteral("Enviando Atualização Veículo..."));
    const Linha& v = c.veiculo;
    // As when it was registered: "peso" the type's kilograms, "cubagem" its cubic metres.
    const QJsonObject o{
        {"tipoVeiculoId", v["TIPOVEICULOID"]},
        {"frota", v["FROTA"]},
        {"peso", ponto(v["CAPACIDADE_KG"])},
        {"cubagem", ponto(v["CAPACIDADE_M3"])},
        {"tara", ponto(v["TARA_KG"])},
        {"spot", true},
    };
    const Chamada ch{ARecurso, "PUT", {}, v["EQUIPAMENTOID"], ravex::corpo(o), QStringLiteral("Atualização de Veículo Pendente"),
                     QStringLiteral("Atenção! Falha na Atualização do Veículo - "), falhaPadrao()};
    const QString equipamento = chave(c.vCodigoEquipamento);
    // The key is captured by value and the id taken from the answer, so the log row carries
    // Ravex's id as identifier and the equipment code as key.
    return altera(m, ch, QStringLiteral("Atenção! Veículo não integrado com Ravex: envie a carga primeiro"),
                  QStringLiteral("UPDATE NORIX_FRO.EQUIPAMENTO SET ID_INTEGRACAO_RAVEX = :ID WHERE CODIGO_EQUIPAMENTO = :CHAVE"),
                  c.vCodigoEquipamento, QStringLiteral("Veículo enviado com sucesso..."),
                  [equipamento](const Resultado& r) { return qMakePair(r.dado, equipamento); });
}

namespace {

// One order with every register it still needs; false when a step failed.
bool enviaPedido(TMonitoramentoViagens& m, double AIdAPI, double pedido)
{
    // A new record for each order, so that no customer, item or id of the previous order can leak
    // into this one.
    CadastroRavex c;
    c.vSequencialPedido = pedido;
    m.vSequencialPedido = pedido;
    const QString numero = chave(pedido);
    m.exibirLog(QStringLiteral("Integrando Pedido ") + numero + QStringLiteral("..."));
    // Run before each group of steps, not just once: a step stores its id in the database and not
    // in c, so without a fresh read the next call would go out with an empty id. It also turns a
    // missing row into a red line and the error flag.
    const auto abre = [&] {
        if (AbrePedidoRavex(m, c))
            return true;
        m.vErro = true;
        m.exibirLog(QStringLiteral("Atenção! Pedido ") + numero
                        + QStringLiteral(" não encontrado na empresa, ou seu cliente não tem tipo de cliente"),
                    CorLog::Vermelho);
        return false;
    };
    if (!abre())
        return false;
    if (c.cliente["TIPO_CLIENTE_INTEGRACAO_RAVEX"].isEmpty()
        && !enviarGrupoReferencia(m, c, AIdAPI, QStringLiteral("enviarGrupoReferencia")))
        return false;
    if (!abre())
        return false;
    // A city id already stored skips both look-ups. Otherwise the state is asked for only when its
    // id is missing too, and before the city, whose search needs it.
    if (c.pedido["ID_CIDADE_RAVEX"].isEmpty()) {
        if (c.pedido["ID_UF_RAVEX"].isEmpty() && !ObterEstado(m, c, AIdAPI, QStringLiteral("obterEstado")))
            return false;
        if (!ObterCidade(m, c, AIdAPI, QStringLiteral("obterCidade")))
            return false;
    } else {
        m.exibirLog(QStringLiteral("Cidade e Estado já parametrizados..."));
    }
    if (!abre())
        return false;
    if (c.cliente["CLIENTE_INTEGRACAO_RAVEX"].isEmpty() && !enviarPontoReferencia(m, c, AIdAPI, QStringLiteral("enviarPontoReferencia")))
        return false;
    // A product on two items goes once.
    QSet<QString> produtosEnviados;
    // First pass over the items, for products only. Products come before the order and its items
    // because an item is sent with its product's Ravex id.
    for (const Linha& item : ItensPedidoRavex(m, pedido)) {
        c.item = item;
        c.vSequencialProduto = item["SEQUENCIAL_PRODUTO"].toDouble();
        // The rows were read before the loop, so a product sent for one item still shows an empty
        // id on the next; the set is what stops the second send. With items of products 10, 11 and
        // 10, none registered, the calls are for 10 and 11.
        if (!item["PROD_INTEGRACAO_RAVEX"].isEmpty() || produtosEnviados.contains(item["SEQUENCIAL_PRODUTO"]))
            continue;
        if (!enviarProdutos(m, c, AIdAPI, QStringLiteral("enviarProdutos")))
            return false;
        produtosEnviados.insert(item["SEQUENCIAL_PRODUTO"]);
    }
    if (!abre())
        return false;
    if (c.pedido["PED_INTEGRACAO_RAVEX"].isEmpty() && !enviarPedido(m, c, AIdAPI, QStringLiteral("enviarPedido")))
        return false;
    // Read a second time because the first list still lacks the ids of the products and the order
    // registered since.
    const QList<Linha> itens = ItensPedidoRavex(m, pedido);
    for (const Linha& item : itens) {
        c.item = item;
        c.vSequencialItemPedido = item["SEQUENCIAL_ITEM_PEDIDO"].toDouble();
        // Items that already have an id are passed over, so a run that stopped at the third of
        // five items goes on from that one and does not send the first two twice.
        if (item["ITEM_INTEGRACAO_RAVEX"].isEmpty() && !enviarItensPedido(m, c, AIdAPI, QStringLiteral("enviarItensPedido")))
            return false;
    }
    const QList<Linha> integracao = m.LeLinhas(QStringLiteral("SELECT ID_PEDIDO_INTEGRACAO, SITUACAO_INTEGRACAO "
                                                              "FROM NORIX_VEN.PEDIDO_INTEGRACAO WHERE SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"),
                                               {{QStringLiteral("SEQUENCIAL_PEDIDO"), pedido}});
    // The order is marked as integrated after its last item: a new row with status 'E' when there
    // is none, otherwise the first row found is moved to 'E' unless it is there already. A failure
    // in an earlier step returns before this, leaving the status as it was.
    if (integracao.isEmpty()) {
        m.Executa(QStringLiteral(R"(INSERT INTO NORIX_VEN.PEDIDO_INTEGRACAO
  (ID_PEDIDO_INTEGRACAO, SEQUENCIAL_PEDIDO, SITUACAO_PEDIDO, SITUACAO_INTEGRACAO, NOME_ARQUIVO)
VALUES (:ID, :SEQUENCIAL_PEDIDO, 'F', 'E', 'API'))"),
                  {{QStringLiteral("ID"), U_NORIX::ProximaSequencia(QStringLiteral("norix_ven.sq_pedido_integracao"))},
                   {QStringLiteral("SEQUENCIAL_PEDIDO"), pedido}});
    } else if (integracao.first()["SITUACAO_INTEGRACAO"] != u"E") {
        m.Executa(QStringLiteral("UPDATE NORIX_VEN.PEDIDO_INTEGRACAO SET SITUACAO_INTEGRACAO = 'E' "
                                 "WHERE ID_PEDIDO_INTEGRACAO = :ID"),
                  {{QStringLiteral("ID"), integracao.first()["ID_PEDIDO_INTEGRACAO"].toDouble()}});
    }
    m.exibirLog(QStringLiteral("Pedido ") + numero + QStringLiteral(" integrado com sucesso..."), CorLog::Verde);
    return true;
}

} // namespace

// Sends the listed orders one after another and stops at the first that fails. Orders finished
// before it keep their ids and status; those after it are not tried. The error flag is cleared at
// the start because obtemLocal refuses to work while it is set.
void OperacaoEnviaPedido(TMonitoramentoViagens& m, double AIdAPI)
{
    m.vErro = false;
    // Read whole first: the sends write on these orders.
    QList<double> pedidos;
    for (const Linha& l : m.LeLinhas(SqlPedidosChave))
        pedidos << l["SEQUENCIAL_PEDIDO"].toDouble();
    for (double pedido : pedidos) {
        if (!enviaPedido(m, AIdAPI, pedido))
            return;
        m.exibirLog(QStringLiteral("...................................."));
    }
}

// Brings one vehicle into Ravex, with its fleet type registered and its carrier located first. The
// vehicle is read again after each of these steps, for the same reason as the order in
// enviaPedido.
void OperacaoEnviaCarga(TMonitoramentoViagens& m, double AIdAPI, double codigoEquipamento)
{
    m.vErro = false;
    CadastroRavex c;
    c.vCodigoEquipamento = codigoEquipamento;
    const auto abre = [&] {
        if (AbreVeiculoRavex(m, c))
            return true;
        m.vErro = true;
        m.exibirLog(QStringLiteral("Atenção! Veículo ") + chave(codigoEquipamento)
                        + QStringLiteral(" sem proprietário ou sem tipo de frota cadastrado"),
                    CorLog::Vermelho);
        return false;
    };
    if (!abre())
        return;
    if (c.veiculo["TIPOVEICULOID"].isEmpty() && !enviarTipoVeiculo(m, c, AIdAPI, QStringLiteral("enviarTipoVeiculo")))
        return;
    if (!abre())
        return;
    // The carrier is looked up even for a vehicle already registered, since the check for that
    // comes afterwards; the owner's id is thus refreshed on such a run too. Without a document
    // number there is nothing to search by and the step is skipped.
    if (!c.veiculo["CNPJ_CPF"].isEmpty() && !localizarTransportadora(m, c, AIdAPI, QStringLiteral("localizarTransportadora")))
        return;
    if (!abre())
        return;
    if (!c.veiculo["EQUIPAMENTOID"].isEmpty()) {
        m.exibirLog(QStringLiteral("Veículo já está integrado com Ravex"), CorLog::Destaque);
        return;
    }
    // A vehicle goes with its carrier's id: without a carrier Ravex holds, nothing is sent.
    if (c.veiculo["TRANSPORTADORID"].isEmpty()) {
        // With no document the look-up did not run, so the operator is told here why the vehicle
        // stays behind. The flag is set in either case.
        if (c.veiculo["CNPJ_CPF"].isEmpty())
            m.exibirLog(QStringLiteral("Transportadora não localizada"), CorLog::Destaque);
        m.vErro = true;
        return;
    }
    // The last step, so its result is not needed here.
    enviarVeiculoRavex(m, c, AIdAPI, QStringLiteral("enviarVeiculo"));
}

} // namespace freight
