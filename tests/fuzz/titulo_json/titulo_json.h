#pragma once
// One input of the command-line tool: JSON lines of titles, each read and turned into its
// barcode and typed line. Bad input ends in an error text or a clean exception, never a crash.
// The reader that keeps one title from line to line gives what a new title gets from the line
// (the title, or the same message), whatever the lines before it gave; a line reads as its
// meaning, not its spelling: written again by QJsonDocument (its own escapes, numbers and blanks,
// a key given twice once) it gives the same, and JSON that QJsonDocument refuses is refused. A
// title read is written as QJsonDocument writes the same object.
#include <QJsonDocument>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "boletos/gbTituloJson.h"
#include "core/Exceptions.h"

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
        boletos::TgbTitulo titulo;
        QString erro;
        const bool lido = boletos::TituloDeJson(linha, titulo, erro);
        QString erroLeitor;
        // Read in place, as the tool reads it, with bytes past the line that must not count.
        const QByteArray folgada = linha + QByteArray(qsizetype(boletos::FolgaJson), '"');
        boletos::TgbTitulo* doLeitor = leitor.Ler(QByteArrayView(folgada.constData(), linha.size()), boletos::FolgaJson, erroLeitor);
        if ((doLeitor != nullptr) != lido || erroLeitor != erro || (doLeitor && fuzztitulo::campos(*doLeitor) != fuzztitulo::campos(titulo)))
            std::abort();   // the title kept from line to line is not the line's own
        const bool recusaJson = !lido && (erro.startsWith(QStringLiteral("JSON inválido")) || erro == QStringLiteral("esperado um objeto JSON por linha"));
        const QJsonDocument documento = QJsonDocument::fromJson(linha);
        if (!documento.isObject() && !recusaJson)
            std::abort();   // JSON that QJsonDocument refuses was taken
        if (documento.isObject() && !recusaJson) {
            boletos::TgbTitulo outro;
            QString erroOutro;
            const bool lidoOutro = boletos::TituloDeJson(documento.toJson(QJsonDocument::Compact), outro, erroOutro);
            if (lidoOutro != lido || erroOutro != erro || (lido && fuzztitulo::campos(outro) != fuzztitulo::campos(titulo)))
                std::abort();   // the line's spelling changed what it reads as
        }
        if (!lido)
            continue;
        const QByteArray escrito = boletos::TituloParaJson(titulo);
        if (QJsonDocument::fromJson(escrito).toJson(QJsonDocument::Compact) != escrito)
            std::abort();   // the title's JSON is not as QJsonDocument writes the same object
        try {
            (void)doLeitor->CodigoBarra();   // what the tool does to the title it keeps
        } catch (const core::Exception&) {
        }
        try {
            const auto barras = titulo.CodigoBarra();
            (void)barras.LinhaDigitavel();
            (void)barras.PadraoBarras();
        } catch (const core::Exception&) {
        }
    }
    return 0;
}
