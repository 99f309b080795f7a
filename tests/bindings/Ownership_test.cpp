// Who owns what a record holds: each object has one owner, a setter releases what it replaces, and a
// deep tree read from the wire is released once (run under AddressSanitizer by scripts/test --sanitize).
#include "tests/bindings/FreightFixture.h"

using namespace freight_test;

namespace {

namespace Carga = fr::WebService_Carga;

TEST(SoapOwnership, DeepTreesAreReleasedOnceAndSettersReleaseWhatTheyReplace)
{
    // Three levels of records and arrays of records, read and written back unchanged.
    const QString ns = QStringLiteral("http://schemas.datacontract.org/2004/07/Dominio.ObjetosDeValor.WebService.Carga");
    auto carga = std::make_unique<Carga::CargaIntegracao>();
    soap::RecordArray<fr::Embarcador_Carga::Motorista> motoristas;
    for (int i = 0; i < 3; ++i) {
        auto m = std::make_unique<fr::Embarcador_Carga::Motorista>();
        m->setCPF(QString::number(i));
        m->setDadosBancarios(std::make_unique<fr::Embarcador_Pessoas::DadosBancarios>());
        motoristas.append(std::move(m));
    }
    carga->setMotoristas(std::move(motoristas));
    carga->setCubagemTotal(std::make_unique<soap::TXSDecimal>(soap::TXSDecimal::fromInt64(1)));
    carga->setCubagemTotal(std::make_unique<soap::TXSDecimal>(soap::TXSDecimal::fromInt64(2)));   // the first goes
    auto& reg = registries();
    const QByteArray xml = soap::writeRecordDocument(reg, *carga, ns, QStringLiteral("CargaIntegracao"));
    auto lida = soap::readRecordDocument(reg, Carga::CargaIntegracao::kType, xml);
    const auto* c = static_cast<const Carga::CargaIntegracao*>(lida.get());
    ASSERT_EQ(c->Motoristas().size(), 3);
    EXPECT_EQ(c->Motoristas()[2]->CPF(), QStringLiteral("2"));
    EXPECT_TRUE(c->Motoristas()[1]->DadosBancarios_Specified());
    EXPECT_EQ(c->CubagemTotal()->toString(), QStringLiteral("2"));
    EXPECT_EQ(soap::writeRecordDocument(reg, *lida, ns, QStringLiteral("CargaIntegracao")), xml);
    lida.reset();
    carga.reset();
}

} // namespace
