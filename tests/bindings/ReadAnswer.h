#pragma once
// Reads an outside answer as several operations of the freight ports would: the entry of the SOAP
// envelope reader's fuzz target and of the test that replays its corpus. Refusals are SoapErrors;
// anything else escaping, or a crash, is a fault of the reader.
#include "bindings/Bindings.h"
#include "bindings/freight/Ports.h"
#include "bindings/monitoramento/Ports.h"
#include "bindings/ravex/Ports.h"
#include "platform/soap/Envelope.h"

namespace freight_test {

inline void readAnyAnswer(QByteArrayView bytes)
{
    namespace fr = bindings::freight;
    bindings::RegisterAll();
    auto& reg = soap::Registries::global();
    struct Target {
        const soap::PortInfo* port;
        int operation;
    };
    // BuscarCTes (a page of CT-e records), BuscarCarga (load records), EnviarArquivoXMLNFe (a text),
    // ConsultaStatusMDFePorChaveCTe (an enumeration), ObterDadosNFe (the listing port's text); the
    // risk-management service's InsereSMP, BuscaSMP and CancelaSMP (results with message lists); the
    // trip-monitoring port's ImportarViagem; the card port's execute (a list of unqualified fields).
    namespace mon = bindings::monitoramento;
    namespace rv = bindings::ravex;
    const Target targets[] = {{&fr::ICTe::kPort, 1},      {&fr::ICargas::kPort, 35}, {&fr::INFe::kPort, 6},
                              {&fr::IMDFe::kPort, 6},     {&fr::InvoiceCareServicesSoap::kPort, 0},
                              {&mon::ISMP::kPort, 0},     {&mon::ISMP::kPort, 1},     {&mon::ISMP::kPort, 3},
                              {&rv::SiviraFullWebServiceSoap::kPort, 6}, {&mon::WSTransacional::kPort, 0}};
    soap::ReadLimits limits;
    limits.maxBytes = 1 << 20;
    for (const Target& t : targets) {
        const soap::OperationInfo& op = t.port->operations[t.operation];
        try {
            if (op.result.kind == soap::ValueKind::Text) {
                soap::readTextResponse(reg, *t.port, op, bytes, limits);
            } else if (op.result.kind == soap::ValueKind::Array) {
                soap::RecordArrayBase items;
                soap::readArrayResponse(reg, *t.port, op, bytes, &items, limits);
            } else {
                soap::readResponse(reg, *t.port, op, bytes, limits);
            }
        } catch (const soap::SoapError&) {
            // refused, as it should be
        }
    }
}

} // namespace freight_test
