#pragma once
// The resource rows of a Ravex API as the tests configure it: name and path below its address.
namespace freight_test {

inline constexpr const char* RecursosRavex[][2] = {
    {"Authenticate", "token"},
    {"localizarViagemFaturadaIdentificador", "viagens/identificador/"},
    {"enviarViagemFaturada", "viagens"},
    {"enviarEntregas", "viagens/:id_viagem_monitoramento/entregas"},
    {"enviarNotasFiscais", "viagens/:id_viagem_monitoramento/entregas/:id_entrega_monitoramento/notas"},
    {"enviarItensNotasFiscais",
     "viagens/:id_viagem_monitoramento/entregas/:id_entrega_monitoramento/notas/:id_integracao_monitoramento_nota/itens"},
    {"cancelarViagemFaturada", "viagens/:id_viagem_monitoramento/cancelar"},
    {"localizarEntrega", "viagens/:id_viagem_monitoramento/entregas/pontoReferencia/:id_integracao_ravex_pedido"},
};

} // namespace freight_test
