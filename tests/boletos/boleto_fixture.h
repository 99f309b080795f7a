#pragma once
// A boleto title filled as the issue window fills one, for the tests of the boleto area.
#include <functional>
#include <memory>

#include "boletos/gbCobranca.h"
#include "core/Exceptions.h"

namespace boletotest {

inline core::TDateTime dia(int d, int m, int a) { return core::TDateTime::fromDate(a, m, d); }
inline boletos::Currency reais(const char* texto)
{
    boletos::Currency c;
    boletos::Currency::TryParse(QString::fromLatin1(texto), c);
    return c;
}

// A registered title of `banco` with a beneficiary, an account and a payer.
inline std::unique_ptr<boletos::TgbTitulo> titulo(const QString& banco)
{
    auto t = std::make_unique<boletos::TgbTitulo>(nullptr);
    t->Cedente.ContaBancaria.Banco.SetCodigo(banco);
    t->Cedente.Nome = QStringLiteral("Comércio de Peças Ação Ltda");
    t->Cedente.RazaoSocial = QStringLiteral("Comércio de Peças Ação Ltda");
    t->Cedente.TipoInscricao = boletos::tiPessoaJuridica;
    t->Cedente.NumeroCPFCGC = QStringLiteral("12345678000195");
    t->Cedente.EnderecoCedente = QStringLiteral("Rua das Flores, 100 - Centro - Curitiba/PR");
    t->Cedente.CodigoCedente = QStringLiteral("123456");
    t->Cedente.DigitoCodigoCedente = QStringLiteral("7");
    t->Cedente.CodigoConvenio = QStringLiteral("1234567");
    t->Cedente.CodigoEmpresaBanco = QStringLiteral("87654321");
    auto& c = t->Cedente.ContaBancaria;
    c.CodigoAgencia = QStringLiteral("1234");
    c.DigitoAgencia = QStringLiteral("5");
    c.PostoAgencia = QStringLiteral("02");
    c.NumeroConta = QStringLiteral("12345");
    c.DigitoConta = QStringLiteral("6");
    c.TipoConta = QStringLiteral("01");
    c.TipoContrato = QStringLiteral("1");
    c.NumeroContrato = QStringLiteral("1234567");
    c.DigitoContrato = QStringLiteral("8");
    t->Carteira = QStringLiteral("09");
    t->NossoNumero = QStringLiteral("1234567");
    t->NumeroDocumento = QStringLiteral("NF4521/1");
    t->SeuNumero = QStringLiteral("4521-1");
    t->DataDocumento = dia(10, 3, 2026);
    t->DataVencimento = dia(10, 4, 2026);
    t->ValorDocumento = reais("1520.37");
    t->Parcela = QStringLiteral("1");
    t->DataJuliana = QStringLiteral("1006");
    t->Sacado.Nome = QStringLiteral("José da Silva Conceição");
    t->Sacado.TipoInscricao = boletos::tiPessoaFisica;
    t->Sacado.NumeroCPFCGC = QStringLiteral("12345678909");
    t->Sacado.Endereco.Rua = QStringLiteral("Avenida Paraná");
    t->Sacado.Endereco.Numero = QStringLiteral("1500");
    t->Sacado.Endereco.Complemento = QStringLiteral("Sala 3");
    t->Sacado.Endereco.Bairro = QStringLiteral("Água Verde");
    t->Sacado.Endereco.Cidade = QStringLiteral("Curitiba");
    t->Sacado.Endereco.Estado = QStringLiteral("PR");
    t->Sacado.Endereco.CEP = QStringLiteral("80240000");
    // Where a bank's barcode holds a field narrower than the others do, the title's fits it.
    if (banco == QLatin1String("453"))
        c.CodigoAgencia = QStringLiteral("234");
    if (banco == QLatin1String("748"))
        t->Cedente.CodigoCedente = QStringLiteral("23456");
    return t;
}

// The message of the error `f` raises, or a text that says none was raised.
inline QString mensagemDe(const std::function<void()>& f)
{
    try {
        f();
    } catch (const core::Exception& e) {
        return e.message();
    }
    return QStringLiteral("(nenhuma exceção)");
}

} // namespace boletotest
