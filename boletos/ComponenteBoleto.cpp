/*
 * Turns a title's row into a printed boleto or a PDF. ConfiguraComponenteBoleto copies account,
 * beneficiary and e-mail settings into the component, and AdicionaDocumentoBoleto replaces its
 * document list with one document built from the row; both must run before
 * ImprimeBoletosSemPreview. That method passes each document through Titulo, which combines it
 * with the component's account fields into a TgbTitulo. Agency and account travel as single texts
 * with a hyphen before the digit, and Titulo splits them again.
 */
#include "boletos/ComponenteBoleto.h"

#include <QRegularExpression>

#include "boletos/gbRotinas.h"
#include "globals/RotinasTexto.h"
#include "core/Exceptions.h"
#include "core/Settings.h"
#include "core/TDateTime.h"

namespace boletos {

namespace {

// Empty or unreadable text gives a default TDateTime instead of an error.
core::TDateTime Data(const QString& texto)
{
    core::TDateTime d;
    return core::TryStrToDate(texto, d) ? d : core::TDateTime();
}

// "1234-5": the number and its digit.
std::pair<QString, QString> NumeroEDigito(const QString& texto)
{
    // Splits at the last hyphen, so "12-34-5" gives "12-34" and "5". Without a hyphen the digit is
    // empty, as it is for "567-".
    const qsizetype traco = texto.lastIndexOf(u'-');
    return traco < 0 ? std::pair{texto.trimmed(), QString()}
                     : std::pair{texto.left(traco).trimmed(), texto.mid(traco + 1).trimmed()};
}

// A column the query does not have reads as empty text, so a row may lack some of the names asked
// for below.
QString Texto(const db::TDataSet& d, const char* campo)
{
    const db::TField* f = d.FindField(QLatin1String(campo));
    return f ? f->AsString() : QString();
}

double Numero(const db::TDataSet& d, const char* campo)
{
    const db::TField* f = d.FindField(QLatin1String(campo));
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

} // namespace

std::unique_ptr<TgbTitulo> ComponenteBoletoLocal::Titulo(const DocumentoCobranca& doc) const
{
    auto t = std::make_unique<TgbTitulo>(nullptr);
    TgbContaBancaria& conta = t->Cedente.ContaBancaria;
    conta.Banco.SetCodigo(CodigoBanco);
    std::tie(conta.CodigoAgencia, conta.DigitoAgencia) = NumeroEDigito(CodigoAgencia);
    std::tie(conta.NumeroConta, conta.DigitoConta) = NumeroEDigito(NumeroContaCorrente);
    t->Cedente.CodigoCedente = CodigoCedente.trimmed();
    t->Cedente.Nome = NomeCedente;
    t->Cedente.NumeroCPFCGC = Rotinas::SoNumeros(CNPJCedente);
    t->Cedente.TipoInscricao = tiPessoaJuridica;
    t->Carteira = Carteira;
    t->NossoNumero = doc.NossoNumero;
    t->NumeroDocumento = doc.NumeroDocumento;
    t->DataDocumento = Data(doc.DataDocumento);
    t->DataProcessamento = Data(doc.DataProcessamento);
    // With no due date the title keeps the value it was constructed with.
    if (!doc.DataVencimento.isEmpty())
        t->DataVencimento = Data(doc.DataVencimento);
    t->EspecieDocumento = edDuplicataMercantil;
    t->Sacado.Nome = doc.NomeSacado;
    // A filled CPF makes the payer a natural person; otherwise, even when both are empty, the CNPJ
    // is used. AdicionaDocumentoBoleto fills just one of the two.
    const bool pessoaFisica = !doc.CPFSacado.isEmpty();
    t->Sacado.TipoInscricao = pessoaFisica ? tiPessoaFisica : tiPessoaJuridica;
    t->Sacado.NumeroCPFCGC = Rotinas::SoNumeros(pessoaFisica ? doc.CPFSacado : doc.CNPJSacado);
    t->Sacado.Endereco.Rua = doc.EnderecoSacado;
    t->Sacado.Endereco.Bairro = doc.BairroSacado;
    t->Sacado.Endereco.Cidade = doc.CidadeSacado;
    t->Sacado.Endereco.Estado = doc.EstadoSacado.left(2);
    // The cut to eight characters follows SoNumeros, so that what it strips does not use up
    // places.
    t->Sacado.Endereco.CEP = Rotinas::SoNumeros(doc.CepSacado).left(8);
    // Other additions raise only the document value; the percentages below are taken of
    // ValorDocumento alone. With 1000, additions of 10 and a fine of 2 %, the title carries 1010
    // and the fine is 20.
    t->ValorDocumento = Currency::FromDouble(doc.ValorDocumento + doc.ValorOutrosAcrescimos);
    t->ValorDesconto = Currency::FromDouble(doc.ValorDesconto);
    // The interest of a day late: the amount given, else the percentage of the document's value.
    const double mora = doc.ValorJurosDiaAtraso != 0 ? doc.ValorJurosDiaAtraso
                                                     : doc.ValorDocumento * doc.PercentualJurosDiaAtraso / 100.0;
    t->ValorMoraJuros = Currency::FromDouble(mora);
    // A run of line breaks counts as one separator, so "a\r\n\r\nb" gives two instructions.
    for (const QString& linha : doc.PadroesBoleto.InstrucoesCaixa.split(QRegularExpression(QStringLiteral("[\r\n]+")),
                                                                        Qt::SkipEmptyParts))
        t->Instrucoes.Add(linha.trimmed());
    // An amount of 0 means that none was given. The fine reaches the title only as instruction
    // text, while the daily interest is also set in ValorMoraJuros.
    const double multa = doc.valorMultaAtraso != 0 ? doc.valorMultaAtraso
                                                   : doc.ValorDocumento * doc.PercentualMultaAtraso / 100.0;
    if (multa > 0)
        t->Instrucoes.Add(QStringLiteral("Após o vencimento cobrar multa de R$ ") + FormatarValor(Currency::FromDouble(multa)));
    if (mora > 0)
        t->Instrucoes.Add(QStringLiteral("Após o vencimento cobrar mora diária de R$ ") + FormatarValor(Currency::FromDouble(mora)));
    return t;
}

void ComponenteBoletoLocal::ImprimeBoletosSemPreview()
{
    for (const DocumentoCobranca& doc : DocumentosCobranca) {
        auto titulo = Titulo(doc);
        if (PastaPDF.isEmpty()) {
            titulo->Imprimir();
            continue;
        }
        core::TStringList mensagem;
        // The list is not cleared here, so a second call on the same object adds to the names of
        // the first.
        ArquivosGerados << titulo->GerarPDF(QStringLiteral("X"), QStringLiteral("F"), mensagem, PastaPDF);
    }
}

std::unique_ptr<ComponenteBoletoLocal> NovoComponenteBoleto()
{
    return std::make_unique<ComponenteBoletoLocal>();
}

void ConfiguraComponenteBoleto(ComponenteBoleto& c, const db::TDataSet& row, const DadosComponenteBoleto& dados)
{
    // Checked before the first assignment, so a refusal leaves the component as it was.
    if (dados.CaminhoImagens.isNull() || !dados.CaminhoImagens.isValid())
        throw core::Exception(QStringLiteral("É necessário informar o caminho das imagens nos Parâmetros Financeiro! "));
    c.CodigoAgencia = dados.CodigoAgencia;
    // The hyphen comes only with a digit: "1234" and "5" become "1234-5". The account below gets
    // its hyphen in any case, and an empty digit comes out of NumeroEDigito empty again.
    if (!dados.DigitoAgencia.trimmed().isEmpty())
        c.CodigoAgencia = c.CodigoAgencia + QLatin1Char('-') + dados.DigitoAgencia;
    c.NumeroContaCorrente = Texto(row, "CONTA_CORRENTE_DEFAULT") + QLatin1Char('-') + Texto(row, "DIGITO_CONTA_CORRENTE_DEFAULT");
    c.CodigoCedente = Texto(row, "CODIGO_CEDENTE_FORMATADO").trimmed();
    c.InicioNossoNumero = QStringLiteral("1");
    c.FimNossoNumero = QStringLiteral("4");
    c.ProximoNossoNumero = QStringLiteral("2");
    auto& email = c.PadroesBoleto.PadroesBoletoEmail;
    email.SMTP.Servidor = QStringLiteral("localhost");
    email.SMTP.Porta = 25;
    // The credentials are the installation's settings; none is built in.
    email.SMTP.Usuario = core::InstallationSetting(QStringLiteral("NORIX_BOLETO_SMTP_USUARIO"));
    email.SMTP.Senha = core::InstallationSetting(QStringLiteral("NORIX_BOLETO_SMTP_SENHA"));
    email.URLImagensCodigoBarras = core::InstallationSetting(QStringLiteral("NORIX_BOLETO_URL_IMAGENS"));
    email.URLLogotipo = core::InstallationSetting(QStringLiteral("NORIX_BOLETO_URL_LOGOTIPO"));
    email.PadroesEmail.Assunto = QStringLiteral("Boleto de Cobrança");
    email.PadroesEmail.EmailFrom.Endereco = Texto(row, "EMAIL_FINANCEIRO");
    email.PadroesEmail.EmailFrom.Nome = Texto(row, "NOME_EMPRESA");
    email.PadroesEmail.FormaEnvio = 0;
    QString caminho = dados.CaminhoImagens.toString();
    // The file name is appended directly to this path, so it needs a closing backslash; one
    // already there is not doubled.
    if (!caminho.endsWith(u'\\'))
        caminho += u'\\';
    auto& impresso = c.PadroesBoleto.PadroesBoletoImpresso;
    impresso.CaminhoImagensCodigoBarras = caminho;
    impresso.ArquivoLogotipo = caminho + QStringLiteral("BannerCBX.gif");
    impresso.MargemSuperior = 3;
    c.CodigoBanco = Texto(row, "CODIGO_BANCO");
    // The wallet for printing wins when it is filled, else the general one is used; the
    // beneficiary's name falls back to the company's name in the same way.
    c.Carteira = Texto(row, "CARTEIRA_IMPRESSAO").isEmpty() ? Texto(row, "CARTEIRA") : Texto(row, "CARTEIRA_IMPRESSAO");
    c.NomeCedente = Texto(row, "NOME_CEDENTE").isEmpty() ? Texto(row, "NOME_EMPRESA") : Texto(row, "NOME_CEDENTE");
    c.CNPJCedente = Texto(row, "CNPJ");
}

void AdicionaDocumentoBoleto(ComponenteBoleto& c, const db::TDataSet& row, const DadosComponenteBoleto& dados)
{
    // ImprimeBoletosSemPreview prints the whole list, so a title left from an earlier call would
    // be printed again.
    c.DocumentosCobranca.clear();
    auto& impresso = c.PadroesBoleto.PadroesBoletoImpresso;
    if (!dados.HtmlRecibo.isEmpty()) {
        impresso.LayoutBoleto = QStringLiteral("PadraoReciboPersonalizado");
        impresso.HTMLReciboPersonalizado = dados.HtmlRecibo;
    } else {
        impresso.LayoutBoleto = QStringLiteral("CarnetReciboTopo");
    }
    DocumentoCobranca& d = c.DocumentosCobranca.emplace_back();
    d.NumeroDocumento = Texto(row, "NUMERO_DOCUMENTO");
    d.NomeSacado = Texto(row, "NOME_CLIENTE");
    // Only exactly "F" selects the CPF; an empty or other type goes to the CNPJ. Titulo later
    // derives the payer's type from which of the two is filled.
    if (Texto(row, "TIPO_INSCRICAO") == u"F")
        d.CPFSacado = Texto(row, "CNPJ_CLIENTE");
    else
        d.CNPJSacado = Texto(row, "CNPJ_CLIENTE");
    d.EnderecoSacado = Texto(row, "ENDERECO");
    d.BairroSacado = Texto(row, "BAIRRO");
    d.CidadeSacado = Texto(row, "CIDADE");
    d.EstadoSacado = Texto(row, "UF");
    d.CepSacado = Texto(row, "CEP");
    const QString hoje = core::DateToStr(core::Date());
    d.DataDocumento = hoje;
    if (const db::TField* v = row.FindField(QStringLiteral("DATA_VENCIMENTO")); v && !v->IsNull())
        d.DataVencimento = core::DateToStr(v->AsDateTime());
    d.DataProcessamento = hoje;
    d.ValorDocumento = Numero(row, "VALOR");
    // The percentage chosen is kept: a day's interest by percentage must reach the document.
    if (dados.CalculoMora == u"METODO_C")
        d.PercentualJurosDiaAtraso = Numero(row, "MORA_DIARIA");
    else
        d.ValorJurosDiaAtraso = Numero(row, "MORA_DIARIA");
    // The code for a percentage differs from that of the interest above: METODO_A here, METODO_C
    // there. With another code MULTA is taken as an amount.
    if (dados.CalculoMulta == u"METODO_A")
        d.PercentualMultaAtraso = Numero(row, "MULTA");
    else
        d.valorMultaAtraso = Numero(row, "MULTA");
    d.ValorDesconto = dados.DescontoAbatimentoBoleto ? Numero(row, "DESCONTO_ABATIMENTO") : 0.0;
    d.ValorOutrosAcrescimos = 0;
    d.PadroesBoleto.Demonstrativo.clear();
    d.PadroesBoleto.InstrucoesCaixa = dados.InstrucoesCaixa;
    d.EnderecosEmailSacado.push_back({d.NomeSacado, QString()});
    d.ControleProcessamentoDocumento = {0, 0, 0};
    d.NossoNumero = dados.NossoNumero;
    // With the default mask of 10, a number of 1 to 10 characters sets the flag and one of 11
    // leaves it false.
    if (!d.NossoNumero.isEmpty() && d.NossoNumero.size() < c.MascaraNossoNumero + 1)
        d.CalculaDacNossoNumero = true;
    bool numero = false;
    // Blank and zero are refused first, so "000" raises core::Exception, while "12A" raises
    // EConvertError, as does a number too long for 64 bits. By then the document is already in the
    // component's list.
    const qlonglong valor = d.NossoNumero.trimmed().toLongLong(&numero);
    if (d.NossoNumero.trimmed().isEmpty() || (numero && valor == 0))
        throw core::Exception(QStringLiteral("Nosso Número em branco ou Inválido (") + d.NossoNumero + QLatin1Char(')'));
    if (!numero)
        throw core::EConvertError(QStringLiteral("'%1' não é um número válido").arg(d.NossoNumero));
}

} // namespace boletos
