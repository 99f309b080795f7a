#pragma once
// One input of the command-line tool: JSON lines of titles, each read and turned into its
// barcode and typed line. Bad input ends in an error text or a clean exception, never a crash;
// and the line reader gives exactly what the whole-document reader gives (the title, or the
// same message), whichever way it reads the line; so does the reader that keeps one title from
// line to line, whatever the lines before it gave.
#include <QJsonArray>
#include <QJsonDocument>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "boletos/gbTituloJson.h"
#include "platform/core/Exceptions.h"

namespace fuzztitulo {

// Every field a JSON line can set, as text.
inline QString campos(const boletos::TgbTitulo& t)
{
    QStringList r;
    auto endereco = [&](const boletos::TgbEndereco& e) {
        r << e.Rua << e.Numero << e.Complemento << e.Bairro << e.Cidade << e.Estado << e.CEP << e.EMail;
    };
    auto pessoa = [&](const boletos::TgbPessoa& p) {
        const boletos::TgbContaBancaria& c = p.ContaBancaria;
        r << QString::number(p.TipoInscricao) << p.NumeroCPFCGC << p.Nome << p.EnderecoCedente << p.RazaoSocial;
        endereco(p.Endereco);
        r << c.Banco.Codigo() << c.CodigoAgencia << c.DigitoAgencia << c.PostoAgencia << c.NumeroConta << c.DigitoConta
          << c.BancoCorrespondente << c.CodigoAgenciaCorrespondente << c.DigitoAgenciaCorrespondente
          << c.NumeroContaCorrespondente << c.DigitoContaCorrespondente << c.CIP << c.NomeCliente << c.TipoConta
          << c.UsoBanco << c.TipoContrato << c.NumeroContrato << c.DigitoContrato << QString::number(c.ImprimirDigitoBoleto)
          << QString::number(c.NossoNumeroRegraPadrao) << c.BoletoResponsabilidade;
    };
    pessoa(t.Cedente);
    r << t.Cedente.CodigoConvenio << t.Cedente.IdentificacaoEmpresa << t.Cedente.CodigoEmpresaBanco
      << t.Cedente.CodigoCedente << t.Cedente.DigitoCodigoCedente << t.Cedente.LinhaDigitavelRecibPagador
      << QString::number(t.Cedente.Cedente7posicoes);
    pessoa(t.Sacado);
    pessoa(t.SacadoAvalista);
    r << QString::number(t.TipoOcorrencia) << t.OcorrenciaOriginal << t.MotivoRejeicaoComando << t.LocalPagamento
      << t.SeuNumero << t.NossoNumero << t.NumeroDocumento << t.Carteira << t.Parcela << t.DataJuliana
      << QString::number(t.AceiteDocumento) << QString::number(t.ImprimeComprovanteEntrega)
      << QString::number(t.ImprimeFichaRegistro) << QString::number(t.EspecieDocumento) << QString::number(t.EmissaoBoleto);
    for (const core::TDateTime d : {t.DataProcessamento, t.DataDocumento, t.DataVencimento, t.DataOcorrencia, t.DataCredito,
                                    t.DataAbatimento, t.DataDesconto, t.DataMoraJuros, t.DataProtesto, t.DataBaixa})
        r << QString::number(d.value, 'g', 17);
    for (const boletos::Currency v : {t.ValorDocumento, t.ValorDespesaCobranca, t.ValorAbatimento, t.ValorDesconto,
                                      t.ValorMoraJuros, t.ValorIOF, t.ValorOutrasDespesas, t.ValorOutrosCreditos,
                                      t.DescontoAbatimento, t.ValorCobrado})
        r << QString::number(v.Raw());
    r << t.Instrucoes.Text() << QString::number(t.TipoIdentificadorBoleto) << QString::number(t.CobrancaRegistrada)
      << QString::number(t.GeraObsevacaoPadraoVariaveis);
    return r.join(QLatin1Char('|'));
}

} // namespace fuzztitulo

inline int fuzzTituloJson(const std::uint8_t* data, std::size_t size)
{
    const QByteArray entrada(reinterpret_cast<const char*>(data), qsizetype(size));
    boletos::LeitorTitulos leitor;
    for (const QByteArray& linha : entrada.split('\n')) {
        boletos::TgbTitulo titulo, referencia;
        QString erro, erroReferencia;
        const bool lido = boletos::TituloDeJson(linha, titulo, erro);
        const bool lidoReferencia = boletos::TituloDeJsonDocumento(linha, referencia, erroReferencia);
        if (lido != lidoReferencia || erro != erroReferencia
            || (lido && fuzztitulo::campos(titulo) != fuzztitulo::campos(referencia)))
            std::abort();   // the two readers disagree on this line
        QString erroLeitor;
        boletos::TgbTitulo* doLeitor = leitor.Ler(linha, erroLeitor);
        if ((doLeitor != nullptr) != lido || (!lido && erroLeitor != erro)
            || (doLeitor && fuzztitulo::campos(*doLeitor) != fuzztitulo::campos(titulo)))
            std::abort();   // the title kept from line to line is not the line's own
        if (!lido)
            continue;
        try {
            (void)doLeitor->CodigoBarra();   // what the tool does to the title it keeps
        } catch (const core::Exception&) {
        }
        // The tool writes the nosso número straight into its answer: as the document would.
        QByteArray direto;
        if (boletos::EscreveTextoJson(direto, titulo.NossoNumero)
            && "[" + direto + "]" != QJsonDocument(QJsonArray{titulo.NossoNumero}).toJson(QJsonDocument::Compact))
            std::abort();
        try {
            const auto barras = titulo.CodigoBarra();
            (void)barras.LinhaDigitavel();
            (void)barras.PadraoBarras();
        } catch (const core::Exception&) {
        }
    }
    return 0;
}
